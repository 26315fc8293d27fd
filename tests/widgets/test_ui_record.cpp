// A window's record: attached typed, found again, freed once when the widget
// goes, after the widget's own destroy handlers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "widgets/ui-record.h"
#include "widgets_test_util.h"

namespace {

class RecordTest : public GtkWalletTest {};

// Notes what happens to it in a shared log.
struct Probe {
  Probe(std::vector<std::string> *log, GtkWidget *widget) : log(log), widget(widget) {}
  ~Probe() { log->push_back(record_get<Probe>(widget) ? "freed, still found" : "freed"); }
  std::vector<std::string> *log;
  GtkWidget *widget;
  std::string name = "probe";
};

struct Other {
  int value = 7;
};

void log_destroy(GtkWidget *widget, gpointer data) {
  auto *log = static_cast<std::vector<std::string> *>(data);
  const Probe *rec = record_get<Probe>(widget);
  log->push_back(rec ? "destroy sees " + rec->name : "destroy sees nothing");
}

}  // namespace

TEST_F(RecordTest, RecordIsFreedOnceAfterTheDestroyHandlers) {
  struct Case {
    const char *name;
    bool toplevel;         // a window, destroyed as such; else a box in one
    bool connect_before;   // the handler is connected before the record is attached
  };
  const Case cases[] = {
      {"window, handler connected after", true, false},
      {"window, handler connected before", true, true},
      {"child, handler connected after", false, false},
      {"child, handler connected before", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *widget = c.toplevel ? window : gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    if (!c.toplevel) gtk_container_add(GTK_CONTAINER(window), widget);
    g_object_ref(widget);  // keeps the object readable after it is destroyed

    if (c.connect_before) g_signal_connect(widget, "destroy", G_CALLBACK(log_destroy), &log);
    Probe *rec = record_attach(widget, std::make_unique<Probe>(&log, widget));
    if (!c.connect_before) g_signal_connect(widget, "destroy", G_CALLBACK(log_destroy), &log);
    EXPECT_EQ(record_get<Probe>(widget), rec);
    EXPECT_EQ(record_get_top<Probe>(widget), c.toplevel ? rec : nullptr);

    gtk_widget_destroy(window);
    EXPECT_EQ(log, (std::vector<std::string>{"destroy sees probe", "freed"}));
    EXPECT_EQ(record_get<Probe>(widget), nullptr);
    gtk_widget_destroy(widget);  // a second destroy frees nothing again
    g_object_unref(widget);
    EXPECT_EQ(log.size(), 2u);
  }
}

// The children of a window are destroyed inside its "destroy" emission: a
// child's handler may still use the window's record.
TEST_F(RecordTest, ChildrenGoWhileTheWindowsRecordLives) {
  std::vector<std::string> log;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *child = gtk_label_new("x");
  gtk_container_add(GTK_CONTAINER(window), child);
  Probe *rec = record_attach(window, std::make_unique<Probe>(&log, window));
  rec->name = "window";
  g_signal_connect(child, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                     auto *r = static_cast<Probe *>(data);
                     r->log->push_back("child sees " + r->name);
                   }),
                   rec);
  gtk_widget_destroy(window);
  EXPECT_EQ(log, (std::vector<std::string>{"child sees window", "freed"}));
}

// A widget that is never destroyed by hand goes with its last reference.
TEST_F(RecordTest, LastReferenceFreesTheRecord) {
  std::vector<std::string> log;
  GtkWidget *box = owned(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  record_attach(box, std::make_unique<Probe>(&log, box));
  g_object_unref(box);
  EXPECT_EQ(log, (std::vector<std::string>{"freed"}));
}

TEST_F(RecordTest, RecordsOfTwoTypesDoNotMeet) {
  std::vector<std::string> log;
  GtkWidget *box = owned(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  EXPECT_EQ(record_get<Probe>(box), nullptr);
  Probe *probe = record_attach(box, std::make_unique<Probe>(&log, box));
  EXPECT_EQ(record_get<Other>(box), nullptr);
  Other *other = record_attach(box, std::make_unique<Other>());
  EXPECT_EQ(record_get<Probe>(box), probe);
  EXPECT_EQ(record_get<Other>(box), other);
  EXPECT_EQ(record_get<Other>(box)->value, 7);
  EXPECT_TRUE(log.empty());

  // A second record of one type replaces the first, which goes at once.
  Probe *second = record_attach(box, std::make_unique<Probe>(&log, box));
  second->name = "second";
  EXPECT_EQ(log, (std::vector<std::string>{"freed"}));
  EXPECT_EQ(record_get<Probe>(box), second);
  EXPECT_EQ(record_get<Other>(box), other);

  g_signal_connect(box, "destroy", G_CALLBACK(log_destroy), &log);
  gtk_widget_destroy(box);
  EXPECT_EQ(log, (std::vector<std::string>{"freed", "destroy sees second", "freed"}));
  EXPECT_EQ(record_get<Other>(box), nullptr);
  g_object_unref(box);
}

// A record the caller owns is found while the widget lives and never freed.
TEST_F(RecordTest, ReferredRecordOutlivesTheWidget) {
  std::vector<std::string> log;
  {
    Probe frame(&log, nullptr);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget *entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    g_object_ref(window);
    EXPECT_EQ(record_refer(window, &frame), &frame);
    EXPECT_EQ(record_get_top<Probe>(entry), &frame);
    gtk_widget_destroy(window);
    EXPECT_EQ(record_get<Probe>(window), nullptr);
    g_object_unref(window);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"freed"}));
}

TEST_F(RecordTest, NoWidgetHasNoRecord) {
  EXPECT_EQ(record_get<Probe>(nullptr), nullptr);
  EXPECT_EQ(record_get_top<Probe>(nullptr), nullptr);
}

// Shared steps of the report window tests: the GTK set-up, waiting for a
// window's first map, closing it as the window manager does, and reading
// the clipboard.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/jv-utils.h"
#include "core/wallet_builders.h"

#include "support/gui_shot.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-widgets.h"

inline void report_test_gtk_init() {
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
}

// Runs the main loop until the record's mapped flag is set.
template <class Record>
void report_wait_mapped(GtkWidget *win, Record *d) {
  for (int i = 0; i < 500 && d && !d->mapped; i++) {
    ui_events_process_pending();
    if (!d->mapped) g_usleep(10000);
  }
  gui_shot_settle(win);
  EXPECT_TRUE(d && d->mapped);
}

// Sends a delete event as the window manager does; true when destroyed.
inline bool report_close(GtkWidget *win) {
  g_object_ref(win);
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  ui_events_process_pending();
  const bool gone = gtk_widget_in_destruction(win) || !gtk_widget_get_realized(win);
  g_object_unref(win);
  return gone;
}

inline std::string report_clipboard_text() {
  GtkClipboard *clip = gtk_clipboard_get_default(gdk_display_get_default());
  gchar *text = gtk_clipboard_wait_for_text(clip);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

inline std::string report_label_text(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }

// Base of a report window test: a wallet, an export folder, the opened
// windows destroyed after each test, and the window opened through its own
// opener and waited for until its first map has computed.
template <class Record, GtkWidget *(*Open)(), Record *(*Get)(GtkWidget *)>
class ReportWindowTest : public WalletTest {
 protected:
  TempDir dir;
  std::vector<GtkWidget *> windows;

  static void SetUpTestSuite() {
    report_test_gtk_init();
    gui_shot_icons_register();
  }
  void TearDown() override {
    for (GtkWidget *win : windows)
      if (GTK_IS_WIDGET(win)) gtk_widget_destroy(win);
    ui_events_process_pending();
  }
  Record *open() {
    GtkWidget *win = Open();
    EXPECT_NE(win, nullptr);
    windows.push_back(win);
    Record *d = Get(win);
    report_wait_mapped(win, d);
    return d;
  }
  static std::string amount(double v) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, v, GLOBALS->curr, false);
    return buf;
  }
};

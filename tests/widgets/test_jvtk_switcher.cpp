// The switcher: indexes, silent setting, sensitivity and its "changed" signal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "core/key-labels.h"
#include "widgets/jvtk-switcher.h"
#include "widgets_test_util.h"

namespace {

// Exercises a row of toggle buttons of which one is active, built from a label table. The tests
// take the buttons as the container's children, in table order, so a position in the returned
// vector equals the switcher's index. A click on another button moves the index and emits
// "changed", while setting the index from code moves it silently. The list from GTK is freed here
// but the buttons still belong to the switcher, so the vector is usable only while that widget
// lives.
std::vector<GtkWidget *> buttons_of(GtkWidget *switcher) {
  std::vector<GtkWidget *> out;
  GList *children = gtk_container_get_children(GTK_CONTAINER(switcher));
  for (GList *l = children; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(children);
  return out;
}

class SwitcherTest : public GtkWalletTest {
 protected:
  GtkWidget *widget = nullptr;
  JvtkSwitcher *sw = nullptr;
  // Overwrites the pointer without releasing an earlier switcher, so a test that calls it again
  // must destroy and unref the old one first.
  void make(GtkOrientation orientation = GTK_ORIENTATION_HORIZONTAL) {
    widget = owned(jvtk_switcher_new(orientation));
    sw = JVTK_SWITCHER(widget);
  }
  void TearDown() override {
    // Null when a test never called make() or has already released its switcher.
    if (widget) {
      gtk_widget_destroy(widget);
      g_object_unref(widget);
    }
  }
};

}  // namespace

TEST_F(SwitcherTest, ClicksChangeTheIndexOnce) {
  make();
  jvtk_switcher_setup(sw, labels_txn_type, TRUE);
  const auto buttons = buttons_of(widget);
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(buttons[1])), "Income");
  EXPECT_EQ(jvtk_switcher_get_active(sw), 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[0])));

  // Connected after the setup, so the count covers only what the test does from here on.
  SignalCount changed(widget, "changed");
  gtk_button_clicked(GTK_BUTTON(buttons[1]));
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(jvtk_switcher_get_active(sw), 1);
  gtk_button_clicked(GTK_BUTTON(buttons[1]));  // already active
  EXPECT_EQ(changed.count, 1);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[1])));

  jvtk_switcher_set_active(sw, 2);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(jvtk_switcher_get_active(sw), 2);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[2])));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[1])));

  // The index set silently is the one later clicks compare with.
  gtk_button_clicked(GTK_BUTTON(buttons[2]));
  EXPECT_EQ(changed.count, 1);
  gtk_button_clicked(GTK_BUTTON(buttons[0]));
  EXPECT_EQ(changed.count, 2);
  EXPECT_EQ(jvtk_switcher_get_active(sw), 0);

  // Three buttons allow the indexes 0 to 2. Here 3 is the first one past the end, and each bad
  // index must leave the active button and the signal count as they were.
  for (int bad : {5, 3, -1}) {
    jvtk_switcher_set_active(sw, bad);
    EXPECT_EQ(jvtk_switcher_get_active(sw), 0);
  }
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(buttons[0])));
  EXPECT_EQ(changed.count, 2);
}

TEST_F(SwitcherTest, SensitivityByIndex) {
  make(GTK_ORIENTATION_VERTICAL);
  EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(widget)), GTK_ORIENTATION_VERTICAL);
  jvtk_switcher_setup(sw, labels_sched_filter, FALSE);
  const auto buttons = buttons_of(widget);
  jvtk_switcher_set_nth_sensitive(sw, 1, FALSE);
  EXPECT_TRUE(gtk_widget_get_sensitive(buttons[0]));
  EXPECT_FALSE(gtk_widget_get_sensitive(buttons[1]));
  // Indexes outside the row are ignored and must not spill over to a neighbouring button.
  jvtk_switcher_set_nth_sensitive(sw, 7, FALSE);
  jvtk_switcher_set_nth_sensitive(sw, -1, FALSE);
  EXPECT_TRUE(gtk_widget_get_sensitive(buttons[0]));
  EXPECT_TRUE(gtk_widget_get_sensitive(buttons[2]));
  jvtk_switcher_set_nth_sensitive(sw, 1, TRUE);
  EXPECT_TRUE(gtk_widget_get_sensitive(buttons[1]));
}

TEST_F(SwitcherTest, ButtonsFlagDecidesTheLook) {
  for (gboolean flag : {1, 0}) {
    make();
    jvtk_switcher_setup(sw, labels_report_mode, flag);
    EXPECT_EQ(test_has_class(widget, "linked"), flag != FALSE);
    EXPECT_EQ(test_has_class(widget, "raised"), flag != FALSE);
    // In GTK a mode of TRUE draws the check or radio indicator, so it must be the reverse of the
    // flag that asks for a button look.
    for (GtkWidget *b : buttons_of(widget)) EXPECT_EQ(gtk_toggle_button_get_mode(GTK_TOGGLE_BUTTON(b)), !flag);
    gtk_widget_destroy(widget);
    g_object_unref(widget);
    // Keeps TearDown from releasing the last switcher a second time.
    widget = nullptr;
  }
}

TEST_F(SwitcherTest, IconButtonsFromATable) {
  make();
  jvtk_switcher_setup_with_icons(sw, labels_txn_status, TRUE);
  const auto buttons = buttons_of(widget);
  ASSERT_EQ(buttons.size(), 4u);
  // The first status has no icon, so its button has no image and the tooltip alone names it.
  EXPECT_EQ(gtk_button_get_image(GTK_BUTTON(buttons[0])), nullptr);
  g_autofree gchar *tip = gtk_widget_get_tooltip_text(buttons[0]);
  EXPECT_STREQ(tip, "None");
  GtkWidget *image = gtk_button_get_image(GTK_BUTTON(buttons[2]));
  ASSERT_NE(image, nullptr);
  const gchar *icon = nullptr;
  // The icon name still belongs to the image and must not be freed, unlike the tooltip texts,
  // which are copies.
  gtk_image_get_icon_name(GTK_IMAGE(image), &icon, nullptr);
  EXPECT_STREQ(icon, "jv-item-recon");
  g_autofree gchar *tip3 = gtk_widget_get_tooltip_text(buttons[3]);
  EXPECT_STREQ(tip3, "Void");

  SignalCount changed(widget, "changed");
  gtk_button_clicked(GTK_BUTTON(buttons[3]));
  EXPECT_EQ(jvtk_switcher_get_active(sw), 3);
  EXPECT_EQ(changed.count, 1);
}

TEST_F(SwitcherTest, WrongArgumentsWarnAndDoNothing) {
  GtkWidget *label = owned(gtk_label_new(""));
  auto *fake = reinterpret_cast<JvtkSwitcher *>(label);
  LogCapture log;
  // The wrong type yields 0, the same number as a valid first index, so only the logged warning
  // tells them apart.
  EXPECT_EQ(jvtk_switcher_get_active(fake), 0);
  jvtk_switcher_set_active(fake, 1);
  jvtk_switcher_setup(fake, labels_txn_type, TRUE);
  EXPECT_TRUE(log_has_part(log, "assertion 'JVTK_IS_SWITCHER (switcher)' failed"));
  // One warning for each of the three calls above.
  EXPECT_EQ(log.messages.size(), 3u);
  g_object_unref(label);
}

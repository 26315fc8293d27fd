// The tag picker: its popover lists every tag by name and choosing one adds
// the name to the entry unless the entry holds it as a word.
#include <gtest/gtest.h>

#include <string>

#include "manage/list-check.h"
#include "manage/ui-tag-picker.h"
#include "support/dialog_test_util.h"
#include "widgets/widgets_test_util.h"

namespace {

// Puts the entry and its picker button in a real window and keeps the list found inside the
// popover, so the tests can choose rows without knowing how the popover is built.
class TagPickerTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // An animated popover takes time to close; without animations the tests need not wait for it.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    put_tag(1, "car");
    put_tag(2, "home");
    entry = gtk_entry_new();
    button = ui_tag_popover_new(entry);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_container_add(GTK_CONTAINER(box), entry);
    gtk_container_add(GTK_CONTAINER(box), button);
    window = test_window_with(box);
    GtkWidget *popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button)));
    const std::vector<GtkWidget *> found = widgets_of_type(popover, GTK_TYPE_TREE_VIEW);
    // A fatal failure in SetUp makes googletest skip the test body, so view is not used when the
    // list is missing.
    ASSERT_EQ(found.size(), 1u);
    view = found[0];
  }
  // Destroying the window destroys the entry and the button it contains as well.
  void TearDown() override { gtk_widget_destroy(window); }

  // Chooses the row of the tag name ("" for the "(no tag)" row).
  void choose(const std::string &name) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer rec = nullptr;
      gtk_tree_model_get(model, &iter, LST_CHK_DATAS, &rec, -1);
      // The rows carry a pointer to their Tag, so the match is on the stored name and not on
      // displayed text. That is why "" finds the "(no tag)" row.
      if (static_cast<Tag *>(rec)->name != name) continue;
      g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
      // Emits the signal that a user's activation of the row would, which runs the picker's own
      // handler.
      gtk_tree_view_row_activated(GTK_TREE_VIEW(view), path, gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
      return;
    }
    ADD_FAILURE() << "no row " << name;
  }

  GtkWidget *entry = nullptr, *button = nullptr, *window = nullptr, *view = nullptr;
};

TEST_F(TagPickerTest, ListsEveryTagByNameWithNoTagFirst) {
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  std::vector<std::string> names;
  GtkTreeIter iter;
  for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gpointer rec = nullptr;
    gtk_tree_model_get(model, &iter, LST_CHK_DATAS, &rec, -1);
    names.push_back(static_cast<Tag *>(rec)->name);
  }
  // The tag with the empty name comes first, ahead of the two from SetUp.
  EXPECT_EQ(names, (std::vector<std::string>{"", "car", "home"}));
  EXPECT_FALSE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(view)));
}

TEST_F(TagPickerTest, ChoosingAppendsTheNameUnlessItIsAlreadyAWord) {
  struct Case {
    const char *before;
    const char *chosen;
    const char *after;
  } cases[] = {
      {"", "car", "car"},
      {"home", "car", "home car"},
      {"home car", "car", "home car"},
      {"carpool", "car", "carpool car"},  // a longer word is not the tag
      {"CAR", "car", "CAR"},              // tag names ignore case
      {"home", "", "home"},               // the "(no tag)" row
  };
  for (const Case &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(entry), c.before);
    // Opens the popover as a click on the button would. Each round must start with it closed,
    // which the last check of the round before ensures.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
    choose(c.chosen);
    while (gtk_events_pending()) gtk_main_iteration();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), c.after) << c.before << " + " << c.chosen;
    // Choosing a row closes the popover and releases the button, also when the entry was left
    // unchanged.
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
  }
}

}  // namespace

// The management dialog frame, driven through a small manager of tags built
// on it in this test: quick add, keys, sensitivity, delete, merge, show/hide,
// usage, delete unused and the count that reaches the wallet at close.
#include <gtest/gtest.h>

#include <glib/gi18n.h>

#include <string>

#include "core/gown.h"
#include "core/tag.h"
#include "manage/list-check.h"
#include "manage_test_util.h"
#include "manage/ui-manage-frame.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// A manager of tags on the frame, with a hidden mark kept in the test.
struct TagKind : ManageFrame {
  // Counts the calls to usage_compute. The tests expect it to stay at 1, which shows that the
  // frame keeps the usage once computed.
  int usage_runs = 0;
  bool hidden_toggled = false;

  void populate() override { ui_tag_listview_populate(view, 0); }
  uint32_t selected_key() override { return ui_tag_listview_get_selected_key(view); }
  std::string selected_name() override {
    // The lookup may give null, in which case the name is empty.
    Tag *tag = tag_get(selected_key());
    return tag ? tag->name : "";
  }
  // The index tells which quick-add field was used and is ignored, as this manager has only one.
  // tag_append gives null for a name already taken; returning false then makes the frame show the
  // duplicate text. The row is added only once the tag is in the wallet.
  bool quick_add(int, const std::string &name) override {
    auto tag = tag_new();
    tag->name = name;
    Tag *added = tag_append(tag);
    if (!added) return false;
    ui_tag_listview_add(view, added);
    return true;
  }
  // A plain entry stands in for a real chooser, so a test can name the target by setting its text.
  GtkWidget *merge_chooser_new() override { return gtk_entry_new(); }
  // Only asks whether something was typed, and so decides whether OK is allowed. Whether the tag
  // exists is left to merge().
  bool merge_has_target(GtkWidget *chooser) override { return *gtk_entry_get_text(GTK_ENTRY(chooser)) != 0; }
  bool merge(uint32_t key, GtkWidget *chooser, bool delete_source) override {
    Tag *source = tag_get(key);
    Tag *target = tag_get_by_name(gtk_entry_get_text(GTK_ENTRY(chooser)));
    // False means nothing was merged, and the frame then leaves its count of changes alone. This
    // covers an unknown target as well as a tag merged into itself.
    if (!source || !target || source == target) return false;
    // The transactions are moved before the source goes. Deleting a tag takes it off its
    // transactions, so in the other order there would be nothing left to move.
    tag_key_replace_in_txns(source->key, target->key);
    if (delete_source) tag_remove(source->key);
    return true;
  }
  void usage_compute() override {
    ++usage_runs;
    tag_usage_compute();
  }
  int usage_of_selected() override {
    Tag *tag = tag_get(selected_key());
    // nb_use_all is filled by tag_usage_compute, so the number means something only after
    // usage_compute has run.
    return tag ? static_cast<int>(tag->nb_use_all) : 0;
  }
  void remove_selected() override {
    // The key is read first because it comes from the selection, which is gone once the row is
    // removed.
    const uint32_t key = selected_key();
    ui_tag_listview_remove_selected(view);
    tag_remove(key);
  }
  void toggle_hidden() override { hidden_toggled = !hidden_toggled; }
  // Returns how many tags went; the frame's count of changes grows by one when one tag is deleted
  // and stays put when none is.
  int delete_unused() override { return tag_delete_unused(); }
};

// Builds a fresh manager for each test over a small wallet with one used tag and one unused. A
// test calls open() first, selects rows by their tag and then calls the frame's actions directly;
// TearDown destroys the dialog. The test of closing builds its own TagKind instead, since there
// the frame must run to its end.
class ManageFrameTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    food = put_tag(1, "food");
    trip = put_tag(2, "trip");
    acc = add_account("Bank");
    Transaction *t = push_txn(acc);
    // Only food is used, by this one transaction. That difference drives the usage warning and
    // decides what delete unused takes.
    t->tags = {food->key};
  }
  void TearDown() override {
    // Tests that never open the frame leave the dialog null. The destruction happens here, while
    // kind, which the frame was given a pointer to, is still alive.
    if (kind.dialog) ui_widget_destroy(kind.dialog);
  }

  // Builds the manager and shows it so that its first mapping runs.
  void open() {
    // Adds the icons from the source tree, and does so before the dialog is built so that its
    // images can be found without an installation.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    kind.texts.duplicate = _("Duplicate tag name. Try another name.");
    kind.texts.merge_primary = _("Merge tag '%s'");
    kind.texts.merge_secondary = _("Transactions assigned to this tag,\nwill be moved to the tag selected below.");
    kind.texts.merge_delete = _("_Delete the tag '%s'");
    kind.texts.delete_used = "in use";
    kind.texts.unused_primary = "unused?";
    ui_manage_frame_new(&kind, _("Manage Tags"), 2, 3);
    // The view is stored in kind before the layout call, which is given no view of its own.
    kind.view = ui_tag_listview_new(false, true);
    ManageLayout layout;
    layout.quick_add = {_("new tag")};
    ui_manage_frame_layout(&kind, layout);
    gtk_widget_show_all(kind.dialog);
    gui_shot_settle(kind.dialog);
    // The list is filled at the first mapping, so without it the tests would look at an empty
    // list. A failure here leaves only open(); the test that called it goes on.
    ASSERT_TRUE(kind.mapped);
  }

  GtkWidget *qa() { return kind.qa_entries.at(0); }
  void select_tag(const Tag *tag) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(kind.view));
    GtkTreeIter iter;
    // Finds the row by the record pointer kept in the model, so the tests do not depend on the
    // sort order. The cast only satisfies the finder's parameter type.
    ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, LST_CHK_DATAS, const_cast<Tag *>(tag), &iter));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(kind.view)), &iter);
  }
  int rows() { return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(kind.view)), nullptr); }

  TagKind kind;
  Tag *food = nullptr, *trip = nullptr;
  Account *acc = nullptr;
};

TEST_F(ManageFrameTest, FirstMappingFillsTheListAndLeavesActionsInsensitive) {
  open();
  EXPECT_EQ(rows(), 3);  // key 0, food, trip
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(kind.bt_show_hidden)));
  // The quick-add entry is still empty, so its button has nothing to add.
  EXPECT_FALSE(gtk_widget_get_sensitive(kind.qa_buttons[0]));
  for (GtkWidget *b : {kind.bt_edit, kind.bt_merge, kind.bt_delete, kind.bt_hide})
    EXPECT_FALSE(gtk_widget_get_sensitive(b));
  EXPECT_FALSE(gtk_revealer_get_reveal_child(GTK_REVEALER(kind.revealer)));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_add), TRUE);
  EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(kind.revealer)));
  GuiShot shot = gui_shot_screen(kind.dialog, "manage-frame-tags");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(ManageFrameTest, SelectionOfKeyZeroRowActsOnNothing) {
  open();
  select_tag(tag_get(0));
  EXPECT_FALSE(gtk_widget_get_sensitive(kind.bt_edit));
  EXPECT_FALSE(gtk_widget_get_sensitive(kind.bt_delete));
  // Choosing a real tag turns the same buttons on, which shows that they were off because of the
  // key 0 row and not because they never change.
  select_tag(trip);
  for (GtkWidget *b : {kind.bt_edit, kind.bt_merge, kind.bt_delete, kind.bt_hide})
    EXPECT_TRUE(gtk_widget_get_sensitive(b));
}

TEST_F(ManageFrameTest, QuickAddCountsAddsAndRefusesDuplicates) {
  open();
  struct Case {
    const char *typed;
    bool added;
    const char *left;
  } cases[] = {{"   ", false, ""}, {"  bills ", true, ""}, {"FOOD", false, "FOOD"}};
  int expected = 0;
  // The count goes 0, 1, 1: blanks add nothing, "bills" is added without its spaces, and FOOD is
  // refused because food exists. The entry is emptied except after a refusal, where the text stays
  // for correction.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    gtk_entry_set_text(GTK_ENTRY(qa()), c.typed);
    // Holds for the blanks too: the button looks at the raw text, and the spaces are cut off only
    // when adding.
    EXPECT_TRUE(gtk_widget_get_sensitive(kind.qa_buttons[0]));
    // Activating the entry does what Enter does in it.
    gtk_widget_activate(qa());
    if (c.added) ++expected;
    EXPECT_EQ(kind.changes, expected);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(qa())), c.left);
  }
  ASSERT_NE(tag_get_by_name("bills"), nullptr);
  EXPECT_EQ(tag_get_by_name("bills")->name, "bills");
  // The tag just added is also the one selected.
  EXPECT_EQ(ui_tag_listview_get_selected_key(kind.view), tag_get_by_name("bills")->key);
  // the duplicate left its marks; typing takes them away
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(kind.hint)), "Duplicate tag name. Try another name.");
  EXPECT_FALSE(test_has_class(kind.hint, "dim-label"));
  EXPECT_TRUE(test_has_class(qa(), "error"));
  gtk_entry_set_text(GTK_ENTRY(qa()), "FOODS");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(kind.hint)), "Press [Enter] to add quickly");
  EXPECT_TRUE(test_has_class(kind.hint, "dim-label"));
  EXPECT_FALSE(test_has_class(qa(), "error"));
  gtk_entry_set_text(GTK_ENTRY(qa()), "");
  EXPECT_FALSE(gtk_widget_get_sensitive(kind.qa_buttons[0]));
}

TEST_F(ManageFrameTest, PlusPutsTheCursorInTheQuickAddEntry) {
  open();
  // Puts the focus elsewhere first, so that finding it in the entry afterwards is the work of the
  // toggle.
  gtk_widget_grab_focus(kind.view);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_add), TRUE);
  EXPECT_TRUE(gtk_revealer_get_reveal_child(GTK_REVEALER(kind.revealer)));
  EXPECT_TRUE(gtk_widget_is_focus(qa()));
  // What is typed now lands in the entry.
  test_type_text(gtk_window_get_focus(GTK_WINDOW(kind.dialog)), "bills");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(qa())), "bills");
  manage_reveal_quick_add(kind);  // the picture after the row's slide
  GuiShot shot = gui_shot_screen(kind.dialog, "manage-frame-quick-add-typed");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(ManageFrameTest, EscapeInSearchClearsItAndKeepsTheDialogOpen) {
  open();
  gtk_entry_set_text(GTK_ENTRY(kind.search), "fo");
  gtk_widget_grab_focus(kind.search);
  EXPECT_TRUE(test_key_press(kind.dialog, GDK_KEY_Escape, GdkModifierType(0)) ||
              *gtk_entry_get_text(GTK_ENTRY(kind.search)) == 0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(kind.search)), "");
  EXPECT_TRUE(gtk_widget_is_focus(kind.view));
  // with the list focused, Escape is not the frame's and closes the dialog
  GdkEventKey key{};
  key.keyval = GDK_KEY_Escape;
  // The handler is called directly. FALSE means it did not take the key, which GTK then passes on.
  EXPECT_FALSE(ui_manage_frame_cb_key_pressed(kind.dialog, &key, &kind));
  // The same event is reused as Ctrl+F, which the frame does take, and which moves the focus to
  // the search.
  key.keyval = GDK_KEY_f;
  key.state = GDK_CONTROL_MASK;
  EXPECT_TRUE(ui_manage_frame_cb_key_pressed(kind.dialog, &key, &kind));
  EXPECT_TRUE(gtk_widget_is_focus(kind.search));
}

TEST_F(ManageFrameTest, DeleteAsksWithTheUsageWarningAndCountsOnce) {
  open();
  UiDialogScript script;
  select_tag(food);
  // Cancelled first: the tag and the count must stay as they were.
  script.answer(GTK_RESPONSE_CANCEL);
  ui_manage_frame_delete(&kind);
  EXPECT_NE(tag_get(1), nullptr);
  EXPECT_EQ(kind.changes, 0);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "Are you sure you want to permanently delete 'food'?");
  EXPECT_EQ(script.seen()[0].secondary, "in use");

  script.answer(GTK_RESPONSE_OK);
  // Cancelling left food selected, so it is not selected again here.
  ui_manage_frame_delete(&kind);
  EXPECT_EQ(tag_get(1), nullptr);
  // Deleting the tag also took it off the transaction that used it.
  EXPECT_TRUE(acc->txn_queue.front()->tags.empty());
  EXPECT_EQ(kind.changes, 1);
  // What is left is the key 0 row and trip.
  EXPECT_EQ(rows(), 2);

  select_tag(trip);
  script.answer(GTK_RESPONSE_OK);
  ui_manage_frame_delete(&kind);
  EXPECT_EQ(script.seen().back().secondary, "");  // unused: no warning
  EXPECT_EQ(kind.usage_runs, 1);                  // computed once per run
}

TEST_F(ManageFrameTest, MergeIntoItselfDoesNothingMergeCountsOnce) {
  open();
  // With a second transaction, the merge has to move more than the first one it finds.
  Transaction *t2 = push_txn(acc);
  t2->tags = {food->key};
  UiDialogScript script;
  select_tag(food);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    // The dialog carries the widget made by merge_chooser_new as object data, so the callback can
    // reach it without searching.
    auto *chooser = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(d), "chooser"));
    EXPECT_FALSE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    // The chooser's test only needs some text, so OK is allowed even for the source itself. The
    // refusal comes from merge(), and the count stays at 0.
    gtk_entry_set_text(GTK_ENTRY(chooser), "food");
    EXPECT_TRUE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
  });
  ui_manage_frame_merge(&kind);
  EXPECT_EQ(kind.changes, 0);
  EXPECT_EQ(script.seen().back().primary, "Merge tag 'food'");
  EXPECT_NE(tag_get(1), nullptr);

  select_tag(food);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    auto *chooser = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(d), "chooser"));
    gtk_entry_set_text(GTK_ENTRY(chooser), "trip");
    GtkWidget *check = nullptr;
    for (GtkWidget *w : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_CHECK_BUTTON)) check = w;
    ASSERT_NE(check, nullptr);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(check)), "_Delete the tag 'food'");
    // The check starts active, so accepting the dialog untouched also deletes the source. That is
    // why key 1 is gone below.
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
  });
  ui_manage_frame_merge(&kind);
  EXPECT_EQ(kind.changes, 1);
  EXPECT_EQ(tag_get(1), nullptr);
  // Both transactions now hold trip alone, so food was replaced and not merely joined by it.
  for (auto &t : acc->txn_queue) EXPECT_EQ(t->tags, TagArray{trip->key});
  EXPECT_EQ(rows(), 2);  // refilled
}

TEST_F(ManageFrameTest, ShowHideCountsAndRemovesTheRowWhenHiddenAreNotShown) {
  open();
  select_tag(trip);
  ui_manage_frame_show_hide(&kind);
  EXPECT_EQ(kind.changes, 1);
  // Hidden tags are still shown, so the row stays although the change was counted.
  EXPECT_EQ(rows(), 3);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_show_hidden), FALSE);
  select_tag(trip);
  ui_manage_frame_show_hide(&kind);
  EXPECT_EQ(kind.changes, 2);
  // toggle_hidden here changes nothing on the tag, so filling the list again would bring trip
  // back. The missing row was taken out by the frame itself.
  EXPECT_EQ(rows(), 2);
}

TEST_F(ManageFrameTest, DeleteUnusedCountsWhatWentAndUsageComputesOnce) {
  open();
  // Shown, hidden and shown again: the usage is computed the first time and reused after that.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_show_usage), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_show_usage), FALSE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kind.bt_show_usage), TRUE);
  EXPECT_EQ(kind.usage_runs, 1);
  UiDialogScript script;
  script.answer(GTK_RESPONSE_CANCEL);
  ui_manage_frame_delete_unused(&kind);
  EXPECT_NE(tag_get(2), nullptr);
  script.answer(GTK_RESPONSE_OK);
  ui_manage_frame_delete_unused(&kind);
  EXPECT_EQ(tag_get(2), nullptr);
  // Only trip was unused, as food is on a transaction, so the count rises by one.
  EXPECT_EQ(kind.changes, 1);
  script.answer(GTK_RESPONSE_OK);
  ui_manage_frame_delete_unused(&kind);
  EXPECT_EQ(kind.changes, 1);  // nothing unused any more
  EXPECT_EQ(rows(), 2);
  // Neither showing the usage again nor the deletions caused a second computation.
  EXPECT_EQ(kind.usage_runs, 1);
}

TEST_F(ManageFrameTest, ClosingAddsTheCountHoweverTheRunEnds) {
  // One round ends with OK and one as if the window had been closed; the count must reach the
  // wallet both ways.
  for (int response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_DELETE_EVENT}) {
    SCOPED_TRACE(response);
    GLOBALS->changes_count = 0;
    // A manager of its own for each round, since the run destroys the dialog and leaves the
    // pointer null.
    TagKind k;
    ui_manage_frame_new(&k, "Manage Tags", 2, 3);
    k.view = ui_tag_listview_new(false, true);
    ManageLayout layout;
    layout.quick_add = {"new tag"};
    ui_manage_frame_layout(&k, layout);
    UiDialogScript script;
    // Works while the dialog is running: the list is mapped, and three names are added through the
    // first quick-add field, which makes three changes.
    script.answer(response, [&k, response](GtkDialog *) {
      ASSERT_TRUE(k.mapped);
      for (const char *name : {"a", "b", "c"}) {
        gtk_entry_set_text(GTK_ENTRY(k.qa_entries[0]), name);
        ui_manage_frame_quick_add(&k, 0);
      }
      (void)response;
    });
    EXPECT_EQ(ui_manage_frame_run(&k), 0);
    EXPECT_EQ(k.dialog, nullptr);
    // The wallet's count was set to 0 at the start of the round, so the 3 are the three names
    // added.
    EXPECT_EQ(GLOBALS->changes_count, 3);
    // The tags go again so that the next round's names are not refused as duplicates.
    for (const char *name : {"a", "b", "c"}) tag_remove(tag_get_by_name(name)->key);
  }
}

TEST_F(ManageFrameTest, DefaultSizeFollowsTheMainWindowHeight) {
  int w = 0, h = 0;
  ui_manage_frame_default_size(800, 2, 3, &w, &h);
  EXPECT_EQ(h, 657);  // 800 * 1.33 / 1.61803399 = 657.58
  // The width is the height times the ratio: 657 * 2 / 3 = 438, and with 4 to 3 below 657 * 4 / 3
  // = 876.
  EXPECT_EQ(w, 438);
  ui_manage_frame_default_size(800, 4, 3, &w, &h);
  EXPECT_EQ(w, 876);
}

TEST_F(ManageFrameTest, EditDialogOkFollowsTheNameAndRefusalNamesBoth) {
  open();
  ManageEditDialog ed = ui_manage_edit_dialog_new(&kind, "Edit Tag", "food", true);
  // The dialog opens with the name "food" filled in, so OK is allowed from the start; emptying the
  // name takes it away.
  EXPECT_TRUE(gtk_widget_get_sensitive(dialog_button(GTK_DIALOG(ed.dialog), GTK_RESPONSE_ACCEPT)));
  gtk_entry_set_text(GTK_ENTRY(ed.name), "");
  EXPECT_FALSE(gtk_widget_get_sensitive(dialog_button(GTK_DIALOG(ed.dialog), GTK_RESPONSE_ACCEPT)));
  kind.texts.rename_refused = _("Cannot rename this Tag,\nfrom '%s' to '%s',\nthis name already exists.");
  UiDialogScript script;
  // The refusal opens a dialog of its own, so its answer must be queued before the call.
  script.answer(GTK_RESPONSE_OK);
  ui_manage_rename_refused(&kind, GTK_WINDOW(ed.dialog), "food", "trip");
  EXPECT_EQ(script.seen().back().primary, "Error");
  // The old name fills the first %s and the new one the second, so a translated text has to keep
  // them in that order.
  EXPECT_EQ(script.seen().back().secondary, "Cannot rename this Tag,\nfrom 'food' to 'trip',\nthis name already exists.");
  // The test built the edit dialog, so the test destroys it; TearDown only takes care of the
  // frame.
  ui_widget_destroy(ed.dialog);
}

}  // namespace

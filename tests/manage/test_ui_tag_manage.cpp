// "Manage Tags" on a small wallet, through its own handlers, widgets and
// scripted dialog answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/tag.h"
#include "manage/list-check.h"
#include "manage/manage_test_util.h"
#include "manage/ui-tag-manage.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// The tags are spread so that each operation has something to change: t1 holds home, trip and
// work, t2 holds trip, the template holds home and work, and the rule holds work. Nothing holds
// spare, which makes it the one unused tag.
class TagManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    home = put_tag(1, "home");
    trip = put_tag(2, "trip");
    work = put_tag(3, "work");
    spare = put_tag(4, "spare");
    acc = add_account("Bank");
    t1 = push_txn(acc);
    t1->tags = {home->key, trip->key, work->key};
    t2 = push_txn(acc);
    t2->tags = {trip->key};
    TemplateBuilder().with([&](Template &t) { t.tags = {home->key, work->key}; }).put();
    manage_put_rule(1)->tags = {work->key};
    // Reset after the wallet is built, so later counts show what the dialog did.
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  // Shows the manager without running it as a modal dialog, so that a test can call its handlers
  // directly and look at the widgets between two calls.
  void open() {
    ui_tag_manage_dialog_new(&rec);
    manage_show(rec);
  }
  void select(const Tag *tag) { manage_select(rec.view, tag); }
  bool shown(const Tag *tag) { return manage_has_row(rec.view, tag); }
  // Valid as long as SetUp puts a template; the tests add no other.
  Template *tpl() { return GLOBALS->templates.front().get(); }

  TagManageDialog rec;
  Tag *home, *trip, *work, *spare;
  Account *acc;
  Transaction *t1, *t2;
};

// Merge, delete and delete unused leave no tag key that names nothing: the
// saved filter follows the merge, drops deleted keys and is switched off
// once empty, so that a new tag taking a freed key is not picked up.
TEST_F(TagManageTest, DeletesAndMergesKeepSavedFiltersWhole) {
  // The filter starts with the keys 2 and 4, trip and spare, one to be merged and one to be
  // deleted as unused.
  Filter *flt = manage_saved_filter("Trips", FLT_GRP_TAG, {trip->key, spare->key});
  ASSERT_NE(flt, nullptr);
  open();
  UiDialogScript script;
  select(trip);
  manage_merge_selected(rec, script, [this](GtkWidget *chooser) { ui_poplist_set_key(chooser, home->key); });
  // Key 2 was replaced by the target's key 1, while 4 is still there because spare has not been
  // touched yet.
  EXPECT_EQ(flt->tag_sel, (std::set<uint32_t>{1, 4}));
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete_unused(&rec);  // spare
  EXPECT_EQ(flt->tag_sel, (std::set<uint32_t>{1}));
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  select(home);
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete(&rec);
  EXPECT_TRUE(flt->tag_sel.empty());
  // An empty selection must not stay switched on, so removing the last key turns the tag group off
  // too.
  EXPECT_EQ(flt->option[FLT_GRP_TAG], FLT_OFF);
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  // Zero means that no queued answer was left over, so each confirmation expected above really
  // appeared.
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(TagManageTest, OpensWithEveryTagAndOnlyTheUsageToggle) {
  open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(rec.dialog)), "Manage Tags");
  // The frame is told apart by its null widgets: this manager has no search entry and nothing for
  // hiding, and code using these fields has to allow for that.
  EXPECT_EQ(rec.search, nullptr);
  EXPECT_EQ(rec.bt_show_hidden, nullptr);
  EXPECT_EQ(rec.bt_hide, nullptr);
  EXPECT_NE(rec.menu_button, nullptr);
  EXPECT_EQ(manage_rows(rec.view), 5);  // "(no tag)" too
  // Key 0 is the "(no tag)" row. It stands for the absence of a tag, so none of the three actions
  // may be offered on it.
  select(tag_get(0));
  for (GtkWidget *b : {rec.bt_edit, rec.bt_merge, rec.bt_delete}) EXPECT_FALSE(manage_sensitive(b));
  select(trip);
  for (GtkWidget *b : {rec.bt_edit, rec.bt_merge, rec.bt_delete}) EXPECT_TRUE(manage_sensitive(b));
  manage_reveal_quick_add(rec);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_usage), TRUE);
  // Read after the usage toggle is on. nb_use_txn counts transactions alone, here t1, while
  // nb_use_all adds the template and the rule: 1 + 1 + 1 = 3.
  EXPECT_EQ(work->nb_use_txn, 1u);
  EXPECT_EQ(work->nb_use_all, 3u);  // a transaction, a template and a rule
  GuiShot shot = gui_shot_screen(rec.dialog, "tag-manager");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(TagManageTest, NamesLoseTheirSpacesTypedOrPasted) {
  open();
  GtkWidget *entry = rec.qa_entries[0];
  // Typed and pasted text are tried separately: the spaces must go whether they come in among
  // single characters or in one piece. The paste lands after "newyear" and loses both of its
  // spaces.
  test_type_text(entry, "new year");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "newyear");
  test_paste_text(entry, " eve 2026");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "newyeareve2026");
  ui_tag_manage_dialog_add(&rec);
  Tag *added = tag_get_by_name("newyeareve2026");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(rec.selected_key(), added->key);
  EXPECT_EQ(rec.changes, 1);

  // Differs from the existing tag by case alone, so it counts as a duplicate. The refusal is shown
  // in the hint label, without a dialog and without raising the count.
  gtk_entry_set_text(GTK_ENTRY(entry), "TRIP");
  ui_tag_manage_dialog_add(&rec);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.hint)), "Duplicate tag name. Try another name.");
  EXPECT_EQ(rec.changes, 1);

  UiDialogScript script;
  select(trip);
  // The callback runs while the edit dialog is open, then the dialog gets the response.
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Edit Tag");
    GtkWidget *name = manage_entry_with_text(d, "trip");
    gtk_entry_set_text(GTK_ENTRY(name), "");
    test_paste_text(name, "road trip");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(name)), "roadtrip");
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "tag-manager-edit");
    EXPECT_TRUE(shot.written);
  });
  ui_tag_manage_dialog_edit(&rec);
  EXPECT_EQ(trip->name, "roadtrip");
  EXPECT_EQ(rec.changes, 2);

  // Two answers are queued for one call: the first accepts the edit with a name that clashes with
  // "home" apart from case, and the OK queued next closes the message refusing it.
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "roadtrip")), "Home");
  });
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_edit(&rec);
  EXPECT_EQ(script.seen().back().secondary, "Cannot rename this Tag,\nfrom 'roadtrip' to 'Home',\nthis name already exists.");
  EXPECT_EQ(trip->name, "roadtrip");
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(TagManageTest, MergeLeavesTheTargetOnceAtTheEarlierPlace) {
  Transaction *t3 = push_txn(acc);
  // The reverse order of t1. There the target comes before the merged tag, here after it, which
  // covers both ways the two can meet in one list.
  t3->tags = {work->key, trip->key, home->key};
  open();
  UiDialogScript script;
  select(work);
  script.answer(GTK_RESPONSE_OK, [this](GtkDialog *d) {
    // OK stays disabled until a target is chosen, so a merge cannot be confirmed without one.
    EXPECT_FALSE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    ui_poplist_set_key(manage_merge_chooser(d), home->key);
    EXPECT_TRUE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    EXPECT_NE(manage_check(d, "_Delete the tag 'work'"), nullptr);
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "tag-manager-merge");
    EXPECT_TRUE(shot.written);
  });
  ui_tag_manage_dialog_merge(&rec);
  EXPECT_EQ(script.seen().back().primary, "Merge tag 'work'");
  // The callback looked at the delete check button without setting it, so deleting the merged tag
  // is the default.
  EXPECT_EQ(tag_get(3), nullptr);
  // In t1 home is already first and work, at the end, is dropped. In t3 work stands first and
  // becomes home, and the later home is dropped. Both end as home, trip.
  EXPECT_EQ(t1->tags, (TagArray{home->key, trip->key}));
  EXPECT_EQ(t3->tags, (TagArray{home->key, trip->key}));
  // no removed key stays in templates and rules
  EXPECT_EQ(tpl()->tags, TagArray{home->key});
  EXPECT_EQ(assign_get(1)->tags, TagArray{home->key});
  EXPECT_EQ(rec.changes, 1);
  EXPECT_EQ(manage_rows(rec.view), 4);

  // into itself: nothing
  select(trip);
  // Choosing the tag itself must stop before the delete step, or the merge would remove the tag it
  // was meant to keep.
  script.answer(GTK_RESPONSE_OK, [this](GtkDialog *d) { ui_poplist_set_key(manage_merge_chooser(d), trip->key); });
  ui_tag_manage_dialog_merge(&rec);
  EXPECT_EQ(rec.changes, 1);
  EXPECT_NE(tag_get(2), nullptr);
}

TEST_F(TagManageTest, DeleteTakesTheTagOutKeepingTheOrderOfTheOthers) {
  open();
  UiDialogScript script;
  select(trip);
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete(&rec);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].secondary, "This tag is used.\nThat tag will be deleted from any transaction using it.");
  EXPECT_EQ(tag_get(2), nullptr);
  // Taking trip out of home, trip, work closes the gap and leaves the others in their order.
  EXPECT_EQ(t1->tags, (TagArray{home->key, work->key}));
  EXPECT_TRUE(t2->tags.empty());
  EXPECT_FALSE(shown(trip));
  EXPECT_EQ(rec.changes, 1);

  select(work);
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete(&rec);
  // Templates and rules are cleared along with the transactions: the template goes from home, work
  // to home, and the rule, which held work alone, ends empty.
  EXPECT_EQ(tpl()->tags, TagArray{home->key});
  EXPECT_TRUE(assign_get(1)->tags.empty());
  // a new tag never takes over a removed key still held somewhere
  auto fresh = tag_new();
  fresh->name = "fresh";
  Tag *added = tag_append(fresh);
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(tag_array_contains(tpl()->tags, added->key));
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(TagManageTest, DeleteUnusedImportAndExport) {
  open();
  UiDialogScript script;
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete_unused(&rec);
  EXPECT_EQ(script.seen().back().primary, "Delete unused tag");
  EXPECT_EQ(script.seen().back().secondary, "Are you sure you want to\npermanently delete unused tag?");
  EXPECT_EQ(tag_get(4), nullptr);
  EXPECT_EQ(rec.changes, 1);
  // With spare gone there is nothing left to delete. The confirmation is still asked and takes
  // this answer, but the count stays at 1.
  script.answer(GTK_RESPONSE_OK);
  ui_tag_manage_dialog_delete_unused(&rec);
  EXPECT_EQ(rec.changes, 1);

  TempDir dir;
  // One new name with a space inside and one that already exists, with both kinds of line end. On
  // import the space becomes a hyphen, whereas the entry of the dialog drops it.
  dir.write("tags.txt", "summer sale\r\nhome\n");
  const std::string folder = dir.path;
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "tags.txt"); });
  ui_tag_manage_dialog_import(&rec);
  EXPECT_EQ(script.pending(), 0u);
  Tag *sale = tag_get_by_name("summer-sale");
  ASSERT_NE(sale, nullptr);
  EXPECT_TRUE(shown(sale));
  // The import raises the wallet's own count at once. rec.changes keeps the dialog's own edits,
  // which are added to the wallet when the dialog closes.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(rec.changes, 1);

  // The name is given without an extension, and the export adds ".csv".
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "out"); });
  ui_tag_manage_dialog_export(&rec);
  // One name to a line, sorted, with home present once although the import named it again. The
  // "(no tag)" entry is not written.
  EXPECT_EQ(TempDir::read(dir.file("out.csv")), "home\nsummer-sale\ntrip\nwork\n");
}

TEST_F(TagManageTest, ClosingAddsTheChangesToTheWallet) {
  ui_tag_manage_dialog_new(&rec);
  UiDialogScript script;
  // This answer belongs to the manager itself. Its callback works inside the running dialog, so
  // the confirmation of the delete is nested and takes the OK queued after it; swapping the two
  // answers would close the manager first.
  script.answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *) {
    select(spare);
    ui_tag_manage_dialog_delete(&rec);  // takes the next answer
    gtk_entry_set_text(GTK_ENTRY(rec.qa_entries[0]), "garden");
    ui_tag_manage_dialog_add(&rec);
  });
  script.answer(GTK_RESPONSE_OK);
  EXPECT_EQ(ui_manage_frame_run(&rec), 0);
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(tag_get_by_name("spare"), nullptr);
  EXPECT_NE(tag_get_by_name("garden"), nullptr);
  // One delete and one add, handed over from rec.changes when the manager closed.
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

}  // namespace

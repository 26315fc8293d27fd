// "Manage Payees" on a small wallet, through its own handlers, widgets and
// scripted dialog answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/category.h"
#include "core/payee.h"
#include "manage/list-check.h"
#include "manage/manage_test_util.h"
#include "manage/ui-pay-manage.h"
#include "manage/ui-pickers.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// Drives the payee manager over four payees whose uses differ: Shop is used by a transaction,
// Bakery by a transaction and a template, Landlord by an assignment rule alone, and Club by
// nothing. The tests open the dialog, select a row, queue answers in a UiDialogScript and then
// call a handler, which takes those answers in order as it asks. Queuing has to come before the
// call, because the handler runs its dialogs before it returns. Results are read from the payees,
// the references to them, the list rows and rec.changes, the dialog's own count.
class PayManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    food = put_category(1, "Food");
    shop = put_payee(1, "Shop");
    shop->category = food->key;
    shop->paymode = 4;
    shop->notes = "corner shop";
    bakery = put_payee(2, "Bakery");
    landlord = put_payee(3, "Landlord");
    club = put_payee(4, "Club");
    acc = add_account("Bank");
    t1 = push_txn(acc);
    t1->payee = shop->key;
    t2 = push_txn(acc);
    t2->payee = bakery->key;
    // The only reference to Landlord. It makes the payee count as used although no transaction
    // names it, which the delete and delete unused tests rely on.
    manage_put_rule(1)->payee = landlord->key;
    TemplateBuilder().payee(bakery->key).put();
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  // Kept out of SetUp so that a test can change the wallet first, as the saved filter and Club's
  // hidden flag need.
  void open() {
    ui_pay_manage_dialog_new(&rec);
    manage_show(rec);
  }
  void select(const Payee *pay) { manage_select(rec.view, pay); }
  bool shown(const Payee *pay) { return manage_has_row(rec.view, pay); }

  PayManageDialog rec;
  Category *food;
  Payee *shop, *bakery, *landlord, *club;
  Account *acc;
  Transaction *t1, *t2;
};

// Merge, delete and delete unused leave no payee key that names nothing in
// the saved filters.
TEST_F(PayManageTest, DeletesAndMergesKeepSavedFiltersWhole) {
  // Names one payee for each way out: Bakery leaves by merge, Club as unused and Landlord by
  // delete. Shop is left out so that its key can only arrive through the merge.
  Filter *flt = manage_saved_filter("Shopping", FLT_GRP_PAYEE, {bakery->key, club->key, landlord->key});
  ASSERT_NE(flt, nullptr);
  open();
  UiDialogScript script;
  select(bakery);
  manage_merge_selected(rec, script, [](GtkWidget *chooser) {
    gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(chooser)), "Shop");
  });
  // Keys 2, 3, 4 have become 1, 3, 4: the merge replaced Bakery's key with Shop's instead of just
  // dropping it.
  EXPECT_EQ(flt->pay_sel, (std::set<uint32_t>{shop->key, landlord->key, club->key}));
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  script.answer(GTK_RESPONSE_OK);
  // Being named in a saved filter doesn't count as a use, so Club goes here and its key leaves the
  // set.
  ui_pay_manage_dialog_delete_unused(&rec);  // Club
  EXPECT_EQ(flt->pay_sel, (std::set<uint32_t>{shop->key, landlord->key}));
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  // Shop goes last, so the set shrinks from {1, 3} to {1} and then to empty, which brings on the
  // switch to FLT_OFF checked below.
  for (Payee *pay : {landlord, shop}) {
    select(pay);
    script.answer(GTK_RESPONSE_OK);
    ui_pay_manage_dialog_delete(&rec);
    EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  }
  EXPECT_TRUE(flt->pay_sel.empty());
  EXPECT_EQ(flt->option[FLT_GRP_PAYEE], FLT_OFF);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(PayManageTest, OpensWithEveryPayeeAndFiltersBySearchAndHidden) {
  club->flags |= PAY_HIDDEN;
  open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(rec.dialog)), "Manage Payees");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden)));
  EXPECT_EQ(manage_rows(rec.view), 5);  // "(no payee)" too
  for (GtkWidget *b : {rec.bt_edit, rec.bt_merge, rec.bt_delete, rec.bt_hide}) EXPECT_FALSE(manage_sensitive(b));
  // The key 0 row can be selected but stands for no payee, so editing has to stay off.
  select(payee_get(0));
  EXPECT_FALSE(manage_sensitive(rec.bt_edit));
  select(shop);
  for (GtkWidget *b : {rec.bt_edit, rec.bt_merge, rec.bt_delete, rec.bt_hide}) EXPECT_TRUE(manage_sensitive(b));

  manage_reveal_quick_add(rec);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_usage), TRUE);
  GuiShot shot = gui_shot_screen(rec.dialog, "payee-manager");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), FALSE);
  EXPECT_FALSE(shown(club));
  EXPECT_TRUE(shown(shop));
  gtk_entry_set_text(GTK_ENTRY(rec.search), "bak");
  // GtkSearchEntry emits this signal only after a short delay, so the test emits it by hand
  // instead of waiting in the main loop.
  g_signal_emit_by_name(rec.search, "search-changed");
  EXPECT_TRUE(shown(bakery));
  EXPECT_FALSE(shown(shop));
}

TEST_F(PayManageTest, QuickAddAppendsWithoutSelectingAndRefusesACaseDuplicate) {
  open();
  select(bakery);
  gtk_entry_set_text(GTK_ENTRY(rec.qa_entries[0]), "  Garage  ");
  ui_pay_manage_dialog_add(&rec);
  Payee *garage = payee_get_by_name("Garage");
  ASSERT_NE(garage, nullptr);
  EXPECT_EQ(garage->name, "Garage");
  EXPECT_TRUE(shown(garage));
  EXPECT_EQ(rec.selected_key(), bakery->key);
  EXPECT_EQ(rec.changes, 1);

  gtk_entry_set_text(GTK_ENTRY(rec.qa_entries[0]), "SHOP");
  ui_pay_manage_dialog_add(&rec);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.hint)), "Duplicate payee name. Try another name.");
  EXPECT_TRUE(test_has_class(rec.qa_entries[0], "error"));
  // Key 0, the four from SetUp and Garage make 6; a stored duplicate would make 7.
  EXPECT_EQ(payee_count(), 6u);
  EXPECT_EQ(rec.changes, 1);
  test_type_text(rec.qa_entries[0], "x");
  EXPECT_FALSE(test_has_class(rec.qa_entries[0], "error"));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.hint)), "Press [Enter] to add quickly");
}

TEST_F(PayManageTest, EditWritesNameNotesAndDefaultFill) {
  open();
  UiDialogScript script;
  // the notes alone count once
  select(shop);
  // The callback works on the open dialog before the answer is given, so its edits are what ACCEPT
  // then writes.
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Edit Payee");
    GtkWidget *notes = manage_first(d, GTK_TYPE_TEXT_VIEW);
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(notes));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    g_autofree gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    EXPECT_STREQ(text, "corner shop");
    EXPECT_NE(manage_entry_with_text(d, "Food"), nullptr);
    gtk_text_buffer_set_text(buffer, "open late\nclosed Sunday", -1);
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "payee-manager-edit");
    EXPECT_TRUE(shot.written);
  });
  ui_pay_manage_dialog_edit(&rec);
  EXPECT_EQ(shop->notes, "open late\nclosed Sunday");
  EXPECT_EQ(shop->category, food->key);
  EXPECT_EQ(shop->paymode, 4);
  EXPECT_EQ(rec.changes, 1);

  // rename plus a new category created from its path, the payment mode
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    // Entries are found by the text they hold, so each later callback has to ask for the name left
    // by the edit before it: Shop here, Corner Shop from then on.
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Shop")), "Corner Shop");
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Food")), "Food:Snacks");
    GtkWidget *combo = manage_first(d, GTK_TYPE_COMBO_BOX);
    ui_combo_set_active_key(combo, 1);
  });
  ui_pay_manage_dialog_edit(&rec);
  EXPECT_EQ(shop->name, "Corner Shop");
  ASSERT_NE(category_get_by_fullname("Food:Snacks"), nullptr);
  EXPECT_EQ(shop->category, category_get_by_fullname("Food:Snacks")->key);
  EXPECT_EQ(shop->paymode, 1);
  // Name, category and payment mode changed, yet the count rises by two, from 1 to 3, so it isn't
  // one per field.
  EXPECT_EQ(rec.changes, 3);

  // a refused rename keeps the name; an emptied category clears the default
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Corner Shop")), "bakery");
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Food:Snacks")), "");
  });
  // Answers the refusal message, which comes up after the edit dialog has been accepted.
  script.answer(GTK_RESPONSE_OK);
  ui_pay_manage_dialog_edit(&rec);
  EXPECT_EQ(script.seen().back().secondary,
            "Cannot rename this Payee,\nfrom 'Corner Shop' to 'bakery',\nthis name already exists.");
  EXPECT_EQ(shop->name, "Corner Shop");
  // The refused name doesn't hold back the rest of the form: the category is cleared to 0 and
  // accounts for the one change from 3 to 4.
  EXPECT_EQ(shop->category, 0u);
  EXPECT_EQ(rec.changes, 4);

  // Cancel writes nothing
  script.answer(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Corner Shop")), "Other");
  });
  ui_pay_manage_dialog_edit(&rec);
  EXPECT_EQ(shop->name, "Corner Shop");
  EXPECT_EQ(rec.changes, 4);
}

TEST_F(PayManageTest, MergeMovesTransactionsTemplatesAndRulesToATargetItMayCreate) {
  open();
  UiDialogScript script;
  select(bakery);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    EXPECT_FALSE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(manage_merge_chooser(d))), "Bread Shop");
    EXPECT_TRUE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    // The check is left as it opens, and Bakery is gone afterwards, so deleting the source is the
    // default.
    EXPECT_NE(manage_check(d, "_Delete the payee 'Bakery'"), nullptr);
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "payee-manager-merge");
    EXPECT_TRUE(shot.written);
  });
  ui_pay_manage_dialog_merge(&rec);
  Payee *bread = payee_get_by_name("Bread Shop");
  ASSERT_NE(bread, nullptr);
  // Asked by the literal key, since the merge has removed the payee behind the bakery pointer.
  EXPECT_EQ(payee_get(2), nullptr);
  EXPECT_EQ(t2->payee, bread->key);
  EXPECT_TRUE(t2->dspflags & TXN_DSP_CHANGED);
  EXPECT_EQ(GLOBALS->templates.front()->payee, bread->key);
  EXPECT_EQ(rec.changes, 1);
  EXPECT_TRUE(shown(bread));

  // into itself: nothing; delete check off keeps the source
  select(shop);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    // Resolves to Shop itself when case is ignored, so source and target are the same and the
    // count stays at 1.
    gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(manage_merge_chooser(d))), "shop");
  });
  ui_pay_manage_dialog_merge(&rec);
  EXPECT_EQ(rec.changes, 1);
  select(landlord);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(manage_merge_chooser(d))), "Club");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manage_check(d, "_Delete the payee 'Landlord'")), FALSE);
  });
  ui_pay_manage_dialog_merge(&rec);
  EXPECT_NE(payee_get(3), nullptr);
  EXPECT_EQ(assign_get(1)->payee, club->key);
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(PayManageTest, DeleteWarnsForARuleOnlyUseAndClearsIt) {
  open();
  UiDialogScript script;
  select(landlord);
  script.answer(GTK_RESPONSE_OK);
  ui_pay_manage_dialog_delete(&rec);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "Are you sure you want to permanently delete 'Landlord'?");
  EXPECT_EQ(script.seen()[0].secondary, "This payee is used.\nAny transaction using that payee will be set to (no payee)");
  EXPECT_EQ(payee_get(3), nullptr);
  EXPECT_EQ(assign_get(1)->payee, 0u);
  EXPECT_FALSE(shown(landlord));
  EXPECT_EQ(rec.changes, 1);

  select(shop);
  script.answer(GTK_RESPONSE_OK);
  ui_pay_manage_dialog_delete(&rec);
  EXPECT_EQ(t1->payee, 0u);
  select(club);
  script.answer(GTK_RESPONSE_CANCEL);
  ui_pay_manage_dialog_delete(&rec);
  // Club has no use, so the confirmation comes without the warning text.
  EXPECT_EQ(script.seen().back().secondary, "");
  EXPECT_NE(payee_get(4), nullptr);
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(PayManageTest, ShowHideKeepsOrRemovesTheRow) {
  open();
  select(club);
  ui_pay_manage_dialog_hide(&rec);
  EXPECT_TRUE(club->flags & PAY_HIDDEN);
  EXPECT_TRUE(shown(club));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), FALSE);
  select(shop);
  ui_pay_manage_dialog_hide(&rec);
  EXPECT_TRUE(shop->flags & PAY_HIDDEN);
  // With the toggle off the row has to go at once, without reopening the dialog.
  EXPECT_FALSE(shown(shop));
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(PayManageTest, DeleteUnusedImportAndExport) {
  open();
  UiDialogScript script;
  script.answer(GTK_RESPONSE_OK);
  ui_pay_manage_dialog_delete_unused(&rec);
  EXPECT_EQ(script.seen().back().primary, "Delete unused payee");
  EXPECT_EQ(script.seen().back().secondary, "Are you sure you want to\npermanently delete unused payee?");
  EXPECT_EQ(payee_get(4), nullptr);  // only the club was unused
  EXPECT_NE(payee_get(3), nullptr);
  EXPECT_EQ(rec.changes, 1);

  TempDir dir;
  dir.write("payees.csv", "Garage;Car:Repair\nShop;\n");
  const std::string folder = dir.path;
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "payees.csv"); });
  ui_pay_manage_dialog_import(&rec);
  EXPECT_EQ(script.pending(), 0u);
  Payee *garage = payee_get_by_name("Garage");
  ASSERT_NE(garage, nullptr);
  ASSERT_NE(category_get_by_fullname("Car:Repair"), nullptr);
  EXPECT_EQ(garage->category, category_get_by_fullname("Car:Repair")->key);
  EXPECT_GT(GLOBALS->changes_count, 0);
  EXPECT_TRUE(shown(garage));
  // The import raises the wallet's changes_count and leaves the dialog's own count at the 1 from
  // the delete.
  EXPECT_EQ(rec.changes, 1);

  // Given without an extension; the file read back below is out.csv, so the handler appends it.
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "out"); });
  ui_pay_manage_dialog_export(&rec);
  const std::string text = TempDir::read(dir.file("out.csv"));
  // rfind with position 0 matches at the start of the text only, so this checks that Bakery is the
  // first line.
  EXPECT_EQ(text.rfind("Bakery;", 0), 0u) << text;
  EXPECT_NE(text.find("Garage;Car:Repair"), std::string::npos) << text;
  // Food and the notes are still there, so the import line with the empty category did not wipe
  // them.
  EXPECT_NE(text.find("Shop;Food;\"corner shop\""), std::string::npos) << text;
}

}  // namespace

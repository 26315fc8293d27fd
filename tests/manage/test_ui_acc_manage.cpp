// "Manage Accounts" on a small wallet, through its own functions, widgets
// and scripted dialog answers: add, rename, the form's three pages, reorder,
// delete with each refusal, the immediate checks and what reaches the wallet
// when it closes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/currency.h"
#include "core/group.h"
#include "manage/list-check.h"
#include "manage/manage_test_util.h"
#include "manage/manage-services.h"
#include "manage/ui-acc-manage.h"
#include "manage/ui-currency.h"
#include "manage/ui-pickers.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// Runs the account manager on four accounts and checks both its widgets and the wallet behind
// them. Most tests build the dialog into rec with open and call its functions directly; the last
// one runs it modally and closes it. Selecting another account writes the form back to the one it
// was showing, named by form_key, and then loads the new one; form_key is 0 when the form is
// empty. Edits are counted in rec.changes, and reach the wallet's own counter when the modal
// dialog closes. Prompts are answered by a script, whose answers must be queued before the call
// that opens them.
class AccManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // Lets the icons be found in the source tree, without an installed copy of the program.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    // The table is emptied first so that keys 1 and 2 belong to the two currencies made here.
    GLOBALS->currency_table.clear();
    eur = make_currency(1, "EUR", 1.0);
    eur->name = "Euro";
    jpy = make_currency(2, "JPY", 160.0);
    jpy->name = "Yen";
    // A currency without decimals, so that choosing it visibly changes the digits of the amount
    // fields.
    jpy->frac = 0;
    GLOBALS->curr = 1;
    home = add_group("Home");
    // Home is in use through this account, which is what keeps the group when unused ones are
    // dropped at closing.
    checking = add_account("Checking", 0, home->key);
    checking->curr = 1;
    checking->bankname = "First Bank";
    checking->website = "https://bank.example";
    savings = add_account("Savings");
    savings->curr = 1;
    card = add_account("Visa");
    card->curr = 1;
    card->type = 4;
    card->maximum = 1500;
    // Accounts take their positions in the order they are added, so the closed one is last, at
    // position 4.
    old = add_account("Old", ACC_CLOSED);
    old->curr = 1;
  }
  void TearDown() override {
    // The test that runs the dialog modally doesn't use rec, so there may be nothing to destroy.
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  void open(Account *acc = nullptr) {
    ui_acc_manage_dialog_new(&rec, acc);
    gtk_widget_show_all(rec.dialog);
    gui_shot_settle(rec.dialog);
    // A failed assertion in a helper leaves only the helper; the calling test would carry on.
    ASSERT_TRUE(rec.mapped);
  }
  void select(const Account *acc) {
    if (!acc) {
      gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec.view)));
      return;
    }
    ui_acc_listview_select_account(rec.view, acc);
    // An account hidden by the search or the closed filter has no row to select. Checking the key
    // here stops a test from going on to edit the wrong account's form.
    ASSERT_EQ(ui_acc_listview_get_selected_key(rec.view), acc->key);
  }
  std::vector<std::string> list_names() {
    std::vector<std::string> out;
    // Sorting is done by the view's own model, so walking it gives the names in the order shown.
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer acc = nullptr;
      gtk_tree_model_get(model, &iter, LST_CHK_DATAS, &acc, -1);
      out.push_back(static_cast<Account *>(acc)->name);
    }
    return out;
  }
  // Sorts through the model, as a click on a column header would, so the dialog reacts to the new
  // order as it would for a user.
  void sort_by(int column, GtkSortType order = GTK_SORT_ASCENDING) {
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view))), column,
                                         order);
  }
  static bool sensitive(GtkWidget *w) { return gtk_widget_get_sensitive(w); }

  // The dialog is built into this record and refers to it by address, so TearDown destroys the
  // widgets while it still exists.
  AccManageDialog rec;
  Currency *eur = nullptr, *jpy = nullptr;
  Group *home = nullptr;
  Account *checking = nullptr, *savings = nullptr, *card = nullptr, *old = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(AccManageTest, OpensOnTheGivenAccountWithEveryAccountListed) {
  open(old);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(rec.dialog)), "Manage Accounts");
  EXPECT_EQ(list_names(), (Names{"Checking", "Savings", "Visa", "Old"}));
  EXPECT_EQ(rec.form_key, old->key);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec.cm_closed)));
  EXPECT_TRUE(sensitive(rec.notebook));
  EXPECT_TRUE(sensitive(rec.bt_up));
  EXPECT_FALSE(sensitive(rec.bt_down));  // last row
  EXPECT_TRUE(gtk_widget_is_focus(rec.bt_add));
  EXPECT_EQ(rec.changes, 0);  // loading a closed account counts nothing
  // the immediate check: on and back off counts two
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_closed), FALSE);
  // This check writes to the account at once, without waiting for another selection. The no-budget
  // check below works the same way.
  EXPECT_FALSE(old->flags & ACC_CLOSED);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_closed), TRUE);
  EXPECT_TRUE(old->flags & ACC_CLOSED);
  EXPECT_EQ(rec.changes, 2);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_nobudget), TRUE);
  EXPECT_TRUE(old->flags & ACC_NOBUDGET);
  EXPECT_EQ(rec.changes, 3);

  // Hiding closed accounts removes the row the form was showing, so the form empties and the
  // buttons that need an account are disabled.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_hide_closed), TRUE);
  EXPECT_EQ(list_names(), (Names{"Checking", "Savings", "Visa"}));
  EXPECT_EQ(rec.form_key, 0u);
  EXPECT_FALSE(sensitive(rec.notebook));
  EXPECT_FALSE(sensitive(rec.bt_rename));
  EXPECT_FALSE(sensitive(rec.bt_delete));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_hide_closed), FALSE);
  gtk_entry_set_text(GTK_ENTRY(rec.search), "vis");
  // A GTK search entry sends this signal only after a short delay. Sending it by hand saves the
  // wait.
  g_signal_emit_by_name(rec.search, "search-changed");
  EXPECT_EQ(list_names(), (Names{"Visa"}));
}

TEST_F(AccManageTest, MaximumCaptionFollowsTheLoadedAccountOnly) {
  open(card);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(rec.lb_maximum)), "Credit l_imit:");
  ui_combo_set_active_id(rec.cy_type, 1);
  // Picking another type in the form doesn't touch the caption; it is set when an account is
  // loaded.
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(rec.lb_maximum)), "Credit l_imit:");
  select(savings);
  EXPECT_EQ(card->type, 1);  // written back
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(rec.lb_maximum)), "Max_imum:");
  // The page has to be switched before each picture, since a notebook shows one page at a time.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(rec.notebook), 0);
  GuiShot shot = gui_shot_screen(rec.dialog, "account-manager");
  EXPECT_TRUE(shot.written);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(rec.notebook), 1);
  EXPECT_TRUE(gui_shot_screen(rec.dialog, "account-manager-behaviour").written);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(rec.notebook), 2);
  EXPECT_TRUE(gui_shot_screen(rec.dialog, "account-manager-misc").written);
}

// Names are trimmed and compared without regard to letter case, so " savings " collides with
// Savings, and the message quotes it as typed, spaces included. A blank name is turned down
// without a message.
TEST_F(AccManageTest, AddByPromptRefusesExistingAndBlankNames) {
  open();
  UiDialogScript script;
  struct Case {
    int response;
    const char *typed;
    bool added;
    const char *message;  // secondary text of an error, or none
  } cases[] = {
      {GTK_RESPONSE_REJECT, "Cash", false, nullptr},
      {GTK_RESPONSE_ACCEPT, "   ", false, nullptr},
      {GTK_RESPONSE_ACCEPT, " savings ", false, "Cannot add an account ' savings ',\nthis name already exists."},
      {GTK_RESPONSE_ACCEPT, "  Cash box ", true, nullptr},
  };
  int changes = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    // The script's log grows across the cases, so the dialogs of this case start at this index.
    const size_t seen = script.seen().size();
    const uint32_t count = account_count();
    script.answer(c.response, [&c](GtkDialog *d) {
      for (GtkWidget *e : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY)) gtk_entry_set_text(GTK_ENTRY(e), c.typed);
    });
    // The error box opens inside the add call, so its answer has to be waiting before that call is
    // made.
    if (c.message) script.answer(GTK_RESPONSE_OK);
    ui_acc_manage_dialog_add(&rec);
    // An answer left over would mean that an expected dialog didn't open.
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.seen()[seen].title, "Account name");
    if (c.message) {
      // Stops here if the error box didn't appear, as the next lines index its entry in the log.
      ASSERT_EQ(script.seen().size(), seen + 2);
      EXPECT_EQ(script.seen()[seen + 1].primary, "Error");
      EXPECT_EQ(script.seen()[seen + 1].secondary, c.message);
    }
    if (c.added) ++changes;
    EXPECT_EQ(account_count(), count + (c.added ? 1 : 0));
    EXPECT_EQ(rec.changes, changes);
  }
  Account *cash = account_get_by_name("Cash box");
  ASSERT_NE(cash, nullptr);
  EXPECT_EQ(cash->name, "Cash box");
  // The new account takes the wallet's base currency, key 1.
  EXPECT_EQ(cash->curr, 1u);
  // Four accounts exist already, so the new one goes to position 5.
  EXPECT_EQ(cash->pos, 5u);
  EXPECT_EQ(rec.form_key, cash->key);  // selected: the form shows it
  EXPECT_EQ(list_names().back(), "Cash box");
}

TEST_F(AccManageTest, RenameRefusesTakenNamesAndStoresALetterCaseChange) {
  open(savings);
  UiDialogScript script;
  // Makes the script step that fills the prompt. It keeps the bare text pointer, so it should be
  // given string literals.
  auto type = [](const char *text) {
    return [text](GtkDialog *d) {
      for (GtkWidget *e : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY)) gtk_entry_set_text(GTK_ENTRY(e), text);
    };
  };
  // Differs from Checking in letter case alone, which still counts as taken.
  script.answer(GTK_RESPONSE_ACCEPT, type("checking"));
  script.answer(GTK_RESPONSE_OK);
  ui_acc_manage_dialog_rename(&rec);
  EXPECT_EQ(savings->name, "Savings");
  EXPECT_EQ(script.seen().back().secondary,
            "Cannot rename this Account,\nfrom 'Savings' to 'checking',\nthis name already exists.");
  EXPECT_EQ(rec.changes, 0);

  // Ignoring letter case, this equals the account's present name. An account must not clash with
  // itself, so the new spelling is stored and counted.
  script.answer(GTK_RESPONSE_ACCEPT, type("SAVINGS"));
  ui_acc_manage_dialog_rename(&rec);
  EXPECT_EQ(savings->name, "SAVINGS");
  EXPECT_EQ(rec.changes, 1);

  // The spaces around the name are trimmed before it is stored.
  script.answer(GTK_RESPONSE_ACCEPT, type(" Rainy day "));
  ui_acc_manage_dialog_rename(&rec);
  EXPECT_EQ(savings->name, "Rainy day");
  EXPECT_EQ(rec.changes, 2);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(AccManageTest, FormPagesAreWrittenBackWhenAnotherAccountIsSelected) {
  // Gives the form's template list an entry with key 1 to choose further down.
  TemplateBuilder().key(1).memo("Rent").account(card->key).put();
  open(checking);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec.st_institution)), "First Bank");
  select(savings);
  // Leaving an account compares the form with the record, so an unedited form counts nothing, in
  // either direction.
  EXPECT_EQ(rec.changes, 0);  // switching without editing
  select(checking);
  EXPECT_EQ(rec.changes, 0);

  ui_combo_set_active_id(rec.cy_type, 6);
  ui_cur_combobox_set_active(rec.cy_currency, 2);
  // The yen has no decimals, so the amount field drops them as soon as the currency is chosen,
  // before anything is stored.
  EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(rec.sp_initial)), 0u);
  gtk_entry_set_text(GTK_ENTRY(rec.st_institution), "FIRST BANK");  // letter case only
  gtk_entry_set_text(GTK_ENTRY(rec.st_number), "12-34");
  // No group of this name exists yet; it is created when the form is written back.
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(rec.cy_group))), "Family");
  gtk_entry_set_text(GTK_ENTRY(rec.st_website), "https://bank.example/new");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(rec.tv_notes)), "joint", -1);
  // Setting the text of a spin button doesn't change its value until the entry is committed. The
  // write-back has to commit it first, or the old balance would be stored in place of 250.
  gtk_entry_set_text(GTK_ENTRY(rec.sp_initial), "250");  // typed, not yet committed
  ui_poplist_set_key(rec.pl_template, 1);
  // These three checks are stored with the rest of the form, unlike the closed and no-budget ones,
  // which act at once.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_nosummary), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_noreport), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.cm_outflow), TRUE);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_overdraft), -100);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_maximum), 5000);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_cheque1), 1001);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_cheque2), 2002);
  // None of the edits above counts until the form is left.
  EXPECT_EQ(rec.changes, 0);
  select(savings);
  // A whole form of edits adds one to the counter, however many fields changed.
  EXPECT_EQ(rec.changes, 1);  // one per write-back

  EXPECT_EQ(checking->type, 6);
  EXPECT_EQ(checking->curr, 2u);
  EXPECT_EQ(checking->bankname, "FIRST BANK");
  EXPECT_EQ(checking->number, "12-34");
  // The group's key is read on the next line, so a missing group has to stop the test here.
  ASSERT_NE(group_get_by_name("Family"), nullptr);
  EXPECT_EQ(checking->grp, group_get_by_name("Family")->key);
  EXPECT_EQ(checking->website, "https://bank.example/new");
  EXPECT_EQ(checking->notes, "joint");
  EXPECT_DOUBLE_EQ(checking->initial, 250);
  EXPECT_EQ(checking->tpl, 1u);
  // Compares the complete flags, so a stray one set by the write-back would show too.
  EXPECT_EQ(checking->flags, ACC_NOSUMMARY | ACC_NOREPORT | ACC_OUTFLOWSUM);
  // The form's overdraft field is kept in the account as its minimum.
  EXPECT_DOUBLE_EQ(checking->minimum, -100);
  EXPECT_DOUBLE_EQ(checking->maximum, 5000);
  EXPECT_EQ(checking->cheque1, 1001u);
  EXPECT_EQ(checking->cheque2, 2002u);

  // the form shows savings; back to checking shows what was stored
  select(checking);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec.st_number)), "12-34");
  // Loading the stored values back into the widgets must not count as an edit.
  EXPECT_EQ(rec.changes, 1);
  // a letter-case change of the website alone is stored and counted
  gtk_entry_set_text(GTK_ENTRY(rec.st_website), "HTTPS://BANK.EXAMPLE/NEW");
  select(savings);
  EXPECT_EQ(checking->website, "HTTPS://BANK.EXAMPLE/NEW");
  EXPECT_EQ(rec.changes, 2);
}

// Sorting moves the selected row but doesn't change the account, so the form must not be reloaded:
// that would replace the typed text with the stored values.
TEST_F(AccManageTest, ResortingTheListKeepsWhatWasTypedIntoTheForm) {
  open(checking);
  gtk_entry_set_text(GTK_ENTRY(rec.st_website), "https://typed.example");
  gtk_entry_set_text(GTK_ENTRY(rec.st_number), "777");
  sort_by(LST_ACC_SORT_NAME, GTK_SORT_DESCENDING);
  EXPECT_EQ(list_names(), (Names{"Visa", "Savings", "Old", "Checking"}));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec.st_website)), "https://typed.example");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec.st_number)), "777");
  // The typed text is still tied to Checking and reaches it when the form is left, as a single
  // change.
  select(savings);
  EXPECT_EQ(checking->website, "https://typed.example");
  EXPECT_EQ(checking->number, "777");
  EXPECT_EQ(rec.changes, 1);
}

// The search takes away the row the form belongs to. The typed number exists in the entry alone,
// so it has to be stored before the form is emptied.
TEST_F(AccManageTest, ASearchThatHidesTheFormsAccountWritesTheFormFirst) {
  open(checking);
  gtk_entry_set_text(GTK_ENTRY(rec.st_number), "4711");
  gtk_entry_set_text(GTK_ENTRY(rec.search), "vis");
  g_signal_emit_by_name(rec.search, "search-changed");
  EXPECT_EQ(list_names(), (Names{"Visa"}));
  EXPECT_EQ(rec.form_key, 0u);
  EXPECT_EQ(checking->number, "4711");
  EXPECT_EQ(rec.changes, 1);
}

TEST_F(AccManageTest, MoveSwapsPositionsOnlyWhileSortedByPosition) {
  // Savings is second of four, so it can move either way.
  open(savings);
  EXPECT_TRUE(sensitive(rec.bt_up));
  EXPECT_TRUE(sensitive(rec.bt_down));
  // By name, Savings comes third, after Checking and Old. Both buttons go off because of the sort
  // column, not because the row is at an edge.
  sort_by(LST_ACC_SORT_NAME);
  EXPECT_FALSE(sensitive(rec.bt_up));
  EXPECT_FALSE(sensitive(rec.bt_down));
  // Position order alone isn't enough: descending turns the buttons off as well.
  sort_by(LST_ACC_SORT_POS, GTK_SORT_DESCENDING);
  EXPECT_FALSE(sensitive(rec.bt_up));
  sort_by(LST_ACC_SORT_POS);
  select(checking);
  EXPECT_FALSE(sensitive(rec.bt_up));  // first row
  EXPECT_TRUE(sensitive(rec.bt_down));

  // Calling the function directly goes past the disabled button, so it has to handle the edge by
  // itself.
  ui_acc_manage_dialog_move(&rec, ACC_MOVE_UP);  // at the top: nothing
  EXPECT_EQ(rec.changes, 0);
  // The two neighbours trade positions, Checking 1 to 2 and Savings 2 to 1. The selection stays
  // with the moved account, not with the row number.
  ui_acc_manage_dialog_move(&rec, ACC_MOVE_DOWN);
  EXPECT_EQ(list_names(), (Names{"Savings", "Checking", "Visa", "Old"}));
  EXPECT_EQ(checking->pos, 2u);
  EXPECT_EQ(savings->pos, 1u);
  EXPECT_EQ(ui_acc_listview_get_selected_key(rec.view), checking->key);
  EXPECT_TRUE(sensitive(rec.bt_up));
  select(old);
  // Old goes from position 4 to 3 and Visa takes its place.
  ui_acc_manage_dialog_move(&rec, ACC_MOVE_UP);
  EXPECT_EQ(list_names(), (Names{"Savings", "Checking", "Old", "Visa"}));
  // Two moves were made; the attempt at the top isn't counted.
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(AccManageTest, DeleteNamesEachReasonAndRemovesAFreeAccount) {
  open();
  UiDialogScript script;
  // Unlike the uses tried below, a saved filter doesn't prevent deletion. It is here to check what
  // happens to it afterwards.
  Filter *flt = manage_saved_filter("Savings only", FLT_GRP_ACCOUNT, {savings->key});
  ASSERT_NE(flt, nullptr);
  Template *t = TemplateBuilder().key(1).put();
  struct Case {
    const char *reason;
    // arrange ties Savings to one kind of use and undo releases it, so that a case can't be
    // refused for the reason of the one before.
    std::function<void()> arrange, undo;
  } cases[] = {
      {"It has transaction", [&] { push_txn(savings); }, [&] { savings->txn_queue.clear(); }},
      {"It is target of xfer transaction",
       [&] {
         // The transfer is put in the queue of Checking, so Savings has no transaction of its own
         // and is in use solely as the target.
         Transaction *x = push_txn(checking);
         x->flags = TXN_INTXFER;
         x->dst_account = savings->key;
       },
       [&] { checking->txn_queue.clear(); }},
      {"It has scheduled/template", [&] { t->account = savings->key; }, [&] { t->account = 0; }},
      {"It is target of xfer scheduled/template",
       [&] {
         t->account = checking->key;
         t->flags = TXN_INTXFER;
         t->dst_account = savings->key;
       },
       [&] { t->account = t->dst_account = 0; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reason);
    c.arrange();
    select(savings);
    // A refusal shows a single message box, without asking for confirmation first.
    script.answer(GTK_RESPONSE_OK);
    ui_acc_manage_dialog_delete(&rec);
    EXPECT_EQ(script.seen().back().primary, "Cannot delete account 'Savings'");
    EXPECT_EQ(script.seen().back().secondary, c.reason);
    EXPECT_NE(account_get(savings->key), nullptr);
    c.undo();
  }
  EXPECT_EQ(rec.changes, 0);

  // Copied because the record must not be read through savings once the account is deleted.
  const uint32_t key = savings->key;
  select(savings);
  // Now that nothing uses the account, the confirmation appears. Cancelling it keeps the account.
  script.answer(GTK_RESPONSE_CANCEL);
  ui_acc_manage_dialog_delete(&rec);
  EXPECT_EQ(script.seen().back().primary, "Are you sure you want to permanently delete 'Savings'?");
  EXPECT_EQ(script.seen().back().secondary, "If you delete an account, it will be permanently lost.");
  EXPECT_NE(account_get(key), nullptr);
  script.answer(GTK_RESPONSE_OK);
  ui_acc_manage_dialog_delete(&rec);
  EXPECT_EQ(account_get(key), nullptr);
  EXPECT_EQ(list_names(), (Names{"Checking", "Visa", "Old"}));
  // Visa moves up from 3 to 2 to close the gap left by Savings.
  EXPECT_EQ(card->pos, 2u);  // renumbered
  EXPECT_EQ(rec.form_key, 0u);
  EXPECT_EQ(rec.changes, 1);
  // The saved filter of the deleted account follows no other.
  EXPECT_TRUE(flt->acc_sel.empty());
  // The filter was including by account. With its one key gone the criterion is switched off, so
  // it isn't left active with an empty selection.
  EXPECT_EQ(flt->option[FLT_GRP_ACCOUNT], FLT_OFF);
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
}

// Closing with the button and closing the window from its frame must have the same effect, so both
// responses go through the same checks.
TEST_F(AccManageTest, ClosingWritesTheFormCountsAndDropsUnusedGroups) {
  add_group("Unused");
  for (int response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_DELETE_EVENT}) {
    SCOPED_TRACE(response);
    GLOBALS->changes_count = 0;
    UiDialogScript script;
    // The responses are -3 and -4 in GTK, so the text differs between the passes and the second
    // one is a real edit too.
    const std::string website = "https://closed-" + std::to_string(-response) + ".example";
    script.answer(response, [&website](GtkDialog *d) {
      // The modal call keeps a record of its own, so it is looked up from the dialog and not taken
      // from the fixture.
      AccManageDialog *r = ui_acc_manage_dialog_get_record(GTK_WIDGET(d));
      ASSERT_NE(r, nullptr);
      ASSERT_TRUE(r->mapped);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(r->cm_nobudget), TRUE);  // +1
      gtk_entry_set_text(GTK_ENTRY(r->st_website), website.c_str());       // +1 at close
    });
    // Returns after the scripted step has run and the dialog has closed, so the checks below see
    // the final wallet.
    ui_acc_manage_dialog(savings);
    EXPECT_EQ(savings->website, website);
    EXPECT_EQ(GLOBALS->changes_count, 2);
    // The group is added once, before the loop: the first pass drops it and the second confirms
    // that it stays gone.
    EXPECT_EQ(group_get_by_name("Unused"), nullptr);
    EXPECT_NE(group_get_by_name("Home"), nullptr);
    // Clears the no-budget flag for the next pass. Were it still set, the check would already be
    // active, setting it would change nothing, and the count would be 1 in place of 2.
    savings->flags = 0;
  }
}

}  // namespace

// The multiple edit dialog over a ledger list with selected rows: which
// lines it offers, the sensitivity rule, and what applying the ticked
// fields does to the selected transactions and to the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "entry/entry-services.h"
#include "entry/txn_dialog_test_util.h"
#include "entry/ui-multiedit-internal.h"
#include "manage/ui-pickers.h"
#include "shell/list-operation.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "widgets/gtk-date-entry.h"

namespace {

// Fixture with three expenses on Checking, one on Savings and one transfer from Checking to
// Savings, each with a row in a ledger list. A test picks rows with open(), ticks and fills lines
// of the dialog, then applies and looks at the stored transactions through the pointers kept here.
class MultiEditTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // A fixed day keeps everything that depends on today the same on each run.
    GLOBALS->today = J(2024, 6, 15);
    checking = add_account("Checking");
    savings = add_account("Savings");
    cash = add_account("Cash");
    add_account("Closed", ACC_CLOSED);
    grocer = put_payee(1, "Grocer");
    food = put_category(1, "Food");
    put_tag(1, "home");
    // The three rows agree in payee, category and info but differ in date, amount and memo. That
    // gives the tests both kinds of field: those that survive a merge of common values and those
    // that don't.
    for (auto [date, amount, memo] : std::vector<std::tuple<uint32_t, double, const char *>>{
             {J(2024, 1, 5), -10, "Bread"}, {J(2024, 1, 6), -20, "Milk"}, {J(2024, 1, 7), -30, "Eggs"}}) {
      Transaction t = make_txn(checking->key, date, amount, memo);
      t.payee = grocer->key;
      t.category = food->key;
      t.info = "7";
      // The returned pointer is kept because t is only a local template. Row selection and the
      // later checks compare by this pointer.
      txns.push_back(txn_add(nullptr, false, &t));
    }
    Transaction other = make_txn(savings->key, J(2024, 1, 8), -40, "Other");
    untouched = txn_add(nullptr, false, &other);
    // Adding the transfer also brings its other side into being on Savings, reachable with
    // txn_xfer_partner_get. That partner gets no row in the list below.
    Transaction x = make_xfer(checking->key, savings->key, J(2024, 1, 9), -100);
    x.wording = "Move";
    xfer = txn_add(nullptr, false, &x);
    // Out of the approval rules' way: every transaction counts in the balances.
    for (Account *acc : {checking, savings})
      for (auto &t : acc->txn_queue) t->flags &= static_cast<uint16_t>(~TXN_PENDING);
    // The balances are computed after the pending flag is cleared, so a test can read bal_future
    // as its starting point.
    account_balances_compute(false);
    // Adding the data may count as changes. Starting again from zero lets a test read the counter
    // as the changes made by its own edit.
    GLOBALS->changes_count = 0;

    view = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe));
    for (Transaction *t : {txns[0], txns[1], txns[2], untouched, xfer})
      list_txn_store_append(list_txn_view_get_store(view), t, t->amount, nullptr);
    // Walks the column ids as consecutive numbers and shows each one, because a hidden column
    // removes its line from the dialog. Tests that need a hidden column hide it themselves.
    for (int id = LIST_TXN_COL_STATUS; id <= LIST_TXN_COL_TAGS; ++id) column_show(id, true);
  }
  void TearDown() override {
    // The dialog goes first, since it was built over the view and works on its selection.
    if (dialog) gtk_widget_destroy(dialog);
    // Destroying the view doesn't end the reference the fixture holds, so that one is dropped
    // separately afterwards.
    gtk_widget_destroy(view);
    g_object_unref(view);
  }

  void column_show(int id, bool shown) {
    // The autoptr frees the list cells only; the columns still belong to the tree view.
    g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    GtkTreeViewColumn *column = list_txn_column_get_by_id(columns, id);
    // A failed ASSERT leaves this helper but not the calling test, so the id is printed to show
    // which column was missing.
    ASSERT_NE(column, nullptr) << id;
    gtk_tree_view_column_set_visible(column, shown);
  }

  // Selects the rows of the transactions.
  void select(std::initializer_list<const Transaction *> chosen) {
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_unselect_all(sel);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    // Compares every row with every chosen transaction by pointer. A transaction without a row,
    // such as the partner of the transfer, would be passed over silently.
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
      for (const Transaction *t : chosen)
        if (list_txn_model_get_txn(model, &iter) == t) gtk_tree_selection_select_iter(sel, &iter);
  }

  // Selects first and builds afterwards, because the lines offered depend on the selected rows. An
  // earlier dialog is destroyed here, so a test must take the newly returned pointer and stop
  // using the one from the previous call.
  MultiEditDialog *open(std::initializer_list<const Transaction *> chosen) {
    select(chosen);
    if (dialog) gtk_widget_destroy(dialog);
    dialog = ui_multipleedit_dialog_new(nullptr, view);
    return ui_multipleedit_dialog_data(dialog);
  }

  // Setting the button active emits the same toggled signal as a click, so the handlers behind the
  // sensitivity rule run.
  static void tick(GtkWidget *check) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), TRUE); }
  static void type(GtkWidget *picker, const char *text) {
    // A plain entry is written to directly and anything else is treated as a payee picker.
    // Category and account pickers have getters of their own and must not be passed here.
    GtkWidget *entry = GTK_IS_ENTRY(picker) ? picker : ui_pay_comboentry_get_entry(picker);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
  }

  Account *checking = nullptr, *savings = nullptr, *cash = nullptr;
  Payee *grocer = nullptr;
  Category *food = nullptr;
  std::vector<Transaction *> txns;
  Transaction *untouched = nullptr, *xfer = nullptr;
  GtkWidget *view = nullptr;
  GtkWidget *dialog = nullptr;
};

TEST_F(MultiEditTest, TitleButtonsAndLinesFollowTheVisibleColumns) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Multiple edit transactions");
  EXPECT_EQ(dialog_responses(GTK_DIALOG(dialog)), (std::vector<int>{GTK_RESPONSE_REJECT, GTK_RESPONSE_ACCEPT}));
  for (GtkWidget *w : {d->cm_date, d->cm_amount, d->cm_acc, d->cm_mode, d->cm_info, d->cm_pay, d->cm_cat, d->cm_memo,
                       d->cm_tags, d->cm_xfer})
    EXPECT_NE(w, nullptr);
  // Both rows lie on Checking, so the dialog records that account as the shared one.
  EXPECT_EQ(d->kacc, checking->key);

  // Pairs the columns to hide with the check that must then be missing. The pointer to member is
  // needed because each round builds a new dialog, so a widget pointer taken now would be stale.
  // The info column governs two lines, payment mode and info.
  struct Case {
    std::vector<int> hidden;
    GtkWidget *MultiEditDialog::*check;
  } cases[] = {
      {{LIST_TXN_COL_DATE}, &MultiEditDialog::cm_date},
      {{LIST_TXN_COL_AMOUNT, LIST_TXN_COL_EXPENSE, LIST_TXN_COL_INCOME}, &MultiEditDialog::cm_amount},
      {{LIST_TXN_COL_INFO}, &MultiEditDialog::cm_mode},
      {{LIST_TXN_COL_INFO}, &MultiEditDialog::cm_info},
      {{LIST_TXN_COL_PAYEE}, &MultiEditDialog::cm_pay},
      {{LIST_TXN_COL_CATEGORY}, &MultiEditDialog::cm_cat},
      {{LIST_TXN_COL_MEMO}, &MultiEditDialog::cm_memo},
      {{LIST_TXN_COL_TAGS}, &MultiEditDialog::cm_tags},
  };
  // Each round hides its columns, rebuilds the dialog and shows them again, so every case starts
  // from the full set. The account line depends on no column here and has to stay.
  for (const Case &c : cases) {
    for (int id : c.hidden) column_show(id, false);
    d = open({txns[0], txns[1]});
    EXPECT_EQ(d->*c.check, nullptr) << c.hidden[0];
    EXPECT_NE(d->cm_acc, nullptr);
    for (int id : c.hidden) column_show(id, true);
  }
  // One of the amount columns is enough.
  column_show(LIST_TXN_COL_AMOUNT, false);
  // With amount and income hidden, only the expense column is left to keep the amount line.
  column_show(LIST_TXN_COL_INCOME, false);
  EXPECT_NE(open({txns[0]})->cm_amount, nullptr);
  // Two accounts: no transfer line.
  EXPECT_EQ(open({txns[0], untouched})->cm_xfer, nullptr);
  // A key of 0 means that the selected rows don't share one account.
  EXPECT_EQ(ui_multipleedit_dialog_data(dialog)->kacc, 0u);
}

// Visibility is looked at again when applying, not just when building. The ticked payee line is
// skipped, the count is 0, and the typed name is not even created as a new payee.
TEST_F(MultiEditTest, HiddenPayeeColumnNeverChangesPayees) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  tick(d->cm_pay);
  type(d->pk_pay, "Baker");
  column_show(LIST_TXN_COL_PAYEE, false);  // hidden after the dialog was built
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 0);
  EXPECT_EQ(txns[0]->payee, grocer->key);
  EXPECT_EQ(payee_get_by_name("Baker"), nullptr);
}

TEST_F(MultiEditTest, EveryInputFollowsItsCheck) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  // The tags line is checked through the parent of its entry, because the sensitive flag is set on
  // that container. gtk_widget_get_sensitive reads a widget's own flag and doesn't take its
  // parents into account.
  const std::pair<GtkWidget *, GtkWidget *> pairs[] = {
      {d->cm_date, d->pk_date}, {d->cm_amount, d->st_amount}, {d->cm_acc, d->pk_acc}, {d->cm_mode, d->cy_mode},
      {d->cm_info, d->ed_info}, {d->cm_pay, d->pk_pay},       {d->cm_cat, d->pk_cat}, {d->cm_memo, d->ed_memo},
      {d->cm_tags, gtk_widget_get_parent(d->ed_tags)},
  };
  for (const auto &[check, input] : pairs) {
    EXPECT_FALSE(gtk_widget_get_sensitive(input));
    tick(check);
    EXPECT_TRUE(gtk_widget_get_sensitive(input));
  }
  // The transfer check was not ticked in the loop, so its picker must still be insensitive.
  EXPECT_FALSE(gtk_widget_get_sensitive(d->pk_xfer));
}

// A tick on an empty field means "set to empty", not "leave alone". The fields without a tick keep
// their values, and the row outside the selection is not touched.
TEST_F(MultiEditTest, EmptyTickedMemoClearsTheSelectedMemosOnly) {
  MultiEditDialog *d = open({txns[0], txns[1], txns[2]});
  tick(d->cm_memo);
  // Starting from -1 proves that apply writes the 0 itself.
  int date_changed = -1;
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, &date_changed), 3);
  EXPECT_EQ(date_changed, 0);
  for (Transaction *t : txns) {
    EXPECT_EQ(t->wording, "");
    EXPECT_EQ(t->payee, grocer->key);
    EXPECT_EQ(t->info, "7");
    EXPECT_TRUE(t->dspflags & TXN_DSP_CHANGED);
  }
  EXPECT_EQ(untouched->wording, "Other");
  EXPECT_FALSE(untouched->dspflags & TXN_DSP_CHANGED);
  // One change is counted for each of the three edited transactions.
  EXPECT_EQ(GLOBALS->changes_count, 3);
  // Nothing left to clear: no change.
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 0);
}

// Dates are counted differently from memos: a ticked date counts every selected transaction even
// when it already has that day, while date_changed tells whether a day really moved. Setting 5
// January again gives 3 and 0; setting 1 February gives 3 and 1.
TEST_F(MultiEditTest, SameDateCountsEveryTransactionButNoDateChange) {
  // The dates are written straight into the transactions, past the queue ordering. This does no
  // harm, as 5, 6 and 7 January all become the 5th and the queue stays sorted.
  for (Transaction *t : txns) t->date = J(2024, 1, 5);
  MultiEditDialog *d = open({txns[0], txns[1], txns[2]});
  tick(d->cm_date);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 1, 5));
  int date_changed = -1;
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, &date_changed), 3);
  EXPECT_EQ(date_changed, 0);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 2, 1));
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, &date_changed), 3);
  EXPECT_EQ(date_changed, 1);
  for (Transaction *t : txns) EXPECT_EQ(t->date, J(2024, 2, 1));
}

// 1 March is later than the other dates on Checking, the last of which is the transfer of 9
// January. The edited transaction therefore has to go from the front of the queue to its back.
TEST_F(MultiEditTest, NewDateKeepsTheAccountQueueInDateOrder) {
  MultiEditDialog *d = open({txns[0]});
  tick(d->cm_date);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 3, 1));
  int date_changed = 0;
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, &date_changed), 1);
  EXPECT_EQ(date_changed, 1);
  std::vector<uint32_t> dates;
  for (const auto &t : checking->txn_queue) dates.push_back(t->date);
  EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
  // Comparing pointers shows that the same object was moved, so pointers held elsewhere, such as
  // in the list rows, stay usable.
  EXPECT_EQ(checking->txn_queue.back().get(), txns[0]);
}

TEST_F(MultiEditTest, FieldsReplaceExactlyAndCreateNewNames) {
  Transaction *split = txns[2];
  // The two lines of -15 add up to the -30 of this transaction. The split is there to show which
  // fields a split transaction accepts and which it refuses.
  split->splits = {Split{food->key, -15, "a", 0}, Split{food->key, -15, "b", 0}};
  split->flags |= TXN_SPLIT;
  MultiEditDialog *d = open({txns[0], txns[1], txns[2]});
  tick(d->cm_amount);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_amount), 10);
  tick(d->cm_mode);
  ui_combo_set_active_key(d->cy_mode, PAYMODE_DCARD);
  tick(d->cm_info);
  type(d->ed_info, "");
  tick(d->cm_pay);
  type(d->pk_pay, "Baker");
  tick(d->cm_cat);
  // The category picker needs its own getter, as type() would look for a payee entry. Only Food
  // exists at this point, so applying has to create Bread below it.
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_cat)), "Food:Bread");
  tick(d->cm_tags);
  // The text is cut at the space into two tags: home already exists with key 1, trip is created.
  type(d->ed_tags, "home trip");
  // Taken before applying, so that the check at the end measures only the effect of the edit.
  const double before = checking->bal_future;
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 3);

  Payee *baker = payee_get_by_name("Baker");
  ASSERT_NE(baker, nullptr);
  Tag *trip = tag_get_by_name("trip");
  ASSERT_NE(trip, nullptr);
  for (Transaction *t : txns) {
    EXPECT_DOUBLE_EQ(t->amount, 10);
    EXPECT_TRUE(t->flags & TXN_INCOME);  // an expense given +10 is an income
    EXPECT_EQ(t->paymode, PAYMODE_DCARD);
    EXPECT_EQ(t->info, "");
    EXPECT_EQ(t->payee, baker->key);
    EXPECT_EQ(t->tags, (TagArray{1, trip->key}));
  }
  const Category *bread = category_get(txns[0]->category);
  ASSERT_NE(bread, nullptr);
  EXPECT_EQ(category_get_fullname(bread), "Food:Bread");
  EXPECT_EQ(txns[1]->category, bread->key);
  EXPECT_EQ(split->category, food->key);  // a split transaction keeps its category
  // Each amount first loses its old expense and then gains 10: -10, -20 and -30 become +10, which
  // raises the balance by 20 + 30 + 40 = 90.
  EXPECT_DOUBLE_EQ(checking->bal_future, before + 10 + 20 + 30 + 10 + 10 + 10);
}

// Moving puts the transactions into the queue of the new account while the pointers in txns stay
// valid. The third one was not selected and remains on Checking.
TEST_F(MultiEditTest, AccountLineMovesTheTransactions) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  tick(d->cm_acc);
  ui_acc_comboentry_set_active(d->pk_acc, cash->key);
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 2);
  EXPECT_EQ(txns[0]->account, cash->key);
  EXPECT_EQ(txns[1]->account, cash->key);
  EXPECT_EQ(cash->txn_queue.size(), 2u);
  EXPECT_EQ(txns[2]->account, checking->key);
  // A picker naming no account changes nothing.
  gtk_entry_set_text(GTK_ENTRY(ui_acc_comboentry_get_entry(d->pk_acc)), "Nowhere");
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 0);
}

// One transfer among the rows is enough to change the dialog. The account and payment widgets are
// built but hidden, so they are not null as they are for a hidden column, while the transfer check
// is not built at all.
TEST_F(MultiEditTest, TransferSelectionHidesAccountAndPaymentAndSyncsTheOtherSide) {
  MultiEditDialog *d = open({txns[0], xfer});
  EXPECT_TRUE(d->has_xfer);
  EXPECT_EQ(d->cm_xfer, nullptr);
  for (GtkWidget *w : {d->lb_acc, d->cm_acc, d->pk_acc, d->lb_mode, d->cm_mode, d->cy_mode})
    EXPECT_FALSE(gtk_widget_get_visible(w));
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_memo));
  tick(d->cm_memo);
  type(d->ed_memo, "Shared");
  EXPECT_EQ(ui_multipleedit_dialog_apply(dialog, nullptr), 2);
  // The partner has no row and was not selected, so it can only have received the memo by being
  // synchronised with its other side. It is not part of the count of 2.
  Transaction *partner = txn_xfer_partner_get(xfer);
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(partner->wording, "Shared");
  EXPECT_EQ(txns[0]->wording, "Shared");
}

TEST_F(MultiEditTest, TypeAsTransferOffersOtherAccountsAndLinksEachTransaction) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  ASSERT_NE(d->cm_xfer, nullptr);
  const std::vector<std::string> targets = model_texts(ui_picker_get_model(d->pk_xfer), UI_ACC_COL_NAME);
  // Checking is left out because the rows already lie on it, and the closed account is not offered
  // either.
  EXPECT_EQ(targets, (std::vector<std::string>{"Savings", "Cash"}));
  // The account line is ticked and filled first so that ticking the transfer line has something to
  // undo: it must untick the account, empty its picker and make the line insensitive.
  tick(d->cm_acc);
  ui_acc_comboentry_set_active(d->pk_acc, cash->key);
  tick(d->cm_xfer);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_acc)));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_acc_comboentry_get_entry(d->pk_acc))), "");
  EXPECT_FALSE(gtk_widget_get_sensitive(d->cm_acc));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->lb_acc));
  EXPECT_TRUE(gtk_widget_get_sensitive(d->pk_xfer));
  ui_acc_comboentry_set_active(d->pk_xfer, savings->key);
  // The queue of Savings already holds entries from the fixture, so only its growth by two
  // partners is checked.
  const size_t before = savings->txn_queue.size();
  // Only a lower bound is checked: both transactions must be counted, and a higher count is
  // accepted.
  EXPECT_GE(ui_multipleedit_dialog_apply(dialog, nullptr), 2);
  for (Transaction *t : {txns[0], txns[1]}) {
    EXPECT_TRUE(t->flags & TXN_INTXFER);
    EXPECT_EQ(t->dst_account, savings->key);
    Transaction *partner = txn_xfer_partner_get(t);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->account, savings->key);
    // The partner carries the opposite amount, so the expense of -10 arrives on Savings as +10.
    EXPECT_DOUBLE_EQ(partner->amount, -t->amount);
  }
  EXPECT_EQ(savings->txn_queue.size(), before + 2);
  EXPECT_FALSE(txns[2]->flags & TXN_INTXFER);
}

TEST_F(MultiEditTest, FillCommonAndFillColumn) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  {
    // The block limits the capture to the call with a null transaction, which must log a failed
    // check and return.
    LogCapture log;
    ui_multipleedit_dialog_fill_common(dialog, nullptr);
    EXPECT_TRUE(log_has_part(log, "ui_multipleedit_dialog_fill_common"));
    EXPECT_TRUE(log_has_part(log, "txn != NULL"));
  }
  // The merge starts from a copy so that the stored transaction isn't altered. Bread and Milk
  // differ, so the memo becomes empty; info, payee and category agree and are kept.
  Transaction common = *txns[0];
  txn_merge_common(&common, txns[1], false);
  // The fixture gives its transactions no tags, so one is set by hand to have something to show.
  common.tags = {1};
  ui_multipleedit_dialog_fill_common(dialog, &common);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_info)), "7");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_pay_comboentry_get_entry(d->pk_pay))), "Grocer");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_cat))), "Food");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_tags)), "home");
  // The account stays empty although both rows lie on Checking.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_acc_comboentry_get_entry(d->pk_acc))), "");
  // Filling in common values only prepares the inputs. Without a tick, applying would leave these
  // fields as they are.
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_memo)));

  // Filling from one column does both: it copies the value of that transaction and ticks the line,
  // ready to be applied.
  ui_multipleedit_dialog_fill_column(dialog, txns[1], LIST_TXN_COL_MEMO);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "Milk");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_memo)));
  // The expense column leads to the single amount line, and the value keeps its sign: -20, not 20.
  ui_multipleedit_dialog_fill_column(dialog, txns[1], LIST_TXN_COL_EXPENSE);
  EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->st_amount)), -20);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_amount)));
  // The info column stands for two lines, so both checks are ticked.
  ui_multipleedit_dialog_fill_column(dialog, txns[1], LIST_TXN_COL_INFO);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_mode)));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_info)));
  ui_multipleedit_dialog_fill_column(dialog, txns[1], LIST_TXN_COL_BALANCE);  // no field: nothing
  ui_multipleedit_dialog_fill_column(dialog, nullptr, LIST_TXN_COL_DATE);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_date)));
  ui_multipleedit_dialog_fill_column(dialog, txns[1], LIST_TXN_COL_DATE);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date)), txns[1]->date);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_date)));
}

TEST_F(MultiEditTest, Pictures) {
  MultiEditDialog *d = open({txns[0], txns[1]});
  Transaction common = *txns[0];
  txn_merge_common(&common, txns[1], false);
  ui_multipleedit_dialog_fill_common(dialog, &common);
  ui_multipleedit_dialog_fill_column(dialog, txns[0], LIST_TXN_COL_PAYEE);
  tick(d->cm_xfer);
  dialog_show_settled(dialog);
  GuiShot shot = gui_shot_write(dialog, "multiple-edit");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  // This destroys the first dialog and with it the data behind d. From here on only the dialog
  // member is used.
  open({txns[0], xfer});
  common = *txns[0];
  txn_merge_common(&common, xfer, false);
  ui_multipleedit_dialog_fill_common(dialog, &common);
  dialog_show_settled(dialog);
  shot = gui_shot_write(dialog, "multiple-edit-transfer");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

}  // namespace

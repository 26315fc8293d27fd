// The import assistant driven through its pages, handlers and signals over
// the real main window: new and existing target accounts, duplicate marks,
// reading options, bad files and what "Apply" and "Cancel" leave behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/test_import_util.h"
#include "entry/import_test_util.h"
#include "shell/ledger.h"
#include "shell/list_test_util.h"
#include "widgets/widgets_test_util.h"

namespace {

// libofx keeps some of its own allocations to the end of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libofx.so\nleak:libosp.so\n"; }

// An empty result means that the shared folder is not there; the tests that need it are then
// skipped and do not fail.
std::string fixtures() { return shared_fixtures_dir(); }

// Adds nothing to ImportAssistantTest but the name its tests run under. ImportReadTest below
// extends it with control over the reading thread.
class ImportUiTest : public ImportAssistantTest {};

TEST_F(ImportUiTest, FixtureOfxGoesIntoANewAccount) {
  if (fixtures().empty()) GTEST_SKIP() << "no shared fixtures folder";
  const std::string path = fixtures() + "/ofx/ofxparse/checking.ofx";
  ImportAssistant *d = open({path});
  ASSERT_NE(d, nullptr);
  // DoIntro: the welcome page is skipped; a known file makes the page complete
  EXPECT_EQ(current(), IMPORT_PAGE_FILES);
  EXPECT_TRUE(complete(IMPORT_PAGE_FILES));
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_files)), nullptr), 1);
  mainwin_shot(assistant, "import-files");

  load();
  ASSERT_EQ(current(), IMPORT_PAGE_FIRST_ACCOUNT);
  // Four pages are fixed: welcome, files, import and confirmation. Account pages go between the
  // last two, so one account makes five pages and its page has index 3.
  EXPECT_EQ(pages(), 5);
  EXPECT_EQ(page_title(3), "Account 1");
  // GtkAssistant offers no Back button on a page of type INTRO, so the first account page cannot
  // lead back onto the import page. Later account pages are of type CONTENT.
  EXPECT_EQ(gtk_assistant_get_page_type(as(), page(3)), GTK_ASSISTANT_PAGE_INTRO);
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(p->cb_target), static_cast<int>(IMPORT_TARGET_IMPORTED));
  EXPECT_EQ(text_of(p->lb_counts), "3 transaction(s), 3 selected");
  EXPECT_EQ(text_of(p->lb_into), "Import this account into:");
  g_autofree gchar *tip = gtk_widget_get_tooltip_text(p->lb_into);
  EXPECT_NE(std::string(tip).find(path), std::string::npos) << tip;
  // OFX: its own options, no date order, no identification warning
  EXPECT_FALSE(shown(p->hb_date_order));
  EXPECT_TRUE(shown(p->hb_ofx));
  EXPECT_FALSE(shown(p->hb_qif));
  EXPECT_FALSE(shown(p->im_warn));
  EXPECT_FALSE(shown(p->ex_duplicates));
  EXPECT_FALSE(shown(p->lk_valid));
  EXPECT_FALSE(shown(p->hb_date_error));
  EXPECT_TRUE(complete(3));

  // Setting the combo runs its handler, which must write the choice into the context, as Apply
  // works from the context and not from the widget.
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(IMPORT_TARGET_NEW));
  EXPECT_EQ(d->ctx.accounts[0]->target, IMPORT_TARGET_NEW);
  mainwin_shot(assistant, "import-account-ofx");

  ASSERT_TRUE(forward());
  ASSERT_EQ(current(), pages() - 1);
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("=> 'new account', 3 of 3 transactions"), std::string::npos) << summary;
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_pending)));
  mainwin_shot(assistant, "import-confirmation");

  const uint32_t before = account_count();
  apply();
  EXPECT_EQ(assistant, nullptr) << "the assistant closes after Apply";
  ASSERT_EQ(account_count(), before + 1);
  const Account *made = nullptr;
  // The new account is recognised by its transactions, since the test put none into any other
  // account.
  for (const auto &[key, acc] : GLOBALS->account_table)
    if (txn_count(acc.get()) > 0) made = acc.get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(txn_count(made), 3u);
  EXPECT_EQ(GLOBALS->changes_count, 4) << "one account and three transactions";
  // A leading asterisk in the window title marks unsaved changes.
  EXPECT_EQ(title().front(), '*');
  EXPECT_TRUE(sensitive(MW_MI_SAVE));
}

TEST_F(ImportUiTest, ExistingAccountShowsDuplicatesUnticked) {
  Account *checking = add_account("Checking");
  // The number equals the one in the statement below, which is how the page comes to preset this
  // account as the target.
  checking->number = "555";
  Transaction *old = push_txn(checking);
  old->date = J(2024, 1, 3);
  old->amount = -20;
  // The text differs from the statement's "Grocer" on purpose: date and amount are enough to make
  // the second line a duplicate.
  old->wording = "Paid already";
  old->kcur = checking->curr = GLOBALS->curr;
  account_balances_compute(false);
  // Reset so that the count checked after Apply covers the import alone.
  GLOBALS->changes_count = 0;
  const std::string path = write("bank.ofx", ofx_statement("555", {{"20240102", "-10.00", "A1", "Baker"},
                                                                   {"20240103", "-20.00", "A2", "Grocer"},
                                                                   {"20240104", "-30.00", "A3", "Garage"}}));
  ImportAssistant *d = open({path});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(p->cb_target), static_cast<int>(checking->key));
  EXPECT_EQ(text_of(p->lb_counts), "3 transaction(s), 0 similar, 1 existing, 2 selected");
  // Only the line of January 3 matches the stored transaction, so it starts unticked and the other
  // two stay selected.
  EXPECT_EQ(ticks(p), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(rows(p)[1]->existing);
  EXPECT_TRUE(shown(p->ex_duplicates));
  EXPECT_TRUE(shown(p->lk_valid));

  // the duplicate's row lists the transaction it matches
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(p->lv_staged));
  g_autoptr(GtkTreePath) second = gtk_tree_path_new_from_indices(1, -1);
  // Selecting a row by code emits the same "changed" signal as a click, and that fills the
  // duplicates list and opens its expander.
  gtk_tree_selection_select_path(sel, second);
  EXPECT_EQ(duplicates_listed(p), 1);
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(p->ex_duplicates)));
  mainwin_shot(assistant, "import-account-duplicate");
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_selection_select_path(sel, first);
  // The first line matches nothing, so moving to it must empty the list and fold the expander
  // again.
  EXPECT_EQ(duplicates_listed(p), 0);
  EXPECT_FALSE(gtk_expander_get_expanded(GTK_EXPANDER(p->ex_duplicates)));

  // the links, each returning TRUE so that no address opens
  struct Case {
    GtkWidget *link;
    const char *uri;
    std::vector<bool> want;
  } cases[] = {
      {p->lk_all, "all", {true, true, true}},
      {p->lk_invert, "inv", {false, false, false}},
      {p->lk_valid, "val", {true, false, true}},
      {p->lk_none, "non", {false, false, false}},
  };
  // The cases build on one another and must keep their order: "all" ticks the three rows, "inv"
  // turns exactly that into none, "val" ticks the two without a duplicate, and "non" clears them
  // for the toggle step below.
  for (const Case &c : cases) {
    EXPECT_TRUE(click_link(c.link, c.uri)) << c.uri;
    EXPECT_EQ(ticks(p), c.want) << c.uri;
  }
  EXPECT_EQ(text_of(p->lb_counts), "3 transaction(s), 0 similar, 1 existing, 0 selected");

  // the check column's handler ticks one row and refreshes the counts
  GtkTreeViewColumn *check = gtk_tree_view_get_column(GTK_TREE_VIEW(p->lv_staged), 0);
  // The list is freed here but its cells still belong to the column; g_autoptr(GList) releases
  // just the list.
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(check));
  // The signal carries the row's path as text, so "2" is the third row, as if its check box had
  // been clicked.
  g_signal_emit_by_name(cells->data, "toggled", "2");
  EXPECT_EQ(ticks(p), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(text_of(p->lb_counts), "3 transaction(s), 0 similar, 1 existing, 1 selected");
  // Puts the selection back to the two lines without a duplicate, which is what Apply is expected
  // to import.
  click_link(p->lk_valid, "val");

  ASSERT_TRUE(forward());
  EXPECT_NE(text_of(d->lb_summary).find("=> 'Checking', 2 of 3 transactions"), std::string::npos);
  apply();
  ASSERT_EQ(txn_count(checking), 3u) << "the duplicate stays out";
  EXPECT_EQ(GLOBALS->changes_count, 2);
  double sum = 0;
  for (const auto &t : checking->txn_queue) sum += t->amount;
  // -20 was there before, and -10 and -30 were imported. Had the duplicate come in too, the sum
  // would be -80.
  EXPECT_DOUBLE_EQ(sum, -60);
}

// Ledgers may stay open under the assistant: after Apply the account's
// ledger and the all-accounts ledger list the imported rows and total them.
TEST_F(ImportUiTest, OpenLedgersShowTheImportedTransactions) {
  Account *checking = add_account("Checking");
  checking->number = "555";
  checking->curr = GLOBALS->curr;
  Transaction *old = push_txn(checking);
  old->date = J(2024, 1, 1);
  old->amount = -5;
  old->wording = "Before the statement";
  old->kcur = GLOBALS->curr;
  account_balances_compute(false);
  // Both ledgers are opened before the import, so they have to be refreshed by Apply and cannot
  // have loaded the new rows on opening. The key opens one account's ledger and -1 the one of all
  // accounts.
  GtkWidget *own = ledger_window_show(static_cast<int>(checking->key));
  GtkWidget *all = ledger_window_show(-1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(all, nullptr);
  settle();

  const std::string path = write("bank.ofx", ofx_statement("555", {{"20240102", "-10.00", "A1", "Baker"},
                                                                   {"20240103", "-20.00", "A2", "Grocer"}}));
  ImportAssistant *d = open({path});
  ASSERT_NE(d, nullptr);
  load();
  ASSERT_NE(account_page(d), nullptr);
  ASSERT_TRUE(forward());
  apply();
  ASSERT_EQ(txn_count(checking), 3u);

  std::vector<Transaction *> want;
  for (const auto &t : checking->txn_queue) want.push_back(t.get());
  // Both lists are sorted by pointer before they are compared, so the test checks which
  // transactions a ledger holds and not the order of its rows.
  std::sort(want.begin(), want.end());
  double all_today = 0;
  // The all-accounts ledger shows one total, so each account's balance is converted to the base
  // currency before it is added.
  for (const auto &[key, acc] : GLOBALS->account_table) all_today += jv_amount_to_base(acc->bal_today, acc->curr);
  const struct {
    GtkWidget *window;
    double today;
    const char *which;
  } ledgers[] = {{own, checking->bal_today, "the account's ledger"}, {all, all_today, "the all-accounts ledger"}};
  for (const auto &c : ledgers) {
    LedgerWindow *l = ledger_get(c.window);
    ASSERT_NE(l, nullptr) << c.which;
    std::vector<Transaction *> shown = view_txns(l->list);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, want) << c.which;
    char today[64];
    // The expected amount goes through the formatter with the base currency, so that it can be
    // compared with the label as text.
    jv_amount_format(today, sizeof today, c.today, GLOBALS->curr, false);
    EXPECT_EQ(text_of(l->lb_today), today) << c.which;
  }
  const GuiShot shot = gui_shot_screen(own, "ledger-after-import");
  EXPECT_TRUE(shot.written) << shot.path;
}

TEST_F(ImportUiTest, ClosedPresetTargetBecomesTheRowShown) {
  // The statement's number leads to this account, but the target combo lists no closed accounts,
  // so the preset cannot be shown there.
  Account *old = add_account("Old bank", ACC_CLOSED);
  old->number = "321";
  ImportAssistant *d = open({write("old.ofx", ofx_statement("321", {{"20240102", "-5.00", "C1", "Fee"}}))});
  ASSERT_EQ(d->ctx.files.size(), 1u);
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(p->cb_target), static_cast<int>(IMPORT_TARGET_IMPORTED));
  // The context has to follow the combo to its fallback row. If it kept the closed account, the
  // page would show one target and Apply would use another.
  EXPECT_EQ(d->ctx.accounts[0]->target, IMPORT_TARGET_IMPORTED) << "what the combo shows is what is applied";
  ASSERT_TRUE(forward());
  EXPECT_NE(text_of(d->lb_summary).find("=> 'new global account', 1 of 1 transactions"), std::string::npos);
  apply();
  EXPECT_EQ(txn_count(old), 0u);
  const Account *imported = account_get_by_name("imported account");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(txn_count(imported), 1u);
}

TEST_F(ImportUiTest, SummaryWarnsOfTransactionsAClosedTargetRefuses) {
  // A closed account already bears the name that the global target uses. The page's default target
  // therefore resolves to it, and its two transactions can only be reported, not added.
  add_account("imported account", ACC_CLOSED);
  ImportAssistant *d = open({write("a.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n2024-03-02;0;;Shop;Tea;-3;;\n")});
  load();
  ASSERT_TRUE(forward());
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("2 selected transactions cannot be imported"), std::string::npos) << summary;
  apply();
  EXPECT_EQ(txn_count(account_get_by_name("imported account")), 0u);
}

TEST_F(ImportUiTest, StagedListSortsByItsColumns) {
  ImportAssistant *d = open({write("s.csv",
                                   "2024-03-03;0;;beta;milk;-2.50;Food;\n"
                                   "2024-03-01;0;;Alpha;Tea;10;Bills;\n"
                                   "2024-03-02;0;;gamma;apple;-30;;\n")});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  // Reads the rows anew on each call, so the result follows whatever sort order is in force.
  auto memos = [p] {
    std::vector<std::string> out;
    for (const ImportTxn *t : rows(p)) out.push_back(t->memo);
    return out;
  };
  EXPECT_EQ(memos(), (std::vector<std::string>{"Tea", "apple", "milk"})) << "by date at first";
  struct Case {
    int sort_id;
    GtkSortType order;
    std::vector<std::string> want;
  } cases[] = {
      {5, GTK_SORT_ASCENDING, {"apple", "milk", "Tea"}},
      {4, GTK_SORT_ASCENDING, {"Tea", "milk", "apple"}},
      {6, GTK_SORT_ASCENDING, {"apple", "milk", "Tea"}},
      {6, GTK_SORT_DESCENDING, {"Tea", "milk", "apple"}},
      {9, GTK_SORT_ASCENDING, {"apple", "Tea", "milk"}},
      {2, GTK_SORT_DESCENDING, {"milk", "apple", "Tea"}},
  };
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_staged)));
  // Sort id 5 orders memos without regard to case; a byte comparison would put "Tea" before
  // "apple". Id 4 orders by payee (Alpha, beta, gamma), 6 by amount (-30, -2.50, 10), 9 by
  // category with the empty one first, and 2 by date.
  for (const Case &c : cases) {
    gtk_tree_sortable_set_sort_column_id(sortable, c.sort_id, c.order);
    EXPECT_EQ(memos(), c.want) << "sort id " << c.sort_id;
  }
}

// A statement may hold thousands of lines: the staged list never measures
// its rows, each column is fixed as wide as its header and its widest cell,
// and widens when "Toggle amount" lengthens the amounts.
TEST_F(ImportUiTest, StagedColumnsHoldTheirWidestCell) {
  // The lines are chosen for their widths. Seven W's need more room than ten i's in a proportional
  // font, so counting characters would not do, and the last two lines are equal so that one is
  // marked similar and gets an icon.
  ImportAssistant *d = open({write("w.csv",
                                   "2024-03-01;2;12;iiiiiiiiii;Tea;10;Bills;\n"
                                   "2024-03-02;0;;WWWWWWW;apple;-30;;\n"
                                   "2024-03-03;2;98765;Grocer;a much longer memo than the others;98765432109;Food;\n"
                                   "2024-03-03;2;98765;Grocer;a much longer memo than the others;98765432109;Food;\n")});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  GtkTreeView *tv = GTK_TREE_VIEW(p->lv_staged);
  gui_shot_settle(assistant);
  ASSERT_TRUE(gtk_widget_get_realized(p->lv_staged));
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(tv));
  const std::vector<ImportTxn *> staged = rows(p);
  EXPECT_TRUE(std::any_of(staged.begin(), staged.end(), [](const ImportTxn *t) { return t->similar; }))
      << "the marker column has an icon to hold";
  int hsep = 0, grid = 0;
  // The tree view takes the separator and the grid line out of the column's width, so both are
  // added to what the widest cell needs.
  gtk_widget_style_get(p->lv_staged, "horizontal-separator", &hsep, "grid-line-width", &grid, nullptr);
  auto check = [&] {
    GtkTreeModel *model = gtk_tree_view_get_model(tv);
    // The last column is left out of the measuring.
    const int n = static_cast<int>(gtk_tree_view_get_n_columns(tv)) - 1;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      GtkTreeViewColumn *c = gtk_tree_view_get_column(tv, i);
      EXPECT_EQ(gtk_tree_view_column_get_sizing(c), GTK_TREE_VIEW_COLUMN_FIXED);
      int widest = 0;
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
        // The renderers hold one row's values at a time, so they must be loaded with this row
        // before the size is asked for; otherwise the width of an earlier row would be measured.
        gtk_tree_view_column_cell_set_cell_data(c, model, &iter, FALSE, FALSE);
        int w = 0;
        gtk_tree_view_column_cell_get_size(c, nullptr, nullptr, nullptr, &w, nullptr);
        widest = std::max(widest, w);
      }
      EXPECT_GE(gtk_tree_view_column_get_fixed_width(c), widest + hsep + grid);
      int header = 0;
      // The natural width of the header button is what its title needs to be shown uncut.
      gtk_widget_get_preferred_width(gtk_tree_view_column_get_button(c), nullptr, &header);
      EXPECT_GE(gtk_tree_view_column_get_fixed_width(c), header);
    }
  };
  check();
  // Column 4 holds the amounts. Its width is kept because the toggle turns the longest amount,
  // 98765432109, negative, and the column then has to grow.
  const int amount = gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(tv, 4));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->cm_toggle_amount), TRUE);
  check();
  EXPECT_GT(gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(tv, 4)), amount) << "a minus sign more";
  mainwin_shot(assistant, "import-account-fitted");
}

// Both files carry account number 777, so their transactions are gathered under one account and
// one page: five pages, not six.
TEST_F(ImportUiTest, TwoStatementsOfOneAccountShareOnePage) {
  ImportAssistant *d = open({write("jan.ofx", ofx_statement("777", {{"20240102", "-1.00", "J1", "A"}})),
                             write("feb.ofx", ofx_statement("777", {{"20240202", "-2.00", "F1", "B"}}))});
  load();
  EXPECT_EQ(pages(), 5);
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(text_of(p->lb_counts), "2 transaction(s), 2 selected");
}

TEST_F(ImportUiTest, RepeatedQifRecordIsSimilarAndUnticked) {
  const std::string path = write("cash.qif",
                                 "!Type:Cash\n"
                                 "D2024-01-05\nT-4.50\nPCafe\nMCoffee\n^\n"
                                 "D2024-01-05\nT-4.50\nPCafe\nMCoffee\n^\n"
                                 "D2024-01-06\nT-9.00\nPBaker\nMBread\n^\n");
  ImportAssistant *d = open({path});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(page_title(3), "Unknown 1");
  EXPECT_TRUE(shown(p->im_warn)) << "a QIF without account block names no account";
  EXPECT_EQ(text_of(p->lb_into), "Import this file into:");
  EXPECT_TRUE(shown(p->hb_qif));
  EXPECT_FALSE(shown(p->hb_ofx));
  EXPECT_TRUE(shown(p->hb_date_order));
  EXPECT_EQ(text_of(p->lb_counts), "3 transaction(s), 1 similar, 0 existing, 2 selected");
  // The two equal café records come first by date. The one in the first row is marked similar and
  // unticked while its twin stays ticked, so the record is still imported once.
  EXPECT_EQ(ticks(p), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(rows(p)[0]->similar);
  EXPECT_TRUE(shown(p->lk_valid));

  // sentence case and swapped memos reach the staged texts
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->cm_qif_swap), TRUE);
  // The last record has payee "Baker" and memo "Bread" in the file; swapping exchanges the two in
  // the staged transaction itself, so Apply stores them that way.
  EXPECT_EQ(rows(p)[2]->payee, "Bread");
  EXPECT_EQ(rows(p)[2]->memo, "Baker");
  mainwin_shot(assistant, "import-account-qif");
  ASSERT_TRUE(forward());
  apply();
  EXPECT_EQ(GLOBALS->changes_count, 3) << "the global imported account and two transactions";
}

TEST_F(ImportUiTest, FixtureQifNeedsTheRightDateOrder) {
  if (fixtures().empty()) GTEST_SKIP() << "no shared fixtures folder";
  // The preference presets the date order of the page, and it is deliberately the wrong one for
  // this file.
  PREFS->ExDateFmt = JV_DATE_MDY;
  ImportAssistant *d = open({fixtures() + "/qif/jemmyw-qif/3_records_ddmmyyyy.qif"});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ui_combo_get_active_id(p->cb_date_order), JV_DATE_MDY);
  // 29/12/2010 is no month-first date: the page cannot go on
  EXPECT_TRUE(shown(p->hb_date_error));
  EXPECT_EQ(text_of(p->lb_date_error),
            "Some date cannot be converted. Please try to change the date order to continue.");
  EXPECT_FALSE(complete(3));
  EXPECT_FALSE(forward());
  mainwin_shot(assistant, "import-account-date-error");

  // A new order converts the staged dates again from the file's text, without reading the file a
  // second time from the user's side: the error goes and the page becomes complete at once.
  ui_combo_set_active_id(p->cb_date_order, JV_DATE_DMY);
  EXPECT_FALSE(shown(p->hb_date_error));
  EXPECT_TRUE(complete(3));
  const std::vector<ImportTxn *> listed = rows(p);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]->date, J(2010, 1, 1));
  EXPECT_EQ(listed[1]->date, J(2010, 6, 1));
  EXPECT_EQ(listed[2]->date, J(2010, 12, 29));

  // back to the wrong order, then skipped: greyed, unticked, allowed on
  ui_combo_set_active_id(p->cb_date_order, JV_DATE_MDY);
  EXPECT_FALSE(complete(3));
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(IMPORT_TARGET_SKIP));
  // A skipped account writes nothing, so its unreadable dates no longer hold the assistant back.
  EXPECT_TRUE(complete(3));
  EXPECT_FALSE(gtk_widget_get_sensitive(p->lv_staged));
  EXPECT_FALSE(gtk_widget_get_sensitive(p->hb_select));
  EXPECT_EQ(ticks(p), (std::vector<bool>{false, false, false}));
  mainwin_shot(assistant, "import-account-skipped");
  // another target afterwards keeps the checks cleared
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(IMPORT_TARGET_NEW));
  EXPECT_TRUE(gtk_widget_get_sensitive(p->lv_staged));
  EXPECT_EQ(ticks(p), (std::vector<bool>{false, false, false}));
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(IMPORT_TARGET_SKIP));

  ASSERT_TRUE(forward());
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("=> 'skipped'"), std::string::npos) << summary;
  // The summary line of a skipped account gives no transaction count.
  EXPECT_EQ(summary.find("transactions"), std::string::npos) << summary;
  const uint32_t accounts = account_count();
  apply();
  EXPECT_EQ(account_count(), accounts);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(ImportUiTest, HouseholdQifArrivesWithEveryBalanceRight) {
  PREFS->ExDateFmt = JV_DATE_MDY;
  // Both preferences are on, yet the import must leave no transaction pending: nb_pending is
  // checked to be 0 for each account below.
  PREFS->SafePendRecon = PREFS->SafePendPast = true;
  ImportAssistant *d = open({std::string(JV_TEST_DATA) + "/import/household.qif"});
  load();
  ASSERT_EQ(pages(), IMPORT_PAGE_FIRST_ACCOUNT + 4 + 1);
  const char *names[] = {"Checking", "Savings", "Visa", "Wallet"};
  const char *counts[] = {"7 transaction(s), 7 selected", "3 transaction(s), 3 selected",
                          "2 transaction(s), 2 selected", "2 transaction(s), 2 selected"};
  // The pages are visited in order. account_page gives the page now shown, so it is fetched again
  // on each turn, and the target has to be set before moving forward.
  for (int i = 0; i < 4; i++) {
    ASSERT_EQ(current(), IMPORT_PAGE_FIRST_ACCOUNT + i);
    ImportAccountPage *p = account_page(d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(d->ctx.accounts[static_cast<size_t>(i)]->name, names[i]);
    EXPECT_EQ(text_of(p->lb_counts), counts[i]) << names[i];
    EXPECT_FALSE(shown(p->hb_date_error)) << names[i];
    ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(IMPORT_TARGET_NEW));
    if (i == 0) mainwin_shot(assistant, "import-account-household");
    ASSERT_TRUE(forward()) << names[i];
  }
  ASSERT_EQ(current(), pages() - 1);
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("'Checking'\n => 'new account', 7 of 7 transactions"), std::string::npos) << summary;
  EXPECT_NE(summary.find("record 5 of 'household.qif' (01/15/2024"), std::string::npos) << summary;
  EXPECT_NE(summary.find("split line 2 transfers to [Savings]"), std::string::npos) << summary;
  mainwin_shot(assistant, "import-confirmation-household");
  apply();

  const std::pair<const char *, double> balances[] = {
      {"Checking", 2624.80}, {"Savings", 350.85}, {"Visa", 210.01}, {"Wallet", 47.50}};
  int sides = 0;
  for (const auto &[name, balance] : balances) {
    const Account *acc = account_get_by_name(name);
    ASSERT_NE(acc, nullptr) << name;
    EXPECT_NEAR(acc->bal_future, balance, 0.001) << name;
    EXPECT_EQ(acc->nb_pending, 0u) << name;
    // A transfer has two sides, one in each account, so three transfers give six flagged
    // transactions. More would mean that a transfer present in both accounts was taken twice.
    for (const auto &t : acc->txn_queue) sides += (t->flags & TXN_INTXFER) != 0;
  }
  EXPECT_EQ(sides, 6) << "three transfers, each once";
  EXPECT_EQ(account_get_by_name("Wallet")->type, ACC_TYPE_CASH);
  // Four new accounts and the 7 + 3 + 2 + 2 = 14 records of the file; joining the transfers adds
  // no further transactions.
  EXPECT_EQ(GLOBALS->changes_count, 4 + 14);
}

TEST_F(ImportUiTest, ToggleAmountNegatesAndMatchesAgain) {
  Account *card = add_account("Card");
  Transaction *refund = push_txn(card);
  refund->date = J(2024, 2, 1);
  // The wallet holds +12.50 and the file -12.50 on the same day, so the two match only once the
  // amounts are negated.
  refund->amount = 12.5;
  account_balances_compute(false);
  const std::string path = write("card.csv", "2024-02-01;0;;Shop;Refund;-12.50;;\n2024-02-02;0;;Shop;Buy;8;;\n");
  ImportAssistant *d = open({path});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  // A CSV names no account, so the target is chosen by hand, and the lines are then compared with
  // that account's transactions.
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(card->key));
  EXPECT_EQ(text_of(p->lb_counts), "2 transaction(s), 2 selected");
  EXPECT_FALSE(shown(p->lk_valid));

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->cm_toggle_amount), TRUE);
  EXPECT_TRUE(rows(p)[0]->toggle);
  EXPECT_EQ(text_of(p->lb_counts), "2 transaction(s), 0 similar, 1 existing, 1 selected");
  // After the toggle the refund equals the stored transaction and is unticked, while the purchase,
  // now -8, matches nothing and stays selected.
  EXPECT_EQ(ticks(p), (std::vector<bool>{false, true}));
  EXPECT_TRUE(shown(p->lk_valid));

  ASSERT_TRUE(forward());
  apply();
  ASSERT_EQ(txn_count(card), 2u);
  EXPECT_DOUBLE_EQ(card->txn_queue.back()->amount, -8) << "the amount is stored negated";
}

TEST_F(ImportUiTest, CsvPagesShowDateOrderOnlyAndTheirErrorLog) {
  const std::string good = write("one.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  // The second line has no columns at all; it must be skipped and logged while the line before it
  // is still imported.
  const std::string bad = write("two.csv", "2024-03-02;0;;Shop;Tea;-3.00;;\nnot a line\n");
  ImportAssistant *d = open({good, bad});
  load();
  ASSERT_EQ(pages(), 6) << "two CSV files give two pages";
  EXPECT_EQ(page_title(3), "Unknown 1");
  EXPECT_EQ(page_title(4), "Unknown 2");
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(shown(p->hb_date_order));
  EXPECT_FALSE(shown(p->hb_ofx));
  EXPECT_FALSE(shown(p->hb_qif));
  EXPECT_FALSE(shown(p->im_warn));
  EXPECT_FALSE(shown(p->ex_log));

  ASSERT_TRUE(forward());
  ASSERT_EQ(current(), 4);
  EXPECT_EQ(gtk_assistant_get_page_type(as(), page(4)), GTK_ASSISTANT_PAGE_CONTENT);
  // The assistant has moved to the next account, so the old pointer describes the previous page
  // and has to be replaced.
  p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(shown(p->ex_log));
  EXPECT_EQ(gtk_expander_get_label(GTK_EXPANDER(p->ex_log)), std::string("1 invalid lines were skipped"));
  EXPECT_TRUE(gtk_expander_get_expanded(GTK_EXPANDER(p->ex_log)));
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(p->tv_log));
  GtkTextIter s, e;
  gtk_text_buffer_get_bounds(buffer, &s, &e);
  // The returned text is a new string, freed at the end of the test; the buffer keeps its own.
  g_autofree gchar *log_text = gtk_text_buffer_get_text(buffer, &s, &e, FALSE);
  EXPECT_FALSE(std::string(log_text).empty());
  mainwin_shot(assistant, "import-account-csv-log");

  ASSERT_TRUE(forward());
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("two.csv"), std::string::npos) << "the file with a bad line is named";
  apply();
  EXPECT_EQ(GLOBALS->changes_count, 3) << "one global account and two transactions";
  // Both pages kept the global target, so the two files share one new account: one account and two
  // transactions make the three changes above.
  EXPECT_EQ(account_count(), 1u);
}

TEST_F(ImportUiTest, BadFilesAreNamed) {
  const std::string notes = write("notes.txt", "shopping list\nmilk\n");
  ImportAssistant *d = open({notes});
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_files)), nullptr), 1)
      << "listed with the invalid icon";
  // The file is listed although its format is unknown, but a page without a readable file must not
  // lead on.
  EXPECT_FALSE(complete(IMPORT_PAGE_FILES));
  EXPECT_FALSE(forward());

  // a broken statement beside it lets the assistant go on and is named
  std::string broken = ofx_statement("9", {{"20240102", "-1.00", "B1", "Part"}});
  // Cuts the text three characters into the first closing tag, so the file ends in "</S": enough
  // to be recognised as a statement, but impossible to read to its end.
  broken.resize(broken.find("</STMTTRN>") + 3);
  const std::string cut = write("cut.ofx", broken);
  EXPECT_TRUE(ui_import_file_add_path(d, cut.c_str()));
  EXPECT_FALSE(ui_import_file_add_path(d, cut.c_str())) << "a path already listed is refused";
  // The page is already the current one, so GtkAssistant does not emit "prepare" for it again; the
  // handler is called directly to bring its state up to date with the added file.
  ui_import_assistant_prepare(assistant, page(IMPORT_PAGE_FILES), nullptr);
  EXPECT_TRUE(complete(IMPORT_PAGE_FILES));

  // a file over the size limit is refused with a message naming it
  const std::string huge = work + "/huge.qif";
  int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate sets the size without writing data, so a file one byte over the limit costs almost
  // no time or disk space.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(IMPORT_FILE_MAX_BYTES + 1)), 0);
  ::close(fd);
  // The reply must be waiting before the file is added, as the message dialog runs inside that
  // call.
  script->answer(GTK_RESPONSE_OK);
  EXPECT_FALSE(ui_import_file_add_path(d, huge.c_str()));
  // One dialog in the whole test: the unknown format and the path listed twice were handled
  // without a message.
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "File error");
  EXPECT_NE(script->seen()[0].secondary.find(huge), std::string::npos) << script->seen()[0].secondary;
  g_remove(huge.c_str());

  load();
  while (current() != pages() - 1) ASSERT_TRUE(forward());
  const std::string summary = text_of(d->lb_summary);
  EXPECT_NE(summary.find("The file '" + notes + "' is not a statement of a known format."), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("The file '" + cut + "' could not be read completely."), std::string::npos) << summary;
  mainwin_shot(assistant, "import-confirmation-errors");
}

TEST_F(ImportUiTest, DroppedUrisAddLocalFilesAndSkipTheOthers) {
  ImportAssistant *d = open({write("first.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n")});
  const std::string qif = write("second.qif", "!Type:Bank\nD2024-03-02\nT-1\n^\n");
  g_autofree gchar *uri = g_filename_to_uri(qif.c_str(), nullptr, nullptr);
  // A dropped list separates its URIs with CR LF, and this one mixes a local file with a remote
  // address.
  const std::string list = std::string(uri) + "\r\nhttp://example.org/remote.qif\r\n";
  // The return value counts the files really added, so the remote entry is left out: one of two.
  EXPECT_EQ(ui_import_file_uris_add(d, list.c_str()), 1);
  EXPECT_TRUE(log->warned("Could not convert uri to local path")) << "the remote one is logged";
  ASSERT_EQ(d->ctx.files.size(), 2u);
  EXPECT_EQ(d->ctx.files[1]->path, qif);
  EXPECT_EQ(model_texts(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_files)), LST_IMPFILE_NAME),
            (std::vector<std::string>{"first.csv", "second.qif"}));
  EXPECT_EQ(ui_import_file_uris_add(d, list.c_str()), 0) << "paths already listed are refused";
  EXPECT_EQ(ui_import_file_uris_add(d, ""), 0);
}

TEST_F(ImportUiTest, RemovingTheOnlyKnownFileMakesThePageIncomplete) {
  ImportAssistant *d = open({write("a.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n")});
  EXPECT_TRUE(complete(IMPORT_PAGE_FILES));
  // The delete button follows the selection, so the selection is cleared first to see it go
  // insensitive and come back.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_files)));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_delete));
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_files)), first);
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_delete));
  gtk_button_clicked(GTK_BUTTON(d->bt_delete));
  EXPECT_TRUE(d->ctx.files.empty());
  EXPECT_FALSE(complete(IMPORT_PAGE_FILES));
  // With its row gone nothing is selected, so the button must be insensitive again.
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_delete));
}

TEST_F(ImportUiTest, PendingAndAutomationChoicesAreStoredOnApply) {
  Payee *shop = add_payee("Shop");
  Category *food = put_category(1, "Food");
  // The payee's category is what the payee defaults will fill in, since the CSV line leaves its
  // own category empty.
  shop->category = food->key;
  PREFS->DoDefPayee = false;
  PREFS->DoAutoAssign = true;
  // The preferences are set before the assistant opens, because its controls take their first
  // values from them.
  PREFS->DayGap = 3;
  ImportAssistant *d = open({write("a.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n")});
  load();
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(p->sp_date_gap)), 3) << "from DayGap";
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(p->sp_date_gap), 5);
  // The context takes the new gap at once, as the matching depends on it, while PREFS->DayGap
  // follows on Apply.
  EXPECT_EQ(d->ctx.date_gap, 5);
  ASSERT_TRUE(forward());
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_payee_defaults)));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_assign_rules)));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_pending), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_payee_defaults), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_assign_rules), FALSE);
  EXPECT_FALSE(PREFS->DoDefPayee) << "stored only on Apply";
  apply();
  EXPECT_TRUE(PREFS->DoDefPayee);
  EXPECT_FALSE(PREFS->DoAutoAssign);
  EXPECT_EQ(PREFS->DayGap, 5);
  const Account *acc = account_get_by_name("imported account");
  ASSERT_NE(acc, nullptr);
  ASSERT_EQ(txn_count(acc), 1u);
  const Transaction *t = acc->txn_queue.front().get();
  EXPECT_TRUE(t->flags & TXN_IMPORTED) << "awaiting approval";
  EXPECT_EQ(t->category, food->key) << "enriched from the payee";
  EXPECT_EQ(acc->nb_pending, 1u);
}

TEST_F(ImportUiTest, CancelLeavesTheWalletUnchanged) {
  ImportAssistant *d = open({write("a.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n")});
  load();
  ASSERT_NE(account_page(d), nullptr);
  const uint32_t accounts = account_count();
  // Emitting the signal runs the same handler as the assistant's Cancel button.
  g_signal_emit_by_name(assistant, "cancel");
  settle();
  EXPECT_EQ(assistant, nullptr);
  EXPECT_EQ(account_count(), accounts);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  // The title begins with its text and not with an asterisk, so nothing counts as unsaved.
  EXPECT_EQ(title().front(), 'u') << title();

  // closing the window cancels too
  open({write("b.csv", "2024-03-02;0;;Shop;Tea;-3.00;;\n")});
  load();
  gtk_window_close(GTK_WINDOW(assistant));
  // gtk_window_close sends its delete event from the main loop, so the assistant is still there
  // until the loop has run.
  settle();
  EXPECT_EQ(assistant, nullptr);
  EXPECT_EQ(account_count(), accounts);
}

TEST_F(ImportUiTest, FilesWithoutAccountsLeadToAnEmptyConfirmation) {
  // A type header without records yields no account, so the assistant goes from the import page
  // straight to the confirmation: four pages.
  ImportAssistant *d = open({write("empty.qif", "!Type:Bank\n")});
  load();
  EXPECT_EQ(current(), pages() - 1);
  EXPECT_EQ(pages(), 4);
  EXPECT_TRUE(complete(IMPORT_PAGE_IMPORT));
  EXPECT_EQ(text_of(d->lb_summary), "");
  // Back and forward again loads once more and does not pile up pages
  gtk_assistant_previous_page(as());
  settle();
  gtk_assistant_set_current_page(as(), IMPORT_PAGE_IMPORT);
  settle();
  // Entering the import page starts a new read, which has to end before the pages are counted.
  wait_read();
  EXPECT_EQ(pages(), 4);
  apply();
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(ImportUiTest, WelcomePageAndItsCheck) {
  // DoIntro works the other way round from its name: false shows the welcome page and true skips
  // it, so ticking cm_no_intro sets it to true.
  PREFS->DoIntro = false;
  ImportAssistant *d = open({write("a.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n")});
  EXPECT_EQ(current(), IMPORT_PAGE_INTRO);
  EXPECT_EQ(page_title(0), "Welcome");
  EXPECT_TRUE(complete(IMPORT_PAGE_INTRO));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_no_intro)));
  mainwin_shot(assistant, "import-welcome");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_no_intro), TRUE);
  EXPECT_TRUE(PREFS->DoIntro) << "stored the moment it is toggled";
  ASSERT_TRUE(forward());
  EXPECT_EQ(current(), IMPORT_PAGE_FILES);
}

TEST_F(ImportUiTest, ImportCommandWithNoFilesOpensTheChooserAtOnce) {
  const std::string csv = write("picked.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  // The reply is queued before the menu item is activated, as the chooser opens and runs within
  // that call.
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *dialog) {
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog))), "Open File");
    // The list is the caller's to free but the filters in it are not, so g_autoptr(GSList)
    // releases just the list.
    g_autoptr(GSList) filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
    EXPECT_EQ(g_slist_length(filters), 5u);
    filechooser_choose(dialog, work, "picked.csv");
  });
  gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[MW_MI_IMPORT]));
  settle();
  assistant = import_assistant_find();
  ASSERT_NE(assistant, nullptr);
  // The assistant was not opened through open() here, so the weak pointer is set by hand: GObject
  // sets the variable to null when the assistant is finalized.
  g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer *>(&assistant));
  ImportAssistant *d = ui_import_assistant_get(assistant);
  EXPECT_EQ(script->pending(), 0u);
  ASSERT_EQ(d->ctx.files.size(), 1u);
  EXPECT_EQ(d->ctx.files[0]->path, csv);
  // The folder of the chosen file is remembered as the import path.
  EXPECT_EQ(PREFS->ImportPath, work);
  EXPECT_TRUE(complete(IMPORT_PAGE_FILES));
}

TEST_F(ImportUiTest, DroppedStatementsOpenTheAssistantWithThem) {
  const std::string csv = write("dropped.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  g_autofree gchar *uri = g_filename_to_uri(csv.c_str(), nullptr, nullptr);
  // The array must end with a null pointer, as it is passed without a length.
  const char *uris[] = {uri, nullptr};
  mainwin_drop_uris(rec, uris);
  settle();
  assistant = import_assistant_find();
  ASSERT_NE(assistant, nullptr);
  g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer *>(&assistant));
  ImportAssistant *d = ui_import_assistant_get(assistant);
  ASSERT_EQ(d->ctx.files.size(), 1u);
  EXPECT_EQ(d->ctx.files[0]->format, IMPORT_FORMAT_CSV);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(assistant)), GTK_WINDOW(window));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(assistant)));
}

TEST_F(ImportUiTest, TargetComboListsOpenAccountsAndWarnsOnOtherWidgets) {
  Account *b = add_account("Beta");
  Account *a = add_account("Alpha");
  add_account("Gone", ACC_CLOSED);
  b->pos = 2;
  a->pos = 1;
  GtkWidget *combo = owned(ui_genacc_comboboxtext_new(nullptr));
  // Alpha comes before Beta although it was added later, and the closed account is left out. The
  // two "new" targets stand before the accounts and "skip" after them.
  EXPECT_EQ(model_texts(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), 0),
            (std::vector<std::string>{"<New account (global)>", "<New account>", "Alpha", "Beta",
                                             "<Skip this account>"}));
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(combo), static_cast<int>(IMPORT_TARGET_IMPORTED));
  ui_genacc_comboboxtext_set_active(combo, static_cast<int>(b->key));
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(combo), static_cast<int>(b->key));
  ui_genacc_comboboxtext_set_active(combo, 4242);
  EXPECT_EQ(ui_genacc_comboboxtext_get_active(combo), static_cast<int>(b->key)) << "unknown id changes nothing";
  g_object_unref(combo);

  GtkWidget *label = owned(gtk_label_new(nullptr));
  log.reset();  // the precondition warnings are expected here
  {
    LogCapture capture;
    EXPECT_EQ(ui_genacc_comboboxtext_get_active(label), -1);
    ui_genacc_comboboxtext_set_active(label, 1);
    // One message from the getter and one from the setter: both check the widget type first, and
    // the getter returns -1 for a widget that is no combo.
    ASSERT_EQ(capture.messages.size(), 2u);
    for (const std::string &m : capture.messages) {
      EXPECT_NE(m.find("GTK_IS_COMBO_BOX(widget)"), std::string::npos) << m;
      EXPECT_NE(m.find("ui_genacc_comboboxtext_"), std::string::npos) << m;
    }
  }
  // The watch is put back so that messages logged after this point are noticed again.
  log = std::make_unique<LogWatch>();
  g_object_unref(label);
}

// The statements are read on a thread: the import page shows the progress
// and Back and Cancel stop the read, leaving the wallet as it is.
class ImportReadTest : public ImportUiTest {
 protected:
  void TearDown() override {
    // The hold must go first: a held read that nobody stopped would not end, and wait_threads
    // would wait forever. The base class takes the wallet down only after the threads are gone.
    ui_import_read_hold(false);
    wait_threads();
    ImportUiTest::TearDown();
  }
  // Onto the import page, the read held before it starts.
  ImportAssistant *open_held(const std::string &path) {
    ImportAssistant *d = open({path});
    // Moving onto the import page starts the read, so the hold has to be in place before that
    // step.
    ui_import_read_hold(true);
    gtk_assistant_next_page(as());
    settle();
    return d;
  }
  // Until every read's thread has ended.
  void wait_threads() {
    while (ui_import_loads_running() > 0) g_main_context_iteration(nullptr, TRUE);
    // Lets the main loop finish what the ended threads left in it before the caller checks the
    // result.
    settle();
  }
  std::string csv(int lines) {
    std::string text;
    // Date, payee and amount are the same on all lines; the number in the memo keeps them from
    // being marked as similar to one another.
    for (int i = 0; i < lines; i++) text += "2024-03-01;0;;Shop;memo " + std::to_string(i) + ";-2.50;;\n";
    return write("big.csv", text);
  }
};

TEST_F(ImportReadTest, ProgressShowsWhileTheThreadReads) {
  ImportAssistant *d = open_held(csv(5000));
  ASSERT_EQ(current(), IMPORT_PAGE_IMPORT);
  EXPECT_TRUE(ui_import_assistant_loading(d));
  EXPECT_FALSE(complete(IMPORT_PAGE_IMPORT)) << "no Forward while reading";
  // The read is held, so these checks see the state in the middle of reading and do not depend on
  // how fast the thread is.
  EXPECT_TRUE(shown(d->bx_reading));
  EXPECT_FALSE(shown(d->hb_too_many));
  EXPECT_TRUE(d->ctx.accounts.empty()) << "nothing reaches the assistant before the read ends";
  mainwin_shot(assistant, "import-reading");

  ui_import_read_hold(false);
  wait_read();
  EXPECT_FALSE(ui_import_assistant_loading(d));
  ASSERT_EQ(current(), IMPORT_PAGE_FIRST_ACCOUNT);
  // The progress box is hidden by now, but its bar must have reached the full length.
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(d->pb_reading)), 1);
  EXPECT_FALSE(shown(d->bx_reading));
  ImportAccountPage *p = account_page(d);
  ASSERT_NE(p, nullptr);
  // No line is counted as similar, so the 5000 lines stay selected and Apply imports them all.
  EXPECT_EQ(text_of(p->lb_counts), "5000 transaction(s), 5000 selected");
  ASSERT_TRUE(forward());
  apply();
  const Account *acc = account_get_by_name("imported account");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(txn_count(acc), 5000u);
}

TEST_F(ImportReadTest, CancelDuringTheReadLeavesTheWalletUnchanged) {
  const uint32_t accounts = account_count();
  open_held(csv(20000));
  ASSERT_EQ(ui_import_loads_running(), 1);
  // The hold is left on, so the thread can end only by noticing the stop, not because it was
  // allowed to read on.
  g_signal_emit_by_name(assistant, "cancel");
  settle();
  EXPECT_EQ(assistant, nullptr) << "the assistant closes at once";
  // the thread sees the stop and ends; what it read is dropped
  wait_threads();
  EXPECT_EQ(ui_import_loads_running(), 0);
  EXPECT_EQ(account_count(), accounts);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_EQ(title().front(), 'u') << title();
}

// Destroyed without its close handler (as with its parent window), the
// assistant stops the read: the end of the read finds no freed record.
TEST_F(ImportReadTest, DestroyDuringTheReadForgetsTheAssistant) {
  const uint32_t accounts = account_count();
  open_held(csv(20000));
  ASSERT_EQ(ui_import_loads_running(), 1);
  // The extra reference keeps the widget's memory valid after the destroy, so that it can still be
  // asked for its record below.
  GtkWidget *held = GTK_WIDGET(g_object_ref(assistant));
  gtk_widget_destroy(assistant);
  EXPECT_EQ(ui_import_assistant_get(held), nullptr);
  g_object_unref(held);
  // The read is released after the record has gone, so that its end has to cope with an assistant
  // that no longer exists.
  ui_import_read_hold(false);
  wait_threads();
  EXPECT_EQ(account_count(), accounts);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(ImportReadTest, BackDuringTheReadDropsItAndForwardReadsAgain) {
  ImportAssistant *d = open_held(csv(3000));
  gtk_assistant_previous_page(as());
  settle();
  EXPECT_EQ(current(), IMPORT_PAGE_FILES);
  EXPECT_FALSE(ui_import_assistant_loading(d));
  // The read is let go only after Back, so whatever it still delivers arrives too late and has to
  // be dropped.
  ui_import_read_hold(false);
  wait_threads();
  EXPECT_TRUE(d->ctx.accounts.empty()) << "the dropped read brought nothing";
  // The four fixed pages: the dropped read added no account page.
  EXPECT_EQ(pages(), 4);
  load();
  ASSERT_EQ(current(), IMPORT_PAGE_FIRST_ACCOUNT);
  EXPECT_EQ(pages(), 5);
  // 3000 and not 6000: the second read starts from an empty context and adds nothing to an earlier
  // result.
  EXPECT_EQ(d->ctx.staged.size(), 3000u);
}

TEST_F(ImportReadTest, CancelWhileThePagesAreBuiltStopsThem) {
  std::string text;
  // Thirty account blocks of one transaction each, enough to catch the assistant in the middle of
  // building their pages.
  for (int i = 0; i < 30; i++) text += "!Account\nNAcc" + std::to_string(i) + "\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\n";
  const uint32_t accounts = account_count();
  ImportAssistant *d = open_held(write("thirty.qif", text));
  ui_import_read_hold(false);
  // one page per turn of the main loop, the bar following
  while (pages() < 10) g_main_context_iteration(nullptr, TRUE);
  // At ten pages, four are the fixed ones and six belong to accounts, so 24 of the 30 are still to
  // come and the bar stands between empty and full.
  EXPECT_TRUE(ui_import_assistant_loading(d));
  EXPECT_EQ(current(), IMPORT_PAGE_IMPORT);
  EXPECT_GT(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(d->pb_reading)), 0);
  EXPECT_LT(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(d->pb_reading)), 1);
  g_signal_emit_by_name(assistant, "cancel");
  settle();
  EXPECT_EQ(assistant, nullptr);
  wait_threads();
  EXPECT_EQ(account_count(), accounts);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(ImportReadTest, TooManyAccountsKeepTheAssistantOnTheImportPage) {
  std::string text;
  // Counting up to and including IMPORT_ACCOUNTS_MAX writes one account more than is allowed.
  for (size_t i = 0; i <= IMPORT_ACCOUNTS_MAX; i++)
    text += "!Account\nNAcc" + std::to_string(i) + "\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\n";
  ImportAssistant *d = open({write("many.qif", text)});
  load();
  EXPECT_EQ(current(), IMPORT_PAGE_IMPORT);
  EXPECT_FALSE(complete(IMPORT_PAGE_IMPORT));
  EXPECT_TRUE(shown(d->hb_too_many));
  EXPECT_EQ(pages(), 4) << "no account page is built";
  mainwin_shot(assistant, "import-too-many-accounts");
  // one account fewer is read as usual
  gtk_assistant_previous_page(as());
  settle();
  // Cutting at the last "!Account" removes exactly one block, which leaves the largest number of
  // accounts that is accepted.
  text.resize(text.rfind("!Account"));
  // The listed file is rewritten in place. The import page reads it again on entry, so it need not
  // be removed and added anew.
  ASSERT_TRUE(g_file_set_contents(d->ctx.files[0]->path.c_str(), text.c_str(), -1, nullptr));
  load();
  EXPECT_EQ(current(), IMPORT_PAGE_FIRST_ACCOUNT);
  EXPECT_EQ(pages(), 4 + (int)IMPORT_ACCOUNTS_MAX);
}

TEST_F(ImportUiTest, UnreadableFilesSayWhyInTheirRowAndTheSummary) {
  // a bank's own CSV layout: six fields
  const std::string bank = write("bank.csv", "22.01.2014;Shop & Co;22.01.2014;-18,00;EUR;x\n");
  const std::string notes = write("notes.txt", "shopping list\n");
  const std::string good = write("good.csv", "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  ImportAssistant *d = open({bank, notes, good});
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_files));
  // the tooltips are markup, with the file's own text escaped
  std::vector<std::string> tips;
  for (const std::string &markup : model_texts(model, LST_IMPFILE_TOOLTIP)) {
    g_autofree gchar *plain = nullptr;
    // Parsing checks that the markup is valid, as a bare "&" would make it fail, and gives back
    // the plain text to search.
    ASSERT_TRUE(pango_parse_markup(markup.c_str(), -1, 0, nullptr, &plain, nullptr, nullptr)) << markup;
    tips.push_back(plain);
  }
  ASSERT_EQ(tips.size(), 3u);
  EXPECT_NE(tips[0].find("A CSV statement has 8 columns separated by ';': date, payment mode, info, payee, memo, "
                         "amount, category and tags. Its line 1 has 6: 22.01.2014;Shop & Co;"),
            std::string::npos)
      << tips[0];
  EXPECT_NE(tips[1].find("is not a statement of a known format."), std::string::npos) << tips[1];
  EXPECT_EQ(tips[1].find("CSV"), std::string::npos) << "no CSV layout for a file that is no CSV";
  EXPECT_EQ(tips[2], "") << "a file that reads has no tooltip";
  mainwin_shot(assistant, "import-files-unreadable");

  load();
  while (current() != pages() - 1) ASSERT_TRUE(forward());
  const std::string summary = text_of(d->lb_summary);
  // The summary repeats the reason from the tooltip, but as plain text, so "Shop & Co" is looked
  // for unescaped below.
  EXPECT_NE(summary.find("The file '" + bank + "' is not a statement of a known format.\nA CSV statement has 8"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("Its line 1 has 6: 22.01.2014;Shop & Co;"), std::string::npos) << summary;
}

}  // namespace

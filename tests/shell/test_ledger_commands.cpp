// The ledger's transaction commands and account tools, driven through the
// window's actions: the wallet, the change counter, the main window and the
// home lists checked after each; the exported files read back.
#include "ledger_test_util.h"

#include <fstream>
#include <sstream>

#include "core/account.h"
#include "core/assign.h"
#include "core/currency.h"
#include "core/template.h"
#include "core/xfer.h"
#include "entry/entry-services.h"
#include "entry/ui-txn-dialog.h"
#include "widgets/ui-widgets.h"

namespace {

// Binary mode keeps the bytes as they are, so a result can be compared exactly with what was
// written. A file that can't be opened gives an empty string and no error.
std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops the newline, and a newline at the very end adds no empty entry: "a\nb\n" gives 2
// lines, which the row counts of the export tests rely on.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST_F(LedgerTest, AddStoresTheEntryAndRefreshesTheMainWindow) {
  LedgerWindow *l = open(h.cash);
  ASSERT_NE(l, nullptr);
  const int shown = rows(l);
  const size_t queued = h.cash->txn_queue.size();
  // The answers are queued before the action runs, one for each dialog it will bring up. The
  // callback checks and fills the form before its response is given.
  script->answer(TXN_DLG_RESPONSE_ADDKEEP, [](GtkDialog *d) {
    EXPECT_EQ(txn_form_account(d), "Wallet cash");
    txn_form_type(d, "5", "kept");
  });
  // ADDKEEP stores the entry and brings the form back with its values. This pass types nothing, so
  // the second entry comes from what was kept.
  script->answer(TXN_DLG_RESPONSE_ADDKEEP, [](GtkDialog *d) { EXPECT_EQ(txn_form_memo(d), "kept"); });
  // Ends the loop of forms without storing: three dialogs, two entries.
  script->answer(GTK_RESPONSE_REJECT);
  act(l, "txnadd");
  EXPECT_EQ(h.cash->txn_queue.size(), queued + 2);
  EXPECT_EQ(rows(l), shown + 2);
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(title()[0], '*');
  EXPECT_TRUE(sensitive(MW_MI_SAVE));

  // Inherit copies the active transaction, dated today, without flag and
  // status.
  Transaction *src = h.cash->txn_queue.front().get();
  // Gives the source a flag other than 0, so that the 0 expected on the copy shows a reset and not
  // just an equal value.
  src->grpflg = 2;
  select(l, {src});
  script->answer(TXN_DLG_RESPONSE_ADDKEEP);
  script->answer(GTK_RESPONSE_REJECT);
  act(l, "txnherit");
  EXPECT_EQ(h.cash->txn_queue.size(), queued + 3);
  // The command hands back no pointer, so the copy is found by its content. The source is ruled
  // out by address, as it could match too.
  auto copies = txns_where(h.cash, [&](const Transaction *t) {
    return t != src && t->wording == src->wording && t->amount == src->amount && t->date == GLOBALS->today;
  });
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->grpflg, 0);
  EXPECT_EQ(copies[0]->st, TXN_STATUS_NONE);
  // Two kept entries plus one inherited copy.
  EXPECT_EQ(GLOBALS->changes_count, 3);
}

TEST_F(LedgerTest, DeleteAsksForTheRowsItDeletesAndRefreshesTheHomeLists) {
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  // The lock is what keeps the reconciled row out of the deletion below, so the test means nothing
  // unless it is on.
  ASSERT_EQ(l->lock, 1);
  auto reconciled = txns_where(h.checking, [](const Transaction *t) {
    return t->st == TXN_STATUS_RECONCILED && !(t->flags & TXN_INTXFER);
  });
  auto future = txns_where(h.checking, [](const Transaction *t) { return t->date > GLOBALS->today; });
  ASSERT_GE(future.size(), 2u);
  MainWindow *main = rec;
  // Must hold before the deletion, or the row's absence from the home lists at the end would prove
  // nothing.
  ASSERT_TRUE(home_lists_hold(main, future[0]));
  const size_t queued = h.checking->txn_queue.size();
  const double before = h.checking->bal_future;
  // Deleting takes these amounts out of the balance: with rows of -10 and -20 and a balance of
  // 100, gone is -30 and the new balance is 100 - (-30) = 130.
  const double gone = future[0]->amount + future[1]->amount;

  // Newest first: the active row is not reconciled, so the command is
  // offered while a reconciled row is in the selection.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model(l)), LIST_TXN_COL_DATE, GTK_SORT_DESCENDING);
  // Cancel changes nothing.
  select(l, {reconciled[0], future[0], future[1]});
  script->answer(GTK_RESPONSE_CANCEL);
  act(l, "txndel");
  EXPECT_EQ(h.checking->txn_queue.size(), queued);

  // Selects again, so that this run doesn't depend on the selection the cancelled one left behind.
  select(l, {reconciled[0], future[0], future[1]});
  script->answer(GTK_RESPONSE_OK);
  act(l, "txndel");
  // Three rows are selected, but the locked reconciled one is left out of both the question and
  // the deletion: 3 - 1 = 2.
  EXPECT_EQ(last_seen().primary, "Are you sure you want to delete the 2 selected transaction?");
  EXPECT_EQ(h.checking->txn_queue.size(), queued - 2);
  EXPECT_TRUE(has_row(l, reconciled[0]));
  // The window holds one row per transaction of the account, so the list must shrink along with
  // the queue.
  EXPECT_EQ(rows(l), static_cast<int>(queued - 2));
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_DOUBLE_EQ(h.checking->bal_future, before - gone);
  EXPECT_EQ(text_of(l->lb_future), amount_text(before - gone, h.checking->curr));
  EXPECT_EQ(title()[0], '*');
  EXPECT_TRUE(sensitive(MW_MI_SAVE));
  // The deleted transactions are in the wallet's bin, not in a home list.
  ASSERT_FALSE(GLOBALS->deleted_txns.empty());
  // The bin owns the deleted transactions, so their addresses are still valid for looking them up
  // in the lists.
  for (const auto &t : GLOBALS->deleted_txns) EXPECT_FALSE(home_lists_hold(main, t.get()));
}

TEST_F(LedgerTest, RejectDeletesOnlyTheTransactionsAwaitingApproval) {
  auto card = txns_where(h.card, [](const Transaction *t) { return t->st == TXN_STATUS_NONE; });
  ASSERT_GE(card.size(), 4u);
  // Awaiting approval: out of the balances, in the pending count; card[3]
  // stays.
  card[1]->flags |= TXN_PENDING;
  card[3]->flags |= TXN_PENDING;
  // The flags were set directly on the transactions, so the balances and the pending count are
  // stale until this recalculation. The reference values below must be read after it.
  account_balances_compute(false);
  ASSERT_EQ(h.card->nb_pending, 2u);
  const double future = h.card->bal_future, today = h.card->bal_today;
  LedgerWindow *l = open(h.card);
  ASSERT_NE(l, nullptr);
  const size_t queued = h.card->txn_queue.size();
  // Of these three only card[1] is pending. The command has to pick it out and leave its two
  // neighbours, hence "1 selected transaction" in the question.
  select(l, {card[0], card[1], card[2]});
  EXPECT_TRUE(enabled(l, "txnreject"));
  script->answer(GTK_RESPONSE_OK);
  act(l, "txnreject");
  EXPECT_EQ(last_seen().primary, "Are you sure you want to delete the 1 selected transaction?");
  EXPECT_EQ(h.card->txn_queue.size(), queued - 1);
  EXPECT_FALSE(has_row(l, card[1]));
  EXPECT_TRUE(has_row(l, card[0]));
  EXPECT_EQ(h.card->nb_pending, 1u);
  // card[3] was pending but not selected, so one transaction still awaits approval.
  EXPECT_EQ(l->approve_count, 1);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  // What never counted leaves the balances as they were.
  EXPECT_DOUBLE_EQ(h.card->bal_future, future);
  EXPECT_DOUBLE_EQ(h.card->bal_today, today);
}

TEST_F(LedgerTest, StatusCommandsCycleAndFollowTheTransferPartner) {
  // With this preference on, a status set on one side of a transfer is also set on the other side.
  PREFS->TxnXferSyncStatus = true;
  LedgerWindow *l = open(h.checking);
  // Opened so that a second window, showing the partner's account, is there to be refreshed by
  // commands run in the first.
  LedgerWindow *savings = open(h.savings);
  ASSERT_NE(l, nullptr);
  // Picks transfers that are linked and have a target account, as the partner lookup below needs
  // one that can be found.
  auto xfers = txns_where(h.checking, [](const Transaction *t) {
    return t->st == TXN_STATUS_NONE && (t->flags & TXN_INTXFER) && t->dst_account != 0;
  });
  ASSERT_FALSE(xfers.empty());
  Transaction *x = xfers.back();
  Transaction *partner = txn_xfer_partner_get(x);
  ASSERT_NE(partner, nullptr);
  // Cleared so that finding today's date here later shows that the reconcile command wrote it.
  h.checking->rdate = 0;

  select(l, {x});
  act(l, "staclr");
  EXPECT_EQ(x->st, TXN_STATUS_CLEARED);
  EXPECT_EQ(partner->st, TXN_STATUS_CLEARED);
  // The label belongs to the other window: the partner's new status has to reach its account's
  // cleared balance and the text on show.
  EXPECT_EQ(text_of(savings->lb_clear), amount_text(h.savings->bal_clear, h.savings->curr));
  // Two transactions changed status, but the partner's change is not counted on its own.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');

  act(l, "starec");
  EXPECT_EQ(x->st, TXN_STATUS_RECONCILED);
  EXPECT_EQ(h.checking->rdate, GLOBALS->today);
  // Toggling reconciled on a reconciled row asks first (the lock is on, so
  // unlock it to reach the command) and gives cleared.
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), FALSE);
  select(l, {x});
  script->answer(GTK_RESPONSE_OK, [](GtkDialog *d) { EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "_Toggle"); });
  act(l, "starec");
  EXPECT_EQ(x->st, TXN_STATUS_CLEARED);
  act(l, "stanon");
  EXPECT_EQ(x->st, TXN_STATUS_NONE);
  EXPECT_EQ(partner->st, TXN_STATUS_NONE);
  // One for each command: cleared, reconciled, back to cleared, none.
  EXPECT_EQ(GLOBALS->changes_count, 4);
}

TEST_F(LedgerTest, FlagsCountOnlyRealChanges) {
  LedgerWindow *l = open(h.cash);
  auto rows_open = txns_where(h.cash, [](const Transaction *t) { return t->st == TXN_STATUS_NONE; });
  ASSERT_GE(rows_open.size(), 2u);
  select(l, {rows_open[0], rows_open[1]});
  act(l, "flg3");
  EXPECT_EQ(rows_open[0]->grpflg, 3);
  EXPECT_EQ(rows_open[1]->grpflg, 3);
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(title()[0], '*');
  // Both rows already carry flag 3, so the same command again must not add to the counter.
  act(l, "flg3");
  EXPECT_EQ(GLOBALS->changes_count, 2);
  act(l, "flgn");
  EXPECT_EQ(rows_open[0]->grpflg, 0);
  // Taking the flag off changes both rows: 2 + 2 = 4.
  EXPECT_EQ(GLOBALS->changes_count, 4);

  // The handler reads the fourth character of its action's name; a name of
  // fewer than three characters does nothing.
  const struct {
    const char *name;
    int flag;
  } names[] = {{"flg5", 5}, {"fl", 5}, {"flg", 0}, {"flg6", 6}, {"flgx", 0}};
  // The cases run in this order on the same two rows, and each starts from the flag the last one
  // left. "fl" therefore expects the 5 set by "flg5", while "flg" has only the terminator as its
  // fourth character and gives 0, as does the "x" of "flgx".
  for (const auto &c : names) {
    // The handler is called directly with an action made here, so it can be given names the window
    // itself does not offer.
    g_autoptr(GSimpleAction) action = g_simple_action_new(c.name, nullptr);
    ledger_action_flag(action, nullptr, l);
    EXPECT_EQ(rows_open[0]->grpflg, c.flag) << c.name;
    EXPECT_EQ(rows_open[1]->grpflg, c.flag) << c.name;
  }
}

TEST_F(LedgerTest, MoveSwapsTwoTransactionsOfOneDay) {
  Account *acc = add_account("Moves");
  // Both share one date, so only their position orders them. It follows the order of insertion: 1,
  // then 2.
  Transaction *ta = put(acc, GLOBALS->today - 1, -1, "first");
  Transaction *tb = put(acc, GLOBALS->today - 1, -2, "second");
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(ta->pos, 1);
  EXPECT_EQ(tb->pos, 2);
  select(l, {ta});
  // The first of the day has nothing above it to swap with.
  EXPECT_FALSE(enabled(l, "txnup"));
  EXPECT_TRUE(enabled(l, "txndw"));
  select(l, {tb});
  EXPECT_TRUE(enabled(l, "txnup"));
  act(l, "txnup");
  EXPECT_EQ(acc->txn_queue.front().get(), tb);
  EXPECT_EQ(tb->pos, 1);
  EXPECT_EQ(ta->pos, 2);
  // Both positions change, but the swap counts as one change.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');
}

TEST_F(LedgerTest, PasteStoresCopiesInTheirOwnAccount) {
  LedgerWindow *all = open(nullptr);
  ASSERT_NE(all, nullptr);
  // The source has to be older than today, or it could not be told from the pasted copies, which
  // are looked up by today's date.
  Transaction *src = txns_where(h.card, [](const Transaction *t) {
                       return t->st == TXN_STATUS_NONE && t->date < GLOBALS->today - 2;
                     }).front();
  const uint32_t old_date = src->date;
  const size_t queued = h.card->txn_queue.size();
  // Nothing has been copied yet, so there is nothing to paste.
  EXPECT_FALSE(enabled(all, "txnpaste"));
  select(all, {src});
  act(all, "txncopy");
  EXPECT_TRUE(enabled(all, "txnpaste"));
  // Both paste commands run from the one copy, which stays available after the first. The lookup
  // below expects two copies dated today, one from each.
  act(all, "txnpastet");
  act(all, "txnpaste");
  // The window shows all accounts and has none of its own, so the copies go to the account of
  // their source.
  EXPECT_EQ(h.card->txn_queue.size(), queued + 2);
  auto copies = txns_where(h.card, [&](const Transaction *t) {
    return t != src && t->wording == src->wording && t->amount == src->amount && t->date == GLOBALS->today;
  });
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_EQ(src->date, old_date);
  for (Transaction *t : copies) EXPECT_TRUE(has_row(all, t));
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(title()[0], '*');
}

TEST_F(LedgerTest, RawAmountTextHasTheCurrencyDigits) {
  Transaction t = make_txn(h.checking->key, GLOBALS->today, -1234.5);
  const Currency *cur = currency_get(h.checking->curr);
  ASSERT_NE(cur, nullptr);
  // The sign is dropped and the digits come from the currency: with 2 of them, -1234.5 becomes
  // "1234.50".
  g_autofree gchar *expected = g_strdup_printf("%.*f", static_cast<int>(cur->frac), 1234.5);
  EXPECT_EQ(ledger_raw_amount_text(&t), expected);
  // No account has this key, so there is no currency to take the digits from and the text is
  // empty. The transaction is a local that was never stored, so changing its key upsets no queue.
  t.account = 999;
  EXPECT_EQ(ledger_raw_amount_text(&t), "");
}

// ---------------------------------------------------------------- tools and exports

TEST_F(LedgerTest, CsvExportOfTheAllAccountsLedgerIsReadBack) {
  // Sends the export into the test's own folder, where it is read back under its default name.
  PREFS->ExportPath = work;
  LedgerWindow *all = open(nullptr);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(ledger_csv_basename(all), "Household.csv");
  script->answer(GTK_RESPONSE_ACCEPT);
  act(all, "expcsv");
  const std::string path = work + "/Household.csv";
  ASSERT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
  auto lines = lines_of(file_text(path));
  // One header line plus one line for each row on show.
  ASSERT_EQ(lines.size(), static_cast<size_t>(rows(all)) + 1);
  EXPECT_EQ(lines[0], "Account;Date;Payment;Number;Payee;Memo;Amount;Category;Tags");
  EXPECT_NE(lines[1].find(';'), std::string::npos);
}

TEST_F(LedgerTest, ExportNamesAreMadePlainAndFailuresNamed) {
  GLOBALS->title = "../Home/2026";
  LedgerWindow *all = open(nullptr);
  // The leading dots become underscores and each slash a hyphen, so the name can't point to
  // another folder: ".." gives "__" and "/Home/2026" gives "-Home-2026".
  EXPECT_EQ(ledger_csv_basename(all), "__-Home-2026.csv");
  h.checking->name = ".hidden/name";
  LedgerWindow *l = open(h.checking);
  EXPECT_EQ(ledger_csv_basename(l), "_hidden-name.csv");

  // The parent folder does not exist, so opening the file for writing fails.
  const std::string bad = work + "/no-such-folder/out.csv";
  script->answer(GTK_RESPONSE_OK);
  // The last argument is the length in bytes: "x\n" has 2. A failed write shows a message, which
  // needs the answer queued above, and then returns false.
  EXPECT_FALSE(ledger_file_write(GTK_WINDOW(l->window), bad, "x\n", 2));
  ASSERT_FALSE(script->seen().empty());
  EXPECT_EQ(last_seen().primary, "File error");
  EXPECT_NE(last_seen().secondary.find("out.csv"), std::string::npos);
  EXPECT_TRUE(ledger_file_write(GTK_WINDOW(l->window), work + "/ok.csv", "x\n", 2));
  EXPECT_EQ(file_text(work + "/ok.csv"), "x\n");
}

TEST_F(LedgerTest, EuroConversionCountsAndIsNotOfferedForEuroAccounts) {
  PREFS->EuroActive = true;
  // A rate of 2 halves each amount: an initial balance of 100 becomes 50.
  PREFS->EuroValue = 2;
  PREFS->EuroFormat.frac = 2;
  LedgerWindow *euro = open(h.euro);
  EXPECT_FALSE(enabled(euro, "convert"));
  act(euro, "convert");  // nothing asked, nothing changed
  EXPECT_EQ(GLOBALS->changes_count, 0);

  LedgerWindow *l = open(h.cash);
  ASSERT_TRUE(enabled(l, "convert"));
  // Read before the conversion, which overwrites it in place.
  const double initial = h.cash->initial;
  script->answer(GTK_RESPONSE_OK);
  act(l, "convert");
  EXPECT_DOUBLE_EQ(h.cash->initial, initial / 2);
  EXPECT_TRUE(currency_is_euro(h.cash->curr));
  EXPECT_FALSE(enabled(l, "convert"));
  // The totals are the converted ones.
  double future = h.cash->initial;
  for (const auto &t : h.cash->txn_queue)
    if (txn_counts_in_balance(t.get())) future += t->amount;
  // Summing rounded amounts can leave a tiny difference, so half a cent is allowed.
  EXPECT_NEAR(h.cash->bal_future, future, 0.005);
  EXPECT_EQ(text_of(l->lb_future), amount_text(h.cash->bal_future, h.cash->curr));
  // The whole account counts as one change, however many transactions were converted.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');
  EXPECT_TRUE(sensitive(MW_MI_SAVE));
}

TEST_F(LedgerTest, TransferCheckRepairsAndCountsBrokenTransfers) {
  Account *acc = add_account("Checks");
  Transaction *t1 = put(acc, GLOBALS->today - 2, -10, "lone");
  t1->flags |= TXN_INTXFER;  // a transfer without target account
  Transaction x = make_xfer(acc->key, h.savings->key, GLOBALS->today - 3, -20);
  // Storing one side of the transfer creates its partner in the savings account.
  Transaction *t2 = txn_add(nullptr, false, &x);
  ASSERT_NE(t2, nullptr);
  Transaction *partner = txn_xfer_partner_get(t2);
  ASSERT_NE(partner, nullptr);
  // the other side goes, the link stays
  std::unique_ptr<Transaction> taken = txn_queue_take(partner);
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  // The answer declines the review of t2, whose partner is gone. The repair of t1 needs no
  // consent: it is done and counted all the same.
  script->answer(GTK_RESPONSE_NO, [](GtkDialog *) {});
  act(l, "chkxfer");
  EXPECT_EQ(last_seen().secondary, "Inconsistency were found: 1\ndo you want to review and fix?");
  EXPECT_EQ(t1->paymode, PAYMODE_XFER);
  EXPECT_EQ(t1->dst_account, 0u);
  EXPECT_EQ(t1->flags & TXN_INTXFER, 0);  // a plain bank transfer now: not repaired again
  EXPECT_EQ(t1->dspflags & TXN_DSP_CHANGED, TXN_DSP_CHANGED);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');
  // Nothing left to repair: the plain message.
  t2->flags &= ~TXN_INTXFER;
  script->answer(GTK_RESPONSE_OK);
  act(l, "chkxfer");
  EXPECT_EQ(last_seen().secondary, "No inconsistency found !");
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(LedgerTest, RulesAndTemplatesFromTheSelection) {
  Account *acc = add_account("Rules");
  Transaction *ta = put(acc, GLOBALS->today - 2, -10, "same memo");
  Transaction *tb = put(acc, GLOBALS->today - 1, -11, "same memo");
  LedgerWindow *l = open(acc);
  select(l, {ta, tb});
  const uint32_t rules = assign_count();
  // Two dialogs come up: the question, then the message with the number created.
  script->answer(GTK_RESPONSE_OK);
  script->answer(GTK_RESPONSE_OK);
  act(l, "newasg");
  // Both transactions have the same memo, so they give one rule between them.
  EXPECT_EQ(assign_count(), rules + 1);
  EXPECT_EQ(last_seen().secondary, "1 created with a prefilled icon");
  EXPECT_EQ(GLOBALS->changes_count, 1);

  const size_t templates = template_count();
  script->answer(GTK_RESPONSE_OK);
  script->answer(GTK_RESPONSE_OK);
  act(l, "newtpl");
  // Templates are made one per transaction, so the equal memos do not merge here.
  EXPECT_EQ(template_count(), templates + 2);
  EXPECT_EQ(last_seen().secondary, "2 created with a prefilled icon");
  // One rule and two templates: 1 + 2 = 3.
  EXPECT_EQ(GLOBALS->changes_count, 3);
  EXPECT_EQ(title()[0], '*');
}

TEST_F(LedgerTest, DuplicateMarksGoWithTheBarOrTheWindow) {
  Account *acc = add_account("Twins");
  // The twins agree in date, amount and memo and form the one group.
  for (int i = 0; i < 2; ++i) {
    Transaction t = make_txn(acc->key, GLOBALS->today - 4, -7, "twin");
    txn_add(nullptr, false, &t);
  }
  // Same amount, but two days later and with another memo, so it has to stay outside the group: 2
  // marked of 3.
  Transaction later = make_txn(acc->key, GLOBALS->today - 2, -7, "twin later");
  txn_add(nullptr, false, &later);
  LedgerWindow *l = open(acc);
  act(l, "mrkdup");
  EXPECT_EQ(l->dup_groups, 1);
  EXPECT_TRUE(gtk_widget_get_visible(l->bar_dup));
  EXPECT_EQ(text_of(l->lb_dup), "There is 1 group of similar transactions");
  // Counts from the account's queue and not from the window, so it still works after the window
  // has been closed.
  auto marked = [acc] {
    int n = 0;
    for (const auto &t : acc->txn_queue) n += (t->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER)) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(marked(), 2);
  // Sends the response the bar's close button would give.
  gtk_info_bar_response(GTK_INFO_BAR(l->bar_dup), GTK_RESPONSE_CLOSE);
  settle();
  EXPECT_EQ(marked(), 0);
  EXPECT_FALSE(gtk_widget_get_visible(l->bar_dup));
  // Marks them again, so that closing the window has something to clear.
  act(l, "mrkdup");
  EXPECT_EQ(marked(), 2);
  act(l, "close");
  EXPECT_EQ(marked(), 0);
}

TEST_F(LedgerTest, RowActivationEditsViewsOrOpensTheMultipleEdit) {
  LedgerWindow *l = open(h.cash);
  ASSERT_NE(l, nullptr);
  auto open_rows = txns_where(h.cash, [](const Transaction *t) { return t->st == TXN_STATUS_NONE; });
  auto reconciled = txns_where(h.cash, [](const Transaction *t) { return t->st == TXN_STATUS_RECONCILED; });
  ASSERT_GE(open_rows.size(), 2u);
  ASSERT_FALSE(reconciled.empty());
  // Finds the row's path by walking the model in its present order. The caller owns the path and
  // must free it; null means the transaction has no row.
  auto path_of = [&](const Transaction *txn) {
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(l), &it); ok; ok = gtk_tree_model_iter_next(model(l), &it))
      if (list_txn_model_get_txn(model(l), &it) == txn) return gtk_tree_model_get_path(model(l), &it);
    // The cast gives both returns the same type, which the lambda needs to deduce its own.
    return static_cast<GtkTreePath *>(nullptr);
  };
  // Calls the handler as a double click on that column would. An ASSERT in here leaves only the
  // lambda, not the test.
  auto activate = [&](const Transaction *txn, int column_id) {
    GtkTreePath *path = path_of(txn);
    ASSERT_NE(path, nullptr);
    ledger_row_activated(GTK_TREE_VIEW(l->list), path, ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(l->list), column_id), l);
    gtk_tree_path_free(path);
    settle();
  };
  // One row: edit when editable, the read-only view of a locked reconciled row.
  select(l, {open_rows[0]});
  script->answer(GTK_RESPONSE_REJECT);
  activate(open_rows[0], LIST_TXN_COL_MEMO);
  EXPECT_EQ(last_seen().title, "Edit transaction");
  select(l, {reconciled[0]});
  script->answer(GTK_RESPONSE_REJECT);
  activate(reconciled[0], LIST_TXN_COL_MEMO);
  EXPECT_EQ(last_seen().title, "Transaction (Read-only)");
  // Both dialogs were left with REJECT, so nothing may be counted.
  EXPECT_EQ(GLOBALS->changes_count, 0);
  // Several rows: the multiple edit on a field column, nothing on Balance.
  select(l, {open_rows[0], open_rows[1]});
  // The number of dialogs so far. It must not move for the Balance column, for which no answer is
  // queued.
  const size_t runs = script->seen().size();
  activate(open_rows[1], LIST_TXN_COL_BALANCE);
  EXPECT_EQ(script->seen().size(), runs);
  script->answer(GTK_RESPONSE_REJECT);
  activate(open_rows[1], LIST_TXN_COL_PAYEE);
  EXPECT_EQ(last_seen().title, "Multiple edit transactions");
}

TEST_F(LedgerTest, LifeEnergyWithoutEarningsTellsAndStillSwitches) {
  LedgerWindow *l = open(h.cash);
  // Without hourly earnings there is nothing to convert amounts with, so the switch brings up a
  // message.
  GLOBALS->earnbyh = 0;
  script->answer(GTK_RESPONSE_OK);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->bt_lifeen), TRUE);  // a click
  settle();
  EXPECT_EQ(last_seen().primary, "Life Energy");
  // The message only informs: the view changes to life energy even so.
  EXPECT_EQ(list_txn_view_get_data(l->list)->life_energy, 1);
}

TEST_F(LedgerTest, TheMainWindowShowsTheLedgers) {
  mainwin_action_show_all_txn();
  settle();
  // The all-accounts window is registered under -1 in place of an account key.
  GtkWindow *all = jarvelle_app_find_window(-1);
  ASSERT_NE(all, nullptr);
  LedgerWindow *l = ledger_get(GTK_WIDGET(all));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->all_accounts, 1);
  EXPECT_GT(rows(l), 0);
  // A second call has to reuse the open window, so the count below stays at 1.
  mainwin_action_show_all_txn();
  settle();
  EXPECT_EQ(GLOBALS->open_windows, 1);
}

TEST_F(LedgerTest, QifExportOfTheAccountIsReadBack) {
  PREFS->ExportPath = work;
  LedgerWindow *l = open(h.cash);
  ASSERT_NE(l, nullptr);
  // A local copy, because a lambda can't capture a member by value on its own.
  const std::string folder = work;
  script->answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "cash.qif"); });
  act(l, "expqif");
  const std::string text = file_text(work + "/cash.qif");
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.find("Wallet cash"), std::string::npos);
  size_t records = 0;
  // In QIF a line holding only "^" ends a record.
  for (const std::string &line : lines_of(text)) records += line == "^" ? 1 : 0;
  // At least, not exactly: the account header can end with the same mark and add to the count.
  EXPECT_GE(records, h.cash->txn_queue.size());
  // Not in the all-accounts ledger.
  LedgerWindow *all = open(nullptr);
  EXPECT_FALSE(enabled(all, "expqif"));
  // No answer is queued: running the disabled command must not bring up a file chooser.
  act(all, "expqif");
}

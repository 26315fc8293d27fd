/*
 * Passes a change of the wallet on to the open windows. The caller gives a set of WalletChange
 * flags; ledgers are updated first, then the account and scheduled panels, and last the main
 * window with the bits that kMainBits holds for those flags. Ledgers are handled before the check
 * for a main window, so they are updated even without one.
 */
#include "shell/app.h"

#include "core/records.h"
#include "shell/hub-account.h"
#include "shell/hub-scheduled.h"
#include "shell/ledger.h"
#include "shell/mainwindow.h"

namespace {

constexpr int kTitleCommands = MAINWIN_UPD_TITLE | MAINWIN_UPD_SENSITIVE;
constexpr int kTitleCommandsPanels = kTitleCommands | MAINWIN_UPD_REFRESH;

// What each change asks of the main window.
constexpr struct {
  WalletChange what;
  int bits;
} kMainBits[] = {
    {WalletChange::State, kTitleCommands},
    {WalletChange::OpenWindows, MAINWIN_UPD_SENSITIVE},
    {WalletChange::Payees, kTitleCommands},
    {WalletChange::Tags, kTitleCommands},
    {WalletChange::Assignments, kTitleCommands},
    {WalletChange::Budget, kTitleCommands},
    {WalletChange::Templates, kTitleCommands},
    {WalletChange::Categories, kTitleCommandsPanels},
    {WalletChange::Currencies, kTitleCommandsPanels},
    {WalletChange::Properties, kTitleCommandsPanels},
    {WalletChange::Transactions, kTitleCommandsPanels},
    {WalletChange::Wallet, kTitleCommandsPanels},
    {WalletChange::Accounts, kTitleCommandsPanels},
    {WalletChange::Balances, MAINWIN_UPD_REFRESH},
    {WalletChange::Ledgers, 0},
    {WalletChange::Display, MAINWIN_UPD_VISUAL},
    {WalletChange::Columns, MAINWIN_UPD_COLUMNS},
};

}  // namespace

int app_wallet_changed_bits(WalletChange what) {
  int bits = 0;
  // A change can carry several flags, so the bits of the matching rows add up: Budget with
  // Balances yields title, sensitivity and refresh together.
  for (const auto &row : kMainBits)
    if (wallet_change_has(what, row.what)) bits |= row.bits;
  return bits;
}

void app_wallet_changed(WalletChange what) {
  const bool rows = wallet_change_has(what, WalletChange::Ledgers);
  // Other rates or ways of writing amounts: the ledgers write theirs again.
  const bool amounts = wallet_change_has(what, WalletChange::Currencies);
  if (rows || amounts)
    for (GtkWidget *ledger : ledger_windows()) {
      // Rows are filtered again before ledger_update, so that the update works on the new set.
      if (rows) ledger_filter_refresh(ledger, nullptr);
      ledger_update(ledger, LEDGER_UPD_BALANCE | (rows ? LEDGER_UPD_SENSITIVE : 0));
      if (amounts)
        if (LedgerWindow *l = ledger_get(ledger)) gtk_widget_queue_draw(l->list);
    }
  MainWindow *rec = mainwin_record();
  if (!rec) return;
  if (wallet_change_has(what, WalletChange::Accounts)) hub_account_populate(rec->window);
  if (wallet_change_has(what, WalletChange::Templates)) hub_scheduled_refresh(rec->window);
  // Ledgers alone maps to 0, and the main window is then left untouched.
  if (const int bits = app_wallet_changed_bits(what)) mainwin_update(rec->window, bits);
}

// A small wallet and helpers for driving the transaction dialog through its
// widgets: two accounts in the base currency, one in euro, a closed one,
// categories of both types and payees with defaults.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/prefs.h"
#include "core/transaction.h"
#include "entry/ui-txn-dialog-internal.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-pickers.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

// Shows a dialog and lets it finish laying out (its size may change a few
// times after it is first mapped), so that a picture shows it whole.
inline void dialog_show_settled(GtkWidget *dialog) {
  static const bool icons = [] {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    return true;
  }();
  (void)icons;
  gtk_widget_show(dialog);
  for (int i = 0; i < 30; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
}

class TxnDialogTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    GLOBALS->today = J(2024, 3, 15);
    euro = currency_add_from_iso(currency_iso_row_get("EUR"));
    euro->rate = 0;
    checking = add_account("Checking");
    savings = add_account("Savings");
    wallet = add_account("Wallet");
    wallet->curr = euro->key;
    closed = add_account("Old", ACC_CLOSED);
    food = put_category(1, "Food");
    groceries = put_category(2, "Groceries", 1);
    salary = put_category(3, "Salary");
    category_type_set(salary, true, true);
    grocer = add_payee("Grocer");
    grocer->category = groceries->key;
    grocer->paymode = PAYMODE_CASH;
  }

  void TearDown() override {
    if (dialog) gtk_widget_destroy(dialog);
  }

  TxnDialog *open(TxnDialogKind kind, TxnDialogType type, Transaction *txn, uint32_t kacc = 0) {
    if (dialog) gtk_widget_destroy(dialog);
    dialog = ui_txn_dialog_new(nullptr, kind, type, kacc);
    ui_txn_dialog_set_txn(dialog, txn);
    return txn_dialog_get(dialog);
  }

  // Clicks the switcher's button of the index, as the user would.
  static void click(GtkWidget *switcher, int index) {
    g_autoptr(GList) buttons = gtk_container_get_children(GTK_CONTAINER(switcher));
    gtk_button_clicked(GTK_BUTTON(g_list_nth_data(buttons, static_cast<guint>(index))));
  }

  // Types into an amount entry and presses Enter.
  static void type_amount(GtkWidget *entry, const char *text) {
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    test_type_text(entry, text);
    g_signal_emit_by_name(entry, "activate");
  }

  static double value(GtkWidget *entry) { return jvtk_decimal_entry_get_value(JVTK_DECIMAL_ENTRY(entry)); }
  static void set_picker(GtkWidget *picker, const char *text) {
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(picker)), text);
  }
  static std::string picker_text(GtkWidget *picker) {
    return gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(picker)));
  }
  static std::string text(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

  bool sensitive(int response) const {
    GtkWidget *button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    return button && gtk_widget_get_sensitive(button);
  }

  // A plain transaction of the account.
  static Transaction txn_of(const Account *acc, double amount, uint32_t date) {
    Transaction t = make_txn(acc->key, date, amount);
    t.kcur = acc->curr;
    return t;
  }

  Currency *euro = nullptr;
  Account *checking = nullptr, *savings = nullptr, *wallet = nullptr, *closed = nullptr;
  Category *food = nullptr, *groceries = nullptr, *salary = nullptr;
  Payee *grocer = nullptr;
  GtkWidget *dialog = nullptr;
};

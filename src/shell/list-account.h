// The account list of the home panel "Your accounts": accounts grouped by
// type, group or institution with their four balances, group totals and a
// grand total. The panel fills the rows and owns the groups; the view gives
// the columns, cells, order, selection rule, column chooser, tooltips, the
// saved column settings and the text export.
#pragma once

#include <string>
#include <vector>

#include <gtk/gtk.h>

struct Account;

enum HubAccountRowKind : int {
  HUB_ACC_ROW_ACCOUNT = 0,
  HUB_ACC_ROW_GROUP = 1,
  HUB_ACC_ROW_TOTAL = 2,
  HUB_ACC_ROW_GRANDTOTAL = 3,
};

// Store columns: the row kind, the order number of a group heading, the
// row's record (the Account, or the HubAccountGroup of the other kinds).
enum : int { LST_DSPACC_KIND = 0, LST_DSPACC_POS = 1, LST_DSPACC_DATAS = 2, NUM_LST_DSPACC = 3 };

// Column ids ("uid" object data of the columns).
enum : int {
  LST_ACC_COL_STATUS = 0,
  LST_ACC_COL_NAME = 1,
  LST_ACC_COL_RECON = 2,
  LST_ACC_COL_CLEAR = 3,
  LST_ACC_COL_TODAY = 4,
  LST_ACC_COL_FUTURE = 5,
};

// One group of the panel's tree; its sums are in the base currency.
struct HubAccountGroup {
  std::string name;
  int total_row = 0;  // 1 when the group has a total row
  double cleared = 0, reconciled = 0, today = 0, future = 0;
  std::vector<Account *> accounts;  // borrowed
};

GtkWidget *list_acc_view_new();
// The tooltip of an account row over a column: plain lines over the status
// column ("" when there is nothing to say), markup over the others.
std::string list_acc_tooltip_text(const Account *acc, int uid);
// Mode 1 clipboard (tabs), 2 print (tabs, group and total lines begin with
// '#'), 3 CSV (';'). The caller frees the text.
GString *list_acc_to_text(GtkWidget *view, int mode);

// The budget table dialog "Manage Budget": every category in one grid with
// its amount of every month and its twelve month amounts edited in place,
// the annual total and monthly average of each row, and the totals.
#pragma once

#include <gtk/gtk.h>

// Columns of the grid's tree store.
enum : int {
  BUDTV_KEY = 0,
  BUDTV_LABEL,
  BUDTV_FULLNAME,
  BUDTV_TYPE,  // 1 income, -1 expense, 0 totals
  BUDTV_ISGROUP,
  BUDTV_ISTOTAL,
  BUDTV_FORCED,
  BUDTV_SAMEAMOUNT,
  BUDTV_ISSUB,
  BUDTV_HASBUDGET,
  BUDTV_TOTAL,
  BUDTV_BUDGET0,  // the amount of every month, then January..December
  BUDTV_NB_COLUMNS = BUDTV_BUDGET0 + 13
};

// Index of the view switcher.
enum : int { BUDTV_VIEW_SUMMARY = 0, BUDTV_VIEW_EXPENSE = 1, BUDTV_VIEW_INCOME = 2 };

// Object data on each amount cell: its store column.
constexpr const char *BUDTV_COLUMN_ID = "ui_bud_tabview_column_id";

struct BudTabviewDialog {
  GtkWidget *dialog = nullptr;
  GSimpleActionGroup *actions = nullptr;
  int change = 0;
  GtkWidget *view = nullptr;
  GtkTreeViewColumn *col_category = nullptr;
  GtkTreeSelection *selection = nullptr;
  GtkWidget *switcher = nullptr;
  GtkWidget *bt_clear = nullptr;
  GtkWidget *forced = nullptr;
  gulong forced_handler = 0;
  GtkWidget *bt_expand = nullptr;
  GtkWidget *bt_collapse = nullptr;
  bool expanded = false;
  GtkWidget *search = nullptr;

  GtkTreeStore *store = nullptr;   // owned by the filter
  GtkTreeModel *filter = nullptr;  // owned by the view
  GtkTreeIter groups[3] = {};      // "Income", "Expense", "Totals"
  GtkTreeIter totals[3] = {};      // under "Totals": "Income", "Expense", "Summary"
  bool totals_made = false;
};

// Builds the dialog, filled and set to "Summary" (the dialog owns its
// record).
GtkWidget *ui_bud_tabview_dialog_new();
BudTabviewDialog *ui_bud_tabview_dialog_get(GtkWidget *widget);
// Stores the size in the DBud preference and adds the change count to the
// wallet's; the dialog stays.
void ui_bud_tabview_dialog_close(GtkWidget *dialog);

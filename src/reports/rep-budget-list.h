// The budget report's result list: a tree store of the rows of
// rep-budget-compute.h (subcategories under their parent in "Total" mode),
// its view with amount, fulfilled and result cells, its sort and its text
// form for the clipboard, printing and CSV.
#pragma once

#include <gtk/gtk.h>

#include "reports/rep-budget-compute.h"

enum : int {
  LST_BUDGET_POS = 0,
  LST_BUDGET_KEY = 1,
  LST_BUDGET_NAME = 2,
  LST_BUDGET_SPENT = 3,
  LST_BUDGET_BUDGET = 4,
  LST_BUDGET_FULFILLED = 5,
  LST_BUDGET_RESULT = 6,
  LST_BUDGET_STATUS = 7,
  NUM_LST_BUDGET = 8,
};

// The view over a new store, sorted by name.
GtkWidget *repbudget_list_new();
// Replaces the store's rows with the result, the view detached meanwhile;
// the mode is kept as the store's "mode-data".
void repbudget_list_fill(GtkWidget *view, const RepBudgetResult &res, int mode);
// Mode 1 clipboard, 2 print, 3 CSV; `title` heads the first column (NULL
// gives "Category"). The unbudgeted row is never written.
GString *repbudget_list_to_text(int mode, GtkWidget *view, int report_mode, const char *title);

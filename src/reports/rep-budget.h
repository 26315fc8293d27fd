// The budget report window: over a range of whole months the categories'
// budgets against what was spent in them, by category or by month, as a
// list or as progress bars, with the transactions behind the selected row
// in the detail list.
//
// Built on the report frame (rep-frame.h); the computation is
// rep-budget-compute.h, the list rep-budget-list.h. The record is public
// for the tests, which drive the window through its widgets and handlers.
#pragma once

#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "core/records.h"
#include "reports/rep-budget-compute.h"
#include "reports/rep-frame.h"

struct BudgetReportWindow {
  GtkWidget *window = nullptr;
  int mapped = 0;
  std::unique_ptr<Filter> filter;
  std::vector<Transaction *> collection;  // borrowed
  double total_spent = 0, total_budget = 0;
  int detail = 0;
  GSimpleActionGroup *actions = nullptr;

  GtkWidget *toolbar = nullptr;
  GtkWidget *bt_list = nullptr, *bt_stack = nullptr, *bt_detail = nullptr, *bt_refresh = nullptr,
            *bt_print = nullptr, *ti_copy = nullptr, *ti_export = nullptr;

  GtkWidget *sw_mode = nullptr, *cy_type = nullptr, *cm_onlyout = nullptr, *cm_minor = nullptr;
  RepFilterBox fbox;
  GtkWidget *cy_range = nullptr, *sp_from = nullptr, *sp_to = nullptr, *lb_to = nullptr, *cm_untiltoday = nullptr;
  gulong h_range = 0, h_from = 0, h_to = 0, h_selection = 0, h_activated = 0;

  GtkWidget *notebook = nullptr, *lv_report = nullptr, *tb_inline = nullptr, *sw_detail = nullptr,
            *lv_detail = nullptr, *chart = nullptr;
  GtkWidget *lb_range = nullptr, *lb_spent = nullptr, *lb_budget = nullptr, *lb_result = nullptr;
};

// Opens a new budget window; NULL when none was opened.
GtkWidget *repbudget_window_open();
BudgetReportWindow *repbudget_window_get(GtkWidget *widget);

void repbudget_compute(GtkWidget *widget, gpointer data);
void repbudget_detail_fill(GtkWidget *widget, int key);
void repbudget_update(GtkWidget *widget);
// The options as the widgets show them.
RepBudgetOptions repbudget_options_get(BudgetReportWindow *data);
// "Category" or "Month" of the current mode, translated.
const char *repbudget_mode_label(BudgetReportWindow *data);

// The statistics report window: the filtered transactions of a date range
// summed by one grouping, in total mode (a row per group with expense,
// income and total, as a list, column or donut chart) or in time mode (a
// row per group and a column per interval, as a list or stacked columns),
// with the transactions behind the selected row in the detail list.
//
// The window is built on the report frame (rep-frame.h); its computation is
// rep-stats-compute.h. The record is public for the tests, which drive the
// window through its widgets and handlers.
#pragma once

#include <memory>

#include <gtk/gtk.h>

#include "core/records.h"
#include "reports/rep-frame.h"
#include "reports/rep-stats-compute.h"

// Chart kinds shown.
enum : int {
  REPSTAT_VIEW_LIST = 0,
  REPSTAT_VIEW_COLUMN = 1,
  REPSTAT_VIEW_DONUT = 2,
  REPSTAT_VIEW_STACK = 4,
  REPSTAT_VIEW_STACK100 = 5,
};

// Modes of the switcher.
enum : int { REPSTAT_MODE_TOTAL = 0, REPSTAT_MODE_TIME = 1 };

struct StatReportWindow {
  GtkWidget *window = nullptr;
  int mapped = 0;
  std::unique_ptr<Filter> filter;
  RepStatResult result;  // queue, time table, listed rows of the last computation
  int detail = 0, legend = 1, rate = 0;
  int time_column = -1;  // sort id of the time column last clicked
  int charttype = REPSTAT_VIEW_LIST;
  bool time_columns_stale = false;  // the time list's columns are not those of the result
  double total_expense = 0, total_income = 0;
  GSimpleActionGroup *actions = nullptr;

  GtkWidget *toolbar = nullptr;
  GtkWidget *bt_list = nullptr, *bt_column = nullptr, *bt_donut = nullptr, *bt_stack = nullptr,
            *bt_stack100 = nullptr;
  GtkWidget *bt_detail = nullptr, *bt_legend = nullptr, *bt_rate = nullptr;
  GtkWidget *bt_refresh = nullptr, *bt_print = nullptr, *ti_copy = nullptr, *ti_export = nullptr;

  GtkWidget *sw_mode = nullptr, *cy_view = nullptr, *cm_balance = nullptr;
  GtkWidget *lb_type = nullptr, *cy_type = nullptr, *lb_intvl = nullptr, *cy_intvl = nullptr;
  GtkWidget *cm_forecast = nullptr, *cm_byamount = nullptr, *cm_compare = nullptr;
  GtkWidget *lb_zoom = nullptr, *rg_zoom = nullptr, *cm_minor = nullptr;

  RepFilterBox fbox;
  GtkWidget *bt_filter = nullptr, *bt_reset = nullptr, *fav = nullptr;
  RepDateControls dates;
  gulong h_forecast = 0, h_type = 0, h_fav = 0;

  GtkWidget *notebook = nullptr, *paned = nullptr;
  GtkWidget *sw_stat = nullptr, *sw_time = nullptr, *lv_stat = nullptr, *lv_time = nullptr;
  GtkWidget *tb_inline = nullptr, *sw_detail = nullptr, *lv_detail = nullptr;
  GtkWidget *chart_col = nullptr, *chart_stack = nullptr;
  GtkWidget *lb_range = nullptr, *lb_exp = nullptr, *lb_inc = nullptr, *lb_tot = nullptr;
};

// Opens a new statistics window; NULL when none was opened.
GtkWidget *repstat_window_open();
StatReportWindow *repstat_window_get(GtkWidget *widget);

void repstat_compute(GtkWidget *widget, gpointer data);
void repstat_detail_fill(GtkWidget *widget, int key);
void repstat_update(GtkWidget *widget);
void repstat_update_chart(GtkWidget *widget);
void repstat_update_total(GtkWidget *widget);
// "%s by %s": in total mode the type and the view, in time mode the view
// and the interval.
std::string repstat_title_get(int mode, uint32_t view, uint32_t type, uint32_t interval);
// The options as the widgets show them.
RepStatOptions repstat_options_get(StatReportWindow *data);
// The texts of the "win" actions and of printing: the result list of the
// current mode in mode 1 clipboard, 2 print, 3 CSV.
GString *repstat_result_text(StatReportWindow *data, int mode);

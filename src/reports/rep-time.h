// The trend time report window: the filtered transactions of the ticked
// items of one kind (accounts, categories, payees or tags) summed per
// interval of the date range, optionally cumulated, as the time-slice list
// over the transaction detail list or as a line or column chart.
//
// The window is built on the report frame (rep-frame.h). The record is
// public for the tests, which drive the window through its widgets and
// actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/records.h"
#include "reports/rep-frame.h"
#include "reports/rep-slice-common.h"

// Chart kinds shown.
enum : int { REPTIME_VIEW_LIST = 0, REPTIME_VIEW_COLUMN = 1, REPTIME_VIEW_LINE = 3 };

// Item kinds of "_By:" (the keys of labels_trend_by).
enum : int { REPTIME_BY_CATEGORY = 1, REPTIME_BY_PAYEE = 2, REPTIME_BY_ACCOUNT = 3, REPTIME_BY_TAG = 4 };

struct TrendReportWindow {
  GtkWidget *window = nullptr;
  int mapped = 0;
  std::unique_ptr<Filter> filter;
  std::vector<Transaction *> queue;  // borrowed, the transactions of the range
  bool has_queue = false;
  double average = 0;
  int detail = 0;
  uint32_t kacc = 0;  // the preselection, used until the first computation
  int charttype = REPTIME_VIEW_LIST;
  GSimpleActionGroup *actions = nullptr;

  GtkWidget *toolbar = nullptr;
  GtkWidget *bt_list = nullptr, *bt_line = nullptr, *bt_column = nullptr, *bt_detail = nullptr;
  GtkWidget *bt_refresh = nullptr, *bt_print = nullptr, *ti_copy = nullptr, *ti_export = nullptr;
  GtkWidget *cy_intvl = nullptr, *cm_cumul = nullptr, *cm_showempty = nullptr;
  RepSliceGrid g;  // "Euro _minor" to the date controls
  GtkWidget *cy_by = nullptr;
  gulong h_by = 0;
  RepSelectLinks links;
  GtkWidget *nb_items = nullptr;
  GtkWidget *lv_acc = nullptr, *lv_cat = nullptr, *lv_pay = nullptr, *lv_tag = nullptr;
  RepSliceArea a;
  GtkWidget *lb_avg = nullptr;  // the area's information label
};

// Opens a new trend window with the account preselected (0: the first
// account in position order); NULL when none was opened.
GtkWidget *reptime_window_open(uint32_t kacc);
TrendReportWindow *reptime_window_get(GtkWidget *widget);

void reptime_compute(GtkWidget *widget, gpointer data);
void reptime_update(TrendReportWindow *data);
void reptime_update_chart(TrendReportWindow *data);
void reptime_detail_fill(TrendReportWindow *data, int key);
// "%s by %s" with the item kind's and the interval's labels.
std::string reptime_title_get(int by, uint32_t interval);
void reptime_item_filter_set(TrendReportWindow *data);
void reptime_filter_setdefault(TrendReportWindow *data);
// The result list's text: mode 1 clipboard, 2 print, 3 CSV.
GString *reptime_result_text(TrendReportWindow *data, int mode);

// The balance report window: how the balance of the ticked accounts
// develops over a date range, interval by interval (expense, income and the
// running balance from the balance on the range's first day), as the
// time-slice list over the transaction detail list or as a line chart. With
// one account ticked the intervals outside its limits are marked and
// counted, and the chart draws the overdrawn zone.
//
// The window is built on the report frame (rep-frame.h). The record is
// public for the tests, which drive the window through its widgets.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "core/records.h"
#include "reports/rep-frame.h"
#include "reports/rep-slice-common.h"

struct BalanceReportWindow {
  GtkWidget *window = nullptr;
  int mapped = 0;
  std::unique_ptr<Filter> filter;
  // Every transaction that counts in the balances of the ticked accounts,
  // of all dates (borrowed); empty optional while no collection exists.
  std::optional<std::vector<Transaction *>> collection;
  double minimum = 0, maximum = 0;  // limits of the (last) ticked account
  int detail = 0;
  uint32_t kacc = 0;  // the preselected account
  double start_balance = 0;
  int n_intervals = 0, n_listed = 0, n_outside = 0;
  int n_ticked = 0;  // ticked accounts of the last collection
  uint32_t kcur = 0;  // the report currency

  GtkWidget *toolbar = nullptr;
  GtkWidget *bt_list = nullptr, *bt_line = nullptr, *bt_detail = nullptr, *bt_refresh = nullptr,
            *bt_print = nullptr;
  GtkWidget *cy_intvl = nullptr, *cm_showempty = nullptr, *cm_inxfer = nullptr;
  RepSliceGrid g;  // "Euro _minor" to the date controls
  GtkWidget *lv_acc = nullptr, *sw_acc = nullptr;
  RepSelectLinks links;
  RepSliceArea a;
  GtkWidget *lb_under = nullptr;  // the area's information label
};

// Opens a new balance window with the account preselected (0: the first
// account in position order); NULL when none was opened.
GtkWidget *repbalance_window_open(uint32_t kacc);
BalanceReportWindow *repbalance_window_get(GtkWidget *widget);

// The base currency, or the currency of the ticked accounts when they all
// share one.
uint32_t repbalance_currency_get(const BalanceReportWindow *data);
// Collection (rebuilt from the ticked accounts) and display (from the
// collection only).
void repbalance_compute(GtkWidget *widget, gpointer data);
void repbalance_update(GtkWidget *widget, gpointer data);
void repbalance_under_update(BalanceReportWindow *data);
void repbalance_detail_fill(BalanceReportWindow *data, int key);
void repbalance_filter_setdefault(BalanceReportWindow *data);
// "Balance by %s" with the interval's label.
std::string repbalance_title_get(uint32_t interval);

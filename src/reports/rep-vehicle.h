// The vehicle cost report window: for a category of the vehicle and a date
// range, every fuel fill with distance, consumption and distance per volume
// unit, and the fuel and other costs in total and per 100 distance units.
//
// Built on the report frame (rep-frame.h) for opening, dates and closing;
// the computation is rep-vehicle-compute.h. The record is public for the
// tests, which drive the window through its widgets and handlers.
#pragma once

#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "core/datatable.h"
#include "core/records.h"
#include "reports/rep-frame.h"
#include "reports/rep-vehicle-compute.h"

enum : int {
  LST_CAR_DATE = 0,
  LST_CAR_MEMO = 1,
  LST_CAR_METER = 2,
  LST_CAR_VOLUME = 3,
  LST_CAR_PRICE = 4,
  LST_CAR_AMOUNT = 5,
  LST_CAR_DISTANCE = 6,
  LST_CAR_CONSUMPTION = 7,
  LST_CAR_DISTPERVOL = 8,
  LST_CAR_PARTIAL = 9,
  NUM_LST_CAR = 10,
};

struct VehicleReportWindow {
  GtkWidget *window = nullptr;
  int mapped = 0;
  std::vector<Transaction *> collection;  // borrowed
  CarCostList entries;
  std::unique_ptr<Filter> filter;  // only its dates are used
  RepVehicleTotals totals;

  GtkWidget *toolbar = nullptr, *bt_refresh = nullptr, *bt_export = nullptr;
  GtkWidget *cm_minor = nullptr, *lv_report = nullptr, *pk_category = nullptr;
  RepDateControls dates;
  gulong h_category = 0;
  // Summary values: [0] per 100 distance units, [1] total; columns meter,
  // consumption, fuel cost, other cost, total cost.
  GtkWidget *lb_value[2][5] = {};
};

// Opens a new vehicle cost window; NULL when none was opened.
GtkWidget *repvehicle_window_open();
VehicleReportWindow *repvehicle_window_get(GtkWidget *widget);

void repvehicle_collect(GtkWidget *widget, gpointer data);
void repvehicle_compute(GtkWidget *widget, gpointer data);
void repvehicle_export_csv(GtkWidget *widget, gpointer data);
GtkWidget *repvehicle_list_new();
// The CSV text of the list's rows.
GString *repvehicle_list_to_csv(GtkWidget *view);

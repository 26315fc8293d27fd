// What the two home chart panels share: the panel (the chart above a bar
// with the heading, the menu button and the date-range combo), the string
// "view" and boolean "raw" actions kept in the preferences, and the item
// list that is never shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <gtk/gtk.h>

struct MainWindow;
struct Preferences;

// The views of a panel: action state strings and their preference codes.
struct HubChartView {
  int code;
  const char *state;
};
// The code of a state, 0 when the table lacks it.
int hub_chart_view_code(std::span<const HubChartView> views, const char *state);
// The state of a code; the first row's state for a code the table lacks.
const char *hub_chart_view_state(std::span<const HubChartView> views, int code);

// How a panel keeps its choices: the view and raw preferences, and the
// refresh that a new choice or range runs.
struct HubChartBinding {
  std::span<const HubChartView> views;
  int16_t Preferences::*view;
  int16_t Preferences::*raw;
  void (*refresh)(GtkWidget *widget);
};

struct HubChartPanel {
  GtkWidget *box = nullptr;
  GtkWidget *label = nullptr;
  GtkWidget *range = nullptr;
  GSimpleActionGroup *actions = nullptr;  // owned by the caller
};

// A chart of the type with the minor-currency settings of the euro option,
// the base currency and its legend shown, with or without values.
GtkWidget *hub_chart_widget_new(int type, bool legend_values);

// The panel around the chart; the "view" state starts at the first view.
HubChartPanel hub_chart_panel_new(GtkWidget *chart, const char *heading, GMenuModel *menu,
                                  const HubChartBinding *binding, MainWindow *rec);

// The actions' states and the range from the preferences, the range without
// running its handler.
void hub_chart_setup(GtkWidget *range_combo, GSimpleActionGroup *actions, const HubChartBinding *binding, int range);
std::string hub_chart_view_get(GSimpleActionGroup *actions);

// A tree view over the model, held by the caller (sunk), never shown.
GtkWidget *hub_chart_list_new(GtkTreeModel *model);

// What the two home chart panels share: the panel frame (the chart above a
// bar with the heading, the menu button and the date-range combo), the
// string "view" and boolean "raw" actions, and the item list that is never
// shown.
#pragma once

#include <span>
#include <string>

#include <gtk/gtk.h>

struct HubChartFrame {
  GtkWidget *box = nullptr;
  GtkWidget *label = nullptr;
  GtkWidget *range = nullptr;
};

// The panel around the chart; range changes run on_range with data.
HubChartFrame hub_chart_frame_new(GtkWidget *chart, const char *heading, GMenuModel *menu,
                                  GSimpleActionGroup *actions, GCallback on_range, gpointer data);

// The group of the "view" (string, initial state view) and "raw" actions.
GSimpleActionGroup *hub_chart_actions_new(const char *view, GCallback on_view, GCallback on_raw, gpointer data);
void hub_chart_action_state_set(GSimpleActionGroup *actions, const char *name, GVariant *state);
// The "view" state's string (empty when there is none).
std::string hub_chart_view_get(GSimpleActionGroup *actions);
bool hub_chart_raw_get(GSimpleActionGroup *actions);
// The "raw" action's handler body: toggles and gives the new state.
bool hub_chart_raw_toggle(GSimpleAction *action);

// Selects the range code in the combo without running its handler.
void hub_chart_range_select(GtkWidget *combo, int code, gpointer data);

// The views of a panel: action state strings and their preference codes.
struct HubChartView {
  int code;
  const char *state;
};
// The code of a state, 0 when the table lacks it.
int hub_chart_view_code(std::span<const HubChartView> views, const char *state);
// The state of a code; the first row's state for a code the table lacks.
const char *hub_chart_view_state(std::span<const HubChartView> views, int code);

// A tree view over the model, held by the caller (sunk), never shown.
GtkWidget *hub_chart_list_new(GtkTreeModel *model);

/*
 * Builds a chart panel and ties its menu actions and range combo to the preferences named by a
 * HubChartBinding. A user's choice goes from the action into the preference and the action's
 * state, and then the binding's refresh runs on the window. hub_chart_setup goes the other way,
 * from the preferences to the states and the combo, without a refresh. The actions and the combo
 * handler share one Target, which lives as long as the action group.
 */
#include "shell/hub-chart.h"

#include <glib/gi18n.h>

#include "core/prefs.h"
#include "core/records.h"
#include "shell/hub-panel.h"
#include "shell/mainwindow.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-widgets.h"

namespace {

// What the actions and the range combo of a panel act on.
struct Target {
  // Only the pointer is kept, so the binding has to outlive the panel's actions and combo.
  const HubChartBinding *binding;
  MainWindow *rec;
};

void hub_chart_action_view(GSimpleAction *action, GVariant *parameter, gpointer data) {
  const auto *t = static_cast<const Target *>(data);
  const char *value = parameter ? g_variant_get_string(parameter, nullptr) : "";
  // The binding holds pointers to members of Preferences, so the same handler serves panels that
  // keep their view in different fields. The preference is set before the refresh, which is handed
  // nothing but the window.
  PREFS->*(t->binding->view) = static_cast<int16_t>(hub_chart_view_code(t->binding->views, value));
  g_simple_action_set_state(action, g_variant_new_string(value));
  t->binding->refresh(t->rec->window);
}

void hub_chart_action_raw(GSimpleAction *action, GVariant *, gpointer data) {
  const auto *t = static_cast<const Target *>(data);
  g_autoptr(GVariant) old = g_action_get_state(G_ACTION(action));
  // The action has no parameter: each activation flips the state, and the preference follows as 1
  // or 0.
  const bool value = !g_variant_get_boolean(old);
  g_simple_action_set_state(action, g_variant_new_boolean(value));
  PREFS->*(t->binding->raw) = value ? 1 : 0;
  t->binding->refresh(t->rec->window);
}

void on_range_changed(GtkComboBox *, gpointer data) {
  const auto *t = static_cast<const Target *>(data);
  // The new range is not stored here; refresh gets only the window and has to find the range
  // itself.
  t->binding->refresh(t->rec->window);
}

void state_set(GSimpleActionGroup *actions, const char *name, GVariant *state) {
  GAction *a = g_action_map_lookup_action(G_ACTION_MAP(actions), name);
  // The name must exist in the group, as the lookup result is used unchecked. Setting the state
  // this way does not run the action's handler.
  g_simple_action_set_state(G_SIMPLE_ACTION(a), state);
}

}  // namespace

int hub_chart_view_code(std::span<const HubChartView> views, const char *state) {
  // The comparison accepts a null state, which matches no row with a text and so ends in 0.
  for (const HubChartView &v : views)
    if (g_strcmp0(v.state, state) == 0) return v.code;
  return 0;
}

const char *hub_chart_view_state(std::span<const HubChartView> views, int code) {
  for (const HubChartView &v : views)
    if (v.code == code) return v.state;
  return views.empty() ? "" : views.front().state;
}

GtkWidget *hub_chart_widget_new(int type, bool legend_values) {
  GtkWidget *widget = gtk_chart_new(type);
  GtkChart *chart = GTK_CHART(widget);
  gtk_chart_set_minor_prefs(chart, PREFS->EuroValue, PREFS->EuroFormat.symb.c_str());
  gtk_chart_set_currency(chart, GLOBALS->curr);
  gtk_chart_show_legend(chart, TRUE, legend_values);
  return widget;
}

HubChartPanel hub_chart_panel_new(GtkWidget *chart, const char *heading, GMenuModel *menu,
                                  const HubChartBinding *binding, MainWindow *rec) {
  HubChartPanel p;
  auto *target = new Target{binding, rec};
  p.actions = g_simple_action_group_new();
  // The action group owns the target and deletes it when the group is finalized. The combo handler
  // uses the same target, so the group must be kept while the combo can still emit "changed".
  g_object_set_data_full(G_OBJECT(p.actions), "target", target, [](gpointer t) { delete static_cast<Target *>(t); });
  const GActionEntry entries[] = {
      {"view", hub_chart_action_view, "s", "''", nullptr, {}},
      {"raw", hub_chart_action_raw, nullptr, "false", nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(p.actions), entries, G_N_ELEMENTS(entries), target);
  // Looks up code 0, which gives the first row only if that row has code 0 or no row has it.
  // hub_chart_setup later puts in the stored view.
  state_set(p.actions, "view", g_variant_new_string(hub_chart_view_state(binding->views, 0)));

  p.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_widget_set_margins(p.box, 0, 6, 6, 6);
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start_expand(p.box, hbox);
  ui_box_pack_start_expand(hbox, chart);

  GtkWidget *bar = hub_panel_bar_new();
  ui_box_pack_start(p.box, bar);
  p.label = make_label_heading(heading);
  ui_box_pack_start(bar, p.label);
  ui_box_pack_end(bar, hub_panel_menu_button_new("emblem-system-symbolic", _("Chart options"), menu, G_ACTION_GROUP(p.actions)));
  p.range = make_daterange(nullptr, DATERANGE_NO_CUSTOM);
  gtk_widget_set_valign(p.range, GTK_ALIGN_CENTER);
  ui_box_pack_end(bar, p.range);
  g_signal_connect(p.range, "changed", G_CALLBACK(on_range_changed), target);
  return p;
}

void hub_chart_setup(GtkWidget *range_combo, GSimpleActionGroup *actions, const HubChartBinding *binding, int range) {
  // Setting the combo would emit "changed" and start a refresh. The handler is matched by its
  // function alone because the target is not at hand here; other handlers on the combo still run.
  g_signal_handlers_block_matched(range_combo, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                  reinterpret_cast<gpointer>(on_range_changed), nullptr);
  ui_combo_set_active_id(range_combo, range);
  g_signal_handlers_unblock_matched(range_combo, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    reinterpret_cast<gpointer>(on_range_changed), nullptr);
  // A stored code that the table lacks shows as the first view, while the preference itself stays
  // as it is.
  state_set(actions, "view", g_variant_new_string(hub_chart_view_state(binding->views, PREFS->*(binding->view))));
  state_set(actions, "raw", g_variant_new_boolean(PREFS->*(binding->raw) != 0));
}

std::string hub_chart_view_get(GSimpleActionGroup *actions) {
  GAction *a = actions ? g_action_map_lookup_action(G_ACTION_MAP(actions), "view") : nullptr;
  // Without the group or the action the result is an empty string.
  if (!a) return {};
  g_autoptr(GVariant) state = g_action_get_state(a);
  // The characters belong to the variant; the returned std::string copies them before the variant
  // is released.
  return g_variant_get_string(state, nullptr);
}

GtkWidget *hub_chart_list_new(GtkTreeModel *model) {
  GtkWidget *view = gtk_tree_view_new_with_model(model);
  // A new widget starts with a floating reference that a parent would take. This one gets no
  // parent, so the reference is sunk here and the caller must release it.
  g_object_ref_sink(view);
  return view;
}

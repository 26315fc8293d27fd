#include "shell/hub-chart.h"

#include "widgets/ui-widgets.h"

HubChartFrame hub_chart_frame_new(GtkWidget *chart, const char *heading, GMenuModel *menu,
                                  GSimpleActionGroup *actions, GCallback on_range, gpointer data) {
  HubChartFrame f;
  f.box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_widget_set_margins(f.box, 0, 6, 6, 6);
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start_expand(f.box, hbox);
  ui_box_pack_start_expand(hbox, chart);

  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "inline-toolbar");
  ui_box_pack_start(f.box, bar);
  f.label = make_label_heading(heading);
  ui_box_pack_start(bar, f.label);

  GtkWidget *button = gtk_menu_button_new();
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(button), GTK_ARROW_UP);
  gtk_widget_set_halign(button, GTK_ALIGN_END);
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("emblem-system-symbolic", GTK_ICON_SIZE_MENU));
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), menu);
  gtk_widget_insert_action_group(button, "actions", G_ACTION_GROUP(actions));
  ui_box_pack_end(bar, button);

  f.range = make_daterange(nullptr, DATERANGE_NO_CUSTOM);
  gtk_widget_set_valign(f.range, GTK_ALIGN_CENTER);
  ui_box_pack_end(bar, f.range);
  g_signal_connect(f.range, "changed", on_range, data);
  return f;
}

GSimpleActionGroup *hub_chart_actions_new(const char *view, GCallback on_view, GCallback on_raw, gpointer data) {
  GSimpleActionGroup *group = g_simple_action_group_new();
  GSimpleAction *a = g_simple_action_new_stateful("view", G_VARIANT_TYPE_STRING, g_variant_new_string(view));
  g_signal_connect(a, "activate", on_view, data);
  g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(a));
  g_object_unref(a);
  a = g_simple_action_new_stateful("raw", nullptr, g_variant_new_boolean(FALSE));
  g_signal_connect(a, "activate", on_raw, data);
  g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(a));
  g_object_unref(a);
  return group;
}

void hub_chart_action_state_set(GSimpleActionGroup *actions, const char *name, GVariant *state) {
  GAction *a = actions ? g_action_map_lookup_action(G_ACTION_MAP(actions), name) : nullptr;
  if (a)
    g_simple_action_set_state(G_SIMPLE_ACTION(a), state);
  else
    g_variant_unref(g_variant_ref_sink(state));
}

std::string hub_chart_view_get(GSimpleActionGroup *actions) {
  GAction *a = actions ? g_action_map_lookup_action(G_ACTION_MAP(actions), "view") : nullptr;
  if (!a) return {};
  g_autoptr(GVariant) state = g_action_get_state(a);
  return g_variant_get_string(state, nullptr);
}

bool hub_chart_raw_get(GSimpleActionGroup *actions) {
  GAction *a = actions ? g_action_map_lookup_action(G_ACTION_MAP(actions), "raw") : nullptr;
  if (!a) return false;
  g_autoptr(GVariant) state = g_action_get_state(a);
  return g_variant_get_boolean(state);
}

bool hub_chart_raw_toggle(GSimpleAction *action) {
  g_autoptr(GVariant) old = g_action_get_state(G_ACTION(action));
  const bool value = !g_variant_get_boolean(old);
  g_simple_action_set_state(action, g_variant_new_boolean(value));
  return value;
}

void hub_chart_range_select(GtkWidget *combo, int code, gpointer data) {
  g_signal_handlers_block_matched(combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
  ui_combo_set_active_id(combo, code);
  g_signal_handlers_unblock_matched(combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
}

GtkWidget *hub_chart_list_new(GtkTreeModel *model) {
  GtkWidget *view = gtk_tree_view_new_with_model(model);
  g_object_ref_sink(view);
  return view;
}

int hub_chart_view_code(std::span<const HubChartView> views, const char *state) {
  for (const HubChartView &v : views)
    if (g_strcmp0(v.state, state) == 0) return v.code;
  return 0;
}

const char *hub_chart_view_state(std::span<const HubChartView> views, int code) {
  for (const HubChartView &v : views)
    if (v.code == code) return v.state;
  return views.empty() ? "" : views.front().state;
}

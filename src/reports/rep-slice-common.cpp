#include "reports/rep-slice-common.h"

#include <glib/gi18n.h>

#include "core/key-labels.h"
#include "reports/rep-timeslice.h"
#include "widgets/ui-widgets.h"

GtkWidget *RepToolbarBuilder::radio(const char *icon, const char *label, const char *tip) {
  GtkToolItem *item = gtk_radio_tool_button_new(group_);
  group_ = gtk_radio_tool_button_get_group(GTK_RADIO_TOOL_BUTTON(item));
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::toggle(const char *icon, const char *label, const char *tip, bool active) {
  GtkToolItem *item = gtk_toggle_tool_button_new();
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(item), active);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::button(const char *icon, const char *label, const char *tip) {
  return make_toolbar_button(bar_, icon, label, tip);
}

void RepToolbarBuilder::separator() { gtk_toolbar_insert(GTK_TOOLBAR(bar_), gtk_separator_tool_item_new(), -1); }

GtkWidget *RepToolbarBuilder::menu(int kind, const char *tip) {
  GtkToolItem *item = gtk_tool_item_new();
  gtk_container_add(GTK_CONTAINER(item), make_menubutton_copy_export(kind, tip));
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

RepSelectLinks rep_select_links_new(GCallback on_link, gpointer data) {
  RepSelectLinks out;
  out.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *caption = make_label_left(_("Select:"));
  ui_label_set_attributes(caption, {{PANGO_ATTR_SCALE, 0.8333}});
  ui_box_pack_start(out.box, caption);
  auto add = [&](const char *target, const char *text) {
    GtkWidget *link = make_label_link(target, text);
    g_signal_connect(link, "activate-link", on_link, data);
    ui_box_pack_start(out.box, link);
    return link;
  };
  out.all = add("all", _("All"));
  out.non = add("non", _("None"));
  out.inv = add("inv", _("Invert"));
  return out;
}

GtkWidget *rep_check_list_scrolled(GtkWidget *view) {
  GtkWidget *sw = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  ui_scrolled_set_child(sw, view);
  gtk_widget_set_vexpand(sw, TRUE);
  return sw;
}

const char *rep_interval_label(uint32_t interval) {
  const char *label = ui_keylabel_get_label(labels_interval, static_cast<int32_t>(interval));
  return label ? label : "";
}

RepTimesliceFill::RepTimesliceFill(GtkWidget *view, uint32_t interval) : view_(view), interval_(interval) {
  store_ = GTK_LIST_STORE(g_object_ref(gtk_tree_view_get_model(GTK_TREE_VIEW(view))));
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
  gtk_list_store_clear(store_);
}

RepTimesliceFill::~RepTimesliceFill() {
  GtkTreeView *tv = GTK_TREE_VIEW(view_);
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(tv, 0), rep_interval_label(interval_));
  gtk_tree_view_set_model(tv, GTK_TREE_MODEL(store_));
  g_object_unref(store_);
  gtk_tree_view_columns_autosize(tv);
}

void RepTimesliceFill::append(int key, const char *label, double expense, double income, double total, int flags) {
  gtk_list_store_insert_with_values(store_, nullptr, -1, LST_TIMESLICE_POS, count_, LST_TIMESLICE_KEY, key,
                                    LST_TIMESLICE_LABEL, label, LST_TIMESLICE_EXPENSE, expense, LST_TIMESLICE_INCOME,
                                    income, LST_TIMESLICE_TOTAL, total, LST_TIMESLICE_FLAGS, flags, -1);
  count_++;
}

void rep_timeslice_clear(GtkWidget *view) {
  gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))));
}

int rep_timeslice_selected_key(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return -1;
  int key = -1;
  gtk_tree_model_get(model, &iter, LST_TIMESLICE_KEY, &key, -1);
  return key;
}

GtkTreePath *rep_selected_path(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return nullptr;
  return gtk_tree_model_get_path(model, &iter);
}

void rep_select_path(GtkWidget *view, GtkTreePath *path) {
  if (path) gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
}

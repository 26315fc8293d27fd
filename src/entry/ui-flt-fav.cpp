// The saved-filter widget: a combo box over the wallet's saved-filter store
// and a menu to save the working filter into the selected saved filter, to
// save a copy under a new name, to rename and to delete.
#include <glib/gi18n.h>

#include <memory>
#include <optional>
#include <string>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "entry/entry-services.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Ties one working filter to a combo box whose rows carry the key and name of saved filters.
// Builds the row model and the widget, keeps the widget's state in a record on its outer box, and
// lets the public functions find that record again from the box or a widget inside it. The menu
// handlers act on the filter behind the selected row, while the greying of the menu follows the
// working filter. Key 0 stands for "(default)" throughout, so a real saved filter needs a key
// above 0.
enum : int { FAV_COL_KEY = 0, FAV_COL_NAME = 1 };

// Attached to the outer box and passed as data to the action handlers. It holds its own reference
// on actions, dropped when the box is destroyed.
struct FilterFavWidget {
  Filter *filter = nullptr;  // the window's working filter (borrowed)
  GSimpleActionGroup *actions = nullptr;
  GtkWindow *parent = nullptr;
  GtkWidget *box = nullptr;
  GtkWidget *combo = nullptr;
  GtkWidget *menubutton = nullptr;
};

// Sorts by name, but keeps the row with key 0 first, which the calls that select row 0 rely on.
gint ui_flt_fav_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  int ka = 0, kb = 0;
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, FAV_COL_KEY, &ka, FAV_COL_NAME, &na, -1);
  gtk_tree_model_get(model, b, FAV_COL_KEY, &kb, FAV_COL_NAME, &nb, -1);
  // With ka = 0 and kb = 5 this gives 0 - 1 = -1, so the default row leads; two zero keys compare
  // as equal.
  if (ka == 0 || kb == 0) return (ka != 0) - (kb != 0);
  return jv_string_utf8_compare(na, nb);
}

// The record of the widget holding the given widget.
FilterFavWidget *fav_get(GtkWidget *widget) {
  // The walk starts at the widget itself, so the box and its descendants all lead to the same
  // record. A null widget skips the loop and gives null.
  for (GtkWidget *w = widget; w; w = gtk_widget_get_parent(w))
    if (auto *rec = record_get<FilterFavWidget>(w)) return rec;
  return nullptr;
}

// Linear search by key. The iter is usable only when this returns true; a null or empty model
// gives false. Key 0 finds the "(default)" row.
bool ui_flt_fav_find_iter(GtkTreeModel *model, uint32_t key, GtkTreeIter *iter) {
  for (gboolean ok = model && gtk_tree_model_get_iter_first(model, iter); ok;
       ok = gtk_tree_model_iter_next(model, iter)) {
    int k = 0;
    gtk_tree_model_get(model, iter, FAV_COL_KEY, &k, -1);
    if (static_cast<uint32_t>(k) == key) return true;
  }
  return false;
}

// The key of the combo's active row; 0 for none or "(default)".
uint32_t active_key(const FilterFavWidget *rec) {
  GtkTreeIter iter;
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(rec->combo), &iter)) return 0;
  int key = 0;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(rec->combo)), &iter, FAV_COL_KEY, &key, -1);
  return key > 0 ? static_cast<uint32_t>(key) : 0;
}

// Leaves the selection as it was when no row has the key.
void ui_flt_fav_set_active_key(FilterFavWidget *rec, uint32_t key) {
  GtkTreeIter iter;
  if (ui_flt_fav_find_iter(gtk_combo_box_get_model(GTK_COMBO_BOX(rec->combo)), key, &iter))
    gtk_combo_box_set_active_iter(GTK_COMBO_BOX(rec->combo), &iter);
}

void action_enable(FilterFavWidget *rec, const char *name, bool enabled) {
  GAction *action = g_action_map_lookup_action(G_ACTION_MAP(rec->actions), name);
  if (action) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

// ---------------------------------------------------------------- actions

void ui_flt_fav_action_save(GSimpleAction *, GVariant *, gpointer data) {
  // Overwrites the selected saved filter in place with the contents of the working filter.
  auto *rec = static_cast<FilterFavWidget *>(data);
  Filter *saved = ui_flt_fav_get_active(rec->box);
  if (!saved) return;
  // Must come before ui_flt_fav_update, which disables "save" once the count is 0.
  rec->filter->nb_changes = 0;
  // The saved filter keeps its key and its name, renamed since the working
  // filter was loaded or not.
  const uint32_t key = saved->key;
  std::string name = saved->name;
  filter_copy(rec->filter, saved);
  saved->key = key;
  saved->name = std::move(name);
  ui_flt_fav_update(rec->box);
  GLOBALS->changes_count++;
}

void ui_flt_fav_action_new(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<FilterFavWidget *>(data);
  g_autofree gchar *proposal =
      g_strdup_printf(_("New filter %d"), static_cast<int>(filter_saved_get_max_key()));
  const std::optional<std::string> name = ui_dialog_input_text(_("Filter name"), proposal, rec->parent);
  // Stops before anything is created, so the store and the change count stay untouched.
  if (!name || name->empty()) return;
  const Filter *source = ui_flt_fav_get_active(rec->box);
  if (!source) source = rec->filter;
  std::unique_ptr<Filter> flt = filter_new();
  filter_copy(source, flt.get());
  flt->name = *name;
  flt->nb_changes = 0;
  if (!filter_saved_append(flt)) return;  // a saved filter bears the name; flt is released here
  // Read again after the append, as the key used to select the new row; the value read for the
  // proposal predates it.
  const uint32_t key = filter_saved_get_max_key();
  GLOBALS->changes_count++;
  ui_flt_fav_set_active_key(rec, key);
}

void ui_flt_fav_action_rename(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<FilterFavWidget *>(data);
  const uint32_t key = active_key(rec);
  Filter *saved = key ? filter_saved_get(key) : nullptr;
  if (!saved) return;
  const std::optional<std::string> name = ui_dialog_input_text(_("Filter rename"), saved->name.c_str(), rec->parent);
  // An unchanged name also ends here, so it doesn't count as a change.
  if (!name || name->empty() || *name == saved->name) return;
  saved->name = *name;
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(rec->combo));
  GtkTreeIter iter;
  // The row holds its own copy of the name, so it is set apart from the filter. The check also
  // fails on a null model, in which case only the filter is renamed. Setting the name lets the
  // sorted store move the row.
  if (GTK_IS_LIST_STORE(model) && ui_flt_fav_find_iter(model, key, &iter))
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, FAV_COL_NAME, saved->name.c_str(), -1);
  GLOBALS->changes_count++;
}

void ui_flt_fav_action_delete(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<FilterFavWidget *>(data);
  const Filter *saved = ui_flt_fav_get_active(rec->box);
  if (!saved) return;
  // Copied out first, because saved must not be used once filter_saved_remove has run.
  const uint32_t key = saved->key;
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(rec->combo));
  GtkTreeIter iter;
  if (GTK_IS_LIST_STORE(model) && ui_flt_fav_find_iter(model, key, &iter))
    gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
  filter_saved_remove(key);
  // Removing the active row leaves the combo with no selection, so it goes back to the first row,
  // "(default)".
  gtk_combo_box_set_active(GTK_COMBO_BOX(rec->combo), 0);
  GLOBALS->changes_count++;
}

// These names must match the part after the dot in the menu items, and the names passed to
// action_enable.
const GActionEntry fav_actions[] = {
    {"save", ui_flt_fav_action_save, nullptr, nullptr, nullptr, {}},
    {"new", ui_flt_fav_action_new, nullptr, nullptr, nullptr, {}},
    {"rename", ui_flt_fav_action_rename, nullptr, nullptr, nullptr, {}},
    {"delete", ui_flt_fav_action_delete, nullptr, nullptr, nullptr, {}},
};

void ui_flt_fav_cb_destroy(GtkWidget *, gpointer data) {
  g_clear_object(&static_cast<FilterFavWidget *>(data)->actions);
}

}  // namespace

// Returns a new store holding only the "(default)" row; the caller owns the reference.
GtkListStore *ui_flt_fav_model_new() {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_INT, G_TYPE_STRING);
  gtk_list_store_insert_with_values(store, nullptr, -1, FAV_COL_KEY, 0, FAV_COL_NAME, _("(default)"), -1);
  // The comparison function has to be set before the default sort column is chosen, since GTK
  // refuses that column without one.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), ui_flt_fav_compare_func, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  return store;
}

GtkWidget *ui_flt_fav_new(GtkWindow *window, Filter *filter) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  auto *rec = record_attach(box, std::make_unique<FilterFavWidget>());
  rec->filter = filter;
  rec->parent = window;
  rec->box = box;
  g_signal_connect(rec->box, "destroy", G_CALLBACK(ui_flt_fav_cb_destroy), rec);

  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(rec->box, hbox);

  // Without a model the combo stays empty and active_key gives 0, so save, rename and delete
  // return early.
  GtkTreeModel *model = GLOBALS && GTK_IS_TREE_MODEL(GLOBALS->filter_model) ? GTK_TREE_MODEL(GLOBALS->filter_model)
                                                                            : nullptr;
  rec->combo = model ? gtk_combo_box_new_with_model(model) : gtk_combo_box_new();
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(rec->combo), cell, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(rec->combo), cell, "text", FAV_COL_NAME, nullptr);
  if (model) gtk_combo_box_set_active(GTK_COMBO_BOX(rec->combo), 0);
  ui_box_pack_start_expand(hbox, rec->combo);

  rec->menubutton = gtk_menu_button_new();
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(rec->menubutton), GTK_ARROW_DOWN);
  gtk_widget_set_halign(rec->menubutton, GTK_ALIGN_END);
  gtk_button_set_image(GTK_BUTTON(rec->menubutton), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  ui_widget_set_tooltip_name(rec->menubutton, _("Save, rename or delete the filter"));
  g_autoptr(GMenu) menu = g_menu_new();
  g_autoptr(GMenu) section = g_menu_new();
  g_menu_append(section, _("_Save"), "favfltactions.save");
  g_menu_append(section, _("_Save as..."), "favfltactions.new");
  g_menu_append(section, _("_Rename..."), "favfltactions.rename");
  g_menu_append(section, _("_Delete..."), "favfltactions.delete");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(rec->menubutton), G_MENU_MODEL(menu));
  ui_box_pack_start(hbox, rec->menubutton);

  rec->actions = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(rec->actions), fav_actions, G_N_ELEMENTS(fav_actions), rec);
  // The group name must equal the prefix in the menu items, or they won't find their actions. The
  // button takes its own reference on the group.
  gtk_widget_insert_action_group(rec->menubutton, "favfltactions", G_ACTION_GROUP(rec->actions));

  // Comes last because it needs both the combo and the action group.
  ui_flt_fav_update(rec->box);
  return rec->box;
}

// Accepts only a GtkBox, so passing the combo itself gives null.
GtkWidget *ui_flt_fav_get_combobox(GtkWidget *widget) {
  if (!widget || !GTK_IS_BOX(widget)) return nullptr;
  FilterFavWidget *rec = fav_get(widget);
  return rec ? rec->combo : nullptr;
}

// Null when nothing or "(default)" is selected. Otherwise the pointer is the one the save handler
// writes through, so edits reach the saved filter.
Filter *ui_flt_fav_get_active(GtkWidget *widget) {
  FilterFavWidget *rec = fav_get(widget);
  if (!rec) return nullptr;
  const uint32_t key = active_key(rec);
  return key ? filter_saved_get(key) : nullptr;
}

// Call this after the working filter changes. With key 3 and nb_changes 2 all three actions are
// enabled; after a save the count is 0 and only "save" is greyed. The handlers still check the
// selection themselves, as it isn't looked at here.
void ui_flt_fav_update(GtkWidget *widget) {
  FilterFavWidget *rec = fav_get(widget);
  if (!rec) return;
  const Filter *f = rec->filter;
  gtk_widget_set_tooltip_text(rec->combo, f && !f->name.empty() ? f->name.c_str() : nullptr);
  const bool saved = f && f->key != 0;
  action_enable(rec, "save", saved && f->nb_changes > 0);
  action_enable(rec, "rename", saved);
  action_enable(rec, "delete", saved);
}

void ui_flt_fav_save(GtkWidget *widget) {
  FilterFavWidget *rec = fav_get(widget);
  if (!rec) return;
  // Activating a disabled action does nothing, so the enabled state is refreshed first; with no
  // pending changes the save is then skipped.
  ui_flt_fav_update(widget);
  g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "save", nullptr);
}

/*
 * Provides two widgets for currencies: a combo box of names and a list view with symbol, rate and
 * date. The combo copies each name and key into its store, so it must be populated again to show a
 * renamed currency. The list view stores only a pointer to each currency, and its cell functions
 * read the values when a row is drawn, so the currencies must outlive their rows. GLOBALS->curr
 * decides which row is drawn and sorted as the base currency.
 */
#include "manage/ui-currency.h"

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-widgets.h"

namespace {

// ---------------------------------------------------------------- combo box

gint combo_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  // Names are compared by the rules of the user's locale. A missing name sorts first: with na null
  // and nb set the result is 0 - 1 = -1, and two missing names are equal.
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, LST_CURRENCY_NAME, &na, -1);
  gtk_tree_model_get(model, b, LST_CURRENCY_NAME, &nb, -1);
  if (!na || !nb) return (na ? 1 : 0) - (nb ? 1 : 0);
  return g_utf8_collate(na, nb);
}

void combo_name_cell_data(GtkCellLayout *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                          gpointer) {
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, iter, LST_CURRENCY_NAME, &name, -1);
  // Populating stores a null name for a currency whose name is empty, and it appears here as
  // "(none)".
  g_object_set(cell, "text", name ? name : _("(none)"), nullptr);
}

// ---------------------------------------------------------------- list view

const Currency *row_currency(GtkTreeModel *model, GtkTreeIter *iter) {
  // The pointer is borrowed: the store neither copies nor frees the currency. It can be null for a
  // row without data, so the callers test it.
  gpointer cur = nullptr;
  gtk_tree_model_get(model, iter, LST_CUR_DATAS, &cur, -1);
  return static_cast<const Currency *>(cur);
}

// False for a null currency or when no globals exist, so the cell functions can call it without
// tests of their own.
bool is_base(const Currency *cur) { return cur && GLOBALS && cur->key == GLOBALS->curr; }

int weight_of(const Currency *cur) { return is_base(cur) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL; }

void name_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const Currency *cur = row_currency(model, iter);
  if (!cur) {
    // One renderer draws every row and keeps its last properties, so the text has to be cleared or
    // the previous row's would show.
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  // The base currency gets a second, smaller line, as in "EUR - Euro" above "(Base currency)". The
  // escaping printf keeps a name containing & or < from being read as markup.
  g_autofree gchar *markup =
      is_base(cur) ? g_markup_printf_escaped("%s - %s<span size=\"small\">\n(%s)</span>", cur->iso.c_str(),
                                             cur->name.c_str(), _("Base currency"))
                   : g_markup_printf_escaped("%s - %s", cur->iso.c_str(), cur->name.c_str());
  g_object_set(cell, "markup", markup, "weight", weight_of(cur), nullptr);
}

void symbol_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                      gpointer) {
  const Currency *cur = row_currency(model, iter);
  g_object_set(cell, "text", cur ? cur->symb.c_str() : "", "weight", weight_of(cur), nullptr);
}

void rate_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const Currency *cur = row_currency(model, iter);
  char buf[64] = "";
  // The base currency is what the other rates refer to, so a dash stands in place of its own rate.
  if (!cur || is_base(cur))
    g_strlcpy(buf, "-", sizeof buf);
  else
    jv_rate_format(buf, sizeof buf, cur->rate);
  g_object_set(cell, "text", buf, nullptr);
}

void date_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const Currency *cur = row_currency(model, iter);
  // The dash stays when the date is 0 or not a valid Julian day.
  char buf[256] = "-";
  if (cur && cur->mdate != 0 && g_date_valid_julian(cur->mdate)) {
    GDate date;
    // GDate lives on the stack here and has to be initialised before it is set.
    g_date_clear(&date, 1);
    g_date_set_julian(&date, cur->mdate);
    // A return of 0 means that nothing usable was written, for instance because the text did not
    // fit, so the buffer is emptied rather than shown.
    if (g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
  }
  g_object_set(cell, "text", buf, "weight", weight_of(cur), nullptr);
}

// The path comes from the view but is looked up in the store. This works because the view shows
// the store directly; a filter or sort model in between would need a conversion.
void cb_toggled(GtkCellRendererToggle *, gchar *path, gpointer data) {
  GtkTreeModel *model = GTK_TREE_MODEL(data);
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_from_string(model, &iter, path)) return;
  gboolean on = FALSE;
  gtk_tree_model_get(model, &iter, LST_CUR_TOGGLE, &on, -1);
  gtk_list_store_set(GTK_LIST_STORE(model), &iter, LST_CUR_TOGGLE, !on, -1);
}

GtkTreeViewColumn *text_column(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, float xalign) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", xalign, nullptr);
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  // No attribute is bound to a model column, so the text comes entirely from func. The column gets
  // no sort id either, so its header does not sort.
  gtk_tree_view_column_set_cell_data_func(column, cell, func, nullptr, nullptr);
  gtk_tree_view_column_set_alignment(column, xalign);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

// Null when the widget is not a tree view or its model is not a list store, which lets callers
// check both at once.
GtkListStore *view_store(GtkWidget *view) {
  GtkTreeModel *model = GTK_IS_TREE_VIEW(view) ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
  return GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- combo box

GtkWidget *ui_cur_combobox_new(GtkWidget *label) {
  // The key is stored as an int beside the name, so populating casts the unsigned key to match.
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_INT, G_TYPE_STRING);
  // Installed as the default sort function, which is the one populating asks for through
  // GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), combo_compare_func, nullptr, nullptr);
  GtkWidget *combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
  gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(combo), cell, combo_name_cell_data, nullptr, nullptr);
  gtk_widget_set_size_request(combo, 10, -1);
  ui_label_set_mnemonic_widget(label, combo);
  return combo;
}

void ui_cur_combobox_populate_except(GtkWidget *combo, const KeyedTable<Currency> &table, int64_t except) {
  g_return_if_fail(GTK_IS_COMBO_BOX(combo));
  g_return_if_fail(GTK_IS_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo))));
  UiListRefill fill(combo);
  fill.sort_at_end(GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
  for (const auto &[key, cur] : table) {
    // Compared in 64 bits so that a negative value can mean "leave out none". In 32 unsigned bits,
    // -1 would turn into 4294967295 and could equal a key.
    if (static_cast<int64_t>(key) == except) continue;
    gtk_list_store_insert_with_values(fill.list_store(), nullptr, -1, LST_CURRENCY_NAME,
                                      cur->name.empty() ? nullptr : cur->name.c_str(), LST_CURRENCY_KEY,
                                      static_cast<int>(key), -1);
  }
}

void ui_cur_combobox_populate(GtkWidget *combo, const KeyedTable<Currency> &table) {
  // No unsigned key widened to 64 bits is negative, so -1 excludes nothing.
  ui_cur_combobox_populate_except(combo, table, -1);
}

uint32_t ui_cur_combobox_get_key(GtkWidget *combo) { return static_cast<uint32_t>(ui_combo_get_active_key(combo)); }

void ui_cur_combobox_set_active(GtkWidget *combo, uint32_t key) {
  g_return_if_fail(GTK_IS_COMBO_BOX(combo));
  // The old choice is dropped before the key is looked up, so it cannot pass for the requested
  // currency.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
  ui_combo_set_active_key(combo, static_cast<int>(key));
}

// ---------------------------------------------------------------- list view

gint ui_cur_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  const Currency *ca = row_currency(model, a);
  const Currency *cb = row_currency(model, b);
  // Orders by ISO code without regard to case, except that the base currency, like a row without
  // data, takes part with a null text instead of its code. Its place therefore comes from how
  // jv_string_casecmp ranks null, and the order depends on GLOBALS->curr as well as on the codes.
  const char *ta = (!ca || is_base(ca)) ? nullptr : ca->iso.c_str();
  const char *tb = (!cb || is_base(cb)) ? nullptr : cb->iso.c_str();
  return jv_string_casecmp(ta, tb);
}

GtkWidget *ui_cur_listview_new(bool checks) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_BOOLEAN, G_TYPE_POINTER);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view keeps the store alive from here on, so the plain pointer is still good for the calls
  // below and for the toggle handler.
  g_object_unref(store);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  if (checks) {
    GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
    GtkTreeViewColumn *column =
        gtk_tree_view_column_new_with_attributes(_("Visible"), toggle, "active", LST_CUR_TOGGLE, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    g_signal_connect(toggle, "toggled", G_CALLBACK(cb_toggled), store);
  }
  text_column(view, _("Name"), name_cell_data, 0.0f);
  text_column(view, _("Symbol"), symbol_cell_data, 0.5f);
  text_column(view, _("Exchange rate"), rate_cell_data, 1.0f);
  text_column(view, _("Last modified"), date_cell_data, 0.5f);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  // The function has to be registered before its id is made the sort column, because GTK refuses
  // an id that has no sort function.
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), LST_CUR_SORT_ISO, ui_cur_listview_compare_func, nullptr,
                                  nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_CUR_SORT_ISO, GTK_SORT_ASCENDING);
  return view;
}

void ui_cur_listview_populate(GtkWidget *view) {
  g_return_if_fail(view_store(view) != nullptr);
  UiListRefill fill(view);
  // Without globals no rows are added. Otherwise each row borrows the currency from the wallet's
  // table, which goes on owning it.
  if (GLOBALS)
    for (const auto &[key, cur] : GLOBALS->currency_table)
      gtk_list_store_insert_with_values(fill.list_store(), nullptr, -1, LST_CUR_TOGGLE, FALSE, LST_CUR_DATAS, cur.get(),
                                        -1);
}

void ui_cur_listview_add(GtkWidget *view, Currency *cur) {
  GtkListStore *store = view_store(view);
  g_return_if_fail(store != nullptr);
  // A null or nameless currency is silently left out.
  if (!cur || cur->name.empty()) return;
  gtk_list_store_insert_with_values(store, nullptr, -1, LST_CUR_TOGGLE, FALSE, LST_CUR_DATAS, cur, -1);
}

// Returns 0 both for no selection and for a row without data, so callers treat 0 as "nothing
// selected".
uint32_t ui_cur_listview_get_selected_key(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!GTK_IS_TREE_VIEW(view) ||
      !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter))
    return 0;
  const Currency *cur = row_currency(model, &iter);
  return cur ? cur->key : 0;
}

// Takes away only the row; the currency itself is left to the caller. Without a selection nothing
// happens.
void ui_cur_listview_remove_selected(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!GTK_IS_TREE_VIEW(view) ||
      !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter))
    return;
  gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

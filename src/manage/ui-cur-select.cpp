/*
 * Lets the user pick an ISO 4217 currency from a searchable list or, in one mode, type a custom
 * one. The rows pass from a list store through a filter driven by the search entry and then a sort
 * model, which is what the list shows, so selection iterators belong to the sort model. Every
 * change of the check box or the custom entries goes through cur_select_update, which also decides
 * whether OK is usable. The record lives as long as the dialog, so the result has to be read
 * before the dialog is destroyed.
 */
#include "manage/ui-cur-select.h"

#include <glib/gi18n.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// COL_LABEL is never shown; it holds the text searched by row_visible. COL_ROW points at the row
// of the ISO table, which is how a selection is turned into a result.
enum : int { COL_NAME = 0, COL_ISO, COL_LABEL, COL_ROW, NUM_COLS };

struct CurSelectDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *search = nullptr;
  GtkWidget *list = nullptr;
  GtkTreeModel *filter = nullptr;  // over the store
  GtkTreeModel *sort = nullptr;    // over the filter, shown by the list
  GtkWidget *custom = nullptr;
  GtkWidget *lb_name = nullptr, *name = nullptr;
  GtkWidget *lb_iso = nullptr, *iso = nullptr;
  GtkWidget *reason = nullptr;  // why OK is refused for the custom currency
  int mode = 0;
};

// Keeps a row when the typed text occurs anywhere in "code - name", so for a row labelled "EUR -
// Euro" both "eur" and "uro" match. Lower-casing covers ASCII only, so accented letters have to be
// typed in the same case as in the name. An empty search shows every row.
gboolean row_visible(GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  auto *rec = static_cast<CurSelectDialog *>(data);
  const char *needle = gtk_entry_get_text(GTK_ENTRY(rec->search));
  if (!needle || !*needle) return TRUE;
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, COL_LABEL, &label, -1);
  g_autofree gchar *hay = g_ascii_strdown(label ? label : "", -1);
  g_autofree gchar *low = g_ascii_strdown(needle, -1);
  return strstr(hay, low) != nullptr;
}

bool custom_on(const CurSelectDialog *rec) {
  return rec->custom && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->custom));
}

// Why the typed custom currency cannot be added; empty when it can. A code
// is empty or three capital letters that neither an ISO currency nor a
// currency of the wallet has: a second currency of a code would take the
// other's rate and keep the real one from being added.
std::string custom_refusal(const char *name, const char *iso) {
  // The tests run in order and the first failure is the one shown. The name "Eu" with the code
  // "eur" reports the name; once that is "Euros", the lower-case code is reported. An empty code
  // ends the tests early, because it cannot clash with another.
  if (strlen(name) < 3) return _("The name needs at least 3 characters.");
  if (!*iso) return {};
  const bool letters = strlen(iso) == 3 && g_ascii_isupper(iso[0]) && g_ascii_isupper(iso[1]) && g_ascii_isupper(iso[2]);
  if (!letters) return _("The code must be three capital letters A to Z, or empty.");
  if (currency_iso_row_get(iso))
    return take_string(g_strdup_printf(_("%s is the code of an ISO currency: choose it in the list."), iso));
  if (currency_get_by_iso(iso))
    return take_string(g_strdup_printf(_("The wallet already has a currency coded %s."), iso));
  return {};
}

// Sensitivity and visibility of every control from the custom check box
// and the typed custom currency.
void cur_select_update(CurSelectDialog *rec) {
  // With the custom currency on, the list and search are greyed out and the entries appear; with
  // it off, the reverse.
  const bool on = custom_on(rec);
  ui_widget_set_visible(rec->custom, rec->mode == CUR_SELECT_ADD_CUSTOM);
  gtk_widget_set_sensitive(rec->search, !on);
  gtk_widget_set_sensitive(rec->list, !on);
  for (GtkWidget *w : {rec->lb_name, rec->name, rec->lb_iso, rec->iso}) ui_widget_set_visible(w, on);
  std::string refusal;
  // The entries are judged only while the custom currency is on. Otherwise the refusal stays empty
  // and OK stays usable, even with no row selected, so callers must expect a result without a
  // currency.
  if (on) refusal = custom_refusal(gtk_entry_get_text(GTK_ENTRY(rec->name)), gtk_entry_get_text(GTK_ENTRY(rec->iso)));
  gtk_dialog_set_response_sensitive(GTK_DIALOG(rec->dialog), GTK_RESPONSE_ACCEPT, refusal.empty());
  gtk_label_set_text(GTK_LABEL(rec->reason), refusal.c_str());
  ui_widget_set_visible(rec->reason, !refusal.empty());
}

void custom_toggled(GtkToggleButton *, gpointer data) {
  auto *rec = static_cast<CurSelectDialog *>(data);
  const bool on = custom_on(rec);
  // The list is about to be greyed out, so its selection is dropped rather than left looking like
  // the choice. Turning the box off again does not bring it back.
  if (on) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->list)));
  cur_select_update(rec);
  // Has to follow the update, since the name entry is hidden until then and a hidden widget cannot
  // take the focus.
  if (on) gtk_widget_grab_focus(rec->name);
}

void entry_changed(GtkEditable *, gpointer data) { cur_select_update(static_cast<CurSelectDialog *>(data)); }

GtkTreeViewColumn *text_column(GtkWidget *list, const char *title, int column) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  GtkTreeViewColumn *col = gtk_tree_view_column_new_with_attributes(title, cell, "text", column, nullptr);
  // The model column doubles as the sort id, so a click on the header sorts the rows by the text
  // of that column.
  gtk_tree_view_column_set_sort_column_id(col, column);
  gtk_tree_view_column_set_resizable(col, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(list), col);
  return col;
}

}  // namespace

GtkWidget *ui_cur_select_dialog_new(GtkWindow *parent, int mode) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      mode == CUR_SELECT_BASE ? _("Select base currency") : _("Select currency"), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Cancel"),
      GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The dialog owns the record, so the plain pointer handed to the filter and the signal handlers
  // stays valid while they can run.
  auto *rec = record_attach(dialog, std::make_unique<CurSelectDialog>());
  rec->mode = mode;
  rec->dialog = dialog;

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *grid = ui_dialog_form_grid(dialog, 6);
  gtk_widget_set_vexpand(grid, TRUE);

  rec->search = make_search_entry();
  gtk_widget_set_hexpand(rec->search, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->search, 0, 0, 4, 1);

  GtkListStore *store = gtk_list_store_new(NUM_COLS, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_POINTER);
  // Each row keeps the address of its table entry, not a copy. That is why the chosen currency can
  // still be used after the dialog and its store are gone.
  for (size_t i = 0; i < iso4217_count; ++i) {
    const IsoCurrency *row = &iso4217_table[i];
    g_autofree gchar *label = g_strdup_printf("%s - %s", row->iso, row->name);
    gtk_list_store_insert_with_values(store, nullptr, -1, COL_NAME, row->name, COL_ISO, row->iso, COL_LABEL, label,
                                      COL_ROW, row, -1);
  }
  rec->filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(store), nullptr);
  // The filter now holds its own reference to the store, so the creator's is given up. The sort
  // model and the list take over in the same way below, and destroying the list frees the whole
  // chain.
  g_object_unref(store);
  // row_visible reads rec->search, so the entry must exist before this point.
  gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(rec->filter), row_visible, rec, nullptr);
  rec->sort = gtk_tree_model_sort_new_with_model(rec->filter);
  g_object_unref(rec->filter);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(rec->sort), COL_NAME, GTK_SORT_ASCENDING);

  rec->list = gtk_tree_view_new_with_model(rec->sort);
  g_object_unref(rec->sort);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(rec->list), FALSE);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(rec->list), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_column_set_expand(text_column(rec->list, _("Name"), COL_NAME), TRUE);
  text_column(rec->list, _("ISO Code"), COL_ISO);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, rec->list);
  gtk_grid_attach(GTK_GRID(grid), scrolled, 0, 1, 4, 1);

  // Built in every mode so that the other functions can rely on it; cur_select_update hides it
  // where custom currencies are not offered.
  rec->custom = gtk_check_button_new_with_mnemonic(_("_Add a custom currency"));
  gtk_grid_attach(GTK_GRID(grid), rec->custom, 0, 2, 4, 1);
  rec->lb_name = make_label_right(_("_Name:"));
  gtk_grid_attach(GTK_GRID(grid), rec->lb_name, 0, 3, 1, 1);
  rec->name = make_entry(rec->lb_name);
  gtk_widget_set_hexpand(rec->name, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->name, 1, 3, 1, 1);
  rec->lb_iso = make_label_right(_("_ISO:"));
  gtk_grid_attach(GTK_GRID(grid), rec->lb_iso, 2, 3, 1, 1);
  // The limit of three matches the only length that custom_refusal accepts for a code that is not
  // empty.
  rec->iso = make_entry_maxlen(rec->lb_iso, 3);
  gtk_entry_set_width_chars(GTK_ENTRY(rec->iso), 4);
  gtk_grid_attach(GTK_GRID(grid), rec->iso, 3, 3, 1, 1);
  rec->reason = make_label_dim(nullptr);
  gtk_label_set_xalign(GTK_LABEL(rec->reason), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(rec->reason), TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->reason, 0, 4, 4, 1);

  // The swapped connection passes the filter as the first argument, so GTK's refilter function
  // serves as the handler without a wrapper.
  g_signal_connect_swapped(rec->search, "search-changed", G_CALLBACK(gtk_tree_model_filter_refilter), rec->filter);
  // Activating a row, as with a double click, answers the dialog like OK.
  g_signal_connect(rec->list, "row-activated",
                   G_CALLBACK(+[](GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                   }),
                   dialog);
  g_signal_connect(rec->custom, "toggled", G_CALLBACK(custom_toggled), rec);
  g_signal_connect(rec->name, "changed", G_CALLBACK(entry_changed), rec);
  g_signal_connect(rec->iso, "changed", G_CALLBACK(entry_changed), rec);

  gtk_window_resize(GTK_WINDOW(dialog), 247, 400);
  gtk_widget_show_all(content);
  // Must come after gtk_widget_show_all, which would otherwise bring the hidden custom fields and
  // reason label back into view.
  cur_select_update(rec);
  gtk_widget_grab_focus(rec->search);
  return dialog;
}

GtkWidget *ui_cur_select_dialog_get_search(GtkWidget *dialog) {
  CurSelectDialog *rec = record_get<CurSelectDialog>(dialog);
  return rec ? rec->search : nullptr;
}

GtkWidget *ui_cur_select_dialog_get_list(GtkWidget *dialog) {
  CurSelectDialog *rec = record_get<CurSelectDialog>(dialog);
  return rec ? rec->list : nullptr;
}

GtkWidget *ui_cur_select_dialog_get_custom(GtkWidget *dialog) {
  CurSelectDialog *rec = record_get<CurSelectDialog>(dialog);
  // The check box exists in the other modes too but is hidden there, so it is reported as absent.
  return rec && rec->mode == CUR_SELECT_ADD_CUSTOM ? rec->custom : nullptr;
}

bool ui_cur_select_dialog_select_iso(GtkWidget *dialog, const char *iso) {
  CurSelectDialog *rec = record_get<CurSelectDialog>(dialog);
  g_return_val_if_fail(rec != nullptr && iso != nullptr, false);
  GtkTreeIter iter;
  // Walks the sort model the list displays, so the iterator fits the list's selection without
  // conversion. Rows filtered out by the search are not found, and the code must match in case.
  for (gboolean ok = gtk_tree_model_get_iter_first(rec->sort, &iter); ok;
       ok = gtk_tree_model_iter_next(rec->sort, &iter)) {
    gpointer row = nullptr;
    gtk_tree_model_get(rec->sort, &iter, COL_ROW, &row, -1);
    if (row && g_strcmp0(static_cast<const IsoCurrency *>(row)->iso, iso) == 0) {
      gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->list)), &iter);
      return true;
    }
  }
  return false;
}

void ui_cur_select_dialog_get(GtkWidget *dialog, CurSelectResult *result) {
  CurSelectDialog *rec = record_get<CurSelectDialog>(dialog);
  g_return_if_fail(rec != nullptr && result != nullptr);
  *result = CurSelectResult{};
  // The custom fields win over the list, and curfmt then stays null, which is how callers tell the
  // two kinds apart. With the box off and no row selected, the cleared result is returned as it
  // is.
  if (custom_on(rec)) {
    result->name = gtk_entry_get_text(GTK_ENTRY(rec->name));
    result->iso = gtk_entry_get_text(GTK_ENTRY(rec->iso));
    return;
  }
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->list)), &model, &iter)) {
    gpointer row = nullptr;
    gtk_tree_model_get(model, &iter, COL_ROW, &row, -1);
    result->curfmt = static_cast<const IsoCurrency *>(row);
  }
}

// The result is cleared up front, so a cancelled dialog leaves no earlier choice in it. It is
// filled only on accept and may be null when just the response matters.
int ui_cur_select_dialog(GtkWindow *parent, int mode, CurSelectResult *result) {
  if (result) *result = CurSelectResult{};
  GtkWidget *dialog = ui_cur_select_dialog_new(parent, mode);
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  if (response == GTK_RESPONSE_ACCEPT && result) ui_cur_select_dialog_get(dialog, result);
  ui_widget_destroy(dialog);
  return response;
}

#include "manage/ui-cur-select.h"

#include <glib/gi18n.h>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

enum : int { COL_ROW = 0, COL_LABEL, NUM_COLS };

struct CurSelectDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *search = nullptr;
  GtkWidget *list = nullptr;
  GtkTreeModel *filter = nullptr;  // over the store, owned by the list
  GtkWidget *custom = nullptr;
  GtkWidget *name = nullptr;
  GtkWidget *iso = nullptr;
  int mode = 0;
};

CurSelectDialog *record_of(GtkWidget *dialog) {
  return dialog ? static_cast<CurSelectDialog *>(g_object_get_data(G_OBJECT(dialog), "inst_data")) : nullptr;
}

void record_free(gpointer p) { delete static_cast<CurSelectDialog *>(p); }

gboolean row_visible(GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  auto *rec = static_cast<CurSelectDialog *>(data);
  const char *needle = gtk_entry_get_text(GTK_ENTRY(rec->search));
  if (!needle || !*needle) return TRUE;
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, COL_LABEL, &label, -1);
  return jv_string_contains(label, needle, false);
}

void cell_iso(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  gpointer row = nullptr;
  gtk_tree_model_get(model, iter, COL_ROW, &row, -1);
  g_object_set(cell, "text", row ? static_cast<const IsoCurrency *>(row)->iso : nullptr, nullptr);
}

void custom_toggled(GtkToggleButton *button, gpointer data) {
  auto *rec = static_cast<CurSelectDialog *>(data);
  const bool on = gtk_toggle_button_get_active(button);
  gtk_widget_set_sensitive(rec->name, on);
  gtk_widget_set_sensitive(rec->iso, on);
  gtk_widget_set_sensitive(rec->list, !on);
}

}  // namespace

GtkWidget *ui_cur_select_dialog_new(GtkWindow *parent, int mode) {
  auto *rec = new CurSelectDialog;
  rec->mode = mode;
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      mode == CUR_SELECT_BASE ? _("Select base currency") : _("Select currency"), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Cancel"),
      GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  rec->dialog = dialog;
  g_object_set_data_full(G_OBJECT(dialog), "inst_data", rec, record_free);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 247, 400);

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(box, 12);
  ui_box_pack_start_expand(content, box);

  rec->search = make_search_entry();
  ui_box_pack_start(box, rec->search);

  GtkListStore *store = gtk_list_store_new(NUM_COLS, G_TYPE_POINTER, G_TYPE_STRING);
  for (size_t i = 0; i < iso4217_count; ++i) {
    const IsoCurrency *row = &iso4217_table[i];
    std::string label = take_string(g_strdup_printf("%s - %s", row->iso, row->name));
    gtk_list_store_insert_with_values(store, nullptr, -1, COL_ROW, row, COL_LABEL, label.c_str(), -1);
  }
  rec->filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(store), nullptr);
  g_object_unref(store);
  gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(rec->filter), row_visible, rec, nullptr);

  rec->list = gtk_tree_view_new_with_model(rec->filter);
  g_object_unref(rec->filter);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(rec->list), FALSE);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(_("Name"), cell, "text", COL_LABEL, nullptr);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(rec->list), column);
  cell = gtk_cell_renderer_text_new();
  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("ISO Code"));
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_iso, nullptr, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(rec->list), column);

  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  ui_scrolled_set_child(scrolled, rec->list);
  ui_box_pack_start_expand(box, scrolled);

  if (mode == CUR_SELECT_ADD_CUSTOM) {
    rec->custom = gtk_check_button_new_with_mnemonic(_("_Add a custom currency"));
    ui_box_pack_start(box, rec->custom);
    GtkWidget *grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    ui_widget_set_margins(grid, 0, 0, 0, 12);
    ui_box_pack_start(box, grid);
    GtkWidget *label = make_label_right(_("_Name:"));
    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
    rec->name = make_entry(label);
    gtk_widget_set_hexpand(rec->name, TRUE);
    gtk_grid_attach(GTK_GRID(grid), rec->name, 1, 0, 1, 1);
    label = make_label_right(_("_ISO:"));
    gtk_grid_attach(GTK_GRID(grid), label, 0, 1, 1, 1);
    rec->iso = make_entry_maxlen(label, 3);
    gtk_widget_set_halign(rec->iso, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), rec->iso, 1, 1, 1, 1);
    g_signal_connect(rec->custom, "toggled", G_CALLBACK(custom_toggled), rec);
    custom_toggled(GTK_TOGGLE_BUTTON(rec->custom), rec);
  }

  g_signal_connect_swapped(rec->search, "search-changed", G_CALLBACK(gtk_tree_model_filter_refilter), rec->filter);
  g_signal_connect(rec->list, "row-activated",
                   G_CALLBACK(+[](GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer d) {
                     gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
                   }),
                   dialog);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(rec->search);
  return dialog;
}

GtkWidget *ui_cur_select_dialog_get_search(GtkWidget *dialog) {
  CurSelectDialog *rec = record_of(dialog);
  return rec ? rec->search : nullptr;
}

GtkWidget *ui_cur_select_dialog_get_list(GtkWidget *dialog) {
  CurSelectDialog *rec = record_of(dialog);
  return rec ? rec->list : nullptr;
}

GtkWidget *ui_cur_select_dialog_get_custom(GtkWidget *dialog) {
  CurSelectDialog *rec = record_of(dialog);
  return rec ? rec->custom : nullptr;
}

bool ui_cur_select_dialog_select_iso(GtkWidget *dialog, const char *iso) {
  CurSelectDialog *rec = record_of(dialog);
  g_return_val_if_fail(rec != nullptr && iso != nullptr, false);
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(rec->filter, &iter); ok;
       ok = gtk_tree_model_iter_next(rec->filter, &iter)) {
    gpointer row = nullptr;
    gtk_tree_model_get(rec->filter, &iter, COL_ROW, &row, -1);
    if (row && g_strcmp0(static_cast<const IsoCurrency *>(row)->iso, iso) == 0) {
      gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->list)), &iter);
      return true;
    }
  }
  return false;
}

void ui_cur_select_dialog_get(GtkWidget *dialog, CurSelectResult *result) {
  CurSelectDialog *rec = record_of(dialog);
  g_return_if_fail(rec != nullptr && result != nullptr);
  *result = CurSelectResult{};
  const bool custom = rec->custom && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->custom));
  if (custom) {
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

int ui_cur_select_dialog(GtkWindow *parent, int mode, CurSelectResult *result) {
  if (result) *result = CurSelectResult{};
  GtkWidget *dialog = ui_cur_select_dialog_new(parent, mode);
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  if (response == GTK_RESPONSE_ACCEPT && result) ui_cur_select_dialog_get(dialog, result);
  ui_widget_destroy(dialog);
  return response;
}

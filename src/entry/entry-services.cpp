// The multiple-edit, filter, template and import windows that are not
// built yet: dialogs with their titles and buttons that change
// nothing, or a message naming the window. The saved-filter model and the
// saved-filter combo are the real ones.
#include "entry/entry-services.h"

#include <glib/gi18n.h>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

const char *kNotYet = N_("This part of Jarvelle is not available yet.");

// A dialog whose content says that it is not built yet.
GtkWidget *placeholder_dialog_new(GtkWindow *parent, const char *title) {
  GtkWidget *dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  GtkWidget *label = gtk_label_new(_(kNotYet));
  ui_widget_set_margin_all(label, 18);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), label);
  gtk_widget_show(label);
  return dialog;
}

gint fav_model_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  int ka = 0, kb = 0;
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, 0, &ka, 1, &na, -1);
  gtk_tree_model_get(model, b, 0, &kb, 1, &nb, -1);
  if (ka == 0 || kb == 0) return (ka != 0) - (kb != 0);
  return jv_string_utf8_compare(na, nb);
}

}  // namespace

// ---------------------------------------------------------------- multiple edit

GtkWidget *ui_multipleedit_dialog_new(GtkWindow *parent, GtkWidget *) {
  GtkWidget *dialog = placeholder_dialog_new(parent, _("Multiple edit transactions"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT,
                         nullptr);
  return dialog;
}

void ui_multipleedit_dialog_fill_common(GtkWidget *, Transaction *txn) { g_return_if_fail(txn != NULL); }

void ui_multipleedit_dialog_fill_column(GtkWidget *, Transaction *, int) {}

int ui_multipleedit_dialog_apply(GtkWidget *, int *) { return 0; }

// ---------------------------------------------------------------- filters

GtkListStore *ui_flt_fav_model_new() {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_INT, G_TYPE_STRING);
  gtk_list_store_insert_with_values(store, nullptr, -1, 0, 0, 1, _("(default)"), -1);
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), fav_model_compare, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  return store;
}

GtkWidget *ui_flt_fav_new(GtkWindow *, Filter *filter) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkTreeModel *model = GLOBALS && GTK_IS_TREE_MODEL(GLOBALS->filter_model) ? GTK_TREE_MODEL(GLOBALS->filter_model)
                                                                            : nullptr;
  GtkWidget *combo = model ? gtk_combo_box_new_with_model(model) : gtk_combo_box_new();
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), cell, "text", 1, nullptr);
  if (model) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  ui_box_pack_start_expand(box, combo);
  g_object_set_data(G_OBJECT(box), "filter", filter);
  return box;
}

GtkWidget *ui_flt_fav_get_combobox(GtkWidget *widget) {
  if (!GTK_IS_BOX(widget)) return nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget *combo = nullptr;
  for (GList *l = children; l && !combo; l = l->next)
    if (GTK_IS_COMBO_BOX(l->data)) combo = GTK_WIDGET(l->data);
  g_list_free(children);
  return combo;
}

Filter *ui_flt_fav_get_active(GtkWidget *widget) {
  GtkWidget *combo = ui_flt_fav_get_combobox(widget);
  if (!combo) return nullptr;
  GtkTreeIter iter;
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter)) return nullptr;
  int key = 0;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, 0, &key, -1);
  return key > 0 ? filter_saved_get(static_cast<uint32_t>(key)) : nullptr;
}

void ui_flt_fav_update(GtkWidget *widget) {
  GtkWidget *combo = ui_flt_fav_get_combobox(widget);
  if (!combo) return;
  const Filter *filter = static_cast<const Filter *>(g_object_get_data(G_OBJECT(widget), "filter"));
  gtk_widget_set_tooltip_text(combo, filter && !filter->name.empty() ? filter->name.c_str() : nullptr);
}

// ---------------------------------------------------------------- other windows

void ui_tpl_manage_dialog(Template *) { ui_dialog_not_available(nullptr, _("Manage scheduled/template transactions")); }

GtkWidget *ui_import_assistant_new(gchar **files) {
  g_strfreev(files);
  ui_dialog_not_available(nullptr, _("Import assistant"));
  return nullptr;
}

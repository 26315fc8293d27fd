/*
 * Holds small GTK helpers that work on the widget they are given and keep no state of their own.
 * They filter text on its way into an entry, show or hide the usage columns, test the selected row
 * for children, read a text view and report a file error.
 */
#include "manage/ui-manage-kinds.h"

#include <cstring>

#include <glib/gi18n.h>

#include "core/gown.h"
#include "manage/list-check.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

void ui_manage_insert_without(GtkEditable *editable, const gchar *text, gint length, gint *position, char drop,
                              GCallback self) {
  const size_t size = length < 0 ? strlen(text) : static_cast<size_t>(length);
  // Text without the byte is left to GTK's default handler. Otherwise "a|b" with drop '|' goes in
  // as "ab".
  if (!memchr(text, drop, size)) return;
  std::string kept;
  kept.reserve(size);
  for (size_t i = 0; i < size; ++i)
    if (text[i] != drop) kept += text[i];
  // The match covers function and data, so the handler must have been connected with null user
  // data to be blocked here.
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(self), nullptr);
  gtk_editable_insert_text(editable, kept.c_str(), static_cast<gint>(kept.size()), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(self), nullptr);
  // Without this the default handler would insert the unfiltered text as well.
  g_signal_stop_emission_by_name(editable, "insert-text");
}

void ui_manage_usage_columns_show(GtkWidget *view, bool show) {
  // The usage columns carry the same sort ids in every list.
  static_assert(int(LST_CAT_SORT_USETXN) == int(LST_PAY_SORT_USETXN) && int(LST_PAY_SORT_USETXN) == int(LST_TAG_SORT_USETXN));
  static_assert(int(LST_CAT_SORT_USECFG) == int(LST_PAY_SORT_USECFG) && int(LST_PAY_SORT_USECFG) == int(LST_TAG_SORT_USECFG));
  // A view that lacks one of the columns is skipped for that id.
  for (int id : {LST_CAT_SORT_USETXN, LST_CAT_SORT_USECFG})
    if (GtkTreeViewColumn *column = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), id))
      gtk_tree_view_column_set_visible(column, show);
}

bool ui_manage_selected_has_children(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return false;
  return gtk_tree_model_iter_has_child(model, &iter);
}

std::string ui_manage_text_view_get(GtkWidget *view) {
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  return take_string(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
}

void ui_manage_file_error(GtkWidget *dialog, const std::string &error) {
  // The "%s" keeps a percent sign in the error from being read as a format.
  ui_dialog_message(GTK_WINDOW(dialog), GTK_MESSAGE_ERROR, _("Error"), "%s", error.c_str());
}

/*
 * Offers a tag list in a popover and adds the activated tag to a blank-separated text entry. The
 * row handler takes the Tag record from the list model, passes its name to the append function and
 * closes the popover. The append function leaves the text alone when the name is already in it.
 */
#include "manage/ui-tag-picker.h"

#include <string>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "manage/list-check.h"
#include "manage/ui-pickers.h"

namespace {

bool text_has_word(const char *text, const char *word) {
  const std::string want = jv_string_casefold(word);
  g_auto(GStrv) words = g_strsplit(text ? text : "", " ", -1);
  // Leading, trailing or doubled blanks make g_strsplit yield empty words, which are skipped here.
  for (gchar **w = words; w && *w; ++w)
    if (**w && jv_string_casefold(*w) == want) return true;
  return false;
}

void ui_tag_popover_cb_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *, gpointer data) {
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  if (model && gtk_tree_model_get_iter(model, &iter, path)) {
    gpointer rec = nullptr;
    gtk_tree_model_get(model, &iter, LST_CHK_DATAS, &rec, -1);
    if (const Tag *tag = static_cast<const Tag *>(rec)) ui_tag_entry_append_name(GTK_WIDGET(data), tag->name.c_str());
  }
  ui_picker_popdown(GTK_WIDGET(view));
}

}  // namespace

void ui_tag_entry_append_name(GtkWidget *entry, const char *name) {
  g_return_if_fail(GTK_IS_ENTRY(entry));
  if (!name || !*name) return;
  const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text_has_word(text, name)) return;
  // The position counts characters, and each insertion moves it past the new text, so the name
  // lands behind the blank: "food" and "car" give "food car".
  gint pos = gtk_entry_get_text_length(GTK_ENTRY(entry));
  if (pos > 0) gtk_editable_insert_text(GTK_EDITABLE(entry), " ", 1, &pos);
  gtk_editable_insert_text(GTK_EDITABLE(entry), name, -1, &pos);
}

GtkWidget *ui_tag_popover_new(GtkWidget *entry) {
  g_return_val_if_fail(GTK_IS_ENTRY(entry), nullptr);
  GtkWidget *view = ui_tag_listview_new(false, true);
  ui_tag_listview_populate(view, 0);
  GtkWidget *button = ui_picker_popover_button_new(entry, view);
  g_signal_connect(view, "row-activated", G_CALLBACK(ui_tag_popover_cb_row_activated), entry);
  gtk_widget_show(button);
  return button;
}

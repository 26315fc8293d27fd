/*
 * Supplies parts that budget dialogs share: a default size, the menu button with its actions, the
 * modal run, the category columns and the CSV file commands. The caller passes in what differs, as
 * action entries, cell functions, a closing function or a category lookup, and no state is kept
 * here between calls. The file commands ask for a path first and report failures on the given
 * parent window.
 */
#include "manage/ui-budget-csv.h"

#include <glib/gi18n.h>

#include "core/payee.h"
#include "manage/ui-manage-frame.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

// Only the main window's height is read, so a very wide main window does not widen the dialog.
void ui_dialog_size_from_main(GtkWidget *dialog, int wmul, int wdiv) {
  GtkWindow *main = ui_main_window_get();
  if (!main) return;
  int main_height = 0;
  gtk_window_get_size(main, nullptr, &main_height);
  int width = 0, height = 0;
  ui_manage_frame_default_size(main_height, wmul, wdiv, &width, &height);
  gtk_window_set_default_size(GTK_WINDOW(dialog), width, height);
}

GtkWidget *ui_bud_menu_button_new(const GActionEntry *entries, int count, gpointer data, bool with_clear,
                                  GSimpleActionGroup **group) {
  g_autoptr(GMenu) menu = g_menu_new();
  g_autoptr(GMenu) section = g_menu_new();
  g_menu_append(section, _("_Import CSV..."), "win.imp");
  g_menu_append(section, _("E_xport CSV..."), "win.exp");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  // With this section, `entries` must contain "del"; a menu item without its action is shown
  // insensitive.
  if (with_clear) {
    g_autoptr(GMenu) clear = g_menu_new();
    g_menu_append(clear, _("_Clear All..."), "win.del");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(clear));
  }
  GtkWidget *button = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
  ui_widget_set_tooltip_name(button, with_clear ? _("Import, export or clear the budget") : _("Import or export the budget"));
  // The button takes its own reference to the menu, so the local ones may be dropped on return.
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
  g_autoptr(GSimpleActionGroup) actions = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(actions), entries, count, data);
  // Menu items look up "win." from the button upwards, so this group is found before one of the
  // same name on the window. The button's reference keeps the group alive after the local one
  // goes, and the pointer given out is valid only as long.
  gtk_widget_insert_action_group(button, "win", G_ACTION_GROUP(actions));
  *group = actions;  // the button keeps it
  return button;
}

// The response is not looked at: `close` runs however the dialog ended. It must come before the
// destruction because it still needs the window and the data attached to it.
void ui_bud_run_modal(GtkWidget *dialog, void (*close)(GtkWidget *dialog)) {
  gtk_widget_show_all(dialog);
  ui_dialog_run(GTK_DIALOG(dialog));
  close(dialog);
  gtk_widget_destroy(dialog);
}

// Both output pointers must be valid. No signal is connected here; the caller does that with the
// two buttons it gets back.
GtkWidget *ui_bud_expand_buttons_new(GtkWidget **expand, GtkWidget **collapse) {
  GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  *expand = make_image_button("list-expand-all-symbolic", _("Expand all"));
  *collapse = make_image_button("list-collapse-all-symbolic", _("Collapse all"));
  ui_box_pack_start(buttons, *expand);
  ui_box_pack_start(buttons, *collapse);
  return buttons;
}

GtkTreeViewColumn *ui_bud_category_columns_add(GtkTreeView *view, GtkTreeCellDataFunc icon_func,
                                               GtkTreeCellDataFunc text_func) {
  GtkTreeViewColumn *icon_col = gtk_tree_view_column_new();
  GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(icon_col, icon, FALSE);
  gtk_tree_view_column_set_cell_data_func(icon_col, icon, icon_func, nullptr, nullptr);
  gtk_tree_view_append_column(view, icon_col);

  GtkTreeViewColumn *col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, _("Category"));
  GtkCellRenderer *text = gtk_cell_renderer_text_new();
  g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_pack_start(col, text, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, text, text_func, nullptr, nullptr);
  gtk_tree_view_column_set_min_width(col, 161);
  gtk_tree_view_column_set_resizable(col, TRUE);
  gtk_tree_view_append_column(view, col);
  // The arrows would otherwise appear in the first column, beside the status icon. The column must
  // already be in the view when it is named as expander.
  gtk_tree_view_set_expander_column(view, col);
  return col;
}

void ui_bud_csv_export(GtkWindow *parent, const std::string &text) {
  std::string path;
  // Cancelling ends here without a message and without writing anything.
  if (!ui_dialog_filechooser_csv(parent, UI_CHOOSER_SAVE, &path, nullptr)) return;
  std::string error;
  // The error text goes in as an argument of "%s", so a percent sign in a file name is not taken
  // for a format.
  if (!list_file_write(path.c_str(), text, &error))
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Export failed"), "%s", error.c_str());
}

bool ui_bud_csv_import_choose(GtkWindow *parent, std::string *path) {
  return ui_dialog_filechooser_csv(parent, UI_CHOOSER_OPEN, path, nullptr);
}

// Two results raise a message, each with its own title; any other result returns silently.
// `changes` is passed straight on, so the caller's counter is added to directly.
void ui_bud_csv_import_file(GtkWindow *parent, const std::string &path, const BudgetCategoryFind &find,
                            int *changes) {
  std::string error;
  const int result = budget_file_import(path.c_str(), find, changes, &error);
  if (result == BUDGET_FILE_FORMAT)
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("File format error"), "%s\n\n%s",
                      _("The CSV file must contains the exact numbers of column,\nseparated by a semi-colon, "
                        "please see the help for more details."),
                      error.c_str());
  else if (result == BUDGET_FILE_UNREADABLE)
    ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Import failed"), "%s", error.c_str());
}

// The budget editors' shared pieces: the CSV import and export commands and
// the default size taken from the main window.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "core/budget-file.h"

// Size from the main window's height H: b = H * 1.33 / 1.61803399, width
// b * wmul / wdiv, height b. Nothing without a main window.
void ui_dialog_size_from_main(GtkWidget *dialog, int wmul, int wdiv);

// The editors' menu button ("open-menu-symbolic"): "_Import CSV..." and
// "E_xport CSV...", with `with_clear` a second section "_Clear All...". The
// actions "imp", "exp" (and "del") of `entries` form a new group inserted on
// the button under "win", with `data` as their user data; *group gets it
// (owned by the button).
GtkWidget *ui_bud_menu_button_new(const GActionEntry *entries, int count, gpointer data, bool with_clear,
                                  GSimpleActionGroup **group);

// Shows the dialog, runs it, lets `close` write back, and destroys it.
void ui_bud_run_modal(GtkWidget *dialog, void (*close)(GtkWidget *dialog));
// The linked "Expand all" and "Collapse all" image buttons in a box.
GtkWidget *ui_bud_expand_buttons_new(GtkWidget **expand, GtkWidget **collapse);
// Appends the status icon column and the "Category" expander column
// (40 characters, ellipsized, minimum width 161, resizable) drawn by the two
// functions; gives the latter.
GtkTreeViewColumn *ui_bud_category_columns_add(GtkTreeView *view, GtkTreeCellDataFunc icon, GtkTreeCellDataFunc text);

// Asks for a file name and writes the text; an unwritable file is reported.
void ui_bud_csv_export(GtkWindow *parent, const std::string &text);
// Asks for a file to import; false when the user cancels.
bool ui_bud_csv_import_choose(GtkWindow *parent, std::string *path);
// Imports the file through `find`, counting into *changes; a bad line or an
// unreadable file is reported on the parent.
void ui_bud_csv_import_file(GtkWindow *parent, const std::string &path, const BudgetCategoryFind &find,
                            int *changes);

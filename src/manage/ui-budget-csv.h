// The budget editors' shared pieces: the CSV import and export commands and
// the default size taken from the main window.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "core/budget-file.h"

// Size from the main window's height H: b = H * 1.33 / 1.61803399, width
// b * wmul / wdiv, height b. Nothing without a main window.
void ui_dialog_size_from_main(GtkWidget *dialog, int wmul, int wdiv);

// Asks for a file name and writes the text; an unwritable file is reported.
void ui_bud_csv_export(GtkWindow *parent, const std::string &text);
// Asks for a file to import; false when the user cancels.
bool ui_bud_csv_import_choose(GtkWindow *parent, std::string *path);
// Imports the file through `find`, counting into *changes; a bad line or an
// unreadable file is reported on the parent.
void ui_bud_csv_import_file(GtkWindow *parent, const std::string &path, const BudgetCategoryFind &find,
                            int *changes);

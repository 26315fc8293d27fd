// Pieces the list managers of categories, payees and tags share beside the
// frame: the name-entry character filter, the usage columns and the notes
// text of a text view.
#pragma once

#include <string>

#include <gtk/gtk.h>

// The body of an "insert-text" handler that drops every `drop` byte (an
// ASCII character) from the inserted text and inserts the rest. `self` is
// the handler, blocked while the rest goes in.
void ui_manage_insert_without(GtkEditable *editable, const gchar *text, gint length, gint *position, char drop,
                              GCallback self);

// Shows or hides the "# txn" and "# cfg" columns of a list view.
void ui_manage_usage_columns_show(GtkWidget *view, bool show);

// Whether the selected row has child rows.
bool ui_manage_selected_has_children(GtkWidget *view);

// The error of a list file that could not be read or written, over the
// manager.
void ui_manage_file_error(GtkWidget *dialog, const std::string &error);

// The whole text of a text view.
std::string ui_manage_text_view_get(GtkWidget *view);

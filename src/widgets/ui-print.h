// List printing through GTK's print operation: the print dialog (printer or
// file), a direct PDF export, and the drawing of one page. The layout
// arithmetic is in core/print-list.h.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

// Prints a list text (rows "\n", fields "\t", first row the header, rows
// beginning with '#' bold) through the print dialog over `parent`.
// `left_columns` lists the left-aligned columns besides column 0, ended by
// -1 (may be nullptr); `subtitle` may be nullptr; `basename` is the file
// name the dialog proposes for printing to a file (made safe first). Mode 1
// gives columns 1 to 3 fixed shares of the page width. An error of the print
// operation is shown in a message box; a cancelled dialog shows nothing.
void print_list_text_run(GtkWindow *parent, const char *text, const int8_t *left_columns, const char *title,
                         const char *subtitle, const char *basename, int mode);

// The same list straight into a PDF file on `setup` (nullptr: the default
// page setup). Returns the number of pages written; 0 with *error set when
// the file could not be made.
int print_list_text_export_pdf(const char *path, GtkPageSetup *setup, const char *text, const int8_t *left_columns,
                               const char *title, const char *subtitle, int mode, GError **error);

// Lays the list out for a page of width x height points and draws page
// `page` (from 0) on `cr`, whose unit is the point, as the print operation
// does. Returns the page count.
int print_list_page_render(cairo_t *cr, double width, double height, const char *text, const int8_t *left_columns,
                           const char *title, const char *subtitle, int mode, int page);

// The message box of a failed print: non-modal over `parent`, destroyed with
// it, one Close button, the message as plain text; it closes on any
// response. Returns the dialog.
GtkWidget *print_list_error_show(GtkWindow *parent, const char *message);

// A print run that failed: when the settings print to a file, the modal
// "File error" message naming that file (returns NULL); otherwise the
// message box above.
GtkWidget *print_list_failure_show(GtkWindow *parent, GtkPrintSettings *settings, const GError *error);

// "Edit currency": how one currency writes amounts (symbol and its place,
// decimal and grouping characters, digits) and, for any currency but the
// base currency, its exchange rate, with a preview of a sample amount.
#pragma once

#include <string>

#include <gtk/gtk.h>

#include "core/records.h"

struct CurEditDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *label = nullptr;  // "%s - %s" of the currency
  GtkWidget *rate_section = nullptr;
  GtkWidget *rate_label = nullptr;
  GtkWidget *rate = nullptr;
  GtkWidget *preview = nullptr;
  GtkWidget *symbol = nullptr;
  GtkWidget *prefix = nullptr;
  GtkWidget *dchar = nullptr;
  GtkWidget *gchar = nullptr;
  GtkWidget *digits = nullptr;
  Currency *cur = nullptr;
};

// True when accepted and the fields were copied into the currency; the
// caller counts the change.
bool ui_cur_edit_dialog(GtkWindow *parent, Currency *cur);

// Build, read back and the preview, for the run above and for tests. The
// dialog owns its record.
GtkWidget *ui_cur_edit_dialog_new(GtkWindow *parent, Currency *cur);
CurEditDialog *ui_cur_edit_dialog_get(GtkWidget *dialog);
void ui_cur_edit_dialog_apply(CurEditDialog *rec);
// The sample 1234567.89 as the controls would write it.
std::string ui_cur_edit_dialog_preview_text(const CurEditDialog *rec);

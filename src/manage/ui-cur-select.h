// The currency chooser of the currency manager and of the base-currency
// question, split into build, get and run for its callers and tests.
#pragma once

#include <gtk/gtk.h>

#include "manage/manage-services.h"

// The dialog, which owns its record.
GtkWidget *ui_cur_select_dialog_new(GtkWindow *parent, int mode);
// Reads the selection (and the custom fields) into the result; the result
// is cleared first.
void ui_cur_select_dialog_get(GtkWidget *dialog, CurSelectResult *result);
// The search entry, the list and the custom check box of the dialog.
GtkWidget *ui_cur_select_dialog_get_search(GtkWidget *dialog);
GtkWidget *ui_cur_select_dialog_get_list(GtkWidget *dialog);
GtkWidget *ui_cur_select_dialog_get_custom(GtkWidget *dialog);
// Selects the row of the ISO code in the list; false when it is not shown.
bool ui_cur_select_dialog_select_iso(GtkWidget *dialog, const char *iso);

// How the transaction and split dialogs run a modal dialog and put a
// destructive question.
#pragma once

#include <gtk/gtk.h>

int txn_dialog_run(GtkWidget *dialog);
// "_Cancel" and the action button (destructive); GTK_RESPONSE_OK to go ahead.
int txn_dialog_confirm(GtkWidget *parent, const char *secondary, const char *action);

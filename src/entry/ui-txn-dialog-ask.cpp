/*
 * Runs modal dialogs for the transaction and split forms and builds their warning question, whose
 * confirming button is styled as destructive. txn_dialog_confirm runs its message through
 * txn_dialog_run and destroys it before returning.
 */
#include "entry/ui-txn-dialog-ask.h"

#include <glib/gi18n.h>

int txn_dialog_run(GtkWidget *dialog) { return gtk_dialog_run(GTK_DIALOG(dialog)); }

int txn_dialog_confirm(GtkWidget *parent, const char *secondary, const char *action) {
  GtkWindow *window = parent ? GTK_WINDOW(gtk_widget_get_toplevel(parent)) : nullptr;
  GtkWidget *dialog =
      gtk_message_dialog_new(window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", "");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, action, GTK_RESPONSE_OK, nullptr);
  gtk_style_context_add_class(
      gtk_widget_get_style_context(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK)),
      "destructive-action");
  // Enter cancels. Closing the window gives yet another response, so callers should compare with
  // GTK_RESPONSE_OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  const int response = txn_dialog_run(dialog);
  gtk_widget_destroy(dialog);
  return response;
}

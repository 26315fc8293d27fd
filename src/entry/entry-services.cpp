// The multiple-edit, filter, template and import windows that are not
// built yet: dialogs with their titles and buttons that change
// nothing, or a message naming the window. The saved-filter model and the
// saved-filter combo are the real ones.
#include "entry/entry-services.h"

#include <glib/gi18n.h>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

const char *kNotYet = N_("This part of Jarvelle is not available yet.");

// A dialog whose content says that it is not built yet.
GtkWidget *placeholder_dialog_new(GtkWindow *parent, const char *title) {
  GtkWidget *dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  GtkWidget *label = gtk_label_new(_(kNotYet));
  ui_widget_set_margin_all(label, 18);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), label);
  gtk_widget_show(label);
  return dialog;
}

}  // namespace

// ---------------------------------------------------------------- multiple edit

GtkWidget *ui_multipleedit_dialog_new(GtkWindow *parent, GtkWidget *) {
  GtkWidget *dialog = placeholder_dialog_new(parent, _("Multiple edit transactions"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT,
                         nullptr);
  return dialog;
}

void ui_multipleedit_dialog_fill_common(GtkWidget *, Transaction *txn) { g_return_if_fail(txn != NULL); }

void ui_multipleedit_dialog_fill_column(GtkWidget *, Transaction *, int) {}

int ui_multipleedit_dialog_apply(GtkWidget *, int *) { return 0; }

// ---------------------------------------------------------------- other windows

void ui_tpl_manage_dialog(Template *) { ui_dialog_not_available(nullptr, _("Manage scheduled/template transactions")); }

GtkWidget *ui_import_assistant_new(gchar **files) {
  g_strfreev(files);
  ui_dialog_not_available(nullptr, _("Import assistant"));
  return nullptr;
}

// The template and import windows that are not built yet: a message naming
// the window.
#include "entry/entry-services.h"

#include <glib/gi18n.h>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

// ---------------------------------------------------------------- other windows

void ui_tpl_manage_dialog(Template *) { ui_dialog_not_available(nullptr, _("Manage scheduled/template transactions")); }

GtkWidget *ui_import_assistant_new(gchar **files) {
  g_strfreev(files);
  ui_dialog_not_available(nullptr, _("Import assistant"));
  return nullptr;
}

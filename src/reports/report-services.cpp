// The report windows are not built yet: each answers with a message naming
// itself.
#include "reports/report-services.h"

#include <glib/gi18n.h>

#include "core/records.h"
#include "widgets/ui-dialogs.h"

void repbudget_window_new() { ui_dialog_not_available(nullptr, _("Budget report")); }
void repvehicle_window_new() { ui_dialog_not_available(nullptr, _("Vehicle cost report")); }

// The report windows are not built yet: each answers with a message naming
// itself.
#include "reports/report-services.h"

#include <glib/gi18n.h>

#include "core/records.h"
#include "widgets/ui-dialogs.h"

void reptime_window_new(uint32_t) { ui_dialog_not_available(nullptr, _("Trend Time Report")); }
void repbudget_window_new() { ui_dialog_not_available(nullptr, _("Budget report")); }
void repbalance_window_new(uint32_t) { ui_dialog_not_available(nullptr, _("Balance report")); }
void repvehicle_window_new() { ui_dialog_not_available(nullptr, _("Vehicle cost report")); }

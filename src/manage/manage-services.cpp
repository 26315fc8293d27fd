// The online update of the exchange rates with its error message.
#include "manage/manage-services.h"

#include <glib/gi18n.h>

#include "core/currency-rates.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"

bool ui_cur_rates_update_online(GtkWindow *parent, GString *log) {
  // One currency needs no exchange rate, so this counts as success without going online.
  if (currency_count() < 2) return true;
  g_autoptr(GError) error = nullptr;
  if (currency_rates_update_online(&error, log)) return true;
  const char *message = error && error->message ? error->message : _("Unknown error");
  g_warning("update online: '%s'", message);
  // The text passes through "%s", so a percent sign in it is not read as a format.
  ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Update online error"), "%s", message);
  return false;
}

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


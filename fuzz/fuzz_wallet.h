// What the fuzz targets share: an empty wallet for one input, and GLib's log
// kept quiet (the readers warn on broken input, as they must).
#pragma once

#include <glib.h>

#include <cstdint>

#include "support/wallet_env.h"

inline void fuzz_logs_quiet() {
  g_log_set_always_fatal((GLogLevelFlags)G_LOG_FATAL_MASK);
  g_log_set_handler(nullptr, (GLogLevelFlags)(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_CRITICAL),
                    [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
}

// The day number of "today" in the wallet of one input.
constexpr uint32_t kFuzzToday = 740000;

// What the fuzz targets share: an empty wallet for one input, and GLib's log
// kept quiet (the readers warn on broken input, as they must).
#pragma once

#include <glib.h>

#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"

inline void fuzz_logs_quiet() {
  g_log_set_always_fatal((GLogLevelFlags)G_LOG_FATAL_MASK);
  g_log_set_handler(nullptr, (GLogLevelFlags)(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_CRITICAL),
                    [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
}

// GLOBALS and PREFS point at a new empty wallet with the default settings
// while it is alive.
struct FuzzWallet {
  AppGlobals globals;
  Preferences prefs;
  FuzzWallet() {
    GLOBALS = &globals;
    PREFS = &prefs;
    core_callouts_reset();
    prefs_defaults_set();
    wallet_setup(1);
    globals.today = 740000;
  }
  ~FuzzWallet() {
    wallet_cleanup(true);
    prefs_cleanup();
    GLOBALS = nullptr;
    PREFS = nullptr;
  }
  FuzzWallet(const FuzzWallet &) = delete;
  FuzzWallet &operator=(const FuzzWallet &) = delete;
};

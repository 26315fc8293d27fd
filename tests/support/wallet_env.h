// A live wallet without a display, the start of the tests, the fuzz targets
// and the benchmarks: while it lives GLOBALS and PREFS point at fresh records
// with the default callouts and preferences and an empty untitled wallet.
#pragma once

#include <cstdint>

#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"

struct WalletEnv {
  AppGlobals globals;
  Preferences prefs;
  // `today`, when given, is the wallet's day number.
  explicit WalletEnv(uint32_t today = 0) {
    core_callouts_reset();
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
    wallet_setup(1);
    if (today) globals.today = today;
  }
  ~WalletEnv() {
    wallet_cleanup(true);
    prefs_cleanup();
    GLOBALS = nullptr;
    PREFS = nullptr;
  }
  WalletEnv(const WalletEnv &) = delete;
  WalletEnv &operator=(const WalletEnv &) = delete;
};

// The live wallet of a benchmark program: GLOBALS and PREFS point at fresh
// records with the preference defaults and an empty untitled wallet.
#pragma once

#include <cstdint>

#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"

struct BenchWallet {
  AppGlobals globals;
  Preferences prefs;
  explicit BenchWallet(uint32_t today = 739000) {
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
    wallet_setup(1);
    globals.today = today;
  }
  ~BenchWallet() {
    wallet_cleanup(true);
    prefs_cleanup();
  }
  BenchWallet(const BenchWallet &) = delete;
  BenchWallet &operator=(const BenchWallet &) = delete;
};

// A live wallet for core tests: GLOBALS and PREFS point at fresh records with
// the preference defaults and an empty untitled wallet.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"

struct WalletEnv {
  AppGlobals globals;
  Preferences prefs;
  WalletEnv() {
    core_callouts_reset();
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
    wallet_setup(1);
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

class WalletTest : public ::testing::Test {
 protected:
  std::unique_ptr<WalletEnv> env_ = std::make_unique<WalletEnv>();
};

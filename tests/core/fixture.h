// A live wallet for core tests: GLOBALS and PREFS point at fresh records with
// the preference defaults and an empty untitled wallet.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/wallet_env.h"

class WalletTest : public ::testing::Test {
 protected:
  std::unique_ptr<WalletEnv> env_ = std::make_unique<WalletEnv>();
};

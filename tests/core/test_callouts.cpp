/*
 * Checks that the default callouts answer without a user interface, and that core_callouts_reset
 * puts back a replaced callout in the shared set.
 */
#include <gtest/gtest.h>

#include "core/callouts.h"

TEST(Callouts, HeadlessDefaultsCreateTheOtherSideAndKeepTheBaseCurrency) {
  core_callouts_reset();
  // A non-null marker that is only compared, so a null afterwards proves the callout wrote it.
  Transaction *chosen = reinterpret_cast<Transaction *>(0x1);
  EXPECT_EQ(core_callouts().xfer_choose(nullptr, {}, &chosen), XFER_CHOOSER_CREATE);
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(core_callouts().filter_model_new(), nullptr);
  EXPECT_NE(core_callouts().config_dir().find("jarvelle"), std::string::npos);
}

TEST(Callouts, ResetRestoresWhatATestReplaced) {
  core_callouts().datas_dir = [] { return std::string("/elsewhere"); };
  EXPECT_EQ(core_callouts().datas_dir(), "/elsewhere");
  core_callouts_reset();
  EXPECT_NE(core_callouts().datas_dir(), "/elsewhere");
}

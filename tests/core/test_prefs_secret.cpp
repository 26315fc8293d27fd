#include <gtest/gtest.h>

#include "core/prefs.h"
#include "prefs_test_util.h"

namespace {
bool file_names_key(const std::string &text) { return text.find("APIRateKey") != std::string::npos; }
}  // namespace

TEST_F(PrefsFileTest, KeyInAnOldFileMovesIntoTheStore) {
  secret_store_mode_set(SecretStoreMode::Memory);
  write_file("[General]\nVersion=51004\n[API]\nAPIRateKey=secret-0123456789\n");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "secret-0123456789");
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("secret-0123456789"));

  ASSERT_TRUE(prefs_save());
  std::string text = read_file();
  EXPECT_FALSE(file_names_key(text));
  EXPECT_EQ(text.find("secret-0123456789"), std::string::npos);

  // the next run finds it in the store
  prefs_defaults_set();
  EXPECT_EQ(PREFS->APIRateKey, "");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "secret-0123456789");
}

TEST_F(PrefsFileTest, ChangedKeyReplacesTheStoredOne) {
  secret_store_mode_set(SecretStoreMode::Memory);
  PREFS->APIRateKey = "first-key-123";
  ASSERT_TRUE(prefs_save());
  PREFS->APIRateKey = "second-key-456";
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("second-key-456"));
  PREFS->APIRateKey.clear();
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
  prefs_defaults_set();
  prefs_load();
  EXPECT_EQ(PREFS->APIRateKey, "");
}

TEST_F(PrefsFileTest, WithoutAStoreTheKeyStaysInTheFile) {
  secret_store_mode_set(SecretStoreMode::Unavailable);
  write_file("[General]\nVersion=51004\n[API]\nAPIRateKey=plain-key-789\n");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "plain-key-789");
  ASSERT_TRUE(prefs_save());
  EXPECT_NE(read_file().find("APIRateKey=plain-key-789"), std::string::npos);
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
}

TEST_F(PrefsFileTest, KeyOfTheFileWinsOverAnOlderStoredOne) {
  secret_store_mode_set(SecretStoreMode::Memory);
  ASSERT_TRUE(secret_api_key_store("stale-key-000"));
  write_file("[API]\nAPIRateKey=fresh-key-111\n");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "fresh-key-111");
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("fresh-key-111"));
}

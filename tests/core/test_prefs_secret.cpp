#include <gtest/gtest.h>

#include "core/prefs.h"
#include "prefs_test_util.h"

namespace {
bool file_names_key(const std::string &text) { return text.find("APIRateKey=") != std::string::npos; }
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

TEST_F(PrefsFileTest, WithoutAStoreTheKeyIsKeptForTheRunOnly) {
  secret_store_mode_set(SecretStoreMode::Unavailable);
  // a key in the clear from an older version is still read and used
  write_file("[General]\nVersion=51004\n[API]\nAPIRateKey=plain-key-789\n");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "plain-key-789");
  ASSERT_TRUE(prefs_save());
  std::string text = read_file();
  EXPECT_EQ(text.find("plain-key-789"), std::string::npos) << text;
  EXPECT_EQ(text.find("APIRateKey="), std::string::npos) << text;
  EXPECT_NE(text.find("APIRateKeyStored=false"), std::string::npos) << text;
  EXPECT_EQ(PREFS->APIRateKey, "plain-key-789") << "kept for the run";
  EXPECT_FALSE(PREFS->api_key_remembered);
  // a key typed later is not written either, and it is said once
  PREFS->APIRateKey = "typed-key-123";
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(read_file().find("typed-key-123"), std::string::npos);
  EXPECT_EQ(prefs_test_messages(), std::vector<std::string>{prefs_api_key_notice()});
  // no key, nothing to remember
  PREFS->APIRateKey.clear();
  ASSERT_TRUE(prefs_save());
  EXPECT_TRUE(PREFS->api_key_remembered);
}

TEST_F(PrefsFileTest, TheStoreIsAskedOnlyWhenAKeyWasSet) {
  secret_store_mode_set(SecretStoreMode::Memory);
  // a first run and its saves: no key, no question
  EXPECT_FALSE(prefs_load());
  ASSERT_TRUE(prefs_save());
  ASSERT_TRUE(prefs_save());
  EXPECT_NE(read_file().find("APIRateKeyStored=false"), std::string::npos);
  prefs_defaults_set();
  secret_store_forget();
  ASSERT_TRUE(prefs_load());
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(secret_store_calls(), 0);

  // a key set: stored once, however often the preferences are saved
  PREFS->APIRateKey = "set-key-4567";
  ASSERT_TRUE(prefs_save());
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(secret_store_calls(), 1);
  EXPECT_NE(read_file().find("APIRateKeyStored=true"), std::string::npos);

  // the next run asks the store once for it
  prefs_defaults_set();
  secret_store_forget();
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "set-key-4567");
  ASSERT_TRUE(prefs_save());
  EXPECT_EQ(secret_store_calls(), 2);

  // a file of an older version says nothing: the store is asked
  write_file("[General]\nVersion=51004\n[API]\nAPIRateUrl=https://x.example\n");
  prefs_defaults_set();
  secret_store_forget();
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "set-key-4567");
  EXPECT_EQ(secret_store_calls(), 3);
}

TEST_F(PrefsFileTest, KeyOfTheFileWinsOverAnOlderStoredOne) {
  secret_store_mode_set(SecretStoreMode::Memory);
  ASSERT_TRUE(secret_api_key_store("stale-key-000"));
  write_file("[API]\nAPIRateKey=fresh-key-111\n");
  ASSERT_TRUE(prefs_load());
  EXPECT_EQ(PREFS->APIRateKey, "fresh-key-111");
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("fresh-key-111"));
}

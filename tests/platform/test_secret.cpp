/*
 * Checks the three modes of the API key store. Memory keeps a key until it is cleared or the mode
 * is set again, Unavailable refuses to store and finds nothing, and System must behave the same
 * when no session bus can be reached. The mode is shared by the whole program, so each test sets
 * its own first.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include "platform/secret.h"

TEST(SecretStore, MemoryStoreKeepsAndClears) {
  secret_store_mode_set(SecretStoreMode::Memory);
  EXPECT_EQ(secret_store_mode_get(), SecretStoreMode::Memory);
  EXPECT_TRUE(secret_store_available());
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
  EXPECT_TRUE(secret_api_key_store("k-123456789"));
  EXPECT_EQ(secret_api_key_lookup(), std::optional<std::string>("k-123456789"));
  // Storing an empty key removes the entry, so the lookup gives nullopt, not an empty string.
  EXPECT_TRUE(secret_api_key_store(""));
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
  secret_api_key_store("again");
  secret_store_mode_set(SecretStoreMode::Memory);  // a new store is empty
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
}

TEST(SecretStore, UnavailableStoreRefuses) {
  secret_store_mode_set(SecretStoreMode::Unavailable);
  EXPECT_FALSE(secret_store_available());
  EXPECT_FALSE(secret_api_key_store("k-123456789"));
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);
}

TEST(SecretStore, SystemStoreWithoutSessionBusIsUnavailable) {
  char *runtime = g_dir_make_tmp("jv-secret-XXXXXX", nullptr);
  // Copied, since the pointer from g_getenv may not outlive the changes below.
  std::string saved_bus = g_getenv("DBUS_SESSION_BUS_ADDRESS") ? g_getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  std::string saved_rt = g_getenv("XDG_RUNTIME_DIR") ? g_getenv("XDG_RUNTIME_DIR") : "";
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // D-Bus clients can also find the bus as a socket in this folder, so an empty one is needed as
  // well.
  g_setenv("XDG_RUNTIME_DIR", runtime, TRUE);

  secret_store_mode_set(SecretStoreMode::System);
  EXPECT_FALSE(secret_store_available());
  EXPECT_FALSE(secret_api_key_store("k-123456789"));
  EXPECT_EQ(secret_api_key_lookup(), std::nullopt);

  if (!saved_bus.empty()) g_setenv("DBUS_SESSION_BUS_ADDRESS", saved_bus.c_str(), TRUE);
  if (!saved_rt.empty()) g_setenv("XDG_RUNTIME_DIR", saved_rt.c_str(), TRUE);
  else g_unsetenv("XDG_RUNTIME_DIR");
  g_rmdir(runtime);
  g_free(runtime);
  secret_store_mode_set(SecretStoreMode::Unavailable);
}

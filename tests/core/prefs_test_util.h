// Shared set-up of the preferences tests: a temporary configuration folder,
// a chosen secret store, a locale without currency and a log catcher.
#pragma once

#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "platform/locale-currency.h"
#include "platform/secret.h"

// The static lives inside an inline function, so every source file that includes this header
// shares one list. The log writer appends to it and it lasts for the whole process, which is why
// SetUp clears it.
inline std::vector<std::string> &prefs_test_warnings() {
  static std::vector<std::string> w;
  return w;
}

inline std::vector<std::string> &prefs_test_messages() {
  static std::vector<std::string> m;
  return m;
}

// Sorts by level and keeps the text of the MESSAGE field alone; a level that is neither warning
// nor message is dropped. It reports each entry as handled, so nothing reaches the terminal.
inline GLogWriterOutput prefs_test_log_writer(GLogLevelFlags level, const GLogField *fields, gsize n, gpointer) {
  std::vector<std::string> *to = level & G_LOG_LEVEL_WARNING   ? &prefs_test_warnings()
                                 : level & G_LOG_LEVEL_MESSAGE ? &prefs_test_messages()
                                                               : nullptr;
  if (to) {
    for (gsize i = 0; i < n; i++)
      if (g_strcmp0(fields[i].key, "MESSAGE") == 0) to->push_back(static_cast<const char *>(fields[i].value));
  }
  return G_LOG_WRITER_HANDLED;
}

class PrefsFileTest : public ::testing::Test {
 protected:
  std::string dir_;
  std::unique_ptr<WalletEnv> env_;

  void SetUp() override {
    // GLib lets a process set its log writer just once, so the flag outlives the single test.
    static bool writer_set = false;
    if (!writer_set) {
      g_log_set_writer_func(prefs_test_log_writer, nullptr, nullptr);
      writer_set = true;
    }
    prefs_test_warnings().clear();
    prefs_test_messages().clear();
    locale_currency_override_set(LocaleCurrency{});
    secret_store_mode_set(SecretStoreMode::Unavailable);
    char *d = g_dir_make_tmp("jv-prefs-XXXXXX", nullptr);
    dir_ = d;
    g_free(d);
    env_ = std::make_unique<WalletEnv>();
    // The callout captures a copy of the path, not the fixture, so it stays valid after the
    // fixture is gone.
    std::string dir = dir_;
    core_callouts().config_dir = [dir] { return dir; };
  }

  void TearDown() override {
    env_.reset();
    secret_store_mode_set(SecretStoreMode::Unavailable);
    // g_rmdir removes an empty folder only, so the entries go first.
    GDir *d = g_dir_open(dir_.c_str(), 0, nullptr);
    if (d) {
      while (const char *name = g_dir_read_name(d)) {
        std::string p = dir_ + "/" + name;
        g_remove(p.c_str());
      }
      g_dir_close(d);
    }
    g_rmdir(dir_.c_str());
  }

  std::string path() const { return dir_ + "/preferences"; }

  void write_file(const std::string &text) const {
    ASSERT_TRUE(g_file_set_contents(path().c_str(), text.c_str(), -1, nullptr));
  }

  std::string read_file() const {
    char *data = nullptr;
    // A file that can't be read gives the same empty string as an empty one.
    if (!g_file_get_contents(path().c_str(), &data, nullptr, nullptr)) return {};
    std::string s(data);
    g_free(data);
    return s;
  }

  // Loads a file made of the given text over fresh defaults.
  void load_text(const std::string &text) {
    // Defaults come before the load, so a key absent from the text keeps its default. The logs are
    // cleared last, so they then hold what prefs_load reported.
    write_file(text);
    prefs_defaults_set();
    prefs_test_warnings().clear();
    prefs_test_messages().clear();
    prefs_load();
  }

  size_t warnings_naming_file() const {
    size_t n = 0;
    for (auto &w : prefs_test_warnings())
      if (w.find(path()) != std::string::npos) n++;
    return n;
  }
};

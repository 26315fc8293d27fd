// The installation as a desktop sees it: the build tree installed into a
// private prefix, its desktop file checked by desktop-file-validate, its
// MIME package compiled by update-mime-database, and a wallet file then
// recognised by xdg-mime; the files the Help menu opens are there.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "shell_test_files.h"
#include "jv-paths.h"

namespace {

struct Ran {
  bool ok = false;  // started and ended with status 0
  std::string out;
};

// Runs the command with the environment changed by the given variables.
Ran run(const std::vector<std::string> &argv, const std::vector<std::pair<const char *, std::string>> &env = {}) {
  std::vector<const char *> args;
  for (const std::string &a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  char **envp = g_get_environ();
  for (const auto &[name, value] : env) envp = g_environ_setenv(envp, name, value.c_str(), TRUE);
  Ran r;
  g_autofree gchar *out = nullptr, *err = nullptr;
  gint status = -1;
  g_autoptr(GError) error = nullptr;
  const bool started = g_spawn_sync(nullptr, const_cast<gchar **>(args.data()), envp, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, &out, &err, &status, &error);
  g_strfreev(envp);
  r.ok = started && g_spawn_check_wait_status(status, nullptr);
  r.out = std::string(out ? out : "") + (err ? err : "") + (error ? error->message : "");
  return r;
}

class InstallTest : public ::testing::Test {
 protected:
  TempHomeDirs dirs_{"jv-install-XXXXXX"};
  std::string prefix_ = join(dirs_.root, "prefix");
  std::string share_ = join(prefix_, "share");
};

}  // namespace

TEST_F(InstallTest, DesktopFileAndMimePackageWork) {
  Ran installed = run({JV_CMAKE_COMMAND, "--install", JV_BUILD_DIR, "--prefix", prefix_});
  ASSERT_TRUE(installed.ok) << installed.out;

  // The programs and the data the program opens by name.
  for (const char *file : {"bin/jarvelle", "bin/jarvelle-portable", "share/jarvelle/datas/ChangeLog.txt",
                           "share/jarvelle/help/index.html", "share/jarvelle/images/splash.png",
                           "share/icons/hicolor/scalable/apps/jarvelle.svg"})
    EXPECT_TRUE(exists(join(prefix_, file))) << file;

  // The desktop file, named after the application ID, names the wallet type.
  const std::string desktop = join(share_, "applications/org.jarvelle.Jarvelle.desktop");
  ASSERT_TRUE(exists(desktop));
  Ran valid = run({"desktop-file-validate", desktop});
  EXPECT_TRUE(valid.ok && valid.out.empty()) << valid.out;
  g_autoptr(GKeyFile) kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(kf, desktop.c_str(), G_KEY_FILE_NONE, nullptr));
  g_auto(GStrv) types = g_key_file_get_string_list(kf, "Desktop Entry", "MimeType", nullptr, nullptr);
  ASSERT_NE(types, nullptr);
  EXPECT_TRUE(g_strv_contains(types, "application/x-jarvelle"));

  // The MIME package compiles, and a wallet is recognised by its name and,
  // under another name, by its content.
  const std::string mime = join(share_, "mime");
  ASSERT_TRUE(exists(join(mime, "packages/org.jarvelle.Jarvelle.xml")));
  Ran compiled = run({"update-mime-database", mime});
  ASSERT_TRUE(compiled.ok) << compiled.out;
  const std::string wallet = join(dirs_.root, "household.xjv");
  const std::string renamed = join(dirs_.root, "household-copy");
  const std::string content = "<?xml version=\"1.0\"?>\n<jarvelle v=\"1.6\" d=\"051004\">\n</jarvelle>\n";
  write_file(wallet, content);
  write_file(renamed, content);
  const std::vector<std::pair<const char *, std::string>> desktop_env = {
      {"XDG_DATA_DIRS", share_ + ":/usr/local/share:/usr/share"},
      {"XDG_DATA_HOME", join(dirs_.home, ".local/share")},
      {"XDG_CURRENT_DESKTOP", "GNOME"},
  };
  for (const std::string &file : {wallet, renamed}) {
    Ran type = run({"xdg-mime", "query", "filetype", file}, desktop_env);
    EXPECT_TRUE(type.ok) << type.out;
    EXPECT_EQ(type.out, "application/x-jarvelle\n") << file;
  }
}

// Start and stop of the real programs, each run in a temporary home with its
// own configuration folder. The programs close their window once shown and
// answer their messages themselves (JARVELLE_TEST_AUTOCLOSE).
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/install-dir.h"
#include "shell_test_files.h"

namespace {

// The programs are built in <build>/src; the test programs below <build>.
std::string program_path(const char *name) {
  char *dir = g_path_get_dirname(jv_exe_path_get().c_str());
  std::string d = dir;
  g_free(dir);
  for (int up = 0; up < 4 && d.size() > 1; ++up) {
    std::string candidate = join(join(d, "src"), name);
    if (g_file_test(candidate.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return candidate;
    char *parent = g_path_get_dirname(d.c_str());
    d = parent;
    g_free(parent);
  }
  return {};
}

struct RunResult {
  int status = -1;
  std::string out, err;
};

class AppRunTest : public ::testing::Test {
 protected:
  TempHomeDirs dirs_{"jv-run-XXXXXX"};
  const std::string &root_ = dirs_.root, &home_ = dirs_.home, &xdg_ = dirs_.xdg;

  // Set in the program's environment after the defaults of run().
  std::vector<std::pair<std::string, std::string>> extra_env_;

  std::string config() const { return join(xdg_, "jarvelle"); }

  // A preferences file: no splash, nothing to reopen, plus extra lines.
  void write_prefs(const std::string &dir, const std::string &general_extra = "") {
    g_mkdir_with_parents(dir.c_str(), 0700);
    write_file(join(dir, "preferences"),
               "[General]\nVersion=51004\nShowSplash=false\nShowWelcome=false\nLoadLast=false\n" + general_extra);
  }

  RunResult run(const std::string &program, const std::vector<std::string> &args) {
    RunResult r;
    EXPECT_FALSE(program.empty()) << "program not built";
    if (program.empty()) return r;
    std::vector<std::string> argv_s = {"timeout", "60", program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);

    char **env = g_get_environ();
    env = g_environ_setenv(env, "HOME", home_.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", xdg_.c_str(), TRUE);
    // No session bus: each run is its own primary instance.
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
    env = g_environ_setenv(env, "NO_AT_BRIDGE", "1", TRUE);
    env = g_environ_setenv(env, "GSETTINGS_BACKEND", "memory", TRUE);
    env = g_environ_setenv(env, "LC_ALL", "C", TRUE);
    env = g_environ_unsetenv(env, "LANGUAGE");
    env = g_environ_setenv(env, "JARVELLE_TEST_AUTOCLOSE", "1", TRUE);
    for (const auto &[name, value] : extra_env_) env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);

    char *out = nullptr, *err = nullptr;
    int wait = 0;
    GError *error = nullptr;
    bool ok = g_spawn_sync(root_.c_str(), argv.data(), env, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                           &err, &wait, &error);
    g_strfreev(env);
    EXPECT_TRUE(ok) << (error ? error->message : "");
    g_clear_error(&error);
    if (ok) {
      r.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : (WIFEXITED(wait) ? WEXITSTATUS(wait) : -1);
      r.out = out ? out : "";
      r.err = err ? err : "";
    }
    g_free(out);
    g_free(err);
    return r;
  }

  // A copy of a program in <root>/<name>/bin, so that <root>/<name> is its
  // installation folder.
  std::string install_copy(const char *program, const char *name) {
    std::string bin = join(join(root_, name), "bin");
    g_mkdir_with_parents(bin.c_str(), 0755);
    std::string dst = join(bin, program);
    std::string src = program_path(program);
    char *data = nullptr;
    gsize len = 0;
    if (src.empty() || !g_file_get_contents(src.c_str(), &data, &len, nullptr)) return {};
    bool ok = g_file_set_contents(dst.c_str(), data, static_cast<gssize>(len), nullptr);
    g_free(data);
    if (!ok) return {};
    g_chmod(dst.c_str(), 0755);
    return dst;
  }
};

}  // namespace

TEST_F(AppRunTest, VersionTouchesNothing) {
  for (const char *opt : {"--version", "-V"}) {
    RunResult r = run(program_path("jarvelle"), {opt});
    EXPECT_EQ(r.status, 0) << opt << r.err;
    EXPECT_EQ(r.out, "jarvelle - Version 5.10.4\n") << opt;
    EXPECT_FALSE(exists(config())) << opt;
  }
  // Nothing was written anywhere in the home either.
  GDir *dir = g_dir_open(home_.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(g_dir_read_name(dir), nullptr);
  g_dir_close(dir);
}

TEST_F(AppRunTest, FirstStartWritesPreferencesAtExit) {
  // Defaults throughout, the splash included.
  RunResult r = run(program_path("jarvelle"), {});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(g_file_test(config().c_str(), G_FILE_TEST_IS_DIR));
  GStatBuf st;
  ASSERT_EQ(g_stat(config().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string prefs = read_file(join(config(), "preferences"));
  EXPECT_NE(prefs.find("Version=51004"), std::string::npos) << prefs;
  // The home folder as backup folder exists: no warning.
  EXPECT_EQ(r.out.find("message:"), std::string::npos) << r.out;
}

TEST_F(AppRunTest, OldHomeFolderMoves) {
  std::string old = join(home_, ".jarvelle");
  write_prefs(old);
  std::string last = "[Jarvelle]\nLastOpenedFile=" + join(root_, "gone.xjv") + "\n";
  write_file(join(old, "lastopenedfiles"), last);

  RunResult r = run(program_path("jarvelle"), {});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(old));
  EXPECT_EQ(read_file(join(config(), "lastopenedfiles")), last);
  std::string prefs = read_file(join(config(), "preferences"));
  EXPECT_NE(prefs.find("Version=51004"), std::string::npos);
  EXPECT_NE(prefs.find("ShowSplash=false"), std::string::npos) << prefs;
}

TEST_F(AppRunTest, LoadLastWithAVanishedFileStartsEmpty) {
  write_prefs(config(), "LoadLast=true\n");
  write_file(join(config(), "lastopenedfiles"),
             "[Jarvelle]\nLastOpenedFile=" + join(root_, "deleted.xjv") + "\n");
  RunResult r = run(program_path("jarvelle"), {});
  EXPECT_EQ(r.status, 0) << r.err;
  // No message, no error.
  EXPECT_EQ(r.out.find("message:"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("failed:"), std::string::npos) << r.err;
  EXPECT_TRUE(exists(join(config(), "preferences")));
}

TEST_F(AppRunTest, MissingBackupFolderIsReportedByTheInstalledBuildOnly) {
  const std::string missing = join(root_, "no-backups-here");
  write_prefs(config(), "BakIsAutomatic=true\nBackupPath=" + missing + "\n");
  RunResult r = run(program_path("jarvelle"), {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("message: Invalid Backup directory."), std::string::npos) << r.out;

  // The portable build keeps its settings in <installation>/config and does
  // not warn.
  std::string portable = install_copy("jarvelle-portable", "portable");
  ASSERT_FALSE(portable.empty());
  std::string pconfig = join(join(root_, "portable"), "config");
  write_prefs(pconfig, "BakIsAutomatic=true\nBackupPath=" + missing + "\n");
  r = run(portable, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("message:"), std::string::npos) << r.out;
  EXPECT_NE(read_file(join(pconfig, "preferences")).find("Version=51004"), std::string::npos);
}

TEST_F(AppRunTest, PortableBuildNeverUsesTheUserConfigFolder) {
  std::string portable = install_copy("jarvelle-portable", "inst");
  ASSERT_FALSE(portable.empty());
  RunResult r = run(portable, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "jarvelle-portable - Version 5.10.4\n");
  EXPECT_FALSE(exists(join(join(root_, "inst"), "config")));

  write_prefs(join(join(root_, "inst"), "config"));
  r = run(portable, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(config()));
  GStatBuf st;
  ASSERT_EQ(g_stat(join(join(root_, "inst"), "config").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(AppRunTest, ConfigFolderThatCannotBeCreatedLeavesDefaults) {
  // The per-user configuration folder is a plain file.
  const std::string blocker = join(root_, "not-a-folder");
  write_file(blocker, "x");
  extra_env_ = {{"XDG_CONFIG_HOME", blocker}};
  RunResult r = run(program_path("jarvelle"), {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("cannot create the configuration folder"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(blocker), "x");
}

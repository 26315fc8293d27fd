// Start and stop of the real programs, each run in a temporary home with its
// own configuration folder. A run ends as a desktop logout ends it: the test
// sends SIGTERM once the program handles it, and the program closes its main
// window as File > Quit does, answering any dialog still open. What a run
// did is read from the files it left and from its log.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/install-dir.h"
#include "shell_test_files.h"

namespace {

// The programs are built in <build>/src; the test programs below <build>.
std::string program_path(const char *name) {
  g_autofree char *dir = g_path_get_dirname(jv_exe_path_get().c_str());
  std::string d = dir;
  for (int up = 0; up < 4 && d.size() > 1; ++up) {
    std::string candidate = join(join(d, "src"), name);
    if (g_file_test(candidate.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return candidate;
    g_autofree char *parent = g_path_get_dirname(d.c_str());
    d = parent;
  }
  return {};
}

struct RunResult {
  bool exited = false;  // on its own, with a status (not killed)
  int status = -1;
  std::string out, err;
};

// Waits for the condition, running the default main context; false after
// the deadline.
bool wait_until(const std::function<bool()> &done, int seconds) {
  const gint64 end = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(20000);
  }
  return true;
}

// True once the process has a handler for the signal (its SigCgt mask).
bool catches_signal(const std::string &pid, int sig) {
  std::string status = read_file("/proc/" + pid + "/status");
  size_t at = status.find("SigCgt:");
  if (at == std::string::npos) return false;
  const guint64 mask = g_ascii_strtoull(status.c_str() + at + 7, nullptr, 16);
  return (mask >> (sig - 1)) & 1;
}

class AppRunTest : public ::testing::Test {
 protected:
  TempHomeDirs dirs_{"jv-run-XXXXXX"};
  const std::string &root_ = dirs_.root, &home_ = dirs_.home, &xdg_ = dirs_.xdg;
  std::vector<std::pair<std::string, std::string>> extra_env_;
  GSubprocess *proc_ = nullptr;

  void TearDown() override {
    if (proc_) {
      g_subprocess_force_exit(proc_);
      g_subprocess_wait(proc_, nullptr, nullptr);
      g_clear_object(&proc_);
    }
  }

  std::string config() const { return join(xdg_, "jarvelle"); }

  // A preferences file: no splash, nothing to reopen, plus extra lines.
  void write_prefs(const std::string &dir, const std::string &general_extra = "") {
    g_mkdir_with_parents(dir.c_str(), 0700);
    write_file(join(dir, "preferences"),
               "[General]\nVersion=51004\nShowSplash=false\nShowWelcome=false\nLoadLast=false\n" + general_extra);
  }

  // A small data file the programs can open.
  std::string write_wallet(const std::string &path, const char *title) {
    write_file(path, std::string("<?xml version=\"1.0\"?>\n<jarvelle v=\"1.6\" d=\"051004\">\n<properties title=\"") +
                         title + "\" curr=\"1\"/>\n<cur key=\"1\" iso=\"EUR\" name=\"Euro\" symb=\"E\" frac=\"2\"/>\n"
                                 "<account key=\"1\" pos=\"1\" type=\"1\" curr=\"1\" name=\"Bank\"/>\n</jarvelle>\n");
    return path;
  }

  // Starts the program; its output goes to files under the root.
  void start(const std::string &program, const std::vector<std::string> &args) {
    ASSERT_FALSE(program.empty()) << "program not built";
    g_autoptr(GSubprocessLauncher) l = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
    char **env = g_get_environ();
    env = g_environ_setenv(env, "HOME", home_.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", xdg_.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_DATA_HOME", join(home_, ".local/share").c_str(), TRUE);
    // No session bus: each run is its own primary instance.
    env = g_environ_setenv(env, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
    env = g_environ_setenv(env, "NO_AT_BRIDGE", "1", TRUE);
    env = g_environ_setenv(env, "GSETTINGS_BACKEND", "memory", TRUE);
    env = g_environ_setenv(env, "LC_ALL", "C", TRUE);
    env = g_environ_unsetenv(env, "LANGUAGE");
    env = g_environ_unsetenv(env, "G_DEBUG");
    for (const auto &[name, value] : extra_env_) env = g_environ_setenv(env, name.c_str(), value.c_str(), TRUE);
    g_subprocess_launcher_set_environ(l, env);
    g_strfreev(env);
    g_subprocess_launcher_set_cwd(l, root_.c_str());
    g_subprocess_launcher_set_stdout_file_path(l, join(root_, "out.txt").c_str());
    g_subprocess_launcher_set_stderr_file_path(l, join(root_, "err.txt").c_str());
    std::vector<const char *> argv = {program.c_str()};
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    proc_ = g_subprocess_launcher_spawnv(l, argv.data(), &error);
    ASSERT_NE(proc_, nullptr) << (error ? error->message : "");
  }

  std::string err() const { return read_file(join(root_, "err.txt")); }

  // Ends the run: SIGTERM once the program handles it, then its exit.
  RunResult finish(bool terminate = true) {
    RunResult r;
    if (!proc_) return r;
    if (const char *pid = g_subprocess_get_identifier(proc_); terminate && pid) {
      const std::string id = pid;
      EXPECT_TRUE(wait_until([&] { return !g_subprocess_get_identifier(proc_) || catches_signal(id, SIGTERM); }, 30))
          << "the program never handled SIGTERM";
      if (g_subprocess_get_identifier(proc_)) g_subprocess_send_signal(proc_, SIGTERM);
    }
    bool done = false;
    g_subprocess_wait_async(proc_, nullptr, [](GObject *, GAsyncResult *, gpointer d) { *static_cast<bool *>(d) = true; },
                            &done);
    EXPECT_TRUE(wait_until([&] { return done; }, 60)) << "the program did not end";
    if (done) {
      r.exited = g_subprocess_get_if_exited(proc_);
      if (r.exited) r.status = g_subprocess_get_exit_status(proc_);
    }
    r.out = read_file(join(root_, "out.txt"));
    r.err = err();
    if (done) g_clear_object(&proc_);
    return r;
  }

  RunResult run(const std::string &program, const std::vector<std::string> &args) {
    start(program, args);
    return finish();
  }

  // A copy of a program in <root>/<name>/bin, so that <root>/<name> is its
  // installation folder.
  std::string install_copy(const char *program, const char *name) {
    std::string bin = join(join(root_, name), "bin");
    g_mkdir_with_parents(bin.c_str(), 0755);
    std::string dst = join(bin, program);
    std::string src = program_path(program);
    g_autofree char *data = nullptr;
    gsize len = 0;
    if (src.empty() || !g_file_get_contents(src.c_str(), &data, &len, nullptr)) return {};
    if (!g_file_set_contents(dst.c_str(), data, static_cast<gssize>(len), nullptr)) return {};
    g_chmod(dst.c_str(), 0755);
    return dst;
  }

  // The path stored as the last opened file, once the run has stored it.
  bool last_opened_is(const std::string &path) const {
    return read_file(join(config(), "lastopenedfiles")).find("LastOpenedFile=" + path + "\n") != std::string::npos;
  }
};

}  // namespace

TEST_F(AppRunTest, VersionTouchesNothing) {
  for (const char *opt : {"--version", "-V"}) {
    start(program_path("jarvelle"), {opt});
    RunResult r = finish(false);
    EXPECT_TRUE(r.exited) << opt;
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

TEST_F(AppRunTest, FirstStartWithItsWelcomeEndsCleanlyAndWritesPreferences) {
  // Defaults throughout: the splash, then the welcome dialog, which the
  // termination answers.
  RunResult r = run(program_path("jarvelle"), {});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(g_file_test(config().c_str(), G_FILE_TEST_IS_DIR));
  GStatBuf st;
  ASSERT_EQ(g_stat(config().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string prefs = read_file(join(config(), "preferences"));
  EXPECT_NE(prefs.find("Version=51004"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("ShowWelcome=true"), std::string::npos) << prefs;
  EXPECT_EQ(r.err.find("CRITICAL"), std::string::npos) << r.err;
}

TEST_F(AppRunTest, TerminationWhileAStartMessageIsOpenEndsCleanly) {
  // The missing backup folder is reported at start: a modal message is open
  // whenever the termination comes.
  write_prefs(config(), "BakIsAutomatic=true\nBackupPath=" + join(root_, "no-backups-here") + "\n");
  for (int i = 0; i < 3; ++i) {
    RunResult r = run(program_path("jarvelle"), {});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("CRITICAL"), std::string::npos) << r.err;
    EXPECT_NE(read_file(join(config(), "preferences")).find("BakIsAutomatic=true"), std::string::npos);
  }
}

TEST_F(AppRunTest, OldHomeFolderMoves) {
  std::string old = join(home_, ".jarvelle");
  write_prefs(old);
  std::string last = "[Jarvelle]\nLastOpenedFile=" + join(root_, "gone.xjv") + "\n";
  write_file(join(old, "lastopenedfiles"), last);

  RunResult r = run(program_path("jarvelle"), {});
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(old));
  EXPECT_EQ(read_file(join(config(), "lastopenedfiles")), last);
  std::string prefs = read_file(join(config(), "preferences"));
  EXPECT_NE(prefs.find("Version=51004"), std::string::npos);
  EXPECT_NE(prefs.find("ShowSplash=false"), std::string::npos) << prefs;
}

TEST_F(AppRunTest, LoadLastReopensTheFileAndAVanishedOneIsSilentlySkipped) {
  const std::string wallet = write_wallet(join(root_, "kept.xjv"), "Kept");
  write_prefs(config(), "LoadLast=true\n");
  const std::string store = join(config(), "lastopenedfiles");
  write_file(store, "[Jarvelle]\nLastOpenedFile=" + wallet + "\n");
  struct utimbuf long_ago = {1000000000, 1000000000};
  ASSERT_EQ(utime(store.c_str(), &long_ago), 0);
  start(program_path("jarvelle"), {});
  // A file read whole is stored again as the last opened one.
  auto rewritten = [&] {
    GStatBuf st;
    return g_stat(store.c_str(), &st) == 0 && st.st_mtime != 1000000000;
  };
  EXPECT_TRUE(wait_until(rewritten, 30)) << err();
  RunResult r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(last_opened_is(wallet));

  write_file(join(config(), "lastopenedfiles"), "[Jarvelle]\nLastOpenedFile=" + join(root_, "deleted.xjv") + "\n");
  r = run(program_path("jarvelle"), {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("failed:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Unable to open"), std::string::npos) << r.err;
}

TEST_F(AppRunTest, CommandLineFileIsResolvedFromTheLaunchFolderOrAFileUri) {
  write_prefs(config());
  const std::string first = write_wallet(join(root_, "first.xjv"), "First");
  const std::string second = write_wallet(join(root_, "second.xjv"), "Second");
  // A relative name, with a second file that is ignored.
  start(program_path("jarvelle"), {"first.xjv", "second.xjv"});
  EXPECT_TRUE(wait_until([&] { return last_opened_is(first); }, 30)) << err();
  RunResult r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(last_opened_is(first));

  g_autofree gchar *uri = g_filename_to_uri(second.c_str(), nullptr, nullptr);
  start(program_path("jarvelle"), {uri});
  EXPECT_TRUE(wait_until([&] { return last_opened_is(second); }, 30)) << err();
  r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(AppRunTest, MissingCommandLineFileIsNamed) {
  write_prefs(config());
  start(program_path("jarvelle"), {"missing.xjv"});
  const std::string expected = "Unable to open '" + join(root_, "missing.xjv") + "', the file does not exist.";
  EXPECT_TRUE(wait_until([&] { return err().find(expected) != std::string::npos; }, 30)) << err();
  // The "File error" message naming it is open now; the end answers it.
  RunResult r = finish();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(join(config(), "lastopenedfiles")));
}

TEST_F(AppRunTest, PortableBuildKeepsItsSettingsInItsFolder) {
  std::string portable = install_copy("jarvelle-portable", "inst");
  ASSERT_FALSE(portable.empty());
  start(portable, {"--version"});
  RunResult r = finish(false);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "jarvelle-portable - Version 5.10.4\n");
  const std::string pconfig = join(join(root_, "inst"), "config");
  EXPECT_FALSE(exists(pconfig));

  write_prefs(pconfig, "BakIsAutomatic=true\nBackupPath=" + join(root_, "no-backups-here") + "\n");
  r = run(portable, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(exists(config()));
  GStatBuf st;
  ASSERT_EQ(g_stat(pconfig.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(read_file(join(pconfig, "preferences")).find("Version=51004"), std::string::npos);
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

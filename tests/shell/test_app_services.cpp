// The application core's services, driven in-process with a temporary home
// and configuration folder.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/callouts.h"
#include "core/fixture.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "platform/open-external.h"
#include "platform/secret.h"
#include "shell/app.h"
#include "shell_test_files.h"
#include "support/gui_shot.h"
#include "widgets/ui-dialogs.h"
#include "jv-paths.h"

namespace {

// Gives the names in a folder, sorted because GDir hands them out in no fixed order and the tests
// compare whole lists. A folder that cannot be opened gives an empty list, just as an empty one
// does, so an empty result alone does not prove that the folder exists.
std::vector<std::string> list_dir(const std::string &path) {
  std::vector<std::string> out;
  if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char *name = g_dir_read_name(dir)) out.emplace_back(name);
    g_dir_close(dir);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// HOME and XDG_CONFIG_HOME point into a temporary folder before anything
// asks GLib for them.
struct TempHome : TempHomeDirs {
  // Another name for the base's xdg, not a copy. The base is constructed before this member, so
  // the reference binds to a finished string.
  const std::string &config = xdg;
  TempHome() : TempHomeDirs("jv-app-XXXXXX") {
    g_setenv("HOME", home.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
  }
};

// Built on the first call and kept until the process ends, so the tests here share one home and
// one configuration folder. What a test leaves there, the next one finds, unless TearDown removes
// it.
TempHome &temp_home() {
  static TempHome h;
  return h;
}
// The comma expression runs temp_home() for its effect and yields true. As a global it is
// initialised along with the program's other globals, ahead of the test bodies, which is what gets
// the environment set early enough.
const bool kHomeReady = (temp_home(), true);

// A wallet with the preference defaults and the program's folders.
class AppTest : public ::testing::Test {
 protected:
  std::unique_ptr<WalletEnv> env_;
  std::string work_;
  // The wallet environment comes first and the folders are set up on top of it; TearDown undoes
  // the two in reverse. The work folder is new for each test, while home and configuration stay
  // the same paths throughout.
  void SetUp() override {
    ASSERT_TRUE(kHomeReady);
    env_ = std::make_unique<WalletEnv>();
    app_dirs_setup(false);
    char *w = g_build_filename(temp_home().root.c_str(), "work-XXXXXX", nullptr);
    // g_mkdtemp writes the real name over the XXXXXX in place, so w can be copied into work_ only
    // after this call.
    ASSERT_NE(g_mkdtemp(w), nullptr);
    work_ = w;
    g_free(w);
  }
  // The configuration folder and ~/.jarvelle live in the shared home and have to go after each
  // test: the first-run tests expect to find neither. The folder is asked for and removed before
  // app_dirs_cleanup() drops what app_dirs_setup() registered.
  void TearDown() override {
    remove_tree(work_);
    remove_tree(app_config_dir_get());
    remove_tree(join(temp_home().home, ".jarvelle"));
    app_dirs_cleanup();
    env_.reset();
  }
};

}  // namespace

// ---------------------------------------------------------------- folders

TEST(AppDirs, InstalledLayoutBuildTreeAndPortable) {
  ASSERT_TRUE(kHomeReady);
  char *r = g_dir_make_tmp("jv-dirs-XXXXXX", nullptr);
  std::string root = r;
  g_free(r);

  // No share/jarvelle below it: the build tree's data.
  AppDirs b = app_dirs_compute(root, false, "/u/.config");
  EXPECT_EQ(b.config, "/u/.config/jarvelle");
  EXPECT_EQ(b.images, std::string(JV_SOURCE_SHARE) + "/jarvelle/images");
  EXPECT_EQ(b.icons, std::string(JV_SOURCE_SHARE) + "/jarvelle/icons");
  EXPECT_EQ(b.help, std::string(JV_SOURCE_SHARE) + "/jarvelle/help");
  EXPECT_EQ(b.datas, std::string(JV_SOURCE_SHARE) + "/jarvelle/datas");
  EXPECT_EQ(b.locale, JV_LOCALE_BUILD);
  // The comparisons above look at strings alone; this one shows that the computed folder really
  // holds the program's images.
  EXPECT_TRUE(g_file_test((b.images + "/splash.png").c_str(), G_FILE_TEST_IS_REGULAR));

  // Creating this one folder is what turns the same root from a build tree into an installed
  // layout; the arguments of the next call are unchanged.
  ASSERT_EQ(g_mkdir_with_parents(join(root, "share/jarvelle").c_str(), 0755), 0);
  AppDirs i = app_dirs_compute(root, false, "/u/.config");
  EXPECT_EQ(i.config, "/u/.config/jarvelle");
  EXPECT_EQ(i.images, root + "/share/jarvelle/images");
  EXPECT_EQ(i.icons, root + "/share/jarvelle/icons");
  EXPECT_EQ(i.locale, root + "/share/locale");
  EXPECT_EQ(i.help, root + "/share/jarvelle/help");
  EXPECT_EQ(i.datas, root + "/share/jarvelle/datas");

  // Portable moves the configuration below the root and ignores the third argument. The data
  // folders stay where the installed layout has them.
  AppDirs p = app_dirs_compute(root, true, "/u/.config");
  EXPECT_EQ(p.config, root + "/config");
  EXPECT_EQ(p.datas, root + "/share/jarvelle/datas");
  remove_tree(root);
}

TEST_F(AppTest, FoldersAreRegisteredWithTheCore) {
  EXPECT_EQ(app_config_dir_get(), join(temp_home().config, "jarvelle"));
  // The core reads its folders through callouts, so both routes must name the same place or core
  // and shell would work on different files.
  EXPECT_EQ(core_callouts().config_dir(), app_config_dir_get());
  EXPECT_EQ(core_callouts().datas_dir(), app_datas_dir_get());
  for (const std::string *d : {&app_images_dir_get(), &app_icons_dir_get(), &app_locale_dir_get(),
                               &app_help_dir_get(), &app_datas_dir_get()})
    EXPECT_FALSE(d->empty());
}

TEST_F(AppTest, ConfigFolderIsCreatedPrivateAndFirstRunOnlyOnce) {
  const std::string dir = app_config_dir_get();
  // Guards the test itself: with a folder left over from another test, the call below would take
  // the path for an existing one and first_run would prove nothing.
  ASSERT_FALSE(exists(dir));
  app_config_dir_setup();
  ASSERT_TRUE(g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_TRUE(GLOBALS->first_run);
  GStatBuf st;
  ASSERT_EQ(g_stat(dir.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read, write and search for the
  // owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // An existing folder is made private again; no first run.
  g_chmod(dir.c_str(), 0755);
  // The flag is written on each call, not just raised: it was true after the first call and has to
  // be false after this one.
  app_config_dir_setup();
  EXPECT_FALSE(GLOBALS->first_run);
  ASSERT_EQ(g_stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A configuration folder made by taking over the old one still counts as a first run. Both files
// have to arrive with their content unchanged, and the emptied old folder is removed.
TEST_F(AppTest, OldHomeFolderMovesIntoTheNewOne) {
  const std::string old = join(temp_home().home, ".jarvelle");
  ASSERT_EQ(g_mkdir(old.c_str(), 0755), 0);
  write_file(join(old, "preferences"), "[General]\nVersion=51004\n");
  write_file(join(old, "lastopenedfiles"), "[Jarvelle]\nLastOpenedFile=/x/home.xjv\n");

  app_config_dir_setup();
  EXPECT_TRUE(GLOBALS->first_run);
  EXPECT_EQ(read_file(join(app_config_dir_get(), "preferences")), "[General]\nVersion=51004\n");
  EXPECT_EQ(read_file(join(app_config_dir_get(), "lastopenedfiles")),
            "[Jarvelle]\nLastOpenedFile=/x/home.xjv\n");
  EXPECT_FALSE(exists(old));
}

TEST_F(AppTest, OldHomeFolderStaysWhenAMoveFails) {
  const std::string old = join(temp_home().home, ".jarvelle");
  ASSERT_EQ(g_mkdir(old.c_str(), 0755), 0);
  write_file(join(old, "preferences"), "[General]\n");
  // No "lastopenedfiles": that move fails, the folder stays.
  app_config_dir_setup();
  EXPECT_EQ(read_file(join(app_config_dir_get(), "preferences")), "[General]\n");
  // The moves are independent. The one that worked is not rolled back when the other fails, so
  // preferences exists in the new folder alone.
  EXPECT_FALSE(exists(join(old, "preferences")));
  EXPECT_TRUE(g_file_test(old.c_str(), G_FILE_TEST_IS_DIR));
}

// Two ways to fail. With an unwritable target the source must survive, since it is then the sole
// copy; with a missing source no empty target may appear.
TEST_F(AppTest, ConfigFileMoveKeepsTheSourceWhenTheWriteFails) {
  const std::string src = join(work_, "a"), dst = join(work_, "no-such-folder/b");
  write_file(src, "data");
  EXPECT_FALSE(app_config_file_move(src.c_str(), dst.c_str()));
  EXPECT_EQ(read_file(src), "data");
  EXPECT_FALSE(app_config_file_move(join(work_, "missing").c_str(), join(work_, "c").c_str()));
  EXPECT_FALSE(exists(join(work_, "c")));
}

TEST_F(AppTest, OnlyThePortableBuildDoesWithoutTheSecretStore) {
  // The mode outlives a single test, so it is saved here and put back at the end. The checks
  // between are EXPECTs, which do not leave the function, so the last line is reached even when
  // one fails.
  const SecretStoreMode before = secret_store_mode_get();
  app_secret_store_setup(true);
  EXPECT_EQ(secret_store_mode_get(), SecretStoreMode::Unavailable);
  EXPECT_FALSE(secret_store_available());
  app_secret_store_setup(false);
  EXPECT_EQ(secret_store_mode_get(), SecretStoreMode::System);
  secret_store_mode_set(before);
}

// ---------------------------------------------------------------- file name

TEST_F(AppTest, FilenameEnsureExt) {
  // The extension starts at the last dot of the last path component. A dot in a folder name does
  // not count (/a/my.docs/home gains .xjv), nor does one that begins the name (.wallet becomes
  // .wallet.xjv). Of home.tar.gz just .gz is replaced, and .XJV in capitals is rewritten in lower
  // case.
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"/a/home.xjv", "/a/home.xjv"},   {"/a/home.txt", "/a/home.xjv"},
      {"/a/home", "/a/home.xjv"},       {"/a/my.docs/home", "/a/my.docs/home.xjv"},
      {"/a/.wallet", "/a/.wallet.xjv"}, {"/a/home.tar.gz", "/a/home.tar.xjv"},
      {"/a/home.XJV", "/a/home.xjv"},   {"home", "home.xjv"},
  };
  for (const Case &c : cases) {
    app_filename_set_ensure_ext(c.in);
    EXPECT_EQ(GLOBALS->path, c.out) << c.in;
  }
  wallet_path_set("/b/data.old");
  // A null name means the current wallet path: /b/data.old, set just above, becomes /b/data.xjv.
  app_filename_set_ensure_ext(nullptr);
  EXPECT_EQ(GLOBALS->path, "/b/data.xjv");
}

// ---------------------------------------------------------------- backups

class BackupTest : public AppTest {
 protected:
  // The folder for dated backups and the path of the data file. SetUp creates the folder but not
  // the file, so a test chooses whether a version exists before its first save.
  std::string bak_, file_;
  void SetUp() override {
    AppTest::SetUp();
    bak_ = join(work_, "bak");
    g_mkdir(bak_.c_str(), 0755);
    PREFS->BackupPath = bak_;
    PREFS->BakIsAutomatic = true;
    GDate d;
    g_date_clear(&d, 1);
    g_date_set_dmy(&d, 15, G_DATE_MARCH, 2024);
    // Dated backups take their day from GLOBALS->today, a Julian day number, and not from the
    // clock. Fixing it at 15 March 2024 makes the expected name home-20240315.bak whatever the day
    // of the run.
    GLOBALS->today = g_date_get_julian(&d);
    file_ = join(work_, "home.xjv");
    wallet_path_set(file_.c_str());
  }
  // The previous copy sits beside the data file, outside the backup folder, under the same name
  // with a tilde added.
  std::string prev() const { return join(work_, "home.xjv~"); }
  // Expects the date as eight digits, year first, so that sorting by name also sorts by age.
  std::string dated(const char *ymd) const { return join(bak_, std::string("home-") + ymd + ".bak"); }
  // One save: the copies, then the new content.
  void save(const std::string &content) {
    // The copies are taken from the file on disk, so this has to run before the write. The other
    // way round, the previous copy would hold the new content and Revert would have nothing to go
    // back to.
    app_file_backup();
    write_file(file_, content);
  }
};

TEST_F(BackupTest, FirstSaveCopiesNothing) {
  // When the backup step runs there is no data file yet, hence nothing to copy, and the write then
  // creates v1.
  save("v1");
  EXPECT_FALSE(exists(prev()));
  EXPECT_TRUE(list_dir(bak_).empty());
}

TEST_F(BackupTest, NoDataFileRemovesAStalePreviousCopy) {
  // The previous copy of a file that no longer exists belongs to no saved
  // version: Revert must not reload it.
  write_file(prev(), "unrelated");
  // Called without a following write, to show that the backup step itself removes the stale copy.
  app_file_backup();
  EXPECT_FALSE(exists(prev()));
  save("v1");
  EXPECT_FALSE(exists(prev()));
  // The first save that finds a file on disk: v1 is copied, then v2 replaces it.
  save("v2");
  EXPECT_EQ(read_file(prev()), "v1");
}

TEST_F(BackupTest, TwoSavesTheSameDay) {
  // Written directly and not through save(), so the first save already has a version to copy.
  write_file(file_, "v1");
  save("v2");
  EXPECT_EQ(read_file(prev()), "v1");
  EXPECT_EQ(read_file(dated("20240315")), "v1");
  save("v3");
  // The previous copy follows each save, while the dated one is made once a day: after v1, v2, v3
  // the first holds v2 and the second still v1.
  EXPECT_EQ(read_file(prev()), "v2");
  // The day's backup keeps the file as it was before the first save.
  EXPECT_EQ(read_file(dated("20240315")), "v1");
  EXPECT_EQ(list_dir(bak_), std::vector<std::string>{"home-20240315.bak"});

  // Next day: a second dated copy.
  GLOBALS->today += 1;
  // One more Julian day gives 20240316. The file on disk holds v3 at that moment, so v3 is what
  // the new dated copy keeps.
  save("v4");
  EXPECT_EQ(read_file(dated("20240316")), "v3");
  EXPECT_EQ(list_dir(bak_).size(), 2u);
}

TEST_F(BackupTest, NoDatedBackupWhenAutomaticBackupsAreOff) {
  PREFS->BakIsAutomatic = false;
  write_file(file_, "v1");
  write_file(dated("20200101"), "old");
  // A limit of 0 would delete the 2020 backup if pruning ran. Its survival shows that switching
  // automatic backups off stops the pruning as well as the copying.
  PREFS->BakMaxNumCopies = 0;
  save("v2");
  EXPECT_EQ(read_file(prev()), "v1");
  EXPECT_EQ(list_dir(bak_), std::vector<std::string>{"home-20200101.bak"});
}

TEST_F(BackupTest, PruningKeepsTheNewestAndOnlyTouchesDatedBackups) {
  const char *old[] = {"20240314", "20240101", "20231231", "20230615", "20220101", "20200229", "19991231"};
  for (const char *ymd : old) write_file(dated(ymd), ymd);
  // Names that are not dated backups of home.xjv.
  const std::vector<std::string> others = {"home-2024.bak",        "home-abcdefgh.bak",  "home-202401011.bak",
                                           "other-20200101.bak",   "home-20200101.bak~", "home-20200101.BAK",
                                           "xhome-20200101.bak",   "home_20200101.bak"};
  for (const std::string &n : others) write_file(join(bak_, n), "keep");
  write_file(file_, "now");

  // The limits run downwards because the cases share one folder and pruned files do not come back.
  // The first call adds 20240315 to the seven old backups, making eight; a limit of 5 then drops
  // 20220101, 20200229 and 19991231. With 0 even the copy of the current day goes.
  struct Case {
    int keep;
    std::vector<std::string> dated_left;
  } cases[] = {
      {5, {"20240101", "20240314", "20240315", "20230615", "20231231"}},
      {2, {"20240314", "20240315"}},
      {0, {}},
  };
  for (const Case &c : cases) {
    PREFS->BakMaxNumCopies = static_cast<int16_t>(c.keep);
    app_file_backup();
    std::vector<std::string> want = others;
    for (const std::string &ymd : c.dated_left) want.push_back("home-" + ymd + ".bak");
    // The expected names mix two groups, so they are sorted to match the order of list_dir().
    std::sort(want.begin(), want.end());
    EXPECT_EQ(list_dir(bak_), want) << "BakMaxNumCopies " << c.keep;
  }
}

// Read as a pattern, ho?e would also match home, and pruning would delete another wallet's backup.
// With a limit of 0 the wallet's own copies disappear, and home-20200101.bak must be what is left.
TEST_F(BackupTest, PatternCharactersInTheNameAreLiteral) {
  std::string odd = join(work_, "ho?e.xjv");
  wallet_path_set(odd.c_str());
  write_file(odd, "x");
  write_file(dated("20200101"), "someone else's");
  write_file(join(bak_, "ho?e-20200101.bak"), "mine");
  PREFS->BakMaxNumCopies = 0;
  app_file_backup();
  EXPECT_EQ(list_dir(bak_), std::vector<std::string>{"home-20200101.bak"});
}

TEST_F(BackupTest, NoBackupFolderTakesNoDatedCopy) {
  // An empty BackupPath would put the dated copy in the current folder.
  char *cwd = g_get_current_dir();
  // Making the work folder the current one means a stray dated copy would land where the listing
  // below sees it.
  ASSERT_EQ(chdir(work_.c_str()), 0);
  PREFS->BackupPath.clear();
  write_file(file_, "v1");
  save("v2");
  EXPECT_EQ(read_file(prev()), "v1");
  EXPECT_EQ(list_dir(work_), (std::vector<std::string>{"bak", "home.xjv", "home.xjv~"}));
  EXPECT_TRUE(list_dir(bak_).empty());
  // The old current folder is restored before TearDown, which deletes work_.
  EXPECT_EQ(chdir(cwd), 0);
  g_free(cwd);
}

TEST_F(BackupTest, FailedCopyKeepsThePreviousCopy) {
  write_file(prev(), "last good");
  // A data file that exists but cannot be read.
  ASSERT_EQ(symlink("/proc/self/mem", file_.c_str()), 0);
  char *probe = nullptr;
  // Tries the premise first: where the read succeeds, the test could not produce a failed copy, so
  // it is skipped and not failed.
  if (g_file_get_contents(file_.c_str(), &probe, nullptr, nullptr)) {
    g_free(probe);
    GTEST_SKIP() << "/proc/self/mem is readable here";
  }
  app_file_backup();
  EXPECT_EQ(read_file(prev()), "last good");
  EXPECT_TRUE(list_dir(bak_).empty());
  // No temporary file is left behind.
  for (const std::string &n : list_dir(work_)) EXPECT_TRUE(n == "bak" || n == "home.xjv" || n == "home.xjv~") << n;
}

TEST_F(BackupTest, CopiesKeepThePermissionsOfTheDataFile) {
  write_file(file_, "v1");
  // A mode narrower than new files usually get, so a copy created with default permissions would
  // show up.
  g_chmod(file_.c_str(), 0600);
  save("v2");
  GStatBuf st;
  ASSERT_EQ(g_stat(prev().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(g_stat(dated("20240315").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---------------------------------------------------------------- last opened

TEST_F(AppTest, LastOpenedStore) {
  // The store lives in the configuration folder, which AppTest's SetUp does not create.
  app_config_dir_setup();
  const std::string store = join(app_config_dir_get(), "lastopenedfiles");
  EXPECT_EQ(app_lastopened_get(), "");  // no store yet

  const std::string data = join(work_, "home.xjv");
  // The data file has to exist, since a stored path whose file is gone is not handed back, as
  // shown further down.
  write_file(data, "x");
  wallet_path_set(data.c_str());
  app_lastopened_save();
  EXPECT_EQ(app_lastopened_get(), data);
  GStatBuf st;
  ASSERT_EQ(g_stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Read with GKeyFile and not through the service, which pins the group and key names on disk. A
  // save and load that agreed on a wrong name would pass the check above.
  GKeyFile *kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(kf, store.c_str(), G_KEY_FILE_NONE, nullptr));
  char *v = g_key_file_get_string(kf, "Jarvelle", "LastOpenedFile", nullptr);
  EXPECT_STREQ(v, data.c_str());
  g_free(v);
  g_key_file_free(kf);

  // Backups and an empty path are never stored.
  const std::string before = read_file(store);
  // The file is compared as a whole, so a refused path must leave the earlier entry in place and
  // not blank it.
  for (const char *p : {"/x/home.xjv~", "/x/home-20240101.bak", ""}) {
    wallet_path_set(p);
    app_lastopened_save();
    EXPECT_EQ(read_file(store), before) << p;
  }

  // The file vanished: no path.
  g_remove(data.c_str());
  EXPECT_EQ(app_lastopened_get(), "");

  // A store without the key, or unreadable text, gives no path.
  write_file(store, "[Jarvelle]\nOther=1\n");
  EXPECT_EQ(app_lastopened_get(), "");
  write_file(store, "not a key file");
  EXPECT_EQ(app_lastopened_get(), "");
}

// ---------------------------------------------------------------- misc services

TEST_F(AppTest, TodayRefresh) {
  // Zero cannot be the current day, so the first refresh has to report a change. The return value
  // says whether the day moved, not whether the call worked.
  GLOBALS->today = 0;
  EXPECT_TRUE(app_today_refresh());
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_time_t(&d, time(nullptr));
  EXPECT_EQ(GLOBALS->today, g_date_get_julian(&d));
  EXPECT_FALSE(app_today_refresh());
  // Stands in for midnight passing while the program runs.
  GLOBALS->today -= 1;
  EXPECT_TRUE(app_today_refresh());
}

TEST_F(AppTest, OpenExternal) {
  std::vector<std::string> seen;
  // The launcher records the address and reports success, so no browser starts. It holds a
  // reference to the local seen and is therefore taken out again before the function ends.
  jv_open_external_launcher_set([&](const std::string &uri) {
    seen.push_back(uri);
    return true;
  });
  EXPECT_FALSE(app_open_external(nullptr));
  EXPECT_FALSE(app_open_external("javascript:alert(1)"));
  EXPECT_TRUE(app_open_external("https://example.org/"));
  EXPECT_TRUE(app_open_external("/tmp/help.html"));
  jv_open_external_launcher_set(nullptr);
  // Two entries for four calls: the null and the javascript address were refused before reaching
  // the launcher. The plain path arrived as a file URI.
  EXPECT_EQ(seen, (std::vector<std::string>{"https://example.org/", "file:///tmp/help.html"}));
}

namespace {

// A global because GLib's log handler is a plain function pointer and cannot capture a local.
// Users clear it before they install capture_log.
std::vector<std::string> g_logged;

void capture_log(const gchar *, GLogLevelFlags, const gchar *message, gpointer) {
  g_logged.emplace_back(message ? message : "");
}

}  // namespace

class GtkAppTest : public AppTest {
 protected:
  GtkApplication *app_ = nullptr;
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
    app_ = gtk_application_new("org.jarvelle.ServicesTest", G_APPLICATION_NON_UNIQUE);
    // Registering runs the application's startup, which GTK wants done before windows are added.
    // The non-unique flag lets test runs proceed side by side.
    ASSERT_TRUE(g_application_register(G_APPLICATION(app_), nullptr, nullptr));
    GLOBALS->application = G_OBJECT(app_);
  }
  // Destroying a window takes it off the application's list, so the head is fetched anew each
  // round; a kept list node would be stale. The global pointer is cleared before the reference is
  // dropped, so it does not point to a freed object.
  void TearDown() override {
    while (GList *l = gtk_application_get_windows(app_)) gtk_widget_destroy(GTK_WIDGET(l->data));
    GLOBALS->application = nullptr;
    g_clear_object(&app_);
    AppTest::TearDown();
  }
  // The key is stored as a pointer-sized integer. Zero would be stored as NULL, which reads the
  // same as no key, so windows need a key other than 0.
  GtkWidget *window_with_key(int key) {
    GtkWidget *w = gtk_application_window_new(app_);
    g_object_set_data(G_OBJECT(w), "key", GINT_TO_POINTER(key));
    return w;
  }
};

TEST_F(GtkAppTest, SplashKeepsItsSecondWhileTheStartGoesOn) {
  PREFS->ShowSplash = false;
  EXPECT_EQ(app_splash_new(), nullptr);

  PREFS->ShowSplash = true;
  GtkWidget *splash = app_splash_new();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(splash));
  EXPECT_TRUE(gui_shot_write(splash, "splash").written);
  GtkWidget *watch = splash;
  // GLib sets watch to null when the splash is destroyed, which lets the test ask whether the
  // window still lives without touching freed memory.
  g_object_add_weak_pointer(G_OBJECT(splash), reinterpret_cast<gpointer *>(&watch));
  // Work the start queues on the main loop runs while the splash shows.
  bool started = false;
  g_idle_add(
      [](gpointer done) -> gboolean {
        *static_cast<bool *>(done) = true;
        return G_SOURCE_REMOVE;
      },
      &started);
  // This call asks for the end but does not wait for it: the window must still be there on return,
  // and the main loop must stay free to run the queued work.
  app_splash_destroy(splash);
  ASSERT_NE(watch, nullptr) << "the splash went before its second";
  while (!started) g_main_context_iteration(nullptr, TRUE);
  // The idle callback has run by now, and the splash must not have been closed in exchange.
  EXPECT_NE(watch, nullptr);
  EXPECT_TRUE(watch && gtk_widget_get_visible(watch));
  // Its second over, it goes by itself.
  const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (watch && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(watch, nullptr);

  // One cut short (the run ends first) is closed at once.
  splash = app_splash_new();
  watch = splash;
  // The first weak pointer ended with its object, so the new splash needs its own.
  g_object_add_weak_pointer(G_OBJECT(splash), reinterpret_cast<gpointer *>(&watch));
  app_splash_destroy(splash);
  // No main loop iteration follows, so the window must be gone when this returns, with its second
  // not yet over.
  app_splash_close_now();
  EXPECT_EQ(watch, nullptr);
}

TEST_F(GtkAppTest, FindWindowByKey) {
  // A window without a key. None of the lookups below may return it.
  GtkWidget *plain = gtk_application_window_new(app_);
  GtkWidget *all = window_with_key(-1);
  GtkWidget *acc3 = window_with_key(3);
  (void)plain;
  EXPECT_EQ(jarvelle_app_find_window(-1), GTK_WINDOW(all));
  EXPECT_EQ(jarvelle_app_find_window(3), GTK_WINDOW(acc3));
  EXPECT_EQ(jarvelle_app_find_window(4), nullptr);
  gtk_widget_destroy(acc3);
  // A destroyed window must not be found any more, or callers would be handed a dead pointer.
  EXPECT_EQ(jarvelle_app_find_window(3), nullptr);

  g_logged.clear();
  // The failed precondition is expected to log, so the message is caught here and the former
  // handler put back right after the one call.
  GLogFunc old = g_log_set_default_handler(capture_log, nullptr);
  EXPECT_EQ(jarvelle_app_find_window(0), nullptr);
  g_log_set_default_handler(old, nullptr);
  ASSERT_EQ(g_logged.size(), 1u);
  // The text has to name both the function and the condition, so the null result comes from the
  // argument check and not from a search that found nothing.
  EXPECT_NE(g_logged[0].find("jarvelle_app_find_window"), std::string::npos) << g_logged[0];
  EXPECT_NE(g_logged[0].find("needle_key != 0"), std::string::npos) << g_logged[0];
}

// app_config_dir_setup() tries to create the folder, and app_config_dir_check() tells the user if
// that left no usable one. Its return value says whether a message was shown, and a second call
// must stay quiet.
TEST_F(GtkAppTest, SettingsThatCannotBeStoredAreToldOnce) {
  const std::string dir = app_config_dir_get();
  g_autofree gchar *parent = g_path_get_dirname(dir.c_str());
  const std::string up = parent;
  struct Case {
    const char *name;
    int parent_mode;    // of the folder holding it
    bool file_instead;  // a file where the folder should be
    bool told;
  } cases[] = {
      {"a folder that takes files", 0755, false, false},
      {"a file in the folder's place", 0755, true, true},
      // As on a read-only installation folder; root writes there anyway.
      {"a read-only parent", 0555, false, getuid() != 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    remove_tree(dir);
    if (c.file_instead) write_file(dir, "x");
    // Set after the file is written, because with 0555 on the parent the test could not have
    // placed it there.
    g_chmod(up.c_str(), c.parent_mode);
    UiDialogScript script;
    if (c.told) script.answer(GTK_RESPONSE_OK);
    app_config_dir_setup();
    EXPECT_EQ(app_config_dir_check(nullptr), c.told);
    EXPECT_FALSE(app_config_dir_check(nullptr)) << "told twice";
    // Put back before the ASSERT below, which may leave the function; a parent left read-only
    // would get in the way of later tests and of the cleaning up.
    g_chmod(up.c_str(), 0755);
    if (!c.told) continue;
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].primary, "Settings cannot be saved");
    EXPECT_NE(script.seen()[0].secondary.find("'" + dir + "'"), std::string::npos) << script.seen()[0].secondary;
  }
  remove_tree(dir);
}

// True means that the user was told. A message is due just when automatic backups are on and
// nothing exists at the path.
TEST_F(GtkAppTest, BackupFolderCheck) {
  UiDialogScript script;
  PREFS->BakIsAutomatic = true;
  PREFS->BackupPath = work_;
  EXPECT_FALSE(app_backup_dir_check(nullptr));
  // A file there counts as existing too.
  write_file(join(work_, "f"), "x");
  PREFS->BackupPath = join(work_, "f");
  EXPECT_FALSE(app_backup_dir_check(nullptr));

  PREFS->BackupPath = join(work_, "gone");
  PREFS->BakIsAutomatic = false;
  EXPECT_FALSE(app_backup_dir_check(nullptr));
  PREFS->BakIsAutomatic = true;
  script.answer(GTK_RESPONSE_OK);
  EXPECT_TRUE(app_backup_dir_check(nullptr));
  // The script has recorded one dialog in the whole test, so the three earlier calls really showed
  // none and did not merely return false.
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "Invalid Backup directory.");
  EXPECT_EQ(script.seen()[0].secondary, "The files backup will not work, directory is:\n'" + PREFS->BackupPath + "'.");
}

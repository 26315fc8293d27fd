// The main window's file commands on temporary folders, answered through
// their dialogs: the first save, Save, Save As, Open, Revert, Restore
// backup, the save question on every road that replaces the wallet, the
// load errors, damaged files, files of another extension, the example file,
// dropped files and what the start opens.
#include "mainwin_test_util.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>

#include "core/jv-utils.h"
#include "core/gown.h"
#include "core/xml-file-internal.h"
#include "entry/ui-import.h"

namespace {

// Every test here starts with a cleared wallet in the window and the household already on disk as
// house.xjv, so a test can open, copy, damage or overtake a file whose content it knows.
class MainWinFileTest : public MainWinTest {
 protected:
  std::string house;  // a saved household wallet

  // The base set-up comes first, because the window and the work folder come from it. The
  // household is written with xml_file_save directly, not through a window command, so nothing has
  // been opened yet and the last opened path is still empty; some tests expect exactly that.
  // Clearing the window afterwards makes sure that accounts seen later really came from a file.
  void SetUp() override {
    MainWinTest::SetUp();
    household_build(GLOBALS->today);
    house = join(work, "house.xjv");
    ASSERT_EQ(xml_file_save(house.c_str()), XML_SAVE_OK);
    mainwin_clear_all(window, true);
  }
  // The write hook outlives a single test, and a failed ASSERT leaves a test early, so the hook is
  // taken out here and not at the end of the test that sets it.
  void TearDown() override {
    xml_save_write_fn_set(nullptr);
    MainWinTest::TearDown();
  }

  // Opens the house wallet as the command line would.
  void open_house() {
    // No answer is queued, as opening an intact data file directly raises no dialog, even over
    // unsaved changes. A failed ASSERT below ends only this helper; the calling test runs on.
    mainwin_open_file(window, house.c_str());
    ASSERT_EQ(GLOBALS->path, house);
    ASSERT_EQ(GLOBALS->changes_count, 0);
  }
  // An unsaved change the title and the save question see.
  void change(const char *name = "Checking 2") {
    // Account 1 is called "Checking" in the saved household, so its name tells which copy is in
    // memory or on disk. The count rises by one for each call, which is why tests expect exactly 1
    // after one change to a clean wallet.
    account_get(1)->name = name;
    GLOBALS->changes_count++;
    // The fields above are written behind the window's back, so the title's star and the
    // sensitivity of the menu items have to be refreshed by hand.
    mainwin_update(window, MAINWIN_UPD_TITLE | MAINWIN_UPD_SENSITIVE);
  }
  // A plain substring search. Callers include the closing quote in the text, otherwise a search
  // for "Checking" would also match "Checking 2".
  static bool file_holds(const std::string &path, const std::string &text) {
    return read_file(path).find(text) != std::string::npos;
  }
  // The recent manager knows its entries by URI, so the path is converted before the lookup.
  bool recent_has(const std::string &path) const {
    g_autofree gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    return gtk_recent_manager_has_item(rec->recent, uri);
  }
  // Only queues the answer; it is used when the chooser appears during a later command. The lambda
  // therefore copies folder and name, which are gone by then.
  void answer_open(const std::string &folder, const std::string &name) {
    script->answer(GTK_RESPONSE_ACCEPT, [folder, name](GtkDialog *d) { filechooser_choose(d, folder, name); });
  }
  // Holds only while house.xjv is the open wallet, as the name is part of the text. The quotes are
  // typographic ones and have to match exactly.
  static const char *closing_question() { return "Save changes to “house.xjv” before closing?"; }

  // The roads that save the open wallet: Save itself, and every command
  // whose save question is answered "Save and ..." (prompt set).
  struct SaveRoad {
    // Added to the failure messages to tell which round of the loop failed.
    const char *name;
    // When set, a test must queue an answer to the save question before the answers to whatever
    // the saving itself asks.
    bool prompt;
    std::function<void(MainWindow *)> run;
  };
  // The lambdas copy other_uri, so the returned list stays usable after a temporary argument is
  // gone. The quit entry runs only the save question and does not close the window, which the
  // following tests and rounds still need.
  std::vector<SaveRoad> save_roads(const std::string &other_uri) const {
    return {
        {"save", false, [](MainWindow *r) { mainwin_action_save(r->window, r); }},
        {"close", true, [](MainWindow *r) { mainwin_action_close(r->window, r); }},
        {"new", true, [](MainWindow *r) { mainwin_action_new(r->window, r); }},
        {"open", true, [](MainWindow *r) { mainwin_action_open(r->window, r); }},
        {"restore backup", true, [](MainWindow *r) { mainwin_action_restore_backup(r->window, r); }},
        {"recent", true, [other_uri](MainWindow *r) { mainwin_recent_open_uri(r, other_uri.c_str()); }},
        {"drop", true,
         [other_uri](MainWindow *r) {
           // The list ends with a null pointer, and its string belongs to the lambda's own copy,
           // which outlives the call.
           const char *uris[] = {other_uri.c_str(), nullptr};
           mainwin_drop_uris(r, uris);
         }},
        {"welcome example", true, [](MainWindow *) { mainwin_welcome_response(5); }},
        {"quit", true, [](MainWindow *) { ui_dialog_save_changes(true); }},
    };
  }
  // Calling back() on an empty vector is undefined, so a missing dialog becomes a readable text
  // that fails the comparison instead.
  std::string last_primary() const {
    const std::vector<std::string> all = seen_primaries();
    return all.empty() ? "<no dialog>" : all.back();
  }
  // Another data file for the roads that open one.
  std::string other_uri() {
    const std::string other = join(work, "other.xjv");
    // The copy is made once, from the house file as it is at the first call; later calls leave it
    // alone even if the house file has changed since.
    if (!exists(other)) write_file(other, read_file(house));
    return take_string(g_filename_to_uri(other.c_str(), nullptr, nullptr));
  }
};

// The file's modification time, and setting it to the nanosecond.
struct timespec mtime_of(const std::string &path) {
  // Zeroed so that a failed stat returns a defined time. The check is an EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  struct stat st = {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}
void mtime_set(const std::string &path, struct timespec t) {
  // The first entry is the access time and the second the modification time; both are set to the
  // same moment.
  const struct timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

std::string today_backup(const std::string &path) { return jv_filename_backup_today_get(path.c_str()); }

}  // namespace

// ---------------------------------------------------------------- saving

TEST_F(MainWinFileTest, FirstSaveAsksForANameAndRemembersTheFile) {
  // The wallet is built in memory only and has no file yet, so the save has to go through the
  // chooser. The change count is set by hand, as building the household is no user edit.
  household_build(GLOBALS->today);
  GLOBALS->changes_count = 3;
  // Answers are queued before the command, because the dialog opens and closes inside the call.
  // The name is given without an extension and the file becomes first.xjv.
  answer_chooser(work, "first");
  mainwin_action_save(window, rec);
  const std::string first = join(work, "first.xjv");
  ASSERT_EQ(GLOBALS->path, first);
  EXPECT_TRUE(file_holds(first, "name=\"Holiday account\""));
  // The "~" file keeps the content that a save replaces, and here there was no earlier file.
  EXPECT_FALSE(exists(first + "~"));
  EXPECT_FALSE(GLOBALS->is_new);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_EQ(title(), "first.xjv - Household - Jarvelle");
  EXPECT_FALSE(sensitive(MW_MI_SAVE));
  // Reopened at the next start and offered among the recent files.
  EXPECT_EQ(app_lastopened_get(), first);
  EXPECT_TRUE(recent_has(first));
}

// Follows one name through three copies. After the save the file holds "Checking 2" and the "~"
// copy "Checking"; memory then moves on to "Checking 3". Revert brings back "Checking", so it
// reads the "~" copy and not the file saved last.
TEST_F(MainWinFileTest, SaveKeepsThePreviousCopyAndRevertReloadsIt) {
  open_house();
  change("Checking 2");
  mainwin_action_save(window, rec);
  EXPECT_TRUE(file_holds(house, "name=\"Checking 2\""));
  EXPECT_TRUE(file_holds(house + "~", "name=\"Checking\""));
  // The stored time must follow the program's own save, or the next save would take that write for
  // an outside change.
  EXPECT_EQ(GLOBALS->file_mtime, wallet_file_mtime_get(house.c_str()));

  change("Checking 3");
  EXPECT_TRUE(sensitive(MW_MI_REVERT));
  script->answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "_Revert");
    EXPECT_TRUE(dialog_button_has_class(d, GTK_RESPONSE_OK, "destructive-action"));
  });
  mainwin_action_revert(window, rec);
  EXPECT_EQ(seen_primaries()[0], "Revert unsaved changes to file 'house.xjv'?");
  EXPECT_EQ(account_get(1)->name, "Checking");
  // The wallet is the file's own again and differs from it on disk.
  EXPECT_EQ(GLOBALS->path, house);
  EXPECT_EQ(title(), "*house.xjv - Household - Jarvelle");
  // The reverted wallet counts as changed because the file on disk still holds "Checking 2"; only
  // a save makes the two equal again.
  EXPECT_GT(GLOBALS->changes_count, 0);
  EXPECT_EQ(GLOBALS->file_mtime, wallet_file_mtime_get(house.c_str()));

  // The next save is no "modified since reading": no question is asked.
  mainwin_action_save(window, rec);
  // The one dialog seen is the revert question from before, so this save raised none of its own.
  EXPECT_EQ(script->seen().size(), 1u);
  EXPECT_TRUE(file_holds(house, "name=\"Checking\""));
  EXPECT_FALSE(file_holds(house, "name=\"Checking 2\""));
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(MainWinFileTest, RevertDeclinedChangesNothing) {
  open_house();
  change();
  // Saved once first, so that there is a previous copy that Revert could load if it ignored the
  // answer.
  mainwin_action_save(window, rec);
  change("Checking 3");
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_action_revert(window, rec);
  EXPECT_EQ(account_get(1)->name, "Checking 3");
  // The save brought the count to 0 and the one change after it made it 1; the declined revert
  // leaves it there.
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(MainWinFileTest, SaveAsWritesTheNewFileAndRemembersIt) {
  open_house();
  // Kept to show that Save As leaves the file it came from byte for byte as it was, without the
  // unsaved change.
  const std::string before = read_file(house);
  change();
  answer_chooser(work, "copy");
  mainwin_action_saveas(window, rec);
  const std::string copy = join(work, "copy.xjv");
  EXPECT_TRUE(file_holds(copy, "name=\"Checking 2\""));
  EXPECT_EQ(read_file(house), before);
  EXPECT_EQ(GLOBALS->path, copy);
  EXPECT_EQ(app_lastopened_get(), copy);
  EXPECT_TRUE(recent_has(copy));
  EXPECT_EQ(title(), "copy.xjv - Household - Jarvelle");

  // A cancelled chooser writes nothing and keeps the changes.
  change("Checking 4");
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_action_saveas(window, rec);
  // Save As had reset the count to 0, so this is the single change made since, still pending after
  // the cancel.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_TRUE(file_holds(copy, "name=\"Checking 2\""));
}

TEST_F(MainWinFileTest, ChangesOnDiskAreNotOverwrittenSilently) {
  open_house();
  // Another program wrote the file after it was read.
  const uint64_t read_at = GLOBALS->file_mtime;
  // Only the timestamps move and the content stays the same, so the time alone must be enough to
  // raise the question.
  struct utimbuf later = {static_cast<time_t>(read_at + 100), static_cast<time_t>(read_at + 100)};
  ASSERT_EQ(utime(house.c_str(), &later), 0);
  const std::string on_disk = read_file(house);
  change();
  // The label of the button that is not pressed is checked as well, since it tells the user what
  // accepting would do.
  script->answer(GTK_RESPONSE_CANCEL, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "S_ave Anyway");
  });
  mainwin_action_save(window, rec);
  EXPECT_EQ(seen_primaries().back(), "The file has been modified since reading it.");
  EXPECT_EQ(read_file(house), on_disk);
  EXPECT_EQ(GLOBALS->changes_count, 1);

  // Cancelling did not accept the state on disk, so the second save meets the same question again;
  // this time it is answered with OK.
  script->answer(GTK_RESPONSE_OK);
  mainwin_action_save(window, rec);
  EXPECT_TRUE(file_holds(house, "name=\"Checking 2\""));
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(MainWinFileTest, OutsideChangesAreAskedAboutOnEverySaveRoad) {
  // Each round writes this text back first, so no road depends on what the previous one left on
  // disk.
  const std::string pristine = read_file(house);
  std::string outside = pristine;
  const std::string name = "name=\"Checking\"";
  // The new name is nine characters longer than "Checking" (17 against 8), so the outside version
  // differs in size too and is noticed even if both writes carry the same time.
  outside.replace(outside.find(name), name.size(), "name=\"Checked elsewhere\"");
  for (const SaveRoad &road : save_roads(other_uri())) {
    write_file(house, pristine);
    open_house();
    // Another program writes the file after it was read.
    write_file(house, outside);
    change();
    // Answers are used in the order they are queued: the save question comes first on the
    // prompting roads, then the question about the outside change. Save itself raises only the
    // second.
    if (road.prompt) script->answer(SAVE_CHANGES_SAVE);
    script->answer(GTK_RESPONSE_CANCEL, [](GtkDialog *d) {
      EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "S_ave Anyway");
    });
    road.run(rec);
    // The question has to be the last dialog. If a road went on after the cancel, for instance to
    // the chooser of Open, that later dialog would be found here instead.
    EXPECT_EQ(last_primary(), "The file has been modified since reading it.") << road.name;
    EXPECT_TRUE(file_holds(house, "name=\"Checked elsewhere\"")) << road.name;
    EXPECT_FALSE(file_holds(house, "name=\"Checking 2\"")) << road.name;
    // The command stopped: the wallet and its changes are still there.
    EXPECT_EQ(GLOBALS->path, house) << road.name;
    EXPECT_EQ(account_get(1)->name, "Checking 2") << road.name;
    EXPECT_EQ(GLOBALS->changes_count, 1) << road.name;
  }

  // Saving anyway writes over the outside change and goes on.
  script->answer(SAVE_CHANGES_SAVE);
  // Close raises two questions in a row, first whether to save and then whether to write over the
  // outside change.
  script->answer(GTK_RESPONSE_OK);
  mainwin_action_close(window, rec);
  EXPECT_TRUE(file_holds(house, "name=\"Checking 2\""));
  EXPECT_FALSE(file_holds(house, "Checked elsewhere"));
  // The wallet is new again, so Close went on to clear the window once the save had succeeded.
  EXPECT_TRUE(GLOBALS->is_new);
}

// Covers outside writes that a comparison in whole seconds would miss, one differing only in
// nanoseconds and one only in size.
TEST_F(MainWinFileTest, ChangesWithinTheSameSecondAreSeen) {
  const struct {
    const char *what;
    bool resize;  // rewritten with another size at the same time
  } changes[] = {
      {"a later write within the second", false},
      {"another size at the same time", true},
  };
  for (const auto &c : changes) {
    // The cancelled save of the previous round left its file on disk, so opening it again takes
    // that state as the new starting point.
    open_house();
    // Taken before the file is touched, as the first case shifts this time and the second puts it
    // back unchanged.
    struct timespec at = mtime_of(house);
    // The resized file grows by one space and then gets its old time back, so only the size
    // differs. The other case moves the time by one nanosecond; the remainder turns 999999999 + 1
    // into 0, which keeps the same second.
    if (c.resize)
      write_file(house, read_file(house) + " ");
    else
      at.tv_nsec = (at.tv_nsec + 1) % 1000000000;  // within the same second
    mtime_set(house, at);
    const std::string on_disk = read_file(house);
    change();
    script->answer(GTK_RESPONSE_CANCEL);
    mainwin_action_save(window, rec);
    EXPECT_EQ(last_primary(), "The file has been modified since reading it.") << c.what;
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two whole
    // wallets.
    EXPECT_TRUE(read_file(house) == on_disk) << c.what << ": written over";
    EXPECT_EQ(GLOBALS->changes_count, 1) << c.what;
  }
}

// A wallet opened from a backup must not be saved silently, neither over the backup nor as a data
// file next to it. Each road has to end in the Save As chooser.
TEST_F(MainWinFileTest, ABackupIsSavedOnlyUnderAChosenName) {
  const std::string bak_dir = join(work, "bak");
  g_mkdir(bak_dir.c_str(), 0700);
  PREFS->BackupPath = bak_dir;
  const std::string bak = join(bak_dir, "house-20240101.bak");
  write_file(bak, read_file(house));
  // The name a silent save with a swapped extension would produce; it must not appear until the
  // user has chosen a name.
  const std::string beside = join(bak_dir, "house-20240101.xjv");
  for (const SaveRoad &road : save_roads(other_uri())) {
    script->answer(GTK_RESPONSE_OK);  // open the backup
    mainwin_open_file(window, bak.c_str());
    ASSERT_TRUE(GLOBALS->is_backup) << road.name;
    change();
    // On the prompting roads, "Save and ..." leads to the chooser, so the two answers have to be
    // queued in this order.
    if (road.prompt) script->answer(SAVE_CHANGES_SAVE);
    // The name proposed is the backup's as a data file, in its folder; the
    // user cancels.
    script->answer(GTK_RESPONSE_CANCEL, [&](GtkDialog *d) {
      g_autofree gchar *name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d));
      EXPECT_STREQ(name, "house-20240101.xjv") << road.name;
    });
    road.run(rec);
    const std::vector<UiDialogSeen> &seen = script->seen();
    // At least the backup question and the chooser have been seen. The list grows over all rounds,
    // so the checks below count from its end.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back().title, "Save Jarvelle file as") << road.name;
    if (road.prompt) {
      // The entry before the chooser is the save question, and it must name the backup file and
      // not the data file name proposed next.
      EXPECT_NE(seen[seen.size() - 2].primary.find("“house-20240101.bak”"), std::string::npos) << road.name;
    }
    EXPECT_FALSE(exists(beside)) << road.name;
    // Nothing changed: the wallet is still the backup's, under its name.
    EXPECT_EQ(GLOBALS->path, bak) << road.name;
    EXPECT_TRUE(GLOBALS->is_backup) << road.name;
    EXPECT_EQ(title(), "*house-20240101.bak - Household - Jarvelle") << road.name;
    EXPECT_EQ(account_get(1)->name, "Checking 2") << road.name;
    EXPECT_EQ(GLOBALS->changes_count, 1) << road.name;
    // Dropped by hand so that the next round starts without a pending change.
    GLOBALS->changes_count = 0;
  }

  // A chosen name is written, and only there.
  script->answer(GTK_RESPONSE_OK);
  mainwin_open_file(window, bak.c_str());
  change();
  script->answer(SAVE_CHANGES_SAVE);
  answer_chooser(work, "restored");
  mainwin_action_close(window, rec);
  EXPECT_TRUE(file_holds(join(work, "restored.xjv"), "name=\"Checking 2\""));
  // Both files still hold the household from the set-up: the house file was not opened in this
  // test, and the backup was only read.
  EXPECT_EQ(read_file(bak), read_file(house));
  EXPECT_FALSE(exists(beside));
  EXPECT_TRUE(GLOBALS->is_new);
}

TEST_F(MainWinFileTest, FailedWriteKeepsTheFileAndTheChanges) {
  open_house();
  const std::string before = read_file(house);
  change();
  // Stands in for the real write and fails as a full disk would, with -1 and errno set. The lambda
  // captures nothing, so it can be passed as a plain function pointer.
  xml_save_write_fn_set([](int, const void *, size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  script->answer(GTK_RESPONSE_OK);
  mainwin_action_save(window, rec);
  // Exactly one dialog, the error itself. Neither a chooser nor a question about outside changes
  // comes with it.
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "File error");
  EXPECT_EQ(script->seen()[0].secondary, "I/O error for file '" + house + "'.");
  // The old content is still complete, so a write that fails must not have emptied or shortened
  // the file first.
  EXPECT_EQ(read_file(house), before);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');
}

TEST_F(MainWinFileTest, AnotherExtensionIsSavedThroughSaveAs) {
  // Only budget.txt is a wallet. budget.xjv is a stranger that happens to have the name the wallet
  // would get as a data file.
  const std::string txt = join(work, "budget.txt"), xjv = join(work, "budget.xjv");
  write_file(txt, read_file(house));
  write_file(xjv, "an unrelated file");
  mainwin_open_file(window, txt.c_str());
  ASSERT_EQ(GLOBALS->path, txt);
  change();
  // The chooser comes instead of a silent write to budget.xjv; keeping the
  // name asks before budget.xjv is replaced.
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
    EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d)), "budget.txt");
    // The user keeps "budget.txt", but the file written would be budget.xjv, which exists; that is
    // why a second question follows the chooser.
    filechooser_choose(d, work, "budget.txt");
  });
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_action_save(window, rec);
  EXPECT_EQ(read_file(xjv), "an unrelated file");
  EXPECT_EQ(GLOBALS->changes_count, 1);
  // The chooser and the question about replacing budget.xjv; cancelling the second ends the save
  // without a further attempt.
  EXPECT_EQ(script->seen().size(), 2u);

  answer_chooser(work, "budget.txt");
  script->answer(GTK_RESPONSE_OK);
  mainwin_action_save(window, rec);
  EXPECT_TRUE(file_holds(xjv, "name=\"Checking 2\""));
  // The wallet has moved to the name that was really written, so later saves go there and not to
  // budget.txt.
  EXPECT_EQ(GLOBALS->path, xjv);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

// ---------------------------------------------------------------- opening

TEST_F(MainWinFileTest, OpenAsksToSaveFirstThenLoads) {
  household_build(GLOBALS->today);
  GLOBALS->changes_count = 2;
  // Save the untitled wallet under a name, then open the house.
  script->answer(SAVE_CHANGES_SAVE);
  // The three answers follow the order of the dialogs: save question, Save As chooser, Open
  // chooser. With any other order a dialog would get an answer meant for another.
  answer_chooser(work, "mine");
  answer_open(work, "house.xjv");
  mainwin_action_open(window, rec);
  ASSERT_EQ(script->seen().size(), 3u);
  EXPECT_EQ(script->seen()[0].primary, "Save changes to “untitled.xjv” before closing?");
  EXPECT_EQ(script->seen()[1].title, "Save Jarvelle file as");
  EXPECT_EQ(script->seen()[2].title, "Open Jarvelle file");
  EXPECT_TRUE(file_holds(join(work, "mine.xjv"), "name=\"Holiday account\""));
  EXPECT_EQ(GLOBALS->path, house);
  // Both files hold the same household, so the number of accounts only shows that a wallet was
  // loaded; the path above tells which one.
  EXPECT_EQ(account_count(), 6u);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_EQ(title(), "house.xjv - Household - Jarvelle");
  EXPECT_EQ(app_lastopened_get(), house);
  EXPECT_TRUE(GLOBALS->has_prevfile == exists(house + "~"));
}

TEST_F(MainWinFileTest, RestoreBackupAsksOpensTheBackupAndSavesItUnderANewName) {
  const std::string bak = join(work, "bak");
  g_mkdir(bak.c_str(), 0700);
  PREFS->BackupPath = bak;
  PREFS->BakIsAutomatic = true;
  open_house();
  change();
  mainwin_action_save(window, rec);
  const std::string dated = today_backup(house);
  ASSERT_TRUE(exists(dated)) << dated;
  // The backup keeps the content from before this save, thus "Checking" and not "Checking 2". This
  // is the name expected after the restore below.
  EXPECT_FALSE(file_holds(dated, "Checking 2"));

  change("Checking 3");
  g_autofree gchar *dated_name = g_path_get_basename(dated.c_str());
  // Three dialogs follow: the save question, the chooser in the backup folder, and the
  // confirmation for opening a backup. Discarding here drops "Checking 3".
  script->answer(SAVE_CHANGES_WITHOUT);
  answer_open(bak, dated_name);
  script->answer(GTK_RESPONSE_OK);
  mainwin_action_restore_backup(window, rec);
  ASSERT_EQ(script->seen().size(), 3u);
  EXPECT_EQ(script->seen()[0].primary, closing_question());
  EXPECT_EQ(script->seen()[1].title, "Open Jarvelle backup file");
  EXPECT_EQ(script->seen()[2].primary, "Open the backup file?");
  EXPECT_EQ(script->seen()[2].secondary, std::string("You are about to open the backup file '") + dated_name +
                                             "'.\n\nAre you sure you want to do this?");
  EXPECT_TRUE(GLOBALS->is_backup);
  EXPECT_EQ(account_get(1)->name, "Checking");

  // A plain save asks for a name: the backup's, as a data file.
  const std::string restored = jv_filename_new_with_extension(dated.c_str(), "xjv");
  g_autofree gchar *restored_name = g_path_get_basename(restored.c_str());
  script->answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(d)), restored_name);
    filechooser_choose(d, bak, restored_name);
  });
  mainwin_action_save(window, rec);
  EXPECT_TRUE(file_holds(restored, "name=\"Checking\""));
  // Saved as a data file, the wallet is no longer a backup and takes the new path as its own.
  EXPECT_FALSE(GLOBALS->is_backup);
  EXPECT_EQ(GLOBALS->path, restored);
}

TEST_F(MainWinFileTest, DeclinedBackupChangesNothing) {
  open_house();
  // The trailing "~" is enough to make the file a backup that needs a confirmation, though its
  // content is a plain copy of the house file.
  const std::string copy = join(work, "house.xjv~");
  write_file(copy, read_file(house));
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_open_file(window, copy.c_str());
  EXPECT_EQ(GLOBALS->path, house);
  EXPECT_FALSE(GLOBALS->is_backup);
}

TEST_F(MainWinFileTest, LoadErrorsNameTheFileAndLeaveAnUntitledWallet) {
  const struct {
    const char *name;
    const char *content;  // nullptr: no file at all
    // A printf format with one %s, filled in with the full path.
    const char *message;
  } cases[] = {
      {"missing.xjv", nullptr, "I/O error for file '%s'."},
      {"notes.xjv", "just some text\n", "The file '%s' is not a valid Jarvelle file."},
      {"future.xjv", "<?xml version=\"1.0\"?>\n<jarvelle v=\"9.5\" d=\"099999\">\n</jarvelle>\n",
       "The file '%s' was saved with a higher version of Jarvelle\nand cannot be loaded by the current version."},
  };
  for (const auto &c : cases) {
    // Opened anew in each round, so that the failing load has a real wallet to replace and a last
    // opened path that must survive it.
    open_house();
    const std::string path = join(work, c.name);
    if (c.content) write_file(path, c.content);
    script->answer(GTK_RESPONSE_OK);
    // As the command line would name it at start.
    app_start_open(window, path);
    ASSERT_FALSE(script->seen().empty()) << c.name;
    EXPECT_EQ(script->seen().back().primary, "File error") << c.name;
    g_autofree gchar *expected = g_strdup_printf(c.message, path.c_str());
    EXPECT_EQ(script->seen().back().secondary, expected) << c.name;
    EXPECT_TRUE(GLOBALS->is_new) << c.name;
    EXPECT_EQ(account_count(), 0u) << c.name;
    EXPECT_EQ(title(), "untitled.xjv - Unknown - Jarvelle") << c.name;
    // A failed path is not remembered.
    EXPECT_EQ(app_lastopened_get(), house) << c.name;
  }
  // Checked once after the loop, since only the missing file leads to this warning.
  EXPECT_TRUE(log->warned("Unable to open '" + join(work, "missing.xjv") + "', the file does not exist."));
}

TEST_F(MainWinFileTest, DamagedFileOpensLikeABackup) {
  const std::string text = read_file(house);
  // The cut falls 8 characters into the element with key 5, just after the word key and before its
  // equals sign, so the file ends in the middle of a tag. The accounts stand before the payees and
  // are complete.
  const std::string damaged = join(work, "damaged.xjv");
  // Cut inside the payees.
  write_file(damaged, text.substr(0, text.find("<pay key=\"5\"") + 8));
  script->answer(GTK_RESPONSE_OK);
  mainwin_open_file(window, damaged.c_str());
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "File error");
  const std::string &msg = script->seen()[0].secondary;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the text.
  EXPECT_EQ(msg.rfind("The file '" + damaged + "' is damaged: ", 0), 0u) << msg;
  EXPECT_NE(msg.find(xml_load_error_get()), std::string::npos) << msg;
  // An empty text is found in any string, so without this line the check above could pass without
  // a reason in the message.
  EXPECT_FALSE(xml_load_error_get().empty());
  // What could be read is there, and the file is not reopened at start.
  EXPECT_EQ(account_count(), 6u);
  // Treating the damaged wallet as a backup is what sends a plain save to the chooser, so that the
  // incomplete data does not replace the file.
  EXPECT_TRUE(GLOBALS->is_backup);
  // Empty and not the house file, because no wallet was opened before in this test and the set-up
  // wrote its file without the window.
  EXPECT_EQ(app_lastopened_get(), "");

  // A plain save asks for a name; declining it writes nothing.
  change();
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_action_save(window, rec);
  EXPECT_EQ(script->seen().back().title, "Save Jarvelle file as");
  EXPECT_EQ(read_file(damaged), text.substr(0, text.find("<pay key=\"5\"") + 8));
}

// ---------------------------------------------------------------- the save question on every road

TEST_F(MainWinFileTest, NewAndCloseAskWithTheClosingWording) {
  open_house();
  change();
  // The labels name what happens after the answer, here closing; they are checked while the dialog
  // is up.
  script->answer(SAVE_CHANGES_CANCEL, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, SAVE_CHANGES_WITHOUT), "Close _without saving");
    EXPECT_EQ(dialog_button_label(d, SAVE_CHANGES_SAVE), "_Save and close");
  });
  mainwin_action_close(window, rec);
  // Compares the whole list, so it also shows that the question came once and nothing else
  // followed the cancel.
  EXPECT_EQ(seen_primaries(), std::vector<std::string>{closing_question()});
  EXPECT_EQ(GLOBALS->path, house);

  script->answer(SAVE_CHANGES_WITHOUT);
  mainwin_action_close(window, rec);
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_EQ(account_count(), 0u);
  EXPECT_EQ(title(), "untitled.xjv - Unknown - Jarvelle");
  EXPECT_FALSE(sensitive(MW_MI_CLOSE));

  // New: the same question, then the start assistant.
  open_house();
  change();
  script->answer(SAVE_CHANGES_WITHOUT);
  mainwin_action_new(window, rec);
  EXPECT_EQ(script->seen().back().primary, closing_question());
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_EQ(account_count(), 0u);
  // The start assistant is open over the main window; cancelling it keeps
  // the new wallet as it is.
  GtkWidget *assistant = nullptr;
  // The list belongs to the caller but the windows in it do not, so only the list itself is freed.
  g_autoptr(GList) toplevels = gtk_window_list_toplevels();
  for (GList *l = toplevels; l; l = l->next)
    if (GTK_IS_ASSISTANT(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) assistant = GTK_WIDGET(l->data);
  ASSERT_NE(assistant, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(assistant)), GTK_WINDOW(window));
  // Sends the signal that the assistant's Cancel button would send, so the test needs no click.
  g_signal_emit_by_name(assistant, "cancel");
  EXPECT_EQ(account_count(), 0u);
}

TEST_F(MainWinFileTest, EveryRoadThatReplacesTheWalletAsksFirst) {
  const std::string other = join(work, "other.xjv");
  write_file(other, read_file(house));
  g_autofree gchar *other_uri = g_filename_to_uri(other.c_str(), nullptr, nullptr);
  // A copy in a std::string, whose buffer the lambdas below pass on through c_str() while the loop
  // runs.
  const std::string uri = other_uri;
  const struct {
    const char *road;
    std::function<void(MainWindow *)> run;
  } roads[] = {
      {"drop", [&](MainWindow *r) {
         const char *uris[] = {uri.c_str(), nullptr};
         mainwin_drop_uris(r, uris);
       }},
      {"recent", [&](MainWindow *r) { mainwin_recent_open_uri(r, uri.c_str()); }},
      {"welcome last", [](MainWindow *) { mainwin_welcome_response(2); }},
      {"welcome example", [](MainWindow *) { mainwin_welcome_response(5); }},
      {"restore backup", [](MainWindow *r) { mainwin_action_restore_backup(r->window, r); }},
      {"open", [](MainWindow *r) { mainwin_action_open(r->window, r); }},
  };
  for (const auto &road : roads) {
    open_house();
    change();
    // The one answer queued for the round. Roads that would go on to a chooser must stop before
    // it.
    script->answer(SAVE_CHANGES_CANCEL);
    road.run(rec);
    EXPECT_EQ(seen_primaries().back(), closing_question()) << road.road;
    EXPECT_EQ(GLOBALS->path, house) << road.road;
    EXPECT_EQ(account_get(1)->name, "Checking 2") << road.road;
    EXPECT_EQ(GLOBALS->changes_count, 1) << road.road;
  }

  // Going on without saving replaces the wallet.
  script->answer(SAVE_CHANGES_WITHOUT);
  const char *uris[] = {uri.c_str(), nullptr};
  mainwin_drop_uris(rec, uris);
  EXPECT_EQ(GLOBALS->path, other);
  // The dropped file is a copy of the house file as saved, so the original name shows that the
  // changed wallet was really replaced.
  EXPECT_EQ(account_get(1)->name, "Checking");
}

TEST_F(MainWinFileTest, ExampleOpensAsAnUntitledWallet) {
  mainwin_welcome_response(5);
  EXPECT_EQ(GLOBALS->title, "Example household");
  EXPECT_GT(account_count(), 3u);
  EXPECT_TRUE(GLOBALS->is_new);
  // The wallet gets an untitled path in the work folder and not the path of the installed example,
  // which keeps a save away from the installation.
  EXPECT_EQ(GLOBALS->path, join(work, "untitled.xjv"));
  EXPECT_EQ(title(), "untitled.xjv - Example household - Jarvelle");
  EXPECT_EQ(app_lastopened_get(), "");
  // Its first save asks for a name, never writing into the installation.
  const std::string installed = jv_build_filename(app_datas_dir_get(), "example.xjv");
  const std::string before = read_file(installed);
  GLOBALS->changes_count = 1;
  script->answer(GTK_RESPONSE_CANCEL, [this](GtkDialog *d) {
    g_autofree gchar *folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
    EXPECT_STRNE(folder, app_datas_dir_get().c_str());
  });
  mainwin_action_save(window, rec);
  EXPECT_EQ(read_file(installed), before);
  // A "~" copy next to the example would show that a save had at least begun there, even if the
  // content came out the same.
  EXPECT_FALSE(exists(installed + "~"));
}

TEST_F(MainWinFileTest, DroppedStatementsGoToTheImportAssistant) {
  open_house();
  const std::string qif = join(work, "bank.qif");
  write_file(qif, "!Type:Bank\n");
  g_autofree gchar *qif_uri = g_filename_to_uri(qif.c_str(), nullptr, nullptr);
  g_autofree gchar *house_uri = g_filename_to_uri(house.c_str(), nullptr, nullptr);
  // A data file with a statement: only the statement goes on, no question.
  change();
  const char *both[] = {house_uri, qif_uri, nullptr};
  mainwin_drop_uris(rec, both);
  // The pending change raises no question, because with a statement in the drop the data file is
  // not opened and the wallet stays.
  EXPECT_TRUE(script->seen().empty());
  EXPECT_EQ(account_get(1)->name, "Checking 2");
  GtkWidget *assistant = import_assistant_find();
  ASSERT_NE(assistant, nullptr);
  const ImportAssistant *import = ui_import_assistant_get(assistant);
  ASSERT_EQ(import->ctx.files.size(), 1u);
  EXPECT_EQ(import->ctx.files[0]->path, qif);
  // Closed here so that finding no assistant after the next drop means that none was opened.
  gtk_widget_destroy(assistant);

  // Files of no known kind are left alone.
  const char *unknown[] = {"file:///tmp/picture.png", nullptr};
  mainwin_drop_uris(rec, unknown);
  EXPECT_EQ(import_assistant_find(), nullptr);
}

TEST_F(MainWinFileTest, TheStartOpensWhatThePreferencesSay) {
  // The last file, when asked for and there.
  open_house();
  // Clearing the window keeps the last opened path, which is what the start falls back on.
  mainwin_clear_all(window, true);
  PREFS->LoadLast = true;
  // The empty path means that no file was named on the command line.
  app_start_open(window, "");
  EXPECT_EQ(GLOBALS->path, house);

  // The welcome dialog instead, whatever LoadLast says.
  mainwin_clear_all(window, true);
  // LoadLast is still set from above, so this also checks which of the two preferences wins.
  PREFS->ShowWelcome = true;
  script->answer(GTK_RESPONSE_CLOSE);
  app_start_open(window, "");
  EXPECT_EQ(script->seen().back().title, "Welcome to Jarvelle");
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_EQ(title(), "untitled.xjv - Unknown - Jarvelle");

  // A file on the command line goes first.
  app_start_open(window, house);
  EXPECT_EQ(GLOBALS->path, house);
  // Still only the welcome dialog from before: a named file skips it although ShowWelcome is still
  // set.
  EXPECT_EQ(script->seen().size(), 1u);
}

TEST_F(MainWinFileTest, OnlyTheInstalledBuildWarnsOfAMissingBackupFolder) {
  PREFS->BakIsAutomatic = true;
  PREFS->BackupPath = join(work, "no-such-folder");
  script->answer(GTK_RESPONSE_OK);
  app_start_open(window, "");
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "Invalid Backup directory.");
  EXPECT_EQ(script->seen()[0].secondary,
            "The files backup will not work, directory is:\n'" + PREFS->BackupPath + "'.");

  // With true, the same missing folder is no longer reported; the count of one below is the
  // warning from the first start.
  app_dirs_setup(true);
  app_start_open(window, "");
  EXPECT_EQ(script->seen().size(), 1u);
  // This setting is not part of the window and would carry over to the tests that run later, so it
  // is put back.
  app_dirs_setup(false);
}

TEST_F(MainWinFileTest, RecentFilesClearLeavesOtherProgramsFiles) {
  GtkRecentManager *manager = rec->recent;
  const char *uris[] = {"file:///tmp/jv-recent/a.xjv", "file:///tmp/jv-recent/B.XJV", "file:///tmp/jv-recent/c.txt"};
  // GTK declares these fields as plain gchar pointers, hence the casts. The type, program name and
  // command line have to be filled in for the entry to be accepted.
  GtkRecentData data = {};
  data.mime_type = const_cast<gchar *>("text/plain");
  data.app_name = const_cast<gchar *>("other program");
  data.app_exec = const_cast<gchar *>("other %u");
  for (const char *uri : uris) ASSERT_TRUE(gtk_recent_manager_add_full(manager, uri, &data));
  for (const char *uri : uris) ASSERT_TRUE(gtk_recent_manager_has_item(manager, uri));
  // All three entries were registered by the same foreign program. The extension decides, in
  // either case of letters: a.xjv and B.XJV go, c.txt stays.
  mainwin_recent_clear(rec);
  EXPECT_FALSE(gtk_recent_manager_has_item(manager, uris[0]));
  EXPECT_FALSE(gtk_recent_manager_has_item(manager, uris[1]));
  EXPECT_TRUE(gtk_recent_manager_has_item(manager, uris[2]));
  // The recent list is kept beyond the test, so the entry that was meant to survive is removed by
  // hand.
  gtk_recent_manager_remove_item(manager, uris[2], nullptr);

  // Only loaded data files are registered, with the program's type.
  open_house();
  g_autofree gchar *uri = g_filename_to_uri(house.c_str(), nullptr, nullptr);
  g_autoptr(GtkRecentInfo) info = gtk_recent_manager_lookup_item(manager, uri, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(gtk_recent_info_get_mime_type(info), "application/x-jarvelle");
  mainwin_recent_clear(rec);
  EXPECT_FALSE(gtk_recent_manager_has_item(manager, uri));
}

TEST_F(MainWinFileTest, RecentMenusOfferOnlyDataFiles) {
  // File > Open Recent and the Open button's drop-down.
  GtkWidget *recent_item = nullptr;
  // The item is found by its label with the mnemonic underscore, so the search does not depend on
  // its position in the menu. GTK returns a new list, whose cells are freed after the loop.
  GList *file_items = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(rec->menu[0]))));
  for (GList *l = file_items; l; l = l->next)
    if (GTK_IS_MENU_ITEM(l->data) && g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)), "Open _Recent") == 0)
      recent_item = GTK_WIDGET(l->data);
  g_list_free(file_items);
  ASSERT_NE(recent_item, nullptr);
  for (GtkWidget *menu : {gtk_menu_item_get_submenu(GTK_MENU_ITEM(recent_item)),
                          gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(rec->tool[MW_TB_OPEN]))}) {
    ASSERT_TRUE(GTK_IS_RECENT_CHOOSER(menu));
    GtkRecentChooser *chooser = GTK_RECENT_CHOOSER(menu);
    EXPECT_EQ(gtk_recent_chooser_get_limit(chooser), 10);
    EXPECT_EQ(gtk_recent_chooser_get_sort_type(chooser), GTK_RECENT_SORT_MRU);
    // Files on remote locations must be offered as well, so the chooser may not be limited to
    // local ones.
    EXPECT_FALSE(gtk_recent_chooser_get_local_only(chooser));
    // Tells the filter which fields of the structures below are filled in; it may look only at the
    // URI and the display name.
    const auto contains = static_cast<GtkRecentFilterFlags>(GTK_RECENT_FILTER_URI | GTK_RECENT_FILTER_DISPLAY_NAME);
    // The upper-case extension checks that the filter ignores case, as the clearing of the list
    // does.
    GtkRecentFilterInfo xjv = {contains, "file:///x/a.XJV", "a.XJV", nullptr, nullptr, nullptr, 0};
    GtkRecentFilterInfo txt = {contains, "file:///x/a.txt", "a.txt", nullptr, nullptr, nullptr, 0};
    GtkRecentFilter *filter = gtk_recent_chooser_get_filter(chooser);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(gtk_recent_filter_filter(filter, &xjv));
    EXPECT_FALSE(gtk_recent_filter_filter(filter, &txt));
  }
}

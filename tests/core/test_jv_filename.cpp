// File names, dated backups and the import column checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/jv-utils.h"
#include "core/wallet_builders.h"
#include "core/records.h"
#include "core/fixture.h"

namespace {

// Points the backup folder of the test wallet at a real temporary folder, so that the listing
// functions work on actual files.
class FilenameTest : public WalletTest {
 protected:
  // Both references are bound while the object is constructed, so env_ must exist by then, and a
  // test that replaced env_ would leave them dangling.
  AppGlobals &globals = env_->globals;
  Preferences &prefs = env_->prefs;
  gchar *dir = nullptr;
  // TearDown needs these names because g_rmdir removes empty folders only.
  std::vector<std::string> created;

  void SetUp() override {
    dir = g_dir_make_tmp("jv-backup-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    prefs.BackupPath = dir;
  }
  void TearDown() override {
    for (const auto &name : created) {
      gchar *p = g_build_filename(dir, name.c_str(), nullptr);
      g_remove(p);
      g_free(p);
    }
    g_rmdir(dir);
    g_free(dir);
  }
  // A failed assertion leaves this helper but not the calling test, and the name is then not
  // recorded for removal.
  void touch(const char *name) {
    gchar *p = g_build_filename(dir, name, nullptr);
    ASSERT_TRUE(g_file_set_contents(p, "x", 1, nullptr));
    g_free(p);
    created.push_back(name);
  }
};

TEST_F(FilenameTest, TypeByExtension) {
  struct {
    const char *path;
    // 0 means no known type. The dot is required and the whole extension must match: .csv gives 4,
    // while csv and a.qif2 give 0.
    int type;
  } cases[] = {{"STATEMENT.OFX", 2}, {"a.qfx", 2}, {"a.qif2", 0}, {"x.qif", 3}, {"b.csv", 4}, {"b.TSV", 4},
               {"w.xjv", 1},         {".csv", 4},  {"csv", 0},    {"a.txt", 0}, {"", 0}};
  for (const auto &c : cases) EXPECT_EQ(jv_filename_type_get_by_extension(c.path), c.type) << c.path;
}

TEST_F(FilenameTest, ExtensionsAreLookedForInTheFileNameOnly) {
  struct {
    // A dot in a folder name or at the start of a file name does not begin an extension, and just
    // the last extension is taken off: file.tar.gz becomes file.tar.
    const char *path, *stripped, *with_xjv;
  } cases[] = {
      {"/home/j.doe/wallet", "/home/j.doe/wallet", "/home/j.doe/wallet.xjv"},
      {"/home/j.doe/wallet.bak", "/home/j.doe/wallet", "/home/j.doe/wallet.xjv"},
      {"/a/b/file.tar.gz", "/a/b/file.tar", "/a/b/file.tar.xjv"},
      {"wallet.xjv~", "wallet", "wallet.xjv"},
      {"plain", "plain", "plain.xjv"},
      {"./rel", "./rel", "./rel.xjv"},
      {"/a/.wallet", "/a/.wallet", "/a/.wallet.xjv"},
      {"/a/.wallet.bak", "/a/.wallet", "/a/.wallet.xjv"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(jv_filename_strip_extension(c.path), c.stripped) << c.path;
    EXPECT_EQ(jv_filename_new_with_extension(c.path, "xjv"), c.with_xjv) << c.path;
  }
}

TEST_F(FilenameTest, BackupOfToday) {
  GDate *d = g_date_new_dmy(5, G_DATE_JANUARY, 2024);
  // A fixed day keeps the expected names stable; month and day are padded, so 5 January ends in
  // 0105.
  globals.today = g_date_get_julian(d);
  g_date_free(d);
  gchar *expected = g_build_filename(dir, "home-20240105.bak", nullptr);
  EXPECT_EQ(jv_filename_backup_today_get("/data/my.files/home.xjv"), expected);
  g_free(expected);
  expected = g_build_filename(dir, "notes-20240105.bak", nullptr);
  EXPECT_EQ(jv_filename_backup_today_get("/data/my.files/notes"), expected);
  g_free(expected);
}

TEST_F(FilenameTest, BackupListNewestFirstAndStrict) {
  // Apart from three good names, each entry breaks one rule: too few or too many digits, a letter
  // in the date, an upper-case extension, another wallet's name or a trailing tilde.
  for (const char *name : {"home-20231231.bak", "home-20240105.bak", "home-2024.bak", "home-2024010a.bak",
                           "home-202401050.bak", "home-20240106.BAK", "homework-20240107.bak", "other-20240108.bak",
                           "home-20220101.bak~", "home-20230615.bak"})
    touch(name);
  // With year, month and day in that order, sorting the names backwards as text puts the newest
  // first.
  std::vector<std::string> expected = {"home-20240105.bak", "home-20231231.bak", "home-20230615.bak"};
  EXPECT_EQ(jv_filename_backup_list_get("/somewhere/home.xjv"), expected);
}

TEST_F(FilenameTest, BackupListTakesWildcardsLiterally) {
  for (const char *name : {"a-20240101.bak", "ab-20240102.bak", "a*-20240103.bak", "a?-20240104.bak"}) touch(name);
  // Read as a wildcard, a* would also bring in the files of a, ab and a?.
  EXPECT_EQ(jv_filename_backup_list_get("/x/a*.xjv"), std::vector<std::string>{"a*-20240103.bak"});
  EXPECT_EQ(jv_filename_backup_list_get("/x/a?.xjv"), std::vector<std::string>{"a?-20240104.bak"});
  EXPECT_EQ(jv_filename_backup_list_get("/x/a.xjv"), std::vector<std::string>{"a-20240101.bak"});
  // No file is named after a star alone; as a wildcard it would match all four.
  EXPECT_TRUE(jv_filename_backup_list_get("/x/*.xjv").empty());
}

TEST_F(FilenameTest, BackupListOfMissingFolderIsEmpty) {
  prefs.BackupPath = std::string(dir) + "/absent";
  EXPECT_TRUE(jv_filename_backup_list_get("home.xjv").empty());
}

TEST_F(FilenameTest, BackupPatternEscapesTheName) {
  EXPECT_EQ(jv_filename_backup_pattern_get("/d/home.xjv"), "home*.[Bb][Aa][Kk]");
  // Each *, ? and [ is put in brackets, which makes a glob match the character itself. A closing
  // bracket needs no escape outside a set, so [c] becomes [[]c].
  EXPECT_EQ(jv_filename_backup_pattern_get("/d/a*b?[c].xjv"), "a[*]b[?][[]c]*.[Bb][Aa][Kk]");
}

TEST(JvCsv, ColumnChecks) {
  EXPECT_TRUE(jv_csv_check_date("31/01/2024"));
  EXPECT_TRUE(jv_csv_check_date("2024-01-31"));
  EXPECT_TRUE(jv_csv_check_date("1.2.3"));
  EXPECT_FALSE(jv_csv_check_date("date"));
  // jv_date_text_to_julian accepts this text in day-month-year order, but the column check asks
  // for separators.
  EXPECT_FALSE(jv_csv_check_date("310124"));
  EXPECT_FALSE(jv_csv_check_date(nullptr));

  // An empty field has no wrong character, so it passes.
  EXPECT_TRUE(jv_csv_check_digits(""));
  EXPECT_TRUE(jv_csv_check_digits("0123"));
  EXPECT_FALSE(jv_csv_check_digits("12a"));
  EXPECT_FALSE(jv_csv_check_digits("-1"));

  EXPECT_TRUE(jv_csv_check_text("Caf\xC3\xA9 du coin"));
  EXPECT_FALSE(jv_csv_check_text("bell\x07"));
  EXPECT_TRUE(jv_csv_check_text("latin\xE9\x07"));  // not UTF-8: passes
}

TEST(JvCsv, RowSplitter) {
  using V = std::vector<std::string>;
  struct Case {
    const char *line;
    int max;
    // A doubled quote inside a quoted field stands for one quote, and delimiters there are text.
    // An empty line has no fields, yet a;; has three. Fields beyond max are dropped, and a lone
    // quote at the end stays as text.
    V fields;
  } cases[] = {
      {"a;b;c", 8, {"a", "b", "c"}},
      {"a;\"x;y \"\"q\"\"\";c", 8, {"a", "x;y \"q\"", "c"}},
      {"", 8, {}},
      {"a;;", 8, {"a", "", ""}},
      {"1;2;3;4;5;6;7;8;9", 8, {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"\"\";\"", 8, {"", "\""}},
  };
  for (const auto &c : cases) EXPECT_EQ(jv_csv_row_get(c.line, ';', c.max), c.fields) << c.line;
}

TEST(JvCsv, PreconditionWarnings) {
  std::vector<std::string> logged;
  GLogFunc old = g_log_set_default_handler(LogCapture::collect, &logged);
  EXPECT_TRUE(jv_csv_row_get(nullptr, ';', 8).empty());
  EXPECT_TRUE(jv_csv_row_get("a;b", '\0', 8).empty());
  EXPECT_EQ(jv_filename_type_get_by_extension(nullptr), 0);
  // Restored before the first ASSERT, which may leave the test early; the handler would otherwise
  // keep a pointer to the dead logged vector.
  g_log_set_default_handler(old, nullptr);
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[0].find("jv_csv_row_get"), std::string::npos);
  // The message quotes the checked expression, so renaming the parameter in the function breaks
  // this test.
  EXPECT_NE(logged[0].find("string != NULL"), std::string::npos);
  EXPECT_NE(logged[1].find("delimiter != '\\0'"), std::string::npos) << logged[1];
  EXPECT_NE(logged[2].find("filepath != NULL"), std::string::npos);
}

}  // namespace

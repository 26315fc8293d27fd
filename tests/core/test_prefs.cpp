/*
 * Checks how the preferences record is saved to its key file and loaded again, including older and
 * damaged files. prefs_save writes the record behind PREFS, and prefs_load reads the file over it.
 * Keys that are absent or refused leave the current value, unless a conversion for the file's
 * Version sets it. Many conversion cases therefore come in pairs on either side of a version
 * limit. However many values are refused, one load gives one warning naming the file. load_text
 * starts from the defaults each time, whereas write_file followed by prefs_load keeps what the
 * record holds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstring>

#include "core/currency.h"
#include "core/prefs.h"
#include "jv-paths.h"
#include "prefs_test_util.h"

namespace {

bool has_line(const std::string &text, const std::string &line) {
  // The added line breaks force a match of a whole line, the first and last included, so DateFmt=2
  // is not found inside ExDateFmt=2.
  return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

std::string group_of(const std::string &text, const std::string &name) {
  size_t b = text.find("[" + name + "]\n");
  if (b == std::string::npos) return {};
  // Skips the name, its two brackets and the line break: 4 + 3 = 7 characters for Euro.
  b += name.size() + 3;
  // The break found here is the blank line between groups, so the group keeps the break of its own
  // last line. The last group has no successor and runs to the end of the text.
  size_t e = text.find("\n[", b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

}  // namespace

TEST_F(PrefsFileTest, DefaultsOfTheRecord) {
  Preferences *p = PREFS;
  EXPECT_EQ(p->BarStyle, 4);
  EXPECT_EQ(p->IconTheme, "Default");
  EXPECT_EQ(p->ColorExp, "#ce5c00");
  EXPECT_EQ(p->WalletPath, g_get_home_dir());
  EXPECT_EQ(p->BackupPath, g_get_home_dir());
  EXPECT_EQ(p->DateFmt, "%x");
  EXPECT_EQ(p->Wal.w, 1024);
  EXPECT_EQ(p->Wal.h, 600);
  // 819 by 480 is four fifths of the 1024 by 600 above, cut to whole pixels.
  EXPECT_EQ(p->Sta.w, 819);
  EXPECT_EQ(p->Sta.h, 480);
  EXPECT_EQ(p->Txn.w, -1);
  EXPECT_EQ(p->DBud.w, 0);
  // Entry 0 is fixed at 0 and the other eleven hold the order. The file lists only those eleven.
  EXPECT_EQ((std::array<int, 12>{0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}), p->Payment);
  // The place in the list is the column's position and the sign tells whether it is on: -13 keeps
  // its place but is switched off. Column 15 therefore comes second here.
  EXPECT_EQ((std::array<int, 16>{1, 15, 2, 3, -13, 4, 9, 5, -10, 12, -6, 7, 8, 11, -14, 0}), p->ColumnsOpe);
  EXPECT_EQ((std::array<int, 14>{2, 5, 6, 3, 4, 9, -12, -1, -7, -8, -11, -13, -14, -15}), p->ColumnsImp);
  EXPECT_EQ(p->ColumnsOpeWidth[7], -1);
  EXPECT_EQ(p->ColumnsSch[1], 18);
  EXPECT_EQ(p->AccColumns[2], 3);
  EXPECT_DOUBLE_EQ(p->EuroValue, 1.0);
  EXPECT_EQ(p->euro_member, 1);  // country 0
  EXPECT_STREQ(p->EuroFormat.format, "%.0f");
  EXPECT_EQ(p->distance_fmt_int, "%d km");
  EXPECT_FALSE(p->APIRateUrl.empty());
  EXPECT_EQ(p->HubTotViewRange, 43);
  EXPECT_EQ(p->ExDateFmt, 2);
  EXPECT_EQ(p->CsvSep, 2);
}

TEST_F(PrefsFileTest, SaveOfTheDefaults) {
  ASSERT_TRUE(prefs_save());
  std::string text = read_file();
  EXPECT_TRUE(has_line(text, "Version=51004"));
  EXPECT_TRUE(has_line(text, "IconTheme=Default"));
  EXPECT_TRUE(has_line(text, "Language="));
  EXPECT_TRUE(has_line(text, "Payment=1;2;3;4;6;7;8;9;10;11;12;"));
  // The five numbers are x, y, width, height and the s flag.
  EXPECT_TRUE(has_line(text, "Wal=0;0;1024;600;0;"));
  // While the euro part is inactive, nothing but the switch is written, so the exact text is
  // compared.
  EXPECT_EQ(group_of(text, "Euro"), "Active=false\n");
  // The key DateFmt occurs in two groups with different meanings, so each one is looked for in its
  // own group.
  EXPECT_TRUE(has_line(group_of(text, "Exchange"), "DateFmt=2"));
  EXPECT_TRUE(has_line(group_of(text, "Format"), "DateFmt=%x"));
  // groups in the writer's order
  size_t last = 0;
  for (const char *g : {"[General]", "[Windows]", "[Panels]", "[Format]", "[Filter]", "[API]", "[Euro]", "[Report]",
                        "[Exchange]"}) {
    size_t at = text.find(g);
    ASSERT_NE(at, std::string::npos) << g;
    // Each group must start no earlier than the one before it, which fixes their order without
    // fixing their contents.
    EXPECT_GE(at, last) << g;
    last = at;
  }
}

TEST_F(PrefsFileTest, SaveIsPrivateAndLeavesNoTemporaryFile) {
  write_file("[General]\nVersion=51004\n");
  // Opened up first, to show that saving tightens an existing file and does not merely create new
  // ones privately.
  ASSERT_EQ(g_chmod(path().c_str(), 0644), 0);
  ASSERT_TRUE(prefs_save());
  struct stat st {};
  ASSERT_EQ(g_stat(path().c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  GDir *d = g_dir_open(dir_.c_str(), 0, nullptr);
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (const char *n = g_dir_read_name(d)) names.push_back(n);
  g_dir_close(d);
  // A temporary file left behind would appear as a second name.
  EXPECT_EQ(names, std::vector<std::string>{"preferences"});
}

TEST_F(PrefsFileTest, SaveIntoAMissingFolderCreatesIt) {
  std::string sub = dir_ + "/sub";
  // The path is captured by value, so the callout does not depend on a local string of this test.
  core_callouts().config_dir = [sub] { return sub; };
  EXPECT_TRUE(prefs_save());
  std::string file = sub + "/preferences";
  EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
  g_remove(file.c_str());
  // Works only after the file is removed, as the folder must be empty.
  g_rmdir(sub.c_str());
}

TEST_F(PrefsFileTest, FailedSaveIsLoggedAndReported) {
  // a plain file where the folder should be
  std::string blocker = dir_ + "/blocker";
  // The length -1 lets GLib measure the text itself. No folder can be made where a plain file has
  // the name, and this holds for any user, which a test based on permissions would not.
  ASSERT_TRUE(g_file_set_contents(blocker.c_str(), "x", -1, nullptr));
  core_callouts().config_dir = [blocker] { return blocker; };
  prefs_test_warnings().clear();
  EXPECT_FALSE(prefs_save());
  ASSERT_EQ(prefs_test_warnings().size(), 1u);
  EXPECT_NE(prefs_test_warnings()[0].find("unable to save file"), std::string::npos);
}

// Sets values, saves, returns to the defaults, loads and compares. A value proves something only
// if it differs from its default, as an unsaved key would otherwise pass too. A new preference
// needs a line in both blocks.
TEST_F(PrefsFileTest, RoundTripOfEveryGroup) {
  Preferences *p = PREFS;
  p->Language = "fr";
  p->BarStyle = 2;
  p->GtkOverride = true;
  p->GtkFontSize = 13;
  p->IconTheme = "Adwaita";
  p->ColorWarn = "#123456";
  p->GridLines = 3;
  p->WalletPath = "/w";
  p->BackupPath = "/b";
  p->ImportPath = "/i";
  p->ExportPath = "/e";
  p->BakMaxNumCopies = 9;
  p->ShowWelcome = false;
  p->SameDaySort = 2;
  p->SafePendPastDays = 12;
  p->TxnXferDayGap = 4;
  p->ColumnsOpe = {-1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
  p->ColumnsOpeWidth[3] = 120;
  p->OpeSortId = 5;
  p->OpeSortOrder = 1;
  p->ColumnsDet[0] = -1;
  p->ColumnsDetWidth[15] = 33;
  p->FiscYearDay = 6;
  p->FiscYearMonth = 4;
  p->Payment = {0, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 1};
  p->Wal = {10, 20, 800, 500, 1};
  p->DBud = {1, 2, 3, 4, 0};
  p->WalVPaned = 250;
  p->WalTimeChart = false;
  p->AccColAccW = 200;
  p->AccShowBy = 1;
  p->AccColumns = {5, 4, 3, 2, 1, 0};
  p->HubTimViewRange = 7;
  p->ColumnsSch = {18, 17, 16, 15, 14, 13, 12, 11, 10};
  p->UpcColMemW = 77;
  p->UpcRange = 3;
  p->PnlLstTab = "sched";
  p->DateFmt = "%d/%m/%Y";
  p->UnitIsMile = true;
  p->DateRangeTxn = 29;
  p->DateFutureNbDays = 15;
  p->DateRangeRep = 44;
  p->APIRateUrl = "https://example.org/latest";
  p->APIRateKey = "0123456789abcdef";
  p->EuroActive = true;
  p->EuroCountry = 20;
  p->EuroValue = 1.95583;
  p->EuroFormat.symb = "лв.";
  p->EuroFormat.syprf = 1;
  p->EuroFormat.dchar = ",";
  p->EuroFormat.gchar = " ";
  p->EuroFormat.frac = 3;
  p->StatRate = true;
  p->BudgUnExclSub = true;
  p->ColorScheme = 3;
  p->MaxSpendItems = 20;
  p->Forecast = false;
  p->ForecastNbMonth = 9;
  p->DoIntro = false;
  p->ExDateFmt = 1;
  p->DayGap = 3;
  p->OfxName = 0;
  p->OfxMemo = 3;
  p->QifSwap = true;
  p->CsvSep = 1;
  p->DoAutoAssign = true;

  // A copy is needed because p is the live record, which the defaults and then the load overwrite.
  Preferences saved = *p;
  ASSERT_TRUE(prefs_save());
  prefs_defaults_set();
  // Makes sure the reset took place; without it the values compared below could simply be the ones
  // set above.
  ASSERT_NE(p->Language, "fr");
  prefs_test_warnings().clear();
  ASSERT_TRUE(prefs_load());
  EXPECT_TRUE(prefs_test_warnings().empty());

  EXPECT_EQ(p->Language, saved.Language);
  EXPECT_TRUE(p->LanguageSet);
  EXPECT_EQ(p->BarStyle, saved.BarStyle);
  EXPECT_EQ(p->GtkOverride, saved.GtkOverride);
  EXPECT_EQ(p->GtkFontSize, saved.GtkFontSize);
  EXPECT_EQ(p->IconTheme, saved.IconTheme);
  EXPECT_EQ(p->ColorWarn, saved.ColorWarn);
  EXPECT_EQ(p->GridLines, saved.GridLines);
  EXPECT_EQ(p->WalletPath, saved.WalletPath);
  EXPECT_EQ(p->BackupPath, saved.BackupPath);
  EXPECT_EQ(p->ImportPath, saved.ImportPath);
  EXPECT_EQ(p->ExportPath, saved.ExportPath);
  EXPECT_EQ(p->BakMaxNumCopies, saved.BakMaxNumCopies);
  EXPECT_EQ(p->ShowWelcome, saved.ShowWelcome);
  EXPECT_EQ(p->SameDaySort, saved.SameDaySort);
  EXPECT_EQ(p->SafePendPastDays, saved.SafePendPastDays);
  EXPECT_EQ(p->TxnXferDayGap, saved.TxnXferDayGap);
  EXPECT_EQ(p->ColumnsOpe, saved.ColumnsOpe);
  EXPECT_EQ(p->ColumnsOpeWidth, saved.ColumnsOpeWidth);
  EXPECT_EQ(p->OpeSortId, saved.OpeSortId);
  EXPECT_EQ(p->OpeSortOrder, saved.OpeSortOrder);
  EXPECT_EQ(p->ColumnsDet, saved.ColumnsDet);
  EXPECT_EQ(p->ColumnsDetWidth, saved.ColumnsDetWidth);
  EXPECT_EQ(p->FiscYearDay, saved.FiscYearDay);
  EXPECT_EQ(p->FiscYearMonth, saved.FiscYearMonth);
  EXPECT_EQ(p->Payment, saved.Payment);
  EXPECT_EQ(p->Wal.x, 10);
  EXPECT_EQ(p->Wal.y, 20);
  EXPECT_EQ(p->Wal.w, 800);
  EXPECT_EQ(p->Wal.h, 500);
  EXPECT_EQ(p->Wal.s, 1);
  EXPECT_EQ(p->DBud.h, 4);
  EXPECT_EQ(p->WalVPaned, saved.WalVPaned);
  EXPECT_EQ(p->WalTimeChart, saved.WalTimeChart);
  EXPECT_EQ(p->AccColAccW, saved.AccColAccW);
  EXPECT_EQ(p->AccShowBy, saved.AccShowBy);
  EXPECT_EQ(p->AccColumns, saved.AccColumns);
  EXPECT_EQ(p->HubTimViewRange, saved.HubTimViewRange);
  EXPECT_EQ(p->ColumnsSch, saved.ColumnsSch);
  EXPECT_EQ(p->UpcColMemW, saved.UpcColMemW);
  EXPECT_EQ(p->UpcRange, saved.UpcRange);
  EXPECT_EQ(p->PnlLstTab, saved.PnlLstTab);
  EXPECT_EQ(p->DateFmt, saved.DateFmt);
  EXPECT_EQ(p->UnitIsMile, saved.UnitIsMile);
  // Not a key of its own but a text derived from UnitIsMile, so loading must rebuild it; the
  // default is in km.
  EXPECT_EQ(p->distance_fmt_int, "%d mi.");
  EXPECT_EQ(p->DateRangeTxn, saved.DateRangeTxn);
  EXPECT_EQ(p->DateFutureNbDays, saved.DateFutureNbDays);
  EXPECT_EQ(p->DateRangeRep, saved.DateRangeRep);
  EXPECT_EQ(p->APIRateUrl, saved.APIRateUrl);
  EXPECT_EQ(p->APIRateKey, "");  // no store: never in the file, kept for its run only
  EXPECT_EQ(p->EuroActive, saved.EuroActive);
  EXPECT_EQ(p->EuroCountry, saved.EuroCountry);
  // Derived from the country during the load: the default country 0 gives 1, country 20 gives 0.
  EXPECT_EQ(p->euro_member, 0);
  // Compared without a tolerance, so the number must be written with enough digits to read back as
  // the same double.
  EXPECT_EQ(p->EuroValue, saved.EuroValue);  // exact
  EXPECT_EQ(p->EuroFormat.symb, saved.EuroFormat.symb);
  EXPECT_EQ(p->EuroFormat.syprf, 1);
  EXPECT_EQ(p->EuroFormat.dchar, saved.EuroFormat.dchar);
  EXPECT_EQ(p->EuroFormat.gchar, saved.EuroFormat.gchar);
  EXPECT_EQ(p->EuroFormat.frac, 3);
  EXPECT_STREQ(p->EuroFormat.format, "%.3f");
  // Built from the symbol and syprf: 1 puts the symbol first, followed by a blank. The 3 in the
  // format above comes from frac in the same way.
  EXPECT_STREQ(p->EuroFormat.monfmt, "лв. %s");
  EXPECT_EQ(p->StatRate, saved.StatRate);
  EXPECT_EQ(p->BudgUnExclSub, saved.BudgUnExclSub);
  EXPECT_EQ(p->ColorScheme, saved.ColorScheme);
  EXPECT_EQ(p->MaxSpendItems, saved.MaxSpendItems);
  EXPECT_EQ(p->Forecast, saved.Forecast);
  EXPECT_EQ(p->ForecastNbMonth, saved.ForecastNbMonth);
  EXPECT_EQ(p->DoIntro, saved.DoIntro);
  EXPECT_EQ(p->ExDateFmt, saved.ExDateFmt);
  EXPECT_EQ(p->DayGap, saved.DayGap);
  EXPECT_EQ(p->OfxName, saved.OfxName);
  EXPECT_EQ(p->OfxMemo, saved.OfxMemo);
  EXPECT_EQ(p->QifSwap, saved.QifSwap);
  EXPECT_EQ(p->CsvSep, saved.CsvSep);
  EXPECT_EQ(p->DoAutoAssign, saved.DoAutoAssign);
}

TEST_F(PrefsFileTest, MissingFileKeepsDefaultsWithOneWarning) {
  EXPECT_FALSE(prefs_load());
  EXPECT_EQ(PREFS->BarStyle, 4);
  EXPECT_EQ(PREFS->IconTheme, "Default");
  EXPECT_EQ(warnings_naming_file(), 1u);
}

TEST_F(PrefsFileTest, AbsentKeysKeepCurrentValues) {
  PREFS->MaxSpendItems = 33;
  write_file("[Report]\nColorScheme=2\n");
  ASSERT_TRUE(prefs_load());
  // prefs_load does not begin by setting defaults, so 33 stays although the Report group was read.
  EXPECT_EQ(PREFS->MaxSpendItems, 33);
  EXPECT_EQ(PREFS->ColorScheme, 2);
}

// ---- conversions of files of older versions

TEST_F(PrefsFileTest, DecimalVersionIsTenTimesItsValue) {
  // 4.5 reads as version 45: colours are texts (> 2), no GridLines (<= 500)
  load_text("[General]\nVersion=4.5\nRulesHint=true\nGridLines=3\n");
  // RulesHint=true became 1, and the 3 written under GridLines was not used.
  EXPECT_EQ(PREFS->GridLines, 1);
  load_text("[General]\nVersion=0.2\nColorExp=16711680\n");
  // Version 0.2 reads as 2, where colours are still numbers: 16711680 is FF0000 in hexadecimal.
  EXPECT_EQ(PREFS->ColorExp, "#ff0000");
}

// Rows on both sides of a limit show exactly where a conversion ends: BarStyle 0 becomes 4 at
// version 6 but stays 0 at version 7. Moving a limit in the loader by one breaks one row of the
// pair.
TEST_F(PrefsFileTest, GeneralConversions) {
  struct Case {
    const char *text;
    // A function and not a value, since the rows look at different fields, and some at several.
    std::function<void(Preferences *)> check;
  } cases[] = {
      {"[General]\nVersion=6\nBarStyle=0\n", [](Preferences *p) { EXPECT_EQ(p->BarStyle, 4); }},
      {"[General]\nVersion=7\nBarStyle=0\n", [](Preferences *p) { EXPECT_EQ(p->BarStyle, 0); }},
      {"[General]\nVersion=500\nRulesHint=true\n", [](Preferences *p) { EXPECT_EQ(p->GridLines, 1); }},
      {"[General]\nVersion=500\nRulesHint=false\n", [](Preferences *p) { EXPECT_EQ(p->GridLines, 0); }},
      {"[General]\nVersion=501\nRulesHint=true\nGridLines=2\n", [](Preferences *p) { EXPECT_EQ(p->GridLines, 2); }},
      {"[General]\nVersion=539\n", [](Preferences *p) { EXPECT_FALSE(p->ShowWelcome); }},
      {"[General]\nVersion=539\nShowWelcome=true\n", [](Preferences *p) { EXPECT_TRUE(p->ShowWelcome); }},
      {"[General]\nVersion=540\n", [](Preferences *p) { EXPECT_TRUE(p->ShowWelcome); }},
      {"[General]\nVersion=2\nColorExp=255\nColorInc=65280\nColorWarn=0\nCustomColors=false\nGridLines=2\n",
       [](Preferences *p) {
         // The old number holds red, green and blue from the high byte down: 255 is 0000ff and
         // 65280 is 00ff00.
         EXPECT_EQ(p->ColorExp, "#0000ff");
         EXPECT_EQ(p->ColorInc, "#00ff00");
         EXPECT_EQ(p->ColorWarn, "#000000");
         EXPECT_TRUE(p->CustomColors);  // not read before version 3
         // At version 2 the key GridLines is passed over, and without RulesHint the result is 0.
         EXPECT_EQ(p->GridLines, 0);
       }},
      {"[General]\nVersion=529\nWalletPath=/data\nBackupPath=/bak\n",
       [](Preferences *p) { EXPECT_EQ(p->BackupPath, "/data"); }},
      {"[General]\nVersion=530\nWalletPath=/data\nBackupPath=/bak\n",
       [](Preferences *p) { EXPECT_EQ(p->BackupPath, "/bak"); }},
      {"[General]\nVersion=2\nColumnsOpe=true;false;true;true;true;true;true;true;true;true;true;true;true;true;false;\n",
       [](Preferences *p) {
         // Fifteen flags become column numbers: flag n gives n when true and -n when false, so the
         // second gives -2 and the fifteenth -15. A 0 fills the last place.
         EXPECT_EQ((std::array<int, 16>{1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -15, 0}), p->ColumnsOpe);
       }},
      {"[General]\nVersion=499\nColumnsOpe=1;2;3;4;5;6;7;8;9;10;11;13;14;15;\n",
       [](Preferences *p) {
         // Fourteen columns were stored without 12. It is put in as the sixth entry and the rest
         // move up, which with the closing 0 fills all sixteen places.
         EXPECT_EQ((std::array<int, 16>{1, 2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11, 13, 14, 15, 0}), p->ColumnsOpe);
       }},
      {"[General]\nVersion=499\nColumnsOpe=1;2;3;4;5;-7;6;8;9;10;11;13;14;15;\n",
       [](Preferences *p) {
         // 12 goes in after 5 even when another column than 6 follows, and -7 keeps both its sign
         // and its place.
         EXPECT_EQ((std::array<int, 16>{1, 2, 3, 4, 5, 12, -7, 6, 8, 9, 10, 11, 13, 14, 15, 0}), p->ColumnsOpe);
       }},
      {"[General]\nVersion=51004\nPayment=2;1;3;4;6;7;8;9;10;11;12;\n",
       [](Preferences *p) { EXPECT_EQ((std::array<int, 12>{0, 2, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12}), p->Payment); }},
  };
  for (auto &c : cases) {
    // Adds the file text to failure messages; without it they would not say which row had been
    // loaded.
    SCOPED_TRACE(c.text);
    load_text(c.text);
    c.check(PREFS);
  }
}

TEST_F(PrefsFileTest, WindowsPanelsFormatFilterConversions) {
  struct Case {
    const char *text;
    std::function<void(Preferences *)> check;
  } cases[] = {
      {"[General]\nVersion=51004\n[Windows]\nWal=-5;-7;900;400;1;\n",
       [](Preferences *p) {
         // A negative position becomes 0, while the size and the flag beside it are kept.
         EXPECT_EQ(p->Wal.x, 0);
         EXPECT_EQ(p->Wal.y, 0);
         EXPECT_EQ(p->Wal.w, 900);
         EXPECT_EQ(p->Wal.s, 1);
       }},
      {"[General]\nVersion=7\n[Windows]\nWal=1;1;900;400;1;\nCar=1;1;9;9;1;\nDBud=1;1;9;9;1;\n",
       [](Preferences *p) {
         // At version 7 the fifth number is not taken over for Wal and Car, but it is for DBud.
         EXPECT_EQ(p->Wal.s, 0);
         EXPECT_EQ(p->Car.s, 0);
         EXPECT_EQ(p->DBud.s, 1);
       }},
      {"[General]\nVersion=569\n[Windows]\nWalSpending=false\n",
       [](Preferences *p) { EXPECT_FALSE(p->WalTotalChart); }},
      {"[General]\nVersion=570\n[Windows]\nWalSpending=false\n",
       [](Preferences *p) { EXPECT_TRUE(p->WalTotalChart); }},
      {"[General]\nVersion=459\n[Format]\nUKUnits=true\n",
       [](Preferences *p) {
         EXPECT_TRUE(p->UnitIsMile);
         EXPECT_TRUE(p->UnitIsGal);
         EXPECT_EQ(p->volume_fmt, "%.2f gal.");
       }},
      {"[General]\nVersion=459\n[Format]\nUKUnits=true\nUnitIsGal=false\n",
       [](Preferences *p) {
         // UKUnits switches both units on, and an explicit UnitIsGal then overrides its half. The
         // two must be read in that order.
         EXPECT_TRUE(p->UnitIsMile);
         EXPECT_FALSE(p->UnitIsGal);
       }},
      {"[General]\nVersion=460\n[Format]\nUKUnits=true\n", [](Preferences *p) { EXPECT_FALSE(p->UnitIsMile); }},
      // version 7: 5 -> 6 and then the renumbering of 5.6: 6 -> 0, 4 -> 45
      {"[General]\nVersion=7\n[Filter]\nDateRangeTxn=5\nDateRangeRep=4\n",
       [](Preferences *p) {
         EXPECT_EQ(p->DateRangeTxn, 0);
         EXPECT_EQ(p->DateRangeRep, 45);
       }},
      {"[General]\nVersion=550\n[Filter]\nDateRangeTxn=10\nDateRangeRep=6\n",
       [](Preferences *p) {
         // At version 550 only the renumbering applies: 10 becomes 29 and 6 becomes 0. From
         // version 560 a stored 10 stays 10, as the next row shows.
         EXPECT_EQ(p->DateRangeTxn, 29);
         EXPECT_EQ(p->DateRangeRep, 0);
       }},
      {"[General]\nVersion=560\n[Filter]\nDateRangeTxn=10\n", [](Preferences *p) { EXPECT_EQ(p->DateRangeTxn, 10); }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.text);
    // Every row starts from the defaults. The WalSpending row for version 570 expects true
    // straight after the row for 569 gave false.
    load_text(c.text);
    c.check(PREFS);
  }
}

TEST_F(PrefsFileTest, DateRangeRenumbering) {
  // The two arrays are read in pairs by position, so they must stay equally long. Several old
  // numbers share a target: 6, 11 and 20 all become 0.
  const int from[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 20};
  const int to[] = {43, 23, 44, 24, 45, 25, 0, 26, 27, 28, 29, 0, 2, 0};
  for (size_t i = 0; i < std::size(from); i++) {
    // 559 is just below the limit, so the renumbering applies but the earlier shift of version 7
    // does not.
    load_text("[General]\nVersion=559\n[Filter]\nDateRangeRep=" + std::to_string(from[i]) + "\n");
    EXPECT_EQ(PREFS->DateRangeRep, to[i]) << from[i];
  }
}

TEST_F(PrefsFileTest, ApiAndEuroConversions) {
  // Kept before any load, as the default itself is the expected result below.
  std::string def = PREFS->APIRateUrl;
  load_text("[General]\nVersion=571\n[API]\nAPIRateUrl=HTTPS://API.exchangerate.host/latest\n");
  // Up to version 571 the old service address is replaced by the default, however its letters are
  // cased. Version 572 keeps the same address, and other addresses stay at any of these versions.
  EXPECT_EQ(PREFS->APIRateUrl, def);
  load_text("[General]\nVersion=572\n[API]\nAPIRateUrl=https://api.exchangerate.host/latest\n");
  EXPECT_EQ(PREFS->APIRateUrl, "https://api.exchangerate.host/latest");
  load_text("[General]\nVersion=571\n[API]\nAPIRateUrl=https://other.example/x\n");
  EXPECT_EQ(PREFS->APIRateUrl, "https://other.example/x");

  // Before version 460 the symbol was stored under two keys, one for each side of the amount. A
  // filled PreSymbol wins, so the x of SufSymbol is ignored.
  load_text("[General]\nVersion=459\n[Euro]\nActive=true\nCountry=5\nChangeRate=1.95583\nPreSymbol=DM\n"
            "SufSymbol=x\nFracDigits=9\n");
  EXPECT_TRUE(PREFS->EuroActive);
  EXPECT_EQ(PREFS->euro_member, 1);
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 1.95583);
  EXPECT_EQ(PREFS->EuroFormat.symb, "DM");
  EXPECT_EQ(PREFS->EuroFormat.syprf, 1);
  // 9 decimals are too many and are cut to 6, which the number format below then uses.
  EXPECT_EQ(PREFS->EuroFormat.frac, 6);
  EXPECT_STREQ(PREFS->EuroFormat.format, "%.6f");
  EXPECT_STREQ(PREFS->EuroFormat.monfmt, "DM %s");

  load_text("[General]\nVersion=459\n[Euro]\nPreSymbol=\nSufSymbol=F\n");
  // An empty PreSymbol lets SufSymbol take effect, and syprf becomes 0, so the symbol stands after
  // the amount.
  EXPECT_EQ(PREFS->EuroFormat.symb, "F");
  EXPECT_EQ(PREFS->EuroFormat.syprf, 0);

  load_text("[General]\nVersion=460\n[Euro]\nSymbol=kr\nIsPrefix=false\nPreSymbol=zz\nDecChar=,\n");
  // From version 460 Symbol is the key that counts, and a leftover PreSymbol has no effect.
  EXPECT_EQ(PREFS->EuroFormat.symb, "kr");
  EXPECT_EQ(PREFS->EuroFormat.dchar, ",");

  load_text("[General]\nVersion=1\n[Euro]\nSymbol=S\nNBDec=3\nFracDigits=1\nDecChar=,\n");
  EXPECT_EQ(PREFS->EuroFormat.symb, "S");
  // Version 1 takes the decimals from NBDec, so the 1 under FracDigits is ignored. DecChar is not
  // read either, which leaves dchar empty.
  EXPECT_EQ(PREFS->EuroFormat.frac, 3);
  EXPECT_EQ(PREFS->EuroFormat.dchar, "");
}

// ---- bad files

TEST_F(PrefsFileTest, NotAKeyFileKeepsDefaultsWithOneWarning) {
  load_text("this is \x01 not a key file\n<xml/>\n");
  EXPECT_EQ(PREFS->BarStyle, 4);
  EXPECT_EQ(PREFS->IconTheme, "Default");
  EXPECT_EQ(warnings_naming_file(), 1u);
  // Both counts are 1, so the warning that names the file is the only one given.
  EXPECT_EQ(prefs_test_warnings().size(), 1u);
}

// Mixes values out of range, of the wrong type and lists of the wrong length over several groups.
// Each is dropped on its own, so one bad value costs neither its group nor the rest of the file.
TEST_F(PrefsFileTest, UnusableValuesKeepDefaultsWithOneWarning) {
  load_text(
      "[General]\nVersion=51004\nBarStyle=77\nGtkFontSize=abc\nShowSplash=maybe\nFiscYearMonth=13\n"
      "ColumnsOpe=1;2;3;\nPayment=1;2;\nColumnsDetWidth=1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;\n"
      "LoadLast=false\n"
      "[Windows]\nWal=1;2;3;\nAcc=a;b;c;d;e;\n"
      "[Panels]\nAccColumns=1;2;\nHubTotView=99999999\n"
      "[Euro]\nCountry=99\nChangeRate=abc\nFracDigits=-1\n"
      "[Exchange]\nDateFmt=7\n"
      "[Report]\nMaxSpendItems=25\n");
  Preferences *p = PREFS;
  EXPECT_EQ(p->BarStyle, 4);
  EXPECT_EQ(p->GtkFontSize, 10);
  EXPECT_TRUE(p->ShowSplash);
  EXPECT_EQ(p->FiscYearMonth, 1);
  // A list that is too short is refused whole and not merged: 15 is the default second entry,
  // where the file had 2.
  EXPECT_EQ(p->ColumnsOpe[1], 15);
  EXPECT_EQ(p->Payment[1], 1);
  EXPECT_EQ(p->Payment[2], 2);
  // Seventeen widths for sixteen columns; one too many is refused like one too few.
  EXPECT_EQ(p->ColumnsDetWidth[0], -1);
  EXPECT_EQ(p->Wal.w, 1024);
  EXPECT_EQ(p->Acc.w, 1024);
  EXPECT_EQ(p->AccColumns[2], 3);
  EXPECT_EQ(p->HubTotView, 1);
  EXPECT_EQ(p->EuroCountry, 0);
  EXPECT_DOUBLE_EQ(p->EuroValue, 1.0);
  EXPECT_EQ(p->EuroFormat.frac, 0);
  EXPECT_EQ(p->ExDateFmt, 2);
  // what could be used is used
  EXPECT_FALSE(p->LoadLast);
  // Report stands last in the file, behind all the refused values, and is still read.
  EXPECT_EQ(p->MaxSpendItems, 25);
  EXPECT_EQ(warnings_naming_file(), 1u);
  EXPECT_EQ(prefs_test_warnings().size(), 1u);
}

TEST_F(PrefsFileTest, SortIdsOfTheToolkitAreReadWithoutWarning) {
  // GTK uses -1 for its default order and -2 for unsorted, so both are valid although they name no
  // column.
  for (int id : {-2, -1, 0, 12}) {
    load_text("[General]\nVersion=51004\nOpeSortId=" + std::to_string(id) + "\nOpeSortOrder=1\n");
    EXPECT_EQ(PREFS->OpeSortId, id);
    EXPECT_EQ(PREFS->OpeSortOrder, 1);
    EXPECT_EQ(warnings_naming_file(), 0u) << id;
  }
  load_text("[General]\nVersion=51004\nOpeSortId=-3\n");
  // -3 is the first number below the accepted ones.
  EXPECT_EQ(PREFS->OpeSortId, 2);  // the default
  EXPECT_EQ(warnings_naming_file(), 1u);
}

TEST_F(PrefsFileTest, ColumnFind) {
  const int list[] = {1, -2, 3, -4};
  // The search ignores the sign but returns the entry as stored, so the caller learns that column
  // 2 is switched off.
  EXPECT_EQ(prefs_column_find(list, 2, 4), -2);
  EXPECT_EQ(prefs_column_find(list, 3, 4), 3);
  // The fourth entry is -4, but only three are searched. A column that is not found is returned as
  // asked, with a positive sign.
  EXPECT_EQ(prefs_column_find(list, 4, 3), 4);  // beyond the count
  EXPECT_EQ(prefs_column_find(list, 9, 4), 9);
  // Without a list the answer is the same as for a column not found.
  EXPECT_EQ(prefs_column_find(nullptr, 5, 4), 5);
}

TEST_F(PrefsFileTest, ResetsOfOneBlock) {
  PREFS->ColumnsDet[0] = -1;
  PREFS->ColumnsDetWidth[0] = 50;
  PREFS->UpcColCatV = 1;
  PREFS->UpcColAccW = 10;
  PREFS->Ove = {5, 5, 5, 5, 1};
  // Each of the three calls restores one block, and the values set above cover all three.
  prefs_detail_columns_reset();
  prefs_upcoming_columns_reset();
  prefs_windows_reset();
  EXPECT_EQ(PREFS->ColumnsDet[0], 1);
  EXPECT_EQ(PREFS->ColumnsDetWidth[0], -1);
  EXPECT_EQ(PREFS->UpcColCatV, 0);
  EXPECT_EQ(PREFS->UpcColAccW, -1);
  EXPECT_EQ(PREFS->Ove.w, 819);
  EXPECT_EQ(PREFS->Ove.s, 0);
  WindowGeometry g{1, 1, 1, 1, 1};
  prefs_window_geometry_set(&g, 2, 3, 4, 5);
  EXPECT_EQ(g.x, 2);
  EXPECT_EQ(g.h, 5);
  // Setting a position and size also clears the flag, which was 1 before.
  EXPECT_EQ(g.s, 0);
}

// ---- the saved bytes

namespace {

std::string test_data_text(const char *name) {
  std::string path = std::string(JV_TEST_DATA) + "/prefs/" + name;
  char *data = nullptr;
  // A missing data file gives a text with its path, so the comparison fails with a visible cause.
  if (!g_file_get_contents(path.c_str(), &data, nullptr, nullptr)) return "<unreadable " + path + ">";
  // g_file_get_contents ends the data with a zero byte, which this constructor relies on; a zero
  // inside the file would cut the text short.
  std::string s(data);
  g_free(data);
  return s;
}

// The text without the lines of the exchange-rate access key, whose place
// depends on the secret store.
std::string without_access_key(const std::string &text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Moves past the line break, or to the end of the text when the last line has none. The
    // position always advances, so the loop ends.
    end = end == std::string::npos ? text.size() : end + 1;
    // 10 is the length of APIRateKey. The comparison looks at the start of the line, so any key
    // that begins this way is left out.
    if (text.compare(at, 10, "APIRateKey") != 0) out.append(text, at, end - at);
    at = end;
  }
  return out;
}

}  // namespace

TEST_F(PrefsFileTest, SavedDefaultsAreTheSameByteForByte) {
  // These defaults depend on the user's home folder, so they are set to the fixed path that the
  // stored file has.
  for (std::string *path : {&PREFS->WalletPath, &PREFS->BackupPath, &PREFS->ImportPath, &PREFS->ExportPath})
    *path = "/home/user";
  ASSERT_TRUE(prefs_save());
  // Both sides pass through the same filter, so the stored file may or may not have the key line.
  EXPECT_EQ(without_access_key(read_file()), without_access_key(test_data_text("defaults.ini")));
}

TEST_F(PrefsFileTest, EveryKeyLoadsAndSavesAgainByteForByte) {
  const std::string text = test_data_text("every-key.ini");
  load_text(text);
  // A warning would mean that a value in the data file was refused and replaced. The file must
  // therefore stay within the accepted ranges.
  EXPECT_TRUE(prefs_test_warnings().empty());
  ASSERT_TRUE(prefs_save());
  // Equal bytes also fix the order of groups and keys and the form of each number, beyond the
  // values the round trip above compares.
  EXPECT_EQ(without_access_key(read_file()), without_access_key(text));
}

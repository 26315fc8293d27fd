// The settings record: one field per key of the preferences file, named
// after the key, plus a few run-time fields that are never saved. The
// initial values are the defaults (the folders, which follow the home
// folder, and the run-time fields are set by prefs_defaults_set).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/records.h"

struct WindowGeometry {
  int x = 0, y = 0, w = 0, h = 0, s = 0;  // s: maximized
};

constexpr int PREFS_LST_NB_COLUMNS = 16;
constexpr int PREFS_PAYMODE_COUNT = 11;
// Column widths not set yet.
constexpr std::array<int, PREFS_LST_NB_COLUMNS> PREFS_WIDTHS_UNSET = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                                      -1, -1, -1, -1, -1, -1, -1, -1};
constexpr const char *PREFS_RATE_URL_DEFAULT = "https://api.frankfurter.app/latest";

struct Preferences {
  // [General]
  std::string Language;  // empty: the system's language
  bool LanguageSet = false;  // a Language key was stored (even empty)
  int16_t BarStyle = 4;
  bool GtkOverride = false;
  int16_t GtkFontSize = 10;
  bool GtkDarkTheme = false;
  std::string IconTheme = "Default";
  bool IconSymbolic = false;
  bool CustomColors = true;
  bool CustomBgFuture = true;
  bool ColorUsePalette = true;
  std::string ColorExp = "#ce5c00", ColorInc = "#4e9a36", ColorWarn = "#a40000", ColorBgFuture = "#204a87";
  int16_t GridLines = 0;
  std::string WalletPath, BackupPath, ImportPath, ExportPath;
  bool BakIsAutomatic = true;
  int16_t BakMaxNumCopies = 5;
  bool ShowSplash = true;
  bool ShowWelcome = true;
  bool LoadLast = true;
  bool AppendScheduled = false;
  bool UpdateCurrency = false;
  bool HeritDate = false;
  bool ShowConfirm = false;
  bool ShowTemplate = false;
  bool HideReconciled = false;
  int32_t SameDaySort = 0;
  bool ShowRemind = true;
  bool ShowVoid = false;
  bool IncludeRemind = false;
  bool LockReconciled = true;
  bool SafePendRecon = true;
  bool SafePendPast = true;
  int16_t SafePendPastDays = 90;
  bool TxnMemoAcp = true;
  int16_t TxnMemoAcpDays = 365;
  bool TxnXferShowDialog = true;
  int16_t TxnXferDayGap = 2;
  bool TxnXferSyncDate = false;
  bool TxnXferSyncStatus = false;
  std::array<int, PREFS_LST_NB_COLUMNS> ColumnsOpe = {1, 15, 2, 3, -13, 4, 9, 5, -10, 12, -6, 7, 8, 11, -14, 0};
  std::array<int, PREFS_LST_NB_COLUMNS> ColumnsOpeWidth = PREFS_WIDTHS_UNSET;
  int32_t OpeSortId = 2;
  int32_t OpeSortOrder = 0;
  std::array<int, PREFS_LST_NB_COLUMNS> ColumnsDet = {1, 15, 2, -3, 13, 4, 9, 5, -10, 12, 6, -7, -8, -11, 14, 0};
  std::array<int, PREFS_LST_NB_COLUMNS> ColumnsDetWidth = PREFS_WIDTHS_UNSET;
  int16_t FiscYearDay = 1;
  int16_t FiscYearMonth = 1;
  // Display order of the payment modes: entry 0 is always mode 0, the
  // saved "Payment" key holds the 11 entries after it.
  std::array<int, PREFS_PAYMODE_COUNT + 1> Payment = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};

  // [Windows]
  WindowGeometry Wal{0, 0, 1024, 600}, Acc{0, 0, 1024, 600};
  // the report windows: four fifths of the main window
  WindowGeometry Sta{0, 0, 819, 480}, Tme{0, 0, 819, 480}, Ove{0, 0, 819, 480}, Bud{0, 0, 819, 480},
      Car{0, 0, 819, 480};
  WindowGeometry Txn{0, 0, -1, -1}, DBud;
  int32_t WalVPaned = 0;
  int32_t WalHPaned = 0;
  bool WalToolbar = true;
  bool WalTotalChart = true;
  bool WalTimeChart = true;
  bool WalUpcoming = true;

  // [Panels]
  int16_t AccColAccW = -1;
  int16_t AccShowBy = 0;
  std::array<int, 6> AccColumns = {0, 1, 3, 2, 4, 5};
  int16_t HubTotView = 1;
  int16_t HubTotViewRange = 43;
  int16_t HubTotRaw = 0;
  int16_t HubTimView = 1;
  int16_t HubTimViewRange = 29;
  int16_t HubTimRaw = 0;
  std::array<int, 9> ColumnsSch = {10, 18, 11, 12, 17, 13, 14, 15, 16};
  int16_t UpcColPayV = 1;
  int16_t UpcColCatV = 0;
  int16_t UpcColMemV = 1;
  int16_t UpcColAccW = -1, UpcColPayW = -1, UpcColCatW = -1, UpcColMemW = -1;
  int32_t UpcRange = 6;
  std::string PnlLstTab;

  // [Format]
  std::string DateFmt = "%x";
  bool UnitIsMile = false;
  bool UnitIsGal = false;

  // [Filter]
  int32_t DateRangeTxn = 2;
  int32_t DateFutureNbDays = 0;
  int32_t DateRangeRep = 2;

  // [API]
  std::string APIRateUrl = PREFS_RATE_URL_DEFAULT;
  std::string APIRateKey;

  // [Euro]
  bool EuroActive = false;   // key "Active"
  int32_t EuroCountry = 0;   // key "Country"
  double EuroValue = 1.0;    // key "ChangeRate"
  // Symbol, IsPrefix, DecChar, GroupChar and FracDigits live in EuroFormat.

  // [Report]
  bool StatByAmount = false;
  bool StatDetail = false;
  bool StatRate = false;
  bool StatIncXfer = false;
  bool BudgDetail = false;
  bool BudgIncXfer = false;
  bool BudgUnExclSub = false;
  int32_t ColorScheme = 0;
  bool SmallFont = false;
  int32_t MaxSpendItems = 10;
  bool RepDshIncXfer = false;
  bool Forecast = true;
  int32_t ForecastNbMonth = 6;

  // [Exchange]
  bool DoIntro = true;
  bool UcFirst = false;
  int32_t ExDateFmt = 2;  // key "DateFmt" of group Exchange: 0 m/d/y, 1 d/m/y, 2 y/m/d
  int32_t DayGap = 0;
  int32_t OfxName = 1;
  int32_t OfxMemo = 2;
  bool QifMemo = true;
  bool QifSwap = false;
  int32_t CsvSep = 2;
  bool DoDefPayee = false;
  bool DoAutoAssign = false;

  // ---- run-time, not saved
  bool euro_member = false;  // the chosen country uses the euro
  // False after a save that could not keep the access key (no secret store
  // answers): it is then kept for this run only. That is logged once and
  // shown once.
  bool api_key_remembered = true;
  bool api_key_notice_logged = false, api_key_notice_shown = false;
  Currency EuroFormat;          // the euro display format
  std::string IntCurrSymbol;    // ISO code of the locale's currency
  std::array<int, 14> ColumnsImp = {2, 5, 6, 3, 4, 9, -12, -1, -7, -8, -11, -13, -14, -15};  // import assistant's list
  // tree path of the preferences page shown last (second index 0: top row)
  int16_t pref_page_first = 0;
  int16_t pref_page_second = 0;
  // unit texts, rebuilt by prefs_units_update
  std::string distance_fmt_int;   // "%d km"
  std::string distance_fmt_dec;   // "%.1f km"
  std::string distance_base;      // "100 km"
  std::string volume_fmt;         // "%.2f l"
  std::string consumption_unit;   // "km/l"
};

void prefs_defaults_set();
void prefs_cleanup();
// Reads the "preferences" file of the configuration folder over the current
// values; FALSE when there is no readable file.
bool prefs_load();
// Writes every key (atomically, readable by the user only); FALSE on failure.
// The access key APIRateKey is never written: it goes to the secret store,
// and the file says whether the store holds it (so that the store is asked
// only when it does); without a store it is kept for this run only, which
// the first such save logs.
bool prefs_save();
// What the user is told of an access key that cannot be remembered.
std::string prefs_api_key_notice();

// The entry of the list whose absolute value is the id (its sign tells
// visibility), or the id itself; at most 52 entries are looked at.
int prefs_column_find(const int *list, int id, int count);
void prefs_ledger_columns_reset();
void prefs_detail_columns_reset();
void prefs_upcoming_columns_reset();
void prefs_windows_reset();
void prefs_window_geometry_set(WindowGeometry *g, int x, int y, int w, int h);

#include "core/prefs.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/callouts.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/prefs-tables.h"
#include "platform/secret.h"

namespace {

constexpr uint32_t PREFS_FILE_VERSION = 51004;
constexpr const char *RATE_URL_DEFAULT = "https://api.frankfurter.app/latest";
// The service earlier versions used; files that still name it are moved on.
constexpr const char *RATE_URL_FORMER = "https://api.exchangerate.host";

constexpr int COLUMNS_OPE_DEFAULT[PREFS_LST_NB_COLUMNS] = {1, 15, 2, 3, -13, 4, 9, 5, -10, 12, -6, 7, 8, 11, -14, 0};
constexpr int COLUMNS_DET_DEFAULT[PREFS_LST_NB_COLUMNS] = {1, 15, 2, -3, 13, 4, 9, 5, -10, 12, 6, -7, -8, -11, 14, 0};
constexpr int COLUMNS_SCH_DEFAULT[9] = {10, 18, 11, 12, 17, 13, 14, 15, 16};
constexpr int ACC_COLUMNS_DEFAULT[6] = {0, 1, 3, 2, 4, 5};
constexpr int PAYMENT_DEFAULT[PREFS_PAYMODE_COUNT] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
constexpr int COLUMNS_IMP_DEFAULT[14] = {2, 5, 6, 3, 4, 9, -12, -1, -7, -8, -11, -13, -14, -15};

std::string prefs_file_path() {
  std::string dir = core_callouts().config_dir ? core_callouts().config_dir() : std::string();
  return jv_build_filename(dir, "preferences");
}

template <size_t N>
void copy_list(std::array<int, N> &dst, const int (&src)[N]) {
  for (size_t i = 0; i < N; i++) dst[i] = src[i];
}

// Reads single keys into fields. A key that is absent keeps the field; a
// value that cannot be used (wrong type, out of range, list of the wrong
// length) keeps it too and is remembered, so that one warning names the file.
struct KeyReader {
  GKeyFile *kf;
  bool bad = false;

  bool has(const char *group, const char *key) const { return g_key_file_has_key(kf, group, key, nullptr); }

  bool get_bool(const char *group, const char *key, bool &out) {
    if (!has(group, key)) return false;
    g_autoptr(GError) err = nullptr;
    gboolean v = g_key_file_get_boolean(kf, group, key, &err);
    if (err) {
      bad = true;
      return false;
    }
    out = v;
    return true;
  }

  bool get_int64(const char *group, const char *key, int64_t &out, int64_t min, int64_t max) {
    if (!has(group, key)) return false;
    g_autoptr(GError) err = nullptr;
    gint64 v = g_key_file_get_int64(kf, group, key, &err);
    if (err) {
      bad = true;
      return false;
    }
    if (v < min || v > max) {
      bad = true;
      return false;
    }
    out = v;
    return true;
  }

  template <class T>
  bool get_num(const char *group, const char *key, T &out, int64_t min = std::numeric_limits<T>::min(),
               int64_t max = std::numeric_limits<T>::max()) {
    int64_t v = 0;
    if (!get_int64(group, key, v, min, max)) return false;
    out = static_cast<T>(v);
    return true;
  }

  bool get_string(const char *group, const char *key, std::string &out) {
    if (!has(group, key)) return false;
    g_autoptr(GError) err = nullptr;
    g_autofree char *v = g_key_file_get_string(kf, group, key, &err);
    if (err || !v) {
      bad = true;
      return false;
    }
    out = v;
    return true;
  }

  // The list as read, or an empty vector (absent or unreadable).
  std::vector<int> get_list(const char *group, const char *key) {
    std::vector<int> r;
    if (!has(group, key)) return r;
    gsize n = 0;
    g_autoptr(GError) err = nullptr;
    g_autofree gint *v = g_key_file_get_integer_list(kf, group, key, &n, &err);
    if (err) {
      bad = true;
      return r;
    }
    r.assign(v, v + n);
    return r;
  }

  template <size_t N>
  bool get_array(const char *group, const char *key, std::array<int, N> &out) {
    if (!has(group, key)) return false;
    std::vector<int> v = get_list(group, key);
    if (v.size() != N) {
      bad = true;
      return false;
    }
    for (size_t i = 0; i < N; i++) out[i] = v[i];
    return true;
  }

  bool get_window(const char *group, const char *key, WindowGeometry &g) {
    std::array<int, 5> v{};
    if (!get_array(group, key, v)) return false;
    g.x = v[0] < 0 ? 0 : v[0];
    g.y = v[1] < 0 ? 0 : v[1];
    g.w = v[2];
    g.h = v[3];
    g.s = v[4] ? 1 : 0;
    return true;
  }
};

void set_text(GKeyFile *kf, const char *group, const char *key, const std::string &v) {
  g_key_file_set_string(kf, group, key, v.c_str());
}

template <size_t N>
void set_list(GKeyFile *kf, const char *group, const char *key, const std::array<int, N> &v) {
  g_key_file_set_integer_list(kf, group, key, const_cast<gint *>(v.data()), N);
}

void set_window(GKeyFile *kf, const char *key, const WindowGeometry &g) {
  std::array<int, 5> v = {g.x, g.y, g.w, g.h, g.s};
  set_list(kf, "Windows", key, v);
}

int32_t daterange_upgrade(int32_t v) {
  switch (v) {
    case 0: return 43;
    case 1: return 23;
    case 2: return 44;
    case 3: return 24;
    case 4: return 45;
    case 5: return 25;
    case 7: return 26;
    case 8: return 27;
    case 9: return 28;
    case 10: return 29;
    case 14: return 2;
    default: return 0;
  }
}

// Ledger columns of files before 5.0 had no column 12: it goes before the
// first of the columns 6, 7 or 8.
void columns_ope_upgrade_14(const std::vector<int> &old, std::array<int, PREFS_LST_NB_COLUMNS> &out) {
  size_t j = 0;
  bool inserted = false;
  for (int id : old) {
    int a = std::abs(id);
    if (!inserted && (a == 6 || a == 7 || a == 8)) {
      out[j++] = 12;
      inserted = true;
    }
    out[j++] = id;
  }
}

void read_general(KeyReader &r, Preferences *p, uint32_t v) {
  const char *G = "General";
  p->LanguageSet = r.get_string(G, "Language", p->Language) || p->LanguageSet;
  if (r.get_num(G, "BarStyle", p->BarStyle, 0, 4) && v <= 6 && p->BarStyle == 0) p->BarStyle = 4;
  r.get_bool(G, "GtkOverride", p->GtkOverride);
  r.get_num(G, "GtkFontSize", p->GtkFontSize, 1, 200);
  r.get_bool(G, "GtkDarkTheme", p->GtkDarkTheme);
  r.get_string(G, "IconTheme", p->IconTheme);
  r.get_bool(G, "IconSymbolic", p->IconSymbolic);

  if (v > 2) {
    r.get_bool(G, "CustomColors", p->CustomColors);
    r.get_bool(G, "CustomBgFuture", p->CustomBgFuture);
    r.get_bool(G, "ColorUsePalette", p->ColorUsePalette);
    r.get_string(G, "ColorExp", p->ColorExp);
    r.get_string(G, "ColorInc", p->ColorInc);
    r.get_string(G, "ColorWarn", p->ColorWarn);
    r.get_string(G, "ColorBgFuture", p->ColorBgFuture);
    if (v > 500) {
      r.get_num(G, "GridLines", p->GridLines, 0, 3);
    } else {
      bool rules = false;
      if (r.get_bool(G, "RulesHint", rules) && rules) p->GridLines = 1;
    }
    if (v <= 539) p->ShowWelcome = false;
  } else {
    struct {
      const char *key;
      std::string *field;
    } colors[] = {{"ColorExp", &p->ColorExp}, {"ColorInc", &p->ColorInc}, {"ColorWarn", &p->ColorWarn}};
    for (auto &c : colors) {
      int32_t n = 0;
      if (r.get_num(G, c.key, n, 0, 0xffffff)) {
        char buf[16];
        snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(n));
        *c.field = buf;
      }
    }
  }

  r.get_string(G, "WalletPath", p->WalletPath);
  if (v <= 529) p->BackupPath = p->WalletPath;
  else r.get_string(G, "BackupPath", p->BackupPath);
  r.get_string(G, "ImportPath", p->ImportPath);
  r.get_string(G, "ExportPath", p->ExportPath);

  r.get_bool(G, "BakIsAutomatic", p->BakIsAutomatic);
  r.get_num(G, "BakMaxNumCopies", p->BakMaxNumCopies, 0, INT16_MAX);
  r.get_bool(G, "ShowSplash", p->ShowSplash);
  r.get_bool(G, "ShowWelcome", p->ShowWelcome);
  r.get_bool(G, "LoadLast", p->LoadLast);
  r.get_bool(G, "AppendScheduled", p->AppendScheduled);
  r.get_bool(G, "UpdateCurrency", p->UpdateCurrency);
  r.get_bool(G, "HeritDate", p->HeritDate);
  r.get_bool(G, "ShowConfirm", p->ShowConfirm);
  r.get_bool(G, "ShowTemplate", p->ShowTemplate);
  r.get_bool(G, "HideReconciled", p->HideReconciled);
  r.get_num(G, "SameDaySort", p->SameDaySort, 0, INT32_MAX);
  r.get_bool(G, "ShowRemind", p->ShowRemind);
  r.get_bool(G, "ShowVoid", p->ShowVoid);
  r.get_bool(G, "IncludeRemind", p->IncludeRemind);
  r.get_bool(G, "LockReconciled", p->LockReconciled);
  r.get_bool(G, "SafePendRecon", p->SafePendRecon);
  r.get_bool(G, "SafePendPast", p->SafePendPast);
  r.get_num(G, "SafePendPastDays", p->SafePendPastDays, 0, INT16_MAX);
  r.get_bool(G, "TxnMemoAcp", p->TxnMemoAcp);
  r.get_num(G, "TxnMemoAcpDays", p->TxnMemoAcpDays, 0, INT16_MAX);
  r.get_bool(G, "TxnXferShowDialog", p->TxnXferShowDialog);
  r.get_num(G, "TxnXferDayGap", p->TxnXferDayGap, 0, INT16_MAX);
  r.get_bool(G, "TxnXferSyncDate", p->TxnXferSyncDate);
  r.get_bool(G, "TxnXferSyncStatus", p->TxnXferSyncStatus);

  if (r.has(G, "ColumnsOpe")) {
    if (v <= 2) {
      gsize n = 0;
      g_autoptr(GError) err = nullptr;
      g_autofree gboolean *b = g_key_file_get_boolean_list(r.kf, G, "ColumnsOpe", &n, &err);
      if (err || n != 15) {
        r.bad = true;
      } else {
        for (size_t i = 0; i < 15; i++) p->ColumnsOpe[i] = b[i] ? static_cast<int>(i + 1) : -static_cast<int>(i + 1);
      }
    } else {
      std::vector<int> l = r.get_list(G, "ColumnsOpe");
      if (l.size() == PREFS_LST_NB_COLUMNS) {
        for (size_t i = 0; i < l.size(); i++) p->ColumnsOpe[i] = l[i];
      } else if (l.size() == 14 && v <= 499) {
        columns_ope_upgrade_14(l, p->ColumnsOpe);
      } else {
        r.bad = true;
      }
    }
  }
  r.get_array(G, "ColumnsOpeWidth", p->ColumnsOpeWidth);
  // the ledger stores the model's sort column, which may be the toolkit's
  // "default" (-1) or "unsorted" (-2) id
  r.get_num(G, "OpeSortId", p->OpeSortId, -2, INT32_MAX);
  r.get_num(G, "OpeSortOrder", p->OpeSortOrder, 0, 1);
  r.get_array(G, "ColumnsDet", p->ColumnsDet);
  r.get_array(G, "ColumnsDetWidth", p->ColumnsDetWidth);
  r.get_num(G, "FiscYearDay", p->FiscYearDay, 1, 31);
  r.get_num(G, "FiscYearMonth", p->FiscYearMonth, 1, 12);

  p->Payment[0] = 0;
  std::array<int, PREFS_PAYMODE_COUNT> pay{};
  if (r.get_array(G, "Payment", pay)) {
    bool ok = true;
    for (int m : pay) ok = ok && m >= 0 && m < NUM_PAYMODE_MAX;
    if (ok) {
      for (size_t i = 0; i < pay.size(); i++) p->Payment[i + 1] = pay[i];
    } else {
      r.bad = true;
    }
  }
}

void read_windows(KeyReader &r, Preferences *p, uint32_t v) {
  const char *G = "Windows";
  struct {
    const char *key;
    WindowGeometry *g;
    bool old_max;
  } wins[] = {{"Wal", &p->Wal, true}, {"Acc", &p->Acc, true}, {"Sta", &p->Sta, true},
              {"Tme", &p->Tme, true}, {"Ove", &p->Ove, true}, {"Bud", &p->Bud, true},
              {"Car", &p->Car, true}, {"Txn", &p->Txn, true}, {"DBud", &p->DBud, false}};
  for (auto &w : wins) {
    r.get_window(G, w.key, *w.g);
    if (v <= 7 && w.old_max) w.g->s = 0;
  }
  r.get_num(G, "WalVPaned", p->WalVPaned);
  r.get_num(G, "WalHPaned", p->WalHPaned);
  r.get_bool(G, "WalToolbar", p->WalToolbar);
  r.get_bool(G, "WalTotalChart", p->WalTotalChart);
  r.get_bool(G, "WalTimeChart", p->WalTimeChart);
  r.get_bool(G, "WalUpcoming", p->WalUpcoming);
  if (v <= 569) r.get_bool(G, "WalSpending", p->WalTotalChart);
}

void read_panels_format(KeyReader &r, Preferences *p, uint32_t v) {
  const char *G = "Panels";
  r.get_num(G, "AccColAccW", p->AccColAccW, -1, INT16_MAX);
  r.get_num(G, "AccShowBy", p->AccShowBy, 0, INT16_MAX);
  r.get_array(G, "AccColumns", p->AccColumns);
  r.get_num(G, "HubTotView", p->HubTotView, 0, INT16_MAX);
  r.get_num(G, "HubTotViewRange", p->HubTotViewRange, 0, INT16_MAX);
  r.get_num(G, "HubTotRaw", p->HubTotRaw, 0, INT16_MAX);
  r.get_num(G, "HubTimView", p->HubTimView, 0, INT16_MAX);
  r.get_num(G, "HubTimViewRange", p->HubTimViewRange, 0, INT16_MAX);
  r.get_num(G, "HubTimRaw", p->HubTimRaw, 0, INT16_MAX);
  r.get_array(G, "ColumnsSch", p->ColumnsSch);
  r.get_num(G, "UpcColPayV", p->UpcColPayV);
  r.get_num(G, "UpcColCatV", p->UpcColCatV);
  r.get_num(G, "UpcColMemV", p->UpcColMemV);
  r.get_num(G, "UpcColAccW", p->UpcColAccW, -1, INT16_MAX);
  r.get_num(G, "UpcColPayW", p->UpcColPayW, -1, INT16_MAX);
  r.get_num(G, "UpcColCatW", p->UpcColCatW, -1, INT16_MAX);
  r.get_num(G, "UpcColMemW", p->UpcColMemW, -1, INT16_MAX);
  r.get_num(G, "UpcRange", p->UpcRange, 0, INT32_MAX);
  r.get_string(G, "PnlLstTab", p->PnlLstTab);

  const char *F = "Format";
  if (v <= 459) {
    bool uk = false;
    if (r.get_bool(F, "UKUnits", uk) && uk) {
      p->UnitIsMile = true;
      p->UnitIsGal = true;
    }
  }
  r.get_string(F, "DateFmt", p->DateFmt);
  r.get_bool(F, "UnitIsMile", p->UnitIsMile);
  r.get_bool(F, "UnitIsGal", p->UnitIsGal);
}

void read_filter_api(KeyReader &r, Preferences *p, uint32_t v, std::string &file_key) {
  const char *F = "Filter";
  r.get_num(F, "DateRangeTxn", p->DateRangeTxn, 0, INT32_MAX);
  r.get_num(F, "DateFutureNbDays", p->DateFutureNbDays, 0, INT32_MAX);
  r.get_num(F, "DateRangeRep", p->DateRangeRep, 0, INT32_MAX);
  if (v <= 7) {
    if (p->DateRangeTxn > 4) p->DateRangeTxn++;
    if (p->DateRangeRep > 4) p->DateRangeRep++;
  }

  const char *A = "API";
  r.get_string(A, "APIRateUrl", p->APIRateUrl);
  if (v <= 571 && g_ascii_strncasecmp(p->APIRateUrl.c_str(), RATE_URL_FORMER, strlen(RATE_URL_FORMER)) == 0)
    p->APIRateUrl = RATE_URL_DEFAULT;
  r.get_string(A, "APIRateKey", file_key);
}

void read_euro(KeyReader &r, Preferences *p, uint32_t v) {
  const char *E = "Euro";
  Currency &ef = p->EuroFormat;
  r.get_bool(E, "Active", p->EuroActive);
  int32_t country = p->EuroCountry;
  if (r.get_num(E, "Country", country)) {
    if (prefs_euro_country_get(static_cast<uint32_t>(country)) && country >= 0) p->EuroCountry = country;
    else r.bad = true;
  }
  p->euro_member = prefs_euro_country_is_member(static_cast<uint32_t>(p->EuroCountry));
  std::string rate;
  if (r.get_string(E, "ChangeRate", rate)) {
    char *end = nullptr;
    double d = g_ascii_strtod(rate.c_str(), &end);
    if (end == rate.c_str() || *end != '\0' || !std::isfinite(d) || d < 0) r.bad = true;
    else p->EuroValue = d;
  }
  if (v > 1) {
    if (v > 459) {
      r.get_string(E, "Symbol", ef.symb);
      bool pre = ef.syprf != 0;
      if (r.get_bool(E, "IsPrefix", pre)) ef.syprf = pre ? 1 : 0;
    } else {
      std::string pre, suf;
      r.get_string(E, "PreSymbol", pre);
      bool has_suf = r.get_string(E, "SufSymbol", suf);
      if (!pre.empty()) {
        ef.symb = pre;
        ef.syprf = 1;
      } else if (has_suf) {
        ef.symb = suf;
        ef.syprf = 0;
      }
    }
    r.get_string(E, "DecChar", ef.dchar);
    r.get_string(E, "GroupChar", ef.gchar);
    int16_t frac = ef.frac;
    if (r.get_num(E, "FracDigits", frac, 0, INT16_MAX)) ef.frac = frac > 6 ? 6 : frac;
  } else {
    r.get_string(E, "Symbol", ef.symb);
    int16_t frac = 0;
    r.get_num(E, "NBDec", frac, 0, INT16_MAX);
    ef.frac = frac > 6 ? 6 : frac;
  }
  currency_formats_update(&ef);
}

void read_report_exchange(KeyReader &r, Preferences *p, uint32_t v) {
  const char *R = "Report";
  r.get_bool(R, "StatByAmount", p->StatByAmount);
  r.get_bool(R, "StatDetail", p->StatDetail);
  r.get_bool(R, "StatRate", p->StatRate);
  r.get_bool(R, "StatIncXfer", p->StatIncXfer);
  r.get_bool(R, "BudgDetail", p->BudgDetail);
  r.get_bool(R, "BudgIncXfer", p->BudgIncXfer);
  r.get_bool(R, "BudgUnExclSub", p->BudgUnExclSub);
  r.get_num(R, "ColorScheme", p->ColorScheme, 0, INT32_MAX);
  r.get_bool(R, "SmallFont", p->SmallFont);
  r.get_num(R, "MaxSpendItems", p->MaxSpendItems, 0, INT32_MAX);
  r.get_bool(R, "RepDshIncXfer", p->RepDshIncXfer);
  r.get_bool(R, "Forecast", p->Forecast);
  r.get_num(R, "ForecastNbMonth", p->ForecastNbMonth, 0, INT32_MAX);

  const char *X = "Exchange";
  r.get_bool(X, "DoIntro", p->DoIntro);
  r.get_bool(X, "UcFirst", p->UcFirst);
  r.get_num(X, "DateFmt", p->ExDateFmt, 0, 2);
  r.get_num(X, "DayGap", p->DayGap, 0, INT32_MAX);
  r.get_num(X, "OfxName", p->OfxName, 0, INT32_MAX);
  r.get_num(X, "OfxMemo", p->OfxMemo, 0, INT32_MAX);
  r.get_bool(X, "QifMemo", p->QifMemo);
  r.get_bool(X, "QifSwap", p->QifSwap);
  r.get_num(X, "CsvSep", p->CsvSep, 0, INT32_MAX);
  r.get_bool(X, "DoDefPayee", p->DoDefPayee);
  r.get_bool(X, "DoAutoAssign", p->DoAutoAssign);

  if (v <= 559) {
    p->DateRangeTxn = daterange_upgrade(p->DateRangeTxn);
    p->DateRangeRep = daterange_upgrade(p->DateRangeRep);
  }
}

// The access key belongs in the secret store. A key found in the file is
// moved there (the next save leaves it out); without a store it stays in the
// file as before.
void api_key_after_load(Preferences *p, const std::string &file_key) {
  if (!secret_store_available()) {
    if (!file_key.empty()) p->APIRateKey = file_key;
    return;
  }
  if (!file_key.empty()) {
    p->APIRateKey = file_key;
    secret_api_key_store(file_key);
    return;
  }
  if (auto stored = secret_api_key_lookup()) p->APIRateKey = *stored;
}

}  // namespace

void prefs_window_geometry_set(WindowGeometry *g, int x, int y, int w, int h) {
  if (!g) return;
  g->x = x;
  g->y = y;
  g->w = w;
  g->h = h;
  g->s = 0;
}

void prefs_windows_reset() {
  Preferences *p = PREFS;
  prefs_window_geometry_set(&p->Wal, 0, 0, 1024, 600);
  prefs_window_geometry_set(&p->Acc, 0, 0, 1024, 600);
  const int w = static_cast<int>(1024 * 0.8), h = static_cast<int>(600 * 0.8);
  for (WindowGeometry *g : {&p->Sta, &p->Tme, &p->Ove, &p->Bud, &p->Car}) prefs_window_geometry_set(g, 0, 0, w, h);
  prefs_window_geometry_set(&p->Txn, 0, 0, -1, -1);
  prefs_window_geometry_set(&p->DBud, 0, 0, 0, 0);
}

void prefs_ledger_columns_reset() {
  copy_list(PREFS->ColumnsOpe, COLUMNS_OPE_DEFAULT);
  PREFS->ColumnsOpeWidth.fill(-1);
}

void prefs_detail_columns_reset() {
  copy_list(PREFS->ColumnsDet, COLUMNS_DET_DEFAULT);
  PREFS->ColumnsDetWidth.fill(-1);
}

void prefs_upcoming_columns_reset() {
  Preferences *p = PREFS;
  p->UpcColPayV = 1;
  p->UpcColCatV = 0;
  p->UpcColMemV = 1;
  p->UpcColAccW = p->UpcColPayW = p->UpcColCatW = p->UpcColMemW = -1;
}

int prefs_column_find(const int *list, int id, int count) {
  if (!list) return id;
  if (count > 52) count = 52;
  for (int i = 0; i < count; i++)
    if (std::abs(list[i]) == id) return list[i];
  return id;
}

void prefs_cleanup() {
  if (PREFS) *PREFS = Preferences{};
}

void prefs_defaults_set() {
  prefs_cleanup();
  Preferences *p = PREFS;
  const char *home = g_get_home_dir();

  p->Language.clear();
  p->LanguageSet = false;
  p->BarStyle = 4;
  p->GtkOverride = false;
  p->GtkFontSize = 10;
  p->GtkDarkTheme = false;
  p->IconTheme = "Default";
  p->IconSymbolic = false;
  p->CustomColors = true;
  p->CustomBgFuture = true;
  p->ColorUsePalette = true;
  p->ColorExp = "#ce5c00";
  p->ColorInc = "#4e9a36";
  p->ColorWarn = "#a40000";
  p->ColorBgFuture = "#204a87";
  p->GridLines = 0;
  p->WalletPath = p->BackupPath = p->ImportPath = p->ExportPath = home;
  p->BakIsAutomatic = true;
  p->BakMaxNumCopies = 5;
  p->ShowSplash = true;
  p->ShowWelcome = true;
  p->LoadLast = true;
  p->AppendScheduled = false;
  p->UpdateCurrency = false;
  p->HeritDate = false;
  p->ShowConfirm = false;
  p->ShowTemplate = false;
  p->HideReconciled = false;
  p->SameDaySort = 0;
  p->ShowRemind = true;
  p->ShowVoid = false;
  p->IncludeRemind = false;
  p->LockReconciled = true;
  p->SafePendRecon = true;
  p->SafePendPast = true;
  p->SafePendPastDays = 90;
  p->TxnMemoAcp = true;
  p->TxnMemoAcpDays = 365;
  p->TxnXferShowDialog = true;
  p->TxnXferDayGap = 2;
  p->TxnXferSyncDate = false;
  p->TxnXferSyncStatus = false;
  prefs_ledger_columns_reset();
  p->OpeSortId = 2;
  p->OpeSortOrder = 0;
  prefs_detail_columns_reset();
  p->FiscYearDay = 1;
  p->FiscYearMonth = 1;
  p->Payment[0] = 0;
  for (int i = 0; i < PREFS_PAYMODE_COUNT; i++) p->Payment[i + 1] = PAYMENT_DEFAULT[i];

  prefs_windows_reset();
  p->WalVPaned = 0;
  p->WalHPaned = 0;
  p->WalToolbar = p->WalTotalChart = p->WalTimeChart = p->WalUpcoming = true;

  p->AccColAccW = -1;
  p->AccShowBy = 0;
  copy_list(p->AccColumns, ACC_COLUMNS_DEFAULT);
  p->HubTotView = 1;
  p->HubTotViewRange = 43;
  p->HubTotRaw = 0;
  p->HubTimView = 1;
  p->HubTimViewRange = 29;
  p->HubTimRaw = 0;
  copy_list(p->ColumnsSch, COLUMNS_SCH_DEFAULT);
  prefs_upcoming_columns_reset();
  p->UpcRange = 6;
  p->PnlLstTab.clear();

  p->DateFmt = "%x";
  p->UnitIsMile = false;
  p->UnitIsGal = false;

  p->DateRangeTxn = 2;
  p->DateFutureNbDays = 0;
  p->DateRangeRep = 2;

  p->APIRateUrl = RATE_URL_DEFAULT;
  p->APIRateKey.clear();

  p->EuroActive = false;
  p->EuroCountry = 0;
  p->EuroValue = 1.0;
  p->euro_member = prefs_euro_country_is_member(0);

  p->StatByAmount = p->StatDetail = p->StatRate = p->StatIncXfer = false;
  p->BudgDetail = p->BudgIncXfer = p->BudgUnExclSub = false;
  p->ColorScheme = 0;
  p->SmallFont = false;
  p->MaxSpendItems = 10;
  p->RepDshIncXfer = false;
  p->Forecast = true;
  p->ForecastNbMonth = 6;

  p->DoIntro = true;
  p->UcFirst = false;
  p->ExDateFmt = 2;
  p->DayGap = 0;
  p->OfxName = 1;
  p->OfxMemo = 2;
  p->QifMemo = true;
  p->QifSwap = false;
  p->CsvSep = 2;
  p->DoDefPayee = false;
  p->DoAutoAssign = false;

  copy_list(p->ColumnsImp, COLUMNS_IMP_DEFAULT);
  currency_locale_iso_init();
  p->EuroFormat = Currency{};
  currency_formats_update(&p->EuroFormat);
  prefs_units_update();
}

bool prefs_load() {
  Preferences *p = PREFS;
  std::string path = prefs_file_path();
  g_autoptr(GKeyFile) kf = g_key_file_new();
  g_autoptr(GError) err = nullptr;
  bool loaded = g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, &err);
  if (err) g_warning("unable to load file %s: %s", path.c_str(), err->message);
  if (loaded) {
    KeyReader r{kf};
    uint32_t v = 0;
    {
      g_autoptr(GError) e = nullptr;
      guint64 u = g_key_file_get_uint64(kf, "General", "Version", &e);
      if (e) {
        g_clear_error(&e);
        u = 0;
      }
      if (u == 0 && r.has("General", "Version")) {
        double d = g_key_file_get_double(kf, "General", "Version", &e);
        if (e) {
          g_clear_error(&e);
          r.bad = true;
          d = 0;
        }
        if (std::isfinite(d) && d > 0 && d < 1e8) u = static_cast<guint64>(d * 10);
      }
      v = u > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(u);
    }
    std::string file_key;
    read_general(r, p, v);
    read_windows(r, p, v);
    read_panels_format(r, p, v);
    read_filter_api(r, p, v, file_key);
    read_euro(r, p, v);
    read_report_exchange(r, p, v);
    api_key_after_load(p, file_key);
    if (r.bad) g_warning("preferences file %s: some values could not be used and keep their defaults", path.c_str());
  }
  prefs_units_update();
  return loaded;
}

bool prefs_save() {
  Preferences *p = PREFS;
  g_autoptr(GKeyFile) kf = g_key_file_new();

  const char *G = "General";
  g_key_file_set_uint64(kf, G, "Version", PREFS_FILE_VERSION);
  set_text(kf, G, "Language", p->Language);
  g_key_file_set_integer(kf, G, "BarStyle", p->BarStyle);
  g_key_file_set_boolean(kf, G, "GtkOverride", p->GtkOverride);
  g_key_file_set_integer(kf, G, "GtkFontSize", p->GtkFontSize);
  g_key_file_set_boolean(kf, G, "GtkDarkTheme", p->GtkDarkTheme);
  set_text(kf, G, "IconTheme", p->IconTheme);
  g_key_file_set_boolean(kf, G, "IconSymbolic", p->IconSymbolic);
  g_key_file_set_boolean(kf, G, "CustomColors", p->CustomColors);
  g_key_file_set_boolean(kf, G, "CustomBgFuture", p->CustomBgFuture);
  g_key_file_set_boolean(kf, G, "ColorUsePalette", p->ColorUsePalette);
  set_text(kf, G, "ColorExp", p->ColorExp);
  set_text(kf, G, "ColorInc", p->ColorInc);
  set_text(kf, G, "ColorWarn", p->ColorWarn);
  set_text(kf, G, "ColorBgFuture", p->ColorBgFuture);
  g_key_file_set_integer(kf, G, "GridLines", p->GridLines);
  set_text(kf, G, "WalletPath", p->WalletPath);
  set_text(kf, G, "BackupPath", p->BackupPath);
  set_text(kf, G, "ImportPath", p->ImportPath);
  set_text(kf, G, "ExportPath", p->ExportPath);
  g_key_file_set_boolean(kf, G, "BakIsAutomatic", p->BakIsAutomatic);
  g_key_file_set_integer(kf, G, "BakMaxNumCopies", p->BakMaxNumCopies);
  g_key_file_set_boolean(kf, G, "ShowSplash", p->ShowSplash);
  g_key_file_set_boolean(kf, G, "ShowWelcome", p->ShowWelcome);
  g_key_file_set_boolean(kf, G, "LoadLast", p->LoadLast);
  g_key_file_set_boolean(kf, G, "AppendScheduled", p->AppendScheduled);
  g_key_file_set_boolean(kf, G, "UpdateCurrency", p->UpdateCurrency);
  g_key_file_set_boolean(kf, G, "HeritDate", p->HeritDate);
  g_key_file_set_boolean(kf, G, "ShowConfirm", p->ShowConfirm);
  g_key_file_set_boolean(kf, G, "ShowTemplate", p->ShowTemplate);
  g_key_file_set_boolean(kf, G, "HideReconciled", p->HideReconciled);
  g_key_file_set_integer(kf, G, "SameDaySort", p->SameDaySort);
  g_key_file_set_boolean(kf, G, "ShowRemind", p->ShowRemind);
  g_key_file_set_boolean(kf, G, "ShowVoid", p->ShowVoid);
  g_key_file_set_boolean(kf, G, "IncludeRemind", p->IncludeRemind);
  g_key_file_set_boolean(kf, G, "LockReconciled", p->LockReconciled);
  g_key_file_set_boolean(kf, G, "SafePendRecon", p->SafePendRecon);
  g_key_file_set_boolean(kf, G, "SafePendPast", p->SafePendPast);
  g_key_file_set_integer(kf, G, "SafePendPastDays", p->SafePendPastDays);
  g_key_file_set_boolean(kf, G, "TxnMemoAcp", p->TxnMemoAcp);
  g_key_file_set_integer(kf, G, "TxnMemoAcpDays", p->TxnMemoAcpDays);
  g_key_file_set_boolean(kf, G, "TxnXferShowDialog", p->TxnXferShowDialog);
  g_key_file_set_integer(kf, G, "TxnXferDayGap", p->TxnXferDayGap);
  g_key_file_set_boolean(kf, G, "TxnXferSyncDate", p->TxnXferSyncDate);
  g_key_file_set_boolean(kf, G, "TxnXferSyncStatus", p->TxnXferSyncStatus);
  set_list(kf, G, "ColumnsOpe", p->ColumnsOpe);
  set_list(kf, G, "ColumnsOpeWidth", p->ColumnsOpeWidth);
  g_key_file_set_integer(kf, G, "OpeSortId", p->OpeSortId);
  g_key_file_set_integer(kf, G, "OpeSortOrder", p->OpeSortOrder);
  set_list(kf, G, "ColumnsDet", p->ColumnsDet);
  set_list(kf, G, "ColumnsDetWidth", p->ColumnsDetWidth);
  g_key_file_set_integer(kf, G, "FiscYearDay", p->FiscYearDay);
  g_key_file_set_integer(kf, G, "FiscYearMonth", p->FiscYearMonth);
  g_key_file_set_integer_list(kf, G, "Payment", p->Payment.data() + 1, PREFS_PAYMODE_COUNT);

  const char *W = "Windows";
  set_window(kf, "Wal", p->Wal);
  set_window(kf, "Acc", p->Acc);
  set_window(kf, "Sta", p->Sta);
  set_window(kf, "Tme", p->Tme);
  set_window(kf, "Ove", p->Ove);
  set_window(kf, "Bud", p->Bud);
  set_window(kf, "Car", p->Car);
  set_window(kf, "Txn", p->Txn);
  set_window(kf, "DBud", p->DBud);
  g_key_file_set_integer(kf, W, "WalVPaned", p->WalVPaned);
  g_key_file_set_integer(kf, W, "WalHPaned", p->WalHPaned);
  g_key_file_set_boolean(kf, W, "WalToolbar", p->WalToolbar);
  g_key_file_set_boolean(kf, W, "WalTotalChart", p->WalTotalChart);
  g_key_file_set_boolean(kf, W, "WalTimeChart", p->WalTimeChart);
  g_key_file_set_boolean(kf, W, "WalUpcoming", p->WalUpcoming);

  const char *P = "Panels";
  g_key_file_set_integer(kf, P, "AccColAccW", p->AccColAccW);
  g_key_file_set_integer(kf, P, "AccShowBy", p->AccShowBy);
  set_list(kf, P, "AccColumns", p->AccColumns);
  g_key_file_set_integer(kf, P, "HubTotView", p->HubTotView);
  g_key_file_set_integer(kf, P, "HubTotViewRange", p->HubTotViewRange);
  g_key_file_set_integer(kf, P, "HubTotRaw", p->HubTotRaw);
  g_key_file_set_integer(kf, P, "HubTimView", p->HubTimView);
  g_key_file_set_integer(kf, P, "HubTimViewRange", p->HubTimViewRange);
  g_key_file_set_integer(kf, P, "HubTimRaw", p->HubTimRaw);
  set_list(kf, P, "ColumnsSch", p->ColumnsSch);
  g_key_file_set_integer(kf, P, "UpcColPayV", p->UpcColPayV);
  g_key_file_set_integer(kf, P, "UpcColCatV", p->UpcColCatV);
  g_key_file_set_integer(kf, P, "UpcColMemV", p->UpcColMemV);
  g_key_file_set_integer(kf, P, "UpcColAccW", p->UpcColAccW);
  g_key_file_set_integer(kf, P, "UpcColPayW", p->UpcColPayW);
  g_key_file_set_integer(kf, P, "UpcColCatW", p->UpcColCatW);
  g_key_file_set_integer(kf, P, "UpcColMemW", p->UpcColMemW);
  g_key_file_set_integer(kf, P, "UpcRange", p->UpcRange);
  set_text(kf, P, "PnlLstTab", p->PnlLstTab);

  const char *F = "Format";
  set_text(kf, F, "DateFmt", p->DateFmt);
  g_key_file_set_boolean(kf, F, "UnitIsMile", p->UnitIsMile);
  g_key_file_set_boolean(kf, F, "UnitIsGal", p->UnitIsGal);

  const char *FI = "Filter";
  g_key_file_set_integer(kf, FI, "DateRangeTxn", p->DateRangeTxn);
  g_key_file_set_integer(kf, FI, "DateFutureNbDays", p->DateFutureNbDays);
  g_key_file_set_integer(kf, FI, "DateRangeRep", p->DateRangeRep);

  const char *A = "API";
  set_text(kf, A, "APIRateUrl", p->APIRateUrl);
  // the access key goes to the secret store when one takes it
  bool key_stored = secret_store_available() && secret_api_key_store(p->APIRateKey);
  if (!key_stored) set_text(kf, A, "APIRateKey", p->APIRateKey);

  const char *E = "Euro";
  g_key_file_set_boolean(kf, E, "Active", p->EuroActive);
  if (p->EuroActive) {
    g_key_file_set_integer(kf, E, "Country", p->EuroCountry);
    char buf[G_ASCII_DTOSTR_BUF_SIZE];
    g_ascii_dtostr(buf, sizeof buf, p->EuroValue);
    g_key_file_set_string(kf, E, "ChangeRate", buf);
    set_text(kf, E, "Symbol", p->EuroFormat.symb);
    g_key_file_set_boolean(kf, E, "IsPrefix", p->EuroFormat.syprf != 0);
    set_text(kf, E, "DecChar", p->EuroFormat.dchar);
    set_text(kf, E, "GroupChar", p->EuroFormat.gchar);
    g_key_file_set_integer(kf, E, "FracDigits", p->EuroFormat.frac);
  }

  const char *R = "Report";
  g_key_file_set_boolean(kf, R, "StatByAmount", p->StatByAmount);
  g_key_file_set_boolean(kf, R, "StatDetail", p->StatDetail);
  g_key_file_set_boolean(kf, R, "StatRate", p->StatRate);
  g_key_file_set_boolean(kf, R, "StatIncXfer", p->StatIncXfer);
  g_key_file_set_boolean(kf, R, "BudgDetail", p->BudgDetail);
  g_key_file_set_boolean(kf, R, "BudgIncXfer", p->BudgIncXfer);
  g_key_file_set_boolean(kf, R, "BudgUnExclSub", p->BudgUnExclSub);
  g_key_file_set_integer(kf, R, "ColorScheme", p->ColorScheme);
  g_key_file_set_boolean(kf, R, "SmallFont", p->SmallFont);
  g_key_file_set_integer(kf, R, "MaxSpendItems", p->MaxSpendItems);
  g_key_file_set_boolean(kf, R, "RepDshIncXfer", p->RepDshIncXfer);
  g_key_file_set_boolean(kf, R, "Forecast", p->Forecast);
  g_key_file_set_integer(kf, R, "ForecastNbMonth", p->ForecastNbMonth);

  const char *X = "Exchange";
  g_key_file_set_boolean(kf, X, "DoIntro", p->DoIntro);
  g_key_file_set_boolean(kf, X, "UcFirst", p->UcFirst);
  g_key_file_set_integer(kf, X, "DateFmt", p->ExDateFmt);
  g_key_file_set_integer(kf, X, "DayGap", p->DayGap);
  g_key_file_set_integer(kf, X, "OfxName", p->OfxName);
  g_key_file_set_integer(kf, X, "OfxMemo", p->OfxMemo);
  g_key_file_set_boolean(kf, X, "QifMemo", p->QifMemo);
  g_key_file_set_boolean(kf, X, "QifSwap", p->QifSwap);
  g_key_file_set_integer(kf, X, "CsvSep", p->CsvSep);
  g_key_file_set_boolean(kf, X, "DoDefPayee", p->DoDefPayee);
  g_key_file_set_boolean(kf, X, "DoAutoAssign", p->DoAutoAssign);

  gsize len = 0;
  g_autofree char *data = g_key_file_to_data(kf, &len, nullptr);
  std::string path = prefs_file_path();
  g_autoptr(GError) err = nullptr;
  bool ok = false;
  g_autofree char *dir = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(dir, 0700) != 0) {
    g_warning("unable to save file %s: %s", path.c_str(), g_strerror(errno));
  } else {
    // temporary file in the same folder, then renamed over the old one;
    // readable by the user only (it may hold the access key)
    ok = g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(len),
                                  static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT), 0600, &err);
    if (!ok) g_warning("unable to save file %s: %s", path.c_str(), err ? err->message : "");
  }
  prefs_units_update();
  return ok;
}

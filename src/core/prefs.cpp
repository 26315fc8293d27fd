/*
 * Moves the preferences record PREFS to and from a GKeyFile text file. The groups of the file are
 * tables of PrefKey rows, each pairing a read with a save function, and groups_read and
 * groups_save walk the same tables. KeyReader writes over what the record already holds and leaves
 * a field alone when its key is absent or unusable, so prefs_defaults_set has to run before
 * prefs_load. The file's version selects the conversions for older files, and some of these rely
 * on the order of groups and keys. The access key bypasses the tables and goes through the secret
 * store.
 */
#include "core/prefs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include "core/callouts.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/prefs-tables.h"
#include "platform/secret.h"

namespace {

// Written into every saved file. It lies above all version limits tested below (the highest is
// 571), so a file saved here is read back without conversions. A later change of a key's meaning
// needs a higher number here, or files already written could not be told apart.
constexpr uint32_t PREFS_FILE_VERSION = 51004;
// The service earlier versions used; files that still name it are moved on.
constexpr const char *RATE_URL_FORMER = "https://api.exchangerate.host";

// Loading and saving both take the path from here, which keeps them on the same file.
std::string prefs_file_path() {
  std::string dir = core_callouts().config_dir ? core_callouts().config_dir() : std::string();
  return jv_build_filename(dir, "preferences");
}

// Reads single keys into fields. A key that is absent keeps the field; a
// value that cannot be used (wrong type, out of range, list of the wrong
// length) keeps it too and is remembered, so that one warning names the file.
struct KeyReader {
  // Borrowed: the reader does not free the key file, which has to outlive it.
  GKeyFile *kf;
  // Only ever set, never cleared, so one unusable value anywhere is still seen when prefs_load
  // checks it at the end.
  bool bad = false;

  // Separates an absent key, which is normal, from an unusable one, which sets bad. A missing
  // group counts as an absent key, because GLib then returns false too.
  bool has(const char *group, const char *key) const { return g_key_file_has_key(kf, group, key, nullptr); }

  // True only when out was written. GLib returns FALSE both for the value false and for a failure,
  // so the error alone decides.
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

  // Both limits are inclusive, and a value outside them is refused rather than clamped: a
  // FiscYearMonth of 13 with limits 1 to 12 leaves the month as it was and sets bad.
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

  // The default limits are those of T, so the cast cannot cut a number off: 40000 for an int16_t
  // is refused instead of turning negative. Wider limits passed by a caller would lose that
  // guarantee, which is why pk_int narrows its own first.
  template <class T>
  bool get_num(const char *group, const char *key, T &out, int64_t min = std::numeric_limits<T>::min(),
               int64_t max = std::numeric_limits<T>::max()) {
    int64_t v = 0;
    if (!get_int64(group, key, v, min, max)) return false;
    out = static_cast<T>(v);
    return true;
  }

  // A key that is present but empty is a valid value and overwrites the field; only an absent or
  // unreadable one keeps it.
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

  // All or nothing: the length is checked before the first element is copied, so out is never half
  // written. An unreadable list arrives here as an empty vector and fails the same length check.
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

  // The five numbers are x, y, width, height and state, the order set_window writes. Negative
  // positions become 0 and any nonzero state becomes 1, while the size is taken as it stands:
  // -8;20;800;600;3 gives x 0, y 20, 800 by 600, state 1.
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
  // GLib's parameter is not const although it only reads the numbers to build the text, so the
  // cast does not lead to a write.
  g_key_file_set_integer_list(kf, group, key, const_cast<gint *>(v.data()), N);
}

void set_window(GKeyFile *kf, const char *group, const char *key, const WindowGeometry &g) {
  std::array<int, 5> v = {g.x, g.y, g.w, g.h, g.s};
  set_list(kf, group, key, v);
}

// Maps old range numbers to the current ones; a number without a case becomes 0. Old and new
// numbers overlap, so it must run only once per value: 9 becomes 28, and a second pass would turn
// 28 into 0. The version test at the call sees to that.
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
  // A negative id is a column switched off, so the position is found by absolute value: in
  // 1;-2;-7;6 the 12 lands before -7, and the later 6 adds no second one. The 12 goes in positive,
  // that is, switched on. The caller passes exactly 14 entries, so at most 15 are written.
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

// ---------------------------------------------------------------- conversions of single keys

// The ledger's columns: files up to 2 gave 15 yes/no entries; files before
// 5.0 a list without column 12.
void columns_ope_read(KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
  if (!r.has(g, k)) return;
  if (v <= 2) {
    gsize n = 0;
    g_autoptr(GError) err = nullptr;
    g_autofree gboolean *b = g_key_file_get_boolean_list(r.kf, g, k, &n, &err);
    if (err || n != 15) {
      r.bad = true;
    } else {
      // The sign carries the old yes or no: entry 3 becomes 3 when it was yes and -3 when it was
      // no. The columns keep their numeric order, as those files held no other.
      for (size_t i = 0; i < 15; i++) p.ColumnsOpe[i] = b[i] ? static_cast<int>(i + 1) : -static_cast<int>(i + 1);
    }
  } else {
    std::vector<int> l = r.get_list(g, k);
    // A list of full length is accepted from any version above 2. The upgrade needs both the old
    // length and an old version, so a 14-entry list in a newer file counts as unusable.
    if (l.size() == PREFS_LST_NB_COLUMNS) {
      for (size_t i = 0; i < l.size(); i++) p.ColumnsOpe[i] = l[i];
    } else if (l.size() == 14 && v <= 499) {
      columns_ope_upgrade_14(l, p.ColumnsOpe);
    } else {
      r.bad = true;
    }
  }
}

// The 11 payment modes after mode 0, each a mode number.
void payment_read(KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
  // Slot 0 is not in the file, so it is set here even when the key is absent. File entries are
  // shifted by one: the first one goes to Payment[1].
  p.Payment[0] = 0;
  std::array<int, PREFS_PAYMODE_COUNT> pay{};
  if (r.get_array(g, k, pay)) {
    bool ok = true;
    // Every mode is checked before one is copied; a single number out of range rejects the whole
    // list and keeps the modes already held.
    for (int m : pay) ok = ok && m >= 0 && m < NUM_PAYMODE_MAX;
    if (ok) {
      for (size_t i = 0; i < pay.size(); i++) p.Payment[i + 1] = pay[i];
    } else {
      r.bad = true;
    }
  }
}

// Parsed with '.' as the decimal sign in any locale, matching how the rate is saved. The whole
// text has to be a number: "7,46", "1.9x" and an empty text are refused, as are negative, infinite
// and NaN values. Zero is accepted.
void euro_rate_read(KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
  std::string rate;
  if (r.get_string(g, k, rate)) {
    char *end = nullptr;
    double d = g_ascii_strtod(rate.c_str(), &end);
    if (end == rate.c_str() || *end != '\0' || !std::isfinite(d) || d < 0) r.bad = true;
    else p.EuroValue = d;
  }
}

// Files from 2 to 459 gave the symbol as "PreSymbol" or "SufSymbol".
void euro_symbol_read(KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
  Currency &ef = p.EuroFormat;
  // Versions 2 to 459 ignore the key passed in and also set syprf here, because the "IsPrefix" row
  // is read only from files after 459. A prefix that is not empty wins over a suffix; with
  // neither, the symbol and its side stay as they were.
  if (v > 459 || v <= 1) {
    r.get_string(g, k, ef.symb);
    return;
  }
  std::string pre, suf;
  r.get_string(g, "PreSymbol", pre);
  bool has_suf = r.get_string(g, "SufSymbol", suf);
  if (!pre.empty()) {
    ef.symb = pre;
    ef.syprf = 1;
  } else if (has_suf) {
    ef.symb = suf;
    ef.syprf = 0;
  }
}

// At most 6 digits; files up to 1 gave them as "NBDec", 0 when absent.
void euro_frac_read(KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
  Currency &ef = p.EuroFormat;
  if (v > 1) {
    // Two limits act in turn: a negative number or one above 32767 is refused and keeps the field,
    // while a readable 9 is accepted and lowered to 6.
    int16_t frac = ef.frac;
    if (r.get_num(g, k, frac, 0, INT16_MAX)) ef.frac = frac > 6 ? 6 : frac;
  } else {
    int16_t frac = 0;
    r.get_num(g, "NBDec", frac, 0, INT16_MAX);
    ef.frac = frac > 6 ? 6 : frac;
  }
}

// ---------------------------------------------------------------- key tables

using PrefRead = void (*)(KeyReader &r, const char *group, const char *key, Preferences &p, uint32_t v);
using PrefSave = void (*)(GKeyFile *kf, const char *group, const char *key, const Preferences &p);

// One key of a group: how it reads over the current value (v: the file's
// version) and how it is saved. The defaults are the record's own.
struct PrefKey {
  const char *key;
  // Called even when the key is absent from the file, so a conversion can look for an older key
  // name instead.
  PrefRead read;
  PrefSave save;
  // The comparison is strict: 2 means read from version 3 on. The default of -1 lets even version
  // 0 through, which is what a file without a usable version gets.
  int64_t after = -1;                            // read only from files of a later version
  // Affects saving only; a key found in a file is read whatever this says.
  bool (*when)(const Preferences &) = nullptr;  // saved only where this holds
};

// Takes the field's type out of a member pointer, so that pk_int can work out its limits. The
// general template has no body, so a pointer to a member of another class does not compile.
template <class M>
struct PrefMember;
template <class T>
struct PrefMember<T Preferences::*> {
  using Type = T;
};
template <auto M>
using PrefType = typename PrefMember<decltype(M)>::Type;

// The field is a template argument, not a captured value. The lambdas therefore capture nothing
// and convert to the plain function pointers of PrefKey, which lets the key tables be constexpr.
// The other pk_ builders work the same way.
template <auto M>
constexpr PrefKey pk_bool(const char *key, int64_t after = -1) {
  return {key, [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) { r.get_bool(g, k, p.*M); },
          [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
            g_key_file_set_boolean(kf, g, k, p.*M);
          },
          after};
}

// An integer; a value outside [MIN, MAX] (and the field's range) is unusable.
template <auto M, int64_t MIN = INT64_MIN, int64_t MAX = INT64_MAX>
constexpr PrefKey pk_int(const char *key) {
  return {key,
          [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
            using T = PrefType<M>;
            // The narrower of the row's limits and the type's limits applies on each side: a row
            // with MIN 0 and no MAX accepts 0 up to the largest value the field can hold.
            r.get_num(g, k, p.*M, std::max<int64_t>(MIN, std::numeric_limits<T>::min()),
                      std::min<int64_t>(MAX, std::numeric_limits<T>::max()));
          },
          [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
            g_key_file_set_integer(kf, g, k, p.*M);
          }};
}

template <auto M>
constexpr PrefKey pk_text(const char *key, int64_t after = -1) {
  return {key, [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) { r.get_string(g, k, p.*M); },
          [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) { set_text(kf, g, k, p.*M); }, after};
}

// A list of a fixed length.
template <auto M>
constexpr PrefKey pk_list(const char *key) {
  // The required length is that of the field's std::array. Changing that length makes the lists in
  // existing files unusable unless the row gets a conversion, as ColumnsOpe has.
  return {key, [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) { r.get_array(g, k, p.*M); },
          [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) { set_list(kf, g, k, p.*M); }};
}

// A window's place and size; files up to 7 stored "maximized" in another
// sense, which OLD_MAX windows forget.
template <auto M, bool OLD_MAX = true>
constexpr PrefKey pk_window(const char *key) {
  return {key,
          [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
            r.get_window(g, k, p.*M);
            // Runs after the read, and also when the key was absent or refused, so such a window
            // never starts with the state set from a file up to version 7.
            if (v <= 7 && OLD_MAX) (p.*M).s = 0;
          },
          [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) { set_window(kf, g, k, p.*M); }};
}

// The key saved as its kind says, read by a conversion of its own.
constexpr PrefKey pk_read_by(PrefKey k, PrefRead read) {
  // Works on a copy and replaces only the read function; the save function, the version limit and
  // the save condition stay those of the row passed in.
  k.read = read;
  return k;
}

// A colour: files up to version 2 gave it as a number.
template <auto M>
constexpr PrefKey pk_color(const char *key) {
  return pk_read_by(pk_text<M>(key), [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
    int32_t n = 0;
    if (v > 2) {
      r.get_string(g, k, p.*M);
    } else if (r.get_num(g, k, n, 0, 0xffffff)) {
      // The limit of 0xffffff keeps the number to six hex digits: 255 becomes "#0000ff".
      char buf[16];
      snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(n));
      p.*M = buf;
    }
  });
}

// A key of the euro group saved only while the euro conversion is on.
constexpr PrefKey pk_euro(PrefKey k) {
  // With the conversion off, these keys are missing from the saved file, so the next load leaves
  // the defaults in their fields. The "Active" row does not use this, or the switch itself could
  // not be stored as off.
  k.when = [](const Preferences &p) { return p.EuroActive; };
  return k;
}

// A text of the euro display format.
template <std::string Currency::*M>
constexpr PrefKey pk_euro_text(const char *key, int64_t after = -1) {
  return pk_euro({key,
                  [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
                    r.get_string(g, k, p.EuroFormat.*M);
                  },
                  [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
                    set_text(kf, g, k, p.EuroFormat.*M);
                  },
                  after});
}

using P = Preferences;

// Rows are read from top to bottom and saved in the same order. Moving one is harmless only if no
// conversion depends on a field read earlier, as "BackupPath" does on "WalletPath".
constexpr PrefKey GENERAL_KEYS[] = {
    {"Version", [](KeyReader &, const char *, const char *, Preferences &, uint32_t) {},  // read first, by prefs_load
     [](GKeyFile *kf, const char *g, const char *k, const Preferences &) {
       g_key_file_set_uint64(kf, g, k, PREFS_FILE_VERSION);
     }},
    pk_read_by(pk_text<&P::Language>("Language"),
               [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
                 // Becomes true once a language was read and is not reset by a file that lacks the
                 // key.
                 p.LanguageSet = r.get_string(g, k, p.Language) || p.LanguageSet;
               }),
    pk_read_by(pk_int<&P::BarStyle>("BarStyle"),
               [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
                 // The old 0 turns into 4 only when it came from the file, because get_num has to
                 // succeed first; a default of 0 would stay 0.
                 if (r.get_num(g, k, p.BarStyle, 0, 4) && v <= 6 && p.BarStyle == 0) p.BarStyle = 4;
               }),
    pk_bool<&P::GtkOverride>("GtkOverride"),
    pk_int<&P::GtkFontSize, 1, 200>("GtkFontSize"),
    pk_bool<&P::GtkDarkTheme>("GtkDarkTheme"),
    pk_text<&P::IconTheme>("IconTheme"),
    pk_bool<&P::IconSymbolic>("IconSymbolic"),
    pk_bool<&P::CustomColors>("CustomColors", 2),
    pk_bool<&P::CustomBgFuture>("CustomBgFuture", 2),
    pk_bool<&P::ColorUsePalette>("ColorUsePalette", 2),
    pk_color<&P::ColorExp>("ColorExp"),
    pk_color<&P::ColorInc>("ColorInc"),
    pk_color<&P::ColorWarn>("ColorWarn"),
    pk_text<&P::ColorBgFuture>("ColorBgFuture", 2),
    // files up to 500 had a yes/no "RulesHint" instead
    pk_read_by(pk_int<&P::GridLines>("GridLines"),
               [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
                 bool rules = false;
                 // Versions 3 to 500 can only switch the lines on, as value 1: a "RulesHint" of
                 // false keeps the current value, and so does a file of version 2 or older.
                 if (v > 500) r.get_num(g, k, p.GridLines, 0, 3);
                 else if (v > 2 && r.get_bool(g, "RulesHint", rules) && rules) p.GridLines = 1;
               }),
    pk_text<&P::WalletPath>("WalletPath"),
    // files up to 529 kept the backups beside the wallet
    pk_read_by(pk_text<&P::BackupPath>("BackupPath"),
               [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
                 // Copies the path read a moment ago by the "WalletPath" row, so that row has to
                 // stay above this one.
                 if (v <= 529) p.BackupPath = p.WalletPath;
                 else r.get_string(g, k, p.BackupPath);
               }),
    pk_text<&P::ImportPath>("ImportPath"),
    pk_text<&P::ExportPath>("ExportPath"),
    pk_bool<&P::BakIsAutomatic>("BakIsAutomatic"),
    pk_int<&P::BakMaxNumCopies, 0>("BakMaxNumCopies"),
    pk_bool<&P::ShowSplash>("ShowSplash"),
    pk_bool<&P::ShowWelcome>("ShowWelcome"),
    pk_bool<&P::LoadLast>("LoadLast"),
    pk_bool<&P::AppendScheduled>("AppendScheduled"),
    pk_bool<&P::UpdateCurrency>("UpdateCurrency"),
    pk_bool<&P::HeritDate>("HeritDate"),
    pk_bool<&P::ShowConfirm>("ShowConfirm"),
    pk_bool<&P::ShowTemplate>("ShowTemplate"),
    pk_bool<&P::HideReconciled>("HideReconciled"),
    pk_int<&P::SameDaySort, 0>("SameDaySort"),
    pk_bool<&P::ShowRemind>("ShowRemind"),
    pk_bool<&P::ShowVoid>("ShowVoid"),
    pk_bool<&P::IncludeRemind>("IncludeRemind"),
    pk_bool<&P::LockReconciled>("LockReconciled"),
    pk_bool<&P::SafePendRecon>("SafePendRecon"),
    pk_bool<&P::SafePendPast>("SafePendPast"),
    pk_int<&P::SafePendPastDays, 0>("SafePendPastDays"),
    pk_bool<&P::TxnMemoAcp>("TxnMemoAcp"),
    pk_int<&P::TxnMemoAcpDays, 0>("TxnMemoAcpDays"),
    pk_bool<&P::TxnXferShowDialog>("TxnXferShowDialog"),
    pk_int<&P::TxnXferDayGap, 0>("TxnXferDayGap"),
    pk_bool<&P::TxnXferSyncDate>("TxnXferSyncDate"),
    pk_bool<&P::TxnXferSyncStatus>("TxnXferSyncStatus"),
    pk_read_by(pk_list<&P::ColumnsOpe>("ColumnsOpe"), columns_ope_read),
    pk_list<&P::ColumnsOpeWidth>("ColumnsOpeWidth"),
    // the ledger stores the model's sort column, which may be the toolkit's
    // "default" (-1) or "unsorted" (-2) id
    pk_int<&P::OpeSortId, -2>("OpeSortId"),
    pk_int<&P::OpeSortOrder, 0, 1>("OpeSortOrder"),
    pk_list<&P::ColumnsDet>("ColumnsDet"),
    pk_list<&P::ColumnsDetWidth>("ColumnsDetWidth"),
    pk_int<&P::FiscYearDay, 1, 31>("FiscYearDay"),
    pk_int<&P::FiscYearMonth, 1, 12>("FiscYearMonth"),
    {"Payment", payment_read,
     [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
       // Starts at element 1 and writes as many modes as payment_read expects; mode 0 is left out
       // because the reader sets it itself.
       g_key_file_set_integer_list(kf, g, k, const_cast<gint *>(p.Payment.data()) + 1, PREFS_PAYMODE_COUNT);
     }},
};

constexpr PrefKey WINDOWS_KEYS[] = {
    pk_window<&P::Wal>("Wal"),
    pk_window<&P::Acc>("Acc"),
    pk_window<&P::Sta>("Sta"),
    pk_window<&P::Tme>("Tme"),
    pk_window<&P::Ove>("Ove"),
    pk_window<&P::Bud>("Bud"),
    pk_window<&P::Car>("Car"),
    pk_window<&P::Txn>("Txn"),
    pk_window<&P::DBud, false>("DBud"),
    pk_int<&P::WalVPaned>("WalVPaned"),
    pk_int<&P::WalHPaned>("WalHPaned"),
    pk_bool<&P::WalToolbar>("WalToolbar"),
    pk_bool<&P::WalTotalChart>("WalTotalChart"),
    pk_bool<&P::WalTimeChart>("WalTimeChart"),
    pk_bool<&P::WalUpcoming>("WalUpcoming"),
};

constexpr PrefKey PANELS_KEYS[] = {
    pk_int<&P::AccColAccW, -1>("AccColAccW"),
    pk_int<&P::AccShowBy, 0>("AccShowBy"),
    pk_list<&P::AccColumns>("AccColumns"),
    pk_int<&P::HubTotView, 0>("HubTotView"),
    pk_int<&P::HubTotViewRange, 0>("HubTotViewRange"),
    pk_int<&P::HubTotRaw, 0>("HubTotRaw"),
    pk_int<&P::HubTimView, 0>("HubTimView"),
    pk_int<&P::HubTimViewRange, 0>("HubTimViewRange"),
    pk_int<&P::HubTimRaw, 0>("HubTimRaw"),
    pk_list<&P::ColumnsSch>("ColumnsSch"),
    pk_int<&P::UpcColPayV>("UpcColPayV"),
    pk_int<&P::UpcColCatV>("UpcColCatV"),
    pk_int<&P::UpcColMemV>("UpcColMemV"),
    pk_int<&P::UpcColAccW, -1>("UpcColAccW"),
    pk_int<&P::UpcColPayW, -1>("UpcColPayW"),
    pk_int<&P::UpcColCatW, -1>("UpcColCatW"),
    pk_int<&P::UpcColMemW, -1>("UpcColMemW"),
    pk_int<&P::UpcRange, 0>("UpcRange"),
    pk_text<&P::PnlLstTab>("PnlLstTab"),
};

constexpr PrefKey FORMAT_KEYS[] = {
    pk_text<&P::DateFmt>("DateFmt"),
    pk_bool<&P::UnitIsMile>("UnitIsMile"),
    pk_bool<&P::UnitIsGal>("UnitIsGal"),
};

// No upper limit here, since old files carry other range numbers. The values are converted after
// the whole group has been read, and a second time after the Exchange group.
constexpr PrefKey FILTER_KEYS[] = {
    pk_int<&P::DateRangeTxn, 0>("DateRangeTxn"),
    pk_int<&P::DateFutureNbDays, 0>("DateFutureNbDays"),
    pk_int<&P::DateRangeRep, 0>("DateRangeRep"),
};

// The access key is read and saved by code of its own (prefs_load, prefs_save).
constexpr PrefKey API_KEYS[] = {
    pk_read_by(pk_text<&P::APIRateUrl>("APIRateUrl"),
               [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t v) {
                 // Only the start of the address is compared, ignoring ASCII case, so the former
                 // service is recognised with any path behind it, and the whole address is then
                 // replaced. Files after 571 keep whatever address they name.
                 r.get_string(g, k, p.APIRateUrl);
                 if (v <= 571 &&
                     g_ascii_strncasecmp(p.APIRateUrl.c_str(), RATE_URL_FORMER, strlen(RATE_URL_FORMER)) == 0)
                   p.APIRateUrl = PREFS_RATE_URL_DEFAULT;
               }),
};

// Symbol, IsPrefix, DecChar, GroupChar and FracDigits are the euro format's.
constexpr PrefKey EURO_KEYS[] = {
    pk_bool<&P::EuroActive>("Active"),
    pk_euro(pk_read_by(pk_int<&P::EuroCountry>("Country"),
                       [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
                         // Read into a local first, so an unknown number never reaches the record.
                         // A negative one finds no row either: -1 becomes 4294967295 as unsigned,
                         // which no 16-bit id can equal.
                         int32_t country = p.EuroCountry;
                         if (r.get_num(g, k, country)) {
                           if (prefs_euro_country_get(static_cast<uint32_t>(country)) && country >= 0)
                             p.EuroCountry = country;
                           else
                             r.bad = true;
                         }
                       })),
    pk_euro({"ChangeRate", euro_rate_read,
             [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
               char buf[G_ASCII_DTOSTR_BUF_SIZE];
               // Writes '.' as the decimal sign in any locale and enough digits to read the same
               // double back. A locale-dependent format could write a comma, which euro_rate_read
               // refuses.
               g_ascii_dtostr(buf, sizeof buf, p.EuroValue);
               g_key_file_set_string(kf, g, k, buf);
             }}),
    pk_read_by(pk_euro_text<&Currency::symb>("Symbol"), euro_symbol_read),
    pk_euro({"IsPrefix",
             [](KeyReader &r, const char *g, const char *k, Preferences &p, uint32_t) {
               bool pre = p.EuroFormat.syprf != 0;
               if (r.get_bool(g, k, pre)) p.EuroFormat.syprf = pre ? 1 : 0;
             },
             [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
               g_key_file_set_boolean(kf, g, k, p.EuroFormat.syprf != 0);
             },
             459}),
    pk_euro_text<&Currency::dchar>("DecChar", 1),
    pk_euro_text<&Currency::gchar>("GroupChar", 1),
    pk_euro({"FracDigits", euro_frac_read,
             [](GKeyFile *kf, const char *g, const char *k, const Preferences &p) {
               g_key_file_set_integer(kf, g, k, p.EuroFormat.frac);
             }}),
};

constexpr PrefKey REPORT_KEYS[] = {
    pk_bool<&P::StatByAmount>("StatByAmount"),
    pk_bool<&P::StatDetail>("StatDetail"),
    pk_bool<&P::StatRate>("StatRate"),
    pk_bool<&P::StatIncXfer>("StatIncXfer"),
    pk_bool<&P::BudgDetail>("BudgDetail"),
    pk_bool<&P::BudgIncXfer>("BudgIncXfer"),
    pk_bool<&P::BudgUnExclSub>("BudgUnExclSub"),
    pk_int<&P::ColorScheme, 0>("ColorScheme"),
    pk_bool<&P::SmallFont>("SmallFont"),
    pk_int<&P::MaxSpendItems, 0>("MaxSpendItems"),
    pk_bool<&P::RepDshIncXfer>("RepDshIncXfer"),
    pk_bool<&P::Forecast>("Forecast"),
    pk_int<&P::ForecastNbMonth, 0>("ForecastNbMonth"),
};

// "DateFmt" here is a number from 0 to 2 kept in ExDateFmt. The key of the same name in the Format
// group is a text kept in DateFmt; only the group keeps them apart.
constexpr PrefKey EXCHANGE_KEYS[] = {
    pk_bool<&P::DoIntro>("DoIntro"),
    pk_bool<&P::UcFirst>("UcFirst"),
    pk_int<&P::ExDateFmt, 0, 2>("DateFmt"),
    pk_int<&P::DayGap, 0>("DayGap"),
    pk_int<&P::OfxName, 0>("OfxName"),
    pk_int<&P::OfxMemo, 0>("OfxMemo"),
    pk_bool<&P::QifMemo>("QifMemo"),
    pk_bool<&P::QifSwap>("QifSwap"),
    pk_int<&P::CsvSep, 0>("CsvSep"),
    pk_bool<&P::DoDefPayee>("DoDefPayee"),
    pk_bool<&P::DoAutoAssign>("DoAutoAssign"),
};

using PrefStep = void (*)(KeyReader &r, Preferences &p, uint32_t v);

// A group of the file, in the order of the file; the steps convert what
// older versions gave, before and after the keys are read.
struct PrefGroup {
  const char *name;
  const PrefKey *keys;
  size_t count;
  // Runs before the keys, so a key present in the file still overrides what this step sets.
  PrefStep before = nullptr;
  // Runs once the group's keys are in the record, so it can convert or derive from them.
  PrefStep after = nullptr;
};

template <size_t N>
constexpr PrefGroup pref_group(const char *name, const PrefKey (&keys)[N], PrefStep before = nullptr,
                               PrefStep after = nullptr) {
  // N is deduced from the table, so adding or removing a row needs no count to be changed.
  return {name, keys, N, before, after};
}

// The order matters for the date ranges: Filter has to come before Exchange. In a file of version
// 7, a range of 6 is first raised to 7 by the Filter step and then mapped to 26 by the Exchange
// step. The other way round, 6 would already have become 0.
const PrefGroup PREF_GROUPS[] = {
    pref_group("General", GENERAL_KEYS,
               [](KeyReader &, Preferences &p, uint32_t v) {
                 if (v > 2 && v <= 539) p.ShowWelcome = false;
               }),
    pref_group("Windows", WINDOWS_KEYS, nullptr,
               [](KeyReader &r, Preferences &p, uint32_t v) {
                 // Older files held this switch as "WalSpending"; when present, it replaces what
                 // the "WalTotalChart" row gave.
                 if (v <= 569) r.get_bool("Windows", "WalSpending", p.WalTotalChart);
               }),
    pref_group("Panels", PANELS_KEYS),
    pref_group("Format", FORMAT_KEYS,
               [](KeyReader &r, Preferences &p, uint32_t v) {
                 bool uk = false;
                 // One old switch stood for both units. Being set before the keys, it yields to
                 // "UnitIsMile" and "UnitIsGal" when the file has them too.
                 if (v <= 459 && r.get_bool("Format", "UKUnits", uk) && uk) {
                   p.UnitIsMile = true;
                   p.UnitIsGal = true;
                 }
               }),
    pref_group("Filter", FILTER_KEYS, nullptr,
               [](KeyReader &, Preferences &p, uint32_t v) {
                 if (v <= 7) {
                   if (p.DateRangeTxn > 4) p.DateRangeTxn++;
                   if (p.DateRangeRep > 4) p.DateRangeRep++;
                 }
               }),
    pref_group("API", API_KEYS),
    pref_group("Euro", EURO_KEYS, nullptr,
               [](KeyReader &, Preferences &p, uint32_t) {
                 // Both lines depend on fields just read, the country and the euro format, so they
                 // cannot move ahead of the keys.
                 p.euro_member = prefs_euro_country_is_member(static_cast<uint32_t>(p.EuroCountry));
                 currency_formats_update(&p.EuroFormat);
               }),
    pref_group("Report", REPORT_KEYS),
    pref_group("Exchange", EXCHANGE_KEYS, nullptr,
               [](KeyReader &, Preferences &p, uint32_t v) {
                 if (v <= 559) {
                   p.DateRangeTxn = daterange_upgrade(p.DateRangeTxn);
                   p.DateRangeRep = daterange_upgrade(p.DateRangeRep);
                 }
               }),
};

void groups_read(KeyReader &r, Preferences &p, uint32_t v) {
  for (const PrefGroup &g : PREF_GROUPS) {
    if (g.before) g.before(r, p, v);
    for (size_t i = 0; i < g.count; i++)
      if (static_cast<int64_t>(v) > g.keys[i].after) g.keys[i].read(r, g.name, g.keys[i].key, p, v);
    if (g.after) g.after(r, p, v);
  }
}

void groups_save(GKeyFile *kf, const Preferences &p) {
  for (const PrefGroup &g : PREF_GROUPS)
    for (size_t i = 0; i < g.count; i++)
      if (!g.keys[i].when || g.keys[i].when(p)) g.keys[i].save(kf, g.name, g.keys[i].key, p);
}

// The access key belongs in the secret store, which is asked only when the
// file says it holds the key, or when the file, from an older version, does
// not say. A key found in the clear in such a file is used and moved to the
// store when one answers.
void api_key_after_load(KeyReader &r, Preferences *p, const std::string &file_key) {
  // A key in the file wins, and the store is then not asked for its own. It is used for this run
  // even when no store answers.
  if (!file_key.empty()) {
    p->APIRateKey = file_key;
    if (secret_store_available()) secret_api_key_store(file_key);
    return;
  }
  // Also the answer when the statement is absent or unreadable, so in doubt the store is asked.
  // Only an explicit false skips the lookup.
  bool stored = true;
  if (r.has("API", "APIRateKeyStored")) r.get_bool("API", "APIRateKeyStored", stored);
  if (!stored) {
    secret_api_key_known(std::nullopt);
    return;
  }
  if (auto key = secret_api_key_lookup()) p->APIRateKey = *key;
}

// Keeps the access key in the secret store; true when the file may say it
// is there.
bool api_key_keep(Preferences *p) {
  // An empty key is passed on as well, and having nothing to remember counts as remembered, so it
  // raises no notice. The logged flag limits the message to once for as long as the record keeps
  // it.
  const bool kept = secret_api_key_store(p->APIRateKey);
  p->api_key_remembered = kept || p->APIRateKey.empty();
  if (!p->api_key_remembered && !p->api_key_notice_logged) {
    p->api_key_notice_logged = true;
    g_message("%s", prefs_api_key_notice().c_str());
  }
  // False for an empty key even when the store accepted it, so the next load does not query the
  // store for nothing.
  return kept && !p->APIRateKey.empty();
}

}  // namespace

// Stores the values unchecked and clears the state, so a window kept through this call is never
// marked as maximized.
void prefs_window_geometry_set(WindowGeometry *g, int x, int y, int w, int h) {
  if (!g) return;
  g->x = x;
  g->y = y;
  g->w = w;
  g->h = h;
  g->s = 0;
}

// The resets take the record's own defaults.
void prefs_windows_reset() {
  // A fresh record supplies the defaults, so they are written down in one place. Only the listed
  // windows change; a new window field has to be added to the list to be reset.
  const Preferences d;
  Preferences *p = PREFS;
  for (auto m : {&Preferences::Wal, &Preferences::Acc, &Preferences::Sta, &Preferences::Tme, &Preferences::Ove,
                 &Preferences::Bud, &Preferences::Car, &Preferences::Txn, &Preferences::DBud})
    p->*m = d.*m;
}

void prefs_ledger_columns_reset() {
  const Preferences d;
  PREFS->ColumnsOpe = d.ColumnsOpe;
  PREFS->ColumnsOpeWidth = d.ColumnsOpeWidth;
}

void prefs_detail_columns_reset() {
  const Preferences d;
  PREFS->ColumnsDet = d.ColumnsDet;
  PREFS->ColumnsDetWidth = d.ColumnsDetWidth;
}

void prefs_upcoming_columns_reset() {
  const Preferences d;
  for (auto m : {&Preferences::UpcColPayV, &Preferences::UpcColCatV, &Preferences::UpcColMemV, &Preferences::UpcColAccW,
                 &Preferences::UpcColPayW, &Preferences::UpcColCatW, &Preferences::UpcColMemW})
    PREFS->*m = d.*m;
}

// Returns the entry with its sign, which tells whether the column is switched on: in 1;-2;3 the id
// 2 gives -2. With no list or no such entry, the id comes back as it was passed, so the column
// counts as switched on. At most the first 52 entries are searched.
int prefs_column_find(const int *list, int id, int count) {
  if (!list) return id;
  if (count > 52) count = 52;
  for (int i = 0; i < count; i++)
    if (std::abs(list[i]) == id) return list[i];
  return id;
}

void prefs_cleanup() {
  // Assigns over the record instead of replacing it, so pointers to PREFS stay valid while every
  // field returns to its default.
  if (PREFS) *PREFS = Preferences{};
}

void prefs_defaults_set() {
  // Has to come first, since it would wipe what follows. The home folder is known only at run
  // time, so it cannot be one of the record's own defaults.
  prefs_cleanup();
  Preferences *p = PREFS;
  const char *home = g_get_home_dir();
  p->WalletPath = p->BackupPath = p->ImportPath = p->ExportPath = home;
  // Row 0 is marked as a euro member, so the flag starts out true and prefs_euro_rate_sync does
  // nothing until it changes.
  p->euro_member = prefs_euro_country_is_member(0);
  currency_locale_iso_init();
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
      // The version may be a whole number or, in old files, a decimal one. "0.5" fails as an
      // integer, is read as a double and times ten gives 5, the scale used by the version limits.
      // An absent, unreadable or implausible version ends as 0, so the oldest conversions apply.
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
    groups_read(r, *p, v);
    std::string file_key;
    r.get_string("API", "APIRateKey", file_key);
    api_key_after_load(r, p, file_key);
    // Checked last, because the reads of the access key and its statement can set it as well. An
    // unusable value does not make the load fail.
    if (r.bad) g_warning("preferences file %s: some values could not be used and keep their defaults", path.c_str());
  } else {
    // a first run: no key of this program in any store
    secret_api_key_known(std::nullopt);
  }
  prefs_units_update();
  return loaded;
}

std::string prefs_api_key_notice() {
  return _("The access key of the exchange-rate service cannot be remembered: no secret store (keyring) answers. "
           "It is used until the program ends.");
}

bool prefs_save() {
  Preferences *p = PREFS;
  g_autoptr(GKeyFile) kf = g_key_file_new();

  // The key file starts out empty instead of from the old file, so retired keys such as
  // "RulesHint" or "NBDec" disappear with the first save, and so does an access key that an older
  // file held.
  groups_save(kf, *p);
  // never the access key itself
  g_key_file_set_boolean(kf, "API", "APIRateKeyStored", api_key_keep(p));

  gsize len = 0;
  g_autofree char *data = g_key_file_to_data(kf, &len, nullptr);
  std::string path = prefs_file_path();
  g_autoptr(GError) err = nullptr;
  bool ok = false;
  g_autofree char *dir = g_path_get_dirname(path.c_str());
  // Creates missing parent folders too, open to the user only; an existing folder is no error. On
  // failure nothing is written, the old file stays, and the result is false.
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

// The wallet's records and the process-wide wallet record.
//
// Every record owns its members. Keyed tables (core/keyed-table.h) are
// ordered maps from key to owned record; an empty string stands for "no
// text". The two process-wide records are reached through GLOBALS and PREFS,
// which the program (or a test fixture) points at live objects before any
// core call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glib-object.h>

#include "core/keyed-table.h"
#include "core/name-index.h"

// The toolkit's widget, named here without the toolkit (the core has no display).
struct _GtkWidget;

// ---------------------------------------------------------------- currencies

constexpr uint32_t CF_CUSTOM = 0x02;

struct Currency {
  uint32_t key = 0;
  uint32_t flags = 0;
  std::string name;
  std::string iso;
  int32_t syprf = 0;       // 1 when the symbol stands before the number
  std::string symb;
  std::string dchar;       // decimal separator text
  std::string gchar;       // grouping separator text, empty for none
  int16_t frac = 0;        // fraction digits
  double rate = 0;         // units of this currency per unit of the base
  uint32_t mdate = 0;      // day number of the rate
  char format[8] = {};     // "%.2f" made from frac
  char monfmt[32] = {};    // "%s %%s" or "%%s %s" made from the symbol
};

// ---------------------------------------------------------------- groups

struct Group {
  uint32_t key = 0;
  std::string name;
};

// ---------------------------------------------------------------- tags

// Tag keys of a transaction, template or rule, in the order given; a key
// occurs once; empty for none. At most 32 keys are looked at.
using TagArray = std::vector<uint32_t>;
constexpr size_t TAG_MAX = 32;

struct Tag {
  uint32_t key = 0;
  std::string name;  // contains no blank
  uint32_t nb_use_txn = 0;
  uint32_t nb_use_all = 0;
};

// ---------------------------------------------------------------- splits

constexpr size_t TXN_MAX_SPLIT = 62;

struct Split {
  uint32_t kcat = 0;
  double amount = 0;
  std::string memo;
  uint16_t pos = 0;
};

// Empty for none.
using SplitArray = std::vector<Split>;

// ---------------------------------------------------------------- transactions

// Stored flags
constexpr uint16_t TXN_INCOME = 0x02;
constexpr uint16_t TXN_INTXFER = 0x08;
constexpr uint16_t TXN_ADVXFER = 0x10;
constexpr uint16_t TXN_REMIND = 0x20;
constexpr uint16_t TXN_CHEQ2 = 0x40;
constexpr uint16_t TXN_SPLIT = 0x100;
constexpr uint16_t TXN_IMPORTED = 0x200;
constexpr uint16_t TXN_PENDING = 0x400;

// Run-time marks
constexpr uint16_t TXN_DSP_ADDED = 0x02;
constexpr uint16_t TXN_DSP_CHANGED = 0x04;
constexpr uint16_t TXN_DSP_OVER = 0x10;
constexpr uint16_t TXN_DSP_LOWBAL = 0x20;
constexpr uint16_t TXN_DSP_DUPFIRST = 0x200;
constexpr uint16_t TXN_DSP_DUPOTHER = 0x400;
constexpr uint16_t TXN_DSP_SIGNERR = 0x800;

// Status
enum : uint16_t { TXN_STATUS_NONE = 0, TXN_STATUS_CLEARED = 1, TXN_STATUS_RECONCILED = 2, TXN_STATUS_VOID = 3 };

// Payment modes
enum : uint8_t {
  PAYMODE_NONE = 0,
  PAYMODE_CCARD = 1,
  PAYMODE_CHECK = 2,
  PAYMODE_CASH = 3,
  PAYMODE_XFER = 4,
  PAYMODE_INTXFER = 5,  // internal transfer of older files
  PAYMODE_DCARD = 6,
  PAYMODE_REPEATPMT = 7,
  PAYMODE_EPAYMENT = 8,
  PAYMODE_DEPOSIT = 9,
  PAYMODE_FEE = 10,
  PAYMODE_DIRECTDEBIT = 11,
  PAYMODE_MOBILEPHONE = 12,
  NUM_PAYMODE_MAX = 13
};

// The fields a transaction and a template share, with the same meaning.
struct TxnCommon {
  double amount = 0;
  uint32_t account = 0;
  uint8_t paymode = 0;
  uint8_t grpflg = 0;
  uint16_t flags = 0;
  uint32_t payee = 0;
  uint32_t category = 0;
  std::string wording;  // memo
  uint16_t st = 0;
  std::string info;
  TagArray tags;
  uint32_t dst_account = 0;
  double damt = 0;
  SplitArray splits;
};

struct Transaction : TxnCommon {
  uint32_t date = 0;
  uint16_t pos = 0;
  uint32_t kxfer = 0;
  // run-time
  uint32_t kcur = 0;
  uint16_t dspflags = 0;
  uint8_t dupgrp = 0;
  uint8_t matchrate = 0;
  double balance = 0;
};

// An account's transactions in date order; the queue owns them.
using TxnQueue = std::vector<std::unique_ptr<Transaction>>;

// ---------------------------------------------------------------- accounts

constexpr uint16_t ACC_CLOSED = 0x02;
constexpr uint16_t ACC_NOSUMMARY = 0x10;
constexpr uint16_t ACC_NOBUDGET = 0x20;
constexpr uint16_t ACC_NOREPORT = 0x40;
constexpr uint16_t ACC_OUTFLOWSUM = 0x80;
constexpr uint16_t ACC_HASNOTICE = 0x200;

constexpr uint16_t ACC_TXN_ADDED = 0x02;
constexpr uint16_t ACC_TXN_CHANGED = 0x04;
constexpr uint16_t ACC_OVER_LIMIT = 0x10;

enum : uint16_t {
  ACC_TYPE_NONE = 0,
  ACC_TYPE_BANK = 1,
  ACC_TYPE_CASH = 2,
  ACC_TYPE_ASSET = 3,
  ACC_TYPE_CREDITCARD = 4,
  ACC_TYPE_LIABILITY = 5,
  ACC_TYPE_CHECKING = 6,
  ACC_TYPE_SAVINGS = 7,
  ACC_TYPE_MAXVALUE
};

struct Account {
  uint32_t key = 0;
  uint16_t flags = 0;
  uint16_t type = 0;
  uint32_t pos = 0;
  uint32_t curr = 0;
  std::string name;
  std::string number;
  std::string bankname;
  uint32_t grp = 0;
  double initial = 0;
  double minimum = 0;
  double maximum = 0;
  uint32_t cheque1 = 0;
  uint32_t cheque2 = 0;
  std::string website;
  std::string notes;
  uint32_t tpl = 0;
  uint16_t ccday = 0;
  uint32_t rdate = 0;
  TxnQueue txn_queue;
  // run-time
  uint16_t dspflags = 0;
  uint32_t nb_pending = 0;
  double bal_recon = 0;
  double bal_clear = 0;
  double bal_today = 0;
  double bal_future = 0;
  std::string xfer_in_label;
  std::string xfer_out_label;
};

// ---------------------------------------------------------------- payees

constexpr uint16_t PAY_HIDDEN = 0x100;

struct Payee {
  uint32_t key = 0;
  uint16_t paymode = 0;
  uint16_t flags = 0;
  uint32_t category = 0;
  std::string name;
  std::string notes;
  uint32_t nb_use_txn = 0;
  uint32_t nb_use_all = 0;
};

// ---------------------------------------------------------------- categories

constexpr uint16_t CAT_SUB = 0x01;
constexpr uint16_t CAT_INCOME = 0x02;
constexpr uint16_t CAT_CUSTOM = 0x04;
constexpr uint16_t CAT_BUDGET = 0x08;
constexpr uint16_t CAT_FORCED = 0x10;
constexpr uint16_t CAT_MIXED = 0x20;
constexpr uint16_t CAT_HIDDEN = 0x100;

struct Category {
  uint32_t key = 0;
  uint32_t parent = 0;
  uint16_t flags = 0;
  std::string name;
  std::array<double, 13> budget{};  // b0 every month alike, b1..b12 January..December
  // run-time
  std::string fullname;
  std::string label;
  uint32_t nb_use_txn = 0;
  uint32_t nb_use_txn_own = 0;
  uint32_t nb_use_all = 0;
  uint32_t nb_use_all_own = 0;
};

// ---------------------------------------------------------------- assignment rules

constexpr uint16_t ASGF_EXACT = 0x0001;
constexpr uint16_t ASGF_DOPAY = 0x0002;
constexpr uint16_t ASGF_DOCAT = 0x0004;
constexpr uint16_t ASGF_DOMOD = 0x0008;
constexpr uint16_t ASGF_DOTAG = 0x0010;
constexpr uint16_t ASGF_PREFILLED = 0x0020;
constexpr uint16_t ASGF_AMOUNT = 0x0080;
constexpr uint16_t ASGF_REGEX = 0x0100;
constexpr uint16_t ASGF_OVWPAY = 0x0200;
constexpr uint16_t ASGF_OVWCAT = 0x0400;
constexpr uint16_t ASGF_OVWMOD = 0x0800;
constexpr uint16_t ASGF_OVWTAG = 0x1000;

enum : uint16_t { ASG_FIELD_MEMO = 0, ASG_FIELD_PAYEE = 1 };

struct Assignment {
  uint32_t key = 0;
  uint16_t flags = 0;
  uint16_t field = 0;
  std::string name;
  std::string notes;
  uint32_t payee = 0;
  uint32_t category = 0;
  uint16_t paymode = 0;
  uint32_t pos = 0;
  double amount = 0;
  TagArray tags;
};

// ---------------------------------------------------------------- templates

constexpr uint16_t TPL_SCHEDULED = 0x01;
constexpr uint16_t TPL_LIMIT = 0x02;
constexpr uint16_t TPL_ORDINAL = 0x04;

constexpr uint16_t TPL_DSP_CHANGED = 0x04;
constexpr uint16_t TPL_DSP_PREFILLED = 0x08;

enum : uint8_t { TPL_UNIT_DAY = 0, TPL_UNIT_WEEK = 1, TPL_UNIT_MONTH = 2, TPL_UNIT_YEAR = 3 };
enum : uint8_t { TPL_WEEKEND_POSSIBLE = 0, TPL_WEEKEND_BEFORE = 1, TPL_WEEKEND_AFTER = 2, TPL_WEEKEND_SKIP = 3 };

struct Template : TxnCommon {
  uint32_t key = 0;
  uint16_t recflg = 0;
  uint8_t unit = 0;
  uint8_t every = 1;
  uint8_t ordn = 0;
  uint8_t wkdy = 0;
  uint32_t nextdate = 0;
  uint8_t gap = 0;
  uint8_t weekend = 0;
  uint16_t limit = 0;
  uint16_t dspflags = 0;
};

// ---------------------------------------------------------------- filters

enum FilterCriterion : int {
  FLT_GRP_DATE = 0,
  FLT_GRP_CATEGORY = 1,
  FLT_GRP_PAYEE = 2,
  FLT_GRP_ACCOUNT = 3,
  FLT_GRP_TAG = 4,
  FLT_GRP_TEXT = 5,
  FLT_GRP_AMOUNT = 6,
  FLT_GRP_PAYMODE = 7,
  FLT_GRP_STATUS = 8,
  FLT_GRP_TYPE = 9,
  FLT_GRP_MAX = 10
};

enum : uint16_t { FLT_OFF = 0, FLT_INCLUDE = 1, FLT_EXCLUDE = 2 };

struct Filter {
  uint32_t key = 0;
  std::string name;
  std::array<uint16_t, FLT_GRP_MAX> option{};
  int32_t range = 0;
  uint32_t mindate = 0;
  uint32_t maxdate = 0;
  int32_t typ_exp = 0, typ_inc = 0, typ_xexp = 0, typ_xinc = 0;
  int32_t sta_non = 0, sta_clr = 0, sta_rec = 0;
  std::array<int32_t, NUM_PAYMODE_MAX> paymode_sel{};
  double minamount = 0;
  double maxamount = 0;
  int32_t text_exact = 0;
  std::string info_text;
  std::string memo_text;
  // Selected keys; key 0 of cat_sel and tag_sel stands for "none".
  std::set<uint32_t> acc_sel, pay_sel, cat_sel, tag_sel;
  uint16_t n_active = 0;
  uint16_t n_cat = 0, n_pay = 0, n_acc = 0, n_tag = 0, n_paymode = 0;
  int32_t typ_preset = 0;
  uint32_t sta_preset = 0;
  int32_t nb_changes = 0;
  int32_t nbdaysfuture = 0;
  int32_t forceadd = 0, forcechg = 0, forceremind = 0, forcevoid = 0;
  char last_page[8] = {};
  // run-time: case-folded memo_text and info_text for matching, remade
  // when the texts they were made from change
  mutable std::string memo_fold_src, memo_fold, info_fold_src, info_fold;
  mutable bool fold_valid = false;
};

// ---------------------------------------------------------------- the wallet

struct AppGlobals {
  KeyedTable<Currency> currency_table;
  KeyedTable<Group> group_table;
  KeyedTable<Account> account_table;
  KeyedTable<Payee> payee_table;
  KeyedTable<Category> category_table;
  KeyedTable<Assignment> rule_table;
  KeyedTable<Tag> tag_table;
  // Folded names to keys, kept by the payee, category and tag modules;
  // categories under "<parent key>:<name>".
  NameIndex payee_names, category_names, tag_names;
  KeyedTable<Filter> filter_table;
  GObject *filter_model = nullptr;  // list store of the saved filters (upper layer)
  std::set<std::string> memo_set;
  std::vector<std::unique_ptr<Template>> templates;
  std::vector<_GtkWidget *> report_windows;  // not owned
  std::vector<std::unique_ptr<Transaction>> deleted_txns;

  std::string title;
  uint16_t auto_smode = 0;
  uint16_t auto_weekday = 1;
  uint16_t auto_nbmonths = 1;
  uint16_t auto_nbdays = 0;
  double earnbyh = 0;
  uint32_t car_category = 0;
  uint32_t curr = 1;
  int32_t changes_count = 0;
  bool is_new = false;
  bool is_backup = false;
  std::string path;
  bool has_prevfile = false;
  uint64_t file_mtime = 0;  // nanoseconds, as read at load and after each save
  int64_t file_size = -1;   // bytes, read with file_mtime
  bool first_run = false;
  uint32_t today = 0;
  int32_t open_windows = 0;
  bool minor_display = false;
  GObject *application = nullptr;
  _GtkWidget *main_window = nullptr;  // not owned
  GObject *icon_css_provider = nullptr;
  GObject *icon_theme = nullptr;
  int32_t dark_override = 0;
  bool dark_active = false;
};

struct Preferences;

extern AppGlobals *GLOBALS;
extern Preferences *PREFS;

// ---------------------------------------------------------------- lookups
// Plain key lookups; nullptr when the key names no record.

inline Currency *currency_get(uint32_t key) { return jv_table_get(GLOBALS->currency_table, key); }
inline Group *group_get(uint32_t key) { return jv_table_get(GLOBALS->group_table, key); }
inline Account *account_get(uint32_t key) { return jv_table_get(GLOBALS->account_table, key); }
inline Payee *payee_get(uint32_t key) { return jv_table_get(GLOBALS->payee_table, key); }
inline Category *category_get(uint32_t key) { return jv_table_get(GLOBALS->category_table, key); }
inline Assignment *assign_get(uint32_t key) { return jv_table_get(GLOBALS->rule_table, key); }
inline Tag *tag_get(uint32_t key) { return jv_table_get(GLOBALS->tag_table, key); }
inline Filter *filter_saved_get(uint32_t key) { return jv_table_get(GLOBALS->filter_table, key); }


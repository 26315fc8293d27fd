// Reader of the data file and the upgrades of older documents.
#include <algorithm>
#include <climits>
#include <limits>
#include <set>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/assign.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/filter.h"
#include "core/group.h"
#include "core/payee.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/encoding.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "core/xml-utf8.h"

int32_t xml_atoi(const char *s) {
  if (!s) return 0;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  int64_t v = 0;
  while (*s >= '0' && *s <= '9') {
    if (v <= (int64_t)INT32_MAX + 1) v = v * 10 + (*s - '0');
    s++;
  }
  if (neg) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

namespace {

const char *find_bounded(const char *hay, size_t haylen, const char *needle) {
  size_t n = strlen(needle);
  if (haylen < n) return nullptr;
  for (size_t i = 0; i + n <= haylen; i++)
    if (memcmp(hay + i, needle, n) == 0) return hay + i;
  return nullptr;
}

// Copies at most cap-1 bytes from [p, end) into buf as a C text.
void bounded_copy(char *buf, size_t cap, const char *p, const char *end) {
  size_t n = 0;
  while (p + n < end && n + 1 < cap && p[n] != '\0') n++;
  memcpy(buf, p, n);
  buf[n] = '\0';
}

}  // namespace

bool xml_header_parse(const char *data, size_t len, double *version, int *dataversion) {
  static const char tag[] = "<jarvelle v=";
  const char *end = data + len;
  const char *hit = find_bounded(data, std::min<size_t>(len, 50), tag);
  if (!hit) return false;
  double v = 0;
  int d = 0;
  const char *vp = hit + 13;
  if (vp < end) {
    char buf[40];
    bounded_copy(buf, sizeof buf, vp, end);
    v = g_ascii_strtod(buf, nullptr);
  }
  if (v == 0 || std::isnan(v)) v = 0.1;  // absent or unreadable
  if (v == 5.0) v = 1.0;
  if (len > 13) {
    const char *dp = find_bounded(data + 13, std::min<size_t>(len - 13, 50), "d=");
    if (dp && dp + 3 < end) {
      char buf[24];
      bounded_copy(buf, sizeof buf, dp + 3, end);
      d = xml_atoi(buf);
    }
  }
  if (version) *version = v;
  if (dataversion) *dataversion = d;
  return true;
}

namespace {

// ---------------------------------------------------------------- text repair

// Makes the contents valid UTF-8: a file without any multi-byte UTF-8 is
// taken as a legacy charset; otherwise stray bytes become U+FFFD.
void contents_to_utf8(std::string &data, const char *name) {
  if (g_utf8_validate_len(data.data(), data.size(), nullptr)) return;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(data.data());
  size_t n = data.size();
  bool has_multibyte = false;
  bool has_nul = false;
  for (size_t i = 0; i < n;) {
    if (p[i] == 0) { has_nul = true; i++; continue; }
    size_t l = xml_utf8_seq_len(p + i, n - i);
    if (l > 1) { has_multibyte = true; break; }
    i += l ? l : 1;
  }
  if (!has_multibyte && !has_nul) {
    auto conv = encoding_convert_guess_len(data.data(), n);
    if (conv && g_utf8_validate_len(conv->data(), conv->size(), nullptr)) {
      data.swap(*conv);
      return;
    }
  }
  std::string out;
  out.reserve(n + 16);
  size_t repaired = 0;
  for (size_t i = 0; i < n;) {
    size_t l = xml_utf8_seq_len(p + i, n - i);
    if (l == 0) {
      out.append("\xEF\xBF\xBD");
      repaired++;
      i++;
    } else {
      out.append(reinterpret_cast<const char *>(p + i), l);
      i += l;
    }
  }
  g_warning("file %s: %zu invalid UTF-8 byte(s) replaced", name, repaired);
  data.swap(out);
}

// ---------------------------------------------------------------- field readers

template <class T>
T clamp_to(int32_t v) {
  if constexpr (std::is_unsigned_v<T> && sizeof(T) == 4) {
    return (T)(uint32_t)v;  // keys keep the C conversion
  } else {
    constexpr int64_t lo = std::numeric_limits<T>::min();
    constexpr int64_t hi = std::numeric_limits<T>::max();
    return (T)std::clamp<int64_t>(v, lo, hi);
  }
}

template <class T>
void get_int(T &field, const char *v) {
  field = clamp_to<T>(xml_atoi(v));
}

double get_amount(const char *v) {
  double d = g_ascii_strtod(v, nullptr);
  return std::isfinite(d) ? d : 0;
}

void get_text(std::string &field, const char *v, bool not_null = false) {
  if (not_null && strcmp(v, "(null)") == 0)
    field.clear();
  else
    field.assign(v);
}

// ---------------------------------------------------------------- load context

struct Ctx {
  double version = 0;
  int dataversion = 0;
  std::vector<std::unique_ptr<Template>> templates;  // document order
  std::vector<std::unique_ptr<Transaction>> pending;  // account not known yet
  Account *last_acc = nullptr;  // the account of the previous transaction
};

}  // namespace

namespace {

// ---------------------------------------------------------------- element readers

#define ATTRS_LOOP for (size_t i = 0; names[i]; i++)
#define IS(n) (strcmp(names[i], n) == 0)

void read_properties(Ctx &, const char **names, const char **values) {
  AppGlobals *g = GLOBALS;
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("title")) g->title = v;
    else if (IS("curr")) get_int(g->curr, v);
    else if (IS("car_category")) get_int(g->car_category, v);
    else if (IS("auto_smode")) get_int(g->auto_smode, v);
    else if (IS("auto_weekday")) get_int(g->auto_weekday, v);
    else if (IS("auto_nbmonths")) get_int(g->auto_nbmonths, v);
    else if (IS("auto_nbdays")) get_int(g->auto_nbdays, v);
    else if (IS("earnbyh")) g->earnbyh = get_amount(v);
  }
}

void read_cur(Ctx &, const char **names, const char **values) {
  auto c = std::make_unique<Currency>();
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(c->key, v);
    else if (IS("flags")) get_int(c->flags, v);
    else if (IS("name")) get_text(c->name, v);
    else if (IS("iso")) get_text(c->iso, v);
    else if (IS("symb")) get_text(c->symb, v);
    else if (IS("syprf")) get_int(c->syprf, v);
    else if (IS("dchar")) get_text(c->dchar, v);
    else if (IS("gchar")) get_text(c->gchar, v);
    else if (IS("frac")) get_int(c->frac, v);
    else if (IS("rate")) c->rate = get_amount(v);
    else if (IS("mdate")) get_int(c->mdate, v);
  }
  currency_insert(std::move(c));
}

void read_grp(Ctx &, const char **names, const char **values) {
  auto g = std::make_unique<Group>();
  ATTRS_LOOP {
    if (IS("key")) get_int(g->key, values[i]);
    else if (IS("name")) get_text(g->name, values[i]);
  }
  group_insert(std::move(g));
}

void read_account(Ctx &ctx, const char **names, const char **values) {
  ctx.last_acc = nullptr;
  auto a = account_new();
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(a->key, v);
    else if (IS("flags")) get_int(a->flags, v);
    else if (IS("pos")) get_int(a->pos, v);
    else if (IS("type")) get_int(a->type, v);
    else if (IS("curr")) get_int(a->curr, v);
    else if (IS("name")) get_text(a->name, v, true);
    else if (IS("number")) get_text(a->number, v, true);
    else if (IS("bankname")) get_text(a->bankname, v, true);
    else if (IS("initial")) a->initial = get_amount(v);
    else if (IS("minimum")) a->minimum = get_amount(v);
    else if (IS("maximum")) a->maximum = get_amount(v);
    else if (IS("cheque1")) get_int(a->cheque1, v);
    else if (IS("cheque2")) get_int(a->cheque2, v);
    else if (IS("website")) get_text(a->website, v, true);
    else if (IS("notes")) get_text(a->notes, v, true);
    else if (IS("tpl")) get_int(a->tpl, v);
    else if (IS("grp")) get_int(a->grp, v);
    else if (IS("ccday")) get_int(a->ccday, v);
    else if (IS("rdate")) get_int(a->rdate, v);
  }
  if (Account *prev = account_get(a->key)) {  // a repeated key keeps the transactions read
    for (auto &t : prev->txn_queue) a->txn_queue.push_back(std::move(t));
    prev->txn_queue.clear();
  }
  account_insert(std::move(a));
}

void read_pay(Ctx &, const char **names, const char **values) {
  auto p = std::make_unique<Payee>();
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(p->key, v);
    else if (IS("flags")) get_int(p->flags, v);
    else if (IS("name")) get_text(p->name, v);
    else if (IS("category")) get_int(p->category, v);
    else if (IS("paymode")) get_int(p->paymode, v);
    else if (IS("notes")) get_text(p->notes, v, true);
  }
  payee_insert(std::move(p));
}

// The month of a budget attribute "b0" ... "b12"; -1 for any other name.
int budget_month(const char *n) {
  if (n[0] != 'b' || n[1] < '0' || n[1] > '9') return -1;
  if (n[2] == '\0') return n[1] - '0';
  if (n[1] == '1' && n[2] >= '0' && n[2] <= '2' && n[3] == '\0') return 10 + (n[2] - '0');
  return -1;
}

void read_cat(Ctx &, const char **names, const char **values) {
  auto c = std::make_unique<Category>();
  bool budget = false;
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(c->key, v);
    else if (IS("parent")) get_int(c->parent, v);
    else if (IS("flags")) get_int(c->flags, v);
    else if (IS("name")) get_text(c->name, v);
    else if (int m = budget_month(names[i]); m >= 0) c->budget[(size_t)m] = get_amount(v);
  }
  for (double b : c->budget)
    if (b != 0) budget = true;
  if (budget) c->flags |= CAT_BUDGET;
  category_insert(std::move(c));
}

void read_tag(Ctx &, const char **names, const char **values) {
  auto t = std::make_unique<Tag>();
  ATTRS_LOOP {
    if (IS("key")) get_int(t->key, values[i]);
    else if (IS("name")) get_text(t->name, values[i]);
  }
  tag_insert(std::move(t));
}

void read_asg(Ctx &ctx, const char **names, const char **values) {
  auto r = std::make_unique<Assignment>();
  int exact = 0;
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(r->key, v);
    else if (IS("flags")) get_int(r->flags, v);
    else if (IS("pos")) get_int(r->pos, v);
    else if (IS("field")) get_int(r->field, v);
    else if (IS("name")) get_text(r->name, v, true);
    else if (IS("notes")) get_text(r->notes, v, true);
    else if (IS("payee")) get_int(r->payee, v);
    else if (IS("category")) get_int(r->category, v);
    else if (IS("paymode")) get_int(r->paymode, v);
    else if (IS("amount")) r->amount = get_amount(v);
    else if (IS("exact")) exact = xml_atoi(v);
    else if (IS("tags")) {
      if (*v && strcmp(v, "(null)") != 0) r->tags = tag_array_from_string(v);
    }
  }
  if (ctx.version <= 0.7) r->flags = (uint16_t)(ASGF_DOPAY | ASGF_DOCAT | (exact > 0 ? ASGF_EXACT : 0));
  assign_insert(std::move(r));
}

// Attribute names of templates and transactions.
enum TxnAttr {
  TA_NONE, TA_AMOUNT, TA_ACCOUNT, TA_DAMT, TA_DST_ACCOUNT, TA_PAYMODE, TA_GRPFLG, TA_ST, TA_FLAGS, TA_PAYEE,
  TA_CATEGORY, TA_WORDING, TA_INFO, TA_TAGS, TA_SCAT, TA_SAMT, TA_SMEM, TA_DATE, TA_KXFER, TA_KEY, TA_RECFLG,
  TA_NEXTDATE, TA_EVERY, TA_UNIT, TA_LIMIT, TA_WEEKEND, TA_GAP, TA_ORDN, TA_WKDY
};

TxnAttr txn_attr_id(const char *n) {
  auto is = [n](const char *s) { return strcmp(n, s) == 0; };
  switch (n[0]) {
    case 'a': return is("amount") ? TA_AMOUNT : is("account") ? TA_ACCOUNT : TA_NONE;
    case 'c': return is("category") ? TA_CATEGORY : TA_NONE;
    case 'd': return is("date") ? TA_DATE : is("damt") ? TA_DAMT : is("dst_account") ? TA_DST_ACCOUNT : TA_NONE;
    case 'e': return is("every") ? TA_EVERY : TA_NONE;
    case 'f': return is("flags") ? TA_FLAGS : TA_NONE;
    case 'g': return is("grpflg") ? TA_GRPFLG : is("gap") ? TA_GAP : TA_NONE;
    case 'i': return is("info") ? TA_INFO : TA_NONE;
    case 'k': return is("kxfer") ? TA_KXFER : is("key") ? TA_KEY : TA_NONE;
    case 'l': return is("limit") ? TA_LIMIT : TA_NONE;
    case 'n': return is("nextdate") ? TA_NEXTDATE : TA_NONE;
    case 'o': return is("ordn") ? TA_ORDN : TA_NONE;
    case 'p': return is("payee") ? TA_PAYEE : is("paymode") ? TA_PAYMODE : TA_NONE;
    case 'r': return is("recflg") ? TA_RECFLG : TA_NONE;
    case 's':
      return is("st") ? TA_ST : is("scat") ? TA_SCAT : is("samt") ? TA_SAMT : is("smem") ? TA_SMEM : TA_NONE;
    case 't': return is("tags") ? TA_TAGS : TA_NONE;
    case 'u': return is("unit") ? TA_UNIT : TA_NONE;
    case 'w':
      return is("wording") ? TA_WORDING : is("weekend") ? TA_WEEKEND : is("wkdy") ? TA_WKDY : TA_NONE;
    default: return TA_NONE;
  }
}

struct SplitAttrs {
  const char *scat = nullptr, *samt = nullptr, *smem = nullptr;
};

// Shared by templates and transactions; false for the names it does not know.
template <class T>
bool read_txn_field(Ctx &, T *t, TxnAttr id, const char *v, SplitAttrs &sa) {
  switch (id) {
    case TA_AMOUNT: t->amount = get_amount(v); break;
    case TA_ACCOUNT: get_int(t->account, v); break;
    case TA_DAMT: t->damt = get_amount(v); break;
    case TA_DST_ACCOUNT: get_int(t->dst_account, v); break;
    case TA_PAYMODE: get_int(t->paymode, v); break;
    case TA_GRPFLG: get_int(t->grpflg, v); break;
    case TA_ST: get_int(t->st, v); break;
    case TA_FLAGS: get_int(t->flags, v); break;
    case TA_PAYEE: get_int(t->payee, v); break;
    case TA_CATEGORY: get_int(t->category, v); break;
    case TA_WORDING: get_text(t->wording, v, true); break;
    case TA_INFO: get_text(t->info, v, true); break;
    case TA_TAGS:
      if (*v && strcmp(v, "(null)") != 0) t->tags = tag_array_from_string(v);
      break;
    case TA_SCAT: sa.scat = v; break;
    case TA_SAMT: sa.samt = v; break;
    case TA_SMEM: sa.smem = v; break;
    default: return false;
  }
  return true;
}

template <class T>
void attach_splits(T *t, const char *scat, const char *samt, const char *smem) {
  if (!scat && !samt && !smem) return;
  split_array_parse(&t->splits, scat, samt, smem);
  // a failed parse adds no line: the flag must not claim splits that are not there
  if (!t->splits.empty()) t->flags |= TXN_SPLIT;
}

void read_fav(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Template>();
  t->every = 0;
  SplitAttrs sa;
  for (size_t i = 0; names[i]; i++) {
    const char *v = values[i];
    TxnAttr id = txn_attr_id(names[i]);
    if (read_txn_field(ctx, t.get(), id, v, sa)) continue;
    switch (id) {
      case TA_KEY: get_int(t->key, v); break;
      case TA_RECFLG: get_int(t->recflg, v); break;
      case TA_NEXTDATE: get_int(t->nextdate, v); break;
      case TA_EVERY: get_int(t->every, v); break;
      case TA_UNIT: get_int(t->unit, v); break;
      case TA_LIMIT: get_int(t->limit, v); break;
      case TA_WEEKEND: get_int(t->weekend, v); break;
      case TA_GAP: get_int(t->gap, v); break;
      case TA_ORDN: get_int(t->ordn, v); break;
      case TA_WKDY: get_int(t->wkdy, v); break;
      default: break;
    }
  }
  if (t->every == 0) t->every = 1;  // a period of zero would never advance
  attach_splits(t.get(), sa.scat, sa.samt, sa.smem);
  ctx.templates.push_back(std::move(t));
}

void read_ope(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Transaction>();
  SplitAttrs sa;
  for (size_t i = 0; names[i]; i++) {
    const char *v = values[i];
    TxnAttr id = txn_attr_id(names[i]);
    if (read_txn_field(ctx, t.get(), id, v, sa)) continue;
    if (id == TA_DATE) get_int(t->date, v);
    else if (id == TA_KXFER) get_int(t->kxfer, v);
  }
  attach_splits(t.get(), sa.scat, sa.samt, sa.smem);
  Account *acc = ctx.last_acc && ctx.last_acc->key == t->account ? ctx.last_acc : account_get(t->account);
  if (acc) {
    ctx.last_acc = acc;
    txn_queue_append(std::move(t));
  } else {
    ctx.pending.push_back(std::move(t));
  }
}

void read_flt(Ctx &, const char **names, const char **values) {
  auto f = filter_new();
  ATTRS_LOOP {
    const char *v = values[i];
    if (IS("key")) get_int(f->key, v);
    else if (IS("name")) get_text(f->name, v);
    else if (IS("dat")) filter_group_import(f.get(), FLT_GRP_DATE, v);
    else if (IS("acc")) filter_group_import(f.get(), FLT_GRP_ACCOUNT, v);
    else if (IS("pay")) filter_group_import(f.get(), FLT_GRP_PAYEE, v);
    else if (IS("cat")) filter_group_import(f.get(), FLT_GRP_CATEGORY, v);
    else if (IS("tag")) filter_group_import(f.get(), FLT_GRP_TAG, v);
    else if (IS("txt")) filter_group_import(f.get(), FLT_GRP_TEXT, v);
    else if (IS("amt")) filter_group_import(f.get(), FLT_GRP_AMOUNT, v);
    else if (IS("mod")) filter_group_import(f.get(), FLT_GRP_PAYMODE, v);
    else if (IS("sta")) filter_group_import(f.get(), FLT_GRP_STATUS, v);
    else if (IS("typ")) filter_group_import(f.get(), FLT_GRP_TYPE, v);
  }
  if (f->option[FLT_GRP_DATE] == 0) {
    f->option[FLT_GRP_DATE] = FLT_INCLUDE;
    f->range = 2;
  }
  if (filter_saved_get(f->key)) {  // a repeated key replaces the earlier filter
    if (core_callouts().filter_model_remove) core_callouts().filter_model_remove(GLOBALS->filter_model, f->key);
    GLOBALS->filter_table.erase(f->key);
  }
  filter_saved_insert(std::move(f));
}

#undef IS
#undef ATTRS_LOOP

void xml_start_element(GMarkupParseContext *, const gchar *name, const gchar **names, const gchar **values,
                       gpointer user_data, GError **) {
  Ctx &c = *static_cast<Ctx *>(user_data);
  switch (name[0]) {
    case 'o': if (!strcmp(name, "ope")) read_ope(c, names, values); break;
    case 'p':
      if (!strcmp(name, "pay")) read_pay(c, names, values);
      else if (!strcmp(name, "properties")) read_properties(c, names, values);
      break;
    case 'c':
      if (!strcmp(name, "cat")) read_cat(c, names, values);
      else if (!strcmp(name, "cur")) read_cur(c, names, values);
      break;
    case 'a':
      if (!strcmp(name, "account")) read_account(c, names, values);
      else if (!strcmp(name, "asg")) read_asg(c, names, values);
      break;
    case 'f':
      if (!strcmp(name, "fav")) read_fav(c, names, values);
      else if (!strcmp(name, "flt")) read_flt(c, names, values);
      break;
    case 'g': if (!strcmp(name, "grp")) read_grp(c, names, values); break;
    case 't': if (!strcmp(name, "tag")) read_tag(c, names, values); break;
    default: break;
  }
}

// ---------------------------------------------------------------- upgrades

template <class F>
void each_txn(Ctx &c, F f) {
  for (auto &[k, a] : GLOBALS->account_table)
    for (auto &t : a->txn_queue) f(t.get());
  for (auto &t : c.pending) f(t.get());
}

// txn_consistency_check on every transaction; a repair may move one into
// another queue, so each queue is walked through a copy.
void txns_consistency_check() {
  std::vector<uint32_t> keys;
  keys.reserve(GLOBALS->account_table.size());
  for (auto &[k, a] : GLOBALS->account_table) keys.push_back(k);
  std::vector<Transaction *> txns;
  for (uint32_t k : keys) {
    Account *a = account_get(k);
    if (!a) continue;
    txns.clear();
    for (auto &t : a->txn_queue) txns.push_back(t.get());
    for (Transaction *t : txns) txn_consistency_check(t);
  }
}

void templates_consistency_check() {
  for (auto &t : GLOBALS->templates) template_consistency_check(t.get());
}

// v <= 0.2, and the first half of v <= 0.5
void xml_upgrade_v02() {
  txns_consistency_check();
  templates_consistency_check();
}

void xml_upgrade_v01(Ctx &c) {
  KeyedTable<Account> old;
  old.swap(GLOBALS->account_table);
  for (auto &[k, a] : old) {
    a->key += 1;
    a->pos += 1;
    uint32_t nk = a->key;
    GLOBALS->account_table[nk] = std::move(a);
  }
  each_txn(c, [](Transaction *t) {
    t->account += 1;
    t->dst_account += 1;
  });
  for (auto &t : GLOBALS->templates) {
    t->account += 1;
    t->dst_account += 1;
  }
}

uint32_t kxfer_max(Ctx &c) {
  uint32_t m = 0;
  each_txn(c, [&](Transaction *t) { m = std::max(m, t->kxfer); });
  return m;
}

void xml_upgrade_v05_xfer(Ctx &c) {
  // index of the old-kind transfers by (account, date)
  std::unordered_multimap<uint64_t, Transaction *> idx;
  each_txn(c, [&](Transaction *t) {
    if (t->paymode == PAYMODE_INTXFER && t->kxfer == 0) idx.emplace(((uint64_t)t->account << 32) | t->date, t);
  });
  uint32_t next = kxfer_max(c);
  std::vector<Transaction *> order;
  each_txn(c, [&](Transaction *t) { order.push_back(t); });
  for (Transaction *t : order) {
    if (t->paymode != PAYMODE_INTXFER || t->kxfer != 0) continue;
    auto range = idx.equal_range(((uint64_t)t->dst_account << 32) | t->date);
    Transaction *other = nullptr;
    for (auto it = range.first; it != range.second; ++it) {
      Transaction *o = it->second;
      if (o != t && o->kxfer == 0 && o->paymode == PAYMODE_INTXFER && o->dst_account == t->account &&
          std::fabs(o->amount) == std::fabs(t->amount)) {
        other = o;
        break;
      }
    }
    if (!other) continue;
    ++next;
    t->flags |= TXN_INTXFER;
    other->flags |= TXN_INTXFER;
    t->kxfer = other->kxfer = next;
    t->dst_account = other->account;
    other->dst_account = t->account;
    if (t->kcur == other->kcur) {
      other->amount = -t->amount;
    } else {
      other->damt = t->amount;
      other->flags |= TXN_ADVXFER;
    }
  }
  txns_consistency_check();
  for (auto &[k, r] : GLOBALS->rule_table) {
    if (!category_get(r->category)) r->category = 0;
    if (!payee_get(r->payee)) r->payee = 0;
  }
}

void xml_upgrade_v06() {
  for (auto &[k, a] : GLOBALS->account_table) {
    if (a->flags & 0x01)
      a->flags &= (uint16_t)~0x01;
    else
      a->flags |= ACC_NOBUDGET;
  }
}

template <class T>
void status_from_flags(T *t) {
  t->st = (t->flags & 0x01) ? TXN_STATUS_RECONCILED : (t->flags & 0x20) ? TXN_STATUS_VOID : TXN_STATUS_NONE;
  t->flags &= (uint16_t)~(0x01 | 0x20);
}

void xml_upgrade_d50599() {
  AppGlobals *g = GLOBALS;
  if (g->auto_smode == 0)
    g->auto_smode = 1;
  else if (g->auto_smode == 1)
    g->auto_smode = g->auto_nbdays != 0 ? 2 : 0;
  else
    g->auto_smode = 0;
}

void xml_upgrade_d50899(Ctx &c) {
  for (auto &t : GLOBALS->templates) {
    if (t->flags & (0x04 | 0x80)) {
      t->recflg = (uint16_t)(((t->flags & 0x04) ? 1 : 0) + ((t->flags & 0x80) ? 2 : 0));
      t->flags &= (uint16_t)~(0x04 | 0x80);
    }
    t->flags &= (uint16_t)~(0x200 | 0x400);
  }
  each_txn(c, [](Transaction *t) {
    t->flags &= (uint16_t)~(0x04 | 0x20 | 0x80);
    if (t->st == 3) {
      t->flags |= TXN_REMIND;
      t->st = TXN_STATUS_NONE;
    } else if (t->st == 4) {
      t->st = TXN_STATUS_VOID;
    }
  });
}

void xml_upgrade_d50900() {
  for (auto &t : GLOBALS->templates) {
    if ((t->recflg & TPL_LIMIT) && (t->limit > 365 || t->nextdate > 803532)) {
      t->recflg &= (uint16_t)~(TPL_SCHEDULED | TPL_LIMIT);
      t->limit = 0;
      t->nextdate = GLOBALS->today;
    }
  }
}

void xml_upgrade_d50903() {
  std::vector<Account *> v;
  for (auto &[k, a] : GLOBALS->account_table) v.push_back(a.get());
  std::stable_sort(v.begin(), v.end(), [](Account *a, Account *b) { return a->pos < b->pos; });
  uint32_t pos = 1;
  for (Account *a : v) a->pos = pos++;
}

void xml_upgrade_d51002() {
  std::set<uint32_t> used;
  for (auto &t : GLOBALS->templates) {
    while (used.count(t->key)) {
      t->key++;
      GLOBALS->changes_count++;
    }
    used.insert(t->key);
  }
  for (auto &[k, f] : GLOBALS->filter_table) {
    if (k != 0 && f->option[FLT_GRP_DATE] == 2) {
      f->option[FLT_GRP_DATE] = 1;
      GLOBALS->changes_count++;
    }
  }
}

void xml_upgrade_d51003(Ctx &c) {
  each_txn(c, [](Transaction *t) {
    if (t->splits.empty()) return;
    split_array_consistency_check(&t->splits);
    if (t->category != 0) {
      g_warning("txn consistency: fixed invalid cat %d for split txn", (int)t->category);
      t->category = 0;
      GLOBALS->changes_count++;
    }
  });
}

// A transaction whose account does not exist goes to "orphaned transactions".
void pending_place(Ctx &c) {
  Account *orphan = nullptr;
  for (auto &t : c.pending) {
    Account *acc = account_get(t->account);
    if (!acc) {
      if (!orphan) orphan = account_get_by_name("orphaned transactions");
      if (!orphan) {
        auto a = account_new();
        a->name = "orphaned transactions";
        orphan = account_append(a);
      }
      if (!orphan) {  // cannot happen with a free name; never drop the transaction
        auto a = account_new();
        a->key = jv_table_max_key(GLOBALS->account_table) + 1;
        a->name = "orphaned transactions";
        orphan = account_insert(std::move(a));
      }
      g_warning("txn consistency: fixed invalid acc %d", (int)t->account);
      g_warning("txn consistency: moving to orphan %d '%s' %.2f", (int)t->date, t->wording.c_str(), t->amount);
      t->account = orphan->key;
      GLOBALS->changes_count++;
      acc = orphan;
    }
    txn_queue_append(std::move(t));
  }
  c.pending.clear();
}

void upgrade_chain(Ctx &c) {
  const double v = c.version;
  const int d = c.dataversion;
  bool asks = false;
  AppGlobals *g = GLOBALS;
  if (v <= 0.1) xml_upgrade_v01(c);
  // account keys are final now: every later step sees the kept orphans
  pending_place(c);
  if (v <= 0.2) xml_upgrade_v02();
  if (v <= 0.3) template_list_sort(0);
  if (v <= 0.4) templates_consistency_check();
  if (v <= 0.5) {
    xml_upgrade_v02();
    xml_upgrade_v05_xfer(c);
  }
  if (v <= 0.6) {
    xml_upgrade_v06();
    wallet_consistency_check();
  }
  if (v <= 0.7) txns_consistency_check();
  if (v <= 0.8) asks = true;
  if (v <= 0.9) {
    each_txn(c, [](Transaction *t) { status_from_flags(t); });
    asks = true;
  }
  if (v <= 1.0) {
    for (auto &t : g->templates) status_from_flags(t.get());
    asks = true;
  }
  if (d <= 50005) asks = true;
  if (v <= 1.1) {
    if (core_callouts().base_currency_ask) core_callouts().base_currency_ask();
    for (auto &[k, a] : g->account_table) a->curr = g->curr;
    each_txn(c, [&](Transaction *t) { t->kcur = g->curr; });
    asks = true;
  }
  if (d <= 50106)
    for (auto &[k, a] : g->account_table)
      if (a->flags & ACC_CLOSED) a->flags |= ACC_NOSUMMARY | ACC_NOBUDGET | ACC_NOREPORT;
  if (v < 1.3) {
    uint32_t k = 1;
    for (auto &t : g->templates) t->key = k++;
    asks = true;
  }
  if (d <= 50203) asks = true;
  if (v < 1.4) {
    each_txn(c, [](Transaction *t) {
      if (t->paymode == PAYMODE_INTXFER) {
        t->flags |= TXN_INTXFER;
        t->paymode = PAYMODE_NONE;
      }
    });
    for (auto &t : g->templates)
      if (t->paymode == PAYMODE_INTXFER) {
        t->flags |= TXN_INTXFER;
        t->paymode = PAYMODE_NONE;
      }
    for (auto &[k, r] : g->rule_table) r->pos = r->key;
    asks = true;
  }
  if (d <= 50401) asks = true;
  if (d <= 50599) xml_upgrade_d50599();
  if (d <= 50603) asks = true;
  if (d <= 50899) xml_upgrade_d50899(c);
  if (d == 50900 || d == 50901) xml_upgrade_d50900();
  if (d <= 50903) xml_upgrade_d50903();
  if (d <= 51002) xml_upgrade_d51002();
  if (d <= 51003) xml_upgrade_d51003(c);
  if (asks) wallet_consistency_check();
}

int load_contents(const char *raw, size_t rawlen, const char *name) {
  double version = 0;
  int dataversion = 0;
  if (!xml_header_parse(raw, rawlen, &version, &dataversion)) return XML_LOAD_NOT_DATAFILE;
  if (version > XML_FILE_VERSION) return XML_LOAD_NEWER;

  // valid contents are parsed in place; others are converted into a copy
  std::string fixed;
  const char *text = raw;
  size_t textlen = rawlen;
  if (!g_utf8_validate_len(raw, rawlen, nullptr)) {
    fixed.assign(raw, rawlen);
    contents_to_utf8(fixed, name);
    text = fixed.data();
    textlen = fixed.size();
  }

  Ctx ctx;
  ctx.version = version;
  ctx.dataversion = dataversion;
  GMarkupParser parser = {xml_start_element, nullptr, nullptr, nullptr, nullptr};
  GMarkupParseContext *pc = g_markup_parse_context_new(&parser, (GMarkupParseFlags)0, &ctx, nullptr);
  GError *err = nullptr;
  bool damaged = false;
  if (!g_markup_parse_context_parse(pc, text, (gssize)textlen, &err) ||
      !g_markup_parse_context_end_parse(pc, &err)) {
    printf("failed: %s\n", err ? err->message : "?");
    g_warning("damaged data file %s: %s", name, err ? err->message : "?");
    g_clear_error(&err);
    damaged = true;
  }
  g_markup_parse_context_free(pc);
  std::string().swap(fixed);

  // the template list is in reverse document order, as if each were prepended
  auto &tl = GLOBALS->templates;
  std::reverse(ctx.templates.begin(), ctx.templates.end());
  tl.insert(tl.begin(), std::make_move_iterator(ctx.templates.begin()), std::make_move_iterator(ctx.templates.end()));
  ctx.templates.clear();

  upgrade_chain(ctx);
  if (damaged) {
    // a plain save must not overwrite the damaged original
    GLOBALS->is_backup = true;
    return XML_LOAD_DAMAGED;
  }
  return XML_LOAD_OK;
}

}  // namespace

int xml_buffer_load(const char *data, size_t len, const char *name) {
  g_return_val_if_fail(GLOBALS != nullptr, XML_LOAD_UNREADABLE);
  return load_contents(data ? data : "", data ? len : 0, name ? name : "(buffer)");
}

int xml_file_load(const char *path) {
  g_return_val_if_fail(path != nullptr, XML_LOAD_UNREADABLE);
  g_return_val_if_fail(GLOBALS != nullptr, XML_LOAD_UNREADABLE);
  gchar *contents = nullptr;
  gsize len = 0;
  GError *err = nullptr;
  if (!g_file_get_contents(path, &contents, &len, &err)) {
    g_warning("unable to load file %s: %s", path, err ? err->message : "?");
    g_clear_error(&err);
    return XML_LOAD_UNREADABLE;
  }
  int rc = load_contents(contents, len, path);
  g_free(contents);
  return rc;
}

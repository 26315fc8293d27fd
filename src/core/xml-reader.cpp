// Reader of the data file: the header test, the text repair and the element
// readers. The upgrade chain of older documents is in xml-upgrade.cpp.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/assign.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/encoding.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/payee.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/records.h"
#include "core/xml-file-internal.h"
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

using Ctx = XmlLoadCtx;

// A record of a key outside the range waits aside; true when it did.
template <class T>
bool key_aside(Ctx &ctx, XmlKeyKind kind, std::unique_ptr<T> &rec, std::vector<std::unique_ptr<T>> &aside) {
  if (ctx.key_ok(kind, rec->key)) return false;
  aside.push_back(std::move(rec));
  return true;
}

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

void read_cur(Ctx &ctx, const char **names, const char **values) {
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
  if (!key_aside(ctx, XK_CUR, c, ctx.aside_cur)) currency_insert(std::move(c));
}

void read_grp(Ctx &ctx, const char **names, const char **values) {
  auto g = std::make_unique<Group>();
  ATTRS_LOOP {
    if (IS("key")) get_int(g->key, values[i]);
    else if (IS("name")) get_text(g->name, values[i]);
  }
  if (!key_aside(ctx, XK_GRP, g, ctx.aside_grp)) group_insert(std::move(g));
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
  if (key_aside(ctx, XK_ACC, a, ctx.aside_acc)) return;
  if (Account *prev = account_get(a->key)) {  // a repeated key keeps the transactions read
    for (auto &t : prev->txn_queue) a->txn_queue.push_back(std::move(t));
    prev->txn_queue.clear();
  }
  account_insert(std::move(a));
}

void read_pay(Ctx &ctx, const char **names, const char **values) {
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
  if (!key_aside(ctx, XK_PAY, p, ctx.aside_pay)) payee_insert(std::move(p));
}

// The month of a budget attribute "b0" ... "b12"; -1 for any other name.
int budget_month(const char *n) {
  if (n[0] != 'b' || n[1] < '0' || n[1] > '9') return -1;
  if (n[2] == '\0') return n[1] - '0';
  if (n[1] == '1' && n[2] >= '0' && n[2] <= '2' && n[3] == '\0') return 10 + (n[2] - '0');
  return -1;
}

void read_cat(Ctx &ctx, const char **names, const char **values) {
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
  if (!key_aside(ctx, XK_CAT, c, ctx.aside_cat)) category_insert(std::move(c));
}

void read_tag(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Tag>();
  ATTRS_LOOP {
    if (IS("key")) get_int(t->key, values[i]);
    else if (IS("name")) get_text(t->name, values[i]);
  }
  if (!key_aside(ctx, XK_TAG, t, ctx.aside_tag)) tag_insert(std::move(t));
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
  if (!key_aside(ctx, XK_ASG, r, ctx.aside_asg)) assign_insert(std::move(r));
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
bool read_txn_field(TxnCommon *t, TxnAttr id, const char *v, SplitAttrs &sa) {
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

void attach_splits(TxnCommon *t, const char *scat, const char *samt, const char *smem) {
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
    if (read_txn_field(t.get(), id, v, sa)) continue;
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
    if (read_txn_field(t.get(), id, v, sa)) continue;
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

void read_flt(Ctx &ctx, const char **names, const char **values) {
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
  if (key_aside(ctx, XK_FLT, f, ctx.aside_flt)) return;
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

// ---------------------------------------------------------------- keys out of range

// Gives each record set aside a free key, in document order, and notes the
// key it had. place(record) stores it and gives the key it ended under.
template <class T, class Place>
void aside_place(Ctx &ctx, XmlKeyKind kind, std::vector<std::unique_ptr<T>> &aside, const KeyedTable<T> &table,
                 Place place) {
  for (auto &rec : aside) {
    const uint32_t read = rec->key;
    const uint32_t key = table.next_key(ctx.key_max(kind));
    if (key == 0) continue;  // every key taken
    rec->key = key;
    ctx.moved[kind][read] = place(std::move(rec));
  }
  aside.clear();
}

uint32_t follow(const Ctx &ctx, XmlKeyKind kind, uint32_t key, bool zero_too = false) {
  if (key == 0 && !zero_too) return 0;  // none stays none
  const auto &m = ctx.moved[kind];
  auto it = m.find(key);
  return it == m.end() ? key : it->second;
}

void common_follow(const Ctx &ctx, TxnCommon *t) {
  t->dst_account = follow(ctx, XK_ACC, t->dst_account);
  t->payee = follow(ctx, XK_PAY, t->payee);
  t->category = follow(ctx, XK_CAT, t->category);
  for (Split &s : t->splits) s.kcat = follow(ctx, XK_CAT, s.kcat);
}

// The records whose keys were out of range get free keys; what refers to
// them in the same file follows them. A transaction's account key follows
// even from 0, since a transaction always belongs to an account.
void keys_out_of_range_fix(Ctx &ctx) {
  AppGlobals *g = GLOBALS;
  auto keep = [](auto put) { return [put](auto rec) { return put(std::move(rec))->key; }; };
  aside_place(ctx, XK_CUR, ctx.aside_cur, g->currency_table, keep(currency_insert));
  aside_place(ctx, XK_GRP, ctx.aside_grp, g->group_table, keep(group_insert));
  aside_place(ctx, XK_ACC, ctx.aside_acc, g->account_table, keep(account_insert));
  aside_place(ctx, XK_PAY, ctx.aside_pay, g->payee_table, keep(payee_insert));
  aside_place(ctx, XK_CAT, ctx.aside_cat, g->category_table, keep(category_insert));
  aside_place(ctx, XK_TAG, ctx.aside_tag, g->tag_table, [](std::unique_ptr<Tag> rec) {
    // a tag of that name may have been made from a tag text meanwhile
    if (Tag *same = tag_get_by_name(rec->name.c_str())) return same->key;
    return tag_insert(std::move(rec))->key;
  });
  aside_place(ctx, XK_ASG, ctx.aside_asg, g->rule_table, [](std::unique_ptr<Assignment> rec) {
    uint32_t key = rec->key;
    assign_insert(std::move(rec));
    return key;
  });
  aside_place(ctx, XK_FLT, ctx.aside_flt, g->filter_table, [](std::unique_ptr<Filter> rec) {
    uint32_t key = rec->key;
    filter_saved_insert(std::move(rec));
    return key;
  });
  std::set<uint32_t> tpl_keys;
  for (auto &t : ctx.templates)
    if (ctx.key_ok(XK_TPL, t->key)) tpl_keys.insert(t->key);
  for (auto &t : ctx.templates) {
    if (ctx.key_ok(XK_TPL, t->key)) continue;
    uint32_t key = tpl_keys.empty() ? 1 : *tpl_keys.rbegin() + 1;
    if (key > JV_KEY_MAX)
      for (key = 1; tpl_keys.count(key); ++key) {
      }
    ctx.moved[XK_TPL][t->key] = key;
    t->key = key;
    tpl_keys.insert(key);
  }

  bool any = false;
  for (const auto &m : ctx.moved) any = any || !m.empty();
  if (!any) return;
  g->curr = follow(ctx, XK_CUR, g->curr);
  g->car_category = follow(ctx, XK_CAT, g->car_category);
  for (auto &[k, a] : g->account_table) {
    a->curr = follow(ctx, XK_CUR, a->curr);
    a->grp = follow(ctx, XK_GRP, a->grp);
    a->tpl = follow(ctx, XK_TPL, a->tpl);
  }
  for (auto &[k, p] : g->payee_table) p->category = follow(ctx, XK_CAT, p->category);
  std::vector<uint32_t> reparented;
  for (auto &[k, c] : g->category_table)
    if (k != 0 && follow(ctx, XK_CAT, c->parent) != c->parent) reparented.push_back(k);
  for (uint32_t k : reparented) {  // inserted again: name index and full name follow the parent
    auto rec = std::move(g->category_table[k]);
    g->category_table.erase(k);
    rec->parent = follow(ctx, XK_CAT, rec->parent);
    category_insert(std::move(rec));
  }
  for (auto &[k, r] : g->rule_table) {
    r->payee = follow(ctx, XK_PAY, r->payee);
    r->category = follow(ctx, XK_CAT, r->category);
  }
  for (auto &t : ctx.templates) {
    t->account = follow(ctx, XK_ACC, t->account);
    common_follow(ctx, t.get());
  }
  xml_each_txn(ctx, [&](Transaction *t) {
    t->account = follow(ctx, XK_ACC, t->account, true);
    common_follow(ctx, t);
  });
}

}  // namespace

namespace {

int load_contents(const char *raw, size_t rawlen, const char *name) {
  // a byte-order mark, as some editors write, is no part of the document
  static const char kBom[] = "\xEF\xBB\xBF";
  if (rawlen >= 3 && memcmp(raw, kBom, 3) == 0) {
    raw += 3;
    rawlen -= 3;
  }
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
  bool damaged = false;
  {
    g_autoptr(GMarkupParseContext) pc = g_markup_parse_context_new(&parser, (GMarkupParseFlags)0, &ctx, nullptr);
    g_autoptr(GError) err = nullptr;
    if (!g_markup_parse_context_parse(pc, text, (gssize)textlen, &err) ||
        !g_markup_parse_context_end_parse(pc, &err)) {
      printf("failed: %s\n", err ? err->message : "?");
      g_warning("damaged data file %s: %s", name, err ? err->message : "?");
      damaged = true;
    }
  }
  std::string().swap(fixed);
  keys_out_of_range_fix(ctx);

  // the template list is in reverse document order, as if each were prepended
  auto &tl = GLOBALS->templates;
  std::reverse(ctx.templates.begin(), ctx.templates.end());
  tl.insert(tl.begin(), std::make_move_iterator(ctx.templates.begin()), std::make_move_iterator(ctx.templates.end()));
  ctx.templates.clear();

  xml_upgrade_chain(ctx);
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
  g_autofree gchar *contents = nullptr;
  gsize len = 0;
  g_autoptr(GError) err = nullptr;
  if (!g_file_get_contents(path, &contents, &len, &err)) {
    g_warning("unable to load file %s: %s", path, err ? err->message : "?");
    return XML_LOAD_UNREADABLE;
  }
  return load_contents(contents, len, path);
}

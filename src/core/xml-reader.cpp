// Reader of the data file: the header test, the text repair and the element
// readers. The upgrade chain of older documents is in xml-upgrade.cpp.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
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
#include "core/xml-fields.h"
#include "core/xml-file-internal.h"
#include "core/xml-file.h"
#include "core/xml-utf8.h"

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

// The message of the last load that stopped early.
std::string s_load_error;

// ---------------------------------------------------------------- text repair

// Makes the contents valid UTF-8: a file without any multi-byte UTF-8 is
// taken as a legacy charset; otherwise stray bytes become U+FFFD.
void contents_to_utf8(std::string &data, const char *name) {
  if (xml_utf8_valid(data.data(), data.size())) return;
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
    if (conv && xml_utf8_valid(conv->data(), conv->size())) {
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

using Ctx = XmlLoadCtx;

// A record of a key outside the range waits aside; true when it did.
template <class T>
bool key_aside(Ctx &ctx, XmlKeyKind kind, std::unique_ptr<T> &rec, std::vector<std::unique_ptr<T>> &aside) {
  if (ctx.key_ok(kind, rec->key)) return false;
  aside.push_back(std::move(rec));
  return true;
}

// ---------------------------------------------------------------- element readers

void read_properties(Ctx &, const char **names, const char **values) {
  xml_attrs_read(XML_PROPERTIES, *GLOBALS, names, values);
}

void read_cur(Ctx &ctx, const char **names, const char **values) {
  auto c = std::make_unique<Currency>();
  xml_attrs_read(XML_CUR, *c, names, values);
  if (!key_aside(ctx, XK_CUR, c, ctx.aside_cur)) currency_insert(std::move(c));
}

void read_grp(Ctx &ctx, const char **names, const char **values) {
  auto g = std::make_unique<Group>();
  xml_attrs_read(XML_GRP, *g, names, values);
  if (!key_aside(ctx, XK_GRP, g, ctx.aside_grp)) group_insert(std::move(g));
}

void read_account(Ctx &ctx, const char **names, const char **values) {
  ctx.last_acc = nullptr;
  auto a = account_new();
  xml_attrs_read(XML_ACCOUNT, *a, names, values);
  if (key_aside(ctx, XK_ACC, a, ctx.aside_acc)) return;
  if (Account *prev = account_get(a->key)) {  // a repeated key keeps the transactions read
    for (auto &t : prev->txn_queue) a->txn_queue.push_back(std::move(t));
    prev->txn_queue.clear();
  }
  account_insert(std::move(a));
}

void read_pay(Ctx &ctx, const char **names, const char **values) {
  auto p = std::make_unique<Payee>();
  xml_attrs_read(XML_PAY, *p, names, values);
  if (!key_aside(ctx, XK_PAY, p, ctx.aside_pay)) payee_insert(std::move(p));
}

void read_cat(Ctx &ctx, const char **names, const char **values) {
  auto c = std::make_unique<Category>();
  xml_attrs_read(XML_CAT, *c, names, values);
  bool budget = false;
  for (double b : c->budget)
    if (b != 0) budget = true;
  if (budget) c->flags |= CAT_BUDGET;
  if (!key_aside(ctx, XK_CAT, c, ctx.aside_cat)) category_insert(std::move(c));
}

void read_tag(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Tag>();
  xml_attrs_read(XML_TAG, *t, names, values);
  if (!key_aside(ctx, XK_TAG, t, ctx.aside_tag)) tag_insert(std::move(t));
}

void read_asg(Ctx &ctx, const char **names, const char **values) {
  auto r = std::make_unique<Assignment>();
  int exact = 0;
  for (size_t i = 0; names[i]; i++)
    if (!xml_attr_read(XML_ASG, *r, names[i], values[i]) && strcmp(names[i], "exact") == 0) exact = xml_atoi(values[i]);
  if (ctx.version <= 0.7) r->flags = (uint16_t)(ASGF_DOPAY | ASGF_DOCAT | (exact > 0 ? ASGF_EXACT : 0));
  if (!key_aside(ctx, XK_ASG, r, ctx.aside_asg)) assign_insert(std::move(r));
}

// The split attributes of a template or transaction, parsed together once
// the element is read.
struct SplitAttrs {
  const char *scat = nullptr, *samt = nullptr, *smem = nullptr;

  // True when the name is one of them.
  bool take(const char *n, const char *v) {
    if (n[0] != 's') return false;
    if (strcmp(n, "scat") == 0) scat = v;
    else if (strcmp(n, "samt") == 0) samt = v;
    else if (strcmp(n, "smem") == 0) smem = v;
    else return false;
    return true;
  }

  void attach(TxnCommon *t) const {
    if (!scat && !samt && !smem) return;
    split_array_parse(&t->splits, scat, samt, smem);
    // a failed parse adds no line: the flag must not claim splits that are not there
    if (!t->splits.empty()) t->flags |= TXN_SPLIT;
  }
};

// The attributes of a template or transaction: its own head and tail
// tables, the shared fields and the splits.
template <class T, size_t H, size_t L>
void read_txn_attrs(T &t, const XmlAttr<T> (&head)[H], const XmlAttr<T> (&tail)[L], const char **names,
                    const char **values) {
  SplitAttrs sa;
  for (size_t i = 0; names[i]; i++) {
    const char *n = names[i], *v = values[i];
    if (xml_attr_read(XML_TXN_COMMON, t, n, v) || xml_attr_read(head, t, n, v) || xml_attr_read(tail, t, n, v))
      continue;
    sa.take(n, v);
  }
  sa.attach(&t);
}

void read_fav(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Template>();
  t->every = 0;
  read_txn_attrs(*t, XML_FAV_HEAD, XML_FAV_TAIL, names, values);
  if (t->every == 0) t->every = 1;  // a period of zero would never advance
  ctx.templates.push_back(std::move(t));
}

void read_ope(Ctx &ctx, const char **names, const char **values) {
  auto t = std::make_unique<Transaction>();
  read_txn_attrs(*t, XML_OPE_HEAD, XML_OPE_TAIL, names, values);
  Account *acc = ctx.last_acc && ctx.last_acc->key == t->account ? ctx.last_acc : account_get(t->account);
  if (acc) {
    ctx.last_acc = acc;
    txn_queue_append(acc, std::move(t));
  } else {
    ctx.pending.push_back(std::move(t));
  }
}

void read_flt(Ctx &ctx, const char **names, const char **values) {
  auto f = filter_new();
  xml_attrs_read(XML_FLT, *f, names, values);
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
  if (!xml_utf8_valid(raw, rawlen)) {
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
      s_load_error = err ? err->message : "?";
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

const std::string &xml_load_error_get() { return s_load_error; }

int xml_buffer_load(const char *data, size_t len, const char *name) {
  g_return_val_if_fail(GLOBALS != nullptr, XML_LOAD_UNREADABLE);
  s_load_error.clear();
  return load_contents(data ? data : "", data ? len : 0, name ? name : "(buffer)");
}

int xml_file_load(const char *path) {
  g_return_val_if_fail(path != nullptr, XML_LOAD_UNREADABLE);
  g_return_val_if_fail(GLOBALS != nullptr, XML_LOAD_UNREADABLE);
  g_autofree gchar *contents = nullptr;
  gsize len = 0;
  g_autoptr(GError) err = nullptr;
  s_load_error.clear();
  if (!g_file_get_contents(path, &contents, &len, &err)) {
    g_warning("unable to load file %s: %s", path, err ? err->message : "?");
    s_load_error = err ? err->message : "?";
    return XML_LOAD_UNREADABLE;
  }
  return load_contents(contents, len, path);
}

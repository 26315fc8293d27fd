// Whether a transaction passes a filter, the filter summary, and the quick
// searches of the ledgers and the template manager.
#include <algorithm>
#include <cstring>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/category.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/tag.h"
#include "core/jv-utils.h"

namespace {

// Decides whether a transaction passes a filter, describes the filter as text, and answers the
// quick searches. A filter check runs the active criteria one after another, each including or
// excluding, until one fails; display switches and the imported or pending marks can then still
// let the transaction through. A quick search is prepared once from its tokens and then asked
// about many transactions, remembering its answers per category and payee key. Both sides share a
// byte-wise comparison for ASCII text and fall back to case folding for other text.
bool is_ascii(const char *s) {
  for (; *s; s++)
    if ((unsigned char)*s >= 0x80) return false;
  return true;
}

std::string fold(const char *text) {
  return jv_string_casefold(text);
}

// ASCII letters in lower case, every other byte as it is.
struct LowerTable {
  // Filled at compile time and independent of the locale: 'A' (65) maps to 97, while bytes from
  // 0x80 up map to themselves.
  unsigned char of[256];
  constexpr LowerTable() : of() {
    for (int i = 0; i < 256; i++) of[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  }
};
constexpr LowerTable kLower;

// Whether the lower-case `needle` is within the first n bytes of `text`,
// the text's ASCII letters taken in either case.
bool ascii_find(const char *text, size_t n, const std::string &needle) {
  const size_t m = needle.size();
  if (m == 0) return true;
  // Must come before the loop, since n - m is unsigned and would wrap. With "Rent May" and "may",
  // n is 8 and m is 3, so the last start tried is 5, where the match is found.
  if (m > n) return false;
  const auto *t = reinterpret_cast<const unsigned char *>(text);
  const auto *w = reinterpret_cast<const unsigned char *>(needle.data());
  const unsigned char first = w[0];
  for (size_t i = 0, last = n - m; i <= last; i++) {
    if (kLower.of[t[i]] != first) continue;
    size_t j = 1;
    while (j < m && kLower.of[t[i + j]] == w[j]) j++;
    if (j == m) return true;
  }
  return false;
}

// `needle` is already case-folded. An ASCII text is compared byte by byte
// with its lower-case form, so the common case allocates nothing.
bool contains_folded(const char *text, const std::string &needle) {
  if (needle.empty()) return true;
  if (is_ascii(text)) return ascii_find(text, strlen(text), needle);
  return strstr(fold(text).c_str(), needle.c_str()) != nullptr;
}

void fold_refresh(const Filter *flt) {
  // The cached folded texts are kept together with the texts they came from, so an edited
  // memo_text or info_text is noticed at the next match without anyone resetting fold_valid.
  if (flt->fold_valid && flt->memo_fold_src == flt->memo_text && flt->info_fold_src == flt->info_text) return;
  flt->memo_fold_src = flt->memo_text;
  flt->info_fold_src = flt->info_text;
  flt->memo_fold = flt->memo_text.empty() ? std::string() : fold(flt->memo_text.c_str());
  flt->info_fold = flt->info_text.empty() ? std::string() : fold(flt->info_text.c_str());
  flt->fold_valid = true;
}

// `search` is the criterion as typed and `folded` its case-folded form. text_exact asks for a
// case-sensitive substring, not for equality of the whole field. An empty field never matches.
bool text_has(const Filter *flt, const std::string &text, const std::string &search, const std::string &folded) {
  if (text.empty()) return false;
  if (flt->text_exact) return strstr(text.c_str(), search.c_str()) != nullptr;
  return contains_folded(text.c_str(), folded);
}

// The info and memo criteria must both hold, and an empty one is not tested. The memo criterion is
// met by the transaction's own wording or by the memo of any one split line.
bool text_test(const Filter *flt, const Transaction *txn) {
  fold_refresh(flt);
  if (!flt->info_text.empty() && !text_has(flt, txn->info, flt->info_text, flt->info_fold)) return false;
  if (!flt->memo_text.empty()) {
    if (text_has(flt, txn->wording, flt->memo_text, flt->memo_fold)) return true;
    for (const Split &s : txn->splits)
      if (text_has(flt, s.memo, flt->memo_text, flt->memo_fold)) return true;
    return false;
  }
  return true;
}

bool is_split(const Transaction *txn) { return (txn->flags & TXN_SPLIT) != 0; }

char sign_of(uint16_t mode) { return mode == FLT_EXCLUDE ? '-' : '+'; }

}  // namespace

int filter_txn_tag_match(const Filter *flt, const TagArray &tags) {
  g_return_val_if_fail(flt != NULL, 0);
  // Key 0 in the selection stands for "no tag", so an untagged transaction matches only when 0 is
  // selected.
  if (tags.empty()) return flt->tag_sel.count(0) ? 1 : 0;
  size_t n = 0;
  for (uint32_t k : tags) {
    // Only the first TAG_MAX tags are looked at; a selected tag after them does not count.
    if (n++ >= TAG_MAX) break;
    if (flt->tag_sel.count(k)) return 1;
  }
  return 0;
}

int filter_acc_match(const Filter *flt, const Account *acc) {
  g_return_val_if_fail(flt != NULL, 1);
  uint16_t mode = flt->option[FLT_GRP_ACCOUNT];
  if (mode == FLT_OFF) return 1;
  // A null account counts as not selected: it fails an including criterion and passes an excluding
  // one.
  bool r = acc && flt->acc_sel.count(acc->key);
  if (mode == FLT_EXCLUDE) r = !r;
  return r ? 1 : 0;
}

int filter_txn_criteria_match(const Filter *flt, const Transaction *txn) {
  g_return_val_if_fail(flt != NULL, 0);
  g_return_val_if_fail(txn != nullptr, 0);
  const auto &opt = flt->option;
  bool ok = true;

  // Runs one criterion. Once `ok` is false the remaining tests are not called, and a criterion
  // that is off leaves the result alone. Exclusion inverts the test's answer, so the tests
  // themselves are written for inclusion only.
  auto crit = [&](int index, auto &&test) {
    if (!ok || opt[(size_t)index] == FLT_OFF) return;
    bool r = test();
    if (opt[(size_t)index] == FLT_EXCLUDE) r = !r;
    ok = r;
  };

  crit(FLT_GRP_DATE, [&] {
    // Added in 64 bits so that a large maxdate cannot wrap round. A negative nbdaysfuture counts
    // as 0, and the resulting end date is itself included.
    uint64_t max = (uint64_t)flt->maxdate + (uint64_t)std::max(0, flt->nbdaysfuture);
    return txn->date >= flt->mindate && (uint64_t)txn->date <= max;
  });
  crit(FLT_GRP_ACCOUNT, [&] { return flt->acc_sel.count(txn->account) != 0; });
  crit(FLT_GRP_PAYEE, [&] { return flt->pay_sel.count(txn->payee) != 0; });
  if (ok && opt[FLT_GRP_CATEGORY] != FLT_OFF) {
    if (is_split(txn)) {
      // Each split line decides by itself; the inversion applies per line.
      bool any = false;
      for (const Split &s : txn->splits) {
        bool r = flt->cat_sel.count(s.kcat) != 0;
        if (opt[FLT_GRP_CATEGORY] == FLT_EXCLUDE) r = !r;
        if (r) {
          any = true;
          break;
        }
      }
      ok = any;
    } else {
      crit(FLT_GRP_CATEGORY, [&] { return flt->cat_sel.count(txn->category) != 0; });
    }
  }
  crit(FLT_GRP_TAG, [&] { return filter_txn_tag_match(flt, txn->tags) == 1; });
  crit(FLT_GRP_TYPE, [&] {
    bool income = (txn->flags & TXN_INCOME) != 0;
    // Internal transfers answer to their own pair of switches, so typ_exp and typ_inc have no
    // effect on them.
    if (txn->flags & TXN_INTXFER) return (flt->typ_xexp == 1 && !income) || (flt->typ_xinc == 1 && income);
    return (flt->typ_exp == 1 && !income) || (flt->typ_inc == 1 && income);
  });
  // A void transaction meets none of the three tests, so it fails an including status criterion
  // and passes an excluding one.
  crit(FLT_GRP_STATUS, [&] {
    return (flt->sta_non == 1 && txn->st == TXN_STATUS_NONE) || (flt->sta_clr == 1 && txn->st == TXN_STATUS_CLEARED) ||
           (flt->sta_rec == 1 && txn->st == TXN_STATUS_RECONCILED);
  });
  // Internal transfers skip the payment mode criterion altogether, even when it excludes. For the
  // others, the range check protects the index into paymode_sel.
  if (!(txn->flags & TXN_INTXFER)) {
    crit(FLT_GRP_PAYMODE, [&] { return txn->paymode < NUM_PAYMODE_MAX && flt->paymode_sel[txn->paymode] == 1; });
  }
  // Amounts are compared with their sign and both bounds are included: -20 lies within -50 to -10,
  // but 20 does not.
  crit(FLT_GRP_AMOUNT, [&] { return flt->minamount <= txn->amount && txn->amount <= flt->maxamount; });
  crit(FLT_GRP_TEXT, [&] { return text_test(flt, txn); });
  return ok ? 1 : 0;
}

// The force switches can only add transactions that failed the criteria; they never remove one
// that passed.
int filter_txn_match(const Filter *flt, const Transaction *txn) {
  g_return_val_if_fail(flt != NULL, 0);
  g_return_val_if_fail(txn != nullptr, 0);
  bool ok = filter_txn_criteria_match(flt, txn) == 1;
  if (!ok) {
    ok = (flt->forceadd == 1 && (txn->dspflags & TXN_DSP_ADDED)) ||
         (flt->forcechg == 1 && (txn->dspflags & TXN_DSP_CHANGED)) ||
         (flt->forceremind == 1 && (txn->flags & TXN_REMIND)) || (flt->forcevoid == 1 && txn->st == TXN_STATUS_VOID);
  }
  // Imported and pending transactions pass whatever the criteria and the force switches say.
  if (txn->flags & (TXN_IMPORTED | TXN_PENDING)) ok = true;
  return ok ? 1 : 0;
}

std::string filter_summary_text_get(const Filter *flt) {
  g_return_val_if_fail(flt != NULL, std::string());
  GString *s = g_string_new(nullptr);
  const auto &opt = flt->option;

  // A non-zero option is taken as active here, while the matching compares with FLT_OFF; the two
  // agree only as long as FLT_OFF is 0.
  if (uint16_t m = opt[FLT_GRP_TYPE]) {
    g_string_append_printf(s, "%c%s: ", sign_of(m), _("Type"));
    if (flt->typ_exp == 1) g_string_append_printf(s, "%s ", _("n-exp"));
    if (flt->typ_inc == 1) g_string_append_printf(s, "%s ", _("n-inc"));
    if (flt->typ_xexp == 1) g_string_append_printf(s, "%s ", _("x-exp"));
    if (flt->typ_xinc == 1) g_string_append_printf(s, "%s ", _("x-inc"));
    g_string_append_c(s, '\n');
  }
  if (uint16_t m = opt[FLT_GRP_STATUS]) {
    g_string_append_printf(s, "%c%s: ", sign_of(m), _("Status"));
    if (flt->sta_non == 1) g_string_append_printf(s, "%s ", _("none"));
    if (flt->sta_clr == 1) g_string_append_printf(s, "%s ", _("cleared"));
    if (flt->sta_rec == 1) g_string_append_printf(s, "%s ", _("reconciled"));
    g_string_append_c(s, '\n');
  }
  struct CountLine {
    int index;
    const char *label;
    uint16_t count;
  };
  // N_() only marks the labels for translation; the lookup happens through _() when the line is
  // written.
  const CountLine counts[] = {
      {FLT_GRP_ACCOUNT, N_("Account"), flt->n_acc}, {FLT_GRP_PAYEE, N_("Payee"), flt->n_pay},
      {FLT_GRP_CATEGORY, N_("Category"), flt->n_cat}, {FLT_GRP_TAG, N_("Tag"), flt->n_tag},
      {FLT_GRP_PAYMODE, N_("Payment"), flt->n_paymode},
  };
  for (const CountLine &c : counts) {
    if (uint16_t m = opt[(size_t)c.index]) g_string_append_printf(s, "%c%s: %d\n", sign_of(m), _(c.label), c.count);
  }
  if (uint16_t m = opt[FLT_GRP_AMOUNT]) {
    g_string_append_printf(s, "%c%s: [%.2f | +%.2f]\n", sign_of(m), _("Amount"), flt->minamount, flt->maxamount);
  }
  if (uint16_t m = opt[FLT_GRP_TEXT])
    g_string_append_printf(s, "%c%s: '%s', '%s'\n", sign_of(m), _("Text"), flt->memo_text.c_str(),
                           flt->info_text.c_str());

  // Drops the newline that ends the last line. A filter without active criteria leaves the text
  // empty, and the length test keeps the subtraction from wrapping.
  if (s->len > 5) g_string_truncate(s, s->len - 1);
  return take_string(s);
}

namespace {

// Whether every token is found in the text: the text is measured once and,
// when it is not ASCII, folded once for all its tokens.
bool search_all_found(const FilterSearch &search, const char *text) {
  // Empty text never matches, not even a search without tokens; any other text matches such a
  // search.
  if (!text || !*text) return false;
  size_t n = 0;
  unsigned char high = 0;
  // One pass gives both the length and the OR of all bytes, which stays below 0x80 only when every
  // byte is ASCII.
  for (; text[n]; n++) high |= static_cast<unsigned char>(text[n]);
  const bool ascii = high < 0x80;
  std::string folded;
  auto text_folded = [&]() -> const char * {
    if (folded.empty()) folded = fold(text);
    return folded.c_str();
  };
  int valid = -1;  // of a non-ASCII text, once asked
  for (const FilterSearch::Token &t : search.tokens) {
    bool found;
    // A valid non-ASCII token can still be found in ASCII text, because folding may turn it into
    // ASCII: "straße" folds to "strasse" and matches "Strasse 5".
    if (ascii && (t.ascii || t.valid)) {
      // The case-folded form of an ASCII text is its lower-case form.
      found = ascii_find(text, n, t.lowered);
    } else if (t.ascii) {
      found = strstr(text_folded(), t.lowered.c_str()) != nullptr;
    } else {
      // The text is validated at most once, and only when a valid non-ASCII token needs to know.
      // If either side is invalid UTF-8, the token's original text is used for the comparison
      // instead of its folded form.
      if (valid < 0 && t.valid) valid = g_utf8_validate(text, static_cast<gssize>(n), nullptr) ? 1 : 0;
      // Both valid: both case-folded, as the folded token already is.
      found = t.valid && valid == 1 ? strstr(text_folded(), t.lowered.c_str()) != nullptr
                                    : jv_string_contains(text, t.text.c_str(), false);
    }
    if (!found) return false;
  }
  return true;
}

// The answer kept for a key in `cache`, found by `find` when first asked.
template <class Find>
bool remembered(std::vector<uint8_t> &cache, uint32_t key, Find find) {
  constexpr uint32_t kMaxKey = 1u << 20;
  // Keys from 1048576 up are answered afresh each time, which keeps one huge key from growing the
  // cache to its size.
  if (key >= kMaxKey) return find();
  // Grows at least to double, so rising keys do not resize each time: with 10 entries, key 12
  // gives 20, not 13.
  if (key >= cache.size()) cache.resize(std::max<size_t>(key + 1, cache.size() * 2), 0);
  // 0 means not asked yet, 1 found and 2 not found, so negative answers are remembered too.
  if (cache[key] == 0) cache[key] = find() ? 1 : 2;
  return cache[key] == 1;
}

}  // namespace

// Does the per-token work once, ahead of many matches. The result also carries the remembered
// category and payee answers, which nothing here clears, so prepare a new search after a category
// or payee is renamed.
FilterSearch filter_search_prepare(const std::vector<std::string> &tokens) {
  FilterSearch search;
  for (const std::string &text : tokens) {
    FilterSearch::Token t{text, is_ascii(text.c_str()), {}, false};
    if (t.ascii) {
      t.lowered = text;
      for (char &c : t.lowered) c = g_ascii_tolower(c);
    } else if (g_utf8_validate(text.c_str(), -1, nullptr)) {
      t.valid = true;
      t.lowered = take_string(g_utf8_casefold(text.c_str(), -1));
    }
    // A single token with any other character clears the flag for the whole search, since all
    // tokens must be found in the same text.
    if (text.find_first_not_of("-.0123456789") != std::string::npos) search.numeric = false;
    search.tokens.push_back(std::move(t));
  }
  return search;
}

int filter_tokens_all_found(const std::vector<std::string> &tokens, const char *text) {
  return search_all_found(filter_search_prepare(tokens), text) ? 1 : 0;
}

// The fields chosen by `mask` are alternatives, but all tokens must be found within one of them:
// "rent" in the memo and "bob" in the payee name do not add up to a match. Each split memo
// likewise counts as a text of its own.
int filter_search_txn_match(const FilterSearch &search, const Transaction *txn, uint32_t mask) {
  if (!txn) return 0;
  auto found = [&search](const char *text) { return search_all_found(search, text); };
  // A real category's full name; none and "no category" never match.
  auto category_found = [&](uint32_t key) {
    return remembered(search.category_found, key, [&] {
      const Category *cat = key ? category_get(key) : nullptr;
      return cat && found(cat->fullname.c_str());
    });
  };
  if (mask & FLT_QSEARCH_MEMO) {
    if (found(txn->wording.c_str())) return 1;
    if (is_split(txn))
      for (const Split &s : txn->splits)
        if (found(s.memo.c_str())) return 1;
  }
  if ((mask & FLT_QSEARCH_INFO) && found(txn->info.c_str())) return 1;
  if (mask & FLT_QSEARCH_PAYEE) {
    if (remembered(search.payee_found, txn->payee, [&] {
          const Payee *pay = payee_get(txn->payee);
          return pay && found(pay->name.c_str());
        }))
      return 1;
  }
  if (mask & FLT_QSEARCH_CATEGORY) {
    // A split is searched by the categories of its lines; the category of the transaction itself
    // is not consulted.
    if (is_split(txn)) {
      for (const Split &s : txn->splits)
        if (category_found(s.kcat)) return 1;
    } else if (category_found(txn->category)) {
      return 1;
    }
  }
  if ((mask & FLT_QSEARCH_TAGS) && !txn->tags.empty() && found(tag_array_to_string(txn->tags).c_str())) return 1;
  // A formatted amount holds only digits, '-' and '.' (or the text of a
  // missing currency): other tokens cannot be found in it.
  if ((mask & FLT_QSEARCH_AMOUNT) && (search.numeric || !currency_get(txn->kcur))) {
    char buf[JV_AMOUNT_BUFSIZE];
    jv_amount_format_raw(buf, sizeof buf, txn->amount, txn->kcur, false);
    if (found(buf)) return 1;
  }
  return 0;
}

// Prepares the tokens anew at each call, so no answer is remembered between transactions; a loop
// does better with filter_search_prepare() and filter_search_txn_match().
int filter_txn_search_match(const std::vector<std::string> &tokens, const Transaction *txn, uint32_t mask) {
  return filter_search_txn_match(filter_search_prepare(tokens), txn, mask);
}

// Unlike the transaction search, this takes the whole of `text` as one substring, blanks included,
// and does not split it into tokens.
int filter_tpl_search_match(const char *text, const Template *tpl) {
  if (!text || !tpl) return 0;
  auto has = [text](const std::string &s) { return !s.empty() && jv_string_contains(s.c_str(), text, false); };
  if (has(tpl->wording)) return 1;
  if (tpl->flags & TXN_SPLIT)
    for (const Split &s : tpl->splits)
      if (has(s.memo)) return 1;
  if (has(tpl->info)) return 1;
  if (Payee *pay = payee_get(tpl->payee))
    if (has(pay->name)) return 1;
  char buf[JV_AMOUNT_BUFSIZE];
  // Compared as formatted by jv_amount_format() with GLOBALS->curr, whereas the transaction search
  // uses the raw format and the transaction's own currency.
  jv_amount_format(buf, sizeof buf, tpl->amount, GLOBALS->curr, false);
  return jv_string_contains(buf, text, false) ? 1 : 0;
}

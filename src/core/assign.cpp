// Automatic assignment rules.
#include "core/assign.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/xfer.h"

namespace {

std::string fold(const char *text) {
  if (!text) return {};
  return jv_string_casefold(text);
}

// Without `exact` the pattern is compiled caseless. A bad pattern gives null and sets *broken;
// success leaves *broken alone, so the caller must start it at false. The caller owns the result.
GRegex *regex_compile(const char *pattern, bool exact, bool *broken) {
  g_autoptr(GError) err = nullptr;
  int flags = G_REGEX_OPTIMIZE | (exact ? 0 : G_REGEX_CASELESS);
  GRegex *re = g_regex_new(pattern, (GRegexCompileFlags)flags, (GRegexMatchFlags)0, &err);
  if (!re) *broken = true;
  return re;
}

// `text` must be valid UTF-8.
bool regex_search_valid(const GRegex *re, const char *text) {
  // An empty match does not count. Otherwise the pattern "a*" would match every text; with this
  // flag it needs at least one "a".
  return re && text && g_regex_match(re, text, G_REGEX_MATCH_NOTEMPTY, nullptr);
}

// GRegex works on UTF-8 here, so a text that is not valid is turned down before the match call.
bool regex_search(const GRegex *re, const char *text) {
  return text && g_utf8_validate(text, -1, nullptr) && regex_search_valid(re, text);
}

// Logged once per pattern, however often it is tried.
void warn_pattern(const char *pattern) {
  static std::set<std::string> warned;
  if (warned.insert(pattern).second)
    g_warning("assignment rule: invalid regular expression '%s', it matches nothing", pattern);
}

bool amount_ok(const Assignment *rule, double amount) {
  return !(rule->flags & ASGF_AMOUNT) || jv_amount_compare(amount, rule->amount) == 0;
}

// The key breaks ties, so rules sharing a position still get one fixed order.
bool rule_less_by_pos(const Assignment *a, const Assignment *b) {
  return a->pos != b->pos ? a->pos < b->pos : a->key < b->key;
}

}  // namespace

// ---------------------------------------------------------------- table

std::unique_ptr<Assignment> assign_new() { return std::make_unique<Assignment>(); }

void assign_free(std::unique_ptr<Assignment> rule) { rule.reset(); }

void assign_table_new() { GLOBALS->rule_table.clear(); }
void assign_table_destroy() { GLOBALS->rule_table.clear(); }

uint32_t assign_count() { return GLOBALS->rule_table.count(); }

Assignment *assign_get_by_name(const char *name) {
  if (!name) return nullptr;
  for (const auto &[k, r] : GLOBALS->rule_table)
    if (r && g_ascii_strcasecmp(r->name.c_str(), name) == 0) return r.get();
  return nullptr;
}

uint32_t assign_get_max_key() { return jv_table_max_key(GLOBALS->rule_table); }

int assign_append(std::unique_ptr<Assignment> &rule) {
  g_return_val_if_fail(rule != nullptr, 0);
  if (rule->name.empty() || assign_get_by_name(rule->name.c_str())) return 0;
  rule->pos = assign_count() + 1;
  return GLOBALS->rule_table.add(rule) ? 1 : 0;
}

void assign_insert(std::unique_ptr<Assignment> rule) {
  g_return_if_fail(rule != nullptr);
  assign_name_fix_empty(rule.get());
  GLOBALS->rule_table.put(std::move(rule));
}

void assign_remove(uint32_t key) { GLOBALS->rule_table.remove(key); }

// A second copy of the same rule is refused while the first still bears its name: "Rent" gives
// "Rent (copy)", and that name is then taken.
Assignment *assign_duplicate(const Assignment *rule) {
  g_return_val_if_fail(rule != nullptr, nullptr);
  std::string copy_name = take_string(g_strdup_printf("%s %s", rule->name.c_str(), _("(copy)")));
  if (assign_get_by_name(copy_name.c_str())) return nullptr;
  auto dup = std::make_unique<Assignment>(*rule);
  dup->name = copy_name;
  dup->pos = assign_count() + 1;
  return GLOBALS->rule_table.add(dup);
}

void assign_init_from_txn(Assignment *rule, const Transaction *txn) {
  g_return_if_fail(rule != nullptr && txn != nullptr);
  rule->name = txn->wording;
  if (rule->name.empty()) assign_name_fix_empty(rule);
  rule->flags |= ASGF_DOPAY | ASGF_DOCAT | ASGF_DOMOD | ASGF_PREFILLED;
  rule->category = txn->category;
  if (!(txn->flags & TXN_INTXFER)) {
    rule->payee = txn->payee;
    rule->paymode = txn->paymode;
  }
}

// Closes gaps and settles ties: positions 2, 5, 5 become 1, 2, 3, the lower key going first among
// the two fives.
void assign_pos_renumber() {
  std::vector<Assignment *> list = assign_list_sorted_get(ASG_SORT_BY_POS);
  uint32_t pos = 1;
  for (Assignment *r : list) r->pos = pos++;
}

// The pointers still belong to the table, so removing a rule or clearing the table leaves them
// dangling.
std::vector<Assignment *> assign_list_sorted_get(int order) {
  std::vector<Assignment *> list;
  list.reserve(GLOBALS->rule_table.size());
  for (const auto &[k, r] : GLOBALS->rule_table)
    if (r) list.push_back(r.get());
  if (order == ASG_SORT_BY_POS) std::stable_sort(list.begin(), list.end(), rule_less_by_pos);
  return list;
}

std::string assign_get_payee_name(const Assignment *rule) {
  if (!rule || !(rule->flags & (ASGF_DOPAY | ASGF_OVWPAY))) return {};
  Payee *pay = payee_get(rule->payee);
  return pay ? pay->name : std::string();
}

std::string assign_get_category_name(const Assignment *rule) {
  if (!rule || !(rule->flags & (ASGF_DOCAT | ASGF_OVWCAT))) return {};
  Category *cat = category_get(rule->category);
  if (!cat) return {};
  // The stored full name can be empty when the parent was unknown as it was built. The path is
  // then put together here if the parent exists by now, else the bare name is returned.
  if (!cat->fullname.empty()) return cat->fullname;
  if (cat->parent)
    if (Category *parent = category_get(cat->parent)) return parent->name + ":" + cat->name;
  return cat->name;
}

// Applying a rule sets the paymode without making the transaction a transfer, so a rule may not
// carry the internal transfer mode.
void assign_consistency_check(Assignment *rule) {
  if (rule && rule->paymode == PAYMODE_INTXFER) rule->paymode = PAYMODE_XFER;
}

int assign_name_fix_empty(Assignment *rule) {
  if (!rule || !rule->name.empty()) return 0;
  // A rule outside the table has key 0 and is numbered by the key the table would give next: with
  // 8 next, the untranslated text is "no name 8".
  uint32_t n = rule->key ? rule->key : GLOBALS->rule_table.next_key();
  rule->name = take_string(g_strdup_printf(_("no name %d"), (int)n));
  return 1;
}

// ---------------------------------------------------------------- matching

bool assign_text_match(const char *text, const char *search, bool exact) {
  if (!text || !search) return false;
  // `exact` means case-sensitive, not equal: "shop" is found in "Workshop 12" either way, "SHOP"
  // just without `exact`.
  if (exact) return strstr(text, search) != nullptr;
  return strstr(fold(text).c_str(), fold(search).c_str()) != nullptr;
}

bool assign_regex_match(const char *text, const char *pattern, bool exact) {
  if (!text || !pattern) return false;
  bool broken = false;
  g_autoptr(GRegex) re = regex_compile(pattern, exact, &broken);
  if (broken) {
    warn_pattern(pattern);
    return false;
  }
  return regex_search(re, text);
}

bool assign_rule_match(const Assignment *rule, const char *text, double amount) {
  if (!rule || !amount_ok(rule, amount)) return false;
  bool exact = rule->flags & ASGF_EXACT;
  if (rule->flags & ASGF_REGEX) return assign_regex_match(text, rule->name.c_str(), exact);
  return assign_text_match(text, rule->name.c_str(), exact);
}

std::vector<Assignment *> assign_list_match_txn(const std::vector<Assignment *> &rules, const Transaction *txn) {
  std::vector<Assignment *> out;
  if (!txn) return out;
  AssignMatcher m(rules);
  std::vector<size_t> idx;
  m.match_txn(txn, idx);
  for (size_t i : idx) out.push_back(rules[i]);
  return out;
}

std::vector<Assignment *> assign_list_match_split(const std::vector<Assignment *> &rules, const char *memo,
                                                  double amount) {
  std::vector<Assignment *> out;
  AssignMatcher m(rules);
  std::vector<size_t> idx;
  m.match_split(memo, amount, idx);
  for (size_t i : idx) out.push_back(rules[i]);
  return out;
}

// ---------------------------------------------------------------- prepared rules

AssignMatcher::AssignMatcher(const std::vector<Assignment *> &rules) {
  // The matcher keeps pointers to rules it does not own. Their names and flags must not change
  // while it is in use, as the compiled patterns and folded texts are made from the values they
  // have now. rules_ and prep_ share one index, so both need the same length.
  for (Assignment *r : rules)
    if (r) rules_.push_back(r);
  prep_.resize(rules_.size());
  for (size_t i = 0; i < rules_.size(); i++) {
    const Assignment *r = rules_[i];
    Prepared &p = prep_[i];
    bool exact = r->flags & ASGF_EXACT;
    if (r->flags & ASGF_REGEX) {
      p.regex.reset(regex_compile(r->name.c_str(), exact, &p.broken));
      if (p.broken) warn_pattern(r->name.c_str());
    } else if (!exact) {
      p.folded = fold(r->name.c_str());
    }
  }
}

bool AssignMatcher::matches(size_t i, const char *text, bool text_valid, const std::string &text_folded,
                            double amount) const {
  const Assignment *r = rules_[i];
  const Prepared &p = prep_[i];
  // `text_folded` is read just for rules that are neither exact nor a pattern, and `text_valid`
  // for patterns alone, so callers may leave the folded text empty for the others.
  if (!text || p.broken || !amount_ok(r, amount)) return false;
  if (r->flags & ASGF_REGEX) return text_valid && regex_search_valid(p.regex.get(), text);
  if (r->flags & ASGF_EXACT) return strstr(text, r->name.c_str()) != nullptr;
  return strstr(text_folded.c_str(), p.folded.c_str()) != nullptr;
}

void AssignMatcher::match_txn(const Transaction *txn, std::vector<size_t> &out) const {
  out.clear();
  if (!txn) return;
  const char *memo = txn->wording.c_str();
  Payee *pay = payee_get(txn->payee);
  // A transaction whose payee cannot be found is matched by its memo, even for payee rules.
  const char *payname = pay ? pay->name.c_str() : memo;
  std::string memo_f, pay_f;
  bool memo_done = false, pay_done = false;
  const bool memo_valid = g_utf8_validate(memo, -1, nullptr);
  // The same pointer means the same text, so one UTF-8 check does for both.
  const bool pay_valid = payname == memo ? memo_valid : g_utf8_validate(payname, -1, nullptr);
  for (size_t i = 0; i < rules_.size(); i++) {
    bool on_payee = rules_[i]->field == ASG_FIELD_PAYEE;
    const char *text = on_payee ? payname : memo;
    bool need_fold = !(rules_[i]->flags & (ASGF_EXACT | ASGF_REGEX));
    const std::string *folded = &memo_f;
    if (on_payee) {
      // Folding waits for the first rule that needs it and is then kept, so a list of exact and
      // regex rules does not pay for it.
      if (need_fold && !pay_done) {
        pay_f = fold(payname);
        pay_done = true;
      }
      folded = &pay_f;
    } else if (need_fold && !memo_done) {
      memo_f = fold(memo);
      memo_done = true;
    }
    bool valid = on_payee ? pay_valid : memo_valid;
    if (matches(i, text, valid, *folded, txn->amount)) out.push_back(i);
  }
}

void AssignMatcher::match_split(const char *memo, double amount, std::vector<size_t> &out) const {
  out.clear();
  if (!memo) return;
  std::string memo_f;
  bool done = false;
  const bool valid = g_utf8_validate(memo, -1, nullptr);
  for (size_t i = 0; i < rules_.size(); i++) {
    if (rules_[i]->field != ASG_FIELD_MEMO) continue;
    if (!done && !(rules_[i]->flags & (ASGF_EXACT | ASGF_REGEX))) {
      memo_f = fold(memo);
      done = true;
    }
    if (matches(i, memo, valid, memo_f, amount)) out.push_back(i);
  }
}

// ---------------------------------------------------------------- application

int assign_apply_to_txns(const std::vector<Transaction *> &txns, uint32_t kacc, bool skip_reconciled) {
  // Rules run in position order, and that order settles conflicts: a DO flag fills an empty field,
  // so the first matching rule wins, while an OVW flag writes regardless, so the last one wins.
  // With payee 0 and three matching rules that fill 5, fill 7 and overwrite with 9, the payee goes
  // 5, 5, 9.
  AssignMatcher matcher(assign_list_sorted_get(ASG_SORT_BY_POS));
  const std::vector<Assignment *> &rules = matcher.rules();
  if (rules.empty()) return 0;
  std::vector<size_t> idx;
  std::vector<uint32_t> old_cats;
  int count = 0;

  for (Transaction *txn : txns) {
    if (!txn) continue;
    if (skip_reconciled && txn->st == TXN_STATUS_RECONCILED) continue;
    if (kacc != 0 && txn->account != kacc) continue;
    // Both sides of a transfer are to agree on payee, category and tags, so what a rule sets on
    // this side is copied to the partner, when one is found.
    Transaction *other = (txn->flags & TXN_INTXFER) ? txn_xfer_partner_get(txn) : nullptr;
    bool changed = false;

    if (txn->flags & TXN_SPLIT) {
      // The old categories are kept for a comparison at the end: a rule that writes the category
      // already there makes no change, nor do two rules that cancel out.
      old_cats.clear();
      for (const Split &s : txn->splits) old_cats.push_back(s.kcat);
      for (Split &s : txn->splits) {
        matcher.match_split(s.memo.c_str(), s.amount, idx);
        for (size_t i : idx) {
          const Assignment *r = rules[i];
          if ((r->flags & ASGF_DOCAT) && (s.kcat == 0 || (r->flags & ASGF_OVWCAT))) s.kcat = r->category;
        }
      }
      for (size_t i = 0; i < txn->splits.size(); i++)
        if (txn->splits[i].kcat != old_cats[i]) changed = true;
    } else {
      // Matches are found once, before a field is written, so a payee set by one rule cannot bring
      // in further payee rules.
      matcher.match_txn(txn, idx);
      if (idx.empty()) continue;
      const uint32_t old_payee = txn->payee, old_cat = txn->category;
      const uint8_t old_mode = txn->paymode;
      const TagArray old_tags = txn->tags;
      const bool is_xfer = txn->flags & TXN_INTXFER;
      for (size_t i : idx) {
        const Assignment *r = rules[i];
        if ((txn->payee == 0 && (r->flags & ASGF_DOPAY)) || (r->flags & ASGF_OVWPAY)) {
          txn->payee = r->payee;
          if (other) other->payee = r->payee;
        }
        if ((txn->category == 0 && (r->flags & ASGF_DOCAT)) || (r->flags & ASGF_OVWCAT)) {
          txn->category = r->category;
          if (other) other->category = r->category;
        }
        if (!is_xfer && ((txn->paymode == 0 && (r->flags & ASGF_DOMOD)) || (r->flags & ASGF_OVWMOD)))
          txn->paymode = (uint8_t)r->paymode;
        if ((txn->tags.empty() && (r->flags & ASGF_DOTAG)) || (r->flags & ASGF_OVWTAG)) {
          txn->tags = r->tags;
          // Cut before the partner gets its copy, so both sides hold the same list of at most
          // TAG_MAX tags.
          if (txn->tags.size() > TAG_MAX) txn->tags.resize(TAG_MAX);
          if (other) other->tags = txn->tags;
        }
      }
      changed = txn->payee != old_payee || txn->category != old_cat || txn->paymode != old_mode || txn->tags != old_tags;
    }

    if (changed) {
      txn->dspflags |= TXN_DSP_CHANGED;
      count++;
      // The partner counts as a change of its own: one changed transfer adds 2.
      if (other) {
        other->dspflags |= TXN_DSP_CHANGED;
        count++;
      }
    }
  }
  return count;
}

/*
 * Keeps templates in one owning list, GLOBALS->templates, and creates, copies, orders and repairs
 * them. A record enters the list through template_prepend, which leaves its key alone, or
 * template_append, which gives it a new one; both return a borrowed pointer. Clearing and copying
 * the shared fields goes through the txn_common helpers, so templates follow the same rules as
 * transactions.
 */
#include "core/template.h"

#include <algorithm>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/category.h"
#include "core/jv-utils.h"
#include "core/split.h"
#include "core/transaction.h"

std::unique_ptr<Template> template_new() { return std::make_unique<Template>(); }

void template_clean(Template *tpl) { txn_common_clean(tpl); }

std::unique_ptr<Template> template_clone(const Template *tpl) {
  if (!tpl) return nullptr;
  auto copy = std::make_unique<Template>(*tpl);
  txn_common_split_flag_set(*copy);
  return copy;
}

void template_list_free() { GLOBALS->templates.clear(); }

size_t template_count() { return GLOBALS->templates.size(); }

// A linear scan in which the first match in list order wins. The list keeps ownership, but the
// pointer survives sorting and growth because only the unique_ptr slots move.
Template *template_get(uint32_t key) {
  for (const auto &t : GLOBALS->templates)
    if (t->key == key) return t.get();
  return nullptr;
}

Template *template_prepend(std::unique_ptr<Template> tpl) {
  if (!tpl) return nullptr;
  Template *raw = tpl.get();
  GLOBALS->templates.insert(GLOBALS->templates.begin(), std::move(tpl));
  return raw;
}

uint32_t template_next_key() {
  std::vector<uint32_t> keys;
  keys.reserve(GLOBALS->templates.size());
  for (const auto &t : GLOBALS->templates) keys.push_back(t->key);
  // Sorted so that one pass can find the lowest gap below: want moves on only when its own value
  // comes by, and duplicates are passed over.
  std::sort(keys.begin(), keys.end());
  uint32_t top = 0;
  for (uint32_t k : keys)
    if (k <= JV_KEY_MAX) top = k;
  // Keys 1, 2, 5 give 6. With JV_KEY_MAX in use, as in 1, 2, JV_KEY_MAX, the lowest gap, 3, is
  // given; 0 means no key is free.
  if (top < JV_KEY_MAX) return top + 1;
  uint32_t want = 1;
  for (uint32_t k : keys)
    if (k == want) ++want;
  return want <= JV_KEY_MAX ? want : 0;
}

Template *template_append(std::unique_ptr<Template> tpl) {
  if (!tpl) return nullptr;
  tpl->key = template_next_key();
  Template *raw = tpl.get();
  GLOBALS->templates.push_back(std::move(tpl));
  return raw;
}

TemplateList &template_list_sort(int order) {
  (void)order;
  auto &list = GLOBALS->templates;
  // Ties by key: equal memos keep one order whatever order they came in, so
  // a file gives the same bytes back after a load and a save.
  std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
    int c = jv_string_utf8_compare(a->wording.c_str(), b->wording.c_str());
    return c != 0 ? c < 0 : a->key < b->key;
  });
  return list;
}

void template_counts_get(int *plain, int *scheduled) {
  int p = 0, s = 0;
  for (const auto &t : GLOBALS->templates) (t->recflg & TPL_SCHEDULED) ? s++ : p++;
  if (plain) *plain = p;
  if (scheduled) *scheduled = s;
}

std::string template_label_get(const Template *tpl) {
  if (!tpl) return {};
  // Memo "Rent", payee "Landlord" and category full name "Housing" give "Rent Landlord / Housing";
  // a key that finds no record adds nothing.
  std::string label = tpl->wording.empty() ? std::string(_("(no memo)")) : tpl->wording;
  if (tpl->payee != 0)
    if (const Payee *pay = payee_get(tpl->payee)) label += " " + pay->name;
  if (tpl->category != 0)
    if (const Category *cat = category_get(tpl->category)) label += " / " + category_get_fullname(cat);
  return label;
}

void template_init_from_txn(Template *tpl, const Transaction *txn, bool prefilled) {
  if (!tpl || !txn) return;
  txn_common_assign(*tpl, *txn);
  if (prefilled) tpl->dspflags |= TPL_DSP_PREFILLED;
}

bool template_is_used_by_account(const Template *tpl) {
  if (!tpl) return false;
  for (const auto &[key, acc] : GLOBALS->account_table)
    if (acc->tpl == tpl->key) return true;
  return false;
}

void template_consistency_check(Template *tpl) {
  if (!tpl) return;
  if (!category_get(tpl->category)) {
    g_warning("tpl consistency: fixed invalid cat %d", (int)tpl->category);
    tpl->category = 0;
    GLOBALS->changes_count++;
  }
  if (!tpl->splits.empty()) {
    split_array_consistency_check(&tpl->splits);
    // Tested again because the split check may have emptied the list.
    if (!tpl->splits.empty() && tpl->category != 0) {
      g_warning("tpl consistency: fixed invalid cat on split txn");
      tpl->category = 0;
      GLOBALS->changes_count++;
    }
  }
  if (!payee_get(tpl->payee)) {
    g_warning("tpl consistency: fixed invalid pay %d", (int)tpl->payee);
    tpl->payee = 0;
    GLOBALS->changes_count++;
  }
  auto is_xfer = [tpl] { return (tpl->flags & TXN_INTXFER) || tpl->paymode == PAYMODE_INTXFER; };
  if (is_xfer() && !tpl->splits.empty()) {
    g_warning("tpl consistency: fixed invalid split on xfer");
    // Flag and payment mode must both change, since either one alone keeps is_xfer() true in the
    // tests that follow.
    tpl->flags &= (uint16_t)~TXN_INTXFER;
    tpl->paymode = PAYMODE_XFER;
    tpl->dst_account = 0;
  }
  if (!is_xfer()) tpl->dst_account = 0;
  // A transfer without an existing target account is kept but taken off the schedule.
  if (is_xfer() && !account_get(tpl->dst_account)) tpl->recflg &= (uint16_t)~TPL_SCHEDULED;
  // A step of 0 would never move the schedule on.
  if (tpl->every == 0) tpl->every = 1;
}

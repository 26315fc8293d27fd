// Data-file benchmark.
//   wallet_io generate N FILE   writes a synthetic wallet of N transactions
//   wallet_io roundtrip IN OUT  loads IN, saves OUT, prints the timings
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <glib.h>

#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "bench_env.h"

namespace {

// Fills the current wallet with linked records. The accounts must exist before the transactions,
// which look them up with account_get. The seed is fixed, so the same N gives the same data, but
// adding, removing or moving a draw changes the values that come after it.
void generate(long n) {
  AppGlobals *g = GLOBALS;
  GRand *r = g_rand_new_with_seed(42);
  auto rnd = [&](int lo, int hi) { return g_rand_int_range(r, lo, hi); };
  g->title = "Synthetic household";

  auto cur = std::make_unique<Currency>();
  cur->key = 2;
  cur->iso = "EUR";
  cur->name = "Euro";
  cur->symb = "\xE2\x82\xAC";
  cur->dchar = ",";
  cur->gchar = ".";
  cur->frac = 2;
  cur->rate = 0.92;
  g->currency_table[2] = std::move(cur);

  for (uint32_t k = 1; k <= 2; k++) {
    auto gr = std::make_unique<Group>();
    gr->key = k;
    gr->name = k == 1 ? "Daily" : "Savings";
    g->group_table[k] = std::move(gr);
  }
  static const uint16_t types[] = {ACC_TYPE_BANK, ACC_TYPE_CHECKING, ACC_TYPE_SAVINGS, ACC_TYPE_CASH,
                                   ACC_TYPE_CREDITCARD, ACC_TYPE_ASSET, ACC_TYPE_LIABILITY};
  for (uint32_t k = 1; k <= 10; k++) {
    auto a = std::make_unique<Account>();
    a->key = k;
    a->pos = k;
    a->type = types[k % 7];
    // Accounts 4 and 8 take currency 2, the euro added above, and the others currency 1, so some
    // transfers below run between two currencies.
    a->curr = k % 4 == 0 ? 2 : 1;
    a->grp = 1 + k % 2;
    a->name = "Account " + std::to_string(k);
    a->number = "FR76-" + std::to_string(10000 + k);
    // The ampersand here, like the quotes and accents in some payee names, makes the writer escape
    // or encode text.
    a->bankname = "Bank & Co";
    a->initial = rnd(0, 500000) / 100.0;
    a->minimum = -1000;
    if (k == 3) a->notes = "joint account\nopened in 2009";
    g->account_table[k] = std::move(a);
  }
  for (uint32_t k = 1; k <= 300; k++) {
    auto p = std::make_unique<Payee>();
    p->key = k;
    p->name = "Payee " + std::to_string(k) + (k % 17 == 0 ? " \"Chez L\xC3\xA9on\"" : "");
    // Draws 1 to 120, the keys of the categories created further down, so this link points ahead
    // until they exist.
    p->category = (uint32_t)rnd(1, 121);
    p->paymode = (uint16_t)rnd(0, 12);
    g->payee_table[k] = std::move(p);
  }
  for (uint32_t k = 1; k <= 120; k++) {
    auto c = std::make_unique<Category>();
    c->key = k;
    bool top = k <= 20;
    // The first 20 categories are top ones and the other 100 hang below them: 21 gets parent 2, 39
    // gets 20 and 40 gets 1. A parent is thus never itself a subcategory.
    c->parent = top ? 0 : 1 + (k % 20);
    c->flags = (uint16_t)((top ? 0 : CAT_SUB) | (k % 5 == 0 ? CAT_INCOME : 0));
    c->name = (top ? "Category " : "Sub ") + std::to_string(k);
    if (k % 3 == 0) {
      c->flags |= CAT_BUDGET;
      c->budget[0] = -rnd(10, 500);
      if (k % 6 == 0) c->budget[12] = -rnd(100, 900);
    }
    g->category_table[k] = std::move(c);
  }
  for (uint32_t k = 1; k <= 30; k++) {
    auto t = std::make_unique<Tag>();
    t->key = k;
    t->name = "tag" + std::to_string(k);
    g->tag_table[k] = std::move(t);
  }
  for (uint32_t k = 1; k <= 20; k++) {
    auto a = std::make_unique<Assignment>();
    a->key = k;
    a->pos = k;
    // Rules 4, 8, 12, 16 and 20 are regular expressions. Each rule sets payee k and category 20 +
    // k, which is a subcategory.
    a->flags = ASGF_DOPAY | ASGF_DOCAT | (k % 4 == 0 ? ASGF_REGEX : 0);
    a->name = "shop " + std::to_string(k);
    a->payee = k;
    a->category = 20 + k;
    if (k % 5 == 0) a->tags = {k};
    g->rule_table[k] = std::move(a);
  }
  for (uint32_t k = 1; k <= 40; k++) {
    auto t = std::make_unique<Template>();
    t->key = k;
    t->account = 1 + k % 10;
    t->amount = -rnd(100, 100000) / 100.0;
    t->payee = k;
    t->category = 20 + k;
    t->wording = "Template " + std::to_string(k);
    // Even templates are scheduled monthly, and those divisible by 4 also stop after a limit:
    // template 2 has limit 0, template 4 has limit 12.
    if (k % 2 == 0) {
      t->recflg = TPL_SCHEDULED | (k % 4 == 0 ? TPL_LIMIT : 0);
      t->nextdate = 739000 + k;
      t->unit = TPL_UNIT_MONTH;
      t->every = 1;
      t->limit = k % 4 == 0 ? 12 : 0;
    }
    g->templates.push_back(std::move(t));
  }
  uint32_t kxfer = 0;
  uint32_t date = 730000;
  for (long i = 0; i < n; i++) {
    // The day moves on at multiples of 25, the first included, so the earliest date is 730001. It
    // never goes back, which leaves each account's queue in date order as it is filled.
    if (i % 25 == 0) date++;
    uint32_t acc = (uint32_t)rnd(1, 11);
    auto t = std::make_unique<Transaction>();
    t->date = date;
    t->account = acc;
    t->amount = rnd(-50000, 20000) / 100.0;
    t->flags = t->amount > 0 ? TXN_INCOME : 0;
    t->paymode = (uint8_t)rnd(0, 12);
    // PAYMODE_INTXFER is replaced when drawn, as these are ordinary transactions. The transfers
    // made below are marked by the TXN_INTXFER flag and carry PAYMODE_XFER.
    if (t->paymode == PAYMODE_INTXFER) t->paymode = PAYMODE_XFER;
    t->payee = (uint32_t)rnd(1, 301);
    // All but the last 500 transactions are reconciled; the last ones draw status 0 or 1. With N
    // of 500 or less, every one is drawn.
    t->st = (uint16_t)(i < n - 500 ? TXN_STATUS_RECONCILED : rnd(0, 2));
    t->wording = "Memo " + std::to_string(i % 1000);
    if (i % 7 == 0) t->info = std::to_string(100000 + i);
    if (i % 10 == 0) t->tags = {(uint32_t)rnd(1, 31)};
    // One draw from 0 to 99 picks the kind: 0 to 4 is a split, 5 to 7 an internal transfer, the
    // rest a plain transaction.
    int kind = rnd(0, 100);
    if (kind < 5) {
      t->flags |= TXN_SPLIT;
      // The second part is the amount less the first, so the two add up to the transaction.
      t->splits = {Split{(uint32_t)rnd(21, 121), t->amount / 2, "first half", 0},
                   Split{(uint32_t)rnd(21, 121), t->amount - t->amount / 2, "", 1}};
    } else {
      t->category = (uint32_t)rnd(1, 121);
    }
    t->kcur = account_get(acc)->curr;
    // A transfer makes two transactions, so it needs room for both: on the last index it is left
    // as a plain one, and the total stays N.
    if (kind >= 5 && kind < 8 && i + 1 < n) {
      // internal transfer: both sides
      uint32_t dst = acc % 10 + 1;
      t->category = 0;
      t->flags = TXN_INTXFER;
      t->kxfer = ++kxfer;
      t->dst_account = dst;
      t->paymode = PAYMODE_XFER;
      // The copy is taken once the shared fields are set, so both sides have the same date, payee,
      // status and kxfer. Only what differs is changed after it.
      auto o = std::make_unique<Transaction>(*t);
      o->account = dst;
      o->dst_account = acc;
      o->amount = -t->amount;
      o->flags = TXN_INTXFER | (o->amount > 0 ? TXN_INCOME : 0);
      o->kcur = account_get(dst)->curr;
      if (o->kcur != t->kcur) {
        o->flags |= TXN_ADVXFER;
        o->damt = t->amount;
      }
      account_get(dst)->txn_queue.push_back(std::move(o));
      // Counts the second side as one of the N.
      i++;
    }
    account_get(acc)->txn_queue.push_back(std::move(t));
  }
  for (uint32_t k = 1; k <= 5; k++) {
    auto f = std::make_unique<Filter>();
    f->key = k;
    f->name = "Saved " + std::to_string(k);
    f->option[FLT_GRP_DATE] = 1;
    f->range = k == 1 ? 1 : (int)k;
    f->mindate = 735000;
    f->maxdate = 736000;
    f->option[FLT_GRP_CATEGORY] = (uint16_t)(k % 3);
    // Keys k and k + 20 pick one top category and one subcategory: filter 1 holds 1 and 21.
    f->cat_sel = {k, k + 20};
    f->option[FLT_GRP_TEXT] = k == 2 ? 1 : 0;
    f->memo_text = "rent";
    f->option[FLT_GRP_STATUS] = k == 3 ? 1 : 0;
    f->sta_non = 1;
    g->filter_table[k] = std::move(f);
  }
  g_rand_free(r);
}

int usage() {
  fprintf(stderr, "usage: wallet_io generate N FILE | wallet_io roundtrip IN OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 4) return usage();
  if (strcmp(argv[1], "generate") == 0) {
    long n = strtol(argv[2], nullptr, 10);
    if (n < 0) return usage();
    WalletEnv env(kBenchToday);
    double t0 = now_s();
    generate(n);
    double t1 = now_s();
    int rc = xml_file_save(argv[3]);
    double t2 = now_s();
    printf("generated %ld transactions in %.3f s, save %d in %.3f s\n", n, t1 - t0, rc, t2 - t1);
    return rc == XML_SAVE_OK ? 0 : 1;
  }
  if (strcmp(argv[1], "roundtrip") == 0) {
    // Parsing the file with no wallet behind it gives the base time for the load, and is done
    // before the wallet is set up. A bare parse of 0.5 s and a load of 0.8 s print as 1.60x.
    double bare = bare_parse(argv[2]).parse;
    WalletEnv env(kBenchToday);
    double t0 = now_s();
    int lr = xml_file_load(argv[2]);
    double t1 = now_s();
    // The save runs and is timed even when the load failed. The exit code is 0 only if both
    // succeeded.
    int sr = xml_file_save(argv[3]);
    double t2 = now_s();
    size_t ntxn = 0;
    for (auto &[k, a] : GLOBALS->account_table) ntxn += a->txn_queue.size();
    printf("transactions: %zu\n", ntxn);
    printf("load result: %d\n", lr);
    printf("bare GMarkup parse: %.3f s\n", bare);
    // A base time of zero prints 0.00x instead of dividing by it.
    printf("load: %.3f s (%.2fx bare parse)\n", t1 - t0, bare > 0 ? (t1 - t0) / bare : 0.0);
    printf("save result: %d, save: %.3f s\n", sr, t2 - t1);
    printf("peak memory: %.1f MB\n", peak_kb() / 1024.0);
    return lr == XML_LOAD_OK && sr == XML_SAVE_OK ? 0 : 1;
  }
  return usage();
}

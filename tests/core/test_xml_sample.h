// A small wallet holding every record kind and every value form.
#pragma once

#include <memory>
#include <string>

#include <glib.h>

#include "core/records.h"

// Fills the current global wallet with fixed properties and records: currencies, a group,
// accounts, payees, categories, tags, a rule, templates, transactions and filters. New table
// records are built in a unique_ptr and moved in under their own key; templates and transactions
// are pushed on lists instead. Currency 1 must exist before the call, because it is edited in
// place, and the accounts must be in before the transactions, which go into the account's queue.
// The writer tests compare the document built from these values with a stored file, so a change
// here changes the expected text.
inline void xml_sample_wallet_fill() {
  AppGlobals *g = GLOBALS;
  g->title = "Home & \"Family\" <2024>";
  g->car_category = 3;
  g->auto_smode = 1;
  g->auto_weekday = 2;
  g->auto_nbmonths = 0;
  g->auto_nbdays = 5;
  g->earnbyh = 12.5;

  // the base currency of a new wallet follows the locale: make it fixed
  Currency *usd = currency_get(1);
  usd->iso = "USD";
  usd->name = "US Dollar";
  usd->symb = "$";
  usd->syprf = 1;
  usd->dchar = ".";
  usd->gchar = ",";
  usd->frac = 2;
  usd->flags = 0;
  usd->rate = 0;
  usd->mdate = 0;

  auto eur = std::make_unique<Currency>();
  eur->key = 2;
  eur->flags = CF_CUSTOM;
  eur->iso = "EUR";
  eur->name = "Euro";
  eur->symb = "\xE2\x82\xAC";
  eur->dchar = ",";
  eur->gchar = " ";
  eur->frac = 2;
  eur->rate = 0.1;
  eur->mdate = 738000;
  g->currency_table[2] = std::move(eur);

  auto grp = std::make_unique<Group>();
  grp->key = 1;
  grp->name = "Banks";
  g->group_table[1] = std::move(grp);

  auto a1 = std::make_unique<Account>();
  a1->key = 1;
  a1->flags = ACC_OUTFLOWSUM;
  a1->pos = 1;
  a1->type = ACC_TYPE_BANK;
  a1->curr = 1;
  // The tab here, and the quotes, ampersand and line ends in the fields below, are characters the
  // writer has to turn into references.
  a1->name = "Checking\tmain";
  a1->number = "12-34";
  a1->bankname = "Bank 'A'";
  a1->initial = 100.25;
  a1->minimum = -500;
  a1->maximum = 0;
  a1->cheque1 = 1001;
  a1->cheque2 = 2001;
  a1->website = "https://bank.example/?a=1&b=2";
  a1->notes = "line one\nline two\r\nend";
  a1->tpl = 2;
  a1->grp = 1;
  a1->ccday = 15;
  a1->rdate = 738100;
  // Run-time marks: building the document sets them back to 0 in the wallet.
  a1->dspflags = ACC_TXN_ADDED | ACC_TXN_CHANGED;
  g->account_table[1] = std::move(a1);

  auto a2 = std::make_unique<Account>();  // no name, number or notes
  a2->key = 2;
  a2->pos = 2;
  a2->type = ACC_TYPE_CASH;
  a2->curr = 2;
  g->account_table[2] = std::move(a2);

  auto p1 = std::make_unique<Payee>();
  p1->key = 1;
  p1->name = "Grocer \xC3\xA9picerie";
  p1->category = 4;
  p1->paymode = PAYMODE_CCARD;
  p1->notes = "note\n2";
  g->payee_table[1] = std::move(p1);
  auto p2 = std::make_unique<Payee>();
  p2->key = 2;
  p2->flags = PAY_HIDDEN;
  p2->name = "Employer";
  g->payee_table[2] = std::move(p2);

  // Returns a plain pointer taken before the move; the table owns the record by then, and callers
  // use the pointer to add budgets.
  auto cat = [&](uint32_t key, uint32_t parent, uint16_t flags, const char *name) {
    auto c = std::make_unique<Category>();
    c->key = key;
    c->parent = parent;
    c->flags = flags;
    c->name = name;
    Category *r = c.get();
    g->category_table[key] = std::move(c);
    return r;
  };
  cat(1, 0, CAT_INCOME, "Salary");
  Category *food = cat(2, 0, CAT_BUDGET, "Food");
  food->budget[0] = -300;
  cat(3, 0, 0, "Car");
  Category *sub = cat(4, 2, CAT_SUB | CAT_BUDGET, "Market");
  sub->budget[1] = -20.5;
  sub->budget[12] = -99;
  cat(5, 3, CAT_SUB, "Fuel");

  auto tag = [&](uint32_t key, const char *name) {
    auto t = std::make_unique<Tag>();
    t->key = key;
    t->name = name;
    g->tag_table[key] = std::move(t);
  };
  tag(1, "home");
  tag(2, "trip");

  auto r = std::make_unique<Assignment>();
  r->key = 1;
  r->flags = ASGF_DOPAY | ASGF_DOCAT | ASGF_DOTAG | ASGF_PREFILLED;
  r->pos = 1;
  r->field = ASG_FIELD_MEMO;
  r->name = "market";
  r->notes = "rule note";
  r->payee = 1;
  r->category = 4;
  r->paymode = PAYMODE_CASH;
  r->amount = 0;
  r->tags = {2, 1};
  g->rule_table[1] = std::move(r);

  auto t1 = std::make_unique<Template>();  // limited, with splits
  t1->key = 1;
  t1->amount = -50;
  t1->account = 1;
  t1->paymode = PAYMODE_CHECK;
  t1->flags = TXN_SPLIT;
  t1->wording = "Zoo rent";
  t1->recflg = TPL_SCHEDULED | TPL_LIMIT;
  t1->nextdate = 738200;
  t1->every = 1;
  t1->unit = TPL_UNIT_MONTH;
  t1->limit = 12;
  t1->weekend = TPL_WEEKEND_AFTER;
  t1->gap = 3;
  t1->ordn = 2;  // not written: not an ordinal rule
  t1->tags = {1};
  // The split amounts add up to the template amount: -30 + -20 = -50. The splits of x2 do the
  // same: -10 + -2.5 = -12.5.
  t1->splits = {Split{2, -30, "", 0}, Split{3, -20, "", 1}};
  auto t2 = std::make_unique<Template>();  // ordinal, transfer with target amount
  t2->key = 2;
  t2->amount = -10;
  t2->account = 1;
  t2->dst_account = 2;
  t2->damt = 9.5;
  t2->flags = TXN_INTXFER | TXN_ADVXFER;
  t2->wording = "Allowance";
  t2->info = "info";
  t2->recflg = TPL_SCHEDULED | TPL_ORDINAL;
  t2->every = 2;
  t2->unit = TPL_UNIT_MONTH;
  t2->limit = 7;  // not written: not limited
  t2->ordn = 1;
  t2->wkdy = 5;
  // "Zoo rent" goes in before "Allowance", so the list is out of name order until a document is
  // built.
  g->templates.push_back(std::move(t1));
  g->templates.push_back(std::move(t2));

  // Puts a transaction at the end of its account's queue and takes the currency from that account.
  // The result of account_get is used at once, so the account must exist.
  auto txn = [&](uint32_t acc, uint32_t date, double amount) {
    auto t = std::make_unique<Transaction>();
    t->account = acc;
    t->date = date;
    t->amount = amount;
    t->kcur = account_get(acc)->curr;
    Transaction *p = t.get();
    account_get(acc)->txn_queue.push_back(std::move(t));
    return p;
  };
  Transaction *x1 = txn(1, 738001, 2000);
  x1->flags = TXN_INCOME;
  x1->payee = 2;
  x1->category = 1;
  x1->st = TXN_STATUS_RECONCILED;
  x1->wording = "Pay\nslip";
  x1->dspflags = TXN_DSP_ADDED | TXN_DSP_SIGNERR;
  Transaction *x2 = txn(1, 738002, -12.5);
  x2->paymode = PAYMODE_CCARD;
  x2->grpflg = 3;
  x2->flags = TXN_SPLIT;
  x2->payee = 1;
  // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
  // the "c" of "char" would become part of \x01.
  x2->info = "ctl\x01" "char \xC2\x85 \x7F";
  x2->tags = {1, 2};
  x2->splits = {Split{4, -10, "veg | fruit", 0}, Split{2, -2.5, "bread", 1}};
  Transaction *x3 = txn(1, 738003, 0.1);
  x3->paymode = PAYMODE_INTXFER;
  x3->flags = TXN_INTXFER | TXN_INCOME;
  x3->kxfer = 1;
  x3->dst_account = 2;
  // The other side of x3: both carry kxfer 1, and each names the account of the other as its
  // target.
  Transaction *x4 = txn(2, 738003, -0.1);
  x4->flags = TXN_INTXFER | TXN_ADVXFER | TXN_REMIND;
  x4->damt = 1e-20;
  x4->kxfer = 1;
  x4->dst_account = 1;
  x4->st = TXN_STATUS_VOID;

  auto flt = [&](uint32_t key, const char *name) {
    auto f = std::make_unique<Filter>();
    f->key = key;
    f->name = name;
    Filter *p = f.get();
    g->filter_table[key] = std::move(f);
    return p;
  };
  Filter *f1 = flt(1, "Everything set");
  f1->option = {1, 1, 2, 1, 1, 1, 2, 1, 1, 1};
  f1->range = 1;
  f1->mindate = 737000;
  f1->maxdate = 738000;
  f1->cat_sel = {2, 4};
  f1->pay_sel = {1};
  f1->acc_sel = {1, 2};
  f1->tag_sel = {2};
  f1->text_exact = 1;
  f1->memo_text = "rent";
  f1->info_text = "chk";
  f1->minamount = -100.5;
  f1->maxamount = 100;
  // The loop variable must be a reference, or only copies would be set to 1.
  for (auto &m : f1->paymode_sel) m = 1;
  f1->sta_non = 1;
  f1->sta_rec = 1;
  f1->typ_exp = 1;
  f1->typ_xinc = 1;
  // Only the options and the range are set here; the selection lists stay as a new filter has
  // them.
  Filter *f2 = flt(2, "Nothing selected");
  f2->option = {1, 2, 0, 0, 0, 0, 0, 1, 0, 0};
  f2->range = 5;
}

// The small wallet of the statistics report tests, in the base currency,
// today 15 March 2024:
//   categories 1 Food, 2 Shop (under Food), 3 Rent, 4 Salary (income);
//   payees 1 Market, 2 Landlord, 3 Employer; tags 1 trip, 2 work;
//   accounts 1 Checking (group 1 Daily, opening 500), 2 Savings (group 2
//   Reserve, opening 1000).
//   a  5 Jan  Checking   -40  Shop    Market    trip
//   b 10 Jan  Checking  -500  Rent    Landlord
//   c 20 Jan  Checking +1000  Salary  Employer  work
//   d 10 Feb  Checking   -60  Food    Market    trip, work
//   e 15 Feb  Checking  -100  split Shop -30, Rent -70; Market
//   f  1 Mar  Savings    +25  Food    (no payee)
//   g  5 Mar  Checking -200 -> Savings +200, an internal transfer
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/filter.h"
#include "core/fixture.h"
#include "core/records.h"
#include "core/wallet_builders.h"

struct StatWallet {
  Account *checking = nullptr, *savings = nullptr;
  Transaction *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
  Transaction *g_out = nullptr, *g_in = nullptr;

  static Transaction *add(Account *acc, uint32_t date, double amount, uint32_t cat, uint32_t payee,
                          TagArray tags = {}) {
    return push_txn_with(acc, date, amount, cat, payee, std::move(tags));
  }

  void build(AppGlobals &globals) {
    globals.today = J(2024, 3, 15);
    add_group("Daily");
    add_group("Reserve");
    checking = make_account("Checking");
    checking->grp = 1;
    checking->initial = 500;
    savings = make_account("Savings");
    savings->grp = 2;
    savings->initial = 1000;
    put_category(1, "Food");
    put_category(2, "Shop", 1);
    put_category(3, "Rent");
    put_category(4, "Salary")->flags |= CAT_INCOME;
    put_payee(1, "Market");
    put_payee(2, "Landlord");
    put_payee(3, "Employer");
    put_tag(1, "trip");
    put_tag(2, "work");
    a = add(checking, J(2024, 1, 5), -40, 2, 1, {1});
    b = add(checking, J(2024, 1, 10), -500, 3, 2);
    c = add(checking, J(2024, 1, 20), 1000, 4, 3, {2});
    d = add(checking, J(2024, 2, 10), -60, 1, 1, {1, 2});
    e = add(checking, J(2024, 2, 15), -100, 0, 1);
    e->flags |= TXN_SPLIT;
    e->splits = {{2, -30, "shop part", 0}, {3, -70, "rent part", 1}};
    f = add(savings, J(2024, 3, 1), 25, 1, 0);
    g_out = add(checking, J(2024, 3, 5), -200, 0, 0);
    g_in = add(savings, J(2024, 3, 5), 200, 0, 0);
    g_out->flags |= TXN_INTXFER;
    g_in->flags |= TXN_INTXFER;
    g_out->paymode = g_in->paymode = PAYMODE_XFER;
    g_out->dst_account = savings->key;
    g_in->dst_account = checking->key;
    g_out->kxfer = g_in->kxfer = 1;
  }
};

// The first quarter of 2024 without internal transfers, as the window's
// defaults would give with a custom range.
inline std::unique_ptr<Filter> stat_quarter_filter() {
  auto flt = filter_new();
  filter_reset(flt.get());
  flt->range = FLT_RANGE_CUSTOM;
  flt->mindate = J(2024, 1, 1);
  flt->maxdate = J(2024, 3, 31);
  filter_preset_type_set(flt.get(), 4, 2);
  return flt;
}

// The small wallet of the budget report tests, in the base currency, today
// 15 March 2024:
//   categories 1 Food (budget -200 each month), 2 Groceries (under Food, no
//   budget), 3 Car (no budget), 4 Fuel (under Car, per month: Jan -50,
//   Feb -80, Mar -60, Nov -10, Dec -20), 5 Salary (income, +1000 each
//   month), 6 Leisure (none), 7 Fees (monitored without budget), 8 Gifts
//   (income, none);
//   accounts 1 Checking, 2 Savings, 3 Hidden (excluded from the budget).
//   a  5 Jan  -150    Food
//   b 12 Jan  -100    Groceries
//   c 20 Jan +1000    Salary
//   d  3 Feb   -70    Fuel
//   e 10 Feb  -120    split Food -80, Leisure -40
//   f 15 Feb  +900    Salary
//   g  1 Mar   -30    Leisure
//   h  8 Mar   -0.50  Fees
//   i  9 Mar   +50    Gifts
//   j 20 Mar   -60    Fuel
//   k 25 Mar  -200    internal transfer to Savings, category Food
//   x 10 Mar  -500    Food in Hidden
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/filter.h"
#include "core/fixture.h"
#include "core/records.h"
#include "core/wallet_builders.h"
#include "repstat_test_util.h"

struct BudgetWallet {
  Account *checking = nullptr, *savings = nullptr, *hidden = nullptr;
  Transaction *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr, *g = nullptr,
              *h = nullptr, *i = nullptr, *j = nullptr, *k_out = nullptr, *k_in = nullptr, *x = nullptr;

  static Transaction *add(Account *acc, uint32_t date, double amount, uint32_t cat, const char *memo = "") {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = amount;
    t->category = cat;
    t->wording = memo;
    t->kcur = acc->curr;
    if (amount > 0) t->flags |= TXN_INCOME;
    return t;
  }

  void build(AppGlobals &globals) {
    globals.today = J(2024, 3, 15);
    checking = make_account("Checking");
    savings = make_account("Savings");
    hidden = make_account("Hidden", 1, ACC_NOBUDGET);
    Category *food = put_category(1, "Food");
    food->flags |= CAT_BUDGET;
    food->budget[0] = -200;
    put_category(2, "Groceries", 1);
    put_category(3, "Car");
    Category *fuel = put_category(4, "Fuel", 3);
    fuel->flags |= CAT_BUDGET | CAT_CUSTOM;
    fuel->budget[1] = -50;
    fuel->budget[2] = -80;
    fuel->budget[3] = -60;
    fuel->budget[11] = -10;
    fuel->budget[12] = -20;
    Category *salary = put_category(5, "Salary");
    salary->flags |= CAT_INCOME | CAT_BUDGET;
    salary->budget[0] = 1000;
    put_category(6, "Leisure");
    put_category(7, "Fees")->flags |= CAT_FORCED;
    put_category(8, "Gifts")->flags |= CAT_INCOME;
    for (uint32_t key = 1; key <= 8; ++key) category_label_update(category_get(key));

    a = add(checking, J(2024, 1, 5), -150, 1);
    b = add(checking, J(2024, 1, 12), -100, 2);
    c = add(checking, J(2024, 1, 20), 1000, 5);
    d = add(checking, J(2024, 2, 3), -70, 4);
    e = add(checking, J(2024, 2, 10), -120, 0);
    e->flags |= TXN_SPLIT;
    e->splits = {{1, -80, "food part", 0}, {6, -40, "cinema", 1}};
    f = add(checking, J(2024, 2, 15), 900, 5);
    g = add(checking, J(2024, 3, 1), -30, 6);
    h = add(checking, J(2024, 3, 8), -0.50, 7);
    i = add(checking, J(2024, 3, 9), 50, 8);
    j = add(checking, J(2024, 3, 20), -60, 4);
    k_out = add(checking, J(2024, 3, 25), -200, 1);
    k_in = add(savings, J(2024, 3, 25), 200, 1);
    k_out->flags |= TXN_INTXFER;
    k_in->flags |= TXN_INTXFER;
    k_out->paymode = k_in->paymode = PAYMODE_XFER;
    k_out->dst_account = savings->key;
    k_in->dst_account = checking->key;
    k_out->kxfer = k_in->kxfer = 1;
    x = add(hidden, J(2024, 3, 10), -500, 1);
  }
};

// The first quarter of 2024 without internal transfers, as the window's
// defaults give with a custom range.
inline std::unique_ptr<Filter> budget_quarter_filter() { return stat_quarter_filter(); }

// The small wallet of the vehicle cost tests, in the base currency, today
// 15 March 2024, vehicle category Car:
//   categories 1 Car, 2 Fuel (under Car), 3 Repair (under Car), 4 Food,
//   5 Bike; account 1 Checking.
//   a  5 Jan  -60  Fuel    "d=10000 v=40"
//   b 20 Jan  -30  Fuel    "fill d=10200 v~15"          partial
//   h 25 Jan  -15  Car     "v=3 oil"                    no meter: other cost
//   c 10 Feb  -50  Fuel    "v=20 d=10500"
//   d 15 Feb -200  Repair  "new tyres"                  other cost
//   f  1 Mar  split Fuel -45 "d=10800 v=21", Food -10 "snack"
//   g  5 Mar  -25  Bike    "d=300 v=2"
//   i 10 Mar  -66  Fuel    "d=11000 v=30 v~5"           "v=" wins: full
#pragma once

#include "core/fixture.h"
#include "core/records.h"
#include "core/wallet_builders.h"

struct VehicleWallet {
  Account *checking = nullptr;
  Transaction *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *f = nullptr, *g = nullptr, *h = nullptr,
              *i = nullptr;

  Transaction *add(uint32_t date, double amount, uint32_t cat, const char *memo) {
    Transaction *t = push_txn(checking);
    t->date = date;
    t->amount = amount;
    t->category = cat;
    t->wording = memo;
    t->kcur = checking->curr;
    return t;
  }

  void build(AppGlobals &globals) {
    globals.today = J(2024, 3, 15);
    checking = make_account("Checking");
    put_category(1, "Car");
    put_category(2, "Fuel", 1);
    put_category(3, "Repair", 1);
    put_category(4, "Food");
    put_category(5, "Bike");
    globals.car_category = 1;
    a = add(J(2024, 1, 5), -60, 2, "d=10000 v=40");
    b = add(J(2024, 1, 20), -30, 2, "fill d=10200 v~15");
    h = add(J(2024, 1, 25), -15, 1, "v=3 oil");
    c = add(J(2024, 2, 10), -50, 2, "v=20 d=10500");
    d = add(J(2024, 2, 15), -200, 3, "new tyres");
    f = add(J(2024, 3, 1), -55, 0, "");
    f->flags |= TXN_SPLIT;
    f->splits = {{2, -45, "d=10800 v=21", 0}, {4, -10, "snack", 1}};
    g = add(J(2024, 3, 5), -25, 5, "d=300 v=2");
    i = add(J(2024, 3, 10), -66, 2, "d=11000 v=30 v~5");
  }
};

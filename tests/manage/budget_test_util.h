// The wallet of the budget editor tests: Food with Groceries, Car with Fuel
// (expense) and Salary (income), and a clean change counter.
#pragma once

#include <gtk/gtk.h>

#include "core/category.h"
#include "widgets/widgets_test_util.h"

class BudgetWalletTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    food = put_category(1, "Food");
    groceries = put_category(2, "Groceries", 1);
    salary = put_category(3, "Salary");
    category_type_set(salary, true, true);
    car = put_category(4, "Car");
    fuel = put_category(5, "Fuel", 4);
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    if (dialog) gtk_widget_destroy(dialog);
  }

  TempDir tmp_{"jv-bud-XXXXXX"};
  GtkWidget *dialog = nullptr;
  Category *food = nullptr, *groceries = nullptr, *salary = nullptr, *car = nullptr, *fuel = nullptr;
};

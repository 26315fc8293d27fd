// The wallet of the budget editor tests: Food with Groceries, Car with Fuel
// (expense) and Salary (income), and a clean change counter.
#pragma once

#include <gtk/gtk.h>

#include <utility>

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
    if (main_window) {
      GLOBALS->main_window = nullptr;
      gtk_widget_destroy(main_window);
    }
  }

  // A main window of the height the default sizes are computed from.
  void main_window_set(int height) {
    main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(main_window), 1000, height);
    GLOBALS->main_window = main_window;
  }

  static std::pair<int, int> default_size(GtkWidget *window) {
    int w = 0, h = 0;
    gtk_window_get_default_size(GTK_WINDOW(window), &w, &h);
    return {w, h};
  }

  TempDir tmp_{"jv-bud-XXXXXX"};
  GtkWidget *dialog = nullptr;
  GtkWidget *main_window = nullptr;
  Category *food = nullptr, *groceries = nullptr, *salary = nullptr, *car = nullptr, *fuel = nullptr;
};

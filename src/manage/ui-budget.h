// The budget dialog "Manage Budget": the categories of one type in a tree
// and, for the selected one, an amount for every month or one per month,
// the forced monitoring and the totals of the whole budget.
#pragma once

#include <gtk/gtk.h>

#include "core/records.h"

// Index of the type switcher.
enum : int { BUD_TYPE_EXPENSE = 0, BUD_TYPE_INCOME = 1 };

struct BudDialog {
  int change = 0;
  Category *cat_edited = nullptr;    // the inputs were loaded from it
  Category *cat_selected = nullptr;  // the target of the input handlers
  bool mapped = false;

  GtkWidget *dialog = nullptr;
  GSimpleActionGroup *actions = nullptr;
  GtkWidget *view = nullptr;
  GtkWidget *bt_expand = nullptr;
  GtkWidget *bt_collapse = nullptr;
  GtkWidget *switcher = nullptr;
  GtkWidget *heading = nullptr;
  GtkWidget *radio_same = nullptr;
  GtkWidget *radio_month = nullptr;
  GtkWidget *month_labels[12] = {};
  GtkWidget *spins[13] = {};  // 0 every month, 1..12 January..December
  GtkWidget *options_heading = nullptr;
  GtkWidget *forced = nullptr;
  GtkWidget *lb_expense = nullptr;
  GtkWidget *lb_income = nullptr;
  GtkWidget *lb_balance = nullptr;
  GtkWidget *bt_clear = nullptr;
  double total_expense = 0;
  double total_income = 0;

  gulong spin_handlers[13] = {};
  gulong forced_handler = 0;
};

// Builds the dialog (which owns its record); its setup runs on the first
// "map-event".
GtkWidget *ui_bud_dialog_new();
BudDialog *ui_bud_dialog_get(GtkWidget *widget);
// Writes the inputs back into the edited category and adds the change count
// to the wallet's; the dialog stays.
void ui_bud_dialog_close(GtkWidget *dialog);

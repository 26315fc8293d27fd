// The list of the wallet's assignment rules: one row per rule (borrowed from
// the rule table) with what it looks for and what it sets.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"

// Model columns: the check state and the rule.
enum : int { LST_ASG_TOGGLE = 0, LST_ASG_DATAS = 1 };

// Sort ids of the columns.
enum : int {
  LST_ASG_SORT_POS = 1,
  LST_ASG_SORT_NAME = 2,
  LST_ASG_SORT_PAYEE = 3,
  LST_ASG_SORT_CATEGORY = 4,
  LST_ASG_SORT_PAYMODE = 5,
  LST_ASG_SORT_TAGS = 6,
  LST_ASG_SORT_NOTES = 7,
  LST_ASG_SORT_FIELD = 8
};

// With check mode 1 a first column "Visible" toggles each row's check.
GtkWidget *ui_asg_listview_new(int check_mode);
// Every rule in position order; a search text of two characters or more
// keeps the rules whose search text holds it (case-folded).
void ui_asg_listview_populate(GtkWidget *view, const char *search);
// Appends, selects and scrolls to the rule's row; a rule without search
// text is not added.
void ui_asg_listview_add(GtkWidget *view, Assignment *rule);
// 0 when nothing is selected.
uint32_t ui_asg_listview_get_selected_key(GtkWidget *view);
// The row only; the rule stays in the table.
void ui_asg_listview_remove_selected(GtkWidget *view);
// Sorts the model again by its current column and order.
void ui_asg_listview_resort(GtkTreeSortable *sortable);
// data: the sort id.
gint ui_asg_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);

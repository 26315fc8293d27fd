// The two list views of templates: the upcoming list of the home scheduled
// panel (scheduled templates due in a range, with expense and income) and
// the template list of the scheduled and template manager. Both share cell
// contents, a column id scheme ("uid" object data of the columns) and one
// saved column order, the ColumnsSch preference.
#pragma once

#include <string>

#include <gtk/gtk.h>

struct Template;

// Upcoming store columns.
enum : int {
  LST_DSPUPC_DATAS = 0,    // the Template (borrowed)
  LST_DSPUPC_NEXT = 1,     // sort key: the next date minus the maximum post date
  LST_DSPUPC_MEMO = 2,     // memo text (a copy)
  LST_DSPUPC_EXPENSE = 3,  // double
  LST_DSPUPC_INCOME = 4,   // double
  LST_DSPUPC_NB_LATE = 5,  // int
  NUM_LST_DSPUPC = 6,
};

// Column ids, shared by both lists.
enum : int {
  LST_SCH_COL_LATE = 1,  // "Late/Left" / "Recurrence"
  LST_SCH_COL_FLAG = 3,  // sort id of the template list's Flag column
  LST_SCH_COL_NEXTDATE = 9,
  LST_SCH_COL_PAYNUMBER = 10,
  LST_SCH_COL_PAYEE = 11,
  LST_SCH_COL_CATEGORY = 12,
  LST_SCH_COL_CLR = 13,
  LST_SCH_COL_AMOUNT = 14,
  LST_SCH_COL_EXPENSE = 15,
  LST_SCH_COL_INCOME = 16,
  LST_SCH_COL_MEMO = 17,
  LST_SCH_COL_ACCOUNT = 18,
};

// Which amount of a template: its own, or the other side of a transfer.
enum : int { SCHED_AMOUNT_OWN = 0, SCHED_AMOUNT_OTHER = 1 };

GtkWidget *list_sched_upcoming_view_new();
GtkWidget *list_sched_tpl_view_new();
void list_sched_columns_apply_order(GtkWidget *view);
void list_sched_columns_save_order(GtkWidget *view);
// Mode 2 separates by tabs, any other mode by ';'. The caller frees it.
GString *list_sched_upcoming_to_text(GtkWidget *view, int mode);
// Untranslated: "day(s)", "week(s)", "month(s)", "year(s)"; "" above 3.
const char *list_sched_unit_label_get(int unit);
// "10+ late", "3 late", "4 left" or "" (nothing to show).
std::string list_sched_late_left_text_get(const Template *tpl, int late);
uint32_t list_sched_amount_currency_get(const Template *tpl, int side);
gint ui_tpl_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer userdata);

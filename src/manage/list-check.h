// List views of accounts, categories (a tree of top-level categories and
// their subcategories), payees and tags.
//
// With checks, the first column "Visible" ticks records (the filter dialog
// and the reports copy the ticks into a Filter); without, it shows status
// icons and, when asked, usage counts (the managers' main lists). Each model
// has two columns, the check state and the record, borrowed from the
// wallet's table.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"

enum : int { LST_CHK_TOGGLE = 0, LST_CHK_DATAS = 1 };

// Object data on a view with checks: its toggle cell.
constexpr const char *LST_CHK_TOGGLE_DATA = "togrdr_data";

// Sort ids of the columns.
enum : int { LST_ACC_SORT_POS = 1, LST_ACC_SORT_NAME = 2 };
enum : int { LST_CAT_SORT_NAME = 1, LST_CAT_SORT_USETXN = 2, LST_CAT_SORT_USECFG = 3 };
enum : int {
  LST_PAY_SORT_USETXN = 2,
  LST_PAY_SORT_USECFG = 3,
  LST_PAY_SORT_NAME = 4,
  LST_PAY_SORT_PAYMODE = 5,
  LST_PAY_SORT_CATEGORY = 6
};
enum : int { LST_TAG_SORT_USETXN = 2, LST_TAG_SORT_USECFG = 3, LST_TAG_SORT_NAME = 4 };

// ---------------------------------------------------------------- constructors

// The usage columns "# txn" and "# cfg" are created hidden; with them the
// headers show.
GtkWidget *ui_cat_listview_new(bool checks, bool usage);
GtkWidget *ui_pay_listview_new(bool checks, bool usage);
GtkWidget *ui_tag_listview_new(bool checks, bool usage);
GtkWidget *ui_acc_listview_new(bool checks);

// ---------------------------------------------------------------- filling

// type 0 all, 1 expense, 2 income. A search text of two bytes or more shows
// the categories whose name holds it and the parents of such subcategories.
void ui_cat_listview_populate(GtkWidget *view, int type, const char *search, bool with_hidden);
// mode 1 leaves out the accounts excluded from reports.
void ui_acc_listview_populate(GtkWidget *view, int mode, const char *search, bool hide_closed);
void ui_pay_listview_populate(GtkWidget *view, const char *search, bool with_hidden);
// Every tag, the key-0 tag included; the flag is not used.
void ui_tag_listview_populate(GtkWidget *view, int flag);

// ---------------------------------------------------------------- checks and filters

// Copies every row's check into the filter's selection; the number of
// selection entries that changed.
int ui_acc_listview_toggle_to_filter(GtkWidget *view, Filter *flt);
int ui_cat_listview_toggle_to_filter(GtkWidget *view, Filter *flt);
int ui_pay_listview_toggle_to_filter(GtkWidget *view, Filter *flt);
int ui_tag_listview_toggle_to_filter(GtkWidget *view, Filter *flt);

// "all", "non" or "inv" on every row; any other word changes nothing.
void ui_acc_listview_quick_select(GtkWidget *view, const char *word);
void ui_cat_listview_quick_select(GtkWidget *view, const char *word);
void ui_pay_listview_quick_select(GtkWidget *view, const char *word);
void ui_tag_listview_quick_select(GtkWidget *view, const char *word);

// Ticks the first row of the account; never clears a check.
void ui_acc_listview_toggle_key(GtkWidget *view, uint32_t key);

// ---------------------------------------------------------------- rows

// Append an unchecked row (records without a name are not added); the
// account, tag and category rows are selected, the category row under the
// given parent row (or at the root) with the tree expanded down to it.
void ui_acc_listview_add(GtkWidget *view, Account *acc);
void ui_tag_listview_add(GtkWidget *view, Tag *tag);
void ui_pay_listview_add(GtkWidget *view, Payee *pay);
void ui_cat_listview_add(GtkWidget *view, Category *cat, GtkTreeIter *parent);

// The key of the selected record, 0 when nothing is selected.
uint32_t ui_acc_listview_get_selected_key(GtkWidget *view);
uint32_t ui_pay_listview_get_selected_key(GtkWidget *view);
uint32_t ui_tag_listview_get_selected_key(GtkWidget *view);
// nullptr when nothing or the key-0 category is selected.
Category *ui_cat_listview_get_selected(GtkWidget *view);
// The top-level category of the selection and its row.
Category *ui_cat_listview_get_selected_parent(GtkWidget *view, GtkTreeIter *parent);

void ui_acc_listview_remove_selected(GtkWidget *view);
void ui_pay_listview_remove_selected(GtkWidget *view);
void ui_tag_listview_remove_selected(GtkWidget *view);
// With its child rows.
void ui_cat_listview_remove_selected(GtkWidget *view);

void ui_acc_listview_select_account(GtkWidget *view, const Account *acc);

// Sorts the model again by its current column and order.
void ui_acc_listview_resort(GtkTreeSortable *sortable);
void ui_cat_listview_resort(GtkTreeSortable *sortable);

// ---------------------------------------------------------------- sort functions (data: the sort id)

gint ui_acc_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);
gint ui_cat_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);
gint ui_pay_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);
gint ui_tag_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);

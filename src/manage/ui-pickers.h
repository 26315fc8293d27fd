// The pickers with which forms name an account, a category, a payee or an
// account group: the user types the name, helped by completion, or chooses
// it from a list.
//
// The account, category and payee pickers are a linked box of a text entry
// and a menu button whose popover lists the rows of the entry's completion;
// every function takes that box. The group picker is a combo box with an
// entry. Texts are looked up trimmed and ignoring ASCII case; completion
// matches a substring after NFKD and case folding (the group picker keeps
// GTK's prefix match). The add-new readers create what the text names when
// it does not exist yet, without touching the change counter.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"

// ---------------------------------------------------------------- category

GtkWidget *ui_cat_comboentry_new(GtkWidget *label);
GtkWidget *ui_cat_comboentry_get_entry(GtkWidget *picker);
// The category whose full name the text is; nullptr for none or a blank text.
Category *ui_cat_comboentry_get(GtkWidget *picker);
uint32_t ui_cat_comboentry_get_key(GtkWidget *picker);
// "cat" or "cat:subcat", created when missing; 0 for a blank text or a path
// with an empty part.
uint32_t ui_cat_comboentry_get_key_add_new(GtkWidget *picker);
// The full name of the category of the key, or an empty text.
void ui_cat_comboentry_set_active(GtkWidget *picker, uint32_t key);
// One row for a category that has a name.
void ui_cat_comboentry_add(GtkWidget *picker, Category *cat);
void ui_cat_comboentry_clear(GtkWidget *picker);
// 1: income categories listed first; anything else: expense first.
void ui_cat_comboentry_set_sort_type(GtkWidget *picker, int type);

// ---------------------------------------------------------------- payee

GtkWidget *ui_pay_comboentry_new(GtkWidget *label);
GtkWidget *ui_pay_comboentry_get_entry(GtkWidget *picker);
// The key-0 payee for a blank text; nullptr when no payee has the name.
Payee *ui_pay_comboentry_get(GtkWidget *picker);
uint32_t ui_pay_comboentry_get_key(GtkWidget *picker);
// Created (trimmed) when missing; 0 for a blank text.
uint32_t ui_pay_comboentry_get_key_add_new(GtkWidget *picker);
void ui_pay_comboentry_set_active(GtkWidget *picker, uint32_t key);

// ---------------------------------------------------------------- account

// Empty until populated.
GtkWidget *ui_acc_comboentry_new(GtkWidget *label);
GtkWidget *ui_acc_comboentry_get_entry(GtkWidget *picker);
// Empties the entry and lists every open account of the table but the one
// of the excluded key (mode 1 also leaves out those excluded from reports),
// by position.
void ui_acc_comboentry_populate(GtkWidget *picker, const KeyedTable<Account> &table, int mode);
void ui_acc_comboentry_populate_except(GtkWidget *picker, const KeyedTable<Account> &table, uint32_t except, int mode);
Account *ui_acc_comboentry_get(GtkWidget *picker);
uint32_t ui_acc_comboentry_get_key(GtkWidget *picker);
// The account's name, listed or not; an empty text for none.
void ui_acc_comboentry_set_active(GtkWidget *picker, uint32_t key);
// The only listed account's name, when exactly one is listed.
void ui_acc_comboentry_set_single(GtkWidget *picker);

// ---------------------------------------------------------------- group

GtkWidget *ui_grp_comboentry_new(GtkWidget *label);
void ui_grp_comboentry_populate(GtkWidget *picker, const KeyedTable<Group> &table);
void ui_grp_comboentry_populate_except(GtkWidget *picker, const KeyedTable<Group> &table, int64_t except);
Group *ui_grp_comboentry_get(GtkWidget *picker);
uint32_t ui_grp_comboentry_get_key(GtkWidget *picker);
// Created (trimmed) when missing; 0 for a blank text.
uint32_t ui_grp_comboentry_get_key_add_new(GtkWidget *picker);
// True and the group's name for an existing group other than key 0; false
// and an empty text otherwise.
bool ui_grp_comboentry_set_active(GtkWidget *picker, uint32_t key);
void ui_grp_comboentry_add(GtkWidget *picker, const Group *grp);

// ---------------------------------------------------------------- shared by the popover pickers

// Columns of the stores.
enum : int { UI_CAT_COL_CATEGORY = 0, UI_CAT_COL_FULLNAME = 1 };
enum : int { UI_PAY_COL_NAME = 0 };
enum : int { UI_ACC_COL_NAME = 0, UI_ACC_COL_POS = 1 };

// The completion's match: the row's text (NFKD, case-folded) holds the key
// GTK hands over, normalised the same way, anywhere. Rows without a record
// or a name never match.
gboolean ui_picker_completion_match(GtkEntryCompletion *completion, const gchar *key, GtkTreeIter *iter, gpointer data);

// The store behind a popover picker's completion and list.
GtkTreeModel *ui_picker_get_model(GtkWidget *picker);
// The popover's tree view and menu button.
GtkWidget *ui_picker_get_treeview(GtkWidget *picker);
GtkWidget *ui_picker_get_button(GtkWidget *picker);

// A menu button ("pan-down-symbolic", pointing left) whose popover holds the
// view in a framed list; each time it toggles the popover is made as wide as
// the entry plus 20 pixels. The view gets hover selection, no headers,
// single-click activation and no interactive search; its owner handles
// "row-activated" and closes the popover with ui_picker_popdown.
GtkWidget *ui_picker_popover_button_new(GtkWidget *entry, GtkWidget *treeview);
void ui_picker_popdown(GtkWidget *treeview);

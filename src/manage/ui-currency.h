// The currency combo box of the account form and the currency list of the
// "Currencies" dialog. Both read the wallet's currency table and its base
// currency; neither changes a currency.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"

// ---------------------------------------------------------------- combo box

// Columns of the combo box's store.
enum : int { LST_CURRENCY_KEY = 0, LST_CURRENCY_NAME = 1 };

// Empty until populated; the caption (may be NULL) gets it as its mnemonic
// widget. Rows sort by name (locale collation, unnamed first); a row
// without a name shows "(none)".
GtkWidget *ui_cur_combobox_new(GtkWidget *label);
// Every currency of the table but the one of the excluded key.
void ui_cur_combobox_populate_except(GtkWidget *combo, const KeyedTable<Currency> &table, int64_t except);
void ui_cur_combobox_populate(GtkWidget *combo, const KeyedTable<Currency> &table);
// The active row's key; 0 when no row is active.
uint32_t ui_cur_combobox_get_key(GtkWidget *combo);
// The first row of that key becomes active; no row when none has it.
void ui_cur_combobox_set_active(GtkWidget *combo, uint32_t key);

// ---------------------------------------------------------------- list view

// Columns of the list's store: the check and the currency (borrowed).
enum : int { LST_CUR_TOGGLE = 0, LST_CUR_DATAS = 1 };
// The list's one sort id: base currency first, then by ISO code.
enum : int { LST_CUR_SORT_ISO = 1 };

// "Visible" check column only with checks.
GtkWidget *ui_cur_listview_new(bool checks);
// One unchecked row per currency of the wallet.
void ui_cur_listview_populate(GtkWidget *view);
// An unchecked row, sorted into place, for a currency with a name.
void ui_cur_listview_add(GtkWidget *view, Currency *cur);
// 0 when nothing is selected.
uint32_t ui_cur_listview_get_selected_key(GtkWidget *view);
// The row only; the currency stays.
void ui_cur_listview_remove_selected(GtkWidget *view);
gint ui_cur_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data);

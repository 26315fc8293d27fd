// The home "Future" and "Remind" lists: transactions dated after today and
// transactions flagged to remind, across the accounts that are not closed.
#pragma once

#include <gtk/gtk.h>

struct MainWindow;

enum : int { HUB_TXN_FUTURE = 1, HUB_TXN_REMIND = 2 };

// which: HUB_TXN_FUTURE or HUB_TXN_REMIND; NULL for any other value.
GtkWidget *hub_txn_panel_new(MainWindow *rec, int which);
// Refills both lists.
void hub_txn_lists_populate(MainWindow *rec);
// Edits the row's transaction; an accepted edit counts one change.
void hub_txn_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column, gpointer data);

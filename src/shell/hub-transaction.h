// The home "Future" and "Remind" lists: transactions dated after today and
// transactions flagged to remind, across the accounts that are not closed.
// Each list is built, and filled, when its page is first shown (or its
// getter is first called); until then its page holds an empty box.
#pragma once

#include <gtk/gtk.h>

struct MainWindow;

enum : int { HUB_TXN_FUTURE = 1, HUB_TXN_REMIND = 2 };

// The page of the list; which: HUB_TXN_FUTURE or HUB_TXN_REMIND, NULL for
// any other value.
GtkWidget *hub_txn_panel_new(MainWindow *rec, int which);
// Builds the list of the stack's visible page, and each list whose page is
// shown later; call once the pages are in the stack.
void hub_txn_lists_follow_stack(MainWindow *rec);
// The list, built and filled (when the bottom lists are on) at the first
// call; NULL for another `which` or before its page exists.
GtkWidget *hub_txn_list_get(MainWindow *rec, int which);
// Refills the lists built so far.
void hub_txn_lists_populate(MainWindow *rec);
// Lays out the columns of the lists built so far as the preferences have
// them, account column shown; the lists built later start so.
void hub_txn_lists_columns_apply(MainWindow *rec);
// Edits the row's transaction; an accepted edit counts one change.
void hub_txn_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column, gpointer data);

// The home "Scheduled" panel: the scheduled templates that are late or due
// within a chosen range, with their totals, and Skip, Post and Edit & Post
// on the selected rows; and the posting of everything due.
#pragma once

#include <string>

#include <gtk/gtk.h>

struct MainWindow;
struct Template;
struct Transaction;

GtkWidget *hub_scheduled_panel_new(MainWindow *rec);
// Refills the list (widget: any widget of the main window).
void hub_scheduled_refresh(GtkWidget *widget);
// Posts every due occurrence of every scheduled template; with report 1 it
// refreshes the panels when something was posted and shows the count.
int hub_scheduled_post_all(GtkWidget *widget, int report);

// The commands on the selected rows.
void hub_scheduled_action_skip(GtkWidget *widget, MainWindow *rec);
void hub_scheduled_action_post(GtkWidget *widget, MainWindow *rec);
void hub_scheduled_action_editpost(GtkWidget *widget, MainWindow *rec);
// Posts one occurrence of the template through the post dialog.
void hub_scheduled_edit_and_post(MainWindow *rec, Template *tpl);
// The selection's commands and sum: Skip, Post and Edit & Post with a row
// selected, the sum of two rows or more.
void hub_scheduled_update(MainWindow *rec);
void hub_scheduled_selection_update(GtkTreeSelection *selection, gpointer data);

// Why txn_add refused the transaction (its account or transfer target
// missing or closed, or the transfer's other side not given).
std::string hub_scheduled_refusal_reason(const Transaction *txn);

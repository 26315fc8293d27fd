// The home "Total chart" panel: a donut of the largest spending by
// category, payee or account (the rest as "Other"), or of the balances of
// accounts or account groups, over a date range.
#pragma once

#include <gtk/gtk.h>

struct MainWindow;

GtkWidget *hub_total_panel_new(MainWindow *rec);
// A new filter from the preferences; the view and raw states follow them.
void hub_total_setup(MainWindow *rec);
void hub_total_dispose(MainWindow *rec);
// Empties the item list.
void hub_total_clear(MainWindow *rec);
// Recomputes (widget: any widget of the main window); nothing before setup.
void hub_total_refresh(GtkWidget *widget);
// Gives the item list to the chart.
void hub_total_chart_update(GtkWidget *widget);

// The view code of an action state ("topcat" 1 .. "grpbal" 5, else 0) and
// the state of a view code ("topcat" for codes it does not know).
int hub_total_view_code(const char *state);
const char *hub_total_view_state(int code);

// The home "Time chart" panel: month by month spending, revenue or both, or
// the running balances of accounts, account groups or all accounts, as
// stacked columns over a date range.
#pragma once

#include <gtk/gtk.h>

struct MainWindow;

GtkWidget *hub_time_panel_new(MainWindow *rec);
void hub_time_setup(MainWindow *rec);
void hub_time_dispose(MainWindow *rec);
void hub_time_clear(MainWindow *rec);
void hub_time_refresh(GtkWidget *widget);
void hub_time_chart_update(GtkWidget *widget);

// "expmon" 1, "incmon" 5, "expinc" 6, "accbal" 2, "grpbal" 4, "allbal" 3,
// else 0; and back ("expmon" for codes it does not know).
int hub_time_view_code(const char *state);
const char *hub_time_view_state(int code);

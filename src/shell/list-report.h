// The result lists of the reports: the statistics list (one row per key
// with expense, income, total and their shares) and the trend-time list (one
// row per key and one column per interval of a DataTable, with average and
// total). A total row carries the position G_MAXINT in store column 0: it
// is bold, cannot be selected and always sorts last.
#pragma once

#include <gtk/gtk.h>

struct DataTable;

constexpr int LST_REPORT_POS_TOTAL = G_MAXINT;

// Statistics store columns.
enum : int {
  LST_REPDIST_POS = 0,
  LST_REPDIST_KEY = 1,
  LST_REPDIST_NAME = 2,
  LST_REPDIST_EXPENSE = 3,
  LST_REPDIST_INCOME = 4,
  LST_REPDIST_TOTAL = 5,
  LST_REPDIST_LABEL = 6,  // markup, or NULL
  NUM_LST_REPDIST = 7,
};

// Trend-time store columns.
enum : int {
  LST_REPTIME_POS = 0,
  LST_REPTIME_KEY = 1,
  LST_REPTIME_NAME = 2,
  LST_REPTIME_ROW = 3,  // the row's DataRow (borrowed)
  LST_REPTIME_LABEL = 4,
  NUM_LST_REPTIME = 5,
};

// Sort ids of the trend-time list: an interval column's id is its column
// index in the table; the three fixed columns sit at the top of the id range,
// where no interval index can reach.
enum : int {
  LST_REPTIME_SORT_NAME = G_MAXINT - 3,
  LST_REPTIME_SORT_AVERAGE = G_MAXINT - 2,
  LST_REPTIME_SORT_TOTAL = G_MAXINT - 1,
};

// The statistics view's record: the report's totals, set by its owner.
struct ListReportStatData {
  double total_expense = 0;
  double total_income = 0;
};

GtkTreeStore *list_report_stat_store_new();
GtkTreeStore *list_report_time_store_new();

GtkWidget *list_report_stat_view_new();
ListReportStatData *list_report_stat_view_get_data(GtkWidget *view);
// Mode 1 clipboard, 2 print (tabs; the total row begins with '#'), 3 CSV
// (';'). With by_category, names of category keys become full names.
GString *list_report_stat_to_text(int mode, GtkWidget *view, bool by_category, const char *title);

// The trend-time view has fixed-height rows and fixed-width columns, each as
// wide as its header and its widest cell text. The widths are fitted to the
// rows of the model when the view is realized, when it is given a model and
// at the end of list_report_time_set_columns (the last two only on a realized
// view), and again when the amount format or the font has changed; a caller
// that adds rows to the attached model of a realized view calls
// list_report_time_columns_fit afterwards.
//
// The view has a column only for each interval in sight: as the list
// scrolls horizontally, its columns show other intervals (title, sort id,
// width, style) and spacers keep every interval at its place, so a column
// of an interval is found by its sort id only while it is in sight.
// list_report_time_set_columns keeps the columns it built last when the
// table's intervals have the same labels and future marks (a table may
// have hundreds of them); it registers the sort function of each interval
// on the store, which list_report_time_sort_funcs_set does alone. The text
// of list_report_time_to_text has every interval.
GtkWidget *list_report_time_view_new();
void list_report_time_set_columns(GtkWidget *view, GtkTreeStore *store, const DataTable *table, bool show_average);
void list_report_time_sort_funcs_set(GtkTreeStore *store, const DataTable *table);
void list_report_time_columns_fit(GtkWidget *view);
GString *list_report_time_to_text(int mode, GtkWidget *view, bool by_category);

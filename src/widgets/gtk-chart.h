// The chart widget: the amounts of a tree model as columns, a donut or a
// line, or the interval columns of a report table as stacked columns
// (absolute or scaled to 100 %). It copies what it shows when the data is
// given, scrolls horizontally through what does not fit, shows tooltips,
// drills into rows with children and prints itself.
//
// Calling order: create with a type, set the palette, currency and display
// options, then give the data (which redraws); after changing options later,
// call gtk_chart_queue_redraw().
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

struct DataTable;

#define GTK_TYPE_CHART (gtk_chart_get_type())
#define GTK_CHART(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GTK_TYPE_CHART, GtkChart))
#define GTK_CHART_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), GTK_TYPE_CHART, GtkChartClass))
#define GTK_IS_CHART(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), GTK_TYPE_CHART))

typedef struct _GtkChart GtkChart;
typedef struct _GtkChartClass GtkChartClass;
typedef struct _GtkChartPrivate GtkChartPrivate;

struct _GtkChart {
  GtkBox box;
  GtkChartPrivate *priv;
};

struct _GtkChartClass {
  GtkBoxClass parent_class;
};

enum ChartType : int32_t {
  CHART_TYPE_NONE = 0,
  CHART_TYPE_COL = 1,
  CHART_TYPE_PIE = 2,
  CHART_TYPE_LINE = 3,
  CHART_TYPE_STACK = 4,
  CHART_TYPE_STACK100 = 5,
};

// Store column 0 of a total row, in the report stores the chart reads.
constexpr int CHART_TOTAL_ROW_KEY = G_MAXINT;

GType gtk_chart_get_type(void);
GtkWidget *gtk_chart_new(gint type);

void gtk_chart_set_datas_none(GtkChart *chart);
// Items from the top-level rows of the model: column 0 a key (total rows
// skipped), column 2 the label, the two double columns the values; pass the
// same column twice for one series. Title and subtitle are copied.
void gtk_chart_set_datas_total(GtkChart *chart, GtkTreeModel *model, guint column1, guint column2,
                               const gchar *title, const gchar *subtitle);
// Stacked interval columns from the rows of the view's model (column 3 holds
// each row's DataRow) and the table's columns, titled with the table's
// column labels. Nothing is loaded without a table or with a zero count.
void gtk_chart_set_datas_time(GtkChart *chart, GtkTreeView *treeview, DataTable *table, guint nbrows,
                              guint nbcols, const gchar *title, const gchar *subtitle);
void gtk_chart_set_type(GtkChart *chart, gint type);
void gtk_chart_set_color_scheme(GtkChart *chart, gint index);
void gtk_chart_set_minor_prefs(GtkChart *chart, gdouble rate, const gchar *symbol);
void gtk_chart_set_absolute(GtkChart *chart, gboolean absolute);
void gtk_chart_set_currency(GtkChart *chart, guint32 kcur);
void gtk_chart_set_overdrawn(GtkChart *chart, gdouble minimum, gdouble maximum);
void gtk_chart_set_showmono(GtkChart *chart, gboolean mono);
void gtk_chart_set_showsubtitle(GtkChart *chart, gboolean visible);
void gtk_chart_set_smallfont(GtkChart *chart, gboolean small);
// 8 to 41 pixels, truncated; anything else selects the automatic width.
void gtk_chart_set_barw(GtkChart *chart, gdouble barw);
void gtk_chart_show_legend(GtkChart *chart, gboolean visible, gboolean showextracol);
void gtk_chart_show_overdrawn(GtkChart *chart, gboolean visible);
void gtk_chart_show_average(GtkChart *chart, gdouble value, gboolean visible);
void gtk_chart_show_xval(GtkChart *chart, gboolean visible);
void gtk_chart_show_minor(GtkChart *chart, gboolean minor);
// Relayout, static redraw and a queued draw, when the chart is realized.
void gtk_chart_queue_redraw(GtkChart *chart);
// One landscape page through the print dialog; with a folder and a file
// name the print-to-file output is preset to them.
void gtk_chart_print(GtkChart *chart, GtkWindow *parent, const gchar *dirname, const gchar *filename);

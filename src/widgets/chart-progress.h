// The budget progress chart: one horizontal bar per category of a budget
// report, filled in proportion of the spent amount to the budget and
// coloured green, orange (80 % up to 100 %) or red (over budget), with the
// budget, the result and a status text beside it. Rows with at least two
// subcategories can be drilled into; it scrolls by rows and prints over as
// many pages as its rows need.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#define GTK_TYPE_CHARTPROGRESS (ui_chart_progress_get_type())
#define GTK_CHARTPROGRESS(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GTK_TYPE_CHARTPROGRESS, ChartProgress))
#define GTK_CHARTPROGRESS_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), GTK_TYPE_CHARTPROGRESS, ChartProgressClass))
#define GTK_IS_CHARTPROGRESS(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), GTK_TYPE_CHARTPROGRESS))

typedef struct _ChartProgress ChartProgress;
typedef struct _ChartProgressClass ChartProgressClass;
typedef struct _ChartProgressPrivate ChartProgressPrivate;

struct _ChartProgress {
  GtkBox box;
  ChartProgressPrivate *priv;
};

struct _ChartProgressClass {
  GtkBoxClass parent_class;
};

// Store column 0 of the unbudgeted row, which the chart leaves out.
constexpr int CHART_PROGRESS_SKIP_KEY = G_MAXINT - 2;

GType ui_chart_progress_get_type(void);
GtkWidget *ui_chart_progress_new(void);
// Bars from the model's top-level rows (column 0 key, 2 name, 3 spent,
// 4 budget, 7 status). The model is kept, not copied, and must outlive its
// use; the headings, title and subtitle are copied when given.
void ui_chart_progress_set_dualdatas(ChartProgress *chart, GtkTreeModel *model, const gchar *coltitle1,
                                     const gchar *coltitle2, const gchar *title, const gchar *subtitle);
void ui_chart_progress_set_title(ChartProgress *chart, const gchar *title);
void ui_chart_progress_set_subtitle(ChartProgress *chart, const gchar *subtitle);
void ui_chart_progress_show_minor(ChartProgress *chart, gboolean minor);
void ui_chart_progress_set_currency(ChartProgress *chart, guint32 kcur);
void ui_chart_progress_set_color_scheme(ChartProgress *chart, gint index);
void ui_chart_progress_scrollbar_setvalues(ChartProgress *chart);
// Landscape pages through the print dialog; with a folder and a file name
// the print-to-file output is preset to them.
void gtk_chart_progress_print(ChartProgress *chart, GtkWindow *parent, const gchar *dirname, const gchar *filename);

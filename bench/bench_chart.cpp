// Drawing of the two chart widgets into image surfaces: a 24-column stack
// chart of 30 items, a 1,461-column time chart (four years of days) and a
// 500-row budget progress chart. A frame is a full redraw after a change of
// size or data (layout, static layer, data layer); a hover frame only copies
// the static layer and draws the data layer over it. GTK needs a display:
// run under xvfb-run.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_env.h"
#include "core/datatable.h"
#include "widgets/chart-progress-private.h"
#include "widgets/gtk-chart-private.h"

namespace {

// A realized widget in an offscreen window of the given size.
GtkWidget *offscreen(GtkWidget *child, int width, int height) {
  // The size request comes before the window is shown, and the loop then runs until no event is
  // pending, so the child has its allocation when this returns. use_image_surface reads that
  // allocation and must be called afterwards.
  GtkWidget *window = gtk_offscreen_window_new();
  gtk_widget_set_size_request(child, width, height);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  while (gtk_events_pending()) gtk_main_iteration();
  return window;
}

// Draws the widget as its window would, onto the target.
void draw_onto(cairo_surface_t *target, GtkWidget *area) {
  cairo_t *cr = cairo_create(target);
  gtk_widget_draw(area, cr);
  cairo_destroy(cr);
}

// Replaces the widget's off-screen layer by an image surface of its size.
void use_image_surface(cairo_surface_t **surface, GtkWidget *area) {
  // The field holds one reference to its surface, so the old one is released before the pointer is
  // overwritten. The widget then owns the new surface.
  if (*surface) cairo_surface_destroy(*surface);
  *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(area),
                                        gtk_widget_get_allocated_height(area));
}

// Made-up report data in the shape the chart takes: a DataTable for the columns, and a tree view
// whose store points at one DataRow per item. The store keeps bare pointers, so this object has to
// outlive any chart that was given its view.
struct TimeTable {
  DataTable table;
  // Rows are held by pointer so that their addresses, which the store keeps, stay the same when
  // the vector grows.
  std::vector<std::unique_ptr<DataRow>> rows;
  GtkTreeStore *store = gtk_tree_store_new(5, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_STRING);
  GtkWidget *view = nullptr;

  TimeTable(int ncols, int nrows, int days_per_col) {
    table.nbcols = static_cast<uint32_t>(ncols);
    table.cols.resize(static_cast<size_t>(ncols));
    for (int c = 0; c < ncols; c++) {
      DataCol &col = table.cols[static_cast<size_t>(c)];
      col.label = "Col " + std::to_string(c);
      col.short_label = std::to_string(c % 31 + 1);
      // Columns per year: 12 at 30 days a column, 365 at one day. With 24 columns the years start
      // at columns 0 and 12, labelled 2021 and 2022. days_per_col must lie between 1 and 365, or
      // the division or the remainder below would be by zero.
      const int per_year = 365 / days_per_col;
      if (c % per_year == 0) {
        col.flags |= DT_COL_YEAR_START;
        col.year_label = std::to_string(2021 + c / per_year);
      }
      // The last quarter is the future: of 24 columns, 18 is the last past one and 19 to 23 are
      // flagged as future.
      if (c == ncols * 3 / 4) col.flags |= DT_COL_LAST_PAST;
      if (c > ncols * 3 / 4) col.flags |= DT_COL_FUTURE;
    }
    // The view is never put in a container, so its floating reference is sunk here and given back
    // in the destructor.
    view = GTK_WIDGET(g_object_ref_sink(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store))));
    // An untitled column goes first, which puts table column c at position c + 1 of the view.
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new());
    for (const DataCol &col : table.cols) {
      GtkTreeViewColumn *column = gtk_tree_view_column_new();
      gtk_tree_view_column_set_title(column, col.label.c_str());
      gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    }
    for (int r = 0; r < nrows; r++) {
      auto row = std::make_unique<DataRow>();
      row->nbcols = table.nbcols;
      row->expense.assign(table.nbcols, 0);
      row->income.assign(table.nbcols, 0);
      for (int c = 0; c < ncols; c++) {
        // A wave of whole numbers between 10 and 70, shifted by the row number so that the rows
        // differ. Rows 4, 9, 14 and so on become income at three times the value; the others are
        // expenses and so negative.
        const double v = std::round(40 + 30 * std::sin(c * 0.37 + r));
        if (r % 5 == 4) row->income[static_cast<size_t>(c)] = v * 3;
        else row->expense[static_cast<size_t>(c)] = -v;
      }
      const std::string name = "Category " + std::to_string(r);
      // The pointer is stored before the row is moved into the vector. Moving the unique_ptr
      // leaves the DataRow where it is, so the stored address stays good.
      gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, 0, r, 1, r, 2, name.c_str(), 3, row.get(), -1);
      rows.push_back(std::move(row));
    }
    // The closing total row has G_MAXINT in place of an index and no DataRow behind it. It is the
    // reason why callers pass a row count of nrows + 1.
    gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, 0, G_MAXINT, 1, G_MAXINT, 2, "Total", 3,
                                      nullptr, -1);
  }
  ~TimeTable() {
    g_object_unref(view);
    g_object_unref(store);
  }
};

// A stack chart in an offscreen window, ready to draw. The member order matters: the wallet comes
// first because the constructor reads GLOBALS, and the data outlives the destructor body, in which
// the window and the chart inside it are destroyed.
struct StackBench {
  WalletEnv wallet{kBenchToday};
  TimeTable data;
  GtkChart *chart;
  GtkWidget *window;
  cairo_surface_t *target;

  StackBench(int ncols, int nrows, int days_per_col, int width, int height)
      : data(ncols, nrows, days_per_col), chart(GTK_CHART(gtk_chart_new(CHART_TYPE_STACK))) {
    gtk_chart_set_currency(chart, GLOBALS->curr);
    gtk_chart_show_xval(chart, TRUE);
    window = offscreen(GTK_WIDGET(chart), width, height);
    // Done once the window has settled and the drawing area has its size, and before the data
    // arrives, so that what is drawn from here on goes to memory and not to a surface of the
    // display.
    use_image_surface(&chart->priv->surface, chart->priv->drawarea);
    gtk_chart_set_datas_time(chart, GTK_TREE_VIEW(data.view), &data.table, static_cast<guint>(nrows + 1),
                             static_cast<guint>(ncols), "Spending", "Range");
    target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  ~StackBench() {
    cairo_surface_destroy(target);
    gtk_widget_destroy(window);
  }
  // The order is fixed: the layout sets the geometry, the static layer is drawn from it, and the
  // hover frame copies that layer to the target.
  void full_frame() {
    chart_relayout(chart);
    chart_draw_static(chart);
    hover_frame();
  }
  void hover_frame() { draw_onto(target, chart->priv->drawarea); }
};

void BM_Stack24Columns30Items(benchmark::State &state) {
  StackBench b(24, 30, 30, 1000, 500);
  for (auto _ : state) b.full_frame();
  state.counters["visible"] = b.chart->priv->geometry.visible;
}
BENCHMARK(BM_Stack24Columns30Items)->Unit(benchmark::kMillisecond);

void BM_Stack24Columns30ItemsHover(benchmark::State &state) {
  StackBench b(24, 30, 30, 1000, 500);
  // One full frame outside the timing gives the hover frames a finished static layer to copy.
  b.full_frame();
  for (auto _ : state) b.hover_frame();
}
BENCHMARK(BM_Stack24Columns30ItemsHover)->Unit(benchmark::kMillisecond);

void BM_TimeChart1461Columns(benchmark::State &state) {
  // One column a day across a widget 1000 pixels wide, which is more columns than pixels.
  StackBench b(1461, 6, 1, 1000, 400);
  for (auto _ : state) b.full_frame();
  state.counters["visible"] = b.chart->priv->geometry.visible;
}
BENCHMARK(BM_TimeChart1461Columns)->Unit(benchmark::kMillisecond);

void BM_TimeChart1461ColumnsLoad(benchmark::State &state) {
  StackBench b(1461, 6, 1, 1000, 400);
  // The literals repeat the constructor's sizes: 7 is the 6 rows plus the total, 1461 the columns.
  // They have to change together with the line that builds b.
  for (auto _ : state)
    gtk_chart_set_datas_time(b.chart, GTK_TREE_VIEW(b.data.view), &b.data.table, 7, 1461, "Spending", "Range");
}
BENCHMARK(BM_TimeChart1461ColumnsLoad)->Unit(benchmark::kMillisecond);

// The counterpart of StackBench for the progress chart. The wallet is declared first, so it is
// live when the chart is created by its member initializer.
struct ProgressBench {
  WalletEnv wallet{kBenchToday};
  GtkTreeStore *store = gtk_tree_store_new(8, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                                           G_TYPE_INT, G_TYPE_DOUBLE, G_TYPE_STRING);
  ChartProgress *chart = GTK_CHARTPROGRESS(ui_chart_progress_new());
  GtkWidget *window;
  cairo_surface_t *target;

  ProgressBench(int nrows, int width, int height) {
    for (int i = 0; i < nrows; i++) {
      // Budgets run from -100 to -490 and spending from 30 % to 126 % of them. Both are negative,
      // so spent < budget means overspent. Row 6 has a budget of -160 and spends 102 % of it,
      // -163.2, which gives a result of -3.2 and " over"; row 5 stays at 90 % and gets " left".
      const double budget = -100.0 - 10 * (i % 40);
      const double spent = budget * (0.3 + (i % 9) * 0.12);
      const std::string name = "Category number " + std::to_string(i);
      gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, 0, i, 1, i, 2, name.c_str(), 3, spent, 4, budget,
                                        5, 0, 6, spent - budget, 7, spent < budget ? " over" : " left", -1);
    }
    ui_chart_progress_set_currency(chart, GLOBALS->curr);
    window = offscreen(GTK_WIDGET(chart), width, height);
    use_image_surface(&chart->priv->surface, chart->priv->drawarea);
    ui_chart_progress_set_dualdatas(chart, GTK_TREE_MODEL(store), "Budget", "Result", "Budget by category",
                                    "Range");
    target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  }
  ~ProgressBench() {
    cairo_surface_destroy(target);
    // The window takes the chart with it, and the store's own reference is dropped after that.
    gtk_widget_destroy(window);
    g_object_unref(store);
  }
  void full_frame() {
    progress_relayout(chart);
    progress_draw_static(chart);
    hover_frame();
  }
  void hover_frame() { draw_onto(target, chart->priv->drawarea); }
};

void BM_Progress500Rows(benchmark::State &state) {
  ProgressBench b(500, 900, 700);
  for (auto _ : state) b.full_frame();
  state.counters["visible"] = b.chart->priv->geometry.visible;
}
BENCHMARK(BM_Progress500Rows)->Unit(benchmark::kMillisecond);

void BM_Progress500RowsLoad(benchmark::State &state) {
  ProgressBench b(500, 900, 700);
  for (auto _ : state) {
    ui_chart_progress_set_dualdatas(b.chart, GTK_TREE_MODEL(b.store), "Budget", "Result", "Budget by category",
                                    "Range");
    b.hover_frame();
  }
}
BENCHMARK(BM_Progress500RowsLoad)->Unit(benchmark::kMillisecond);

void BM_Progress500RowsScroll(benchmark::State &state) {
  ProgressBench b(500, 900, 700);
  b.full_frame();
  GtkAdjustment *adj = b.chart->priv->adjustment;
  double v = 0;
  for (auto _ : state) {
    // A GtkAdjustment signals a change only when its value differs from the last, so v moves at
    // each step: 1, 2 and on to 400, then back to 0.
    v = v >= 400 ? 0 : v + 1;
    gtk_adjustment_set_value(adj, v);  // static redraw of the rows shown
    b.hover_frame();
  }
}
BENCHMARK(BM_Progress500RowsScroll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  // GTK goes first because it takes its own options out of argv; left in, they would be reported
  // as unrecognized by the benchmark library below.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench_chart needs a display; run it under xvfb-run\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

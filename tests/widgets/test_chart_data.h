// Shared pieces of the chart tests: small stores shaped like the report
// stores the charts read, report tables of monthly columns, windows that
// hold a chart at a fixed size, synthetic pointer events, pixel reading and
// a print run that exports instead of showing the dialog.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/datatable.h"
#include "core/records.h"
#include "support/gui_shot.h"
#include "widgets/chart-progress-private.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"
#include "widgets_test_util.h"
#include "jv-paths.h"

// ---------------------------------------------------------------- stores

// The statistics store: position, key, name, expense, income, total, label.
enum { STAT_POS, STAT_KEY, STAT_NAME, STAT_EXPENSE, STAT_INCOME, STAT_TOTAL, STAT_LABEL };

inline GtkTreeStore *stat_store_new() {
  return gtk_tree_store_new(7, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                            G_TYPE_STRING);
}

inline GtkTreeIter stat_row(GtkTreeStore *store, GtkTreeIter *parent, int pos, const char *name, double expense,
                            double income = 0) {
  GtkTreeIter iter;
  gtk_tree_store_insert_with_values(store, &iter, parent, -1, STAT_POS, pos, STAT_KEY, pos == G_MAXINT ? pos : pos + 1, STAT_NAME, name,
                                    STAT_EXPENSE, expense, STAT_INCOME, income, STAT_TOTAL, expense + income, -1);
  return iter;
}

inline void stat_total_row(GtkTreeStore *store, double expense, double income = 0) {
  stat_row(store, nullptr, CHART_TOTAL_ROW_KEY, "Total", expense, income);
}

// A statistics store of top-level rows with the given expense values and a
// total row at the end.
inline GtkTreeStore *stat_store_of(const std::vector<double> &values) {
  GtkTreeStore *store = stat_store_new();
  double sum = 0;
  for (size_t i = 0; i < values.size(); i++) {
    std::string name = "Item " + std::to_string(i);
    stat_row(store, nullptr, static_cast<int>(i), name.c_str(), values[i]);
    sum += values[i];
  }
  stat_total_row(store, sum);
  return store;
}

// The budget report store: position, key, name, spent, budget, fulfilled,
// result, status.
inline GtkTreeStore *budget_store_new() {
  return gtk_tree_store_new(8, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_INT,
                            G_TYPE_DOUBLE, G_TYPE_STRING);
}

inline GtkTreeIter budget_row(GtkTreeStore *store, GtkTreeIter *parent, int pos, const char *name, double spent,
                              double budget, const char *status = nullptr) {
  GtkTreeIter iter;
  gtk_tree_store_insert_with_values(store, &iter, parent, -1, 0, pos, 1, pos, 2, name, 3, spent, 4, budget, 5,
                                    budget != 0 ? static_cast<int>(spent * 100 / budget) : 0, 6, spent - budget, 7,
                                    status, -1);
  return iter;
}

// ---------------------------------------------------------------- report tables

// A report table of monthly columns with its trend store and view: rows of
// values per column (a total row is added at the end of the top level).
struct TimeData {
  std::unique_ptr<DataTable> table = std::make_unique<DataTable>();
  std::vector<std::unique_ptr<DataRow>> rows;
  GtkTreeStore *store = gtk_tree_store_new(5, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_STRING);
  GtkWidget *view = nullptr;

  TimeData() = default;
  TimeData(const TimeData &) = delete;
  TimeData &operator=(const TimeData &) = delete;
  ~TimeData() {
    if (view) g_object_unref(view);
    g_object_unref(store);
  }

  DataRow *datarow(const std::string &label, const std::vector<double> &values) {
    auto row = std::make_unique<DataRow>();
    row->nbcols = table->nbcols;
    row->label = label;
    row->expense.assign(table->nbcols, 0);
    row->income.assign(table->nbcols, 0);
    for (size_t c = 0; c < values.size() && c < table->nbcols; c++) {
      if (values[c] < 0) row->expense[c] = values[c];
      else row->income[c] = values[c];
    }
    rows.push_back(std::move(row));
    return rows.back().get();
  }

  GtkTreeIter add(GtkTreeIter *parent, int pos, const std::string &label, const std::vector<double> &values) {
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, parent, -1, 0, pos, 1, pos, 2, label.c_str(), 3,
                                      datarow(label, values), -1);
    return iter;
  }

  // The total row, summing the top-level rows added so far.
  void add_total() {
    std::vector<double> sum(table->nbcols, 0);
    for (const auto &r : rows)
      for (size_t c = 0; c < table->nbcols; c++) sum[c] += r->expense[c] + r->income[c];
    add(nullptr, CHART_TOTAL_ROW_KEY, "Total", sum);
  }

  // The view with the name column and one titled column per interval.
  GtkTreeView *treeview() {
    if (!view) {
      view = GTK_WIDGET(g_object_ref_sink(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store))));
      GtkCellRenderer *cell = gtk_cell_renderer_text_new();
      gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                  gtk_tree_view_column_new_with_attributes("", cell, "text", 2, nullptr));
      for (const DataCol &col : table->cols) {
        GtkTreeViewColumn *column = gtk_tree_view_column_new();
        gtk_tree_view_column_set_title(column, col.label.c_str());
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
      }
    }
    return GTK_TREE_VIEW(view);
  }
};

// Monthly columns from January of `year`; `last_past` is the last month
// before the future (-1 for none), later columns are future ones.
inline void time_data_months(TimeData &d, int ncols, int year, int last_past) {
  static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  d.table->nbcols = static_cast<uint32_t>(ncols);
  d.table->cols.resize(static_cast<size_t>(ncols));
  for (int c = 0; c < ncols; c++) {
    DataCol &col = d.table->cols[static_cast<size_t>(c)];
    const int y = year + c / 12;
    col.short_label = months[c % 12];
    col.label = col.short_label + " " + std::to_string(y);
    if (c % 12 == 0) {
      col.flags |= DT_COL_YEAR_START;
      col.year_label = std::to_string(y);
    }
    if (c == last_past) col.flags |= DT_COL_LAST_PAST;
    if (last_past >= 0 && c > last_past) col.flags |= DT_COL_FUTURE;
  }
}

// ---------------------------------------------------------------- windows

// Lets GTK finish pending events, resizes and drawing.
inline void chart_settle(GtkWidget *widget = nullptr) {
  while (gtk_events_pending()) gtk_main_iteration();
  // A resize still queued (a label shown a moment ago) is done first.
  GtkWidget *toplevel = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  if (GTK_IS_CONTAINER(toplevel)) gtk_container_check_resize(GTK_CONTAINER(toplevel));
  while (gtk_events_pending()) gtk_main_iteration();
}

// Runs the main loop until the condition holds (at most two seconds).
inline bool settle_until(const std::function<bool()> &done) {
  for (int i = 0; i < 400; i++) {
    chart_settle();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// A top-level window of the given size around the child, shown.
inline GtkWidget *sized_window(GtkWidget *child, int width, int height) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  return window;
}

// A chart widget shown at a size, once its drawing area has its surface
// and layout.
template <class Chart>
struct ShownChart {
  GtkWidget *window = nullptr;
  Chart *chart = nullptr;

  ShownChart(GtkWidget *widget, int width, int height) : chart(reinterpret_cast<Chart *>(widget)) {
    window = sized_window(widget, width, height);
    settle();
  }
  ~ShownChart() { gtk_widget_destroy(window); }
  ShownChart(const ShownChart &) = delete;
  ShownChart &operator=(const ShownChart &) = delete;

  auto *p() const { return chart->priv; }
  const auto &g() const { return chart->priv->geometry; }
  GtkWidget *area() const { return chart->priv->drawarea; }
  void settle() const {
    EXPECT_TRUE(settle_until([this] {
      return chart->priv->surface && gtk_widget_get_allocated_width(area()) > 100 && !gtk_events_pending();
    }));
  }
};

struct ChartWindow : ShownChart<GtkChart> {
  ChartWindow(gint type, int width, int height) : ShownChart(gtk_chart_new(type), width, height) {}
};

struct ProgressWindow : ShownChart<ChartProgress> {
  ProgressWindow(int width, int height) : ShownChart(ui_chart_progress_new(), width, height) {}
};

// ---------------------------------------------------------------- events

inline GdkDevice *test_pointer() {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
}

// Sends a new pointer event to the widget's window (the event is freed);
// true when a handler took it.
inline bool send_pointer_event(GtkWidget *widget, GdkEvent *event) {
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  gdk_event_set_device(event, test_pointer());
  const bool handled = gtk_widget_event(widget, event);
  gdk_event_free(event);
  return handled;
}

inline bool send_motion(GtkWidget *widget, double x, double y) {
  GdkEvent *event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.x = x;
  event->motion.y = y;
  event->motion.time = GDK_CURRENT_TIME;
  return send_pointer_event(widget, event);
}

inline bool send_button(GtkWidget *widget, guint button, double x, double y) {
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.button = button;
  event->button.x = x;
  event->button.y = y;
  event->button.time = GDK_CURRENT_TIME;
  return send_pointer_event(widget, event);
}

inline bool send_scroll(GtkWidget *widget, GdkScrollDirection direction) {
  GdkEvent *event = gdk_event_new(GDK_SCROLL);
  event->scroll.direction = direction;
  event->scroll.time = GDK_CURRENT_TIME;
  return send_pointer_event(widget, event);
}

// Follows a link of a label as a click on it does.
inline bool activate_link(GtkWidget *label, const char *uri) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(label, "activate-link", uri, &handled);
  return handled;
}

// The cursor type of the widget's window; GDK_BLANK_CURSOR when none is set.
inline GdkCursorType cursor_type(GtkWidget *widget) {
  GdkCursor *cursor = gdk_window_get_cursor(gtk_widget_get_window(widget));
  return cursor ? gdk_cursor_get_cursor_type(cursor) : GDK_BLANK_CURSOR;
}

// ---------------------------------------------------------------- pixels

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream &operator<<(std::ostream &os, const Rgb &c) {
  return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb rgb_of(const ChartColor &c) { return {c.r, c.g, c.b}; }

// The 15 % white mix of a colour, as cairo stores it in 8 bits.
inline Rgb rgb_highlight(const ChartColor &c) {
  auto h = [](int v) { return static_cast<int>((v * 0.85 + 38.25) / 255 * 65535 + 0.5) >> 8; };
  return {h(c.r), h(c.g), h(c.b)};
}

inline bool rgb_near(const Rgb &a, const Rgb &b, int tolerance = 1) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The build tree's shots/ folder, made when missing.
inline std::string chart_shot_dir() {
  const std::string dir = std::string(JV_BUILD_DIR) + "/shots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  return dir;
}

// Writes the picture of a shown window under shots/ and checks it.
inline void chart_shot(GtkWidget *window, const std::string &name) {
  chart_settle(window);
  const GuiShot shot = gui_shot_write(window, name.c_str());
  EXPECT_TRUE(shot.written) << name;
  EXPECT_FALSE(shot.blank) << name;
}

// The widget as it is drawn now, on a new image surface of its allocation
// (owned by the caller).
inline cairo_surface_t *chart_draw_surface(GtkWidget *widget) {
  chart_settle(widget);
  const int w = std::max(1, gtk_widget_get_allocated_width(widget));
  const int h = std::max(1, gtk_widget_get_allocated_height(widget));
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  return surface;
}

// An image surface read as pixels (owned).
struct Pixels {
  cairo_surface_t *surface;
  explicit Pixels(cairo_surface_t *s) : surface(s) { cairo_surface_flush(surface); }
  ~Pixels() { cairo_surface_destroy(surface); }
  Pixels(const Pixels &) = delete;
  Pixels &operator=(const Pixels &) = delete;

  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  Rgb at(int x, int y) const {
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t px = *reinterpret_cast<const uint32_t *>(data + y * stride + x * 4);
    return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF), static_cast<int>(px & 0xFF)};
  }
};

// ---------------------------------------------------------------- printing

// Print runs export to a file instead of showing the dialog, and keep what
// the operation was given.
struct PrintCapture {
  static inline std::string export_path;
  static inline std::string output_uri;
  static inline GtkPageOrientation settings_orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
  static inline GtkPageOrientation setup_orientation = GTK_PAGE_ORIENTATION_PORTRAIT;
  static inline int n_pages = 0;
  static inline int runs = 0;

  static GtkPrintOperationResult run(GtkPrintOperation *operation, GtkWindow *parent, GError **error) {
    runs++;
    GtkPrintSettings *settings = gtk_print_operation_get_print_settings(operation);
    const char *uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
    output_uri = uri ? uri : "";
    settings_orientation = settings ? gtk_print_settings_get_orientation(settings) : GTK_PAGE_ORIENTATION_PORTRAIT;
    GtkPageSetup *setup = gtk_print_operation_get_default_page_setup(operation);
    setup_orientation = setup ? gtk_page_setup_get_orientation(setup) : GTK_PAGE_ORIENTATION_PORTRAIT;
    gtk_print_operation_set_export_filename(operation, export_path.c_str());
    GtkPrintOperationResult result =
        gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, parent, error);
    g_object_get(operation, "n-pages", &n_pages, nullptr);
    return result;
  }

  explicit PrintCapture(const std::string &path) {
    export_path = path;
    output_uri.clear();
    n_pages = 0;
    runs = 0;
    chart_print_set_run_func(&PrintCapture::run);
  }
  ~PrintCapture() { chart_print_set_run_func(nullptr); }
  PrintCapture(const PrintCapture &) = delete;
  PrintCapture &operator=(const PrintCapture &) = delete;
};

inline std::string read_file(const std::string &path) {
  g_autofree gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path.c_str(), &data, &len, nullptr)) return {};
  return std::string(data, len);
}

// Pages of a PDF file as cairo writes them: one "/Type /Page" object each.
inline int pdf_page_count(const std::string &pdf) {
  int count = 0;
  for (size_t pos = pdf.find("/Type /Page"); pos != std::string::npos; pos = pdf.find("/Type /Page", pos + 1))
    if (pdf.compare(pos, 12, "/Type /Pages") != 0) count++;
  return count;
}

// The page contents of a PDF file as cairo writes them: every stream
// inflated, those that read as text (fonts and images do not).
inline std::vector<std::string> pdf_content_streams(const std::string &pdf) {
  std::vector<std::string> contents;
  for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    const size_t begin = at + 7;
    const size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    g_autoptr(GZlibDecompressor) inflater = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB);
    std::string out;
    std::vector<char> buf(1 << 16);
    const char *in = pdf.data() + begin;
    gsize left = end - begin;
    GConverterResult result = G_CONVERTER_CONVERTED;
    while (result == G_CONVERTER_CONVERTED) {
      gsize read = 0, written = 0;
      result = g_converter_convert(G_CONVERTER(inflater), in, left, buf.data(), buf.size(), G_CONVERTER_INPUT_AT_END,
                                   &read, &written, nullptr);
      out.append(buf.data(), written);
      in += read;
      left -= read;
      if (read == 0 && written == 0) break;
    }
    if (result == G_CONVERTER_ERROR) continue;
    if (std::all_of(out.begin(), out.end(), [](char c) { return g_ascii_isprint(c) || g_ascii_isspace(c); }))
      contents.push_back(out);
    at = end;
  }
  return contents;
}

// The paths a page content paints: for each painting operator (fill,
// stroke, clip end), the path operators since the previous one, as "m l c h".
inline std::vector<std::string> pdf_painted_paths(const std::string &content) {
  static const std::vector<std::string> building = {"m", "l", "c", "v", "y", "h", "re"};
  static const std::vector<std::string> painting = {"f", "f*", "F", "S", "s", "B", "B*", "b", "b*", "n"};
  std::vector<std::string> paths;
  std::string path;
  g_auto(GStrv) tokens = g_regex_split_simple("\\s+", content.c_str(), G_REGEX_DEFAULT, G_REGEX_MATCH_DEFAULT);
  for (gchar **t = tokens; *t; t++) {
    const std::string op = *t;
    if (std::find(building.begin(), building.end(), op) != building.end()) {
      path += (path.empty() ? "" : " ") + op;
    } else if (std::find(painting.begin(), painting.end(), op) != painting.end()) {
      if (!path.empty()) paths.push_back(path);
      path.clear();
    }
  }
  return paths;
}

// ---------------------------------------------------------------- text boxes

// The pairs of texts whose boxes share some area, one "a | b" line each;
// empty when none do.
template <class Text>
std::string overlapping_texts(const std::vector<Text> &texts) {
  std::string found;
  for (size_t i = 0; i < texts.size(); i++)
    for (size_t j = i + 1; j < texts.size(); j++)
      if (chart_boxes_overlap(texts[i].box, texts[j].box)) found += texts[i].text + " | " + texts[j].text + "\n";
  return found;
}

// The texts a chart's geometry places, measured on its own surface.
template <class Chart, class Geometry, class Place>
auto texts_on_surface(Chart *chart, const Geometry &g, Place place) {
  cairo_t *cr = cairo_create(chart->priv->surface);
  auto texts = place(cr, chart, g);
  cairo_destroy(cr);
  return texts;
}

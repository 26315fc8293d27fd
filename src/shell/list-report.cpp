#include "shell/list-report.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/datatable.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "shell/list-operation.h"
#include "widgets/ui-list-fit.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

bool is_total_pos(int pos) { return pos == LST_REPORT_POS_TOTAL; }

// The total row stays last in both orders.
int total_last(bool a_total, bool b_total, GtkSortType order) {
  if (a_total == b_total) return 0;
  const int r = a_total ? 1 : -1;
  return order == GTK_SORT_DESCENDING ? -r : r;
}

GtkSortType sort_order(GtkTreeModel *model) {
  gint id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &id, &order);
  return order;
}

gboolean select_not_total(GtkTreeSelection *, GtkTreeModel *model, GtkTreePath *path, gboolean, gpointer) {
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) return FALSE;
  int pos = 0;
  gtk_tree_model_get(model, &iter, 0, &pos, -1);
  return !is_total_pos(pos);
}

void color_set(GtkCellRenderer *cell, const char *color) {
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

// The name cell of both lists: the label markup when there is one, else the
// name, bold on the total row.
void name_cell(GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, int name_col, int label_col) {
  int pos = 0;
  g_autofree gchar *name = nullptr;
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, 0, &pos, name_col, &name, label_col, &label, -1);
  if (label)
    g_object_set(cell, "markup", label, "weight", PANGO_WEIGHT_NORMAL, nullptr);
  else
    g_object_set(cell, "text", name, "weight", is_total_pos(pos) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, nullptr);
}

void amount_text_set(GtkCellRenderer *cell, const char *text, double value, bool total) {
  g_object_set(cell, "text", text, "weight", total ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, nullptr);
  color_set(cell, jv_amount_color_get(value));
}

void amount_text_set(GtkCellRenderer *cell, double value, bool total) {
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, value, GLOBALS->curr, GLOBALS->minor_display);
  amount_text_set(cell, buf, value, total);
}

GtkTreeViewColumn *name_column_new(GtkTreeCellDataFunc func, int sort_id, const char *title) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  if (title) gtk_tree_view_column_set_title(column, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, nullptr, nullptr);
  gtk_tree_view_column_set_sort_column_id(column, sort_id);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_min_width(column, 48);
  return column;
}

GtkTreeViewColumn *amount_column_new(const char *title, GtkTreeCellDataFunc func, gpointer data, int sort_id) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, data, nullptr);
  gtk_tree_view_column_set_alignment(column, 1.0);
  if (sort_id >= 0) gtk_tree_view_column_set_sort_column_id(column, sort_id);
  return column;
}

void append_last(GtkWidget *view, bool fixed = false) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  if (fixed) gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
}

// The name a text writes for a row: the category's full name for a key of a
// category list, else the row's name.
std::string text_name(GtkTreeModel *model, GtkTreeIter *iter, int key_col, int name_col, bool by_category) {
  int key = 0;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, iter, key_col, &key, name_col, &name, -1);
  if (by_category)
    if (const Category *cat = category_get(static_cast<uint32_t>(key)); cat && key != 0) return cat->fullname;
  return name ? name : "";
}

// Visits each top-level row, then its children.
template <class F>
void rows_visit(GtkTreeModel *model, F f) {
  GtkTreeIter iter, child;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    f(&iter);
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
      f(&child);
  }
}

// ---------------------------------------------------------------- statistics

void stat_name(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  name_cell(cell, model, iter, LST_REPDIST_NAME, LST_REPDIST_LABEL);
}

void stat_amount(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  const int col = GPOINTER_TO_INT(data);
  int pos = 0;
  double value = 0;
  gtk_tree_model_get(model, iter, LST_REPDIST_POS, &pos, col, &value, -1);
  value = jv_amount_round(value, 2);
  if (value == 0 && col != LST_REPDIST_TOTAL) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  amount_text_set(cell, value, is_total_pos(pos));
}

void stat_percent(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                  gpointer data) {
  const int col = GPOINTER_TO_INT(data);
  GtkWidget *view = gtk_tree_view_column_get_tree_view(column);
  auto *rec = record_get<ListReportStatData>(view);
  int pos = 0;
  double value = 0;
  gtk_tree_model_get(model, iter, LST_REPDIST_POS, &pos, col, &value, -1);
  if (!rec || is_total_pos(pos)) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  const double base = col == LST_REPDIST_EXPENSE  ? rec->total_expense
                      : col == LST_REPDIST_INCOME ? rec->total_income
                                                  : rec->total_income - rec->total_expense;
  const double share = std::fabs(jv_amount_percent(value, base));
  if (jv_amount_round(share, 2) == 0) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  char buf[32];
  g_snprintf(buf, sizeof buf, "%.2f %%", share);
  g_object_set(cell, "text", buf, nullptr);
}

gint stat_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const int col = GPOINTER_TO_INT(data);
  int pa = 0, pb = 0;
  double va = 0, vb = 0;
  gtk_tree_model_get(model, a, LST_REPDIST_POS, &pa, -1);
  gtk_tree_model_get(model, b, LST_REPDIST_POS, &pb, -1);
  if (int r = total_last(is_total_pos(pa), is_total_pos(pb), sort_order(model))) return r;
  if (col == LST_REPDIST_POS) return (pa > pb) - (pa < pb);
  gtk_tree_model_get(model, a, col, &va, -1);
  gtk_tree_model_get(model, b, col, &vb, -1);
  if (col != LST_REPDIST_TOTAL) {
    va = std::fabs(va);
    vb = std::fabs(vb);
  }
  // Ascending lists the largest first.
  return (va < vb) - (va > vb);
}

// ---------------------------------------------------------------- trend time

const DataRow *time_row(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer p = nullptr;
  gtk_tree_model_get(model, iter, LST_REPTIME_ROW, &p, -1);
  return static_cast<const DataRow *>(p);
}

// Expense and income of an interval, or of the row's totals for the average
// and the total (the average divided by the number of columns).
void time_parts(const DataRow *row, int sort_id, double *expense, double *income) {
  *expense = *income = 0;
  if (!row) return;
  if (sort_id == LST_REPTIME_SORT_AVERAGE || sort_id == LST_REPTIME_SORT_TOTAL) {
    *expense = row->expense_total;
    *income = row->income_total;
    if (sort_id == LST_REPTIME_SORT_AVERAGE && row->nbcols > 0) {
      *expense /= row->nbcols;
      *income /= row->nbcols;
    }
  } else if (sort_id >= 0 && static_cast<size_t>(sort_id) < row->expense.size() &&
             static_cast<size_t>(sort_id) < row->income.size()) {
    *expense = row->expense[static_cast<size_t>(sort_id)];
    *income = row->income[static_cast<size_t>(sort_id)];
  }
}

double time_value(const DataRow *row, int sort_id) {
  double e, i;
  time_parts(row, sort_id, &e, &i);
  return e + i;
}

void time_name(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  name_cell(cell, model, iter, LST_REPTIME_NAME, LST_REPTIME_LABEL);
}

// The text of an amount cell into buf (size JV_AMOUNT_BUFSIZE); false for an
// empty cell.
bool time_cell_text(const DataRow *row, int sort_id, bool total, char *buf, double *value) {
  double expense, income;
  time_parts(row, sort_id, &expense, &income);
  *value = expense + income;
  const bool shown = jv_amount_round(*value, 2) != 0 || (total && jv_amount_round(expense, 2) != 0);
  if (!shown) return false;
  jv_amount_format(buf, JV_AMOUNT_BUFSIZE, *value, GLOBALS->curr, GLOBALS->minor_display);
  return true;
}

bool time_total_row(GtkTreeModel *model, GtkTreeIter *iter) {
  int pos = 0;
  gtk_tree_model_get(model, iter, LST_REPTIME_POS, &pos, -1);
  return is_total_pos(pos);
}

void time_amount(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                 gpointer) {
  const bool total = time_total_row(model, iter);
  char buf[JV_AMOUNT_BUFSIZE];
  double value = 0;
  if (!time_cell_text(time_row(model, iter), gtk_tree_view_column_get_sort_column_id(column), total, buf, &value)) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  amount_text_set(cell, buf, value, total);
}

gint time_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const int id = GPOINTER_TO_INT(data);
  const DataRow *ra = time_row(model, a), *rb = time_row(model, b);
  const int pa = ra ? ra->pos : 0, pb = rb ? rb->pos : 0;
  if (int r = total_last(is_total_pos(pa), is_total_pos(pb), sort_order(model))) return r;
  if (id == LST_REPTIME_SORT_NAME) return (pa > pb) - (pa < pb);
  return jv_amount_compare(time_value(ra, id), time_value(rb, id));
}

gboolean time_tooltip(GtkWidget *widget, gint x, gint y, gboolean keyboard, GtkTooltip *tooltip, gpointer) {
  GtkTreeModel *model = nullptr;
  GtkTreePath *path = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_view_get_tooltip_context(GTK_TREE_VIEW(widget), &x, &y, keyboard, &model, &path, &iter)) return FALSE;
  g_autoptr(GtkTreePath) owned = path;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, &iter, LST_REPTIME_NAME, &name, -1);
  if (!name || !*name) return FALSE;
  gtk_tooltip_set_text(tooltip, name);
  gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(widget), tooltip, owned);
  return TRUE;
}

// What the fitted column widths depend on besides the rows: the amount
// format and the view's font.
struct TimeFitKey {
  uint32_t curr = 0;
  bool minor = false;
  guint font = 0;
  bool operator==(const TimeFitKey &) const = default;
};

// What the interval columns of a table show: each column's label and
// whether it is drawn oblique.
using TimeIntervals = std::vector<std::pair<std::string, bool>>;

TimeIntervals time_intervals(const DataTable *table) {
  TimeIntervals out;
  const uint32_t n = table ? table->nbcols : 0;
  for (uint32_t i = 0; i < n; ++i)
    if (const DataCol *col = datatable_col_get(table, static_cast<int>(i)))
      out.emplace_back(col->label, (col->flags & DT_COL_FUTURE) != 0);
    else
      out.emplace_back(std::string(), false);
  return out;
}

// The view's columns: the name, a spacer as wide as the intervals left of
// the shown ones, a few columns that show the intervals in sight, a spacer
// for those right of them, the average, the total and a filler. The tree
// view lays out, styles and asks the cells of every column for each row it
// draws, so a table of hundreds of intervals gets only as many columns as
// the visible width holds; they are bound to other intervals as the list
// scrolls horizontally, and the spacers keep every interval at its place.
struct ListReportTimeData {
  bool show_average = false;
  bool fitted = false;
  TimeFitKey fit_key;
  bool built = false;  // the columns below exist
  TimeIntervals intervals;
  std::vector<int> widths;  // of each interval's column
  int cell_height = -1;     // fixed height of the cells, once fitted
  int cell_pad = 0;
  GtkTreeViewColumn *name = nullptr;
  GtkTreeViewColumn *lead = nullptr;
  GtkTreeViewColumn *trail = nullptr;
  GtkTreeViewColumn *average = nullptr;
  std::vector<GtkTreeViewColumn *> slots;
  std::vector<int> bound;  // interval of each slot, -1 when hidden
  int lead_width = -1, trail_width = -1;
  GtkAdjustment *hadj = nullptr;  // owned reference
  gulong hadj_value = 0, hadj_changed = 0;

  ListReportTimeData() = default;
  ListReportTimeData(const ListReportTimeData &) = delete;
  ListReportTimeData &operator=(const ListReportTimeData &) = delete;
  ~ListReportTimeData() { hadj_set(nullptr, nullptr); }

  void hadj_set(GtkAdjustment *adj, GtkWidget *view);
};

TimeFitKey time_fit_key(GtkWidget *view) {
  const PangoFontDescription *font = pango_context_get_font_description(gtk_widget_get_pango_context(view));
  return {GLOBALS->curr, GLOBALS->minor_display, font ? pango_font_description_hash(font) : 0u};
}

void fixed_cell(GtkTreeViewColumn *column, int width, const ListReportTimeData &rec) {
  if (rec.cell_height < 0) return;
  if (GtkCellRenderer *cell = ui_column_first_cell(column))
    gtk_cell_renderer_set_fixed_size(cell, std::max(1, width - rec.cell_pad), rec.cell_height);
}

void width_set(GtkTreeViewColumn *column, int width) {
  if (gtk_tree_view_column_get_fixed_width(column) != width) gtk_tree_view_column_set_fixed_width(column, width);
}

// A spacer of the given width, hidden when it has none.
void spacer_set(GtkTreeViewColumn *column, int width) {
  gtk_tree_view_column_set_visible(column, width > 0);
  if (width > 0) width_set(column, width);
}

// Shows interval i (or nothing for -1) in a slot column.
void slot_bind(ListReportTimeData &rec, GtkTreeViewColumn *column, int i) {
  gtk_tree_view_column_set_visible(column, i >= 0);
  gtk_tree_view_column_set_sort_column_id(column, i);
  if (i < 0) return;
  const auto &[label, future] = rec.intervals[static_cast<size_t>(i)];
  if (g_strcmp0(gtk_tree_view_column_get_title(column), label.c_str()) != 0)
    gtk_tree_view_column_set_title(column, label.c_str());
  if (GtkCellRenderer *cell = ui_column_first_cell(column))
    g_object_set(cell, "style", future ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL, nullptr);
  const int width = rec.widths[static_cast<size_t>(i)];
  width_set(column, width);
  fixed_cell(column, width, rec);
}

GtkTreeViewColumn *slot_new(GtkTreeView *tv, int position);

// Binds the slot columns to the intervals in sight of the horizontal
// scroll position, adding slots when the view grew wider than they cover.
// When a column shows another interval, its rows are told they changed, so
// that a cell already read by an accessibility client gets its new text.
void time_slots_bind(GtkTreeView *tv, ListReportTimeData &rec, bool force) {
  if (!rec.built) return;
  const size_t n = rec.intervals.size();
  double value = 0, page = 0;
  if (rec.hadj) {
    value = gtk_adjustment_get_value(rec.hadj);
    page = gtk_adjustment_get_page_size(rec.hadj);
  }
  if (page <= 0) page = gtk_widget_get_allocated_width(GTK_WIDGET(tv));
  // The intervals start after the name column.
  const int name = std::max(gtk_tree_view_column_get_fixed_width(rec.name), gtk_tree_view_column_get_min_width(rec.name));
  const double left = value - name, right = value + page - name;
  size_t first = 0, last = 0;  // the intervals in sight: [first, last)
  int x = 0;
  for (size_t i = 0; i < n; ++i) {
    const int w = rec.widths[i];
    if (x + w <= left) first = i + 1;
    if (x < right) last = i + 1;
    x += w;
  }
  first = std::min(first, n > 0 ? n - 1 : 0);
  size_t want = last - std::min(first, last);
  if (n > 0) want = std::max<size_t>(want, 1);
  // Before the fit the widths are unknown: one slot, which measures the
  // headers.
  if (!rec.fitted) want = std::min<size_t>(want, 1);
  while (rec.slots.size() < want) {
    const int position = static_cast<int>(rec.slots.size()) + 2;  // after the name and the lead
    rec.slots.push_back(slot_new(tv, position));
    rec.bound.push_back(-2);
  }
  const size_t k = rec.slots.size();
  const size_t start = std::min(first, n > k ? n - k : 0);
  bool rebound = false;  // a slot shows another interval than it did
  for (size_t s = 0; s < k; ++s) {
    const int i = start + s < n ? static_cast<int>(start + s) : -1;
    if (!force && rec.bound[s] == i) continue;
    rebound = rebound || (rec.bound[s] != -2 && rec.bound[s] != i);
    rec.bound[s] = i;
    slot_bind(rec, rec.slots[s], i);
  }
  int lead = 0, trail = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i < start) lead += rec.widths[i];
    if (i >= start + k) trail += rec.widths[i];
  }
  if (lead != rec.lead_width || force) spacer_set(rec.lead, lead);
  if (trail != rec.trail_width || force) spacer_set(rec.trail, trail);
  rec.lead_width = lead;
  rec.trail_width = trail;
  if (!rebound) return;
  gtk_widget_queue_draw(GTK_WIDGET(tv));
  if (GtkTreeModel *model = gtk_tree_view_get_model(tv))
    rows_visit(model, [model](GtkTreeIter *iter) {
      g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, iter);
      gtk_tree_model_row_changed(model, path, iter);
    });
}

void on_hadj_moved(GtkAdjustment *, gpointer view) {
  if (auto *rec = record_get<ListReportTimeData>(GTK_WIDGET(view))) time_slots_bind(GTK_TREE_VIEW(view), *rec, false);
}

void ListReportTimeData::hadj_set(GtkAdjustment *adj, GtkWidget *view) {
  if (adj == hadj) return;
  if (hadj) {
    g_signal_handler_disconnect(hadj, hadj_value);
    g_signal_handler_disconnect(hadj, hadj_changed);
    g_object_unref(hadj);
  }
  hadj = adj ? GTK_ADJUSTMENT(g_object_ref(adj)) : nullptr;
  if (!hadj) return;
  hadj_value = g_signal_connect(hadj, "value-changed", G_CALLBACK(on_hadj_moved), view);
  hadj_changed = g_signal_connect(hadj, "changed", G_CALLBACK(on_hadj_moved), view);
}

void on_time_hadjustment(GObject *view, GParamSpec *, gpointer) {
  if (auto *rec = record_get<ListReportTimeData>(GTK_WIDGET(view))) {
    rec->hadj_set(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view)), GTK_WIDGET(view));
    time_slots_bind(GTK_TREE_VIEW(view), *rec, false);
  }
}

// The width the header of a slot column asks for with each title: a header
// asks for its label's text and a fixed rest, or for its theme's least
// width. Both are measured once on the probe, which gets its title back.
class HeaderWidths {
 public:
  explicit HeaderWidths(GtkTreeViewColumn *probe) {
    if (!probe) return;
    std::vector<GtkWidget *> labels;
    labels_find(gtk_tree_view_column_get_button(probe), &labels);
    if (labels.size() != 1) return;
    label_ = labels.front();
    const std::string title = gtk_tree_view_column_get_title(probe) ? gtk_tree_view_column_get_title(probe) : "";
    const std::string wide(12, 'M');
    gtk_tree_view_column_set_title(probe, wide.c_str());
    rest_ = ui_column_header_width(probe) - text_width(wide.c_str());
    gtk_tree_view_column_set_title(probe, "");
    least_ = ui_column_header_width(probe);
    gtk_tree_view_column_set_title(probe, title.c_str());
    int widest = -1;
    for (char d = '0'; d <= '9'; ++d)
      if (const int w = text_width(std::string(8, d).c_str()); w > widest) {
        widest = w;
        digit_ = d;
      }
  }
  HeaderWidths(const HeaderWidths &) = delete;
  HeaderWidths &operator=(const HeaderWidths &) = delete;
  // Titles are measured as amounts are, every digit the widest one.
  int width(const std::string &title) {
    if (!label_) return 1;
    std::string shape = title;
    for (char &c : shape)
      if (g_ascii_isdigit(c)) c = digit_;
    auto it = cache_.find(shape);
    if (it != cache_.end()) return it->second;
    const int w = std::max(least_, rest_ + text_width(shape.c_str()));
    cache_.emplace(std::move(shape), w);
    return w;
  }

 private:
  static void labels_find(GtkWidget *widget, std::vector<GtkWidget *> *out) {
    if (GTK_IS_LABEL(widget)) out->push_back(widget);
    if (GTK_IS_CONTAINER(widget))
      gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget *w, gpointer data) {
        labels_find(w, static_cast<std::vector<GtkWidget *> *>(data));
      }, out);
  }
  // As a label asks for its text's width.
  int text_width(const char *text) const {
    g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(label_, text);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return PANGO_PIXELS_CEIL(logical.width);
  }

  GtkWidget *label_ = nullptr;
  int rest_ = 0, least_ = 1;
  char digit_ = '0';
  std::unordered_map<std::string, int> cache_;
};

// Gives every column of the trend-time list a fixed width that holds its
// header and the widest text of its cells, so that the view never has to
// measure the cells of every row itself.
void time_columns_fit(GtkTreeView *tv) {
  GtkWidget *widget = GTK_WIDGET(tv);
  auto *rec = record_get<ListReportTimeData>(widget);
  if (!rec || !rec->built) return;
  GtkTreeModel *model = gtk_tree_view_get_model(tv);
  int expander = 0;
  gtk_widget_style_get(widget, "expander-size", &expander, nullptr);
  const int pad = ui_treeview_cell_pad(tv);
  // The tree view adds a few pixels to the expander-size style property.
  const int indent = gtk_tree_view_get_show_expanders(tv) ? expander + 4 : 0;
  const int level = gtk_tree_view_get_level_indentation(tv);

  // The interval columns, then the fixed amount columns after them.
  struct Fit {
    GtkTreeViewColumn *column;  // a fixed column, or nullptr for an interval
    int id;
    bool oblique;
    int width;
    // The largest and the most negative amount shown on the rows other than
    // the total row: measured with every digit the widest, an amount is as
    // wide as any other of its sign and number of digits.
    double most = 0, least = 0;
  };
  std::vector<Fit> amounts;
  {
    if (rec->slots.empty()) time_slots_bind(tv, *rec, false);
    HeaderWidths headers(rec->slots.empty() ? nullptr : rec->slots.front());
    for (size_t i = 0; i < rec->intervals.size(); ++i)
      amounts.push_back({nullptr, static_cast<int>(i), rec->intervals[i].second, headers.width(rec->intervals[i].first)});
  }
  GtkTreeViewColumn *name = rec->name;
  int name_width = ui_column_header_width(name);
  GList *columns = gtk_tree_view_get_columns(tv);
  for (GList *l = columns; l; l = l->next) {
    auto *column = GTK_TREE_VIEW_COLUMN(l->data);
    if (column == rec->lead || column == rec->trail || column == name) continue;
    if (std::find(rec->slots.begin(), rec->slots.end(), column) != rec->slots.end()) continue;
    const int id = gtk_tree_view_column_get_sort_column_id(column);
    const int head = ui_column_header_width(column);
    if (id < 0) {
      gtk_tree_view_column_set_fixed_width(column, std::max(1, head));
    } else {
      int style = PANGO_STYLE_NORMAL;
      if (GtkCellRenderer *cell = ui_column_first_cell(column)) g_object_get(cell, "style", &style, nullptr);
      amounts.push_back({column, id, style != PANGO_STYLE_NORMAL, head});
    }
  }
  g_list_free(columns);

  UiTextWidths widths(widget);
  GtkCellRenderer *name_cell_r = ui_column_first_cell(name);
  if (name_cell_r) gtk_cell_renderer_set_fixed_size(name_cell_r, -1, -1);  // measured below
  auto visit = [&](auto &&self, GtkTreeIter *parent, int depth) -> void {
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_iter_children(model, &iter, parent); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      const bool total = time_total_row(model, &iter);
      if (name_cell_r) {
        name_cell(name_cell_r, model, &iter, LST_REPTIME_NAME, LST_REPTIME_LABEL);
        int nat = 0;
        gtk_cell_renderer_get_preferred_width(name_cell_r, widget, nullptr, &nat);
        name_width = std::max(name_width, nat + pad + depth * indent + (depth - 1) * level);
      }
      const DataRow *row = time_row(model, &iter);
      char buf[JV_AMOUNT_BUFSIZE];
      double value = 0;
      for (Fit &f : amounts) {
        if (total) {
          if (time_cell_text(row, f.id, total, buf, &value))
            f.width = std::max(f.width, widths.width(buf, total, f.oblique) + pad);
          continue;
        }
        value = time_value(row, f.id);
        if (jv_amount_round(value, 2) == 0) continue;  // an empty cell
        f.most = std::max(f.most, value);
        f.least = std::min(f.least, value);
      }
      self(self, &iter, depth + 1);
    }
  };
  if (model) visit(visit, nullptr, 1);
  for (Fit &f : amounts)
    for (double value : {f.most, f.least})
      if (value != 0) {
        char buf[JV_AMOUNT_BUFSIZE];
        jv_amount_format(buf, sizeof buf, value, GLOBALS->curr, GLOBALS->minor_display);
        f.width = std::max(f.width, widths.width(buf, false, f.oblique) + pad);
      }
  rec->fitted = true;
  rec->fit_key = time_fit_key(widget);
  // Every cell has the height of one line, so that the view, which asks the
  // cells of every column of a row for their size before it shows the row,
  // needs no text laid out for it.
  rec->cell_height = widths.height();
  rec->cell_pad = pad;
  gtk_tree_view_column_set_fixed_width(name, std::max(name_width, gtk_tree_view_column_get_min_width(name)));
  fixed_cell(name, name_width, *rec);
  for (const Fit &f : amounts) {
    if (f.column) {
      gtk_tree_view_column_set_fixed_width(f.column, f.width);
      fixed_cell(f.column, f.width, *rec);
    } else {
      rec->widths[static_cast<size_t>(f.id)] = f.width;
    }
  }
  time_slots_bind(tv, *rec, true);
}

void time_columns_fit_realized(GtkWidget *view) {
  if (gtk_widget_get_realized(view)) time_columns_fit(GTK_TREE_VIEW(view));
}

void on_time_realize(GtkWidget *view, gpointer) { time_columns_fit_realized(view); }

// A change of the amount format (the minor currency toggle) or of the font
// widens the columns again; the next frame shows the new widths.
gboolean on_time_draw(GtkWidget *view, cairo_t *, gpointer) {
  auto *rec = record_get<ListReportTimeData>(view);
  if (rec && rec->fitted && !(rec->fit_key == time_fit_key(view))) time_columns_fit(GTK_TREE_VIEW(view));
  return FALSE;
}

void on_time_model(GObject *view, GParamSpec *, gpointer) { time_columns_fit_realized(GTK_WIDGET(view)); }

GtkTreeViewColumn *column_fixed(GtkTreeViewColumn *column) {
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, std::max(1, gtk_tree_view_column_get_min_width(column)));
  return column;
}

GtkTreeViewColumn *slot_new(GtkTreeView *tv, int position) {
  GtkTreeViewColumn *column = column_fixed(amount_column_new("", time_amount, nullptr, -1));
  gtk_tree_view_insert_column(tv, column, position);
  return column;
}

// A view over the store (which it takes) owning a new record R.
template <class R>
GtkWidget *report_view_new(GtkTreeStore *store) {
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  record_attach(view, std::make_unique<R>());
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_selection_set_select_function(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), select_not_total, nullptr,
                                         nullptr);
  return view;
}

}  // namespace

// ---------------------------------------------------------------- statistics

GtkTreeStore *list_report_stat_store_new() {
  return gtk_tree_store_new(NUM_LST_REPDIST, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                            G_TYPE_DOUBLE, G_TYPE_STRING);
}

GtkTreeStore *list_report_time_store_new() {
  return gtk_tree_store_new(NUM_LST_REPTIME, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_STRING);
}

ListReportStatData *list_report_stat_view_get_data(GtkWidget *view) {
  return GTK_IS_TREE_VIEW(view) ? record_get<ListReportStatData>(view) : nullptr;
}

GtkWidget *list_report_stat_view_new() {
  GtkTreeStore *store = list_report_stat_store_new();
  GtkWidget *view = report_view_new<ListReportStatData>(store);

  gtk_tree_view_append_column(GTK_TREE_VIEW(view), name_column_new(stat_name, LST_REPDIST_POS, _("Result")));
  const struct {
    const char *title;
    int col;
  } amounts[] = {{N_("Expense"), LST_REPDIST_EXPENSE}, {N_("Income"), LST_REPDIST_INCOME}, {N_("Total"), LST_REPDIST_TOTAL}};
  for (const auto &a : amounts) {
    gtk_tree_view_append_column(GTK_TREE_VIEW(view),
                                amount_column_new(_(a.title), stat_amount, GINT_TO_POINTER(a.col), a.col));
    GtkTreeViewColumn *percent = amount_column_new("%", stat_percent, GINT_TO_POINTER(a.col), -1);
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(percent));
    g_object_set(cells->data, "yalign", 1.0, "scale", 0.8, nullptr);
    g_list_free(cells);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), percent);
  }
  append_last(view);

  for (int col : {LST_REPDIST_POS, LST_REPDIST_EXPENSE, LST_REPDIST_INCOME, LST_REPDIST_TOTAL})
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), col, stat_compare, GINT_TO_POINTER(col), nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_POS, GTK_SORT_ASCENDING);
  return view;
}

GString *list_report_stat_to_text(int mode, GtkWidget *view, bool by_category, const char *title) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), g_string_new(nullptr));
  const char sep = mode == 3 ? ';' : '\t';
  GString *text = g_string_new(nullptr);
  list_txn_text_field_append(text, sep, title ? title : _("Result"));
  g_string_append_printf(text, "%c%s%c%s%c%s\n", sep, _("Expense"), sep, _("Income"), sep, _("Total"));
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  rows_visit(model, [&](GtkTreeIter *iter) {
    int pos = 0;
    double e = 0, i = 0, t = 0;
    gtk_tree_model_get(model, iter, LST_REPDIST_POS, &pos, LST_REPDIST_EXPENSE, &e, LST_REPDIST_INCOME, &i,
                       LST_REPDIST_TOTAL, &t, -1);
    if (mode == 2 && is_total_pos(pos)) g_string_append_c(text, '#');
    list_txn_text_field_append(text, sep, text_name(model, iter, LST_REPDIST_KEY, LST_REPDIST_NAME, by_category).c_str());
    for (double v : {e, i, t}) {
      g_string_append_c(text, sep);
      jv_amount_gstring_append(text, mode, v);
    }
    g_string_append_c(text, '\n');
  });
  return text;
}

// ---------------------------------------------------------------- trend time

GtkWidget *list_report_time_view_new() {
  GtkTreeStore *store = list_report_time_store_new();
  GtkWidget *view = report_view_new<ListReportTimeData>(store);
  for (int id : {LST_REPTIME_SORT_NAME, LST_REPTIME_SORT_AVERAGE, LST_REPTIME_SORT_TOTAL})
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), id, time_compare, GINT_TO_POINTER(id), nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPTIME_SORT_NAME, GTK_SORT_ASCENDING);
  gtk_widget_set_has_tooltip(view, TRUE);
  g_signal_connect(view, "query-tooltip", G_CALLBACK(time_tooltip), nullptr);
  // Rows have one height; columns are sized by time_columns_fit.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
  g_signal_connect_after(view, "realize", G_CALLBACK(on_time_realize), nullptr);
  g_signal_connect(view, "notify::model", G_CALLBACK(on_time_model), nullptr);
  g_signal_connect(view, "draw", G_CALLBACK(on_time_draw), nullptr);
  g_signal_connect(view, "notify::hadjustment", G_CALLBACK(on_time_hadjustment), nullptr);
  on_time_hadjustment(G_OBJECT(view), nullptr, nullptr);
  return view;
}

void list_report_time_sort_funcs_set(GtkTreeStore *store, const DataTable *table) {
  g_return_if_fail(GTK_IS_TREE_STORE(store));
  const uint32_t n = table ? table->nbcols : 0;
  for (uint32_t i = 0; i < n; ++i)
    if (datatable_col_get(table, static_cast<int>(i)))
      gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), static_cast<int>(i), time_compare,
                                      GINT_TO_POINTER(static_cast<int>(i)), nullptr);
}

void list_report_time_set_columns(GtkWidget *view, GtkTreeStore *store, const DataTable *table, bool show_average) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  auto *rec = record_get<ListReportTimeData>(view);
  g_return_if_fail(rec);
  if (store) list_report_time_sort_funcs_set(store, table);
  // The same intervals keep their columns and widths.
  TimeIntervals intervals = time_intervals(table);
  rec->show_average = show_average;
  if (rec->built && rec->intervals == intervals) {
    gtk_tree_view_column_set_visible(rec->average, show_average);
    time_columns_fit_realized(view);
    return;
  }
  GList *old = gtk_tree_view_get_columns(tv);
  for (GList *l = old; l; l = l->next) gtk_tree_view_remove_column(tv, GTK_TREE_VIEW_COLUMN(l->data));
  g_list_free(old);
  rec->built = true;
  rec->fitted = false;
  rec->intervals = std::move(intervals);
  rec->widths.assign(rec->intervals.size(), 1);
  rec->slots.clear();
  rec->bound.clear();
  rec->lead_width = rec->trail_width = -1;

  rec->name = column_fixed(name_column_new(time_name, LST_REPTIME_SORT_NAME, nullptr));
  gtk_tree_view_append_column(tv, rec->name);
  gtk_tree_view_set_expander_column(tv, rec->name);
  rec->lead = column_fixed(gtk_tree_view_column_new());
  gtk_tree_view_append_column(tv, rec->lead);
  rec->trail = column_fixed(gtk_tree_view_column_new());
  gtk_tree_view_append_column(tv, rec->trail);
  rec->average = amount_column_new(_("Average"), time_amount, nullptr, LST_REPTIME_SORT_AVERAGE);
  gtk_tree_view_column_set_visible(rec->average, show_average);
  gtk_tree_view_append_column(tv, column_fixed(rec->average));
  gtk_tree_view_append_column(
      tv, column_fixed(amount_column_new(_("Total"), time_amount, nullptr, LST_REPTIME_SORT_TOTAL)));
  append_last(view, true);
  time_slots_bind(tv, *rec, true);
  time_columns_fit_realized(view);
}

void list_report_time_columns_fit(GtkWidget *view) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  time_columns_fit_realized(view);
}

GString *list_report_time_to_text(int mode, GtkWidget *view, bool by_category) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), g_string_new(nullptr));
  const char sep = mode == 3 ? ';' : '\t';
  GString *text = g_string_new(nullptr);
  // The titles of every interval, shown or not, between the name and the
  // average and total.
  auto *rec = record_get<ListReportTimeData>(view);
  if (rec && rec->built) {
    list_txn_text_field_append(text, sep, gtk_tree_view_column_get_title(rec->name));
    for (const auto &interval : rec->intervals) {
      g_string_append_c(text, sep);
      list_txn_text_field_append(text, sep, interval.first.c_str());
    }
    for (const char *title : {_("Average"), _("Total")}) {
      g_string_append_c(text, sep);
      list_txn_text_field_append(text, sep, title);
    }
  }
  g_string_append_c(text, '\n');

  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  rows_visit(model, [&](GtkTreeIter *iter) {
    const DataRow *row = time_row(model, iter);
    int pos = 0;
    gtk_tree_model_get(model, iter, LST_REPTIME_POS, &pos, -1);
    if (mode == 2 && is_total_pos(pos)) g_string_append_c(text, '#');
    list_txn_text_field_append(text, sep, text_name(model, iter, LST_REPTIME_KEY, LST_REPTIME_NAME, by_category).c_str());
    g_string_append_c(text, sep);
    const uint32_t n = row ? row->nbcols : 0;
    for (uint32_t i = 0; i < n; ++i) {
      jv_amount_gstring_append(text, mode, datatable_row_cell_value_get(row, static_cast<int>(i)));
      g_string_append_c(text, sep);
    }
    jv_amount_gstring_append(text, mode, time_value(row, LST_REPTIME_SORT_AVERAGE));
    g_string_append_c(text, sep);
    jv_amount_gstring_append(text, mode, time_value(row, LST_REPTIME_SORT_TOTAL));
    g_string_append_c(text, '\n');
  });
  return text;
}

// The budget progress chart: its record, child widgets, data, layout and
// drawing.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <glib/gi18n.h>

#include "core/jv-utils.h"
#include "widgets/chart-progress-private.h"
#include "widgets/gtk-chart-common.h"

G_DEFINE_TYPE_WITH_PRIVATE(ChartProgress, ui_chart_progress, GTK_TYPE_BOX)

namespace {

constexpr double TEXT_ALPHA = 0.78;
constexpr double WARN_RATE = 0.8;

int text_size(PangoLayout *layout, const std::string &text, int *height = nullptr) {
  int w = 0;
  chart_layout_set_text(layout, text);
  chart_layout_size(layout, &w, height);
  return w;
}

// Measuring and drawing both go through here, so a column is sized for the same text that ends up
// in it.
std::string amount_text(const ChartProgressPrivate *p, double amount) {
  return chart_amount_text(amount, p->kcur, p->minor);
}

const ChartColor &role(const ChartProgressPrivate *p, int32_t index) { return p->scheme.colors[index]; }

// The width of the widest of the texts, each distinct text measured once.
int widest_text(PangoLayout *layout, std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  int widest = 0;
  for (const std::string &t : texts) widest = std::max(widest, text_size(layout, t));
  return widest;
}

// The same for amount texts, with few measurements: a text's width is first
// taken as the sum of its characters' advances (each character measured
// once), and one text of each sum within 15 % of the largest is measured
// whole. Amounts differ in their digits, which fonts do not kern, so texts
// of one sum are as wide as each other; a column a pixel off would only
// move right-aligned amounts, never cut one.
int widest_amount(PangoLayout *layout, const std::vector<std::string> &texts) {
  std::unordered_map<gunichar, int> advance;
  std::unordered_map<int, const std::string *> by_sum;
  int largest = 0;
  for (const std::string &t : texts) {
    int sum = 0;
    for (const char *c = t.c_str(); *c; c = g_utf8_next_char(c)) {
      const gunichar u = g_utf8_get_char(c);
      auto it = advance.find(u);
      if (it == advance.end()) {
        int w = 0;
        // The byte length runs from one UTF-8 character to the next, since a currency sign or a
        // special space may take several bytes.
        pango_layout_set_text(layout, c, static_cast<int>(g_utf8_next_char(c) - c));
        // These are Pango units rather than pixels, so rounding does not add up over the
        // characters. The sums serve only to choose texts, not as widths.
        pango_layout_get_size(layout, &w, nullptr);
        it = advance.emplace(u, w).first;
      }
      sum += it->second;
    }
    by_sum.emplace(sum, &t);
    largest = std::max(largest, sum);
  }
  int widest = 0;
  // With a largest sum of 40000, one text for each sum from 34000 up is measured whole.
  for (const auto &[sum, text] : by_sum)
    if (sum >= largest * 0.85) widest = std::max(widest, text_size(layout, *text));
  return widest;
}

// The widest label, budget, result and status texts of the items. The
// screen's are kept until the data, the font or the amount format change;
// a page measures its own.
ChartProgressPrivate::TextWidths item_widths(ChartProgressPrivate *p, PangoLayout *layout, bool printing) {
  // The key covers the font, kcur and the minor flag. The data is not in it, so
  // progress_clear_items must drop the valid flag when the items change.
  const guint key = (p->font_desc ? pango_font_description_hash(p->font_desc) : 0) ^ (p->kcur * 2654435761u) ^
                    (p->minor ? 1u : 0u);
  if (!printing && p->widths.valid && p->widths.key == key) return p->widths;
  std::vector<std::string> labels, budgets, results, statuses;
  for (const ProgressItem &item : p->items) {
    labels.push_back(item.label);
    budgets.push_back(amount_text(p, item.budget));
    results.push_back(amount_text(p, item.result));
    if (!item.status.empty()) statuses.push_back(item.status);
  }
  ChartProgressPrivate::TextWidths w;
  w.label = widest_text(layout, std::move(labels));
  w.budget = widest_amount(layout, budgets);
  w.result = widest_amount(layout, results);
  w.status = widest_text(layout, std::move(statuses));
  w.valid = true;
  w.key = key;
  if (!printing) p->widths = w;
  return w;
}

// GTK may run destroy more than once on a widget, and finalize follows, so each freed pointer is
// set to null. Drawing still asked for afterwards finds no surface and returns early. The model is
// only forgotten, as the chart holds no reference to it.
void ui_chart_progress_destroy(GtkWidget *object) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (object));
  ChartProgressPrivate *p = GTK_CHARTPROGRESS(object)->priv;
  p->title.clear();
  p->subtitle.clear();
  progress_clear_items(p);
  p->model = nullptr;
  if (p->font_desc) {
    pango_font_description_free(p->font_desc);
    p->font_desc = nullptr;
  }
  if (p->surface) {
    cairo_surface_destroy(p->surface);
    p->surface = nullptr;
  }
  GTK_WIDGET_CLASS(ui_chart_progress_parent_class)->destroy(object);
}

void ui_chart_progress_finalize(GObject *object) {
  ChartProgressPrivate *p = GTK_CHARTPROGRESS(object)->priv;
  if (p->font_desc) pango_font_description_free(p->font_desc);
  if (p->surface) cairo_surface_destroy(p->surface);
  // The record was built with placement new, so its strings and vector are released only by this
  // explicit call, made while the instance memory still exists. The font and the surface are raw
  // pointers the destructor would not free, so they go first.
  p->~ChartProgressPrivate();
  G_OBJECT_CLASS(ui_chart_progress_parent_class)->finalize(object);
}

}  // namespace

static void ui_chart_progress_class_init(ChartProgressClass *klass) {
  GTK_WIDGET_CLASS(klass)->destroy = ui_chart_progress_destroy;
  G_OBJECT_CLASS(klass)->finalize = ui_chart_progress_finalize;
}

// Builds the record in the memory GObject provides: strings and vectors need a constructor call,
// zeroed bytes are not enough. The child widgets and the adjustment have to exist before
// progress_connect_interaction attaches handlers to them.
static void ui_chart_progress_init(ChartProgress *chart) {
  auto *p = new (ui_chart_progress_get_instance_private(chart)) ChartProgressPrivate();
  chart->priv = p;
  chart_color_scheme_set(&p->scheme, 0);
  // Stands until on_configure has read a font and computed the height from it.
  p->geometry.bar_h = 32.0;

  GtkWidget *hbox = chart_frame_new(GTK_WIDGET(chart), GTK_ORIENTATION_HORIZONTAL, 150,
                                    GDK_EXPOSURE_MASK | GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK |
                                        GDK_POINTER_MOTION_MASK,
                                    &p->drawarea, &p->breadcrumb);

  p->adjustment = gtk_adjustment_new(0, 0, 1, 1, 1, 1);
  p->scrollbar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, p->adjustment);
  gtk_box_pack_end(GTK_BOX(hbox), p->scrollbar, FALSE, FALSE, 0);

  progress_connect_interaction(chart);
}

GtkWidget *ui_chart_progress_new(void) { return GTK_WIDGET(g_object_new(GTK_TYPE_CHARTPROGRESS, nullptr)); }

// ---------------------------------------------------------------- data

void progress_clear_items(ChartProgressPrivate *p) {
  p->items.clear();
  p->widths.valid = false;
}

// Appends the rows of one level to the items, so callers clear the list first. The top level hides
// the breadcrumb; a drilled level shows it with the parent's label. With no model or unsuitable
// columns nothing is added.
void progress_load(ChartProgressPrivate *p, int level) {
  p->drilled = false;
  GtkTreeModel *model = p->model;
  if (!model) return;
  const int n = gtk_tree_model_get_n_columns(model);
  // gtk_tree_model_get writes through untyped pointers, so a column of another type could write a
  // value of the wrong size. Column 7 is the highest one read, hence at least 8 columns.
  if (n < 8 || gtk_tree_model_get_column_type(model, 0) != G_TYPE_INT ||
      gtk_tree_model_get_column_type(model, 2) != G_TYPE_STRING ||
      gtk_tree_model_get_column_type(model, 3) != G_TYPE_DOUBLE ||
      gtk_tree_model_get_column_type(model, 4) != G_TYPE_DOUBLE ||
      gtk_tree_model_get_column_type(model, 7) != G_TYPE_STRING) {
    g_warning("chart progress: the model has not the columns of a budget report");
    return;
  }
  GtkTreeIter parent, iter;
  bool valid;
  if (level < 0) {
    gtk_widget_hide(p->breadcrumb);
    valid = gtk_tree_model_get_iter_first(model, &iter);
  } else {
    p->drilled = true;
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(level, -1);
    if (!gtk_tree_model_get_iter(model, &parent, path)) return;
    g_autofree gchar *label = nullptr;
    gtk_tree_model_get(model, &parent, 2, &label, -1);
    chart_breadcrumb_set(p->breadcrumb, label, nullptr);
    gtk_widget_show(p->breadcrumb);
    valid = gtk_tree_model_iter_children(model, &iter, &parent);
  }

  // row advances even when an entry is skipped, so item.row stays the index in the model. If row 0
  // is skipped, items[0].row is 1; on_button_press relies on that to open the right parent.
  for (int row = 0; valid; valid = gtk_tree_model_iter_next(model, &iter), row++) {
    int key = 0;
    g_autofree gchar *label = nullptr;
    g_autofree gchar *status = nullptr;
    double spent = 0, budget = 0;
    // The strings are copies that g_autofree releases on each pass. Either may come back null,
    // which a std::string cannot be built from, hence the tests below.
    gtk_tree_model_get(model, &iter, 0, &key, 2, &label, 3, &spent, 4, &budget, 7, &status, -1);
    if (key == CHART_PROGRESS_SKIP_KEY) continue;
    ProgressItem item;
    item.label = label ? label : "";
    item.status = status ? status : "";
    item.spent = spent;
    item.budget = budget;
    item.result = spent - budget;
    item.n_child = gtk_tree_model_iter_n_children(model, &iter);
    item.row = row;
    // Avoids a division by zero and keeps the fill inside its track: for a budget of -100,
    // spending -80 gives 0.8, -120 is held at 1 and +20 at 0.
    item.rate = budget != 0 ? std::clamp(spent / budget, 0.0, 1.0) : 0;
    // The sign of the result decides, not the rate: -120 against -100 leaves -20 and is over, and
    // 85 against a budget of 100 leaves -15 and is over too, though its rate is only 0.85.
    item.over = jv_amount_compare(item.result, 0) < 0;
    p->items.push_back(std::move(item));
  }
}

// ---------------------------------------------------------------- layout and drawing

void progress_layout(cairo_t *cr, ChartProgress *chart, ProgressGeometry *g) {
  // Expects the caller to have filled in the area fields, bar_h and printing. Heights come first,
  // then the column widths, then the split of the remaining width between labels and bars, and
  // last the number of rows that fit.
  ChartProgressPrivate *p = chart->priv;
  int h = 0;
  g->title_h = 0;
  if (!p->title.empty()) {
    g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
    text_size(layout, p->title, &h);
    g->title_h = h + 6;
  }
  g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, 1.0);
  g->subtitle_h = 0;
  if (g->printing && !p->subtitle.empty()) {
    text_size(layout, p->subtitle, &h);
    g->subtitle_h = h + 6;
  }
  // The page's layout leaves the label on the screen where it is.
  if (!g->printing) gtk_widget_set_margin_top(p->breadcrumb, static_cast<int>(g->subtitle_y));

  // h now takes this heading's height, which header_h uses below; the next measurement passes no
  // height and leaves it alone.
  g->budget_w = text_size(layout, p->budget_title, &h);
  g->result_w = text_size(layout, p->result_title);
  const ChartProgressPrivate::TextWidths items = item_widths(p, layout, g->printing);
  g->budget_w = std::max<double>(g->budget_w, items.budget);
  g->result_w = std::max<double>(g->result_w, items.result);
  g->status_w = items.status;
  const int widest = items.label;

  g->header_h = h + 6;
  g->subtitle_y = g->area_y + g->title_h;
  g->header_y = g->subtitle_y + g->subtitle_h;

  // Too narrow a chart gives up its labels and bars before its amounts.
  const double free_w = std::max(0.0, g->area_w - g->budget_w - g->result_w - g->status_w - 18);
  g->label_w = std::min<double>(widest, free_w / 3);
  g->bar_w = free_w - g->label_w;

  g->rows_h = g->area_h - g->title_h - g->subtitle_h - g->header_h;
  // The cast makes the row height a whole number: a bar of 32 gives 32 + 6 = 38. Drawing, hit
  // testing and row repaints can then use the same step without drifting apart.
  g->row_h = static_cast<int>(g->bar_h + std::floor(g->bar_h * 0.2));
  // Only whole rows count: 400 pixels hold 10 rows of 38. An area too low for the titles makes
  // this negative, which the next line raises to 0.
  const int fit = g->row_h > 0 ? static_cast<int>((g->rows_h - g->area_y) / g->row_h) : 0;
  g->visible = std::max(0, std::min(p->nb_items(), fit));
}

void progress_relayout(ChartProgress *chart) {
  ChartProgressPrivate *p = chart->priv;
  if (!gtk_widget_get_realized(p->drawarea) || !p->surface) return;
  ProgressGeometry *g = &p->geometry;
  const int width = gtk_widget_get_allocated_width(p->drawarea);
  const int height = gtk_widget_get_allocated_height(p->drawarea);
  g->area_x = 12;
  g->area_y = 12;
  g->area_right = width - 12;
  g->area_bottom = height - 12;
  g->area_w = width - 24;
  g->area_h = height - 24;
  // A scratch surface for measuring only. Its sides are held at 1 or more for a chart that has
  // been given no room yet.
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height));
  cairo_t *cr = cairo_create(surface);
  progress_layout(cr, chart, g);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // The caller redraws: no redraw for each step of the scroll reset.
  g_signal_handler_block(p->adjustment, p->value_changed_id);
  gtk_adjustment_set_value(p->adjustment, 0);
  ui_chart_progress_scrollbar_setvalues(chart);
  g_signal_handler_unblock(p->adjustment, p->value_changed_id);
  gtk_widget_show(p->scrollbar);
}

namespace {

// Whole pixels: a rate of 0.5 on a track of 301 gives 150. The fill and the place of the spent
// amount both use this, so the text keeps its distance from the drawn edge.
double fill_width(const ProgressItem &item, const ProgressGeometry &g) { return std::floor(item.rate * g.bar_w); }

// Top of row i on the page or screen, and the offset of its texts.
double row_top(const ProgressGeometry &g, int i) { return g.rows_top() + 3 + static_cast<int>(g.row_h) * i; }

}  // namespace

std::vector<ProgressText> progress_texts(cairo_t *cr, ChartProgress *chart, const ProgressGeometry &g) {
  ChartProgressPrivate *p = chart->priv;
  std::vector<ProgressText> texts;
  if (!p->title.empty()) {
    g_autoptr(PangoLayout) title = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
    texts.push_back({PROGRESS_TEXT_TITLE, p->title, chart_text_box(title, p->title, g.area_x, g.area_y)});
  }
  g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, 1.0);
  if (g.printing && !p->subtitle.empty())
    texts.push_back({PROGRESS_TEXT_SUBTITLE, p->subtitle, chart_text_box(layout, p->subtitle, g.area_x, g.subtitle_y)});

  // Headings end where their column's amounts end.
  const double columns_x = g.area_x + g.label_w + g.bar_w + g.budget_w;
  const double budget_right = columns_x + 12;
  const double result_right = columns_x + g.result_w + 18;
  auto add = [&](ProgressTextKind kind, const std::string &text, const ChartBox &box, int row, double cut = -1) {
    texts.push_back({kind, text, box, row, cut});
  };
  add(PROGRESS_TEXT_HEADING, p->budget_title, chart_text_box_right(layout, p->budget_title, budget_right, g.header_y), -1);
  add(PROGRESS_TEXT_HEADING, p->result_title, chart_text_box_right(layout, p->result_title, result_right, g.header_y), -1);

  const double b = g.bar_x();
  const int bh = static_cast<int>(g.bar_h);
  for (int i = 0; i < g.visible && g.first + i < p->nb_items(); i++) {
    const int index = g.first + i;
    const ProgressItem &item = p->items[static_cast<size_t>(index)];
    const double y = row_top(g, i);
    const ChartBox label = chart_text_box(layout, item.label, g.area_x, 0);
    // Centres by the label's height in whole pixels: a bar of 32 and a label of 17 give 15 / 2 =
    // 7. The row's other texts share this y.
    const double ty = y + static_cast<int>(bh - label.h) / 2;
    if (g.label_w > 0)
      add(PROGRESS_TEXT_LABEL, item.label, {label.x, ty, std::min(label.w, g.label_w), label.h}, index, g.label_w);

    // An item spent exactly to its budget shows the budget amount alone, without spent amount,
    // result or status.
    if (item.result != 0) {
      // The spent amount inside the fill, else after it within the track,
      // else not at all.
      const std::string spent = amount_text(p, item.spent);
      const double fw = fill_width(item, g);
      ChartBox box = chart_text_box(layout, spent, 0, ty);
      // Inside, the text needs 6 pixels on either side: 60 wide in a fill of 120, it starts at b +
      // 54. With a fill of 40 on a track of 200 it follows at b + 46. With a fill of 50 on a track
      // of 110 it would end at 116 and is left out.
      if (fw >= box.w + 12) {
        box.x = b + fw - 6 - box.w;
        add(PROGRESS_TEXT_SPENT_INSIDE, spent, box, index);
      } else if (fw + 6 + box.w <= g.bar_w) {
        box.x = b + fw + 6;
        add(PROGRESS_TEXT_SPENT, spent, box, index);
      }
    }
    const std::string budget = amount_text(p, item.budget);
    add(PROGRESS_TEXT_BUDGET, budget, chart_text_box_right(layout, budget, budget_right, ty), index);
    if (item.result != 0) {
      const std::string result = amount_text(p, item.result);
      add(PROGRESS_TEXT_RESULT, result, chart_text_box_right(layout, result, result_right, ty), index);
      if (!item.status.empty()) add(PROGRESS_TEXT_STATUS, item.status, chart_text_box(layout, item.status, result_right, ty), index);
    }
  }
  return texts;
}

// Draws the tracks and fills first and the texts over them in a second pass, since a spent amount
// may lie on its fill. Screen and page share this code; g says which rows to draw, where, and for
// which of the two.
void progress_paint(cairo_t *cr, ChartProgress *chart, const ProgressGeometry &g) {
  ChartProgressPrivate *p = chart->priv;
  const ChartColor &text = g.printing ? chart_color_print_black : chart_color_text;
  const double b = g.bar_x();
  const int bh = static_cast<int>(g.bar_h);
  for (int i = 0; i < g.visible && g.first + i < p->nb_items(); i++) {
    const ProgressItem &item = p->items[static_cast<size_t>(g.first + i)];
    const double y = row_top(g, i);
    chart_color_set_source_rgba(cr, text, 0.15);
    cairo_rectangle(cr, b, y, g.bar_w, bh);
    cairo_fill(cr);
    // Being over wins whatever the rate. Otherwise -85 of -100 gives 0.85 and the warning colour,
    // while -100 of -100 gives a rate of 1.0 with nothing over and stays green.
    const ChartColor &fill = item.over                                   ? role(p, p->scheme.red)
                             : item.rate > WARN_RATE && item.rate < 1.0 ? role(p, p->scheme.orange)
                                                                        : role(p, p->scheme.green);
    chart_color_set_source_rgb(cr, fill);
    cairo_rectangle(cr, b, y, fill_width(item, g), bh);
    cairo_fill(cr);
  }

  g_autoptr(PangoLayout) title = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
  g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, 1.0);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  for (const ProgressText &t : progress_texts(cr, chart, g)) {
    const bool over = t.row >= 0 && p->items[static_cast<size_t>(t.row)].over;
    switch (t.kind) {
      case PROGRESS_TEXT_TITLE:
      case PROGRESS_TEXT_SUBTITLE: chart_color_set_source_rgb(cr, text); break;
      case PROGRESS_TEXT_SPENT_INSIDE: cairo_set_source_rgb(cr, 1, 1, 1); break;
      case PROGRESS_TEXT_SPENT:
      case PROGRESS_TEXT_RESULT:
      case PROGRESS_TEXT_STATUS:
        if (over) {
          chart_color_set_source_rgb(cr, role(p, p->scheme.red));
          break;
        }
        [[fallthrough]];
      default: chart_color_set_source_rgba(cr, text, TEXT_ALPHA); break;
    }
    PangoLayout *l = t.kind == PROGRESS_TEXT_TITLE ? title : layout;
    // Set for each text because the layout is reused: a label's width would otherwise also cut the
    // amount after it. A width of -1 turns ellipsizing off.
    pango_layout_set_width(l, t.cut >= 0 ? static_cast<int>(t.cut) * PANGO_SCALE : -1);
    chart_layout_set_text(l, t.text);
    chart_layout_show(cr, l, t.box.x, t.box.y);
  }
}

// Paints the stored surface, not the widget; the result reaches the screen with the next draw of
// the drawing area.
void progress_draw_static(ChartProgress *chart) {
  ChartProgressPrivate *p = chart->priv;
  if (!p->surface) return;
  ProgressGeometry &g = p->geometry;
  cairo_t *cr = cairo_create(p->surface);
  chart_color_set_source_rgb(cr, g.printing ? chart_color_print_white : chart_color_base);
  cairo_paint(cr);
  if (!p->items.empty()) {
    cairo_rectangle(cr, g.area_x, g.area_y, g.area_w, g.area_h);
    cairo_clip(cr);
    g.first = std::max(0, static_cast<int>(gtk_adjustment_get_value(p->adjustment)));
    progress_paint(cr, chart, g);
  }
  cairo_destroy(cr);
}

// For changes of data or format: the layout is redone, which also scrolls back to the first row,
// before the surface is painted and a draw is queued.
void progress_redraw(ChartProgress *chart) {
  ChartProgressPrivate *p = chart->priv;
  if (!gtk_widget_get_realized(GTK_WIDGET(chart))) return;
  progress_relayout(chart);
  progress_draw_static(chart);
  gtk_widget_queue_draw(p->drawarea);
}

// ---------------------------------------------------------------- public functions

void ui_chart_progress_set_dualdatas(ChartProgress *chart, GtkTreeModel *model, const gchar *coltitle1,
                                     const gchar *coltitle2, const gchar *title, const gchar *subtitle) {
  // The texts are copied but no reference to the model is taken, so the caller must keep it alive
  // while the chart may still drill into it. A null column title keeps the earlier heading,
  // whereas title and subtitle are emptied each time.
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  ChartProgressPrivate *p = chart->priv;
  p->title.clear();
  p->subtitle.clear();
  progress_clear_items(p);
  p->model = nullptr;
  p->hover = p->prev_hover = -1;
  if (!GTK_IS_TREE_MODEL(model)) return;
  p->model = model;
  if (coltitle1) p->budget_title = coltitle1;
  if (coltitle2) p->result_title = coltitle2;
  if (title) p->title = title;
  if (subtitle) p->subtitle = subtitle;
  progress_load(p, -1);
  progress_redraw(chart);
}

void ui_chart_progress_set_title(ChartProgress *chart, const gchar *title) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart->priv->title = title ? title : "";
  progress_relayout(chart);
}

void ui_chart_progress_set_subtitle(ChartProgress *chart, const gchar *subtitle) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart->priv->subtitle = subtitle ? subtitle : "";
  progress_relayout(chart);
}

void ui_chart_progress_show_minor(ChartProgress *chart, gboolean minor) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart->priv->minor = minor;
  // Amounts change their length with the format. The width key changes with the flag too, so the
  // columns are measured again.
  progress_redraw(chart);
}

void ui_chart_progress_set_currency(ChartProgress *chart, guint32 kcur) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart->priv->kcur = kcur;
}

void ui_chart_progress_set_color_scheme(ChartProgress *chart, gint index) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  // Takes effect at the next painting; the layout does not depend on the colours.
  chart_color_scheme_set(&chart->priv->scheme, static_cast<uint32_t>(index));
}

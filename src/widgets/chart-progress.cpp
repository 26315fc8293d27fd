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
        pango_layout_set_text(layout, c, static_cast<int>(g_utf8_next_char(c) - c));
        pango_layout_get_size(layout, &w, nullptr);
        it = advance.emplace(u, w).first;
      }
      sum += it->second;
    }
    by_sum.emplace(sum, &t);
    largest = std::max(largest, sum);
  }
  int widest = 0;
  for (const auto &[sum, text] : by_sum)
    if (sum >= largest * 0.85) widest = std::max(widest, text_size(layout, *text));
  return widest;
}

// The widest label, budget, result and status texts of the items. The
// screen's are kept until the data, the font or the amount format change;
// a page measures its own.
ChartProgressPrivate::TextWidths item_widths(ChartProgressPrivate *p, PangoLayout *layout, bool printing) {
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
  p->~ChartProgressPrivate();
  G_OBJECT_CLASS(ui_chart_progress_parent_class)->finalize(object);
}

}  // namespace

static void ui_chart_progress_class_init(ChartProgressClass *klass) {
  GTK_WIDGET_CLASS(klass)->destroy = ui_chart_progress_destroy;
  G_OBJECT_CLASS(klass)->finalize = ui_chart_progress_finalize;
}

static void ui_chart_progress_init(ChartProgress *chart) {
  auto *p = new (ui_chart_progress_get_instance_private(chart)) ChartProgressPrivate();
  chart->priv = p;
  chart_color_scheme_set(&p->scheme, 0);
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

void progress_load(ChartProgressPrivate *p, int level) {
  p->drilled = false;
  GtkTreeModel *model = p->model;
  if (!model) return;
  const int n = gtk_tree_model_get_n_columns(model);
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

  for (int row = 0; valid; valid = gtk_tree_model_iter_next(model, &iter), row++) {
    int key = 0;
    g_autofree gchar *label = nullptr;
    g_autofree gchar *status = nullptr;
    double spent = 0, budget = 0;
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
    item.rate = budget != 0 ? std::clamp(spent / budget, 0.0, 1.0) : 0;
    item.over = jv_amount_compare(item.result, 0) < 0;
    p->items.push_back(std::move(item));
  }
}

// ---------------------------------------------------------------- layout and drawing

void progress_layout(cairo_t *cr, ChartProgress *chart, ProgressGeometry *g) {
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

  const double free_w = g->area_w - g->budget_w - g->result_w - g->status_w - 18;
  g->label_w = std::min<double>(widest, free_w / 3);
  g->bar_w = free_w - g->label_w;

  g->rows_h = g->area_h - g->title_h - g->subtitle_h - g->header_h;
  g->row_h = static_cast<int>(g->bar_h + std::floor(g->bar_h * 0.2));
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

void progress_paint(cairo_t *cr, ChartProgress *chart, const ProgressGeometry &g) {
  ChartProgressPrivate *p = chart->priv;
  const ChartColor &text = g.printing ? chart_color_print_black : chart_color_text;

  chart_color_set_source_rgb(cr, text);
  if (!p->title.empty()) {
    g_autoptr(PangoLayout) title = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
    chart_layout_set_text(title, p->title);
    chart_layout_show(cr, title, g.area_x, g.area_y);
  }
  g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, 1.0);
  if (g.printing && !p->subtitle.empty()) {
    chart_layout_set_text(layout, p->subtitle);
    chart_layout_show(cr, layout, g.area_x, g.subtitle_y);
  }

  const double columns_x = g.area_x + g.label_w + g.bar_w + g.budget_w;
  chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
  // Headings end where their column's amounts end.
  chart_layout_show(cr, layout, columns_x + 12 - text_size(layout, p->budget_title), g.header_y);
  chart_layout_show(cr, layout, columns_x + g.result_w + 18 - text_size(layout, p->result_title), g.header_y);

  g_autoptr(PangoLayout) label_layout = chart_layout_new(cr, p->font_desc, 1.0);
  pango_layout_set_ellipsize(label_layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_width(label_layout, static_cast<int>(g.label_w) * PANGO_SCALE);

  const double t0 = g.rows_top();
  const double b = g.bar_x();
  const int bh = static_cast<int>(g.bar_h);
  const int rh = static_cast<int>(g.row_h);
  for (int i = 0; i < g.visible && g.first + i < p->nb_items(); i++) {
    const ProgressItem &item = p->items[static_cast<size_t>(g.first + i)];
    const double y = t0 + 3 + rh * i;
    int th = 0;
    chart_layout_set_text(label_layout, item.label);
    chart_layout_size(label_layout, nullptr, &th);
    const int o = (bh - th) / 2;

    chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
    chart_layout_show(cr, label_layout, g.area_x, y + o);

    chart_color_set_source_rgba(cr, text, 0.15);
    cairo_rectangle(cr, b, y, g.bar_w, bh);
    cairo_fill(cr);

    const double fw = std::floor(item.rate * g.bar_w);
    const ChartColor &fill = item.over                                   ? role(p, p->scheme.red)
                             : item.rate > WARN_RATE && item.rate < 1.0 ? role(p, p->scheme.orange)
                                                                        : role(p, p->scheme.green);
    chart_color_set_source_rgb(cr, fill);
    cairo_rectangle(cr, b, y, fw, bh);
    cairo_fill(cr);

    auto set_value_color = [&]() {
      if (item.over) chart_color_set_source_rgb(cr, role(p, p->scheme.red));
      else chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
    };
    if (item.result != 0) {
      const std::string spent = amount_text(p, item.spent);
      const int w = text_size(layout, spent);
      if (fw >= w + 12) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        chart_layout_show(cr, layout, b + fw - 6 - w, y + o);
      } else {
        set_value_color();
        chart_layout_show(cr, layout, b + fw + 6, y + o);
      }
    }
    chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
    const std::string budget = amount_text(p, item.budget);
    chart_layout_show(cr, layout, columns_x + 12 - text_size(layout, budget), y + o);

    if (item.result != 0) {
      const double right = columns_x + g.result_w + 18;
      const std::string result = amount_text(p, item.result);
      set_value_color();
      chart_layout_show(cr, layout, right - text_size(layout, result), y + o);
      if (!item.status.empty()) {
        chart_layout_set_text(layout, item.status);
        chart_layout_show(cr, layout, right, y + o);
      }
    }
  }
}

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
  progress_redraw(chart);
}

void ui_chart_progress_set_currency(ChartProgress *chart, guint32 kcur) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart->priv->kcur = kcur;
}

void ui_chart_progress_set_color_scheme(ChartProgress *chart, gint index) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  chart_color_scheme_set(&chart->priv->scheme, static_cast<uint32_t>(index));
}

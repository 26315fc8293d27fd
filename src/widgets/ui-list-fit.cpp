/*
 * Gives fixed-width tree columns their widths from two sides: cell texts measured through a
 * private text renderer and cached by digit shape, and headers measured through their buttons. A
 * view can also register a refit function, kept as object data on the view, which runs from an
 * idle source after a layout that leaves a header short. A second data key holds that source's id
 * and marks the refit as pending.
 */
#include "widgets/ui-list-fit.h"

#include <algorithm>

// Measures eight copies of each digit in normal weight; a tie keeps the lower digit. The new
// renderer's reference is floating, so it is sunk into one this object owns.
UiTextWidths::UiTextWidths(GtkWidget *view) : view_(view), probe_(gtk_cell_renderer_text_new()) {
  g_object_ref_sink(probe_);
  int widest = -1;
  for (char d = '0'; d <= '9'; ++d) {
    const int w = measure(std::string(8, d), false, false);
    if (w > widest) {
      widest = w;
      digit_ = d;
    }
  }
}

UiTextWidths::~UiTextWidths() { g_object_unref(probe_); }

int UiTextWidths::height() {
  g_object_set(probe_, "text", "0", "weight", PANGO_WEIGHT_BOLD, "style", PANGO_STYLE_NORMAL, nullptr);
  int nat = 0;
  gtk_cell_renderer_get_preferred_height(probe_, view_, nullptr, &nat);
  return nat;
}

// The key is the text with its digits replaced plus two style letters: with '0' as the widest
// digit, "12.50" in bold upright becomes "00.00br". Cached widths are not dropped, so they hold
// only while the view's font stays the same.
int UiTextWidths::width(const char *text, bool bold, bool oblique) {
  std::string key(text ? text : "");
  for (char &c : key)
    if (g_ascii_isdigit(c)) c = digit_;
  key.push_back(bold ? 'b' : 'n');
  key.push_back(oblique ? 'o' : 'r');
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  const int w = measure(key.substr(0, key.size() - 2), bold, oblique);
  cache_.emplace(std::move(key), w);
  return w;
}

int UiTextWidths::measure(const std::string &text, bool bold, bool oblique) {
  g_object_set(probe_, "text", text.c_str(), "weight", bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, "style",
               oblique ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL, nullptr);
  int nat = 0;
  gtk_cell_renderer_get_preferred_width(probe_, view_, nullptr, &nat);
  return nat;
}

int ui_column_header_width(GtkTreeViewColumn *column) {
  GtkWidget *button = gtk_tree_view_column_get_button(column);
  GtkWidget *box = gtk_bin_get_child(GTK_BIN(button));
  int nat = 0;
  if (box) gtk_widget_get_preferred_width(box, nullptr, &nat);
  GtkStyleContext *style = gtk_widget_get_style_context(button);
  const GtkStateFlags state = gtk_style_context_get_state(style);
  GtkBorder padding, border;
  gtk_style_context_get_padding(style, state, &padding);
  gtk_style_context_get_border(style, state, &border);
  // A header not shown yet measures nothing itself; its theme's least width
  // still holds once it shows.
  int least = 0;
  gtk_style_context_get(style, state, "min-width", &least, nullptr);
  // With content 40, padding 6 and 6 and one right border of 1 this gives 53; a sortable column
  // without its arrow, icon 16 and spacing 2, then asks for 71.
  nat = std::max(nat, least) + padding.left + padding.right + border.left + border.right;
  if (gtk_tree_view_column_get_sort_column_id(column) >= 0 && !gtk_tree_view_column_get_sort_indicator(column)) {
    int icon = 16, h = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_BUTTON, &icon, &h);
    nat += icon + (GTK_IS_BOX(box) ? gtk_box_get_spacing(GTK_BOX(box)) : 0);
  }
  int shown = 0;
  gtk_widget_get_preferred_width(button, nullptr, &shown);
  return std::max(nat, shown);
}

namespace {

constexpr char kRefit[] = "header_refit";
constexpr char kRefitIdle[] = "header_refit_idle";

using Refit = void (*)(GtkWidget *);

gboolean refit_idle(gpointer data) {
  GtkWidget *view = GTK_WIDGET(data);
  // Stealing the id clears the pending mark without calling its destroy function, which would
  // remove the source that is running now.
  g_object_steal_data(G_OBJECT(view), kRefitIdle);
  if (auto refit = reinterpret_cast<Refit>(g_object_get_data(G_OBJECT(view), kRefit))) refit(view);
  return G_SOURCE_REMOVE;
}

// After a layout: a header that asks for more than its column holds has
// taken its final style (or font) since the fit; fit again once idle.
void view_allocated(GtkWidget *view, GdkRectangle *, gpointer) {
  if (g_object_get_data(G_OBJECT(view), kRefitIdle)) return;
  bool short_header = false;
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = columns; l && !short_header; l = l->next) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    const int fixed = gtk_tree_view_column_get_fixed_width(column);
    // Without a fixed width the value is not positive, and such a column is passed over. The refit
    // must widen the column to its header's width, or the next layout queues it again.
    short_header = gtk_tree_view_column_get_visible(column) && fixed > 0 &&
                   gtk_tree_view_column_get_title(column) && ui_column_header_width(column) > fixed;
  }
  g_list_free(columns);
  if (!short_header) return;
  // The source holds its own reference to the view, released when the source goes.
  const guint id = g_idle_add_full(G_PRIORITY_HIGH_IDLE, refit_idle, g_object_ref(view), g_object_unref);
  g_object_set_data_full(G_OBJECT(view), kRefitIdle, GUINT_TO_POINTER(id),
                         [](gpointer p) { g_source_remove(GPOINTER_TO_UINT(p)); });
}

}  // namespace

void ui_column_headers_keep_fitted(GtkTreeView *view, Refit refit) {
  g_object_set_data(G_OBJECT(view), kRefit, reinterpret_cast<gpointer>(refit));
  g_signal_connect_after(view, "size-allocate", G_CALLBACK(view_allocated), nullptr);
}

GtkCellRenderer *ui_column_first_cell(GtkTreeViewColumn *column) {
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  GtkCellRenderer *cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
  g_list_free(cells);
  return cell;
}

int ui_treeview_cell_pad(GtkTreeView *view) {
  int hsep = 0, grid = 0;
  gtk_widget_style_get(GTK_WIDGET(view), "horizontal-separator", &hsep, "grid-line-width", &grid, nullptr);
  const GtkTreeViewGridLines lines = gtk_tree_view_get_grid_lines(view);
  // With a separator of 2 and a grid line of 1, vertical lines give 3 and horizontal lines alone
  // give 2.
  return hsep + (lines == GTK_TREE_VIEW_GRID_LINES_VERTICAL || lines == GTK_TREE_VIEW_GRID_LINES_BOTH ? grid : 0);
}

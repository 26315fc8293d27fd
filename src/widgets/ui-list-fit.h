// Column widths for tree views of many rows. A view in fixed-height mode
// with fixed-width columns never measures its rows; these helpers give such
// columns the width of their header and of their widest cell text.
#pragma once

#include <string>
#include <unordered_map>

#include <gtk/gtk.h>

// The pixel widths of cell texts as a text renderer of the view shows them.
// A text is measured by its shape, every digit replaced by the widest one,
// so that a few measurements cover every amount or date of a list.
class UiTextWidths {
 public:
  explicit UiTextWidths(GtkWidget *view);
  ~UiTextWidths();
  UiTextWidths(const UiTextWidths &) = delete;
  UiTextWidths &operator=(const UiTextWidths &) = delete;

  // The natural height of a cell of one line of bold text, padding included.
  int height();
  // The natural width of the cell showing the text, its padding included.
  int width(const char *text, bool bold, bool oblique);

 private:
  int measure(const std::string &text, bool bold, bool oblique);

  GtkWidget *view_;
  GtkCellRenderer *probe_;
  char digit_ = '0';
  std::unordered_map<std::string, int> cache_;
};

// The width a column header asks for, with room for the sort arrow that
// appears once the list is sorted on a sortable column. The button is
// measured through its content, as the tree view shows it only when it maps
// it.
int ui_column_header_width(GtkTreeViewColumn *column);
// Calls refit(view), once idle, after a layout in which a titled column is
// narrower than its header asks: a header may take its final style or font
// only after the view's own fit (when its page or window is shown).
void ui_column_headers_keep_fitted(GtkTreeView *view, void (*refit)(GtkWidget *view));
// The first cell renderer of the column, nullptr without one.
GtkCellRenderer *ui_column_first_cell(GtkTreeViewColumn *column);
// What the view adds to the width of each cell: its horizontal separator
// and the vertical grid line when it draws one.
int ui_treeview_cell_pad(GtkTreeView *view);

// Shared pieces of the list view tests: a live wallet with GTK started,
// reading what a cell shows, a window around a list for its picture, and a
// CSV reader for the exported texts.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/wallet_builders.h"
#include "shell/list-operation.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-widgets.h"

class GtkListTest : public WalletTest {
 protected:
  static void SetUpTestSuite() {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    gui_shot_icons_register();
  }
};

// The transactions of a transaction list's top-level rows, in store order.
inline std::vector<Transaction *> view_txns(GtkWidget *view) {
  std::vector<Transaction *> out;
  GtkTreeModel *model = GTK_TREE_MODEL(list_txn_view_get_store(view));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
    out.push_back(list_txn_model_get_txn(model, &iter));
  return out;
}

inline GtkTreeViewColumn *column_by_sort_id(GtkWidget *view, int id) {
  return ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), id);
}

inline std::vector<GtkCellRenderer *> column_cells(GtkTreeViewColumn *column) {
  std::vector<GtkCellRenderer *> out;
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  for (GList *l = cells; l; l = l->next) out.push_back(GTK_CELL_RENDERER(l->data));
  g_list_free(cells);
  return out;
}

// Runs the column's cell functions for the row; gives its renderers.
inline std::vector<GtkCellRenderer *> cells_for_row(GtkTreeViewColumn *column, GtkTreeModel *model,
                                                    GtkTreeIter *iter) {
  gtk_tree_view_column_cell_set_cell_data(column, model, iter, FALSE, FALSE);
  return column_cells(column);
}

inline std::string cell_string(GtkCellRenderer *cell, const char *property) {
  gchar *value = nullptr;
  g_object_get(cell, property, &value, nullptr);
  std::string out = value ? value : "<null>";
  g_free(value);
  return out;
}

inline bool cell_bool(GtkCellRenderer *cell, const char *property) {
  gboolean value = FALSE;
  g_object_get(cell, property, &value, nullptr);
  return value != FALSE;
}

inline int cell_int(GtkCellRenderer *cell, const char *property) {
  int value = 0;
  g_object_get(cell, property, &value, nullptr);
  return value;
}

// A press of the right button in the window of `target`, sent to `receiver`;
// true when a handler took it.
inline bool right_press(GtkWidget *target, GtkWidget *receiver) {
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
  event->button.button = GDK_BUTTON_SECONDARY;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean handled = FALSE;
  g_signal_emit_by_name(receiver, "button-press-event", event, &handled);
  gdk_event_free(event);
  return handled != FALSE;
}

// The input window that GTK gives a column's header button; presses on the
// header arrive there.
inline GdkWindow *header_event_window(GtkTreeViewColumn *column) {
  GtkWidget *button = gtk_tree_view_column_get_button(column);
  if (!button || !gtk_widget_get_realized(button)) return nullptr;
  for (GList *l = gdk_window_peek_children(gtk_widget_get_window(button)); l; l = l->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(l->data), &owner);
    if (owner == button) return GDK_WINDOW(l->data);
  }
  return nullptr;
}

// The visible popup menu, or nullptr.
inline GtkWidget *shown_menu() {
  GtkWidget *menu = nullptr;
  GList *toplevels = gtk_window_list_toplevels();
  for (GList *l = toplevels; l && !menu; l = l->next) {
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(l->data));
    if (GTK_IS_MENU(child) && gtk_widget_get_visible(child)) menu = child;
  }
  g_list_free(toplevels);
  return menu;
}

// A press of the right button in `window`, delivered the way the display
// delivers it (through every handler GTK runs for it); the popup menu shown
// afterwards, or nullptr.
inline GtkWidget *right_press_menu(GdkWindow *window) {
  if (!window) return nullptr;
  // Grabs of a menu just closed are settled with the server first.
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration();
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = GDK_BUTTON_SECONDARY;
  event->button.x = event->button.y = 2;
  event->button.time = GDK_CURRENT_TIME;
  GdkDevice *pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  gtk_main_do_event(event);
  gdk_event_free(event);
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration();
  return shown_menu();
}

// The same on the column's header.
inline GtkWidget *header_right_press_menu(GtkTreeViewColumn *column) {
  return right_press_menu(header_event_window(column));
}

// The titles of the view's visible columns in display order.
inline std::vector<std::string> visible_titles(GtkWidget *view) {
  std::vector<std::string> out;
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = columns; l; l = l->next) {
    GtkTreeViewColumn *c = GTK_TREE_VIEW_COLUMN(l->data);
    if (!gtk_tree_view_column_get_visible(c)) continue;
    const char *t = gtk_tree_view_column_get_title(c);
    out.push_back(t ? t : "");
  }
  g_list_free(columns);
  return out;
}

// The pixel width a column needs for a text: the text, the cell's padding
// and the tree view's separator.
inline int needed_width(GtkWidget *view, GtkTreeViewColumn *column, const std::string &text, bool bold) {
  PangoLayout *layout = gtk_widget_create_pango_layout(view, text.c_str());
  if (bold) {
    PangoAttrList *attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  int xpad = 0, ypad = 0;
  gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cells->data), &xpad, &ypad);
  g_list_free(cells);
  int hsep = 0;
  gtk_widget_style_get(view, "horizontal-separator", &hsep, nullptr);
  return w + 2 * xpad + hsep;
}

// A window holding the list in a scrolled window, shown and laid out.
inline GtkWidget *list_window(GtkWidget *view, int width = 900, int height = 300) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);
  gtk_widget_show_all(window);
  while (gtk_events_pending()) gtk_main_iteration();
  return window;
}

// Records of a CSV text: fields split at the separator, quoted fields with
// doubled quotation marks and line breaks inside, records ended by "\n".
inline std::vector<std::vector<std::string>> csv_read(const std::string &text, char sep) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false, was_quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == sep) {
      record.push_back(field);
      field.clear();
      was_quoted = false;
    } else if (c == '\n') {
      record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      was_quoted = false;
    } else {
      field += c;
    }
  }
  if (!field.empty() || !record.empty()) {
    record.push_back(field);
    records.push_back(record);
  }
  return records;
}

// Helpers of the trend time and balance window tests: waiting for the
// first map, closing as the window manager does, reading the time-slice
// list and the detail list, and the clipboard.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "reports/rep-slice-common.h"
#include "reports/rep-timeslice.h"
#include "shell/list-operation.h"
#include "core/jv-utils.h"
#include "support/gui_shot.h"
#include "widgets/ui-widgets.h"

struct SliceRow {
  int key;
  std::string label;
  double expense, income, total;
  int flags;
};

// Runs the main loop until the flag is set (the first map computes).
inline bool wait_mapped(GtkWidget *win, const int &mapped) {
  for (int i = 0; i < 500 && !mapped; i++) {
    ui_events_process_pending();
    if (!mapped) g_usleep(10000);
  }
  gui_shot_settle(win);
  return mapped != 0;
}

// Sends a delete event as the window manager does; true when destroyed.
inline bool close_window(GtkWidget *win) {
  g_object_ref(win);
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  ui_events_process_pending();
  const bool gone = gtk_widget_in_destruction(win) || !gtk_widget_get_realized(win);
  g_object_unref(win);
  return gone;
}

// Activates a "Select:" link as a click does; true when the handler took it.
inline bool link_activate(const RepSelectLinks &links, const std::string &word) {
  GtkWidget *l = word == "all" ? links.all : word == "non" ? links.non : links.inv;
  gboolean handled = FALSE;
  g_signal_emit_by_name(l, "activate-link", word.c_str(), &handled);
  return handled;
}

inline std::vector<SliceRow> slice_rows(GtkWidget *view) {
  std::vector<SliceRow> out;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    SliceRow r{};
    gchar *label = nullptr;
    gtk_tree_model_get(model, &it, LST_TIMESLICE_KEY, &r.key, LST_TIMESLICE_LABEL, &label, LST_TIMESLICE_EXPENSE,
                       &r.expense, LST_TIMESLICE_INCOME, &r.income, LST_TIMESLICE_TOTAL, &r.total,
                       LST_TIMESLICE_FLAGS, &r.flags, -1);
    r.label = label ? label : "";
    g_free(label);
    out.push_back(r);
  }
  return out;
}

inline void select_slice_row(GtkWidget *view, int n) {
  GtkTreePath *path = gtk_tree_path_new_from_indices(n, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
  gtk_tree_path_free(path);
}

inline std::vector<Transaction *> detail_txns(GtkWidget *view, std::vector<int> *children = nullptr) {
  std::vector<Transaction *> out;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    out.push_back(list_txn_model_get_txn(model, &it));
    if (children) children->push_back(gtk_tree_model_iter_n_children(model, &it));
  }
  return out;
}

inline std::string clipboard_text() {
  GtkClipboard *clip = gtk_clipboard_get_default(gdk_display_get_default());
  gchar *text = gtk_clipboard_wait_for_text(clip);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

inline std::string amount_text(double v, uint32_t kcur, bool minor = false) {
  char buf[64];
  jv_amount_format(buf, sizeof buf, v, kcur, minor);
  return buf;
}

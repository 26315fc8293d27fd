// Helpers of the trend time and balance window tests: the "Select:" links
// and reading the time-slice list.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "report_window_test_util.h"
#include "reports/rep-slice-common.h"
#include "reports/rep-timeslice.h"
#include "shell/list-operation.h"
#include "core/jv-utils.h"
#include "support/gui_shot.h"
#include "widgets/ui-widgets.h"

// One list row copied out of the model, so it stays valid after the list is refilled or destroyed.
struct SliceRow {
  int key;
  std::string label;
  double expense, income, total;
  int flags;
};

// Activates a "Select:" link as a click does; true when the handler took it.
inline bool link_activate(const RepSelectLinks &links, const std::string &word) {
  // Any word other than "all" and "non" picks the inv link, yet the word itself is still sent as
  // the URI.
  GtkWidget *l = word == "all" ? links.all : word == "non" ? links.non : links.inv;
  gboolean handled = FALSE;
  g_signal_emit_by_name(l, "activate-link", word.c_str(), &handled);
  return handled;
}

// Reads top-level rows only, in the order the model gives them.
inline std::vector<SliceRow> slice_rows(GtkWidget *view) {
  std::vector<SliceRow> out;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    SliceRow r{};
    gchar *label = nullptr;
    // Each variable must have its column's exact type, and -1 ends the list. The label arrives as
    // a new string to be freed here.
    gtk_tree_model_get(model, &it, LST_TIMESLICE_KEY, &r.key, LST_TIMESLICE_LABEL, &label, LST_TIMESLICE_EXPENSE,
                       &r.expense, LST_TIMESLICE_INCOME, &r.income, LST_TIMESLICE_TOTAL, &r.total,
                       LST_TIMESLICE_FLAGS, &r.flags, -1);
    r.label = label ? label : "";
    g_free(label);
    out.push_back(r);
  }
  return out;
}

// Rows count from 0 in the view's own model. Selecting the path emits the selection's changed
// signal, so connected handlers run as for a user's choice.
inline void select_slice_row(GtkWidget *view, int n) {
  GtkTreePath *path = gtk_tree_path_new_from_indices(n, -1);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
  gtk_tree_path_free(path);
}

// Formats with the application's own function, so expected texts follow the currency's settings.
inline std::string amount_text(double v, uint32_t kcur, bool minor = false) {
  char buf[64];
  jv_amount_format(buf, sizeof buf, v, kcur, minor);
  return buf;
}

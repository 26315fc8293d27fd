/*
 * Shows a computed budget result in a GTK tree view and writes the same rows out as text.
 * repbudget_list_new builds the store, columns and sort functions once; repbudget_list_fill then
 * replaces the rows for each new result. The report mode is attached to the store, since the cell
 * and sort functions receive the model but no report options. In category mode a row key is a
 * category key, in month mode a month index, so code that looks up a category has to check the
 * mode first.
 */
#include "reports/rep-budget-list.h"

#include <glib/gi18n.h>

#include <map>

#include "core/category.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "reports/rep-cells.h"
#include "widgets/ui-list-refill.h"

namespace {

constexpr const char *kModeData = "mode-data";

// Unset data reads as a null pointer and so as 0, which is REPBUDGET_MODE_TOTAL; a list that has
// not been filled yet counts as a category list.
int store_mode(GtkTreeModel *model) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(model), kModeData)); }

void name_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  int key = 0;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, iter, LST_BUDGET_KEY, &key, LST_BUDGET_NAME, &name, -1);
  const Category *cat = nullptr;
  // Months and the rows for no category and for unbudgeted spending have no category label to look
  // up. They fall back to the name stored in the row.
  if (store_mode(model) == REPBUDGET_MODE_TOTAL && key != REPBUDGET_UNBUDGETED_KEY && key != 0)
    cat = category_get(static_cast<uint32_t>(key));
  if (cat)
    g_object_set(cell, "markup", cat->label.c_str(), nullptr);
  else
    g_object_set(cell, "text", name ? name : "", nullptr);
}

// One function serves both amount columns; the user data holds the number of the model column to
// read.
void amount_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  double value = 0;
  gtk_tree_model_get(model, iter, GPOINTER_TO_INT(data), &value, -1);
  rep_cell_amount_set(cell, value);
}

void fulfilled_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  double budget = 0;
  int percent = 0;
  gtk_tree_model_get(model, iter, LST_BUDGET_BUDGET, &budget, LST_BUDGET_FULFILLED, &percent, -1);
  // There is no meaningful percentage without a budget, so the cell stays blank instead of showing
  // the stored 0.
  if (jv_amount_compare(budget, 0) == 0) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  g_autofree gchar *text = g_strdup_printf("%d %%", percent);
  g_object_set(cell, "text", text, nullptr);
}

void result_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  double result = 0;
  gtk_tree_model_get(model, iter, LST_BUDGET_RESULT, &result, -1);
  char buf[JV_AMOUNT_BUFSIZE] = "";
  if (result != 0) jv_amount_format(buf, sizeof buf, result, GLOBALS->curr, GLOBALS->minor_display);
  // The text is set for a zero result as well. One renderer draws the whole column, so text and
  // colour left unset would carry over from the row drawn before.
  g_object_set(cell, "text", buf, nullptr);
  rep_cell_color_set(cell, jv_amount_color_warn_get(result, 0));
}

void status_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  double result = 0;
  g_autofree gchar *status = nullptr;
  gtk_tree_model_get(model, iter, LST_BUDGET_RESULT, &result, LST_BUDGET_STATUS, &status, -1);
  // The status shares the Result column and is hidden along with the figure when the result is 0.
  // The words bring their own leading blank, which keeps them apart from the number.
  g_object_set(cell, "text", result != 0 && status ? status : "", nullptr);
  rep_cell_color_set(cell, jv_amount_color_warn_get(result, 0));
}

gint list_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  // The sort id is the same number as the model column, so the default case can read its values
  // with it.
  const int column = GPOINTER_TO_INT(data);
  int pa = 0, pb = 0, fa = 0, fb = 0;
  double va = 0, vb = 0;
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, LST_BUDGET_POS, &pa, LST_BUDGET_NAME, &na, LST_BUDGET_FULFILLED, &fa, -1);
  gtk_tree_model_get(model, b, LST_BUDGET_POS, &pb, LST_BUDGET_NAME, &nb, LST_BUDGET_FULFILLED, &fb, -1);
  const bool ua = pa == REPBUDGET_UNBUDGETED_KEY, ub = pb == REPBUDGET_UNBUDGETED_KEY;
  // The unbudgeted row stays last in either direction. GTK reverses the result for a descending
  // sort, so the sign is turned here beforehand: if a is that row, -1 is returned and GTK makes it
  // 1 again.
  if (ua || ub) {
    if (ua == ub) return 0;
    gint id = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &id, &order);
    const int r = ua ? 1 : -1;
    return order == GTK_SORT_DESCENDING ? -r : r;
  }
  switch (column) {
    case LST_BUDGET_NAME:
      // Month labels would sort by their letters, so the position, which is the month index, keeps
      // them in calendar order.
      if (store_mode(model) == REPBUDGET_MODE_TIME) return pa - pb;
      return jv_string_utf8_compare(na, nb);
    case LST_BUDGET_FULFILLED:
      return fa - fb;
    default:
      gtk_tree_model_get(model, a, column, &va, -1);
      gtk_tree_model_get(model, b, column, &vb, -1);
      return static_cast<int>(va - vb);
  }
}

// Adds a right-aligned column. The data argument reaches func as a number packed into a pointer,
// so there is nothing to free. The column is returned so that the caller can pack a further
// renderer into it.
GtkTreeViewColumn *column_new(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, int data, int sort_id) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, GINT_TO_POINTER(data), nullptr);
  gtk_tree_view_column_set_alignment(column, 1.0);
  gtk_tree_view_column_set_sort_column_id(column, sort_id);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

void row_text_append(GString *s, int mode, GtkTreeModel *model, GtkTreeIter *iter, int report_mode, char sep) {
  int pos = 0, key = 0, percent = 0;
  double spent = 0, budget = 0, result = 0;
  g_autofree gchar *name = nullptr;
  g_autofree gchar *status = nullptr;
  gtk_tree_model_get(model, iter, LST_BUDGET_POS, &pos, LST_BUDGET_KEY, &key, LST_BUDGET_NAME, &name,
                     LST_BUDGET_SPENT, &spent, LST_BUDGET_BUDGET, &budget, LST_BUDGET_FULFILLED, &percent,
                     LST_BUDGET_RESULT, &result, LST_BUDGET_STATUS, &status, -1);
  // The unbudgeted row is left out of the text, though the view shows it.
  if (pos == REPBUDGET_UNBUDGETED_KEY) return;
  // In month mode the key is a month index and must not be taken for a category key.
  const Category *cat = report_mode == REPBUDGET_MODE_TOTAL ? category_get(static_cast<uint32_t>(key)) : nullptr;
  // The full category name is written because the text has no indentation to show which parent a
  // subcategory belongs to.
  if (cat && key != 0)
    g_string_append(s, category_get_fullname(cat).c_str());
  else
    g_string_append(s, name ? name : "");
  g_string_append_c(s, sep);
  jv_amount_gstring_append(s, mode, spent);
  g_string_append_c(s, sep);
  jv_amount_gstring_append(s, mode, budget);
  g_string_append_printf(s, "%c%d %%%c", sep, percent, sep);
  jv_amount_gstring_append(s, mode, result);
  g_string_append_c(s, sep);
  g_string_append(s, status ? status : "");
  g_string_append_c(s, '\n');
}

}  // namespace

GtkWidget *repbudget_list_new() {
  // The types must stand in the order of the LST_BUDGET columns: position, key, name, spent,
  // budget, fulfilled, result, status.
  GtkTreeStore *store = gtk_tree_store_new(NUM_LST_BUDGET, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE,
                                           G_TYPE_DOUBLE, G_TYPE_INT, G_TYPE_DOUBLE, G_TYPE_STRING);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view now holds its own reference, so the one from creation is given up. The store lives on
  // with the view, which is why the sort calls below may still use the pointer.
  g_object_unref(store);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);

  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("Category"));
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, name_cell, nullptr, nullptr);
  gtk_tree_view_column_set_sort_column_id(column, LST_BUDGET_NAME);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_min_width(column, 48);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  column_new(view, _("Spent"), amount_cell, LST_BUDGET_SPENT, LST_BUDGET_SPENT);
  column_new(view, _("Budget"), amount_cell, LST_BUDGET_BUDGET, LST_BUDGET_BUDGET);
  column_new(view, _("Fulfilled"), fulfilled_cell, 0, LST_BUDGET_FULFILLED);
  column = column_new(view, _("Result"), result_cell, 0, LST_BUDGET_RESULT);
  // A second renderer in the Result column shows the status word beside the amount; it does not
  // expand, so the figure gets the spare room.
  cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, cell, status_cell, nullptr, nullptr);

  // An empty last column takes up the remaining width, so that the others are not stretched.
  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  // Counts through the column ids from name to result, so these must stay consecutive, and each
  // must be a column that list_compare can handle.
  for (int id = LST_BUDGET_NAME; id <= LST_BUDGET_RESULT; ++id)
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), id, list_compare, GINT_TO_POINTER(id), nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_BUDGET_NAME, GTK_SORT_ASCENDING);
  return view;
}

void repbudget_list_fill(GtkWidget *widget, const RepBudgetResult &res, int mode) {
  GtkTreeView *view = GTK_TREE_VIEW(widget);
  {
    UiListRefill fill(widget);
    GtkTreeStore *store = fill.tree_store();
    // Set before the first row goes in, because sorting and drawing ask for the mode as soon as
    // there are rows.
    g_object_set_data(G_OBJECT(store), kModeData, GINT_TO_POINTER(mode));
    // Top-level rows by key. GtkTreeStore iterators stay valid while other rows are added, so they
    // can be stored here and used later as parents.
    std::map<int, GtkTreeIter> tops;
    for (const RepBudgetRow &r : res.rows) {
      GtkTreeIter *parent = nullptr;
      // Works because the result lists parents before their children. A parent key that is not
      // found leaves the row at the top level instead of losing it.
      if (r.parent >= 0)
        if (auto it = tops.find(r.parent); it != tops.end()) parent = &it->second;
      GtkTreeIter iter;
      gtk_tree_store_append(store, &iter, parent);
      gtk_tree_store_set(store, &iter, LST_BUDGET_POS, r.pos, LST_BUDGET_KEY, r.key, LST_BUDGET_NAME, r.name.c_str(),
                         LST_BUDGET_SPENT, r.spent, LST_BUDGET_BUDGET, r.budget, LST_BUDGET_FULFILLED, r.percent,
                         LST_BUDGET_RESULT, r.result, LST_BUDGET_STATUS, r.status.c_str(), -1);
      if (!parent) tops[r.key] = iter;
    }
  }
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(view, 0),
                                 mode == REPBUDGET_MODE_TIME ? _("Month") : _("Category"));
  // Runs after the refill block has closed; newly added parents start collapsed and would hide
  // their subcategories.
  gtk_tree_view_expand_all(view);
  gtk_tree_view_columns_autosize(view);
}

// Returns a new GString that the caller has to free. Rows follow the model, so they come out in
// the order the user has sorted them.
GString *repbudget_list_to_text(int mode, GtkWidget *view, int report_mode, const char *title) {
  const char sep = mode == 3 ? ';' : '\t';
  GString *s = g_string_new(nullptr);
  const char *const header[] = {title ? title : _("Category"), _("Spent"), _("Budget"), _("Fulfilled"), _("Result")};
  // Each heading is followed by a separator, the last one too. That opens an untitled sixth field,
  // which lines up with the status word at the end of each row.
  for (const char *field : header) {
    g_string_append(s, field);
    g_string_append_c(s, sep);
  }
  g_string_append_c(s, '\n');
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter, child;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    row_text_append(s, mode, model, &iter, report_mode, sep);
    // One level of children is enough, since repbudget_list_fill hangs rows under top-level rows
    // alone.
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
      row_text_append(s, mode, model, &child, report_mode, sep);
  }
  return s;
}

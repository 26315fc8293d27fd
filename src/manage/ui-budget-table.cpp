/*
 * Edits the budget amounts of the categories in a tree of income, expense and totals rows. The
 * view shows a filter over a sorted tree store: view paths belong to the filter, and edits are
 * converted to store rows before use. An edit goes straight into the Category, then the row is
 * refreshed from it and the totals are computed again, so there is nothing to roll back when the
 * dialog closes. The record attached to the dialog holds the widgets, the iterators of the group
 * and totals rows and a change counter, which closing adds to the global one. Whoever clears the
 * store must also reset totals_made, since the kept iterators die with their rows.
 */
#include "manage/ui-budget-table.h"

#include <cfloat>
#include <memory>
#include <unordered_map>

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n.h>

#include "core/category.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "manage/manage-services.h"
#include "manage/ui-budget-csv.h"
#include "manage/ui-manage-frame.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// N_ only marks the names for translation; _() looks them up when the columns are built.
const char *const kMonths[12] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"), N_("May"),  N_("Jun"),
                                 N_("Jul"), N_("Aug"), N_("Sept"), N_("Oct"), N_("Nov"), N_("Dec")};

// Indexes into rec->groups. The first two also index the sums in totals_compute, so they must stay
// 0 and 1.
enum : int { GROUP_INCOME = 0, GROUP_EXPENSE = 1, GROUP_TOTALS = 2 };

// The flags of one store row. Group and total rows carry key 0 and have no category; `same` means
// that one amount applies to each month.
struct RowInfo {
  uint32_t key = 0;
  int type = 0;
  bool group = false;
  bool total = false;
  bool same = false;
};

RowInfo row_info(GtkTreeModel *model, GtkTreeIter *iter) {
  RowInfo r;
  // The model writes guint and gboolean values through these pointers. A gboolean is an int, so
  // reading straight into the bool members of RowInfo would write past them.
  guint key = 0;
  gint type = 0;
  gboolean group = FALSE, total = FALSE, same = FALSE;
  gtk_tree_model_get(model, iter, BUDTV_KEY, &key, BUDTV_TYPE, &type, BUDTV_ISGROUP, &group, BUDTV_ISTOTAL, &total,
                     BUDTV_SAMEAMOUNT, &same, -1);
  r.key = key;
  r.type = type;
  r.group = group;
  r.total = total;
  r.same = same;
  return r;
}

// The column must be one of the double columns, as the model writes a whole double into the
// variable.
double row_double(GtkTreeModel *model, GtkTreeIter *iter, int column) {
  double value = 0;
  gtk_tree_model_get(model, iter, column, &value, -1);
  return value;
}

// ---------------------------------------------------------------- store

void row_set_category(GtkTreeStore *store, GtkTreeIter *iter, const Category *cat) {
  // The CAT_CUSTOM flag is stored inverted: a category without it has BUDTV_SAMEAMOUNT set.
  // BUDTV_TOTAL is left out because totals_compute fills it once the tree is complete.
  gtk_tree_store_set(store, iter, BUDTV_KEY, cat->key, BUDTV_LABEL, cat->label.c_str(), BUDTV_FULLNAME,
                     cat->fullname.c_str(), BUDTV_TYPE, category_get_type(cat), BUDTV_ISGROUP, FALSE, BUDTV_ISTOTAL,
                     FALSE, BUDTV_FORCED, (cat->flags & CAT_FORCED) != 0, BUDTV_SAMEAMOUNT,
                     (cat->flags & CAT_CUSTOM) == 0, BUDTV_ISSUB, cat->parent != 0, BUDTV_HASBUDGET,
                     (cat->flags & CAT_BUDGET) != 0, -1);
  // Entry 0 is the single monthly amount and entries 1 to 12 are January to December. The thirteen
  // columns must therefore follow each other from BUDTV_BUDGET0.
  for (int i = 0; i < 13; ++i) gtk_tree_store_set(store, iter, BUDTV_BUDGET0 + i, cat->budget[i], -1);
}

void row_add_named(GtkTreeStore *store, GtkTreeIter *iter, GtkTreeIter *parent, const char *name, int type,
                   bool group) {
  // The label column is drawn as markup, so a translated name containing "&" has to be escaped.
  // The full name keeps the plain text. A row that is not a group is marked as a total.
  g_autofree gchar *label = g_markup_escape_text(name, -1);
  gtk_tree_store_insert_with_values(store, iter, parent, -1, BUDTV_KEY, 0u, BUDTV_LABEL, label, BUDTV_FULLNAME, name,
                                    BUDTV_TYPE, type, BUDTV_ISGROUP, group, BUDTV_ISTOTAL, !group, -1);
}

// The annual contribution of a category, added month by month into sums.
double category_sum(const Category *cat, double sums[13]) {
  double own = 0;
  for (int m = 1; m <= 12; ++m) {
    // Without CAT_CUSTOM the single amount counts twelve times: 50 adds 50 to each month and 600
    // to the year. With the flag, a lone 120 in June adds 120 to sums[6] and 120 to the year.
    const double value = (cat->flags & CAT_CUSTOM) ? cat->budget[m] : cat->budget[0];
    sums[m] += value;
    own += value;
  }
  sums[0] += own;
  return own;
}

// Walks the store and not the filter, so categories hidden by the current view still count. The
// amounts are read from the categories, not from the row's columns, so a category must be changed
// before this is called.
void totals_compute(BudTabviewDialog *rec) {
  GtkTreeModel *model = GTK_TREE_MODEL(rec->store);
  double sums[2][13] = {};
  for (int g = GROUP_INCOME; g <= GROUP_EXPENSE; ++g) {
    GtkTreeIter top, sub;
    for (gboolean ok = gtk_tree_model_iter_children(model, &top, &rec->groups[g]); ok;
         ok = gtk_tree_model_iter_next(model, &top)) {
      const Category *cat = category_get(row_info(model, &top).key);
      // A category's annual total includes its subcategories: 600 of its own and 120 in a child
      // show as 720. The group sums receive each category once, through category_sum, so nothing
      // is counted double.
      double total = cat ? category_sum(cat, sums[g]) : 0;
      for (gboolean s = gtk_tree_model_iter_children(model, &sub, &top); s; s = gtk_tree_model_iter_next(model, &sub)) {
        const Category *child = category_get(row_info(model, &sub).key);
        const double own = child ? category_sum(child, sums[g]) : 0;
        // Neither type nor label changes here, so the sort keeps the row in place and the walk is
        // not disturbed.
        gtk_tree_store_set(rec->store, &sub, BUDTV_TOTAL, own, -1);
        total += own;
      }
      gtk_tree_store_set(rec->store, &top, BUDTV_TOTAL, total, -1);
    }
  }
  // The three rows are made once after each clearing of the store and then only updated. Tree
  // store iterators stay valid as long as their row exists, which lets the record keep them.
  if (!rec->totals_made) {
    row_add_named(rec->store, &rec->totals[0], &rec->groups[GROUP_TOTALS], _("Income"), 1, false);
    row_add_named(rec->store, &rec->totals[1], &rec->groups[GROUP_TOTALS], _("Expense"), -1, false);
    row_add_named(rec->store, &rec->totals[2], &rec->groups[GROUP_TOTALS], _("Summary"), 0, false);
    rec->totals_made = true;
  }
  for (int t = 0; t < 3; ++t) {
    for (int i = 0; i < 13; ++i) {
      // The amounts carry their sign, so the summary is a plain sum: 2000 income and -1500 expense
      // give 500. Index 0 goes to the annual column; the monthly column of a total row stays unset
      // and is not drawn.
      const double value = t < 2 ? sums[t][i] : sums[0][i] + sums[1][i];
      gtk_tree_store_set(rec->store, &rec->totals[t], i == 0 ? BUDTV_TOTAL : BUDTV_BUDGET0 + i, value, -1);
    }
  }
}

void grid_fill(BudTabviewDialog *rec) {
  GtkTreeStore *store = rec->store;
  // The kept total iterators become invalid with the clearing, so totals_compute must create the
  // rows again.
  rec->totals_made = false;
  gtk_tree_store_clear(store);
  row_add_named(store, &rec->groups[GROUP_INCOME], nullptr, _("Income"), 1, true);
  row_add_named(store, &rec->groups[GROUP_EXPENSE], nullptr, _("Expense"), -1, true);
  row_add_named(store, &rec->groups[GROUP_TOTALS], nullptr, _("Totals"), 0, true);
  // Remembers where each category was put. It finds the parent of a subcategory and prevents a
  // second row for a parent that was added early.
  std::unordered_map<uint32_t, GtkTreeIter> rows;
  auto add = [&](const Category *cat, GtkTreeIter *parent) {
    GtkTreeIter iter;
    // The row first exists without values and is sorted again once they are set. The iterator
    // still points to it after that move, so it can be kept in `rows`.
    gtk_tree_store_append(store, &iter, parent);
    row_set_category(store, &iter, cat);
    rows[cat->key] = iter;
    return iter;
  };
  for (const auto &[key, cat] : GLOBALS->category_table) {
    // Key 0 gets no row, and a parent already pulled in by one of its children is skipped.
    if (key == 0 || rows.count(key)) continue;
    GtkTreeIter *group = &rec->groups[category_get_type(cat.get()) > 0 ? GROUP_INCOME : GROUP_EXPENSE];
    if (cat->parent == 0) {
      add(cat.get(), group);
      continue;
    }
    auto parent = rows.find(cat->parent);
    // The table may give a child before its parent. If category 12 with parent 5 comes first, 5 is
    // added under the group, then 12 under 5, and 5 is skipped when its own turn comes.
    if (parent == rows.end()) {
      const Category *pcat = category_get(cat->parent);
      // A subcategory whose parent does not exist gets no row and so does not enter the totals
      // either.
      if (!pcat) continue;
      add(pcat, group);
      parent = rows.find(cat->parent);
    }
    // Copied out of the map because `add` inserts into it, and a rehash would invalidate the
    // iterator `parent`.
    GtkTreeIter piter = parent->second;
    add(cat.get(), &piter);
  }
  // Comes last because it finds the categories by walking the finished rows.
  totals_compute(rec);
}

// Income first, then expense, then totals; then by folded label.
gint grid_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  // The function sorts every level. The type orders the three groups and the three total rows;
  // below a group the rows normally share a type, so the label decides.
  auto rank = [](int type) { return type == 1 ? 0 : type == -1 ? 1 : 2; };
  gint ta = 0, tb = 0;
  g_autofree gchar *la = nullptr;
  g_autofree gchar *lb = nullptr;
  gtk_tree_model_get(model, a, BUDTV_TYPE, &ta, BUDTV_LABEL, &la, -1);
  gtk_tree_model_get(model, b, BUDTV_TYPE, &tb, BUDTV_LABEL, &lb, -1);
  if (rank(ta) != rank(tb)) return rank(ta) - rank(tb);
  // A row just appended has no label yet, and casefolding needs a string, so null becomes empty
  // text.
  g_autofree gchar *fa = g_utf8_casefold(la ? la : "", -1);
  g_autofree gchar *fb = g_utf8_casefold(lb ? lb : "", -1);
  return g_utf8_collate(fa, fb);
}

bool category_in_summary(const Category *cat) {
  constexpr uint16_t kShown = CAT_BUDGET | CAT_FORCED;
  if (cat->flags & kShown) return true;
  // Only a category without a parent goes on to look for subcategories. It has to be visible when
  // one of them is, because the filter does not show a child below a hidden parent.
  if (cat->parent != 0) return false;
  for (const auto &[key, sub] : GLOBALS->category_table)
    if (sub->parent == cat->key && (sub->flags & kShown)) return true;
  return false;
}

gboolean grid_visible(GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  const RowInfo r = row_info(model, iter);
  // The totals block is part of every view. A row that grid_fill has just appended also has type 0
  // and passes until its values are set.
  if (r.total || r.type == 0) return TRUE;
  switch (jvtk_switcher_get_active(JVTK_SWITCHER(rec->switcher))) {
    case BUDTV_VIEW_EXPENSE:
      // This view and the income view test the type alone, so categories without a budget are
      // listed and can be given one.
      return r.type != 1;
    case BUDTV_VIEW_INCOME:
      return r.type != -1;
    default: {
      // The summary keeps the groups and, of the categories, those with a budget or forced
      // monitoring, along with their parents.
      if (r.group) return TRUE;
      const Category *cat = category_get(r.key);
      return !cat || category_in_summary(cat);
    }
  }
}

// ---------------------------------------------------------------- cells

void cell_icon(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  gboolean forced = FALSE, budget = FALSE;
  gtk_tree_model_get(model, iter, BUDTV_FORCED, &forced, BUDTV_HASBUDGET, &budget, -1);
  // Forced monitoring wins over the budget icon when both are set. Null clears the icon left by
  // the previous row.
  g_object_set(cell, "icon-name", forced ? "jv-item-forced" : budget ? "jv-item-budget" : nullptr, nullptr);
}

void cell_label(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  g_autofree gchar *label = nullptr;
  gboolean budget = FALSE;
  gtk_tree_model_get(model, iter, BUDTV_LABEL, &label, BUDTV_HASBUDGET, &budget, -1);
  g_object_set(cell, "markup", label, "weight", budget ? 700 : 400, nullptr);
}

void amount_text_set(GtkCellRenderer *cell, double amount) {
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  // Writes a decimal point in any locale. The color is set with each text because one renderer
  // draws all rows of a column.
  g_ascii_formatd(buf, sizeof buf, "%.2f", amount);
  g_object_set(cell, "text", buf, "foreground", jv_amount_color_get(amount), nullptr);
}

// "Annual Total" (data 0) and "Monthly Average" (data 1).
void cell_total(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  const RowInfo r = row_info(model, iter);
  double amount = row_double(model, iter, BUDTV_TOTAL);
  // An annual total of 100 gives 100 / 12 = 8.333..., shown as 8.33. Rounding before the test
  // below also hides an average that would read 0.00, such as 0.05 / 12.
  if (GPOINTER_TO_INT(data) == 1) amount = jv_amount_round(amount / 12, 2);
  const bool shown = !r.group && amount != 0;
  g_object_set(cell, "visible", shown, nullptr);
  if (shown) amount_text_set(cell, amount);
}

void cell_amount(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // The twelve months and the "Monthly" column share this function; each renderer carries its own
  // column number.
  const int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), BUDTV_COLUMN_ID));
  const RowInfo r = row_info(model, iter);
  const bool monthly = column == BUDTV_BUDGET0;
  // A row with one amount for each month shows that amount in the month columns too, whatever the
  // months themselves hold.
  const double amount = row_double(model, iter, r.same ? BUDTV_BUDGET0 : column);
  bool shown = !r.group && !(r.total && monthly);
  // Exactly one side can be edited: the monthly cell when the amount is the same each month,
  // otherwise the twelve months. At 50 a month, "Monthly" is editable and January to December show
  // 50 read-only.
  const bool editable = shown && !r.total && (monthly == r.same);
  // A zero is hidden only where it cannot be edited. An editable zero stays visible so that the
  // user has a cell to click.
  if (shown && !editable && amount == 0) shown = false;
  g_object_set(cell, "visible", shown, "editable", editable, nullptr);
  if (shown) amount_text_set(cell, amount);
}

void cell_same(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const RowInfo r = row_info(model, iter);
  const bool category = !r.group && !r.total;
  // Group and total rows have no category to switch, so their check box is neither drawn nor
  // clickable.
  g_object_set(cell, "visible", category, "activatable", category, "sensitive", category, "active", r.same,
               nullptr);
}

// The store row and category of a view path; false when it has none.
bool path_category(BudTabviewDialog *rec, const gchar *path, GtkTreeIter *store_iter, Category **cat) {
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_from_string(rec->filter, &iter, path)) return false;
  // The path counts the rows of the filter, which leaves out hidden ones, so it must not be used
  // on the store directly. The result stays valid for writing to the store. It is set even when
  // the function then returns false for a group or total row.
  gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(rec->filter), store_iter, &iter);
  const RowInfo r = row_info(GTK_TREE_MODEL(rec->store), store_iter);
  if (r.group || r.total) return false;
  *cat = category_get(r.key);
  return *cat != nullptr;
}

void row_budget_update(BudTabviewDialog *rec, GtkTreeIter *iter, const Category *cat) {
  // Refreshes the amounts and the two status flags only. The same-amount column and the totals are
  // left to the caller.
  gtk_tree_store_set(rec->store, iter, BUDTV_HASBUDGET, (cat->flags & CAT_BUDGET) != 0, BUDTV_FORCED,
                     (cat->flags & CAT_FORCED) != 0, -1);
  for (int i = 0; i < 13; ++i) gtk_tree_store_set(rec->store, iter, BUDTV_BUDGET0 + i, cat->budget[i], -1);
}

// Has-budget: forced monitoring, or any amount.
void has_budget_set(Category *cat, bool forced_counts) {
  // The flag is first updated by budget_flag_update; the forced case comes after it, so that a
  // monitored category ends up with CAT_BUDGET whatever the amounts are.
  budget_flag_update(cat);
  if (forced_counts && (cat->flags & CAT_FORCED)) cat->flags |= CAT_BUDGET;
}

void ui_bud_tabview_cb_cell_edited(GtkCellRendererText *cell, gchar *path, gchar *text, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  GtkTreeIter iter;
  Category *cat = nullptr;
  if (!path_category(rec, path, &iter, &cat)) return;
  const int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), BUDTV_COLUMN_ID));
  // Text that does not start with a number gives 0, which is then stored as the amount.
  double value = g_strtod(text, nullptr);
  // When the sign lookup gives 0, a positive value in a category without CAT_INCOME is turned
  // negative, so 50 becomes -50 for an expense and stays 50 for an income. The results 1 and 2
  // force a negative and a positive value.
  const int sign = jv_string_sign_get(text);
  if ((sign == 1 && value > 0) || (sign == 2 && value < 0) || (sign == 0 && value > 0 && !(cat->flags & CAT_INCOME)))
    value = -value;
  // The column offset is the index into the budget: "Monthly" gives 0 and June, at BUDTV_BUDGET0 +
  // 6, gives 6.
  cat->budget[column - BUDTV_BUDGET0] = value;
  has_budget_set(cat, true);
  rec->change++;
  // The category is complete by now. The row is copied from it first, then the totals are added up
  // from the categories.
  row_budget_update(rec, &iter, cat);
  totals_compute(rec);
}

void ui_bud_tabview_cb_same_toggled(GtkCellRendererToggle *, gchar *path, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  GtkTreeIter iter;
  Category *cat = nullptr;
  if (!path_category(rec, path, &iter, &cat)) return;
  gboolean same = FALSE;
  gtk_tree_model_get(GTK_TREE_MODEL(rec->store), &iter, BUDTV_SAMEAMOUNT, &same, -1);
  same = !same;
  // Only the flag changes. Both the single amount and the twelve months keep their values, so
  // switching back brings the earlier figures up again.
  if (same)
    cat->flags &= static_cast<uint16_t>(~CAT_CUSTOM);
  else
    cat->flags |= CAT_CUSTOM;
  rec->change++;
  gtk_tree_store_set(rec->store, &iter, BUDTV_SAMEAMOUNT, same, -1);
  // The annual total depends on the flag: category_sum now reads the other set of amounts.
  totals_compute(rec);
}

// The selected category row in the store; false when none is selected.
bool selected_category(BudTabviewDialog *rec, GtkTreeIter *store_iter, Category **cat) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(rec->selection, &model, &iter)) return false;
  // The selection gives an iterator of the filter. Going through its path as text lets
  // path_category do the conversion and reject group and total rows.
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  g_autofree gchar *text = gtk_tree_path_to_string(path);
  return path_category(rec, text, store_iter, cat);
}

// The commands on the selected row: a category row enables them.
void bud_tabview_update(BudTabviewDialog *rec) {
  GtkTreeIter iter;
  Category *cat = nullptr;
  // False for an empty selection as well as for a group or total row, so both commands are
  // disabled in these cases.
  const bool category = selected_category(rec, &iter, &cat);
  gtk_widget_set_sensitive(rec->bt_clear, category);
  gtk_widget_set_sensitive(rec->forced, category);
}

void ui_bud_tabview_cb_selection_changed(GtkTreeSelection *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  GtkTreeIter iter;
  Category *cat = nullptr;
  gboolean forced = FALSE;
  if (selected_category(rec, &iter, &cat))
    gtk_tree_model_get(GTK_TREE_MODEL(rec->store), &iter, BUDTV_FORCED, &forced, -1);
  // Setting the check box emits "toggled", and that handler flips CAT_FORCED on the selected
  // category. Without the block, merely selecting another row could change its category.
  g_signal_handler_block(rec->forced, rec->forced_handler);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->forced), forced);
  g_signal_handler_unblock(rec->forced, rec->forced_handler);
  bud_tabview_update(rec);
}

void ui_bud_tabview_cb_forced_toggled(GtkToggleButton *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  GtkTreeIter iter;
  Category *cat = nullptr;
  if (!selected_category(rec, &iter, &cat)) return;
  // The new state comes from the category, not from the button, so each run of this handler is one
  // flip.
  const bool forced = !(cat->flags & CAT_FORCED);
  // Both flags are cleared first. Switching on sets both; switching off lets budget_flag_update
  // decide again whether the category has a budget.
  cat->flags &= static_cast<uint16_t>(~(CAT_FORCED | CAT_BUDGET));
  if (forced)
    cat->flags |= CAT_FORCED | CAT_BUDGET;
  else
    budget_flag_update(cat);
  rec->change++;
  row_budget_update(rec, &iter, cat);
  totals_compute(rec);
}

void ui_bud_tabview_cb_clear_input(GtkButton *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  GtkTreeIter iter;
  Category *cat = nullptr;
  if (!selected_category(rec, &iter, &cat)) return;
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to clear inputs for '%s'?"), cat->name.c_str());
  // Any response other than OK, including closing the question, leaves the amounts as they are.
  if (ui_dialog_confirm_action(GTK_WINDOW(rec->dialog), primary, _("If you proceed, every amount will be set to 0."),
                               _("_Clear"), true) != GTK_RESPONSE_OK)
    return;
  // Clears the single amount and the twelve months alike. CAT_CUSTOM and CAT_FORCED are kept, so
  // the row stays in its present mode.
  cat->budget.fill(0);
  cat->flags &= static_cast<uint16_t>(~CAT_BUDGET);
  rec->change++;
  row_budget_update(rec, &iter, cat);
  totals_compute(rec);
}

void collapse_to_groups(BudTabviewDialog *rec) {
  GtkTreeView *view = GTK_TREE_VIEW(rec->view);
  // Everything is closed first, then each top row is opened by one level. This shows the
  // categories but keeps their subcategories folded.
  gtk_tree_view_collapse_all(view);
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(rec->filter, &iter); ok;
       ok = gtk_tree_model_iter_next(rec->filter, &iter)) {
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(rec->filter, &iter);
    gtk_tree_view_expand_row(view, path, FALSE);
  }
}

void ui_bud_tabview_cb_view_changed(JvtkSwitcher *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  // Evaluates grid_visible again for the rows. Rows that come back into the filter appear folded,
  // so the open state chosen by the user is applied again below.
  gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(rec->filter));
  if (rec->expanded)
    gtk_tree_view_expand_all(GTK_TREE_VIEW(rec->view));
  else
    collapse_to_groups(rec);
  // The selected row may not belong to the new view. Dropping the selection also disables the
  // commands through its "changed" handler.
  gtk_tree_selection_unselect_all(rec->selection);
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_first();
  GtkTreeIter iter;
  // The filter can be empty, and a path without a row must not be scrolled to.
  if (gtk_tree_model_get_iter(rec->filter, &iter, first))
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(rec->view), first, rec->col_category, TRUE, 0, 0);
}

void ui_bud_tabview_cb_expand(GtkButton *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  // Remembered so that a later change of view opens the new rows in the same way.
  rec->expanded = true;
  gtk_tree_view_expand_all(GTK_TREE_VIEW(rec->view));
}

void ui_bud_tabview_cb_collapse(GtkButton *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  rec->expanded = false;
  collapse_to_groups(rec);
}

gboolean ui_bud_tabview_cb_key_press(GtkWidget *, GdkEventKey *event, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  // Both key values are tested because Shift or Caps Lock turns f into F. TRUE ends the handling
  // of the key here.
  if ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_f || event->keyval == GDK_KEY_F)) {
    gtk_widget_grab_focus(rec->search);
    return TRUE;
  }
  return FALSE;
}

// FALSE (a match) when the label holds the typed text; never on group and
// total rows.
gboolean grid_search_equal(GtkTreeModel *model, gint, const gchar *key, GtkTreeIter *iter, gpointer) {
  const RowInfo r = row_info(model, iter);
  if (r.group || r.total) return TRUE;
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, BUDTV_LABEL, &label, -1);
  return jv_string_contains(label, key, false) ? FALSE : TRUE;
}

// ---------------------------------------------------------------- commands

void ui_bud_tabview_action_export(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  // The text is not built from the grid, so the chosen view and the selection have no influence on
  // the file.
  ui_bud_csv_export(GTK_WINDOW(rec->dialog), budget_table_export_text());
}

void grid_refill(BudTabviewDialog *rec) {
  grid_fill(rec);
  // A refill always ends fully opened, and the flag has to say so too or the next change of view
  // would fold the rows again.
  rec->expanded = true;
  gtk_tree_view_expand_all(GTK_TREE_VIEW(rec->view));
}

void ui_bud_tabview_action_import(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  std::string path;
  // The file is chosen before anything is cleared, so cancelling leaves the grid intact.
  if (!ui_bud_csv_import_choose(GTK_WINDOW(rec->dialog), &path)) return;
  rec->totals_made = false;
  gtk_tree_store_clear(rec->store);
  // The lookup ignores its first argument and finds the category by full name. Changes are counted
  // straight into the dialog's counter.
  ui_bud_csv_import_file(
      GTK_WINDOW(rec->dialog), path, [](const char *, const char *name) { return category_get_by_fullname(name); },
      &rec->change);
  // Runs after a failed import as well, because the grid was emptied above and must be rebuilt
  // from the categories.
  grid_refill(rec);
}

void ui_bud_tabview_action_clear(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<BudTabviewDialog *>(data);
  if (ui_dialog_confirm_action(GTK_WINDOW(rec->dialog), _("Clear the entire Budget"),
                               _("Are you sure you want to permanently\nclear the budget?"), _("_Clear"),
                               true) != GTK_RESPONSE_OK)
    return;
  rec->totals_made = false;
  gtk_tree_store_clear(rec->store);
  // Goes through the whole table, not the visible rows, so categories hidden by the view are
  // cleared too. The flags for forced monitoring and for separate months are kept.
  for (auto &[key, cat] : GLOBALS->category_table) {
    cat->budget.fill(0);
    cat->flags &= static_cast<uint16_t>(~CAT_BUDGET);
  }
  // The whole clearing counts as one change.
  rec->change++;
  grid_refill(rec);
}

// The names must match the "win.imp", "win.exp" and "win.del" items of the shared menu button. The
// handlers receive the dialog record as data.
const GActionEntry kActions[] = {
    {"imp", ui_bud_tabview_action_import, nullptr, nullptr, nullptr, {}},
    {"exp", ui_bud_tabview_action_export, nullptr, nullptr, nullptr, {}},
    {"del", ui_bud_tabview_action_clear, nullptr, nullptr, nullptr, {}},
};

// ---------------------------------------------------------------- building

GtkTreeViewColumn *amount_column(BudTabviewDialog *rec, const char *title, GtkTreeCellDataFunc func, gpointer data) {
  // Builds a read-only, right-aligned column; `data` reaches the cell function and tells the
  // annual total from the average.
  GtkTreeViewColumn *col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, title);
  gtk_tree_view_column_set_alignment(col, 1.0);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_pack_start(col, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, cell, func, data, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(rec->view), col);
  return col;
}

GtkCellRenderer *spin_cell_new(BudTabviewDialog *rec, int column) {
  // The range covers both signs because expenses are kept as negative amounts. The renderer takes
  // over the new adjustment's floating reference, so it is not released here.
  GtkAdjustment *adj = gtk_adjustment_new(0, -DBL_MAX, DBL_MAX, 0.5, 10, 0);
  GtkCellRenderer *cell = gtk_cell_renderer_spin_new();
  g_object_set(cell, "adjustment", adj, "digits", 2, "xalign", 1.0, nullptr);
  // The edit handler and the cell function are shared by thirteen renderers, and this number is
  // how they know which amount is meant.
  g_object_set_data(G_OBJECT(cell), BUDTV_COLUMN_ID, GINT_TO_POINTER(column));
  g_signal_connect(cell, "edited", G_CALLBACK(ui_bud_tabview_cb_cell_edited), rec);
  return cell;
}

GtkWidget *grid_view_new(BudTabviewDialog *rec) {
  GType types[BUDTV_NB_COLUMNS];
  types[BUDTV_KEY] = G_TYPE_UINT;
  types[BUDTV_LABEL] = G_TYPE_STRING;
  types[BUDTV_FULLNAME] = G_TYPE_STRING;
  types[BUDTV_TYPE] = G_TYPE_INT;
  // The two loops rely on the column order: the flags lie together from BUDTV_ISGROUP to
  // BUDTV_HASBUDGET, and from BUDTV_TOTAL to the end there are only amounts. A new column must go
  // into the range of its type.
  for (int c = BUDTV_ISGROUP; c <= BUDTV_HASBUDGET; ++c) types[c] = G_TYPE_BOOLEAN;
  for (int c = BUDTV_TOTAL; c < BUDTV_NB_COLUMNS; ++c) types[c] = G_TYPE_DOUBLE;
  rec->store = gtk_tree_store_newv(BUDTV_NB_COLUMNS, types);
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(rec->store);
  // The compare function is registered first, as it replaces the store's plain ordering of this
  // column by type and folded label.
  gtk_tree_sortable_set_sort_func(sortable, BUDTV_LABEL, grid_compare, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(sortable, BUDTV_LABEL, GTK_SORT_ASCENDING);
  rec->filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(rec->store), nullptr);
  // The filter keeps the store and the view keeps the filter, so both references made here can go.
  // The pointers in the record are borrowed and end with the view.
  g_object_unref(rec->store);
  // The function reads rec->switcher, so the switcher must exist before the store gets its first
  // row.
  gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(rec->filter), grid_visible, rec, nullptr);

  rec->view = gtk_tree_view_new_with_model(rec->filter);
  g_object_unref(rec->filter);
  GtkTreeView *view = GTK_TREE_VIEW(rec->view);
  rec->selection = gtk_tree_view_get_selection(view);
  gtk_tree_selection_set_mode(rec->selection, GTK_SELECTION_SINGLE);
  gtk_tree_view_set_grid_lines(view, static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_tree_lines(view, TRUE);

  rec->col_category = ui_bud_category_columns_add(view, cell_icon, cell_label);
  GtkTreeViewColumn *col = nullptr;

  amount_column(rec, _("Annual\nTotal"), cell_total, GINT_TO_POINTER(0));
  amount_column(rec, _("Monthly\nAverage"), cell_total, GINT_TO_POINTER(1));

  // The check box and the single amount share one column: the box chooses the mode and the cell
  // beside it holds the value.
  col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, _("Monthly"));
  gtk_tree_view_column_set_alignment(col, 1.0);
  GtkCellRenderer *check = gtk_cell_renderer_toggle_new();
  g_object_set(check, "xalign", 0.0, nullptr);
  gtk_tree_view_column_pack_start(col, check, FALSE);
  gtk_tree_view_column_set_cell_data_func(col, check, cell_same, nullptr, nullptr);
  g_signal_connect(check, "toggled", G_CALLBACK(ui_bud_tabview_cb_same_toggled), rec);
  GtkCellRenderer *spin = spin_cell_new(rec, BUDTV_BUDGET0);
  gtk_tree_view_column_pack_start(col, spin, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, spin, cell_amount, nullptr, nullptr);
  gtk_tree_view_append_column(view, col);

  for (int m = 0; m < 12; ++m) {
    col = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(col, _(kMonths[m]));
    gtk_tree_view_column_set_alignment(col, 1.0);
    // Amount 0 belongs to the "Monthly" column, so January (m = 0) uses BUDTV_BUDGET0 + 1 and
    // December BUDTV_BUDGET0 + 12.
    spin = spin_cell_new(rec, BUDTV_BUDGET0 + 1 + m);
    gtk_tree_view_column_pack_start(col, spin, TRUE);
    gtk_tree_view_column_set_cell_data_func(col, spin, cell_amount, nullptr, nullptr);
    gtk_tree_view_append_column(view, col);
  }
  // An empty last column takes the spare width instead of December.
  gtk_tree_view_append_column(view, gtk_tree_view_column_new());

  gtk_tree_view_set_search_column(view, BUDTV_LABEL);
  gtk_tree_view_set_search_equal_func(view, grid_search_equal, nullptr, nullptr);
  return rec->view;
}

}  // namespace

BudTabviewDialog *ui_bud_tabview_dialog_get(GtkWidget *widget) {
  return record_get_top<BudTabviewDialog>(widget);
}

GtkWidget *ui_bud_tabview_dialog_new() {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Manage Budget"), ui_main_window_get(), GTK_DIALOG_MODAL,
                                                  _("_Close"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The record is handed over for the dialog to hold; `rec` stays as a plain pointer for the
  // handlers below.
  auto *rec = record_attach(dialog, std::make_unique<BudTabviewDialog>());
  rec->dialog = dialog;
  // A saved size of 0 by 0 means there is none yet. The fallback then follows the main window: at
  // a height of 800, about 658 high and 986 wide.
  if (PREFS->DBud.w != 0 || PREFS->DBud.h != 0)
    gtk_window_set_default_size(GTK_WINDOW(dialog), PREFS->DBud.w, PREFS->DBud.h);
  else
    ui_dialog_size_from_main(dialog, 3, 2);

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 12);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_widget_set_margin_all(grid, 12);
  gtk_widget_set_hexpand(grid, TRUE);
  gtk_widget_set_vexpand(grid, TRUE);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), grid);

  GtkWidget *top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_hexpand(top, TRUE);
  // Must be created before the grid is filled, since the filter asks it for the current view.
  rec->switcher = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  const char *views[] = {N_("Summary"), N_("Expense"), N_("Income"), nullptr};
  jvtk_switcher_setup(JVTK_SWITCHER(rec->switcher), views, TRUE);
  gtk_box_set_center_widget(GTK_BOX(top), rec->switcher);
  // Packing from the end puts the first widget outermost, so the menu button stands at the far
  // right and the search entry to its left.
  ui_box_pack_end(top, ui_bud_menu_button_new(kActions, G_N_ELEMENTS(kActions), rec, true, &rec->actions));
  rec->search = make_search_entry();
  ui_box_pack_end(top, rec->search);
  gtk_grid_attach(GTK_GRID(grid), top, 0, 0, 1, 1);

  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, grid_view_new(rec));
  ui_box_pack_start_expand(box, scrolled);
  // Text typed in the entry drives the view's own search, which uses grid_search_equal to find a
  // row.
  gtk_tree_view_set_search_entry(GTK_TREE_VIEW(rec->view), GTK_ENTRY(rec->search));

  GtkWidget *toolbar = ui_manage_toolbar_new();
  rec->bt_clear = gtk_button_new_with_label(_("Clear input"));
  rec->forced = gtk_check_button_new_with_mnemonic(_("_Force monitoring this category"));
  ui_box_pack_start(toolbar, rec->bt_clear);
  ui_box_pack_start(toolbar, rec->forced);
  GtkWidget *buttons = ui_bud_expand_buttons_new(&rec->bt_expand, &rec->bt_collapse);
  ui_box_pack_end(toolbar, buttons);
  ui_box_pack_start(box, toolbar);
  gtk_grid_attach(GTK_GRID(grid), box, 0, 1, 1, 1);

  g_signal_connect(rec->switcher, "changed", G_CALLBACK(ui_bud_tabview_cb_view_changed), rec);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(ui_bud_tabview_cb_key_press), rec);
  g_signal_connect(rec->selection, "changed", G_CALLBACK(ui_bud_tabview_cb_selection_changed), rec);
  g_signal_connect(rec->bt_clear, "clicked", G_CALLBACK(ui_bud_tabview_cb_clear_input), rec);
  // The handler id is kept so that a change of selection can set the check box without running the
  // handler.
  rec->forced_handler = g_signal_connect(rec->forced, "toggled", G_CALLBACK(ui_bud_tabview_cb_forced_toggled), rec);
  g_signal_connect(rec->bt_expand, "clicked", G_CALLBACK(ui_bud_tabview_cb_expand), rec);
  g_signal_connect(rec->bt_collapse, "clicked", G_CALLBACK(ui_bud_tabview_cb_collapse), rec);

  // Filled last, when the widgets used by the filter and the selection handlers exist.
  grid_fill(rec);
  rec->expanded = true;
  // Called by hand to bring the grid into its starting state: filtered, fully opened, nothing
  // selected and scrolled to the top.
  ui_bud_tabview_cb_view_changed(JVTK_SWITCHER(rec->switcher), rec);
  bud_tabview_update(rec);
  return dialog;
}

// Must run while the dialog still exists, because it reads the window size and the attached
// record. The counter is set to 0 after being added, so a second call does not count the same
// changes again.
void ui_bud_tabview_dialog_close(GtkWidget *dialog) {
  BudTabviewDialog *rec = ui_bud_tabview_dialog_get(dialog);
  if (!rec) return;
  gtk_window_get_size(GTK_WINDOW(dialog), &PREFS->DBud.w, &PREFS->DBud.h);
  GLOBALS->changes_count += rec->change;
  rec->change = 0;
}

void ui_bud_tabview_manage_dialog() { ui_bud_run_modal(ui_bud_tabview_dialog_new(), ui_bud_tabview_dialog_close); }

/*
 * Edits the budgets of the wallet's categories in a modal dialog, with a tree to pick one category
 * and inputs for its thirteen amounts and its options. The widgets and handlers share one
 * BudDialog record attached to the dialog. ui_bud_dialog_new builds the widgets, and the first map
 * event fills the tree and connects the remaining handlers. Picking a row first writes the inputs
 * back to the category edited before, then loads the new one, while a changed amount is written at
 * once. Edits go straight into the Category objects with no undo, and ui_bud_dialog_close writes
 * the last inputs and hands over the change count.
 */
#include "manage/ui-budget.h"

#include <cmath>
#include <memory>

#include <glib/gi18n.h>

#include "core/category.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "manage/list-check.h"
#include "manage/manage-services.h"
#include "manage/ui-budget-csv.h"
#include "manage/ui-manage-frame.h"
#include "widgets/jv-label.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// N_ only marks the names for translation, since a static table is set up before the language is
// known; right_pane looks each one up with _() when it makes the labels.
const char *const kMonths[12] = {N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"), N_("May"), N_("Jun"),
                                 N_("Jul"), N_("Aug"), N_("Sep"), N_("Oct"), N_("Nov"), N_("Dec")};

// The store holds a plain pointer, so the category is borrowed and must not be freed here. The
// result is null for a row that carries no category, which the callers check for.
Category *row_category(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer cat = nullptr;
  gtk_tree_model_get(model, iter, LST_CHK_DATAS, &cat, -1);
  return static_cast<Category *>(cat);
}

// ---------------------------------------------------------------- the tree

void cell_icon(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const Category *cat = row_category(model, iter);
  const char *icon = nullptr;
  if (cat && (cat->flags & CAT_FORCED))
    icon = "jv-item-forced";
  else if (cat && (cat->flags & CAT_BUDGET))
    icon = "jv-item-budget";
  // One renderer draws all rows, so a null icon has to be set too; otherwise a row without a
  // budget would show the icon of the row drawn before it.
  g_object_set(cell, "icon-name", icon, nullptr);
}

void cell_name(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const Category *cat = row_category(model, iter);
  if (!cat) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  // The category with key 0 has no type to show, so its display name is set as plain text, without
  // the type character.
  if (cat->key == 0) {
    g_object_set(cell, "text", category_get_name(cat).c_str(), nullptr);
    return;
  }
  const bool budget = cat->flags & CAT_BUDGET;
  const char type = category_get_type_char(cat);
  // The names are typed by the user, so the escaping variant is used: "Bills & Fees" would
  // otherwise be invalid markup. Top-level rows put the type after the name, subcategories put it
  // in front and use italics, and bold marks a budget in both.
  g_autofree gchar *markup = nullptr;
  if (cat->parent == 0)
    markup = budget ? g_markup_printf_escaped("<b>%s</b> [%c]", cat->name.c_str(), type)
                    : g_markup_printf_escaped("%s [%c]", cat->name.c_str(), type);
  else
    markup = budget ? g_markup_printf_escaped(" %c <b><i>%s</i></b>", type, cat->name.c_str())
                    : g_markup_printf_escaped(" %c <i>%s</i>", type, cat->name.c_str());
  g_object_set(cell, "markup", markup, nullptr);
}

// Expense before income, then by name.
gint tree_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  const Category *ca = row_category(model, a);
  const Category *cb = row_category(model, b);
  // A row without a category sorts before one that has it (0 - 1 = -1), and two such rows count as
  // equal, which keeps the order consistent for the sort.
  if (!ca || !cb) return (ca != nullptr) - (cb != nullptr);
  const int ia = (ca->flags & CAT_INCOME) ? 1 : 0;
  const int ib = (cb->flags & CAT_INCOME) ? 1 : 0;
  if (ia != ib) return ia - ib;
  return jv_string_utf8_compare(ca->name.c_str(), cb->name.c_str());
}

// Makes two texts comparable whatever their case or composition. Accents become separate
// characters after their letter, so typing "cafe" also finds "Café" by prefix. Null counts as
// empty, and text that is not valid UTF-8 gives an empty string.
std::string normalized_folded(const char *text) {
  g_autofree gchar *norm = g_utf8_normalize(text ? text : "", -1, G_NORMALIZE_NFKD);
  if (!norm) return {};
  return take_string(g_utf8_casefold(norm, -1));
}

// FALSE (a match) when the typed text begins the category's name.
gboolean tree_search_equal(GtkTreeModel *model, gint, const gchar *key, GtkTreeIter *iter, gpointer) {
  const Category *cat = row_category(model, iter);
  if (!cat) return TRUE;
  const std::string name = normalized_folded(cat->name.c_str());
  const std::string typed = normalized_folded(key);
  return g_str_has_prefix(name.c_str(), typed.c_str()) ? FALSE : TRUE;
}

// The store is sorted by tree_compare from the start, so rows find their place as they are
// inserted and the order of filling doesn't matter.
GtkWidget *tree_new() {
  GtkTreeStore *store = gtk_tree_store_new(2, G_TYPE_BOOLEAN, G_TYPE_POINTER);
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(store);
  gtk_tree_sortable_set_sort_func(sortable, LST_CHK_DATAS, tree_compare, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(sortable, LST_CHK_DATAS, GTK_SORT_ASCENDING);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference to the store; dropping this one makes the store go away with
  // the view.
  g_object_unref(store);
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  gtk_tree_view_set_grid_lines(tv, static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_tree_lines(tv, TRUE);

  // The column data is a bare pointer, which no renderer can show by itself, so both cells get
  // their content from functions that read the category.
  ui_bud_category_columns_add(tv, cell_icon, cell_name);

  // The built-in search compares the column's value as text, which means nothing for a pointer;
  // tree_search_equal reads the name from the category instead.
  gtk_tree_view_set_search_column(tv, LST_CHK_DATAS);
  gtk_tree_view_set_search_equal_func(tv, tree_search_equal, nullptr, nullptr);
  return view;
}

// ---------------------------------------------------------------- inputs

void spins_block(BudDialog *rec, bool block) {
  // Index 0 is the amount of every month and 1 to 12 are January to December, here and in
  // Category::budget. GObject counts blocks, so each call with true needs exactly one with false.
  for (int i = 0; i < 13; ++i) {
    if (block)
      g_signal_handler_block(rec->spins[i], rec->spin_handlers[i]);
    else
      g_signal_handler_unblock(rec->spins[i], rec->spin_handlers[i]);
  }
}

// Shows a category without the inputs taking it for an edit. Each spin that changes would
// otherwise run the amount handler, which writes all thirteen spins into the selected category,
// including those still showing the previous one.
void inputs_load(BudDialog *rec, const Category *cat) {
  spins_block(rec, true);
  g_signal_handler_block(rec->forced, rec->forced_handler);
  // The toggled signal of the radio button isn't blocked; its handler only updates which inputs
  // are sensitive and writes nothing.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cat->flags & CAT_CUSTOM ? rec->radio_month : rec->radio_same), TRUE);
  for (int i = 0; i < 13; ++i) gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->spins[i]), cat->budget[i]);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->forced), (cat->flags & CAT_FORCED) != 0);
  g_signal_handler_unblock(rec->forced, rec->forced_handler);
  spins_block(rec, false);
}

// Copies the inputs into the category, rebuilds its three budget flags and counts a change if the
// flags or the sum of the amounts differ. The caller must make sure that the inputs still show
// this very category.
void inputs_write_back(BudDialog *rec, Category *cat) {
  // The root's inputs are never editable: nothing of it is written.
  if (cat->key == 0) return;
  const uint16_t old_flags = cat->flags;
  double old_sum = 0;
  for (double b : cat->budget) old_sum += b;
  // The three flags are cleared and set again from the inputs; the other bits stay, among them
  // CAT_INCOME, which decides the sign below.
  cat->flags &= static_cast<uint16_t>(~(CAT_CUSTOM | CAT_BUDGET | CAT_FORCED));
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->radio_same))) cat->flags |= CAT_CUSTOM;
  const bool income = cat->flags & CAT_INCOME;
  double new_sum = 0;
  // Blocked so that a value change during the reads can't enter this function again through the
  // amount handler.
  spins_block(rec, true);
  for (int i = 0; i < 13; ++i) {
    // An amount the user left as shown keeps its stored precision (the
    // budget table and the CSV files hold more than two decimals).
    const double typed = ui_spin_value_or_stored(rec->spins[i], cat->budget[i]);
    // The sign follows the category's type, not what was typed: 50 entered for an expense category
    // is stored as -50, and -50 entered for an income category as 50.
    if (typed != cat->budget[i]) cat->budget[i] = income ? std::abs(typed) : -std::abs(typed);
    new_sum += cat->budget[i];
    // One amount other than 0 is enough, whichever mode is chosen: the inputs of both modes are
    // stored, so switching the mode loses no amounts.
    if (cat->budget[i] != 0) cat->flags |= CAT_BUDGET;
  }
  spins_block(rec, false);
  // Must come after the loop, which settles CAT_BUDGET: forcing applies only to a category without
  // a budget, so the two flags are never set together here.
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->forced)) && !(cat->flags & CAT_BUDGET))
    cat->flags |= CAT_FORCED;
  if (cat->flags != old_flags || new_sum != old_sum) rec->change++;
}

// Adds up the whole category table, not just the rows in the tree, so the totals cover both types
// whatever the switcher shows.
void totals_compute(BudDialog *rec) {
  double expense = 0, income = 0;
  for (const auto &[key, cat] : GLOBALS->category_table) {
    // Only the amounts of the active mode count. With -50 for every month the year is 12 * -50 =
    // -600; with CAT_CUSTOM it is the sum of indexes 1 to 12 and index 0 is ignored.
    double annual = 0;
    if (cat->flags & CAT_CUSTOM)
      for (int m = 1; m <= 12; ++m) annual += cat->budget[m];
    else
      annual = 12 * cat->budget[0];
    // The sign of the yearly amount picks the side, not the category's type. Expenses are
    // therefore held as a negative total, and the balance is a plain addition: -600 + 1000 = 400.
    if (annual > 0)
      income += annual;
    else
      expense += annual;
  }
  rec->total_expense = expense;
  rec->total_income = income;
  const bool minor = GLOBALS->minor_display;
  jv_label_amount_set(rec->lb_expense, expense, GLOBALS->curr, minor);
  jv_label_amount_set(rec->lb_income, income, GLOBALS->curr, minor);
  jv_label_amount_set(rec->lb_balance, expense + income, GLOBALS->curr, minor);
}

void sensitivity_update(BudDialog *rec) {
  // With no selection, or with the category of key 0, every input is disabled. Otherwise the mode
  // decides whether the single amount or the twelve months can be edited.
  const bool editable = rec->cat_selected && rec->cat_selected->key != 0;
  const bool per_month = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->radio_month));
  for (GtkWidget *w : {rec->heading, rec->radio_same, rec->radio_month, rec->options_heading, rec->forced,
                       rec->bt_clear})
    gtk_widget_set_sensitive(w, editable);
  gtk_widget_set_sensitive(rec->spins[0], editable && !per_month);
  for (int m = 0; m < 12; ++m) {
    gtk_widget_set_sensitive(rec->month_labels[m], editable && per_month);
    gtk_widget_set_sensitive(rec->spins[m + 1], editable && per_month);
  }
}

// ---------------------------------------------------------------- handlers

void ui_bud_dialog_cb_selection_changed(GtkTreeSelection *selection, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  // Cleared first, because the handlers of the inputs do nothing while no category is selected.
  rec->cat_selected = nullptr;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  Category *cat = gtk_tree_selection_get_selected(selection, &model, &iter) ? row_category(model, &iter) : nullptr;
  if (cat) {
    g_autofree gchar *title = g_strdup_printf(_("Budget for %s"), cat->fullname.c_str());
    gtk_label_set_text(GTK_LABEL(rec->heading), title);
    // The inputs still show the previous category at this point, so its values must be saved
    // before inputs_load replaces them. This also stores a changed mode, which has no write of its
    // own.
    if (rec->cat_edited && rec->cat_edited != cat) {
      inputs_write_back(rec, rec->cat_edited);
      // The category just written is no longer the selected row, so the whole view is redrawn to
      // update its icon and bold text.
      gtk_widget_queue_draw(rec->view);
      totals_compute(rec);
    }
    rec->cat_edited = cat;
    rec->cat_selected = cat;
    inputs_load(rec, cat);
  } else {
    // The edited category is let go without a write back. The import depends on this: it clears
    // the selection so that old inputs can't overwrite the imported amounts.
    rec->cat_edited = nullptr;
    gtk_label_set_text(GTK_LABEL(rec->heading), "");
  }
  sensitivity_update(rec);
}

void ui_bud_dialog_cb_amount_changed(GtkSpinButton *, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  if (!rec->cat_selected) return;
  // All thirteen amounts and the flags are written, not just the spin that changed. The row is
  // then refreshed, since its icon and bold text follow the flags, and so are the totals.
  inputs_write_back(rec, rec->cat_selected);
  ui_treeview_selected_row_changed(rec->view);
  totals_compute(rec);
}

void ui_bud_dialog_cb_forced_toggled(GtkToggleButton *button, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  Category *cat = rec->cat_selected;
  if (!cat) return;
  // The flag is written directly, without inputs_write_back, under the same rule: a category that
  // has a budget doesn't get CAT_FORCED even when the box is checked.
  cat->flags &= static_cast<uint16_t>(~CAT_FORCED);
  if (gtk_toggle_button_get_active(button) && !(cat->flags & CAT_BUDGET)) cat->flags |= CAT_FORCED;
  rec->change++;
  ui_treeview_selected_row_changed(rec->view);
}

void ui_bud_dialog_cb_mode_toggled(GtkToggleButton *, gpointer data) {
  // Only the sensitivity changes here. The mode reaches CAT_CUSTOM with the next write back: when
  // an amount changes, another category is picked or the dialog closes.
  sensitivity_update(static_cast<BudDialog *>(data));
}

void ui_bud_dialog_cb_clear(GtkButton *, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  Category *cat = rec->cat_selected;
  if (!cat) return;
  if (ui_dialog_confirm_action(GTK_WINDOW(rec->dialog), _("Are you sure you want to clear input?"),
                               _("If you proceed, every amount will be set to 0."), _("_Clear"),
                               true) != GTK_RESPONSE_OK)
    return;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->radio_same), TRUE);
  // Without the block, each spin set to 0 would run a write back and count as a change of its own.
  // The amounts and the flag are cleared directly below, and the whole clearing adds one change.
  spins_block(rec, true);
  for (int i = 0; i < 13; ++i) gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->spins[i]), 0);
  spins_block(rec, false);
  cat->budget.fill(0);
  cat->flags &= static_cast<uint16_t>(~CAT_BUDGET);
  rec->change++;
  ui_treeview_selected_row_changed(rec->view);
  totals_compute(rec);
}

void tree_fill(BudDialog *rec) {
  // The position of the switcher is turned into the type number that the list filling takes: 2 for
  // income, 1 for expense.
  const int type = jvtk_switcher_get_active(JVTK_SWITCHER(rec->switcher)) == BUD_TYPE_INCOME ? 2 : 1;
  ui_cat_listview_populate(rec->view, type, nullptr, true);
}

void ui_bud_dialog_cb_type_changed(JvtkSwitcher *, gpointer data) { tree_fill(static_cast<BudDialog *>(data)); }

void ui_bud_dialog_cb_expand(GtkButton *, gpointer data) {
  gtk_tree_view_expand_all(GTK_TREE_VIEW(static_cast<BudDialog *>(data)->view));
}

void ui_bud_dialog_cb_collapse(GtkButton *, gpointer data) {
  gtk_tree_view_collapse_all(GTK_TREE_VIEW(static_cast<BudDialog *>(data)->view));
}

// The tree's categories in its order: top-level rows with a budget, and
// their subcategories with an amount text.
void ui_bud_dialog_action_export(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view));
  std::string text;
  GtkTreeIter iter, child;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    const Category *top = row_category(model, &iter);
    // Skipping a top-level row skips its subcategories too, since they are visited further down in
    // the same pass.
    if (!top || top->name.empty()) continue;
    // The level mark '1' or '2' is the one tree_find expects on import. A subcategory is written
    // even if its parent has no budget and so no line.
    if (top->flags & CAT_BUDGET) text += budget_file_line(top, '1');
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c;
         c = gtk_tree_model_iter_next(model, &child)) {
      const Category *sub = row_category(model, &child);
      if (sub && !budget_amount_text(sub).empty()) text += budget_file_line(sub, '2');
    }
  }
  ui_bud_csv_export(GTK_WINDOW(rec->dialog), text);
}

// The row of the tree whose category has that full name (ASCII case
// ignored): top-level rows for level '1', subcategory rows for '2'.
Category *tree_find(GtkTreeModel *model, const char *level, const char *fullname) {
  // Only the first character of the level counts, and an unknown level finds nothing.
  if (level[0] != '1' && level[0] != '2') return nullptr;
  GtkTreeIter iter, child;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    if (level[0] == '1') {
      Category *cat = row_category(model, &iter);
      // The first match in tree order wins. Letters outside ASCII must match exactly, so "École"
      // and "école" are different names here.
      if (cat && g_ascii_strcasecmp(cat->fullname.c_str(), fullname) == 0) return cat;
      continue;
    }
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c;
         c = gtk_tree_model_iter_next(model, &child)) {
      Category *cat = row_category(model, &child);
      if (cat && g_ascii_strcasecmp(cat->fullname.c_str(), fullname) == 0) return cat;
    }
  }
  return nullptr;
}

void ui_bud_dialog_action_import(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  std::string path;
  // Leaving the file choice without a file returns before the selection or any amount is touched.
  if (!ui_bud_csv_import_choose(GTK_WINDOW(rec->dialog), &path)) return;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view));
  // The inputs must not write stale values over what the file brings.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)));
  // The lambda lets the import look up categories without knowing the tree; only rows present in
  // the tree's model can be found. The import counts its changes in the record's own counter.
  ui_bud_csv_import_file(
      GTK_WINDOW(rec->dialog), path,
      [model](const char *level, const char *name) { return tree_find(model, level, name); }, &rec->change);
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)));
  // The imported amounts can belong to many rows, so the whole view is redrawn instead of a single
  // row.
  gtk_widget_queue_draw(rec->view);
  totals_compute(rec);
}

gboolean ui_bud_dialog_cb_map(GtkWidget *, GdkEvent *, gpointer data) {
  auto *rec = static_cast<BudDialog *>(data);
  // A window can be mapped more than once. Without this guard, a second map would reset the change
  // count and connect each handler twice.
  if (rec->mapped) return FALSE;
  rec->mapped = true;
  rec->change = 0;
  rec->cat_edited = nullptr;
  rec->cat_selected = nullptr;
  // The tree is filled before the selection handler is connected, so selection changes caused by
  // the first filling don't reach it.
  tree_fill(rec);
  g_signal_connect(rec->switcher, "changed", G_CALLBACK(ui_bud_dialog_cb_type_changed), rec);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)), "changed",
                   G_CALLBACK(ui_bud_dialog_cb_selection_changed), rec);
  g_signal_connect(rec->bt_expand, "clicked", G_CALLBACK(ui_bud_dialog_cb_expand), rec);
  g_signal_connect(rec->bt_collapse, "clicked", G_CALLBACK(ui_bud_dialog_cb_collapse), rec);
  // Connecting one radio button is enough: the two form a group, so choosing either one toggles
  // this one.
  g_signal_connect(rec->radio_same, "toggled", G_CALLBACK(ui_bud_dialog_cb_mode_toggled), rec);
  g_signal_connect(rec->bt_clear, "clicked", G_CALLBACK(ui_bud_dialog_cb_clear), rec);
  // The id is kept because inputs_load blocks this handler; it must be set before a row can be
  // loaded.
  rec->forced_handler = g_signal_connect(rec->forced, "toggled", G_CALLBACK(ui_bud_dialog_cb_forced_toggled), rec);
  totals_compute(rec);
  sensitivity_update(rec);
  return FALSE;
}

// The empty fields mean no parameter, no state and no state change, so both entries are plain
// commands.
const GActionEntry kActions[] = {
    {"imp", ui_bud_dialog_action_import, nullptr, nullptr, nullptr, {}},
    {"exp", ui_bud_dialog_action_export, nullptr, nullptr, nullptr, {}},
};

GtkWidget *left_pane(BudDialog *rec) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_end(box, 6);

  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_margin_bottom(row, 12);
  rec->switcher = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  // The order must agree with BUD_TYPE_INCOME, which tree_fill compares with the active position.
  const char *types[] = {N_("Expense"), N_("Income"), nullptr};
  jvtk_switcher_setup(JVTK_SWITCHER(rec->switcher), types, TRUE);
  gtk_box_set_center_widget(GTK_BOX(row), rec->switcher);
  ui_box_pack_end(row, ui_bud_menu_button_new(kActions, G_N_ELEMENTS(kActions), rec, false, &rec->actions));
  ui_box_pack_start(box, row);

  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 260);
  rec->view = tree_new();
  ui_scrolled_set_child(scrolled, rec->view);
  gtk_widget_set_hexpand(scrolled, TRUE);
  ui_box_pack_start_expand(box, scrolled);

  GtkWidget *toolbar = ui_manage_toolbar_new();
  GtkWidget *buttons = ui_bud_expand_buttons_new(&rec->bt_expand, &rec->bt_collapse);
  ui_box_pack_end(toolbar, buttons);
  ui_box_pack_start(box, toolbar);
  return box;
}

GtkWidget *block_grid() {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  return grid;
}

GtkWidget *right_pane(BudDialog *rec) {
  GtkWidget *pane = gtk_grid_new();
  gtk_orientable_set_orientation(GTK_ORIENTABLE(pane), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(pane), 18);
  gtk_widget_set_margin_start(pane, 6);

  GtkWidget *totals = block_grid();
  gtk_widget_set_halign(totals, GTK_ALIGN_END);
  int col = 0;
  // Each pair holds a caption and the address of the record's field for the label, so one loop
  // creates and stores all three. Captions land in columns 0, 2 and 4, amounts in 1, 3 and 5.
  for (auto [caption, label] : {std::pair{_("Expense:"), &rec->lb_expense}, std::pair{_("Income:"), &rec->lb_income},
                                std::pair{_("Balance:"), &rec->lb_balance}}) {
    gtk_grid_attach(GTK_GRID(totals), make_label_right(caption), col++, 0, 1, 1);
    *label = gtk_label_new(nullptr);
    gtk_grid_attach(GTK_GRID(totals), *label, col++, 0, 1, 1);
  }
  gtk_container_add(GTK_CONTAINER(pane), totals);

  GtkWidget *grid = block_grid();
  rec->heading = make_label_heading(nullptr);
  gtk_grid_attach(GTK_GRID(grid), rec->heading, 0, 0, 5, 1);
  rec->radio_same = gtk_radio_button_new_with_label(nullptr, _("is the same each month"));
  gtk_grid_attach(GTK_GRID(grid), rec->radio_same, 1, 1, 4, 1);
  rec->spins[0] = make_spin_amount(nullptr);
  gtk_widget_set_hexpand(rec->spins[0], TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->spins[0], 2, 2, 1, 1);
  rec->bt_clear = gtk_button_new_with_mnemonic(_("C_lear input"));
  gtk_widget_set_halign(rec->bt_clear, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), rec->bt_clear, 4, 2, 1, 1);
  // Joins the group of radio_same, so one of the two is always active and inputs_write_back needs
  // to ask only radio_same.
  rec->radio_month = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(rec->radio_same),
                                                                 _("is different per month"));
  gtk_grid_attach(GTK_GRID(grid), rec->radio_month, 1, 3, 4, 1);
  for (int m = 0; m < 12; ++m) {
    // January to June fill the left pair of columns, July to December the right one. August is m =
    // 7: its label goes to column 3, row 4 + 7 % 6 = 5, and its spin to column 4 and index 8.
    const int column = m < 6 ? 1 : 3;
    const int row = 4 + m % 6;
    rec->month_labels[m] = make_label_right(_(kMonths[m]));
    rec->spins[m + 1] = make_spin_amount(rec->month_labels[m]);
    gtk_widget_set_hexpand(rec->spins[m + 1], TRUE);
    gtk_grid_attach(GTK_GRID(grid), rec->month_labels[m], column, row, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), rec->spins[m + 1], column + 1, row, 1, 1);
  }
  // The months stand in two columns; Tab visits them January to December.
  GList *chain = nullptr;
  for (GtkWidget *w : {rec->radio_same, rec->spins[0], rec->bt_clear, rec->radio_month})
    chain = g_list_append(chain, w);
  // Tab reaches only what is in the chain, so an input added to this grid must be added here as
  // well.
  for (int m = 1; m <= 12; ++m) chain = g_list_append(chain, rec->spins[m]);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(grid), chain);
  // GTK copies the chain, so the list is freed afterwards, while the widgets in it stay with the
  // grid.
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
  gtk_container_add(GTK_CONTAINER(pane), grid);

  GtkWidget *options = block_grid();
  rec->options_heading = make_label_heading(_("Options"));
  gtk_grid_attach(GTK_GRID(options), rec->options_heading, 0, 0, 3, 1);
  rec->forced = gtk_check_button_new_with_mnemonic(_("_Force monitoring this category"));
  gtk_grid_attach(GTK_GRID(options), rec->forced, 1, 1, 4, 1);
  gtk_container_add(GTK_CONTAINER(pane), options);
  return pane;
}

}  // namespace

BudDialog *ui_bud_dialog_get(GtkWidget *widget) {
  return record_get_top<BudDialog>(widget);
}

GtkWidget *ui_bud_dialog_new() {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Manage Budget"), ui_main_window_get(),
                                                  static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL), _("_Close"),
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The dialog owns the record, so the plain pointer given to the handlers is valid as long as the
  // dialog lives.
  auto *rec = record_attach(dialog, std::make_unique<BudDialog>());
  rec->dialog = dialog;
  ui_dialog_size_from_main(dialog, 3, 2);

  GtkWidget *paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  ui_widget_set_margin_all(paned, 18);
  gtk_paned_pack1(GTK_PANED(paned), left_pane(rec), FALSE, FALSE);
  gtk_paned_pack2(GTK_PANED(paned), right_pane(rec), FALSE, FALSE);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), paned);

  // Connected after both panes exist, and the ids are kept for spins_block. A value change before
  // the first selection does nothing, as no category is selected yet.
  for (int i = 0; i < 13; ++i)
    rec->spin_handlers[i] =
        g_signal_connect(rec->spins[i], "value-changed", G_CALLBACK(ui_bud_dialog_cb_amount_changed), rec);
  g_signal_connect(dialog, "map-event", G_CALLBACK(ui_bud_dialog_cb_map), rec);
  return dialog;
}

void ui_bud_dialog_close(GtkWidget *dialog) {
  BudDialog *rec = ui_bud_dialog_get(dialog);
  if (!rec) return;
  // Saves what no handler has written yet, such as a mode chosen without changing an amount
  // afterwards.
  if (rec->cat_edited) {
    inputs_write_back(rec, rec->cat_edited);
    ui_treeview_selected_row_changed(rec->view);
    totals_compute(rec);
  }
  GLOBALS->changes_count += rec->change;
  // Reset after the count is handed over, so a second call doesn't add the same changes again.
  rec->change = 0;
}

// The close function is passed along with the dialog because it reads the inputs, so it has to run
// while the widgets still exist.
void ui_bud_manage_dialog() { ui_bud_run_modal(ui_bud_dialog_new(), ui_bud_dialog_close); }

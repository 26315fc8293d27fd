/*
 * Shows assignment rules in a tree view whose list store holds just a check state and a bare rule
 * pointer per row. The cell functions and the compare function follow that pointer each time they
 * run, so an edited rule shows its new values on the next redraw without the row being rewritten,
 * while its place changes only once the model is sorted again. The store frees no rule, so a row
 * must not outlive the rule it points to. The functions that take a view first check that it holds
 * a list store and otherwise do nothing or give 0.
 */
#include "manage/ui-assign-list.h"

#include <glib/gi18n.h>

#include "core/assign.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/tag.h"
#include "widgets/ui-list-refill.h"

namespace {

// A pointer column hands back the stored address without a copy or a reference, so there is
// nothing to free. The result is null for a row whose rule was not set, which the callers test
// for.
Assignment *row_rule(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer rule = nullptr;
  gtk_tree_model_get(model, iter, LST_ASG_DATAS, &rule, -1);
  return static_cast<Assignment *>(rule);
}

// Gives null for a null view, for a widget that is no tree view and for a view whose model is not
// a list store, so one test in the caller covers these cases.
GtkListStore *view_store(GtkWidget *view) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return nullptr;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  return model && GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

// What each column shows.
enum : int { TXT_POS, TXT_NAME, TXT_FIELD, TXT_NOTES, TXT_PAYEE, TXT_CATEGORY, TXT_TAGS };

// The column tells through data which text it wants. One renderer draws every row of its column,
// so the text is set even when there is no rule; otherwise the previous row's text would stay.
void cell_text(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  const Assignment *rule = row_rule(model, iter);
  std::string text;
  if (rule) {
    switch (GPOINTER_TO_INT(data)) {
      case TXT_POS:
        text = std::to_string(rule->pos);
        break;
      case TXT_NAME:
        text = rule->name.empty() ? _("(none)") : rule->name;
        break;
      case TXT_FIELD:
        // Two values are shown: ASG_FIELD_PAYEE gives "P", and whatever else the field holds gives
        // "M".
        text = rule->field == ASG_FIELD_PAYEE ? _("P") : _("M");
        break;
      case TXT_NOTES:
        text = rule->notes;
        break;
      case TXT_PAYEE:
        text = assign_get_payee_name(rule);
        break;
      case TXT_CATEGORY:
        text = assign_get_category_name(rule);
        break;
      case TXT_TAGS:
        text = tag_array_to_string(rule->tags);
        break;
      default:
        break;
    }
  }
  // The property copies the string, so the local text may end with this function.
  g_object_set(cell, "text", text.c_str(), nullptr);
}

// The icon of a flag (data) or, for data 0, the prefilled mark; -1: the
// payment mode's icon.
void cell_icon(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  const Assignment *rule = row_rule(model, iter);
  const int which = GPOINTER_TO_INT(data);
  // Stays null when the flag is not set on the rule. Null is still passed to the renderer below,
  // which clears the icon left from the row drawn before.
  const char *icon = nullptr;
  if (rule) {
    if (which == -1)
      icon = ui_paymode_get_icon_name(rule->paymode);
    else if (which == ASGF_PREFILLED && (rule->flags & ASGF_PREFILLED))
      icon = "jv-item-prefilled";
    else if (which == ASGF_EXACT && (rule->flags & ASGF_EXACT))
      icon = "text-casesensitive-symbolic";
    else if (which == ASGF_REGEX && (rule->flags & ASGF_REGEX))
      icon = "text-regularexpression-symbolic";
  }
  g_object_set(cell, "icon-name", icon, nullptr);
}

// The user data is the store, which is also the view's direct model, so the path needs no
// conversion. The renderer does not flip itself: the new state has to be written to the model. The
// rule is not touched.
void ui_asg_listview_cb_toggled(GtkCellRendererToggle *, gchar *path, gpointer data) {
  GtkTreeModel *model = GTK_TREE_MODEL(data);
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_from_string(model, &iter, path)) return;
  gboolean on = FALSE;
  gtk_tree_model_get(model, &iter, LST_ASG_TOGGLE, &on, -1);
  gtk_list_store_set(GTK_LIST_STORE(model), &iter, LST_ASG_TOGGLE, !on, -1);
}

// Packs the cell behind those already in the column. A positive width is reserved even in rows
// without an icon, which keeps the cells of a column aligned; width 0 leaves the natural size. The
// column is returned so that the call can be nested in an append.
GtkTreeViewColumn *icon_cell_add(GtkTreeViewColumn *col, int which, int width) {
  GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
  if (width > 0) gtk_cell_renderer_set_fixed_size(cell, width, -1);
  gtk_tree_view_column_pack_start(col, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(col, cell, cell_icon, GINT_TO_POINTER(which), nullptr);
  return col;
}

// Setting the sort id also makes the header clickable, and the id must have a compare function in
// the store. The column is returned so that the caller can pack further cells behind the text.
GtkTreeViewColumn *text_column_add(GtkTreeView *view, const char *title, int what, int sort_id) {
  GtkTreeViewColumn *col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "width-chars", 40, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_pack_start(col, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, cell, cell_text, GINT_TO_POINTER(what), nullptr);
  gtk_tree_view_column_set_resizable(col, TRUE);
  gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_min_width(col, 48);
  gtk_tree_view_column_set_sort_column_id(col, sort_id);
  gtk_tree_view_append_column(view, col);
  return col;
}

}  // namespace

GtkWidget *ui_asg_listview_new(int check_mode) {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_BOOLEAN, G_TYPE_POINTER);
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(store);
  // One function serves every sort id and receives the id as its data. The loop relies on the ids
  // being consecutive, from LST_ASG_SORT_POS = 1 to LST_ASG_SORT_FIELD = 8; an id added beyond
  // that needs a new upper bound. This must come before the sort column is set, as the store
  // refuses an id without a function.
  for (int id = LST_ASG_SORT_POS; id <= LST_ASG_SORT_FIELD; ++id)
    gtk_tree_sortable_set_sort_func(sortable, id, ui_asg_listview_compare_func, GINT_TO_POINTER(id), nullptr);
  gtk_tree_sortable_set_sort_column_id(sortable, LST_ASG_SORT_POS, GTK_SORT_ASCENDING);
  GtkWidget *widget = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference, so the store now lives as long as the view. The "toggled"
  // handler below relies on that, being given the bare store pointer.
  g_object_unref(store);
  GtkTreeView *view = GTK_TREE_VIEW(widget);
  gtk_tree_view_set_grid_lines(view, static_cast<GtkTreeViewGridLines>(PREFS->GridLines));

  if (check_mode == 1) {
    GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
    GtkTreeViewColumn *col = gtk_tree_view_column_new_with_attributes(_("Visible"), toggle, "active", LST_ASG_TOGGLE,
                                                                      nullptr);
    g_signal_connect(toggle, "toggled", G_CALLBACK(ui_asg_listview_cb_toggled), store);
    gtk_tree_view_append_column(view, col);
  }

  gtk_tree_view_append_column(view, icon_cell_add(gtk_tree_view_column_new(), ASGF_PREFILLED, 0));

  GtkTreeViewColumn *col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, "#");
  gtk_tree_view_column_set_alignment(col, 1.0);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_pack_start(col, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, cell, cell_text, GINT_TO_POINTER(TXT_POS), nullptr);
  gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
  gtk_tree_view_column_set_sort_column_id(col, LST_ASG_SORT_POS);
  gtk_tree_view_append_column(view, col);

  col = text_column_add(view, _("Search"), TXT_NAME, LST_ASG_SORT_NAME);
  // Both icons share the "Search" column and stand behind its text.
  icon_cell_add(col, ASGF_EXACT, 16);
  icon_cell_add(col, ASGF_REGEX, 16);
  text_column_add(view, _("In"), TXT_FIELD, LST_ASG_SORT_FIELD);
  text_column_add(view, _("Notes"), TXT_NOTES, LST_ASG_SORT_NOTES);
  text_column_add(view, _("Payee"), TXT_PAYEE, LST_ASG_SORT_PAYEE);
  text_column_add(view, _("Category"), TXT_CATEGORY, LST_ASG_SORT_CATEGORY);

  col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, _("Pay."));
  gtk_tree_view_column_set_min_width(col, 48);
  icon_cell_add(col, -1, 0);
  // Only the list is freed here; the cells belong to the column. It has exactly one cell, the one
  // icon_cell_add just packed.
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
  g_object_set(cells->data, "xalign", 0.0, nullptr);
  gtk_tree_view_column_set_sort_column_id(col, LST_ASG_SORT_PAYMODE);
  gtk_tree_view_append_column(view, col);

  text_column_add(view, _("Tags"), TXT_TAGS, LST_ASG_SORT_TAGS);
  // An empty last column takes up the spare width, so "Tags" is not stretched.
  gtk_tree_view_append_column(view, gtk_tree_view_column_new());
  return widget;
}

void ui_asg_listview_populate(GtkWidget *view, const char *search) {
  if (!view_store(view)) return;
  UiListRefill fill(view);
  // Counts characters, not bytes: "é" takes two bytes but is one character and does not filter
  // yet. A null or shorter text lists every rule.
  const bool filtering = search && g_utf8_strlen(search, -1) > 1;
  for (Assignment *rule : assign_list_sorted_get(ASG_SORT_BY_POS)) {
    if (filtering && !jv_string_contains(rule->name.c_str(), search, false)) continue;
    // Every row starts unchecked, so filling the list again drops the checks the user had set.
    gtk_list_store_insert_with_values(fill.list_store(), nullptr, -1, LST_ASG_TOGGLE, FALSE, LST_ASG_DATAS, rule, -1);
  }
}

void ui_asg_listview_add(GtkWidget *view, Assignment *rule) {
  GtkListStore *store = view_store(view);
  if (!store || !rule || rule->name.empty()) return;
  GtkTreeIter iter;
  // The row is inserted together with its values, so the compare function never meets it without a
  // rule. Position -1 asks for the end, but the store's active sort decides the real place.
  gtk_list_store_insert_with_values(store, &iter, -1, LST_ASG_TOGGLE, FALSE, LST_ASG_DATAS, rule, -1);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
  // The path is taken from the iterator after the insertion because sorting may have put the row
  // anywhere.
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(GTK_TREE_MODEL(store), &iter);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(view), path, nullptr, FALSE, 0, 0);
}

// Key 0 stands for no selection, no usable view or a row without a rule, so a caller needs one
// test.
uint32_t ui_asg_listview_get_selected_key(GtkWidget *view) {
  if (!view_store(view)) return 0;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return 0;
  const Assignment *rule = row_rule(model, &iter);
  return rule ? rule->key : 0;
}

// Call this before the rule is freed, since drawing and sorting follow the row's pointer as long
// as the row exists.
void ui_asg_listview_remove_selected(GtkWidget *view) {
  GtkListStore *store = view_store(view);
  if (!store) return;
  GtkTreeIter iter;
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), nullptr, &iter))
    gtk_list_store_remove(store, &iter);
}

// A change made directly in a rule sends no signal from the store, so the order has to be renewed
// by hand.
void ui_asg_listview_resort(GtkTreeSortable *sortable) { ui_list_resort(sortable); }

gint ui_asg_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const Assignment *ra = row_rule(model, a);
  const Assignment *rb = row_rule(model, b);
  // A row without a rule sorts before one with a rule: null against set gives 0 - 1 = -1.
  if (!ra || !rb) return (ra != nullptr) - (rb != nullptr);
  // Compares instead of subtracting, so unsigned or wide values cannot wrap into the wrong sign.
  auto num = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
  int ret = 0;
  switch (GPOINTER_TO_INT(data)) {
    case LST_ASG_SORT_POS:
      ret = num(ra->pos, rb->pos);
      break;
    case LST_ASG_SORT_NAME:
      ret = jv_string_utf8_compare(ra->name.c_str(), rb->name.c_str());
      break;
    case LST_ASG_SORT_PAYEE:
      // The temporary names live until the whole call is done, so their c_str() pointers stay
      // valid during the comparison.
      ret = jv_string_utf8_compare(assign_get_payee_name(ra).c_str(), assign_get_payee_name(rb).c_str());
      break;
    case LST_ASG_SORT_CATEGORY:
      ret = jv_string_utf8_compare(assign_get_category_name(ra).c_str(), assign_get_category_name(rb).c_str());
      break;
    case LST_ASG_SORT_PAYMODE:
      ret = num(ra->paymode, rb->paymode);
      break;
    case LST_ASG_SORT_TAGS:
      ret = jv_string_utf8_compare(tag_array_to_string(ra->tags).c_str(), tag_array_to_string(rb->tags).c_str());
      break;
    case LST_ASG_SORT_NOTES:
      ret = jv_string_utf8_compare(ra->notes.c_str(), rb->notes.c_str());
      break;
    case LST_ASG_SORT_FIELD:
      ret = num(ra->field, rb->field);
      break;
    default:
      g_return_val_if_reached(0);
  }
  // Equal values fall back to the position: two rules with the same payee at positions 3 and 7
  // give num(3, 7) = -1. In descending order the store reverses this result too.
  return ret != 0 ? ret : num(ra->pos, rb->pos);
}

/*
 * Builds, fills and reads the list views of accounts, categories, payees and tags. Each view
 * stands on a two-column model, a tick and a bare pointer to the record: a tree store of two
 * levels for categories, a list store for the rest. A constructor registers the sort function and
 * adds the columns, a populate call refills the rows from GLOBALS, and the cell and sort functions
 * then read the record through its pointer whenever GTK draws or orders a row. The model never
 * owns a record, so a row has to go before its record is freed. Ticks live only in the model until
 * a toggle_to_filter call writes them into a Filter.
 */
#include "manage/list-check.h"

#include <glib/gi18n.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/account.h"
#include "core/category.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-widgets.h"

namespace {

// ---------------------------------------------------------------- rows

template <class T>
T *row_record(GtkTreeModel *model, GtkTreeIter *iter) {
  // The column is untyped, so the cast is unchecked: T must be the kind of record this view was
  // filled with. The result is borrowed, and stays null for a row whose record was not set.
  gpointer rec = nullptr;
  gtk_tree_model_get(model, iter, LST_CHK_DATAS, &rec, -1);
  return static_cast<T *>(rec);
}

bool row_checked(GtkTreeModel *model, GtkTreeIter *iter) {
  gboolean on = FALSE;
  gtk_tree_model_get(model, iter, LST_CHK_TOGGLE, &on, -1);
  return on;
}

void row_check_set(GtkTreeModel *model, GtkTreeIter *iter, bool on) {
  // GtkTreeModel has no setter of its own, so the write must go through the concrete store: a tree
  // store for categories, a list store for the other views.
  if (GTK_IS_TREE_STORE(model))
    gtk_tree_store_set(GTK_TREE_STORE(model), iter, LST_CHK_TOGGLE, on, -1);
  else
    gtk_list_store_set(GTK_LIST_STORE(model), iter, LST_CHK_TOGGLE, on, -1);
}

// Every row: each root row, then its child rows.
template <class Fn>
void rows_for_each(GtkTreeModel *model, Fn fn) {
  // Goes two levels deep and no further, which is enough because categories nest only once. The
  // callback may change the tick, which no sort function reads, but must not remove the row: the
  // same iterator is used afterwards to reach the children and the next row.
  GtkTreeIter iter;
  for (bool ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &iter)) {
    fn(&iter);
    GtkTreeIter child;
    for (bool c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
      fn(&child);
  }
}

// Gives null for a null widget or one that is not a tree view, so callers need just one test. The
// model is borrowed from the view and must not be unreferenced.
GtkTreeModel *view_model(GtkWidget *view) {
  return view && GTK_IS_TREE_VIEW(view) ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
}

void quick_select(GtkWidget *view, const char *word) {
  const int mode = ui_select_mode_from_uri(word);
  GtkTreeModel *model = view_model(view);
  // SELECT_MODE_NONE means that there is nothing to do, not that the ticks are cleared: the rows
  // stay as they are.
  if (mode == SELECT_MODE_NONE || !model) return;
  rows_for_each(model, [&](GtkTreeIter *iter) {
    // Any mode other than "all" and "invert" unticks the row. Inverting takes each row by itself,
    // so ticks of on, off, on become off, on, off, and a parent's new state is not passed down to
    // its children as it is after a click.
    const bool on = mode == SELECT_MODE_ALL || (mode == SELECT_MODE_INV && !row_checked(model, iter));
    row_check_set(model, iter, on);
  });
}

// Writes the state of every row into the filter, 1 for ticked and 0 for unticked, so keys that
// were set earlier are cleared too. Records without a row, such as those left out by a search, are
// not passed to the setter and keep their state in the filter. The result is the sum of what the
// setter returned.
template <class T>
int toggle_to_filter(GtkWidget *view, Filter *flt, int (*setter)(Filter *, uint32_t, int)) {
  GtkTreeModel *model = view_model(view);
  if (!model || !flt) return 0;
  int changes = 0;
  rows_for_each(model, [&](GtkTreeIter *iter) {
    if (T *rec = row_record<T>(model, iter)) changes += setter(flt, rec->key, row_checked(model, iter) ? 1 : 0);
  });
  return changes;
}

// Gives the record of the selected row, or null when no row is selected. Views built with ticks
// have their selection switched off, so this is of use only for the views without them. The
// iterator in `out` is written only when a row is selected.
template <class T>
T *selected_record(GtkWidget *view, GtkTreeIter *out = nullptr) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return nullptr;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return nullptr;
  if (out) *out = iter;
  return row_record<T>(model, &iter);
}

// A result of 0 stands both for no selection and for a selected record whose key is 0; the caller
// cannot tell them apart.
template <class T>
uint32_t selected_key(GtkWidget *view) {
  T *rec = selected_record<T>(view);
  return rec ? rec->key : 0;
}

// Takes away the row only; the record itself stays with its owner. In the category tree, removing
// a parent row takes its child rows along.
void remove_selected(GtkWidget *view) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return;
  if (GTK_IS_TREE_STORE(model))
    gtk_tree_store_remove(GTK_TREE_STORE(model), &iter);
  else
    gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

// Appends an unchecked row to a list view; selects it when asked.
void list_add(GtkWidget *view, gpointer rec, bool select) {
  GtkTreeModel *model = view_model(view);
  if (!model || !GTK_IS_LIST_STORE(model)) return;
  GtkTreeIter iter;
  // Tick and record are set in the same call as the insert. The store is sorted, so a row inserted
  // empty and filled later would first be compared with a null record. For the same reason -1 is
  // only a nominal place: the sort decides where the row lands.
  gtk_list_store_insert_with_values(GTK_LIST_STORE(model), &iter, -1, LST_CHK_TOGGLE, FALSE, LST_CHK_DATAS, rec, -1);
  if (select) gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
}

// ---------------------------------------------------------------- filling helpers

// Appends an unchecked row holding the record.
void check_row_append(GtkListStore *store, gpointer rec) {
  gtk_list_store_insert_with_values(store, nullptr, -1, LST_CHK_TOGGLE, FALSE, LST_CHK_DATAS, rec, -1);
}

// The search is on for a text of two bytes or more.
bool search_active(const char *search) { return search && strlen(search) >= 2; }

bool name_matches(const std::string &name, const char *search) {
  // A search that is too short lets every name through instead of none. "a" is one byte and
  // filters nothing, while "é" is two bytes in UTF-8 and already filters.
  return !search_active(search) || jv_string_contains(name.c_str(), search, false);
}

// ---------------------------------------------------------------- columns

void ui_lst_cb_toggled(GtkCellRendererToggle *, gchar *path, gpointer data) {
  GtkTreeModel *model = view_model(GTK_WIDGET(data));
  GtkTreeIter iter;
  if (!model || !gtk_tree_model_get_iter_from_string(model, &iter, path)) return;
  // The renderer only reports the click and does not touch the model, so the new state is worked
  // out and stored here.
  const bool on = !row_checked(model, &iter);
  row_check_set(model, &iter, on);
  GtkTreeIter child;
  // The new state is passed down to the children but not up: ticking a subcategory leaves its
  // parent alone. In a flat list there are no children and the loop ends at once.
  for (bool c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
    row_check_set(model, &child, on);
}

GtkWidget *view_new(GtkTreeModel *model, bool checks) {
  GtkWidget *view = gtk_tree_view_new_with_model(model);
  // The view holds its own reference, so dropping the one from creation makes the model live
  // exactly as long as the view. The caller's reference is used up here and must not be released
  // again.
  g_object_unref(model);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS ? PREFS->GridLines : 0));
  if (checks) {
    GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
    GtkTreeViewColumn *column =
        gtk_tree_view_column_new_with_attributes(_("Visible"), toggle, "active", LST_CHK_TOGGLE, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    g_signal_connect(toggle, "toggled", G_CALLBACK(ui_lst_cb_toggled), view);
    // The renderer is left on the view under this key so that other code can reach it. The pointer
    // is borrowed; the column owns the renderer.
    g_object_set_data(G_OBJECT(view), LST_CHK_TOGGLE_DATA, toggle);
    // In a tick view the ticks are the choice, so no row can be selected as well. The functions
    // that work on the selected row therefore find nothing in such a view.
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_NONE);
  }
  return view;
}

GtkTreeViewColumn *column_with_func(GtkWidget *view, const char *title, GtkCellRenderer *cell, GtkTreeCellDataFunc func,
                                    gpointer data) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  // The data is passed without a destroy function, so it must be null, a number packed into a
  // pointer, or something that outlives the column.
  gtk_tree_view_column_set_cell_data_func(column, cell, func, data, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

GtkTreeViewColumn *name_column(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, int sort_id, bool wide) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  if (wide) g_object_set(cell, "width-chars", 40, nullptr);
  GtkTreeViewColumn *column = column_with_func(view, title, cell, func, nullptr);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_expand(column, TRUE);
  // An id of 0 leaves the column without sorting by header click. Any other id needs a sort
  // function registered on the model, which sorted_view_new does for the ids it is given.
  if (sort_id > 0) gtk_tree_view_column_set_sort_column_id(column, sort_id);
  return column;
}

// A status column of icons drawn by the function.
void icon_column(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, gpointer data, int sort_id = 0) {
  GtkTreeViewColumn *column = column_with_func(view, title, gtk_cell_renderer_pixbuf_new(), func, data);
  if (sort_id > 0) gtk_tree_view_column_set_sort_column_id(column, sort_id);
}

// "%d", or "%d (%d)" when the count with subcategories differs from the own one;
// empty for 0.
void usage_text_set(GtkCellRenderer *cell, int64_t total, int64_t own, bool with_own) {
  if (total == 0) {
    g_object_set(cell, "text", "", nullptr);
    return;
  }
  // With a total of 7 and an own count of 5 the cell reads "7 (5)"; with 7 and 7, or without
  // with_own, it reads "7".
  g_autofree gchar *text =
      (with_own && total != own) ? g_strdup_printf("%d (%d)", (int)total, (int)own) : g_strdup_printf("%d", (int)total);
  g_object_set(cell, "text", text, nullptr);
}

template <class T>
void ui_lst_usage_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                            gpointer data) {
  const T *rec = row_record<T>(model, iter);
  if (!rec) return g_object_set(cell, "text", "", nullptr);
  // The column's number arrives as the data: 0 for the "# txn" column, 1 for "# cfg", which shows
  // what is left once transactions are taken off. A record with 9 uses, 6 of them in transactions,
  // shows 6 and 3.
  const bool txn = GPOINTER_TO_INT(data) == 0;
  const int64_t all = rec->nb_use_all, used = rec->nb_use_txn;
  usage_text_set(cell, txn ? used : all - used, 0, false);
}

void ui_cat_listview_usage_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                     gpointer data) {
  const Category *cat = row_record<Category>(model, iter);
  if (!cat) return g_object_set(cell, "text", "", nullptr);
  const bool txn = GPOINTER_TO_INT(data) == 0;
  // Widened before the subtraction so that the difference is taken in signed 64 bits whatever the
  // width of the counters.
  const int64_t total = txn ? cat->nb_use_txn : (int64_t)cat->nb_use_all - cat->nb_use_txn;
  const int64_t own = txn ? cat->nb_use_txn_own : (int64_t)cat->nb_use_all_own - cat->nb_use_txn_own;
  // Only a top-level category shows its own count beside the total. With 12 transaction uses, 4 of
  // them its own, it reads "12 (4)"; a subcategory with the same numbers reads just "12".
  usage_text_set(cell, total, own, cat->parent == 0);
}

// The two hidden usage columns "# txn" and "# cfg".
void usage_columns(GtkWidget *view, GtkTreeCellDataFunc func, int sort_txn, int sort_cfg) {
  // The titles, the sort ids and the number handed to the cell function go by the same index, 0
  // for transactions and 1 for the rest. Changing the order in one place means changing it in all,
  // including the cell functions.
  const char *titles[2] = {_("# txn"), _("# cfg")};
  const int ids[2] = {sort_txn, sort_cfg};
  for (int i = 0; i < 2; ++i) {
    GtkCellRenderer *cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "xalign", 0.5, nullptr);
    GtkTreeViewColumn *column = column_with_func(view, titles[i], cell, func, GINT_TO_POINTER(i));
    gtk_tree_view_column_set_alignment(column, 0.5);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    gtk_tree_view_column_set_sort_column_id(column, ids[i]);
    gtk_tree_view_column_set_visible(column, FALSE);
  }
}

// The view over a two-column model (tick, record) sorted by the function
// under each id, at first by `initial`.
GtkWidget *sorted_view_new(GtkTreeModel *model, GtkTreeIterCompareFunc func, std::initializer_list<int> ids,
                           int initial, bool checks) {
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(model);
  // One function serves every order and learns from its data which one is wanted. The ids are
  // therefore free numbers rather than model columns, and an id added here needs its own case in
  // the compare function.
  for (int id : ids) gtk_tree_sortable_set_sort_func(sortable, id, func, GINT_TO_POINTER(id), nullptr);
  // This has to follow the registration above: GTK refuses a sort id that has no function yet.
  gtk_tree_sortable_set_sort_column_id(sortable, initial, GTK_SORT_ASCENDING);
  return view_new(model, checks);
}

GtkTreeModel *list_model_new() { return GTK_TREE_MODEL(gtk_list_store_new(2, G_TYPE_BOOLEAN, G_TYPE_POINTER)); }

// Prefix search on the record's name, both decomposed and case-folded.
std::string fold_nfkd(const char *text) {
  // Full decomposition splits an accented letter into the base letter and its accent, so typing
  // "e" also finds "École". Text that is not valid UTF-8 cannot be normalized and gives an empty
  // string.
  g_autofree gchar *norm = g_utf8_normalize(text ? text : "", -1, G_NORMALIZE_ALL);
  return norm ? take_string(g_utf8_casefold(norm, -1)) : std::string();
}

template <class T>
gboolean ui_lst_search_equal_func(GtkTreeModel *model, gint, const gchar *key, GtkTreeIter *iter, gpointer) {
  const T *rec = row_record<T>(model, iter);
  // GTK expects the reverse of a usual test here: FALSE means that the row matches. A row without
  // a record thus answers TRUE and is passed over.
  if (!rec) return TRUE;
  const std::string name = fold_nfkd(rec->name.c_str());
  const std::string typed = fold_nfkd(key);
  return g_str_has_prefix(name.c_str(), typed.c_str()) ? FALSE : TRUE;
}

template <class T>
void search_setup(GtkWidget *view, bool checks) {
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  // Typing to find a row is offered only in the tick views; elsewhere it is turned off explicitly,
  // because GTK has it on by default.
  gtk_tree_view_set_enable_search(tv, checks);
  if (!checks) return;
  // GTK starts a search only when a search column is set. The equal function ignores the column
  // number and reads the record itself, so the pointer column will do.
  gtk_tree_view_set_search_column(tv, LST_CHK_DATAS);
  gtk_tree_view_set_search_equal_func(tv, ui_lst_search_equal_func<T>, nullptr, nullptr);
}

// Compares instead of subtracting, because the difference of two 64-bit values could overflow or
// lose its sign when cut down to int.
int cmp_int(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// ---------------------------------------------------------------- cell data

void ui_acc_listview_status_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model,
                                      GtkTreeIter *iter, gpointer data) {
  const Account *acc = row_record<Account>(model, iter);
  const char *icon = nullptr;
  if (acc) {
    // Data 0 is the closed mark and 1 the budget mark. The second works the other way round: the
    // icon appears when ACC_NOBUDGET is not set.
    if (GPOINTER_TO_INT(data) == 0)
      icon = (acc->flags & ACC_CLOSED) ? "jv-item-closed" : nullptr;
    else
      icon = (acc->flags & ACC_NOBUDGET) ? nullptr : "jv-item-budget";
  }
  // Set even when there is no icon. One renderer draws all the rows, so without the null the icon
  // of the row drawn before would show up here too.
  g_object_set(cell, "icon-name", icon, nullptr);
}

void ui_acc_listview_pos_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                   gpointer) {
  const Account *acc = row_record<Account>(model, iter);
  g_autofree gchar *text = acc ? g_strdup_printf("%u", acc->pos) : g_strdup("");
  g_object_set(cell, "text", text, nullptr);
}

void ui_acc_listview_name_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                    gpointer) {
  const Account *acc = row_record<Account>(model, iter);
  g_object_set(cell, "text", (acc && !acc->name.empty()) ? acc->name.c_str() : _("(none)"), nullptr);
}

// Categories and payees share the hidden flag.
static_assert(CAT_HIDDEN == PAY_HIDDEN);
template <class T>
void ui_lst_hidden_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                             gpointer) {
  const T *rec = row_record<T>(model, iter);
  g_object_set(cell, "icon-name", (rec && (rec->flags & CAT_HIDDEN)) ? "eye-not-looking-symbolic" : nullptr, nullptr);
}

void ui_cat_listview_name_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                    gpointer) {
  const Category *cat = row_record<Category>(model, iter);
  // Key 0 is the entry for "no category" and gets a translated text instead of its label. Other
  // labels are read as Pango markup, so a character such as "&" must already be escaped in them.
  if (!cat)
    g_object_set(cell, "text", "", nullptr);
  else if (cat->key == 0)
    g_object_set(cell, "text", _("(no category)"), nullptr);
  else
    g_object_set(cell, "markup", cat->label.c_str(), nullptr);
}

void ui_pay_listview_name_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                    gpointer) {
  const Payee *pay = row_record<Payee>(model, iter);
  // The text needs to last only to the end of this statement, since g_object_set copies the string
  // into the renderer.
  g_object_set(cell, "text", pay ? payee_get_name(pay).c_str() : "", nullptr);
}

void ui_pay_listview_category_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model,
                                        GtkTreeIter *iter, gpointer) {
  const Payee *pay = row_record<Payee>(model, iter);
  // A category key of 0 means that the payee has none. That case and a key that category_get does
  // not find both leave the cell empty.
  const Category *cat = (pay && pay->category) ? category_get(pay->category) : nullptr;
  g_object_set(cell, "text", cat ? cat->fullname.c_str() : "", nullptr);
}

void ui_pay_listview_paymode_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model,
                                       GtkTreeIter *iter, gpointer) {
  const Payee *pay = row_record<Payee>(model, iter);
  g_object_set(cell, "icon-name", pay ? ui_paymode_get_icon_name(pay->paymode) : nullptr, nullptr);
}

void ui_tag_listview_name_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                    gpointer) {
  const Tag *tag = row_record<Tag>(model, iter);
  g_object_set(cell, "text", (tag && !tag->name.empty()) ? tag->name.c_str() : _("(no tag)"), nullptr);
}

template <class T>
int name_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b) {
  const T *ra = row_record<T>(model, a);
  const T *rb = row_record<T>(model, b);
  return jv_string_utf8_compare(ra ? ra->name.c_str() : nullptr, rb ? rb->name.c_str() : nullptr);
}

// Payees and tags: "# txn" sorts by every use, "# cfg" by the uses other
// than transactions.
template <class T>
int usage_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, bool total) {
  const T *ra = row_record<T>(model, a);
  const T *rb = row_record<T>(model, b);
  if (!ra || !rb) return 0;
  if (total) return cmp_int(ra->nb_use_all, rb->nb_use_all);
  return cmp_int((int64_t)ra->nb_use_all - ra->nb_use_txn, (int64_t)rb->nb_use_all - rb->nb_use_txn);
}

}  // namespace

// ---------------------------------------------------------------- sort functions

gint ui_acc_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const Account *aa = row_record<Account>(model, a);
  const Account *ab = row_record<Account>(model, b);
  // A row without a record counts as equal to any other, so the sort never reads through a null
  // pointer.
  if (!aa || !ab) return 0;
  switch (GPOINTER_TO_INT(data)) {
    case LST_ACC_SORT_POS: return cmp_int(aa->pos, ab->pos);
    case LST_ACC_SORT_NAME: return jv_string_utf8_compare(aa->name.c_str(), ab->name.c_str());
    default: return 0;
  }
}

gint ui_cat_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const Category *ca = row_record<Category>(model, a);
  const Category *cb = row_record<Category>(model, b);
  if (!ca || !cb) return 0;
  switch (GPOINTER_TO_INT(data)) {
    case LST_CAT_SORT_NAME: {
      const bool ia = (ca->flags & CAT_INCOME) != 0, ib = (cb->flags & CAT_INCOME) != 0;
      // Expense categories come before income ones whatever their names: the expense "Water"
      // stands above the income "Bonus". Names are compared only within the same kind. A
      // descending sort turns both rules round.
      if (ia != ib) return ia ? 1 : -1;
      return jv_string_utf8_compare(ca->name.c_str(), cb->name.c_str());
    }
    case LST_CAT_SORT_USETXN: return cmp_int(ca->nb_use_txn, cb->nb_use_txn);
    case LST_CAT_SORT_USECFG:
      return cmp_int((int64_t)ca->nb_use_all - ca->nb_use_txn, (int64_t)cb->nb_use_all - cb->nb_use_txn);
    default: break;
  }
  // Reached only with a sort id that has no case above. GLib then logs a critical message and the
  // rows count as equal.
  g_return_val_if_reached(0);
}

gint ui_pay_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  const Payee *pa = row_record<Payee>(model, a);
  const Payee *pb = row_record<Payee>(model, b);
  if (!pa || !pb) return 0;
  switch (GPOINTER_TO_INT(data)) {
    case LST_PAY_SORT_USETXN: return usage_compare<Payee>(model, a, b, true);
    case LST_PAY_SORT_USECFG: return usage_compare<Payee>(model, a, b, false);
    case LST_PAY_SORT_NAME: return name_compare<Payee>(model, a, b);
    case LST_PAY_SORT_PAYMODE: return cmp_int(pa->paymode, pb->paymode);
    case LST_PAY_SORT_CATEGORY: {
      // The payee holds only a key, so the category is looked up on each comparison and the order
      // follows its full name, parent included.
      const Category *ca = pa->category ? category_get(pa->category) : nullptr;
      const Category *cb = pb->category ? category_get(pb->category) : nullptr;
      if (!ca || !cb) return 0;
      return jv_string_utf8_compare(ca->fullname.c_str(), cb->fullname.c_str());
    }
    default: break;
  }
  g_return_val_if_reached(0);
}

gint ui_tag_listview_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  switch (GPOINTER_TO_INT(data)) {
    case LST_TAG_SORT_USETXN: return usage_compare<Tag>(model, a, b, true);
    case LST_TAG_SORT_USECFG: return usage_compare<Tag>(model, a, b, false);
    case LST_TAG_SORT_NAME: return name_compare<Tag>(model, a, b);
    default: break;
  }
  g_return_val_if_reached(0);
}

// ---------------------------------------------------------------- constructors

GtkWidget *ui_acc_listview_new(bool checks) {
  GtkWidget *view = sorted_view_new(list_model_new(), ui_acc_listview_compare_func,
                                    {LST_ACC_SORT_POS, LST_ACC_SORT_NAME}, LST_ACC_SORT_POS, checks);
  // The view without ticks gets two extra columns: one holding both status icons, and the position
  // number. The tick view keeps just the tick and the name.
  if (!checks) {
    GtkTreeViewColumn *column = gtk_tree_view_column_new();
    for (int i = 0; i < 2; ++i) {
      GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
      gtk_tree_view_column_pack_start(column, cell, FALSE);
      // The loop number tells the shared cell function which icon to draw: 0 closed, 1 budget.
      // Both renderers sit in one column, so the icons stand side by side under one header.
      gtk_tree_view_column_set_cell_data_func(column, cell, ui_acc_listview_status_cell_data, GINT_TO_POINTER(i),
                                              nullptr);
    }
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

    GtkCellRenderer *pos = gtk_cell_renderer_text_new();
    g_object_set(pos, "xalign", 1.0, nullptr);
    GtkTreeViewColumn *poscol = column_with_func(view, "#", pos, ui_acc_listview_pos_cell_data, nullptr);
    gtk_tree_view_column_set_alignment(poscol, 1.0);
    gtk_tree_view_column_set_sort_column_id(poscol, LST_ACC_SORT_POS);
  }
  // In the tick view the name column gets sort id 0, so the accounts stay in the order of their
  // positions.
  name_column(view, _("Account"), ui_acc_listview_name_cell_data, checks ? 0 : LST_ACC_SORT_NAME, !checks);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), !checks);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  return view;
}

GtkWidget *ui_cat_listview_new(bool checks, bool usage) {
  GtkWidget *view = sorted_view_new(
      GTK_TREE_MODEL(gtk_tree_store_new(2, G_TYPE_BOOLEAN, G_TYPE_POINTER)), ui_cat_listview_compare_func,
      {LST_CAT_SORT_NAME, LST_CAT_SORT_USETXN, LST_CAT_SORT_USECFG}, LST_CAT_SORT_NAME, checks);
  gtk_tree_view_set_enable_tree_lines(GTK_TREE_VIEW(view), TRUE);
  if (!checks) icon_column(view, nullptr, ui_lst_hidden_cell_data<Category>, nullptr);
  if (usage) usage_columns(view, ui_cat_listview_usage_cell_data, LST_CAT_SORT_USETXN, LST_CAT_SORT_USECFG);
  GtkTreeViewColumn *name =
      name_column(view, _("Category"), ui_cat_listview_name_cell_data, LST_CAT_SORT_NAME, !checks);
  // GTK puts the expander arrows in the first visible column unless told otherwise. That would be
  // the icon, tick or usage column here, so the name column is named explicitly.
  gtk_tree_view_set_expander_column(GTK_TREE_VIEW(view), name);
  // Headers appear only together with the usage columns. Without them there is nothing to click,
  // and the list stays sorted by name.
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), usage);
  search_setup<Category>(view, checks);
  return view;
}

GtkWidget *ui_pay_listview_new(bool checks, bool usage) {
  // All five orders are registered whatever columns follow, so each column added below finds the
  // function for its id.
  GtkWidget *view = sorted_view_new(
      list_model_new(), ui_pay_listview_compare_func,
      {LST_PAY_SORT_USETXN, LST_PAY_SORT_USECFG, LST_PAY_SORT_NAME, LST_PAY_SORT_PAYMODE, LST_PAY_SORT_CATEGORY},
      LST_PAY_SORT_NAME, checks);
  if (!checks) icon_column(view, nullptr, ui_lst_hidden_cell_data<Payee>, nullptr);
  if (usage) usage_columns(view, ui_lst_usage_cell_data<Payee>, LST_PAY_SORT_USETXN, LST_PAY_SORT_USECFG);
  name_column(view, _("Payee"), ui_pay_listview_name_cell_data, LST_PAY_SORT_NAME, !checks);
  if (!checks) {
    name_column(view, _("Category"), ui_pay_listview_category_cell_data, LST_PAY_SORT_CATEGORY, true);
    icon_column(view, _("Payment"), ui_pay_listview_paymode_cell_data, nullptr, LST_PAY_SORT_PAYMODE);
  }
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), usage);
  search_setup<Payee>(view, checks);
  return view;
}

GtkWidget *ui_tag_listview_new(bool checks, bool usage) {
  GtkWidget *view =
      sorted_view_new(list_model_new(), ui_tag_listview_compare_func,
                      {LST_TAG_SORT_USETXN, LST_TAG_SORT_USECFG, LST_TAG_SORT_NAME}, LST_TAG_SORT_NAME, checks);
  if (usage) usage_columns(view, ui_lst_usage_cell_data<Tag>, LST_TAG_SORT_USETXN, LST_TAG_SORT_USECFG);
  name_column(view, _("Tag"), ui_tag_listview_name_cell_data, LST_TAG_SORT_NAME, !checks);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), usage);
  gtk_tree_view_set_reorderable(GTK_TREE_VIEW(view), TRUE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  return view;
}

// ---------------------------------------------------------------- filling

namespace {
void cat_tree_fill(GtkWidget *view, int type, const char *search, bool with_hidden);
}  // namespace

void ui_cat_listview_populate(GtkWidget *view, int type, const char *search, bool with_hidden) {
  if (!view_model(view) || !GLOBALS) return;
  cat_tree_fill(view, type, search, with_hidden);
  // The refill object lives inside cat_tree_fill, so it is already gone, and the view settled,
  // when the rows are expanded.
  gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
}

namespace {

void cat_tree_fill(GtkWidget *view, int type, const char *search, bool with_hidden) {
  UiListRefill fill(view);
  GtkTreeStore *store = fill.tree_store();

  // Matches counted once: a category's own, and its subcategories' on the parent.
  const bool searching = search_active(search);
  // Only the presence of a key matters, not its count. If the search finds subcategory 12 under
  // parent 5, both keys go in, so the parent's row is there to hold its child even if its own name
  // does not match. It does not work downwards: a match on the parent alone does not bring in its
  // subcategories.
  std::unordered_map<uint32_t, uint16_t> hits;
  if (searching)
    for (const auto &[key, cat] : GLOBALS->category_table)
      if (jv_string_contains(cat->name.c_str(), search, false)) {
        hits[key]++;
        if (cat->parent) hits[cat->parent]++;
      }
  auto shown = [&](const Category &cat) {
    if (searching && hits.find(cat.key) == hits.end()) return false;
    // The hidden flag is tested apart from the search, so a hidden category stays out even when
    // its name matches.
    return with_hidden || !(cat.flags & CAT_HIDDEN);
  };

  // Parents go in first and their iterators are kept, so the second pass can hang each child on
  // its parent whatever the order of the table. The kept iterators stay valid while more rows are
  // inserted, as GtkTreeStore promises for rows that still exist.
  std::unordered_map<uint32_t, GtkTreeIter> roots;
  for (const auto &[key, cat] : GLOBALS->category_table) {
    if (cat->parent != 0) continue;
    // Type 0 takes everything, 1 expenses and 2 income. For type 2, a category without CAT_INCOME
    // counts as 1 and is left out, unless it is marked CAT_MIXED or is the "no category" entry
    // with key 0. Passing this test is not enough: the search and hidden tests still apply.
    const int ctype = (cat->flags & CAT_INCOME) ? 2 : 1;
    const bool type_ok = type == 0 || type == ctype || (cat->flags & CAT_MIXED) || key == 0;
    if (!type_ok || !shown(*cat)) continue;
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_CHK_TOGGLE, FALSE, LST_CHK_DATAS, cat.get(), -1);
    roots[key] = iter;
  }
  for (const auto &[key, cat] : GLOBALS->category_table) {
    if (cat->parent == 0) continue;
    auto root = roots.find(cat->parent);
    // A child whose parent was left out, by type or as hidden, is left out too, as it would have
    // no row to hang on. The type is not tested again here: a subcategory follows its parent.
    if (root == roots.end() || !shown(*cat)) continue;
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, &root->second, -1, LST_CHK_TOGGLE, FALSE, LST_CHK_DATAS, cat.get(),
                                      -1);
  }
}

}  // namespace

void ui_acc_listview_populate(GtkWidget *view, int mode, const char *search, bool hide_closed) {
  if (!view_model(view) || !GLOBALS) return;
  UiListRefill fill(view);
  for (Account *acc : account_list_sorted_get(2)) {
    // Only mode 1 leaves out the accounts marked ACC_NOREPORT; any other mode keeps them.
    if (mode == 1 && (acc->flags & ACC_NOREPORT)) continue;
    if (hide_closed && (acc->flags & ACC_CLOSED)) continue;
    if (!name_matches(acc->name, search)) continue;
    check_row_append(fill.list_store(), acc);
  }
}

void ui_pay_listview_populate(GtkWidget *view, const char *search, bool with_hidden) {
  if (!view_model(view) || !GLOBALS) return;
  UiListRefill fill(view, true, false);
  for (const auto &[key, pay] : GLOBALS->payee_table) {
    if (!with_hidden && (pay->flags & PAY_HIDDEN)) continue;
    if (!name_matches(pay->name, search)) continue;
    check_row_append(fill.list_store(), pay.get());
  }
}

// The second parameter is not used, and there is no search or hidden test: every tag in the table
// gets a row.
void ui_tag_listview_populate(GtkWidget *view, int) {
  if (!view_model(view) || !GLOBALS) return;
  UiListRefill fill(view);
  for (const auto &[key, tag] : GLOBALS->tag_table) check_row_append(fill.list_store(), tag.get());
}

// ---------------------------------------------------------------- checks and filters

int ui_acc_listview_toggle_to_filter(GtkWidget *view, Filter *flt) {
  // The record type and the setter must belong together. The row's pointer is cast unchecked, so a
  // wrong pair would compile and pass on keys of the wrong kind.
  return toggle_to_filter<Account>(view, flt, filter_acc_selection_set);
}
int ui_cat_listview_toggle_to_filter(GtkWidget *view, Filter *flt) {
  return toggle_to_filter<Category>(view, flt, filter_cat_selection_set);
}
int ui_pay_listview_toggle_to_filter(GtkWidget *view, Filter *flt) {
  return toggle_to_filter<Payee>(view, flt, filter_pay_selection_set);
}
int ui_tag_listview_toggle_to_filter(GtkWidget *view, Filter *flt) {
  return toggle_to_filter<Tag>(view, flt, filter_tag_selection_set);
}

void ui_acc_listview_quick_select(GtkWidget *view, const char *word) { quick_select(view, word); }
void ui_cat_listview_quick_select(GtkWidget *view, const char *word) { quick_select(view, word); }
void ui_pay_listview_quick_select(GtkWidget *view, const char *word) { quick_select(view, word); }
void ui_tag_listview_quick_select(GtkWidget *view, const char *word) { quick_select(view, word); }

// Despite its name this only ticks and never unticks, so calling it twice changes nothing more. It
// stops at the first account with the key; an unknown key leaves all ticks as they were.
void ui_acc_listview_toggle_key(GtkWidget *view, uint32_t key) {
  GtkTreeModel *model = view_model(view);
  GtkTreeIter iter;
  for (bool ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &iter)) {
    const Account *acc = row_record<Account>(model, &iter);
    if (acc && acc->key == key) {
      row_check_set(model, &iter, true);
      return;
    }
  }
}

// ---------------------------------------------------------------- rows

void ui_acc_listview_add(GtkWidget *view, Account *acc) {
  // An account without a name gets no row; the calls for tags, payees and categories keep the same
  // rule.
  if (acc && !acc->name.empty()) list_add(view, acc, true);
}

void ui_tag_listview_add(GtkWidget *view, Tag *tag) {
  if (tag && !tag->name.empty()) list_add(view, tag, true);
}

void ui_pay_listview_add(GtkWidget *view, Payee *pay) {
  // Unlike a new account or tag, a new payee is added without being selected, so the current
  // selection stays.
  if (pay && !pay->name.empty()) list_add(view, pay, false);
}

void ui_cat_listview_add(GtkWidget *view, Category *cat, GtkTreeIter *parent) {
  GtkTreeModel *model = view_model(view);
  // A null parent iterator adds a top-level row; otherwise it must point into this same view's
  // store, as the one from ui_cat_listview_get_selected_parent does.
  if (!model || !GTK_IS_TREE_STORE(model) || !cat || cat->name.empty()) return;
  GtkTreeIter iter;
  gtk_tree_store_insert_with_values(GTK_TREE_STORE(model), &iter, parent, -1, LST_CHK_TOGGLE, FALSE, LST_CHK_DATAS, cat,
                                    -1);
  // The path is taken after the insert because the sort decides the row's place. Expanding has to
  // come before selecting: GTK does not select a row that sits under a collapsed parent.
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  gtk_tree_view_expand_to_path(GTK_TREE_VIEW(view), path);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
}

uint32_t ui_acc_listview_get_selected_key(GtkWidget *view) { return selected_key<Account>(view); }
uint32_t ui_pay_listview_get_selected_key(GtkWidget *view) { return selected_key<Payee>(view); }
uint32_t ui_tag_listview_get_selected_key(GtkWidget *view) { return selected_key<Tag>(view); }

Category *ui_cat_listview_get_selected(GtkWidget *view) {
  Category *cat = selected_record<Category>(view);
  // The "no category" row counts as no selection, so callers never get the entry with key 0 to
  // edit or delete.
  return (cat && cat->key != 0) ? cat : nullptr;
}

Category *ui_cat_listview_get_selected_parent(GtkWidget *view, GtkTreeIter *parent) {
  GtkTreeIter iter;
  Category *cat = selected_record<Category>(view, &iter);
  if (!cat || cat->key == 0) return nullptr;
  GtkTreeModel *model = view_model(view);
  GtkTreeIter top = iter;
  // A subcategory is swapped for the parent it hangs on. With 12 under 5, selecting either row
  // gives category 5 and the iterator of its row, ready to take a new subcategory. When null is
  // returned, `parent` is left untouched.
  if (cat->parent != 0) {
    if (!gtk_tree_model_iter_parent(model, &top, &iter)) return nullptr;
    cat = row_record<Category>(model, &top);
  }
  if (parent) *parent = top;
  return cat;
}

void ui_acc_listview_remove_selected(GtkWidget *view) { remove_selected(view); }
void ui_pay_listview_remove_selected(GtkWidget *view) { remove_selected(view); }
void ui_tag_listview_remove_selected(GtkWidget *view) { remove_selected(view); }
void ui_cat_listview_remove_selected(GtkWidget *view) { remove_selected(view); }

void ui_acc_listview_select_account(GtkWidget *view, const Account *acc) {
  GtkTreeModel *model = view_model(view);
  GtkTreeIter iter;
  // The cast only drops const to fit the finder's untyped pointer. With no account, or no row for
  // it, the selection stays as it was.
  if (!acc || !ui_treemodel_find_iter_by_pointer(model, LST_CHK_DATAS, const_cast<Account *>(acc), &iter)) return;
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
}

// Needed after a record's name or position is edited: the store holds only the pointer, so it does
// not notice the change and would keep the old order. It takes the view's model, not the view.
void ui_acc_listview_resort(GtkTreeSortable *sortable) {
  if (sortable) ui_list_resort(sortable);
}
void ui_cat_listview_resort(GtkTreeSortable *sortable) {
  if (sortable) ui_list_resort(sortable);
}

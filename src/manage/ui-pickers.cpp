/*
 * Builds pickers for categories, payees, accounts and groups in which the entry's text is the
 * selection: no key is stored, and the getters look the text up in the record tables. The first
 * three are a box of entry and menu button, whose completion and popover list share one store, so
 * a row added there appears in both. Choosing a popover row just writes its text into the entry.
 * Groups use a combo box with its own entry, hence the separate grp_ helpers. Stores sort by their
 * default function, which must be set before sorting is switched on.
 */
#include "manage/ui-pickers.h"

#include <glib/gi18n.h>

#include <cstring>
#include <string>

#include "core/account.h"
#include "core/category.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "widgets/ui-widgets.h"

namespace {

// Key under which the box keeps its popover's tree view. It is a plain pointer without a
// reference, as the view belongs to the popover.
constexpr const char *DATA_TREEVIEW = "picker_treeview";
// Key for the sort type kept on the category store, where the compare function can reach it
// through the model.
constexpr const char *DATA_SORT_TYPE = "type";

// ---------------------------------------------------------------- the composite

GtkWidget *picker_entry(GtkWidget *picker) {
  // Accepts only a box whose first child is an entry. Null, a group combo or some other box gives
  // null, which the helpers built on this turn into no text or no action.
  if (!picker || !GTK_IS_BOX(picker)) return nullptr;
  // The autoptr frees the list cells and not the widgets, which stay owned by the box.
  g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(picker));
  if (!children || !GTK_IS_ENTRY(children->data)) return nullptr;
  return GTK_WIDGET(children->data);
}

const char *picker_text(GtkWidget *picker) {
  GtkWidget *entry = picker_entry(picker);
  // The string belongs to the entry and is valid until its text changes, so it must be used or
  // copied before the entry is written.
  return entry ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
}

void picker_set_text(GtkWidget *picker, const char *text) {
  if (GtkWidget *entry = picker_entry(picker)) gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
}

// The record the entry's text names, by the table's own lookup.
template <class T>
T *picker_lookup(const char *text, T *(*find)(const char *)) {
  return text ? find(text) : nullptr;
}

template <class T>
uint32_t key_or_zero(const T *rec) {
  // Key 0 doubles as "no record", so callers cannot tell an unknown name from a record whose key
  // is 0.
  return rec ? rec->key : 0;
}

GtkListStore *picker_store(GtkWidget *picker) {
  GtkTreeModel *model = ui_picker_get_model(picker);
  return model && GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

// The row's text, decomposed and case-folded as GTK treats the typed key.
std::string fold_for_match(const char *text) {
  // Null or invalid UTF-8 gives an empty string. An accented capital E becomes a plain e followed
  // by a combining accent, so typing "e" finds it.
  if (!text) return {};
  g_autofree gchar *norm = g_utf8_normalize(text, -1, G_NORMALIZE_ALL);
  if (!norm) return {};
  return take_string(g_utf8_casefold(norm, -1));
}

bool text_contains_key(const char *row_text, const char *key) {
  if (!row_text || !key) return false;
  // Only the row's side is folded here, so the key must arrive folded. The temporary string lives
  // to the end of the expression, long enough for the test. An empty key matches any row text that
  // is not null.
  return strstr(fold_for_match(row_text).c_str(), key) != nullptr;
}

void ui_picker_cb_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *, gpointer data) {
  GtkWidget *entry = GTK_WIDGET(data);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  if (!model || !gtk_tree_model_get_iter(model, &iter, path)) return;
  GtkEntryCompletion *completion = gtk_entry_get_completion(GTK_ENTRY(entry));
  // The completion knows which column holds the entry's text. For categories that is the full name
  // and not the label the popover displays, and the full name is what the lookup needs.
  const int column = completion ? gtk_entry_completion_get_text_column(completion) : 0;
  g_autofree gchar *text = nullptr;
  gtk_tree_model_get(model, &iter, column, &text, -1);
  gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
  // The popover is found from the view, so the handler needs no pointer to it.
  ui_picker_popdown(GTK_WIDGET(view));
}

void ui_picker_cb_button_toggled(GtkToggleButton *button, gpointer data) {
  GtkWidget *entry = GTK_WIDGET(data);
  // The width is taken at toggle time because the entry has no allocation while the picker is
  // being built. An entry 200 pixels wide asks for 220; -1 leaves the height to the content.
  if (GtkPopover *popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(button)))
    gtk_widget_set_size_request(GTK_WIDGET(popover), gtk_widget_get_allocated_width(entry) + 20, -1);
}

// The box of entry and button over a store with one text column for the
// completion; the popover's cell is set up by the caller.
GtkWidget *picker_new(GtkWidget *label, GtkListStore *store, int text_column, GtkCellRenderer **out_cell) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);

  // The entry must be packed before the button: picker_entry takes the first child and
  // ui_picker_get_button the second.
  GtkWidget *entry = gtk_entry_new();
  ui_box_pack_start_expand(box, entry);
  ui_label_set_mnemonic_widget(label, entry);

  GtkEntryCompletion *completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
  gtk_entry_completion_set_text_column(completion, text_column);
  gtk_entry_completion_set_match_func(completion, ui_picker_completion_match, nullptr, nullptr);
  gtk_entry_set_completion(GTK_ENTRY(entry), completion);
  g_object_unref(completion);

  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // Completion and view each hold a reference by now, so the one from creating the store is
  // dropped. The caller hands its store over and must not unref it.
  g_object_unref(store);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  *out_cell = cell;

  ui_box_pack_start(box, ui_picker_popover_button_new(entry, view));
  // The entry travels as the handler's data, since the view sits in a popover and has no direct
  // way back to it.
  g_signal_connect(view, "row-activated", G_CALLBACK(ui_picker_cb_row_activated), entry);
  g_object_set_data(G_OBJECT(box), DATA_TREEVIEW, view);
  return box;
}

// ---------------------------------------------------------------- category

Category *cat_of_row(GtkTreeModel *model, GtkTreeIter *iter) {
  // The column is a bare pointer, so this yields the record itself with nothing to free. It also
  // means a row must not outlive its category.
  Category *cat = nullptr;
  gtk_tree_model_get(model, iter, UI_CAT_COL_CATEGORY, &cat, -1);
  return cat;
}

// "(no category)" first; then by the type of the top-level category (income
// first for sort type 1), then by full name.
gint ui_cat_comboentry_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  Category *ca = cat_of_row(model, a);
  Category *cb = cat_of_row(model, b);
  // A null category ranks with key 0. Both sort ahead of the rest, and two of them compare equal.
  const bool ra = !ca || ca->key == 0;
  const bool rb = !cb || cb->key == 0;
  if (ra || rb) return (ra && rb) ? 0 : (ra ? -1 : 1);
  // Without a stored type this reads as 0, which puts expense categories first.
  const int type = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(model), DATA_SORT_TYPE));
  auto main_is_income = [](const Category *cat) {
    // A subcategory is judged by its parent's income flag and not its own, which keeps it in the
    // same block as the parent. If the parent is not found, its own flag decides.
    const Category *top = cat->parent ? category_get(cat->parent) : cat;
    return ((top ? top : cat)->flags & CAT_INCOME) != 0;
  };
  const bool ia = main_is_income(ca);
  const bool ib = main_is_income(cb);
  if (ia != ib) {
    // With type 1, an income row against an expense row gives -1 and comes first; with type 0 the
    // same pair gives 1.
    const bool a_first = type == 1 ? ia : !ia;
    return a_first ? -1 : 1;
  }
  return jv_string_utf8_compare(ca->fullname.c_str(), cb->fullname.c_str());
}

void ui_cat_comboentry_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                 gpointer) {
  Category *cat = cat_of_row(model, iter);
  // The label is set as markup, so it must be valid Pango markup with special characters escaped.
  // A null category sets an empty string, because one renderer draws all rows and would otherwise
  // keep the previous row's text.
  if (cat && cat->key == 0)
    g_object_set(cell, "text", _("(no category)"), nullptr);
  else
    g_object_set(cell, "markup", cat ? cat->label.c_str() : "", nullptr);
}

void cat_store_append(GtkListStore *store, Category *cat) {
  GtkTreeIter iter;
  // Both columns go in with the insertion, so a sorted store can compare the new row at once.
  // Position -1 means the end, but while sorting is on the row moves to its sorted place.
  gtk_list_store_insert_with_values(store, &iter, -1, UI_CAT_COL_CATEGORY, cat, UI_CAT_COL_FULLNAME,
                                    cat->fullname.c_str(), -1);
}

void store_sort_default(GtkListStore *store) {
  // GTK ignores this call when the store already has this sort column and order, so a new sort has
  // to pass through the unsorted state first.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
}

// ---------------------------------------------------------------- names

gint name_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  // The user data is the column number itself packed into a pointer, so payee and group stores can
  // share the function.
  const int column = GPOINTER_TO_INT(data);
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, column, &na, -1);
  gtk_tree_model_get(model, b, column, &nb, -1);
  return jv_string_utf8_compare(na, nb);
}

gint ui_acc_comboentry_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  gint pa = 0, pb = 0;
  gtk_tree_model_get(model, a, UI_ACC_COL_POS, &pa, -1);
  gtk_tree_model_get(model, b, UI_ACC_COL_POS, &pb, -1);
  // Accounts follow their stored position, not their name. Equal positions compare as 0.
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

void name_store_append(GtkListStore *store, const char *name) {
  GtkTreeIter iter;
  // Writes column 0, which is the single text column of the payee and group stores.
  gtk_list_store_insert_with_values(store, &iter, -1, 0, name, -1);
}

// A plain-name cell for the popover.
GtkWidget *name_picker_new(GtkWidget *label, GtkListStore *store, int text_column) {
  GtkCellRenderer *cell = nullptr;
  GtkWidget *box = picker_new(label, store, text_column, &cell);
  // picker_new adds exactly one column, so index 0 is the one holding the cell.
  GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(ui_picker_get_treeview(box)), 0);
  gtk_tree_view_column_add_attribute(column, cell, "text", text_column);
  return box;
}

// ---------------------------------------------------------------- group

void ui_grp_comboentry_cell_data(GtkCellLayout *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                 gpointer) {
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, iter, 0, &name, -1);
  // Used for the combo's list and for the completion's popup. The placeholder is only drawn: the
  // stored name stays empty, and that is what goes into the entry when the row is chosen.
  g_object_set(cell, "text", (name && *name) ? name : _("(no group)"), nullptr);
}

const char *grp_text(GtkWidget *picker) {
  // A combo is not a GtkBox, so picker_entry would reject it; here the entry is the combo's child.
  if (!picker || !GTK_IS_COMBO_BOX(picker)) return nullptr;
  GtkWidget *entry = gtk_bin_get_child(GTK_BIN(picker));
  return entry && GTK_IS_ENTRY(entry) ? gtk_entry_get_text(GTK_ENTRY(entry)) : nullptr;
}

void grp_set_text(GtkWidget *picker, const char *text) {
  if (!picker || !GTK_IS_COMBO_BOX(picker)) return;
  GtkWidget *entry = gtk_bin_get_child(GTK_BIN(picker));
  if (entry && GTK_IS_ENTRY(entry)) gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
}

GtkListStore *grp_store(GtkWidget *picker) {
  if (!picker || !GTK_IS_COMBO_BOX(picker)) return nullptr;
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(picker));
  return model && GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- shared

// Substring match on the completion's text column; the key comes from GTK
// already normalised and case-folded.
gboolean ui_picker_completion_match(GtkEntryCompletion *completion, const gchar *key, GtkTreeIter *iter, gpointer) {
  GtkTreeModel *model = gtk_entry_completion_get_model(completion);
  const int column = gtk_entry_completion_get_text_column(completion);
  // The category store is told apart by its text column alone: it is 1 there, after the pointer,
  // and 0 in the payee and account stores. Giving one of those a text column of the same number
  // would make the next read take the wrong type.
  if (column == UI_CAT_COL_FULLNAME) {
    Category *cat = nullptr;
    gtk_tree_model_get(model, iter, UI_CAT_COL_CATEGORY, &cat, -1);
    if (!cat) return FALSE;
  }
  g_autofree gchar *text = nullptr;
  gtk_tree_model_get(model, iter, column, &text, -1);
  return text_contains_key(text, key);
}

void ui_picker_popdown(GtkWidget *treeview) {
  // A view outside a popover has no such ancestor, and the call does nothing.
  if (GtkWidget *popover = gtk_widget_get_ancestor(treeview, GTK_TYPE_POPOVER))
    gtk_popover_popdown(GTK_POPOVER(popover));
}

GtkTreeModel *ui_picker_get_model(GtkWidget *picker) {
  GtkWidget *entry = picker_entry(picker);
  GtkEntryCompletion *completion = entry ? gtk_entry_get_completion(GTK_ENTRY(entry)) : nullptr;
  // The model is reached through the completion, and the caller gets it without a new reference.
  return completion ? gtk_entry_completion_get_model(completion) : nullptr;
}

GtkWidget *ui_picker_get_treeview(GtkWidget *picker) {
  return picker ? static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(picker), DATA_TREEVIEW)) : nullptr;
}

GtkWidget *ui_picker_get_button(GtkWidget *picker) {
  // Checks the first child before looking at the second, so a box of another make-up gives null.
  if (!picker_entry(picker)) return nullptr;
  g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(picker));
  GList *second = children ? children->next : nullptr;
  return second && GTK_IS_MENU_BUTTON(second->data) ? GTK_WIDGET(second->data) : nullptr;
}

GtkWidget *ui_picker_popover_button_new(GtkWidget *entry, GtkWidget *treeview) {
  GtkTreeView *view = GTK_TREE_VIEW(treeview);
  // Selection under the pointer and activation on one click make the tree behave like a menu.
  // Activation is what writes the entry's text.
  gtk_tree_view_set_hover_selection(view, TRUE);
  gtk_tree_view_set_headers_visible(view, FALSE);
  gtk_tree_view_set_activate_on_single_click(view, TRUE);
  // Keeps typed keys from opening the tree's own search box over the popover.
  gtk_tree_view_set_enable_search(view, FALSE);

  GtkWidget *button = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON));
  ui_widget_set_tooltip_name(button, _("Choose from the list"));
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(button), GTK_ARROW_LEFT);

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  // With no horizontal scrolling the view has to fit the width, which the toggle handler derives
  // from the entry.
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, treeview);
  ui_box_pack_start_expand(vbox, scrolled);
  GtkWidget *popover = make_popover(button, vbox, GTK_POS_LEFT);
  gtk_widget_set_vexpand(popover, TRUE);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), popover);

  g_signal_connect(button, "toggled", G_CALLBACK(ui_picker_cb_button_toggled), entry);
  return button;
}

// ---------------------------------------------------------------- category

GtkWidget *ui_cat_comboentry_new(GtkWidget *label) {
  // The column types must stay in the order of the UI_CAT_COL constants: record pointer first,
  // full name second.
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_POINTER, G_TYPE_STRING);
  // With no globals the picker is still built, just with an empty list. Hidden categories get no
  // row.
  if (GLOBALS)
    for (const auto &[key, cat] : GLOBALS->category_table)
      if (!(cat->flags & CAT_HIDDEN)) cat_store_append(store, cat.get());
  // Set after the rows are in, so the store is sorted once and not on each insertion.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), ui_cat_comboentry_compare_func, nullptr, nullptr);
  store_sort_default(store);

  GtkCellRenderer *cell = nullptr;
  GtkWidget *box = picker_new(label, store, UI_CAT_COL_FULLNAME, &cell);
  GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(ui_picker_get_treeview(box)), 0);
  // A data function is used and not a plain attribute, because the cell switches between plain
  // text and markup by row.
  gtk_tree_view_column_set_cell_data_func(column, cell, ui_cat_comboentry_cell_data, nullptr, nullptr);
  return box;
}

GtkWidget *ui_cat_comboentry_get_entry(GtkWidget *picker) { return picker_entry(picker); }

Category *ui_cat_comboentry_get(GtkWidget *picker) {
  return picker_lookup(picker_text(picker), category_get_by_fullname);
}

uint32_t ui_cat_comboentry_get_key(GtkWidget *picker) { return key_or_zero(ui_cat_comboentry_get(picker)); }

uint32_t ui_cat_comboentry_get_key_add_new(GtkWidget *picker) {
  const char *text = picker_text(picker);
  if (!text) return 0;
  // An existing category returns here, so a row is added only when the lookup fails and the
  // category comes from the next call.
  if (Category *cat = category_get_by_fullname(text)) return cat->key;
  Category *cat = category_get_or_create(text);
  if (!cat) return 0;
  ui_cat_comboentry_add(picker, cat);
  return cat->key;
}

void ui_cat_comboentry_set_active(GtkWidget *picker, uint32_t key) {
  // Reads the table and not the store, so a hidden category can be shown in the entry though the
  // list lacks it. An unknown key empties the entry.
  const Category *cat = GLOBALS ? category_get(key) : nullptr;
  picker_set_text(picker, cat ? cat->fullname.c_str() : "");
}

void ui_cat_comboentry_add(GtkWidget *picker, Category *cat) {
  GtkListStore *store = picker_store(picker);
  // A category without a name gets no row. Duplicates are not checked, so adding the same one
  // twice shows it twice.
  if (!store || !cat || cat->name.empty()) return;
  cat_store_append(store, cat);
}

void ui_cat_comboentry_clear(GtkWidget *picker) {
  // Empties the list but not the entry, so the getters still resolve the text that is there.
  if (GtkListStore *store = picker_store(picker)) gtk_list_store_clear(store);
}

void ui_cat_comboentry_set_sort_type(GtkWidget *picker, int type) {
  GtkListStore *store = picker_store(picker);
  if (!store) return;
  // Must be stored before the sort is switched back on, since the compare function reads it during
  // that sort.
  g_object_set_data(G_OBJECT(store), DATA_SORT_TYPE, GINT_TO_POINTER(type));
  // The sort column itself does not change, so GTK would skip the request. Going through unsorted
  // forces a full sort under the new type.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  store_sort_default(store);
}

// ---------------------------------------------------------------- payee

GtkWidget *ui_pay_comboentry_new(GtkWidget *label) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  if (GLOBALS)
    for (const auto &[key, pay] : GLOBALS->payee_table)
      if (!(pay->flags & PAY_HIDDEN)) name_store_append(store, pay->name.c_str());
  // The column number is passed as data for name_compare_func, which has no other way to know what
  // to compare.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), name_compare_func, GINT_TO_POINTER(UI_PAY_COL_NAME),
                                          nullptr);
  store_sort_default(store);
  return name_picker_new(label, store, UI_PAY_COL_NAME);
}

GtkWidget *ui_pay_comboentry_get_entry(GtkWidget *picker) { return picker_entry(picker); }

Payee *ui_pay_comboentry_get(GtkWidget *picker) { return picker_lookup(picker_text(picker), payee_get_by_name); }

uint32_t ui_pay_comboentry_get_key(GtkWidget *picker) { return key_or_zero(ui_pay_comboentry_get(picker)); }

uint32_t ui_pay_comboentry_get_key_add_new(GtkWidget *picker) {
  const char *text = picker_text(picker);
  if (!text) return 0;
  if (Payee *pay = payee_get_by_name(text)) return pay->key;
  auto pay = payee_new();
  // A new name is trimmed before it is stored: " Bob " becomes "Bob". The entry keeps the text as
  // typed.
  pay->name = jv_string_trimmed(text);
  Payee *stored = payee_append(pay);
  // A payee the table does not take yields 0, and the list gets no row for it.
  if (!stored) return 0;
  if (GtkListStore *store = picker_store(picker)) name_store_append(store, stored->name.c_str());
  return stored->key;
}

void ui_pay_comboentry_set_active(GtkWidget *picker, uint32_t key) {
  // As with categories, the table decides and not the list, so a hidden payee's name can be shown.
  const Payee *pay = GLOBALS ? payee_get(key) : nullptr;
  picker_set_text(picker, pay ? pay->name.c_str() : "");
}

// ---------------------------------------------------------------- account

GtkWidget *ui_acc_comboentry_new(GtkWidget *label) {
  // Starts empty, unlike the category and payee pickers; a populate call has to supply the
  // accounts.
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), ui_acc_comboentry_compare_func, nullptr, nullptr);
  store_sort_default(store);
  return name_picker_new(label, store, UI_ACC_COL_NAME);
}

GtkWidget *ui_acc_comboentry_get_entry(GtkWidget *picker) { return picker_entry(picker); }

void ui_acc_comboentry_populate(GtkWidget *picker, const KeyedTable<Account> &table, int mode) {
  // Excluding key 0 stands for excluding nobody, apart from an account stored under key 0 itself.
  ui_acc_comboentry_populate_except(picker, table, 0, mode);
}

void ui_acc_comboentry_populate_except(GtkWidget *picker, const KeyedTable<Account> &table, uint32_t except, int mode) {
  GtkListStore *store = picker_store(picker);
  if (!store) return;
  // Sorting is off during the refill, so the rows are sorted once at the end and not at each
  // insertion.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  gtk_list_store_clear(store);
  // The old text could name an account the new list leaves out, and the getters would still
  // resolve it, so the selection is reset with the list.
  picker_set_text(picker, "");
  for (const auto &[key, acc] : table) {
    // Closed accounts are left out in every mode. Mode 1 also drops those flagged for no report;
    // other values add no filter.
    if (acc->flags & ACC_CLOSED) continue;
    if (mode == 1 && (acc->flags & ACC_NOREPORT)) continue;
    if (key == except) continue;
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, -1, UI_ACC_COL_NAME, acc->name.c_str(), UI_ACC_COL_POS,
                                      static_cast<gint>(acc->pos), -1);
  }
  store_sort_default(store);
}

Account *ui_acc_comboentry_get(GtkWidget *picker) { return picker_lookup(picker_text(picker), account_get_by_name); }

uint32_t ui_acc_comboentry_get_key(GtkWidget *picker) { return key_or_zero(ui_acc_comboentry_get(picker)); }

void ui_acc_comboentry_set_active(GtkWidget *picker, uint32_t key) {
  // An account that the populate filters left out can still be set here, because the key is
  // resolved in the account table.
  const Account *acc = GLOBALS ? account_get(key) : nullptr;
  picker_set_text(picker, acc ? acc->name.c_str() : "");
}

void ui_acc_comboentry_set_single(GtkWidget *picker) {
  GtkTreeModel *model = ui_picker_get_model(picker);
  GtkTreeIter iter;
  // With exactly one account in the list its name is filled in. With none, or with two or more,
  // the entry keeps what it has.
  if (!model || gtk_tree_model_iter_n_children(model, nullptr) != 1 || !gtk_tree_model_get_iter_first(model, &iter))
    return;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, &iter, UI_ACC_COL_NAME, &name, -1);
  picker_set_text(picker, name);
}

// ---------------------------------------------------------------- group

GtkWidget *ui_grp_comboentry_new(GtkWidget *label) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), name_compare_func, GINT_TO_POINTER(0), nullptr);
  store_sort_default(store);

  GtkWidget *combo = gtk_combo_box_new_with_model_and_entry(GTK_TREE_MODEL(store));
  // The combo holds its own reference, and the pointer stays usable for the completion below
  // because the combo keeps the store alive.
  g_object_unref(store);
  gtk_combo_box_set_entry_text_column(GTK_COMBO_BOX(combo), 0);
  // Removes the renderer GTK supplies for a combo with an entry; otherwise each name would be
  // drawn twice beside the cell packed next.
  gtk_cell_layout_clear(GTK_CELL_LAYOUT(combo));
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
  gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(combo), cell, ui_grp_comboentry_cell_data, nullptr, nullptr);

  GtkEntryCompletion *completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
  // Set as a property because gtk_entry_completion_set_text_column would also add a renderer,
  // doubling the text. No match function is set, so groups complete by prefix and not by substring
  // as the other pickers do.
  g_object_set(completion, "text-column", 0, nullptr);
  GtkCellRenderer *ccell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(completion), ccell, TRUE);
  gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(completion), ccell, ui_grp_comboentry_cell_data, nullptr, nullptr);
  gtk_entry_set_completion(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))), completion);
  g_object_unref(completion);

  gtk_widget_set_size_request(combo, 161, -1);
  ui_label_set_mnemonic_widget(label, combo);
  return combo;
}

void ui_grp_comboentry_populate(GtkWidget *picker, const KeyedTable<Group> &table) {
  // The exclusion is 64 bits wide so that -1 can mean none: no 32-bit key equals it after
  // widening, and key 0 can still be listed or excluded.
  ui_grp_comboentry_populate_except(picker, table, -1);
}

void ui_grp_comboentry_populate_except(GtkWidget *picker, const KeyedTable<Group> &table, int64_t except) {
  GtkListStore *store = grp_store(picker);
  if (!store) return;
  // Switched off for the refill and back on below, for a single sort. The entry's text is left as
  // it is, unlike in the account refill.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  gtk_list_store_clear(store);
  for (const auto &[key, grp] : table)
    if (static_cast<int64_t>(key) != except) name_store_append(store, grp->name.c_str());
  store_sort_default(store);
}

Group *ui_grp_comboentry_get(GtkWidget *picker) { return picker_lookup(grp_text(picker), group_get_by_name); }

uint32_t ui_grp_comboentry_get_key(GtkWidget *picker) { return key_or_zero(ui_grp_comboentry_get(picker)); }

uint32_t ui_grp_comboentry_get_key_add_new(GtkWidget *picker) {
  const char *text = grp_text(picker);
  if (!text) return 0;
  if (Group *grp = group_get_by_name(text)) return grp->key;
  std::string name = jv_string_trimmed(text);
  // Blank text such as three spaces trims to nothing and gives 0, so no nameless group is created.
  if (name.empty()) return 0;
  auto grp = group_new();
  grp->name = name;
  Group *stored = group_append(grp);
  if (!stored) return 0;
  // Adds the row from the stored record, so the list shows the trimmed name.
  ui_grp_comboentry_add(picker, stored);
  return stored->key;
}

bool ui_grp_comboentry_set_active(GtkWidget *picker, uint32_t key) {
  // Key 0 counts as no group without a lookup. Then, and for an unknown key, the entry is emptied
  // and the result is false.
  const Group *grp = (GLOBALS && key != 0) ? group_get(key) : nullptr;
  grp_set_text(picker, grp ? grp->name.c_str() : "");
  return grp != nullptr;
}

void ui_grp_comboentry_add(GtkWidget *picker, const Group *grp) {
  GtkListStore *store = grp_store(picker);
  // Groups without a name are skipped here, though a populate call does list them and the cell
  // then draws the placeholder.
  if (store && grp && !grp->name.empty()) name_store_append(store, grp->name.c_str());
}

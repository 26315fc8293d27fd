/*
 * Fills the manage frame with the category tree of one type and carries out what the user does to
 * it. ui_cat_manage_dialog_new() sets the texts, has the frame built and then adds the category
 * widgets; setup() connects the handlers of those widgets, and populate() loads the tree from the
 * type switcher, the search text and the hidden toggle. The other methods start from the row
 * selected in the view, change the category through the core functions and then bring the view in
 * line. The record is the shared state: handlers find it again from a widget, and edit() and
 * toggle_hidden() add to its change count.
 */
#include "manage/ui-cat-manage.h"

#include <glib/gi18n.h>

#include <cstring>
#include <vector>

#include "core/category.h"
#include "core/gown.h"
#include "core/payee.h"
#include "manage/list-check.h"
#include "manage/manage-services.h"
#include "manage/ui-manage-kinds.h"
#include "manage/ui-pickers.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// The order matters: populate() and quick_add() take index 1 as income. N_() merely marks the
// strings for translation, and the null ends the list.
const char *const kTypeLabels[] = {N_("Expense"), N_("Income"), nullptr};

// The pickers read ':' as the step from a category to its subcategory.
const char *colon_refused() { return _("A category name cannot contain ':', which separates a category from its subcategory."); }

// A null check button counts as off, so a box that was not created needs no test by the caller.
bool check_active(GtkWidget *check) { return check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

GtkTreeModel *view_model(CatManageDialog *rec) { return gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view)); }

// The categories of the selected row's child rows.
std::vector<Category *> selected_children(CatManageDialog *rec) {
  // Walks the rows of the model and not the category table, so a subcategory without a row in the
  // view is left out. The result is empty when nothing is selected or the selected row has no
  // child rows.
  std::vector<Category *> out;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter, child;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)), &model, &iter))
    return out;
  for (gboolean ok = gtk_tree_model_iter_children(model, &child, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &child)) {
    gpointer cat = nullptr;
    gtk_tree_model_get(model, &child, LST_CHK_DATAS, &cat, -1);
    if (cat) out.push_back(static_cast<Category *>(cat));
  }
  return out;
}

// The record is looked up from the widget that sent the signal, which is why the handlers here are
// connected with null data.
void cb_refill(GtkWidget *widget, gpointer) {
  if (CatManageDialog *rec = ui_cat_manage_dialog_get_record(widget)) ui_manage_frame_refilter(rec);
}

void cb_expand(GtkWidget *widget, gpointer) {
  if (CatManageDialog *rec = ui_cat_manage_dialog_get_record(widget)) gtk_tree_view_expand_all(GTK_TREE_VIEW(rec->view));
}

void cb_collapse(GtkWidget *widget, gpointer) {
  if (CatManageDialog *rec = ui_cat_manage_dialog_get_record(widget))
    gtk_tree_view_collapse_all(GTK_TREE_VIEW(rec->view));
}

void layout_build(CatManageDialog *rec) {
  rec->view = ui_cat_listview_new(false, true);
  ManageLayout layout;
  // The order has to match CAT_QUICK_CATEGORY and CAT_QUICK_SUBCATEGORY: those values index
  // qa_entries and qa_buttons, and quick_add() receives one as its index.
  layout.quick_add = {_("new category"), _("new subcategory")};
  ui_manage_frame_layout(rec, layout);

  // the type switcher after the two toggles
  rec->switcher = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(rec->switcher), kTypeLabels, TRUE);
  gtk_widget_set_valign(rec->switcher, GTK_ALIGN_CENTER);
  ui_box_pack_start(rec->option_box, rec->switcher);

  // Expand all / Collapse all at the end of the toolbar
  rec->bt_expand = make_image_button("list-expand-all-symbolic", _("Expand all"));
  rec->bt_collapse = make_image_button("list-collapse-all-symbolic", _("Collapse all"));
  GtkWidget *group = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(group, rec->bt_expand);
  ui_box_pack_start(group, rec->bt_collapse);
  ui_box_pack_end(rec->toolbar, group);

  // the subcategory line: parent label, ':' and the entry before its button
  GtkWidget *sub_entry = rec->qa_entries.at(CAT_QUICK_SUBCATEGORY);
  // The frame created this box along with the entry, so the parent label and the colon have to be
  // added afterwards.
  GtkWidget *line = gtk_widget_get_parent(sub_entry);
  gtk_widget_set_margin_top(line, 3);
  rec->lb_parent = gtk_label_new(_("(none)"));
  GtkWidget *colon = gtk_label_new(":");
  // Packing puts a widget after those already packed at the start, so both labels are moved back:
  // the parent label to position 0 and the colon to 1. The line then reads, for example, "Food :
  // [entry]".
  gtk_box_pack_start(GTK_BOX(line), rec->lb_parent, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(line), rec->lb_parent, 0);
  gtk_box_pack_start(GTK_BOX(line), colon, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(line), colon, 1);

  for (GtkWidget *entry : rec->qa_entries)
    g_signal_connect(entry, "insert-text", G_CALLBACK(ui_cat_manage_dialog_filter_colon), nullptr);
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(rec->dialog)));
}

}  // namespace

// ---------------------------------------------------------------- building and running

void ui_cat_manage_dialog_new(CatManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The placeholders must stay as they are in translations: the merge texts take the category
  // name, and rename_refused takes the old full name first and the new one second, the order in
  // which edit() passes them.
  rec->texts.duplicate = _("Duplicate category name. Try another name.");
  rec->texts.merge_primary = _("Merge category '%s'");
  rec->texts.merge_secondary = _("Transactions assigned to this category,\nwill be moved to the category selected below.");
  rec->texts.merge_delete = _("_Delete the category '%s' (and any budget)");
  rec->texts.delete_used = _("This category is used.\nAny transaction using that category will be set to (no category)");
  rec->texts.unused_primary = _("Delete unused categories");
  rec->texts.unused_secondary = _("Are you sure you want to permanently\ndelete unused categories?");
  rec->texts.rename_refused = _("Cannot rename this Category,\nfrom '%s' to '%s',\nthis name already exists.");
  ui_manage_frame_new(rec, _("Manage Categories"), 2, 3);
  // Runs after the frame is built, because it needs the frame's dialog and adds to the boxes that
  // the frame's layout provides.
  layout_build(rec);
}

CatManageDialog *ui_cat_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<CatManageDialog>(widget);
}

void ui_cat_manage_dialog() {
  ui_manage_frame_run_new<CatManageDialog>(ui_cat_manage_dialog_new);
}

// The handlers are connected here and not in layout_build(), so a "changed" of the switcher during
// building does not refill the list.
void CatManageDialog::setup() {
  ManageFrame::setup();
  g_signal_connect(switcher, "changed", G_CALLBACK(cb_refill), nullptr);
  g_signal_connect(bt_expand, "clicked", G_CALLBACK(cb_expand), nullptr);
  g_signal_connect(bt_collapse, "clicked", G_CALLBACK(cb_collapse), nullptr);
}

// ---------------------------------------------------------------- list and sensitivity

void CatManageDialog::populate() {
  // Translates the switcher index into the type number of the list: 1 becomes 2 for income, and
  // anything else becomes 1 for expense.
  const int type = jvtk_switcher_get_active(JVTK_SWITCHER(switcher)) == 1 ? 2 : 1;
  const std::string search = ui_manage_frame_search_text(this);
  ui_cat_listview_populate(view, type, search.c_str(), ui_manage_frame_with_hidden(this));
}

// 0 stands for no selection; quick_add_allowed() and remove_selected() rely on that and refuse to
// act on it.
uint32_t CatManageDialog::selected_key() {
  Category *cat = ui_cat_listview_get_selected(view);
  return cat ? cat->key : 0;
}

std::string CatManageDialog::selected_name() {
  Category *cat = ui_cat_listview_get_selected(view);
  return cat ? cat->name : std::string();
}

void CatManageDialog::update_extra(bool selected) {
  // Keeps the subcategory line in step with the selection. A missing parent and the category with
  // key 0 both show as "(none)", matching quick_add(), which refuses both as a parent.
  Category *parent = ui_cat_listview_get_selected_parent(view, nullptr);
  gtk_label_set_text(GTK_LABEL(lb_parent), parent && parent->key != 0 ? parent->name.c_str() : _("(none)"));
  gtk_widget_set_sensitive(lb_parent, selected);
  GtkWidget *sub_entry = qa_entries.at(CAT_QUICK_SUBCATEGORY);
  gtk_widget_set_sensitive(sub_entry, selected);
  const char *sub_text = gtk_entry_get_text(GTK_ENTRY(sub_entry));
  // Adding needs a selected row as well as some text, while the entry itself needs just the row.
  gtk_widget_set_sensitive(qa_buttons.at(CAT_QUICK_SUBCATEGORY), selected && sub_text && *sub_text);
  // Follows the same rule as delete_allowed(): a row with child rows cannot be deleted.
  gtk_widget_set_sensitive(bt_delete, selected && !ui_manage_selected_has_children(view));
}

void ui_cat_manage_dialog_filter_colon(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer) {
  // GTK passes a negative length for text that ends in a null byte. Otherwise the text may lack
  // that end, so the search below is bounded by the size.
  const size_t size = length < 0 ? strlen(text) : static_cast<size_t>(length);
  // Returning without stopping the signal lets the entry insert the text as usual.
  if (!memchr(text, ':', size)) return;
  ui_manage_insert_without(editable, text, length, position, ':', G_CALLBACK(ui_cat_manage_dialog_filter_colon));
  // After the insertion: its "changed" puts the hint back.
  if (CatManageDialog *rec = ui_cat_manage_dialog_get_record(GTK_WIDGET(editable)))
    ui_manage_frame_quick_add_refused(rec, GTK_WIDGET(editable), colon_refused());
}

// ---------------------------------------------------------------- quick add

// A subcategory goes under the selected category.
bool CatManageDialog::quick_add_allowed(int index) { return index != CAT_QUICK_SUBCATEGORY || selected_key() != 0; }

// Creates the category, appends it to the core and then adds its row. False means that nothing was
// added to the view: the parent was missing or the core refused the category.
bool CatManageDialog::quick_add(int index, const std::string &name) {
  auto cat = category_new();
  cat->name = name;
  GtkTreeIter parent_iter;
  GtkTreeIter *under = nullptr;
  if (index == CAT_QUICK_SUBCATEGORY) {
    // Also fills parent_iter, the row under which the new one is placed at the end.
    Category *parent = ui_cat_listview_get_selected_parent(view, &parent_iter);
    if (!parent || parent->key == 0) return false;
    cat->parent = parent->key;
    // A subcategory takes its type from its parent and not from the switcher. Just the income bit
    // is copied, so a hidden income parent gives a child with CAT_SUB and CAT_INCOME but without
    // CAT_HIDDEN.
    cat->flags = static_cast<uint16_t>(CAT_SUB | (parent->flags & CAT_INCOME));
    under = &parent_iter;
  } else if (jvtk_switcher_get_active(JVTK_SWITCHER(switcher)) == 1) {
    cat->flags = CAT_INCOME;
  }
  Category *added = category_append(cat);
  if (!added) return false;
  // Uses the category returned by the core; under is still null for a top category, which gives it
  // a row at the top level.
  ui_cat_listview_add(view, added, under);
  return true;
}

// ---------------------------------------------------------------- edit

void CatManageDialog::edit() {
  // Name and type are applied separately once the dialog is accepted: a refused name shows a
  // message, and the type below is still set.
  Category *cat = ui_cat_listview_get_selected(view);
  if (!cat) return;
  const bool has_children = ui_manage_selected_has_children(view);
  ManageEditDialog ed = ui_manage_edit_dialog_new(this, _("Edit Category"), cat->name.c_str());
  GtkWidget *heading = make_label_heading(_("Change Type"));
  gtk_widget_set_margin_top(heading, 18);
  gtk_grid_attach(GTK_GRID(ed.grid), heading, 0, 1, 3, 1);
  GtkWidget *ck_income = gtk_check_button_new_with_mnemonic(_("_Income"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ck_income), (cat->flags & CAT_INCOME) != 0);
  gtk_grid_attach(GTK_GRID(ed.grid), ck_income, 1, 2, 1, 1);
  GtkWidget *ck_children = gtk_check_button_new_with_mnemonic(_("Propagate to _children"));
  gtk_grid_attach(GTK_GRID(ed.grid), ck_children, 1, 3, 1, 1);
  gtk_widget_show_all(ed.grid);
  // Propagation makes sense for a top category that has child rows. The flag is kept because it is
  // tested again when the result is read.
  const bool propagate_offered = cat->parent == 0 && has_children;
  // Has to come after gtk_widget_show_all(), which would show the box again.
  gtk_widget_set_visible(ck_children, propagate_offered);

  if (ui_dialog_run(GTK_DIALOG(ed.dialog)) == GTK_RESPONSE_ACCEPT) {
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(ed.name));
    // The colon filter is connected to the quick-add entries and not to this one, so the name is
    // checked here. An empty or unchanged name is passed over without a message.
    if (typed.find(':') != std::string::npos) {
      ui_dialog_message(GTK_WINDOW(ed.dialog), GTK_MESSAGE_ERROR, _("Error"), "%s", colon_refused());
    } else if (!typed.empty() && typed != cat->name) {
      // Taken before the rename, since the refusal message needs the old name.
      const std::string from = category_get_fullname(cat);
      if (category_rename(cat, typed.c_str())) {
        ui_manage_frame_renamed(this);
        changes++;
      } else {
        Category *parent = cat->parent ? category_get(cat->parent) : nullptr;
        // Builds the full name that was refused: "Snacks" typed for a child of "Food" is reported
        // as "Food:Snacks", a top category as "Snacks" alone.
        const std::string to = parent ? parent->name + ":" + typed : typed;
        ui_manage_rename_refused(this, GTK_WINDOW(ed.dialog), from.c_str(), to.c_str());
      }
    }
    // Adds the number that category_type_set() returns, so a propagated type can count for more
    // than one change.
    changes += category_type_set(cat, check_active(ck_income), propagate_offered && check_active(ck_children));
    // A new name can change the position of the row, so the tree is sorted again.
    ui_cat_listview_resort(GTK_TREE_SORTABLE(view_model(this)));
  }
  ui_widget_destroy(ed.dialog);
}

// ---------------------------------------------------------------- merge

GtkWidget *CatManageDialog::merge_chooser_new() {
  // Drops the pointer of an earlier merge dialog; merge_options() sets it again for the new one.
  ck_subcat = nullptr;
  return ui_cat_comboentry_new(nullptr);
}

void CatManageDialog::merge_options(GtkWidget *box) {
  Category *cat = ui_cat_listview_get_selected(view);
  ck_subcat = gtk_check_button_new_with_mnemonic(_("Include _subcategories"));
  ui_box_pack_start(box, ck_subcat);
  gtk_widget_show(ck_subcat);
  // Keeps a later gtk_widget_show_all() on the dialog from revealing the box for a subcategory,
  // for which the next line hides it.
  gtk_widget_set_no_show_all(ck_subcat, TRUE);
  gtk_widget_set_visible(ck_subcat, cat && cat->parent == 0);
}

bool CatManageDialog::merge_has_target(GtkWidget *chooser) {
  // Any text will do here; whether it leads to a usable category is decided in merge().
  const char *text = gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(chooser)));
  return text && *text;
}

bool CatManageDialog::merge(uint32_t source, GtkWidget *chooser, bool delete_source) {
  // Read while the merge dialog still exists; the pointer is then cleared because the box goes
  // away with that dialog. A hidden box counts as not ticked.
  const bool with_sub = ck_subcat && gtk_widget_get_visible(ck_subcat) && check_active(ck_subcat);
  ck_subcat = nullptr;
  Category *src = category_get(source);
  const uint32_t target_key = ui_cat_comboentry_get_key_add_new(chooser);
  Category *target = category_get(target_key);
  // Refuses a merge without a target, into "no category" (key 0) or into the source itself, before
  // anything is moved.
  if (!src || !target || target_key == 0 || target_key == source) return false;

  category_move(source, target_key, with_sub);
  // Carries the usage counts over without a new computation: a source used 3 times and a target
  // used 5 times end as 0 and 8.
  target->nb_use_txn += src->nb_use_txn;
  target->nb_use_all += src->nb_use_all;
  src->nb_use_txn = 0;
  src->nb_use_all = 0;
  if (Category *parent = category_get(src->parent); parent && (parent->flags & CAT_INCOME))
    category_type_set(target, true, false);

  // Removing the source removes its subcategories: never the target itself.
  if (delete_source && target->parent != source) {
    // Subcategories that were not merged disappear with the source, so what refers to them is
    // first moved to key 0. The keys are collected beforehand so that the table is not being
    // iterated while category_move() runs.
    if (!with_sub) {
      std::vector<uint32_t> subs;
      for (const auto &[key, cat] : GLOBALS->category_table)
        if (cat->parent == source) subs.push_back(key);
      for (uint32_t key : subs) category_move(key, 0, false);
    }
    category_remove(source);
  }
  // Also true when the source was kept despite the request to delete it: after merging "Food" into
  // its own child "Food:Snacks", "Food" remains.
  return true;
}

// ---------------------------------------------------------------- delete, hide, usage

void CatManageDialog::usage_compute() { category_usage_compute(); }

int CatManageDialog::usage_of_selected() {
  Category *cat = ui_cat_listview_get_selected(view);
  return cat ? static_cast<int>(cat->nb_use_all) : 0;
}

// A category with subcategories is not deleted.
bool CatManageDialog::delete_allowed() { return !ui_manage_selected_has_children(view); }

void CatManageDialog::remove_selected() {
  // The key is read first, because the selection is gone once the row is removed. The row goes
  // before the category since it holds a pointer to it, and references move to key 0,
  // subcategories included, before the category is removed.
  const uint32_t key = selected_key();
  if (key == 0) return;
  ui_cat_listview_remove_selected(view);
  category_move(key, 0, true);
  category_remove(key);
}

void CatManageDialog::toggle_hidden() {
  Category *cat = ui_cat_listview_get_selected(view);
  if (!cat) return;
  // The frame counts the selected category; each child row counts here.
  for (Category *sub : selected_children(this)) {
    sub->flags ^= CAT_HIDDEN;
    changes++;
  }
  cat->flags ^= CAT_HIDDEN;
  // The flag changes in the category and not in the model, so the view has to be told to redraw.
  gtk_widget_queue_draw(view);
}

void CatManageDialog::usage_columns_show(bool show) { ui_manage_usage_columns_show(view, show); }

// ---------------------------------------------------------------- menu

int CatManageDialog::delete_unused() { return category_delete_unused(); }

bool CatManageDialog::import_file(const char *path) {
  // The core does not count: one change per line applied.
  std::string error;
  int applied = 0;
  const int result = category_file_import(path, &error, nullptr, &applied);
  // Counted whatever the result, so lines applied before an error are included. They go straight
  // to the wallet's count, not to the dialog's own.
  if (GLOBALS) GLOBALS->changes_count += applied;
  // A file that cannot be read is named, as the payee and tag imports do.
  if (result == CAT_IMPORT_UNREADABLE) ui_manage_file_error(dialog, error);
  // False is returned for a format error alone, which is left to the caller; an unreadable file
  // was reported above and therefore gives true.
  return result != CAT_IMPORT_FORMAT;
}

void CatManageDialog::export_file(const char *path) {
  std::string error;
  if (!category_file_export(path, &error))
    ui_manage_file_error(dialog, error);
}

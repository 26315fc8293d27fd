/*
 * Runs the account manager: a list of accounts on the left and a notebook form on the right for
 * the selected one. Selection changes lead to ui_acc_manage_dialog_update, which writes the form
 * back to the account whose key is in form_key before it loads another; closing the dialog writes
 * it back a last time. Add, rename, delete, move and the closed and budget checks act on the
 * wallet at once. The loading flag keeps the filling of the form from being taken for input, and
 * changes counts the edits. setup fills and connects widgets that ui_acc_manage_dialog_new must
 * have built before.
 */
#include "manage/ui-acc-manage.h"

#include <glib/gi18n.h>

#include <optional>
#include <string>
#include <tuple>

#include "core/account.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "manage/list-check.h"
#include "manage/manage-services.h"
#include "manage/ui-currency.h"
#include "manage/ui-pickers.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

GtkWindow *rec_window(AccManageDialog *rec) { return GTK_WINDOW(rec->dialog); }

bool check_active(GtkWidget *check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

void check_set(GtkWidget *check, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), on); }

// The stored fields the form writes, compared before and after a write-back.
auto account_snapshot(const Account &a) {
  // make_tuple copies the values, strings included, so a snapshot stays as it was while the
  // account is written, and two snapshots compare field by field.
  return std::make_tuple(a.flags, a.type, a.pos, a.curr, a.name, a.number, a.bankname, a.grp, a.initial,
                         a.minimum, a.maximum, a.cheque1, a.cheque2, a.website, a.notes, a.tpl, a.ccday);
}

std::string notes_text(GtkWidget *view) {
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  return take_string(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
}

// Text being typed into a spin button is not yet its value. The update parses it first, so an
// amount typed just before the selection changes or the dialog closes is kept.
double spin_value(GtkWidget *spin) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  return gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
}

// The rows before and after the selected one in display order.
struct Neighbours {
  bool selected = false;
  GtkTreeIter iter{}, prev{}, next{};
  // prev and next may be used only when their flag is true: GTK invalidates an iterator that it
  // cannot move.
  bool has_prev = false, has_next = false;
};

Neighbours selected_neighbours(GtkWidget *view) {
  Neighbours n;
  GtkTreeModel *model = nullptr;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &n.iter)) return n;
  n.selected = true;
  // GTK moves an iterator in place, so each direction starts from its own copy and n.iter stays on
  // the selected row.
  n.prev = n.iter;
  n.has_prev = gtk_tree_model_iter_previous(model, &n.prev);
  n.next = n.iter;
  n.has_next = gtk_tree_model_iter_next(model, &n.next);
  return n;
}

// The record belongs to the wallet's table; callers may change it but not free it.
Account *row_account(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer acc = nullptr;
  gtk_tree_model_get(model, iter, LST_CHK_DATAS, &acc, -1);
  return static_cast<Account *>(acc);
}

// Moving an account swaps positions, which matches up and down on screen only while the list is in
// ascending position order. GTK returns FALSE here for an unsorted model, which also counts as no.
bool sorted_by_position(GtkWidget *view) {
  gint column = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  return gtk_tree_sortable_get_sort_column_id(sortable, &column, &order) && column == LST_ACC_SORT_POS &&
         order == GTK_SORT_ASCENDING;
}

// ---------------------------------------------------------------- handlers

AccManageDialog *rec_of(GtkWidget *widget) { return ui_acc_manage_dialog_get_record(widget); }

// Serves both the search entry and the hide-closed button, since a refill reads the two of them
// afresh.
void cb_refill(GtkWidget *widget, gpointer) {
  if (AccManageDialog *rec = rec_of(widget)) ui_acc_manage_listview_populate(rec);
}
// The signal comes from the selection, which is not a widget, so the record is looked up through
// its tree view.
void cb_update(GtkTreeSelection *selection, gpointer) {
  if (AccManageDialog *rec = rec_of(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection))))
    ui_acc_manage_dialog_update(rec);
}
// The sender is the model, from which no dialog can be reached, so the record comes as the
// handler's data. The update is needed because the move buttons depend on the sort order.
void cb_sort_changed(GtkTreeSortable *, gpointer data) {
  ui_acc_manage_dialog_update(static_cast<AccManageDialog *>(data));
}
void cb_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  if (AccManageDialog *rec = rec_of(GTK_WIDGET(view))) ui_acc_manage_dialog_rename(rec);
}
// A handler that runs an operation on the record of the widget's dialog.
template <void (*Op)(AccManageDialog *)>
void cb_run(GtkWidget *widget, gpointer) {
  // Op is a template argument, so each operation gets a handler of its own and needs no data
  // pointer. It fits signals that pass just the widget and the data, such as "clicked", "toggled"
  // and a combo box's "changed".
  if (AccManageDialog *rec = rec_of(widget)) Op(rec);
}

// cb_run takes operations whose sole argument is the record, so the direction is fixed in these
// two wrappers.
void move_up(AccManageDialog *rec) { ui_acc_manage_dialog_move(rec, ACC_MOVE_UP); }
void move_down(AccManageDialog *rec) { ui_acc_manage_dialog_move(rec, ACC_MOVE_DOWN); }

// ---------------------------------------------------------------- layout

// A section of a page: a grid added to the page, its heading (when given)
// across row 0.
GtkWidget *section_grid(GtkWidget *page, const char *heading = nullptr) {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_add(GTK_CONTAINER(page), grid);
  // With a heading the caller's rows start at 1; page_general gives none and starts at 0.
  if (heading) gtk_grid_attach(GTK_GRID(grid), make_label_heading(heading), 0, 0, 3, 1);
  return grid;
}

GtkWidget *page_new(GtkWidget *notebook, const char *title) {
  GtkWidget *page = gtk_grid_new();
  // A vertical grid places each child added by gtk_container_add below the last one, which is how
  // section_grid stacks the sections of a page.
  gtk_orientable_set_orientation(GTK_ORIENTABLE(page), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(page), 18);
  ui_widget_set_margin_all(page, 12);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, gtk_label_new(title));
  return page;
}

// A caption in column 1 and the input from column 2 on the row.
GtkWidget *form_row(GtkWidget *grid, int row, const char *caption, GtkWidget *input) {
  GtkWidget *label = make_label_right(caption);
  gtk_grid_attach(GTK_GRID(grid), label, 1, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), input, 2, row, 1, 1);
  ui_label_set_mnemonic_widget(label, input);
  // Returned for callers that go on to adjust the caption: page_misc keeps the one of the maximum,
  // page_general aligns the one of the notes.
  return label;
}

// Creates the inputs without contents: setup fills the currency and group lists, and
// ui_acc_manage_dialog_set the values. The running row counter lets a row be put in between
// without renumbering the others.
void page_general(AccManageDialog *rec) {
  GtkWidget *page = page_new(rec->notebook, _("General"));
  GtkWidget *grid = section_grid(page);
  int row = 0;
  rec->cy_type = make_combo_keylabel(nullptr, labels_account_type);
  form_row(grid, row++, _("_Type:"), rec->cy_type);
  rec->cy_group = ui_grp_comboentry_new(nullptr);
  gtk_widget_set_hexpand(rec->cy_group, TRUE);
  form_row(grid, row++, _("_Group:"), rec->cy_group);
  rec->st_institution = make_entry(nullptr);
  form_row(grid, row++, _("_Institution:"), rec->st_institution);
  rec->st_number = make_entry(nullptr);
  form_row(grid, row++, _("N_umber:"), rec->st_number);
  rec->sp_initial = make_spin_amount(nullptr);
  gtk_widget_set_halign(rec->sp_initial, GTK_ALIGN_START);
  form_row(grid, row++, _("Start _balance:"), rec->sp_initial);
  rec->cy_currency = ui_cur_combobox_new(nullptr);
  form_row(grid, row++, _("Cu_rrency:"), rec->cy_currency);
  rec->cm_closed = gtk_check_button_new_with_mnemonic(_("this account was c_losed"));
  // The check carries its own text, so it takes the input column alone and leaves the caption
  // column empty.
  gtk_grid_attach(GTK_GRID(grid), rec->cm_closed, 2, row++, 1, 1);
  rec->st_website = make_entry(nullptr);
  form_row(grid, row++, _("Website:"), rec->st_website);
  rec->tv_notes = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(rec->tv_notes), GTK_WRAP_WORD);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 48);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, rec->tv_notes);
  // The row holds the scrolled window, not the text view inside it. Its caption is aligned to the
  // top because the notes area grows with the dialog.
  GtkWidget *label = form_row(grid, row++, _("Notes:"), scrolled);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
}

void page_behaviour(AccManageDialog *rec) {
  GtkWidget *page = page_new(rec->notebook, _("Behaviour"));
  GtkWidget *grid = section_grid(page, _("Automation"));
  rec->pl_template = make_poplist(POPLIST_TEMPLATE);
  form_row(grid, 1, _("Default _Template:"), rec->pl_template);

  grid = section_grid(page, _("Report exclusion"));
  rec->cm_nosummary = gtk_check_button_new_with_mnemonic(_("exclude from account _summary"));
  rec->cm_outflow = gtk_check_button_new_with_mnemonic(_("outflow into summary"));
  rec->cm_nobudget = gtk_check_button_new_with_mnemonic(_("exclude from the _budget"));
  rec->cm_noreport = gtk_check_button_new_with_mnemonic(_("exclude from any _reports"));
  int row = 1;
  // The checks take rows 1 to 4, below the heading in row 0.
  for (GtkWidget *check : {rec->cm_nosummary, rec->cm_outflow, rec->cm_nobudget, rec->cm_noreport})
    gtk_grid_attach(GTK_GRID(grid), check, 2, row++, 1, 1);
}

void page_misc(AccManageDialog *rec) {
  GtkWidget *page = page_new(rec->notebook, _("Misc."));
  GtkWidget *grid = section_grid(page, _("Balance limits"));
  rec->sp_overdraft = make_spin_amount(nullptr);
  form_row(grid, 1, _("_Overdraft at:"), rec->sp_overdraft);
  GtkWidget *note = make_label_dim(_("Negative value: alert below it · 0: disabled"));
  gtk_widget_set_halign(note, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), note, 2, 2, 1, 1);
  rec->sp_maximum = make_spin_amount(nullptr);
  // The caption is kept in the record because ui_acc_manage_dialog_set changes its text with the
  // account type.
  rec->lb_maximum = form_row(grid, 3, _("Max_imum:"), rec->sp_maximum);
  note = make_label_dim(_("Positive value: alert above it · 0: disabled"));
  gtk_widget_set_halign(note, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), note, 2, 4, 1, 1);

  grid = section_grid(page, _("Current check number"));
  // The range from 0 to 2147483647 fits the unsigned 32-bit fields that ui_acc_manage_dialog_get
  // casts these values to.
  rec->sp_cheque1 = make_spin_int(nullptr, 0, 2147483647);
  form_row(grid, 1, _("Checkbook _1:"), rec->sp_cheque1);
  rec->sp_cheque2 = make_spin_int(nullptr, 0, 2147483647);
  form_row(grid, 2, _("Checkbook _2:"), rec->sp_cheque2);
}

void layout_build(AccManageDialog *rec) {
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(rec->dialog));
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_widget_set_margin_all(hbox, 18);
  ui_box_pack_start_expand(content, hbox);
  GtkWidget *paned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  ui_box_pack_start_expand(hbox, paned);

  GtkWidget *left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_end(left, 6);
  // With resize and shrink both FALSE, the pane does not take up extra width and cannot be dragged
  // narrower than its contents ask for.
  gtk_paned_pack1(GTK_PANED(paned), left, FALSE, FALSE);
  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_margin_bottom(bar, 12);
  ui_box_pack_start(left, bar);
  rec->bt_hide_closed = make_image_toggle_button("eye-not-looking-symbolic", _("Hide closed"));
  ui_box_pack_start(bar, rec->bt_hide_closed);
  rec->search = make_search_entry();
  gtk_widget_set_size_request(rec->search, 240, -1);
  ui_box_pack_start(bar, rec->search);

  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scrolled, TRUE);
  rec->view = ui_acc_listview_new(false);
  gtk_widget_set_size_request(rec->view, 161, -1);
  // The tree view's own interactive search uses this entry too, so the entry has to exist before
  // the view is set up.
  gtk_tree_view_set_search_entry(GTK_TREE_VIEW(rec->view), GTK_ENTRY(rec->search));
  ui_scrolled_set_child(scrolled, rec->view);
  ui_box_pack_start_expand(left, scrolled);

  rec->toolbar = ui_manage_toolbar_new();
  ui_box_pack_start(left, rec->toolbar);
  rec->bt_add = make_image_button("list-add-symbolic", _("Add"));
  rec->bt_delete = make_image_button("list-remove-symbolic", _("Delete"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_add, rec->bt_delete});
  rec->bt_rename = make_image_button("document-edit-symbolic", _("Rename"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_rename});
  rec->bt_up = make_image_button("jv-go-up-symbolic", _("Move up"));
  rec->bt_down = make_image_button("jv-go-down-symbolic", _("Move down"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_up, rec->bt_down});

  rec->notebook = gtk_notebook_new();
  gtk_widget_set_margin_start(rec->notebook, 6);
  gtk_paned_pack2(GTK_PANED(paned), rec->notebook, FALSE, FALSE);
  // The pages append themselves to rec->notebook, so it must exist by now; their order here is the
  // order of the tabs.
  page_general(rec);
  page_behaviour(rec);
  page_misc(rec);
  // GTK 3 widgets start hidden, so this follows the last page: a widget added later would have to
  // be shown separately.
  gtk_widget_show_all(content);
}

}  // namespace

// ---------------------------------------------------------------- record

void AccManageDialog::setup() {
  changes = 0;
  // Key 0 means that the form belongs to no account, so the first update has nothing to write
  // back.
  form_key = 0;
  // The list, the currencies, the groups and the templates are filled before any handler is
  // connected. The filling thus triggers no update, and the choices are there when the first
  // account is loaded.
  ui_acc_manage_listview_populate(this);
  ui_cur_combobox_populate(cy_currency, GLOBALS->currency_table);
  ui_grp_comboentry_populate(cy_group, GLOBALS->group_table);
  ui_poplist_populate(pl_template);

  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  g_signal_connect(selection, "changed", G_CALLBACK(cb_update), nullptr);
  g_signal_connect(view, "row-activated", G_CALLBACK(cb_row_activated), nullptr);
  g_signal_connect(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), "sort-column-changed", G_CALLBACK(cb_sort_changed),
                   this);
  g_signal_connect(bt_hide_closed, "toggled", G_CALLBACK(cb_refill), nullptr);
  g_signal_connect(search, "search-changed", G_CALLBACK(cb_refill), nullptr);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(ui_manage_frame_cb_key_pressed), this);
  g_signal_connect(cy_currency, "changed", G_CALLBACK(cb_run<ui_acc_manage_dialog_currency_changed>), nullptr);
  g_signal_connect(cm_closed, "toggled", G_CALLBACK(cb_run<ui_acc_manage_dialog_toggle_closed>), nullptr);
  g_signal_connect(cm_nobudget, "toggled", G_CALLBACK(cb_run<ui_acc_manage_dialog_toggle_budget>), nullptr);
  g_signal_connect(bt_add, "clicked", G_CALLBACK(cb_run<ui_acc_manage_dialog_add>), nullptr);
  g_signal_connect(bt_rename, "clicked", G_CALLBACK(cb_run<ui_acc_manage_dialog_rename>), nullptr);
  g_signal_connect(bt_delete, "clicked", G_CALLBACK(cb_run<ui_acc_manage_dialog_delete>), nullptr);
  g_signal_connect(bt_up, "clicked", G_CALLBACK(cb_run<move_up>), nullptr);
  g_signal_connect(bt_down, "clicked", G_CALLBACK(cb_run<move_down>), nullptr);
  // Sets the buttons and the form for the state after filling; with no row selected they become
  // insensitive.
  ui_acc_manage_dialog_update(this);
  // Selecting after the handlers are connected lets "changed" load the account into the form.
  ui_acc_listview_select_account(view, preselect);
  gtk_widget_grab_focus(bt_add);
}

void AccManageDialog::populate() { ui_acc_manage_listview_populate(this); }

uint32_t AccManageDialog::selected_key() { return ui_acc_listview_get_selected_key(view); }

std::string AccManageDialog::selected_name() {
  // An account that is not found, as when nothing is selected, gives an empty name.
  Account *acc = account_get(selected_key());
  return acc ? acc->name : "";
}

void AccManageDialog::closing() { ui_acc_manage_dialog_cleanup(this); }

void ui_acc_manage_dialog_new(AccManageDialog *rec, Account *acc) {
  g_return_if_fail(rec != nullptr);
  // Only remembered here: the row can be selected once setup has filled the list.
  rec->preselect = acc;
  // The first %s takes the old name and the second the typed one, in the order in which
  // ui_acc_manage_dialog_rename passes them.
  rec->texts.rename_refused = _("Cannot rename this Account,\nfrom '%s' to '%s',\nthis name already exists.");
  // The frame comes first because layout_build packs into the content area of rec->dialog.
  ui_manage_frame_new(rec, _("Manage Accounts"), 4, 3);
  layout_build(rec);
}

AccManageDialog *ui_acc_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<AccManageDialog>(widget);
}

void ui_acc_manage_dialog(Account *acc) {
  ui_manage_frame_run_new<AccManageDialog>([acc](AccManageDialog *rec) { ui_acc_manage_dialog_new(rec, acc); });
}

// ---------------------------------------------------------------- list

void ui_acc_manage_listview_populate(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  const std::string search = ui_manage_frame_search_text(rec);
  // Mode 0 keeps the accounts excluded from reports in the list; they must stay reachable, since
  // that very flag is edited here.
  ui_acc_listview_populate(rec->view, 0, search.c_str(), check_active(rec->bt_hide_closed));
}

// Brings the buttons and the form in line with the list. It runs after a change of selection or
// sort order, a move or a delete, and may be repeated freely: with the same account selected it
// only sets the buttons.
void ui_acc_manage_dialog_update(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The list's refill detaches its model: the refill's end updates again.
  if (!gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view))) return;
  const Neighbours n = selected_neighbours(rec->view);
  gtk_widget_set_sensitive(rec->notebook, n.selected);
  gtk_widget_set_sensitive(rec->bt_rename, n.selected);
  gtk_widget_set_sensitive(rec->bt_delete, n.selected);
  const bool by_pos = sorted_by_position(rec->view);
  // A move needs a neighbour on that side as well as the position order, so the first row cannot
  // go up nor the last one down.
  gtk_widget_set_sensitive(rec->bt_up, n.selected && by_pos && n.has_prev);
  gtk_widget_set_sensitive(rec->bt_down, n.selected && by_pos && n.has_next);

  const uint32_t key = rec->selected_key();
  // The form keeps what was typed into it: it is written to its own account
  // before it shows another (or none), and is not reloaded for the same one.
  if (key == rec->form_key) return;
  // The write-back goes by form_key, so it must come before the key changes. For example, with
  // form_key 5 and row 8 newly selected, the inputs go to account 5, form_key becomes 8, and
  // account 8 is loaded. With the selection gone, account 5 is still written and form_key becomes
  // 0.
  if (rec->form_key != 0) ui_acc_manage_dialog_get(rec);
  rec->form_key = key;
  if (Account *acc = account_get(key)) ui_acc_manage_dialog_set(rec, acc);
}

// ---------------------------------------------------------------- form

void ui_acc_manage_dialog_set(AccManageDialog *rec, const Account *acc) {
  g_return_if_fail(rec && acc);
  // While this is set, toggle_flag returns at once, so the checks set below are not taken for
  // clicks.
  rec->loading = true;
  // Type 4 shows the same maximum field under the caption of a credit limit.
  gtk_label_set_text_with_mnemonic(GTK_LABEL(rec->lb_maximum), acc->type == 4 ? _("Credit l_imit:") : _("Max_imum:"));
  ui_combo_set_active_id(rec->cy_type, acc->type);
  ui_cur_combobox_set_active(rec->cy_currency, acc->curr);
  // Called directly because the combo box emits "changed" only when its active row changes; the
  // decimals must suit this account's currency in either case.
  ui_acc_manage_dialog_currency_changed(rec);
  gtk_entry_set_text(GTK_ENTRY(rec->st_institution), acc->bankname.c_str());
  gtk_entry_set_text(GTK_ENTRY(rec->st_number), acc->number.c_str());
  gtk_entry_set_text(GTK_ENTRY(rec->st_website), acc->website.c_str());
  ui_grp_comboentry_set_active(rec->cy_group, acc->grp);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(rec->tv_notes)), acc->notes.c_str(), -1);
  // The masked bit converts to bool, so a set flag ticks its check whatever its place in the
  // field.
  check_set(rec->cm_nobudget, acc->flags & ACC_NOBUDGET);
  check_set(rec->cm_nosummary, acc->flags & ACC_NOSUMMARY);
  check_set(rec->cm_noreport, acc->flags & ACC_NOREPORT);
  check_set(rec->cm_outflow, acc->flags & ACC_OUTFLOWSUM);
  check_set(rec->cm_closed, acc->flags & ACC_CLOSED);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->sp_initial), acc->initial);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->sp_overdraft), acc->minimum);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->sp_maximum), acc->maximum);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->sp_cheque1), acc->cheque1);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->sp_cheque2), acc->cheque2);
  ui_poplist_set_key(rec->pl_template, acc->tpl);
  rec->loading = false;
}

// Writes the inputs to the account of form_key, not to the selected one, which may already be
// another. Returns true, and counts one change, when a stored field differs afterwards; false also
// when the form has no account.
bool ui_acc_manage_dialog_get(AccManageDialog *rec) {
  g_return_val_if_fail(rec != nullptr, false);
  Account *acc = account_get(rec->form_key);
  if (!acc) return false;
  const auto before = account_snapshot(*acc);

  acc->type = static_cast<uint16_t>(ui_combo_get_active_id(rec->cy_type));
  const uint32_t kcur = ui_cur_combobox_get_key(rec->cy_currency);
  // Key 0, no currency chosen, keeps the present one. A real change goes through
  // account_currency_set instead of a plain assignment.
  if (kcur != 0 && kcur != acc->curr) account_currency_set(acc, kcur);
  ui_entry_update_string(rec->st_institution, acc->bankname);
  ui_entry_update_string(rec->st_number, acc->number);
  acc->grp = ui_grp_comboentry_get_key_add_new(rec->cy_group);
  ui_entry_update_string(rec->st_website, acc->website);
  std::string notes = notes_text(rec->tv_notes);
  if (notes != acc->notes) acc->notes = std::move(notes);

  const struct {
    GtkWidget *check;
    uint16_t flag;
  } flags[] = {{rec->cm_closed, ACC_CLOSED},
               {rec->cm_nobudget, ACC_NOBUDGET},
               {rec->cm_nosummary, ACC_NOSUMMARY},
               {rec->cm_noreport, ACC_NOREPORT},
               {rec->cm_outflow, ACC_OUTFLOWSUM}};
  for (const auto &f : flags) {
    // Clears the flag and sets it again if ticked, leaving the other bits alone: a flag of 2 in
    // flags of 7 leaves 5, and a tick makes it 7 again. The cast is there because ~ widens the
    // 16-bit value to int.
    acc->flags &= static_cast<uint16_t>(~f.flag);
    if (check_active(f.check)) acc->flags |= f.flag;
  }

  acc->initial = spin_value(rec->sp_initial);
  acc->minimum = spin_value(rec->sp_overdraft);
  acc->maximum = spin_value(rec->sp_maximum);
  acc->cheque1 = static_cast<uint32_t>(spin_value(rec->sp_cheque1));
  acc->cheque2 = static_cast<uint32_t>(spin_value(rec->sp_cheque2));
  acc->tpl = ui_poplist_get_key(rec->pl_template);

  // However many fields differ, the write-back counts as one change. Flags that toggle_flag wrote
  // earlier are already in the first snapshot and do not count again.
  const bool changed = account_snapshot(*acc) != before;
  if (changed) rec->changes++;
  return changed;
}

void ui_acc_manage_dialog_currency_changed(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  const Currency *cur = currency_get(ui_cur_combobox_get_key(rec->cy_currency));
  // Without a chosen currency the spin buttons keep their present decimals.
  if (!cur) return;
  // Limits the decimals to 0 to 8 before the cast to unsigned: a frac of 2 gives 2, one of 12
  // would give 8.
  const guint digits = static_cast<guint>(CLAMP(cur->frac, 0, 8));
  for (GtkWidget *spin : {rec->sp_initial, rec->sp_overdraft, rec->sp_maximum})
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), digits);
}

namespace {

// Writes an immediate check to the form's account; one change when the flag
// changes.
void toggle_flag(AccManageDialog *rec, GtkWidget *check, uint16_t flag) {
  // Stops the signals caused by ui_acc_manage_dialog_set, which are not the user's clicks.
  if (rec->loading) return;
  Account *acc = account_get(rec->form_key);
  if (!acc) return;
  const uint16_t flags = check_active(check) ? (acc->flags | flag) : (acc->flags & ~flag);
  // A check that agrees with the stored flag changes nothing and is not counted.
  if (flags == acc->flags) return;
  acc->flags = flags;
  rec->changes++;
  // The list shows status icons, so its row has to be drawn again. The selected row is the right
  // one because the update keeps form_key equal to the selected key.
  ui_treeview_selected_row_changed(rec->view);
}

}  // namespace

// Takes effect on the click, as does the budget check; the summary, report and outflow checks wait
// for ui_acc_manage_dialog_get.
void ui_acc_manage_dialog_toggle_closed(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  toggle_flag(rec, rec->cm_closed, ACC_CLOSED);
}

void ui_acc_manage_dialog_toggle_budget(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  toggle_flag(rec, rec->cm_nobudget, ACC_NOBUDGET);
}

// ---------------------------------------------------------------- operations

void ui_acc_manage_dialog_add(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  std::optional<std::string> typed = ui_dialog_input_text(_("Account name"), nullptr, rec_window(rec));
  // No value means that the input was cancelled, which differs from an empty text.
  if (!typed) return;
  if (account_name_exists(typed->c_str())) {
    ui_dialog_message(rec_window(rec), GTK_MESSAGE_ERROR, _("Error"),
                      _("Cannot add an account '%s',\nthis name already exists."), typed->c_str());
    return;
  }
  const std::string name = jv_string_trimmed(typed->c_str());
  // A name of nothing but blanks ends here without a message.
  if (name.empty()) return;
  auto acc = account_new();
  acc->name = name;
  acc->curr = GLOBALS->curr;
  // The list and the change counter follow only once the account is in the wallet. The row gets
  // the pointer returned here, since the list borrows its records from the wallet's table.
  Account *added = account_append(acc);
  if (!added) return;
  // The new row becomes selected, so through "changed" the form is written back to its former
  // account and then shows the new one.
  ui_acc_listview_add(rec->view, added);
  rec->changes++;
}

void ui_acc_manage_dialog_rename(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Account *acc = account_get(rec->selected_key());
  if (!acc) return;
  std::optional<std::string> typed = ui_dialog_input_text(_("Account name"), acc->name.c_str(), rec_window(rec));
  if (!typed) return;
  // Blanks around the name do not count: typing " Cash " for "Cash" changes nothing and brings no
  // message.
  if (jv_string_trimmed(typed->c_str()) == acc->name) return;
  // A copy, so the refusal message can show the former name whatever the rename does to the
  // record.
  const std::string old = acc->name;
  if (!account_rename(acc, typed->c_str())) {
    ui_manage_rename_refused(rec, rec_window(rec), old.c_str(), typed->c_str());
    return;
  }
  ui_treeview_selected_row_changed(rec->view);
  ui_manage_frame_renamed(rec);
  rec->changes++;
}

void ui_acc_manage_dialog_delete(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Account *acc = account_get(rec->selected_key());
  if (!acc) return;
  // N_ only marks the texts for translation; _() translates the chosen one when it is shown.
  static const char *const reasons[] = {N_("It has transaction"), N_("It is target of xfer transaction"),
                                        N_("It has scheduled/template"),
                                        N_("It is target of xfer scheduled/template")};
  const int reason = account_is_used(acc->key);
  // The codes 1 to 4 each refuse the deletion with a reason of their own: 3 picks reasons[2], the
  // scheduled or template one. Any other code goes on to the confirmation.
  if (reason >= 1 && reason <= 4) {
    g_autofree gchar *primary = g_strdup_printf(_("Cannot delete account '%s'"), acc->name.c_str());
    ui_dialog_message(rec_window(rec), GTK_MESSAGE_ERROR, primary, "%s", _(reasons[reason - 1]));
    return;
  }
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to permanently delete '%s'?"), acc->name.c_str());
  // Any response other than OK, closing the box included, keeps the account.
  if (ui_dialog_confirm_action(rec_window(rec), primary, _("If you delete an account, it will be permanently lost."),
                               _("_Delete"), true) != GTK_RESPONSE_OK)
    return;
  // Copied out because acc must not be relied on once account_remove has run.
  const uint32_t key = acc->key;
  // The form's account goes: nothing is written to it any more.
  if (rec->form_key == key) rec->form_key = 0;
  // The row goes before the record, since it holds a borrowed pointer to it. Removing the selected
  // row can also emit "changed", and by then form_key no longer names this account.
  ui_acc_listview_remove_selected(rec->view);
  account_remove(key);
  rec->changes++;
  // Sets the buttons and the form for whatever is selected now, even if the removal emitted no
  // signal.
  ui_acc_manage_dialog_update(rec);
}

// Exchanges the selected account with the row next to it. It checks for a neighbour but not for
// the sort order, which ui_acc_manage_dialog_update guards through the buttons.
void ui_acc_manage_dialog_move(AccManageDialog *rec, int direction) {
  g_return_if_fail(rec != nullptr);
  Neighbours n = selected_neighbours(rec->view);
  if (!n.selected) return;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view));
  GtkTreeIter *other = nullptr;
  if (direction == ACC_MOVE_UP && n.has_prev) other = &n.prev;
  if (direction == ACC_MOVE_DOWN && n.has_next) other = &n.next;
  // Also ends here for a direction that is neither up nor down.
  if (!other) return;
  Account *a = row_account(model, &n.iter);
  Account *b = row_account(model, other);
  if (!a || !b) return;
  // Only these two positions change. With accounts at 4 and 5 filtered out of the list, moving the
  // one at 3 down past the one at 6 gives them 6 and 3, and the hidden ones keep theirs.
  std::swap(a->pos, b->pos);
  rec->changes++;
  // The model does not notice a changed pos in the records, so it has to be sorted again.
  ui_acc_listview_resort(GTK_TREE_SORTABLE(model));
  // The same account stays selected, so no "changed" can be counted on, yet the row may now be
  // first or last and the move buttons must follow.
  ui_acc_manage_dialog_update(rec);
}

void ui_acc_manage_dialog_cleanup(AccManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The form shows the selected account, if any.
  ui_acc_manage_dialog_get(rec);
  // Comes after the write-back, which can still change the group that the form's account uses.
  group_delete_unused();
}

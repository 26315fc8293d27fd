/*
 * Runs the currency manager, a list of the wallet's currencies with buttons to add, edit, delete,
 * choose the base and fetch rates. ui_cur_manage_dialog_new builds the widgets; setup fills the
 * list and connects the handlers that work on it. A click finds the record through the clicked
 * widget, and the operation then takes its currency from the key of the selected row. Rows hold
 * pointers to the wallet's currencies, so a changed currency needs a redraw and not a refill,
 * while one about to be deleted must leave the list first. Adding, deleting and selecting lead to
 * ui_cur_manage_dialog_update, which decides again which controls are usable.
 */
#include "manage/ui-cur-manage.h"

#include <glib/gi18n.h>

#include "core/currency.h"
#include "core/gown.h"
#include "core/wallet.h"
#include "manage/manage-services.h"
#include "manage/ui-cur-edit.h"
#include "manage/ui-currency.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

GtkWindow *rec_window(CurManageDialog *rec) { return GTK_WINDOW(rec->dialog); }

// Makes a "clicked" handler out of an operation on the record. The record is looked up from the
// button at click time, so the connections pass no user data, and a click that finds no record
// does nothing.
template <void (*Op)(CurManageDialog *)>
void cb_run(GtkWidget *widget, gpointer) {
  if (CurManageDialog *rec = ui_cur_manage_dialog_get_record(widget)) Op(rec);
}

// The signal comes from the selection, which is not a widget, so the record is reached through the
// selection's tree view.
void cb_selection(GtkTreeSelection *selection, gpointer) {
  if (CurManageDialog *rec = ui_cur_manage_dialog_get_record(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection))))
    ui_cur_manage_dialog_update(rec);
}

void cb_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  if (CurManageDialog *rec = ui_cur_manage_dialog_get_record(GTK_WIDGET(view))) ui_cur_manage_dialog_edit(rec);
}

void list_resort(GtkWidget *view) {
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  // GTK ignores a request for the sort column and order already in force. Going through the
  // unsorted state first makes the second call really sort the rows again.
  gtk_tree_sortable_set_sort_column_id(sortable, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
  gtk_tree_sortable_set_sort_column_id(sortable, LST_CUR_SORT_ISO, GTK_SORT_ASCENDING);
}

}  // namespace

void CurManageDialog::setup() {
  changes = 0;
  // The list is filled before any handler is connected, so filling it cannot run cb_selection. The
  // single update at the end then sets the buttons for the initial selection.
  populate();
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  g_signal_connect(selection, "changed", G_CALLBACK(cb_selection), nullptr);
  g_signal_connect(view, "row-activated", G_CALLBACK(cb_row_activated), nullptr);
  g_signal_connect(bt_add, "clicked", G_CALLBACK(cb_run<ui_cur_manage_dialog_add>), nullptr);
  g_signal_connect(bt_delete, "clicked", G_CALLBACK(cb_run<ui_cur_manage_dialog_delete>), nullptr);
  g_signal_connect(bt_edit, "clicked", G_CALLBACK(cb_run<ui_cur_manage_dialog_edit>), nullptr);
  g_signal_connect(bt_base, "clicked", G_CALLBACK(cb_run<ui_cur_manage_dialog_setbase>), nullptr);
  ui_cur_manage_dialog_update(this);
}

void CurManageDialog::populate() { ui_cur_listview_populate(view); }

uint32_t CurManageDialog::selected_key() { return ui_cur_listview_get_selected_key(view); }

// Gives an empty string when no currency answers to the selected key.
std::string CurManageDialog::selected_name() {
  const Currency *cur = currency_get(selected_key());
  return cur ? cur->name : "";
}

void ui_cur_manage_dialog_new(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The frame has to come first: the lines below read rec->dialog.
  ui_manage_frame_new(rec, _("Currencies"), 1, 1);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(rec->dialog));
  GtkWidget *grid = ui_dialog_form_grid(rec->dialog, 6);
  ui_widget_set_margin_all(gtk_widget_get_parent(grid), 18);

  // The button and its label share one box so that the update can grey out both with a single
  // call.
  rec->update_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  rec->bt_update = make_image_button("jv-view-refresh", _("Update online"));
  ui_box_pack_start(rec->update_row, rec->bt_update);
  GtkWidget *label = gtk_label_new(_("Update online"));
  gtk_widget_set_halign(label, GTK_ALIGN_END);
  ui_box_pack_start(rec->update_row, label);
  gtk_grid_attach(GTK_GRID(grid), rec->update_row, 0, 0, 2, 1);
  // Connected while building, unlike the list buttons, which setup connects.
  g_signal_connect(rec->bt_update, "clicked", G_CALLBACK(cb_run<ui_cur_manage_dialog_update_online>), nullptr);

  GtkWidget *expander = gtk_expander_new(_("Call log"));
  gtk_widget_set_hexpand(expander, TRUE);
  GtkWidget *logwin = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(logwin, -1, 128);
  rec->tv_log = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(rec->tv_log), FALSE);
  ui_scrolled_set_child(logwin, rec->tv_log);
  ui_expander_set_child(expander, logwin);
  gtk_grid_attach(GTK_GRID(grid), expander, 0, 1, 2, 1);

  GtkWidget *listbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_grid_attach(GTK_GRID(grid), listbox, 0, 2, 2, 1);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 260);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  // False leaves out the "Visible" check column, which has no use here.
  rec->view = ui_cur_listview_new(false);
  ui_scrolled_set_child(scrolled, rec->view);
  ui_box_pack_start_expand(listbox, scrolled);
  rec->toolbar = ui_manage_toolbar_new();
  ui_box_pack_start(listbox, rec->toolbar);
  rec->bt_add = make_image_button("list-add-symbolic", _("Add"));
  rec->bt_delete = make_image_button("list-remove-symbolic", _("Delete"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_add, rec->bt_delete});
  rec->bt_edit = make_image_button("document-edit-symbolic", _("Edit"));
  rec->bt_base = gtk_button_new_with_label(_("Set as base"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_edit, rec->bt_base});
  gtk_widget_show_all(content);
}

CurManageDialog *ui_cur_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<CurManageDialog>(widget);
}

void ui_cur_manage_dialog() {
  ui_manage_frame_run_new<CurManageDialog>(ui_cur_manage_dialog_new);
}

// Depends on both the selection and the wallet's contents, so it has to run after either changes.
// With no currency selected, edit, delete and base are all off.
void ui_cur_manage_dialog_update(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  const Currency *cur = currency_get(rec->selected_key());
  // Rates are fetched for currencies other than the base, so a wallet with a single currency has
  // nothing to update.
  gtk_widget_set_sensitive(rec->update_row, currency_count() >= 2);
  gtk_widget_set_sensitive(rec->bt_edit, cur != nullptr);
  gtk_widget_set_sensitive(rec->bt_delete, cur && !currency_is_used(cur->key));
  // The current base cannot be chosen again, and a custom currency cannot become the base.
  gtk_widget_set_sensitive(rec->bt_base, cur && cur->key != GLOBALS->curr && !(cur->flags & CF_CUSTOM));
}

// Adds either the chosen ISO currency or a custom one. Accepting the chooser with no row selected
// and no custom name leaves added null, so the list and the change count stay as they were.
void ui_cur_manage_dialog_add(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  CurSelectResult result;
  if (ui_cur_select_dialog(rec_window(rec), CUR_SELECT_ADD_CUSTOM, &result) != GTK_RESPONSE_ACCEPT) return;
  Currency *added = nullptr;
  if (result.curfmt) {
    if (currency_get_by_iso(result.curfmt->iso)) return;
    // The count tells a new currency from an existing one. With 4 currencies before and 4 after,
    // nothing was created and no second row may be added; with 5 after, the returned currency is
    // new.
    const uint32_t before = currency_count();
    added = currency_add_from_iso(result.curfmt);
    // A currency of that name already there comes back instead.
    if (currency_count() == before) added = nullptr;
  } else if (!result.name.empty()) {
    // A custom currency has no ISO row to take a format from, so it starts with two decimals, a
    // point and no grouping: 1234567.89 keeps its digits unseparated. The typed code doubles as
    // the symbol, and both are empty when no code was given.
    auto cur = currency_new();
    cur->flags |= CF_CUSTOM;
    cur->name = result.name;
    cur->iso = result.iso;
    cur->symb = result.iso;
    cur->frac = 2;
    cur->syprf = 0;
    cur->dchar.assign(1, '.');
    cur->gchar.clear();
    added = currency_append(cur);
  }
  if (!added) return;
  ui_cur_listview_add(rec->view, added);
  list_resort(rec->view);
  ui_cur_manage_dialog_update(rec);
  GLOBALS->changes_count++;
}

// The editor writes straight into the wallet's currency, so only an accepted dialog counts as a
// change. The row is told to refresh after a cancel too, which does no harm.
void ui_cur_manage_dialog_edit(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Currency *cur = currency_get(rec->selected_key());
  if (!cur) return;
  if (ui_cur_edit_dialog(rec_window(rec), cur)) GLOBALS->changes_count++;
  ui_treeview_selected_row_changed(rec->view);
}

void ui_cur_manage_dialog_delete(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Currency *cur = currency_get(rec->selected_key());
  // Repeats the test that greys out the button, so a call from elsewhere cannot delete a currency
  // in use either.
  if (!cur || currency_is_used(cur->key)) return;
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to permanently delete '%s'?"), cur->name.c_str());
  if (ui_dialog_confirm_action(rec_window(rec), primary, _("If you delete a currency, it will be permanently lost."),
                               _("_Delete"), true) != GTK_RESPONSE_OK)
    return;
  const uint32_t key = cur->key;
  // The row goes before the currency because it holds a plain pointer that the cell functions
  // would otherwise follow after the removal. The closing update has to wait for currency_remove,
  // since only then is the count right: going from two currencies to one turns the online row off.
  ui_cur_listview_remove_selected(rec->view);
  currency_remove(key);
  rec->changes++;
  ui_cur_manage_dialog_update(rec);
}

void ui_cur_manage_dialog_setbase(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  const uint32_t key = rec->selected_key();
  // Zero is the list's answer for no selection.
  if (key == 0) return;
  if (ui_dialog_question_yesno(rec_window(rec), _("Change the base currency"), "%s",
                               _("If you proceed, rates of other currencies\nwill be set to 0, don't forget to update it")) !=
      GTK_RESPONSE_YES)
    return;
  wallet_base_currency_set(key);
  // The cells read the currencies when drawn, so new column widths and a redraw are enough to show
  // the changed rates and base.
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(rec->view));
  gtk_widget_queue_draw(rec->view);
}

// Empties the log view, collects the messages of the run in a string and shows them once it has
// ended. The log is written whether or not the update succeeded, so a failed call can be read
// there.
void ui_cur_manage_dialog_update_online(CurManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(rec->tv_log));
  gtk_text_buffer_set_text(buffer, "", -1);
  GString *log = g_string_new(nullptr);
  const bool ok = ui_cur_rates_update_online(rec_window(rec), log);
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer, &start);
  gtk_text_buffer_insert(buffer, &start, log->str, static_cast<gint>(log->len));
  g_string_free(log, TRUE);
  if (ok) {
    gtk_tree_view_columns_autosize(GTK_TREE_VIEW(rec->view));
    gtk_widget_queue_draw(rec->view);
  }
}

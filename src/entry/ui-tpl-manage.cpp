// The scheduled and template manager: the filtered template list, its
// add, edit, duplicate, delete and flag commands.
#include "entry/ui-tpl-manage.h"

#include <glib/gi18n.h>

#include <memory>

#include "core/filter.h"
#include "core/key-labels.h"
#include "core/records.h"
#include "core/template.h"
#include "core/transaction.h"
#include "entry/entry-services.h"
#include "entry/ui-txn-dialog.h"
#include "shell/list-scheduled.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Positions of the filter switcher, compared with what jvtk_switcher_get_active returns, so they
// must follow the order of labels_sched_filter. FILTER_ALL needs no test of its own: a position
// matching neither of the other two lets all templates through.
enum : int { FILTER_ALL = 0, FILTER_SCHEDULED = 1, FILTER_TEMPLATE = 2 };

// Shown as they stand.
const char *const kFlagNames[] = {"None", "Red", "Orange", "Yellow", "Green", "Blue", "Purple"};


// The cast holds only while the view's model is the list store itself. Putting a sort or filter
// model between them would break this, and also ui_tpl_manage_delete, which casts the model the
// same way.
GtkListStore *list_store(TplManageDialog *d) {
  return GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_tpl)));
}

// Appends the template's row and selects it.
void list_add_and_select(TplManageDialog *d, Template *tpl) {
  GtkTreeIter iter;
  // Column 0 holds the bare Template pointer and the store does not own it, so the template has to
  // outlive its row. The row is added whatever the current filter and search say; the next refill
  // applies them again.
  gtk_list_store_insert_with_values(list_store(d), &iter, -1, 0, tpl, -1);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_tpl)), &iter);
}

// Runs the transaction dialog in template type over the transaction; true
// when it ended with the accepting response.
bool txn_dialog_run(TplManageDialog *d, TxnDialogKind kind, Transaction *txn) {
  GtkWidget *dialog = ui_txn_dialog_new(GTK_WINDOW(d->dialog), kind, TXN_DLG_TYPE_TEMPLATE, 0);
  ui_txn_dialog_set_txn(dialog, txn);
  // The two kinds end with different accepting responses: editing with GTK_RESPONSE_ACCEPT, the
  // others with TXN_DLG_RESPONSE_ADD. Every other response, such as closing the window, counts as
  // a cancel.
  const int accept = kind == TXN_DLG_EDIT ? static_cast<int>(GTK_RESPONSE_ACCEPT) : TXN_DLG_RESPONSE_ADD;
  const bool ok = ui_dialog_run(GTK_DIALOG(dialog)) == accept && ui_txn_dialog_can_accept(dialog);
  // The entered values have to be read before the dialog is disposed of and destroyed. On a cancel
  // this step is skipped, and the callers drop their scratch transaction.
  if (ok) ui_txn_dialog_get_txn(dialog);
  ui_txn_dialog_dispose(dialog);
  ui_widget_destroy(dialog);
  return ok;
}

// ---------------------------------------------------------------- handlers

void on_filter_changed(GtkWidget *widget, gpointer) { ui_tpl_manage_list_fill(record_get_top<TplManageDialog>(widget)); }
void on_search_changed(GtkWidget *widget, gpointer) { ui_tpl_manage_list_fill(record_get_top<TplManageDialog>(widget)); }

void on_selection_changed(GtkTreeSelection *selection, gpointer) {
  TplManageDialog *d = record_get_top<TplManageDialog>(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection)));
  // Clearing the selection also emits this signal. The schedule form is then left as it was, but
  // the warning and the update still run, so they follow the state without a selected row.
  if (ui_tpl_manage_selected(d)) ui_tpl_manage_schedule_fill(d);
  ui_tpl_manage_weekend_warning(d);
  ui_tpl_manage_update(d);
}

// The activated path is ignored: the edit works on the selected row, as the Edit button does.
void on_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  ui_tpl_manage_edit(record_get_top<TplManageDialog>(GTK_WIDGET(view)));
}

void on_add(GtkWidget *widget, gpointer) { ui_tpl_manage_add(record_get_top<TplManageDialog>(widget)); }
void on_edit(GtkWidget *widget, gpointer) { ui_tpl_manage_edit(record_get_top<TplManageDialog>(widget)); }
void on_duplicate(GtkWidget *widget, gpointer) { ui_tpl_manage_duplicate(record_get_top<TplManageDialog>(widget)); }
void on_delete(GtkWidget *widget, gpointer) { ui_tpl_manage_delete(record_get_top<TplManageDialog>(widget)); }

void on_flag_activate(GtkWidget *item, gpointer data) {
  // The menu opens in a window of its own, so the dialog's record is carried on the item instead
  // of being looked up through the widget's parents. The flag number travels in the signal data.
  TplManageDialog *d = static_cast<TplManageDialog *>(g_object_get_data(G_OBJECT(item), "tpl_manage"));
  if (d) ui_tpl_manage_flag_set(d, GPOINTER_TO_INT(data));
}

gboolean on_list_button_press(GtkWidget *view, GdkEventButton *event, gpointer) {
  // Double and triple clicks arrive as further events of other types, so this test opens the menu
  // on the plain press only.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return FALSE;
  // Rows are drawn in the bin window; a press on the column headers comes from another window and
  // opens no menu.
  if (event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))) return FALSE;
  TplManageDialog *d = record_get_top<TplManageDialog>(view);
  gtk_menu_popup_at_pointer(GTK_MENU(d->menu_flag), reinterpret_cast<GdkEvent *>(event));
  // Returning FALSE lets the tree view's own handler run as well. It selects the row under the
  // pointer, which matters because the flag commands act on the selection.
  return FALSE;
}

gboolean on_key_press(GtkWidget *widget, GdkEventKey *event, gpointer) {
  TplManageDialog *d = record_get_top<TplManageDialog>(widget);
  if (!d) return FALSE;
  // Both key values are tested because Caps Lock or Shift turns f into F.
  if ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_f || event->keyval == GDK_KEY_F)) {
    gtk_widget_grab_focus(d->ed_search);
    return TRUE;
  }
  // Escape is taken over only while the search field has the focus. Emptying the field brings the
  // full list back through its search-changed signal, and returning TRUE keeps the same key press
  // from closing the dialog.
  if (event->keyval == GDK_KEY_Escape && gtk_widget_is_focus(d->ed_search)) {
    gtk_entry_set_text(GTK_ENTRY(d->ed_search), "");
    gtk_widget_grab_focus(d->lv_tpl);
    return TRUE;
  }
  return FALSE;
}

void on_popover_closed(GtkPopover *popover, gpointer) {
  // Also reached while the dialog is being destroyed, its record gone.
  if (TplManageDialog *d = record_get_top<TplManageDialog>(GTK_WIDGET(popover))) ui_tpl_manage_schedule_store(d);
}

// Set-up on the first map only.
void on_map(GtkWidget *dialog, gpointer) {
  TplManageDialog *d = ui_tpl_manage_dialog_get(dialog);
  // GTK emits map whenever the dialog is shown again. Without this guard the handlers below would
  // be connected twice, and one click on Add would run the command twice.
  if (!d || d->mapped) return;
  d->mapped = true;
  d->change = 0;
  // The switchers are set before their handlers are connected, so these start values trigger
  // nothing and the list has to be filled by hand just below.
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_unit), TPL_UNIT_MONTH);
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_filter), FILTER_SCHEDULED);
  ui_tpl_manage_list_fill(d);

  g_signal_connect(d->sw_filter, "changed", G_CALLBACK(on_filter_changed), nullptr);
  g_signal_connect(d->ed_search, "search-changed", G_CALLBACK(on_search_changed), nullptr);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(d->lv_tpl), FALSE);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_tpl)), "changed",
                   G_CALLBACK(on_selection_changed), nullptr);
  g_signal_connect(d->lv_tpl, "row-activated", G_CALLBACK(on_row_activated), nullptr);
  g_signal_connect(d->bt_add, "clicked", G_CALLBACK(on_add), nullptr);
  g_signal_connect(d->bt_rem, "clicked", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(d->bt_edit, "clicked", G_CALLBACK(on_edit), nullptr);
  g_signal_connect(d->bt_dup, "clicked", G_CALLBACK(on_duplicate), nullptr);
  g_signal_connect(d->po_sched, "closed", G_CALLBACK(on_popover_closed), nullptr);
  ui_tpl_manage_schedule_connect(d);

  // Selecting comes after the selection handler is connected, so that the schedule form gets
  // filled for the preselected template.
  if (d->tpl_select) ui_tpl_manage_select(d, d->tpl_select);
  ui_tpl_manage_update(d);
}

// ---------------------------------------------------------------- building

GtkWidget *flag_menu_new(TplManageDialog *d) {
  GtkWidget *menu = gtk_menu_new();
  GtkAccelGroup *accel = gtk_accel_group_new();
  // Adding the group to the dialog window makes the shortcuts work while the menu is closed.
  gtk_window_add_accel_group(GTK_WINDOW(d->dialog), accel);
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  for (int i = 0; i < static_cast<int>(G_N_ELEMENTS(kFlagNames)); ++i) {
    GtkWidget *item = gtk_menu_item_new_with_label(kFlagNames[i]);
    g_object_set_data(G_OBJECT(item), "tpl_manage", d);
    // The index is shortcut digit, signal data and stored flag at once: Yellow is at index 3, so
    // it gets Ctrl+3 and sets grpflg to 3. Reordering kFlagNames would change the meaning of
    // stored flags, and more than ten names would run past the digit keys.
    gtk_widget_add_accelerator(item, "activate", accel, GDK_KEY_0 + i, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
    g_signal_connect(item, "activate", G_CALLBACK(on_flag_activate), GINT_TO_POINTER(i));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  g_object_unref(accel);
  gtk_widget_show_all(menu);
  // Attaching ties the menu's life to the dialog: it is destroyed along with it.
  gtk_menu_attach_to_widget(GTK_MENU(menu), d->dialog, nullptr);
  return menu;
}

GtkWidget *toolbar_new(TplManageDialog *d) {
  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "inline-toolbar");

  GtkWidget *group = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(bar, group);
  d->bt_add = make_image_button("list-add-symbolic", _("Add"));
  ui_box_pack_start(group, d->bt_add);
  d->bt_rem = make_image_button("list-remove-symbolic", _("Delete"));
  ui_box_pack_start(group, d->bt_rem);

  group = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(bar, group);
  d->bt_edit = make_image_button("document-edit-symbolic", _("Edit"));
  ui_box_pack_start(group, d->bt_edit);
  d->bt_dup = make_image_button("list-duplicate-symbolic", _("Duplicate"));
  ui_box_pack_start(group, d->bt_dup);

  d->mb_sched = gtk_menu_button_new();
  GtkWidget *inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget *label = gtk_label_new_with_mnemonic(_("_Schedule"));
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), d->mb_sched);
  ui_box_pack_start(inner, label);
  ui_box_pack_start(inner, make_image("pan-down-symbolic"));
  gtk_container_add(GTK_CONTAINER(d->mb_sched), inner);
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(d->mb_sched), GTK_ARROW_DOWN);
  // The popover holds the schedule form. Its edits are written back when it closes, through
  // on_popover_closed.
  d->po_sched = make_popover(d->mb_sched, ui_tpl_manage_schedule_new(d), GTK_POS_BOTTOM);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(d->mb_sched), d->po_sched);
  ui_box_pack_start(group, d->mb_sched);
  return bar;
}

}  // namespace

// ---------------------------------------------------------------- public

TplManageDialog *ui_tpl_manage_dialog_get(GtkWidget *dialog) {
  return record_get<TplManageDialog>(dialog);
}

GtkWidget *ui_tpl_manage_dialog_new(GtkWindow *parent, Template *tpl) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Manage scheduled/template transactions"), parent,
                                                  GTK_DIALOG_MODAL, _("_Close"), GTK_RESPONSE_ACCEPT, nullptr);
  // The dialog takes over the record; d is only borrowed and must not be used once the dialog is
  // destroyed.
  auto *d = record_attach(dialog, std::make_unique<TplManageDialog>());
  d->tpl_select = tpl;
  d->dialog = dialog;
  gtk_dialog_set_default_response(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT);
  if (parent) {
    int width = 0, height = 0;
    gtk_window_get_size(parent, &width, &height);
    // The size follows the parent's height. For a parent 800 high, 800 * 1.33 / 1.61803399 is cut
    // to 657, and the width becomes 657 * 3 / 2 = 985.
    const int h = static_cast<int>(height * 1.33 / 1.61803399);
    gtk_window_set_default_size(GTK_WINDOW(d->dialog), (h * 3) / 2, h);
  }

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(d->dialog));
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  ui_widget_set_margin_all(vbox, 18);
  ui_box_pack_start_expand(content, vbox);

  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(vbox, row);
  d->sw_filter = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_filter), labels_sched_filter, TRUE);
  ui_box_pack_start(row, d->sw_filter);
  d->ed_search = make_search_entry();
  gtk_widget_set_size_request(d->ed_search, 240, -1);
  ui_box_pack_end(row, d->ed_search);

  d->sw_list = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  ui_box_pack_start_expand(vbox, d->sw_list);
  d->lv_tpl = list_sched_tpl_view_new();
  gtk_widget_set_size_request(d->lv_tpl, 161, -1);
  ui_scrolled_set_child(d->sw_list, d->lv_tpl);
  list_sched_columns_apply_order(d->lv_tpl);

  ui_box_pack_start(vbox, toolbar_new(d));
  d->menu_flag = flag_menu_new(d);

  g_signal_connect(d->lv_tpl, "button-press-event", G_CALLBACK(on_list_button_press), nullptr);
  g_signal_connect(d->dialog, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(d->dialog, "map", G_CALLBACK(on_map), nullptr);
  // Only the contents are shown here. The dialog itself is shown when it is run, and that first
  // map triggers the rest of the set-up in on_map.
  gtk_widget_show_all(vbox);
  return d->dialog;
}

void ui_tpl_manage_dialog_close(GtkWidget *dialog) {
  TplManageDialog *d = ui_tpl_manage_dialog_get(dialog);
  g_return_if_fail(d != nullptr);
  // The column order and the change count have to be read before the destroy at the end, which
  // takes the view and the record with it.
  list_sched_columns_save_order(d->lv_tpl);
  template_list_sort(0);
  GLOBALS->changes_count += d->change;
  gtk_widget_destroy(dialog);
}

void ui_tpl_manage_dialog(Template *tpl) {
  GtkWidget *dialog = ui_tpl_manage_dialog_new(ui_main_window_get(), tpl);
  // The response is not looked at: the commands change the templates at once, so there is nothing
  // to undo or confirm when the dialog closes.
  ui_dialog_run(GTK_DIALOG(dialog));
  ui_tpl_manage_dialog_close(dialog);
}

void ui_tpl_manage_list_fill(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  UiListRefill fill(d->lv_tpl);
  const int filter = jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_filter));
  const char *search = gtk_entry_get_text(GTK_ENTRY(d->ed_search));
  // A search shorter than two characters is ignored. Characters are counted, not bytes, so a
  // single accented letter does not start a search.
  const bool searching = g_utf8_strlen(search, -1) >= 2;
  for (const auto &tpl : GLOBALS->templates) {
    const bool scheduled = tpl->recflg & TPL_SCHEDULED;
    if (filter == FILTER_SCHEDULED && !scheduled) continue;
    if (filter == FILTER_TEMPLATE && scheduled) continue;
    if (searching && !filter_tpl_search_match(search, tpl.get())) continue;
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(fill.list_store(), &iter, -1, 0, tpl.get(), -1);
  }
}

Template *ui_tpl_manage_selected(TplManageDialog *d) {
  g_return_val_if_fail(d != nullptr, nullptr);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_tpl)), &model, &iter))
    return nullptr;
  Template *tpl = nullptr;
  gtk_tree_model_get(model, &iter, 0, &tpl, -1);
  return tpl;
}

void ui_tpl_manage_select(TplManageDialog *d, Template *tpl) {
  g_return_if_fail(d != nullptr);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_tpl));
  GtkTreeIter iter;
  // A template hidden by the filter or search has no row; the selection then stays as it is.
  if (!ui_treemodel_find_iter_by_pointer(model, 0, tpl, &iter)) return;
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_tpl)), &iter);
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(d->lv_tpl), path, nullptr, FALSE, 0, 0);
}

void ui_tpl_manage_add(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  std::unique_ptr<Transaction> txn = txn_new();
  if (!txn_dialog_run(d, TXN_DLG_ADD, txn.get())) return;
  std::unique_ptr<Template> tpl = template_new();
  template_init_from_txn(tpl.get(), txn.get(), false);
  // A template added under the scheduled filter must carry the flag, or it would vanish from that
  // list at the next refill.
  if (jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_filter)) == FILTER_SCHEDULED) tpl->recflg |= TPL_SCHEDULED;
  tpl->every = 1;
  tpl->unit = TPL_UNIT_MONTH;
  tpl->nextdate = GLOBALS->today;
  // The move leaves tpl empty, so the row is built from the pointer that template_append returns.
  list_add_and_select(d, template_append(std::move(tpl)));
  d->change++;
}

void ui_tpl_manage_edit(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  if (!tpl) return;
  // The dialog edits a scratch transaction, so a cancel leaves the template untouched.
  std::unique_ptr<Transaction> txn = txn_new();
  txn_init_from_template(txn.get(), tpl);
  if (!txn_dialog_run(d, TXN_DLG_EDIT, txn.get())) return;
  template_init_from_txn(tpl, txn.get(), false);
  ui_tpl_manage_select(d, tpl);
  // The row's stored pointer is the same as before the edit, so the store reports no change by
  // itself and the view has to be told.
  ui_treeview_selected_row_changed(d->lv_tpl);
  d->change++;
}

void ui_tpl_manage_duplicate(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  if (!tpl) return;
  // The copy becomes the selected row, so a following Edit works on it and not on the source.
  list_add_and_select(d, template_append(template_clone(tpl)));
  d->change++;
}

void ui_tpl_manage_delete(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_tpl)), &model, &iter))
    return;
  Template *tpl = nullptr;
  gtk_tree_model_get(model, &iter, 0, &tpl, -1);
  if (!tpl) return;
  // Only an unscheduled template in use by an account is refused. A scheduled one may be deleted,
  // and the accounts naming it are reset further down.
  if (!(tpl->recflg & TPL_SCHEDULED) && template_is_used_by_account(tpl)) {
    ui_dialog_message(GTK_WINDOW(d->dialog), GTK_MESSAGE_INFO, _("Template delete"), "%s",
                      _("This template is used as an account template and cannot be deleted."));
    return;
  }
  const char *memo = tpl->wording.empty() ? _("(no memo)") : tpl->wording.c_str();
  g_autofree gchar *title = g_strdup_printf(_("Are you sure you want to permanently delete '%s'?"), memo);
  if (ui_dialog_confirm_action(GTK_WINDOW(d->dialog), title,
                               _("If you delete a scheduled/template, it will be permanently lost."), _("_Delete"),
                               true) != GTK_RESPONSE_OK)
    return;
  // The row goes first, while the template still exists: removing it can emit the selection
  // signal, and no row may be left pointing to a freed template.
  gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
  // A scheduled template may still be an account's default: that key would
  // name nothing.
  for (const auto &[key, acc] : GLOBALS->account_table)
    if (acc->tpl == tpl->key) acc->tpl = 0;
  auto &list = GLOBALS->templates;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == tpl) {
      // Erasing the owning pointer frees the template, so tpl must not be read after this, and the
      // loop has to stop because its iterator is no longer valid.
      list.erase(it);
      break;
    }
  d->change++;
}

void ui_tpl_manage_flag_set(TplManageDialog *d, int flag) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  if (!tpl || flag < 0 || flag >= static_cast<int>(G_N_ELEMENTS(kFlagNames))) return;
  // Setting the flag a template already has is not counted as a change, so it adds nothing to the
  // total passed on at close.
  if (tpl->grpflg != flag) {
    tpl->grpflg = static_cast<decltype(tpl->grpflg)>(flag);
    d->change++;
  }
  // The flag lives in the template and not in a store column, so a redraw is requested directly.
  gtk_widget_queue_draw(d->lv_tpl);
}

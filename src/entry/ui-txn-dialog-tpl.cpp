// The template chooser of the transaction dialog: a popover listing the
// wallet's templates; activating one fills the form from it.
#include <glib/gi18n.h>

#include <cstring>
#include <string>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/template.h"
#include "core/transaction.h"
#include "entry/ui-txn-dialog-internal.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-pickers.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-widgets.h"

namespace {

// Lists the templates in a popover and copies the activated one into the dialog's transaction. A
// list store holds raw template pointers with their labels, and a filter model over it decides row
// by row what shows, reading the check boxes and the search text through the shared dialog record.
// Changing one of those controls refilters the list. Activation writes to the transaction first
// and then refills the form from it.
Template *row_template(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer tpl = nullptr;
  gtk_tree_model_get(model, iter, TPL_COL_TEMPLATE, &tpl, -1);
  return static_cast<Template *>(tpl);
}

bool check_active(GtkWidget *check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

gboolean ui_txn_dialog_template_visible(GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  auto *d = static_cast<TxnDialog *>(data);
  const Template *tpl = row_template(model, iter);
  if (!tpl) return TRUE;
  // With a dialog account of 3, a template for account 5 stays hidden until the box for all
  // accounts is ticked; a dialog account of 0 switches this test off.
  if (!check_active(d->cm_allacc) && d->kacc != 0 && tpl->account != d->kacc) return FALSE;
  if ((tpl->recflg & TPL_SCHEDULED) && !check_active(d->cm_sched)) return FALSE;
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, TPL_COL_LABEL, &label, -1);
  if (label) {
    // Only the ASCII letters are lowered, so accented capitals match only themselves. An empty
    // search text is found in every label and hides nothing.
    g_autofree gchar *text = g_ascii_strdown(label, -1);
    g_autofree gchar *search = g_ascii_strdown(gtk_entry_get_text(GTK_ENTRY(d->ed_search)), -1);
    if (!strstr(text, search)) return FALSE;
  }
  return TRUE;
}

// Orders by the template's wording, not by the label column that the list displays.
gint ui_txn_dialog_template_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  const Template *ta = row_template(model, a);
  const Template *tb = row_template(model, b);
  return jv_string_utf8_compare(ta ? ta->wording.c_str() : nullptr, tb ? tb->wording.c_str() : nullptr);
}

// Ignores the emitting widget, so the same handler serves the check boxes and the search entry.
void ui_txn_dialog_template_refilter(GtkWidget *, gpointer data) {
  gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(static_cast<TxnDialog *>(data)->fi_tpl));
}

void ui_txn_dialog_template_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *, gpointer data) {
  auto *d = static_cast<TxnDialog *>(data);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  // The path belongs to the filter model that the view shows, so the iterator has to come from
  // that model and not from the list store.
  if (!d->txn || !model || !gtk_tree_model_get_iter(model, &iter, path)) return;
  const Template *tpl = row_template(model, &iter);
  if (!tpl) return;
  // What the user typed for the date and the account stays.
  d->txn->date = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date));
  // An account key of 0 means none is chosen, and the transaction then keeps the account it had.
  if (const uint32_t kacc = ui_acc_comboentry_get_key(d->pk_acc)) d->txn->account = kacc;
  txn_init_from_template(d->txn, tpl);
  // The fill overwrites the form from the transaction, so the date and account had to be saved
  // into it first.
  txn_dialog_fill(d);
  txn_dialog_paymode_rule(d);
  ui_txn_dialog_update(d->dialog);
  // Releasing the menu button closes its popover.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->bt_tpl), FALSE);
}

void template_list_fill(TxnDialog *d) {
  UiListRefill fill(d->tv_tpl);
  for (const auto &tpl : GLOBALS->templates) {
    GtkTreeIter iter;
    // The store keeps a bare pointer, neither copied nor freed by it, so the global template list
    // must keep the object alive while the row exists. The label text is copied.
    gtk_list_store_insert_with_values(d->st_tpl, &iter, -1, TPL_COL_TEMPLATE, tpl.get(), TPL_COL_LABEL,
                                      template_label_get(tpl.get()).c_str(), -1);
  }
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(d->st_tpl), ui_txn_dialog_template_compare, nullptr,
                                          nullptr);
  fill.sort_at_end(GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
}

}  // namespace

bool txn_dialog_template_wanted(int kind, int type) {
  if (kind == TXN_DLG_VIEW || type != TXN_DLG_TYPE_TXN || template_count() == 0) return false;
  // An edited transaction gets the chooser only if the preference asks for it; the other kinds
  // that reach this line get it regardless.
  return kind != TXN_DLG_EDIT || PREFS->ShowTemplate;
}

GtkWidget *txn_dialog_template_button_new(TxnDialog *d) {
  d->bt_tpl = gtk_menu_button_new();
  GtkWidget *inner = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(inner, make_image("pan-down-symbolic"));
  gtk_container_add(GTK_CONTAINER(d->bt_tpl), inner);
  ui_widget_set_tooltip_name(d->bt_tpl, _("Use a template"));
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(d->bt_tpl), GTK_ARROW_DOWN);
  gtk_widget_set_halign(d->bt_tpl, GTK_ALIGN_END);

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  d->ed_search = make_search_entry();
  ui_box_pack_start(vbox, d->ed_search);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  ui_box_pack_start_expand(vbox, scrolled);

  d->st_tpl = gtk_list_store_new(2, G_TYPE_POINTER, G_TYPE_STRING);
  d->fi_tpl = gtk_tree_model_filter_new(GTK_TREE_MODEL(d->st_tpl), nullptr);
  // The filter holds its own reference to the store, and the view holds one to the filter. After
  // both releases the record's pointers are borrowed and last as long as the view keeps the
  // models.
  g_object_unref(d->st_tpl);
  gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(d->fi_tpl), ui_txn_dialog_template_visible, d, nullptr);
  d->tv_tpl = gtk_tree_view_new_with_model(d->fi_tpl);
  g_object_unref(d->fi_tpl);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(d->tv_tpl), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(d->tv_tpl), FALSE);
  gtk_tree_view_append_column(
      GTK_TREE_VIEW(d->tv_tpl),
      gtk_tree_view_column_new_with_attributes(nullptr, gtk_cell_renderer_text_new(), "text", TPL_COL_LABEL, nullptr));
  ui_scrolled_set_child(scrolled, d->tv_tpl);

  d->cm_sched = gtk_check_button_new_with_mnemonic(_("Show _scheduled"));
  d->cm_allacc = gtk_check_button_new_with_mnemonic(_("Show _all accounts"));
  ui_box_pack_start(vbox, d->cm_sched);
  ui_box_pack_start(vbox, d->cm_allacc);

  d->po_tpl = make_popover(d->bt_tpl, vbox, GTK_POS_BOTTOM);
  gtk_widget_set_size_request(d->po_tpl, 322, 420);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(d->bt_tpl), d->po_tpl);
  // The swapped connection passes the list as the first argument, so each opening of the popover
  // moves the focus to it.
  g_signal_connect_swapped(d->po_tpl, "map", G_CALLBACK(gtk_widget_grab_focus), d->tv_tpl);

  for (GtkWidget *check : {d->cm_sched, d->cm_allacc})
    g_signal_connect(check, "toggled", G_CALLBACK(ui_txn_dialog_template_refilter), d);
  g_signal_connect(d->ed_search, "changed", G_CALLBACK(ui_txn_dialog_template_refilter), d);
  g_signal_connect(d->tv_tpl, "row-activated", G_CALLBACK(ui_txn_dialog_template_activated), d);

  // Filled last, because each inserted row can run the visibility function, which reads both check
  // boxes and the search entry.
  template_list_fill(d);
  return d->bt_tpl;
}

/*
 * Builds and runs the modal dialogs for unsaved changes, the base currency and the other side of a
 * transfer, and keeps the list model of saved filters up to date. For each dialog one function
 * builds it and another runs it, reads the answer and destroys it. The currency and transfer
 * dialogs keep their state in a record attached to the dialog, so answers must be read before it
 * is destroyed. Their entry points and the filter list functions are placed in the core's call-out
 * table, through which core code can reach them.
 */
#include "shell/app-dialogs.h"

#include <glib/gi18n.h>

#include <array>
#include <memory>
#include <string>

#include "core/account.h"
#include "core/callouts.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/records.h"
#include "core/wallet.h"
#include "entry/entry-services.h"
#include "manage/manage-services.h"
#include "shell/app.h"
#include "shell/list-operation.h"
#include "shell/mainwindow.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr GtkDialogFlags kModalFlags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// ---------------------------------------------------------------- transfer chooser

// Both lists show the same fixed columns.
constexpr std::array<int, 15> kXferLayout = {1, 14, 13, 2, 6, 12, 5, 3, 4, 9, 10, -7, -8, -11, 0};

// Keeps the "Use Selection" button in step with the candidate list; data is the dialog's record.
void transfer_cb_selection_changed(GtkTreeSelection *, gpointer data) {
  ui_dialog_transfer_update_sensitivity(static_cast<TransferDialog *>(data));
}

GtkWidget *framed_list(GtkWidget *view) {
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_margin_start(scrolled, 12);
  ui_scrolled_set_child(scrolled, view);
  return scrolled;
}

// ---------------------------------------------------------------- saved-filter store

GtkListStore *filter_store(GObject *model) { return GTK_IS_LIST_STORE(model) ? GTK_LIST_STORE(model) : nullptr; }

// Searches row by row for the key. On true, iter stands on the row found; on false it is not
// valid, so callers must test the result before using it.
bool filter_store_find(GtkListStore *store, uint32_t key, GtkTreeIter *iter) {
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok; ok = gtk_tree_model_iter_next(model, iter)) {
    // The key column holds an int, so it is read as one and cast back to compare with the unsigned
    // key.
    int k = 0;
    gtk_tree_model_get(model, iter, 0, &k, -1);
    if (static_cast<uint32_t>(k) == key) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- save-changes prompt

GtkWidget *ui_dialog_save_changes_new(bool quitting) {
  g_autofree gchar *base = g_path_get_basename(GLOBALS->path.c_str());
  std::string primary =
      take_string(g_strdup_printf(quitting ? _("Save changes to “%s” before quitting?")
                                           : _("Save changes to “%s” before closing?"),
                                  base));
  std::string secondary = take_string(g_strdup_printf(_("%d unsaved changes will be lost."), GLOBALS->changes_count));
  // The text goes in as an argument to "%s" and not as the format, because a file name may contain
  // a percent sign.
  GtkWidget *dialog = gtk_message_dialog_new(ui_main_window_get(), kModalFlags, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", primary.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  GtkWidget *without = gtk_dialog_add_button(
      GTK_DIALOG(dialog), quitting ? _("Quit _without saving") : _("Close _without saving"), SAVE_CHANGES_WITHOUT);
  GtkWidget *cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Cancel"), SAVE_CHANGES_CANCEL);
  GtkWidget *save =
      gtk_dialog_add_button(GTK_DIALOG(dialog), quitting ? _("_Save and quit") : _("_Save and close"), SAVE_CHANGES_SAVE);
  ui_dialog_button_add_class(dialog, SAVE_CHANGES_SAVE, "suggested-action");

  // GTK 3 marks the action area as deprecated; the macros silence the warning for this one call,
  // which is needed to reach the button box.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget *area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
  G_GNUC_END_IGNORE_DEPRECATIONS
  ui_widget_set_margins(area, 0, 12, 12, 12);
  if (GTK_IS_BUTTON_BOX(area)) {
    gtk_button_box_set_layout(GTK_BUTTON_BOX(area), GTK_BUTTONBOX_SPREAD);
    // The labels differ in length, so each button is allowed its own width instead of that of the
    // widest.
    for (GtkWidget *button : {without, cancel, save})
      gtk_button_box_set_child_non_homogeneous(GTK_BUTTON_BOX(area), button, TRUE);
  }
  // The wider gap sets the button that drops the changes apart from the other two.
  gtk_widget_set_margin_end(without, 32);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), SAVE_CHANGES_SAVE);
  return dialog;
}

bool ui_dialog_save_changes_save() { return mainwin_save_write(false); }

// True means the caller may go on closing. Without changes that is so at once, with no dialog.
// After a choice to save, the result of the write decides, so a write reported as failed stops the
// closing. Cancel, and closing the dialog itself, end in the default case and return false.
bool ui_dialog_save_changes(bool quitting) {
  if (GLOBALS->changes_count == 0) return true;
  GtkWidget *dialog = ui_dialog_save_changes_new(quitting);
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  ui_widget_destroy(dialog);
  switch (response) {
    case SAVE_CHANGES_WITHOUT: return true;
    case SAVE_CHANGES_SAVE: return ui_dialog_save_changes_save();
    default: return false;
  }
}

// ---------------------------------------------------------------- base currency

void ui_dialog_upgrade_update_label(UpgradeDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // Drops a choice that was not applied, so that the record agrees with the label, which shows the
  // wallet's present base currency.
  rec->pending = nullptr;
  const Currency *cur = currency_get(GLOBALS->curr);
  std::string text = cur ? take_string(g_strdup_printf("%s - %s", cur->iso.c_str(), cur->name.c_str())) : "";
  gtk_label_set_text(GTK_LABEL(rec->label), text.c_str());
}

void ui_dialog_upgrade_cb_change(GtkButton *, gpointer data) {
  auto *rec = static_cast<UpgradeDialog *>(data);
  CurSelectResult result;
  const int response = ui_cur_select_dialog(GTK_WINDOW(rec->dialog), CUR_SELECT_BASE, &result);
  // A cancelled chooser keeps the earlier choice, which the label shows.
  if (response != GTK_RESPONSE_ACCEPT || !result.curfmt) return;
  // Nothing in the wallet changes yet: the choice waits here until ui_dialog_upgrade_apply sees
  // that the dialog was accepted.
  rec->pending = result.curfmt;
  std::string text = take_string(g_strdup_printf("%s - %s", rec->pending->iso, rec->pending->name));
  gtk_label_set_text(GTK_LABEL(rec->label), text.c_str());
}

GtkWidget *ui_dialog_upgrade_new() {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Upgrade"), ui_main_window_get(), kModalFlags, _("_Cancel"),
                                                  GTK_RESPONSE_CANCEL, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The dialog takes over the record, and rec stays usable as handler data while the dialog lives.
  auto *rec = record_attach(dialog, std::make_unique<UpgradeDialog>());
  rec->dialog = dialog;

  GtkWidget *grid = ui_dialog_form_grid(dialog, 12);

  GtkWidget *label = gtk_label_new(_("Select a base currency"));
  ui_label_set_attributes(label, {{PANGO_ATTR_WEIGHT, 700}, {PANGO_ATTR_SCALE, 1.2}});
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 3, 1);

  label = gtk_label_new(
      _("Starting v5.1, Jarvelle can manage several currencies\nif the currency below is not correct, please change "
        "it:"));
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), label, 0, 1, 3, 1);

  gtk_grid_attach(GTK_GRID(grid), make_label_right(_("Currency:")), 0, 2, 1, 1);
  rec->label = gtk_label_new(nullptr);
  gtk_widget_set_halign(rec->label, GTK_ALIGN_START);
  gtk_widget_set_valign(rec->label, GTK_ALIGN_CENTER);
  gtk_grid_attach(GTK_GRID(grid), rec->label, 1, 2, 1, 1);
  rec->change = gtk_button_new_with_mnemonic(_("C_hange"));
  gtk_grid_attach(GTK_GRID(grid), rec->change, 2, 2, 1, 1);
  g_signal_connect(rec->change, "clicked", G_CALLBACK(ui_dialog_upgrade_cb_change), rec);

  // Can run only once rec->label exists, since it writes the text into it.
  ui_dialog_upgrade_update_label(rec);
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
  return dialog;
}

UpgradeDialog *ui_dialog_upgrade_get(GtkWidget *dialog) { return record_get<UpgradeDialog>(dialog); }

void ui_dialog_upgrade_apply(UpgradeDialog *rec, int response) {
  g_return_if_fail(rec != nullptr);
  // Accepting without a pending choice confirms the currency already shown, so nothing is
  // replaced.
  if (response == GTK_RESPONSE_ACCEPT && rec->pending) wallet_base_currency_replace(rec->pending);
  // Runs whatever the response, so accounts get a currency even after a cancel. It comes after the
  // replacement so as to use the base currency in force by then.
  for (auto &[key, acc] : GLOBALS->account_table) account_currency_set(acc.get(), GLOBALS->curr);
}

void ui_dialog_upgrade_choose_currency() {
  GtkWidget *dialog = ui_dialog_upgrade_new();
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  // The record goes with the dialog, so the choice is applied before the dialog is destroyed.
  ui_dialog_upgrade_apply(ui_dialog_upgrade_get(dialog), response);
  ui_widget_destroy(dialog);
  // Lets GTK work through the closing of the dialog before the caller goes on.
  ui_events_process_pending();
}

// ---------------------------------------------------------------- transfer chooser

void ui_dialog_transfer_update_sensitivity(TransferDialog *rec) {
  g_return_if_fail(rec != nullptr);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(rec->dialog), XFER_SELECT_USE,
                                    ui_dialog_transfer_get_selected(rec) != nullptr);
}

Transaction *ui_dialog_transfer_get_selected(TransferDialog *rec) {
  g_return_val_if_fail(rec != nullptr, nullptr);
  return list_txn_get_active_transaction(rec->candidates);
}

GtkWidget *ui_dialog_transfer_new(GtkWindow *parent, Transaction *src, const std::vector<Transaction *> &candidates) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Select action for target creation"), parent, kModalFlags,
                                                  _("_Cancel"), GTK_RESPONSE_CANCEL, _("Create _New"),
                                                  XFER_SELECT_NEW, _("Use _Selection"), XFER_SELECT_USE, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), XFER_SELECT_USE);
  auto *rec = record_attach(dialog, std::make_unique<TransferDialog>());
  rec->dialog = dialog;

  if (GtkWindow *main = ui_main_window_get()) {
    int h = 0;
    gtk_window_get_size(main, nullptr, &h);
    // The width follows from the height of the main window: 900 gives 900 * 1.33 / 1.618 = 739
    // after truncation, and 739 * 3 / 2 = 1108 in whole numbers. The height is left to the
    // content. Without a main window no default size is set.
    const int w = static_cast<int>(h * 1.33 / 1.61803399);
    gtk_window_set_default_size(GTK_WINDOW(dialog), w * 3 / 2, -1);
  }

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(box, 18);
  ui_box_pack_start_expand(content, box);

  ui_box_pack_start(box, make_label_heading(_("Source transfer")));
  rec->source = list_txn_view_new(LIST_TXN_TYPE_XFERSOURCE, kXferLayout);
  // The source list is there to be read, not chosen from, so rows cannot be selected.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->source)), GTK_SELECTION_NONE);
  ui_box_pack_start(box, framed_list(rec->source));

  GtkWidget *heading = make_label_heading(_("Target association suggested"));
  gtk_widget_set_margin_top(heading, 18);
  ui_box_pack_start(box, heading);
  rec->label = make_label_xy(nullptr, 0.0f, 0.5f);
  gtk_widget_set_halign(rec->label, GTK_ALIGN_START);
  gtk_widget_set_margin_start(rec->label, 12);
  ui_box_pack_start(box, rec->label);

  rec->candidates = list_txn_view_new(LIST_TXN_TYPE_XFERTARGET, kXferLayout);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->candidates)), GTK_SELECTION_SINGLE);
  GtkWidget *scrolled = framed_list(rec->candidates);
  gtk_widget_set_size_request(scrolled, -1, 241);
  ui_box_pack_start_expand(box, scrolled);

  // The source may be null; its list then stays empty and the dialog still works.
  if (src) {
    ListTxnStore *store = list_txn_view_get_store(rec->source);
    list_txn_store_clear(store);
    list_txn_store_append(store, src, src->amount, nullptr);
  }
  ListTxnStore *store = list_txn_view_get_store(rec->candidates);
  list_txn_store_clear(store);
  // Candidates are added as the caller's own pointers, so the transactions must outlive the
  // dialog.
  for (Transaction *t : candidates) list_txn_store_append(store, t, t->amount, nullptr);

  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->candidates)), "changed",
                   G_CALLBACK(transfer_cb_selection_changed), rec);
  gtk_label_set_text(GTK_LABEL(rec->label),
                     candidates.empty() ? _("No transaction match.")
                                        : _("Jarvelle has found some transaction that may be the associated "
                                            "transaction for the internal transfer."));

  gtk_widget_show_all(box);
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(rec->source));
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(rec->candidates));
  // Puts the candidates with the highest match value at the top.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_MATCH, GTK_SORT_DESCENDING);
  // This button is the default response, yet it stays off until the selection handler sees a
  // chosen row, so pressing Enter cannot return an empty selection.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), XFER_SELECT_USE, FALSE);
  return dialog;
}

TransferDialog *ui_dialog_transfer_get(GtkWidget *dialog) { return record_get<TransferDialog>(dialog); }

int ui_dialog_transfer_select_target(GtkWindow *parent, Transaction *src,
                                     const std::vector<Transaction *> &candidates, Transaction **out) {
  GtkWidget *dialog = ui_dialog_transfer_new(parent, src, candidates);
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  // The caller may pass null when just the response matters. Otherwise the result is cleared
  // first, so it is null unless "Use Selection" was chosen, and it is read while the list still
  // exists.
  if (out) {
    *out = nullptr;
    if (response == XFER_SELECT_USE) *out = ui_dialog_transfer_get_selected(ui_dialog_transfer_get(dialog));
  }
  ui_widget_destroy(dialog);
  return response;
}

// ---------------------------------------------------------------- call-outs

void app_callouts_register() {
  // A reference to the shared table, so the assignments below take effect for the core directly.
  CoreCallouts &c = core_callouts();
  c.xfer_choose = [](Transaction *src, const std::vector<Transaction *> &candidates, Transaction **chosen) {
    return ui_dialog_transfer_select_target(ui_main_window_get(), src, candidates, chosen);
  };
  c.base_currency_ask = [] { ui_dialog_upgrade_choose_currency(); };
  // The core handles the model as a plain GObject; filter_store checks the type again before the
  // functions below use it.
  c.filter_model_new = []() -> GObject * { return G_OBJECT(ui_flt_fav_model_new()); };
  c.filter_model_add = [](GObject *model, uint32_t key, const std::string &name) {
    // Column 0 takes the key and column 1 the name, the layout that filter_store_find and the
    // renaming rely on.
    if (GtkListStore *store = filter_store(model))
      gtk_list_store_insert_with_values(store, nullptr, -1, 0, static_cast<int>(key), 1, name.c_str(), -1);
  };
  c.filter_model_remove = [](GObject *model, uint32_t key) {
    GtkTreeIter iter;
    // The store is tested first because the search needs a valid one. A key that is not in the
    // list changes nothing.
    if (GtkListStore *store = filter_store(model); store && filter_store_find(store, key, &iter))
      gtk_list_store_remove(store, &iter);
  };
  c.filter_model_rename = [](GObject *model, uint32_t key, const std::string &name) {
    GtkTreeIter iter;
    // Just the name column is written, so the row keeps its key.
    if (GtkListStore *store = filter_store(model); store && filter_store_find(store, key, &iter))
      gtk_list_store_set(store, &iter, 1, name.c_str(), -1);
  };
}

/*
 * Supplies the payee side of the list manager: it gives the frame its texts and list view, then
 * answers the frame's calls to fill, edit, merge, delete, import and export. The selected row's
 * key links the view to the payee table, so methods read the key first and fetch the record from
 * it. Key 0 stands for no payee; edit and delete leave it alone, and deletion moves a payee's
 * transactions to it. Edits are written to the records directly and counted in `changes`.
 */
#include "manage/ui-pay-manage.h"

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/payee.h"
#include "manage/list-check.h"
#include "manage/manage-services.h"
#include "manage/ui-manage-kinds.h"
#include "manage/ui-pickers.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

// ---------------------------------------------------------------- building and running

void ui_pay_manage_dialog_new(PayManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  rec->texts.duplicate = _("Duplicate payee name. Try another name.");
  rec->texts.merge_primary = _("Merge payee '%s'");
  rec->texts.merge_secondary = _("Transactions assigned to this payee,\nwill be moved to the payee selected below.");
  rec->texts.merge_delete = _("_Delete the payee '%s'");
  rec->texts.delete_used = _("This payee is used.\nAny transaction using that payee will be set to (no payee)");
  rec->texts.unused_primary = _("Delete unused payee");
  rec->texts.unused_secondary = _("Are you sure you want to\npermanently delete unused payee?");
  rec->texts.rename_refused = _("Cannot rename this Payee,\nfrom '%s' to '%s',\nthis name already exists.");
  ui_manage_frame_new(rec, _("Manage Payees"), 2, 3);
  rec->view = ui_pay_listview_new(false, true);
  ManageLayout layout;
  layout.quick_add = {_("new payee")};
  ui_manage_frame_layout(rec, layout);
}

PayManageDialog *ui_pay_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<PayManageDialog>(widget);
}

void ui_pay_manage_dialog() {
  ui_manage_frame_run_new<PayManageDialog>(ui_pay_manage_dialog_new);
}

// ---------------------------------------------------------------- list and sensitivity

void PayManageDialog::populate() {
  // Search text and hidden state are read afresh on each call, so the list follows what the frame
  // holds at that moment.
  const std::string search = ui_manage_frame_search_text(this);
  ui_pay_listview_populate(view, search.c_str(), ui_manage_frame_with_hidden(this));
}

uint32_t PayManageDialog::selected_key() { return ui_pay_listview_get_selected_key(view); }

std::string PayManageDialog::selected_name() {
  Payee *pay = payee_get(selected_key());
  // The name is returned as a copy, and is empty when the selected key has no record.
  return pay ? pay->name : std::string();
}

// ---------------------------------------------------------------- quick add

bool PayManageDialog::quick_add(int, const std::string &name) {
  auto pay = payee_new();
  pay->name = name;
  // The row is built from the pointer payee_append returns, not from the local. A null result
  // means nothing was stored, so no row is added and the caller gets false.
  Payee *added = payee_append(pay);
  if (!added) return false;
  ui_pay_listview_add(view, added);
  return true;
}

// ---------------------------------------------------------------- edit

void PayManageDialog::edit() {
  Payee *pay = payee_get(selected_key());
  if (!pay || pay->key == 0) return;
  ManageEditDialog ed = ui_manage_edit_dialog_new(this, _("Edit Payee"), pay->name.c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(ed.name), 24);
  GtkWidget *grid = ed.grid;

  GtkWidget *label = make_label_xy(_("Notes:"), 1.0f, 0.0f);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), label, 0, 1, 1, 1);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 24);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  GtkWidget *notes = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(notes), GTK_WRAP_WORD);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(notes)), pay->notes.c_str(), -1);
  ui_scrolled_set_child(scrolled, notes);
  gtk_grid_attach(GTK_GRID(grid), scrolled, 1, 1, 1, 1);

  GtkWidget *heading = make_label_heading(_("Default Fill"));
  gtk_widget_set_margin_top(heading, 18);
  gtk_grid_attach(GTK_GRID(grid), heading, 0, 2, 3, 1);

  label = make_label_right(_("Catego_ry:"));
  gtk_grid_attach(GTK_GRID(grid), label, 0, 3, 1, 1);
  GtkWidget *category = ui_cat_comboentry_new(label);
  gtk_widget_set_hexpand(category, TRUE);
  ui_cat_comboentry_set_active(category, pay->category);
  gtk_grid_attach(GTK_GRID(grid), category, 1, 3, 1, 1);

  label = make_label_right(_("Pa_yment:"));
  gtk_grid_attach(GTK_GRID(grid), label, 0, 4, 1, 1);
  GtkWidget *paymode = make_paymode_combo(label);
  ui_combo_set_active_key(paymode, pay->paymode);
  gtk_widget_set_halign(paymode, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), paymode, 1, 4, 1, 1);
  // GTK 3 widgets start hidden, so everything attached above needs this before the dialog runs.
  gtk_widget_show_all(grid);
  gtk_widget_grab_focus(ed.name);

  // Any other response drops what was typed. The widgets are read in this block because they go
  // away with the dialog at the end.
  if (ui_dialog_run(GTK_DIALOG(ed.dialog)) == GTK_RESPONSE_ACCEPT) {
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(ed.name));
    if (!typed.empty() && typed != pay->name) {
      // Copied before the rename, since the refusal message still needs the old name afterwards.
      const std::string from = pay->name;
      if (payee_rename(pay, typed.c_str())) {
        ui_manage_frame_renamed(this);
        changes++;
      } else {
        // A refused name does not end the edit: category, payment mode and notes below are still
        // saved.
        ui_manage_rename_refused(this, GTK_WINDOW(ed.dialog), from.c_str(), typed.c_str());
      }
    }
    // Text that names no category creates one here, so accepting the dialog can add to the
    // category table.
    const uint32_t kcat = ui_cat_comboentry_get_key_add_new(category);
    const auto mode = static_cast<uint16_t>(ui_combo_get_active_key(paymode));
    std::string text = ui_manage_text_view_get(notes);
    // The three fields count as one change, so an accepted dialog adds at most 2 to `changes`: one
    // for the name and one for these.
    if (kcat != pay->category || mode != pay->paymode || text != pay->notes) {
      pay->category = kcat;
      pay->paymode = mode;
      pay->notes = std::move(text);
      changes++;
    }
    ui_treeview_selected_row_changed(view);
  }
  ui_widget_destroy(ed.dialog);
}

// ---------------------------------------------------------------- merge

GtkWidget *PayManageDialog::merge_chooser_new() { return ui_pay_comboentry_new(nullptr); }

// Tests for text, not for an existing payee, because merge creates a payee for a name it does not
// find.
bool PayManageDialog::merge_has_target(GtkWidget *chooser) {
  const char *text = gtk_entry_get_text(GTK_ENTRY(ui_pay_comboentry_get_entry(chooser)));
  return text && *text;
}

bool PayManageDialog::merge(uint32_t source, GtkWidget *chooser, bool delete_source) {
  Payee *src = payee_get(source);
  const uint32_t target_key = ui_pay_comboentry_get_key_add_new(chooser);
  Payee *target = payee_get(target_key);
  // A merge into no payee or into the source itself is refused before any transaction moves.
  if (!src || !target || target_key == 0 || target_key == source) return false;
  payee_move(source, target_key);
  // The counters follow the transactions without a recount: a source with 3 and 5 merged into a
  // target with 2 and 2 leaves 5 and 7 there, and 0 and 0 on the source.
  target->nb_use_txn += src->nb_use_txn;
  target->nb_use_all += src->nb_use_all;
  src->nb_use_txn = 0;
  src->nb_use_all = 0;
  // Comes last because the source record is read and written just above.
  if (delete_source) payee_remove(source);
  return true;
}

// ---------------------------------------------------------------- delete, hide, usage

void PayManageDialog::usage_compute() { payee_usage_compute(); }

int PayManageDialog::usage_of_selected() {
  Payee *pay = payee_get(selected_key());
  // Returns the stored counter and computes nothing itself, so it is as fresh as the last update
  // of the counters.
  return pay ? static_cast<int>(pay->nb_use_all) : 0;
}

void PayManageDialog::remove_selected() {
  // The key is taken first, since the selection no longer gives it once the row is gone.
  // Transactions move to key 0 before the payee is removed, so they are not left pointing at a
  // missing record, and the row goes before the record it shows.
  const uint32_t key = selected_key();
  if (key == 0) return;
  payee_move(key, 0);
  ui_pay_listview_remove_selected(view);
  payee_remove(key);
}

void PayManageDialog::toggle_hidden() {
  // Flips the bit, so a second call restores the first state. The list is not refilled here.
  if (Payee *pay = payee_get(selected_key())) pay->flags ^= PAY_HIDDEN;
}

void PayManageDialog::usage_columns_show(bool show) { ui_manage_usage_columns_show(view, show); }

// ---------------------------------------------------------------- menu

int PayManageDialog::delete_unused() { return payee_delete_unused(); }

bool PayManageDialog::import_file(const char *path) {
  // The payee file has no format error; a file that cannot be read says so.
  std::string error;
  if (!payee_file_import(path, &error))
    ui_manage_file_error(dialog, error);
  // True is returned after a failure too; the message is the only sign of it.
  return true;
}

void PayManageDialog::export_file(const char *path) {
  std::string error;
  if (!payee_file_export(path, &error))
    ui_manage_file_error(dialog, error);
}

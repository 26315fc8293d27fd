// The common dialogs that need the shell: the save-changes prompt (it saves
// through the shell's file naming and backups), the transfer target chooser
// (it shows the transaction list view) and the base-currency question of old
// files (it asks through the currency chooser of the managers). They run
// through the same scripted-answer seam as every dialog (widgets/ui-dialogs.h).
// The shell registers the last two, and the saved-filter list store, as the
// core's call-outs when it starts with a display.
#pragma once

#include <vector>

#include <gtk/gtk.h>

struct IsoCurrency;
struct Transaction;

// Answers of the save-changes prompt.
enum : int { SAVE_CHANGES_WITHOUT = 0, SAVE_CHANGES_CANCEL = 1, SAVE_CHANGES_SAVE = 2 };

// Asks whether to save unsaved changes, and saves. True when the caller may
// go on (quit, close, open another file); false when it must stop: the user
// cancelled, closed the prompt or the file chooser, or the file could not be
// written (a "File error" message then names it).
bool ui_dialog_save_changes(bool quitting);
GtkWidget *ui_dialog_save_changes_new(bool quitting);
// The save of the prompt's "Save" answer; false when it did not happen.
bool ui_dialog_save_changes_save();

// The base currency of a file from before several currencies existed.
void ui_dialog_upgrade_choose_currency();
struct UpgradeDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *label = nullptr;
  GtkWidget *change = nullptr;
  const IsoCurrency *pending = nullptr;
};
// The dialog, which owns its record.
GtkWidget *ui_dialog_upgrade_new();
UpgradeDialog *ui_dialog_upgrade_get(GtkWidget *dialog);
// Shows the current base currency and forgets any pending choice.
void ui_dialog_upgrade_update_label(UpgradeDialog *rec);
void ui_dialog_upgrade_cb_change(GtkButton *button, gpointer data);
// After the run: the pending choice on ACCEPT, the base currency on every
// account whatever the response.
void ui_dialog_upgrade_apply(UpgradeDialog *rec, int response);

// Answers of the transfer target chooser.
enum : int { XFER_SELECT_USE = 1, XFER_SELECT_NEW = 2 };

// The other side of an internal transfer: 1 with the chosen candidate in
// *out (not a copy), 2 to create it, CANCEL or DELETE_EVENT to refuse.
int ui_dialog_transfer_select_target(GtkWindow *parent, Transaction *src,
                                     const std::vector<Transaction *> &candidates, Transaction **out);
struct TransferDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *source = nullptr;      // list of the transaction being linked
  GtkWidget *label = nullptr;       // the explanation
  GtkWidget *candidates = nullptr;  // list of the candidates
};
GtkWidget *ui_dialog_transfer_new(GtkWindow *parent, Transaction *src, const std::vector<Transaction *> &candidates);
TransferDialog *ui_dialog_transfer_get(GtkWidget *dialog);
// The selected candidate, or NULL.
Transaction *ui_dialog_transfer_get_selected(TransferDialog *rec);
void ui_dialog_transfer_update_sensitivity(TransferDialog *rec);

// Makes these dialogs and the saved-filter store the core's call-outs.
void app_callouts_register();

// What the lower subsystems call of transaction editing, filtering and the
// import assistant.
#pragma once

#include <cstdint>
#include <functional>

#include <gtk/gtk.h>

struct Filter;
struct Template;
struct Transaction;

enum TxnDialogKind : int { TXN_DLG_ADD = 1, TXN_DLG_INHERIT = 2, TXN_DLG_EDIT = 3, TXN_DLG_VIEW = 4 };
enum TxnDialogType : int { TXN_DLG_TYPE_TXN = 1, TXN_DLG_TYPE_TEMPLATE = 2, TXN_DLG_TYPE_POSTSCHED = 3 };

// ---------------------------------------------------------------- transaction dialog

// Builds the modal dialog (not run), which owns its record.
GtkWidget *ui_txn_dialog_new(GtkWindow *parent, TxnDialogKind kind, TxnDialogType type, uint32_t kacc);
// The transaction to show and edit; the caller keeps it.
void ui_txn_dialog_set_txn(GtkWidget *dialog, Transaction *txn);
// Reads the widgets into that transaction and returns it.
Transaction *ui_txn_dialog_get_txn(GtkWidget *dialog);
void ui_txn_dialog_show_created(GtkWidget *dialog, Transaction *txn);
// Before the caller destroys the dialog.
void ui_txn_dialog_dispose(GtkWidget *dialog);
// Edits a stored transaction; old is the caller's unchanged copy. Returns
// the response.
int ui_txn_dialog_edit_run(GtkWindow *parent, Transaction *old, Transaction *txn);
void ui_txn_dialog_view_run(GtkWindow *parent, Transaction *txn);
void ui_split_view_dialog(GtkWindow *parent, Transaction *txn);

// The add loop of the ledgers and the main window: kind TXN_DLG_ADD, or
// TXN_DLG_INHERIT of `source`, for the account key (0 for none). Each stored
// transaction counts one change and is handed to on_added. Returns the
// number added.
int ui_txn_dialog_add_run(GtkWindow *parent, TxnDialogKind kind, uint32_t kacc, const Transaction *source,
                          const std::function<void(Transaction *stored)> &on_added);
// Posts the template's next occurrence through the dialog (one pass); the
// template advances and one change counts only when the occurrence was
// stored. The stored transaction, or nullptr.
Transaction *ui_txn_dialog_post_scheduled(GtkWindow *parent, Template *tpl);

// ---------------------------------------------------------------- multiple edit

GtkWidget *ui_multipleedit_dialog_new(GtkWindow *parent, GtkWidget *listview);
void ui_multipleedit_dialog_fill_common(GtkWidget *dialog, Transaction *txn);
void ui_multipleedit_dialog_fill_column(GtkWidget *dialog, Transaction *txn, int column);
// The number of changes; *date_changed becomes 1 when a date changed.
int ui_multipleedit_dialog_apply(GtkWidget *dialog, int *date_changed);

// ---------------------------------------------------------------- filters

// Responses of the filter dialog beside GTK_RESPONSE_ACCEPT ("_Use") and
// GTK_RESPONSE_REJECT ("_Cancel").
enum : int { FILTER_RESPONSE_SAVE_USE = 33, FILTER_RESPONSE_RESET = 55 };

// Edits the working filter; returns the response (-2 cancel, -3 use, 33
// save and use, 55 reset).
int ui_flt_edit_dialog(GtkWindow *parent, Filter *filter, bool show_account, bool from_ledger);
// Saved-filter keys and names, "(default)" (key 0) first; the caller owns it.
GtkListStore *ui_flt_fav_model_new();
GtkWidget *ui_flt_fav_new(GtkWindow *window, Filter *filter);
GtkWidget *ui_flt_fav_get_combobox(GtkWidget *widget);
Filter *ui_flt_fav_get_active(GtkWidget *widget);
void ui_flt_fav_update(GtkWidget *widget);
// Copies the working filter into the active saved filter when it has
// counted changes.
void ui_flt_fav_save(GtkWidget *widget);

// ---------------------------------------------------------------- other windows

void ui_tpl_manage_dialog(Template *tpl);
// Takes over the NULL-ended list of file names (or NULL).
GtkWidget *ui_import_assistant_new(gchar **files);

// The import assistant: a modal GtkAssistant that reads statements (OFX/QFX,
// QIF, CSV) into an ImportContext, shows one page per import account and
// applies the choices to the wallet on "Apply".
//
// The assistant owns its record; the handlers below are the
// ones the assistant and its pages connect, public so that tests can drive
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "core/import.h"

// Widgets of one import-account page.
struct ImportAccountPage {
  GtkWidget *im_date_error = nullptr, *lb_date_error = nullptr;
  GtkWidget *im_hint = nullptr, *lb_into = nullptr;
  GtkWidget *lb_counts = nullptr;
  GtkWidget *lk_all = nullptr, *lk_none = nullptr, *lk_invert = nullptr, *lk_valid = nullptr;
  GtkWidget *cb_target = nullptr, *im_warn = nullptr;
  GtkWidget *lv_staged = nullptr, *ex_duplicates = nullptr, *lv_duplicates = nullptr;
  GtkWidget *stack_options = nullptr;
  GtkWidget *gr_case_sign = nullptr, *hb_date_error = nullptr, *hb_date_order = nullptr;
  GtkWidget *hb_ofx = nullptr, *hb_qif = nullptr, *hb_select = nullptr;
  GtkWidget *ex_log = nullptr, *tv_log = nullptr;
  GtkWidget *cb_date_order = nullptr, *sp_date_gap = nullptr;
  GtkWidget *cm_sentence_case = nullptr, *cm_toggle_amount = nullptr;
  GtkWidget *cb_ofx_name = nullptr, *cb_ofx_memo = nullptr;
  GtkWidget *cm_qif_memo = nullptr, *cm_qif_swap = nullptr;
};

struct ImportLoadJob;

struct ImportAssistant {
  GtkWidget *assistant = nullptr;
  GtkWidget *cm_no_intro = nullptr;
  GtkWidget *lv_files = nullptr, *bt_add = nullptr, *bt_delete = nullptr;
  // The import page: the message of too many accounts, the progress of the read.
  GtkWidget *hb_too_many = nullptr, *bx_reading = nullptr, *pb_reading = nullptr;
  // The read running on its own thread, while there is one; then the
  // building of the account pages, one page per turn of the main loop.
  ImportLoadJob *job = nullptr;
  GCancellable *cancellable = nullptr;
  guint progress_timer = 0;
  guint build_idle = 0;
  int build_next = 0;  // id of the import account whose page comes next
  // Indexed by import-account id (entry 0 unused).
  std::vector<std::unique_ptr<ImportAccountPage>> pages;
  GtkWidget *lb_summary = nullptr;
  GtkWidget *cm_pending = nullptr, *cm_payee_defaults = nullptr, *cm_assign_rules = nullptr;
  ImportContext ctx;
  bool applied = false;  // "Apply" stored the chosen transactions
};

// Assistant pages before the first account page.
enum : int { IMPORT_PAGE_INTRO = 0, IMPORT_PAGE_FILES = 1, IMPORT_PAGE_IMPORT = 2, IMPORT_PAGE_FIRST_ACCOUNT = 3 };

// Columns of the file list; the tooltip says why a file cannot be read.
enum : int { LST_IMPFILE_DATAS = 0, LST_IMPFILE_NAME = 1, LST_IMPFILE_TOOLTIP = 2, NUM_LST_IMPFILE = 3 };

// More import accounts than this keep the assistant on the import page.
constexpr size_t IMPORT_ACCOUNTS_MAX = 100;

ImportAssistant *ui_import_assistant_get(GtkWidget *widget);

// True while the statements are read or their pages built (the import page
// shows the progress; Back and Cancel stop both, which leaves the wallet as
// it is).
bool ui_import_assistant_loading(const ImportAssistant *data);
// Sets the sensitivity and visibility of the file list's commands, of the
// import page's progress and message and of the current account page's
// controls from the files, the read and the import account.
void ui_import_assistant_update(ImportAssistant *data);
// Reads of any assistant whose thread has not finished yet.
int ui_import_loads_running();
// Tests: while held, a read's thread waits before it reads (a stopped read
// does not wait).
void ui_import_read_hold(bool held);

// ---------------------------------------------------------------- assistant

void ui_import_assistant_prepare(GtkWidget *assistant, GtkWidget *page, gpointer user_data);
void ui_import_assistant_apply(GtkWidget *assistant, gpointer user_data);
void ui_import_assistant_close(GtkWidget *widget, gpointer user_data);
void ui_import_page_filechooser_map(GtkWidget *widget, gpointer user_data);

// Lists an accepted file.
void ui_import_file_list_add(ImportAssistant *data, ImportFile *file);
// import_file_add and listing; a refusal with a reason is shown in a
// message naming the file.
bool ui_import_file_add_path(ImportAssistant *data, const char *path);
void ui_import_file_add_dialog(GtkWidget *widget, gpointer user_data);
void ui_import_file_remove(GtkWidget *widget, gpointer user_data);
// Adds the local files of a text/uri-list (what a drop carries); a URI
// that names no local file is logged and skipped. The number listed.
int ui_import_file_uris_add(ImportAssistant *data, const char *uri_list);
void ui_import_file_drop(GtkWidget *widget, GdkDragContext *context, gint x, gint y, GtkSelectionData *selection,
                         guint info, guint time, gpointer user_data);
bool ui_import_page_filechooser_complete(ImportAssistant *data);
// Too many import accounts for one run: false keeps the assistant on the
// import page with its message.
bool ui_import_account_count_check(ImportAssistant *data);
void ui_import_summary_update(ImportAssistant *data);

// ---------------------------------------------------------------- account page

GtkWidget *ui_import_page_account_create(GtkWidget *assistant, int32_t id, ImportAssistant *data);
void ui_import_page_account_fill(ImportAssistant *data);
void ui_import_page_account_update(ImportAssistant *data);
void ui_import_page_account_counts_update(ImportAssistant *data);
// The import account of the current page and its page record (nullptr when
// the current page is no account page).
ImportAccount *ui_import_page_account_current(ImportAssistant *data, ImportAccountPage **page);

void ui_import_page_account_changed(GtkWidget *widget, gpointer user_data);
void ui_import_page_account_option_changed(GtkWidget *widget, gpointer user_data);
gboolean ui_import_page_account_select_link(GtkWidget *label, const gchar *uri, gpointer user_data);
void ui_import_page_account_selection_changed(GtkTreeSelection *selection, gpointer user_data);

GtkWidget *ui_genacc_comboboxtext_new(GtkWidget *label);
int ui_genacc_comboboxtext_get_active(GtkWidget *widget);
void ui_genacc_comboboxtext_set_active(GtkWidget *widget, int id);

// Columns of the staged list's store.
enum : int { LST_IMPTXN_DATAS = 0, NUM_LST_IMPTXN = 1 };
GtkWidget *ui_import_txn_list_new();
void list_txn_importfixed_toggled(GtkCellRendererToggle *cell, gchar *path_string, gpointer userdata);
gint ui_import_txn_list_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer userdata);

// The main window's file commands: New, Open, Open Recent, Restore backup,
// Save, Save As, Revert and Close, dropped files and the recent documents.
// Every road that replaces the wallet asks the save question first.
#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/scheduled.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "entry/entry-services.h"
#include "manage/manage-services.h"
#include "shell/app-dialogs.h"
#include "shell/app.h"
#include "shell/mainwindow.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

GtkWindow *main_window() { return GLOBALS->main_window ? GTK_WINDOW(GLOBALS->main_window) : nullptr; }

// An empty path gives ".", as g_path_get_basename does, and "/home/x/a.xjv" gives "a.xjv".
std::string base_name(const std::string &path) { return take_string(g_path_get_basename(path.c_str())); }

// The message of a load that failed.
void load_error_show(int result, const std::string &path) {
  // Stays null for a result without a text of its own. Each format set below takes exactly one %s,
  // the path, so a new case must do the same.
  const char *format = nullptr;
  switch (result) {
    case XML_LOAD_UNREADABLE: format = _("I/O error for file '%s'."); break;
    case XML_LOAD_NOT_DATAFILE: format = _("The file '%s' is not a valid Jarvelle file."); break;
    case XML_LOAD_NEWER:
      format = _("The file '%s' was saved with a higher version of Jarvelle\nand cannot be loaded by the current version.");
      break;
    default: break;
  }
  if (format)
    ui_dialog_message(main_window(), GTK_MESSAGE_ERROR, _("File error"), format, path.c_str());
  else
    ui_dialog_message(main_window(), GTK_MESSAGE_ERROR, _("File error"), "%s", _("Unknown error"));
}

// Writes the wallet to its path, with the copies taken before; the path has
// the data-file extension by then.
bool save_to_path(const char *chosen) {
  // chosen is null when the wallet keeps its name. The path has to be settled first, because the
  // write below reads it from GLOBALS->path.
  app_filename_set_ensure_ext(chosen);
  app_file_backup();
  return xml_file_save(GLOBALS->path.c_str()) == XML_SAVE_OK;
}

}  // namespace

// ---------------------------------------------------------------- load and open

namespace {

// remember: a file read whole becomes the last opened and a recent file.
int load_path(GtkWidget *widget, bool remember) {
  // Returning before the clear leaves the open wallet as it is when there is no path to read.
  if (GLOBALS->path.empty()) return 0;
  MainWindow *rec = mainwin_get(widget);
  // Lives until the function returns, so it spans the load, the posting and the messages.
  MainWinBusy busy(rec);
  GtkWidget *window = rec ? rec->window : nullptr;
  // The old wallet is gone before the new file is read, and a failed load cannot bring it back.
  // Hence the callers' save question has to come earlier.
  mainwin_clear_all(window, false);
  GLOBALS->is_new = false;

  // A copy, so that the messages and the recent list name the file that was read, even if
  // GLOBALS->path changes on the way.
  const std::string path = GLOBALS->path;
  const int result = xml_file_load(path.c_str());
  const bool damaged = result == XML_LOAD_DAMAGED;
  if (result == XML_LOAD_OK || damaged) {
    // Notes the file's state as read; mainwin_save_write later asks wallet_file_changed_on_disk,
    // which needs this to notice a change from outside.
    wallet_file_stamp_store();
    wallet_prevfile_exists();
    // Posting and rates come before the sort and the balances below, so that the transactions
    // posted here are in order and counted.
    if (PREFS->AppendScheduled) scheduled_post_all_due();
    if (PREFS->UpdateCurrency) ui_cur_rates_update_online(main_window(), nullptr);
    // A damaged file is opened like a backup: it is neither reopened at the
    // next start nor offered among the recent files.
    remember = remember && !damaged;
    if (remember) app_lastopened_save();
    account_txn_queues_sort();
    account_balances_compute(true);
    if (remember && rec) mainwin_recent_add(rec, path.c_str());
  } else {
    load_error_show(result, path);
    mainwin_clear_all(window, true);
  }
  // Reached after a failure too, since the views must then show the emptied wallet. The message
  // about damage follows, when what could be read is already announced.
  app_wallet_changed(WalletChange::Accounts | WalletChange::Display);
  if (damaged)
    ui_dialog_message(main_window(), GTK_MESSAGE_WARNING, _("File error"),
                      _("The file '%s' is damaged: %s\n\nWhat could be read is open; save it under a new name."),
                      path.c_str(), xml_load_error_get().c_str());
  return result;
}

}  // namespace

// The caller sets GLOBALS->path and is_backup first. The result is that of the load, or 0 when the
// path is empty.
int mainwin_load(GtkWidget *widget) { return load_path(widget, true); }

void mainwin_open_example(GtkWidget *widget) {
  wallet_path_set(jv_build_filename(app_datas_dir_get(), "example.xjv").c_str());
  GLOBALS->is_backup = false;
  const int result = load_path(widget, false);
  // On any other result load_path has already shown the error and cleared the wallet, so nothing
  // is left to rename.
  if (result != XML_LOAD_OK && result != XML_LOAD_DAMAGED) return;
  // A wallet of its own: saving never writes into the installation.
  wallet_path_set_untitled();
  // The load looked for a previous file beside the example, which means nothing to an untitled
  // wallet.
  GLOBALS->has_prevfile = false;
  app_wallet_changed(WalletChange::State);
}

bool mainwin_confirm_open_backup(const char *path) {
  std::string base = base_name(path ? path : "");
  std::string secondary = take_string(g_strdup_printf(
      _("You are about to open the backup file '%s'.\n\nAre you sure you want to do this?"), base.c_str()));
  // Only the OK response agrees; closing the dialog counts as a refusal.
  return ui_dialog_confirm_action(main_window(), _("Open the backup file?"), secondary.c_str(), _("_Open backup"),
                                  false) == GTK_RESPONSE_OK;
}

// Asks no save question itself: the caller does so first, as mainwin_open_dialog does. Only the
// question about backups is asked here.
void mainwin_open_file(GtkWidget *widget, const char *path) {
  if (!path || !*path) return;
  const std::string file = path;
  bool backup = false;
  // A missing file is not turned away here: the load still runs, and its result decides what the
  // user is told.
  if (!g_file_test(file.c_str(), G_FILE_TEST_EXISTS)) {
    g_warning(_("Unable to open '%s', the file does not exist.\n"), file.c_str());
  } else if (wallet_path_is_backup(file.c_str())) {
    if (!mainwin_confirm_open_backup(file.c_str())) return;
    backup = true;
  }
  // Path and flag change only after the backup question, so a refusal leaves the open wallet and
  // its name untouched.
  wallet_path_set(file.c_str());
  GLOBALS->is_backup = backup;
  mainwin_load(widget);
}

void mainwin_open_dialog(GtkWidget *widget, bool backup) {
  // Restore backup replaces the wallet as Open does: both ask first.
  if (!ui_dialog_save_changes(false)) return;
  std::string chosen;
  // backup only tells the chooser what to offer. Whether the chosen file is a backup is judged
  // again from its path in mainwin_open_file.
  if (!ui_dialog_filechooser_wallet(UI_CHOOSER_OPEN, &chosen, backup)) return;
  mainwin_open_file(widget, chosen.c_str());
}

// ---------------------------------------------------------------- save and revert

bool mainwin_save_write(bool saveas, bool *named) {
  AppGlobals *g = GLOBALS;
  // A file of another extension would be written under a new name: the
  // user chooses it, and is asked before an existing file is replaced.
  if (g->is_new || g->is_backup || !g_str_has_suffix(g->path.c_str(), ".xjv")) saveas = true;
  // Tells the caller that a name was chosen, even when saveas was forced above. It is set before
  // anything can fail, so it counts only together with a true result.
  if (named) *named = saveas;
  const std::string before = g->path;
  std::string chosen;
  if (saveas) {
    // A backup is proposed under its name as a data file, in its folder.
    if (g->is_backup) wallet_path_set(jv_filename_new_with_extension(before.c_str(), "xjv").c_str());
    const bool accepted = ui_dialog_filechooser_wallet(UI_CHOOSER_SAVE, &chosen, false);
    // The path was changed only for the chooser's proposal. It goes back whatever the answer, so
    // that a cancel leaves the wallet under its old name.
    wallet_path_set(before.c_str());
    if (!accepted) return false;
  } else if (wallet_file_changed_on_disk() &&
             ui_dialog_confirm_action(main_window(), _("The file has been modified since reading it."),
                                      _("If you save it, all the external changes could be lost. Save it anyway?"),
                                      _("S_ave Anyway"), true) != GTK_RESPONSE_OK) {
    return false;
  }
  if (!save_to_path(saveas ? chosen.c_str() : nullptr)) {
    // Taken before the path is put back, because the message must name the file that could not be
    // written, not the one the wallet returns to.
    const std::string failed = g->path;
    wallet_path_set(before.c_str());
    ui_dialog_message(main_window(), GTK_MESSAGE_ERROR, _("File error"), _("I/O error for file '%s'."),
                      failed.c_str());
    return false;
  }
  // Cleared only after a successful write: after a failure a new wallet or a backup still has its
  // flag, and the next save asks for a name again.
  g->is_new = false;
  g->is_backup = false;
  // Without a new stamp the next save would take this very write for a change from outside and ask
  // about it.
  wallet_file_stamp_store();
  wallet_prevfile_exists();
  return true;
}

void mainwin_save(GtkWidget *widget, bool saveas) {
  MainWindow *rec = mainwin_get(widget);
  MainWinBusy busy(rec);
  bool named = false;
  // False covers a cancelled chooser, a refused overwrite and a failed write alike. The change
  // counter then stays, so the wallet still counts as unsaved.
  if (!mainwin_save_write(saveas, &named)) return;
  if (named) {
    app_lastopened_save();
    if (rec) mainwin_recent_add(rec, GLOBALS->path.c_str());
  }
  // mainwin_save_write leaves the counter and the notice to the views to its caller.
  GLOBALS->changes_count = 0;
  app_wallet_changed(WalletChange::State | WalletChange::Display);
}

void mainwin_revert(GtkWidget *widget) {
  const std::string path = GLOBALS->path;
  const std::string base = base_name(path);
  std::string primary = take_string(g_strdup_printf(_("Revert unsaved changes to file '%s'?"), base.c_str()));
  if (ui_dialog_confirm_action(main_window(), primary.c_str(),
                               _("- Changes made to the file will be permanently lost\n"
                                 "- File will be reloaded from the last save (.xjv~)"),
                               _("_Revert"), true) != GTK_RESPONSE_OK)
    return;
  // Both names are derived from the path held before the load: budget.xjv is read back from
  // budget.xjv~ and then gets its own name again.
  const std::string own = jv_filename_new_with_extension(path.c_str(), "xjv");
  wallet_path_set(jv_filename_new_with_extension(path.c_str(), "xjv~").c_str());
  const int result = mainwin_load(widget);
  if (result != XML_LOAD_OK && result != XML_LOAD_DAMAGED) return;  // an untitled wallet by now
  // The wallet is the file's own again, as it was before its last save: it
  // differs from the file on disk, whose time the next save compares.
  wallet_path_set(own.c_str());
  // The load stamped the xjv~ copy; the stamp is taken again now that the path names the data
  // file.
  wallet_file_stamp_store();
  wallet_prevfile_exists();
  // At least one change, so that the wallet counts as unsaved; a higher count left by the load is
  // kept.
  if (GLOBALS->changes_count == 0) GLOBALS->changes_count = 1;
  app_wallet_changed(WalletChange::State);
}

// ---------------------------------------------------------------- commands

void mainwin_action_new(GtkWidget *, MainWindow *rec) {
  // Has to precede the clear: a cancel here must leave the wallet whole.
  if (!ui_dialog_save_changes(false)) return;
  mainwin_clear_all(rec->window, true);
  app_wallet_changed(WalletChange::Wallet);
  // Started last, when the views have already been told of the empty wallet.
  ui_start_assistant_new();
}

void mainwin_action_close(GtkWidget *, MainWindow *rec) {
  if (!ui_dialog_save_changes(false)) return;
  mainwin_clear_all(rec->window, true);
  app_wallet_changed(WalletChange::Wallet);
}

void mainwin_action_open(GtkWidget *, MainWindow *rec) { mainwin_open_dialog(rec->window, false); }
void mainwin_action_restore_backup(GtkWidget *, MainWindow *rec) { mainwin_open_dialog(rec->window, true); }
void mainwin_action_save(GtkWidget *, MainWindow *rec) { mainwin_save(rec->window, false); }
void mainwin_action_saveas(GtkWidget *, MainWindow *rec) { mainwin_save(rec->window, true); }
void mainwin_action_revert(GtkWidget *, MainWindow *rec) { mainwin_revert(rec->window); }

// ---------------------------------------------------------------- recent documents

namespace {

void mainwin_recent_activated(GtkRecentChooser *chooser, gpointer data) {
  g_autofree gchar *uri = gtk_recent_chooser_get_current_uri(chooser);
  if (uri) mainwin_recent_open_uri(static_cast<MainWindow *>(data), uri);
}

void recent_clear_activated(GtkMenuItem *, gpointer data) { mainwin_recent_clear(static_cast<MainWindow *>(data)); }

}  // namespace

// Both signals keep rec as a bare pointer, so it must outlive the menu.
GtkWidget *mainwin_recent_menu_new(MainWindow *rec) {
  GtkWidget *menu = gtk_recent_chooser_menu_new_for_manager(rec->recent);
  GtkRecentChooser *chooser = GTK_RECENT_CHOOSER(menu);
  // Remote documents may be listed too; one without a local path is stopped in
  // mainwin_recent_open_uri.
  gtk_recent_chooser_set_local_only(chooser, FALSE);
  gtk_recent_chooser_set_sort_type(chooser, GTK_RECENT_SORT_MRU);
  gtk_recent_chooser_set_limit(chooser, 10);
  gtk_recent_chooser_set_show_icons(chooser, FALSE);
  GtkRecentFilter *filter = gtk_recent_filter_new();
  // The brackets accept either case, so BUDGET.XJV is listed as well, while a name ending in .xjv~
  // is not.
  gtk_recent_filter_add_pattern(filter, "*.[Xx][Jj][Vv]");
  // The chooser takes over the filter's floating reference, so it is not released here.
  gtk_recent_chooser_set_filter(chooser, filter);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  GtkWidget *clear = gtk_menu_item_new_with_mnemonic(_("Clear"));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), clear);
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "item-activated", G_CALLBACK(mainwin_recent_activated), rec);
  g_signal_connect(clear, "activate", G_CALLBACK(recent_clear_activated), rec);
  return menu;
}

void mainwin_recent_open_uri(MainWindow *rec, const char *uri) {
  g_autoptr(GError) err = nullptr;
  // Converted before the save question, so that an address without a local path neither bothers
  // the user nor touches the wallet.
  g_autofree gchar *path = g_filename_from_uri(uri, nullptr, &err);
  if (!path) {
    g_warning("Could not convert uri \"%s\" to a local path: %s", uri, err ? err->message : "?");
    return;
  }
  if (!ui_dialog_save_changes(false)) return;
  wallet_path_set(path);
  GLOBALS->is_backup = false;
  mainwin_load(rec->window);
}

void mainwin_recent_clear(MainWindow *rec) {
  // A list of our own with a reference to each entry, so removing items from the manager does not
  // disturb the loop.
  GList *items = gtk_recent_manager_get_items(rec->recent);
  for (GList *l = items; l; l = l->next) {
    const char *uri = gtk_recent_info_get_uri(static_cast<GtkRecentInfo *>(l->data));
    const size_t len = uri ? strlen(uri) : 0;
    if (len <= 4 || g_ascii_strcasecmp(uri + len - 4, ".xjv") != 0) continue;
    // Declared inside the loop because each call needs an error pointer that starts as null.
    g_autoptr(GError) err = nullptr;
    if (!gtk_recent_manager_remove_item(rec->recent, uri, &err))
      g_warning("Could not remove uri \"%s\": %s", uri, err ? err->message : "?");
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
}

void mainwin_recent_add(MainWindow *rec, const char *path) {
  // The suffix test is exact, so a backup such as budget.xjv~ never enters the list, even when
  // mainwin_revert loads one with remembering on.
  if (app_is_portable() || !rec || !rec->recent || !path || !g_str_has_suffix(path, ".xjv")) return;
  g_autoptr(GError) err = nullptr;
  g_autofree gchar *uri = g_filename_to_uri(path, nullptr, &err);
  if (!uri) {
    g_warning("Could not convert \"%s\" to a URI: %s", path, err ? err->message : "?");
    return;
  }
  // Gives for example "jarvelle %u", where %u is replaced by the document's URI when it is
  // launched from the list.
  g_autofree gchar *exec = g_strjoin(" ", g_get_prgname() ? g_get_prgname() : "jarvelle", "%u", nullptr);
  GtkRecentData data = {};
  data.mime_type = const_cast<gchar *>("application/x-jarvelle");
  data.app_name = const_cast<gchar *>(g_get_application_name());
  data.app_exec = exec;
  data.is_private = FALSE;
  if (!gtk_recent_manager_add_full(rec->recent, uri, &data))
    g_warning("Unable to add '%s' to the list of recently used documents", uri);
}

// ---------------------------------------------------------------- dropped files

void mainwin_drop_uris(MainWindow *rec, const char *const *uris) {
  if (!rec || !uris) return;
  // Only a single file of kind 1 replaces the wallet. uris[0] is tested first, since in an empty
  // list it is the terminator and uris[1] lies beyond the end.
  if (uris[0] && !uris[1] && jv_filename_type_get_by_extension(uris[0]) == 1) {
    g_autoptr(GError) err = nullptr;
    g_autofree gchar *path = g_filename_from_uri(uris[0], nullptr, &err);
    if (path) {
      if (!ui_dialog_save_changes(false)) return;
      wallet_path_set(path);
      GLOBALS->is_backup = false;
      mainwin_load(rec->window);
      return;
    }
    // Falls through to the loop, which skips kind 1, so files stays empty and the function ends
    // without an import.
    g_warning("Could not convert uri to local path: %s", err ? err->message : "?");
  }
  std::vector<gchar *> files;
  for (const char *const *u = uris; *u; ++u) {
    const int kind = jv_filename_type_get_by_extension(*u);
    // Kinds 2 to 4 go to the import. A file of kind 1 dropped together with others is passed over,
    // and the wallet stays open.
    if (kind < 2 || kind > 4) continue;
    if (gchar *path = g_filename_from_uri(*u, nullptr, nullptr)) files.push_back(path);
  }
  // Must come before the terminator is added, after which the vector is never empty.
  if (files.empty()) return;
  files.push_back(nullptr);
  // Sized with the terminator: three files make four entries. The array and its strings are handed
  // to the assistant, and nothing here frees them.
  gchar **list = g_new(gchar *, files.size());
  std::copy(files.begin(), files.end(), list);
  ui_import_assistant_new(list);
}

void mainwin_drag_data_received(GtkWidget *, GdkDragContext *, gint, gint, GtkSelectionData *selection, guint info,
                                guint, gpointer data) {
  if (info != 0) return;
  MainWindow *rec = mainwin_get(GTK_WIDGET(data));
  gint len = 0;
  const guchar *bytes = gtk_selection_data_get_data_with_length(selection, &len);
  if (!rec || !bytes || len <= 0) return;
  // Copied by length, which gives the URI parser a terminated string whatever the selection holds
  // after its last byte.
  std::string text(reinterpret_cast<const char *>(bytes), static_cast<size_t>(len));
  // Freed on return, so mainwin_drop_uris must keep none of these strings; it converts them to
  // paths of its own.
  g_auto(GStrv) uris = g_uri_list_extract_uris(text.c_str());
  mainwin_drop_uris(rec, uris);
}

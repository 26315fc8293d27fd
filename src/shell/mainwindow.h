// The main window: menus, toolbar and the home view (accounts, the two
// charts and the bottom lists), how every part of the program tells it what
// changed, and its file and menu commands.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

struct Account;
struct DataTable;
struct Filter;
struct HubAccountGroup;
struct Template;

// What mainwin_update refreshes; bits combine and apply in the order
// title, sensitivity, visual, columns, refresh.
enum MainWinUpdateFlags : int {
  MAINWIN_UPD_TITLE = 1,
  MAINWIN_UPD_SENSITIVE = 2,
  MAINWIN_UPD_VISUAL = 4,
  MAINWIN_UPD_REFRESH = 8,
  MAINWIN_UPD_COLUMNS = 16,
};

// The menu items, in menu order (the five View entries are check items).
enum MainWinItem : int {
  MW_MI_NEW,
  MW_MI_OPEN,
  MW_MI_SAVE,
  MW_MI_SAVEAS,
  MW_MI_IMPORT,
  MW_MI_EXPORT_QIF,
  MW_MI_REVERT,
  MW_MI_RESTORE_BACKUP,
  MW_MI_PROPERTIES,
  MW_MI_CLOSE,
  MW_MI_QUIT,
  MW_MI_PREFERENCES,
  MW_MI_TOOLBAR,
  MW_MI_TOTAL_CHART,
  MW_MI_TIME_CHART,
  MW_MI_BOTTOM_LISTS,
  MW_MI_EURO_MINOR,
  MW_MI_WALLET,
  MW_MI_ACCOUNTS,
  MW_MI_PAYEES,
  MW_MI_CATEGORIES,
  MW_MI_SCHEDULED,
  MW_MI_BUDGET,
  MW_MI_BUDGET_TABLE,
  MW_MI_ASSIGNMENTS,
  MW_MI_CURRENCIES,
  MW_MI_TAGS,
  MW_MI_ADD,
  MW_MI_SHOW,
  MW_MI_SHOW_ALL,
  MW_MI_SET_SCHEDULER,
  MW_MI_POST_SCHEDULED,
  MW_MI_REP_STATS,
  MW_MI_REP_TREND,
  MW_MI_REP_BALANCE,
  MW_MI_REP_BUDGET,
  MW_MI_REP_VEHICLE,
  MW_MI_WELCOME,
  MW_MI_FILE_STATISTICS,
  MW_MI_ANONYMIZE,
  MW_MI_HELP,
  MW_MI_HELP_ONLINE,
  MW_MI_CHECK_UPDATES,
  MW_MI_RELEASE_NOTES,
  MW_MI_REPORT_PROBLEM,
  MW_MI_TRANSLATE,
  MW_MI_ABOUT,
  MW_MI_COUNT
};

// The tool buttons, in toolbar order.
enum MainWinTool : int {
  MW_TB_NEW,
  MW_TB_OPEN,
  MW_TB_SAVE,
  MW_TB_ACCOUNT,
  MW_TB_PAYEE,
  MW_TB_CATEGORY,
  MW_TB_SCHEDULED,
  MW_TB_BUDGET,
  MW_TB_ASSIGN,
  MW_TB_SHOW,
  MW_TB_ADD,
  MW_TB_REP_STATS,
  MW_TB_REP_TIME,
  MW_TB_REP_BALANCE,
  MW_TB_REP_BUDGET,
  MW_TB_REP_VEHICLE,
  MW_TB_HELP,
  MW_TB_DONATE,
  MW_TB_COUNT
};

// The window's record, created by mainwin_new and owned by the window
// (widgets/ui-record.h); the window's "destroy" handler releases its GObject
// members.
struct MainWindow {
  GtkWidget *window = nullptr;
  // File, Edit, View, Manage, Transactions, Reports, Tools, Help
  std::array<GtkWidget *, 8> menu{};
  std::array<GtkWidget *, MW_MI_COUNT> item{};
  GtkWidget *toolbar = nullptr;
  std::array<GtkWidget *, MW_TB_COUNT> tool{};
  GtkWidget *vpaned = nullptr;
  GtkWidget *hpaned = nullptr;

  // accounts panel
  GtkWidget *acc_view = nullptr;
  GtkWidget *acc_bt_browse = nullptr;
  GtkWidget *acc_bt_edit = nullptr;
  GtkWidget *acc_bt_expand = nullptr;
  GtkWidget *acc_bt_collapse = nullptr;
  int acc_showall = 0;
  GSimpleActionGroup *acc_actions = nullptr;
  std::map<std::string, std::unique_ptr<HubAccountGroup>> acc_groups;
  std::unique_ptr<HubAccountGroup> acc_grand;

  // total chart panel
  std::unique_ptr<Filter> tot_filter;
  double tot_total = 0;
  GtkWidget *tot_box = nullptr;
  GtkWidget *tot_label = nullptr;
  GtkWidget *tot_list = nullptr;  // never shown
  GtkWidget *tot_range = nullptr;
  GtkWidget *tot_chart = nullptr;
  GSimpleActionGroup *tot_actions = nullptr;

  // time chart panel
  std::unique_ptr<Filter> tim_filter;
  std::unique_ptr<DataTable> tim_table;
  int tim_rows = 0;
  int tim_cols = 0;
  GtkWidget *tim_box = nullptr;
  GtkWidget *tim_label = nullptr;
  GtkWidget *tim_list = nullptr;  // never shown: the rows of the time chart, no columns
  GtkWidget *tim_range = nullptr;
  GtkWidget *tim_chart = nullptr;
  GSimpleActionGroup *tim_actions = nullptr;

  GtkWidget *bottom_box = nullptr;

  // scheduled panel
  GtkWidget *sch_list = nullptr;
  GtkWidget *sch_bt_skip = nullptr;
  GtkWidget *sch_bt_post = nullptr;
  GtkWidget *sch_bt_editpost = nullptr;
  GtkWidget *sch_tips = nullptr;
  GtkWidget *sch_range = nullptr;
  GtkWidget *sch_sum = nullptr;
  GtkWidget *sch_total_exp = nullptr;
  GtkWidget *sch_total_inc = nullptr;
  GSimpleActionGroup *sch_actions = nullptr;
  gulong sch_selection_handler = 0;

  GtkWidget *stack = nullptr;
  // The pages of the future and remind lists; the lists themselves are
  // built when first shown (hub-transaction.h: hub_txn_list_get).
  GtkWidget *future_page = nullptr;
  GtkWidget *remind_page = nullptr;
  GtkWidget *future_list = nullptr;
  GtkWidget *remind_list = nullptr;
  bool txn_lists_laid_out = false;  // a columns update came: built lists get it too

  std::string title;
  Account *selected_account = nullptr;  // borrowed; set by mainwin_update
  GtkRecentManager *recent = nullptr;   // borrowed

  // Commands that replace or write the wallet run with busy above 0; a close
  // asked for meanwhile is held back and made once they are done.
  int busy = 0;
  bool close_pending = false;
  bool closing = false;  // the close handling runs
};

// The record of the main window that holds the widget (NULL when there is
// none, or the widget is no widget).
MainWindow *mainwin_get(GtkWidget *widget);
// The record of the main window stored in the wallet record.
MainWindow *mainwin_record();

// ---------------------------------------------------------------- window

// Builds and shows the window; returns it.
GtkWidget *mainwin_new();

// widget: any widget inside the main window; nothing happens for NULL, a
// non-widget or a window that is not the main window.
void mainwin_update(GtkWidget *widget, int flags);

// The open ledger windows.
std::vector<GtkWidget *> ledger_windows();
// Closes every open ledger window; they are gone when it returns.
void mainwin_close_ledgers();
// Closes the ledger and report windows, empties the home panels and
// replaces the wallet by an empty one (with_new_path: untitled).
void mainwin_clear_all(GtkWidget *widget, bool with_new_path);

// Held by the commands that replace or write the wallet: a close of the
// window asked for meanwhile waits until the last one is done.
class MainWinBusy {
 public:
  explicit MainWinBusy(MainWindow *rec);
  ~MainWinBusy();
  MainWinBusy(const MainWinBusy &) = delete;
  MainWinBusy &operator=(const MainWinBusy &) = delete;

 private:
  MainWindow *rec_;
};

// Ends the program as File > Quit does: open dialogs are answered as if
// closed, then the main window is asked to close (with the save question).
void mainwin_quit_request();

// ---------------------------------------------------------------- file commands

// Opens a data file path (NULL or empty: nothing).
void mainwin_open_file(GtkWidget *widget, const char *path);
void mainwin_open_dialog(GtkWidget *widget, bool backup);
// Loads the wallet path into a cleared wallet; the reader's result (0 when
// there is no path). A failed load leaves a new untitled wallet.
int mainwin_load(GtkWidget *widget);
// Save (saveas false) and Save As.
void mainwin_save(GtkWidget *widget, bool saveas);
// Writes the wallet, for Save, Save As and the save question alike. An
// untitled wallet, one opened from a backup and a file of another extension
// go through Save As; a file that changed on disk since it was read or
// saved is written over only when the user says so. True when written; a
// cancelled or failed save (the failure reported) leaves the path and the
// wallet's state as they were. *named tells whether a name was asked for.
bool mainwin_save_write(bool saveas, bool *named = nullptr);
// The example wallet of the installation, opened as a new untitled one.
void mainwin_open_example(GtkWidget *widget);
// Reloads from the previous copy.
void mainwin_revert(GtkWidget *widget);
bool mainwin_confirm_open_backup(const char *path);

GtkWidget *mainwin_recent_menu_new(MainWindow *rec);
void mainwin_recent_add(MainWindow *rec, const char *path);
// The road of a recent-files item: the save question, then the load.
void mainwin_recent_open_uri(MainWindow *rec, const char *uri);
void mainwin_recent_clear(MainWindow *rec);

void mainwin_action_new(GtkWidget *widget, MainWindow *rec);
void mainwin_action_open(GtkWidget *widget, MainWindow *rec);
void mainwin_action_restore_backup(GtkWidget *widget, MainWindow *rec);
void mainwin_action_save(GtkWidget *widget, MainWindow *rec);
void mainwin_action_saveas(GtkWidget *widget, MainWindow *rec);
void mainwin_action_revert(GtkWidget *widget, MainWindow *rec);
void mainwin_action_close(GtkWidget *widget, MainWindow *rec);

// Dropped files: one data file is opened (after the save question), data
// files among several are skipped, statements go to the import assistant.
void mainwin_drop_uris(MainWindow *rec, const char *const *uris);
void mainwin_drag_data_received(GtkWidget *widget, GdkDragContext *context, gint x, gint y,
                                GtkSelectionData *selection, guint info, guint time, gpointer data);

// ---------------------------------------------------------------- menus, toolbar and commands

GtkWidget *mainwin_menubar_new(MainWindow *rec);
GtkWidget *mainwin_toolbar_new(MainWindow *rec);
// Connects every menu item and tool button to its command.
void mainwin_commands_connect(MainWindow *rec);

void mainwin_welcome_dialog();
// The welcome dialog's response, after the dialog is gone.
void mainwin_welcome_response(int response);
GtkWidget *mainwin_welcome_dialog_new();
GtkWidget *mainwin_about_dialog_new();

void mainwin_action_quit(GtkWidget *widget, MainWindow *rec);
void mainwin_action_accounts(Account *account);
void mainwin_scheduled_manage(Template *tpl);
void mainwin_action_show_txn();
void mainwin_action_show_all_txn();
void mainwin_action_preferences();
void mainwin_action_help();
// Adds transactions through the transaction dialog, in its loop.
void mainwin_add_transactions();
void mainwin_action_anonymize();

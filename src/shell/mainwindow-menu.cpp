// The main window's menu bar and toolbar, and every command behind them
// that is not a file command: managers, reports, view switches,
// transactions, tools, help, the about box and the welcome dialog.
#include <glib/gi18n.h>
#include <gdk/gdkkeysyms.h>

#include <memory>
#include <span>
#include <string>

#include "core/account.h"
#include "core/export-qif.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "core/wallet.h"
#include "entry/entry-services.h"
#include "manage/manage-services.h"
#include "reports/report-services.h"
#include "shell/app-dialogs.h"
#include "shell/app.h"
#include "shell/hub-account.h"
#include "shell/hub-scheduled.h"
#include "shell/hub-time.h"
#include "shell/hub-total.h"
#include "shell/ledger.h"
#include "shell/mainwindow.h"
#include "widgets/gtk-chart.h"
#include "widgets/prefs-gtk.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr const char *kWebsite = "https://jarvelle.org/";
const char *const kDescription = N_("Household accounting, clear and simple");

// Null when no main window exists, so a dialog opened then simply gets no parent.
GtkWindow *main_window() { return GLOBALS->main_window ? GTK_WINDOW(GLOBALS->main_window) : nullptr; }

// The page is glued straight onto the base address, which already ends in a slash, so pass it
// without a leading one. A fragment may follow the page name, as in "development.php#bug".
void open_website(const char *page) {
  std::string uri = std::string(kWebsite) + page;
  app_open_external(uri.c_str());
}

// ---------------------------------------------------------------- menu bar

enum : int { ROW_ITEM, ROW_CHECK, ROW_SEPARATOR, ROW_RECENT };

// One row of a menu, read by mainwin_menubar_new. For ROW_ITEM and ROW_CHECK the item number is
// the slot in rec->item that receives the widget, so it must be a valid index and used by one row
// only. Separators and the recent files row carry -1 and are never stored. A key of 0 means the
// row has no shortcut.
struct MenuRow {
  int kind;
  const char *label;
  int item;  // MainWinItem of the row
  guint key;
  GdkModifierType mods;
};

// A menu title with a view of its rows. The span takes its length from the static array, so a row
// added to an array is picked up with no count or end marker to maintain.
struct MenuDef {
  const char *label;
  std::span<const MenuRow> rows;
};

constexpr GdkModifierType CTRL = GDK_CONTROL_MASK;
constexpr GdkModifierType NONE = static_cast<GdkModifierType>(0);
constexpr MenuRow SEP = {ROW_SEPARATOR, nullptr, -1, 0, NONE};

// Labels in these tables are only marked with N_ for extraction. They are translated with _() when
// the widgets are built, because static data is initialised before a language can be chosen. An
// underscore sets the mnemonic letter, which should be unique within its menu.
const MenuRow kFileRows[] = {
    {ROW_ITEM, N_("_New"), MW_MI_NEW, GDK_KEY_n, CTRL},
    {ROW_ITEM, N_("_Open..."), MW_MI_OPEN, GDK_KEY_o, CTRL},
    {ROW_RECENT, N_("Open _Recent"), -1, 0, NONE},
    SEP,
    {ROW_ITEM, N_("_Save"), MW_MI_SAVE, GDK_KEY_s, CTRL},
    {ROW_ITEM, N_("Save _As..."), MW_MI_SAVEAS, GDK_KEY_s, static_cast<GdkModifierType>(GDK_SHIFT_MASK | CTRL)},
    SEP,
    {ROW_ITEM, N_("Import..."), MW_MI_IMPORT, GDK_KEY_i, CTRL},
    {ROW_ITEM, N_("Export as QIF..."), MW_MI_EXPORT_QIF, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Revert"), MW_MI_REVERT, 0, NONE},
    {ROW_ITEM, N_("Restore backup"), MW_MI_RESTORE_BACKUP, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Properties..."), MW_MI_PROPERTIES, 0, NONE},
    SEP,
    {ROW_ITEM, N_("_Close"), MW_MI_CLOSE, GDK_KEY_w, CTRL},
    {ROW_ITEM, N_("_Quit"), MW_MI_QUIT, GDK_KEY_q, CTRL}};
const MenuRow kEditRows[] = {
    {ROW_ITEM, N_("Preferences..."), MW_MI_PREFERENCES, 0, NONE}};
// Check rows answer to "toggled" rather than "activate", so each one needs its entry in kToggles
// and not in kCommands.
const MenuRow kViewRows[] = {
    {ROW_CHECK, N_("_Toolbar"), MW_MI_TOOLBAR, 0, NONE},
    {ROW_CHECK, N_("T_otal Chart"), MW_MI_TOTAL_CHART, 0, NONE},
    {ROW_CHECK, N_("T_ime Chart"), MW_MI_TIME_CHART, 0, NONE},
    {ROW_CHECK, N_("_Bottom Lists"), MW_MI_BOTTOM_LISTS, 0, NONE},
    SEP,
    {ROW_CHECK, N_("Euro minor"), MW_MI_EURO_MINOR, GDK_KEY_m, CTRL}};
const MenuRow kManageRows[] = {
    {ROW_ITEM, N_("Wallet..."), MW_MI_WALLET, 0, NONE},
    {ROW_ITEM, N_("Acc_ounts..."), MW_MI_ACCOUNTS, 0, NONE},
    {ROW_ITEM, N_("_Payees..."), MW_MI_PAYEES, 0, NONE},
    {ROW_ITEM, N_("Categories..."), MW_MI_CATEGORIES, 0, NONE},
    {ROW_ITEM, N_("Tags..."), MW_MI_TAGS, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Scheduled/Template..."), MW_MI_SCHEDULED, 0, NONE},
    {ROW_ITEM, N_("Assignments..."), MW_MI_ASSIGNMENTS, 0, NONE},
    {ROW_ITEM, N_("Currencies..."), MW_MI_CURRENCIES, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Budget..."), MW_MI_BUDGET, 0, NONE},
    {ROW_ITEM, N_("Budget (table view)..."), MW_MI_BUDGET_TABLE, 0, NONE}};
const MenuRow kTransactionsRows[] = {
    {ROW_ITEM, N_("Add..."), MW_MI_ADD, 0, NONE},
    {ROW_ITEM, N_("Show..."), MW_MI_SHOW, 0, NONE},
    {ROW_ITEM, N_("Show All..."), MW_MI_SHOW_ALL, GDK_KEY_a, CTRL},
    SEP,
    {ROW_ITEM, N_("Set scheduler..."), MW_MI_SET_SCHEDULER, 0, NONE},
    {ROW_ITEM, N_("Post scheduled"), MW_MI_POST_SCHEDULED, 0, NONE}};
const MenuRow kReportsRows[] = {
    {ROW_ITEM, N_("_Statistics..."), MW_MI_REP_STATS, 0, NONE},
    {ROW_ITEM, N_("_Trend Time..."), MW_MI_REP_TREND, 0, NONE},
    {ROW_ITEM, N_("_Balance..."), MW_MI_REP_BALANCE, 0, NONE},
    {ROW_ITEM, N_("B_udget..."), MW_MI_REP_BUDGET, 0, NONE},
    {ROW_ITEM, N_("_Vehicle cost..."), MW_MI_REP_VEHICLE, 0, NONE}};
const MenuRow kToolsRows[] = {
    {ROW_ITEM, N_("Show welcome dialog..."), MW_MI_WELCOME, 0, NONE},
    {ROW_ITEM, N_("File statistics..."), MW_MI_FILE_STATISTICS, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Anonymize..."), MW_MI_ANONYMIZE, 0, NONE}};
const MenuRow kHelpRows[] = {
    {ROW_ITEM, N_("_Contents"), MW_MI_HELP, GDK_KEY_F1, NONE},
    {ROW_ITEM, N_("Get Help Online..."), MW_MI_HELP_ONLINE, 0, NONE},
    SEP,
    {ROW_ITEM, N_("Check for updates..."), MW_MI_CHECK_UPDATES, 0, NONE},
    {ROW_ITEM, N_("Release Notes"), MW_MI_RELEASE_NOTES, 0, NONE},
    {ROW_ITEM, N_("Report a Problem..."), MW_MI_REPORT_PROBLEM, 0, NONE},
    {ROW_ITEM, N_("Translate this Application..."), MW_MI_TRANSLATE, 0, NONE},
    SEP,
    {ROW_ITEM, N_("_About"), MW_MI_ABOUT, 0, NONE}};

// The order here is both the order on the bar and the index in rec->menu: File is 0, Edit is 1,
// and so on to Help at 7. Inserting a menu shifts the slots of those after it, and rec->menu needs
// room for every entry.
const MenuDef kMenus[] = {
    {N_("_File"), kFileRows},
    {N_("_Edit"), kEditRows},
    {N_("_View"), kViewRows},
    {N_("_Manage"), kManageRows},
    {N_("Tr_ansactions"), kTransactionsRows},
    {N_("_Reports"), kReportsRows},
    {N_("_Tools"), kToolsRows},
    {N_("_Help"), kHelpRows},
};

// ---------------------------------------------------------------- toolbar

struct ToolDef {
  int tool;  // -1: a separator
  const char *icon;
  const char *label;
  const char *tooltip;
};

// The buttons in their order on the bar. Each tool number is the slot in rec->tool that
// mainwin_commands_connect later reads. Open must stay the second entry, since mainwin_toolbar_new
// inserts it at the fixed position 1.
const ToolDef kTools[] = {
    {MW_TB_NEW, "jv-document-new", N_("New"), N_("Create a new file")},
    {MW_TB_OPEN, "jv-document-open", N_("Open"), N_("Open a file")},
    {MW_TB_SAVE, "jv-document-save", N_("Save"), N_("Save the current file")},
    {-1, nullptr, nullptr, nullptr},
    {MW_TB_ACCOUNT, "jv-account", N_("Account"), N_("Manage the accounts")},
    {MW_TB_PAYEE, "jv-payee", N_("Payee"), N_("Manage the payees")},
    {MW_TB_CATEGORY, "jv-category", N_("Category"), N_("Manage the categories")},
    {MW_TB_SCHEDULED, "jv-archive", N_("Scheduled/Template"), N_("Manage the scheduled/template transactions")},
    {MW_TB_BUDGET, "jv-budget", N_("Budget"), N_("Manage the budget")},
    {MW_TB_ASSIGN, "jv-assign", N_("Assignment"), N_("Manage the automatic assignments")},
    {-1, nullptr, nullptr, nullptr},
    {MW_TB_SHOW, "jv-ope-show", N_("Show"), N_("Shows selected account transactions")},
    {MW_TB_ADD, "jv-ope-add", N_("Add"), N_("Add transactions")},
    {-1, nullptr, nullptr, nullptr},
    {MW_TB_REP_STATS, "jv-rep-stats", N_("Statistics"), N_("Open the Statistics report")},
    {MW_TB_REP_TIME, "jv-rep-time", N_("Trend time"), N_("Open the Trend Time report")},
    {MW_TB_REP_BALANCE, "jv-rep-balance", N_("Balance"), N_("Open the Balance report")},
    {MW_TB_REP_BUDGET, "jv-rep-budget", N_("Budget"), N_("Open the Budget report")},
    {MW_TB_REP_VEHICLE, "jv-rep-vehicle", N_("Vehicle cost"), N_("Open the Vehicle cost report")},
    {-1, nullptr, nullptr, nullptr},
    {MW_TB_HELP, "jv-help", N_("Help"), N_("Get Help Online...")},
    {MW_TB_DONATE, "jv-donate", N_("Donate"), N_("Donate to Jarvelle project")},
};

// ---------------------------------------------------------------- commands


void mainwin_action_import(GtkWidget *, MainWindow *) { ui_import_assistant_new(nullptr); }

// Cancelling the file chooser ends the command with nothing written. The error text goes through
// "%s" so that a percent sign in it, perhaps from a file name, is not read as a format.
void mainwin_action_export_qif(GtkWidget *, MainWindow *) {
  std::string name;
  if (!ui_dialog_filechooser_qif(nullptr, &name)) return;
  std::string error;
  if (!export_qif_all(name.c_str(), &error))
    ui_dialog_message(main_window(), GTK_MESSAGE_ERROR, _("File error"), "%s", error.c_str());
}

// Serves three menu rows: Properties, Wallet and Set scheduler. The change is announced however
// the dialog was left, as its result is not looked at, so listeners must cope with a notice where
// nothing changed.
void mainwin_action_properties(GtkWidget *, MainWindow *) {
  ui_wallet_properties_dialog();
  app_wallet_changed(WalletChange::Properties);
}

// Thin adapters like this one give a function the Command signature, so that it can sit in
// kCommands while other code, such as the welcome dialog, calls the plain version without a widget
// or record.
void on_preferences(GtkWidget *, MainWindow *) { mainwin_action_preferences(); }
void on_accounts(GtkWidget *, MainWindow *) { mainwin_action_accounts(nullptr); }

// The managers: what they change is in the wallet when they return.
void mainwin_action_payees(GtkWidget *, MainWindow *) {
  ui_pay_manage_dialog();
  app_wallet_changed(WalletChange::Payees);
}
void mainwin_action_categories(GtkWidget *, MainWindow *) {
  ui_cat_manage_dialog();
  app_wallet_changed(WalletChange::Categories);
}
void mainwin_action_tags(GtkWidget *, MainWindow *) {
  ui_tag_manage_dialog();
  app_wallet_changed(WalletChange::Tags);
}
void mainwin_action_assignments(GtkWidget *, MainWindow *) {
  ui_asg_manage_dialog();
  app_wallet_changed(WalletChange::Assignments);
}
void mainwin_action_currencies(GtkWidget *, MainWindow *) {
  ui_cur_manage_dialog();
  app_wallet_changed(WalletChange::Currencies);
}
// Both budget commands announce the same kind of change. The toolbar's Budget button is tied to
// the table view below, not to this dialog.
void mainwin_action_budget(GtkWidget *, MainWindow *) {
  ui_bud_manage_dialog();
  app_wallet_changed(WalletChange::Budget);
}
void mainwin_action_budget_table(GtkWidget *, MainWindow *) {
  ui_bud_tabview_manage_dialog();
  app_wallet_changed(WalletChange::Budget);
}

void mainwin_action_scheduled(GtkWidget *, MainWindow *) { mainwin_scheduled_manage(nullptr); }
void mainwin_action_add_txn(GtkWidget *, MainWindow *) { mainwin_add_transactions(); }
void on_show(GtkWidget *, MainWindow *) { mainwin_action_show_txn(); }
void on_show_all(GtkWidget *, MainWindow *) { mainwin_action_show_all_txn(); }

// The post count is not used: the transactions notice goes out even if nothing was due.
void mainwin_action_post_scheduled(GtkWidget *, MainWindow *rec) {
  hub_scheduled_post_all(rec->window, 1);
  app_wallet_changed(WalletChange::Transactions);
}

// Key of the account selected in the main window, with 0 standing for no selection. The trend and
// balance reports and the add dialog start from this value, so they have to accept 0.
uint32_t selected_key(MainWindow *rec) { return rec->selected_account ? rec->selected_account->key : 0; }

void mainwin_action_report_stats(GtkWidget *, MainWindow *) { repstat_window_new(); }
void mainwin_action_report_trend(GtkWidget *, MainWindow *rec) { reptime_window_new(selected_key(rec)); }
void mainwin_action_report_balance(GtkWidget *, MainWindow *rec) { repbalance_window_new(selected_key(rec)); }
void mainwin_action_report_budget(GtkWidget *, MainWindow *) { repbudget_window_new(); }
void mainwin_action_report_vehicle(GtkWidget *, MainWindow *) { repvehicle_window_new(); }

void on_welcome(GtkWidget *, MainWindow *) { mainwin_welcome_dialog(); }
void mainwin_action_file_statistics(GtkWidget *, MainWindow *) { ui_dialog_file_statistics(); }
void on_anonymize(GtkWidget *, MainWindow *) { mainwin_action_anonymize(); }
void on_help(GtkWidget *, MainWindow *) { mainwin_action_help(); }

// The file:// address of a file of the installation.
void open_installed_file(const std::string &dir, const char *name) {
  std::string path = jv_build_filename(dir, name);
  // g_filename_to_uri escapes characters such as spaces and returns null when the path is not
  // absolute. In that case nothing is opened and no message appears.
  g_autofree gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri) app_open_external(uri);
}

void mainwin_action_release_notes(GtkWidget *, MainWindow *) { open_installed_file(app_datas_dir_get(), "ChangeLog.txt"); }

void mainwin_action_help_online(GtkWidget *, MainWindow *) { open_website("support.php"); }
void mainwin_action_check_updates(GtkWidget *, MainWindow *) { open_website("downloads.php"); }
void mainwin_action_report_problem(GtkWidget *, MainWindow *) { open_website("development.php#bug"); }
void mainwin_action_translate(GtkWidget *, MainWindow *) { open_website("development.php#translate"); }
void mainwin_action_donate(GtkWidget *, MainWindow *) { open_website("donate.php"); }

void mainwin_action_about(GtkWidget *, MainWindow *) {
  GtkWidget *dialog = mainwin_about_dialog_new();
  ui_dialog_run(GTK_DIALOG(dialog));
  ui_widget_destroy(dialog);
}

// View switches: a panel switched on is recomputed before it is drawn.
void toggle_view(GtkWidget *item, bool *pref) {
  *pref = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  // The | binds tighter than the ?:, so switching on sends Display and Balances together, while
  // switching off sends Display alone, as a hidden panel needs no new figures.
  app_wallet_changed(*pref ? WalletChange::Display | WalletChange::Balances : WalletChange::Display);
}

// Does not go through toggle_view because the toolbar shows no balances: Display is enough in both
// directions.
void mainwin_action_toggle_toolbar(GtkWidget *item, MainWindow *) {
  PREFS->WalToolbar = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  app_wallet_changed(WalletChange::Display);
}
void mainwin_action_toggle_total_chart(GtkWidget *item, MainWindow *) { toggle_view(item, &PREFS->WalTotalChart); }
void mainwin_action_toggle_time_chart(GtkWidget *item, MainWindow *) { toggle_view(item, &PREFS->WalTimeChart); }
// The Bottom Lists row is stored in the preference named WalUpcoming.
void mainwin_action_toggle_bottom_lists(GtkWidget *item, MainWindow *) { toggle_view(item, &PREFS->WalUpcoming); }

// The state lives in GLOBALS and not in PREFS, unlike the other view switches. The flag is set
// first because the chart calls below pass it on, and the views are refreshed directly here
// instead of through app_wallet_changed.
void mainwin_action_toggle_euro_minor(GtkWidget *item, MainWindow *rec) {
  GLOBALS->minor_display = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  // Amounts change width with the display mode, so the columns are measured again. Either list may
  // be null and is then skipped.
  for (GtkWidget *view : {rec->acc_view, rec->sch_list})
    if (view) gtk_tree_view_columns_autosize(GTK_TREE_VIEW(view));
  for (GtkWidget *chart : {rec->tot_chart, rec->tim_chart})
    if (chart) gtk_chart_show_minor(GTK_CHART(chart), GLOBALS->minor_display);
  hub_total_chart_update(rec->window);
  hub_time_chart_update(rec->window);
}

using Command = void (*)(GtkWidget *, MainWindow *);

// Ties one handler to a menu row, a toolbar button or both, with -1 for the one that is absent.
// One signature fits all because "activate", "clicked" and "toggled" each pass just the emitting
// widget and the user data.
struct CommandDef {
  int item;
  int tool;
  Command run;
};

// Each number other than -1 must also appear in kMenus or kTools, since connecting reads the
// widget stored there. A row or button left out of this table would show up but do nothing. Donate
// is the only entry with a button and no menu row. The Help button opens the online page, while
// the Contents row opens the installed manual.
const CommandDef kCommands[] = {
    {MW_MI_NEW, MW_TB_NEW, mainwin_action_new},
    {MW_MI_OPEN, MW_TB_OPEN, mainwin_action_open},
    {MW_MI_SAVE, MW_TB_SAVE, mainwin_action_save},
    {MW_MI_SAVEAS, -1, mainwin_action_saveas},
    {MW_MI_IMPORT, -1, mainwin_action_import},
    {MW_MI_EXPORT_QIF, -1, mainwin_action_export_qif},
    {MW_MI_REVERT, -1, mainwin_action_revert},
    {MW_MI_RESTORE_BACKUP, -1, mainwin_action_restore_backup},
    {MW_MI_PROPERTIES, -1, mainwin_action_properties},
    {MW_MI_CLOSE, -1, mainwin_action_close},
    {MW_MI_QUIT, -1, mainwin_action_quit},
    {MW_MI_PREFERENCES, -1, on_preferences},
    {MW_MI_WALLET, -1, mainwin_action_properties},
    {MW_MI_ACCOUNTS, MW_TB_ACCOUNT, on_accounts},
    {MW_MI_PAYEES, MW_TB_PAYEE, mainwin_action_payees},
    {MW_MI_CATEGORIES, MW_TB_CATEGORY, mainwin_action_categories},
    {MW_MI_SCHEDULED, MW_TB_SCHEDULED, mainwin_action_scheduled},
    {MW_MI_BUDGET, -1, mainwin_action_budget},
    {MW_MI_BUDGET_TABLE, MW_TB_BUDGET, mainwin_action_budget_table},
    {MW_MI_ASSIGNMENTS, MW_TB_ASSIGN, mainwin_action_assignments},
    {MW_MI_CURRENCIES, -1, mainwin_action_currencies},
    {MW_MI_TAGS, -1, mainwin_action_tags},
    {MW_MI_ADD, MW_TB_ADD, mainwin_action_add_txn},
    {MW_MI_SHOW, MW_TB_SHOW, on_show},
    {MW_MI_SHOW_ALL, -1, on_show_all},
    {MW_MI_SET_SCHEDULER, -1, mainwin_action_properties},
    {MW_MI_POST_SCHEDULED, -1, mainwin_action_post_scheduled},
    {MW_MI_REP_STATS, MW_TB_REP_STATS, mainwin_action_report_stats},
    {MW_MI_REP_TREND, MW_TB_REP_TIME, mainwin_action_report_trend},
    {MW_MI_REP_BALANCE, MW_TB_REP_BALANCE, mainwin_action_report_balance},
    {MW_MI_REP_BUDGET, MW_TB_REP_BUDGET, mainwin_action_report_budget},
    {MW_MI_REP_VEHICLE, MW_TB_REP_VEHICLE, mainwin_action_report_vehicle},
    {MW_MI_WELCOME, -1, on_welcome},
    {MW_MI_FILE_STATISTICS, -1, mainwin_action_file_statistics},
    {MW_MI_ANONYMIZE, -1, on_anonymize},
    {MW_MI_HELP, -1, on_help},
    {MW_MI_HELP_ONLINE, MW_TB_HELP, mainwin_action_help_online},
    {MW_MI_CHECK_UPDATES, -1, mainwin_action_check_updates},
    {MW_MI_RELEASE_NOTES, -1, mainwin_action_release_notes},
    {MW_MI_REPORT_PROBLEM, -1, mainwin_action_report_problem},
    {MW_MI_TRANSLATE, -1, mainwin_action_translate},
    {MW_MI_ABOUT, -1, mainwin_action_about},
    {-1, MW_TB_DONATE, mainwin_action_donate},
};

// Kept apart from kCommands because these use "toggled", which is emitted on a change of state,
// even one made by code. mainwin_action_preferences relies on that to run the Euro minor handler.
const CommandDef kToggles[] = {
    {MW_MI_TOOLBAR, -1, mainwin_action_toggle_toolbar},
    {MW_MI_TOTAL_CHART, -1, mainwin_action_toggle_total_chart},
    {MW_MI_TIME_CHART, -1, mainwin_action_toggle_time_chart},
    {MW_MI_BOTTOM_LISTS, -1, mainwin_action_toggle_bottom_lists},
    {MW_MI_EURO_MINOR, -1, mainwin_action_toggle_euro_minor},
};

// The result tells GTK whether the link was dealt with. On false, the about dialog's own link
// handling gets its turn.
gboolean about_activate_link(GtkAboutDialog *, gchar *uri, gpointer) { return app_open_external(uri); }

// ---------------------------------------------------------------- welcome

std::string welcome_icon_path() { return jv_build_filename(app_images_dir_get(), "jarvelle-icon.svg"); }

}  // namespace

// ---------------------------------------------------------------- building

GtkWidget *mainwin_menubar_new(MainWindow *rec) {
  // Fills rec->menu and rec->item but connects no commands and leaves the check rows unticked.
  // rec->window must exist already, because the shortcuts are attached to it.
  GtkWidget *bar = gtk_menu_bar_new();
  GtkAccelGroup *accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(rec->window), accel);
  size_t m = 0;
  for (const MenuDef &def : kMenus) {
    GtkWidget *top = nullptr;
    GtkWidget *menu = make_submenu(bar, _(def.label), &top);
    rec->menu[m++] = top;
    for (const MenuRow &row : def.rows) {
      GtkWidget *item = nullptr;
      switch (row.kind) {
        // Inside this switch, continue moves on to the next row of the loop. That skips the store
        // into rec->item below, which would otherwise be indexed with the -1 of a separator or
        // recent files row.
        case ROW_SEPARATOR: gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); continue;
        case ROW_RECENT:
          item = make_menu_item(menu, _(row.label));
          // The toolbar asks for a recent files menu of its own, since a GtkMenu can be attached
          // to only one widget at a time.
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), mainwin_recent_menu_new(rec));
          continue;
        case ROW_CHECK:
          item = gtk_check_menu_item_new_with_mnemonic(_(row.label));
          gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
          break;
        default: item = make_menu_item(menu, _(row.label)); break;
      }
      rec->item[row.item] = item;
      // The shortcut emits "activate" on the item, so key and mouse reach the same handler.
      // GTK_ACCEL_VISIBLE makes the label show the key.
      if (row.key) gtk_widget_add_accelerator(item, "activate", accel, row.key, row.mods, GTK_ACCEL_VISIBLE);
    }
  }
  // The window took its own reference when the group was added, so only the one from
  // gtk_accel_group_new is dropped here.
  g_object_unref(accel);
  return bar;
}

GtkWidget *mainwin_toolbar_new(MainWindow *rec) {
  // Fills rec->toolbar and rec->tool. The clicks are connected afterwards by
  // mainwin_commands_connect.
  GtkWidget *toolbar = gtk_toolbar_new();
  rec->toolbar = toolbar;
  for (const ToolDef &def : kTools) {
    if (def.tool < 0) {
      gtk_toolbar_insert(GTK_TOOLBAR(toolbar), gtk_separator_tool_item_new(), -1);
      continue;
    }
    // Open is built by hand because it is a button with an arrow that drops down the recent files.
    // The button itself still emits "clicked" and is connected like the others.
    if (def.tool == MW_TB_OPEN) {
      GtkToolItem *open = gtk_menu_tool_button_new(nullptr, _(def.label));
      gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(open), def.icon);
      gtk_widget_set_tooltip_text(GTK_WIDGET(open), _(def.tooltip));
      gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(open), mainwin_recent_menu_new(rec));
      gtk_menu_tool_button_set_arrow_tooltip_text(GTK_MENU_TOOL_BUTTON(open), _("Open a recently used file"));
      // The arrow shows no text: its tooltip is its name too.
      if (GtkWidget *box = gtk_bin_get_child(GTK_BIN(open)); GTK_IS_CONTAINER(box)) {
        // The arrow is found by its type, a toggle button, among the children of the inner box, as
        // GTK offers no call to fetch it. Should the layout differ, the loop finds nothing and the
        // button works all the same. The automatic cleanup frees the list cells, not the widgets.
        g_autoptr(GList) parts = gtk_container_get_children(GTK_CONTAINER(box));
        for (GList *l = parts; l; l = l->next)
          if (GTK_IS_TOGGLE_BUTTON(l->data)) ui_widget_set_tooltip_name(GTK_WIDGET(l->data), _("Open a recently used file"));
      }
      // At this point only New is on the bar, at position 0, so position 1 is the end. If entries
      // were put ahead of Open in kTools, the fixed number would place it wrongly.
      gtk_toolbar_insert(GTK_TOOLBAR(toolbar), open, 1);
      rec->tool[def.tool] = GTK_WIDGET(open);
      continue;
    }
    rec->tool[def.tool] = make_toolbar_button(toolbar, def.icon, _(def.label), _(def.tooltip));
  }
  // An important item keeps its label beside the icon when the toolbar style shows text
  // horizontally. The line needs MW_TB_ADD to have been built by the loop above.
  gtk_tool_item_set_is_important(GTK_TOOL_ITEM(rec->tool[MW_TB_ADD]), TRUE);
  return toolbar;
}

// Call once, after both the menu bar and the toolbar have been built, because it reads the widgets
// they stored in rec. A second call would make each command run twice. Check rows set before this
// call change state without running their handlers. The record is handed to every handler and so
// must live as long as the widgets.
void mainwin_commands_connect(MainWindow *rec) {
  for (const CommandDef &c : kCommands) {
    if (c.item >= 0) g_signal_connect(rec->item[c.item], "activate", G_CALLBACK(c.run), rec);
    if (c.tool >= 0) g_signal_connect(rec->tool[c.tool], "clicked", G_CALLBACK(c.run), rec);
  }
  for (const CommandDef &c : kToggles) g_signal_connect(rec->item[c.item], "toggled", G_CALLBACK(c.run), rec);
}

// ---------------------------------------------------------------- commands

void mainwin_action_quit(GtkWidget *, MainWindow *rec) { gtk_window_close(GTK_WINDOW(rec->window)); }

void mainwin_action_preferences() {
  // Copied before the dialog runs, since the dialog edits PREFS in place and the old value is
  // needed for the comparison below.
  const bool include_remind = PREFS->IncludeRemind;
  ui_pref_dialog();
  MainWindow *rec = mainwin_record();
  // With the euro option off, the minor display has to go off too. Unticking the row runs
  // mainwin_action_toggle_euro_minor if it was ticked, which clears the flag and updates the
  // charts. If it was not ticked, nothing is emitted.
  if (rec && !PREFS->EuroActive)
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_EURO_MINOR]), FALSE);
  prefs_gtk_settings_apply();
  // This preference affects the balances themselves, so they are computed again only if it
  // changed, and before the notice that makes the views read them.
  if (include_remind != PREFS->IncludeRemind) account_balances_compute(false);
  app_wallet_changed(WalletChange::Display | WalletChange::Balances);
}

void mainwin_action_accounts(Account *account) {
  // The manager frees accounts: the panel lets go of them first.
  if (MainWindow *rec = mainwin_record()) hub_account_clear(rec);
  ui_acc_manage_dialog(account);
  // Balances are brought up to date before the notice goes out, so that whoever reacts to it reads
  // the new figures.
  account_balances_compute(false);
  app_wallet_changed(WalletChange::Accounts);
}

// The scheduled list is emptied before the manager opens, so no row from before the edits stays on
// screen meanwhile. The cast requires the view's model to be the list store itself, not a sort or
// filter model around it. The Templates notice follows once the manager returns.
void mainwin_scheduled_manage(Template *tpl) {
  MainWindow *rec = mainwin_record();
  if (rec && rec->sch_list) gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list))));
  ui_tpl_manage_dialog(tpl);
  app_wallet_changed(WalletChange::Templates);
}

// Does nothing without a main window or a selected account. The ledger takes the account key as an
// int, with -1 reserved for all accounts, as the next function uses it.
void mainwin_action_show_txn() {
  MainWindow *rec = mainwin_record();
  if (rec && rec->selected_account) ledger_window_show(static_cast<int>(rec->selected_account->key));
}

void mainwin_action_show_all_txn() { ledger_window_show(-1); }

void mainwin_action_help() { open_installed_file(app_help_dir_get(), "index.html"); }

// Any answer but OK, including closing the dialog, leaves the wallet untouched. Once confirmed,
// the whole wallet is announced as changed, because the texts are replaced across it.
void mainwin_action_anonymize() {
  if (ui_dialog_confirm_action(main_window(), _("Are you sure you want to anonymize the file?"),
                               _("Proceeding will anonymize any text, \nlike 'account x', 'payee y', 'memo z', ..."),
                               _("_Anonymize"), true) != GTK_RESPONSE_OK)
    return;
  wallet_anonymize();
  app_wallet_changed(WalletChange::Wallet);
}

// The selected account is read once, when the dialog opens, and serves as its starting account.
// Ledgers and totals are updated per stored transaction, but the general notice waits for the end:
// three transactions added give three callbacks and one notice, and none added gives no notice.
void mainwin_add_transactions() {
  MainWindow *rec = mainwin_record();
  if (!rec) return;
  app_today_refresh();
  // The dialog's loop counts each stored transaction; each goes into the
  // open ledgers and the account totals at once.
  const int added = ui_txn_dialog_add_run(GTK_WINDOW(rec->window), TXN_DLG_ADD, selected_key(rec), nullptr,
                                          [rec](Transaction *stored) {
                                            ledger_txn_row_add_remove_all(LEDGER_ROW_ADD, stored);
                                            hub_account_refresh(rec->window);
                                          });
  if (added > 0) app_wallet_changed(WalletChange::Transactions);
}

// ---------------------------------------------------------------- about and welcome

GtkWidget *mainwin_about_dialog_new() {
  // Only builds the dialog. The caller runs it and destroys it, as mainwin_action_about does.
  GtkWidget *dialog = gtk_about_dialog_new();
  GtkAboutDialog *about = GTK_ABOUT_DIALOG(dialog);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), main_window());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_about_dialog_set_program_name(about, g_get_application_name());
  // JV_VERSION is fixed when the program is built, whereas the three GTK calls report the library
  // loaded at run time, which may be newer than the one compiled against.
  std::string version = take_string(g_strdup_printf("%s\n<small>Running against GTK+ %u.%u.%u</small>", JV_VERSION,
                                                    gtk_get_major_version(), gtk_get_minor_version(),
                                                    gtk_get_micro_version()));
  gtk_about_dialog_set_version(about, version.c_str());
  gtk_about_dialog_set_copyright(about, "Copyright \xC2\xA9 2024-2026 The Jarvelle developers");
  gtk_about_dialog_set_comments(about, _(kDescription));
  gtk_about_dialog_set_license_type(about, GTK_LICENSE_GPL_2_0);
  gtk_about_dialog_set_website(about, kWebsite);
  gtk_about_dialog_set_website_label(about, _("Visit the Jarvelle website"));
  gtk_about_dialog_set_logo_icon_name(about, "jarvelle");
  std::string splash = jv_build_filename(app_images_dir_get(), "splash.png");
  // The themed icon set above is the fallback. If the splash image loads, it takes over as the
  // logo, and if it fails the icon stays and no error is shown. The dialog holds its own
  // reference, so the local one can go at the end of the if.
  if (g_autoptr(GdkPixbuf) logo = gdk_pixbuf_new_from_file(splash.c_str(), nullptr))
    gtk_about_dialog_set_logo(about, logo);
  // GTK reads these lists up to the closing null, so a name has to be added before it.
  static const gchar *authors[] = {"The Jarvelle developers", nullptr};
  static const gchar *artists[] = {"The Jarvelle designers", nullptr};
  gtk_about_dialog_set_authors(about, authors);
  gtk_about_dialog_set_artists(about, artists);
  g_signal_connect(dialog, "activate-link", G_CALLBACK(about_activate_link), nullptr);
  return dialog;
}

// Only builds the dialog: mainwin_welcome_dialog runs it and mainwin_welcome_response acts on the
// answer. The dialog ends with the number of the chosen button, 2 to 7, or with one of GTK's own
// codes.
GtkWidget *mainwin_welcome_dialog_new() {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Welcome to Jarvelle"), main_window(),
                                                  static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                                              GTK_DIALOG_DESTROY_WITH_PARENT),
                                                  _("_Close"), GTK_RESPONSE_CLOSE, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_widget_set_margin_all(grid, 12);
  gtk_box_pack_start(GTK_BOX(content), grid, FALSE, FALSE, 0);
  const std::string icon = welcome_icon_path();
  // The image file may be absent from an installation, in which case the themed icon of the
  // program takes its place.
  GtkWidget *image = g_file_test(icon.c_str(), G_FILE_TEST_EXISTS)
                         ? gtk_image_new_from_file(icon.c_str())
                         : gtk_image_new_from_icon_name("jarvelle", GTK_ICON_SIZE_DIALOG);
  // The image spans both rows of column 0, leaving the name and the description stacked beside it
  // in column 1.
  gtk_grid_attach(GTK_GRID(grid), image, 0, 0, 1, 2);
  GtkWidget *name = gtk_label_new(_("Jarvelle"));
  gtk_widget_set_halign(name, GTK_ALIGN_START);
  // The scale multiplies the theme's font size: with a 10 point font the name comes out at 17.28
  // points, and the description below, at 0.8333, at about 8.3.
  ui_label_set_attributes(name, {{PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD}, {PANGO_ATTR_SCALE, 1.728}});
  gtk_grid_attach(GTK_GRID(grid), name, 1, 0, 1, 1);
  GtkWidget *desc = gtk_label_new(_(kDescription));
  gtk_widget_set_halign(desc, GTK_ALIGN_START);
  ui_label_set_attributes(desc, {{PANGO_ATTR_SCALE, 0.8333333333333}});
  gtk_grid_attach(GTK_GRID(grid), desc, 1, 1, 1, 1);

  gtk_box_pack_start(GTK_BOX(content), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  ui_widget_set_margin_all(box, 18);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(content), box, TRUE, TRUE, 0);
  // The numbers are matched by the switch in mainwin_welcome_response, so change both together.
  // They are positive because GTK's predefined responses are negative: closing the dialog can
  // never be taken for a choice.
  static const struct {
    const char *label;
    int response;
  } choices[] = {
      {N_("Open _last opened file"), 2}, {N_("Create a _new file"), 3},     {N_("_Open an existing file"), 4},
      {N_("Open the _example file"), 5}, {N_("Read Jarvelle _Manual"), 6}, {N_("Configure _preferences"), 7},
  };
  for (const auto &c : choices) {
    GtkWidget *button = gtk_button_new_with_mnemonic(_(c.label));
    // Without a last file there is nothing to reopen.
    if (c.response == 2) gtk_widget_set_sensitive(button, !app_lastopened_get().empty());
    ui_box_pack_start(box, button);
    // The leading + turns the lambda into a plain function pointer, which G_CALLBACK can cast.
    // This works only while the lambda captures nothing, so the response number travels in the
    // user data pointer. The dialog itself is found as the toplevel of the button.
    g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton *b, gpointer data) {
                       GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(b));
                       gtk_dialog_response(GTK_DIALOG(top), GPOINTER_TO_INT(data));
                     }), GINT_TO_POINTER(c.response));
  }
  GtkWidget *check = gtk_check_button_new_with_mnemonic(_("Show this window next time"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), PREFS->ShowWelcome);
  gtk_box_pack_end(GTK_BOX(box), check, FALSE, FALSE, 0);
  // Stored by name so that mainwin_welcome_dialog can find the check box again. No reference is
  // taken, so the pointer is good only until the dialog is destroyed.
  g_object_set_data(G_OBJECT(dialog), "check", check);
  gtk_widget_show_all(content);
  return dialog;
}

void mainwin_welcome_dialog() {
  GtkWidget *dialog = mainwin_welcome_dialog_new();
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  GtkWidget *check = GTK_WIDGET(g_object_get_data(G_OBJECT(dialog), "check"));
  // Read before the dialog is destroyed, as the check box goes with it. The setting is kept for
  // every way of leaving the dialog, including plain Close.
  PREFS->ShowWelcome = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  // The modal dialog is removed before the choice is carried out, so that file choosers and
  // prompts opened by it do not appear on top of the welcome window.
  ui_widget_destroy(dialog);
  mainwin_welcome_response(response);
}

// Carries out a choice from the welcome dialog. Close and the window's own close button give
// negative codes, which fall to the default and do nothing.
void mainwin_welcome_response(int response) {
  MainWindow *rec = mainwin_record();
  if (!rec) return;
  switch (response) {
    case 2: {
      const std::string last = app_lastopened_get();
      // The order of the tests matters: with no last file the user is not asked about saving at
      // all. A false answer from the save prompt keeps the current wallet open.
      if (!last.empty() && ui_dialog_save_changes(false)) mainwin_open_file(rec->window, last.c_str());
      break;
    }
    // New and Open are the same handlers the menu uses. The window stands in for the menu item as
    // the widget argument.
    case 3: mainwin_action_new(rec->window, rec); break;
    case 4: mainwin_action_open(rec->window, rec); break;
    case 5:
      if (ui_dialog_save_changes(false)) mainwin_open_example(rec->window);
      break;
    case 6: mainwin_action_help(); break;
    case 7: mainwin_action_preferences(); break;
    default: break;
  }
}

// Program entry: start sequence, main loop and stop, and the services of the
// application core (folders, last opened file, copies before a save, window
// lookup, external viewer, today's date).
#pragma once

#include <string>

#include <gtk/gtk.h>

struct Account;

// Runs the program; portable selects the portable build's configuration
// folder and drops the backup-folder warning at start.
int jarvelle_main(int argc, char **argv, bool portable);

// ---------------------------------------------------------------- folders

struct AppDirs {
  std::string config, images, icons, locale, help, datas;
};

// The six folders for an installation folder. The installed layout (a
// "share/jarvelle" folder below install_dir) takes its data from there;
// otherwise the program runs from the build tree and takes the source tree's
// data and the build tree's translations. user_config_dir is the desktop's
// per-user configuration folder (the installed build adds "jarvelle" to it);
// the portable build keeps "config" in the installation folder.
AppDirs app_dirs_compute(const std::string &install_dir, bool portable,
                         const std::string &user_config_dir);

// Computes the folders of the running program once and registers the
// configuration and data folders with the core.
void app_dirs_setup(bool portable);
void app_dirs_cleanup();

// The portable build keeps everything in its own folder and never uses the
// desktop's secret store; the installed build uses it when one answers.
void app_secret_store_setup(bool portable);

// The folders (empty before app_dirs_setup).
const std::string &app_config_dir_get();
const std::string &app_images_dir_get();
const std::string &app_icons_dir_get();
const std::string &app_locale_dir_get();
const std::string &app_help_dir_get();
const std::string &app_datas_dir_get();

// Prepares the configuration folder (mode 0700), moving "preferences" and
// "lastopenedfiles" from an old ".jarvelle" home folder when the folder is
// new; sets GLOBALS->first_run when it had to be created.
void app_config_dir_setup();

// Moves a file by reading it whole, writing it whole and deleting the source;
// true only when the write succeeded (the source stays otherwise).
bool app_config_file_move(const char *src, const char *dst);

// ---------------------------------------------------------------- splash

// The splash window when the ShowSplash preference is on (NULL otherwise),
// shown at once; the start goes on meanwhile.
GtkWidget *app_splash_new();
// Closes the splash once it has shown for a second: at once when that has
// passed, otherwise from the main loop when it has.
void app_splash_destroy(GtkWidget *splash);
// Closes a splash still waiting for its second (at the end of the run).
void app_splash_close_now();

// ---------------------------------------------------------------- the wallet changed

// What changed in the wallet or in the program's state. app_wallet_changed
// refreshes each window that shows it; the bits combine.
enum class WalletChange : unsigned {
  None = 0,
  State = 1u << 0,         // change counter or file state: title and commands
  OpenWindows = 1u << 1,   // a ledger or report window opened or closed: commands
  Payees = 1u << 2,        // title and commands
  Tags = 1u << 3,          // title and commands
  Assignments = 1u << 4,   // title and commands
  Budget = 1u << 5,        // title and commands
  Templates = 1u << 6,     // the scheduled list refilled; title and commands
  Categories = 1u << 7,    // title, commands and the home panels
  Currencies = 1u << 8,    // the ledgers' amounts and totals; title, commands and the home panels
  Properties = 1u << 9,    // title, commands and the home panels
  Transactions = 1u << 10, // title, commands and the home panels
  Wallet = 1u << 11,       // replaced, emptied or rewritten: title, commands and the home panels
  Accounts = 1u << 12,     // the accounts tree rebuilt; title, commands and the home panels
  Balances = 1u << 13,     // amounts to show (a new day, a setting): the home panels
  Ledgers = 1u << 14,      // transactions stored past the open ledgers: they collect their rows again
  Display = 1u << 15,      // display settings: toolbar style, grid lines, visible panels
  Columns = 1u << 16,      // the column layout of the transaction lists: the home lists
};

constexpr WalletChange operator|(WalletChange a, WalletChange b) {
  return static_cast<WalletChange>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// True when what holds any bit of part.
constexpr bool wallet_change_has(WalletChange what, WalletChange part) {
  return (static_cast<unsigned>(what) & static_cast<unsigned>(part)) != 0;
}

// The main window's update bits (MainWinUpdateFlags) for what changed.
int app_wallet_changed_bits(WalletChange what);

// The one way to say the wallet changed: the open ledgers (Ledgers,
// Currencies), then the main window's accounts tree (Accounts) and
// scheduled list (Templates), then mainwin_update with
// app_wallet_changed_bits. Nothing happens to the main window while there
// is none.
void app_wallet_changed(WalletChange what);

// ---------------------------------------------------------------- services

// Makes name (NULL: the current path) the open data file's path, with the
// extension ".xjv" ensured.
void app_filename_set_ensure_ext(const char *name);

// Copies taken before every write of the data file: the previous copy
// "xjv~" and, with automatic backups, the day's dated backup and the pruning
// of older ones down to BakMaxNumCopies.
void app_file_backup();

// Path of the data file opened last; empty when the store cannot be read,
// has no entry, or names a file that no longer exists.
std::string app_lastopened_get();

// Stores the open data file's path (not for a backup or an empty path).
void app_lastopened_save();

// First application window whose object data "key" equals needle_key (an
// account key, -1 for the all-accounts ledger); NULL when none. 0 is refused.
GtkWindow *jarvelle_app_find_window(int needle_key);

// Opens a file path or a file, http or https address with the desktop's
// default handler; false for NULL text or when it could not be opened.
bool app_open_external(const char *text);

// Stores today's day number in GLOBALS->today; true when it changed.
bool app_today_refresh();

// True for an http or https address (any letter case of the scheme): the
// only web sites the program opens.
bool app_website_is_web(const char *text);
// The account's web site can be browsed: it has one, and it is an http or
// https address. The one check of the home panel's button and the ledger's
// "Browse Website".
bool app_account_can_browse(const Account *acc);
// Opens the account's web site when it can be browsed; false otherwise.
bool app_account_browse(const Account *acc);

// The portable build (set by app_dirs_setup).
bool app_is_portable();

// What the start opens once the main window stands: the file named on the
// command line, else the welcome dialog or the last file as the
// preferences say; then, installed build only, the backup-folder check.
void app_start_open(GtkWidget *window, const std::string &cmdline_file);

// At start, once: tells over parent where settings cannot be stored when the
// configuration folder could not be made or takes no files. Returns whether
// it told.
bool app_config_dir_check(GtkWindow *parent);

// Installed build at start: warns over parent when automatic backups are on
// and nothing exists at BackupPath. Returns whether it warned.
bool app_backup_dir_check(GtkWindow *parent);

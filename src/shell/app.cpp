/*
 * Carries the program from entry to exit and offers the core and the windows its folders, backups
 * and start checks. jarvelle_main creates the records behind GLOBALS and PREFS, computes the
 * folders, then runs a GtkApplication; its command-line handler keeps the first file name and
 * activates. The first activation holds the whole run: configuration folder, preferences, splash,
 * main window, file to open, gtk_main, and at last the saving of preferences. Progress is shared
 * through s_app, since pending events are run during the start and a signal or a second activation
 * may come in between.
 */
#include "shell/app.h"

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <glib-unix.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "core/account.h"
#include "core/callouts.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "platform/install-dir.h"
#include "platform/open-external.h"
#include "platform/secret.h"
#include "shell/app-dialogs.h"
#include "shell/language.h"
#include "shell/mainwindow.h"

#include "widgets/prefs-gtk.h"
#include "widgets/ui-dialogs.h"
#include "jv-paths.h"

namespace {

constexpr const char *kAppId = "org.jarvelle.Jarvelle";
constexpr const char *kLastOpenedGroup = "Jarvelle";
constexpr const char *kLastOpenedKey = "LastOpenedFile";

// The program's own state for the run, beside the wallet's: folders, the
// start's progress, the splash and the theme's extra style sheet.
struct AppShell {
  // Filled by app_dirs_setup and emptied by app_dirs_cleanup; the folder getters hand out
  // references into it.
  AppDirs dirs;
  bool portable = false;
  bool activated = false;       // the first activation ran
  bool quit_requested = false;  // a termination signal came
  std::string cmdline_file;     // the file named on the command line, until opened
  std::string config_problem;   // why the configuration folder takes no files, until told
  JvObjectPtr<GtkCssProvider> theme_provider;  // the "gtk-win32" style sheet, while that theme is on
  gint64 splash_shown = 0;                     // monotonic time the splash showed
  guint splash_timer = 0;
  GtkWidget *splash_pending = nullptr;  // borrowed: shown, closing when its second is over
};

AppShell s_app;

// Handlers of any kind can run in here, the termination signal's included, so callers must have
// their state in order first.
void events_process_pending() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Writes data through a temporary file renamed into place, so the target is
// either the old or the complete new content.
bool file_write_atomic(const char *path, const char *data, gsize len, int mode) {
  // The explicit length lets the data hold zero bytes; a length of -1 would make GLib stop at the
  // first one.
  return g_file_set_contents_full(path, data, static_cast<gssize>(len), G_FILE_SET_CONTENTS_CONSISTENT, mode,
                                  nullptr);
}

// Copies a whole file; the destination keeps the source's permissions.
bool app_file_copy(const char *src, const char *dst) {
  g_autofree char *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(src, &data, &len, nullptr)) return false;
  GStatBuf st;
  // The mask keeps the permission bits and drops the file type. When the source cannot be
  // examined, the copy is readable and writable by its owner alone.
  int mode = (g_stat(src, &st) == 0) ? static_cast<int>(st.st_mode & 0777) : 0600;
  return file_write_atomic(dst, data, len, mode);
}

// "<base>-" eight digits ".bak", compared literally.
bool is_dated_backup_name(const std::string &name, const std::string &base) {
  const size_t n = base.size();
  // The length test comes first because the indexing below relies on it. For base "home",
  // "home-20240131.bak" has 4 + 1 + 8 + 4 = 17 characters: the dash is at 4, the digits at 5 to
  // 12, the extension starts at 13.
  if (name.size() != n + 1 + 8 + 4) return false;
  if (name.compare(0, n, base) != 0 || name[n] != '-') return false;
  for (size_t i = n + 1; i < n + 9; ++i)
    if (!g_ascii_isdigit(name[i])) return false;
  return name.compare(n + 9, 4, ".bak") == 0;
}

// Why files cannot be written into the folder; empty when they can.
std::string folder_write_problem(const std::string &dir) {
  std::string probe = jv_build_filename(dir, ".jv-write-XXXXXX");
  // Creating a real file tests more than the folder's mode bits show, a read-only mount for
  // example. The call replaces the X's inside probe, so the same string names the file to remove
  // afterwards.
  const int fd = g_mkstemp_full(probe.data(), O_RDWR, 0600);
  // errno is read at once, before another call can change it.
  if (fd < 0) return g_strerror(errno);
  close(fd);
  g_remove(probe.c_str());
  return {};
}

// The file name without folder and extension, as the backup names use it.
std::string file_base_name(const char *path) {
  g_autofree char *b = g_path_get_basename(path);
  return jv_filename_strip_extension(b);
}

// ---------------------------------------------------------------- splash

// The splash stays at least this long, while the start goes on.
constexpr gint64 kSplashUs = G_USEC_PER_SEC;

// Turning the loop after the destroy lets the screen drop the splash even when the start then goes
// on with long work.
void splash_close(GtkWidget *splash) {
  gtk_widget_hide(splash);
  gtk_widget_destroy(splash);
  events_process_pending();
}

gboolean splash_timeout(gpointer) {
  // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise
  // app_splash_close_now would try to remove a source that is gone.
  s_app.splash_timer = 0;
  // Taken out of s_app before closing, because splash_close runs further events and these must not
  // find a window being destroyed.
  GtkWidget *splash = std::exchange(s_app.splash_pending, nullptr);
  if (splash) splash_close(splash);
  return G_SOURCE_REMOVE;
}

}  // namespace

GtkWidget *app_splash_new() {
  // The NULL needs no test in the caller: app_splash_destroy accepts it.
  if (!PREFS->ShowSplash) return nullptr;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_window_set_title(GTK_WINDOW(window), "Jarvelle");
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(window), frame);
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(frame), vbox);
  std::string image = jv_build_filename(s_app.dirs.images, "splash.png");
  gtk_box_pack_start(GTK_BOX(vbox), gtk_image_new_from_file(image.c_str()), FALSE, FALSE, 0);

  // GTK reports the program as started when its first window shows. This is off while the splash
  // appears, so that the desktop's start feedback lasts until a later window, and on again right
  // after.
  gtk_window_set_auto_startup_notification(FALSE);
  gtk_widget_show_all(window);
  gtk_window_set_auto_startup_notification(TRUE);
  // Draws the splash now, since the start goes on with work that does not return to the loop. The
  // second is counted from after this drawing.
  events_process_pending();
  s_app.splash_shown = g_get_monotonic_time();
  return window;
}

void app_splash_destroy(GtkWidget *splash) {
  // A splash already waiting keeps its first timer; a second one would overwrite the stored id.
  if (!splash || splash == s_app.splash_pending) return;
  // Both values are in microseconds. Shown 300000 ago, the splash has 700000 left.
  const gint64 left = kSplashUs - (g_get_monotonic_time() - s_app.splash_shown);
  if (left <= 0) {
    splash_close(splash);
    return;
  }
  // The rest of its second passes on the main loop, which the start keeps
  // turning.
  s_app.splash_pending = splash;
  // The timer takes milliseconds and the division rounds down, so one is added: 700000 left gives
  // 701, never less than the full second.
  s_app.splash_timer = g_timeout_add(static_cast<guint>(left / 1000 + 1), splash_timeout, nullptr);
}

void app_splash_close_now() {
  // With no timer and no waiting splash nothing happens here, so the end of the run calls this
  // without a test.
  if (s_app.splash_timer) g_source_remove(s_app.splash_timer);
  s_app.splash_timer = 0;
  if (GtkWidget *splash = std::exchange(s_app.splash_pending, nullptr)) splash_close(splash);
}

namespace {

// ---------------------------------------------------------------- theme

void app_theme_changed_cb(GtkSettings *settings, GParamSpec *pspec, gpointer) {
  // The handler is connected to every property of the settings, so others are dropped here. A NULL
  // pspec marks the direct call from app_theme_watch_setup, which must go through.
  if (pspec && g_strcmp0(g_param_spec_get_name(pspec), "gtk-theme-name") != 0) return;
  g_autofree char *theme = nullptr;
  g_object_get(settings, "gtk-theme-name", &theme, nullptr);
  GdkScreen *screen = gdk_screen_get_default();
  JvObjectPtr<GtkCssProvider> &provider = s_app.theme_provider;
  if (g_strcmp0(theme, "gtk-win32") == 0) {
    // The style sheet is read once and kept while the theme stays on. If its file is missing,
    // provider stays empty and nothing is added to the screen.
    if (!provider) {
      std::string css = jv_build_filename(s_app.dirs.datas, "jarvelle-gtk-win32.css");
      if (g_file_test(css.c_str(), G_FILE_TEST_EXISTS)) {
        provider.reset(gtk_css_provider_new());
        gtk_css_provider_load_from_path(provider.get(), css.c_str(), nullptr);
      }
    }
    if (provider && screen)
      gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.get()),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  } else if (provider) {
    // The screen holds its own reference, so the provider must be taken off it; the reset alone
    // would leave the extra style in force.
    if (screen) gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider.get()));
    provider.reset();
  }
}

void app_theme_watch_setup() {
  s_app.theme_provider.reset();
  GtkSettings *settings = gtk_settings_get_default();
  if (!settings) return;
  g_signal_connect(settings, "notify", G_CALLBACK(app_theme_changed_cb), nullptr);
  // The signal reports later changes only; this call applies the theme that is already set.
  app_theme_changed_cb(settings, nullptr, nullptr);
}

void app_icon_theme_setup() {
  GtkIconTheme *theme = gtk_icon_theme_get_default();
  GLOBALS->icon_theme = G_OBJECT(theme);
  // Prepended, so that the program's own folder is searched before the others.
  if (theme) gtk_icon_theme_prepend_search_path(theme, s_app.dirs.icons.c_str());
}

// ---------------------------------------------------------------- start and stop

void app_init() {
  // The order matters: preparing the folder may move an old "preferences" file into it, which has
  // to be there before the load. The defaults go in before the load too, as they would otherwise
  // overwrite loaded values, and the GTK settings are applied from the result.
  app_config_dir_setup();
  prefs_defaults_set();
  prefs_load();
  prefs_gtk_settings_apply();
  wallet_setup(1);
  app_icon_theme_setup();
  app_theme_watch_setup();
  app_today_refresh();
}

void app_cleanup() {
  prefs_save();
  wallet_cleanup(true);
}

// A termination signal (logout, Ctrl+C) ends the program as File > Quit
// does; one that comes before the main window exists is answered once it
// does.
gboolean app_quit_signal(gpointer) {
  // GLib calls this from the main loop, not from inside the signal, so window code may run here.
  // The flag outlives a request made too early; app_activate looks at it again before opening a
  // file and before gtk_main.
  s_app.quit_requested = true;
  mainwin_quit_request();
  // The source stays, so a repeated signal is still caught and jarvelle_main can remove it by its
  // id at the end.
  return G_SOURCE_CONTINUE;
}

void app_startup(GApplication *, gpointer) { GLOBALS->dark_override = 0; }

gint app_handle_local_options(GApplication *, GVariantDict *options, gpointer) {
  // Runs in the launched process before any activation: 0 ends it with success and no window, -1
  // lets the normal start continue.
  if (g_variant_dict_contains(options, "version")) {
    g_print("%s - Version %s\n", g_get_prgname(), JV_VERSION);
    return 0;
  }
  return -1;
}

gint app_command_line(GApplication *application, GApplicationCommandLine *cmdline, gpointer) {
  GVariantDict *options = g_application_command_line_get_options_dict(cmdline);
  g_autofree const char **files = nullptr;  // the array only: its strings belong to the options
  // File names arrive as byte strings, since they need not be UTF-8; this must match the filename
  // array declared for G_OPTION_REMAINING in jarvelle_main.
  if (g_variant_dict_lookup(options, G_OPTION_REMAINING, "^a&ay", &files)) {
    if (files && files[0]) {
      // Only the first file counts; a relative name is taken from the
      // folder of the launch.
      g_autoptr(GFile) file = g_application_command_line_create_file_for_arg(cmdline, files[0]);
      // A location without a local path gives NULL; the argument is then kept as it was typed.
      g_autofree char *path = g_file_get_path(file);
      s_app.cmdline_file = path ? path : files[0];
    }
  }
  // On the first launch this returns only after the whole run, because app_activate holds the main
  // loop.
  g_application_activate(application);
  return 0;
}

void app_activate(GApplication *application, gpointer) {
  // A later activation, such as a second launch reaching this process, just raises the window.
  // There may be none yet, as the start itself runs events.
  if (s_app.activated) {
    if (GLOBALS->main_window) gtk_window_present(GTK_WINDOW(GLOBALS->main_window));
    return;
  }
  // Set before any work: a second activation arriving while the start runs pending events must not
  // start everything again.
  s_app.activated = true;

  // With a display the core asks its questions through the real dialogs.
  app_callouts_register();
  app_init();
  // Borrowed. Until it is set, jarvelle_app_find_window finds nothing.
  GLOBALS->application = G_OBJECT(application);
  GtkWidget *splash = app_splash_new();
  // Follows app_init, which loads the preference, and precedes mainwin_new, so that the window's
  // texts are made in the chosen language.
  language_set(PREFS->LanguageSet ? PREFS->Language.c_str() : nullptr);
  g_set_application_name("Jarvelle");
  gtk_window_set_default_icon_name("jarvelle");

  GtkWidget *window = mainwin_new();
  if (window) {
    // Lets the new window draw before the splash is asked to go.
    events_process_pending();
    app_splash_destroy(splash);
    splash = nullptr;
    // Taken out and then cleared explicitly, because a moved-from string has no guaranteed
    // content.
    const std::string file = std::move(s_app.cmdline_file);
    s_app.cmdline_file.clear();
    if (!s_app.quit_requested) app_start_open(window, file);
    // Looked up again rather than trusting window: opening a file can run events, and the window
    // may have been closed meanwhile.
    if (GLOBALS->main_window) {
      // Repeats a request that came before the window existed, when it could not be answered.
      if (s_app.quit_requested) mainwin_quit_request();
      gtk_main();
    }
  }
  // Does something only when no window was made, as splash is NULL otherwise. A splash younger
  // than a second is then merely put in waiting, and the next call closes it without the wait.
  app_splash_destroy(splash);
  app_splash_close_now();
  app_cleanup();
}

}  // namespace

// ---------------------------------------------------------------- folders

AppDirs app_dirs_compute(const std::string &install_dir, bool portable,
                         const std::string &user_config_dir) {
  AppDirs d;
  // The layout decides the five data folders at once, so installed and source data are not mixed.
  if (jv_install_dir_has_share(install_dir)) {
    d.images = jv_build_filename(install_dir, "share", "jarvelle", "images");
    d.icons = jv_build_filename(install_dir, "share", "jarvelle", "icons");
    d.locale = jv_build_filename(install_dir, "share", "locale");
    d.help = jv_build_filename(install_dir, "share", "jarvelle", "help");
    d.datas = jv_build_filename(install_dir, "share", "jarvelle", "datas");
  } else {
    d.images = jv_build_filename(JV_SOURCE_SHARE, "jarvelle", "images");
    d.icons = jv_build_filename(JV_SOURCE_SHARE, "jarvelle", "icons");
    d.locale = JV_LOCALE_BUILD;
    d.help = jv_build_filename(JV_SOURCE_SHARE, "jarvelle", "help");
    d.datas = jv_build_filename(JV_SOURCE_SHARE, "jarvelle", "datas");
  }
  // Independent of the layout above. With install_dir "/opt/j" the portable build uses
  // "/opt/j/config"; otherwise a user folder "/home/u/.config" gives "/home/u/.config/jarvelle".
  d.config = portable ? jv_build_filename(install_dir, "config") : jv_build_filename(user_config_dir, "jarvelle");
  return d;
}

void app_dirs_setup(bool portable) {
  s_app.portable = portable;
  s_app.dirs = app_dirs_compute(jv_install_dir_get(), portable, g_get_user_config_dir());
  CoreCallouts &c = core_callouts();
  // The lambdas read s_app when called, so they give whatever the folders are at that moment
  // rather than a copy from now.
  c.config_dir = [] { return s_app.dirs.config; };
  c.datas_dir = [] { return s_app.dirs.datas; };
}

void app_secret_store_setup(bool portable) {
  secret_store_mode_set(portable ? SecretStoreMode::Unavailable : SecretStoreMode::System);
}

void app_dirs_cleanup() {
  s_app.dirs = AppDirs{};
  // The two folder call-outs go back to their defaults, the others stay.
  CoreCallouts kept = core_callouts();
  core_callouts_reset();
  CoreCallouts &c = core_callouts();
  // At this point c holds fresh defaults. The two folder entries are copied into kept, which then
  // goes back whole, so the other registrations survive the reset.
  kept.config_dir = c.config_dir;
  kept.datas_dir = c.datas_dir;
  c = std::move(kept);
}

// These are references into s_app: they need no copy, but turn empty once app_dirs_cleanup has
// run.
const std::string &app_config_dir_get() { return s_app.dirs.config; }
const std::string &app_images_dir_get() { return s_app.dirs.images; }
const std::string &app_icons_dir_get() { return s_app.dirs.icons; }
const std::string &app_locale_dir_get() { return s_app.dirs.locale; }
const std::string &app_help_dir_get() { return s_app.dirs.help; }
const std::string &app_datas_dir_get() { return s_app.dirs.datas; }

bool app_config_file_move(const char *src, const char *dst) {
  g_autofree char *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(src, &data, &len, nullptr)) return false;
  // Written anew instead of renamed, which also works across file systems and gives the result
  // mode 0600 whatever the source had.
  bool ok = file_write_atomic(dst, data, len, 0600);
  // The source goes only after the complete write. A failed removal is not reported: the content
  // has arrived, so the move counts as done.
  if (ok) g_remove(src);
  return ok;
}

void app_config_dir_setup() {
  const char *dir = s_app.dirs.config.c_str();
  s_app.config_problem.clear();
  // An existing folder is taken as it is, without looking for an old home folder, so its present
  // preferences cannot be overwritten by old ones.
  if (g_file_test(dir, G_FILE_TEST_IS_DIR)) {
    g_chmod(dir, 0700);
    GLOBALS->first_run = false;
    // Only noted here, as no window exists yet; app_config_dir_check tells it once the main window
    // stands.
    s_app.config_problem = folder_write_problem(s_app.dirs.config);
    return;
  }
  // Missing parent folders get 0755 as well, being shared with other programs; the folder itself
  // is narrowed to 0700 below.
  if (g_mkdir_with_parents(dir, 0755) != 0) {
    // The program runs on with its defaults; nothing can be kept.
    s_app.config_problem = g_strerror(errno);
    g_warning("cannot create the configuration folder '%s': %s", dir, s_app.config_problem.c_str());
    GLOBALS->first_run = true;
    return;
  }
  g_chmod(dir, 0700);

  std::string old = jv_build_filename(g_get_home_dir(), ".jarvelle");
  if (g_file_test(old.c_str(), G_FILE_TEST_IS_DIR)) {
    bool moved = true;
    for (const char *name : {"preferences", "lastopenedfiles"}) {
      std::string from = jv_build_filename(old, name), to = jv_build_filename(s_app.dirs.config, name);
      // A file that cannot be read, a missing one included, counts as not moved, and the loop
      // still tries the other name.
      if (!app_config_file_move(from.c_str(), to.c_str())) moved = false;
    }
    // Only an emptied folder goes; anything else left in it stays.
    if (moved) g_rmdir(old.c_str());
  }
  GLOBALS->first_run = true;
}

// ---------------------------------------------------------------- services

void app_filename_set_ensure_ext(const char *name) {
  std::string path = name ? std::string(name) : GLOBALS->path;
  // The test minds letter case: "home.xjv" is taken unchanged, while "home.XJV" goes through the
  // extension helper.
  if (!g_str_has_suffix(path.c_str(), ".xjv")) path = jv_filename_new_with_extension(path.c_str(), "xjv");
  wallet_path_set(path.c_str());
}

void app_file_backup() {
  const std::string path = GLOBALS->path;
  if (path.empty()) return;
  // Tested once, before anything is copied, so both kinds of backup below act on the same answer.
  const bool exists = g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);

  // Previous copy: replaced only by a complete new copy; without a data file
  // an old one is removed, so that Revert never reloads an unrelated file.
  const std::string prev = jv_filename_new_with_extension(path.c_str(), "xjv~");
  if (exists)
    app_file_copy(path.c_str(), prev.c_str());
  else
    g_remove(prev.c_str());

  // Without a backup folder the dated copies would land in the current
  // folder: none are taken.
  if (!PREFS->BakIsAutomatic || PREFS->BackupPath.empty()) return;

  // The first save of a day makes the dated copy and later ones leave it alone. It therefore keeps
  // the data as it was before that day's first write.
  std::string today = jv_filename_backup_today_get(path.c_str());
  if (exists && !g_file_test(today.c_str(), G_FILE_TEST_EXISTS))
    app_file_copy(path.c_str(), today.c_str());

  const std::string base = file_base_name(path.c_str());
  // Zero or a negative setting becomes 0, which also keeps the conversion to size_t below from
  // turning into a huge number.
  const int keep = PREFS->BakMaxNumCopies > 0 ? PREFS->BakMaxNumCopies : 0;
  std::vector<std::string> list = jv_filename_backup_list_get(path.c_str());
  // Entries from index keep on are removed, so the list has to come newest first. With keep 3 and
  // five names, those at 3 and 4 go.
  for (size_t i = static_cast<size_t>(keep); i < list.size(); ++i) {
    // Protects files of similar name: for base "home", "home-old-20240131.bak" has 21 characters
    // instead of 17 and is left alone.
    if (!is_dated_backup_name(list[i], base)) continue;
    std::string victim = jv_build_filename(PREFS->BackupPath, list[i].c_str());
    g_remove(victim.c_str());
  }
}

std::string app_lastopened_get() {
  std::string file = jv_build_filename(s_app.dirs.config, "lastopenedfiles");
  g_autoptr(GKeyFile) kf = g_key_file_new();
  g_autoptr(GError) err = nullptr;
  std::string out;
  if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, &err)) {
    if (g_key_file_has_key(kf, kLastOpenedGroup, kLastOpenedKey, nullptr)) {
      g_autofree char *last = g_key_file_get_string(kf, kLastOpenedGroup, kLastOpenedKey, nullptr);
      // A file moved or deleted since the last run leaves out empty, so the start does not try to
      // open it.
      if (last && *last && g_file_test(last, G_FILE_TEST_EXISTS)) out = last;
    }
  } else if (!g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {  // a store not written yet is no error
    g_printerr("failed: %s\n", err->message);
  }
  return out;
}

void app_lastopened_save() {
  const std::string &path = GLOBALS->path;
  // A stored backup would be opened by the next start in place of the data file when LoadLast is
  // on.
  if (path.empty() || wallet_path_is_backup(path.c_str())) return;
  g_autoptr(GKeyFile) kf = g_key_file_new();
  // The key file starts empty, so the store is rewritten with this single entry.
  g_key_file_set_string(kf, kLastOpenedGroup, kLastOpenedKey, path.c_str());
  gsize len = 0;
  g_autofree char *data = g_key_file_to_data(kf, &len, nullptr);
  std::string file = jv_build_filename(s_app.dirs.config, "lastopenedfiles");
  g_autoptr(GError) err = nullptr;
  if (!g_file_set_contents_full(file.c_str(), data, static_cast<gssize>(len), G_FILE_SET_CONTENTS_CONSISTENT, 0600,
                                &err))
    g_printerr("failed: %s\n", err->message);
}

GtkWindow *jarvelle_app_find_window(int needle_key) {
  // A window without the data gives NULL, which is the same as a stored 0, so a search for 0 could
  // not be told apart from no key.
  g_return_val_if_fail(needle_key != 0, nullptr);
  if (!GLOBALS || !GLOBALS->application) return nullptr;
  // The list belongs to the application and must not be freed here.
  for (GList *l = gtk_application_get_windows(GTK_APPLICATION(GLOBALS->application)); l; l = l->next) {
    gpointer data = g_object_get_data(G_OBJECT(l->data), "key");
    if (data && GPOINTER_TO_INT(data) == needle_key) return GTK_WINDOW(l->data);
  }
  return nullptr;
}

bool app_open_external(const char *text) { return text != nullptr && jv_open_external(text); }

bool app_today_refresh() {
  GDate date;
  g_date_clear(&date, 1);
  // Uses the local time zone, so the day changes at the user's midnight.
  g_date_set_time_t(&date, time(nullptr));
  // Counts days from 1 January of year 1 as day 1, so neighbouring dates differ by one across
  // month and year ends too.
  uint32_t today = g_date_get_julian(&date);
  bool changed = today != GLOBALS->today;
  GLOBALS->today = today;
  return changed;
}

bool app_website_is_web(const char *text) {
  // GLib returns known schemes in lower case, so "HTTPS" compares equal to "https". Text without a
  // scheme, such as a bare host name, gives NULL and is refused.
  const char *scheme = text ? g_uri_peek_scheme(text) : nullptr;
  return scheme && (g_strcmp0(scheme, "http") == 0 || g_strcmp0(scheme, "https") == 0);
}

bool app_account_can_browse(const Account *acc) {
  // The left test runs first, so the web site is read only from an account reported to have one.
  return account_has_website(acc) && app_website_is_web(acc->website.c_str());
}

bool app_account_browse(const Account *acc) {
  return app_account_can_browse(acc) && app_open_external(acc->website.c_str());
}

bool app_is_portable() { return s_app.portable; }

void app_start_open(GtkWidget *window, const std::string &cmdline_file) {
  if (!cmdline_file.empty()) {
    mainwin_open_file(window, cmdline_file.c_str());
  } else if (PREFS->ShowWelcome) {
    // The window shows the empty wallet before the welcome dialog comes up over it.
    app_wallet_changed(WalletChange::State | WalletChange::Display);
    mainwin_welcome_dialog();
  } else {
    // A vanished or missing last file gives no path: the empty untitled
    // wallet stays.
    const std::string last = PREFS->LoadLast ? app_lastopened_get() : std::string();
    if (!last.empty())
      mainwin_open_file(window, last.c_str());
    else
      app_wallet_changed(WalletChange::State | WalletChange::Display);
  }
  // The main window is looked up before each check, since the opening or the first message may
  // have seen it closed.
  if (GLOBALS->main_window) app_config_dir_check(GTK_WINDOW(GLOBALS->main_window));
  if (!s_app.portable && GLOBALS->main_window) app_backup_dir_check(GTK_WINDOW(GLOBALS->main_window));
}

bool app_config_dir_check(GtkWindow *parent) {
  if (s_app.config_problem.empty()) return false;
  // Emptied before the message shows, so a second call finds nothing to tell, even while the
  // message is still open.
  const std::string problem = std::exchange(s_app.config_problem, std::string());
  g_autofree gchar *secondary = g_strdup_printf(
      _("The folder '%s' cannot be written: %s\n\nPreferences and the last opened file will not be kept when Jarvelle "
        "closes."),
      s_app.dirs.config.c_str(), problem.c_str());
  // The text is passed as an argument to "%s" because a folder name may itself hold percent signs.
  ui_dialog_message(parent, GTK_MESSAGE_WARNING, _("Settings cannot be saved"), "%s", secondary);
  return true;
}

bool app_backup_dir_check(GtkWindow *parent) {
  if (!PREFS->BakIsAutomatic) return false;
  if (g_file_test(PREFS->BackupPath.c_str(), G_FILE_TEST_EXISTS)) return false;
  g_autofree char *secondary =
      g_strdup_printf(_("The files backup will not work, directory is:\n'%s'."), PREFS->BackupPath.c_str());
  ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("Invalid Backup directory."), "%s", secondary);
  return true;
}

// ---------------------------------------------------------------- entry

int jarvelle_main(int argc, char **argv, bool portable) {
  // The two records live in this function, and GLOBALS and PREFS only borrow them. Declared before
  // app, they are also destroyed after it.
  auto globals = std::make_unique<AppGlobals>();
  auto prefs = std::make_unique<Preferences>();
  GLOBALS = globals.get();
  PREFS = prefs.get();

  // Comes first: the translations set up below are looked for in the locale folder computed here.
  app_dirs_setup(portable);
  app_secret_store_setup(portable);
  app_gettext_setup(app_locale_dir_get().c_str());

  // The application id makes the program single: a later launch passes its arguments to the
  // running process, whose command-line handler then gets them.
  g_autoptr(GtkApplication) app = gtk_application_new(kAppId, G_APPLICATION_HANDLES_COMMAND_LINE);
  static const GOptionEntry entries[] = {
      {"version", 'V', 0, G_OPTION_ARG_NONE, nullptr, N_("Show the application’s version"), nullptr},
      {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, nullptr, nullptr, "[FILE]"},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  g_application_add_main_option_entries(G_APPLICATION(app), entries);

  g_signal_connect(app, "startup", G_CALLBACK(app_startup), nullptr);
  g_signal_connect(app, "command-line", G_CALLBACK(app_command_line), nullptr);
  g_signal_connect(app, "handle-local-options", G_CALLBACK(app_handle_local_options), nullptr);
  g_signal_connect(app, "activate", G_CALLBACK(app_activate), nullptr);
  // Left empty, because file names arrive through the command-line handler.
  g_signal_connect(app, "open", G_CALLBACK(+[](GApplication *, gpointer, gint, gchar *, gpointer) {}),
                   nullptr);
  g_signal_connect(app, "shutdown", G_CALLBACK(+[](GApplication *, gpointer) {}), nullptr);

  // Installed before the run, so a signal during the start is noted instead of ending the process
  // at once.
  const guint term = g_unix_signal_add(SIGTERM, app_quit_signal, nullptr);
  const guint interrupt = g_unix_signal_add(SIGINT, app_quit_signal, nullptr);
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_source_remove(term);
  g_source_remove(interrupt);
  g_clear_object(&app);  // before the records it used go

  // s_app is static and would otherwise release the provider at process exit, long after the
  // application is gone.
  s_app.theme_provider.reset();
  app_dirs_cleanup();
  // Runs while PREFS still points to the record. Both pointers are then cleared, so that none is
  // left dangling when the records are freed on return.
  prefs_cleanup();
  PREFS = nullptr;
  GLOBALS = nullptr;
  return status;
}

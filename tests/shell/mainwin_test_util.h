// Shared pieces of the main window tests: a temporary home with the
// program's folders, a registered application, the main window built by its
// own function, scripted answers for its dialogs, a catcher of critical log
// messages, and a household wallet with dates around today.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/fixture.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/wallet.h"
#include "core/wallet_builders.h"
#include "core/xml-file.h"
#include "entry/ui-txn-dialog-internal.h"
#include "manage/ui-pickers.h"
#include "shell/app-dialogs.h"
#include "shell/app.h"
#include "shell/list-account.h"
#include "shell/mainwindow.h"
#include "shell_test_files.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/ui-dialogs.h"
#include "jv-paths.h"

// HOME and XDG_CONFIG_HOME point into a temporary folder before anything
// asks GLib for them.
struct MainWinHome : TempHomeDirs {
  MainWinHome() : TempHomeDirs("jv-mainwin-XXXXXX") {
    g_setenv("HOME", home.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", xdg.c_str(), TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  }
};

inline MainWinHome &mainwin_home() {
  static MainWinHome h;
  return h;
}

// Warnings and criticals logged while alive; the default handler is kept
// for everything else.
struct LogWatch {
  std::vector<std::string> warnings, criticals;
  guint id = 0;
  LogWatch() {
    id = g_log_set_handler(nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), collect,
                           this);
    ids.push_back(g_log_set_handler("Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                    collect, this));
    ids.push_back(g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                    collect, this));
    ids.push_back(g_log_set_handler("GLib-GObject",
                                    static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), collect,
                                    this));
  }
  ~LogWatch() {
    g_log_remove_handler(nullptr, id);
    const char *domains[] = {"Gtk", "GLib", "GLib-GObject"};
    for (size_t i = 0; i < ids.size(); ++i) g_log_remove_handler(domains[i], ids[i]);
  }
  LogWatch(const LogWatch &) = delete;
  LogWatch &operator=(const LogWatch &) = delete;
  bool warned(const std::string &part) const {
    for (const std::string &w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::vector<guint> ids;
  static void collect(const gchar *, GLogLevelFlags level, const gchar *message, gpointer data) {
    auto *self = static_cast<LogWatch *>(data);
    (level & G_LOG_LEVEL_CRITICAL ? self->criticals : self->warnings).push_back(message ? message : "");
  }
};

// Warnings and criticals of the domains the shared log watch leaves out.
struct ExtraLogWatch {
  std::vector<std::string> messages;
  std::vector<std::pair<const char *, guint>> ids;
  ExtraLogWatch() {
    for (const char *domain : {"Gdk", "GdkPixbuf", "Pango", "GLib-GIO", "Atk", "Jarvelle"})
      ids.emplace_back(domain, g_log_set_handler(domain,
                                                 static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                                 collect, this));
  }
  ~ExtraLogWatch() {
    for (auto &[domain, id] : ids) g_log_remove_handler(domain, id);
  }
  ExtraLogWatch(const ExtraLogWatch &) = delete;
  ExtraLogWatch &operator=(const ExtraLogWatch &) = delete;

 private:
  static void collect(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer data) {
    static_cast<ExtraLogWatch *>(data)->messages.push_back(std::string(domain ? domain : "") + ": " +
                                                            (message ? message : ""));
  }
};

// The picture of a shown window as the display has it (the drawing of a
// tree view into an image leaves its column headers out), written to
// <build tree>/shots/<name>.png.
inline GuiShot mainwin_shot(GtkWidget *window, const char *name) {
  GuiShot shot;
  gui_shot_settle(window);
  for (int i = 0; i < 20; ++i) {  // let every part draw once
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  GdkWindow *gdkwin = gtk_widget_get_window(window);
  if (!gdkwin) return shot;
  shot.width = gdk_window_get_width(gdkwin);
  shot.height = gdk_window_get_height(gdkwin);
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_get_from_window(gdkwin, 0, 0, shot.width, shot.height);
  if (!pixbuf) return shot;
  const std::string dir = std::string(JV_BUILD_DIR) + "/shots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  shot.path = dir + "/" + name + ".png";
  shot.written = gdk_pixbuf_save(pixbuf, shot.path.c_str(), "png", nullptr, nullptr);
  const guchar *px = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  for (int y = 0; y < shot.height && shot.blank; ++y)
    for (int x = 0; x < shot.width && shot.blank; ++x)
      shot.blank = std::equal(px, px + channels, px + y * stride + x * channels);
  return shot;
}

// The main window of a fresh untitled wallet, built by mainwin_new inside a
// registered application; every dialog it runs takes a scripted answer.
class MainWinTest : public ::testing::Test {
 protected:
  std::unique_ptr<WalletEnv> env_;
  GtkApplication *app_ = nullptr;
  GtkWidget *window = nullptr;
  MainWindow *rec = nullptr;
  std::string work;
  std::unique_ptr<LogWatch> log;
  std::unique_ptr<UiDialogScript> script;
  Preferences prefs_at_start;  // as the first window found them

  static void SetUpTestSuite() {
    mainwin_home();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (run under xvfb-run)";
  }

  void SetUp() override {
    env_ = std::make_unique<WalletEnv>();
    app_dirs_setup(false);
    app_config_dir_setup();
    static const bool icons = [] {
      gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), app_icons_dir_get().c_str());
      return true;
    }();
    (void)icons;
    g_autofree gchar *w = g_build_filename(mainwin_home().root.c_str(), "work-XXXXXX", nullptr);
    ASSERT_NE(g_mkdtemp(w), nullptr);
    work = w;
    PREFS->WalletPath = work;
    PREFS->BackupPath = work;
    PREFS->BakIsAutomatic = false;
    PREFS->ShowSplash = false;
    PREFS->LoadLast = false;
    PREFS->ShowWelcome = false;
    wallet_path_set_untitled();
    app_today_refresh();
    log = std::make_unique<LogWatch>();
    script = std::make_unique<UiDialogScript>();
    app_ = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    ASSERT_TRUE(g_application_register(G_APPLICATION(app_), nullptr, nullptr));
    GLOBALS->application = G_OBJECT(app_);
    prefs_at_start = *PREFS;
    window = mainwin_new();
    ASSERT_NE(window, nullptr);
    rec = mainwin_get(window);
    ASSERT_NE(rec, nullptr);
    settle();
  }

  void TearDown() override {
    if (GLOBALS->main_window) gtk_widget_destroy(GTK_WIDGET(GLOBALS->main_window));
    while (GList *l = gtk_application_get_windows(app_)) gtk_widget_destroy(GTK_WIDGET(l->data));
    settle();
    EXPECT_EQ(script->pending(), 0u) << "answers left unused";
    script.reset();
    GLOBALS->application = nullptr;
    g_clear_object(&app_);
    if (log && !log->criticals.empty()) ADD_FAILURE() << "critical: " << log->criticals.front();
    log.reset();
    remove_tree(work);
    remove_tree(app_config_dir_get());
    app_dirs_cleanup();
    env_.reset();
  }

  // A new main window over the preferences the first one found, changed by
  // the function: as a start with settings stored by an earlier run.
  template <class F>
  void rebuild_window(F change) {
    gtk_widget_destroy(window);
    *PREFS = prefs_at_start;
    change(*PREFS);
    window = mainwin_new();
    rec = mainwin_get(window);
    settle();
  }

  static void settle() {
    while (gtk_events_pending()) gtk_main_iteration();
  }

  // The texts of the dialogs run since the script started, by title or
  // primary text.
  std::vector<std::string> seen_primaries() const {
    std::vector<std::string> out;
    for (const UiDialogSeen &s : script->seen()) out.push_back(s.primary.empty() ? s.title : s.primary);
    return out;
  }

  // Answers the next wallet file chooser with a name in a folder.
  void answer_chooser(const std::string &folder, const std::string &name) {
    script->answer(GTK_RESPONSE_ACCEPT, [folder, name](GtkDialog *d) { filechooser_choose(d, folder, name); });
  }

  bool sensitive(int item) const { return gtk_widget_get_sensitive(rec->item[item]); }
  bool tool_sensitive(int tool) const { return gtk_widget_get_sensitive(rec->tool[tool]); }
  std::string title() const { return gtk_window_get_title(GTK_WINDOW(window)); }

  // Selects the row of the account in the accounts tree.
  bool select_account(const Account *acc) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view));
    GtkTreeIter group, child;
    for (gboolean g = gtk_tree_model_get_iter_first(model, &group); g; g = gtk_tree_model_iter_next(model, &group))
      for (gboolean c = gtk_tree_model_iter_children(model, &child, &group); c;
           c = gtk_tree_model_iter_next(model, &child)) {
        gpointer data = nullptr;
        gtk_tree_model_get(model, &child, LST_DSPACC_DATAS, &data, -1);
        if (data == acc) {
          gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view)), &child);
          return true;
        }
      }
    return false;
  }
};

// The import assistant the main window opened, or nullptr.
inline GtkWidget *import_assistant_find() {
  g_autoptr(GList) tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next)
    if (GTK_IS_ASSISTANT(l->data)) return GTK_WIDGET(l->data);
  return nullptr;
}

// ---------------------------------------------------------------- the transaction dialog's form

inline TxnDialog *txn_form(GtkDialog *dialog) { return txn_dialog_get(GTK_WIDGET(dialog)); }

// Types the amount (and the memo when given), as a person would.
inline void txn_form_type(GtkDialog *dialog, const char *amount, const char *memo) {
  TxnDialog *d = txn_form(dialog);
  gtk_entry_set_text(GTK_ENTRY(d->ed_amount), amount);
  g_signal_emit_by_name(d->ed_amount, "activate");
  if (memo) gtk_entry_set_text(GTK_ENTRY(d->ed_memo), memo);
}

// Makes the entry a transfer to the account of that name.
inline void txn_form_transfer_to(GtkDialog *dialog, const char *account) {
  TxnDialog *d = txn_form(dialog);
  g_autoptr(GList) buttons = gtk_container_get_children(GTK_CONTAINER(d->sw_type));
  gtk_button_clicked(GTK_BUTTON(g_list_nth_data(buttons, 2)));
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_dstacc)), account);
}

inline double txn_form_amount(GtkDialog *dialog) {
  return jvtk_decimal_entry_get_value(JVTK_DECIMAL_ENTRY(txn_form(dialog)->ed_amount));
}
inline std::string txn_form_memo(GtkDialog *dialog) { return gtk_entry_get_text(GTK_ENTRY(txn_form(dialog)->ed_memo)); }
inline std::string txn_form_account(GtkDialog *dialog) {
  return gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(txn_form(dialog)->pk_acc)));
}

// ---------------------------------------------------------------- a household wallet

struct Household {
  Account *checking = nullptr, *savings = nullptr, *card = nullptr, *cash = nullptr, *euro = nullptr,
          *closed = nullptr;
  Template *rent = nullptr, *late = nullptr, *saving_plan = nullptr;
};

// A wallet of a year of household life up to today and a few weeks beyond:
// accounts of several types, groups and institutions, one in a second
// currency, categories with subcategories, payees, transfers, reminders and
// scheduled templates (one of them late).
inline Household household_build(uint32_t today) {
  Household h;
  // Entered long ago, not waiting for approval.
  const bool pend_past = PREFS->SafePendPast, pend_recon = PREFS->SafePendRecon, sync = PREFS->TxnXferSyncStatus;
  PREFS->SafePendPast = PREFS->SafePendRecon = false;
  PREFS->TxnXferSyncStatus = true;
  GLOBALS->title = "Household";
  Currency *eur = make_currency(2, "EUR", 0.5);
  eur->name = "Euro";
  eur->symb = "EUR";
  eur->dchar = ",";
  eur->gchar = ".";
  Group *daily = add_group("Daily");
  Group *reserve = add_group("Reserve");

  auto account = [](const char *name, uint16_t type, uint32_t grp, const char *bank, double initial) {
    Account *a = add_account(name, 0, grp);
    a->type = type;
    a->bankname = bank;
    a->initial = initial;
    return a;
  };
  h.checking = account("Checking", ACC_TYPE_CHECKING, daily->key, "First Bank", 1200);
  h.checking->website = "https://bank.example.org/";
  h.savings = account("Savings", ACC_TYPE_SAVINGS, reserve->key, "First Bank", 8000);
  h.card = account("Credit card", ACC_TYPE_CREDITCARD, daily->key, "Card Company", 0);
  h.card->minimum = -1500;
  h.cash = account("Wallet cash", ACC_TYPE_CASH, daily->key, "", 80);
  h.euro = account("Holiday account", ACC_TYPE_BANK, reserve->key, "Euro Bank", 400);
  account_currency_set(h.euro, eur->key);
  h.closed = account("Old account", ACC_TYPE_BANK, 0, "", 0);
  h.closed->flags |= ACC_CLOSED | ACC_NOSUMMARY;

  const char *spend[] = {"Groceries", "Rent", "Utilities", "Transport", "Leisure", "Restaurants", "Health",
                         "Clothes",   "Insurance", "Phone"};
  uint32_t key = 1;
  for (const char *name : spend) put_category(key++, name);
  const uint32_t fuel = key;
  put_category(key++, "Fuel", 4);
  const uint32_t salary = key;
  put_category(key, "Salary")->flags |= CAT_INCOME;
  const char *payees[] = {"Market", "Landlord", "Power Co", "Bus line", "Cinema", "Bistro", "Pharmacy",
                          "Shop",   "Insurer",  "Phone Co", "Station", "Employer"};
  for (uint32_t p = 0; p < G_N_ELEMENTS(payees); ++p) put_payee(p + 1, payees[p]);

  auto add = [](Account *acc, uint32_t date, double amount, uint32_t cat, uint32_t payee, const char *memo) {
    Transaction t = make_txn(acc->key, date, amount, memo);
    t.category = cat;
    t.payee = payee;
    t.st = date + 20 < GLOBALS->today ? TXN_STATUS_RECONCILED : TXN_STATUS_NONE;
    return txn_add(nullptr, false, &t);
  };
  for (int m = 12; m >= 0; --m) {
    const uint32_t month = jv_date_add_months(today, -m);
    add(h.checking, month - 2, 2450, salary, 12, "Salary");
    add(h.checking, month - 1, -780, 2, 2, "Rent");
    add(h.checking, month + 1, -95 - m, 3, 3, "Power and water");
    add(h.checking, month + 2, -32, 10, 10, "Phone plan");
    for (int w = 0; w < 4; ++w) add(h.card, month - 7 * w, -60 - 3 * w - m, 1, 1, "Weekly shopping");
    add(h.card, month - 10, -48, fuel, 11, "Fuel");
    add(h.card, month - 12, -35 - (m % 3) * 20, 6, 6, "Dinner");
    add(h.cash, month - 4, -15, 5, 5, "Cinema");
    add(h.cash, month - 9, -22, 4, 4, "Bus pass");
    if (m % 3 == 0) add(h.checking, month - 15, -120, 9, 9, "Insurance");
    if (m % 4 == 1) add(h.card, month - 5, -140, 8, 8, "Clothes");
    if (m % 6 == 2) add(h.card, month - 6, -65, 7, 7, "Pharmacy");
    add(h.euro, month - 3, -12, 5, 5, "Museum");
    for (auto [to, amount] : {std::pair{h.savings, -200.0}, std::pair{h.card, -390.0}, std::pair{h.cash, -60.0}}) {
      Transaction x = make_xfer(h.checking->key, to->key, month - 1, amount);
      x.st = month + 19 < today ? TXN_STATUS_RECONCILED : TXN_STATUS_NONE;
      txn_add(nullptr, false, &x);
    }
  }
  // Beyond today, and a reminder.
  add(h.checking, today + 12, -780, 2, 2, "Rent next month");
  add(h.card, today + 5, -89, 8, 8, "Ordered coat");
  Transaction *remind = add(h.cash, today - 3, -40, 7, 7, "Pay back the doctor");
  if (remind) remind->flags |= TXN_REMIND;

  auto tpl = [](Account *acc, double amount, uint32_t cat, uint32_t payee, const char *memo, uint32_t next) {
    return TemplateBuilder()
        .account(acc->key)
        .amount(amount)
        .income(amount > 0)
        .category(cat)
        .payee(payee)
        .memo(memo)
        .scheduled(next)
        .append();
  };
  h.rent = tpl(h.checking, -780, 2, 2, "Monthly rent", today + 9);
  h.late = tpl(h.checking, -32, 10, 10, "Phone plan", jv_date_add_months(today, -2));
  h.saving_plan = tpl(h.checking, -200, 0, 0, "Saving plan", today + 20);
  h.saving_plan->flags |= TXN_INTXFER;
  h.saving_plan->paymode = PAYMODE_XFER;
  h.saving_plan->dst_account = h.savings->key;
  tpl(h.checking, 2450, salary, 12, "Salary", today + 25);
  PREFS->SafePendPast = pend_past;
  PREFS->SafePendRecon = pend_recon;
  PREFS->TxnXferSyncStatus = sync;
  account_balances_compute(false);
  return h;
}

// Shared set-up of the preferences dialog tests: fresh preferences and an
// empty wallet, a temporary configuration folder, scripted dialog answers,
// and readers of the written preferences file.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/callouts.h"
#include "core/fixture.h"
#include "core/prefs.h"
#include "core/wallet_builders.h"
#include "manage/manage-services.h"
#include "manage/ui-pref.h"
#include "platform/locale-currency.h"
#include "platform/secret.h"
#include "shell/shell_test_files.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

class PrefDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    gui_shot_icons_register();
  }

  TempHomeDirs dirs_{"jv-prefdlg-XXXXXX"};
  std::unique_ptr<WalletEnv> env_;
  UiDialogScript script;

  void SetUp() override {
    locale_currency_override_set(LocaleCurrency{});
    secret_store_mode_set(SecretStoreMode::Unavailable);
    env_ = std::make_unique<WalletEnv>();
    GLOBALS->today = J(2026, 3, 14);
    std::string dir = dirs_.xdg;
    core_callouts().config_dir = [dir] { return dir; };
  }
  void TearDown() override { env_.reset(); }

  std::string prefs_path() const { return dirs_.xdg + "/preferences"; }
  bool file_written() const { return exists(prefs_path()); }

  // A key of the written file as text; "<none>" when missing.
  std::string file_value(const char *group, const char *key) const {
    g_autoptr(GKeyFile) kf = g_key_file_new();
    if (!g_key_file_load_from_file(kf, prefs_path().c_str(), G_KEY_FILE_NONE, nullptr)) return "<no file>";
    g_autofree gchar *v = g_key_file_get_value(kf, group, key, nullptr);
    return v ? v : "<none>";
  }

  // Runs the dialog as the main window's command does, with one scripted
  // answer for it (more can be queued before).
  void run_dialog(int response, UiDialogAction action = {}) {
    script.answer(response, std::move(action));
    ui_pref_dialog();
  }
};

inline PrefDialog *pref_rec(GtkDialog *dialog) { return ui_pref_dialog_get(GTK_WIDGET(dialog)); }

inline void toggle_set(GtkWidget *w, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on); }
inline bool toggle_get(GtkWidget *w) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }
inline void spin_set(GtkWidget *w, double v) { gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), v); }
inline double spin_get(GtkWidget *w) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(w)); }
inline void entry_set(GtkWidget *w, const char *t) { gtk_entry_set_text(GTK_ENTRY(w), t); }

// The control whose mnemonic caption (a label or the button itself) reads
// text, on the given page of the dialog.
inline GtkWidget *pref_control(PrefDialog *rec, int page, const std::string &text) {
  GtkWidget *root = gtk_notebook_get_nth_page(GTK_NOTEBOOK(rec->notebook), page);
  for (GtkWidget *w : widgets_of_type(root, GTK_TYPE_BUTTON)) {
    const char *l = gtk_button_get_label(GTK_BUTTON(w));
    if (l && text == l) return w;
  }
  for (GtkWidget *w : widgets_of_type(root, GTK_TYPE_LABEL)) {
    const char *l = gtk_label_get_label(GTK_LABEL(w));
    if (l && text == l) {
      GtkWidget *target = gtk_label_get_mnemonic_widget(GTK_LABEL(w));
      return target ? target : w;
    }
  }
  ADD_FAILURE() << "no control '" << text << "' on page " << page;
  return nullptr;
}


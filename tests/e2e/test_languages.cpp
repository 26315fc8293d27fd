// The program in French and in German, as a user switches to them:
//
//   first start, in English → welcome "Configure preferences" → the Language
//   list offers both languages; pick one → the restart notice → Quit;
//   next start: the welcome dialog, "Create a new file", the start assistant
//   with the category presets of the language, the main window with its
//   menus, the transaction dialog of a transfer, every page of the
//   preferences, and the save question at Quit, all in that language.
//
// Every dialog and menu on the way has no mnemonic letter twice; pictures
// of the welcome dialog, the start assistant, the main window, the
// transaction dialog and the preferences go to the build tree's shots/
// ("<what>-fr.png").
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/prefs.h"
#include "core/records.h"
#include "e2e_session.h"
#include "entry/ui-txn-dialog-internal.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-pref.h"
#include "manage/ui-start-assistant.h"
#include "shell/app-dialogs.h"
#include "shell/mainwindow.h"
#include "widgets/ui-dialogs.h"
#include "jv-paths.h"

namespace {

struct Language {
  const char *code;
  const char *listed;               // its row in the Language list
  const char *welcome;              // the welcome dialog's title
  std::vector<const char *> menus;  // the main window's menus, in order
  const char *add_item;             // Transactions > Add...
  const char *category_page;        // the start assistant's category page
  const char *preview;              // the first lines of the preset's preview
  const char *expense, *income;     // categories of the preset
  const char *account;              // the first account, typed in the assistant
  const char *second;               // the account a transfer goes to
  const char *add_title;            // the transaction dialog's title
  const char *to_caption;           // the other account of a transfer
  const char *quit_without;         // the save question's first button
};

const Language kFrench = {
    "fr",
    "French [fr]",
    "Bienvenue dans Jarvelle",
    {"_Fichier", "É_dition", "_Affichage", "_Gestion", "_Opérations", "_Rapports", "Ou_tils", "Aid_e"},
    "Ajouter…",
    "Choix des catégories",
    "Frais bancaires\n - Frais\n - Intérêts payés\nVoiture\n",
    "Alimentation:Courses",
    "Salaire:Prime",
    "Compte courant",
    "Livret A",
    "Ajouter une opération",
    "Ve_rs\u00a0:",
    "Quitter _sans enregistrer",
};

const Language kGerman = {
    "de",
    "German [de]",
    "Willkommen bei Jarvelle",
    {"_Datei", "_Bearbeiten", "_Ansicht", "_Verwalten", "B_uchungen", "Be_richte", "_Werkzeuge", "_Hilfe"},
    "Hinzufügen …",
    "Kategorien wählen",
    "Bankgebühren\n - Gebühren\n - Gezahlte Zinsen\nAuto\n",
    "Essen:Lebensmittel",
    "Gehalt:Prämie",
    "Girokonto",
    "Sparbuch",
    "Buchung hinzufügen",
    "_Nach:",
    "Beenden _ohne Speichern",
};

// ---------------------------------------------------------------- mnemonics

void walk(GtkWidget *w, std::vector<GtkWidget *> &out) {
  out.push_back(w);
  if (!GTK_IS_CONTAINER(w)) return;
  std::vector<GtkWidget *> children;
  gtk_container_forall(
      GTK_CONTAINER(w), [](GtkWidget *c, gpointer data) { static_cast<std::vector<GtkWidget *> *>(data)->push_back(c); },
      &children);
  for (GtkWidget *c : children) walk(c, out);
}

// The mnemonic letters of the labels, each with the labels that use it;
// letters used once are left out.
std::map<guint, std::vector<std::string>> repeated(const std::vector<GtkLabel *> &labels) {
  std::map<guint, std::vector<std::string>> by_key;
  for (GtkLabel *l : labels) {
    if (!gtk_label_get_use_underline(l)) continue;
    const guint key = gtk_label_get_mnemonic_keyval(l);
    if (key != GDK_KEY_VoidSymbol) by_key[gdk_keyval_to_lower(key)].push_back(gtk_label_get_label(l));
  }
  std::erase_if(by_key, [](const auto &kv) { return kv.second.size() < 2; });
  return by_key;
}

std::string describe(const std::map<guint, std::vector<std::string>> &clashes) {
  std::string out;
  for (const auto &[key, labels] : clashes) {
    out += std::string(" '") + gdk_keyval_name(key) + "':";
    for (const std::string &l : labels) out += " \"" + l + "\"";
  }
  return out;
}

// Mnemonic letters that more than one shown label of the window uses. One
// text shown several times is one message of the sources, which no
// translation can tell apart; only different texts count.
std::string window_clashes(GtkWidget *window) {
  std::vector<GtkWidget *> all;
  walk(window, all);
  std::vector<GtkLabel *> labels;
  for (GtkWidget *w : all)
    if (GTK_IS_LABEL(w) && gtk_widget_is_drawable(w)) labels.push_back(GTK_LABEL(w));
  auto clashes = repeated(labels);
  std::erase_if(clashes, [](const auto &kv) {
    return std::all_of(kv.second.begin(), kv.second.end(), [&](const std::string &l) { return l == kv.second[0]; });
  });
  return describe(clashes);
}

GtkLabel *item_label(GtkWidget *item) {
  GtkWidget *child = gtk_bin_get_child(GTK_BIN(item));
  return GTK_IS_LABEL(child) ? GTK_LABEL(child) : nullptr;
}

// Mnemonic letters that more than one item of one menu level uses, through
// the menu bar and every menu below it.
std::string menu_clashes(GtkMenuShell *shell, const std::string &where) {
  std::string out;
  std::vector<GtkLabel *> labels;
  g_autoptr(GList) items = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList *l = items; l; l = l->next) {
    if (!GTK_IS_MENU_ITEM(l->data)) continue;
    GtkMenuItem *item = GTK_MENU_ITEM(l->data);
    if (GtkLabel *label = item_label(GTK_WIDGET(item))) labels.push_back(label);
    if (GtkWidget *sub = gtk_menu_item_get_submenu(item))
      out += menu_clashes(GTK_MENU_SHELL(sub), where + " > " + gtk_menu_item_get_label(item));
  }
  const std::string here = describe(repeated(labels));
  return (here.empty() ? std::string() : where + ":" + here + "\n") + out;
}

// ---------------------------------------------------------------- the two runs

std::string lang_tag(const Language &lang, const char *what) { return std::string(what) + "-" + lang.code; }

// The program as a user starts it from a desktop whose locale names no
// language of its own.
void locale_prepare() {
  g_setenv("LANG", "C.UTF-8", TRUE);
  for (const char *var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) g_unsetenv(var);
}

// First start, in English: the welcome dialog opens the preferences, which
// list both languages; the user picks one and is told to restart.
void choose_prepare(const Language &lang) {
  locale_prepare();
  UiDialogScriptState &s = ui_dialog_script();
  s.answers.push_back({7, [](GtkDialog *d) {
                         EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Welcome to Jarvelle");
                       }});
  s.answers.push_back({GTK_RESPONSE_ACCEPT, [&lang](GtkDialog *d) {
                         GtkComboBox *combo = GTK_COMBO_BOX(ui_pref_dialog_get(GTK_WIDGET(d))->cy_language);
                         std::vector<std::string> rows;
                         GtkTreeModel *model = gtk_combo_box_get_model(combo);
                         GtkTreeIter iter;
                         for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
                              ok = gtk_tree_model_iter_next(model, &iter)) {
                           g_autofree gchar *text = nullptr;
                           gtk_tree_model_get(model, &iter, PREF_LANG_TEXT, &text, -1);
                           rows.emplace_back(text ? text : "");
                         }
                         EXPECT_EQ(rows, (std::vector<std::string>{"System Language", "French [fr]", "German [de]"}));
                         EXPECT_TRUE(gtk_combo_box_set_active_id(combo, lang.code));
                       }});
  s.answers.push_back({GTK_RESPONSE_OK, [](GtkDialog *) {}});
}

void choose_session(const Language &lang) {
  settle();
  EXPECT_EQ(PREFS->Language, lang.code);
  const std::vector<UiDialogSeen> &seen = ui_dialog_script().seen;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].secondary, "You will have to restart Jarvelle\nfor the language change to take effect.");
  activate_item(MW_MI_QUIT);
}

// Next start, in the chosen language.
void translated_prepare(const Language &lang) {
  locale_prepare();
  UiDialogScriptState &s = ui_dialog_script();
  s.answers.push_back({3, [&lang](GtkDialog *d) {
                         EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), lang.welcome);
                         EXPECT_EQ(window_clashes(GTK_WIDGET(d)), "") << "welcome dialog";
                         EXPECT_TRUE(mainwin_shot(GTK_WIDGET(d), lang_tag(lang, "welcome").c_str()).written);
                         auto *check = GTK_WIDGET(g_object_get_data(G_OBJECT(d), "check"));
                         gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), FALSE);
                       }});
}

void assistant_run(const Language &lang) {
  GtkWidget *assistant = import_assistant_find();
  ASSERT_NE(assistant, nullptr) << "no start assistant";
  StartAssistant *d = ui_start_assistant_get(assistant);
  ASSERT_NE(d, nullptr);
  for (int page : {START_PAGE_FILE, START_PAGE_CURRENCY, START_PAGE_ACCOUNT, START_PAGE_CATEGORY}) {
    gtk_assistant_set_current_page(GTK_ASSISTANT(assistant), page);
    settle();
    EXPECT_EQ(window_clashes(assistant), "") << "start assistant page " << page;
  }
  EXPECT_STREQ(gtk_assistant_get_page_title(GTK_ASSISTANT(assistant), d->pages[START_PAGE_CATEGORY]),
               lang.category_page);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(d->lb_language)), lang.code);
  const std::string preview = gtk_label_get_text(GTK_LABEL(d->lb_preview));
  EXPECT_EQ(preview.rfind(lang.preview, 0), 0u) << preview;
  EXPECT_TRUE(mainwin_shot(assistant, lang_tag(lang, "start-assistant").c_str()).written);
  // The toolkit's own buttons follow the chosen language too, where the
  // toolkit has a catalogue for it.
  if (g_file_test((std::string("/usr/share/locale/") + lang.code + "/LC_MESSAGES/gtk30.mo").c_str(),
                  G_FILE_TEST_EXISTS)) {
    std::vector<GtkWidget *> all;
    walk(assistant, all);
    int buttons = 0;
    for (GtkWidget *w : all) {
      if (!GTK_IS_BUTTON(w) || !gtk_widget_is_drawable(w) || !gtk_button_get_label(GTK_BUTTON(w))) continue;
      ++buttons;
      EXPECT_STRNE(gtk_button_get_label(GTK_BUTTON(w)), "_Next");
    }
    EXPECT_GT(buttons, 0);
  }
  gtk_assistant_set_current_page(GTK_ASSISTANT(assistant), START_PAGE_ACCOUNT);
  gtk_entry_set_text(GTK_ENTRY(d->ed_accname), lang.account);
  gtk_assistant_set_current_page(GTK_ASSISTANT(assistant), START_PAGE_CONFIRM);
  g_signal_emit_by_name(assistant, "apply");
  if (GTK_IS_WIDGET(assistant)) g_signal_emit_by_name(assistant, "close");
  settle();
  for (const char *path : {lang.expense, lang.income}) EXPECT_NE(category_get_by_fullname(path), nullptr) << path;
  EXPECT_EQ(category_get_by_fullname("Food:Groceries"), nullptr) << "the English preset";
}

void translated_session(const Language &lang) {
  settle();
  MainWindow *rec = main_rec();
  ASSERT_NE(rec, nullptr);
  assistant_run(lang);
  Account *acc = account_get_by_name(lang.account);
  ASSERT_NE(acc, nullptr);

  // The menus, and a second account for a transfer.
  std::vector<std::string> menus;
  for (GtkWidget *top : rec->menu) menus.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(top)));
  EXPECT_EQ(menus, std::vector<std::string>(lang.menus.begin(), lang.menus.end()));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(rec->item[MW_MI_ADD])), lang.add_item);
  EXPECT_EQ(menu_clashes(GTK_MENU_SHELL(gtk_widget_get_parent(rec->menu[0])), "menu bar"), "");
  ASSERT_TRUE(panel_select(acc));
  EXPECT_TRUE(mainwin_shot(rec->window, lang_tag(lang, "main-window").c_str()).written);
  EXPECT_EQ(window_clashes(rec->window), "") << "main window";

  // Transactions > Add: a transfer, as the form shows it, then Cancel.
  ASSERT_NE(add_account(lang.second), nullptr);
  ui_dialog_script().answers.push_back({GTK_RESPONSE_REJECT, [&lang](GtkDialog *d) {
                                          EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), lang.add_title);
                                          txn_form_transfer_to(d, lang.second);
                                          settle();
                                          TxnDialog *form = txn_form(d);
                                          EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(form->lb_dstacc)), lang.to_caption);
                                          EXPECT_EQ(window_clashes(GTK_WIDGET(d)), "") << "transaction dialog";
                                          EXPECT_TRUE(mainwin_shot(GTK_WIDGET(d), lang_tag(lang, "txn-dialog").c_str()).written);
                                        }});
  activate_item(MW_MI_ADD);

  // Preferences: every page, then Cancel.
  ui_dialog_script().answers.push_back({GTK_RESPONSE_REJECT, [&lang](GtkDialog *d) {
                                          PrefDialog *pref = ui_pref_dialog_get(GTK_WIDGET(d));
                                          for (int page = 0; page < PREF_PAGE_COUNT; ++page) {
                                            ui_pref_dialog_page_select(pref, page);
                                            settle();
                                            EXPECT_EQ(window_clashes(GTK_WIDGET(d)), "") << "preferences page " << page;
                                            if (page == PREF_PAGE_TRANSFER) {
                                              EXPECT_TRUE(mainwin_shot(GTK_WIDGET(d), lang_tag(lang, "preferences").c_str()).written);
                                            }
                                          }
                                        }});
  activate_item(MW_MI_PREFERENCES);

  // Quit: the new wallet was never saved.
  ui_dialog_script().answers.push_back({SAVE_CHANGES_WITHOUT, [&lang](GtkDialog *d) {
                                          GtkWidget *without = gtk_dialog_get_widget_for_response(d, SAVE_CHANGES_WITHOUT);
                                          ASSERT_NE(without, nullptr);
                                          EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(without)), lang.quit_without);
                                          EXPECT_EQ(window_clashes(GTK_WIDGET(d)), "") << "save question";
                                        }});
  activate_item(MW_MI_QUIT);
}

class Languages : public ::testing::TestWithParam<const Language *> {};

TEST_P(Languages, ChosenInPreferencesTheNextStartSpeaksIt) {
  const Language &lang = *GetParam();
  TempHomeDirs dirs("jv-e2e-lang-XXXXXX");
  ASSERT_EQ(run_program(dirs, [&lang] { choose_prepare(lang); }, [&lang] { choose_session(lang); }), 0)
      << "first start";
  ASSERT_EQ(run_program(dirs, [&lang] { translated_prepare(lang); }, [&lang] { translated_session(lang); }), 0)
      << "next start";
  for (const char *shot : {"welcome", "start-assistant", "main-window", "txn-dialog"})
    EXPECT_TRUE(exists(std::string(JV_BUILD_DIR) + "/shots/" + lang_tag(lang, shot) + ".png")) << shot;
}

INSTANTIATE_TEST_SUITE_P(Shipped, Languages, ::testing::Values(&kFrench, &kGerman),
                         [](const ::testing::TestParamInfo<const Language *> &info) {
                           return std::string(info.param->code);
                         });

}  // namespace

// The start assistant: its pages and their completeness, the currency and
// category choices, and the wallet that Apply makes.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <string>

#include "core/account.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/fixture.h"
#include "core/wallet_builders.h"
#include "core/records.h"
#include "manage/manage-services.h"
#include "manage/ui-cur-select.h"
#include "manage/ui-start-assistant.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "jv-paths.h"

namespace {

// Each test gets a wallet whose base currency is USD, and an assistant it opens itself. The preset
// categories depend on two things the fixture controls, the LANGUAGE variable and the folder in
// datas; tests that change them do so before open().
class StartAssistantTest : public WalletTest {
 protected:
  static void SetUpTestSuite() {
    // Unlike gtk_init, gtk_init_check returns false when there is no display, so the suite reports
    // a failure instead of ending the process.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
  }

  void SetUp() override {
    usd = currency_add_from_iso(currency_iso_row_get("USD"));
    // The currency must be in the wallet first, because the base is stored as its key.
    GLOBALS->curr = usd->key;
    // Cleared so that the counts checked at the end of a test come from the assistant.
    GLOBALS->changes_count = 0;
    // A std::string must not be built from a null pointer, hence the test for an unset variable.
    // The copy is also needed because the environment's own string may not outlast the g_setenv
    // below.
    old_language = g_getenv("LANGUAGE") ? g_getenv("LANGUAGE") : "";
    datas = JV_SOURCE_SHARE "/jarvelle/datas";
    // The lambda reads datas at the time of the call, so preset_zz can point the program at
    // another folder by assigning the member.
    core_callouts().datas_dir = [this] { return datas; };
    g_setenv("LANGUAGE", "en", TRUE);
  }

  void TearDown() override {
    // Null when the test has already closed the assistant, thanks to the weak pointer set in
    // open().
    if (assistant) gtk_widget_destroy(assistant);
    g_setenv("LANGUAGE", old_language.c_str(), TRUE);
    // tmp is filled by preset_zz alone. The file has to go first, as g_rmdir removes a directory
    // only when it is empty.
    if (!tmp.empty()) {
      g_remove((tmp + "/jv-categories-zz.csv").c_str());
      g_rmdir(tmp.c_str());
    }
  }

  StartAssistant *open() {
    assistant = ui_start_assistant_new();
    // GObject sets the member to null once the widget is destroyed. The tests use that to see that
    // the assistant closed, and apply() and TearDown() use it to avoid touching a dead widget.
    g_object_add_weak_pointer(G_OBJECT(assistant), reinterpret_cast<gpointer *>(&assistant));
    return ui_start_assistant_get(assistant);
  }

  // Changing the page makes GtkAssistant emit "prepare", so a page is filled as it would be for a
  // user arriving there. Text set in an entry before going to its page may be overwritten.
  void go(int page) { gtk_assistant_set_current_page(GTK_ASSISTANT(assistant), page); }
  bool complete(StartAssistant *d, int page) {
    return gtk_assistant_get_page_complete(GTK_ASSISTANT(assistant), d->pages[page]);
  }
  // What the Apply button does: "apply", then "close".
  void apply() {
    g_signal_emit_by_name(assistant, "apply");
    // The "apply" handlers could already have destroyed the assistant, so the pointer is checked
    // again.
    if (assistant) g_signal_emit_by_name(assistant, "close");
  }

  // A preset folder of its own holding one file for the language "zz".
  void preset_zz(const char *contents) {
    // The name returned by GLib is freed at the end of this function; tmp keeps the copy that
    // TearDown() needs.
    g_autofree gchar *dir = g_dir_make_tmp("jv-preset-XXXXXX", nullptr);
    tmp = dir;
    // A length of -1 means the contents end at the terminating null. If writing fails, the ASSERT
    // leaves this helper only, with datas and LANGUAGE unchanged.
    ASSERT_TRUE(g_file_set_contents((tmp + "/jv-categories-zz.csv").c_str(), contents, -1, nullptr));
    datas = tmp;
    g_setenv("LANGUAGE", "zz", TRUE);
  }

  static std::string label(GtkWidget *w) { return gtk_label_get_text(GTK_LABEL(w)); }
  static bool on(GtkWidget *w) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }
  static void set(GtkWidget *w, bool active) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), active); }

  Currency *usd = nullptr;
  GtkWidget *assistant = nullptr;
  std::string old_language, datas, tmp;
  // Answers are queued here before the action that opens a dialog, and seen() then tells which
  // dialogs appeared.
  UiDialogScript script;
};

TEST_F(StartAssistantTest, PagesInOrderWithTheirKindsAndCompleteness) {
  StartAssistant *d = open();
  GtkAssistant *a = GTK_ASSISTANT(assistant);
  ASSERT_EQ(gtk_assistant_get_n_pages(a), 6);
  // The rows are in the order of d->pages, so one index serves both, and a page added or moved in
  // the assistant needs the same change here.
  const struct {
    const char *title;
    GtkAssistantPageType type;
  } pages[] = {{"Start File Setup", GTK_ASSISTANT_PAGE_INTRO},   {"File Options", GTK_ASSISTANT_PAGE_INTRO},
               {"Choose Currencies", GTK_ASSISTANT_PAGE_CONTENT}, {"Choose Categories", GTK_ASSISTANT_PAGE_CONTENT},
               {"Create Account", GTK_ASSISTANT_PAGE_CONTENT},    {"Finish File Setup", GTK_ASSISTANT_PAGE_CONFIRM}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(gtk_assistant_get_page_title(a, d->pages[i]), pages[i].title);
    EXPECT_EQ(gtk_assistant_get_page_type(a, d->pages[i]), pages[i].type);
  }
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(assistant)));
  EXPECT_FALSE(complete(d, START_PAGE_ACCOUNT));  // until an edit on the page

  // Page 1 takes the user's name each time it is shown, and is complete
  // with a title that is not blank.
  go(START_PAGE_FILE);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_title)), g_get_real_name());
  gtk_entry_set_text(GTK_ENTRY(d->ed_title), "   ");
  EXPECT_FALSE(complete(d, START_PAGE_FILE));
  gtk_entry_set_text(GTK_ENTRY(d->ed_title), "Home");
  EXPECT_TRUE(complete(d, START_PAGE_FILE));
  // Leaving the page and coming back runs its preparation again, which replaces "Home" by the real
  // name.
  go(START_PAGE_CURRENCY);
  go(START_PAGE_FILE);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_title)), g_get_real_name());

  // Page 4: a blank name blocks it while the account is wanted.
  go(START_PAGE_ACCOUNT);
  gtk_entry_set_text(GTK_ENTRY(d->ed_accname), "  ");
  EXPECT_FALSE(complete(d, START_PAGE_ACCOUNT));
  set(d->cm_account, false);
  // Completeness is judged by the check button and the name together: the name is still blank
  // here, yet the page is complete because no account is wanted. Turning the button on again
  // brings the blank name back into play.
  EXPECT_TRUE(complete(d, START_PAGE_ACCOUNT));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->gr_account));
  set(d->cm_account, true);
  EXPECT_FALSE(complete(d, START_PAGE_ACCOUNT));
  EXPECT_TRUE(gtk_widget_get_sensitive(d->gr_account));
  gtk_entry_set_text(GTK_ENTRY(d->ed_accname), "Checking");
  EXPECT_TRUE(complete(d, START_PAGE_ACCOUNT));

  // Cancel closes it and changes nothing.
  g_signal_emit_by_name(assistant, "cancel");
  EXPECT_EQ(assistant, nullptr);
  EXPECT_EQ(account_count(), 0u);
  // The title entry was edited above, but the wallet takes it over on Apply, which a cancelled
  // assistant does not reach.
  EXPECT_EQ(GLOBALS->title, "Unknown");  // a new wallet's
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(StartAssistantTest, CurrenciesChosenAreShownAndAddedOnce) {
  StartAssistant *d = open();
  go(START_PAGE_FILE);
  EXPECT_EQ(label(d->lb_base), "USD (US Dollar)");
  go(START_PAGE_CURRENCY);
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_addcur));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->lb_morecur));
  set(d->cm_morecur, true);
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_addcur));
  EXPECT_TRUE(gtk_widget_get_sensitive(d->lb_morecur));

  // Gives an answer callback that picks the currency in the chooser. The inner lambda copies the
  // pointer, so it can run after choose() has returned; the string literals passed in live for the
  // whole program.
  auto choose = [](const char *iso) {
    return [iso](GtkDialog *dlg) { EXPECT_TRUE(ui_cur_select_dialog_select_iso(GTK_WIDGET(dlg), iso)) << iso; };
  };
  // The answer has to be queued before the click, since the click does not return until the
  // chooser has been answered.
  script.answer(GTK_RESPONSE_ACCEPT, choose("EUR"));
  gtk_button_clicked(GTK_BUTTON(d->bt_base));
  EXPECT_EQ(script.seen().back().title, "Select base currency");
  EXPECT_EQ(label(d->lb_base), "EUR (Euro)");
  // Cancelling the chooser keeps the choice made before.
  script.answer(GTK_RESPONSE_REJECT);
  gtk_button_clicked(GTK_BUTTON(d->bt_base));
  EXPECT_EQ(label(d->lb_base), "EUR (Euro)");
  go(START_PAGE_FILE);
  EXPECT_EQ(label(d->lb_base), "EUR (Euro)");  // the one Apply will make the base
  go(START_PAGE_CURRENCY);

  // GBP is picked twice and EUR is already the chosen base, so the list holds two picks that Apply
  // must not turn into further currencies.
  for (const char *iso : {"GBP", "GBP", "EUR", "JPY"}) {
    script.answer(GTK_RESPONSE_ACCEPT, choose(iso));
    gtk_button_clicked(GTK_BUTTON(d->bt_addcur));
  }
  script.answer(GTK_RESPONSE_REJECT, choose("CHF"));  // cancelled: not listed
  gtk_button_clicked(GTK_BUTTON(d->bt_addcur));
  EXPECT_EQ(script.seen().back().title, "Select currency");
  // The label repeats the picks as they were made, duplicates and base included; they are sorted
  // out at Apply, not here.
  EXPECT_EQ(label(d->lb_morecur),
            "GBP (Pound Sterling)\r\nGBP (Pound Sterling)\r\nEUR (Euro)\r\nJPY (Yen)\r\n");
  const GuiShot shot = gui_shot_screen(assistant, "start-assistant-currencies");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  set(d->cm_category, false);
  set(d->cm_account, false);
  // Categories and account are switched off above, so what changes in the wallet comes from the
  // currency choices.
  apply();
  EXPECT_EQ(assistant, nullptr);
  EXPECT_EQ(currency_get_by_iso("USD"), nullptr);  // the old base is gone
  const Currency *base = currency_get(GLOBALS->curr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->iso, "EUR");
  ASSERT_NE(currency_get_by_iso("GBP"), nullptr);
  ASSERT_NE(currency_get_by_iso("JPY"), nullptr);
  // Four picks and the base leave three currencies: EUR, GBP and JPY. USD was replaced as base and
  // the repeated picks added nothing.
  EXPECT_EQ(currency_count(), 3u);
}

TEST_F(StartAssistantTest, ApplyMakesTheTitleCategoriesAndFirstAccount) {
  StartAssistant *d = open();
  go(START_PAGE_FILE);
  gtk_entry_set_text(GTK_ENTRY(d->ed_title), "The Smiths");
  go(START_PAGE_CURRENCY);
  go(START_PAGE_CATEGORY);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_category));
  EXPECT_TRUE(on(d->cm_category));
  EXPECT_EQ(label(d->lb_language), "en");
  EXPECT_TRUE(gtk_widget_get_visible(d->im_valid));
  EXPECT_FALSE(gtk_widget_get_visible(d->im_invalid));
  const std::string preview = label(d->lb_preview);
  // rfind with position 0 can match at the start only, so this tests that the preview begins with
  // the text. The rest of the preset is free to change without breaking the test.
  EXPECT_EQ(preview.rfind("Bank Charges\n - Fees\n - Interest Paid\nCar\n - Fuel\n", 0), 0u) << preview;
  set(d->cm_category, false);
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bx_preset));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->lb_preview));
  set(d->cm_category, true);
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bx_preset));
  const GuiShot shot = gui_shot_screen(assistant, "start-assistant-categories");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  go(START_PAGE_ACCOUNT);
  // The blanks around the name are there on purpose: the account is looked up below as "Main
  // account", so Apply has to trim it.
  gtk_entry_set_text(GTK_ENTRY(d->ed_accname), "  Main account ");
  ui_combo_set_active_id(d->cy_acctype, 6);  // Checking
  const GuiShot account_shot = gui_shot_screen(assistant, "start-assistant-account");
  EXPECT_TRUE(account_shot.written);
  go(START_PAGE_CONFIRM);
  apply();

  EXPECT_EQ(GLOBALS->title, "The Smiths");
  EXPECT_EQ(GLOBALS->curr, usd->key);  // base kept as it was
  EXPECT_EQ(currency_count(), 1u);
  const Category *car = category_get_by_fullname("Car");
  ASSERT_NE(car, nullptr);
  EXPECT_NE(category_get_by_fullname("Car:Fuel"), nullptr);
  ASSERT_EQ(account_count(), 1u);
  const Account *acc = account_get_by_name("Main account");
  ASSERT_NE(acc, nullptr);
  EXPECT_EQ(acc->type, 6);
  EXPECT_EQ(acc->curr, usd->key);
  EXPECT_EQ(acc->pos, 1u);
  // The account step accounts for one change, as the next test shows. All the rest adds one more,
  // so imported categories are not counted one by one.
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

TEST_F(StartAssistantTest, AnExistingAccountNameIsNotAddedTwice) {
  add_account("Savings");
  StartAssistant *d = open();
  go(START_PAGE_FILE);
  // Going to the page has just filled in the user's name, so it must be emptied after go(), not
  // before.
  gtk_entry_set_text(GTK_ENTRY(d->ed_title), "");
  go(START_PAGE_ACCOUNT);
  gtk_entry_set_text(GTK_ENTRY(d->ed_accname), "Savings");
  set(d->cm_category, false);
  apply();
  EXPECT_EQ(account_count(), 1u);
  EXPECT_EQ(GLOBALS->changes_count, 1);  // the account step counts all the same
  EXPECT_EQ(GLOBALS->title, "Unknown");  // an empty title keeps the wallet's
}

TEST_F(StartAssistantTest, WithoutAPresetThePageSaysNotFoundAndApplyImportsNothing) {
  // The shipped data folder stays in use and the language is changed, so the lookup finds no
  // preset for it. This has to happen before the assistant opens.
  g_setenv("LANGUAGE", "zz", TRUE);
  StartAssistant *d = open();
  go(START_PAGE_CATEGORY);
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_category));
  // The button is switched off as well as hidden. Otherwise Apply would act on a choice the user
  // cannot see.
  EXPECT_FALSE(on(d->cm_category));
  EXPECT_EQ(label(d->lb_language), "Not found");
  EXPECT_TRUE(gtk_widget_get_visible(d->im_invalid));
  EXPECT_FALSE(gtk_widget_get_visible(d->im_valid));
  const size_t categories = GLOBALS->category_table.size();
  set(d->cm_account, false);
  apply();
  EXPECT_EQ(GLOBALS->category_table.size(), categories);
}

TEST_F(StartAssistantTest, ThePreviewShowsNamesAndSubcategoriesIndented) {
  // The contents mix line ends, both signs, an empty line and a line without fields. The first
  // field is the level: 1 starts a category and 2 puts a name under the last one, so Groceries
  // becomes "Food:Groceries".
  preset_zz("1;-;Food\r\n2;-;Groceries\n2;+;Top-up 2\n1;+;Salary\n\nbroken line\n1;-;After\n");
  StartAssistant *d = open();
  go(START_PAGE_CATEGORY);
  EXPECT_EQ(label(d->lb_language), "zz");
  // The sign in the second field does not show in the preview, and the "\r" of the first line is
  // gone. "After" is missing here just as it is from the import.
  EXPECT_EQ(label(d->lb_preview), "Food\n - Groceries\n - Top-up 2\nSalary");
  set(d->cm_account, false);
  {
    // The capture lives in its own block around apply(), so the count of one message covers the
    // import and not the opening of the assistant.
    LogCapture log;
    apply();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("invalid CSV format"), std::string::npos) << log.messages[0];
  }
  EXPECT_NE(category_get_by_fullname("Food:Groceries"), nullptr);
  EXPECT_NE(category_get_by_fullname("Food:Top-up 2"), nullptr);
  EXPECT_EQ(category_get_by_fullname("After"), nullptr);  // the import stops at the broken line

  // A line needs exactly three fields: "1;-" has two and "1;-;a;b" has four, so both are refused.
  // Level 2 gets the " - " prefix, level 1 none, and a trailing "\r" is dropped.
  const struct {
    const char *line;
    bool ok;
    const char *shown;
  } lines[] = {{"2;-;Groceries", true, " - Groceries"}, {"1;+;Top-up 2", true, "Top-up 2"},
               {"1;-;Car\r", true, "Car"},              {"1;-", false, ""},
               {"1;-;a;b", false, ""},                  {"", false, ""}};
  for (const auto &c : lines) {
    std::string shown;
    EXPECT_EQ(ui_start_assistant_preview_line(c.line, &shown), c.ok) << c.line;
    // For a refused line only the return value is checked; the text in shown is left open.
    if (c.ok) {
      EXPECT_EQ(shown, c.shown);
    }
  }
}

}  // namespace

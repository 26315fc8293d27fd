// The currency chooser and the online rates of the managers' services.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/currency.h"
#include "core/fixture.h"
#include "core/wallet_builders.h"
#include "core/records.h"
#include "manage/manage-services.h"
#include "manage/ui-cur-select.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"

namespace {

// Drives the currency chooser in two ways: built with ui_cur_select_dialog_new and worked through
// its getters, or run by ui_cur_select_dialog with an answer queued beforehand in the script. The
// checks follow a choice from the search field and the list, or from the custom fields, into a
// CurSelectResult, and look at when OK is allowed. A test that builds the dialog itself also
// destroys it. The last test turns to the online rates and a wallet where they have nothing to
// fetch.
class CurSelectTest : public WalletTest {
 protected:
  // Runs once before the first test of the suite, since no widget can be made until GTK is up.
  // gtk_init_check returns FALSE when there is no display, where gtk_init would end the program,
  // so the failure is reported as a failed assertion.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  // gtest builds a new fixture for each test, so queued answers and the record of dialogs seen do
  // not carry over from one test to the next.
  UiDialogScript script;
};

// Counts the rows of the model the view shows, so a row the search filters out is not counted. The
// null parent asks for the top level.
int shown_rows(GtkWidget *dialog) {
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(ui_cur_select_dialog_get_list(dialog))),
                                        nullptr);
}

TEST_F(CurSelectTest, ListsEveryCurrencyAndFiltersBySubstring) {
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_BASE);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Select base currency");
  EXPECT_EQ(shown_rows(dialog), static_cast<int>(iso4217_count));
  EXPECT_EQ(ui_cur_select_dialog_get_custom(dialog), nullptr);
  // The name is "Euro", so a match on "EURO" also shows that the search ignores case.
  gtk_entry_set_text(GTK_ENTRY(ui_cur_select_dialog_get_search(dialog)), "EURO");
  // GTK delays search-changed for a moment after typing. Emitting it by hand makes the filter run
  // before the rows are counted.
  g_signal_emit_by_name(ui_cur_select_dialog_get_search(dialog), "search-changed");
  // Two bounds rather than an exact count: the filter must keep something and drop something,
  // whatever the size of the ISO table.
  EXPECT_GE(shown_rows(dialog), 1);
  EXPECT_LT(shown_rows(dialog), static_cast<int>(iso4217_count));
  EXPECT_TRUE(ui_cur_select_dialog_select_iso(dialog, "EUR"));
  EXPECT_FALSE(ui_cur_select_dialog_select_iso(dialog, "USD"));  // filtered out
  CurSelectResult r;
  // A leftover value is planted so that the empty name checked below proves the getter resets the
  // fields it does not fill.
  r.name = "stale";
  ui_cur_select_dialog_get(dialog, &r);
  ASSERT_NE(r.curfmt, nullptr);
  EXPECT_STREQ(r.curfmt->iso, "EUR");
  EXPECT_EQ(r.name, "");
  gui_shot_screen(dialog, "dialog-currency-select-base");
  gtk_widget_destroy(dialog);
}

TEST_F(CurSelectTest, RunClearsAndFillsTheResult) {
  CurSelectResult r;
  // The result starts filled, so the null after the refused run shows that it was cleared and not
  // merely left alone.
  r.curfmt = &iso4217_table[0];
  // The answer is queued before the run because the run returns only once the dialog is answered.
  // The callback works on the open dialog first; here it picks JPY, which a refused run must not
  // hand back.
  script.answer(GTK_RESPONSE_REJECT, [](GtkDialog *d) { ui_cur_select_dialog_select_iso(GTK_WIDGET(d), "JPY"); });
  EXPECT_EQ(ui_cur_select_dialog(nullptr, CUR_SELECT_ADD, &r), GTK_RESPONSE_REJECT);
  EXPECT_EQ(r.curfmt, nullptr);
  EXPECT_EQ(script.seen().at(0).title, "Select currency");

  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_OK");
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_REJECT), "_Cancel");
    ui_cur_select_dialog_select_iso(GTK_WIDGET(d), "JPY");
  });
  EXPECT_EQ(ui_cur_select_dialog(nullptr, CUR_SELECT_ADD, &r), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(r.curfmt, nullptr);
  EXPECT_STREQ(r.curfmt->iso, "JPY");

  // Nothing selected: no row.
  script.answer(GTK_RESPONSE_ACCEPT);
  // ACCEPT comes back even with no row chosen, so a caller must test curfmt for null as well as
  // the response. The result still held JPY from the run before, which makes the null a real
  // reset.
  EXPECT_EQ(ui_cur_select_dialog(nullptr, CUR_SELECT_ADD, &r), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(r.curfmt, nullptr);
}

TEST_F(CurSelectTest, CustomCurrencyOnlyInItsMode) {
  CurSelectResult r;
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    GtkWidget *custom = ui_cur_select_dialog_get_custom(GTK_WIDGET(d));
    // A fatal assertion inside the lambda leaves only the lambda; the dialog is still answered and
    // the checks after the run still execute.
    ASSERT_NE(custom, nullptr);
    // A row is chosen before the toggle goes on, so the null curfmt after the run cannot come from
    // a list nobody touched.
    ui_cur_select_dialog_select_iso(GTK_WIDGET(d), "JPY");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(custom), TRUE);
    GtkWidget *content = gtk_dialog_get_content_area(d);
    // The entries are reached through their labels' mnemonic widgets, which also checks that each
    // label is tied to its field.
    GtkWidget *name = gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "Name:")));
    GtkWidget *iso = gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "ISO:")));
    ASSERT_TRUE(GTK_IS_ENTRY(name) && GTK_IS_ENTRY(iso));
    gtk_entry_set_text(GTK_ENTRY(name), "Bitcoin");
    gtk_entry_set_text(GTK_ENTRY(iso), "XBT");
    gui_shot_screen(GTK_WIDGET(d), "dialog-currency-select-custom");
  });
  EXPECT_EQ(ui_cur_select_dialog(nullptr, CUR_SELECT_ADD_CUSTOM, &r), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(r.curfmt, nullptr);  // the custom box wins over the selection
  EXPECT_EQ(r.name, "Bitcoin");
  EXPECT_EQ(r.iso, "XBT");
}

// The custom fields: hidden until the toggle, which greys the search and the
// list, clears the selection and moves the focus; OK follows the name and
// the code, with the reason shown when it is refused.
TEST_F(CurSelectTest, CustomCurrencyToggleAndItsOkRule) {
  Currency *gold = make_currency(7, "XAG", 1.0);  // a wallet currency's code, outside the ISO table
  gold->iso = "GLD";
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_ADD_CUSTOM);
  // gtk_widget_show leaves the children's own visibility alone. gtk_widget_show_all could reveal
  // the custom fields, whose hidden start is checked below.
  gtk_widget_show(dialog);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *name = gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "Name:")));
  GtkWidget *iso = gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "ISO:")));
  GtkWidget *search = ui_cur_select_dialog_get_search(dialog);
  GtkWidget *list = ui_cur_select_dialog_get_list(dialog);
  GtkWidget *custom = ui_cur_select_dialog_get_custom(dialog);
  GtkWidget *ok = dialog_button(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  EXPECT_FALSE(gtk_widget_get_visible(name) || gtk_widget_get_visible(iso));
  EXPECT_FALSE(gtk_widget_get_visible(label_with_text(content, "Name:")));
  // Gives the toggle a selection to clear; without it the count of zero below would prove nothing.
  ASSERT_TRUE(ui_cur_select_dialog_select_iso(dialog, "JPY"));

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(custom), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(name) && gtk_widget_get_visible(iso));
  EXPECT_TRUE(gtk_widget_get_visible(label_with_text(content, "ISO:")));
  EXPECT_FALSE(gtk_widget_get_sensitive(search) || gtk_widget_get_sensitive(list));
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(list))), 0);
  EXPECT_TRUE(gtk_widget_is_focus(name));

  const struct {
    const char *name, *iso;
    bool ok;
    const char *reason;
  } cases[] = {
      {"Gold", "", true, ""},
      {"Au", "", false, "The name needs at least 3 characters."},
      {"\xC3\xA9\xC3\xA9", "", true, ""},  // two letters, four bytes
      {"Gold", "AU", false, "The code must be three capital letters A to Z, or empty."},
      {"Gold", "abc", false, "The code must be three capital letters A to Z, or empty."},
      {"Gold", "A1C", false, "The code must be three capital letters A to Z, or empty."},
      {"Gold", "EUR", false, "EUR is the code of an ISO currency: choose it in the list."},
      {"Gold", "GLD", false, "The wallet already has a currency coded GLD."},
      {"Gold", "ABC", true, ""},
  };
  // The cases run one after another in the same dialog, so they also check that OK comes back
  // after a refusal. Setting the name and then the code passes through a mixed state, and only the
  // state after both is checked.
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.iso);
    gtk_entry_set_text(GTK_ENTRY(name), c.name);
    gtk_entry_set_text(GTK_ENTRY(iso), c.iso);
    EXPECT_EQ(gtk_widget_get_sensitive(ok), c.ok);
    // An accepted case has no reason to look for. The test on c.ok in the next check comes first,
    // so the null label is never asked for its visibility.
    GtkWidget *reason = c.ok ? nullptr : label_with_text(content, c.reason);
    EXPECT_TRUE(c.ok || (reason && gtk_widget_get_visible(reason))) << "the reason is not shown";
  }
  // The name is still "Gold" from the last case, so only the code is at fault. OK is now greyed,
  // and the check after the toggle goes off shows that the rule for the custom fields no longer
  // holds it.
  gtk_entry_set_text(GTK_ENTRY(iso), "EUR");
  gui_shot_screen(dialog, "dialog-currency-select-custom-refused");

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(custom), FALSE);
  EXPECT_TRUE(gtk_widget_get_sensitive(ok));
  EXPECT_FALSE(gtk_widget_get_visible(name) || gtk_widget_get_visible(iso));
  EXPECT_TRUE(gtk_widget_get_sensitive(search) && gtk_widget_get_sensitive(list));
  gtk_widget_destroy(dialog);
}

// The list shows the name and the code, sorted by name at first and by
// either column from its header.
TEST_F(CurSelectTest, TheListSortsByItsHeaders) {
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_ADD);
  GtkTreeView *list = GTK_TREE_VIEW(ui_cur_select_dialog_get_list(dialog));
  ASSERT_EQ(gtk_tree_view_get_n_columns(list), 2u);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(list, 0)), "Name");
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(list, 1)), "ISO Code");
  GtkTreeModel *model = gtk_tree_view_get_model(list);
  auto column_texts = [model](int column) { return model_texts(model, column); };
  // Compares neighbours: names by the locale's collation when ascending, codes by plain string
  // order when descending. "USD" before "EUR" passes as descending, "EUR" before "USD" fails.
  // Equal neighbours pass, and so does a list of fewer than two.
  auto sorted = [](std::vector<std::string> v, bool ascending) {
    for (size_t i = 1; i < v.size(); ++i)
      if (ascending ? g_utf8_collate(v[i - 1].c_str(), v[i].c_str()) > 0 : v[i - 1] < v[i]) return false;
    return true;
  };
  // Read before any header is clicked, so this is the order the dialog opens with.
  const std::vector<std::string> names = column_texts(0);
  ASSERT_EQ(names.size(), iso4217_count);
  EXPECT_TRUE(sorted(names, true));
  EXPECT_NE(std::find(names.begin(), names.end(), "Euro"), names.end()) << "the Name column holds the name";
  // The code column goes first because the list already starts sorted by name; the click on the
  // name column then has a change to make.
  for (int column : {1, 0}) {
    g_signal_emit_by_name(gtk_tree_view_get_column(list, column), "clicked");
    GtkSortType order = GTK_SORT_ASCENDING;
    gint id = -1;
    ASSERT_TRUE(gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &id, &order));
    EXPECT_EQ(id, column);
  }
  // The loop ended on the name column, so this click sorts the codes ascending and only the next
  // one reverses them.
  g_signal_emit_by_name(gtk_tree_view_get_column(list, 1), "clicked");
  g_signal_emit_by_name(gtk_tree_view_get_column(list, 1), "clicked");  // again: descending
  const std::vector<std::string> codes = column_texts(1);
  EXPECT_TRUE(sorted(codes, false));
  // Equal codes would also pass the sorted check; a first code greater than the last shows a real
  // descent.
  EXPECT_GT(codes.front(), codes.back());
  gtk_widget_destroy(dialog);
}

TEST_F(CurSelectTest, DoubleClickAccepts) {
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_BASE);
  int response = 0;
  // The plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. The
  // handler writes through the address of response, so the variable must live as long as the
  // dialog can respond.
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *, int r, gpointer p) { *static_cast<int *>(p) = r; }),
                   &response);
  GtkTreePath *path = gtk_tree_path_new_first();
  // Emits the row-activated signal that a double click would cause, with no need for pointer
  // events. The path stays the caller's and is freed after the call.
  gtk_tree_view_row_activated(GTK_TREE_VIEW(ui_cur_select_dialog_get_list(dialog)), path, nullptr);
  gtk_tree_path_free(path);
  EXPECT_EQ(response, GTK_RESPONSE_ACCEPT);
  gtk_widget_destroy(dialog);
}

TEST_F(CurSelectTest, RatesWithOneCurrencyNeedNoRequest) {
  // The claim holds for a wallet of one currency, so that premise is asserted first. The update
  // then succeeds without any dialog having been shown.
  ASSERT_EQ(currency_count(), 1u);
  EXPECT_TRUE(ui_cur_rates_update_online(nullptr, nullptr));
  EXPECT_TRUE(script.seen().empty());
}

}  // namespace

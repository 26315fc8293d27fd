// The currency chooser and the online rates of the managers' services.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/currency.h"
#include "core/fixture.h"
#include "core/records.h"
#include "manage/manage-services.h"
#include "manage/ui-cur-select.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"

namespace {

class CurSelectTest : public WalletTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  UiDialogScript script;
};

int shown_rows(GtkWidget *dialog) {
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(ui_cur_select_dialog_get_list(dialog))),
                                        nullptr);
}

TEST_F(CurSelectTest, ListsEveryCurrencyAndFiltersBySubstring) {
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_BASE);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Select base currency");
  EXPECT_EQ(shown_rows(dialog), static_cast<int>(iso4217_count));
  EXPECT_EQ(ui_cur_select_dialog_get_custom(dialog), nullptr);
  gtk_entry_set_text(GTK_ENTRY(ui_cur_select_dialog_get_search(dialog)), "EURO");
  g_signal_emit_by_name(ui_cur_select_dialog_get_search(dialog), "search-changed");
  EXPECT_GE(shown_rows(dialog), 1);
  EXPECT_LT(shown_rows(dialog), static_cast<int>(iso4217_count));
  EXPECT_TRUE(ui_cur_select_dialog_select_iso(dialog, "EUR"));
  EXPECT_FALSE(ui_cur_select_dialog_select_iso(dialog, "USD"));  // filtered out
  CurSelectResult r;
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
  r.curfmt = &iso4217_table[0];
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
  EXPECT_EQ(ui_cur_select_dialog(nullptr, CUR_SELECT_ADD, &r), GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(r.curfmt, nullptr);
}

TEST_F(CurSelectTest, CustomCurrencyOnlyInItsMode) {
  CurSelectResult r;
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    GtkWidget *custom = ui_cur_select_dialog_get_custom(GTK_WIDGET(d));
    ASSERT_NE(custom, nullptr);
    ui_cur_select_dialog_select_iso(GTK_WIDGET(d), "JPY");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(custom), TRUE);
    GtkWidget *content = gtk_dialog_get_content_area(d);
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

TEST_F(CurSelectTest, DoubleClickAccepts) {
  GtkWidget *dialog = ui_cur_select_dialog_new(nullptr, CUR_SELECT_BASE);
  int response = 0;
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *, int r, gpointer p) { *static_cast<int *>(p) = r; }),
                   &response);
  GtkTreePath *path = gtk_tree_path_new_first();
  gtk_tree_view_row_activated(GTK_TREE_VIEW(ui_cur_select_dialog_get_list(dialog)), path, nullptr);
  gtk_tree_path_free(path);
  EXPECT_EQ(response, GTK_RESPONSE_ACCEPT);
  gtk_widget_destroy(dialog);
}

TEST_F(CurSelectTest, RatesWithOneCurrencyNeedNoRequest) {
  ASSERT_EQ(currency_count(), 1u);
  EXPECT_TRUE(ui_cur_rates_update_online(nullptr, nullptr));
  EXPECT_TRUE(script.seen().empty());
}

}  // namespace

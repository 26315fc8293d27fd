// The parts of the editing services that exist already: the transaction
// dialog's titles and buttons, the saved-filter store and combo.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "core/filter.h"
#include "core/fixture.h"
#include "core/records.h"
#include "entry/entry-services.h"
#include "support/dialog_test_util.h"

namespace {

// Builds the transaction dialog and the saved-filter widgets directly, with no main window, and
// reads back titles, buttons, rows and tooltips. A row of the filter store holds a key in column 0
// and a name in column 1. The combo turns its active row into a Filter through the table in
// GLOBALS, so a test has to fill both the store and the table under the same key.
class EntryServicesTest : public WalletTest {
 protected:
  // Widgets need GTK initialised first; gtk_init_check returns FALSE without a display, where
  // gtk_init would end the process.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(EntryServicesTest, TransactionDialogTitlesAndButtons) {
  struct Case {
    TxnDialogKind kind;
    TxnDialogType type;
    const char *title;
    // Response ids in the order dialog_responses lists them; 1 and 2 are the program's own, the
    // GTK_RESPONSE_ ones are negative.
    std::vector<int> responses;
  } cases[] = {
      {TXN_DLG_ADD, TXN_DLG_TYPE_TXN, "Add transaction", {GTK_RESPONSE_REJECT, 2, 1}},
      {TXN_DLG_ADD, TXN_DLG_TYPE_TEMPLATE, "Add template", {GTK_RESPONSE_REJECT, 1}},
      {TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, "Post scheduled", {GTK_RESPONSE_REJECT, 1}},
      {TXN_DLG_INHERIT, TXN_DLG_TYPE_TXN, "Inherit transaction", {GTK_RESPONSE_REJECT, 2, 1}},
      {TXN_DLG_EDIT, TXN_DLG_TYPE_TEMPLATE, "Edit template", {GTK_RESPONSE_REJECT, GTK_RESPONSE_ACCEPT}},
      {TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, "Transaction (Read-only)", {GTK_RESPONSE_REJECT}},
  };
  for (const Case &c : cases) {
    GtkWidget *dialog = ui_txn_dialog_new(nullptr, c.kind, c.type, 0);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), c.title);
    EXPECT_EQ(dialog_responses(GTK_DIALOG(dialog)), c.responses) << c.title;
    Transaction txn;
    ui_txn_dialog_set_txn(dialog, &txn);
    // The same pointer comes back, so the transaction has to outlive the dialog, as it does here.
    EXPECT_EQ(ui_txn_dialog_get_txn(dialog), &txn);
    gtk_widget_destroy(dialog);
  }
  GtkWidget *post = ui_txn_dialog_new(nullptr, TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, 0);
  EXPECT_EQ(dialog_button_label(GTK_DIALOG(post), 1), "P_ost");
  gtk_widget_destroy(post);
}

TEST_F(EntryServicesTest, SavedFilterStoreKeepsDefaultFirstThenNames) {
  GtkListStore *store = ui_flt_fav_model_new();
  EXPECT_EQ(model_texts(GTK_TREE_MODEL(store), 1), std::vector<std::string>{"(default)"});
  for (auto [key, name] : std::vector<std::pair<int, const char *>>{{5, "Zulu"}, {6, "alpha"}, {7, "\xC3\x89t\xC3\xA9"}})
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, key, 1, name, -1);
  // Sorted despite the appending inserts: plain byte order would put "Zulu" before "alpha" and
  // "Été" last.
  EXPECT_EQ(model_texts(GTK_TREE_MODEL(store), 1), (std::vector<std::string>{"(default)", "alpha", "\xC3\x89t\xC3\xA9", "Zulu"}));
  g_object_unref(store);
}

TEST_F(EntryServicesTest, SavedFilterComboGivesTheActiveFilter) {
  GtkListStore *store = ui_flt_fav_model_new();
  GLOBALS->filter_model = G_OBJECT(store);
  auto f = std::make_unique<Filter>();
  f->key = 3;
  f->name = "Groceries";
  // Taken before the move below, which leaves f null.
  Filter *saved = f.get();
  GLOBALS->filter_table[3] = std::move(f);
  gtk_list_store_insert_with_values(store, nullptr, -1, 0, 3, 1, "Groceries", -1);

  Filter working;
  working.name = "Groceries";
  // Sinking the floating reference makes the test an owner, hence the unref after the destroy.
  GtkWidget *fav = g_object_ref_sink(ui_flt_fav_new(nullptr, &working));
  GtkWidget *combo = ui_flt_fav_get_combobox(fav);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(ui_flt_fav_get_active(fav), nullptr);  // "(default)"
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
  EXPECT_EQ(ui_flt_fav_get_active(fav), saved);
  ui_flt_fav_update(fav);
  g_autofree gchar *tip = gtk_widget_get_tooltip_text(combo);
  EXPECT_STREQ(tip, "Groceries");
  EXPECT_EQ(ui_flt_fav_get_combobox(gtk_label_new("x")), nullptr);
  gtk_widget_destroy(fav);
  g_object_unref(fav);
}

}  // namespace

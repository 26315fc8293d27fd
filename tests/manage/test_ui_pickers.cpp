// The account, category, payee and group pickers on a small wallet: what
// they list and in which order, how typed texts read back, and what the
// add-new readers create.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/payee.h"
#include "manage/ui-pickers.h"
#include "support/dialog_test_util.h"
#include "widgets/widgets_test_util.h"

namespace {

// Checks how the pickers map between keys, typed text and list rows over one set of categories:
// Food with Groceries, Salary with Bonus, and a hidden Old. Each test builds a picker, reads its
// model for what is listed, and mostly puts text into the entry to see which key comes back.
// Readers whose names end in add_new also create what the text names, so counts taken before and
// after tell a lookup from a creation. Pickers from owned() are destroyed and then unreferenced;
// the last test leaves its picker to the window.
class PickerTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    food = put_category(1, "Food");
    groceries = put_category(2, "Groceries", 1);
    salary = put_category(3, "Salary");
    category_type_set(salary, true, true);
    bonus = put_category(4, "Bonus", 3);
    category_type_set(bonus, true, false);
    hidden = put_category(5, "Old");
    hidden->flags |= CAT_HIDDEN;
  }

  // The texts of the rows the completion offers for a typed key.
  static std::vector<std::string> offered(GtkWidget *picker, const char *typed) {
    GtkEntryCompletion *completion = gtk_entry_get_completion(GTK_ENTRY(ui_cat_comboentry_get_entry(picker)));
    GtkTreeModel *model = gtk_entry_completion_get_model(completion);
    const int column = gtk_entry_completion_get_text_column(completion);
    // GTK hands the match function the key decomposed and case-folded.
    g_autofree gchar *norm = g_utf8_normalize(typed, -1, G_NORMALIZE_ALL);
    // Normalising comes first: it turns a ligature into plain letters, which folding then brings
    // to lower case. A raw text with capitals would not stand for what the match function gets
    // from GTK.
    g_autofree gchar *key = g_utf8_casefold(norm, -1);
    std::vector<std::string> out;
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
      if (ui_picker_completion_match(completion, key, &iter, nullptr)) {
        g_autofree gchar *text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        out.emplace_back(text);
      }
    return out;
  }

  Category *food = nullptr, *groceries = nullptr, *salary = nullptr, *bonus = nullptr, *hidden = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(PickerTest, CategoryListOmitsHiddenAndOrdersByTypeOfTheTopLevelCategory) {
  GtkWidget *picker = owned(ui_cat_comboentry_new(nullptr));
  GtkTreeModel *model = ui_picker_get_model(picker);
  // The empty row for no category comes first. Old is left out by its CAT_HIDDEN flag, and expense
  // categories come before income ones.
  EXPECT_EQ(model_texts(model, UI_CAT_COL_FULLNAME), (Texts{"", "Food", "Food:Groceries", "Salary", "Salary:Bonus"}));

  // Income first; a subcategory follows its parent's type, not its own.
  category_type_set(groceries, true, false);
  ui_cat_comboentry_set_sort_type(picker, 1);
  // Groceries now counts as income by itself but stays under Food, since its place comes from the
  // parent. The empty row stays on top in both orders, and the model fetched before is sorted in
  // place.
  EXPECT_EQ(model_texts(model, UI_CAT_COL_FULLNAME), (Texts{"", "Salary", "Salary:Bonus", "Food", "Food:Groceries"}));
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, CompletionMatchesAnywhereIgnoringCaseAndCompatibilityForms) {
  GtkWidget *picker = owned(ui_cat_comboentry_new(nullptr));
  // Typed text is matched against the full path, so a subcategory is offered for its parent's
  // letters too.
  EXPECT_EQ(offered(picker, "ood"), (Texts{"Food", "Food:Groceries"}));
  EXPECT_EQ(offered(picker, "BON"), (Texts{"Salary:Bonus"}));
  // The ligature "ﬁ" decomposes to "fi".
  put_category(6, "Fitness");
  // Created after the picker was filled, so the new category has to be put into the list by hand.
  ui_cat_comboentry_add(picker, category_get(6));
  // Normalising turns this key into fit, which is found in Fitness.
  EXPECT_EQ(offered(picker, "\uFB01t"), (Texts{"Fitness"}));
  EXPECT_TRUE(offered(picker, "xyz").empty());
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, CategoryReadsBackTrimmedPathsAndCreatesMissingOnes) {
  GtkWidget *picker = owned(ui_cat_comboentry_new(nullptr));
  GtkWidget *entry = ui_cat_comboentry_get_entry(picker);
  const int changes = GLOBALS->changes_count;

  // Blanks are cut around each part, not just at the ends, and case is ignored, so this reads as
  // Food:Groceries.
  gtk_entry_set_text(GTK_ENTRY(entry), "  food : groceries ");
  EXPECT_EQ(ui_cat_comboentry_get_key(picker), groceries->key);
  // A path with an empty part counts as no category. Food: must not fall back to Food, nor
  // :Groceries to a category of that name.
  for (const char *blank : {"", "   ", "Food:", ":Groceries"}) {
    gtk_entry_set_text(GTK_ENTRY(entry), blank);
    EXPECT_EQ(ui_cat_comboentry_get(picker), nullptr) << blank;
    EXPECT_EQ(ui_cat_comboentry_get_key_add_new(picker), 0u) << blank;
  }
  const uint32_t before = category_count();
  gtk_entry_set_text(GTK_ENTRY(entry), "Travel:Hotel");
  const uint32_t key = ui_cat_comboentry_get_key_add_new(picker);
  ASSERT_NE(key, 0u);
  // Travel and Travel:Hotel are both new, hence two; the key returned is the one of the deeper
  // category.
  EXPECT_EQ(category_count(), before + 2);
  const Category *hotel = category_get(key);
  EXPECT_EQ(hotel->fullname, "Travel:Hotel");
  EXPECT_TRUE(hotel->flags & CAT_SUB);
  // Only the deepest category of the path joins the list.
  const Texts rows = model_texts(ui_picker_get_model(picker), UI_CAT_COL_FULLNAME);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Travel:Hotel"), rows.end());
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "Travel"), rows.end());
  // Read again, nothing more is created.
  gtk_entry_set_text(GTK_ENTRY(entry), "travel:HOTEL");
  EXPECT_EQ(ui_cat_comboentry_get_key_add_new(picker), key);
  EXPECT_EQ(category_count(), before + 2);
  // The picker creates categories without counting them as changes of the wallet.
  EXPECT_EQ(GLOBALS->changes_count, changes);

  ui_cat_comboentry_set_active(picker, bonus->key);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Salary:Bonus");
  // No category has this key, so the entry is emptied instead of keeping the old Salary:Bonus.
  ui_cat_comboentry_set_active(picker, 999);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, PayeeCreatedTrimmedOnceAndBlankIsNoPayee) {
  add_payee("Market");
  GtkWidget *picker = owned(ui_pay_comboentry_new(nullptr));
  GtkWidget *entry = ui_pay_comboentry_get_entry(picker);
  const uint32_t before = payee_count();

  gtk_entry_set_text(GTK_ENTRY(entry), "  ");
  EXPECT_EQ(ui_pay_comboentry_get_key_add_new(picker), 0u);
  gtk_entry_set_text(GTK_ENTRY(entry), " Bakery ");
  const uint32_t key = ui_pay_comboentry_get_key_add_new(picker);
  ASSERT_NE(key, 0u);
  EXPECT_EQ(payee_get(key)->name, "Bakery");
  gtk_entry_set_text(GTK_ENTRY(entry), "bakery");
  EXPECT_EQ(ui_pay_comboentry_get_key_add_new(picker), key);
  EXPECT_EQ(payee_count(), before + 1);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  // The key-0 payee sorts first as an empty row.
  EXPECT_EQ(model_texts(ui_picker_get_model(picker), UI_PAY_COL_NAME), (Texts{"", "Bakery", "Market"}));
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, AccountListByPositionWithoutClosedAndExcludedAccounts) {
  // Created in reverse alphabetical order, so a list sorted by name would not pass for one sorted
  // by position.
  Account *zulu = add_account("Zulu");
  Account *alpha = add_account("Alpha");
  Account *closed = add_account("Closed", ACC_CLOSED);
  Account *noreport = add_account("Hidden", ACC_NOREPORT);
  GtkWidget *picker = owned(ui_acc_comboentry_new(nullptr));
  GtkWidget *entry = ui_acc_comboentry_get_entry(picker);
  GtkTreeModel *model = ui_picker_get_model(picker);
  // Unlike the category and payee pickers, this one has no rows until a populate call fills it.
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);

  gtk_entry_set_text(GTK_ENTRY(entry), "typed");
  // The last argument decides about the ACC_NOREPORT account: with 0 it is listed, with 1 below it
  // is left out. Closed accounts are left out either way. Filling the list also empties the entry.
  ui_acc_comboentry_populate_except(picker, GLOBALS->account_table, zulu->key, 0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
  EXPECT_EQ(model_texts(model, UI_ACC_COL_NAME), (Texts{"Alpha", "Hidden"}));
  ui_acc_comboentry_populate(picker, GLOBALS->account_table, 1);
  EXPECT_EQ(model_texts(model, UI_ACC_COL_NAME), (Texts{"Zulu", "Alpha"}));

  // A closed account still shows and reads back by name.
  ui_acc_comboentry_set_active(picker, closed->key);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Closed");
  EXPECT_EQ(ui_acc_comboentry_get_key(picker), closed->key);
  gtk_entry_set_text(GTK_ENTRY(entry), " alpha ");
  EXPECT_EQ(ui_acc_comboentry_get(picker), alpha);

  // Only a single listed account is preselected.
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  // Zulu and Alpha are both listed here, so no choice is made.
  ui_acc_comboentry_set_single(picker);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");
  // Closing this account and leaving out Alpha brings the list down to Zulu alone.
  noreport->flags |= ACC_CLOSED;
  ui_acc_comboentry_populate_except(picker, GLOBALS->account_table, alpha->key, 0);
  ui_acc_comboentry_set_single(picker);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Zulu");
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, GroupPickerSetsReadsAndCreatesByTrimmedName) {
  Group *home = add_group("Home");
  add_group("Bank");
  GtkWidget *picker = owned(ui_grp_comboentry_new(nullptr));
  GtkWidget *entry = gtk_bin_get_child(GTK_BIN(picker));
  ui_grp_comboentry_populate_except(picker, GLOBALS->group_table, home->key);
  EXPECT_EQ(model_texts(gtk_combo_box_get_model(GTK_COMBO_BOX(picker)), 0), (Texts{"", "Bank"}));
  ui_grp_comboentry_populate(picker, GLOBALS->group_table);
  EXPECT_EQ(model_texts(gtk_combo_box_get_model(GTK_COMBO_BOX(picker)), 0), (Texts{"", "Bank", "Home"}));

  EXPECT_TRUE(ui_grp_comboentry_set_active(picker, home->key));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Home");
  // Key 0 clears the entry, yet the result is false, since no group was set.
  EXPECT_FALSE(ui_grp_comboentry_set_active(picker, 0));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");

  const uint32_t before = group_count();
  for (const char *blank : {"", "   "}) {
    gtk_entry_set_text(GTK_ENTRY(entry), blank);
    EXPECT_EQ(ui_grp_comboentry_get_key_add_new(picker), 0u);
  }
  gtk_entry_set_text(GTK_ENTRY(entry), "  Family ");
  const uint32_t key = ui_grp_comboentry_get_key_add_new(picker);
  EXPECT_EQ(group_get(key)->name, "Family");
  gtk_entry_set_text(GTK_ENTRY(entry), "FAMILY");
  EXPECT_EQ(ui_grp_comboentry_get_key(picker), key);
  EXPECT_EQ(group_count(), before + 1);
  EXPECT_EQ(model_texts(gtk_combo_box_get_model(GTK_COMBO_BOX(picker)), 0), (Texts{"", "Bank", "Family", "Home"}));
  gtk_widget_destroy(picker);
  g_object_unref(picker);
}

TEST_F(PickerTest, PopoverRowPutsItsTextIntoTheEntryAndTakesTheEntryWidth) {
  GtkWidget *picker = ui_cat_comboentry_new(nullptr);
  // A real window gives the widgets their sizes; without it the entry width compared below would
  // mean nothing. The window also owns the picker, so destroying it is enough.
  GtkWidget *window = test_window_with(picker);
  GtkWidget *button = ui_picker_get_button(picker);
  GtkWidget *view = ui_picker_get_treeview(picker);
  ASSERT_TRUE(GTK_IS_MENU_BUTTON(button));

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
  GtkWidget *popover = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button)));
  int width = 0;
  gtk_widget_get_size_request(popover, &width, nullptr);
  // The popover asks for 20 pixels more than the entry; for an entry 200 wide that is 220.
  EXPECT_EQ(width, gtk_widget_get_allocated_width(ui_cat_comboentry_get_entry(picker)) + 20);

  // Row 2 is "Food:Groceries"; activating it closes the popover.
  g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(2, -1);
  // Emits the signal a double click or Enter on the row would, without any input events.
  gtk_tree_view_row_activated(GTK_TREE_VIEW(view), path, gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(picker))), "Food:Groceries");
  EXPECT_EQ(ui_cat_comboentry_get_key(picker), groceries->key);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)));
  gtk_widget_destroy(window);
}

}  // namespace

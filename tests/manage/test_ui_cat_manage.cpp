// "Manage Categories" on a small wallet, through its own handlers, widgets
// and scripted dialog answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/category.h"
#include "core/payee.h"
#include "manage/list-check.h"
#include "manage/manage_test_util.h"
#include "manage/ui-cat-manage.h"
#include "manage/ui-pickers.h"
#include "support/gui_shot_screen.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

class CatManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    // The third argument is the parent's key: Food (1) holds Restaurant and Groceries, Salary (5)
    // holds Bonus, and Car stands alone. Tests look categories up by these literal keys after a
    // removal, so renumbering here breaks them.
    food = put_category(1, "Food");
    restaurant = put_category(2, "Restaurant", 1);
    groceries = put_category(3, "Groceries", 1);
    car = put_category(4, "Car");
    salary = put_category(5, "Salary");
    bonus = put_category(6, "Bonus", 5);
    // Makes Salary an income category together with Bonus below it. That leaves four expense
    // categories and two income ones for the switcher to separate.
    category_type_set(salary, true, true);
    acc = add_account("Bank");
    t1 = push_txn(acc);
    // From here on references are spread so that each kind of holder names some category:
    // transaction, split, payee, rule and template. Car is reached through a split alone, and
    // nothing refers to Salary or Bonus, which makes those two the unused pair.
    t1->category = restaurant->key;
    t2 = push_txn(acc);
    t2->category = food->key;
    t2->splits = {Split{groceries->key, -5, "", 0}, Split{car->key, -3, "", 1}};
    shop = add_payee("Shop");
    shop->category = groceries->key;
    manage_put_rule(1)->category = restaurant->key;
    TemplateBuilder().category(groceries->key).put();
    // Zeroed last, so that nothing the fixture did enters the exact counts that the import and
    // closing tests expect.
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    // Tests leave their dialog standing, so it is destroyed here while rec still exists. The check
    // skips a record that holds no dialog.
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  // Fills rec and shows the dialog. Changes made to the wallet before this call are in the first
  // fill of the list; later ones need a refilter to appear.
  void open() {
    ui_cat_manage_dialog_new(&rec);
    manage_show(rec);
  }
  void select(const Category *cat) { manage_select(rec.view, cat); }
  bool shown(const Category *cat) { return manage_has_row(rec.view, cat); }
  // Index 0 lists expense categories and 1 income ones. The refilter is called explicitly, so the
  // rows match the switcher by the time this returns; select a row after this call, not before.
  void set_type(int index) {
    jvtk_switcher_set_active(JVTK_SWITCHER(rec.switcher), index);
    ui_cat_manage_dialog_refilter(&rec);
  }
  // Relies on the single template that SetUp puts in the wallet; with an empty list front() would
  // be undefined.
  Template *tpl() { return GLOBALS->templates.front().get(); }

  // Handlers receive the address of this record, so it must stay in place for as long as the
  // dialog lives.
  CatManageDialog rec;
  // Plain pointers into the wallet. After a merge or delete, tests ask category_get with the
  // literal key whether a category is still there and do not read through the old pointer.
  Category *food, *restaurant, *groceries, *car, *salary, *bonus;
  Account *acc;
  Transaction *t1, *t2;
  Payee *shop;
};

// Merge, delete and delete unused leave no category key that names nothing:
// saved filters and the vehicle category follow the merge and drop what
// goes, so that a new category taking a freed key is not picked up.
TEST_F(CatManageTest, DeletesAndMergesKeepSavedFiltersAndTheVehicleCategoryWhole) {
  Category *spare = put_category(7, "Spare");
  // The filter selects Restaurant (2), Spare (7) and 0, the entry for no category. The 0 must
  // survive each step below, since it names no category that could go away.
  Filter *flt = manage_saved_filter("Eating", FLT_GRP_CATEGORY, {restaurant->key, spare->key, 0});
  ASSERT_NE(flt, nullptr);
  GLOBALS->car_category = restaurant->key;
  open();
  // Answers are consumed in the order they are queued, one for each dialog shown. They have to be
  // queued before the handler is called, because the handler does not return until its dialog is
  // answered.
  UiDialogScript script;
  select(restaurant);
  manage_merge_selected(rec, script, [](GtkWidget *chooser) {
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(chooser)), "Food:Groceries");
  });
  // Merging 2 into 3 turns {0, 2, 7} into {0, 3, 7}: the source's key is replaced by the target's
  // and the rest is left alone.
  EXPECT_EQ(flt->cat_sel, (std::set<uint32_t>{0, groceries->key, spare->key}));
  EXPECT_EQ(GLOBALS->car_category, groceries->key);
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  script.answer(GTK_RESPONSE_OK);
  // Spare goes although the filter still names it, so being selected in a filter does not count as
  // use. Its key 7 then has to leave the set.
  ui_cat_manage_dialog_delete_unused(&rec);  // Spare and Bonus
  EXPECT_EQ(flt->cat_sel, (std::set<uint32_t>{0, groceries->key}));
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  select(groceries);
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_delete(&rec);
  EXPECT_EQ(flt->cat_sel, (std::set<uint32_t>{0}));
  // With its category deleted, the vehicle setting falls back to 0 and does not keep the old key
  // 3.
  EXPECT_EQ(GLOBALS->car_category, 0u);
  EXPECT_THAT(wallet_dangling_refs(), ::testing::IsEmpty());
  gtk_entry_set_text(GTK_ENTRY(rec.qa_entries[CAT_QUICK_CATEGORY]), "Brand new");
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  EXPECT_EQ(flt->cat_sel, (std::set<uint32_t>{0}));
  EXPECT_EQ(GLOBALS->car_category, 0u);
  // Nothing left in the queue means that each scripted dialog really appeared. Without this check
  // a handler that silently skipped its question could pass.
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(CatManageTest, OpensOnExpenseCategoriesWithHiddenShown) {
  // Set before opening, so that a hidden category is already there when the list is first filled.
  food->flags |= CAT_HIDDEN;
  open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(rec.dialog)), "Manage Categories");
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(rec.switcher)), 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden)));
  EXPECT_TRUE(shown(food) && shown(restaurant) && shown(car));
  EXPECT_FALSE(shown(salary) || shown(bonus));
  // Food, Restaurant, Groceries and Car make four expense rows, and the row for key 0 is the
  // fifth.
  EXPECT_EQ(manage_rows(rec.view), 5);  // "(no category)" too
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.lb_parent)), "(none)");
  // With no row selected there is no parent to add under, so the subcategory entry stays disabled.
  EXPECT_FALSE(manage_sensitive(rec.qa_entries[CAT_QUICK_SUBCATEGORY]));

  set_type(1);
  EXPECT_TRUE(shown(salary) && shown(bonus));
  EXPECT_FALSE(shown(food));
  set_type(0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), FALSE);
  // Restaurant is not hidden itself, but its row hangs below Food's and leaves the tree with it.
  EXPECT_FALSE(shown(food) || shown(restaurant));
  EXPECT_TRUE(shown(car));
  // Food's rows must be back before Groceries can be selected for the screenshot below.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), TRUE);

  select(groceries);
  manage_reveal_quick_add(rec);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_usage), TRUE);
  GuiShot shot = gui_shot_screen(rec.dialog, "category-manager");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(CatManageTest, SensitivityFollowsTheSelectedRow) {
  open();
  // Key 0 is the "(no category)" row. It can be selected like the others, but it is no real
  // category, so none of the four actions applies to it.
  select(category_get(0));
  for (GtkWidget *b : {rec.bt_edit, rec.bt_merge, rec.bt_delete, rec.bt_hide}) EXPECT_FALSE(manage_sensitive(b));
  select(food);
  EXPECT_TRUE(manage_sensitive(rec.bt_edit) && manage_sensitive(rec.bt_merge) && manage_sensitive(rec.bt_hide));
  EXPECT_FALSE(manage_sensitive(rec.bt_delete));  // has child rows
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.lb_parent)), "Food");
  EXPECT_TRUE(manage_sensitive(rec.qa_entries[CAT_QUICK_SUBCATEGORY]));
  // For a subcategory the label names its parent, so a quick add here creates a sibling of
  // Restaurant and not a third level.
  select(restaurant);
  EXPECT_TRUE(manage_sensitive(rec.bt_delete));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.lb_parent)), "Food");
  select(car);
  EXPECT_TRUE(manage_sensitive(rec.bt_delete));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.lb_parent)), "Car");
}

TEST_F(CatManageTest, QuickAddDropsColonsTakesTypesAndRefusesDuplicates) {
  open();
  GtkWidget *top = rec.qa_entries[CAT_QUICK_CATEGORY];
  GtkWidget *sub = rec.qa_entries[CAT_QUICK_SUBCATEGORY];
  // The colon is filtered both when text is pasted and when it is typed, so both ways are tried:
  // "Ho:use" becomes "House", then typing ":s" appends just the "s".
  test_paste_text(top, "Ho:use");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(top)), "House");
  // the refused ':' is explained
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.hint)),
               "A category name cannot contain ':', which separates a category from its subcategory.");
  EXPECT_FALSE(test_has_class(rec.hint, "dim-label"));
  EXPECT_TRUE(test_has_class(top, "error"));
  test_type_text(top, ":s");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(top)), "Houses");
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  Category *houses = category_get_by_fullname("Houses");
  ASSERT_NE(houses, nullptr);
  // The switcher still shows expense, and a new top-level category takes its type from there.
  EXPECT_EQ(houses->flags & CAT_INCOME, 0);
  EXPECT_EQ(rec.changes, 1);
  EXPECT_EQ(rec.selected_key(), houses->key);

  // a duplicate ignoring case is refused
  gtk_entry_set_text(GTK_ENTRY(top), " car ");
  // " car " is trimmed and compared without regard to letter case, so it meets the existing Car.
  // The count stays at 1 and the entry is marked.
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  EXPECT_EQ(rec.changes, 1);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec.hint)), "Duplicate category name. Try another name.");
  EXPECT_TRUE(test_has_class(top, "error"));

  // with the switcher on Income, a new category is an income one
  set_type(1);
  gtk_entry_set_text(GTK_ENTRY(top), "Gifts");
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  ASSERT_NE(category_get_by_fullname("Gifts"), nullptr);
  EXPECT_EQ(category_get_type(category_get_by_fullname("Gifts")), 1);

  // a subcategory of an income parent is income whatever the switcher shows
  set_type(0);
  set_type(1);
  select(bonus);
  // Sets the switcher alone, without the refilter in set_type, after Bonus was selected in the
  // income list. The parent's type and the switcher now disagree, which is the case to be decided.
  jvtk_switcher_set_active(JVTK_SWITCHER(rec.switcher), 0);
  test_paste_text(sub, "Pr:ize");
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_SUBCATEGORY);
  Category *prize = category_get_by_fullname("Salary:Prize");
  ASSERT_NE(prize, nullptr);
  // Bonus is itself a subcategory, so the new one goes under its parent Salary. The colon in
  // "Pr:ize" is dropped as in the other entry.
  EXPECT_EQ(prize->parent, salary->key);
  EXPECT_EQ(prize->flags & (CAT_SUB | CAT_INCOME), CAT_SUB | CAT_INCOME);
  GtkTreeIter iter, parent;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view));
  // The wallet being right does not prove that the tree is, so the new row's parent row is looked
  // up too and must carry Salary.
  ASSERT_TRUE(manage_find_row(model, prize, &iter));
  ASSERT_TRUE(gtk_tree_model_iter_parent(model, &parent, &iter));
  gpointer above = nullptr;
  gtk_tree_model_get(model, &parent, LST_CHK_DATAS, &above, -1);
  EXPECT_EQ(above, salary);
  // Houses, Gifts and Prize count one each; the refused "car" adds nothing.
  EXPECT_EQ(rec.changes, 3);

  // blanks only: cleared, nothing added
  gtk_entry_set_text(GTK_ENTRY(top), "   ");
  ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(top)), "");
  EXPECT_EQ(rec.changes, 3);
}

TEST_F(CatManageTest, EditRenamesWithinTheParentAndSetsTheType) {
  open();
  UiDialogScript script;
  // a sibling's name is refused, naming both full names; the type is still set
  select(restaurant);
  // The callback works on the open dialog before the response is given. "groceries" collides with
  // the sibling Groceries because letter case is ignored, so a second dialog, the error, needs the
  // next answer.
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Edit Category");
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Restaurant")), "groceries");
    EXPECT_FALSE(gtk_widget_get_visible(manage_check(d, "Propagate to _children")));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manage_check(d, "_Income")), TRUE);
  });
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_edit(&rec);
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].secondary,
            "Cannot rename this Category,\nfrom 'Food:Restaurant' to 'Food:groceries',\nthis name already exists.");
  EXPECT_EQ(restaurant->name, "Restaurant");
  EXPECT_EQ(restaurant->flags & CAT_INCOME, CAT_INCOME);
  // The refused rename counts nothing, so this 1 comes from the type change alone.
  EXPECT_EQ(rec.changes, 1);

  // ':' separates the levels in every picker: no name holds one
  for (Category *cat : {restaurant, car}) {
    SCOPED_TRACE(cat->name);
    select(cat);
    // Copied before the edit, both to find the entry by its present text and to compare afterwards
    // with a value the edit cannot touch.
    const std::string name = cat->name;
    script.answer(GTK_RESPONSE_ACCEPT, [name](GtkDialog *d) {
      gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, name)), "Rent:Flat");
    });
    script.answer(GTK_RESPONSE_OK);
    ui_cat_manage_dialog_edit(&rec);
    ASSERT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.seen().back().primary, "Error");
    EXPECT_EQ(script.seen().back().secondary,
              "A category name cannot contain ':', which separates a category from its subcategory.");
    EXPECT_EQ(cat->name, name);
    EXPECT_EQ(category_get_by_fullname("Rent:Flat"), nullptr);
    EXPECT_EQ(rec.changes, 1);
  }
  select(restaurant);

  // a top-level category's name is accepted for a subcategory
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    // Names have to be unique within one parent: "Food:Car" and the top-level "Car" differ as full
    // names, so this rename passes.
    gtk_entry_set_text(GTK_ENTRY(manage_entry_with_text(d, "Restaurant")), "Car");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manage_check(d, "_Income")), FALSE);
  });
  ui_cat_manage_dialog_edit(&rec);
  EXPECT_EQ(category_get_fullname(restaurant), "Food:Car");
  // The rename and the return to expense are counted separately: 1 + 2 = 3.
  EXPECT_EQ(rec.changes, 3);

  // Income with propagation on a parent with child rows
  select(food);
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    GtkWidget *propagate = manage_check(d, "Propagate to _children");
    EXPECT_TRUE(gtk_widget_get_visible(propagate));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manage_check(d, "_Income")), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(propagate), TRUE);
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "category-manager-edit");
    EXPECT_TRUE(shot.written);
  });
  ui_cat_manage_dialog_edit(&rec);
  EXPECT_EQ(category_get_type(food), 1);
  EXPECT_EQ(category_get_type(groceries), 1);
  EXPECT_EQ(rec.changes, 6);  // Food, Restaurant and Groceries changed type

  // OK without a change counts nothing; no propagation for a childless one
  select(car);
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    EXPECT_FALSE(gtk_widget_get_visible(manage_check(d, "Propagate to _children")));
  });
  ui_cat_manage_dialog_edit(&rec);
  EXPECT_EQ(rec.changes, 6);
  // the key-0 row is not edited
  select(category_get(0));
  ui_cat_manage_dialog_edit(&rec);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(CatManageTest, MergeMovesEveryReferenceAndTakesTheIncomeType) {
  open();
  // Bonus is an income category and has no row until the switcher is on Income.
  set_type(1);
  UiDialogScript script;
  // a subcategory of an income category into an expense one
  select(bonus);
  Transaction *t3 = push_txn(acc);
  // The fixture leaves Bonus without references, so this transaction gives the merge something to
  // move.
  t3->category = bonus->key;
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    EXPECT_FALSE(gtk_widget_get_visible(manage_check(d, "Include _subcategories")));
    // OK stays disabled until the chooser holds a target, so the merge cannot be confirmed with an
    // empty one.
    EXPECT_FALSE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    GtkWidget *entry = ui_cat_comboentry_get_entry(manage_merge_chooser(d));
    gtk_entry_set_text(GTK_ENTRY(entry), "Car");
    EXPECT_TRUE(gtk_widget_is_sensitive(dialog_button(d, GTK_RESPONSE_OK)));
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "category-manager-merge");
    EXPECT_TRUE(shot.written);
  });
  ui_cat_manage_dialog_merge(&rec);
  EXPECT_EQ(script.seen().back().primary, "Merge category 'Bonus'");
  EXPECT_EQ(category_get(6), nullptr);
  EXPECT_EQ(t3->category, car->key);
  // Car was an expense category and takes the income type of the merged Bonus.
  EXPECT_EQ(category_get_type(car), 1);
  // A merge counts as one change however many references it moves.
  EXPECT_EQ(rec.changes, 1);

  // into a new category typed in the chooser, subcategories included, source kept
  set_type(0);
  select(food);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    GtkWidget *subs = manage_check(d, "Include _subcategories");
    EXPECT_TRUE(gtk_widget_get_visible(subs));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(subs)));
    // Including subcategories is off by default and deleting the source is on, so both boxes are
    // turned to get the opposite combination.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(subs), TRUE);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(manage_check(d, "_Delete the category 'Food' (and any budget)")),
                                 FALSE);
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(manage_merge_chooser(d))), "Living");
  });
  ui_cat_manage_dialog_merge(&rec);
  Category *living = category_get_by_fullname("Living");
  ASSERT_NE(living, nullptr);
  EXPECT_NE(category_get(1), nullptr);
  // These six held Food, Restaurant or Groceries before. They all arrive at Living because the
  // subcategories were included.
  for (uint32_t k : {t1->category, t2->category, t2->splits[0].kcat, shop->category, tpl()->category,
                     assign_get(1)->category})
    EXPECT_EQ(k, living->key);
  // The other split named Car, which lies outside Food, and must keep its key although it sits in
  // the same transaction.
  EXPECT_EQ(t2->splits[1].kcat, car->key);
  // Creating Living on the way is not counted apart from the merge: 1 + 1 = 2.
  EXPECT_EQ(rec.changes, 2);
  EXPECT_TRUE(shown(living));  // refilled
}

TEST_F(CatManageTest, MergeDeletingTheSourceClearsItsSubcategoriesAndKeepsATargetBelowIt) {
  open();
  UiDialogScript script;
  // subcategories not included: their references go to none before removal
  select(food);
  // Both boxes keep their defaults: subcategories are not included and the source is deleted.
  // Restaurant and Groceries cannot outlive their parent, so they go too.
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(manage_merge_chooser(d))), "Car");
  });
  ui_cat_manage_dialog_merge(&rec);
  EXPECT_EQ(category_get(1), nullptr);
  EXPECT_EQ(category_get(2), nullptr);
  EXPECT_EQ(category_get(3), nullptr);
  // Food's own reference moves to Car, whereas those of its subcategories become 0. Were they left
  // alone, they would name keys 2 and 3, which no longer exist.
  EXPECT_EQ(t2->category, car->key);
  EXPECT_EQ(t1->category, 0u);
  EXPECT_EQ(t2->splits[0].kcat, 0u);
  EXPECT_EQ(shop->category, 0u);
  EXPECT_EQ(tpl()->category, 0u);
  EXPECT_EQ(assign_get(1)->category, 0u);

  // a target below the source survives the merge: the source stays
  Category *fuel = put_category(7, "Fuel", car->key);
  // put_category changes the wallet and not the open list, so the list is refilled before the next
  // selection.
  ui_cat_manage_dialog_refilter(&rec);
  select(car);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(manage_merge_chooser(d))), "Car:Fuel");
  });
  ui_cat_manage_dialog_merge(&rec);
  EXPECT_EQ(category_get(7), fuel);
  // Deleting Car would take Fuel, the target just merged into, along with it. The references still
  // move, but the source remains as Fuel's parent.
  EXPECT_EQ(category_get(fuel->parent), car);
  EXPECT_EQ(t2->category, fuel->key);
  EXPECT_EQ(rec.changes, 2);

  // into itself: nothing
  select(car);
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    // "car" in lower case resolves to Car itself, so source and target are the same and the count
    // stays at 2.
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(manage_merge_chooser(d))), "car");
  });
  ui_cat_manage_dialog_merge(&rec);
  EXPECT_EQ(rec.changes, 2);
  EXPECT_NE(category_get(4), nullptr);
}

TEST_F(CatManageTest, DeleteWarnsWhenUsedAndSetsEveryReferenceToNone) {
  open();
  UiDialogScript script;
  select(groceries);
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_delete(&rec);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "Are you sure you want to permanently delete 'Groceries'?");
  EXPECT_EQ(script.seen()[0].secondary,
            "This category is used.\nAny transaction using that category will be set to (no category)");
  EXPECT_EQ(category_get(3), nullptr);
  EXPECT_FALSE(shown(groceries));
  EXPECT_EQ(t2->splits[0].kcat, 0u);
  EXPECT_EQ(shop->category, 0u);
  EXPECT_EQ(tpl()->category, 0u);
  EXPECT_EQ(rec.changes, 1);

  // a parent showing child rows cannot be deleted
  select(food);
  EXPECT_FALSE(manage_sensitive(rec.bt_delete));
  // The handler is called although its button is disabled: it must refuse by itself, and without
  // asking, as the unchanged number of dialogs seen shows.
  ui_cat_manage_dialog_delete(&rec);
  EXPECT_NE(category_get(1), nullptr);
  EXPECT_EQ(script.seen().size(), 1u);

  // with hidden ones not shown and all its subcategories hidden, it can
  restaurant->flags |= CAT_HIDDEN;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), FALSE);
  select(food);
  EXPECT_TRUE(manage_sensitive(rec.bt_delete));
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_delete(&rec);
  EXPECT_EQ(category_get(1), nullptr);
  // The hidden Restaurant is removed with its parent although it had no row, and its transaction
  // and rule are set to 0 as well.
  EXPECT_EQ(category_get(2), nullptr);
  EXPECT_EQ(t1->category, 0u);
  EXPECT_EQ(t2->category, 0u);
  EXPECT_EQ(assign_get(1)->category, 0u);
  EXPECT_EQ(rec.changes, 2);

  // an unused one asks without warning; Cancel keeps it
  select(car);
  // The split in t2 was the last reference to Car, so clearing the splits makes it unused.
  t2->splits.clear();
  script.answer(GTK_RESPONSE_CANCEL);
  ui_cat_manage_dialog_delete(&rec);
  EXPECT_NE(category_get(4), nullptr);
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(CatManageTest, ShowHideTogglesEachShownRowOnItsOwn) {
  groceries->flags |= CAT_HIDDEN;
  open();
  select(food);
  // Flips the flag of each row separately and does not copy the parent's new state: Food and
  // Restaurant become hidden while Groceries, hidden before, becomes visible. That makes three
  // changes.
  ui_cat_manage_dialog_hide(&rec);
  EXPECT_TRUE(food->flags & CAT_HIDDEN);
  EXPECT_TRUE(restaurant->flags & CAT_HIDDEN);
  EXPECT_FALSE(groceries->flags & CAT_HIDDEN);
  EXPECT_EQ(rec.changes, 3);
  EXPECT_TRUE(shown(food));

  // not shown: the rows leave; subcategories not in the tree are untouched
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_hidden), FALSE);
  // Groceries is no longer hidden, yet it has no row because its parent Food has none.
  EXPECT_FALSE(shown(groceries));
  car->flags = 0;
  // Parking starts hidden and so has no row, while Fuel has one. If the handler walked the wallet
  // and not the tree, Parking would be flipped to visible.
  put_category(8, "Parking", car->key)->flags |= CAT_HIDDEN;
  put_category(9, "Fuel", car->key);
  ui_cat_manage_dialog_refilter(&rec);
  select(car);
  ui_cat_manage_dialog_hide(&rec);
  EXPECT_TRUE(car->flags & CAT_HIDDEN);
  EXPECT_TRUE(category_get(9)->flags & CAT_HIDDEN);
  EXPECT_TRUE(category_get(8)->flags & CAT_HIDDEN);  // was hidden, not shown, untouched
  EXPECT_FALSE(shown(car));
  // Car and Fuel were flipped: 3 + 2 = 5.
  EXPECT_EQ(rec.changes, 5);
}

TEST_F(CatManageTest, DeleteUnusedAndUsageCounts) {
  open();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_usage), TRUE);
  // A parent's figure includes its subcategories. The transaction t2 is counted once, although
  // both its category and one of its splits fall under Food.
  EXPECT_EQ(food->nb_use_all, 5u);  // t1, t2 with its split, payee, rule, template
  GtkTreeViewColumn *column = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(rec.view), LST_CAT_SORT_USETXN);
  EXPECT_TRUE(gtk_tree_view_column_get_visible(column));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec.bt_show_usage), FALSE);
  EXPECT_FALSE(gtk_tree_view_column_get_visible(column));

  UiDialogScript script;
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_delete_unused(&rec);
  EXPECT_EQ(script.seen().back().primary, "Delete unused categories");
  EXPECT_EQ(script.seen().back().secondary, "Are you sure you want to permanently\ndelete unused categories?");
  EXPECT_EQ(category_get(5), nullptr);
  EXPECT_EQ(category_get(6), nullptr);
  EXPECT_NE(category_get(4), nullptr);  // a split uses it
  // Salary and Bonus are counted one each, unlike a single delete, which counts one even when
  // subcategories go with it.
  EXPECT_EQ(rec.changes, 2);
  script.answer(GTK_RESPONSE_OK);
  // Nothing unused is left, so confirming a second time must not raise the count.
  ui_cat_manage_dialog_delete_unused(&rec);
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(CatManageTest, ImportStopsAtABadLineAndExportReadsBack) {
  open();
  TempDir dir;
  // Each line holds a level, a sign and a name; "+" means income and "-" expense. The empty third
  // line is the bad one: the two lines before it stay applied and "Late" after it is not read.
  dir.write("cats.csv", "1;+;Rent\n2;+;Garage\n\n1;-;Late\n");
  UiDialogScript script;
  const std::string folder = dir.path;
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "cats.csv"); });
  script.answer(GTK_RESPONSE_OK);
  ui_cat_manage_dialog_import(&rec);
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].primary, "File format error");
  ASSERT_NE(category_get_by_fullname("Rent:Garage"), nullptr);
  EXPECT_EQ(category_get_type(category_get_by_fullname("Rent")), 1);
  EXPECT_EQ(category_get_by_fullname("Late"), nullptr);
  // The two applied lines are counted in the wallet at once, so rec.changes stays 0 and closing
  // the dialog does not count them again.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(rec.changes, 0);

  // The name is given without an extension and the file is read back as out.csv, so the export
  // adds the suffix.
  script.answer(GTK_RESPONSE_ACCEPT, [folder](GtkDialog *d) { filechooser_choose(d, folder, "out"); });
  ui_cat_manage_dialog_export(&rec);
  // Expense categories come before income ones, sorted by name, with each parent followed directly
  // by its subcategories. An import needs that order, since a level 2 line belongs to the level 1
  // line before it.
  EXPECT_EQ(TempDir::read(dir.file("out.csv")),
            "1;-;Car\n1;-;Food\n2;-;Groceries\n2;-;Restaurant\n1;+;Rent\n2;+;Garage\n1;+;Salary\n2;+;Bonus\n");
  EXPECT_EQ(rec.changes, 0);
}

// Lines of another level are skipped, not an error; lines that change
// nothing count nothing; a file that cannot be read is named.
TEST_F(CatManageTest, ImportSkipsOtherLevelsCountsAppliedLinesAndNamesAnUnreadableFile) {
  open();
  TempDir dir;
  // The level 3 line is skipped without ending Rent's turn as the current parent, so Flat still
  // lands under Rent and two lines are counted.
  dir.write("levels.csv", "1;-;Rent\n3;-;X\n2;-;Flat\n");
  // A level 2 line with no level 1 line before it has no parent to go under and is passed over.
  dir.write("orphan.csv", "2;-;Orphan\n");
  dir.write("again.csv", "1;-;Car\n1;-;Food\n");
  dir.write("gone.csv", "1;-;Gone\n");
  const std::string folder = dir.path;
  struct {
    const char *file;
    int counted;
    const char *message;  // the primary text shown, or none
  } cases[] = {
      {"levels.csv", 2, nullptr},
      {"orphan.csv", 0, nullptr},
      {"again.csv", 0, nullptr},
      {"gone.csv", 0, "Error"},  // removed once chosen
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    GLOBALS->changes_count = 0;
    // A new script for each case keeps seen() down to the dialogs of that import: the file chooser
    // and, for the last case, the error.
    UiDialogScript script;
    const std::string name = c.file;
    script.answer(GTK_RESPONSE_ACCEPT, [folder, name](GtkDialog *d) {
      filechooser_choose(d, folder, name);
      // The file has to exist while it is being chosen, so it is removed just before the response
      // is given and the reading then fails.
      if (name == "gone.csv") g_remove((folder + "/" + name).c_str());
    });
    if (c.message) script.answer(GTK_RESPONSE_OK);
    ui_cat_manage_dialog_import(&rec);
    EXPECT_EQ(script.pending(), 0u);
    ASSERT_EQ(script.seen().size(), c.message ? 2u : 1u);
    if (c.message) {
      EXPECT_EQ(script.seen()[1].primary, c.message);
      EXPECT_NE(script.seen()[1].secondary.find(name), std::string::npos) << script.seen()[1].secondary;
    }
    EXPECT_EQ(GLOBALS->changes_count, c.counted);
  }
  EXPECT_NE(category_get_by_fullname("Rent:Flat"), nullptr);
  EXPECT_EQ(category_get_by_fullname("X"), nullptr);
  EXPECT_EQ(category_get_by_fullname("Orphan"), nullptr);
  EXPECT_EQ(category_get_by_fullname("Gone"), nullptr);
  EXPECT_EQ(rec.changes, 0);
}

TEST_F(CatManageTest, ClosingAddsTheChangesToTheWallet) {
  // Built without the open helper, because ui_manage_frame_run below runs the dialog itself.
  ui_cat_manage_dialog_new(&rec);
  UiDialogScript script;
  // The callback acts as the user while the dialog is running, and the response afterwards stands
  // for closing the window.
  script.answer(GTK_RESPONSE_DELETE_EVENT, [this](GtkDialog *) {
    select(car);
    ui_cat_manage_dialog_hide(&rec);
    gtk_entry_set_text(GTK_ENTRY(rec.qa_entries[0]), "Pets");
    ui_cat_manage_dialog_add(&rec, CAT_QUICK_CATEGORY);
  });
  EXPECT_EQ(ui_manage_frame_run(&rec), 0);
  // Hiding Car and adding Pets make two changes, which were held in rec until the dialog closed.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_NE(category_get_by_fullname("Pets"), nullptr);
}

}  // namespace

// The saved-filter widget driven through its actions over the wallet's
// shared store, with the name prompts answered by their responses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/filter.h"
#include "entry/entry-services.h"
#include "entry/txn_dialog_test_util.h"
#include "shell/app-dialogs.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "widgets/ui-dialogs.h"

namespace {

// Each test gets a fresh store and working filter. The widgets are given a raw pointer to that
// filter, so changes made through working reach all of them, but a widget's buttons follow such a
// change after ui_flt_fav_update.
class FilterFavTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    app_callouts_register();
    // The old model's reference goes before the pointer is overwritten, or it would leak.
    // g_clear_object accepts a null pointer too.
    g_clear_object(&GLOBALS->filter_model);
    GLOBALS->filter_model = G_OBJECT(ui_flt_fav_model_new());
    working = filter_new();
  }
  void TearDown() override {
    // All widgets are destroyed first, while the references taken in fav_new still keep their
    // memory valid, and those references are dropped in a second pass. A widget that a test
    // destroyed itself can therefore stay in the list.
    for (GtkWidget *w : widgets) gtk_widget_destroy(w);
    for (GtkWidget *w : widgets) g_object_unref(w);
  }

  GtkWidget *fav_new() {
    // A new widget has a floating reference and no parent here; sinking it makes the fixture the
    // owner, so the pointer stays valid even after gtk_widget_destroy.
    GtkWidget *fav = GTK_WIDGET(g_object_ref_sink(ui_flt_fav_new(nullptr, working.get())));
    widgets.push_back(fav);
    return fav;
  }

  // A saved filter under its own key, with its row in the store.
  Filter *saved(uint32_t key, const char *name, uint16_t payee_option = FLT_OFF) {
    auto f = filter_new();
    f->key = key;
    f->name = name;
    f->option[FLT_GRP_PAYEE] = payee_option;
    // The move empties f and hands the filter to the store, so the pointer to return is looked up
    // again by key. The store owns it: callers must not free it, nor use it once the filter is
    // deleted.
    filter_saved_insert(std::move(f));
    return filter_saved_get(key);
  }

  static GActionGroup *actions(GtkWidget *fav) {
    std::vector<GtkWidget *> buttons = widgets_of_type(fav, GTK_TYPE_MENU_BUTTON);
    EXPECT_EQ(buttons.size(), 1u);
    // The action group is looked up from the menu button by its prefix. The size check above does
    // not stop the test, but at(0) throws when there is no button.
    return gtk_widget_get_action_group(buttons.at(0), "favfltactions");
  }
  static bool enabled(GtkWidget *fav, const char *name) {
    return g_action_group_get_action_enabled(actions(fav), name);
  }
  static void activate(GtkWidget *fav, const char *name) { g_action_group_activate_action(actions(fav), name, nullptr); }

  // Finds the row by the key in column 0 and makes it active, which emits "changed" on the combo.
  // With no such row the test fails and the selection stays as it was.
  static void select_key(GtkWidget *fav, int key) {
    GtkComboBox *combo = GTK_COMBO_BOX(ui_flt_fav_get_combobox(fav));
    GtkTreeModel *model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      int k = -1;
      gtk_tree_model_get(model, &iter, 0, &k, -1);
      if (k == key) return gtk_combo_box_set_active_iter(combo, &iter);
    }
    ADD_FAILURE() << "no row of key " << key;
  }

  // What the window's "changed" handler does: load the chosen saved filter.
  void load_active(GtkWidget *fav) {
    // A null result stands for the "(default)" row, so the working filter is reset instead of
    // copied.
    if (const Filter *f = ui_flt_fav_get_active(fav))
      filter_copy(f, working.get());
    else
      filter_reset(working.get());
    ui_flt_fav_update(fav);
  }

  // Answers the name prompt with the text (or cancels), remembering the text
  // it proposed.
  void prompt(UiDialogScript &script, const char *text, std::string *proposed = nullptr) {
    // The answer runs later, when the action opens its dialog, so the lambda captures by value.
    // The string behind proposed must live until then, and it is filled before the entry is
    // overwritten with the reply.
    script.answer(text ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT, [=](GtkDialog *dialog) {
      if (proposed) *proposed = ui_dialog_input_text_get(GTK_WIDGET(dialog));
      for (GtkWidget *e : widgets_of_type(GTK_WIDGET(dialog), GTK_TYPE_ENTRY))
        if (text) gtk_entry_set_text(GTK_ENTRY(e), text);
    });
  }

  // Column 1 holds the names as displayed, which can be shorter than Filter::name. They come in
  // row order, so the tests check the sorting as well.
  std::vector<std::string> names() const { return model_texts(GTK_TREE_MODEL(GLOBALS->filter_model), 1); }

  // Declared as a member so that it outlives the widgets, which TearDown destroys before the
  // members go.
  std::unique_ptr<Filter> working;
  std::vector<GtkWidget *> widgets;
};

TEST_F(FilterFavTest, WidgetHoldsComboAndMenuOfFourActions) {
  GtkWidget *fav = fav_new();
  EXPECT_TRUE(GTK_IS_BOX(fav));
  EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(fav)), GTK_ORIENTATION_VERTICAL);
  GtkWidget *combo = ui_flt_fav_get_combobox(fav);
  ASSERT_TRUE(GTK_IS_COMBO_BOX(combo));
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
  EXPECT_EQ(ui_flt_fav_get_active(fav), nullptr);
  GtkWidget *button = widgets_of_type(fav, GTK_TYPE_MENU_BUTTON).at(0);
  GMenuModel *menu = gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(button));
  ASSERT_NE(menu, nullptr);
  // The link comes back as a new reference, released below, while the menu model itself still
  // belongs to the button.
  GMenuModel *section = g_menu_model_get_item_link(menu, 0, G_MENU_LINK_SECTION);
  ASSERT_NE(section, nullptr);
  std::vector<std::string> items;
  for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
    g_autofree gchar *label = nullptr;
    g_autofree gchar *action = nullptr;
    g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    items.push_back(std::string(label) + "=" + action);
  }
  g_object_unref(section);
  EXPECT_EQ(items, (std::vector<std::string>{"_Save=favfltactions.save", "_Save as...=favfltactions.new",
                                             "_Rename...=favfltactions.rename", "_Delete...=favfltactions.delete"}));
  // A working filter that is no saved filter: nothing but "_Save as...".
  EXPECT_FALSE(enabled(fav, "save"));
  EXPECT_FALSE(enabled(fav, "rename"));
  EXPECT_FALSE(enabled(fav, "delete"));
  EXPECT_TRUE(enabled(fav, "new"));
  // Another box inside the widget finds the same combo.
  GtkWidget *inner = gtk_widget_get_parent(combo);
  EXPECT_EQ(ui_flt_fav_get_combobox(inner), combo);
}

TEST_F(FilterFavTest, SaveAsProposesTheLargestKeyAndSelectsTheNewFilter) {
  GtkWidget *fav = fav_new();
  // Connected before the cancelled prompt, so the single count expected at the end also shows that
  // neither the cancel nor the two inserted rows emitted "changed".
  SignalCount changed(ui_flt_fav_get_combobox(fav), "changed");
  {
    UiDialogScript script;
    std::string proposed;
    prompt(script, nullptr, &proposed);
    activate(fav, "new");
    EXPECT_EQ(proposed, "New filter 0");
    EXPECT_EQ(script.seen().at(0).title, "Filter name");
  }
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_TRUE(GLOBALS->filter_table.empty());

  saved(1, "Food");
  saved(4, "Rent");
  working->option[FLT_GRP_STATUS] = FLT_INCLUDE;  // the working filter's state is copied from "(default)"
  UiDialogScript script;
  std::string proposed;
  prompt(script, " Trip ", &proposed);
  activate(fav, "new");
  // The proposal carries the largest key in use and the new filter takes the next one: with keys 1
  // and 4 the name is "New filter 4" and the key is 5.
  EXPECT_EQ(proposed, "New filter 4");
  Filter *added = filter_saved_get(5);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, " Trip ");
  EXPECT_EQ(added->option[FLT_GRP_STATUS], FLT_INCLUDE);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(ui_flt_fav_get_active(fav), added);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"(default)", " Trip ", "Food", "Rent"}));
}

TEST_F(FilterFavTest, SaveAsRefusesATakenNameAndCopiesTheStoredFilter) {
  Filter *food = saved(1, "Food", FLT_INCLUDE);
  GtkWidget *fav = fav_new();
  // Names are compared without regard to case or surrounding spaces, so both replies collide with
  // "Food" and nothing is added or counted.
  for (const char *taken : {"food", "  FOOD "}) {
    UiDialogScript script;
    prompt(script, taken);
    activate(fav, "new");
  }
  EXPECT_EQ(GLOBALS->filter_table.size(), 1u);
  EXPECT_EQ(GLOBALS->changes_count, 0);

  select_key(fav, 1);
  load_active(fav);
  working->option[FLT_GRP_PAYEE] = FLT_EXCLUDE;  // changed since it was loaded
  working->nb_changes = 1;
  UiDialogScript script;
  prompt(script, "A filter with a name longer than twenty");
  activate(fav, "new");
  Filter *copy = filter_saved_get(2);
  ASSERT_NE(copy, nullptr);
  // With a saved filter active, "new" copies the stored filter and not the edited working one: the
  // copy has FLT_INCLUDE although working holds FLT_EXCLUDE.
  EXPECT_EQ(copy->option[FLT_GRP_PAYEE], FLT_INCLUDE);
  EXPECT_EQ(food->option[FLT_GRP_PAYEE], FLT_INCLUDE);
  // The 39-character name is displayed as its first 20 characters and "...".
  EXPECT_EQ(names(), (std::vector<std::string>{"(default)", "A filter with a name...", "Food"}));
}

TEST_F(FilterFavTest, SaveCopiesTheWorkingFilterOnlyWithCountedChanges) {
  Filter *food = saved(3, "Food");
  GtkWidget *fav = fav_new();
  select_key(fav, 3);
  load_active(fav);
  EXPECT_FALSE(enabled(fav, "save"));
  EXPECT_TRUE(enabled(fav, "rename"));
  EXPECT_TRUE(enabled(fav, "delete"));

  // Only the option is changed here. Saving is decided by nb_changes and not by comparing the
  // filters, so the save below must leave the stored one alone.
  working->option[FLT_GRP_TAG] = FLT_INCLUDE;
  ui_flt_fav_save(fav);  // no counted change: nothing saved
  EXPECT_EQ(food->option[FLT_GRP_TAG], FLT_OFF);
  EXPECT_EQ(GLOBALS->changes_count, 0);

  working->nb_changes = 2;
  // The counter was written directly, so the widget has to be told to work out its action states
  // again.
  ui_flt_fav_update(fav);
  EXPECT_TRUE(enabled(fav, "save"));
  ui_flt_fav_save(fav);
  EXPECT_EQ(food->option[FLT_GRP_TAG], FLT_INCLUDE);
  // Saving overwrites the stored filter's content but must keep its key, and the change counter
  // ends at zero on both sides.
  EXPECT_EQ(food->key, 3u);
  EXPECT_EQ(working->nb_changes, 0);
  EXPECT_EQ(food->nb_changes, 0);
  EXPECT_FALSE(enabled(fav, "save"));
  EXPECT_EQ(GLOBALS->changes_count, 1);
  g_autofree gchar *tip = gtk_widget_get_tooltip_text(ui_flt_fav_get_combobox(fav));
  EXPECT_STREQ(tip, "Food");
}

TEST_F(FilterFavTest, DefaultRowMakesSaveRenameDeleteDoNothing) {
  Filter *food = saved(3, "Food");
  GtkWidget *fav = fav_new();
  working->key = 3;  // enabled by the working filter, but "(default)" is active
  working->nb_changes = 1;
  working->option[FLT_GRP_TAG] = FLT_INCLUDE;
  ui_flt_fav_update(fav);
  UiDialogScript script;  // no prompt may run
  for (const char *action : {"save", "rename", "delete"}) {
    // The actions are enabled by the working filter's key and change count, while their handlers
    // look at the active row, so activating them has to be harmless.
    EXPECT_TRUE(enabled(fav, action));
    activate(fav, action);
  }
  EXPECT_TRUE(script.seen().empty());
  EXPECT_EQ(food->option[FLT_GRP_TAG], FLT_OFF);
  EXPECT_EQ(filter_saved_get(3), food);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(FilterFavTest, RenameCountsOnlyANewName) {
  saved(1, "Food");
  Filter *rent = saved(2, "Rent");
  GtkWidget *fav = fav_new();
  select_key(fav, 2);
  load_active(fav);
  {
    UiDialogScript script;
    std::string proposed;
    prompt(script, "Rent", &proposed);
    activate(fav, "rename");
    EXPECT_EQ(proposed, "Rent");
    EXPECT_EQ(script.seen().at(0).title, "Filter rename");
  }
  EXPECT_EQ(GLOBALS->changes_count, 0);
  {
    UiDialogScript script;
    prompt(script, "Food");  // another filter's name is accepted
    activate(fav, "rename");
  }
  // Unlike "new", renaming does not refuse a name in use, so two filters are now called "Food".
  EXPECT_EQ(rent->name, "Food");
  EXPECT_EQ(GLOBALS->changes_count, 1);
  {
    UiDialogScript script;
    prompt(script, "Monthly rent and charges");
    activate(fav, "rename");
  }
  EXPECT_EQ(rent->name, "Monthly rent and charges");
  EXPECT_EQ(GLOBALS->changes_count, 2);
  // This 24-character name is listed in full: the cut seen after "new" does not apply to a rename.
  EXPECT_EQ(names(), (std::vector<std::string>{"(default)", "Food", "Monthly rent and charges"}));
}

TEST_F(FilterFavTest, DeleteSelectsDefaultInEveryComboOfTheStore) {
  saved(1, "Food");
  saved(2, "Rent");
  GtkWidget *fav = fav_new();
  // A second widget over the same store. Deleting through the first removes the row under both, so
  // this one must fall back to "(default)" as well.
  GtkWidget *other = fav_new();
  select_key(fav, 2);
  select_key(other, 2);
  load_active(fav);
  SignalCount changed(ui_flt_fav_get_combobox(fav), "changed");
  activate(fav, "delete");
  EXPECT_EQ(filter_saved_get(2), nullptr);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(ui_flt_fav_get_combobox(fav))), 0);
  EXPECT_GE(changed.count, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"(default)", "Food"}));
  EXPECT_EQ(ui_flt_fav_get_active(other), nullptr);

  // A destroyed widget is no saved-filter widget any more.
  gtk_widget_destroy(other);
  // The fixture's reference keeps the destroyed widget's memory valid, so it can still be asked
  // and must answer null.
  EXPECT_EQ(ui_flt_fav_get_combobox(other), nullptr);
  EXPECT_EQ(ui_flt_fav_get_active(other), nullptr);
}

TEST_F(FilterFavTest, Picture) {
  saved(1, "Food");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Made without fav_new, because the window becomes the owner and destroys the widget with itself
  // at the end.
  GtkWidget *fav = ui_flt_fav_new(GTK_WINDOW(window), working.get());
  ui_widget_set_margin_all(fav, 12);
  gtk_container_add(GTK_CONTAINER(window), fav);
  // A height of 1 is less than the content needs, so GTK raises it to the minimum and the picture
  // has no empty space below.
  gtk_window_set_default_size(GTK_WINDOW(window), 280, 1);
  dialog_show_settled(window);
  gtk_widget_show_all(window);
  const GuiShot shot = gui_shot_write(window, "filter-saved-widget");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  gtk_widget_destroy(window);
}

}  // namespace

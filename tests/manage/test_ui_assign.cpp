// The assignment rule list (rows, search, sorting, icons, row operations)
// and the rule editor (filling, sensitivity, search checks, reading back).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assign.h"
#include "core/category.h"
#include "core/payee.h"
#include "core/tag.h"
#include "manage/ui-assign-dialog.h"
#include "manage/ui-assign-list.h"
#include "manage/ui-pickers.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"

namespace {

// Checks the rule list and the rule editor separately, on four rules appended at positions 1 to 4.
// List tests call list() first, which builds and fills the view that names(), cell() and sort_by()
// then read. Editor tests call editor() first, change widgets through the returned record, and
// either look at sensitivity and messages or have the widgets written back to the rule. The
// fixture keeps the current window, view and dialog, so each helper works on the last one built.
class AssignUiTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    put_payee(1, "Shell");
    put_payee(2, "Aldi");
    put_category(1, "Car");
    // A child of category 1, so its full name is "Car:Fuel".
    put_category(2, "Fuel", 1);
    put_category(3, "Food");
    put_tag(1, "car");
    put_tag(2, "weekly");
    fuel = add_rule("SHELL", ASG_FIELD_PAYEE, ASGF_DOPAY | ASGF_DOCAT, 1, 2);
    // Sets nothing at all, which makes it the empty case in the payee, category and tag columns.
    cafe = add_rule("cafe", ASG_FIELD_MEMO, ASGF_EXACT | ASGF_PREFILLED, 0, 0);
    // Names category 3 without ASGF_DOCAT: the editor shows "Food" greyed out, while sorting by
    // category treats the rule as having none.
    aldi = add_rule("aldi", ASG_FIELD_PAYEE, ASGF_DOPAY | ASGF_REGEX | ASGF_DOTAG, 2, 3);
    // Deliberately not in key order: the list and the editor are expected to show "weekly car",
    // the stored order.
    aldi->tags = {2, 1};
    aldi->notes = "groceries";
    aldi->paymode = 3;
    // Names payee 1 without ASGF_DOPAY, the counterpart of aldi's unused category.
    caravan = add_rule("Caravan", ASG_FIELD_MEMO, ASGF_DOCAT, 1, 1);
  }
  void TearDown() override {
    // Destroying the window takes the scrolled area and the view with it, so the view needs no
    // call of its own.
    if (window) gtk_widget_destroy(window);
    if (dialog) gtk_widget_destroy(dialog);
  }

  static Assignment *add_rule(const char *name, uint16_t field, uint16_t flags, uint32_t payee, uint32_t category) {
    auto rule = assign_new();
    rule->name = name;
    rule->field = field;
    rule->flags = flags;
    rule->payee = payee;
    rule->category = category;
    // Appending gives the next position, and 1 means the rule was taken. The pointer handed out is
    // looked up again by name, so names must be unique here.
    EXPECT_EQ(assign_append(rule), 1) << name;
    return assign_get_by_name(name);
  }

  GtkWidget *list(int check_mode = 0) {
    view = ui_asg_listview_new(check_mode);
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    window = test_window_with(scrolled);
    gtk_window_resize(GTK_WINDOW(window), 900, 220);
    // A null search means no filter, so the rows start out complete.
    ui_asg_listview_populate(view, nullptr);
    return view;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    // Walks the model in its current sort order, so the same helper checks filtering, sorting and
    // adding. Each row holds a plain pointer to its rule, which must still be alive.
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer p = nullptr;
      gtk_tree_model_get(model, &iter, LST_ASG_DATAS, &p, -1);
      out.push_back(static_cast<Assignment *>(p)->name);
    }
    return out;
  }

  // The text (or, for an icon cell, the icon name) of a cell of a row.
  std::string cell(int column, int row, int index = 0) const {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    // A marker that no real cell gives, so a missing row can't pass for an empty cell.
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) return "<no row>";
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column);
    // Fills the column's renderers for this row as drawing would, so their properties can be read
    // without painting anything.
    gtk_tree_view_column_cell_set_cell_data(col, model, &iter, FALSE, FALSE);
    // Frees the list only; the renderers in it still belong to the column.
    g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
    GObject *c = G_OBJECT(g_list_nth_data(cells, index));
    g_autofree gchar *text = nullptr;
    // index picks a renderer within the column: in the search column 0 is the text, 1 the case
    // icon and 2 the regular expression icon.
    g_object_get(c, GTK_IS_CELL_RENDERER_TEXT(c) ? "text" : "icon-name", &text, nullptr);
    return text ? text : "";
  }

  void sort_by(int id, GtkSortType order = GTK_SORT_ASCENDING) {
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))), id, order);
  }

  // The rule is loaded into the widgets before the update, which sets sensitivity from what they
  // hold. The dialog is shown but not run, so a test can go on changing it.
  AsgDialog *editor(Assignment *rule) {
    dialog = ui_asg_dialog_new(nullptr, rule);
    ui_asg_dialog_set_rule(dialog);
    ui_asg_dialog_update(dialog);
    gtk_widget_show(dialog);
    return ui_asg_dialog_get(dialog);
  }

  bool ok_sensitive() const {
    return gtk_widget_get_sensitive(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
  }

  GtkWidget *window = nullptr;
  GtkWidget *view = nullptr;
  GtkWidget *dialog = nullptr;
  Assignment *fuel = nullptr, *cafe = nullptr, *aldi = nullptr, *caravan = nullptr;
};

// View columns without the check column.
enum : int { C_STATUS = 0, C_POS, C_SEARCH, C_IN, C_NOTES, C_PAYEE, C_CATEGORY, C_PAY, C_TAGS };

TEST_F(AssignUiTest, RowsShowWhatEachRuleFindsAndSets) {
  list();
  EXPECT_EQ(names(), (std::vector<std::string>{"SHELL", "cafe", "aldi", "Caravan"}));
  EXPECT_EQ(cell(C_POS, 2), "3");
  EXPECT_EQ(cell(C_SEARCH, 2), "aldi");
  // The two icons are independent: cafe matches case but is no regular expression, so only the
  // first one is set.
  EXPECT_EQ(cell(C_SEARCH, 1, 1), "text-casesensitive-symbolic");
  EXPECT_EQ(cell(C_SEARCH, 1, 2), "");
  EXPECT_EQ(cell(C_SEARCH, 2, 2), "text-regularexpression-symbolic");
  EXPECT_EQ(cell(C_IN, 0), "P");
  EXPECT_EQ(cell(C_IN, 1), "M");
  EXPECT_EQ(cell(C_NOTES, 2), "groceries");
  EXPECT_EQ(cell(C_PAYEE, 0), "Shell");
  EXPECT_EQ(cell(C_PAYEE, 3), "");  // sets no payee, though it names one
  EXPECT_EQ(cell(C_CATEGORY, 0), "Car:Fuel");
  EXPECT_EQ(cell(C_TAGS, 2), "weekly car");
  EXPECT_EQ(cell(C_TAGS, 0), "");
  EXPECT_NE(cell(C_PAY, 2), "");
  // The prefilled mark shows until the rule is edited.
  EXPECT_EQ(cell(C_STATUS, 1), "jv-item-prefilled");
  EXPECT_EQ(cell(C_STATUS, 0), "");
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view), C_POS)), "#");
}

TEST_F(AssignUiTest, SearchNeedsTwoCharacters) {
  list();
  struct {
    // A single "c" still lists SHELL and aldi's neighbours alike, that is all four rows; from two
    // characters on, "CA" finds cafe and Caravan whatever the case.
    const char *search;
    std::vector<std::string> shown;
  } cases[] = {{"c", {"SHELL", "cafe", "aldi", "Caravan"}},
               {"CA", {"cafe", "Caravan"}},
               {"el", {"SHELL"}},
               {"zz", {}},
               {"", {"SHELL", "cafe", "aldi", "Caravan"}},
               {nullptr, {"SHELL", "cafe", "aldi", "Caravan"}}};
  for (auto &c : cases) {
    // Filling again must replace the earlier rows: after "zz" empties the list, the empty text
    // brings back four, not more.
    ui_asg_listview_populate(view, c.search);
    EXPECT_EQ(names(), c.shown) << (c.search ? c.search : "NULL");
  }
}

TEST_F(AssignUiTest, SortingByColumnsTiesInPositionOrder) {
  list();
  struct {
    int id;
    // Equal values fall back to position. By payee, cafe and Caravan both count as empty, the
    // latter because it doesn't set the payee it names, so they come first as positions 2 and 4,
    // then Aldi and Shell.
    std::vector<std::string> order;
  } cases[] = {{LST_ASG_SORT_PAYEE, {"cafe", "Caravan", "aldi", "SHELL"}},
               {LST_ASG_SORT_NAME, {"aldi", "cafe", "Caravan", "SHELL"}},
               {LST_ASG_SORT_CATEGORY, {"cafe", "aldi", "Caravan", "SHELL"}},
               {LST_ASG_SORT_FIELD, {"cafe", "Caravan", "SHELL", "aldi"}},
               {LST_ASG_SORT_TAGS, {"SHELL", "cafe", "Caravan", "aldi"}},
               {LST_ASG_SORT_PAYMODE, {"SHELL", "cafe", "Caravan", "aldi"}},
               {LST_ASG_SORT_NOTES, {"SHELL", "cafe", "Caravan", "aldi"}},
               {LST_ASG_SORT_POS, {"SHELL", "cafe", "aldi", "Caravan"}}};
  for (auto &c : cases) {
    sort_by(c.id);
    EXPECT_EQ(names(), c.order) << c.id;
  }
  // A position changed behind the list's back shows after a resort.
  fuel->pos = 9;
  ui_asg_listview_resort(GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))));
  EXPECT_EQ(names(), (std::vector<std::string>{"cafe", "aldi", "Caravan", "SHELL"}));
}

TEST_F(AssignUiTest, AddSelectAndRemoveRows) {
  list();
  // Key 0 stands for no selection.
  EXPECT_EQ(ui_asg_listview_get_selected_key(view), 0u);
  Assignment *rule = add_rule("bakery", ASG_FIELD_MEMO, 0, 0, 0);
  // Adding also selects the new row, and the removal below depends on that.
  ui_asg_listview_add(view, rule);
  EXPECT_EQ(ui_asg_listview_get_selected_key(view), rule->key);
  EXPECT_EQ(names().back(), "bakery");
  // A rule without a name gets no row: the count stays at 4 + 1. A row would also keep a pointer
  // to this local object.
  Assignment nameless;
  ui_asg_listview_add(view, &nameless);
  EXPECT_EQ(names().size(), 5u);
  ui_asg_listview_remove_selected(view);
  EXPECT_EQ(names().size(), 4u);
  EXPECT_NE(assign_get_by_name("bakery"), nullptr);  // the rule stays
  EXPECT_EQ(ui_asg_listview_get_selected_key(view), 0u);
}

TEST_F(AssignUiTest, CheckModeTogglesRows) {
  // The check column comes first and shifts the others by one, so the C_ column numbers don't fit
  // this view.
  list(1);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0)), "Visible");
  GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
  // The "1" is a tree path and means the second row. Emitting the signal does what a click on the
  // check box would; a second one switches it back.
  g_signal_emit_by_name(cells->data, "toggled", "1");
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, 1));
  gboolean on = FALSE;
  gtk_tree_model_get(model, &iter, LST_ASG_TOGGLE, &on, -1);
  EXPECT_TRUE(on);
  g_signal_emit_by_name(cells->data, "toggled", "1");
  gtk_tree_model_get(model, &iter, LST_ASG_TOGGLE, &on, -1);
  EXPECT_FALSE(on);
}

TEST_F(AssignUiTest, ListPicture) {
  gui_shot_icons_register();
  list();
  GuiShot shot = gui_shot_screen(window, "assign-list");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(AssignUiTest, EditorFillsAndAppliesSensitivity) {
  AsgDialog *rec = editor(aldi);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec->search)), "aldi");
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(rec->field)), ASG_FIELD_PAYEE);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->regex)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->exact)));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_pay_comboentry_get_entry(rec->payee.input))), "Aldi");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(rec->category.input))), "Food");
  // Filled from the rule although no flag makes it set a payment mode; what is stored shows even
  // where the row is greyed out.
  EXPECT_EQ(ui_combo_get_active_key(rec->paymode.input), 3);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec->tags)), "weekly car");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(rec->notes)), "groceries");
  EXPECT_FALSE(gtk_widget_get_visible(rec->msg_box));
  EXPECT_TRUE(ok_sensitive());
  // The rule has no amount condition, so the field stays off until its check box is ticked below.
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->amount));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->payee.input));
  // The category is shown but not set by this rule, so both the input and its overwrite box are
  // off, unlike the payee.
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->category.input));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->category.overwrite));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->paymode.caption));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->tags_button));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->and_amount), TRUE);
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->amount));
  // Unticking must reach the entry and its button together.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->tags_set), FALSE);
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->tags));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->tags_button));
}

TEST_F(AssignUiTest, SearchTextChecks) {
  AsgDialog *rec = editor(cafe);
  struct {
    // The edited rule is cafe at position 2. "shell" clashes with "SHELL" because case is ignored,
    // while its own text is no clash. Spaces do count: "caravan " is a different text from
    // "Caravan", so it is allowed, and the message only makes the space visible.
    const char *text;
    const char *message;
    bool error;
  } cases[] = {
      {"", "Search cannot be empty", true},
      {"Caravan", "This search text already exists at position 4", true},
      {"shell", "This search text already exists at position 1", true},
      {"cafe", "", false},  // its own text
      {" cafe", "\u2423cafe", false},
      {"caravan ", "caravan\u2423", false},  // a name of its own
      {"bakery", "", false},
  };
  for (auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(rec->search), c.text);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec->msg_label)), c.message) << c.text;
    // The box follows the message, not the error: a text with an outer space shows a hint while OK
    // stays usable.
    EXPECT_EQ(gtk_widget_get_visible(rec->msg_box), *c.message != '\0') << c.text;
    EXPECT_EQ(test_has_class(rec->search, "error"), c.error) << c.text;
    EXPECT_EQ(ok_sensitive(), !c.error) << c.text;
  }
}

TEST_F(AssignUiTest, ReadingBackRebuildsTheRule) {
  AsgDialog *rec = editor(fuel);
  // Set after the editor was filled, so the exact comparison of flags below proves that reading
  // back drops the mark.
  fuel->flags |= ASGF_PREFILLED;
  // Unticking greys the input but keeps its text, which is why payee 1 survives in the rule
  // although ASGF_DOPAY is gone.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->payee.set), FALSE);
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->payee.input));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_pay_comboentry_get_entry(rec->payee.input))), "Shell");
  gtk_entry_set_text(GTK_ENTRY(rec->search), "Shell Station");
  jvtk_switcher_set_active(JVTK_SWITCHER(rec->field), ASG_FIELD_MEMO);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->exact), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->and_amount), TRUE);
  gtk_entry_set_text(GTK_ENTRY(rec->amount), "-12.50");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->category.overwrite), TRUE);
  // No such category exists yet; reading back has to create it under Car and store its key. The
  // tag "trip" is made the same way.
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(rec->category.input)), "Car:Parking");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->tags_set), TRUE);
  gtk_entry_set_text(GTK_ENTRY(rec->tags), "car trip");
  gtk_entry_set_text(GTK_ENTRY(rec->notes), "motorway");
  ui_asg_dialog_get_rule(dialog);

  EXPECT_EQ(fuel->name, "Shell Station");
  EXPECT_EQ(fuel->field, ASG_FIELD_MEMO);
  EXPECT_EQ(fuel->flags, ASGF_EXACT | ASGF_AMOUNT | ASGF_DOCAT | ASGF_OVWCAT | ASGF_DOTAG);
  EXPECT_EQ(fuel->payee, 1u);  // kept though no longer set
  // An exact comparison works because 12.5 has an exact binary form.
  EXPECT_EQ(fuel->amount, -12.5);
  Category *parking = category_get_by_fullname("Car:Parking");
  ASSERT_NE(parking, nullptr);
  EXPECT_EQ(fuel->category, parking->key);
  ASSERT_NE(tag_get_by_name("trip"), nullptr);
  EXPECT_EQ(tag_array_to_string(fuel->tags), "car trip");
  EXPECT_EQ(fuel->notes, "motorway");
}

TEST_F(AssignUiTest, NewPayeeNameIsCreatedAndEmptySearchKeepsTheName) {
  AsgDialog *rec = editor(caravan);
  // Typed although the payee row isn't ticked: the payee is still created and stored, only the
  // flag stays off.
  gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(rec->payee.input)), "Camping Shop");
  // An empty search text must not wipe the name, so the old one is kept while the other fields are
  // written.
  gtk_entry_set_text(GTK_ENTRY(rec->search), "");
  ui_asg_dialog_get_rule(dialog);
  EXPECT_EQ(caravan->name, "Caravan");
  ASSERT_NE(payee_get_by_name("Camping Shop"), nullptr);
  EXPECT_EQ(caravan->payee, payee_get_by_name("Camping Shop")->key);
  EXPECT_EQ(caravan->flags, ASGF_DOCAT);  // the payee row is not ticked
}

TEST_F(AssignUiTest, EditorSizeFromTheMainWindow) {
  GtkWidget *main = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The main window is never shown, so this default size is all there is to derive the editor's
  // size from: 1000 x 600 gives 657 x 493.
  gtk_window_set_default_size(GTK_WINDOW(main), 1000, 600);
  GLOBALS->main_window = main;
  dialog = ui_asg_dialog_new(GTK_WINDOW(main), cafe);
  int w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(dialog), &w, &h);
  EXPECT_EQ(w, 657);
  EXPECT_EQ(h, 493);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(main));
  gtk_widget_destroy(dialog);
  // Cleared so that TearDown doesn't destroy the dialog a second time; the global pointer is
  // likewise reset before its window goes.
  dialog = nullptr;
  GLOBALS->main_window = nullptr;
  gtk_widget_destroy(main);
}

TEST_F(AssignUiTest, EditorPictures) {
  gui_shot_icons_register();
  AsgDialog *rec = editor(aldi);
  gtk_window_resize(GTK_WINDOW(dialog), 640, 560);
  GuiShot shot = gui_shot_screen(dialog, "assign-editor");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  // Taken by the rule at position 4, so the second picture shows the editor with its error
  // message.
  gtk_entry_set_text(GTK_ENTRY(rec->search), "Caravan");
  shot = gui_shot_screen(dialog, "assign-editor-error");
  EXPECT_TRUE(shot.written);
}

}  // namespace

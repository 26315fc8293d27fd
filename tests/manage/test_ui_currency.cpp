// The currency combo box and the currency list on a wallet of a few
// currencies: what they list, in which order, and the texts of the cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/currency.h"
#include "manage/ui-currency.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"

namespace {

using Texts = std::vector<std::string>;

// Works on a wallet refilled with four known currencies, each chosen for one rule: a base, a code
// in small letters, one plain currency and one without a name. The helpers load a row into the
// cell renderer and read the text back from it, so the checks see what would be drawn and not just
// what the store holds. Widgets outside a window are held through owned() and released by the test
// at its end.
class CurrencyWidgetTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // Leaves the four currencies below as the only ones, so that keys, row counts and order are
    // all known.
    GLOBALS->currency_table.clear();
    eur = make_currency(1, "EUR", 1.0);
    eur->name = "Euro";
    eur->symb = "€";
    // The small letters matter: in plain byte order "usd" would come after "XXX", so its place in
    // the list shows whether case is ignored.
    usd = make_currency(2, "usd", 1.0837);
    usd->name = "US Dollar";
    usd->symb = "$";
    // The one record with a date; the others show "-" in the last column.
    usd->mdate = julian(14, 3, 2026);
    chf = make_currency(3, "CHF", 0.95);
    chf->name = "Swiss Franc";
    chf->symb = "Fr.";
    // Left without a name: the combo box shows it as "(none)", the list as its code followed by
    // nothing.
    unnamed = make_currency(4, "XXX", 2.0);
    GLOBALS->curr = 1;
    PREFS->DateFmt = "%d/%m/%Y";
  }

  // The combo box's rows as shown (the cell's text).
  static Texts combo_rows(GtkWidget *combo) {
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    // The caller owns the returned list but not the renderers in it, so freeing the list leaves
    // the cell usable.
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    GtkCellRenderer *cell = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    Texts out;
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      // Sets the renderer's properties from this row, as GTK does before drawing. Without it each
      // round would read the text left by an earlier row.
      gtk_cell_area_apply_attributes(gtk_cell_layout_get_area(GTK_CELL_LAYOUT(combo)), model, &iter, FALSE, FALSE);
      g_autofree gchar *text = nullptr;
      g_object_get(cell, "text", &text, nullptr);
      // The text property may be null, and a std::string cannot be built from a null pointer.
      out.emplace_back(text ? text : "");
    }
    return out;
  }

  // One cell of the list: the column's text and weight for the row.
  struct Cell {
    std::string text;
    int weight;
  };
  static Cell list_cell(GtkWidget *view, int row, int column) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    // ASSERT_TRUE cannot be used here, since it returns without a value and this function returns
    // a Cell.
    EXPECT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, row));
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column);
    // Runs the column's attributes and data functions for this row, so that the text and weight
    // read below belong to it.
    gtk_tree_view_column_cell_set_cell_data(col, model, &iter, FALSE, FALSE);
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
    GtkCellRenderer *cell = GTK_CELL_RENDERER(cells->data);
    g_list_free(cells);
    Cell out;
    g_autofree gchar *text = nullptr;
    g_object_get(cell, "text", &text, "weight", &out.weight, nullptr);
    out.text = text ? text : "";
    return out;
  }
  static Texts list_column(GtkWidget *view, int column) {
    Texts out;
    const int n = gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
    for (int i = 0; i < n; ++i) out.push_back(list_cell(view, i, column).text);
    return out;
  }

  // Borrowed from GLOBALS->currency_table, where make_currency puts the records; the fixture does
  // not delete them.
  Currency *eur = nullptr, *usd = nullptr, *chf = nullptr, *unnamed = nullptr;
};

TEST_F(CurrencyWidgetTest, ComboListsByNameWithTheUnnamedFirst) {
  GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Currency:"));
  GtkWidget *combo = owned(ui_cur_combobox_new(label));
  EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), combo);
  EXPECT_TRUE(combo_rows(combo).empty());
  ui_cur_combobox_populate(combo, GLOBALS->currency_table);
  // The order follows the names and not the keys, which here run 4, 1, 3, 2.
  EXPECT_EQ(combo_rows(combo), (Texts{"(none)", "Euro", "Swiss Franc", "US Dollar"}));
  // Filling again replaces the rows: three are left, with key 3 (Swiss Franc) skipped.
  ui_cur_combobox_populate_except(combo, GLOBALS->currency_table, 3);
  EXPECT_EQ(combo_rows(combo), (Texts{"(none)", "Euro", "US Dollar"}));
  int width = 0;
  gtk_widget_get_size_request(combo, &width, nullptr);
  EXPECT_EQ(width, 10);
  g_object_unref(combo);
  g_object_unref(label);
}

TEST_F(CurrencyWidgetTest, ComboActiveKeyReadsBackAndAnUnknownKeyLeavesNone) {
  GtkWidget *combo = owned(ui_cur_combobox_new(nullptr));
  ui_cur_combobox_set_active(combo, 2);  // empty store
  EXPECT_EQ(ui_cur_combobox_get_key(combo), 0u);
  ui_cur_combobox_populate(combo, GLOBALS->currency_table);
  // Key 4 is the row shown as "(none)". It can be chosen and reads back as 4, unlike the 0 that
  // means nothing is active.
  for (uint32_t key : {1u, 2u, 3u, 4u}) {
    ui_cur_combobox_set_active(combo, key);
    EXPECT_EQ(ui_cur_combobox_get_key(combo), key);
  }
  // Key 4 is still active from the loop, so this shows that an unknown key clears the choice and
  // does not keep the old one.
  ui_cur_combobox_set_active(combo, 99);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), -1);
  EXPECT_EQ(ui_cur_combobox_get_key(combo), 0u);
  g_object_unref(combo);
}

TEST_F(CurrencyWidgetTest, ListPutsTheBaseFirstThenIsoIgnoringCaseWithItsTexts) {
  GtkWidget *view = owned(ui_cur_listview_new(false));
  ui_cur_listview_populate(view);
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 4u);
  // EUR leads because it is the base, although CHF sorts before it. The rest go by code without
  // regard to case: CHF, usd, XXX.
  EXPECT_EQ(list_column(view, 0), (Texts{"EUR - Euro\n(Base currency)", "CHF - Swiss Franc", "usd - US Dollar",
                                         "XXX - "}));
  EXPECT_EQ(list_column(view, 1), (Texts{"€", "Fr.", "$", ""}));
  // The base shows "-" in place of its rate of 1.0, and trailing zeros are dropped, so 2.0 reads
  // "2".
  EXPECT_EQ(list_column(view, 2), (Texts{"-", "0.95", "1.0837", "2"}));
  EXPECT_EQ(list_column(view, 3), (Texts{"-", "-", "14/03/2026", "-"}));
  for (int col : {0, 1, 3}) {
    EXPECT_EQ(list_cell(view, 0, col).weight, PANGO_WEIGHT_BOLD) << col;
    EXPECT_EQ(list_cell(view, 1, col).weight, PANGO_WEIGHT_NORMAL) << col;
  }
  const char *titles[] = {"Name", "Symbol", "Exchange rate", "Last modified"};
  const float align[] = {0.0f, 0.5f, 1.0f, 0.5f};
  for (int i = 0; i < 4; ++i) {
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), i);
    EXPECT_STREQ(gtk_tree_view_column_get_title(col), titles[i]);
    EXPECT_FLOAT_EQ(gtk_tree_view_column_get_alignment(col), align[i]);
    EXPECT_TRUE(gtk_tree_view_column_get_resizable(col));
  }
  EXPECT_FALSE(gtk_tree_view_get_enable_search(GTK_TREE_VIEW(view)));
  g_object_unref(view);
}

TEST_F(CurrencyWidgetTest, MarkupOfTheNameIsEscapedAndTheBaseChangeShowsAtRedraw) {
  // Taken as Pango markup this name would be an error, with an unclosed tag and a bare ampersand.
  // Getting it back whole shows that it is handled as plain characters.
  chf->name = "<b>Franc & co";
  GtkWidget *view = owned(ui_cur_listview_new(false));
  ui_cur_listview_populate(view);
  EXPECT_EQ(list_cell(view, 1, 0).text, "CHF - <b>Franc & co");
  GLOBALS->curr = 2;
  // drawn anew from the record: usd is now the base, eur shows its rate
  EXPECT_EQ(list_column(view, 2), (Texts{"1", "0.95", "-", "2"}));
  // The rows keep their places because nothing refilled the list: usd is still the third row even
  // though it is now the base.
  EXPECT_EQ(list_cell(view, 2, 0).text, "usd - US Dollar\n(Base currency)");
  g_object_unref(view);
}

TEST_F(CurrencyWidgetTest, AddSelectAndRemoveRows) {
  GtkWidget *view = owned(ui_cur_listview_new(true));
  EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(view)), 5u);
  ui_cur_listview_populate(view);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  EXPECT_EQ(ui_cur_listview_get_selected_key(view), 0u);
  auto gbp = std::make_unique<Currency>();
  gbp->key = 5;
  gbp->iso = "GBP";
  // put takes over the record, which leaves gbp empty after the move; from here on the record is
  // reached through the returned pointer.
  Currency *kept = GLOBALS->currency_table.put(std::move(gbp));
  ui_cur_listview_add(view, kept);  // no name: not added
  // The four are those populate listed, the unnamed XXX among them: only adding a single row
  // requires a name.
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 4);
  kept->name = "Pound";
  ui_cur_listview_add(view, kept);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 5);
  // This list has one more column in front, so the name is in column 1. GBP goes in at its sorted
  // place, after EUR and CHF.
  EXPECT_EQ(list_column(view, 1)[2], "GBP - Pound");

  GtkTreeIter iter;
  // Row 1 is CHF, whose key is 3.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, 1));
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
  EXPECT_EQ(ui_cur_listview_get_selected_key(view), 3u);
  ui_cur_listview_remove_selected(view);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 4);
  EXPECT_NE(currency_get(3), nullptr);  // the record stays
  ui_cur_listview_remove_selected(view);  // nothing selected
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 4);
  g_object_unref(view);
}

TEST_F(CurrencyWidgetTest, ListWindowShot) {
  // No owned() here: the window takes the view over when it is added, and destroying the window
  // destroys both.
  GtkWidget *view = ui_cur_listview_new(false);
  ui_cur_listview_populate(view);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 520, 200);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  GuiShot shot = gui_shot_screen(window, "currency-list");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  gtk_widget_destroy(window);
}

}  // namespace

// The account list view: cells of each row kind, order, selection rule,
// tooltips, saved column settings and the text export.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "list_test_util.h"
#include "shell/list-account.h"

namespace {

// Drives the account list through its GTK tree store, renderers and text export, and reads back
// what a user would see. SetUp makes two accounts and their sums, builds the view, fills its store
// and shows it in a window; the tests then change an account or a preference and read cells
// through column(), cells() and text(). Rows hold plain pointers to the accounts and groups, so a
// changed field shows at the next read without a refill. The iterators set by rows_fill() are
// shared by the tests and fit only the store filled last.
class ListAccTest : public GtkListTest {
 protected:
  // The rows keep the addresses of these two, so they have to live as long as the view's store.
  HubAccountGroup group, total;
  Account *a = nullptr, *b = nullptr;
  GtkWidget *view = nullptr, *window = nullptr;
  GtkTreeIter heading, row_a, row_b, group_total, grand;

  void SetUp() override {
    PREFS->DateFmt = "%d/%m/%Y";
    a = add_account("Checking");
    b = add_account("Card; \"gold\"");
    a->bal_recon = 10, a->bal_clear = 20, a->bal_today = -400, a->bal_future = 40;
    b->bal_future = -5;
    b->pos = 0;  // b first by position
    a->pos = 1;
    group.name = "Bank";
    group.total_row = 1;
    // Sums are entered by hand and have to match the accounts above: future is 40 - 5 = 35.
    group.reconciled = 10, group.cleared = 20, group.today = -400, group.future = 35;
    total = group;
    view = list_acc_view_new();
    rows_fill();
    window = list_window(view, 700, 200);
  }
  // A group heading with both accounts and its total, then the grand total.
  void rows_fill() {
    GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_tree_store_insert_with_values(store, &heading, nullptr, -1, LST_DSPACC_KIND, HUB_ACC_ROW_GROUP, LST_DSPACC_POS,
                                      1, LST_DSPACC_DATAS, &group, -1);
    // Children need the heading's iterator, so the heading goes in first. Checking is inserted
    // before the card although its position is higher, which leaves the final order to the view's
    // sort.
    gtk_tree_store_insert_with_values(store, &row_a, &heading, -1, LST_DSPACC_KIND, HUB_ACC_ROW_ACCOUNT,
                                      LST_DSPACC_DATAS, a, -1);
    gtk_tree_store_insert_with_values(store, &row_b, &heading, -1, LST_DSPACC_KIND, HUB_ACC_ROW_ACCOUNT,
                                      LST_DSPACC_DATAS, b, -1);
    gtk_tree_store_insert_with_values(store, &group_total, &heading, -1, LST_DSPACC_KIND, HUB_ACC_ROW_TOTAL,
                                      LST_DSPACC_DATAS, &group, -1);
    gtk_tree_store_insert_with_values(store, &grand, nullptr, -1, LST_DSPACC_KIND, HUB_ACC_ROW_GRANDTOTAL,
                                      LST_DSPACC_DATAS, &total, -1);
  }
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
  }
  GtkTreeModel *model() { return gtk_tree_view_get_model(GTK_TREE_VIEW(view)); }
  // The index counts hidden columns too. Freeing the list leaves the columns alone, as the view
  // owns them; an index past the end gives a null column.
  GtkTreeViewColumn *column(int index) {
    GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    auto *c = GTK_TREE_VIEW_COLUMN(g_list_nth_data(cols, static_cast<guint>(index)));
    g_list_free(cols);
    return c;
  }
  std::vector<GtkCellRenderer *> cells(int col, GtkTreeIter *iter) { return cells_for_row(column(col), model(), iter); }
  // Reads the first renderer of the column, so it suits the text columns and not column 0, whose
  // renderers show icons.
  std::string text(int col, GtkTreeIter *iter) { return cell_string(cells(col, iter)[0], "text"); }
  // Expected amounts go through the program's own formatter, so the tests check which value and
  // currency a cell shows, not how it is written.
  static std::string amount(double v, uint32_t cur) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, v, cur, false);
    return buf;
  }
};

TEST_F(ListAccTest, RowKindsAndHeadingSums) {
  EXPECT_EQ(text(1, &row_a), "Checking");
  EXPECT_EQ(cell_int(cells(1, &row_a)[0], "weight"), PANGO_WEIGHT_NORMAL);
  EXPECT_EQ(text(1, &heading), "Bank");
  EXPECT_EQ(cell_int(cells(1, &heading)[0], "weight"), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(text(1, &group_total), "Total");
  EXPECT_EQ(text(1, &grand), "Grand total");
  // Reconciled, Cleared, Today, Future by column order.
  EXPECT_EQ(text(2, &row_a), amount(10, a->curr));
  EXPECT_EQ(text(4, &row_a), amount(-400, a->curr));

  // Collapsed: the heading shows the sums in normal weight.
  EXPECT_EQ(text(5, &heading), amount(35, GLOBALS->curr));
  EXPECT_EQ(cell_int(cells(5, &heading)[0], "weight"), PANGO_WEIGHT_NORMAL);
  // Expanded: the heading is empty, its total row shows them in bold.
  gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
  // The total row reads the same group record as the heading, so expanding moves the figures from
  // one row to the other; the heading's text is then unset, not an empty string.
  EXPECT_EQ(text(5, &heading), "<null>");
  EXPECT_EQ(text(5, &group_total), amount(35, GLOBALS->curr));
  EXPECT_EQ(cell_int(cells(5, &group_total)[0], "weight"), PANGO_WEIGHT_BOLD);
  gui_shot_screen(window, "list-account-expanded");
}

TEST_F(ListAccTest, StatusIconsAndWarningColour) {
  a->flags |= ACC_CLOSED;
  a->dspflags |= ACC_TXN_CHANGED | ACC_OVER_LIMIT;
  // A column has one set of renderers for all its rows, so these hold the values of row_a just
  // until cells() is called for another row of the column.
  auto status = cells(0, &row_a);
  // The account is both closed and changed here, and the closed icon wins.
  EXPECT_EQ(cell_string(status[0], "icon-name"), "jv-item-closed");
  EXPECT_EQ(cell_string(status[1], "icon-name"), "dialog-warning");
  PREFS->CustomColors = true;
  // Column 3 is the cleared balance, 20 in this row, so the colour cannot come from a negative
  // amount; it follows from ACC_OVER_LIMIT.
  GtkCellRenderer *c = cells(3, &row_a)[0];
  GdkRGBA *rgba = nullptr;
  // g_object_get hands out a copy of the colour, which the test has to free.
  g_object_get(c, "foreground-rgba", &rgba, nullptr);
  GdkRGBA warn;
  ASSERT_TRUE(gdk_rgba_parse(&warn, PREFS->ColorWarn.c_str()));
  ASSERT_NE(rgba, nullptr);
  EXPECT_TRUE(gdk_rgba_equal(rgba, &warn));
  gdk_rgba_free(rgba);
  b->dspflags |= ACC_TXN_ADDED;
  EXPECT_EQ(cell_string(cells(0, &row_b)[0], "icon-name"), "jv-item-added");
}

TEST_F(ListAccTest, OrderAndSelection) {
  GtkTreeIter it;
  ASSERT_TRUE(gtk_tree_model_iter_children(model(), &it, &heading));
  gpointer first = nullptr;
  gtk_tree_model_get(model(), &it, LST_DSPACC_DATAS, &first, -1);
  EXPECT_EQ(first, b);  // by position
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  // GTK does not select a row inside a collapsed parent, so without this the total row would stay
  // unselected whatever the selection rule says.
  gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
  gtk_tree_selection_select_iter(sel, &heading);
  EXPECT_FALSE(gtk_tree_selection_iter_is_selected(sel, &heading));
  gtk_tree_selection_select_iter(sel, &group_total);
  EXPECT_FALSE(gtk_tree_selection_iter_is_selected(sel, &group_total));
  gtk_tree_selection_select_iter(sel, &row_a);
  EXPECT_TRUE(gtk_tree_selection_iter_is_selected(sel, &row_a));
}

TEST_F(ListAccTest, Tooltips) {
  // The amount shown is minimum less today: -500 + 400 = -100, the 100 still left before the
  // limit.
  a->minimum = -500;
  a->bal_today = -400;
  std::string tip = list_acc_tooltip_text(a, LST_ACC_COL_NAME);
  EXPECT_NE(tip.find("<big><b>“Checking”</b></big>"), std::string::npos) << tip;
  EXPECT_NE(tip.find("<b>" + amount(-100, a->curr) + "</b> » until overdraft"), std::string::npos) << tip;
  // Now it is today less minimum: -600 + 500 = -100. The figure equals the one above, so the label
  // is what tells the two cases apart.
  a->bal_today = -600;
  tip = list_acc_tooltip_text(a, LST_ACC_COL_NAME);
  EXPECT_NE(tip.find("<b>" + amount(-100, a->curr) + "</b> » ! overdraft"), std::string::npos) << tip;
  EXPECT_NE(tip.find("<small>limit is " + amount(-500, a->curr) + "</small>"), std::string::npos) << tip;

  b->maximum = 100;
  // 130 is 30 above the maximum of 100. At 60, below, the maximum is not reached and the wording
  // changes to the credit left.
  b->bal_today = 130;
  b->type = ACC_TYPE_CREDITCARD;
  tip = list_acc_tooltip_text(b, LST_ACC_COL_TODAY);
  EXPECT_NE(tip.find("Card; &quot;gold&quot;"), std::string::npos) << tip;  // the name is escaped
  EXPECT_NE(tip.find(amount(30, b->curr) + "</b> » ! exceeding"), std::string::npos) << tip;
  b->bal_today = 60;
  EXPECT_NE(list_acc_tooltip_text(b, LST_ACC_COL_TODAY).find("credit remaining"), std::string::npos);

  EXPECT_EQ(list_acc_tooltip_text(a, LST_ACC_COL_STATUS), "");
  a->dspflags |= ACC_OVER_LIMIT;
  // Two notices at once are joined by a line break, the limit first.
  a->flags |= ACC_HASNOTICE;
  EXPECT_EQ(list_acc_tooltip_text(a, LST_ACC_COL_STATUS), "limit exceeded\npending");
}

TEST_F(ListAccTest, TextModes) {
  std::string clip = take_string(list_acc_to_text(view, 1));
  EXPECT_EQ(clip.substr(0, clip.find('\n')), "Accounts\tReconciled\tCleared\tToday\tFuture");
  EXPECT_EQ(clip.find('#'), std::string::npos);
  std::string print = take_string(list_acc_to_text(view, 2));
  // The heading's four amounts stay empty even though the view is collapsed here, unlike its cells
  // on screen; the sums are left to the total row.
  EXPECT_NE(print.find("\n#Bank\t\t\t\t\n"), std::string::npos) << print;
  EXPECT_NE(print.find("\n#  Total\t"), std::string::npos) << print;
  EXPECT_NE(print.find("\n#Grand total\t"), std::string::npos) << print;
  EXPECT_NE(print.find("\n  Checking\t"), std::string::npos) << print;

  // CSV reads back; the name with the separator and quotes is quoted.
  auto records = csv_read(take_string(list_acc_to_text(view, 3)), ';');
  // Header, heading, two accounts, total and grand total. The card is record 2 because its
  // position puts it before Checking, and the two leading spaces are the indent of a child row.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[2][0], "  Card; \"gold\"");
  EXPECT_EQ(records[2][4], amount(-5, b->curr));

  // A hidden Future column leaves a separator at the end of the header.
  gtk_tree_view_column_set_visible(column(5), FALSE);
  clip = take_string(list_acc_to_text(view, 1));
  EXPECT_EQ(clip.substr(0, clip.find('\n')), "Accounts\tReconciled\tCleared\tToday\t");
  // Unlike the header, a row ends right after its last visible amount, with no separator before
  // the line break.
  EXPECT_NE(clip.find("\n  Checking\t" + amount(10, a->curr) + "\t" + amount(20, a->curr) + "\t" +
                      amount(-400, a->curr) + "\n"),
            std::string::npos)
      << clip;
}

TEST_F(ListAccTest, AccountsColumnTakesTheNamesWidthUnlessTheUserSetOne) {
  const char *name = "Joint checking account at the savings bank";
  a->name = name;
  // A new view of the rows, shown in a wide window, over
  // the stored width (the old view stores its own as it goes).
  auto show = [this](int16_t stored) {
    // The old view has to go before the preference is set, or the width it stores on its way out
    // would replace the value under test.
    gtk_widget_destroy(window);
    PREFS->AccColAccW = stored;
    view = list_acc_view_new();
    rows_fill();
    gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
    window = list_window(view, 900, 200);
    // Twenty rounds with a pause of 2 ms give the idle work at least 40 ms to run, where a single
    // pass could end before the widths are settled.
    for (int i = 0; i < 20; ++i) {  // the rows are measured when idle
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(2000);
    }
  };
  // Measured with the first view's font, and before show() destroys that view.
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(view, name);
  int text = 0;
  pango_layout_get_pixel_size(layout, &text, nullptr);
  struct Case {
    int16_t stored;
    int want;  // 0: at least the name's width
  } cases[] = {{150, 150}, {0, 0}, {-1, 0}};
  // A stored 150 has to be kept exactly, even though the name may be cut; 0 and -1 both count as
  // no stored width, so the column has to fit the name.
  for (const Case &c : cases) {
    show(c.stored);
    const int width = gtk_tree_view_column_get_width(column(1));
    if (c.want)
      EXPECT_EQ(width, c.want);
    else
      EXPECT_GE(width, text) << "stored " << c.stored << ": the name is cut";
  }
  EXPECT_TRUE(gui_shot_screen(window, "list-account-natural-width").written);
}

// The chooser opens from a right press on every header title; a press on
// the rows passes.
TEST_F(ListAccTest, ChooserFromEveryHeader) {
  for (int index : {0, 1, 2, 5}) {
    GtkWidget *menu = header_right_press_menu(column(index));
    ASSERT_NE(menu, nullptr) << "header of column " << index;
    gtk_menu_popdown(GTK_MENU(menu));
  }
  // The bin window receives the events of the rows, apart from those of the header buttons.
  EXPECT_EQ(right_press_menu(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))), nullptr) << "a press on the rows";
}

TEST_F(ListAccTest, ColumnSettingsRoundTrip) {
  // A minus sign marks a hidden column, so -3 hides column 3 and hiding column 5 below turns 5
  // into -5.
  PREFS->AccColumns = {0, 1, 2, -3, 4, 5};
  GtkWidget *other = list_acc_view_new();
  // No container holds this view, so the test takes the floating reference itself and can still
  // release it after the destroy.
  g_object_ref_sink(other);
  GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(other));
  EXPECT_FALSE(gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(g_list_nth_data(cols, 3))));
  gtk_tree_view_column_set_visible(GTK_TREE_VIEW_COLUMN(g_list_nth_data(cols, 5)), FALSE);
  gtk_tree_view_column_set_fixed_width(GTK_TREE_VIEW_COLUMN(g_list_nth_data(cols, 1)), 150);
  g_list_free(cols);
  // The settings are compared after this call, by which time the view has written its visibility
  // and width back to the preferences.
  gtk_widget_destroy(other);
  g_object_unref(other);
  EXPECT_EQ(PREFS->AccColumns, (std::array<int, 6>{0, 1, 2, -3, 4, -5}));
  EXPECT_EQ(PREFS->AccColAccW, 150);
}

}  // namespace

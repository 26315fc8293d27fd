// The time-slice result list: its columns by kind, cells (empty zeros, the
// always shown third amount, warning rows), the currency it shows, and its
// texts in the three modes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/datatable.h"
#include "reports/rep-slice-common.h"
#include "reports/rep-timeslice.h"
#include "shell/list_test_util.h"

namespace {

// Holds one list view and its store. The tests put rows straight into the store and ask the cell
// renderers what they would draw, so apart from the width test no window is needed.
class TimeSliceTest : public GtkListTest {
 protected:
  GtkWidget *view = nullptr;
  GtkListStore *store = nullptr;

  void make(int kind) {
    // Drops the view of an earlier call, so a test can go through several kinds in turn.
    TearDown();
    // Sinking the floating reference makes the fixture an owner of the view, whether or not it is
    // later put into a window.
    view = GTK_WIDGET(g_object_ref_sink(list_report_timeslice_view_new(kind)));
    // The store is only borrowed from the view and must not be used once the view is gone.
    store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  }
  void TearDown() override {
    // The view is null when a test never called make(), and again after a first pass, so calling
    // this twice does no harm.
    if (view) {
      gtk_widget_destroy(view);
      g_object_unref(view);
      view = nullptr;
    }
  }
  // Appends a row whose position also serves as its key.
  GtkTreeIter add(int pos, const char *label, double e, double i, double t, int flags = 0) {
    GtkTreeIter it;
    gtk_list_store_insert_with_values(store, &it, -1, LST_TIMESLICE_POS, pos, LST_TIMESLICE_KEY, pos,
                                      LST_TIMESLICE_LABEL, label, LST_TIMESLICE_EXPENSE, e, LST_TIMESLICE_INCOME, i,
                                      LST_TIMESLICE_TOTAL, t, LST_TIMESLICE_FLAGS, flags, -1);
    // Iterators of a GtkListStore persist, so the returned one still works after more rows have
    // been added.
    return it;
  }
  GtkCellRenderer *cell(int col, GtkTreeIter *it) {
    // A column uses the same renderers for all its rows. Read a property before asking for the
    // cell of another row, or it will describe that one.
    return cells_for_row(gtk_tree_view_get_column(GTK_TREE_VIEW(view), col), GTK_TREE_MODEL(store), it)[0];
  }
  std::string text(int col, GtkTreeIter *it) { return cell_string(cell(col, it), "text"); }
  // Expected texts come from the program's own formatter, so the tests do not fix the number
  // format themselves.
  static std::string amount(double v, uint32_t kcur) {
    char buf[JV_AMOUNT_BUFSIZE];
    jv_amount_format(buf, sizeof buf, v, kcur, false);
    return buf;
  }
  std::string to_text(int mode, const char *title = nullptr) {
    GString *s = list_report_timeslice_to_text(mode, view, title);
    // The text is copied before the GString is freed along with its characters.
    std::string out = s->str;
    g_string_free(s, TRUE);
    return out;
  }
};

TEST_F(TimeSliceTest, ColumnsByKind) {
  make(LST_TIMESLICE_KIND_BALANCE);
  // The kind decides only the heading of the third amount. The last column has no title but counts
  // as visible.
  EXPECT_EQ(visible_titles(view), (std::vector<std::string>{"Date", "Expense", "Income", "Balance", ""}));
  EXPECT_FALSE(gtk_tree_view_get_enable_search(GTK_TREE_VIEW(view)));
  make(LST_TIMESLICE_KIND_TOTAL);
  EXPECT_EQ(visible_titles(view), (std::vector<std::string>{"Date", "Expense", "Income", "Total", ""}));
}

// A balance by day lists thousands of rows: the view never measures them,
// each column is as wide as its widest text and its header.
TEST_F(TimeSliceTest, ColumnsHoldTheirWidestTextAndHeader) {
  make(LST_TIMESLICE_KIND_BALANCE);
  const uint32_t kcur = GLOBALS->curr;
  // The currency is set before the fill, since the amounts are measured as they will be shown.
  list_report_timeslice_set_currency(view, kcur);
  GtkWidget *window = list_window(view, 700, 160);
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  auto fill = [&](double big) {
    // The fill object lives until the lambda returns, so the fill is complete before any width is
    // read.
    RepTimesliceFill fill(view, DT_INTVL_DAY);
    fill.append(0, "1/1/24", -1, 0, 5, 0);
    // The widest amounts are in the middle row and the widest date is in the last one. Measuring
    // the first row alone would not be enough.
    fill.append(1, "1/2/24", big, 7, big + 12, 0);
    fill.append(2, "12/31/24", 0, 3, -2, LST_TIMESLICE_FLAG_WARN);
  };
  auto width = [&](int i) { return gtk_tree_view_column_get_fixed_width(gtk_tree_view_get_column(tv, i)); };
  auto check = [&](double big) {
    // GTK allows the fixed height mode only when every column has fixed sizing, so widths must be
    // set explicitly.
    EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(tv));
    const struct {
      int column;
      std::string text;
      // The widest date is in the warning row, which is drawn bold and so needs more room than the
      // same text in normal weight.
      bool bold;
    } widest[] = {{0, "12/31/24", true}, {1, amount(big, kcur), false}, {2, amount(7, kcur), false},
                  {3, amount(big + 12, kcur), false}};
    for (const auto &w : widest) {
      SCOPED_TRACE(w.column);
      GtkTreeViewColumn *c = gtk_tree_view_get_column(tv, w.column);
      EXPECT_EQ(gtk_tree_view_column_get_sizing(c), GTK_TREE_VIEW_COLUMN_FIXED);
      EXPECT_TRUE(gtk_tree_view_column_get_resizable(c));
      EXPECT_GE(width(w.column), needed_width(view, c, w.text, w.bold));
      int header = 0;
      // The natural width of the heading button is a lower limit too, for columns whose texts are
      // shorter than their title.
      gtk_widget_get_preferred_width(gtk_tree_view_column_get_button(c), nullptr, &header);
      EXPECT_GE(width(w.column), header);
    }
  };
  fill(-123.5);
  gui_shot_settle(window);
  check(-123.5);
  // The interval passed to the fill replaces the default heading "Date".
  EXPECT_EQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(tv, 0)), std::string("Day"));

  // A fill with larger amounts widens the columns; so does the minor display.
  fill(-98765432109.5);
  gui_shot_settle(window);
  check(-98765432109.5);
  gui_shot_screen(window, "timeslice-fitted");
  // A large rate makes the amounts in the minor currency much longer than the ones fitted so far.
  PREFS->EuroValue = 1e6;
  char minor[JV_AMOUNT_BUFSIZE];
  jv_amount_format(minor, sizeof minor, -98765432109.5, kcur, true);
  // Makes sure the longer text does not fit yet. Otherwise the check after the fit would pass even
  // if the fit did nothing.
  ASSERT_GT(needed_width(view, gtk_tree_view_get_column(tv, 1), minor, false), width(1));
  GLOBALS->minor_display = true;
  // Fits the columns again from the rows already there, without a new fill.
  list_report_timeslice_columns_fit(view);
  EXPECT_GE(width(1), needed_width(view, gtk_tree_view_get_column(tv, 1), minor, false));
  // This setting is global and has to be put back for whatever runs next.
  GLOBALS->minor_display = false;
  PREFS->EuroValue = 1;
  // The view goes down with its window, but the fixture's own reference keeps the pointer valid
  // for TearDown.
  gtk_widget_destroy(window);
}

TEST_F(TimeSliceTest, CellsShowAmountsInTheListCurrency) {
  make(LST_TIMESLICE_KIND_TOTAL);
  make_currency(2, "CHF", 2.0)->symb = "Fr";
  GtkTreeIter it = add(0, "2024-Jan", -40, 0, 0);
  EXPECT_EQ(text(0, &it), "2024-Jan");
  EXPECT_EQ(text(2, &it), "");                    // a zero income is empty
  EXPECT_EQ(text(3, &it), amount(0, 0));          // a zero total is shown
  EXPECT_EQ(text(1, &it), amount(-40, 0));
  // The currency belongs to the view. The stored row is left alone and is only formatted
  // differently.
  list_report_timeslice_set_currency(view, 2);
  EXPECT_EQ(text(1, &it), amount(-40, 2));
  // If both currencies gave the same text, the check above would prove nothing.
  EXPECT_NE(amount(-40, 2), amount(-40, 0));
  PREFS->CustomColors = true;
  PREFS->ColorExp = "#ff0000";
  EXPECT_TRUE(cell_bool(cell(1, &it), "foreground-set"));
  EXPECT_EQ(cell_int(cell(0, &it), "weight"), PANGO_WEIGHT_NORMAL);
}

TEST_F(TimeSliceTest, WarningRowsAreBoldInTheWarningColour) {
  make(LST_TIMESLICE_KIND_BALANCE);
  PREFS->CustomColors = true;
  PREFS->ColorWarn = "#00ff00";
  PREFS->ColorInc = "#0000ff";
  // The total of 900 is positive and would be blue like the plain row's 100, so green proves that
  // the warning colour goes first.
  GtkTreeIter warn = add(0, "2024-Feb", 0, 10, 900, LST_TIMESLICE_FLAG_WARN);
  GtkTreeIter plain = add(1, "2024-Mar", 0, 10, 100);
  auto rgba = [](GtkCellRenderer *c) {
    GdkRGBA *color = nullptr;
    // GTK hands out a copy of the colour, which has to be freed here, or null when there is none.
    g_object_get(c, "foreground-rgba", &color, nullptr);
    g_autofree gchar *s = color ? gdk_rgba_to_string(color) : g_strdup("none");
    if (color) gdk_rgba_free(color);
    return std::string(s);
  };
  EXPECT_EQ(cell_int(cell(0, &warn), "weight"), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(rgba(cell(0, &warn)), "rgb(0,255,0)");
  EXPECT_EQ(rgba(cell(3, &warn)), "rgb(0,255,0)");
  EXPECT_EQ(cell_int(cell(0, &plain), "weight"), PANGO_WEIGHT_NORMAL);
  // In a plain row only the amounts are coloured, not the date.
  EXPECT_FALSE(cell_bool(cell(0, &plain), "foreground-set"));
  EXPECT_EQ(rgba(cell(3, &plain)), "rgb(0,0,255)");
  // Without custom colours the warning row keeps the theme's colour.
  PREFS->CustomColors = false;
  EXPECT_FALSE(cell_bool(cell(0, &warn), "foreground-set"));
  // The weight does not depend on the colour setting, so the row still stands out.
  EXPECT_EQ(cell_int(cell(0, &warn), "weight"), PANGO_WEIGHT_BOLD);
}

TEST_F(TimeSliceTest, TextsInTheThreeModes) {
  make(LST_TIMESLICE_KIND_TOTAL);
  // An empty list still gives its heading line, and without a title the first heading is "Time
  // slice".
  EXPECT_EQ(to_text(1), "Time slice\tExpense\tIncome\tTotal\n");
  add(0, "W1;x", -12.345, 0, -12.345);
  // 987.125 is an exact half in binary, which plain printf rounds to the even 987.12. The expected
  // 987.13 needs rounding away from zero.
  add(1, "W2", 0, 1000, 987.125);
  EXPECT_EQ(to_text(3, "Week"), "Week;Expense;Income;Total\nW1;x;-12.35;0.00;-12.35\nW2;0.00;1000.00;987.13\n");
  EXPECT_EQ(to_text(1, "Week"), "Week\tExpense\tIncome\tTotal\nW1;x\t-12.35\t0.00\t-12.35\nW2\t0.00\t1000.00\t987.13\n");
  char zero[64], thousand[64];
  jv_amount_format_base(zero, sizeof zero, 0);
  jv_amount_format_base(thousand, sizeof thousand, 1000);
  const std::string print = to_text(2);
  // Mode 2 is meant for reading, so it formats amounts in the base currency. Modes 1 and 3 write
  // bare numbers, separated by tabs and semicolons.
  EXPECT_NE(print.find(std::string("W2\t") + zero + "\t" + thousand + "\t"), std::string::npos) << print;
  EXPECT_EQ(print.find("1000.00"), std::string::npos) << print;

  make(LST_TIMESLICE_KIND_BALANCE);
  EXPECT_EQ(to_text(3), "Time slice;Expense;Income;Balance\n");
}

}  // namespace

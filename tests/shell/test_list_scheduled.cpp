// The upcoming and template list views: cells, currencies of transfers, the
// saved column order, the chooser's reset, the sort and the text export.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "list_test_util.h"
#include "shell/list-scheduled.h"

namespace {

// Checks the upcoming list and the template list through real GTK widgets, reading back what their
// cells, columns and text export hold. SetUp fills the shared wallet with a second currency, an
// account in each currency, a payee and a category. A test then builds templates with tpl(), puts
// raw pointers to them in a view's store and finds columns by the uid stored on them. Tests that
// need drawn rows or header presses put the view in a window, which then owns it, while tests of
// columns alone hold the view themselves through owned().
class ListSchedTest : public GtkListTest {
 protected:
  Account *euro = nullptr, *dollar = nullptr;
  uint32_t usd = 0;
  // Owns the templates while the list stores hold only raw pointers to them. Because each one is
  // allocated separately, its address stays valid when the vector grows.
  std::vector<std::unique_ptr<Template>> tpls;

  void SetUp() override {
    // The cell test expects dates in this form, such as 02/08/2021, while the export writes its
    // own form, 2021-07-29.
    PREFS->DateFmt = "%d/%m/%Y";
    PREFS->ExDateFmt = 2;
    auto cur = std::make_unique<Currency>();
    cur->key = 2;
    cur->iso = "XTS";
    cur->symb = "T";
    cur->frac = 2;
    cur->rate = 2;
    // The key is taken from the record that currency_insert returns, since cur is empty once it
    // has been moved.
    usd = currency_insert(std::move(cur))->key;
    euro = add_account("Euro acc");
    dollar = add_account("Dollar acc");
    // Only this account leaves the default currency, so a transfer into it must show its two
    // amounts in different currencies.
    dollar->curr = usd;
    put_payee(1, "Landlord");
    put_category(1, "Rent");
  }
  // The sign of the amount decides the income flag, so -500 is an expense and 30 an income. Every
  // template starts in the euro account with a daily schedule; a test that needs a transfer, a
  // limit or another unit changes the returned object before showing it.
  Template *tpl(const char *memo, double amount, uint32_t next) {
    tpls.push_back(TemplateBuilder()
                       .memo(memo)
                       .amount(amount)
                       .income(amount > 0)
                       .account(euro->key)
                       .scheduled(next, TPL_UNIT_DAY)
                       .take());
    return tpls.back().get();
  }
  // Compares the "uid" number attached to each column, so the lookup works whatever the column
  // order. A column without that data reads as 0, and the result is null when no column matches.
  static GtkTreeViewColumn *by_uid(GtkWidget *view, int uid) {
    GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    GtkTreeViewColumn *found = nullptr;
    for (GList *l = cols; l; l = l->next)
      if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->data), "uid")) == uid) found = GTK_TREE_VIEW_COLUMN(l->data);
    // This frees the list nodes alone; the columns belong to the view, so the returned pointer
    // stays usable.
    g_list_free(cols);
    return found;
  }
  // Gives the uids in the present display order, which is what the order test compares.
  static std::vector<int> uids(GtkWidget *view) {
    std::vector<int> out;
    GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    for (GList *l = cols; l; l = l->next) out.push_back(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->data), "uid")));
    g_list_free(cols);
    return out;
  }
  // The sort key is passed apart from the template's own date, so a test can choose the row order
  // freely. Position -1 appends the row and the final -1 ends the column list.
  static void upcoming_add(GtkWidget *view, Template *t, int key, double expense, double income, int late) {
    GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    gtk_list_store_insert_with_values(store, nullptr, -1, LST_DSPUPC_DATAS, t, LST_DSPUPC_NEXT, key, LST_DSPUPC_MEMO,
                                      t->wording.c_str(), LST_DSPUPC_EXPENSE, expense, LST_DSPUPC_INCOME, income,
                                      LST_DSPUPC_NB_LATE, late, -1);
  }
  // Uses the program's own formatter, so the expected texts follow the currency's symbol and
  // decimals instead of repeating them here.
  static std::string amount(double v, uint32_t cur) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, v, cur, false);
    return buf;
  }
  // A new widget has a floating reference that a parent would normally take. These views get no
  // parent, so the reference is taken here, and the caller must unref the view after destroying
  // it.
  static GtkWidget *owned(GtkWidget *w) { return GTK_WIDGET(g_object_ref_sink(w)); }
};

TEST_F(ListSchedTest, LateLeftAndUnitTexts) {
  Template *t = tpl("rent", -500, 738000);
  EXPECT_EQ(list_sched_late_left_text_get(t, 12), "10+ late");
  EXPECT_EQ(list_sched_late_left_text_get(t, 3), "3 late");
  EXPECT_EQ(list_sched_late_left_text_get(t, 0), "");
  // With the limit flag set and nothing late, the text changes from empty to the number of posts
  // left: a limit of 4 gives "4 left".
  t->recflg |= TPL_LIMIT;
  t->limit = 4;
  EXPECT_EQ(list_sched_late_left_text_get(t, 0), "4 left");
  EXPECT_STREQ(list_sched_unit_label_get(2), "month(s)");
  // An index without a unit gives an empty string and not null, so callers can use the result as
  // text directly.
  EXPECT_STREQ(list_sched_unit_label_get(4), "");
}

TEST_F(ListSchedTest, UpcomingCellsAndText) {
  // 738002 is a Saturday: with the weekend rule "after" it posts on Monday.
  Template *rent = tpl("rent", -500, 738002);
  rent->weekend = TPL_WEEKEND_AFTER;
  rent->payee = 1;
  Template *xfer = tpl("to dollars", -100, 738000);
  // The flag and the target account together make this a transfer. The payee cell then names the
  // target, and the income is shown in the target's currency.
  xfer->flags |= TXN_INTXFER;
  xfer->dst_account = dollar->key;
  GtkWidget *view = list_sched_upcoming_view_new();
  // The rows go in with key 2 before key 1, so finding the transfer first below proves that the
  // store sorts.
  upcoming_add(view, rent, 2, -500, 0, 12);
  upcoming_add(view, xfer, 1, -100, 200, 0);
  GtkWidget *window = list_window(view, 900, 160);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter first, second;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &first));  // sorted by the key
  // gtk_tree_model_iter_next changes the iterator in place, so the second row needs its own copy.
  second = first;
  ASSERT_TRUE(gtk_tree_model_iter_next(model, &second));
  // Returns the text of the column's first text renderer, passing over icon renderers. "<no text>"
  // means the column has no such renderer, whereas "<null>" means the renderer exists but was
  // given no text.
  auto text = [&](int uid, GtkTreeIter *it) {
    for (GtkCellRenderer *c : cells_for_row(by_uid(view, uid), model, it))
      if (GTK_IS_CELL_RENDERER_TEXT(c)) return cell_string(c, "text");
    return std::string("<no text>");
  };
  EXPECT_EQ(text(LST_SCH_COL_MEMO, &first), "to dollars");
  EXPECT_EQ(text(LST_SCH_COL_EXPENSE, &first), amount(-100, GLOBALS->curr));
  EXPECT_EQ(text(LST_SCH_COL_INCOME, &first), amount(200, usd));  // the target account's currency
  EXPECT_EQ(text(LST_SCH_COL_PAYEE, &first), "> Dollar acc");
  EXPECT_EQ(text(LST_SCH_COL_NEXTDATE, &second), "02/08/2021");  // shifted to the Monday
  EXPECT_EQ(text(LST_SCH_COL_LATE, &second), "10+ late");
  // An income of 0 leaves the cell without text instead of showing a zero amount.
  EXPECT_EQ(text(LST_SCH_COL_INCOME, &second), "<null>");
  gui_shot_screen(window, "list-sched-upcoming");

  // Mode 1 separates the fields with semicolons and mode 2 with tabs. Both are parsed back into
  // fields, so one set of expected records serves both.
  for (int mode : {1, 2}) {
    const char sep = mode == 2 ? '\t' : ';';
    auto records = csv_read(take_string(list_sched_upcoming_to_text(view, mode)), sep);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Next date", "Late/Left", "Account", "Payee", "Memo", "Expense",
                                                    "Income"}));
    // Day 738000 is 29 July 2021. The payee field stays empty for a transfer, although the cell on
    // screen shows "> Dollar acc".
    EXPECT_EQ(records[1], (std::vector<std::string>{"2021-07-29", "", "Euro acc", "", "to dollars",
                                                    amount(-100, GLOBALS->curr), amount(200, usd)}));
    // The stored date, not the shifted one; the payee's own name.
    EXPECT_EQ(records[2], (std::vector<std::string>{"2021-07-31", "10+ late", "Euro acc", "Landlord", "rent",
                                                    amount(-500, GLOBALS->curr), ""}));
  }
  gtk_widget_destroy(window);
}

// The late count keeps the warning colour on a light list and takes a
// lighter form of it on a dark one, readable at 4.5:1 there.
TEST_F(ListSchedTest, LateCountStaysReadableInTheDarkTheme) {
  PREFS->CustomColors = true;
  PREFS->ColorWarn = "#a40000";
  Template *rent = tpl("rent", -500, 738002);
  GtkSettings *settings = gtk_settings_get_default();
  struct Case {
    bool dark;
    const char *shot;
  };
  for (const Case c : {Case{false, "list-sched-late-light"}, Case{true, "list-sched-late-dark"}}) {
    SCOPED_TRACE(c.shot);
    // The setting belongs to the whole process, so it is set before the view is built and turned
    // off again after the loop, or later tests would run with the dark theme.
    g_object_set(settings, "gtk-application-prefer-dark-theme", c.dark, nullptr);
    GtkWidget *view = list_sched_upcoming_view_new();
    upcoming_add(view, rent, 1, -500, 0, 3);
    GtkWidget *window = list_window(view, 700, 120);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
    // Stays zeroed if no cell sets a foreground, and the light case would then not read
    // rgb(164,0,0).
    GdkRGBA fg{};
    for (GtkCellRenderer *cell : cells_for_row(by_uid(view, LST_SCH_COL_LATE), model, &iter))
      if (GTK_IS_CELL_RENDERER_TEXT(cell) && cell_bool(cell, "foreground-set")) {
        GdkRGBA *rgba = nullptr;
        // g_object_get hands out a copy of the boxed colour, so it is copied into fg and freed.
        g_object_get(cell, "foreground-rgba", &rgba, nullptr);
        fg = *rgba;
        gdk_rgba_free(rgba);
      }
    GtkStyleContext *context = gtk_widget_get_style_context(view);
    GdkRGBA *bg = nullptr;
    gtk_style_context_get(context, gtk_style_context_get_state(context), GTK_STYLE_PROPERTY_BACKGROUND_COLOR, &bg,
                          nullptr);
    ASSERT_NE(bg, nullptr);
    // Confirms that the theme really switched; without this the dark case could pass on a light
    // background.
    EXPECT_EQ(bg->red < 0.5, c.dark);
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. For
    // #a40000 the red channel is 164/255 = 0.643, about 0.371 when linear, which gives a luminance
    // near 0.079 and a contrast of about 8.1 on white.
    auto luminance = [](const GdkRGBA &k) {
      auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
      return 0.2126 * lin(k.red) + 0.7152 * lin(k.green) + 0.0722 * lin(k.blue);
    };
    const double lf = luminance(fg), lb = luminance(*bg);
    // Taking the larger value as the numerator makes the ratio hold for dark text on light and for
    // light text on dark.
    EXPECT_GE((std::max(lf, lb) + 0.05) / (std::min(lf, lb) + 0.05), 4.5);
    if (!c.dark) {
      EXPECT_EQ(take_string(gdk_rgba_to_string(&fg)), "rgb(164,0,0)");  // as chosen
    }
    gdk_rgba_free(bg);
    gui_shot_screen(window, c.shot);
    gtk_widget_destroy(window);
  }
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
}

TEST_F(ListSchedTest, ColumnOrderSharedByBothLists) {
  PREFS->ColumnsSch = {17, 14, 15, 16, 10, 0, 11, 12, 13};
  GtkWidget *upcoming = owned(list_sched_upcoming_view_new());
  GtkWidget *templates = owned(list_sched_tpl_view_new());
  list_sched_columns_apply_order(templates);
  // After the uid 1 column: Memo, then Amount or Expense and Income, then
  // Pay./Num.; 0 ends the order, the others stay behind.
  std::vector<int> u = uids(upcoming), t = uids(templates);
  // The upcoming list is expected to have the order as soon as it is built, while the template
  // list got the explicit call above. Each list skips the uids it does not have: 14 is missing
  // here, 15 and 16 in the other.
  EXPECT_EQ(std::vector<int>(u.begin() + 3, u.begin() + 8), (std::vector<int>{1, 17, 15, 16, 10}));
  EXPECT_EQ(std::vector<int>(t.begin() + 3, t.begin() + 7), (std::vector<int>{1, 17, 14, 10}));

  list_sched_columns_save_order(templates);
  // Saving from the template list must not lose the places of 15 and 16, which belong to the other
  // list, so they stay between 14 and 10. The slot that held the ending 0 now holds 18.
  EXPECT_EQ(PREFS->ColumnsSch, (std::array<int, 9>{17, 14, 15, 16, 10, 18, 11, 12, 13}));
  gtk_widget_destroy(upcoming);
  gtk_widget_destroy(templates);
  g_object_unref(upcoming);
  g_object_unref(templates);
}

TEST_F(ListSchedTest, UpcomingColumnSettingsAndReset) {
  // These are set before the view exists because it takes visibility and width from the
  // preferences while it is built.
  PREFS->UpcColCatV = 1;
  PREFS->UpcColMemW = 210;
  GtkWidget *view = owned(list_sched_upcoming_view_new());
  EXPECT_TRUE(gtk_tree_view_column_get_visible(by_uid(view, LST_SCH_COL_CATEGORY)));
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(by_uid(view, LST_SCH_COL_MEMO)), 210);
  gtk_tree_view_column_set_visible(by_uid(view, LST_SCH_COL_PAYEE), FALSE);
  // Once the view is gone, the hidden payee column must have reached the preferences as 0, while
  // the untouched memo width is still 210.
  gtk_widget_destroy(view);
  g_object_unref(view);
  EXPECT_EQ(PREFS->UpcColPayV, 0);
  EXPECT_EQ(PREFS->UpcColMemW, 210);

  // "Reset" of the chooser restores the defaults at once.
  view = list_sched_upcoming_view_new();
  GtkWidget *window = list_window(view);
  GtkWidget *menu = header_right_press_menu(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  ASSERT_NE(menu, nullptr);
  GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
  std::vector<std::string> labels;
  GtkWidget *reset = nullptr;
  for (GList *l = items; l; l = l->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
    labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
    if (labels.back() == "Reset") reset = GTK_WIDGET(l->data);
  }
  // The items belong to the menu, so reset stays valid after the list is freed.
  g_list_free(items);
  EXPECT_EQ(labels, (std::vector<std::string>{"Payee", "Category", "Memo", "Reset"}));
  // Undoes all three settings made above: the payee column comes back, the category column is
  // hidden again and the memo width goes from 210 to -1, on the open view as well as in the
  // preferences.
  gtk_menu_item_activate(GTK_MENU_ITEM(reset));
  gtk_menu_popdown(GTK_MENU(menu));
  EXPECT_TRUE(gtk_tree_view_column_get_visible(by_uid(view, LST_SCH_COL_PAYEE)));
  EXPECT_FALSE(gtk_tree_view_column_get_visible(by_uid(view, LST_SCH_COL_CATEGORY)));
  EXPECT_EQ(PREFS->UpcColMemW, -1);
  gtk_widget_destroy(window);
}

// The chooser opens from a right press on any header title, not only the
// gear's, and not from the rows.
TEST_F(ListSchedTest, UpcomingChooserFromEveryHeader) {
  GtkWidget *view = list_sched_upcoming_view_new();
  upcoming_add(view, tpl("rent", -500, 738000), 738000, -500, 0, 0);
  GtkWidget *window = list_window(view);
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  // The first and last columns are taken by position, and both pointers are read before the list
  // that holds them is freed.
  GtkTreeViewColumn *gear = GTK_TREE_VIEW_COLUMN(columns->data), *last = GTK_TREE_VIEW_COLUMN(g_list_last(columns)->data);
  g_list_free(columns);
  const std::pair<const char *, GtkTreeViewColumn *> headers[] = {
      {"gear", gear},
      {"Next date", by_uid(view, LST_SCH_COL_NEXTDATE)},
      {"Payee", by_uid(view, LST_SCH_COL_PAYEE)},
      {"Memo", by_uid(view, LST_SCH_COL_MEMO)},
      {"Expense", by_uid(view, LST_SCH_COL_EXPENSE)},
      {"empty last", last},
  };
  for (const auto &[name, column] : headers) {
    GtkWidget *menu = header_right_press_menu(column);
    ASSERT_NE(menu, nullptr) << name;
    // Each menu is closed before the next press, so a menu left open cannot be taken for a new
    // one.
    gtk_menu_popdown(GTK_MENU(menu));
  }
  // The bin window holds the rows and not the headers, so a right press there must open no
  // chooser.
  EXPECT_EQ(right_press_menu(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))), nullptr) << "a press on the rows";
  gtk_widget_destroy(window);
}

TEST_F(ListSchedTest, TemplateSortAndCells) {
  Template *a = tpl("zeta", 30, 738000);
  Template *b = tpl("beta", -20, 738000);
  Template *c = tpl("alpha", 10, 738000);
  Template *d = tpl("early", -5, 737990);
  // Gives this row the recurrence text "2 week(s)", checked at the end.
  a->every = 2;
  a->unit = TPL_UNIT_WEEK;
  // Without the recurrence flag the row has no recurrence text at all, so its cell is expected to
  // be null.
  d->recflg = 0;
  d->dspflags = TPL_DSP_PREFILLED;
  GtkWidget *view = list_sched_tpl_view_new();
  GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  for (Template *t : {a, b, c, d}) gtk_list_store_insert_with_values(store, nullptr, -1, 0, t, -1);
  GtkWidget *window = list_window(view, 900, 160);
  // Reads the template pointers in the model's present order, so it can be called again after each
  // change of the sort.
  auto order = [&]() {
    std::vector<Template *> out;
    GtkTreeIter it;
    GtkTreeModel *m = GTK_TREE_MODEL(store);
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gpointer p = nullptr;
      gtk_tree_model_get(m, &it, 0, &p, -1);
      out.push_back(static_cast<Template *>(p));
    }
    return out;
  };
  // Equal dates: expenses first, then by memo.
  EXPECT_EQ(order(), (std::vector<Template *>{d, b, c, a}));
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_SCH_COL_AMOUNT, GTK_SORT_ASCENDING);
  // By amount the rows run -20, -5, 10, 30. The row steps below count on this order: d is second
  // and a is fourth.
  EXPECT_EQ(order(), (std::vector<Template *>{b, d, c, a}));

  GtkTreeIter it;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &it));
  gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it);  // d
  auto status = cells_for_row(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0), GTK_TREE_MODEL(store), &it);
  EXPECT_EQ(cell_string(status[0], "icon-name"), "jv-item-prefilled");
  // In the template list this uid belongs to the column with the recurrence, not a late count.
  auto recur = cells_for_row(by_uid(view, LST_SCH_COL_LATE), GTK_TREE_MODEL(store), &it);
  EXPECT_EQ(cell_string(recur[0], "text"), "<null>");
  gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it);
  gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &it);  // a
  recur = cells_for_row(by_uid(view, LST_SCH_COL_LATE), GTK_TREE_MODEL(store), &it);
  EXPECT_EQ(cell_string(recur[0], "text"), "2 week(s)");

  // Equal rows compare equal.
  EXPECT_EQ(ui_tpl_listview_compare_func(GTK_TREE_MODEL(store), &it, &it, GINT_TO_POINTER(LST_SCH_COL_AMOUNT)), 0);
  EXPECT_EQ(ui_tpl_listview_compare_func(GTK_TREE_MODEL(store), &it, &it, GINT_TO_POINTER(LST_SCH_COL_NEXTDATE)), 0);
  gui_shot_screen(window, "list-sched-templates");
  gtk_widget_destroy(window);
}

}  // namespace

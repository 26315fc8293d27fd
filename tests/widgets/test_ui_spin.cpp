// The preconfigured spin buttons and the popover list entry.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/template.h"
#include "core/wallet_builders.h"
#include "widgets/ui-spin.h"
#include "widgets_test_util.h"

namespace {

// Creates each widget through its make_ function, drives it as a user would by typing, pasting,
// setting text or activating rows, and reads the result back through GTK. Text in a spin button
// becomes its value only on gtk_spin_button_update, so the tests call that before they look at the
// value. The popover list tests first put tags or templates into the wallet, then populate the
// list, and reach its inner entry and tree view through helpers that depend on the order of the
// child widgets.
class SpinTest : public GtkWalletTest {};

}  // namespace

TEST_F(SpinTest, ConstructorsSetTheirRanges) {
  struct Case {
    const char *name;
    GtkWidget *(*make)(GtkWidget *);
    double lower, upper, step, page;
    guint digits;
    bool numeric;
  };
  // The month range counts months from January 1900, so 3600 is 300 years of 12 and ends at
  // January 2200. The integer limit is the largest 32-bit signed value.
  const Case cases[] = {
      {"amount", make_spin_amount, -8589934588.0, 8589934588.0, 0.01, 1, 2, false},
      {"amount positive", make_spin_amount_positive, 0, 8589934588.0, 0.01, 1, 2, false},
      {"rate", make_spin_rate, 0, 999999, 0.01, 1, 8, true},
      {"int max", make_spin_int_max, 0, 2147483647.0, 1, 10, 0, true},
      {"month", make_spin_month, 0, 3600, 1, 12, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Value:"));
    GtkWidget *spin = owned(c.make(label));
    GtkAdjustment *adj = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(spin));
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_lower(adj), c.lower);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(adj), c.upper);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_step_increment(adj), c.step);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_increment(adj), c.page);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adj), 0);
    EXPECT_EQ(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(spin)), c.digits);
    EXPECT_EQ(gtk_spin_button_get_numeric(GTK_SPIN_BUTTON(spin)) != FALSE, c.numeric);
    EXPECT_FLOAT_EQ(gtk_entry_get_alignment(GTK_ENTRY(spin)), 1.0f);
    // The label passed to the constructor must lead its mnemonic to the new spin button.
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), spin);
    g_object_unref(spin);
    g_object_unref(label);
  }
  // The label is optional: a null one still gives a working widget, here with limits chosen by the
  // caller.
  GtkWidget *spin = owned(make_spin_int(nullptr, -3, 9));
  GtkAdjustment *adj = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(spin));
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_lower(adj), -3);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(adj), 9);
  g_object_unref(spin);

  GtkWidget *scale = owned(make_scale_bar_width(nullptr));
  EXPECT_DOUBLE_EQ(gtk_range_get_value(GTK_RANGE(scale)), 41);
  adj = gtk_range_get_adjustment(GTK_RANGE(scale));
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_lower(adj), 8);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(adj), 42);
  EXPECT_FALSE(gtk_scale_get_draw_value(GTK_SCALE(scale)));
  g_object_unref(scale);
}

TEST_F(SpinTest, AmountFilterKeepsWhatAnAmountCanHold) {
  struct Case {
    const char *before;
    int cursor;
    const char *input;
    bool paste;
    const char *after;
  };
  // Typed input is judged at the cursor: a 5 after both decimals of 12.34 is refused, yet between
  // them it is accepted and leaves three. In pasted text the last separator counts as the decimal
  // point and earlier ones as grouping, so -1.234,5 becomes -1234.5.
  const Case cases[] = {
      {"12.34", 5, "5", false, "12.34"},      // two decimals already follow the separator
      {"12.34", 4, "5", false, "12.354"},     // between 3 and 4
      {"12", 2, ",", false, "12."},           // a comma becomes the point
      {"12.", 3, ",", false, "12."},          // a second separator is refused
      {"12.3", 4, ".", false, "12.3"},
      {"12", 1, "-", false, "12"},            // a sign only at the start
      {"12", 0, "-", false, "-12"},
      {"12", 0, "+", false, "+12"},
      {"12", 2, "a", false, "12"},
      {"12", 2, " ", false, "12"},
      {"", 0, "1 234,56", true, "1234.56"},   // pasted text is normalized
      {"", 0, "-1.234,5", true, "-1234.5"},
      {"", 0, "abc", true, ""},
      {"7", 1, "\xe2\x82\xac", true, "7"},    // a euro sign is dropped
  };
  GtkWidget *spin = owned(make_spin_amount(nullptr));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.before) + " + " + c.input);
    gtk_entry_set_text(GTK_ENTRY(spin), c.before);
    // The starting text must arrive unchanged, or the cursor position and the expected result
    // would refer to something else; ASSERT ends the test in that case.
    ASSERT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), c.before);
    // Set after the text, because replacing the text moves the cursor.
    gtk_editable_set_position(GTK_EDITABLE(spin), c.cursor);
    if (c.paste)
      test_paste_text(spin, c.input);
    else
      test_type_text(spin, c.input);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), c.after);
  }
  // The filtered text is what the spin button reads.
  SignalCount changed(spin, "value-changed");
  gtk_entry_set_text(GTK_ENTRY(spin), "");
  // The comma turns into a point and the x is dropped, while the characters around them still go
  // in.
  test_type_text(spin, "-4,5x0");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), "-4.50");
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), -4.5);
  // Typing alone does not change the value; the single signal comes from the update, which takes
  // it from 0 to -4.5.
  EXPECT_EQ(changed.count, 1);
  g_object_unref(spin);

  // The positive variant keeps its range on typed negative amounts.
  spin = owned(make_spin_amount_positive(nullptr));
  test_type_text(spin, "-3");
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  // The update clamps -3 to the lower limit. Had only the sign been dropped, the value would be 3.
  EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)), 0);
  g_object_unref(spin);
}

TEST_F(SpinTest, MonthSpinShowsAndReadsMonthAndYear) {
  GtkWidget *spin = owned(make_spin_month(nullptr));
  EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(spin)), 10);
  // The value is (year - 1900) * 12 plus the month counted from 0: 124 * 12 + 10 = 1498 for
  // November 2024.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 1498);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), "Nov 2024");
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 0);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), "Jan 1900");
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 3600);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), "Jan 2200");

  struct Case {
    const char *text;
    int value;  // -1: an input error, the value stays
  };
  // A month matches by its beginning in either case, the first match winning, and a year must
  // follow: "ma 2000" is March, 100 * 12 + 2 = 1202, while "may 2000" is 1204. A missing or
  // malformed year, trailing text, a month outside the range and a number too long for an integer
  // are errors.
  const Case cases[] = {
      {"no 2024", 1498}, {"NOV 2024", 1498}, {"m 2000", 1202},  // March is the first month starting with M
      {"ma 2000", 1202}, {"may 2000", 1204}, {" 2010", 1320},   // an empty month is January
      {"Dec 2199", 3599},
      {"nov 20x4", -1},  {"december", -1},   {"Nov", -1},     {"xyz 2024", -1},
      {"Nov 1899", -1},  {"Nov 2201", -1},   {"Nov 99999999999999999999", -1},
      {"Nov 2024 x", -1}, {"", -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Back to January 1950, 50 * 12, before the counter is connected, so this change is not
    // counted. No valid case equals 600, so each of them must give exactly one signal.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 600);
    SignalCount changed(spin, "value-changed");
    gtk_entry_set_text(GTK_ENTRY(spin), c.text);
    gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
    const int changes = changed.count;
    if (c.value < 0) {
      EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)), 600);
      EXPECT_EQ(changes, 0);
      // After an error the rejected text is replaced by that of the value that stayed.
      EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin)), "Jan 1950");
    } else {
      EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)), c.value);
      EXPECT_EQ(changes, 1);
    }
  }
  g_object_unref(spin);
}

TEST_F(SpinTest, MonthSpinGivesTheDaysOfItsMonth) {
  GtkWidget *spin = owned(make_spin_month(nullptr));
  ui_spin_month_set_date(spin, julian(15, 2, 2024));
  // The day is dropped, as the spin holds months only: 124 * 12 + 1 = 1489.
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin)), (2024 - 1900) * 12 + 1);
  EXPECT_EQ(ui_spin_month_get_first_day(spin), julian(1, 2, 2024));
  // February 2024 has 29 days, so the last day must come from the calendar and not from a fixed
  // length.
  EXPECT_EQ(ui_spin_month_get_last_day(spin), julian(29, 2, 2024));
  ui_spin_month_set_date(spin, julian(31, 12, 1999));
  // December checks the turn of the year, where the following month belongs to 2000.
  EXPECT_EQ(ui_spin_month_get_last_day(spin), julian(31, 12, 1999));
  ui_spin_month_set_date(spin, 0);  // no date: unchanged
  EXPECT_EQ(ui_spin_month_get_first_day(spin), julian(1, 12, 1999));

  // Both getters fall back to this date when the widget is null or no spin button, so it is set
  // before they are called.
  GLOBALS->today = julian(3, 5, 2023);
  GtkWidget *label = owned(gtk_label_new("not a spin"));
  EXPECT_EQ(ui_spin_month_get_first_day(label), GLOBALS->today);
  EXPECT_EQ(ui_spin_month_get_last_day(nullptr), GLOBALS->today);
  // Has no result to check; the call on a label just has to return.
  ui_spin_month_set_date(label, julian(1, 1, 2000));
  g_object_unref(label);
  g_object_unref(spin);
}

namespace {

// The tree view sits in the popover of the menu button.
GtkWidget *poplist_view(GtkWidget *poplist) {
  // The list from gtk_container_get_children is the caller's to free, but the widgets in it belong
  // to the container, so the button pointer outlives the list. Child 0 is the entry and child 1
  // the menu button.
  GList *children = gtk_container_get_children(GTK_CONTAINER(poplist));
  GtkWidget *button = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  // The popover holds a box whose first child is a bin around the tree view. A change to this
  // nesting has to be followed here.
  GtkWidget *vbox = gtk_bin_get_child(GTK_BIN(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button))));
  children = gtk_container_get_children(GTK_CONTAINER(vbox));
  GtkWidget *view = gtk_bin_get_child(GTK_BIN(children->data));
  g_list_free(children);
  return view;
}

std::vector<std::pair<uint32_t, std::string>> poplist_rows(GtkWidget *poplist) {
  std::vector<std::pair<uint32_t, std::string>> rows;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(poplist_view(poplist)));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    guint key = 0;
    // gtk_tree_model_get hands out a new copy of the string; declared inside the loop, it is freed
    // after each row.
    g_autofree gchar *name = nullptr;
    gtk_tree_model_get(model, &iter, 0, &key, 1, &name, -1);
    // A std::string cannot be built from null, so a row without a name reads as an empty one.
    rows.emplace_back(key, name ? name : "");
  }
  return rows;
}

GtkWidget *poplist_entry(GtkWidget *poplist) {
  GList *children = gtk_container_get_children(GTK_CONTAINER(poplist));
  GtkWidget *entry = GTK_WIDGET(children->data);
  g_list_free(children);
  return entry;
}

}  // namespace

TEST_F(SpinTest, TagPopoverListOffersEveryTagByName) {
  put_tag(1, "zeta");
  put_tag(2, "Alpha");
  put_tag(3, "beta");
  GtkWidget *poplist = make_poplist(POPLIST_TAG);
  GtkWidget *window = test_window_with(poplist);
  EXPECT_TRUE(poplist_rows(poplist).empty());
  ui_poplist_populate(poplist);
  const auto rows = poplist_rows(poplist);
  // Sorted by name and not by key: tags 1, 2, 3 come out as 2, 3, 1, behind the row with key 0.
  const std::vector<std::pair<uint32_t, std::string>> expected = {{0, ""}, {2, "Alpha"}, {3, "beta"}, {1, "zeta"}};
  EXPECT_EQ(rows, expected);
  GtkWidget *entry = poplist_entry(poplist);
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
  EXPECT_TRUE(test_has_class(poplist, "linked"));

  // Choosing a row keeps its key and shows its name.
  GtkWidget *view = poplist_view(poplist);
  // Index 2 is the third row, counting the empty one: key 3, "beta".
  g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_row_activated(GTK_TREE_VIEW(view), path, gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  EXPECT_EQ(ui_poplist_get_key(poplist), 3u);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "beta");
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_view_row_activated(GTK_TREE_VIEW(view), first, gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  EXPECT_EQ(ui_poplist_get_key(poplist), 0u);  // the empty tag is the same as no choice
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");

  ui_poplist_set_key(poplist, 1);
  EXPECT_EQ(ui_poplist_get_key(poplist), 1u);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "zeta");
  // An unknown key clears the choice instead of leaving tag 1 selected.
  ui_poplist_set_key(poplist, 77);
  EXPECT_EQ(ui_poplist_get_key(poplist), 0u);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");

  // Opening the list makes it 20 pixels wider than the entry.
  GList *children = gtk_container_get_children(GTK_CONTAINER(poplist));
  GtkWidget *button = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  // Activating the menu button opens its popover, and the width is requested at that moment.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
  int width = 0;
  gtk_widget_get_size_request(GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(button))), &width, nullptr);
  EXPECT_EQ(width, gtk_widget_get_allocated_width(entry) + 20);
  // Rules out an entry with no allocated width, for which the check above would hold with 0 + 20.
  EXPECT_GT(width, 20);

  GtkWidget *label = owned(gtk_label_new(""));
  EXPECT_EQ(ui_poplist_get_key(label), 0u);
  g_object_unref(label);
  gtk_widget_destroy(window);
}

TEST_F(SpinTest, TemplatePopoverListLeavesOutScheduledOnes) {
  // The pointers are kept because the expected rows need the keys and labels of the stored
  // templates. Salary needs none, as it must not appear.
  Template *rent = TemplateBuilder().memo("Rent").append();
  TemplateBuilder().memo("Salary").with([](Template &t) { t.recflg = TPL_SCHEDULED; }).append();
  Template *bakery = TemplateBuilder().memo("Bakery").append();

  GtkWidget *poplist = owned(make_poplist(POPLIST_TEMPLATE));
  ui_poplist_populate(poplist);
  ui_poplist_populate(poplist);  // refilling replaces the rows
  const auto rows = poplist_rows(poplist);
  // Bakery comes before Rent although it was appended later, and "(none)" stays on top with key 0.
  const std::vector<std::pair<uint32_t, std::string>> expected = {
      {0, "(none)"}, {bakery->key, template_label_get(bakery)}, {rent->key, template_label_get(rent)}};
  EXPECT_EQ(rows, expected);
  ui_poplist_set_key(poplist, rent->key);
  EXPECT_EQ(ui_poplist_get_key(poplist), rent->key);
  gtk_widget_destroy(poplist);
  // The reference held here keeps the object readable after its destruction. Its record must be
  // detached by then, so that a later ui_poplist_get_key answers 0 rather than reaching into it.
  EXPECT_EQ(g_object_get_data(G_OBJECT(poplist), "inst_data"), nullptr);
  EXPECT_EQ(ui_poplist_get_key(poplist), 0u);
  g_object_unref(poplist);
}

// One window showing every widget of the kit in its states (empty, typed,
// warning, error, insensitive), written to shots/widget-gallery.png.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>

#include "core/key-labels.h"
#include "core/prefs.h"
#include "support/gui_shot.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"
#include "widgets_test_util.h"

namespace {

// Returns the text entry inside a date entry, taken as the container's first child. g_list_free()
// releases only the list, as the entry still belongs to its container. The container must have a
// child, since the list is read without a check.
GtkWidget *date_entry_inner(GtkWidget *date_entry) {
  GList *children = gtk_container_get_children(GTK_CONTAINER(date_entry));
  GtkWidget *entry = GTK_WIDGET(children->data);
  g_list_free(children);
  return entry;
}

// Lays widgets out on a grid: row 0 holds the state headings and column 0 the row captions. The
// class never frees the grid; the window it is put into takes it over.
class Gallery {
 public:
  Gallery() {
    grid_ = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid_), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid_), 12);
    ui_widget_set_margin_all(grid_, 18);
    const char *states[] = {"Empty", "Typed", "Warning", "Error", "Insensitive"};
    // Headings start at column 1, which leaves the corner cell empty above the captions.
    for (int i = 0; i < 5; ++i) gtk_grid_attach(GTK_GRID(grid_), make_label_heading(states[i]), i + 1, 0, 1, 1);
  }
  GtkWidget *grid() const { return grid_; }

  // A row with its caption; widgets go to the given state columns.
  void row(const char *caption) {
    // Counting up before attaching puts the first caption in row 1, below the headings. Each later
    // put() uses this row until row() is called again.
    ++row_;
    gtk_grid_attach(GTK_GRID(grid_), make_label_right(caption), 0, row_, 1, 1);
  }
  // The column counts states from 0, and the added 1 skips the caption column. A width of 2 at
  // column 0 fills grid columns 1 and 2, so the next free state column is then 2. Call row()
  // first, or the widget lands among the headings.
  void put(int column, GtkWidget *widget, int width = 1) {
    gtk_grid_attach(GTK_GRID(grid_), widget, column + 1, row_, width, 1);
  }

 private:
  GtkWidget *grid_;
  int row_ = 0;
};

class GalleryTest : public GtkWalletTest {
 protected:
  // The program's own icons, as the application finds them.
  static void SetUpTestSuite() {
    // This static method hides the one in the base class, so the base set-up has to be called by
    // name. It comes first because the default icon theme belongs to the default screen.
    GtkWalletTest::SetUpTestSuite();
    // JV_SOURCE_SHARE must be a string literal, because the compiler joins it to the path that
    // follows.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
  }
  // The locale is shared by the whole process, so it is put back for the tests that run next.
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST_F(GalleryTest, EveryWidgetInItsStates) {
  // Set before any widget is built: reading "4/7/2075" as 4 July and showing "Nov 2024" both
  // depend on it. Without the locale the test stops at once.
  ASSERT_TRUE(test_locale_use("en_GB"));
  // The tags must exist before the popover list further down is populated; key 1 is selected
  // there.
  put_tag(1, "holiday");
  put_tag(2, "car");
  Gallery g;

  // Date entry: set, typed, ignored text, inverted range, insensitive.
  g.row("Date:");
  GtkWidget *dates[5];
  for (int i = 0; i < 5; ++i) {
    dates[i] = gtk_date_entry_new(nullptr);
    // All five start from the same date, so the column with unreadable text can later be shown to
    // have kept it.
    gtk_date_entry_set_date(GTK_DATE_ENTRY(dates[i]), julian(14, 3, 2024));
    g.put(i, dates[i]);
  }
  gtk_entry_set_text(GTK_ENTRY(date_entry_inner(dates[1])), "4/7/2075");
  // Setting the text alone does not make the widget read it; "activate" does what Enter would do.
  g_signal_emit_by_name(date_entry_inner(dates[1]), "activate");
  gtk_entry_set_text(GTK_ENTRY(date_entry_inner(dates[2])), "not a date");
  g_signal_emit_by_name(date_entry_inner(dates[2]), "activate");
  // The error look is switched on by hand, as no second date is compared with this one.
  gtk_date_entry_set_error(GTK_DATE_ENTRY(dates[3]), 1);
  gtk_widget_set_sensitive(dates[4], FALSE);

  // Amount entry: zero, an applied sum, a sum being typed, unreadable text, insensitive.
  g.row("Amount:");
  GtkWidget *amounts[5];
  for (int i = 0; i < 5; ++i) {
    amounts[i] = jvtk_decimal_entry_new(nullptr);
    g.put(i, amounts[i]);
  }
  // Empties the three entries that are typed into, so that the typed text is not joined to what
  // they already show. An end position of -1 means up to the end of the text.
  for (int i = 1; i <= 3; ++i) gtk_editable_delete_text(GTK_EDITABLE(amounts[i]), 0, -1);
  // The comma is read as a decimal separator: 10 + 2.5 gives the 12.5 expected below, once
  // "activate" has applied the sum.
  test_type_text(amounts[1], "10+2,5");
  g_signal_emit_by_name(amounts[1], "activate");
  // No "activate" follows, so this entry is drawn in the middle of typing.
  test_type_text(amounts[2], "25/4");
  // Two separators in a row make no number. The checks below expect the entry to be invalid and in
  // the error class although Enter was never pressed.
  test_type_text(amounts[3], "1..5");
  jvtk_decimal_entry_set_value(JVTK_DECIMAL_ENTRY(amounts[4]), -42.5);
  gtk_widget_set_sensitive(amounts[4], FALSE);

  // Switchers: text buttons, icon buttons, radio style, one button off, all off.
  g.row("Switcher:");
  GtkWidget *sw_text = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(sw_text), labels_txn_type, TRUE);
  jvtk_switcher_set_active(JVTK_SWITCHER(sw_text), 1);
  g.put(0, sw_text);
  GtkWidget *sw_icons = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup_with_icons(JVTK_SWITCHER(sw_icons), labels_txn_status, TRUE);
  jvtk_switcher_set_active(JVTK_SWITCHER(sw_icons), 2);
  g.put(1, sw_icons);
  GtkWidget *sw_radio = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  // FALSE as the last argument gives the radio style; the other switchers pass TRUE.
  jvtk_switcher_setup(JVTK_SWITCHER(sw_radio), labels_filter_option, FALSE);
  g.put(2, sw_radio);
  GtkWidget *sw_part = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(sw_part), labels_sched_filter, TRUE);
  // Turns off only the button at index 2, whereas the last switcher is made insensitive as a whole
  // and its buttons with it.
  jvtk_switcher_set_nth_sensitive(JVTK_SWITCHER(sw_part), 2, FALSE);
  g.put(3, sw_part);
  GtkWidget *sw_off = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(sw_off), labels_report_mode, TRUE);
  gtk_widget_set_sensitive(sw_off, FALSE);
  g.put(4, sw_off);

  // Spin buttons.
  g.row("Spin buttons:");
  GtkWidget *spin_amount = make_spin_amount(nullptr);
  g.put(0, spin_amount);
  GtkWidget *spin_month = make_spin_month(nullptr);
  // The value counts months from January 1900 as 0: 1498 = 124 * 12 + 10, so year 1900 + 124 =
  // 2024 and month index 10, November. The text is checked below.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_month), 1498);
  g.put(1, spin_month);
  GtkWidget *spin_rate = make_spin_rate(nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_rate), 1.0825);
  g.put(2, spin_rate);
  GtkWidget *spin_int = make_spin_int(nullptr, 1, 31);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_int), 12);
  g.put(3, spin_int);
  GtkWidget *spin_off = make_spin_amount_positive(nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin_off), 99.95);
  gtk_widget_set_sensitive(spin_off, FALSE);
  g.put(4, spin_off);

  // Combo boxes from the tables.
  g.row("Combos:");
  GtkWidget *combo_status = make_combo_keylabel(nullptr, labels_txn_status_filter);
  g.put(0, combo_status);
  GtkWidget *combo_range = make_daterange(nullptr, 0x200);
  ui_combo_set_active_id(combo_range, 45);
  g.put(1, combo_range);
  GtkWidget *combo_flag = make_flag_combo(nullptr);
  g.put(2, combo_flag);
  GtkWidget *combo_pay = make_paymode_combo(nullptr);
  ui_combo_set_active_key(combo_pay, 3);
  g.put(3, combo_pay);
  GtkWidget *combo_off = make_combo_strings(nullptr, labels_txn_type);
  gtk_widget_set_sensitive(combo_off, FALSE);
  g.put(4, combo_off);

  // Entries and the popover list.
  g.row("Entries:");
  GtkWidget *search = make_search_entry();
  g.put(0, search);
  GtkWidget *memo = make_memo_entry(nullptr);
  ui_entry_set_text(memo, "groceries");
  // Appending puts a space between the words, which gives "groceries market".
  ui_entry_append_word(memo, "market");
  g.put(1, memo);
  GtkWidget *tags = make_poplist(POPLIST_TAG);
  // The list is filled before key 1 is chosen, so that the "holiday" tag is there to be selected.
  ui_poplist_populate(tags);
  ui_poplist_set_key(tags, 1);
  g.put(2, tags);
  GtkWidget *maxlen = make_entry_maxlen(nullptr, 3);
  // Three characters exactly fill the maximum length of 3.
  ui_entry_set_text(maxlen, "EUR");
  g.put(3, maxlen);
  GtkWidget *entry_off = make_entry(nullptr);
  ui_entry_set_text(entry_off, "read only");
  gtk_widget_set_sensitive(entry_off, FALSE);
  g.put(4, entry_off);

  // Labels, links and buttons.
  g.row("Labels:");
  g.put(0, make_label_left("Left caption"));
  GtkWidget *links = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(links, make_label_link("all", "All"));
  ui_box_pack_start(links, make_label_link("non", "None"));
  ui_box_pack_start(links, make_label_link("inv", "Invert"));
  g.put(1, links);
  g.put(2, make_label_dim("A dim hint"));
  GtkWidget *number = make_label_xy(nullptr, 1.0f, 0.5f);
  ui_label_set_integer(number, 1234);
  g.put(3, number);
  GtkWidget *label_off = make_label_left("Insensitive");
  gtk_widget_set_sensitive(label_off, FALSE);
  g.put(4, label_off);

  g.row("Buttons:");
  GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(buttons, make_image_button("list-add-symbolic", "Add"));
  ui_box_pack_start(buttons, make_image_toggle_button("view-list-symbolic", "List"));
  ui_box_pack_start(buttons, make_image_button_toolbar("document-open-symbolic", "Open"));
  // The button box spans state columns 0 and 1, so the next widget goes to column 2.
  g.put(0, buttons, 2);
  g.put(2, make_menubutton_copy_export(1, "Copy"));
  g.put(3, make_menubutton_copy_export(2, "Export"));
  GtkWidget *button_off = make_image_button("edit-delete-symbolic", "Delete");
  gtk_widget_set_sensitive(button_off, FALSE);
  g.put(4, button_off);

  g.row("Payment modes:");
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // A width of -1 leaves the natural width, and the fixed height of 120 makes a longer list scroll
  // vertically. Horizontal scrolling is off, so the width has to follow the content.
  gtk_widget_set_size_request(scrolled, -1, 120);
  ui_scrolled_set_child(scrolled, make_paymode_listview());
  g.put(0, scrolled, 2);
  g.put(2, make_scale_bar_width(nullptr), 2);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Widget gallery");
  // From now on the window holds the grid, and destroying the window at the end takes down every
  // widget in the gallery.
  ui_window_set_child(window, g.grid());
  gtk_widget_show_all(window);
  // Showing focused the first entry and selected its text: draw it at rest.
  gtk_window_set_focus(GTK_WINDOW(window), nullptr);
  // A region from 0 to 0 is empty, which clears the selection.
  gtk_editable_select_region(GTK_EDITABLE(date_entry_inner(dates[0])), 0, 0);

  // The states are what the columns say.
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(dates[1])), julian(4, 7, 2075));
  EXPECT_TRUE(test_has_class(date_entry_inner(dates[2]), "warning"));
  // The unreadable text changed nothing: the date is still the one set at the start.
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(dates[2])), julian(14, 3, 2024));
  EXPECT_TRUE(test_has_class(date_entry_inner(dates[3]), "error"));
  EXPECT_DOUBLE_EQ(jvtk_decimal_entry_get_value(JVTK_DECIMAL_ENTRY(amounts[1])), 12.5);
  EXPECT_EQ(jvtk_decimal_entry_get_valid(JVTK_DECIMAL_ENTRY(amounts[3])), 0);
  EXPECT_TRUE(test_has_class(amounts[3], "error"));
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(sw_icons)), 2);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(spin_month)), "Nov 2024");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(memo)), "groceries market");

  // The checks above do not stop the test when they fail, so the picture is still written and can
  // show what went wrong.
  const GuiShot shot = gui_shot_write(window, "widget-gallery");
  EXPECT_TRUE(shot.written) << shot.path;
  EXPECT_FALSE(shot.blank);
  EXPECT_TRUE(g_file_test(shot.path.c_str(), G_FILE_TEST_IS_REGULAR));
  // Only lower bounds are checked, because the exact size varies with theme and fonts.
  EXPECT_GT(shot.width, 400);
  EXPECT_GT(shot.height, 200);
  gtk_widget_destroy(window);
}

// The counterpart of the blank check in the gallery test: an area painted in one colour has to be
// recognised as blank.
TEST_F(GalleryTest, ABlankWidgetIsReportedBlank) {
  GtkWidget *window = gtk_offscreen_window_new();
  GtkWidget *area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, 40, 30);
  // The plus sign turns the lambda into a plain function pointer, which the G_CALLBACK cast needs.
  // Returning TRUE stops further handlers from drawing over the white.
  g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *cr, gpointer) -> gboolean {
                     cairo_set_source_rgb(cr, 1, 1, 1);
                     cairo_paint(cr);
                     return TRUE;
                   }),
                   nullptr);
  ui_window_set_child(window, area);
  gtk_widget_show_all(window);
  // The area is photographed rather than its window, so the width to expect is the requested 40.
  const GuiShot shot = gui_shot_write(area, "gallery-blank-area");
  // A blank picture is still written to disk: "written" and "blank" are separate answers.
  EXPECT_TRUE(shot.written);
  EXPECT_TRUE(shot.blank);
  EXPECT_EQ(shot.width, 40);
  gtk_widget_destroy(window);
}

// The vehicle cost window on the small vehicle wallet, driven through its
// own widgets and handlers: registration and geometry, the file's vehicle
// category shown first, the fills and the summary, another category, the
// date range, the CSV export read back, and its picture.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/jv-utils.h"
#include "core/filter.h"
#include "core/prefs-tables.h"
#include "core/prefs.h"
#include "manage/ui-pickers.h"
#include "reports/rep-vehicle.h"
#include "report_window_test_util.h"
#include "repvehicle_test_util.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "support/model_rows.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// Wallet and preferences are prepared here, before a test opens the window. The tests then type
// into the category entry or set a date and read the list and the summary labels back.
class RepVehicleWindowTest : public ReportWindowTest<VehicleReportWindow, repvehicle_window_open, repvehicle_window_get> {
 protected:
  VehicleWallet w;
  void SetUp() override {
    w.build(env_->globals);
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    PREFS->ExportPath = dir.path;
    // A known starting size, which the window replaces with its real one on closing.
    PREFS->Car = WindowGeometry{0, 0, 900, 480, 0};
  }
  static std::vector<guint> meters(VehicleReportWindow *d) {
    return model_row_ints<guint>(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_report)), LST_CAR_METER);
  }
  static std::string entry_text(VehicleReportWindow *d) {
    return gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_category)));
  }
  // Setting the text makes the entry emit its change signal, so the report follows as if the name
  // had been typed. An empty text chooses no category.
  static void choose(VehicleReportWindow *d, const char *name) {
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_category)), name);
  }
};

TEST_F(RepVehicleWindowTest, OpensOnTheVehicleCategoryWithItsFillsAndSummary) {
  VehicleReportWindow *d = open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->window)), "Vehicle cost report");
  EXPECT_EQ(GLOBALS->open_windows, 1);
  // Nothing has been typed yet, so the category comes from the wallet file.
  EXPECT_EQ(entry_text(d), "Car");
  EXPECT_EQ(meters(d), (std::vector<guint>{10000, 10200, 10500, 10800, 11000}));

  // Per 100 km, then the totals.
  EXPECT_EQ(report_label_text(d->lb_value[0][0]), "");
  // 86 * 100 / 1000 = 8.60, volume by distance. The costs are scaled the same way: 191 gives 19.1
  // and 215 gives 21.5.
  EXPECT_EQ(report_label_text(d->lb_value[0][1]), "8.60 l");
  EXPECT_EQ(report_label_text(d->lb_value[0][2]), amount(-19.1));
  EXPECT_EQ(report_label_text(d->lb_value[0][3]), amount(-21.5));
  // Fuel and other costs together: 19.1 + 21.5 = 40.6.
  EXPECT_EQ(report_label_text(d->lb_value[0][4]), amount(-40.6));
  EXPECT_EQ(report_label_text(d->lb_value[1][0]), "1000 km");
  EXPECT_EQ(report_label_text(d->lb_value[1][1]), "86.00 l");
  EXPECT_EQ(report_label_text(d->lb_value[1][2]), amount(-191));
  EXPECT_EQ(report_label_text(d->lb_value[1][3]), amount(-215));
  EXPECT_EQ(report_label_text(d->lb_value[1][4]), amount(-406));

  // The combo-entry lists the categories with fills.
  GtkTreeView *list = GTK_TREE_VIEW(ui_picker_get_treeview(d->pk_category));
  // Sorted by full name here, while the collected set has Car and its subcategory before Bike.
  EXPECT_EQ(model_texts(gtk_tree_view_get_model(list), 1), (std::vector<std::string>{"Bike", "Car", "Car:Fuel"}));

  // Clears the stored geometry, so the values compared after closing can only have been written by
  // the close itself.
  PREFS->Car = WindowGeometry{};
  int width = 0, height = 0;
  // Has to be read while the window still exists.
  gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
  EXPECT_TRUE(report_close(d->window));
  EXPECT_EQ(PREFS->Car.w, width);
  EXPECT_EQ(PREFS->Car.h, height);
  EXPECT_EQ(GLOBALS->open_windows, 0);
}

TEST_F(RepVehicleWindowTest, AnotherCategoryAndNone) {
  VehicleReportWindow *d = open();
  choose(d, "Bike");
  EXPECT_EQ(meters(d), (std::vector<guint>{300}));
  EXPECT_EQ(report_label_text(d->lb_value[1][0]), "0 km");
  // One fill gives a distance of 0, and the figure per 100 km then has to be 0 and not a division
  // by zero.
  EXPECT_EQ(report_label_text(d->lb_value[0][1]), "0.00 l");
  choose(d, "");
  EXPECT_TRUE(meters(d).empty());
  // The totals have to be cleared along with the list, or the figures of Bike would stay.
  EXPECT_EQ(report_label_text(d->lb_value[1][4]), amount(0));
}

TEST_F(RepVehicleWindowTest, DatesCollectAgainAndKeepTheCategory) {
  VehicleReportWindow *d = open();
  // "All Date": from the first transaction's day to the last one's.
  EXPECT_EQ(d->filter->mindate, J(2024, 1, 5));
  // The range ends with the wallet's last transaction, not with today.
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 10));
  choose(d, "Car");
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->dates.from), J(2024, 2, 1));
  EXPECT_EQ(d->filter->mindate, J(2024, 2, 1));
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_CUSTOM);
  // A new date collects the categories again, which must not lose the one chosen before.
  EXPECT_EQ(entry_text(d), "Car");
  // 10500 is now the first fill, as those of January are out of range.
  EXPECT_EQ(meters(d), (std::vector<guint>{10500, 10800, 11000}));
  // The other costs of January, 15 of the 215, are gone as well.
  EXPECT_EQ(report_label_text(d->lb_value[1][3]), amount(-200));

  // A new fill shows after Refresh.
  w.add(J(2024, 3, 8), -40, 2, "d=11400 v=28");
  // The transaction went straight into the wallet, so the button is what makes the window collect
  // again. 8 March lies before the end date of 10 March, so the new fill is in range.
  g_signal_emit_by_name(d->bt_refresh, "clicked");
  EXPECT_EQ(meters(d).back(), 11400u);
}

TEST_F(RepVehicleWindowTest, ExportCsvReadBack) {
  VehicleReportWindow *d = open();
  // Returns the file name the dialog proposed, while the export is saved as car.csv.
  EXPECT_EQ(report_save_as(dir.path, "car", [&] { g_signal_emit_by_name(d->bt_export, "clicked"); }), "jv-vehicle.csv");
  const std::string csv = TempDir::read(dir.file("car.csv"));
  std::vector<std::string> lines;
  // Only text ended by a newline becomes a line, so the count below also requires the last row to
  // be ended.
  for (size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(csv.substr(start, end - start));
  // One heading line and the five fills.
  ASSERT_EQ(lines.size(), 6u) << csv;
  EXPECT_EQ(lines[0], "Date;Meter;Fuel;Price;Amount;Dist.;100 km;km/l");
  // Eight semicolons make nine fields, one more than the headings: the last field is the partial
  // mark, 0 or 1, and has no heading.
  for (size_t n = 1; n < lines.size(); ++n) EXPECT_EQ(std::count(lines[n].begin(), lines[n].end(), ';'), 8) << lines[n];
  char date[16];
  // The expected date comes from the program's own exchange format, so the test does not fix it.
  jv_date_exchange_text_get(date, sizeof date, J(2024, 2, 10));
  // The line of the third fill. The 14.30 shows that the value was rounded to one decimal before
  // it was written with two.
  EXPECT_EQ(lines[3], std::string(date) + ";10500;20.00;2.50;-50.00;300;7.00;14.30;0");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), ";1");  // the partial fill
}

TEST_F(RepVehicleWindowTest, MilesAndGallons) {
  PREFS->UnitIsMile = true;
  PREFS->UnitIsGal = true;
  // Called after both settings have changed and before the window opens, so that headings and
  // labels are made with the new units.
  prefs_units_update();
  VehicleReportWindow *d = open();
  // Same figures as in kilometres and litres: the setting changes only the unit shown and converts
  // nothing.
  EXPECT_EQ(report_label_text(d->lb_value[1][0]), "1000 mi.");
  EXPECT_EQ(report_label_text(d->lb_value[1][1]), "86.00 gal.");
  GtkTreeView *view = GTK_TREE_VIEW(d->lv_report);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 6)), "100 mi.");
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(view, 7)), "mi./gal.");
  // The text is made straight from the list here, without the save dialog, and copied before the
  // GString is freed.
  GString *csv = repvehicle_list_to_csv(d->lv_report);
  const std::string text = csv->str;
  g_string_free(csv, TRUE);
  // The export has to name the same units as the column headings on screen.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Date;Meter;Fuel;Price;Amount;Dist.;100 mi.;mi./gal.");
}

TEST_F(RepVehicleWindowTest, Picture) {
  VehicleReportWindow *d = open();
  // Wider than the stored 900 x 480, to give the columns and the summary more room in the picture.
  gtk_window_resize(GTK_WINDOW(d->window), 1000, 520);
  GuiShot shot = gui_shot_screen(d->window, "report-vehicle");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

}  // namespace

// List printing: the pagination arithmetic with a fixed-width measure, and
// under Xvfb real PDF files whose pages are counted, a drawn page and the
// error message box.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/gown.h"
#include "core/prefs.h"
#include "core/print-list.h"
#include "core/records.h"
#include "support/gui_shot.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-print.h"
#include "jv-paths.h"

namespace {

// Every character 10 points wide, bold ones 12; the texts measured are kept.
struct FixedMeasure {
  // Grows over all layouts done with the same object, in the order of measuring; nothing clears it
  // between two calls.
  std::vector<std::string> seen;
  // The returned function keeps a pointer to this object, so the FixedMeasure has to outlive every
  // layout that uses it.
  PrintMeasureFunc func() {
    return [this](const std::string &text, bool bold) {
      seen.push_back(text);
      return (double)text.size() * (bold ? 12 : 10);
    };
  }
};

// Builds tab-separated text with one header line and body_rows lines below it. The row number is
// cut to its last digit so that all cells are equally wide: with the field "r", row 25 reads "r5",
// as long as row 5.
std::string list_text(int body_rows, int columns, const std::string &field) {
  std::string text;
  for (int c = 0; c < columns; c++) text += (c ? "\t" : "") + std::string("Head") + std::to_string(c);
  text += "\n";
  for (int r = 1; r <= body_rows; r++) {
    for (int c = 0; c < columns; c++) text += (c ? "\t" : "") + field + std::to_string(r % 10);
    text += "\n";
  }
  return text;
}

// Title only: a header of 38 and 21 below, so 199 points hold 10 rows.
constexpr double TEN_ROWS_HIGH = 38 + 21 + 10 * 14;

// The column header alone takes 14 points; a title adds 24 to that and a subtitle another 21.
TEST(PrintListLayout, HeaderHeights) {
  EXPECT_EQ(print_list_header_height(true, true), 59);
  EXPECT_EQ(print_list_header_height(true, false), 38);
  EXPECT_EQ(print_list_header_height(false, false), 14);
}

// The 26 rows include the header as row 0, so body rows count from 1. Of the 199 points, 199 - 38
// - 21 = 140 are left for the body, which is 10 rows of 14, and 25 body rows need three pages.
TEST(PrintListLayout, RowsRunOnOverPagesWithoutRepeats) {
  PrintListJob job;
  FixedMeasure m;
  const std::string text = list_text(25, 2, "r");
  print_list_job_layout(job, text.c_str(), nullptr, true, false, 400, TEN_ROWS_HIGH, 0, m.func());
  EXPECT_EQ(job.row_count, 26);
  EXPECT_EQ(job.rows_per_page, 10);
  EXPECT_EQ(job.pages_down, 3);
  EXPECT_EQ(job.pages_across, 1);
  EXPECT_EQ(job.page_count, 3);
  // The end row is exclusive: the first page shows rows 1 to 10, and the last one only the five
  // rows 21 to 25.
  const int want[3][2] = {{1, 11}, {11, 21}, {21, 26}};
  for (int p = 0; p < 3; p++) {
    PrintListPage page = print_list_page_get(job, p);
    EXPECT_EQ(page.first_row, want[p][0]) << p;
    EXPECT_EQ(page.end_row, want[p][1]) << p;
  }
  EXPECT_EQ(print_list_page_text(1, job.page_count), "page 1/3");

  // Exactly a page full, and a header without body.
  print_list_job_layout(job, list_text(20, 2, "r").c_str(), nullptr, true, false, 400, TEN_ROWS_HIGH, 0, m.func());
  // 20 rows fill two pages of 10 exactly, without an empty third one.
  EXPECT_EQ(job.pages_down, 2);
  print_list_job_layout(job, list_text(0, 2, "r").c_str(), nullptr, true, false, 400, TEN_ROWS_HIGH, 0, m.func());
  EXPECT_EQ(job.page_count, 1);
}

TEST(PrintListLayout, WideListsGoIntoSlicesSideBySide) {
  PrintListJob job;
  FixedMeasure m;
  // Four columns of 196 points (190 measured + 6) on a page of 400: two
  // columns a slice, twice as many pages as a narrow list.
  const std::string text = list_text(25, 4, std::string(18, 'w'));
  print_list_job_layout(job, text.c_str(), nullptr, true, false, 400, TEN_ROWS_HIGH, 0, m.func());
  // The list of widths has one entry more than there are columns, a closing 0. The cells decide
  // here: 18 letters and a digit make 190, while the bold "Head0" needs only 60.
  EXPECT_EQ(job.widths, (std::vector<double>{196, 196, 196, 196, 0}));
  EXPECT_EQ(job.pages_across, 2);
  EXPECT_EQ(job.page_count, 6);
  // Slice by slice: pages 0-2 show columns 0-1, pages 3-5 columns 2-3.
  PrintListPage p3 = print_list_page_get(job, 3);
  // Slices count from 1 but vpage from 0. With three pages down, page 3 gives 3 / 3 = 1, the
  // second slice, and 3 % 3 = 0, its top page.
  EXPECT_EQ(p3.slice, 2);
  EXPECT_EQ(p3.vpage, 0);
  EXPECT_EQ(p3.first_column, 2);
  EXPECT_EQ(p3.end_column, 4);
  EXPECT_EQ(print_list_page_get(job, 2).end_column, 2);
  // 5 % 3 = 2, so this is the third page of its slice and starts at the same row as page 2 does.
  EXPECT_EQ(print_list_page_get(job, 5).first_row, 21);
}

TEST(PrintListLayout, EveryPageHoldsARowAndEverySliceAColumn) {
  PrintListJob job;
  FixedMeasure m;
  // A column wider than the page fills a slice alone; a page lower than its
  // header still takes one row.
  const std::string text = "Name\tAmount\tNote\n" + std::string("a very long name indeed\t1.00\tx\n") + "b\t2.00\ty\n";
  // The name column needs 23 * 10 + 6 = 236 points, more than the 140 of the page. The other two
  // need 78 and 54, together 132, and share the second slice. Two slices times two body rows at
  // one row a page make four pages.
  print_list_job_layout(job, text.c_str(), nullptr, true, true, 140, 10, 0, m.func());
  EXPECT_EQ(job.rows_per_page, 1);
  EXPECT_EQ(job.pages_down, 2);
  EXPECT_EQ(job.slice_first, (std::vector<int>{0, 1}));
  EXPECT_EQ(job.page_count, 4);
  // On a page of one point no two columns fit together, so each gets its own slice. The loop below
  // checks that no page has an empty range of rows or columns.
  print_list_job_layout(job, text.c_str(), nullptr, false, false, 1, 1, 0, m.func());
  EXPECT_EQ(job.slice_first, (std::vector<int>{0, 1, 2}));
  for (int p = 0; p < job.page_count; p++) {
    PrintListPage page = print_list_page_get(job, p);
    EXPECT_LT(page.first_column, page.end_column) << p;
    EXPECT_LT(page.first_row, page.end_row) << p;
  }
}

TEST(PrintListLayout, HighlightedRowsAndShortRows) {
  PrintListJob job;
  FixedMeasure m;
  const std::string text = "Name\tAmount\n#Total\t100.00\nplain\n\nx\n";
  // The list of left-aligned columns ends with -1, so this one is empty; column 0 is left-aligned
  // all the same.
  const int8_t left[] = {-1};
  print_list_job_layout(job, text.c_str(), left, false, false, 400, 400, 0, m.func());
  ASSERT_EQ(job.row_count, 3);  // the empty and the one-character lines are no rows
  EXPECT_TRUE(job.rows[0].bold);
  EXPECT_TRUE(job.rows[1].bold);
  EXPECT_EQ(job.rows[1].fields, (std::vector<std::string>{"Total", "100.00"}));
  EXPECT_FALSE(job.rows[2].bold);
  EXPECT_EQ(job.rows[2].fields.size(), 1u);
  // "#Total" is measured without its '#', in bold: 5 * 12 + 6.
  EXPECT_EQ(job.widths[0], 66);
  // The '#' only marks a row as highlighted. It has to go before measuring, or the column would
  // come out 12 points too wide.
  EXPECT_EQ(std::count(m.seen.begin(), m.seen.end(), "#Total"), 0);
  // Column 0 is left-aligned, the amount right-aligned.
  EXPECT_EQ(job.left_aligned, (std::vector<bool>{true, false}));
}

TEST(PrintListLayout, LeftColumnsAndModeOne) {
  PrintListJob job;
  FixedMeasure m;
  // Widths 0, 4, 5, 6 measured; 1, 2, 3 share what they leave of 600.
  const std::string text = "abcd\tx\tx\tx\tabc\tabc\tabcdefgh\nd\tm\tp\tc\tn\tq\tr\n";
  // There is no column 9 in this text; the entry changes nothing in the alignment checked below.
  const int8_t left[] = {2, 3, 9, -1};
  print_list_job_layout(job, text.c_str(), left, false, false, 600, 400, 1, m.func());
  // Bold header: 4*12+6 = 54, 3*12+6 = 42 twice, 8*12+6 = 102; rest 360.
  EXPECT_EQ(job.widths, (std::vector<double>{54, 90, 90, 180, 42, 42, 102, 0}));
  EXPECT_EQ(job.left_aligned, (std::vector<bool>{true, false, true, true, false, false, false}));
  // Mode 0 keeps the measured widths.
  print_list_job_layout(job, text.c_str(), left, false, false, 600, 400, 0, m.func());
  // The bold header "x" decides with 12 + 6 = 18; the "c" below it needs only 10 + 6 = 16.
  EXPECT_EQ(job.widths[3], 18);
}

TEST(PrintListLayout, OutputNamesStayInTheirFolder) {
  struct NameCase {
    const char *given;
    const char *safe;
  };
  // Slashes, backslashes and colons become '-', and each leading dot becomes '_', while later dots
  // stay, as in "__-..-etc-passwd". A ".pdf" ending is dropped in either case of letters, and an
  // empty or null name turns into "jv".
  const NameCase cases[] = {
      {"jv-Checking.pdf", "jv-Checking"},
      {"../../etc/passwd", "__-..-etc-passwd"},
      {"..\\windows\\x.PDF", "__-windows-x"},
      {".hidden", "_hidden"},
      {"C:boot", "C-boot"},
      {"", "jv"},
      {nullptr, "jv"},
  };
  for (const NameCase &c : cases) EXPECT_EQ(print_list_basename_safe(c.given), c.safe) << (c.given ? c.given : "null");
  // The "jv-" prefix comes first, so the dots of "../up" no longer lead the name and are kept.
  EXPECT_EQ(print_list_output_basename("Savings/2024"), "jv-Savings-2024");
  EXPECT_EQ(print_list_output_basename("../up"), "jv-..-up");
}

// ---------------------------------------------------------------- with GTK

class PrintListGtkTest : public ::testing::Test {
 protected:
  AppGlobals globals;
  Preferences prefs;
  std::string dir;

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
    // A fixed value instead of the clock, so that code reading it gets the same day on every run.
    globals.today = 739000;
    dir = take_string(g_dir_make_tmp("jv-print-XXXXXX", nullptr));
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    // g_rmdir removes only an empty folder, so the files go first. The loop does not descend: a
    // test that makes a subfolder with files in it must clear that itself.
    if (GDir *d = g_dir_open(dir.c_str(), 0, nullptr)) {
      while (const gchar *n = g_dir_read_name(d)) g_remove((dir + "/" + n).c_str());
      g_dir_close(d);
    }
    g_rmdir(dir.c_str());
    prefs_cleanup();
    GLOBALS = nullptr;
    PREFS = nullptr;
  }

  // A4 with margins of 36 points: 523 x 769 points to print on, 50 rows a
  // page under a title.
  static GtkPageSetup *a4() {
    // The caller owns the returned setup and has to unref it. The 50 rows come from (769 - 38 -
    // 21) / 14 = 50.7, rounded down.
    GtkPageSetup *setup = gtk_page_setup_new();
    GtkPaperSize *paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, paper);
    // The page setup keeps its own copy of the paper size, so this one can be freed at once.
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, 36, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, 36, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, 36, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, 36, GTK_UNIT_POINTS);
    return setup;
  }

  // Pages of a PDF file as its page objects tell.
  static int pdf_pages(const std::string &path) {
    gchar *raw = nullptr;
    gsize len = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &len, nullptr)) return -1;
    // Built with the length, since a PDF is binary and a zero byte would otherwise end the string
    // early.
    const std::string pdf(raw, len);
    g_free(raw);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    int count = 0;
    // The search text also matches "/Type /Pages", the node that groups the pages, so its 12
    // characters are compared and such hits are left out. Only page objects that stand
    // uncompressed in the file are found.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
      if (pdf.compare(at, 12, "/Type /Pages") != 0) count++;
    return count;
  }

  // Pictures go to the build folder rather than to dir, because TearDown empties that one and they
  // are meant to outlast the test.
  static std::string shot_path(const char *name) {
    const std::string shots = std::string(JV_BUILD_DIR) + "/shots";
    g_mkdir_with_parents(shots.c_str(), 0755);
    return shots + "/" + name + ".png";
  }
};

TEST_F(PrintListGtkTest, LongAndWideListsGiveTheirPageCountInThePdf) {
  GtkPageSetup *setup = a4();
  // Columns of 60 'M' are wider than the page: one slice each.
  const std::string wide = std::string(60, 'M');
  struct PdfCase {
    const char *name;
    std::string text;
    int pages;
  };
  // Page counts are pages down times slices: 120 rows at 50 a page need 3, and three columns too
  // wide for the page make 3 slices, so the last case has 3 * 3 = 9.
  const PdfCase cases[] = {
      {"short", list_text(10, 3, "v"), 1},
      {"long", list_text(120, 3, "v"), 3},
      {"wide", list_text(10, 3, wide), 3},
      {"long and wide", list_text(120, 3, wide), 9},
  };
  for (const PdfCase &c : cases) {
    const std::string path = dir + "/" + c.name + ".pdf";
    // Declared inside the loop because a GError pointer has to be null before each call.
    g_autoptr(GError) error = nullptr;
    const int8_t left[] = {1, -1};
    EXPECT_EQ(print_list_text_export_pdf(path.c_str(), setup, c.text.c_str(), left, "Account list", nullptr, 0, &error),
              c.pages)
        << c.name;
    EXPECT_EQ(error, nullptr) << c.name;
    // The returned count is what the layout planned; this one is read from the file itself, so a
    // page that was planned but not written shows up.
    EXPECT_EQ(pdf_pages(path), c.pages) << c.name;
  }
  g_object_unref(setup);
}

TEST_F(PrintListGtkTest, ExportToAMissingFolderFails) {
  g_autoptr(GError) error = nullptr;
  const std::string path = dir + "/missing/list.pdf";
  // Failure is told by a count of 0 together with the error, and no partial file may remain. The
  // page setup, the left columns and the subtitle are all given as null here.
  EXPECT_EQ(print_list_text_export_pdf(path.c_str(), nullptr, "A\tB\nx1\t2\n", nullptr, "T", nullptr, 0, &error), 0);
  EXPECT_NE(error, nullptr);
  EXPECT_FALSE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(PrintListGtkTest, DrawnPageShowsTitleHeaderBodyAndFooter) {
  const double W = 595, H = 842;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, (int)W, (int)H);
  cairo_t *cr = cairo_create(surface);
  // A new image surface starts out black. Without the white ground, the counts of dark pixels
  // below would be above zero even if nothing had been drawn.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  std::string text = "Date\tPayee\tMemo\tAmount\n";
  for (int i = 1; i <= 80; i++)
    text += "2024-01-" + std::to_string(i % 28 + 1) + "\tPayee " + std::to_string(i) +
            "\tA memo long enough to be cut at the column's end, or so it seems\t" + std::to_string(i * 3) + ".50\n";
  // Brings the body to 81 rows; as the first page takes 54, the second one has 27 to show.
  text += "#Total\t\t\t12345.00\n";
  const int8_t left[] = {1, 2, -1};
  const std::string title = "A very long title of a list of transactions that does not fit on one line of the page";
  const int pages = print_list_page_render(cr, W, H, text.c_str(), left, title.c_str(), "Subtitle", 1, 1);
  EXPECT_EQ(pages, 2);  // (842 - 59 - 21) / 14 = 54 rows a page, 81 body rows
  cairo_destroy(cr);
  const std::string png = shot_path("print-list-page-2");
  EXPECT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);

  // Something was drawn into the footer band and the body.
  cairo_surface_flush(surface);
  const unsigned char *data = cairo_image_surface_get_data(surface);
  // The rows of the image may be padded, so they are addressed by the stride and not by width * 4.
  const int stride = cairo_image_surface_get_stride(surface);
  // Counts the pixels in the rows from y0 up to but not including y1 that are darker than half.
  // Each pixel has four bytes, and byte 1 is a colour channel in either byte order: green on
  // little-endian machines, red on big-endian ones.
  auto dark_in = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = 0; x < (int)W; x++)
        if (data[y * stride + x * 4 + 1] < 128) n++;
    return n;
  };
  EXPECT_GT(dark_in((int)H - 12, (int)H), 0);
  // Starts at 65, below the 59 points that title, subtitle and column header take, so only body
  // rows can count.
  EXPECT_GT(dark_in(65, 200), 0);
  cairo_surface_destroy(surface);
}

// Answers the print dialog as a person printing to a file does: picks the
// "Print to File" printer in the list, keeps the file the dialog then shows
// and presses Print.
struct PrintDialogAnswer {
  std::string output_uri;
  bool answered = false;
  int polls = 0;  // a dialog that never offers the printer is cancelled

  // Has the signature of a GtkCallback so that it can hand itself to gtk_container_forall. That
  // call also visits internal children, which gtk_container_foreach would leave out. The vector to
  // fill travels in data.
  static void find_views(GtkWidget *widget, gpointer data) {
    if (GTK_IS_TREE_VIEW(widget)) static_cast<std::vector<GtkTreeView *> *>(data)->push_back(GTK_TREE_VIEW(widget));
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), find_views, data);
  }

  // Selects the row of the file printer in the dialog's printer list.
  static void file_printer_select(GtkPrintUnixDialog *dialog) {
    // The dialog gives no access to its printer list, so every tree view in it is searched, and in
    // each model every column that can hold an object. The first virtual printer found is
    // selected; if the list is still empty, nothing happens and the next poll tries again.
    std::vector<GtkTreeView *> views;
    find_views(GTK_WIDGET(dialog), &views);
    for (GtkTreeView *view : views) {
      GtkTreeModel *model = gtk_tree_view_get_model(view);
      if (!model) continue;
      GtkTreeIter iter;
      for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
        for (int c = 0; c < gtk_tree_model_get_n_columns(model); c++) {
          // gtk_tree_model_get writes a value of the column's own type, so only object columns may
          // be read into an object pointer.
          if (!g_type_is_a(gtk_tree_model_get_column_type(model, c), G_TYPE_OBJECT)) continue;
          // The model hands out a reference of its own, which is released at the end of each
          // round; an empty cell leaves null, and GTK_IS_PRINTER refuses that.
          g_autoptr(GObject) object = nullptr;
          gtk_tree_model_get(model, &iter, c, &object, -1);
          if (GTK_IS_PRINTER(object) && gtk_printer_is_virtual(GTK_PRINTER(object))) {
            gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
            return;
          }
        }
    }
  }

  // Called by the main loop while the print call is blocked in its dialog. It goes on polling
  // until the dialog is visible, then until the file printer is selected, and only then reads the
  // output file and presses Print.
  static gboolean poll(gpointer data) {
    auto *self = static_cast<PrintDialogAnswer *>(data);
    GList *toplevels = gtk_window_list_toplevels();
    GtkPrintUnixDialog *dialog = nullptr;
    for (GList *l = toplevels; l; l = l->next)
      if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        dialog = GTK_PRINT_UNIX_DIALOG(l->data);
    g_list_free(toplevels);
    // Waiting for the dialog to appear is not counted in polls; only rounds with an open dialog
    // are.
    if (!dialog) return G_SOURCE_CONTINUE;
    GtkPrinter *printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    if (!printer || !gtk_printer_is_virtual(printer)) {
      // At 20 ms a round, the limit is reached after about 20 seconds. The cancel lets the blocked
      // print call return, and answered stays false, which the test reports.
      if (++self->polls > 1000) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
      }
      file_printer_select(dialog);
      // The selection is not trusted yet: the next round asks the dialog again which printer it
      // has taken.
      return G_SOURCE_CONTINUE;
    }
    g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(dialog);
    const char *uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    self->output_uri = uri ? uri : "";
    self->answered = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }
};

// The words of a PDF file's text, as pdftotext reads them.
std::string pdf_text(const std::string &path) {
  // The "-" sends the text to standard output, where g_spawn_sync collects it. A program that
  // cannot be started or that exits with an error gives an empty string, so the searches for words
  // then fail.
  const gchar *argv[] = {"pdftotext", "-layout", path.c_str(), "-", nullptr};
  g_autofree gchar *out = nullptr;
  gint status = -1;
  if (!g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
                    &status, nullptr) ||
      !g_spawn_check_wait_status(status, nullptr))
    return {};
  return out ? out : "";
}

TEST_F(PrintListGtkTest, PrintingToAFileWritesThePdfInTheExportFolder) {
  g_autofree gchar *pdftotext = g_find_program_in_path("pdftotext");
  if (!pdftotext) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // Only the file printer: no printing system is asked.
  g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);
  PREFS->ExportPath = dir;
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(parent);

  const std::string title = "Checking";
  const std::string text = "Date\tPayee\tAmount\n01/02/2024\tBakery Smith\t-12.50\n03/02/2024\tSalary\t2450.00\n";
  PrintDialogAnswer answer;
  // Started before the print call, because that one returns only after its dialog has been
  // answered. The source holds the address of answer, which therefore has to outlive it.
  const guint source = g_timeout_add(20, &PrintDialogAnswer::poll, &answer);
  {
    UiDialogScript script;  // a failure would be reported here
    print_list_text_run(GTK_WINDOW(parent), text.c_str(), nullptr, title.c_str(), nullptr,
                        (print_list_output_basename(title.c_str()) + ".pdf").c_str(), 0);
    // The text after << is evaluated only when the check fails, so seen()[0] exists whenever it is
    // read.
    EXPECT_TRUE(script.seen().empty()) << script.seen()[0].secondary;
  }
  // The poll removes its own source after an answer and after giving up at more than 1000 rounds.
  // Only a source that still runs may be removed here; GLib complains about an unknown id.
  if (!answer.answered && answer.polls <= 1000) g_source_remove(source);
  ASSERT_TRUE(answer.answered) << "no print dialog with the file printer";

  // The dialog proposes the list's name in the export folder, and Print
  // writes it there.
  const std::string path = dir + "/jv-Checking.pdf";
  g_autofree gchar *expected_uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  EXPECT_EQ(answer.output_uri, expected_uri);
  ASSERT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) << path;
  const std::string printed = pdf_text(path);
  EXPECT_NE(printed.find("Checking"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Bakery Smith"), std::string::npos) << printed;
  EXPECT_NE(printed.find("-12.50"), std::string::npos) << printed;
  gtk_widget_destroy(parent);
}

TEST_F(PrintListGtkTest, FailedPrintToFileNamesTheFile) {
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Permission denied");
  g_autoptr(GtkPrintSettings) to_file = gtk_print_settings_new();
  // The name holds an escaped space and an escaped '#'. The message has to show the decoded path,
  // so "%20%231" must read " #1".
  gtk_print_settings_set(to_file, GTK_PRINT_SETTINGS_OUTPUT_URI, "file:///tmp/no%20such/jv-Checking%20%231.pdf");
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_CLOSE);
    // With an output file in the settings, the failure goes through the scripted dialog, which is
    // closed by the time the call returns, so there is no box to hand back.
    EXPECT_EQ(print_list_failure_show(GTK_WINDOW(parent), to_file, error), nullptr);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].primary, "File error");
    EXPECT_NE(script.seen()[0].secondary.find("/tmp/no such/jv-Checking #1.pdf"), std::string::npos)
        << script.seen()[0].secondary;
    EXPECT_NE(script.seen()[0].secondary.find("Permission denied"), std::string::npos);
  }
  // A printer, not a file: the printing system's message in the box.
  g_autoptr(GtkPrintSettings) to_printer = gtk_print_settings_new();
  // Without an output file the box is returned still open, no script is needed for it, and the
  // test destroys it.
  GtkWidget *box = print_list_failure_show(GTK_WINDOW(parent), to_printer, error);
  ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(box));
  g_autofree gchar *shown = nullptr;
  g_object_get(box, "text", &shown, nullptr);
  EXPECT_STREQ(shown, "Permission denied");
  gtk_widget_destroy(box);
  gtk_widget_destroy(parent);
}

TEST_F(PrintListGtkTest, ErrorBoxShowsPlainTextAndClosesOnResponse) {
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(parent);
  GtkWidget *dialog = print_list_error_show(GTK_WINDOW(parent), "Printer <b>lp0</b> & co: not ready");
  ASSERT_TRUE(GTK_IS_MESSAGE_DIALOG(dialog));
  gchar *shown = nullptr;
  // Starts as TRUE so that the FALSE expected below can only come from the dialog.
  gboolean markup = TRUE;
  g_object_get(dialog, "text", &shown, "use-markup", &markup, nullptr);
  EXPECT_STREQ(shown, "Printer <b>lp0</b> & co: not ready");
  EXPECT_FALSE(markup);
  g_free(shown);
  // The box does not block its parent; it only stays on top of it as a transient window.
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(parent));
  const GuiShot shot = gui_shot_write(dialog, "print-error-box");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  // Clears the variable dialog itself when the box is gone, so the null check after the response
  // proves that closing also destroys the box.
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  EXPECT_EQ(dialog, nullptr);
  gtk_widget_destroy(parent);
}

}  // namespace

/*
 * Prints a text list as pages with a title, a repeated header row and a footer. The caller's texts
 * are copied into a job, the job is laid out for a page size, and pages are then drawn from that
 * layout one at a time. With a GTK print operation the begin, draw and end signals drive these
 * steps, for the print dialog and for PDF export alike; the page renderer takes the same steps
 * directly on a cairo context. Layout must come before drawing, as it fills the rows, widths and
 * page count that drawing reads.
 */
#include "widgets/ui-print.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/print-list.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"

namespace {

// Column widths are measured in this font, not in the one the rows are drawn in, so a change of
// ROW_FONT alone does not move the columns.
constexpr const char *MEASURE_FONT = "Georgia 12";
constexpr const char *TITLE_FONT = "Helvetica Bold 18";
constexpr const char *SUBTITLE_FONT = "Helvetica Bold 15";
constexpr const char *ROW_FONT = "Helvetica 12";
constexpr const char *ROW_FONT_BOLD = "Helvetica Bold 12";
constexpr const char *FOOTER_FONT = "Helvetica 9";
constexpr double FOOTER_OFFSET = 9;
constexpr double FOOTER_RIGHT_GAP = 4;
constexpr const char *JOB_KEY = "print-list-job";

// The job of one print operation, with its own copies of the texts.
struct PrintListData {
  std::string text, title, subtitle;
  bool has_subtitle = false;
  std::vector<int8_t> left_columns;  // ends with -1
  int mode = 0;
  PrintListJob job;
};

void font_set(PangoLayout *layout, const char *font) {
  PangoFontDescription *desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
}

// One layout serves a whole page, so the width and ellipsis left by the previous text are reset
// here. Without that, a right-aligned cell after a left-aligned one would be cut or wrapped to the
// wrong width.
void layout_plain(PangoLayout *layout, const char *font, const std::string &text) {
  font_set(layout, font);
  pango_layout_set_width(layout, -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_text(layout, text.c_str(), (int)text.size());
}

// Hands the row and column split to print_list_job_layout, which gets text widths through the
// callback. The callback refers to the two layouts local to this function, so it is valid only
// during the call.
void job_layout(PrintListData &d, PangoContext *pctx, double width, double height) {
  g_autoptr(PangoLayout) normal = pango_layout_new(pctx);
  g_autoptr(PangoLayout) bold = pango_layout_new(pctx);
  font_set(normal, MEASURE_FONT);
  PangoFontDescription *desc = pango_font_description_from_string(MEASURE_FONT);
  pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(bold, desc);
  pango_font_description_free(desc);
  auto measure = [&](const std::string &text, bool is_bold) {
    PangoLayout *l = is_bold ? bold : normal;
    pango_layout_set_text(l, text.c_str(), (int)text.size());
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    return (double)w;
  };
  print_list_job_layout(d.job, d.text.c_str(), d.left_columns.data(), !d.title.empty(), d.has_subtitle, width, height,
                        d.mode, measure);
}

// Draws the columns from first_column up to, but not including, end_column, starting at the left
// edge of the page. A row with fewer fields than columns leaves the rest blank.
void row_draw(cairo_t *cr, PangoLayout *layout, const PrintListJob &job, const PrintListRow &row,
              const PrintListPage &page, double y, const char *font) {
  double x = 0;
  for (int c = page.first_column; c < page.end_column; c++) {
    const double w = job.widths[(size_t)c];
    if ((size_t)c < row.fields.size()) {
      layout_plain(layout, font, row.fields[(size_t)c]);
      if (job.left_aligned[(size_t)c]) {
        // Pango takes widths in its own units, PANGO_SCALE to one unit of the page. A text too
        // long for its column ends in an ellipsis.
        pango_layout_set_width(layout, (int)(w * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_move_to(cr, x, y);
      } else {
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        // The right edge of the text stays one padding inside the column: a text 30 wide in a
        // column 80 wide that starts at 100 begins at 150 less the padding. It is not shortened,
        // so a wider text reaches into the column on its left.
        cairo_move_to(cr, x + w - PRINT_COLUMN_PADDING - tw, y);
      }
      pango_cairo_show_layout(cr, layout);
    }
    x += w;
  }
}

// Uses the program's own current day when it is set, and the system clock otherwise. The result is
// the short weekday and the date in the locale's form, or an empty string if they do not fit the
// buffer.
std::string today_text() {
  GDate d;
  g_date_clear(&d, 1);
  if (GLOBALS && GLOBALS->today)
    d = jv_date_of(GLOBALS->today);
  else
    g_date_set_time_t(&d, time(nullptr));
  char buf[128];
  gsize n = g_date_strftime(buf, sizeof buf, "%a %x", &d);
  return std::string(buf, n);
}

void footer_draw(cairo_t *cr, PangoLayout *layout, const PrintListJob &job, int page) {
  const double W = job.page_width, H = job.page_height;
  // A negative align puts the text at the left edge, zero centres it and a positive one sets it
  // near the right edge.
  auto place = [&](const std::string &text, int align) {
    layout_plain(layout, FOOTER_FONT, text);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    const double x = align < 0 ? 0 : align == 0 ? (W - tw) / 2 : W - FOOTER_RIGHT_GAP - tw;
    // At the page height minus 9, kept inside the page.
    const double y = std::min(H - FOOTER_OFFSET, H - th);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
  };
  place(today_text(), -1);
  place("Jarvelle", 0);
  place(print_list_page_text(page + 1, job.page_count), 1);
}

// Draws one page, counted from 0, of a job that is already laid out. A job without rows draws
// nothing, not even the footer, which also protects the access to row 0 below.
void page_draw(cairo_t *cr, PangoContext *pctx, const PrintListData &d, int page) {
  const PrintListJob &job = d.job;
  if (job.rows.empty()) return;
  const PrintListPage p = print_list_page_get(job, page);
  g_autoptr(PangoLayout) layout = pango_layout_new(pctx);
  cairo_set_source_rgb(cr, 0, 0, 0);

  if (!d.title.empty()) {
    layout_plain(layout, TITLE_FONT, d.title);
    pango_layout_set_width(layout, (int)(job.page_width * PANGO_SCALE));
    // A title wider than the page loses its beginning and keeps its end.
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
  }
  if (d.has_subtitle) {
    layout_plain(layout, SUBTITLE_FONT, d.subtitle);
    cairo_move_to(cr, 0, PRINT_TITLE_HEIGHT);
    pango_cairo_show_layout(cr, layout);
  }
  // Row 0 holds the column headings and is repeated in bold on each page, limited to that page's
  // columns. With a header height of 60 it is drawn at 48, and the first row of the page at 66.
  row_draw(cr, layout, job, job.rows[0], p, job.header_height - 12, ROW_FONT_BOLD);
  double y = job.header_height + 6;
  for (int r = p.first_row; r < p.end_row; r++, y += PRINT_ROW_HEIGHT) {
    const PrintListRow &row = job.rows[(size_t)r];
    row_draw(cr, layout, job, row, p, y, row.bold ? ROW_FONT_BOLD : ROW_FONT);
  }
  footer_draw(cr, layout, job, page);
}

PrintListData *job_of(GtkPrintOperation *op) {
  return static_cast<PrintListData *>(g_object_get_data(G_OBJECT(op), JOB_KEY));
}

// The paper and margins are final only once printing begins, so the layout is made here and not
// when the operation is created. GTK needs the page count before it asks for the first page.
void print_begin(GtkPrintOperation *op, GtkPrintContext *ctx, gpointer) {
  PrintListData *d = job_of(op);
  if (!d) return;
  JvObjectPtr<PangoContext> pctx(gtk_print_context_create_pango_context(ctx));
  job_layout(*d, pctx.get(), gtk_print_context_get_width(ctx), gtk_print_context_get_height(ctx));
  gtk_print_operation_set_n_pages(op, d->job.page_count);
}

void print_draw_page(GtkPrintOperation *op, GtkPrintContext *ctx, gint page, gpointer) {
  PrintListData *d = job_of(op);
  if (!d) return;
  JvObjectPtr<PangoContext> pctx(gtk_print_context_create_pango_context(ctx));
  page_draw(gtk_print_context_get_cairo_context(ctx), pctx.get(), *d, page);
}

// Drops the laid-out rows but keeps the texts, which live until the operation itself is freed.
void print_end(GtkPrintOperation *op, GtkPrintContext *, gpointer) {
  if (PrintListData *d = job_of(op)) d->job = PrintListJob{};
}

void data_free(gpointer p) { delete static_cast<PrintListData *>(p); }

// A null subtitle means none, while an empty one still counts as a subtitle for the layout. For
// the title, null and empty are the same.
std::unique_ptr<PrintListData> data_new(const char *text, const int8_t *left_columns, const char *title,
                                        const char *subtitle, int mode) {
  auto d = std::make_unique<PrintListData>();
  d->text = text ? text : "";
  d->title = title ? title : "";
  d->has_subtitle = subtitle != nullptr;
  d->subtitle = subtitle ? subtitle : "";
  // Copies up to the -1 that ends the caller's list, or 127 entries at most. The copy gets its own
  // -1 in either case, so a null list becomes just the end mark.
  for (int i = 0; left_columns && left_columns[i] != -1 && i < 127; i++) d->left_columns.push_back(left_columns[i]);
  d->left_columns.push_back(-1);
  d->mode = mode;
  return d;
}

GtkPrintOperation *operation_new(std::unique_ptr<PrintListData> data) {
  GtkPrintOperation *op = gtk_print_operation_new();
  // The operation takes over the job and deletes it through data_free when it is finalized, so the
  // callbacks can borrow the pointer freely.
  g_object_set_data_full(G_OBJECT(op), JOB_KEY, data.release(), data_free);
  g_signal_connect(op, "begin-print", G_CALLBACK(print_begin), nullptr);
  g_signal_connect(op, "draw-page", G_CALLBACK(print_draw_page), nullptr);
  g_signal_connect(op, "end-print", G_CALLBACK(print_end), nullptr);
  // Without the full page, the origin and the size of the print context cover the area inside the
  // margins. The fixed offsets and heights used in drawing therefore count in points from the
  // margin corner.
  gtk_print_operation_set_use_full_page(op, FALSE);
  gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
  return op;
}

void error_response(GtkDialog *dialog, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

}  // namespace

// Shows the dialog and returns at once, without waiting for an answer. Any response destroys it,
// so the returned pointer is good only until then. The message goes in as an argument, which keeps
// a percent sign in it from being read as a format.
GtkWidget *print_list_error_show(GtkWindow *parent, const char *message) {
  GtkWidget *dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message ? message : _("Unknown error"));
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  g_signal_connect(dialog, "response", G_CALLBACK(error_response), nullptr);
  gtk_widget_show(dialog);
  return dialog;
}

// When the settings name an output file, the message tells which file failed, runs to its end and
// leaves no dialog to return. Without settings, or with a URI that is not a local file, the plain
// error dialog is shown and returned instead.
GtkWidget *print_list_failure_show(GtkWindow *parent, GtkPrintSettings *settings, const GError *error) {
  const char *message = error && error->message ? error->message : _("Unknown error");
  const char *uri = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  g_autofree gchar *path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
  if (!path) return print_list_error_show(parent, message);
  g_autofree gchar *display = g_filename_display_name(path);
  ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("File error"), _("The file '%s' could not be written: %s"), display,
                    message);
  return nullptr;
}

void print_list_text_run(GtkWindow *parent, const char *text, const int8_t *left_columns, const char *title,
                         const char *subtitle, const char *basename, int mode) {
  g_autoptr(GtkPrintOperation) op = operation_new(data_new(text, left_columns, title, subtitle, mode));
  // Adds the choice of paper size and orientation to the print dialog.
  gtk_print_operation_set_embed_page_setup(op, TRUE);
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, print_list_basename_safe(basename).c_str());
  // The file printer takes the folder as a plain path; a URI there leaves
  // its file field empty and the print fails.
  if (PREFS && !PREFS->ExportPath.empty())
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_DIR, PREFS->ExportPath.c_str());
  gtk_print_operation_set_print_settings(op, settings);
  g_autoptr(GError) error = nullptr;
  // A cancelled dialog is not an error and shows nothing. The settings are read back from the
  // operation, since the dialog may have replaced the ones set above with the user's own output
  // file.
  if (gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, &error) ==
      GTK_PRINT_OPERATION_RESULT_ERROR)
    print_list_failure_show(parent, gtk_print_operation_get_print_settings(op), error);
}

// Returns the number of pages written, or 0 on failure with the error left to the caller; no
// message is shown. A null setup keeps GTK's default paper.
int print_list_text_export_pdf(const char *path, GtkPageSetup *setup, const char *text, const int8_t *left_columns,
                               const char *title, const char *subtitle, int mode, GError **error) {
  g_return_val_if_fail(path != nullptr, 0);
  g_autoptr(GtkPrintOperation) op = operation_new(data_new(text, left_columns, title, subtitle, mode));
  if (setup) gtk_print_operation_set_default_page_setup(op, setup);
  gtk_print_operation_set_export_filename(op, path);
  GtkPrintOperationResult res = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, error);
  if (res == GTK_PRINT_OPERATION_RESULT_ERROR) return 0;
  int pages = 0;
  // The count is known only after the run, because print_begin sets it.
  g_object_get(op, "n-pages", &pages, nullptr);
  return pages;
}

// Draws a single page, counted from 0, and returns the count of all pages, so a caller can learn
// from the first call how many more to ask for.
int print_list_page_render(cairo_t *cr, double width, double height, const char *text, const int8_t *left_columns,
                           const char *title, const char *subtitle, int mode, int page) {
  g_return_val_if_fail(cr != nullptr, 0);
  auto d = data_new(text, left_columns, title, subtitle, mode);
  JvObjectPtr<PangoContext> pctx(pango_cairo_create_context(cr));
  // At 72 dots per inch one point is one cairo unit, so text sizes agree with a width and height
  // given in points.
  pango_cairo_context_set_resolution(pctx.get(), 72);
  job_layout(*d, pctx.get(), width, height);
  page_draw(cr, pctx.get(), *d, page);
  return d->job.page_count;
}

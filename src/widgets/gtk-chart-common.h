// Pieces both chart widgets share: amount texts, text layouts in the chart
// fonts, the breadcrumb label, the pointer cursor and the print run.
#pragma once

#include <cstdint>
#include <string>

#include <cairo.h>
#include <gtk/gtk.h>

// Amount texts are cut to this many bytes, on a character boundary.
constexpr size_t CHART_TEXT_MAX = 127;

// The text cut to at most `max` bytes without splitting a UTF-8 character;
// invalid UTF-8 is cut where it starts.
std::string chart_text_cut(std::string text, size_t max = CHART_TEXT_MAX);
// jv_amount_format (or its no-decimal form) as a string.
std::string chart_amount_text(double amount, uint32_t kcur, bool minor, bool nodecimal = false);

// A legend share: "%.2f%%".
std::string chart_rate_text(double rate);

// Scale of the title font, and of the small font when asked for.
constexpr double CHART_FONT_TITLE = 1.44;
constexpr double CHART_FONT_SMALL = 0.8333333333333;

// A new layout on the context in the font scaled by `scale` (font NULL:
// Pango's default).
PangoLayout *chart_layout_new(cairo_t *cr, const PangoFontDescription *font, double scale);
// Plain text (never markup); the size in pixels, truncated.
void chart_layout_set_text(PangoLayout *layout, const std::string &text);
void chart_layout_size(PangoLayout *layout, int *width, int *height);
// Shows the text at its top left corner; the path is left empty, so that
// the next shape does not start from the text.
void chart_layout_show(cairo_t *cr, PangoLayout *layout, double x, double y);

// The box a text takes on a chart: its top left corner and its size, whole
// pixels that hold the text's logical extents.
struct ChartBox {
  double x = 0, y = 0, w = 0, h = 0;
};
// True when the two boxes share some area (touching edges do not).
bool chart_boxes_overlap(const ChartBox &a, const ChartBox &b);
// The box of a text in the layout's font drawn at (x, y), or ending at
// `right`.
ChartBox chart_text_box(PangoLayout *layout, const std::string &text, double x, double y);
ChartBox chart_text_box_right(PangoLayout *layout, const std::string &text, double right, double y);

// Reads the font of the widget's style, with the absolute size of its
// "font-size" when asked. The previous description is freed.
void chart_style_font_read(GtkWidget *widget, PangoFontDescription **font, bool absolute_size);

// The inside of a chart widget: an etched frame packed to expand in the
// chart's box, holding a box of the orientation whose first, expanding child
// is an overlay of the drawing area (its minimum size square, tooltips on,
// the events) and the drill-down label (markup with one "root" link,
// passing the pointer through, start-aligned, margins 12 and 48). Gives
// that inner box for the scrollbar.
GtkWidget *chart_frame_new(GtkWidget *chart, GtkOrientation orientation, int min_size, int events,
                           GtkWidget **drawarea, GtkWidget **breadcrumb);
// Replaces the off-screen surface by one similar to the area's window, of
// its allocated size.
void chart_surface_renew(GtkWidget *drawarea, cairo_surface_t **surface);
// "<a href="root">Category</a> > label [amount]", every part escaped.
void chart_breadcrumb_set(GtkWidget *breadcrumb, const char *label, const char *amount);

// The hand cursor over something that can be drilled into, else the arrow.
void chart_cursor_set(GtkWidget *drawarea, bool hand);

// Runs a print operation; the default shows the print dialog. Tests replace
// it (nullptr restores the default).
using ChartPrintRunFunc = GtkPrintOperationResult (*)(GtkPrintOperation *operation, GtkWindow *parent,
                                                      GError **error);
void chart_print_set_run_func(ChartPrintRunFunc func);
// New print settings and a default page setup in the orientation, the
// print-to-file address preset from the folder and the name when both are
// given (".ps" or ".svg" when the settings ask for that format, else ".pdf").
GtkPrintOperation *chart_print_operation_new(GtkPageOrientation orientation, const char *dirname,
                                             const char *filename);
// The address of a file in a folder for the settings' output format; "" when
// the two do not make a file name.
std::string chart_print_output_uri(GtkPrintSettings *settings, const char *dirname, const char *filename);
// Runs the operation; a failure is shown in a non-blocking error box.
void chart_print_operation_run(GtkPrintOperation *operation, GtkWindow *parent);

/*
 * Text, widget and print helpers that chart code calls while building, drawing and printing a
 * chart. Amounts and rates become short UTF-8 strings, and strings become Pango layouts whose
 * pixel boxes can be measured and tested for overlap before they are shown. The frame helper
 * builds the widget tree and hands out the drawing area and the label that the surface, cursor and
 * breadcrumb helpers take later. Printing has two steps: one function builds a configured
 * operation, another runs it through a replaceable function pointer, which is the only state kept
 * here.
 */
#include "widgets/gtk-chart-common.h"

#include <cmath>

#include <glib/gi18n.h>
#include <pango/pangocairo.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"

std::string chart_text_cut(std::string text, size_t max) {
  const char *end = nullptr;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end))
    text.resize(static_cast<size_t>(end - text.data()));
  // Past this return the text is longer than `max`, so the pointer start + max + 1 below never
  // goes beyond its end.
  if (text.size() <= max) return text;
  // Keep everything before the character that holds byte `max`.
  const char *start = text.data();
  // The search steps back from byte max + 1 to the nearest character start. With max 127 and a
  // two-byte character on bytes 126 and 127 it lands on 126, so 126 bytes stay; a character
  // starting at 127 leaves 127.
  const char *cut = g_utf8_find_prev_char(start, start + max + 1);
  text.resize(cut ? static_cast<size_t>(cut - start) : 0);
  return text;
}

std::string chart_amount_text(double amount, uint32_t kcur, bool minor, bool nodecimal) {
  char buf[CHART_TEXT_MAX + 1];
  if (nodecimal)
    jv_amount_format_nodecimal(buf, sizeof buf, amount, kcur, minor);
  else
    jv_amount_format(buf, sizeof buf, amount, kcur, minor);
  // Should the formatter stop at the end of the buffer in the middle of a multi-byte symbol, the
  // UTF-8 check in chart_text_cut drops the partial character.
  return chart_text_cut(buf);
}

// The rate is already in percent, so 12.5 gives "12.50%", with the decimal mark of the current
// locale.
std::string chart_rate_text(double rate) { return take_string(g_strdup_printf("%.2f%%", rate)); }

PangoLayout *chart_layout_new(cairo_t *cr, const PangoFontDescription *font, double scale) {
  PangoLayout *layout = pango_cairo_create_layout(cr);
  if (font) pango_layout_set_font_description(layout, font);
  // The scale is an attribute of the layout, so one font description serves titles and small texts
  // without being changed.
  if (scale != 1.0) {
    PangoAttrList *attrs = pango_attr_list_new();
    // The list takes over the attribute and the layout keeps its own reference to the list, so
    // only the list is released here.
    pango_attr_list_insert(attrs, pango_attr_scale_new(scale));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

void chart_layout_set_text(PangoLayout *layout, const std::string &text) {
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
}

void chart_layout_size(PangoLayout *layout, int *width, int *height) {
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  // Pango measures in 1/1024 pixel units, and the integer division drops the fraction: 10.9 pixels
  // give 10. Either pointer may be null.
  if (width) *width = w / PANGO_SCALE;
  if (height) *height = h / PANGO_SCALE;
}

void chart_layout_show(cairo_t *cr, PangoLayout *layout, double x, double y) {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  cairo_new_path(cr);
}

bool chart_boxes_overlap(const ChartBox &a, const ChartBox &b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

ChartBox chart_text_box(PangoLayout *layout, const std::string &text, double x, double y) {
  chart_layout_set_text(layout, text);
  int w = 0, h = 0;
  pango_layout_get_size(layout, &w, &h);
  // Rounded up, unlike chart_layout_size, so that the box never ends inside the text: 10.2 pixels
  // give 11. The layout still holds this text afterwards.
  return {x, y, std::ceil(static_cast<double>(w) / PANGO_SCALE), std::ceil(static_cast<double>(h) / PANGO_SCALE)};
}

ChartBox chart_text_box_right(PangoLayout *layout, const std::string &text, double right, double y) {
  ChartBox box = chart_text_box(layout, text, right, y);
  box.x = right - box.w;
  return box;
}

void chart_style_font_read(GtkWidget *widget, PangoFontDescription **font, bool absolute_size) {
  GtkStyleContext *context = gtk_widget_get_style_context(widget);
  GtkStateFlags state = gtk_style_context_get_state(context);
  PangoFontDescription *desc = nullptr;
  double size = 0;
  gtk_style_context_get(context, state, "font", &desc, "font-size", &size, nullptr);
  // Without a description the caller's previous font stays in place.
  if (!desc) return;
  const int n = static_cast<int>(size);
  // The size is cut to whole pixels and set as an absolute size, so Pango does not scale it by the
  // font resolution again.
  if (absolute_size && n > 0) pango_font_description_set_absolute_size(desc, n * PANGO_SCALE);
  if (*font) pango_font_description_free(*font);
  *font = desc;
}

GtkWidget *chart_frame_new(GtkWidget *chart, GtkOrientation orientation, int min_size, int events,
                           GtkWidget **drawarea, GtkWidget **breadcrumb) {
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_IN);
  gtk_box_pack_start(GTK_BOX(chart), frame, TRUE, TRUE, 0);
  GtkWidget *box = gtk_box_new(orientation, 0);
  gtk_container_add(GTK_CONTAINER(frame), box);

  GtkWidget *overlay = gtk_overlay_new();
  gtk_box_pack_start(GTK_BOX(box), overlay, TRUE, TRUE, 0);
  GtkWidget *area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, min_size, min_size);
  // Makes GTK emit "query-tooltip" on the area, where a handler can supply the text.
  gtk_widget_set_has_tooltip(area, TRUE);
  gtk_widget_add_events(area, events);
  gtk_container_add(GTK_CONTAINER(overlay), area);

  GtkWidget *label = gtk_label_new(nullptr);
  gtk_label_set_track_visited_links(GTK_LABEL(label), FALSE);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  gtk_widget_set_margin_start(label, 12);
  gtk_widget_set_margin_top(label, 48);
  // Keeps the label hidden when gtk_widget_show_all runs on a parent; it appears only when shown
  // explicitly.
  gtk_widget_set_no_show_all(label, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), label);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), label, TRUE);

  *drawarea = area;
  *breadcrumb = label;
  return box;
}

void chart_surface_renew(GtkWidget *drawarea, cairo_surface_t **surface) {
  // The area must be realized, because the new surface is made from its window. Nothing is carried
  // over from the old surface, so the static layer has to be drawn again.
  if (*surface) cairo_surface_destroy(*surface);
  *surface = gdk_window_create_similar_surface(gtk_widget_get_window(drawarea), CAIRO_CONTENT_COLOR,
                                               gtk_widget_get_allocated_width(drawarea),
                                               gtk_widget_get_allocated_height(drawarea));
}

void chart_breadcrumb_set(GtkWidget *breadcrumb, const char *label, const char *amount) {
  g_autofree gchar *markup = nullptr;
  if (amount)
    markup = g_markup_printf_escaped("<a href=\"root\">%s</a> &gt; %s %s", _(labels_chart_root), label ? label : "",
                                     amount);
  else
    markup = g_markup_printf_escaped("<a href=\"root\">%s</a> &gt; %s", _(labels_chart_root), label ? label : "");
  gtk_label_set_markup(GTK_LABEL(breadcrumb), markup);
}

void chart_cursor_set(GtkWidget *drawarea, bool hand) {
  GdkWindow *window = gtk_widget_get_window(drawarea);
  // There is no window until the area is realized, hence nothing to set.
  if (!window) return;
  g_autoptr(GdkCursor) cursor = gdk_cursor_new_for_display(gtk_widget_get_display(drawarea), hand ? GDK_HAND2 : GDK_LEFT_PTR);
  gdk_window_set_cursor(window, cursor);
}

// ---------------------------------------------------------------- printing

namespace {

GtkPrintOperationResult print_run_dialog(GtkPrintOperation *operation, GtkWindow *parent, GError **error) {
  return gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent, error);
}

// Shared by the whole process: a replacement stays in force for later print runs until it is
// reset.
ChartPrintRunFunc print_run = print_run_dialog;

void print_error_response(GtkDialog *dialog, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

}  // namespace

void chart_print_set_run_func(ChartPrintRunFunc func) { print_run = func ? func : print_run_dialog; }

std::string chart_print_output_uri(GtkPrintSettings *settings, const char *dirname, const char *filename) {
  if (!dirname || !filename || !*filename) return {};
  const char *format = settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT) : nullptr;
  const char *ext = ".pdf";
  if (g_strcmp0(format, "ps") == 0) ext = ".ps";
  else if (g_strcmp0(format, "svg") == 0) ext = ".svg";
  std::string name = std::string(filename) + ext;
  g_autofree gchar *path = g_build_filename(dirname, name.c_str(), nullptr);
  // g_filename_to_uri accepts absolute paths only, so a relative folder is first resolved against
  // the current directory.
  g_autofree gchar *absolute = g_canonicalize_filename(path, nullptr);
  return take_string(g_filename_to_uri(absolute, nullptr, nullptr));
}

GtkPrintOperation *chart_print_operation_new(GtkPageOrientation orientation, const char *dirname,
                                             const char *filename) {
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set_orientation(settings, orientation);
  std::string uri = chart_print_output_uri(settings, dirname, filename);
  if (!uri.empty()) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());

  GtkPrintOperation *operation = gtk_print_operation_new();
  // The drawing origin is the corner of the area inside the page margins, and lengths are in
  // points of 1/72 inch.
  gtk_print_operation_set_use_full_page(operation, FALSE);
  gtk_print_operation_set_unit(operation, GTK_UNIT_POINTS);
  gtk_print_operation_set_embed_page_setup(operation, TRUE);
  // The operation holds its own references to the settings and the page setup; the caller owns the
  // returned operation.
  gtk_print_operation_set_print_settings(operation, settings);
  g_autoptr(GtkPageSetup) setup = gtk_page_setup_new();
  gtk_page_setup_set_orientation(setup, orientation);
  gtk_print_operation_set_default_page_setup(operation, setup);
  return operation;
}

void chart_print_operation_run(GtkPrintOperation *operation, GtkWindow *parent) {
  g_autoptr(GError) error = nullptr;
  GtkPrintOperationResult result = print_run(operation, parent, &error);
  // A cancelled dialog is not an error and ends silently here.
  if (result != GTK_PRINT_OPERATION_RESULT_ERROR || !error) return;
  GtkWidget *dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", error->message);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  // The box is shown without a nested main loop, so the response handler has to destroy it.
  g_signal_connect(dialog, "response", G_CALLBACK(print_error_response), nullptr);
  gtk_widget_show(dialog);
}

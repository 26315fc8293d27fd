// The chart palettes: twelve fixed colour tables with the four role colours
// the charts use for negative, positive, line and warning values; the theme
// colours both charts share on screen and the print colours used instead on
// paper.
#pragma once

#include <cstdint>

#include <cairo.h>
#include <gtk/gtk.h>

struct ChartColor {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

// The palette selected for one chart; `colors` points into the read-only
// palette table.
struct ChartColorScheme {
  const ChartColor *colors = nullptr;
  int32_t nb_colors = 0;
  int32_t red = 0;     // negative amounts, over budget
  int32_t green = 0;   // positive amounts, within budget
  int32_t blue = 0;    // the line of a line chart
  int32_t orange = 0;  // budget warning
};

constexpr int CHART_PALETTE_COUNT = 12;

// Untranslated palette names in id order, ended by NULL.
extern const char *const chart_colors_labels[CHART_PALETTE_COUNT + 1];

// Shared theme colours, written by the chart that last read its style.
extern ChartColor chart_color_base;
extern ChartColor chart_color_text;
// Print colours.
extern const ChartColor chart_color_print_black;
extern const ChartColor chart_color_print_white;

// Fills the scheme for palette `id`; any id beyond the table gives palette 0.
ChartColorScheme *chart_color_scheme_set(ChartColorScheme *scheme, uint32_t id);
// Colour of the n-th item: the palette repeats after its colour count.
const ChartColor &chart_color_scheme_item(const ChartColorScheme &scheme, int n);

void chart_color_set_source_rgb(cairo_t *cr, const ChartColor &color);
void chart_color_set_source_rgba(cairo_t *cr, const ChartColor &color, double alpha);
// With the flag set the colour is mixed with 15 % white.
void chart_color_set_source_rgb_highlight(cairo_t *cr, const ChartColor &color, bool highlight);
void chart_color_set_source_rgba_highlight(cairo_t *cr, const ChartColor &color, bool highlight, double alpha);
GdkRGBA *chart_color_to_gdkrgba(const ChartColor &color, GdkRGBA *rgba);

// Base colour white, text colour the default dark grey.
void chart_color_theme_reset();
// Resets, then takes the base and text colours the style context defines.
void chart_color_theme_refresh(GtkStyleContext *context);

/*
 * Holds the colour tables and turns their entries into what cairo and GDK expect. At compile time
 * rgb() unpacks each hex number and palette() pairs a table with its length and four role indexes;
 * chart_color_scheme_set copies one such record into a chart's scheme, from which items are then
 * picked by number. The setters convert 0..255 channels to cairo's 0..1 at the moment of drawing.
 * Apart from the two theme colours, plain globals changed by reset and refresh, the data here is
 * constant. Refresh has to run before a chart paints if it is to show the current theme.
 */
#include "widgets/chart-colors.h"

#include <cmath>
#include <iterator>

#include <glib/gi18n.h>

namespace {

// Splits 0xRRGGBB by shifting: 0x4876B0 gives 0x48 = 72, 0x76 = 118 and 0xB0 = 176. The red part
// needs no mask, because the cast to uint8_t drops the bits above the low eight.
constexpr ChartColor rgb(uint32_t hex) {
  return ChartColor{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>((hex >> 8) & 0xFF),
                    static_cast<uint8_t>(hex & 0xFF)};
}

constexpr ChartColor palette0[] = {
    rgb(0x4876B0), rgb(0xB4C6E6), rgb(0xE37E23), rgb(0xEEBA7B), rgb(0x619E3A), rgb(0xAFDE8E),
    rgb(0xB82B2C), rgb(0xE79795), rgb(0x8867B9), rgb(0xBEAED2), rgb(0x7F574D), rgb(0xB89B93),
    rgb(0xCA76BE), rgb(0xE6B5D0), rgb(0x7E7E7E), rgb(0xC6C6C6), rgb(0xBBBC38), rgb(0xDADA90),
    rgb(0x6DBDCD), rgb(0xB0D9E4), rgb(0xEDD400), rgb(0xFFEF65), rgb(0xCF5D60), rgb(0xEABABB),
    rgb(0xC17C11), rgb(0xF0B55A), rgb(0xBABDB6), rgb(0xE1E3DF), rgb(0x73D216), rgb(0xAFF070),
    rgb(0xFF8C5A), rgb(0xFFBFA5),
};
constexpr ChartColor palette1[] = {
    rgb(0xFFC160), rgb(0x5C83B4), rgb(0xA5587C), rgb(0x6C7C65), rgb(0xE67963), rgb(0x5BA09A),
    rgb(0xCF5D60), rgb(0x46886A), rgb(0xF5A361), rgb(0x9E9958), rgb(0xFF8C5A), rgb(0x7A97AD),
    rgb(0x548E80), rgb(0xB9C995), rgb(0xA56367), rgb(0x4D8CAC), rgb(0xFBE480), rgb(0x496395),
    rgb(0xC0504D), rgb(0x8BB467), rgb(0x84A5D6), rgb(0xDDD873), rgb(0x4D6789), rgb(0xA5B59C),
};
constexpr ChartColor palette2[] = {
    rgb(0x6B94B5), rgb(0xEFCD78), rgb(0xA07592), rgb(0x6BB590), rgb(0xEDA470), rgb(0x6B6AA1),
    rgb(0xB7D568), rgb(0xD68076), rgb(0x8773A1), rgb(0xDAD956), rgb(0xCF6F7A), rgb(0x55A8A1),
    rgb(0xFDD541), rgb(0x926294), rgb(0x73C03B), rgb(0xCD5160), rgb(0x35B4C9), rgb(0xF8AF67),
    rgb(0xBA617D), rgb(0x75CAF9), rgb(0xF48323), rgb(0xB22D6E), rgb(0x57E597), rgb(0xCCAB44),
    rgb(0xAC6E91), rgb(0x3D8489), rgb(0xE0754F), rgb(0x755494), rgb(0x9BCE9E), rgb(0xFF8564),
    rgb(0x3C6299), rgb(0x80C57A),
};
constexpr ChartColor palette3[] = {
    rgb(0xE2490D), rgb(0xDFB406), rgb(0x7CB300), rgb(0x2C6CB6), rgb(0xB851BA), rgb(0xA5A5A5),
    rgb(0x7A7A7A), rgb(0x892A28), rgb(0x46A164), rgb(0xDC6A00), rgb(0x717171),
};
constexpr ChartColor palette4[] = {
    rgb(0x3C6495), rgb(0x963C3B), rgb(0x789344), rgb(0x634B7B), rgb(0x3D859D), rgb(0xC47331),
    rgb(0x4978B0), rgb(0xB34A47), rgb(0x90B254), rgb(0x755D99), rgb(0x49A1B9), rgb(0xE88C41),
    rgb(0x7E9BC7), rgb(0xCA7E7E), rgb(0xAEC581), rgb(0x9C89B6), rgb(0x7BB9CE), rgb(0xF8AA79),
};
constexpr ChartColor palette5[] = {
    rgb(0x5B9BD5), rgb(0xED7D31), rgb(0xA5A5A5), rgb(0xFFC000), rgb(0x4472C4), rgb(0x70AD47),
    rgb(0x255E91), rgb(0x9E480E), rgb(0x636363), rgb(0x997300), rgb(0x264478), rgb(0x43682B),
    rgb(0x7CAFDD), rgb(0xF1975A), rgb(0xB7B7B7), rgb(0xFFCD33), rgb(0x698ED0), rgb(0x8CC168),
};
constexpr ChartColor palette6[] = {
    rgb(0x058DC7), rgb(0x50B432), rgb(0xED561B), rgb(0xEDEF00), rgb(0x24CBE5), rgb(0x64E572),
    rgb(0xFF9655), rgb(0xFFF263), rgb(0x6AF9C4), rgb(0xB2DEFF), rgb(0xCCCCCC),
};
constexpr ChartColor palette7[] = {
    rgb(0xEA5439), rgb(0xF3AD51), rgb(0xEBE598), rgb(0x74A9E6), rgb(0xE1F881), rgb(0x8BA157),
    rgb(0x91C5B4), rgb(0x009DAE), rgb(0xCBDB3C), rgb(0xE4D354), rgb(0x8085E9), rgb(0xF7A35C),
    rgb(0xA4C0D0), rgb(0x7CB5EC), rgb(0xC7F6BE), rgb(0x696A69),
};
constexpr ChartColor palette8[] = {
    rgb(0x40BF75), rgb(0x7783FF), rgb(0xD689FB), rgb(0xFF9C4E), rgb(0x1CA8DD), rgb(0xFF74A2),
    rgb(0x4EDFE1), rgb(0x5578C3), rgb(0xB6C647), rgb(0xFF556C), rgb(0x717171),
};
constexpr ChartColor palette9[] = {
    rgb(0xFFCF40), rgb(0xFFAB40), rgb(0x45CAE6), rgb(0x167EE6), rgb(0xF184D4), rgb(0xF24848),
    rgb(0xA6ED5E), rgb(0x0AC675), rgb(0x189E7C), rgb(0xBC92FB), rgb(0x7A47D7), rgb(0xFFFF8B),
    rgb(0x9F9F9F),
};
constexpr ChartColor palette10[] = {
    rgb(0xF44336), rgb(0x3F51B5), rgb(0x009688), rgb(0xFFEB3B), rgb(0xE91E63), rgb(0x2196F3),
    rgb(0x4CAF50), rgb(0xFFC107), rgb(0x9C27B0), rgb(0x03A9F4), rgb(0x8BC34A), rgb(0xFF9800),
    rgb(0x673AB7), rgb(0x00BCD4), rgb(0xCDDC39), rgb(0xFF5722),
};
constexpr ChartColor palette11[] = {
    rgb(0xBF616A), rgb(0xEBCB8B), rgb(0xA3BE8C), rgb(0x5E81AC), rgb(0xB48EAD), rgb(0xC19E66),
    rgb(0xD08770), rgb(0x81A1C1), rgb(0xEEBB77), rgb(0x8FBCBB), rgb(0x969696),
};

struct Palette {
  const ChartColor *colors;
  int32_t nb_colors;
  int32_t red, green, blue, orange;
};

// Taking the array by reference lets the compiler deduce N, so the count follows its table when
// colours are added or removed. The role indexes are not checked against it: reordering a table
// means revising them too.
template <size_t N>
constexpr Palette palette(const ChartColor (&colors)[N], int32_t red, int32_t green, int32_t blue, int32_t orange) {
  return Palette{colors, static_cast<int32_t>(N), red, green, blue, orange};
}

// The position here is the palette id and must match the order of chart_colors_labels. For
// palette0 the roles 6, 4, 0, 2 pick 0xB82B2C, 0x619E3A, 0x4876B0 and 0xE37E23. Two roles may
// share a colour, as red and orange do in palette5.
constexpr Palette palettes[CHART_PALETTE_COUNT] = {
    palette(palette0, 6, 4, 0, 2),    palette(palette1, 18, 19, 17, 8), palette(palette2, 15, 14, 0, 20),
    palette(palette3, 0, 2, 3, 9),    palette(palette4, 1, 2, 0, 5),    palette(palette5, 1, 5, 0, 1),
    palette(palette6, 2, 1, 0, 6),    palette(palette7, 0, 5, 3, 1),    palette(palette8, 9, 0, 7, 3),
    palette(palette9, 5, 7, 3, 1),    palette(palette10, 0, 6, 5, 7),   palette(palette11, 0, 2, 3, 6),
};

constexpr ChartColor theme_base_default{255, 255, 255};
constexpr ChartColor theme_text_default{0x2E, 0x34, 0x36};

double channel(uint8_t c) { return c / 255.0; }
// Mixes 85 % of the channel with 15 % of 255, which is 38.25: 0 becomes 0.15, 100 becomes 123.25 /
// 255 = 0.48 and 255 stays 1.0, so the result cannot leave 0..1.
double channel_highlight(uint8_t c) { return (c * 0.85 + 38.25) / 255.0; }

// The first of the two named colours the context defines, as 0..255 channels.
bool lookup_color(GtkStyleContext *context, const char *name, const char *fallback, ChartColor *out) {
  GdkRGBA rgba;
  // The fallback is looked up only when the first name is missing. If both are, out is left
  // untouched, which lets the caller keep a default in it.
  if (!gtk_style_context_lookup_color(context, name, &rgba) &&
      !gtk_style_context_lookup_color(context, fallback, &rgba))
    return false;
  // Fractions are cut, not rounded: 0.5 * 255 = 127.5 is stored as 127. The alpha of the theme
  // colour is dropped.
  out->r = static_cast<uint8_t>(std::trunc(rgba.red * 255));
  out->g = static_cast<uint8_t>(std::trunc(rgba.green * 255));
  out->b = static_cast<uint8_t>(std::trunc(rgba.blue * 255));
  return true;
}

}  // namespace

// N_ only marks a name for the translators and leaves the string as it is, so whoever shows a name
// has to translate it then.
const char *const chart_colors_labels[CHART_PALETTE_COUNT + 1] = {
    "Jarvelle",      N_("Harvest"),  N_("Corporate"), N_("Vivid"),    N_("Classic"),  N_("Modern"), N_("Analytics"),
    N_("Envelope"), N_("Bright"),   N_("Fresh"),     N_("Material"), N_("Arctic"),   nullptr,
};

ChartColor chart_color_base = theme_base_default;
ChartColor chart_color_text = theme_text_default;
const ChartColor chart_color_print_black{0, 0, 0};
const ChartColor chart_color_print_white{255, 255, 255};

ChartColorScheme *chart_color_scheme_set(ChartColorScheme *scheme, uint32_t id) {
  g_return_val_if_fail(scheme != nullptr, nullptr);
  // An unsigned id needs just this one bound: a negative number cast to uint32_t is huge and ends
  // at palette 0 as well.
  const Palette &p = palettes[id < std::size(palettes) ? id : 0];
  // Only the pointer is copied; the tables are static, so it stays valid as long as the program
  // runs.
  scheme->colors = p.colors;
  scheme->nb_colors = p.nb_colors;
  scheme->red = p.red;
  scheme->green = p.green;
  scheme->blue = p.blue;
  scheme->orange = p.orange;
  return scheme;
}

const ChartColor &chart_color_scheme_item(const ChartColorScheme &scheme, int n) {
  // A scheme not yet filled has no colours; this also keeps the modulo below from dividing by
  // zero.
  if (!scheme.colors || scheme.nb_colors <= 0) return palette0[0];
  int i = n % scheme.nb_colors;
  // The remainder keeps the sign of n, so with 32 colours n = -1 gives -1 and becomes 31, while n
  // = 33 gives 1.
  if (i < 0) i += scheme.nb_colors;
  return scheme.colors[i];
}

void chart_color_set_source_rgb(cairo_t *cr, const ChartColor &color) {
  cairo_set_source_rgb(cr, channel(color.r), channel(color.g), channel(color.b));
}

void chart_color_set_source_rgba(cairo_t *cr, const ChartColor &color, double alpha) {
  cairo_set_source_rgba(cr, channel(color.r), channel(color.g), channel(color.b), alpha);
}

void chart_color_set_source_rgb_highlight(cairo_t *cr, const ChartColor &color, bool highlight) {
  if (!highlight) return chart_color_set_source_rgb(cr, color);
  cairo_set_source_rgb(cr, channel_highlight(color.r), channel_highlight(color.g), channel_highlight(color.b));
}

void chart_color_set_source_rgba_highlight(cairo_t *cr, const ChartColor &color, bool highlight, double alpha) {
  if (!highlight) return chart_color_set_source_rgba(cr, color, alpha);
  cairo_set_source_rgba(cr, channel_highlight(color.r), channel_highlight(color.g), channel_highlight(color.b),
                        alpha);
}

GdkRGBA *chart_color_to_gdkrgba(const ChartColor &color, GdkRGBA *rgba) {
  g_return_val_if_fail(rgba != nullptr, nullptr);
  rgba->red = channel(color.r);
  rgba->green = channel(color.g);
  rgba->blue = channel(color.b);
  rgba->alpha = 1.0;
  return rgba;
}

void chart_color_theme_reset() {
  chart_color_base = theme_base_default;
  chart_color_text = theme_text_default;
}

void chart_color_theme_refresh(GtkStyleContext *context) {
  // Resetting first means that a colour the new theme lacks falls back to the default instead of
  // keeping the previous theme's value.
  chart_color_theme_reset();
  if (!context) return;
  lookup_color(context, "theme_base_color", "base_color", &chart_color_base);
  lookup_color(context, "theme_text_color", "text_color", &chart_color_text);
}

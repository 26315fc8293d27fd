// The chart palettes, the cairo and GdkRGBA conversions and the shared theme
// colours read from a style.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include <glib/gstdio.h>

#include "widgets/chart-colors.h"

namespace {

// Kept apart from theme_home because of the order at exit. The exit handler is registered while
// theme_home is still being initialized, so theme_home is destroyed before the handler runs, while
// this string, defined earlier, is still alive then.
std::string theme_root;

// Removes the theme folder at exit.
void remove_tree(const std::string &path) {
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const char *name = g_dir_read_name(dir)) remove_tree(path + G_DIR_SEPARATOR_S + name);
      g_dir_close(dir);
    }
  }
  // Comes after the recursion because a folder can only be removed once it is empty. Plain files
  // skip the block above and are removed here directly.
  g_remove(path.c_str());
}

// Themes in a private data folder, set up before GLib reads the XDG folders:
// with both colour names, with only the fallback names, with none.
const std::string theme_home = [] {
  g_autofree gchar *dir = g_dir_make_tmp("jv-chart-themes-XXXXXX", nullptr);
  // A failed g_dir_make_tmp gives null, which becomes an empty path; the theme test asserts that
  // the path is not empty before it uses the themes.
  const std::string home = dir ? dir : "";
  auto write_theme = [&](const char *name, const char *css) {
    // GTK 3 finds a theme by name as themes/NAME/gtk-3.0/gtk.css below the user's data folder, so
    // this layout has to stay as it is.
    g_autofree gchar *folder = g_build_filename(home.c_str(), "themes", name, "gtk-3.0", nullptr);
    g_mkdir_with_parents(folder, 0755);
    g_autofree gchar *file = g_build_filename(folder, "gtk.css", nullptr);
    g_file_set_contents(file, css, -1, nullptr);
  };
  // Each name has its own colour across the themes, so a wrong result tells which name was read:
  // green and magenta for the fallback names, blue and yellow for the theme_ names.
  write_theme("JvFallbackNames", "@define-color base_color #00ff00;\n@define-color text_color #ff00ff;\n");
  write_theme("JvBothNames",
              "@define-color theme_base_color #0000ff;\n@define-color base_color #00ff00;\n"
              "@define-color theme_text_color #ffff00;\n@define-color text_color #ff00ff;\n");
  write_theme("JvNoColors", "label { }\n");
  // GLib keeps the data folder it reads first, so this runs during static initialization, before
  // main and any GTK call made from it.
  g_setenv("XDG_DATA_HOME", home.c_str(), TRUE);
  theme_root = home;
  atexit([] { remove_tree(theme_root); });
  return home;
}();

// The four roles are expected as small numbers below count, while first is a packed colour.
struct PaletteRow {
  uint32_t id;
  int count, red, green, blue, orange;
  uint32_t first;  // colour 0 as RRGGBB
};

// Packs the three channels for comparison with a literal: {0xE3, 0x7E, 0x23} gives 0xE37E23.
uint32_t hex(const ChartColor &c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

TEST(ChartColors, EveryPaletteHasItsCountRolesAndFirstColour) {
  const PaletteRow rows[] = {
      {0, 32, 6, 4, 0, 2, 0x4876B0},  {1, 24, 18, 19, 17, 8, 0xFFC160}, {2, 32, 15, 14, 0, 20, 0x6B94B5},
      {3, 11, 0, 2, 3, 9, 0xE2490D},  {4, 18, 1, 2, 0, 5, 0x3C6495},    {5, 18, 1, 5, 0, 1, 0x5B9BD5},
      {6, 11, 2, 1, 0, 6, 0x058DC7},  {7, 16, 0, 5, 3, 1, 0xEA5439},    {8, 11, 9, 0, 7, 3, 0x40BF75},
      {9, 13, 5, 7, 3, 1, 0xFFCF40},  {10, 16, 0, 6, 5, 7, 0xF44336},   {11, 11, 0, 2, 3, 6, 0xBF616A},
  };
  for (const PaletteRow &row : rows) {
    SCOPED_TRACE(row.id);
    ChartColorScheme scheme;
    // The setter returns the scheme it was given, which the chained calls at the end of this case
    // rely on.
    EXPECT_EQ(chart_color_scheme_set(&scheme, row.id), &scheme);
    EXPECT_EQ(scheme.nb_colors, row.count);
    EXPECT_EQ(scheme.red, row.red);
    EXPECT_EQ(scheme.green, row.green);
    EXPECT_EQ(scheme.blue, row.blue);
    EXPECT_EQ(scheme.orange, row.orange);
    EXPECT_EQ(hex(scheme.colors[0]), row.first);
  }
  // The last colours of the longest palettes, read off their tables.
  ChartColorScheme scheme;
  EXPECT_EQ(hex(chart_color_scheme_set(&scheme, 0)->colors[31]), 0xFFBFA5u);
  EXPECT_EQ(hex(chart_color_scheme_set(&scheme, 2)->colors[31]), 0x80C57Au);
  // Palette 11 has 11 colours, so its last index is 10.
  EXPECT_EQ(hex(chart_color_scheme_set(&scheme, 11)->colors[10]), 0x969696u);
}

TEST(ChartColors, UnknownIdsSelectTheFirstPalette) {
  // 12 is the first id past the known 0 to 11, and 4294967295 is the largest uint32_t.
  for (uint32_t id : {12u, 4294967295u}) {
    ChartColorScheme scheme;
    chart_color_scheme_set(&scheme, id);
    EXPECT_EQ(scheme.nb_colors, 32);
    EXPECT_EQ(scheme.red, 6);
    EXPECT_EQ(scheme.green, 4);
    EXPECT_EQ(scheme.blue, 0);
    EXPECT_EQ(scheme.orange, 2);
    EXPECT_EQ(hex(scheme.colors[0]), 0x4876B0u);
  }
  EXPECT_STREQ(chart_colors_labels[0], "Jarvelle");
  EXPECT_STREQ(chart_colors_labels[11], "Arctic");
  // The label array ends with a null entry right after the last palette's label.
  EXPECT_EQ(chart_colors_labels[CHART_PALETTE_COUNT], nullptr);
}

TEST(ChartColors, ItemColoursRepeatAfterTheColourCount) {
  ChartColorScheme scheme;
  chart_color_scheme_set(&scheme, 3);
  // Palette 3 has 11 colours, so items 11 and 22 both wrap to colour 0 and item 12 to colour 1.
  EXPECT_EQ(hex(chart_color_scheme_item(scheme, 11)), 0xE2490Du);
  EXPECT_EQ(hex(chart_color_scheme_item(scheme, 22)), 0xE2490Du);
  EXPECT_EQ(hex(chart_color_scheme_item(scheme, 12)), 0xDFB406u);
  chart_color_scheme_set(&scheme, 0);
  // With 32 colours, item 40 wraps to colour 8.
  EXPECT_EQ(hex(chart_color_scheme_item(scheme, 40)), 0x8867B9u);
}

// The source colour a setter leaves on a context.
struct Source {
  double r, g, b, a;
};

// Runs the setter on a throwaway 1x1 context and reads back its source. The pattern belongs to the
// context, so it is read before cairo_destroy. A source that is not a solid colour would leave the
// zeros of s in place.
template <class F>
Source source_after(F set) {
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t *cr = cairo_create(surface);
  set(cr);
  Source s{};
  cairo_pattern_get_rgba(cairo_get_source(cr), &s.r, &s.g, &s.b, &s.a);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return s;
}

TEST(ChartColors, CairoSourcesAndTheHighlightMix) {
  const ChartColor black{0, 0, 0}, white{255, 255, 255}, orange{0xE3, 0x7E, 0x23};
  // The highlight keeps 85 % of a channel and adds 15 % of white, 38.25 of 255, so black becomes
  // 38.25 / 255 = 0.15.
  Source s = source_after([&](cairo_t *cr) { chart_color_set_source_rgb_highlight(cr, black, true); });
  EXPECT_DOUBLE_EQ(s.r, 0.15);
  EXPECT_DOUBLE_EQ(s.g, 0.15);
  EXPECT_DOUBLE_EQ(s.b, 0.15);
  EXPECT_DOUBLE_EQ(s.a, 1.0);
  // White stays white: 255 * 0.85 + 38.25 = 255, with no overshoot past 1.0.
  s = source_after([&](cairo_t *cr) { chart_color_set_source_rgb_highlight(cr, white, true); });
  EXPECT_DOUBLE_EQ(s.r, 1.0);
  EXPECT_DOUBLE_EQ(s.b, 1.0);
  s = source_after([&](cairo_t *cr) { chart_color_set_source_rgba_highlight(cr, orange, false, 0.5); });
  EXPECT_DOUBLE_EQ(s.r, 0xE3 / 255.0);
  EXPECT_DOUBLE_EQ(s.g, 0x7E / 255.0);
  EXPECT_DOUBLE_EQ(s.a, 0.5);
  // Red 0xE3 is 227, giving (192.95 + 38.25) / 255, about 0.907. The alpha passes through unmixed.
  s = source_after([&](cairo_t *cr) { chart_color_set_source_rgba_highlight(cr, orange, true, 0.33); });
  EXPECT_DOUBLE_EQ(s.r, (0xE3 * 0.85 + 38.25) / 255);
  EXPECT_DOUBLE_EQ(s.b, (0x23 * 0.85 + 38.25) / 255);
  EXPECT_DOUBLE_EQ(s.a, 0.33);
  s = source_after([&](cairo_t *cr) { chart_color_set_source_rgb(cr, orange); });
  EXPECT_DOUBLE_EQ(s.g, 0x7E / 255.0);

  // Starts from values that differ from the expected ones, so a checked member left unwritten
  // shows up, alpha included.
  GdkRGBA rgba{0.3, 0.3, 0.3, 0.3};
  EXPECT_EQ(chart_color_to_gdkrgba(orange, &rgba), &rgba);
  EXPECT_DOUBLE_EQ(rgba.red, 0xE3 / 255.0);
  EXPECT_DOUBLE_EQ(rgba.blue, 0x23 / 255.0);
  EXPECT_DOUBLE_EQ(rgba.alpha, 1.0);
}

class ChartThemeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  // The theme setting and the shared colours are global to the process, so both are put back for
  // the cases that follow.
  void TearDown() override {
    set_theme("Adwaita");
    chart_color_theme_reset();
  }
  static void set_theme(const char *name) {
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", name, nullptr);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  // Refreshes the shared colours from a new widget's style.
  static void refresh_from_new_widget() {
    // The new widget's reference is floating; sinking it makes the unref below release the widget,
    // once its style context has been used.
    GtkWidget *widget = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
    chart_color_theme_refresh(gtk_widget_get_style_context(widget));
    g_object_unref(widget);
  }
};

TEST_F(ChartThemeTest, ThemeNamesFirstThenTheFallbackNamesThenTheDefaults) {
  ASSERT_FALSE(theme_home.empty());
  set_theme("JvBothNames");
  refresh_from_new_widget();
  // This theme defines base_color as green too, so blue shows that theme_base_color wins.
  EXPECT_EQ(hex(chart_color_base), 0x0000FFu);
  EXPECT_EQ(hex(chart_color_text), 0xFFFF00u);

  set_theme("JvFallbackNames");
  refresh_from_new_widget();
  EXPECT_EQ(hex(chart_color_base), 0x00FF00u);
  EXPECT_EQ(hex(chart_color_text), 0xFF00FFu);

  // Neither name: back to the defaults, not the previous theme's values.
  set_theme("JvNoColors");
  refresh_from_new_widget();
  EXPECT_EQ(hex(chart_color_base), 0xFFFFFFu);
  EXPECT_EQ(hex(chart_color_text), 0x2E3436u);
}

TEST(ChartColors, PrintColoursAreBlackAndWhite) {
  EXPECT_EQ(hex(chart_color_print_black), 0x000000u);
  EXPECT_EQ(hex(chart_color_print_white), 0xFFFFFFu);
  // Overwrites the shared colours first, so the checks below pass only if the reset really writes
  // them.
  chart_color_base = ChartColor{1, 2, 3};
  chart_color_text = ChartColor{4, 5, 6};
  chart_color_theme_reset();
  EXPECT_EQ(hex(chart_color_base), 0xFFFFFFu);
  EXPECT_EQ(hex(chart_color_text), 0x2E3436u);
}

}  // namespace

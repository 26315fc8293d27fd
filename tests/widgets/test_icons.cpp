// The program's own icons: every "jv-" name the code and the label tables ask
// for resolves to a drawing of share/jarvelle/icons through the default icon
// theme, shows on light and dark backgrounds, and turns monochrome under the
// symbolic-icon style. Also writes shots/icons.png, a sheet of all of them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/key-labels.h"
#include "core/prefs.h"
#include "support/gui_shot.h"
#include "widgets/prefs-gtk.h"
#include "widgets_test_util.h"
#include "jv-paths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kIconsDir = fs::path(JV_SOURCE_SHARE) / "jarvelle" / "icons";
const fs::path kSourceDir = fs::path(JV_SOURCE_SHARE).parent_path() / "src";

// Names the windows use, also those not built yet.
const char *const kWindowNames[] = {
    "jv-account", "jv-archive", "jv-assign", "jv-budget", "jv-category", "jv-changes-allow", "jv-changes-prevent",
    "jv-clear", "jv-content-copy", "jv-document-new", "jv-document-open", "jv-document-print", "jv-document-save",
    "jv-donate", "jv-file-export", "jv-file-invalid", "jv-file-valid", "jv-filter", "jv-go-down",
    "jv-go-down-symbolic", "jv-go-up", "jv-go-up-symbolic", "jv-help", "jv-item-added", "jv-item-budget",
    "jv-item-clear", "jv-item-closed", "jv-item-edited", "jv-item-forced", "jv-item-future", "jv-item-import",
    "jv-item-pending", "jv-item-prefilled", "jv-item-recon", "jv-item-reconlock", "jv-item-remind",
    "jv-item-similar", "jv-item-void", "jv-legend", "jv-life-energy", "jv-ope-add", "jv-ope-cleared",
    "jv-ope-delete", "jv-ope-edit", "jv-ope-future", "jv-ope-herit", "jv-ope-multiedit", "jv-ope-reconciled",
    "jv-ope-show", "jv-payee", "jv-pm-intransfer", "jv-quicktips", "jv-rate", "jv-rep-balance", "jv-rep-budget",
    "jv-rep-stats", "jv-rep-time", "jv-rep-vehicle", "jv-view-column", "jv-view-donut", "jv-view-line",
    "jv-view-list", "jv-view-progress", "jv-view-refresh", "jv-view-stack", "jv-view-stack100",
};

// Standard names the windows use that the default theme may lack; the
// program's folder carries a drawing of each, which the toolkit takes only
// when the theme has none.
const std::set<std::string> kThemeFallbacks = {"edit-split-symbolic",        "eye-not-looking-symbolic",
                                               "list-duplicate-symbolic",    "list-collapse-all-symbolic",
                                               "list-expand-all-symbolic",   "open-in-browser-symbolic",
                                               "data-usage-symbolic",        "list-merge-symbolic",
                                               "text-casesensitive-symbolic", "text-regularexpression-symbolic",
                                               "list-move-after-symbolic"};

bool is_flag(const std::string &name) { return name.rfind("jv-gf-", 0) == 0; }
bool is_symbolic(const std::string &name) {
  const std::string tail = "-symbolic";
  return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Every "jv-..." string literal of the sources under src/, except object-data
// keys: a literal given to a constant named ..._KEY or passed straight as the
// key of g_object_set_data() and its kin.
std::set<std::string> source_icon_names() {
  std::set<std::string> names;
  const std::regex literal("\"(jv-[a-z0-9-]+)\"");
  const std::regex data_key("(_KEY\\s*=|g_object_(set|get|steal)_data(_full)?\\s*\\([^,;]*,)\\s*$");
  for (const auto &entry : fs::recursive_directory_iterator(kSourceDir)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
      const size_t at = size_t(m->position(0));
      const size_t from = at > 120 ? at - 120 : 0;
      if (std::regex_search(text.substr(from, at - from), data_key)) continue;
      names.insert((*m)[1].str());
    }
  }
  return names;
}

std::set<std::string> table_icon_names() {
  std::set<std::string> names;
  for (const KeyIconLabel *table : {labels_txn_status, labels_flag, labels_paymode})
    for (int i = 0; i < 32 && table[i].label; ++i)
      if (table[i].iconname) names.insert(table[i].iconname);
  return names;
}

// The drawings of the folder, by icon name (file name without ".svg").
std::vector<std::string> folder_icon_names() {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(kIconsDir))
    if (entry.is_regular_file() && entry.path().extension() == ".svg") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a picture shows: how many pixels stand out from a light and from a
// dark background, how many are covered, how many of those are clearly
// coloured (not grey) and how many differ from the given colour.
struct Ink {
  int on_light = 0;
  int on_dark = 0;
  int covered = 0;
  int saturated = 0;
  int off_colour = 0;
};

Ink ink_of(GdkPixbuf *pixbuf, const GdkRGBA *colour = nullptr) {
  Ink ink;
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), n = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar *data = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const guchar *p = data + y * stride + x * n;
      const double a = n == 4 ? p[3] / 255.0 : 1.0;
      const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      if (std::fabs(a * luma + (1 - a) * 250 - 250) >= 48) ++ink.on_light;
      if (std::fabs(a * luma + (1 - a) * 43 - 43) >= 48) ++ink.on_dark;
      if (a < 0.5) continue;
      ++ink.covered;
      if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60) ++ink.saturated;
      if (colour && (std::abs(p[0] - colour->red * 255) > 6 || std::abs(p[1] - colour->green * 255) > 6 ||
                     std::abs(p[2] - colour->blue * 255) > 6))
        ++ink.off_colour;
    }
  return ink;
}

class IconTest : public GtkWalletTest {
 protected:
  static void SetUpTestSuite() {
    GtkWalletTest::SetUpTestSuite();
    // As the program does at start.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), kIconsDir.c_str());
  }
  void TearDown() override { prefs_icon_symbolic_apply(false); }

  static GtkIconTheme *theme() { return gtk_icon_theme_get_default(); }

  // The name resolves to a file of the program's folder and loads at the
  // size: a coloured icon visible on both backgrounds, a symbolic one painted
  // wholly in the colour asked for (nothing of it keeps a colour of its own).
  static void expect_own_icon(const std::string &name, int size) {
    SCOPED_TRACE(name + " at " + std::to_string(size));
    g_autoptr(GtkIconInfo) info = gtk_icon_theme_lookup_icon(theme(), name.c_str(), size, GtkIconLookupFlags(0));
    ASSERT_NE(info, nullptr) << "no icon";
    const fs::path file = gtk_icon_info_get_filename(info) ? gtk_icon_info_get_filename(info) : "";
    EXPECT_EQ(file.parent_path(), kIconsDir);
    EXPECT_EQ(file.filename(), name + ".svg");
    EXPECT_EQ(gtk_icon_info_is_symbolic(info), is_symbolic(name));
    g_autoptr(GError) error = nullptr;
    if (is_symbolic(name)) {
      const GdkRGBA fg = {0.8, 0.1, 0.3, 1.0};
      gboolean was_symbolic = FALSE;
      g_autoptr(GdkPixbuf) pixbuf =
          gtk_icon_info_load_symbolic(info, &fg, nullptr, nullptr, nullptr, &was_symbolic, &error);
      ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
      EXPECT_TRUE(was_symbolic);
      EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), size);
      const Ink ink = ink_of(pixbuf, &fg);
      EXPECT_GE(ink.covered, size * size / 12) << "almost empty";
      EXPECT_EQ(ink.off_colour, 0) << "pixels not recoloured";
      return;
    }
    g_autoptr(GdkPixbuf) pixbuf = gtk_icon_info_load_icon(info, &error);
    ASSERT_NE(pixbuf, nullptr) << (error ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), size);
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), size);
    const Ink ink = ink_of(pixbuf);
    const int enough = size * size / 20;
    EXPECT_GE(ink.on_light, enough) << "faint on a light background";
    EXPECT_GE(ink.on_dark, enough) << "faint on a dark background";
  }
};

TEST_F(IconTest, EveryNameOfTheSourcesAndTablesLoadsFromTheProgramsFolder) {
  const std::set<std::string> used = source_icon_names();
  const std::set<std::string> tables = table_icon_names();
  ASSERT_FALSE(tables.empty());
  // The tables' own source is scanned too, so the scan cannot come up short.
  for (const std::string &name : tables) EXPECT_TRUE(used.count(name)) << name << " not found by the scan";
  for (const std::string &name : used) expect_own_icon(name, 16);
  for (const std::string &name : tables) expect_own_icon(name, 16);
}

// Standard symbolic names of the sources come from the theme or, for the
// few it lacks, from the program's fallbacks.
TEST_F(IconTest, StandardSymbolicNamesOfTheSourcesResolve) {
  const std::regex literal("\"([a-z]+(-[a-z0-9]+)*-symbolic)\"");
  std::set<std::string> names;
  for (const auto &entry : fs::recursive_directory_iterator(kSourceDir)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
      if ((*m)[1].str().rfind("jv-", 0) != 0) names.insert((*m)[1].str());
  }
  ASSERT_FALSE(names.empty());
  for (const std::string &name : names) {
    g_autoptr(GtkIconInfo) info = gtk_icon_theme_lookup_icon(theme(), name.c_str(), 16, GtkIconLookupFlags(0));
    EXPECT_NE(info, nullptr) << name << " is in neither the theme nor the program's folder";
  }
  for (const std::string &name : kThemeFallbacks) expect_own_icon(name, 16);
}

TEST_F(IconTest, TheWindowsNamesAreAllProvided) {
  for (const char *name : kWindowNames) expect_own_icon(name, 16);
}

TEST_F(IconTest, EveryDrawingLoadsAtMenuAndToolbarSizes) {
  const std::vector<std::string> names = folder_icon_names();
  ASSERT_FALSE(names.empty());
  for (const std::string &name : names) {
    const bool fallback = kThemeFallbacks.count(name) > 0;
    // the preferences pages keep the names of their page table
    const bool page = name.rfind("prf-", 0) == 0;
    EXPECT_TRUE(name.rfind("jv-", 0) == 0 || page || fallback) << name << ": own icons are named jv-...";
    if (is_symbolic(name) && !fallback) {
      EXPECT_TRUE(fs::exists(kIconsDir / (name.substr(0, name.size() - 9) + ".svg"))) << name << " has no coloured twin";
    }
    expect_own_icon(name, 16);
    expect_own_icon(name, 24);
  }
}

// The symbolic-icon preference reaches the program's icons: each image turns
// to the text colour, except the colour flags, whose colour is their meaning.
TEST_F(IconTest, SymbolicStyleRecoloursImagesButKeepsFlagColours) {
  std::vector<std::string> names;
  for (const std::string &name : folder_icon_names())
    if (!is_symbolic(name)) names.push_back(name);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *box = gtk_flow_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  std::vector<GtkWidget *> images;
  for (const std::string &name : names) {
    GtkWidget *image = gtk_image_new_from_icon_name(name.c_str(), GTK_ICON_SIZE_MENU);
    gtk_container_add(GTK_CONTAINER(box), image);
    images.push_back(image);
  }
  gtk_widget_show_all(window);

  auto render = [](GtkWidget *image) {
    const int w = gtk_widget_get_allocated_width(image), h = gtk_widget_get_allocated_height(image);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(surface);
    gtk_widget_draw(image, cr);
    cairo_destroy(cr);
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, w, h);
    cairo_surface_destroy(surface);
    return pixbuf;
  };

  prefs_icon_symbolic_apply(false);
  gui_shot_settle(window);
  std::vector<GdkPixbuf *> plain;
  for (GtkWidget *image : images) plain.push_back(render(image));

  PREFS->IconSymbolic = true;
  prefs_gtk_settings_apply();
  gui_shot_settle(window);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    GdkRGBA fg;
    GtkStyleContext *style = gtk_widget_get_style_context(images[i]);
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &fg);
    g_autoptr(GdkPixbuf) symbolic = render(images[i]);
    ASSERT_NE(symbolic, nullptr);
    const Ink ink = ink_of(symbolic, &fg);
    EXPECT_GT(ink.covered, 10);
    if (is_flag(names[i])) {
      EXPECT_GT(ink.saturated, 20) << "a flag lost its colour";
      EXPECT_GT(ink.off_colour, 20);
    } else {
      EXPECT_EQ(ink.off_colour, 0) << "not drawn in the text colour";
      EXPECT_GT(ink_of(plain[i], &fg).off_colour, 10) << "the plain style was already monochrome";
    }
  }
  for (GdkPixbuf *p : plain) g_object_unref(p);
  gtk_widget_destroy(window);
}

// A sheet of every icon for looking at: a light and a dark half; each cell
// shows the icon at 16 and 24 pixels and its symbolic twin at 24.
TEST_F(IconTest, ContactSheet) {
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "#sheet-light { background-color: #fafafa; color: #2e3436; }"
                                  "#sheet-dark { background-color: #2b2b2b; color: #eeeeec; }"
                                  "#sheet-light label, #sheet-dark label { font-size: 8pt; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  std::vector<std::string> names;
  for (const std::string &name : folder_icon_names())
    if (!is_symbolic(name)) names.push_back(name);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget *halves = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), halves);
  const int columns = 12;
  for (const char *half : {"sheet-light", "sheet-dark"}) {
    GtkWidget *grid = gtk_grid_new();
    gtk_widget_set_name(grid, half);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 10);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_grid_set_column_homogeneous(GTK_GRID(grid), TRUE);
    for (size_t i = 0; i < names.size(); ++i) {
      GtkWidget *cell = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      GtkWidget *icons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
      gtk_widget_set_halign(icons, GTK_ALIGN_CENTER);
      const std::string symbolic = names[i] + "-symbolic";
      const std::string shown[] = {names[i], names[i], fs::exists(kIconsDir / (symbolic + ".svg")) ? symbolic : ""};
      const int sizes[] = {16, 24, 24};
      for (int k = 0; k < 3; ++k) {
        GtkWidget *image = gtk_image_new_from_icon_name(shown[k].c_str(), GTK_ICON_SIZE_MENU);
        gtk_image_set_pixel_size(GTK_IMAGE(image), sizes[k]);
        gtk_widget_set_size_request(image, 24, 24);
        gtk_widget_set_valign(image, GTK_ALIGN_CENTER);
        if (shown[k].empty()) gtk_widget_set_opacity(image, 0);
        gtk_box_pack_start(GTK_BOX(icons), image, FALSE, FALSE, 0);
      }
      gtk_box_pack_start(GTK_BOX(cell), icons, FALSE, FALSE, 0);
      const size_t skip = names[i].rfind("jv-", 0) == 0 ? 3 : 0;
      gtk_box_pack_start(GTK_BOX(cell), gtk_label_new(names[i].c_str() + skip), FALSE, FALSE, 0);
      gtk_grid_attach(GTK_GRID(grid), cell, int(i) % columns, int(i) / columns, 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(halves), grid, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(window);
  const GuiShot shot = gui_shot_write(window, "icons");
  EXPECT_TRUE(shot.written) << shot.path;
  EXPECT_FALSE(shot.blank);
  gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css));
  gtk_widget_destroy(window);
}

}  // namespace

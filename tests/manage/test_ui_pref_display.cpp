// Preferences pages General, Interface, Theming, Color and Locale.
#include <glib/gstdio.h>

#include "pref_test_util.h"
#include "widgets/chart-colors.h"

namespace {

// Turns the chooser's colour into lower-case hex text so that it can be compared as a string.
// GdkRGBA holds each channel as a fraction from 0 to 1. The casts cut off the remainder instead of
// rounding, so 0.5 gives 127 and prints as 7f. Alpha is left out.
std::string color_of(GtkWidget *button) {
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
  char buf[16];
  g_snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(rgba.red * 255), static_cast<int>(rgba.green * 255),
             static_cast<int>(rgba.blue * 255));
  return buf;
}

// The role is a pointer to an int member of ChartColorScheme, and that member holds an index into
// colors, not a colour. So scheme.*role picks the index first and the array then gives the colour.
// The text has the same form as that of color_of, which lets the tests compare the two directly.
std::string palette_color(int palette, int ChartColorScheme::*role) {
  ChartColorScheme scheme;
  chart_color_scheme_set(&scheme, static_cast<uint32_t>(palette));
  const ChartColor &c = scheme.colors[scheme.*role];
  char buf[16];
  g_snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return buf;
}

// The lambda changes the controls while the dialog is open, and the checks run once it has been
// accepted. They look at the result twice: in the PREFS record and in the text of the saved file.
TEST_F(PrefDialogTest, GeneralInterfaceAndThemingStoreTheirKeys) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    toggle_set(pref_control(rec, PREF_PAGE_GENERAL, "Show splash screen"), false);
    toggle_set(pref_control(rec, PREF_PAGE_GENERAL, "Post pending scheduled transactions"), true);
    toggle_set(pref_control(rec, PREF_PAGE_GENERAL, "Update currencies online"), true);
    toggle_set(pref_control(rec, PREF_PAGE_INTERFACE, "Color the _amounts"), false);
    toggle_set(pref_control(rec, PREF_PAGE_INTERFACE, "Smaller legend _font"), true);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_INTERFACE, "_Grid line:"), 3);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_INTERFACE, "_Toolbar:"), 1);
    toggle_set(pref_control(rec, PREF_PAGE_THEMING, "Use _dark mode if available"), true);
    toggle_set(rec->cm_gtk_override, true);
    spin_set(rec->nb_font_size, 14);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(rec->cy_icon_theme), "hicolor");
  });
  const Preferences *p = PREFS;
  EXPECT_FALSE(p->ShowSplash);
  // The lambda doesn't touch LoadLast, nor CustomBgFuture below. Both are expected to stay true,
  // which shows that accepting the dialog leaves other settings alone and that switching off
  // CustomColors does not drag CustomBgFuture along.
  EXPECT_TRUE(p->LoadLast);
  EXPECT_TRUE(p->AppendScheduled);
  EXPECT_TRUE(p->UpdateCurrency);
  EXPECT_FALSE(p->CustomColors);
  EXPECT_TRUE(p->CustomBgFuture);
  EXPECT_TRUE(p->SmallFont);
  EXPECT_EQ(p->GridLines, 3);
  EXPECT_EQ(p->BarStyle, 1);
  EXPECT_TRUE(p->GtkDarkTheme);
  EXPECT_TRUE(p->GtkOverride);
  EXPECT_EQ(p->GtkFontSize, 14);
  EXPECT_EQ(p->IconTheme, "hicolor");
  // file_value returns text, so a boolean is compared with the word false and a number with its
  // decimal digits.
  EXPECT_EQ(file_value("General", "ShowSplash"), "false");
  EXPECT_EQ(file_value("General", "GridLines"), "3");
  EXPECT_EQ(file_value("General", "GtkFontSize"), "14");
  EXPECT_EQ(file_value("General", "IconTheme"), "hicolor");
}

TEST_F(PrefDialogTest, BackgroundOfFutureFollowsItsOwnKey) {
  PREFS->CustomColors = false;
  PREFS->CustomBgFuture = true;
  // Both locals start with the opposite of the expected value, so the test fails if the lambda
  // never runs. The two preferences differ from each other for a similar reason: a control loaded
  // from the wrong key would show.
  bool amounts = true, future = false;
  run_dialog(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
    amounts = toggle_get(pref_control(pref_rec(d), PREF_PAGE_INTERFACE, "Color the _amounts"));
    future = toggle_get(pref_control(pref_rec(d), PREF_PAGE_INTERFACE, "Color the _background of future transactions"));
  });
  EXPECT_FALSE(amounts);
  EXPECT_TRUE(future);
}

TEST_F(PrefDialogTest, FontSizeIsGreyedWithoutOverrideAndStillStored) {
  PREFS->GtkOverride = false;
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->nb_font_size));
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->lb_font_size));
    spin_set(rec->nb_font_size, 20);  // beyond the range
    // The spin button clamps 20 to its upper limit of 16.
    EXPECT_EQ(spin_get(rec->nb_font_size), 16);
    // A greyed control still accepts a value set from code. This 9 has to survive the toggling
    // below and be stored on accept, even though the override ends up off.
    spin_set(rec->nb_font_size, 9);
    toggle_set(rec->cm_gtk_override, true);
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->nb_font_size));
    toggle_set(rec->cm_gtk_override, false);
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->lb_font_size));
  });
  EXPECT_EQ(PREFS->GtkFontSize, 9);
  EXPECT_FALSE(PREFS->GtkOverride);
}

TEST_F(PrefDialogTest, IconThemeActsAtOnceAndAnUnknownThemeIsKept) {
  GtkSettings *settings = gtk_settings_get_default();
  run_dialog(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    // g_object_get hands out a newly allocated string, which g_autofree releases when the lambda
    // returns. The std::string is built before that, and a null name becomes an empty one.
    auto theme = [settings] {
      g_autofree gchar *name = nullptr;
      g_object_get(settings, "gtk-icon-theme-name", &name, nullptr);
      return std::string(name ? name : "");
    };
    EXPECT_EQ(theme(), "Default");  // loading the controls applies the row's id
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(rec->cy_icon_theme), "hicolor");
    EXPECT_EQ(theme(), "hicolor");
    // The symbolic option also acts while the dialog is open: switching it on creates the CSS
    // provider in GLOBALS, and switching it off has to clear the pointer again, not just stop
    // using it.
    toggle_set(rec->cm_icon_symbolic, true);
    EXPECT_NE(GLOBALS->icon_css_provider, nullptr);
    toggle_set(rec->cm_icon_symbolic, false);
    EXPECT_EQ(GLOBALS->icon_css_provider, nullptr);
  });
  EXPECT_EQ(PREFS->IconTheme, "Default");  // cancelled: the record is untouched
  // GtkSettings is shared by the whole process and is not part of PREFS. Resetting the property
  // drops the theme applied by the dialog, so that it does not leak into the next run or into
  // later tests.
  gtk_settings_reset_property(settings, "gtk-icon-theme-name");

  // This name matches no row of the combo box, so nothing is active and the index is -1. Accepting
  // must then keep the stored name instead of replacing it with an empty one. The local starts at
  // 0, so -1 can't be a leftover.
  PREFS->IconTheme = "Adwaita-custom";
  int active = 0;
  run_dialog(GTK_RESPONSE_ACCEPT,
             [&](GtkDialog *d) { active = gtk_combo_box_get_active(GTK_COMBO_BOX(pref_rec(d)->cy_icon_theme)); });
  EXPECT_EQ(active, -1);
  EXPECT_EQ(PREFS->IconTheme, "Adwaita-custom");
}

TEST_F(PrefDialogTest, PaletteColorsFillTheButtonsAndGreyThem) {
  // The option starts off with a recognisable custom colour, which makes it visible when the
  // palette replaces the button's colour and when it does not.
  PREFS->ColorUsePalette = false;
  PREFS->ColorScheme = 0;
  PREFS->ColorExp = "#010203";
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    EXPECT_EQ(color_of(rec->cp_exp), "#010203");
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->cp_exp));
    ui_combo_set_active_id(rec->cy_color_scheme, 3);
    EXPECT_EQ(color_of(rec->cp_exp), "#010203") << "the palette fills the buttons only with the option on";
    toggle_set(rec->cm_use_palette, true);
    // Each button takes one role of the palette: expense is orange, income green, warning red and
    // the future background blue. Comparing with palette_color keeps the test free of fixed colour
    // values.
    EXPECT_EQ(color_of(rec->cp_exp), palette_color(3, &ChartColorScheme::orange));
    EXPECT_EQ(color_of(rec->cp_inc), palette_color(3, &ChartColorScheme::green));
    EXPECT_EQ(color_of(rec->cp_warn), palette_color(3, &ChartColorScheme::red));
    EXPECT_EQ(color_of(rec->cp_bg_future), palette_color(3, &ChartColorScheme::blue));
    for (GtkWidget *b : {rec->cp_exp, rec->cp_inc, rec->cp_warn, rec->cp_bg_future})
      EXPECT_FALSE(gtk_widget_get_sensitive(b));
    toggle_set(rec->cm_use_palette, false);  // the palette's colours stay
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->cp_warn));
    // Once unlocked, a button can be changed by hand again. On accept the warning colour is
    // therefore the custom one, while the expense colour is the palette's orange and not the
    // earlier #010203.
    GdkRGBA custom;
    gdk_rgba_parse(&custom, "#fe8001");
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(rec->cp_warn), &custom);
  });
  EXPECT_EQ(PREFS->ColorScheme, 3);
  EXPECT_FALSE(PREFS->ColorUsePalette);
  EXPECT_EQ(PREFS->ColorExp, palette_color(3, &ChartColorScheme::orange));
  EXPECT_EQ(PREFS->ColorWarn, "#fe8001");
  EXPECT_EQ(file_value("General", "ColorExp"), PREFS->ColorExp);
}

TEST_F(PrefDialogTest, LoadingWithThePaletteOptionShowsThePaletteUnlessTheFirst) {
  struct Case {
    int palette;
    bool stored;
  };
  // Palette 0 leaves the stored colour in the button even with the option on, while palette 5
  // replaces it with its own green. The button is greyed in both cases, since that depends on the
  // option and not on the palette number.
  for (const Case c : {Case{0, true}, Case{5, false}}) {
    SCOPED_TRACE(c.palette);
    PREFS->ColorUsePalette = true;
    PREFS->ColorScheme = c.palette;
    PREFS->ColorInc = "#112233";
    std::string shown;
    bool sensitive = true;
    run_dialog(GTK_RESPONSE_REJECT, [&](GtkDialog *d) {
      shown = color_of(pref_rec(d)->cp_inc);
      sensitive = gtk_widget_get_sensitive(pref_rec(d)->cp_inc);
    });
    EXPECT_EQ(shown, c.stored ? "#112233" : palette_color(c.palette, &ChartColorScheme::green));
    EXPECT_FALSE(sensitive);
  }
}

TEST_F(PrefDialogTest, PalettePreviewDrawsSixteenSquaresARow) {
  // The dialog is built directly and not through run_dialog, because the test sends the draw
  // signal itself. It therefore has to destroy the dialog at the end.
  GtkWidget *dialog = ui_pref_dialog_new(nullptr);
  PrefDialog *rec = ui_pref_dialog_get(dialog);
  for (int palette = 0; palette < CHART_PALETTE_COUNT; palette++) {
    SCOPED_TRACE(palette);
    ui_combo_set_active_id(rec->cy_color_scheme, palette);
    ChartColorScheme scheme;
    chart_color_scheme_set(&scheme, static_cast<uint32_t>(palette));
    // Each square has a cell of 17 pixels, so 272 is 16 cells across and 34 is two rows.
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 272, 34);
    cairo_t *cr = cairo_create(surface);
    // The white background marks what the handler has not painted, which the check for an empty
    // second row relies on.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gboolean handled = FALSE;
    g_signal_emit_by_name(rec->da_palette, "draw", cr, &handled);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixel memory is read directly, as drawing may still be
    // pending.
    cairo_surface_flush(surface);
    EXPECT_TRUE(handled);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // RGB24 keeps each pixel in a 32-bit word of native byte order. On a little-endian machine the
    // bytes are blue, green, red and one unused, hence the reversed indices. Rows are stride bytes
    // apart, which need not equal width times 4.
    auto pixel = [&](int x, int y) {
      const unsigned char *px = data + y * stride + x * 4;
      return ChartColor{px[2], px[1], px[0]};
    };
    // The limit of 32 keeps the samples inside the two rows of the surface. Each sample is taken
    // at the middle of its cell: for i = 18 the column is 2 and the row 1, giving x = 2 * 17 + 8 =
    // 42 and y = 17 + 8 = 25.
    for (int i = 0; i < scheme.nb_colors && i < 32; i++) {
      const int x = (i % 16) * 17 + 8, y = (i / 16) * 17 + 8;
      const ChartColor got = pixel(x, y);
      EXPECT_EQ(got.r, scheme.colors[i].r) << i;
      EXPECT_EQ(got.g, scheme.colors[i].g) << i;
    }
    if (scheme.nb_colors <= 16) {
      // This is the middle of the cell that colour number 16 would fill. With 16 colours or fewer
      // it must still be white, so its channels add up to 765.
      const ChartColor below = pixel(8, 25);
      EXPECT_EQ(below.r + below.g + below.b, 3 * 255) << "one row only";
    }
    cairo_surface_destroy(surface);
  }
  gtk_widget_destroy(dialog);
}

TEST_F(PrefDialogTest, DateFormatPreviewAndStoring) {
  struct Case {
    const char *typed;
    const char *preview;
    const char *stored;
  };
  // An empty entry gives an empty preview but is stored as %x, the locale's own date format. It
  // stands between two other formats, so each pass changes the value left by the one before.
  const Case cases[] = {{"%d.%m.%Y", "14.03.2026", "%d.%m.%Y"}, {"", "", "%x"}, {"%Y-%m-%d", "2026-03-14", "%Y-%m-%d"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    std::string preview;
    run_dialog(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
      entry_set(pref_rec(d)->st_date_fmt, c.typed);
      preview = gtk_label_get_text(GTK_LABEL(pref_rec(d)->lb_date_preview));
    });
    EXPECT_EQ(preview, c.preview);
    EXPECT_EQ(PREFS->DateFmt, c.stored);
    EXPECT_EQ(file_value("Format", "DateFmt"), c.stored);
  }
  // a change of letter case alone is stored
  PREFS->DateFmt = "%d %b %Y";
  // %b is the short month name and %B the full one, so a comparison that ignores case would
  // wrongly see no change here.
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) { entry_set(pref_rec(d)->st_date_fmt, "%d %B %Y"); });
  EXPECT_EQ(PREFS->DateFmt, "%d %B %Y");
}

TEST_F(PrefDialogTest, FiscalYearAndUnits) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    GtkWidget *day = pref_control(rec, PREF_PAGE_LOCALE, "_Starts on:");
    spin_set(day, 40);
    // Day 40 is clamped to 28, the last day that exists in every month, so day and month can be
    // set independently.
    EXPECT_EQ(spin_get(day), 28);
    spin_set(day, 6);
    // The month control is found through the Preferences member it is bound to, not through a
    // label. ASSERT_NE returns from the lambda alone, so the test goes on to its final checks even
    // if the widget is not found.
    GtkWidget *month = pref_binding_widget(rec, &Preferences::FiscYearMonth);
    ASSERT_NE(month, nullptr);
    ui_combo_set_active_id(month, 4);
    toggle_set(pref_control(rec, PREF_PAGE_LOCALE, "Use _miles for meter"), true);
  });
  EXPECT_EQ(PREFS->FiscYearDay, 6);
  EXPECT_EQ(PREFS->FiscYearMonth, 4);
  EXPECT_TRUE(PREFS->UnitIsMile);
  EXPECT_FALSE(PREFS->UnitIsGal);
  // distance_base is text derived from UnitIsMile, so accepting has to rebuild it as well as store
  // the flag.
  EXPECT_EQ(PREFS->distance_base, "100 mi.") << "unit texts follow at once";
}

// Builds a small tree of translation catalogues below the test's own folder, in the gettext layout
// of language, LC_MESSAGES and a .mo file. The base class is constructed first, so dirs_ is ready
// when locale_ is initialised.
class PrefLanguageTest : public PrefDialogTest {
 protected:
  std::string locale_ = dirs_.root + "/locale";
  void add_catalogue(const char *name) const {
    const std::string dir = locale_ + "/" + name + "/LC_MESSAGES";
    g_mkdir_with_parents(dir.c_str(), 0755);
    // An empty file is enough, because the language list goes by the presence of the catalogue and
    // not by its content.
    write_file(dir + "/jarvelle.mo", "");
  }
};

TEST_F(PrefLanguageTest, ListShowsInstalledCataloguesSorted) {
  add_catalogue("pt_BR");
  add_catalogue("fr");
  add_catalogue("xx");
  g_mkdir_with_parents((locale_ + "/de/LC_MESSAGES").c_str(), 0755);  // no catalogue
  std::vector<std::string> warnings;
  // The handler must be a plain C function, so the lambda captures nothing and reaches the vector
  // through the user data pointer. It is removed right after the fill, before the vector goes out
  // of scope.
  guint id = g_log_set_handler(
      nullptr, G_LOG_LEVEL_WARNING,
      [](const gchar *, GLogLevelFlags, const gchar *message, gpointer data) {
        static_cast<std::vector<std::string> *>(data)->push_back(message);
      },
      &warnings);
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  ui_pref_language_store_fill(store, locale_.c_str());
  g_log_remove_handler(nullptr, id);
  // The row for the system language comes first with an empty code, and the others follow in
  // order. The de folder is left out because it holds no .mo file. The code xx has no known name,
  // so it stands in for the name and causes the one warning.
  EXPECT_EQ(model_texts(GTK_TREE_MODEL(store), PREF_LANG_TEXT),
            (std::vector<std::string>{"System Language", "French [fr]", "Portuguese [pt_BR]", "xx [xx]"}));
  EXPECT_EQ(model_texts(GTK_TREE_MODEL(store), PREF_LANG_CODE), (std::vector<std::string>{"", "fr", "pt_BR", "xx"}));
  EXPECT_EQ(warnings, (std::vector<std::string>{" locale name not found 'xx'"}));
  g_object_unref(store);

  // a folder that cannot be opened gives the first row only
  store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  ui_pref_language_store_fill(store, (locale_ + "/missing").c_str());
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr), 1);
  g_object_unref(store);
}

TEST_F(PrefLanguageTest, ALanguageNotInstalledShowsAndStoresTheSystemLanguage) {
  PREFS->Language = "it";  // no catalogue of it ships
  std::string shown;
  // Answers are used in the order they are queued: this one for the preferences, the next for the
  // restart notice. That notice appears because the stored language changes from it to the empty
  // code.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    GtkComboBox *combo = GTK_COMBO_BOX(pref_rec(d)->cy_language);
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_combo_box_get_active_iter(combo, &iter));
    g_autofree gchar *text = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, PREF_LANG_TEXT, &text, -1);
    shown = text;
  });
  script.answer(GTK_RESPONSE_OK);
  ui_pref_dialog();
  EXPECT_EQ(shown, "System Language");
  EXPECT_EQ(PREFS->Language, "");
  // The size is asserted first, since the next line would otherwise read past the end of the list.
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].secondary, "You will have to restart Jarvelle\nfor the language change to take effect.");
}

}  // namespace

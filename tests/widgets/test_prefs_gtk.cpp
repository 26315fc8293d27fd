// The look-related preferences applied to the real toolkit settings.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstring>
#include <string>

#include "core/prefs.h"
#include "core/records.h"
#include "widgets/prefs-gtk.h"

namespace {

// The functions under test reach their records through the GLOBALS and PREFS pointers, which SetUp
// points at members of the fixture, so each test starts from default preferences. The GTK settings
// belong to the process instead and carry over from one test to the next.
class PrefsGtkTest : public ::testing::Test {
 protected:
  AppGlobals globals;
  Preferences prefs;

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
  }
  void TearDown() override {
    // Runs while GLOBALS still points at the record, because that record holds the provider; a
    // provider left on the screen would style the next test too.
    prefs_icon_symbolic_apply(false);
    GLOBALS = nullptr;
    PREFS = nullptr;
  }

  static std::string setting_text(const char *name) {
    char *v = nullptr;
    // g_object_get hands out a new copy of a string property, which g_free releases; a null value
    // becomes an empty string.
    g_object_get(gtk_settings_get_default(), name, &v, nullptr);
    std::string s = v ? v : "";
    g_free(v);
    return s;
  }
  static bool setting_bool(const char *name) {
    gboolean v = FALSE;
    g_object_get(gtk_settings_get_default(), name, &v, nullptr);
    return v;
  }

  static bool provider_is_symbolic() {
    if (!GLOBALS->icon_css_provider) return false;
    char *css = gtk_css_provider_to_string(GTK_CSS_PROVIDER(GLOBALS->icon_css_provider));
    bool sym = css && strstr(css, "-gtk-icon-style: symbolic") != nullptr;
    g_free(css);
    return sym;
  }
};

}  // namespace

TEST_F(PrefsGtkTest, FontOverrideSetsTheSizeAndResetRestores) {
  std::string own = setting_text("gtk-font-name");
  PREFS->GtkOverride = true;
  PREFS->GtkFontSize = 17;
  prefs_gtk_settings_apply();
  // The setting is a font description in text form. Parsing it gives the size in Pango units: 17 *
  // 1024 = 17408.
  PangoFontDescription *d = pango_font_description_from_string(setting_text("gtk-font-name").c_str());
  EXPECT_EQ(pango_font_description_get_size(d), 17 * PANGO_SCALE);
  pango_font_description_free(d);

  PREFS->GtkOverride = false;
  prefs_gtk_settings_apply();
  EXPECT_EQ(setting_text("gtk-font-name"), own);
}

TEST_F(PrefsGtkTest, DarkThemeFollowsPreferenceAndOverride) {
  // An override of 0 follows the preference, while 1 gives dark and 2 gives light whatever the
  // preference says: {1, false} ends dark, {2, true} ends light.
  struct Case {
    int override_;
    bool pref, dark;
  } cases[] = {{0, true, true}, {0, false, false}, {1, false, true}, {1, true, true}, {2, true, false}};
  for (const Case &c : cases) {
    GLOBALS->dark_override = c.override_;
    PREFS->GtkDarkTheme = c.pref;
    prefs_dark_theme_apply();
    EXPECT_EQ(GLOBALS->dark_active, c.dark) << c.override_ << c.pref;
    EXPECT_EQ(setting_bool("gtk-application-prefer-dark-theme"), c.dark) << c.override_ << c.pref;
  }
}

TEST_F(PrefsGtkTest, IconThemeIsSetAsNamed) {
  for (const char *name : {"HighContrast", "Default", "hicolor"}) {
    PREFS->IconTheme = name;
    prefs_gtk_settings_apply();
    EXPECT_EQ(setting_text("gtk-icon-theme-name"), name);
    // a theme that is not installed still finds the standard icons
    g_autoptr(GtkIconInfo) info =
        gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), "document-open", 16, GtkIconLookupFlags{});
    EXPECT_NE(info, nullptr) << name;
  }
  // Drops the value set by the loop, so that later tests in this process see the toolkit's own
  // theme name again.
  gtk_settings_reset_property(gtk_settings_get_default(), "gtk-icon-theme-name");
}

TEST_F(PrefsGtkTest, SymbolicIconStyle) {
  prefs_icon_symbolic_apply(false);  // never on: nothing made
  EXPECT_EQ(GLOBALS->icon_css_provider, nullptr);

  prefs_icon_symbolic_apply(true);
  ASSERT_NE(GLOBALS->icon_css_provider, nullptr);
  GObject *first = GLOBALS->icon_css_provider;
  EXPECT_TRUE(provider_is_symbolic());
  prefs_icon_symbolic_apply(true);  // again: the same provider
  EXPECT_EQ(GLOBALS->icon_css_provider, first);

  // off: out of the screen and released (the screen held a reference)
  GObject *watched = first;
  // GObject clears watched when the last reference goes, so a null pointer below proves that
  // neither the screen nor GLOBALS kept one.
  g_object_add_weak_pointer(watched, reinterpret_cast<gpointer *>(&watched));
  prefs_icon_symbolic_apply(false);
  EXPECT_EQ(GLOBALS->icon_css_provider, nullptr);
  EXPECT_EQ(watched, nullptr);

  PREFS->IconSymbolic = true;
  prefs_gtk_settings_apply();
  EXPECT_TRUE(provider_is_symbolic());
}

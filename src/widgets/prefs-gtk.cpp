/*
 * Pushes the look preferences into the default GtkSettings and a screen-wide style provider.
 * prefs_gtk_settings_apply is the full pass and calls the other two, which can also be run alone;
 * the dark state and the provider live in GLOBALS between calls.
 */
#include "widgets/prefs-gtk.h"

#include <gtk/gtk.h>

#include "core/prefs.h"
#include "core/records.h"

void prefs_dark_theme_apply() {
  AppGlobals *g = GLOBALS;
  // An override of 0 follows the preference, 1 forces dark, and any other value gives light
  // whatever the preference says.
  bool dark = (g->dark_override == 0 && PREFS->GtkDarkTheme) || g->dark_override == 1;
  g->dark_active = dark;
  if (GtkSettings *s = gtk_settings_get_default()) g_object_set(s, "gtk-application-prefer-dark-theme", dark, nullptr);
}

void prefs_icon_symbolic_apply(bool on) {
  AppGlobals *g = GLOBALS;
  GdkScreen *screen = gdk_screen_get_default();
  if (!on) {
    if (g->icon_css_provider) {
      if (screen)
        gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(g->icon_css_provider));
      // Drops the reference held in GLOBALS; clearing the pointer lets a later switch-on create a
      // new provider.
      g_object_unref(g->icon_css_provider);
      g->icon_css_provider = nullptr;
    }
    return;
  }
  if (!screen) return;
  // The provider is added to the screen once and reused, so repeated calls do not stack providers.
  if (!g->icon_css_provider) {
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g->icon_css_provider = G_OBJECT(provider);
  }
  gtk_css_provider_load_from_data(GTK_CSS_PROVIDER(g->icon_css_provider), "* {-gtk-icon-style: symbolic;}", -1,
                                  nullptr);
}

void prefs_gtk_settings_apply() {
  GtkSettings *s = gtk_settings_get_default();
  if (!s) return;
  Preferences *p = PREFS;

  if (p->GtkOverride) {
    char *name = nullptr;
    g_object_get(s, "gtk-font-name", &name, nullptr);
    PangoFontDescription *desc = pango_font_description_from_string(name ? name : "");
    // Replaces just the size of the current font and keeps its family and style. Pango counts in
    // 1/1024 point, so a size of 12 becomes 12288.
    pango_font_description_set_size(desc, p->GtkFontSize * PANGO_SCALE);
    char *text = pango_font_description_to_string(desc);
    g_object_set(s, "gtk-font-name", text, nullptr);
    g_free(text);
    pango_font_description_free(desc);
    g_free(name);
  } else {
    gtk_settings_reset_property(s, "gtk-font-name");
  }

  prefs_dark_theme_apply();

  // A theme that is not installed ("Default") still finds the standard icons:
  // the toolkit falls back to its own theme and hicolor.
  g_object_set(s, "gtk-icon-theme-name", p->IconTheme.c_str(), nullptr);

  prefs_icon_symbolic_apply(p->IconSymbolic);
}

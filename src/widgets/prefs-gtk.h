// Applies the look-related preferences to the toolkit.
#pragma once

// Font override, dark theme, icon theme and symbolic-icon style.
void prefs_gtk_settings_apply();
// Sets the toolkit's dark-theme preference and GLOBALS->dark_active.
void prefs_dark_theme_apply();
// Switches the "symbolic icons everywhere" style sheet on or off.
void prefs_icon_symbolic_apply(bool on);

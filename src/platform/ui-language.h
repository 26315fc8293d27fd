// The user's interface language from the locale settings.
#pragma once

#include <string>

// The user's interface language as gettext takes it from LANGUAGE: the value
// of LANGUAGE when it is set, otherwise the language of the first set one of
// LC_ALL, LC_MESSAGES and LANG without its code set ("pt_BR.UTF-8" gives
// "pt_BR", "sr_RS.UTF-8@latin" gives "sr_RS@latin"), so that a catalogue of
// the region is still found before the one of the language. Empty for the C
// and POSIX locales or when nothing is set.
std::string jv_ui_language_get();

// The language of one locale name as above; empty when it names none.
std::string jv_ui_language_from_locale(const char *locale_name);

/*
 * Works out the interface language from the environment, reducing a locale name to language,
 * territory and modifier.
 */
#include "platform/ui-language.h"

#include <glib.h>

#include <cstring>

std::string jv_ui_language_from_locale(const char *name) {
  if (name == nullptr) return {};
  // language: two or three letters
  size_t n = std::strcspn(name, "_.@");
  // This also turns away "C" with one letter and "POSIX" with five.
  if (n < 2 || n > 3) return {};
  for (size_t i = 0; i < n; ++i)
    if (!g_ascii_isalpha(name[i])) return {};
  std::string out(name, n);
  for (char &c : out) c = g_ascii_tolower(c);
  const char *p = name + n;
  if (*p == '_') {  // territory
    size_t t = std::strcspn(p + 1, ".@");
    if (t == 0) return {};
    for (size_t i = 1; i <= t; ++i)
      if (!g_ascii_isalnum(p[i])) return {};
    // Copies the underscore along with the territory: for "pt_BR.UTF-8", t is 2, "_BR" is appended
    // and p stops at the dot.
    out.append(p, t + 1);
    p += t + 1;
  }
  if (*p == '.') p += std::strcspn(p, "@");  // code set
  if (*p == '@') {                           // modifier
    for (const char *q = p + 1; *q; ++q)
      if (!g_ascii_isalnum(*q) && *q != '-' && *q != '_') return {};
    if (p[1] == '\0') return {};
    out += p;
  } else if (*p != '\0') {
    return {};
  }
  return out;
}

std::string jv_ui_language_get() {
  // LANGUAGE is gettext's own list; it is kept as it is.
  const char *language = g_getenv("LANGUAGE");
  if (language && *language) return language;
  for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char *v = g_getenv(var);
    // The first variable that is set decides, even when it names no language: LC_ALL=C gives an
    // empty result whatever LANG says.
    if (v && *v) return jv_ui_language_from_locale(v);
  }
  return {};
}

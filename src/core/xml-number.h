// Numbers in data file texts, read as the C library reads them.
#pragma once

#include <charconv>
#include <cstring>

#include <glib.h>

// The number at the start of v, as g_ascii_strtod reads it. The plain
// decimal form the writer gives takes the quicker std::from_chars; any
// other form (blanks, a sign '+', hex, words, out of range) goes to
// g_ascii_strtod.
inline double xml_number_read(const char *v) {
  const char *p = v + (*v == '-');
  if (*p >= '0' && *p <= '9' && !(p[0] == '0' && (p[1] | 0x20) == 'x')) {
    double d = 0;
    const auto r = std::from_chars(v, v + strlen(v), d);
    if (r.ec == std::errc()) return d;
  }
  return g_ascii_strtod(v, nullptr);
}

// Numbers in data file texts, read as the C library reads them.
#pragma once

#include <charconv>
#include <cstdint>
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

// Integer reading like atoi, bounded: saturates at the int32 range.
inline int32_t xml_atoi(const char *s) {
  if (!s) return 0;
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  const auto digit = [](char c) { return (unsigned)(c - '0') < 10; };
  int64_t v = 0;
  // ten digits cannot leave int64_t; past them the value grows only while in range
  for (int n = 0; n < 10 && digit(*s); n++) v = v * 10 + (*s++ - '0');
  for (; digit(*s); s++)
    if (v <= (int64_t)INT32_MAX + 1) v = v * 10 + (*s - '0');
  if (neg) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}

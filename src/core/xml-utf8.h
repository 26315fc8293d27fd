// UTF-8 sequence check shared by the data file reader and writer.
#pragma once

#include <cstddef>

#include <glib.h>

// Length of the valid UTF-8 sequence at p (at most n bytes); 0 for an
// invalid or truncated sequence, an overlong form, a surrogate and for NUL.
inline size_t xml_utf8_seq_len(const unsigned char *p, size_t n) {
  unsigned c = p[0];
  size_t len;
  unsigned min;
  if (c < 0x80) return c == 0 ? 0 : 1;
  if (c < 0xC2) return 0;
  if (c < 0xE0) {
    len = 2;
    min = 0x80;
  } else if (c < 0xF0) {
    len = 3;
    min = 0x800;
  } else if (c < 0xF5) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  unsigned cp = c & (0xFF >> (len + 1));
  for (size_t i = 1; i < len; i++) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// True when the len bytes at p are valid UTF-8 without NUL, as
// g_utf8_validate_len sees them.
inline bool xml_utf8_valid(const char *p, size_t len) { return g_utf8_validate_len(p, len, nullptr); }

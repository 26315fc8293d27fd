// UTF-8 sequence check shared by the data file reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
// g_utf8_validate_len sees them. Runs of ASCII go eight bytes at a time.
inline bool xml_utf8_valid(const char *text, size_t len) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  size_t i = 0;
  while (i < len) {
    if (len - i >= 8) {
      uint64_t w;
      memcpy(&w, p + i, 8);
      // no byte with its high bit set and none zero
      if (((w | ((w - kOnes) & ~w)) & kHighs) == 0) {
        i += 8;
        continue;
      }
    }
    const size_t l = xml_utf8_seq_len(p + i, len - i);
    if (l == 0) return false;
    i += l;
  }
  return true;
}

// UTF-8 sequence check shared by the data file reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The high bit of each of the 8 bytes of w that is ASCII and not NUL (all
// of them: kAsciiHighs): adding 0x7F to a byte below 0x80 sets its high bit
// unless it was 0, and carries into no other byte.
constexpr uint64_t kAsciiHighs = 0x8080808080808080ULL;
inline uint64_t xml_ascii_bits(uint64_t w) { return (w + 0x7F7F7F7F7F7F7F7FULL) & ~w & kAsciiHighs; }

// True when the 32 bytes at p are ASCII without NUL.
inline bool xml_ascii_block(const unsigned char *p) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
  const __m128i zero = _mm_setzero_si128();
  // the high bit of a byte that is not ASCII, every bit of a NUL
  const __m128i odd = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero)));
  return _mm_movemask_epi8(odd) == 0;
#else
  uint64_t w[4];
  memcpy(w, p, 32);
  return (xml_ascii_bits(w[0]) & xml_ascii_bits(w[1]) & xml_ascii_bits(w[2]) & xml_ascii_bits(w[3])) == kAsciiHighs;
#endif
}

// True when the len bytes at p are valid UTF-8 without NUL, as
// g_utf8_validate_len sees them. Runs of ASCII go 32 or 8 bytes at a time.
inline bool xml_utf8_valid(const char *text, size_t len) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  size_t i = 0;
  while (i < len) {
    if (len - i >= 32 && xml_ascii_block(p + i)) {
      i += 32;
      continue;
    }
    if (len - i >= 8) {
      uint64_t w;
      memcpy(&w, p + i, 8);
      if (xml_ascii_bits(w) == kAsciiHighs) {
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

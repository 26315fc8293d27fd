// Character-set guessing and conversion to UTF-8 of text read from files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <glib.h>

// One row of the charset table; the rows are constant.
struct Encoding {
  int index;
  const char *charset;
};

constexpr int ENCODING_COUNT = 63;
constexpr int ENCODING_UTF8_INDEX = 64;

// The row of `index` (0..62), or nullptr.
const Encoding *encoding_get(int index);
// The row standing for text that already is UTF-8.
const Encoding *encoding_get_utf8();

// UTF-8 copy of the NUL-terminated text by the first charset that converts
// it, Windows-1252 first when the text holds bytes 0x80-0x9F; *charset (when
// given) gets that charset's name or nullptr.
std::optional<std::string> encoding_convert_guess(const char *text, const char **charset = nullptr);
// The same for `len` bytes (which may hold NUL bytes).
std::optional<std::string> encoding_convert_guess_len(const char *text, size_t len, const char **charset = nullptr);
// UTF-8 copy of `len` bytes (-1: NUL-terminated) of the charset `charset`,
// or nothing when the conversion fails.
std::optional<std::string> encoding_convert_from(const char *text, gssize len, const char *charset);
// Valid UTF-8 where it can: the text itself when it is valid or nothing
// converts it, else the converted text.
std::string encoding_to_utf8(std::string text);
// Replaces every invalid UTF-8 sequence with U+FFFD; true when something was
// replaced.
bool encoding_utf8_repair(std::string &text);
// "UTF-8" for a valid UTF-8 file, else the first charset that converts it;
// nullptr when the file cannot be read or nothing converts it.
const char *encoding_file_detect(const char *path);

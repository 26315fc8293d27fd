// Helpers the statement readers share: bounded reading of a file, its
// charset, line splitting and text clean-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/import.h"

// Reads at most IMPORT_FILE_MAX_BYTES of the file into `out`. On failure the
// file (when given) gets IMPORT_FILE_UNREADABLE or IMPORT_FILE_TOO_LARGE.
bool import_file_bytes_read(const char *path, std::string &out, ImportFile *file);
// The bytes of a file to be read: the statement given in memory, else those
// of its path as import_file_bytes_read reads them.
bool import_file_bytes_get(ImportFile *file, std::string &out);

// "UTF-8" for valid UTF-8, else the charset that converts the bytes (an
// ISO-8859-1 guess holding C1 control bytes becomes WINDOWS-1252 when that
// converts); empty when nothing converts.
std::string import_charset_detect(const std::string &bytes);

// The bytes as UTF-8 by `charset` (empty: as they are), invalid sequences
// replaced; a leading byte-order mark removed.
std::string import_text_decode(const std::string &bytes, const std::string &charset);

// Calls f(std::string_view line, int number) for each line (numbered from 1)
// ended by LF, CR LF or a lone CR; a last line without terminator counts,
// an empty tail after the last terminator does not.
template <class F>
void import_lines_for_each(std::string_view text, F f) {
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      f(text.substr(start), ++number);
      return;
    }
    f(text.substr(start, end - start), ++number);
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') start++;
  }
}

// Valid UTF-8: invalid sequences replaced by U+FFFD.
std::string import_utf8_valid(std::string text);

// A text field of a libofx record: copied up to `size` bytes and made valid
// UTF-8 (see the OFX reader).
std::string import_ofx_text(const char *field, size_t size);

// The file's base name (with its extension).
std::string import_path_basename(const std::string &path);

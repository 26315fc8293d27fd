// Helpers the statement readers share: bounded reading of a file, its
// charset, line splitting and text clean-up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/import.h"

// Reads at most IMPORT_FILE_MAX_BYTES of the file into `out`. On failure the
// file (when given) gets IMPORT_FILE_UNREADABLE or IMPORT_FILE_TOO_LARGE.
bool import_file_bytes_read(const char *path, std::string &out, ImportFile *file);
// The bytes of a file to be read: the statement given in memory, else those
// of its path as import_file_bytes_read reads them.
bool import_file_bytes_get(ImportFile *file, std::string &out);

// Reads a statement file as UTF-8 text: bounded, NUL bytes dropped (a
// message naming the line of the first goes to `log` and counts as an
// invalid line of the file), the charset found and stored in the file, the
// bytes converted. False when the file cannot be read.
bool import_file_text_read(ImportFile *file, std::string &text, std::string &log);

// "UTF-8" for valid UTF-8, else the charset that converts the bytes;
// empty when nothing converts.
std::string import_charset_detect(const std::string &bytes);

// The bytes as UTF-8 by `charset` (empty: as they are), invalid sequences
// replaced; a leading byte-order mark removed.
std::string import_text_decode(const std::string &bytes, const std::string &charset);

// Calls f(std::string_view line, int number) for each line (numbered from 1)
// ended by LF, CR LF or a lone CR; a last line without terminator counts,
// an empty tail after the last terminator does not. An f that gives a bool
// stops the walk with false.
template <class F>
void import_lines_for_each(std::string_view text, F f) {
  auto call = [&f](std::string_view line, int number) {
    if constexpr (std::is_same_v<decltype(f(line, number)), bool>)
      return f(line, number);
    else
      return f(line, number), true;
  };
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      call(text.substr(start), ++number);
      return;
    }
    if (!call(text.substr(start, end - start), ++number)) return;
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') start++;
  }
}

// Whether the reader of `text` goes on after the line starting at `at`:
// asks the progress now and then.
inline bool import_read_going_at(ImportContext *ctx, std::string_view text, size_t at, int number) {
  return (number & 1023) != 0 || import_read_going(ctx, text.empty() ? 1 : (double)at / (double)text.size());
}

// Valid UTF-8: invalid sequences replaced by U+FFFD.
std::string import_utf8_valid(std::string text);

// A text field of a libofx record: copied up to `size` bytes and made valid
// UTF-8 (see the OFX reader).
std::string import_ofx_text(const char *field, size_t size);

// An OFX document screened before libofx reads it (import-ofx-screen.cpp).
struct OfxScreen {
  std::string refusal;  // why the document is not read; empty when it may be
  // The document for the library: each amount (TRNAMT, TOTAL, BALAMT)
  // replaced by a marker that import_ofx_screen_amount() maps back, each
  // impossible date (DTPOSTED, DTUSER) by a day before any the wallet
  // stores. Empty when refused.
  std::string doc;
  struct Amount {
    std::string text;      // as in the file, trimmed
    int line = 0;          // line of the file
    bool valid = false;
    bool missing = false;  // a transaction (of that line) without amount
    double value = 0;
  };
  std::vector<Amount> amounts;  // in document order
  int dates_replaced = 0;
  size_t depth = 0;   // deepest nesting of aggregates
  int anomalies = 0;  // unclosed, misplaced or repeated elements
};
// Refuses nesting, unclosed or misplaced elements and texts that no bank
// statement reaches, and reads the amounts and checks the dates.
OfxScreen import_ofx_screen(const std::string &doc);
// The amount of a marker the library reported, or nullptr when the value is
// no marker.
const OfxScreen::Amount *import_ofx_screen_amount(const OfxScreen &screen, double value);

// The file's base name (with its extension).
std::string import_path_basename(const std::string &path);

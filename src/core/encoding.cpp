// Character-set guessing and conversion to UTF-8.
#include "core/encoding.h"

#include <cstring>
#include <utility>

#include <glib.h>

namespace {

// Turns text of an unknown charset into UTF-8 by trying conversions until one succeeds. The table
// sets the order of the attempts, so an earlier row wins over a later one that would fit as well,
// and a detected charset is reported as a pointer into constant strings that the caller must not
// free. The guessing does not test for UTF-8 itself: the whole-text and file functions validate
// first and guess only when that fails. The repair function converts nothing and only patches
// broken sequences.
constexpr Encoding kEncodings[ENCODING_COUNT] = {
    {0, "ISO-8859-1"},   {1, "ISO-8859-2"},     {2, "ISO-8859-3"},   {3, "ISO-8859-4"},   {4, "ISO-8859-5"},
    {5, "ISO-8859-6"},   {6, "ISO-8859-7"},     {7, "ISO-8859-8"},   {8, "ISO-8859-8-I"}, {9, "ISO-8859-9"},
    {10, "ISO-8859-10"}, {11, "ISO-8859-13"},   {12, "ISO-8859-14"}, {13, "ISO-8859-15"}, {14, "ISO-8859-16"},
    {15, "UTF-7"},       {16, "UTF-16"},        {17, "UTF-16BE"},    {18, "UTF-16LE"},    {19, "UTF-32"},
    {20, "UCS-2"},       {21, "UCS-4"},         {22, "ARMSCII-8"},   {23, "BIG5"},        {24, "BIG5-HKSCS"},
    {25, "CP866"},       {26, "EUC-JP"},        {27, "EUC-JP-MS"},   {28, "CP932"},       {29, "EUC-KR"},
    {30, "EUC-TW"},      {31, "GB18030"},       {32, "GB2312"},      {33, "GBK"},         {34, "GEORGIAN-ACADEMY"},
    {35, "HZ"},          {36, "IBM850"},        {37, "IBM852"},      {38, "IBM855"},      {39, "IBM857"},
    {40, "IBM862"},      {41, "IBM864"},        {42, "ISO-2022-JP"}, {43, "ISO-2022-KR"}, {44, "ISO-IR-111"},
    {45, "JOHAB"},       {46, "KOI8R"},         {47, "KOI8-R"},      {48, "KOI8U"},       {49, "SHIFT_JIS"},
    {50, "TCVN"},        {51, "TIS-620"},       {52, "UHC"},         {53, "VISCII"},      {54, "WINDOWS-1250"},
    {55, "WINDOWS-1251"}, {56, "WINDOWS-1252"}, {57, "WINDOWS-1253"}, {58, "WINDOWS-1254"}, {59, "WINDOWS-1255"},
    {60, "WINDOWS-1256"}, {61, "WINDOWS-1257"}, {62, "WINDOWS-1258"},
};

constexpr Encoding kUtf8 = {ENCODING_UTF8_INDEX, "UTF-8"};
// Position of WINDOWS-1252 in kEncodings; it has to follow when rows are inserted or moved.
constexpr int kWindows1252 = 56;

bool has_c1_bytes(const char *text, size_t len) {
  for (size_t i = 0; i < len; i++)
    if ((unsigned char)text[i] >= 0x80 && (unsigned char)text[i] <= 0x9F) return true;
  return false;
}

}  // namespace

// Each row sits at the position its index names, so the index is used directly.
// ENCODING_UTF8_INDEX (64) lies past the 63 rows and gives nullptr here.
const Encoding *encoding_get(int index) {
  if (index < 0 || index >= ENCODING_COUNT) return nullptr;
  return &kEncodings[index];
}

const Encoding *encoding_get_utf8() { return &kUtf8; }

std::optional<std::string> encoding_convert_from(const char *text, gssize len, const char *charset) {
  if (!text || !charset) return std::nullopt;
  gsize written = 0;
  g_autoptr(GError) error = nullptr;
  g_autofree gchar *out = g_convert(text, len, "UTF-8", charset, nullptr, &written, &error);
  if (error || !out) return std::nullopt;
  // The validator rejects NUL bytes when it is given a length. UTF-16 text with Latin letters,
  // read as ISO-8859-1, keeps its zero bytes and fails here, which lets the guess go on to the
  // UTF-16 rows.
  if (!g_utf8_validate(out, static_cast<gssize>(written), nullptr)) return std::nullopt;
  return std::string(out, written);
}

std::optional<std::string> encoding_convert_guess_len(const char *text, size_t len, const char **charset) {
  if (charset) *charset = nullptr;
  if (!text) return std::nullopt;
  // Bytes 0x80-0x9F are control codes in ISO-8859-1, never text: where they
  // occur the text is Windows-1252 (euro sign, typographic quotes), which
  // agrees with ISO-8859-1 on every other printable byte.
  if (has_c1_bytes(text, len)) {
    const Encoding &enc = kEncodings[kWindows1252];
    if (auto out = encoding_convert_from(text, static_cast<gssize>(len), enc.charset)) {
      if (charset) *charset = enc.charset;
      return out;
    }
  }
  // Also reached when the Windows-1252 attempt fails, for instance on byte 0x81, which that
  // charset leaves unassigned.
  for (const Encoding &enc : kEncodings) {
    auto out = encoding_convert_from(text, static_cast<gssize>(len), enc.charset);
    if (out) {
      if (charset) *charset = enc.charset;
      return out;
    }
  }
  return std::nullopt;
}

std::optional<std::string> encoding_convert_guess(const char *text, const char **charset) {
  if (charset) *charset = nullptr;
  if (!text) return std::nullopt;
  // Measures up to the first NUL, so text with embedded NUL bytes needs the length variant.
  return encoding_convert_guess_len(text, strlen(text), charset);
}

std::string encoding_to_utf8(std::string text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  auto out = encoding_convert_guess_len(text.data(), text.size(), nullptr);
  if (out) return std::move(*out);
  return text;
}

bool encoding_utf8_repair(std::string &text) {
  const gchar *end = nullptr;
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) return false;
  std::string out;
  out.reserve(text.size() + 16);
  const char *p = text.data();
  const char *stop = p + text.size();
  while (p < stop) {
    // When the rest is valid it is copied in one piece. Otherwise `end` marks the first offending
    // byte, and each round moves at least one byte past it, so the loop ends.
    if (g_utf8_validate(p, stop - p, &end)) {
      out.append(p, static_cast<size_t>(stop - p));
      break;
    }
    out.append(p, static_cast<size_t>(end - p));
    p = end;
    if (*p == '\0') {
      // An embedded NUL is valid UTF-8 but stops the validator.
      out += '\0';
      p++;
    } else {
      // One replacement stands for the whole broken sequence: E2 82 followed by 'x' becomes a
      // single U+FFFD and then 'x'.
      out += "\xEF\xBF\xBD";
      // Skip the bytes of the broken sequence: the lead byte and its
      // continuation bytes.
      p++;
      while (p < stop && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) p++;
    }
  }
  // Swapped only now, because `p` and `stop` point into the old buffer during the loop.
  text.swap(out);
  return true;
}

const char *encoding_file_detect(const char *path) {
  if (!path) return nullptr;
  g_autofree gchar *contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) return nullptr;
  const char *result = nullptr;
  // An empty or pure ASCII file is valid UTF-8 and is reported as such.
  if (g_utf8_validate(contents, static_cast<gssize>(length), nullptr))
    result = kUtf8.charset;
  else
    encoding_convert_guess_len(contents, length, &result);
  return result;
}

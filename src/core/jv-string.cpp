// Text comparison, in-place editing and search tokens.
#include <algorithm>
#include <cstring>

#include <glib.h>

#include "core/gown.h"
#include "core/jv-utils.h"

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative and pass as ASCII.
bool is_ascii(const char *s) {
  for (; *s; s++)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int jv_string_utf8_compare(const char *a, const char *b) {
  // Gives -1 when only a is NULL, 1 when only b is, and 0 when both are.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  // Decomposition leaves ASCII text unchanged.
  if (is_ascii(a) && is_ascii(b)) return g_ascii_strcasecmp(a, b);
  // Decomposing splits an accented letter into base letter and accent, so the ASCII comparison can
  // ignore the case of the base: "é" equals "É". Invalid UTF-8 normalizes to NULL, and the raw
  // text is compared instead.
  g_autofree gchar *na = g_utf8_normalize(a, -1, G_NORMALIZE_DEFAULT);
  g_autofree gchar *nb = g_utf8_normalize(b, -1, G_NORMALIZE_DEFAULT);
  return g_ascii_strcasecmp(na ? na : a, nb ? nb : b);
}

int jv_string_casecmp(const char *a, const char *b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  // g_utf8_casefold needs valid UTF-8, so one invalid text sends both to the ASCII comparison.
  if ((is_ascii(a) && is_ascii(b)) || !g_utf8_validate(a, -1, nullptr) || !g_utf8_validate(b, -1, nullptr))
    return g_ascii_strcasecmp(a, b);
  g_autofree gchar *fa = g_utf8_casefold(a, -1);
  g_autofree gchar *fb = g_utf8_casefold(b, -1);
  return strcmp(fa, fb);
}

int jv_string_ascii_casecmp(const char *a, const char *b) { return g_ascii_strcasecmp(a ? a : "", b ? b : ""); }

bool jv_string_contains(const char *text, const char *part, bool exact) {
  if (!text || !part) return false;
  if (exact) return strstr(text, part) != nullptr;
  // Both texts must be folded the same way to match, so one invalid text switches both to ASCII
  // lowering. An empty part is found in any text.
  bool valid = g_utf8_validate(text, -1, nullptr) && g_utf8_validate(part, -1, nullptr);
  g_autofree gchar *ft = valid ? g_utf8_casefold(text, -1) : g_ascii_strdown(text, -1);
  g_autofree gchar *fp = valid ? g_utf8_casefold(part, -1) : g_ascii_strdown(part, -1);
  return strstr(ft, fp) != nullptr;
}

void jv_string_strip_bom(char *text) {
  if (!text) return;
  size_t len = strlen(text);
  // The ranges overlap, hence memmove; len - 2 is the len - 3 remaining bytes plus the terminator.
  if (len > 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0) memmove(text, text + 3, len - 2);
}

void jv_string_strip_bom(std::string &text) {
  if (text.size() > 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
}

void jv_string_strip_crlf(char *str) {
  g_return_if_fail(str != NULL);
  // Without a line break strcspn gives the length, and the terminator is simply written over
  // itself.
  str[strcspn(str, "\r\n")] = '\0';
}

void jv_string_strip_crlf(std::string &text) {
  size_t pos = text.find_first_of("\r\n");
  if (pos != std::string::npos) text.resize(pos);
}

std::string jv_string_trimmed(const char *text) {
  if (!text) return {};
  const char *b = text;
  const char *e = text + strlen(text);
  while (b < e && g_ascii_isspace(*b)) b++;
  while (e > b && g_ascii_isspace(e[-1])) e--;
  return std::string(b, e);
}

std::string jv_string_casefold(const char *text) {
  if (!text) return {};
  if (is_ascii(text) || !g_utf8_validate(text, -1, nullptr)) {
    std::string out(text);
    for (char &c : out) c = g_ascii_tolower(c);
    return out;
  }
  return take_string(g_utf8_casefold(text, -1));
}

std::string jv_string_casefold(const std::string &text) { return jv_string_casefold(text.c_str()); }

bool jv_string_has_leading_trailing(const char *str) {
  g_return_val_if_fail(str != NULL, false);
  size_t len = strlen(str);
  // Leaves before len - 1 could wrap around.
  if (len == 0) return false;
  return str[0] == ' ' || str[len - 1] == ' ';
}

void jv_string_replace_char(char from, char to, char *text) {
  if (!text) return;
  for (; *text; text++)
    if (*text == from) *text = to;
}

void jv_string_replace_char(char from, char to, std::string &text) {
  for (char &c : text)
    if (c == from) c = to;
}

void jv_string_remove_char(char c, char *text) {
  if (!text) return;
  // The write position never passes the read position, so the text can be compacted in its own
  // buffer.
  char *w = text;
  for (const char *r = text; *r; r++)
    if (*r != c) *w++ = *r;
  *w = '\0';
}

void jv_string_remove_char(char c, std::string &text) { std::erase(text, c); }

namespace {
bool is_space_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

void jv_string_remove_blanks(char *text) {
  if (!text) return;
  char *w = text;
  for (const char *r = text; *r; r++)
    if (!is_space_char(*r)) *w++ = *r;
  *w = '\0';
}

void jv_string_remove_blanks(std::string &text) { std::erase_if(text, is_space_char); }

std::string jv_string_strip_brackets(const char *text) {
  std::string out;
  if (!text) return out;
  for (; *text; text++)
    if (*text != '[' && *text != ']') out += *text;
  return out;
}

// Call it repeatedly with the returned position. For {"EUR":1.1,"USD":1.2} the first call gives
// EUR:1.1 and the second USD:1.2 together with nullptr, so the caller must use the token before it
// stops on nullptr.
const char *jv_string_rates_token_next(char *token, size_t size, const char *pos) {
  size_t len = 0;
  if (token && size) token[0] = '\0';
  if (!pos) return nullptr;
  const char *p = pos;
  for (; *p && *p != ',' && *p != '}'; p++) {
    if (*p == '{' || *p == '"') continue;
    // Keeps one byte for the terminator. Characters that do not fit are dropped, but the scan goes
    // on to the separator, so the returned position is right even for a short or NULL token.
    if (token && len + 1 < size) token[len++] = *p;
  }
  if (token && size) token[len] = '\0';
  return *p == ',' ? p + 1 : nullptr;
}

// Splits into three kinds of token: quoted phrases, which may hold blanks, numbers, which are
// brought to a plain form, and words. Each branch moves p forward, so the loop ends.
std::vector<std::string> jv_string_search_tokenize(const char *text) {
  std::vector<std::string> tokens;
  if (!text) return tokens;
  auto is_sep = [](char c) { return c == ' ' || c == ',' || c == '.'; };
  auto digits_at = [](const char *s) {
    size_t n = 0;
    while (g_ascii_isdigit(s[n])) n++;
    return n;
  };
  const char *p = text;
  while (*p) {
    if (is_blank(*p)) {
      p++;
      continue;
    }
    std::string token;
    if (*p == '"') {
      const char *start = p + 1;
      const char *end = strchr(start, '"');
      // An unclosed quote takes the rest of the text.
      if (!end) end = start + strlen(start);
      token.assign(start, end);
      p = *end ? end + 1 : end;
    } else if (g_ascii_isdigit(*p)) {
      const char *start = p;
      // Takes in groups of exactly three digits, each after one separator, then a last group of
      // one or two digits as decimals. "1 234,56" is thus one token despite its blank and is
      // cleaned to "1234.56".
      p += digits_at(p);
      while (is_sep(p[0]) && digits_at(p + 1) == 3) p += 4;
      if (is_sep(p[0])) {
        size_t n = digits_at(p + 1);
        if (n == 1 || n == 2) p += 1 + n;
      }
      std::string raw(start, p);
      token = jv_amount_text_clean(raw.c_str());
    } else {
      // A word also ends at a quote, so ab"c d" gives the tokens ab and c d.
      const char *start = p;
      while (*p && !is_blank(*p) && *p != '"') p++;
      token.assign(start, p);
    }
    // Counts characters, not bytes: a lone "é" has two bytes but is dropped like any other single
    // character.
    glong chars = g_utf8_validate(token.c_str(), -1, nullptr) ? g_utf8_strlen(token.c_str(), -1)
                                                               : static_cast<glong>(token.size());
    if (chars > 1) tokens.push_back(std::move(token));
  }
  return tokens;
}

// Finds the decimal separator first, then rewrites the text. A point or comma followed by exactly
// three digits counts as grouping; the first one that is not becomes the decimal separator.
// "1,234.50" gives "1234.50", and "1.234" gives "1234".
std::string jv_amount_text_clean(const char *text) {
  std::string out;
  if (!text) return out;
  char dec = 0;
  for (const char *p = text; *p && !dec; p++) {
    if (*p != '.' && *p != ',') continue;
    int count = 0;
    const char *q = p + 1;
    for (; *q; q++) {
      // Signs neither count as digits nor end the run.
      if (*q == '-' || *q == '+') continue;
      if (!g_ascii_isdigit(*q)) break;
      count++;
    }
    if (count != 3) dec = *p;
  }
  for (const char *p = text; *p; p++) {
    // With dec still 0 no point is written; other separators, '+' and symbols are dropped.
    if (dec && *p == dec)
      out += '.';
    else if (g_ascii_isdigit(*p) || *p == '-')
      out += *p;
  }
  return out;
}

// Unlike jv_amount_text_clean, it judges a separator by its distance from the end and keeps '+'.
std::string jv_amount_text_normalize(const char *text, int digits) {
  std::string kept;
  if (!text) return kept;
  for (const char *p = text; *p; p++)
    if (g_ascii_isdigit(*p) || *p == '-' || *p == '+' || *p == '.' || *p == ',') kept += *p;
  if (digits < 0) digits = 0;
  // A decimal separator can sit at most digits + 1 characters from the end. With 2 digits,
  // "1.234,56" has the tail ",56", so the comma is decimal and the result is "1234.56".
  size_t tail = static_cast<size_t>(digits) + 1;
  size_t from = kept.size() > tail ? kept.size() - tail : 0;
  // Used when the tail holds no separator: with 2 digits "1,234" loses its comma, but "1.234"
  // keeps its point.
  char dec = '.';
  for (size_t i = from; i < kept.size(); i++) {
    if (kept[i] == '.' || kept[i] == ',') {
      dec = kept[i];
      break;
    }
  }
  // A separator that occurs more than once can only be grouping: "1.234.567" gives "1234567".
  if (std::count(kept.begin(), kept.end(), dec) > 1) dec = 0;
  std::string out;
  for (char c : kept) {
    if (dec && c == dec)
      out += '.';
    else if (g_ascii_isdigit(c) || c == '-' || c == '+')
      out += c;
  }
  return out;
}

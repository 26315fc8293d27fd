// File names: import types, extensions and dated backups.
#include <algorithm>
#include <cstring>
#include <utility>

#include <glib.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"

namespace {

// Offset of the file name within a path.
size_t basename_offset(const char *path) {
  // Stays 0 when there is no separator; a path ending in one gives its full length, so the name is
  // empty.
  size_t off = 0;
  for (size_t i = 0; path[i]; i++)
    if (G_IS_DIR_SEPARATOR(path[i])) off = i + 1;
  return off;
}

// The file name without folder and extension.
std::string base_name(const char *path) {
  if (!path) return {};
  return jv_filename_strip_extension(path + basename_offset(path));
}

}  // namespace

int jv_filename_type_get_by_extension(const char *filepath) {
  g_return_val_if_fail(filepath != NULL, 0);
  size_t len = strlen(filepath);
  // The extension is taken as the last four characters; shorter paths must leave here or the
  // pointer would start before the text.
  if (len <= 3) return 0;
  const char *ext = filepath + len - 4;
  if (!g_ascii_strcasecmp(ext, ".csv") || !g_ascii_strcasecmp(ext, ".tsv")) return 4;
  if (!g_ascii_strcasecmp(ext, ".qif")) return 3;
  if (!g_ascii_strcasecmp(ext, ".ofx") || !g_ascii_strcasecmp(ext, ".qfx")) return 2;
  if (!g_ascii_strcasecmp(ext, ".xjv")) return 1;
  return 0;
}

std::string jv_filename_strip_extension(const char *path) {
  if (!path) return {};
  // Searching from the file name on keeps a dot in a folder name out of it: "/a.b/book" is
  // returned whole.
  size_t off = basename_offset(path);
  // The leading dot of a hidden file starts no extension.
  const char *dot = strrchr(path + off, '.');
  if (!dot || dot == path + off) return path;
  return std::string(path, static_cast<size_t>(dot - path));
}

std::string jv_filename_new_with_extension(const char *path, const char *ext) {
  if (!path) return {};
  std::string out = jv_filename_strip_extension(path);
  // The dot is added here, so ext comes without one: "book.xjv" with "csv" gives "book.csv".
  out += '.';
  if (ext) out += ext;
  return out;
}

std::string jv_filename_backup_today_get(const char *path) {
  std::string base = base_name(path);
  // These zeros remain when today is no valid date, and the name then ends in "-00000000.bak".
  int year = 0, month = 0, day = 0;
  if (g_date_valid_julian(GLOBALS->today)) {
    GDate d;
    g_date_clear(&d, 1);
    g_date_set_julian(&d, GLOBALS->today);
    year = g_date_get_year(&d);
    month = g_date_get_month(&d);
    day = g_date_get_day(&d);
  }
  return jv_build_filename(PREFS->BackupPath, take_string(g_strdup_printf("%s-%04d%02d%02d.bak", base.c_str(), year, month, day)));
}

std::vector<std::string> jv_filename_backup_list_get(const char *path) {
  std::vector<std::string> names;
  if (!path || PREFS->BackupPath.empty()) return names;
  std::string prefix = base_name(path) + "-";
  g_autoptr(GDir) dir = g_dir_open(PREFS->BackupPath.c_str(), 0, nullptr);
  // A folder that cannot be opened gives an empty list, the same as one without backups.
  if (!dir) return names;

  std::vector<std::pair<uint32_t, std::string>> found;
  // Eight date digits plus the four characters of ".bak"; for "book" that is 5 + 12 = 17.
  const size_t want = prefix.size() + 8 + 4;
  while (const gchar *entry = g_dir_read_name(dir)) {
    size_t len = strlen(entry);
    // The exact length makes the fixed offsets below valid and keeps the backups of "book-old" out
    // of the list for "book".
    if (len != want || strncmp(entry, prefix.c_str(), prefix.size()) != 0) continue;
    const char *digits = entry + prefix.size();
    if (strcmp(digits + 8, ".bak") != 0) continue;
    // Eight digits fit uint32_t. Read as year, month, day they make a number that grows with the
    // date, so sorting by it sorts by time. The digits are not checked to be a real date.
    uint32_t number = 0;
    bool ok = true;
    for (int i = 0; i < 8 && ok; i++) {
      ok = g_ascii_isdigit(digits[i]);
      number = number * 10 + static_cast<uint32_t>(digits[i] - '0');
    }
    // After a non-digit the number is meaningless, so the entry is dropped.
    if (ok) found.emplace_back(number, entry);
  }

  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  names.reserve(found.size());
  for (auto &f : found) names.push_back(std::move(f.second));
  return names;
}

std::string jv_filename_backup_pattern_get(const char *path) {
  std::string out;
  // Glob characters of the name itself stand for themselves.
  for (char c : base_name(path)) {
    // A backslash escapes in glob patterns, so it is doubled; the other special characters become
    // one-character sets, and "a*b" turns into "a[*]b".
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  // Wider than the backup list: the date is not required and the extension matches in either case,
  // so "book2.BAK" fits the pattern for "book" too.
  out += "*.[Bb][Aa][Kk]";
  return out;
}

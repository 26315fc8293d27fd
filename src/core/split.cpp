/*
 * Builds, edits and checks split lines and converts them to and from three parallel texts for
 * categories, amounts and memos, joined by "||". Part i of each text belongs to split i, so
 * parsing walks three cursors in step and serializing writes one part to each text per split.
 * Memos are free text and are cleaned on writing so that the parts stay aligned.
 */
#include "core/split.h"

#include <algorithm>
#include <cstring>

#include <glib.h>

#include "core/gown.h"
#include "core/xml-number.h"

namespace {

// The parts of a text split at every "||", left to right: their number (an
// empty or absent text is one empty part), where the part at p ends, and
// where the next one starts.
size_t part_count(const char *text) {
  // Matches are taken from the left without overlap, as in part_end, so the count agrees with the
  // walk: "a|||b" has the two parts "a" and "|b".
  size_t n = 1;
  for (const char *p = text ? text : ""; (p = strstr(p, "||")) != nullptr; p += 2) n++;
  return n;
}

const char *part_end(const char *p) {
  const char *bar = strstr(p, "||");
  return bar ? bar : p + strlen(p);
}

const char *part_next(const char *p) {
  const char *end = part_end(p);
  // At the last part this stays on the terminator, so a further call yields an empty part again.
  return *end ? end + 2 : end;
}

}  // namespace

Split split_new(uint32_t kcat, double amount, const char *memo) {
  Split s;
  s.kcat = kcat;
  s.amount = amount;
  s.memo = memo ? memo : "";
  return s;
}

Split split_clone(const Split &split) { return split_new(split.kcat, split.amount, split.memo.c_str()); }

size_t split_array_count(const SplitArray *splits) { return splits ? splits->size() : 0; }

Split *split_array_get(SplitArray *splits, size_t index) {
  if (!splits || index >= splits->size()) return nullptr;
  // Points into the array's own storage: adding, removing or sorting can invalidate it or put
  // another split in its place.
  return &(*splits)[index];
}

SplitArray split_array_clone(const SplitArray &splits) {
  SplitArray out;
  out.reserve(splits.size());
  for (const Split &s : splits) out.push_back(split_clone(s));
  return out;
}

bool split_array_add(SplitArray *splits, Split split) {
  if (!splits) {
    g_warning("NULL splits");
    return false;
  }
  if (splits->size() >= TXN_MAX_SPLIT) return false;
  splits->push_back(std::move(split));
  return true;
}

bool split_array_remove(SplitArray *splits, size_t index) {
  if (!splits) {
    g_warning("NULL splits");
    return false;
  }
  if (index >= splits->size()) return false;
  splits->erase(splits->begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void split_array_sort(SplitArray *splits) {
  if (!splits) return;
  // The sort is stable, so splits with equal pos keep the order they had.
  std::stable_sort(splits->begin(), splits->end(), [](const Split &a, const Split &b) { return a.pos < b.pos; });
}

int split_array_parse(SplitArray *splits, const char *scat, const char *samt, const char *smem) {
  if (!splits) {
    g_warning("NULL splits");
    return 0;
  }
  // Without this, three empty texts would count as one empty part each and add a blank split.
  if ((!scat || !*scat) && (!samt || !*samt) && (!smem || !*smem)) return 0;
  const size_t n = part_count(samt);
  if (part_count(scat) != n || (smem && part_count(smem) != n)) {
    g_warning("invalid split parse");
    return static_cast<int>(n);
  }
  // each number is read where its part starts: a part ends at '|', which no number takes
  const char *cat = scat ? scat : "", *amt = samt ? samt : "";
  for (size_t i = 0; i < n; ++i) {
    Split split;
    // Read as signed to match the writer, which casts to int: key 4294967295 is written as "-1"
    // and the cast here restores it.
    split.kcat = static_cast<uint32_t>(g_ascii_strtoll(cat, nullptr, 10));
    split.amount = xml_number_read(amt);
    if (smem) {
      split.memo.assign(smem, part_end(smem));
      smem = part_next(smem);
    }
    split_array_add(splits, std::move(split));
    cat = part_next(cat);
    amt = part_next(amt);
  }
  return static_cast<int>(n);
}

std::string split_memo_sanitize(const std::string &memo) {
  std::string out;
  out.reserve(memo.size());
  for (char c : memo) {
    // "a|||b|" ends up as "a|b". A leading bar may stay, since the reader takes the first two bars
    // of a run as the separator.
    if (c == '|' && !out.empty() && out.back() == '|') continue;
    out.push_back(c);
  }
  // A trailing '|' would join the separator that follows it.
  while (!out.empty() && out.back() == '|') out.pop_back();
  return out;
}

int split_array_serialize(const SplitArray &splits, std::string *scat, std::string *samt, std::string *smem) {
  std::string c, a, m;
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  for (size_t i = 0; i < splits.size(); ++i) {
    if (i) {
      c += "||";
      a += "||";
      m += "||";
    }
    c += std::to_string(static_cast<int>(splits[i].kcat));
    // Writes '.' as the decimal point in any locale, so the text does not depend on the user's
    // settings.
    a += g_ascii_dtostr(buf, sizeof buf, splits[i].amount);
    m += split_memo_sanitize(splits[i].memo);
  }
  if (scat) *scat = std::move(c);
  if (samt) *samt = std::move(a);
  if (smem) *smem = std::move(m);
  return static_cast<int>(splits.size());
}

int split_array_consistency_check(SplitArray *splits) {
  if (!splits) return 0;
  for (Split &s : *splits) {
    if (!category_get(s.kcat)) {
      g_warning("split consistency: fixed invalid split cat %d", static_cast<int>(s.kcat));
      s.kcat = 0;
      GLOBALS->changes_count++;
    }
  }
  return static_cast<int>(splits->size());
}

int split_array_anonymize(SplitArray *splits) {
  if (!splits) return 0;
  for (size_t i = 0; i < splits->size(); ++i)
    (*splits)[i].memo = take_string(g_strdup_printf("memo %d", static_cast<int>(i)));
  return static_cast<int>(splits->size());
}

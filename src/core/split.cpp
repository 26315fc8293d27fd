#include "core/split.h"

#include <algorithm>

#include <glib.h>

#include "core/gown.h"

namespace {

// Parts of a text split at every "||"; an empty text is one empty part.
std::vector<std::string> split_parts(const char *text) {
  std::vector<std::string> parts;
  std::string s = text ? text : "";
  size_t start = 0;
  for (;;) {
    size_t pos = s.find("||", start);
    if (pos == std::string::npos) {
      parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, pos - start));
    start = pos + 2;
  }
  return parts;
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
  std::stable_sort(splits->begin(), splits->end(), [](const Split &a, const Split &b) { return a.pos < b.pos; });
}

int split_array_parse(SplitArray *splits, const char *scat, const char *samt, const char *smem) {
  if (!splits) {
    g_warning("NULL splits");
    return 0;
  }
  if ((!scat || !*scat) && (!samt || !*samt) && (!smem || !*smem)) return 0;
  std::vector<std::string> cats = split_parts(scat);
  std::vector<std::string> amts = split_parts(samt);
  std::vector<std::string> mems;
  if (smem)
    mems = split_parts(smem);
  else
    mems.assign(amts.size(), std::string());
  if (cats.size() != amts.size() || amts.size() != mems.size()) {
    g_warning("invalid split parse");
    return static_cast<int>(amts.size());
  }
  for (size_t i = 0; i < amts.size(); ++i) {
    gint64 kcat = g_ascii_strtoll(cats[i].c_str(), nullptr, 10);
    double amount = g_ascii_strtod(amts[i].c_str(), nullptr);
    split_array_add(splits, split_new(static_cast<uint32_t>(kcat), amount, mems[i].c_str()));
  }
  return static_cast<int>(amts.size());
}

std::string split_memo_sanitize(const std::string &memo) {
  std::string out;
  out.reserve(memo.size());
  for (char c : memo) {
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

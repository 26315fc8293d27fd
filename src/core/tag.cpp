/*
 * Keeps the tag table, its name index and the arrays of tag keys in transactions, templates and
 * rules in step. Arrays store keys, so a rename touches only the tag and the index, while a
 * removal or merge visits the arrays through for_each_tag_array and also updates the saved
 * filters. New tags go through tag_insert, which fills the table and the index in GLOBALS
 * together. Text and list file work by name: lookup first, creation when nothing is found.
 */
#include "core/tag.h"

#include <algorithm>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/payee.h"

namespace {

// Blanks separate names in the text form, so a name holding one would be read back as two tags.
void sanitize(std::string &name) { jv_string_replace_char(' ', '-', name); }

const std::string &tag_name_of(const Tag &tag) { return tag.name; }

Tag *index_find(const std::string &name) { return GLOBALS->tag_names.lookup(GLOBALS->tag_table, name, tag_name_of); }

// Under a new key; nullptr (tag left with the caller) when none is free.
Tag *tag_add(std::unique_ptr<Tag> &tag) {
  uint32_t key = GLOBALS->tag_table.next_key();
  if (!tag || key == 0) return nullptr;
  // Set before the insert, which files the tag under this key; the caller's pointer is empty after
  // success.
  tag->key = key;
  return tag_insert(std::move(tag));
}

// Neither cleans the name nor looks for a duplicate; the callers do the lookup first.
Tag *tag_create(const std::string &name) {
  auto tag = tag_new();
  tag->name = name;
  return tag_add(tag);
}

// Every tag array of the wallet: transactions, templates and rules; the
// second argument tells a transaction's.
template <class F>
void for_each_tag_array(F f) {
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue) f(txn->tags, true);
  for (auto &tpl : GLOBALS->templates) f(tpl->tags, false);
  for (auto &[key, rule] : GLOBALS->rule_table) f(rule->tags, false);
}

}  // namespace

std::unique_ptr<Tag> tag_new() { return std::make_unique<Tag>(); }

void tag_free(std::unique_ptr<Tag> tag) { tag.reset(); }

void tag_table_new() {
  tag_table_destroy();
  GLOBALS->tag_table.reset(true);
  GLOBALS->tag_names.add(0, {});
}

void tag_table_destroy() {
  GLOBALS->tag_table.clear();
  GLOBALS->tag_names.clear();
}

uint32_t tag_count() { return GLOBALS->tag_table.count(); }

void tag_remove(uint32_t key) {
  // Key 0 is kept, and an unknown key ends here before the index, arrays or filters are touched.
  if (key == 0 || !GLOBALS->tag_table.remove(key)) return;
  GLOBALS->tag_names.remove(key);
  tag_key_remove_in_txns(key);
  filter_saved_key_move(FLT_GRP_TAG, key, 0);
}

Tag *tag_insert(std::unique_ptr<Tag> tag) {
  if (!tag) return nullptr;
  Tag *t = GLOBALS->tag_table.put(std::move(tag));
  GLOBALS->tag_names.add(t->key, t->name);
  return t;
}

Tag *tag_append(std::unique_ptr<Tag> &tag) {
  if (!tag) return nullptr;
  // Cleaned in a copy, so a tag refused for its name keeps the text it came with.
  std::string name = jv_string_trimmed(tag->name.c_str());
  sanitize(name);
  if (name.empty() || index_find(name)) return nullptr;
  tag->name = std::move(name);
  return tag_add(tag);
}

Tag *tag_get_by_name(const char *name) {
  if (!name) return nullptr;
  return index_find(name);
}

Tag *tag_get_or_create(const char *name) {
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return nullptr;
  if (Tag *t = index_find(s)) return t;
  return tag_create(s);
}

bool tag_rename(Tag *tag, const char *name) {
  if (!tag) return false;
  std::string s = jv_string_trimmed(name);
  sanitize(s);
  Tag *other = index_find(s);
  // Finding the tag itself is allowed, so a change of case only, such as "food" to "Food", passes.
  if (other && other != tag) return false;
  if (s.empty()) return false;
  tag->name = std::move(s);
  GLOBALS->tag_names.rename(tag->key, tag->name);
  return true;
}

void tag_name_sanitize(Tag *tag) {
  if (!tag) return;
  if (tag->name.find(' ') == std::string::npos) return;
  sanitize(tag->name);
  GLOBALS->tag_names.rename(tag->key, tag->name);
}

void tag_usage_compute() {
  auto &table = GLOBALS->tag_table;
  for (auto &[key, tag] : table) tag->nb_use_txn = tag->nb_use_all = 0;
  for_each_tag_array([&](const TagArray &tags, bool is_txn) {
    // Slots past TAG_MAX do not count as uses, in line with tag_array_count.
    size_t n = std::min(tags.size(), TAG_MAX);
    for (size_t i = 0; i < n; ++i) {
      Tag *tag = jv_table_get(table, tags[i]);
      if (!tag) continue;
      if (is_txn) tag->nb_use_txn++;
      tag->nb_use_all++;
    }
  });
}

int tag_delete_unused() {
  // The counts must be fresh, as the functions that change tag arrays do not update them.
  tag_usage_compute();
  auto removed = GLOBALS->tag_table.remove_where([](const Tag &tag) { return tag.nb_use_all == 0; });
  for (uint32_t key : removed) GLOBALS->tag_names.remove(key);
  // binary_search needs the removed keys in ascending order, so this rests on the order
  // remove_where returns. Saved filters naming a removed tag have that key moved to 0.
  filter_saved_keys_move(
      FLT_GRP_TAG, [&removed](uint32_t k) { return std::binary_search(removed.begin(), removed.end(), k); }, 0);
  return static_cast<int>(removed.size());
}

void tag_key_replace_in_txns(uint32_t kold, uint32_t knew) {
  // Templates and rules too: a merged tag must leave no reference behind.
  for_each_tag_array([&](TagArray &tags, bool) { tag_array_key_replace(tags, kold, knew); });
  filter_saved_key_move(FLT_GRP_TAG, kold, knew);
}

void tag_key_remove_in_txns(uint32_t key) {
  // Saved filters are not handled here; tag_remove moves their key itself.
  for_each_tag_array([key](TagArray &tags, bool) { tag_array_key_remove(tags, key); });
}

std::vector<Tag *> tag_list_sorted_get(int order) { return jv_table_list_sorted(GLOBALS->tag_table, order == 1); }

TagArray tag_array_from_string(const char *text) {
  TagArray tags;
  if (!text) return tags;
  const char *p = text;
  while (*p) {
    while (*p && g_ascii_isspace(*p)) ++p;
    const char *start = p;
    while (*p && !g_ascii_isspace(*p)) ++p;
    if (p == start) break;
    std::string name(start, static_cast<size_t>(p - start));
    Tag *tag = index_find(name);
    // A tag created earlier in the same text is already indexed: in "a b a" the second "a" finds
    // it and is skipped, leaving two keys.
    if (tag && tag_array_contains(tags, tag->key)) continue;
    if (tags.size() >= TAG_MAX) continue;  // names past the 32nd distinct tag are dropped
    if (!tag) tag = tag_create(name);
    tags.push_back(tag->key);
  }
  return tags;
}

std::string tag_array_to_string(const TagArray &tags) {
  std::string out;
  size_t n = std::min(tags.size(), TAG_MAX);
  for (size_t i = 0; i < n; ++i) {
    Tag *tag = tag_get(tags[i]);
    if (!tag || tags[i] == 0) continue;
    // Added only ahead of a name that follows another, so skipped keys leave no double blank.
    if (!out.empty()) out.push_back(' ');
    out += tag->name;
  }
  return out;
}

size_t tag_array_count(const TagArray &tags) { return std::min(tags.size(), TAG_MAX); }

TagArray tag_array_clone(const TagArray &tags) {
  return TagArray(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(tag_array_count(tags)));
}

bool tag_array_equal(const TagArray &a, const TagArray &b) {
  size_t n = tag_array_count(a);
  if (n != tag_array_count(b)) return false;
  // Order counts: {1, 2} and {2, 1} differ. Reading n items of b is valid because its count was
  // found equal.
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

bool tag_array_contains(const TagArray &tags, uint32_t key) {
  size_t n = tag_array_count(tags);
  return std::find(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(n), key) !=
         tags.begin() + static_cast<std::ptrdiff_t>(n);
}

void tag_array_dedup(TagArray &tags) {
  // Keeps the first of each key, in order: {3, 5, 3} becomes {3, 5}.
  TagArray out;
  out.reserve(tags.size());
  for (uint32_t k : tags)
    if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
  tags = std::move(out);
}

void tag_array_key_remove(TagArray &tags, uint32_t key) {
  tags.erase(std::remove(tags.begin(), tags.end(), key), tags.end());
}

void tag_array_key_replace(TagArray &tags, uint32_t kold, uint32_t knew) {
  size_t n = tag_array_count(tags);
  bool changed = false;
  for (size_t i = 0; i < n; ++i)
    if (tags[i] == kold) {
      tags[i] = knew;
      changed = true;
    }
  // The new key may already be present: replacing 2 by 5 in {2, 5, 7} gives {5, 5, 7}, then {5,
  // 7}.
  if (changed) tag_array_dedup(tags);
}

int tag_file_import(const char *path, std::string *error, int *added) {
  // Set at once, so a failed read also reports 0.
  if (added) *added = 0;
  std::vector<std::string> lines;
  if (!list_file_lines_read(path, lines, error)) return 0;
  int created = 0;
  for (std::string &line : lines) {
    std::string name = jv_string_trimmed(line.c_str());
    sanitize(name);
    // Every line counts; an empty one names the key-0 tag and creates nothing.
    if (!name.empty() && !index_find(name)) {
      // The new tag is indexed at once, so a name repeated later in the list is found and not
      // created again.
      tag_create(name);
      ++created;
    }
    GLOBALS->changes_count++;
  }
  if (added) *added = created;
  return 1;
}

int tag_file_export(const char *path, std::string *error) {
  std::string text;
  for (Tag *tag : tag_list_sorted_get(1)) {
    // The key-0 tag has an empty name and would only write an empty line.
    if (tag->key == 0) continue;
    text += tag->name;
    text += '\n';
  }
  return list_file_write(path, text, error) ? 1 : 0;
}

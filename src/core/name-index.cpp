/*
 * Keeps two maps in step, from folded name to key and back, so that a record can be taken out by
 * key alone.
 */
#include "core/name-index.h"

#include <glib.h>

#include "core/gown.h"
#include "core/jv-utils.h"

void NameIndex::add(uint32_t key, const std::string &name) {
  // Without this, a rename would leave the key findable under its old name too.
  remove(key);
  std::string f = fold(name);
  keys_.emplace(f, key);
  names_.emplace(key, std::move(f));
}

void NameIndex::remove(uint32_t key) {
  auto named = names_.find(key);
  if (named == names_.end()) return;
  auto [it, end] = keys_.equal_range(named->second);
  // Several keys can share a name, so only the pair with this key goes.
  for (; it != end; ++it)
    if (it->second == key) {
      keys_.erase(it);
      break;
    }
  names_.erase(named);
}

std::optional<uint32_t> NameIndex::find(const std::string &name) const {
  std::optional<uint32_t> found;
  auto [it, end] = keys_.equal_range(fold(name));
  for (; it != end; ++it)
    if (!found || it->second < *found) found = it->second;
  return found;
}

void NameIndex::clear() {
  keys_.clear();
  names_.clear();
}

std::string NameIndex::fold(const std::string &name) { return jv_string_casefold(name); }

std::string record_no_name(uint32_t key) {
  return take_string(g_strdup_printf("no name %d", static_cast<int>(key)));
}

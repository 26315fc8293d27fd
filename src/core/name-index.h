// Case-folded record names to keys, kept beside a keyed table so that a
// lookup by name needs no walk over the table.
//
// The module that owns a table keeps its index up to date on every insert,
// removal and rename. Code that writes the table directly leaves the index
// behind; `lookup` then heals it: it rebuilds once from the table when the
// table holds another number of records than the index, when a hit does not
// verify (record gone, or its folded name differs) and when a miss finds the
// table's last record under another name than indexed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class NameIndex {
 public:
  // Indexes record `key` under `name`, dropping what it was indexed under.
  void add(uint32_t key, const std::string &name);
  void rename(uint32_t key, const std::string &name) { add(key, name); }
  void remove(uint32_t key);
  // The lowest key indexed under the folded name.
  std::optional<uint32_t> find(const std::string &name) const;
  void clear();
  // Number of records indexed (names shared by several records count each).
  size_t size() const { return names_.size(); }

  // The form names are compared in.
  static std::string fold(const std::string &name);

  // Indexes every record of `table`; name_of(record) is its indexed name.
  template <class T, class NameOf>
  void rebuild(const std::map<uint32_t, std::unique_ptr<T>> &table, NameOf name_of) {
    clear();
    names_.reserve(table.size());
    keys_.reserve(table.size());
    for (const auto &[key, rec] : table) add(key, name_of(*rec));
  }

  // The record of `table` indexed under the folded `name` (lowest key when
  // several share it), nullptr when none.
  template <class T, class NameOf>
  T *lookup(const std::map<uint32_t, std::unique_ptr<T>> &table, const std::string &name, NameOf name_of) {
    const std::string f = fold(name);
    if (size() != table.size()) rebuild(table, name_of);
    for (int attempt = 0;; ++attempt) {
      T *found = nullptr;
      uint32_t found_key = 0;
      bool stale = false;
      auto [it, end] = keys_.equal_range(f);
      for (; it != end; ++it) {
        auto rec = table.find(it->second);
        if (rec == table.end() || fold(name_of(*rec->second)) != f) {
          stale = true;
        } else if (!found || it->second < found_key) {
          found = rec->second.get();
          found_key = it->second;
        }
      }
      if (!found && !stale && !table.empty()) {
        const auto &[key, rec] = *table.rbegin();
        auto indexed = names_.find(key);
        stale = indexed == names_.end() || indexed->second != fold(name_of(*rec));
      }
      if (!stale || attempt > 0) return found;
      rebuild(table, name_of);
    }
  }

 private:
  std::unordered_multimap<std::string, uint32_t> keys_;  // folded name -> key
  std::unordered_map<uint32_t, std::string> names_;      // key -> folded name
};

// "no name <key>" for a record other than key 0 whose name is empty.
std::string record_no_name(uint32_t key);

template <class R>
void record_name_fix(R &rec) {
  if (rec.key != 0 && rec.name.empty()) rec.name = record_no_name(rec.key);
}

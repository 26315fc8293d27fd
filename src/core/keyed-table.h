// The keyed table under the wallet's record tables: an ordered map from an
// unsigned key to an owned record, walked in key order.
//
// Keys are written to the data file as signed 32-bit numbers, so a record
// key lies in 1..JV_KEY_MAX (key 0 stands for "none"). next_key() gives the
// largest key + 1 while that stays in range and the lowest free key after
// that: it never wraps, never gives 0 and never a key in use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

constexpr uint32_t JV_KEY_MAX = 0x7FFFFFFF;

template <class T>
class KeyedTable : public std::map<uint32_t, std::unique_ptr<T>> {
  using Base = std::map<uint32_t, std::unique_ptr<T>>;

 public:
  using Base::count;

  // Number of records.
  uint32_t count() const { return static_cast<uint32_t>(this->size()); }

  T *get(uint32_t key) const {
    auto it = this->find(key);
    return it == this->end() ? nullptr : it->second.get();
  }

  uint32_t max_key() const { return this->empty() ? 0 : this->rbegin()->first; }

  // A free key in 1..limit: the largest + 1 when that fits, else the lowest
  // free one; 0 when every key is taken.
  uint32_t next_key(uint32_t limit = JV_KEY_MAX) const {
    auto below = this->upper_bound(limit);
    uint32_t top = below == this->begin() ? 0 : std::prev(below)->first;
    if (top < limit) return top + 1;
    uint32_t want = 1;
    for (auto it = this->lower_bound(1); it != below && it->first == want; ++it) ++want;
    return want <= limit ? want : 0;
  }

  // Under the record's own key, replacing any holder of it.
  T *put(std::unique_ptr<T> rec) {
    if (!rec) return nullptr;
    T *raw = rec.get();
    (*this)[raw->key] = std::move(rec);
    return raw;
  }

  // Under next_key(); nullptr (rec left with the caller) when none is free.
  T *add(std::unique_ptr<T> &rec) {
    if (!rec) return nullptr;
    uint32_t key = next_key();
    if (key == 0) return nullptr;
    rec->key = key;
    return put(std::move(rec));
  }

  bool remove(uint32_t key) { return this->erase(key) != 0; }

  // Empties the table; with_root puts a blank key-0 record into it.
  void reset(bool with_root) {
    this->clear();
    if (with_root) put(std::make_unique<T>());
  }

  // Removes every record but key 0 for which pred(record) holds; the keys
  // removed, ascending.
  template <class Pred>
  std::vector<uint32_t> remove_where(Pred pred) {
    std::vector<uint32_t> removed;
    for (auto it = this->begin(); it != this->end();) {
      if (it->first != 0 && pred(*it->second)) {
        removed.push_back(it->first);
        it = this->erase(it);
      } else {
        ++it;
      }
    }
    return removed;
  }

  // All records, by key, or ordered by `less` (stable, so ties keep key order).
  std::vector<T *> list() const {
    std::vector<T *> out;
    out.reserve(this->size());
    for (const auto &entry : *this) out.push_back(entry.second.get());
    return out;
  }
  template <class Less>
  std::vector<T *> list(Less less) const {
    std::vector<T *> out = list();
    std::stable_sort(out.begin(), out.end(), less);
    return out;
  }
};

// Plain key lookup; nullptr when the key names no record.
template <class T>
inline T *jv_table_get(const KeyedTable<T> &table, uint32_t key) {
  return table.get(key);
}

// Largest key of a table (0 when empty).
template <class T>
inline uint32_t jv_table_max_key(const KeyedTable<T> &table) {
  return table.max_key();
}

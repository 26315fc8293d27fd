#include "core/group.h"

#include <algorithm>
#include <set>

#include <glib.h>

#include "core/jv-utils.h"

std::unique_ptr<Group> group_new() { return std::make_unique<Group>(); }

void group_free(std::unique_ptr<Group> grp) { grp.reset(); }

void group_table_new() {
  GLOBALS->group_table.clear();
  GLOBALS->group_table[0] = group_new();
}

void group_table_destroy() { GLOBALS->group_table.clear(); }

uint32_t group_count() { return static_cast<uint32_t>(GLOBALS->group_table.size()); }

Group *group_insert(std::unique_ptr<Group> grp) {
  if (!grp) return nullptr;
  auto &slot = GLOBALS->group_table[grp->key];
  slot = std::move(grp);
  return slot.get();
}

Group *group_append(std::unique_ptr<Group> &grp) {
  if (!grp) return nullptr;
  std::string name = jv_string_trimmed(grp->name.c_str());
  if (name.empty() || group_get_by_name(name.c_str())) return nullptr;
  grp->name = std::move(name);
  grp->key = jv_table_max_key(GLOBALS->group_table) + 1;
  return group_insert(std::move(grp));
}

Group *group_get_by_name(const char *name) {
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return nullptr;
  for (auto &[key, grp] : GLOBALS->group_table)
    if (jv_string_casecmp(grp->name.c_str(), s.c_str()) == 0) return grp.get();
  return nullptr;
}

int group_delete_unused() {
  // The keys in use, whatever their size.
  std::set<uint32_t> used;
  for (auto &[key, acc] : GLOBALS->account_table) used.insert(acc->grp);
  int removed = 0;
  for (auto it = GLOBALS->group_table.begin(); it != GLOBALS->group_table.end();) {
    if (it->first != 0 && !used.count(it->first)) {
      it = GLOBALS->group_table.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

std::vector<Group *> group_list_sorted_get(int order) {
  std::vector<Group *> list;
  list.reserve(GLOBALS->group_table.size());
  for (auto &[key, grp] : GLOBALS->group_table) list.push_back(grp.get());
  if (order == 1)
    std::stable_sort(list.begin(), list.end(), [](const Group *a, const Group *b) {
      return jv_string_utf8_compare(a->name.c_str(), b->name.c_str()) < 0;
    });
  return list;
}

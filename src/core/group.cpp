/*
 * Keeps the account groups in the table held by GLOBALS, which must be set before any table
 * function runs. Appending goes through the name lookup to refuse duplicates, while inserting
 * skips that check.
 */
#include "core/group.h"

#include <set>

#include <glib.h>

#include "core/jv-utils.h"

std::unique_ptr<Group> group_new() { return std::make_unique<Group>(); }

void group_free(std::unique_ptr<Group> grp) { grp.reset(); }

void group_table_new() { GLOBALS->group_table.reset(true); }

void group_table_destroy() { GLOBALS->group_table.clear(); }

uint32_t group_count() { return GLOBALS->group_table.count(); }

Group *group_insert(std::unique_ptr<Group> grp) { return GLOBALS->group_table.put(std::move(grp)); }

Group *group_append(std::unique_ptr<Group> &grp) {
  if (!grp) return nullptr;
  std::string name = jv_string_trimmed(grp->name.c_str());
  if (name.empty() || group_get_by_name(name.c_str())) return nullptr;
  // Written only after both checks pass, so a refused group keeps its original name.
  grp->name = std::move(name);
  return GLOBALS->group_table.add(grp);
}

Group *group_get_by_name(const char *name) {
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return nullptr;
  // The table is keyed by number, so a name search walks the entries.
  for (auto &[key, grp] : GLOBALS->group_table)
    if (jv_string_casecmp(grp->name.c_str(), s.c_str()) == 0) return grp.get();
  return nullptr;
}

int group_delete_unused() {
  // The keys in use, whatever their size.
  std::set<uint32_t> used;
  // With accounts on groups 0 and 3, group 1 is removed and 3 stays.
  for (auto &[key, acc] : GLOBALS->account_table) used.insert(acc->grp);
  auto removed = GLOBALS->group_table.remove_where([&used](const Group &grp) { return !used.count(grp.key); });
  return static_cast<int>(removed.size());
}

std::vector<Group *> group_list_sorted_get(int order) {
  return jv_table_list_sorted(GLOBALS->group_table, order == 1);
}

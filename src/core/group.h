// Account groups: the group table of the open wallet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/records.h"

std::unique_ptr<Group> group_new();
void group_free(std::unique_ptr<Group> grp);

// Empties the table and puts the key-0 group (no group, empty name) into it.
void group_table_new();
void group_table_destroy();

// Number of groups, the key-0 group included.
uint32_t group_count();
// Under its own key, replacing any holder of the key (file reader).
Group *group_insert(std::unique_ptr<Group> grp);
// Refused (nullptr, grp left with the caller) for an empty name or a name in
// use; otherwise the trimmed name, key = largest + 1, moved into the table.
Group *group_append(std::unique_ptr<Group> &grp);
// nullptr for NULL or a text that is empty once trimmed.
Group *group_get_by_name(const char *name);
// Removes every group (key 0 aside) that no account refers to; the count.
int group_delete_unused();
// order 1: by name; otherwise by key. Key 0 included.
std::vector<Group *> group_list_sorted_get(int order);

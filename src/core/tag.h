// Tags, tag arrays and the tag list file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

std::unique_ptr<Tag> tag_new();
void tag_free(std::unique_ptr<Tag> tag);

// Empties the table and puts the key-0 tag (empty name) into it.
void tag_table_new();
void tag_table_destroy();
uint32_t tag_count();
// Removes the tag and its key from every tag array.
void tag_remove(uint32_t key);

// Under its own key (file reader).
Tag *tag_insert(std::unique_ptr<Tag> tag);
// Refused (nullptr, tag left with the caller) when the name is empty or in
// use ignoring case; else key = largest + 1. Blanks of the name become '-'.
Tag *tag_append(std::unique_ptr<Tag> &tag);
Tag *tag_get_by_name(const char *name);
// The tag of that name, else a new one; nullptr for NULL or an empty text.
Tag *tag_get_or_create(const char *name);
// Trimmed, blanks become '-'; refused (false) when another tag has the name.
bool tag_rename(Tag *tag, const char *name);
void tag_name_sanitize(Tag *tag);

// Uses by transactions (nb_use_txn) and by transactions, templates and
// assignment rules (nb_use_all).
void tag_usage_compute();
// Removes every tag other than key 0 that nothing uses; the count.
int tag_delete_unused();
// In the tags of every transaction, template and rule.
void tag_key_replace_in_txns(uint32_t kold, uint32_t knew);
void tag_key_remove_in_txns(uint32_t key);
// order 1: by name; otherwise by key.
std::vector<Tag *> tag_list_sorted_get(int order);

// Names separated by blanks; missing tags are created. At most TAG_MAX
// distinct tags: further names are dropped (and not created).
TagArray tag_array_from_string(const char *text);
// The names joined by one blank, missing keys skipped.
std::string tag_array_to_string(const TagArray &tags);
size_t tag_array_count(const TagArray &tags);
TagArray tag_array_clone(const TagArray &tags);
bool tag_array_equal(const TagArray &a, const TagArray &b);
bool tag_array_contains(const TagArray &tags, uint32_t key);
void tag_array_dedup(TagArray &tags);
void tag_array_key_replace(TagArray &tags, uint32_t kold, uint32_t knew);
// Takes every occurrence of the key out.
void tag_array_key_remove(TagArray &tags, uint32_t key);

// 1 on success; 0 with *error set when the file cannot be read or holds no
// readable text. *added (when given) gets the number of tags created.
int tag_file_import(const char *path, std::string *error, int *added = nullptr);
// 1 on success; 0 with *error set when the file cannot be written.
int tag_file_export(const char *path, std::string *error = nullptr);

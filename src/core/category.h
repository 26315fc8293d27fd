// Categories (a two-level tree), their budgets, the category list file and
// the category presets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

std::unique_ptr<Category> category_new();
void category_free(std::unique_ptr<Category> cat);

// Empties the table and puts the key-0 category into it.
void category_table_new();
void category_table_destroy();
uint32_t category_count();
// Largest key; 0 when only the key-0 category exists.
uint32_t category_get_max_key();

// Under its own key; empty name fixed, full name and label built.
Category *category_insert(std::unique_ptr<Category> cat);
// Refused (nullptr, cat left with the caller) when the trimmed name is empty,
// holds ':' (the separator of paths) or its full path is in use; else key =
// largest + 1.
Category *category_append(std::unique_ptr<Category> &cat);
// Removes the category and its subcategories.
void category_remove(uint32_t key);

// "parent:child" or "name", parts trimmed, compared ignoring case; a path with
// an empty part gives nullptr.
Category *category_get_by_fullname(const char *path);
Category *category_get_or_create(const char *path);

// "(no category)" for key 0; empty for NULL.
std::string category_get_name(const Category *cat);
std::string category_get_fullname(const Category *cat);
// Refused (false) when another category has the path or the name holds ':'.
bool category_rename(Category *cat, const char *name);
void category_fullname_update(Category *cat);
void category_label_update(Category *cat);

// 1 income, -1 expense.
int category_get_type(const Category *cat);
// The parent's type for a subcategory; 0 for key 0 and missing keys.
int category_key_get_type(uint32_t key);
char category_get_type_char(const Category *cat);
// The number of categories whose type changed; CAT_MIXED refreshed.
int category_type_set(Category *cat, bool income, bool with_sub);

bool category_has_budget(uint32_t key);
bool category_is_unbudgeted(uint32_t key);
uint32_t category_get_main_key(uint32_t key, bool own);

void category_usage_compute();
// Removes every unused category other than key 0; the count.
int category_delete_unused();
void category_move(uint32_t kold, uint32_t knew, bool with_sub);
// order 1: by full name; otherwise top-level-key order (parent, then its
// subcategories).
std::vector<Category *> category_list_sorted_get(int order);

void category_consistency_check(Category *cat);
void category_anonymize(Category *cat);

// Results of category_file_import.
enum : int { CAT_IMPORT_FORMAT = 0, CAT_IMPORT_OK = 1, CAT_IMPORT_UNREADABLE = 2 };
// CAT_IMPORT_OK; CAT_IMPORT_FORMAT with *error set at a line without three
// fields (what came before it stays); CAT_IMPORT_UNREADABLE with *error
// naming the file when it cannot be read or its character set is unknown.
// A line of another level than 1 or 2, or one that names no category, is
// skipped. *added gets the number of categories created, *applied the number
// of lines that changed the wallet (created a category or changed a type).
int category_file_import(const char *path, std::string *error, int *added = nullptr, int *applied = nullptr);
int category_file_export(const char *path, std::string *error = nullptr);
// Path of "jv-categories-%s.csv" in the data folder for the first of the
// user's languages that has one; empty when none (language then empty too).
std::string category_default_file_find(std::string *language);

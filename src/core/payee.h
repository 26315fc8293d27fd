// Payees and the payee list file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

std::unique_ptr<Payee> payee_new();
void payee_free(std::unique_ptr<Payee> pay);

// Empties the table and puts the key-0 payee (empty name) into it.
void payee_table_new();
void payee_table_destroy();
uint32_t payee_count();

// Under its own key after fixing an empty name (file reader).
Payee *payee_insert(std::unique_ptr<Payee> pay);
// Refused (nullptr, pay left with the caller) when the trimmed name is empty
// or in use ignoring case; else key = largest + 1.
Payee *payee_append(std::unique_ptr<Payee> &pay);
// The name, or "(no payee)" for key 0; empty for NULL.
std::string payee_get_name(const Payee *pay);
// nullptr for NULL; the key-0 payee for a blank text.
Payee *payee_get_by_name(const char *name);
Payee *payee_get_or_create(const char *name);
bool payee_rename(Payee *pay, const char *name);
void payee_remove(uint32_t key);

void payee_usage_compute();
// Removes every unused payee other than key 0; the count.
int payee_delete_unused();
// Transactions, templates and rules with payee kold get knew.
void payee_move(uint32_t kold, uint32_t knew);
// order 1: by name; otherwise by key.
std::vector<Payee *> payee_list_sorted_get(int order);
void payee_consistency_check(Payee *pay);

// 1 on success; 0 with *error set when the file cannot be read or holds no
// readable text. *added gets the number of payees created.
int payee_file_import(const char *path, std::string *error, int *added = nullptr);
int payee_file_export(const char *path, std::string *error = nullptr);

// Lines of a list file in UTF-8, read in its detected character set: BOM
// dropped, each line cut at its first '\r' or '\n'. False with *error naming
// the file when it cannot be read or converted.
bool list_file_lines_read(const char *path, std::vector<std::string> &lines, std::string *error);
// Writes text to path; false with *error naming the file on failure.
bool list_file_write(const char *path, const std::string &text, std::string *error);

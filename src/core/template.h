// Transaction templates and the template list of the open wallet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

using TemplateList = std::vector<std::unique_ptr<Template>>;

std::unique_ptr<Template> template_new();
// Releases memo, info, tags and splits; clears TXN_SPLIT. NULL-safe.
void template_clean(Template *tpl);
std::unique_ptr<Template> template_clone(const Template *tpl);
void template_list_free();

size_t template_count();
Template *template_get(uint32_t key);
// At the head (file reader); the key is kept.
Template *template_prepend(std::unique_ptr<Template> tpl);
// A free template key: largest + 1 while it stays in range (keyed-table.h).
uint32_t template_next_key();
// At the end with key = largest + 1.
Template *template_append(std::unique_ptr<Template> tpl);
// By memo, equal memos by key; both orders give the same.
TemplateList &template_list_sort(int order);
void template_counts_get(int *plain, int *scheduled);

std::string template_label_get(const Template *tpl);
void template_init_from_txn(Template *tpl, const Transaction *txn, bool prefilled);
bool template_is_used_by_account(const Template *tpl);
void template_consistency_check(Template *tpl);

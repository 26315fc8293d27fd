// Automatic assignment rules: the rule table, matching and application.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

#include "core/gown.h"
#include "core/records.h"

enum : int { ASG_SORT_BY_KEY = 1, ASG_SORT_BY_POS = 2 };

std::unique_ptr<Assignment> assign_new();
void assign_free(std::unique_ptr<Assignment> rule);

void assign_table_new();
void assign_table_destroy();

uint32_t assign_count();
// ASCII case-insensitive.
Assignment *assign_get_by_name(const char *name);
uint32_t assign_get_max_key();

// 1 when added (the table then owns the rule and `rule` is empty); 0 when the
// name is missing or taken, and the rule stays with the caller.
int assign_append(std::unique_ptr<Assignment> &rule);
// Under the rule's own key (the reader's insert); an empty name is fixed first.
void assign_insert(std::unique_ptr<Assignment> rule);
void assign_remove(uint32_t key);
// The new copy, already in the table; nullptr when the copy's name is taken.
Assignment *assign_duplicate(const Assignment *rule);
void assign_init_from_txn(Assignment *rule, const Transaction *txn);
void assign_pos_renumber();
// By position for ASG_SORT_BY_POS, else by key.
std::vector<Assignment *> assign_list_sorted_get(int order);
// Empty when the rule does not set one or it does not exist.
std::string assign_get_payee_name(const Assignment *rule);
std::string assign_get_category_name(const Assignment *rule);
void assign_consistency_check(Assignment *rule);
int assign_name_fix_empty(Assignment *rule);

bool assign_text_match(const char *text, const char *search, bool exact);
bool assign_regex_match(const char *text, const char *pattern, bool exact);
bool assign_rule_match(const Assignment *rule, const char *text, double amount);

std::vector<Assignment *> assign_list_match_txn(const std::vector<Assignment *> &rules, const Transaction *txn);
std::vector<Assignment *> assign_list_match_split(const std::vector<Assignment *> &rules, const char *memo,
                                                  double amount);

int assign_apply_to_txns(const std::vector<Transaction *> &txns, uint32_t kacc, bool skip_reconciled);

// Rules prepared for many matches: each pattern is compiled and each search
// text case-folded once; an invalid pattern matches nothing and is logged once.
class AssignMatcher {
 public:
  explicit AssignMatcher(const std::vector<Assignment *> &rules);
  AssignMatcher(const AssignMatcher &) = delete;
  AssignMatcher &operator=(const AssignMatcher &) = delete;

  // Indexes into rules() of the rules matching a transaction / a split line.
  void match_txn(const Transaction *txn, std::vector<size_t> &out) const;
  void match_split(const char *memo, double amount, std::vector<size_t> &out) const;
  const std::vector<Assignment *> &rules() const { return rules_; }

 private:
  struct Prepared {
    JvRegexPtr regex;
    std::string folded;  // case-folded search text (not exact, not a pattern)
    bool broken = false;
  };
  bool matches(size_t i, const char *text, bool text_valid, const std::string &text_folded, double amount) const;

  std::vector<Assignment *> rules_;
  std::vector<Prepared> prep_;
};

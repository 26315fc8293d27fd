// The budget CSV file shared by both budget editors: one category a line,
// "level;mode;full name;amounts", ';'-separated.
//
// Mode "*" carries one amount for every month (b0), a blank the twelve
// amounts of January to December. Amounts keep the category's sign.
#pragma once

#include <functional>
#include <string>

#include "core/records.h"

// Empty for a same-each-month budget of 0; else b0, or b1..b12 joined by
// ';', each "%.2f".
std::string budget_amount_text(const Category *cat);
// "%c;%c;%s;%s\n": level '1' or '2', mode, full name, amount text.
std::string budget_file_line(const Category *cat, char level);
// The lines of every category with a budget, in top-level key order.
std::string budget_table_export_text();

// Finds the category of a line from its level field and full name; nullptr
// skips the line.
using BudgetCategoryFind = std::function<Category *(const char *level, const char *fullname)>;

enum : int { BUDGET_FILE_OK = 1, BUDGET_FILE_FORMAT = 0, BUDGET_FILE_UNREADABLE = -1 };

// Reads the file and applies each line to the category `find` gives,
// counting one change per found line. Stops at the first invalid line (the
// lines before it stay applied): BUDGET_FILE_FORMAT with *error naming the
// file and the line. BUDGET_FILE_UNREADABLE with *error when it cannot be
// read.
int budget_file_import(const char *path, const BudgetCategoryFind &find, int *changes, std::string *error);
// Applies one line's fields to the category: the mode, the amounts it names
// and the has-budget flag.
void budget_line_apply(Category *cat, const char *const *fields, int count);
// Sets the has-budget flag when any of the thirteen amounts is not 0.
void budget_flag_update(Category *cat);

// The budget CSV lines: amount texts, the table export, reading files back
// and stopping at bad lines with the file and line named.
#include "core/budget-file.h"

#include <array>

#include "core/category.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

// Each test starts from the same four categories with fixed keys. Fuel (key 4) hangs under Car
// (key 3), so its full name is "Car:Fuel"; the key order decides the line order of the table
// export.
class BudgetFileTest : public WalletTest {
 protected:
  void SetUp() override {
    food = put_category(1, "Food");
    salary = put_category(2, "Salary");
    category_type_set(salary, true, true);
    car = put_category(3, "Car");
    fuel = put_category(4, "Fuel", 3);
  }

  // Imports with the table dialog's lookup (full name, both types).
  int import(const std::string &text, int *changes, std::string *error) {
    // Every text goes through a real file named budget.csv, which is why the format error test can
    // look for that path in the message.
    std::string path = tmp_.write("budget.csv", text);
    // This lookup ignores the level field, so only the name decides which category a line changes.
    return budget_file_import(
        path.c_str(), [](const char *, const char *name) { return category_get_by_fullname(name); }, changes,
        error);
  }

  // Fills months 1 to 12 with first - m and leaves slot 0, the single amount, alone: first = 10
  // gives 9 in January down to -2 in December. CAT_CUSTOM marks the amounts as monthly.
  static void set_months(Category *cat, double first) {
    cat->flags |= CAT_CUSTOM | CAT_BUDGET;
    for (int m = 1; m <= 12; ++m) cat->budget[m] = first - m;
  }

  TempDir tmp_{"jv-bud-XXXXXX"};
  Category *food = nullptr, *salary = nullptr, *car = nullptr, *fuel = nullptr;
};

TEST_F(BudgetFileTest, AmountTextAndLines) {
  // With no amount set the text is empty, not "0.00"; the flag and the amount follow below.
  EXPECT_EQ(budget_amount_text(food), "");
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  EXPECT_EQ(budget_amount_text(food), "-250.00");
  EXPECT_EQ(budget_file_line(food, '1'), "1;*;Food;-250.00\n");
  set_months(fuel, 0);
  EXPECT_EQ(budget_file_line(fuel, '2'),
            "2; ;Car:Fuel;-1.00;-2.00;-3.00;-4.00;-5.00;-6.00;-7.00;-8.00;-9.00;-10.00;-11.00;-12.00\n");
  // A month budget of all zeros still writes its twelve fields.
  fuel->budget.fill(0);
  EXPECT_EQ(budget_amount_text(fuel), "0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00");
}

TEST_F(BudgetFileTest, NameWithSeparatorKeepsTheFields) {
  // The ';' comes out as a space. Kept as it is, it would split the name into two fields and move
  // the amount one field to the right.
  category_rename(food, "Food;Drinks");
  food->budget[0] = -1;
  EXPECT_EQ(budget_file_line(food, '1'), "1;*;Food Drinks;-1.00\n");
}

TEST_F(BudgetFileTest, TableExportInKeyOrderOnlyBudgets) {
  // Salary (key 2) must come before Fuel (key 4). Car (key 3) has no budget of its own and gets no
  // line, although its child has one.
  salary->budget[0] = 1000;
  salary->flags |= CAT_BUDGET;
  set_months(fuel, 10);
  food->flags |= CAT_FORCED;  // monitored without a budget: not written
  EXPECT_EQ(budget_table_export_text(),
            "1;*;Salary;1000.00\n"
            "2; ;Car:Fuel;9.00;8.00;7.00;6.00;5.00;4.00;3.00;2.00;1.00;0.00;-1.00;-2.00\n");
}

TEST_F(BudgetFileTest, ExportThenImportGivesBackTheBudget) {
  salary->budget[0] = 1000.5;
  salary->flags |= CAT_BUDGET;
  set_months(fuel, 20);
  car->flags |= CAT_BUDGET | CAT_FORCED;  // only through forced monitoring
  const std::string text = budget_table_export_text();
  // Copies, because the loop below wipes the amounts that the import has to bring back.
  const auto salary_b = salary->budget, fuel_b = fuel->budget;
  for (Category *c : {salary, fuel, car}) {
    c->budget.fill(0);
    // CAT_FORCED is left in place, so the last check can tell that the import did not touch it.
    // The cast brings the int result of ~ back to the 16 bits of flags.
    c->flags &= static_cast<uint16_t>(~(CAT_CUSTOM | CAT_BUDGET));
  }
  int changes = 0;
  std::string error;
  ASSERT_EQ(import(text, &changes, &error), BUDGET_FILE_OK) << error;
  // Car's line counts as a change too, although it carries no amount.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(salary->budget, salary_b);
  EXPECT_EQ(fuel->budget, fuel_b);
  EXPECT_EQ(salary->flags & (CAT_CUSTOM | CAT_BUDGET), CAT_BUDGET);
  EXPECT_EQ(fuel->flags & (CAT_CUSTOM | CAT_BUDGET), CAT_CUSTOM | CAT_BUDGET);
  // Car had no amounts: the line comes back empty and so does the flag.
  EXPECT_EQ(car->flags & (CAT_BUDGET | CAT_FORCED), CAT_FORCED);
}

TEST_F(BudgetFileTest, LineShapes) {
  // With "*" a line needs four fields, the last of which may be empty. Without it the line needs
  // 15: three leading fields and twelve months, so ten months (13 fields) are refused.
  struct Case {
    const char *line;
    int result;
    double b0;
    double b1;
    bool per_month;
  } cases[] = {
      {"1;*;Food;-20", BUDGET_FILE_OK, -20, 0, false},
      {"1;*;food;-20.5", BUDGET_FILE_OK, -20.5, 0, false},  // ASCII case ignored
      {"1;*;Food;-7,25", BUDGET_FILE_OK, -7.25, 0, false},  // decimal comma
      {"1;*;Food;abc", BUDGET_FILE_OK, 0, 0, false},        // not a number: 0
      {"1;*;Food;", BUDGET_FILE_OK, 0, 0, false},
      {"1;*;Food;-3;4;5;6;7;8;9;10;11;12;13;14", BUDGET_FILE_OK, -3, 0, false},  // 15 fields, "*": b0 only
      {"1; ;Food;1;2;3;4;5;6;7;8;9;10;11;12", BUDGET_FILE_OK, 0, 1, true},
      {"1; ;Food;1;2;3;4;5;6;7;8;9;10;11;12;13;14", BUDGET_FILE_OK, 0, 1, true},  // rest in field 15
      {"1; ;Food;-20", BUDGET_FILE_FORMAT, 0, 0, false},
      {"1;*;Food;1;2;3;4;5", BUDGET_FILE_OK, 1, 0, false},  // 8 fields with "*": valid
      {"1; ;Food;1;2;3;4;5;6;7;8;9;10", BUDGET_FILE_FORMAT, 0, 0, false},
      {"1;*;Food", BUDGET_FILE_FORMAT, 0, 0, false},
      {"", BUDGET_FILE_FORMAT, 0, 0, false},
  };
  for (const Case &c : cases) {
    // The cases share one wallet, so the amounts and flags of the case before must go first.
    food->budget.fill(0);
    food->flags = 0;
    int changes = 0;
    std::string error;
    EXPECT_EQ(import(std::string(c.line) + "\n", &changes, &error), c.result) << c.line;
    EXPECT_EQ(food->budget[0], c.b0) << c.line;
    EXPECT_EQ(food->budget[1], c.b1) << c.line;
    EXPECT_EQ((food->flags & CAT_CUSTOM) != 0, c.per_month) << c.line;
    EXPECT_EQ(changes, c.result == BUDGET_FILE_OK ? 1 : 0) << c.line;
    // CAT_BUDGET follows the amounts, not the success of the line: "abc" is applied as 0 and
    // counted as a change, yet leaves the flag off.
    EXPECT_EQ((food->flags & CAT_BUDGET) != 0, c.b0 != 0 || c.b1 != 0) << c.line;
  }
}

TEST_F(BudgetFileTest, FormatErrorNamesFileAndLineAndKeepsTheLinesBefore) {
  int changes = 0;
  std::string error;
  EXPECT_EQ(import("1;*;Food;-20\n1;*;Nowhere;-5\n\n1;*;Salary;100\n", &changes, &error), BUDGET_FILE_FORMAT);
  EXPECT_EQ(food->budget[0], -20);
  EXPECT_EQ(salary->budget[0], 0);
  EXPECT_EQ(changes, 1);  // the unknown category is skipped and not counted
  EXPECT_NE(error.find(tmp_.file("budget.csv")), std::string::npos) << error;
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

TEST_F(BudgetFileTest, NamedAmountsOnlyAndForcedFlagUntouched) {
  food->budget = {-9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  food->flags |= CAT_CUSTOM | CAT_FORCED | CAT_BUDGET;
  int changes = 0;
  std::string error;
  ASSERT_EQ(import("1;*;Food;0\n", &changes, &error), BUDGET_FILE_OK);
  EXPECT_EQ(food->budget[0], 0);
  EXPECT_EQ(food->budget[5], -1);  // months kept
  // "*" switches the category back to one amount. CAT_BUDGET stays on here, with the named amount
  // 0 but the months still filled.
  EXPECT_EQ(food->flags & (CAT_CUSTOM | CAT_FORCED | CAT_BUDGET), CAT_FORCED | CAT_BUDGET);
}

TEST_F(BudgetFileTest, UnreadableFileNamed) {
  int changes = 0;
  std::string error;
  const std::string path = tmp_.file("missing.csv");
  EXPECT_EQ(budget_file_import(
                path.c_str(), [](const char *, const char *) -> Category * { return nullptr; }, &changes, &error),
            BUDGET_FILE_UNREADABLE);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(changes, 0);
}

TEST_F(BudgetFileTest, LevelFieldReachesTheLookup) {
  std::string levels;
  // The lines end in CRLF, so the carriage return after the amount must not spoil the number.
  std::string path = tmp_.write("levels.csv", "1;*;Food;-1\r\n2;*;Car:Fuel;-2\r\n");
  int changes = 0;
  std::string error;
  ASSERT_EQ(budget_file_import(
                path.c_str(),
                [&](const char *level, const char *name) {
                  levels += level;
                  // Returning null for level 2 makes the import skip that line: the result is
                  // still OK, Fuel stays at 0 and only one change is counted.
                  return level[0] == '1' ? category_get_by_fullname(name) : nullptr;
                },
                &changes, &error),
            BUDGET_FILE_OK);
  EXPECT_EQ(levels, "12");
  EXPECT_EQ(food->budget[0], -1);
  EXPECT_EQ(fuel->budget[0], 0);
  EXPECT_EQ(changes, 1);
}

}  // namespace

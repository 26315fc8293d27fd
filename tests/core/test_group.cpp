/*
 * Exercises the group table of a wallet: the record under key 0, the naming rules on append, the
 * removal of groups no account uses, and the two sort orders. Keys are handed out from 1 in order
 * of addition, so the literal keys expected below depend on the order of the add calls.
 */
#include "core/group.h"

#include "core/account.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

using GroupTest = WalletTest;

TEST_F(GroupTest, TableHoldsKeyZeroGroup) {
  EXPECT_EQ(group_count(), 1u);
  ASSERT_NE(group_get(0), nullptr);
  EXPECT_TRUE(group_get(0)->name.empty());
}

TEST_F(GroupTest, AppendNamingRules) {
  Group *fam = add_group("  Family ");
  ASSERT_NE(fam, nullptr);
  EXPECT_EQ(fam->key, 1u);
  EXPECT_EQ(fam->name, "Family");
  struct {
    const char *name;
    bool accepted;
  } cases[] = {{"family", false}, {"FAMILY  ", false}, {"", false}, {"   ", false}, {"Work", true}};
  for (auto &c : cases) {
    // A new record for each case, because an accepted append takes it and leaves g null.
    auto g = group_new();
    g->name = c.name;
    Group *stored = group_append(g);
    EXPECT_EQ(stored != nullptr, c.accepted) << c.name;
    EXPECT_EQ(g == nullptr, c.accepted) << "refused record stays with the caller: " << c.name;
  }
  // Key 2 directly follows Family, so the four refused names used up no key.
  EXPECT_EQ(group_get_by_name("work")->key, 2u);
  EXPECT_EQ(group_get_by_name(nullptr), nullptr);
  EXPECT_EQ(group_get_by_name("  "), nullptr);
}

TEST_F(GroupTest, DeleteUnusedKeepsUsedAndKeyZero) {
  add_group("One");
  add_group("Two");
  add_group("Three");
  ASSERT_NE(add_account("A", 0, 3), nullptr);
  ASSERT_NE(add_account("B", 0, 0), nullptr);
  ASSERT_NE(add_account("C", 0, 4000000000u), nullptr);  // a key past every group disturbs nothing
  EXPECT_EQ(group_delete_unused(), 2);
  EXPECT_NE(group_get(0), nullptr);
  EXPECT_EQ(group_get(1), nullptr);
  EXPECT_EQ(group_get(2), nullptr);
  EXPECT_NE(group_get(3), nullptr);
}

TEST_F(GroupTest, SortedLists) {
  add_group("b");
  add_group("A");
  add_group("c");
  // Argument 1 sorts by name and 0 by key; the size of 4 includes the key 0 group.
  auto by_name = group_list_sorted_get(1);
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name[0]->key, 0u);  // the empty name first
  EXPECT_EQ(by_name[1]->name, "A");
  EXPECT_EQ(by_name[2]->name, "b");
  auto by_key = group_list_sorted_get(0);
  EXPECT_EQ(by_key[1]->name, "b");
}

}  // namespace

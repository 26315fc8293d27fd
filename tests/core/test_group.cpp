#include "core/group.h"

#include "core/account.h"
#include "fixture.h"

namespace {

class GroupTest : public WalletTest {
 protected:
  Group *add(const char *name) {
    auto g = group_new();
    g->name = name;
    return group_append(g);
  }
  void add_account(const char *name, uint32_t grp) {
    auto a = account_new();
    a->name = name;
    a->grp = grp;
    ASSERT_NE(account_append(a), nullptr);
  }
};

TEST_F(GroupTest, TableHoldsKeyZeroGroup) {
  EXPECT_EQ(group_count(), 1u);
  ASSERT_NE(group_get(0), nullptr);
  EXPECT_TRUE(group_get(0)->name.empty());
}

TEST_F(GroupTest, AppendNamingRules) {
  Group *fam = add("  Family ");
  ASSERT_NE(fam, nullptr);
  EXPECT_EQ(fam->key, 1u);
  EXPECT_EQ(fam->name, "Family");
  struct {
    const char *name;
    bool accepted;
  } cases[] = {{"family", false}, {"FAMILY  ", false}, {"", false}, {"   ", false}, {"Work", true}};
  for (auto &c : cases) {
    auto g = group_new();
    g->name = c.name;
    Group *stored = group_append(g);
    EXPECT_EQ(stored != nullptr, c.accepted) << c.name;
    EXPECT_EQ(g == nullptr, c.accepted) << "refused record stays with the caller: " << c.name;
  }
  EXPECT_EQ(group_get_by_name("work")->key, 2u);
  EXPECT_EQ(group_get_by_name(nullptr), nullptr);
  EXPECT_EQ(group_get_by_name("  "), nullptr);
}

TEST_F(GroupTest, DeleteUnusedKeepsUsedAndKeyZero) {
  add("One");
  add("Two");
  add("Three");
  add_account("A", 3);
  add_account("B", 0);
  add_account("C", 4000000000u);  // a key past every group disturbs nothing
  EXPECT_EQ(group_delete_unused(), 2);
  EXPECT_NE(group_get(0), nullptr);
  EXPECT_EQ(group_get(1), nullptr);
  EXPECT_EQ(group_get(2), nullptr);
  EXPECT_NE(group_get(3), nullptr);
}

TEST_F(GroupTest, SortedLists) {
  add("b");
  add("A");
  add("c");
  auto by_name = group_list_sorted_get(1);
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name[0]->key, 0u);  // the empty name first
  EXPECT_EQ(by_name[1]->name, "A");
  EXPECT_EQ(by_name[2]->name, "b");
  auto by_key = group_list_sorted_get(0);
  EXPECT_EQ(by_key[1]->name, "b");
}

}  // namespace

#include "core/split.h"

#include <cstring>

#include "core/category.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

using SplitTest = WalletTest;

TEST_F(SplitTest, SerializeAndParseRoundTrip) {
  SplitArray a;
  split_array_add(&a, split_new(3, -12.5, "a"));
  split_array_add(&a, split_new(7, -7.5, "b"));
  split_array_add(&a, split_new(0, 0.1, nullptr));
  std::string c, m, t;
  EXPECT_EQ(split_array_serialize(a, &c, &m, &t), 3);
  EXPECT_EQ(c, "3||7||0");
  EXPECT_EQ(m, "-12.5||-7.5||0.10000000000000001");
  EXPECT_EQ(t, "a||b||");
  SplitArray b;
  EXPECT_EQ(split_array_parse(&b, c.c_str(), m.c_str(), t.c_str()), 3);
  ASSERT_EQ(b.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i].kcat, a[i].kcat);
    EXPECT_EQ(b[i].amount, a[i].amount);
    EXPECT_EQ(b[i].memo, a[i].memo);
  }
}

TEST_F(SplitTest, MemosWithBarsNeverLoseTheSplits) {
  const char *memos[][2] = {{"x||y", "z"}, {"a|", "|b"}, {"|||", ""}, {"", "||"}, {"p|q", "r|||s|"}};
  for (auto &pair : memos) {
    SplitArray a;
    split_array_add(&a, split_new(1, -1, pair[0]));
    split_array_add(&a, split_new(2, -2, pair[1]));
    std::string c, m, t;
    split_array_serialize(a, &c, &m, &t);
    LogCapture log;
    SplitArray b;
    split_array_parse(&b, c.c_str(), m.c_str(), t.c_str());
    ASSERT_EQ(b.size(), 2u) << pair[0] << " / " << pair[1];
    EXPECT_FALSE(log.has("invalid split parse"));
    EXPECT_EQ(b[0].kcat, 1u);
    EXPECT_EQ(b[1].amount, -2);
    EXPECT_EQ(b[0].memo.find("||"), std::string::npos);
  }
  EXPECT_EQ(split_memo_sanitize("x||y"), "x|y");
  EXPECT_EQ(split_memo_sanitize("plain"), "plain");
}

TEST_F(SplitTest, MismatchedTextsDropAllSplits) {
  LogCapture log;
  SplitArray b;
  EXPECT_EQ(split_array_parse(&b, "1||2", "-1||-2", "x||y||z"), 2);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(log.has("invalid split parse"));
}

TEST_F(SplitTest, AddStopsAtTheLimit) {
  SplitArray a;
  for (int i = 0; i < 63; ++i) split_array_add(&a, split_new(0, i, nullptr));
  EXPECT_EQ(a.size(), TXN_MAX_SPLIT);
  EXPECT_FALSE(split_array_add(&a, split_new(0, 1, nullptr)));
  LogCapture log;
  EXPECT_FALSE(split_array_add(nullptr, split_new(0, 1, nullptr)));
  EXPECT_FALSE(split_array_remove(nullptr, 0));
  EXPECT_TRUE(log.has("NULL splits"));
  EXPECT_EQ(split_array_count(nullptr), 0u);
}

TEST_F(SplitTest, CloneSortRemove) {
  SplitArray a;
  Split s = split_new(4, -3, "m");
  s.pos = 2;
  split_array_add(&a, s);
  Split r = split_new(5, -4, "n");
  r.pos = 1;
  split_array_add(&a, r);
  SplitArray c = split_array_clone(a);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kcat, 4u);
  EXPECT_EQ(c[0].memo, "m");
  EXPECT_EQ(c[0].pos, 0u);
  split_array_sort(&a);
  EXPECT_EQ(a[0].kcat, 5u);
  EXPECT_TRUE(split_array_remove(&a, 0));
  EXPECT_FALSE(split_array_remove(&a, 5));
  EXPECT_EQ(a.size(), 1u);
  EXPECT_EQ(split_array_get(&a, 0)->kcat, 4u);
  EXPECT_EQ(split_array_get(&a, 1), nullptr);
}

TEST_F(SplitTest, ConsistencyAndAnonymize) {
  Category *food = category_get_or_create("Food");
  SplitArray a;
  split_array_add(&a, split_new(food->key, -1, "x"));
  split_array_add(&a, split_new(99, -2, "y"));
  split_array_add(&a, split_new(0, -3, "z"));
  GLOBALS->changes_count = 0;
  LogCapture log;
  EXPECT_EQ(split_array_consistency_check(&a), 3);
  EXPECT_TRUE(log.has("split consistency: fixed invalid split cat 99"));
  EXPECT_EQ(a[1].kcat, 0u);
  EXPECT_EQ(a[0].kcat, food->key);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(split_array_anonymize(&a), 3);
  EXPECT_EQ(a[2].memo, "memo 2");
}

}  // namespace

/*
 * Exercises the split lines of a transaction: the three parallel texts that store them
 * (categories, amounts and memos, joined with "||"), the size-limited array that holds them, and
 * the consistency and anonymize passes over it. Most tests build an array with split_new and
 * split_array_add, send it through one operation and compare the fields. Parsing is all or
 * nothing: when the texts disagree on the number of parts, the array stays empty and a message is
 * logged, yet a count is still returned. A LogCapture must therefore exist before the call whose
 * message it checks.
 */
#include "core/split.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/category.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

using SplitTest = WalletTest;

TEST_F(SplitTest, SerializeAndParseRoundTrip) {
  SplitArray a;
  split_array_add(&a, split_new(3, -12.5, "a"));
  split_array_add(&a, split_new(7, -7.5, "b"));
  // A null memo is written as an empty part, so the memo text ends with a separator: "a||b||"
  // still holds three parts.
  split_array_add(&a, split_new(0, 0.1, nullptr));
  std::string c, m, t;
  EXPECT_EQ(split_array_serialize(a, &c, &m, &t), 3);
  EXPECT_EQ(c, "3||7||0");
  // Seventeen significant digits bring a double back exactly. That is why 0.1 is written as
  // 0.10000000000000001 and why the loop below can compare amounts without a tolerance.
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
  // The pairs put bars inside memos and at their edges, where they could merge with the separator.
  // Written as they are, "a|" and "|b" would give "a||||b", which reads as three memos for two
  // amounts, and both splits would be dropped.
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
    // Sanitizing may change a memo, so the round trip is held to the count, the categories, the
    // amounts and the absence of "||", not to equal memo text.
    EXPECT_EQ(b[0].memo.find("||"), std::string::npos);
  }
  EXPECT_EQ(split_memo_sanitize("x||y"), "x|y");
  EXPECT_EQ(split_memo_sanitize("plain"), "plain");
}

TEST_F(SplitTest, MismatchedTextsDropAllSplits) {
  LogCapture log;
  SplitArray b;
  // The result is the number of parts read, 2 here, and not the number of splits added. A caller
  // that needs to know whether the parse worked has to look at the array.
  EXPECT_EQ(split_array_parse(&b, "1||2", "-1||-2", "x||y||z"), 2);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(log.has("invalid split parse"));
}

// Each form of the three texts: the parts between "||", the category and
// amount of each read as the C library reads a number, the count given.
TEST_F(SplitTest, ParseReadsEachPartOfTheTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  // count is the expected return value; the three vectors are the expected array. A row with a
  // count above zero and empty vectors is one whose texts disagree.
  struct Case {
    const char *scat, *samt, *smem;
    int count;
    std::vector<uint32_t> kcat;
    std::vector<double> amount;
    std::vector<std::string> memo;
  } cases[] = {
      {nullptr, nullptr, nullptr, 0, {}, {}, {}},
      {"", "", "", 0, {}, {}, {}},
      {"", nullptr, "", 0, {}, {}, {}},
      {"5", "-1.5", "m", 1, {5}, {-1.5}, {"m"}},
      {"5", "-1.5", nullptr, 1, {5}, {-1.5}, {""}},  // no memos: each is empty
      {"5||6", "1||2", nullptr, 2, {5, 6}, {1, 2}, {"", ""}},
      {nullptr, "3", nullptr, 1, {0}, {3}, {""}},     // no categories: one empty part
      {"7", nullptr, "x", 1, {7}, {0}, {"x"}},
      {"", "", "memo", 1, {0}, {0}, {"memo"}},
      {"1||2||3", "-1||-2.25||1e3", "a||||c", 3, {1, 2, 3}, {-1, -2.25, 1000}, {"a", "", "c"}},
      {"1||2", "1||2", "a|||b", 2, {1, 2}, {1, 2}, {"a", "|b"}},
      {"1||2", "1||2", "a|||||b", 2, {}, {}, {}},  // three memos for two amounts
      {"||", "||", "||", 2, {0, 0}, {0, 0}, {"", ""}},
      {" 7|| +8", " 1.5||+2", "||", 2, {7, 8}, {1.5, 2}, {"", ""}},
      {"-1||4294967297||99999999999999999999", "0x10||1e400||-1e400", "||||", 3,
       {4294967295u, 1, 4294967295u}, {16, inf, -inf}, {"", "", ""}},
      {"abc||12abc", "abc||7,5", "||", 2, {0, 12}, {0, 7}, {"", ""}},
      {"1||2", "1||2||3", nullptr, 3, {}, {}, {}},  // two categories for three amounts
      {"1|2", "1|2", "x|y", 1, {1}, {1}, {"x|y"}},
  };
  for (const auto &c : cases) {
    SplitArray b;
    LogCapture log;
    EXPECT_EQ(split_array_parse(&b, c.scat, c.samt, c.smem), c.count) << (c.scat ? c.scat : "-");
    ASSERT_EQ(b.size(), c.kcat.size()) << (c.scat ? c.scat : "-");
    // The message goes with dropped splits alone. "a|||||b" is cut from the left into "a", "" and
    // "|b", three memos for two amounts, so it is logged; "a|||b" gives "a" and "|b" and passes.
    EXPECT_EQ(log.has("invalid split parse"), c.count > 0 && c.kcat.empty()) << (c.scat ? c.scat : "-");
    for (size_t i = 0; i < b.size(); i++) {
      // Keys keep the low 32 bits of the number read: 4294967297 is 2^32 + 1 and gives 1, while
      // "-1" and a number too large to hold both end as 4294967295.
      EXPECT_EQ(b[i].kcat, c.kcat[i]) << c.scat << " " << i;
      // Amounts follow strtod: "0x10" is hexadecimal 16, "1e400" overflows to infinity, and "7,5"
      // stops at the comma and gives 7.
      EXPECT_EQ(b[i].amount, c.amount[i]) << c.samt << " " << i;
      EXPECT_EQ(b[i].memo, c.memo[i]) << (c.smem ? c.smem : "-") << " " << i;
      EXPECT_EQ(b[i].pos, 0) << i;
    }
  }
  // NaN reads as NaN
  SplitArray n;
  // NaN is unequal to itself, so it can't be a row of the table above, which compares with
  // EXPECT_EQ.
  ASSERT_EQ(split_array_parse(&n, "1", "nan", ""), 1);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_TRUE(std::isnan(n[0].amount));
  // parts past the limit are counted but not added
  std::string many_c, many_a, many_m;
  for (int i = 0; i < 70; i++) {
    many_c += (i ? "||" : "") + std::to_string(i + 1);
    many_a += (i ? "||" : "") + std::to_string(i) + ".5";
    many_m += (i ? "||m" : "m") + std::to_string(i);
  }
  SplitArray m;
  EXPECT_EQ(split_array_parse(&m, many_c.c_str(), many_a.c_str(), many_m.c_str()), 70);
  ASSERT_EQ(m.size(), TXN_MAX_SPLIT);
  // Part i has category i + 1, amount i.5 and memo "m" + i. With a limit of 63 the last part kept
  // is i = 62: category 63, amount 62.5, memo "m62".
  EXPECT_EQ(m.back().kcat, TXN_MAX_SPLIT);
  EXPECT_EQ(m.back().amount, TXN_MAX_SPLIT - 0.5);
  EXPECT_EQ(m.back().memo, "m" + std::to_string(TXN_MAX_SPLIT - 1));
}

TEST_F(SplitTest, AddStopsAtTheLimit) {
  SplitArray a;
  // Exactly 63 adds must fill the array, which also pins the value of TXN_MAX_SPLIT; the next add
  // reports false.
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
  // The positions run against the order of adding, so the sort below has to swap the two splits.
  s.pos = 2;
  split_array_add(&a, s);
  Split r = split_new(5, -4, "n");
  r.pos = 1;
  split_array_add(&a, r);
  SplitArray c = split_array_clone(a);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].kcat, 4u);
  EXPECT_EQ(c[0].memo, "m");
  // A clone keeps the order of the splits but not their positions: the source has 2 here and the
  // copy 0.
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
  // Creating the category may already have counted as a change; from zero, the value checked below
  // belongs to the consistency check alone.
  GLOBALS->changes_count = 0;
  LogCapture log;
  // The result equals the number of splits, not of repairs. Just the unknown key 99 is reset to 0,
  // for one counted change; key 0 is valid and stays.
  EXPECT_EQ(split_array_consistency_check(&a), 3);
  EXPECT_TRUE(log.has("split consistency: fixed invalid split cat 99"));
  EXPECT_EQ(a[1].kcat, 0u);
  EXPECT_EQ(a[0].kcat, food->key);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(split_array_anonymize(&a), 3);
  // Anonymized memos are numbered by index from 0, so the third split gets "memo 2".
  EXPECT_EQ(a[2].memo, "memo 2");
}

}  // namespace

/*
 * Checks tags from three sides: the table of named tags, the key arrays that transactions,
 * templates and assignment rules carry, and the text file used for import and export. Text is
 * turned into keys through the table, which creates names it doesn't know and ignores case when it
 * looks them up. Merging and deleting work the other way, from a key to the owners that carry it,
 * so those tests set up owners first and then read their arrays again. The table also holds a tag
 * with key 0, which is included in tag_count and survives the removal of unused tags.
 */
#include "core/tag.h"

#include "core/account.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class TagTest : public WalletTest {
 protected:
  TempDir tmp_{"jv-tag-XXXXXX"};
  // The tags are set straight on the stored record, so a test can keep the pointer and watch
  // table-wide operations rewrite its keys.
  Transaction *txn(Account *acc, TagArray tags) {
    Transaction *t = push_txn(acc);
    t->tags = std::move(tags);
    return t;
  }
};

TEST_F(TagTest, TextToArrayCreatesAndDedups) {
  TagArray a = tag_array_from_string("  home   car home  ");
  // Runs of blanks produce no empty tags, and the second "home" is dropped; keys stay in order of
  // first appearance.
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(tag_get(a[0])->name, "home");
  EXPECT_EQ(tag_get(a[1])->name, "car");
  TagArray b = tag_array_from_string("CAR Home");
  // Both names match existing tags despite their case, so no tag is created, and the keys follow
  // the order of this text.
  EXPECT_EQ(b, (TagArray{a[1], a[0]}));
  // Two created tags plus the one with key 0.
  EXPECT_EQ(tag_count(), 3u);
  EXPECT_TRUE(tag_array_from_string(nullptr).empty());
  EXPECT_TRUE(tag_array_from_string("   ").empty());
}

TEST_F(TagTest, TextBeyondThirtyTwoTagsIsDropped) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "t" + std::to_string(i) + " ";
  TagArray a = tag_array_from_string(text.c_str());
  EXPECT_EQ(a.size(), TAG_MAX);
  // The limit is 32, so t0 to t31 are kept. Names past it aren't even created in the table, or
  // they would stay there with no owner.
  EXPECT_EQ(tag_get_by_name("t35"), nullptr);
}

TEST_F(TagTest, ArrayToTextSkipsMissingKeys) {
  TagArray a = tag_array_from_string("one two three");
  // The local array is no owner that tag_remove can reach, so it still holds the removed key, and
  // the conversion to text has to skip it.
  tag_remove(a[1]);
  EXPECT_EQ(tag_array_to_string(a), "one three");
  EXPECT_EQ(tag_array_to_string(TagArray{}), "");
}

TEST_F(TagTest, ArrayOperations) {
  TagArray a{5, 3, 7};
  // Since 5 is already present, replacing 3 must remove the entry instead of leaving 5 twice.
  tag_array_key_replace(a, 3, 5);
  EXPECT_EQ(a, (TagArray{5, 7}));
  EXPECT_TRUE(tag_array_contains(a, 7));
  EXPECT_FALSE(tag_array_contains(a, 3));
  EXPECT_TRUE(tag_array_equal(TagArray{}, TagArray{}));
  EXPECT_FALSE(tag_array_equal(TagArray{}, TagArray{1}));
  EXPECT_FALSE(tag_array_equal(TagArray{1, 2}, TagArray{2, 1}));
  TagArray d{1, 2, 1, 3, 2};
  tag_array_dedup(d);
  EXPECT_EQ(d, (TagArray{1, 2, 3}));
  TagArray big(40, 0);
  for (uint32_t i = 0; i < 40; ++i) big[i] = i + 1;
  // Keys 1 to 40 exceed the limit of 32. Counting, cloning and searching stop there, so key 40 at
  // index 39 isn't found although the vector holds it.
  EXPECT_EQ(tag_array_count(big), TAG_MAX);
  EXPECT_EQ(tag_array_clone(big).size(), TAG_MAX);
  EXPECT_FALSE(tag_array_contains(big, 40));
}

TEST_F(TagTest, NamingAndRefusals) {
  tag_get_or_create("home");
  tag_get_or_create("car");
  Tag *work = tag_get_or_create("work");
  // The rows run in order on one tag, so stored after a refusal is the name left by the last
  // accepted row. Outer blanks are trimmed and inner ones become "-"; a name that is blank or that
  // another tag has in any case is refused.
  struct {
    const char *name;
    bool ok;
    const char *stored;
  } cases[] = {{"my tag", true, "my-tag"}, {"HOME", false, "my-tag"}, {"   ", false, "my-tag"},
               {" x y ", true, "x-y"},     {"CAR", false, "x-y"}};
  for (auto &c : cases) {
    EXPECT_EQ(tag_rename(work, c.name), c.ok) << c.name;
    EXPECT_EQ(work->name, c.stored) << c.name;
  }
  EXPECT_EQ(tag_get_by_name("X-Y"), work);
  auto t = tag_new();
  t->name = "Car";
  EXPECT_EQ(tag_append(t), nullptr);
  // The refused append left the record with the caller, so it can be renamed and tried again. The
  // key checked below shows that the refusal used up no key.
  t->name = "bike";
  Tag *bike = tag_append(t);
  ASSERT_NE(bike, nullptr);
  EXPECT_EQ(bike->key, work->key + 1);
}

TEST_F(TagTest, UsageMergeDeleteUnused) {
  Account *acc = add_account("Bank");
  Tag *a = tag_get_or_create("a");
  Tag *b = tag_get_or_create("b");
  Tag *c = tag_get_or_create("c");
  Transaction *t1 = txn(acc, {a->key, b->key});
  TemplateBuilder().with([&](Template &t) { t.tags = {b->key}; }).put();
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->tags = {a->key};
  GLOBALS->rule_table[1] = std::move(rule);
  tag_usage_compute();
  EXPECT_EQ(a->nb_use_txn, 1u);
  EXPECT_EQ(b->nb_use_txn, 1u);
  // nb_use_all adds templates and rules to the transactions: b is in one transaction and one
  // template, which makes 2.
  EXPECT_EQ(b->nb_use_all, 2u);
  EXPECT_EQ(c->nb_use_all, 0u);
  // merge b into a: every owner ends with a once
  uint32_t ka = a->key, kb = b->key;
  tag_key_replace_in_txns(kb, ka);
  EXPECT_EQ(t1->tags, (TagArray{ka}));
  EXPECT_EQ(GLOBALS->templates[0]->tags, (TagArray{ka}));
  // Before the merge b was counted twice, and the test doesn't compute usage again. The deletion
  // must therefore go by what the owners carry now.
  EXPECT_EQ(tag_delete_unused(), 2);  // b and c
  EXPECT_NE(tag_get(ka), nullptr);
  EXPECT_NE(tag_get(0), nullptr);
}

// A tag that only an assignment rule or a template carries is in use.
TEST_F(TagTest, TagsOfRulesAndTemplatesAreInUse) {
  Tag *by_rule = tag_get_or_create("rule-only");
  Tag *by_tpl = tag_get_or_create("template-only");
  Tag *unused = tag_get_or_create("unused");
  // The keys are copied because the pointer to a deleted tag can't be used to look it up
  // afterwards.
  const uint32_t kr = by_rule->key, kt = by_tpl->key, ku = unused->key;
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->tags = {kr};
  GLOBALS->rule_table[1] = std::move(rule);
  TemplateBuilder().with([&](Template &t) { t.tags = {kt}; }).put();
  tag_usage_compute();
  EXPECT_EQ(by_rule->nb_use_all, 1u);
  EXPECT_EQ(by_rule->nb_use_txn, 0u);
  EXPECT_EQ(by_tpl->nb_use_all, 1u);
  EXPECT_EQ(tag_delete_unused(), 1);
  EXPECT_NE(tag_get(kr), nullptr);
  EXPECT_NE(tag_get(kt), nullptr);
  EXPECT_EQ(tag_get(ku), nullptr);
}

// Deleting a tag takes its key out of every tag array; merging moves it.
TEST_F(TagTest, DeleteAndMergeLeaveNoKeyBehind) {
  Account *acc = add_account("Bank");
  const uint32_t ka = tag_get_or_create("a")->key, kb = tag_get_or_create("b")->key,
                 kc = tag_get_or_create("c")->key;
  Transaction *t1 = txn(acc, {ka, kb, kc});
  TemplateBuilder().with([&](Template &t) { t.tags = {kb, ka}; }).put();
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->tags = {ka};
  GLOBALS->rule_table[1] = std::move(rule);

  tag_remove(ka);
  EXPECT_EQ(tag_get(ka), nullptr);
  EXPECT_EQ(t1->tags, (TagArray{kb, kc}));
  EXPECT_EQ(GLOBALS->templates[0]->tags, (TagArray{kb}));
  // The rule loses the key but stays in the table itself, even with no tags left.
  EXPECT_TRUE(assign_get(1)->tags.empty());

  // The transaction holds both keys at this point, so moving kc to kb must leave kb once.
  tag_key_replace_in_txns(kc, kb);
  EXPECT_EQ(t1->tags, (TagArray{kb}));

  TagArray arr{kb, 9, kb};
  // Every occurrence goes, not just the first.
  tag_array_key_remove(arr, kb);
  EXPECT_EQ(arr, (TagArray{9}));
  tag_key_remove_in_txns(kb);
  EXPECT_TRUE(t1->tags.empty());
  EXPECT_TRUE(GLOBALS->templates[0]->tags.empty());
  EXPECT_NE(tag_get(kb), nullptr);  // the helper leaves the tag itself
}

TEST_F(TagTest, ListFileRoundTrip) {
  tag_get_or_create("zeta");
  tag_get_or_create("Alpha");
  std::string p = tmp_.path + "/tags.txt";
  ASSERT_EQ(tag_file_export(p.c_str()), 1);
  std::string text;
  gchar *raw = nullptr;
  ASSERT_TRUE(g_file_get_contents(p.c_str(), &raw, nullptr, nullptr));
  text = raw;
  g_free(raw);
  // The export is sorted by name, not by creation, and leaves out the tag with key 0.
  EXPECT_EQ(text, "Alpha\nzeta\n");
  // The old environment is destroyed before the new one is built. A single assignment would build
  // the new one first and run the old destructor after it, on the GLOBALS both use.
  env_ = nullptr;
  env_ = std::make_unique<WalletEnv>();
  std::string err;
  int added = -1;
  ASSERT_EQ(tag_file_import(p.c_str(), &err, &added), 1);
  EXPECT_EQ(added, 2);
  EXPECT_NE(tag_get_by_name("alpha"), nullptr);
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

TEST_F(TagTest, ImportCountsAChangePerLineAndEmptyLinesCreateNothing) {
  // changes counts lines, blank ones included, while added counts new tags. The last row has three
  // lines but one distinct name, hence 3 and 1.
  const struct {
    const char *text;
    int changes, added;
  } cases[] = {
      {"one\n\ntwo\n", 3, 2},
      {"\n", 1, 0},
      {"one\r\n\r\none\r\n", 3, 1},
  };
  for (const auto &c : cases) {
    env_ = nullptr;
    env_ = std::make_unique<WalletEnv>();
    std::string err;
    int added = -1;
    ASSERT_EQ(tag_file_import(tmp_.write("lines.txt", c.text).c_str(), &err, &added), 1);
    EXPECT_EQ(GLOBALS->changes_count, c.changes) << c.text;
    EXPECT_EQ(added, c.added) << c.text;
    EXPECT_EQ(tag_count(), static_cast<uint32_t>(c.added) + 1) << c.text;  // the key-0 tag stays alone
  }
}

TEST_F(TagTest, ImportEncodingsAndBadPaths) {
  std::string err;
  int added = 0;
  // The byte order mark and the carriage returns must be stripped, otherwise they would become
  // part of the names and the lookups below would fail.
  std::string crlf = tmp_.write("crlf.txt", "\xEF\xBB\xBFnew tag\r\nother\r\n");
  ASSERT_EQ(tag_file_import(crlf.c_str(), &err, &added), 1);
  EXPECT_EQ(added, 2);
  EXPECT_NE(tag_get_by_name("new-tag"), nullptr);
  EXPECT_NE(tag_get_by_name("other"), nullptr);
  // A lone E9 byte isn't valid UTF-8. It is read as Latin-1 and stored as the two bytes C3 A9.
  std::string latin = tmp_.write("latin.txt", "caf\xE9\n");
  ASSERT_EQ(tag_file_import(latin.c_str(), &err, &added), 1);
  EXPECT_NE(tag_get_by_name("caf\xC3\xA9"), nullptr);
  std::string missing = tmp_.path + "/none.txt";
  EXPECT_EQ(tag_file_import(missing.c_str(), &err, &added), 0);
  EXPECT_NE(err.find("none.txt"), std::string::npos);
  // A failed import sets the count to 0 instead of leaving the value of the import before it.
  EXPECT_EQ(added, 0);
  // Without the clear, text left by the failed import could be mistaken for the export's error.
  err.clear();
  EXPECT_EQ(tag_file_export((tmp_.path + "/no/such/dir.txt").c_str(), &err), 0);
  EXPECT_NE(err.find("dir.txt"), std::string::npos);
}

}  // namespace

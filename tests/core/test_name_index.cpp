/*
 * Checks an index from case-folded names to record keys: first alone, then over a small table,
 * then as the wallet's payee, category and tag indexes. A find asks the index only, while a lookup
 * compares it with the table and rebuilds it when they disagree. Tests that call find after a
 * change therefore prove that the change itself kept the index right. Categories are entered by
 * parent key and name, such as 0:auto, so that a name can be told apart under different parents.
 * Wallet setup leaves one entry in each index, which the expected sizes include.
 */
#include "core/name-index.h"

#include <string>

#include "core/category.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "core/tag.h"
#include "core/wallet.h"
#include "core/fixture.h"

namespace {

// ---------------------------------------------------------------- text helpers

TEST(NameTextTest, TrimmedAndCasefold) {
  struct Case {
    const char *in;
    const char *trimmed;
    const char *folded;
  } cases[] = {
      {"", "", ""},
      {"  Shop \t\r\n", "Shop", "  shop \t\r\n"},
      {"\xC3\x89picerie ", "\xC3\x89picerie", "\xC3\xa9picerie "},  // É → é
      {"STRASSE", "STRASSE", "strasse"},
      {"a\xFF" "B", "a\xFF" "B", "a\xFF" "b"},  // invalid UTF-8: ASCII lowered only
  };
  for (const Case &c : cases) {
    EXPECT_EQ(jv_string_trimmed(c.in), c.trimmed) << c.in;
    // Folding leaves blanks alone, so a caller that wants both must also trim.
    EXPECT_EQ(jv_string_casefold(c.in), c.folded) << c.in;
    EXPECT_EQ(jv_string_casefold(std::string(c.in)), c.folded) << c.in;
  }
  EXPECT_EQ(jv_string_trimmed(nullptr), "");
  EXPECT_EQ(jv_string_casefold(static_cast<const char *>(nullptr)), "");
  // The literal is split because e is a hex digit and would be read as part of the escape. The
  // result equals the folded STRASSE above, so both spellings are one name to the index.
  EXPECT_EQ(jv_string_casefold("Stra\xC3\x9F" "e"), "strasse");  // ß folds to ss
}

TEST(NameTextTest, RecordNameFix) {
  Payee p;
  p.key = 7;
  record_name_fix(p);
  EXPECT_EQ(p.name, "no name 7");
  Payee none;
  record_name_fix(none);
  // A record with key 0 may stay without a name.
  EXPECT_EQ(none.name, "");
  p.name = "kept";
  record_name_fix(p);
  EXPECT_EQ(p.name, "kept");
}

// ---------------------------------------------------------------- the index alone

TEST(NameIndexTest, AddRenameRemoveClear) {
  NameIndex idx;
  idx.add(1, "Shop");
  idx.add(2, "\xC3\x89picerie");
  EXPECT_EQ(idx.find("SHOP"), 1u);
  EXPECT_EQ(idx.find("\xC3\xa9PICERIE"), 2u);
  EXPECT_EQ(idx.find("shops"), std::nullopt);
  EXPECT_EQ(idx.size(), 2u);

  // The caller gives just the key and the new name; the index has to find and drop the old name
  // itself.
  idx.rename(1, "Market");
  EXPECT_EQ(idx.find("shop"), std::nullopt);
  EXPECT_EQ(idx.find("market"), 1u);
  EXPECT_EQ(idx.size(), 2u);

  idx.remove(2);
  idx.remove(2);  // a second removal is harmless
  idx.remove(99);
  EXPECT_EQ(idx.find("\xC3\xa9picerie"), std::nullopt);
  EXPECT_EQ(idx.size(), 1u);

  idx.clear();
  EXPECT_EQ(idx.size(), 0u);
  EXPECT_EQ(idx.find("market"), std::nullopt);
}

// Several keys may share a folded name. The lowest one answers, whatever the order of adding: 5
// came first, yet 3 is found. When it leaves, the next lowest takes over, so the index must keep
// all the holders.
TEST(NameIndexTest, SharedNameGivesLowestKeyAndSurvivesRemoval) {
  NameIndex idx;
  idx.add(5, "Bank");
  idx.add(3, "BANK");
  idx.add(9, "bank");
  EXPECT_EQ(idx.size(), 3u);
  EXPECT_EQ(idx.find("bank"), 3u);
  idx.remove(3);
  EXPECT_EQ(idx.find("bank"), 5u);
  idx.rename(5, "other");
  // Key 5 has moved to another name and 3 is gone, which leaves 9.
  EXPECT_EQ(idx.find("bank"), 9u);
}

// ---------------------------------------------------------------- lookups heal

struct Rec {
  uint32_t key = 0;
  std::string name;
};

// Handed to lookup, which learns from it where this type of record keeps its name, both to check a
// hit and to rebuild.
const std::string &rec_name(const Rec &r) { return r.name; }

// Writes to the table alone and leaves the index out of date on purpose.
void put(KeyedTable<Rec> &t, uint32_t key, const char *name) {
  auto r = std::make_unique<Rec>();
  r->key = key;
  r->name = name;
  t[key] = std::move(r);
}

TEST(NameIndexTest, LookupFollowsDirectTableChanges) {
  KeyedTable<Rec> table;
  NameIndex idx;
  put(table, 1, "One");
  put(table, 2, "Two");
  put(table, 3, "Three");
  // filled behind the index: another record count
  ASSERT_NE(idx.lookup(table, "two", rec_name), nullptr);
  // The index was empty against three records, so the difference in count alone made the lookup
  // rebuild it.
  EXPECT_EQ(idx.lookup(table, "two", rec_name)->key, 2u);
  EXPECT_EQ(idx.size(), 3u);

  // a record renamed in place: its old name hits, fails the check, and the
  // rebuilt index knows the new name
  table[2]->name = "Deux";
  EXPECT_EQ(idx.lookup(table, "TWO", rec_name), nullptr);
  // The failed lookup has also cleaned the index: find consults no table and would still give 2
  // for a stale entry.
  EXPECT_EQ(idx.find("two"), std::nullopt);
  EXPECT_EQ(idx.lookup(table, "deux", rec_name), table[2].get());

  // the last record renamed in place is seen on a miss
  table[3]->name = "Trois";
  EXPECT_EQ(idx.lookup(table, "trois", rec_name), table[3].get());

  // a record removed behind the index and another put under its key
  table.erase(1);
  put(table, 1, "Un");
  // Erasing and putting back leaves the count at 3, so the count reveals nothing. The old name
  // still leads to key 1, and only the check of the record's name exposes it.
  EXPECT_EQ(idx.lookup(table, "one", rec_name), nullptr);
  EXPECT_EQ(idx.lookup(table, "un", rec_name), table[1].get());

  table.clear();
  EXPECT_EQ(idx.lookup(table, "un", rec_name), nullptr);
  // The empty table makes the lookup drop the remaining entries too.
  EXPECT_EQ(idx.size(), 0u);
}

// ---------------------------------------------------------------- the wallet's indexes

using WalletNamesTest = WalletTest;

TEST_F(WalletNamesTest, SetupAndCleanupClearTheIndexes) {
  AppGlobals *g = GLOBALS;
  EXPECT_EQ(g->payee_names.size(), 1u);
  EXPECT_EQ(g->category_names.size(), 1u);
  EXPECT_EQ(g->tag_names.size(), 1u);
  ASSERT_NE(payee_get_or_create("Shop"), nullptr);
  ASSERT_NE(category_get_or_create("Car:Fuel"), nullptr);
  ASSERT_NE(tag_get_or_create("trip"), nullptr);
  EXPECT_EQ(g->payee_names.size(), 2u);
  // Car:Fuel creates the parent as well, so the size goes from 1 to 3.
  EXPECT_EQ(g->category_names.size(), 3u);
  EXPECT_EQ(g->tag_names.size(), 2u);

  // Cleanup empties the indexes fully; the single entry comes back with wallet_setup.
  wallet_cleanup(false);
  EXPECT_EQ(g->payee_names.size(), 0u);
  EXPECT_EQ(g->category_names.size(), 0u);
  EXPECT_EQ(g->tag_names.size(), 0u);
  wallet_setup(1);
  EXPECT_EQ(g->payee_names.size(), 1u);
  EXPECT_EQ(payee_get_by_name("shop"), nullptr);
  EXPECT_EQ(category_get_by_fullname("car"), nullptr);
  EXPECT_EQ(tag_get_by_name("trip"), nullptr);
  EXPECT_EQ(g->group_table.size(), 1u);
}

// The file reader's path: records put under their own keys.
TEST_F(WalletNamesTest, InsertsUnderOwnKeysKeepTheIndex) {
  AppGlobals *g = GLOBALS;
  // The larger key goes in first, since records from a file may come in any key order.
  for (uint32_t k : {4u, 2u}) {
    auto p = payee_new();
    p->key = k;
    // An insert does not refuse an empty name; it stores no name 2 instead.
    p->name = k == 4 ? "Grocer" : "";
    payee_insert(std::move(p));
  }
  EXPECT_EQ(payee_get_by_name("GROCER")->key, 4u);
  EXPECT_EQ(payee_get_by_name("no name 2")->key, 2u);
  // a repeated key replaces the record and its name
  auto again = payee_new();
  again->key = 4;
  again->name = "Baker";
  payee_insert(std::move(again));
  EXPECT_EQ(g->payee_names.find("baker"), 4u);
  // The name of the replaced record must leave the index along with it, or the sizes compared
  // below would differ.
  EXPECT_EQ(g->payee_names.find("grocer"), std::nullopt);
  EXPECT_EQ(payee_get_by_name("grocer"), nullptr);
  EXPECT_EQ(payee_get_by_name("baker")->key, 4u);
  EXPECT_EQ(g->payee_names.size(), g->payee_table.size());

  // a subcategory read before its parent
  auto sub = category_new();
  sub->key = 8;
  // Parent 6 does not exist yet. The index entry needs only the parent's key, so it is right
  // before the parent is read.
  sub->parent = 6;
  sub->name = "Fuel";
  category_insert(std::move(sub));
  auto top = category_new();
  top->key = 6;
  top->name = "Car";
  category_insert(std::move(top));
  // Blanks around each part of the path are ignored, as is case.
  EXPECT_EQ(category_get_by_fullname(" car : FUEL ")->key, 8u);
  // A path without a colon names a top-level category, and Fuel is not one.
  EXPECT_EQ(category_get_by_fullname("fuel"), nullptr);
  EXPECT_EQ(g->category_names.size(), g->category_table.size());

  auto t = tag_new();
  t->key = 3;
  t->name = "Trip";
  tag_insert(std::move(t));
  EXPECT_EQ(tag_get_by_name("trip")->key, 3u);
  EXPECT_EQ(g->tag_names.size(), g->tag_table.size());
}

TEST_F(WalletNamesTest, RenamesAndRemovalsKeepTheIndex) {
  AppGlobals *g = GLOBALS;
  Payee *p = payee_get_or_create("Shop");
  ASSERT_TRUE(payee_rename(p, "Market"));
  // the index itself follows (lookups would also heal a stale one)
  EXPECT_EQ(g->payee_names.find("market"), p->key);
  EXPECT_EQ(g->payee_names.find("shop"), std::nullopt);
  EXPECT_EQ(payee_get_by_name("shop"), nullptr);
  EXPECT_EQ(payee_get_by_name("market"), p);
  // Copied first, because p must not be read once the payee is removed.
  uint32_t pk = p->key;
  payee_remove(pk);
  EXPECT_EQ(payee_get_by_name("market"), nullptr);
  EXPECT_EQ(g->payee_names.size(), g->payee_table.size());

  Category *fuel = category_get_or_create("Car:Fuel");
  Category *car = category_get_by_fullname("car");
  ASSERT_NE(fuel, nullptr);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(category_get_by_fullname("car:fuel"), fuel);
  ASSERT_TRUE(category_rename(car, "Auto"));
  EXPECT_EQ(g->category_names.find("0:AUTO"), car->key);
  // The entry of the child holds its parent's key and not its name, so renaming Car leaves this
  // entry valid. Only the child's fullname has to be rebuilt.
  EXPECT_EQ(g->category_names.find(std::to_string(car->key) + ":fuel"), fuel->key);
  EXPECT_EQ(category_get_by_fullname("car:fuel"), nullptr);
  EXPECT_EQ(category_get_by_fullname("auto:fuel"), fuel);
  EXPECT_EQ(fuel->fullname, "Auto:Fuel");
  category_remove(car->key);
  EXPECT_EQ(category_get_by_fullname("auto"), nullptr);
  EXPECT_EQ(category_get_by_fullname("auto:fuel"), nullptr);
  // Removing the parent took its subcategory along, and just the setup entry is left.
  EXPECT_EQ(g->category_names.size(), 1u);
  // the freed path can be taken again
  Category *again = category_get_or_create("Auto:Fuel");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(category_get_by_fullname("AUTO:fuel"), again);

  Tag *t = tag_get_or_create("trip");
  ASSERT_TRUE(tag_rename(t, "road trip"));
  // Renaming a tag turns the blank into a hyphen, and the index must hold the name as stored.
  EXPECT_EQ(g->tag_names.find("road-trip"), t->key);
  EXPECT_EQ(tag_get_by_name("Road-Trip"), t);
  EXPECT_EQ(tag_get_by_name("trip"), nullptr);
  // One tag was made and nothing uses it; the setup record is not counted or removed.
  EXPECT_EQ(tag_delete_unused(), 1);
  EXPECT_EQ(tag_get_by_name("road-trip"), nullptr);
  EXPECT_EQ(g->tag_names.size(), g->tag_table.size());
}

TEST_F(WalletNamesTest, TenThousandNamesStayIndexed) {
  AppGlobals *g = GLOBALS;
  for (int i = 0; i < 10000; ++i) {
    std::string n = "Payee " + std::to_string(i);
    ASSERT_NE(payee_get_or_create(n.c_str()), nullptr);
    ASSERT_NE(tag_get_or_create(("t" + std::to_string(i)).c_str()), nullptr);
  }
  EXPECT_EQ(g->payee_table.size(), 10001u);
  EXPECT_EQ(g->payee_names.size(), g->payee_table.size());
  EXPECT_EQ(g->tag_names.size(), g->tag_table.size());
  // Keys follow the order of creation from 1, so Payee 9999, the 10000th made, has key 10000. The
  // setup record brings the table to 10001.
  EXPECT_EQ(payee_get_by_name("PAYEE 9999")->key, 10000u);
  EXPECT_EQ(payee_get_or_create("payee 0")->key, 1u);  // found, not created
  EXPECT_EQ(g->payee_table.size(), 10001u);
  EXPECT_EQ(tag_get_by_name("T5000")->key, 5001u);
}

}  // namespace

/*
 * Checks payee naming, lookup, use counts, merging and the list file in a test wallet. Names are
 * stored trimmed and compared without case, so names that differ only there clash. Use counts are
 * gathered from transactions, templates and rules, and decide what payee_delete_unused removes. To
 * merge two payees, payee_move first redirects the users, after which the old payee goes as
 * unused. The list file is written from one wallet and read into a fresh one, which shows what
 * survives the format.
 */
#include "core/payee.h"

#include "core/account.h"
#include "core/category.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class PayeeTest : public WalletTest {
 protected:
  TempDir tmp_{"jv-pay-XXXXXX"};
};

TEST_F(PayeeTest, NamingAndLookups) {
  Payee *shop = add_payee(" Shop ");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->key, 1u);
  EXPECT_EQ(shop->name, "Shop");
  struct {
    const char *name;
    bool ok;
  } appends[] = {{"shop", false}, {"  SHOP", false}, {"", false}, {"Bakery", true}};
  for (auto &c : appends) {
    auto p = payee_new();
    p->name = c.name;
    EXPECT_EQ(payee_append(p) != nullptr, c.ok) << c.name;
  }
  // Blanks trim down to the empty name, which belongs to payee 0. Null is not treated as empty and
  // finds nothing.
  EXPECT_EQ(payee_get_by_name("   "), payee_get(0));
  EXPECT_EQ(payee_get_by_name(nullptr), nullptr);
  // Bakery has key 2 straight after Shop, so the three refused names used up no keys.
  EXPECT_EQ(payee_get_by_name(" BAKERY "), payee_get(2));
  EXPECT_EQ(payee_get_name(payee_get(0)), "(no payee)");
  EXPECT_FALSE(payee_rename(shop, "bakery"));
  // A payee does not clash with itself, so a change of case alone is allowed.
  EXPECT_TRUE(payee_rename(shop, "SHOP"));
  EXPECT_EQ(shop->name, "SHOP");
  EXPECT_TRUE(payee_rename(shop, "Market"));
  EXPECT_EQ(payee_get_by_name("shop"), nullptr);
  EXPECT_EQ(payee_get_by_name("market"), shop);
  Payee *created = payee_get_or_create("  New one ");
  EXPECT_EQ(created->name, "New one");
  EXPECT_EQ(created->key, 3u);
  EXPECT_EQ(payee_get_or_create("new ONE"), created);
}

TEST_F(PayeeTest, InsertFixesEmptyName) {
  auto p = payee_new();
  p->key = 7;
  Payee *s = payee_insert(std::move(p));
  EXPECT_EQ(s->name, "no name 7");
  EXPECT_EQ(payee_get_by_name("No Name 7"), s);
}

TEST_F(PayeeTest, IndexFollowsDirectTableChanges) {
  add_payee("Alpha");
  add_payee("Beta");
  EXPECT_NE(payee_get_by_name("alpha"), nullptr);
  // a new wallet filled straight into the table, as the file reader does
  wallet_cleanup(false);
  wallet_setup(1);
  for (uint32_t k = 1; k <= 2; ++k) {
    auto p = payee_new();
    p->key = k;
    p->name = k == 1 ? "Gamma" : "Delta";
    // Keys 1 and 2 held Alpha and Beta before, so an index left from the old wallet would answer
    // alpha with Gamma's record.
    GLOBALS->payee_table[k] = std::move(p);
  }
  EXPECT_EQ(payee_get_by_name("alpha"), nullptr);
  ASSERT_NE(payee_get_by_name("gamma"), nullptr);
  EXPECT_EQ(payee_get_by_name("delta")->key, 2u);
}

TEST_F(PayeeTest, UsageMoveAndDeleteUnused) {
  Payee *p4 = add_payee("p4");
  Payee *p9 = add_payee("p9");
  add_payee("unused");
  auto a = account_new();
  a->name = "Bank";
  Account *acc = account_append(a);
  auto t = std::make_unique<Transaction>();
  t->account = acc->key;
  t->payee = p4->key;
  acc->txn_queue.push_back(std::move(t));
  for (int i = 0; i < 2; ++i) TemplateBuilder().payee(p4->key).put();
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->payee = p9->key;
  GLOBALS->rule_table[1] = std::move(rule);
  payee_usage_compute();
  EXPECT_EQ(p4->nb_use_txn, 1u);
  // One transaction and two templates make 3, while nb_use_txn counts the transaction only.
  EXPECT_EQ(p4->nb_use_all, 3u);
  EXPECT_EQ(p9->nb_use_all, 1u);
  // counts are refreshed by the deletion itself
  p4->nb_use_all = 0;
  // Only the payee named unused goes. With the zeroed count p4 would have gone too.
  EXPECT_EQ(payee_delete_unused(), 1);
  EXPECT_NE(payee_get(p4->key), nullptr);
  // Keys are copied because p4 is deleted further down and may not be read after that.
  uint32_t k4 = p4->key, k9 = p9->key;
  payee_move(k4, k9);
  EXPECT_EQ(acc->txn_queue[0]->payee, k9);
  // Moved transactions are flagged as changed, not just given the new key.
  EXPECT_TRUE(acc->txn_queue[0]->dspflags & TXN_DSP_CHANGED);
  for (auto &tpl : GLOBALS->templates) EXPECT_EQ(tpl->payee, k9);
  // Moving does not delete: the old payee stays, unused, until the next deletion.
  EXPECT_NE(payee_get(k4), nullptr);
  EXPECT_EQ(payee_delete_unused(), 1);
  EXPECT_EQ(payee_get(k4), nullptr);
}

TEST_F(PayeeTest, ConsistencyCheck) {
  Payee *p = add_payee("x");
  // Set directly on the record, past the trimming done by the naming functions, so the check has
  // something to repair.
  p->name = "  spaced  ";
  p->paymode = PAYMODE_INTXFER;
  payee_consistency_check(p);
  EXPECT_EQ(p->name, "spaced");
  EXPECT_EQ(p->paymode, PAYMODE_XFER);
  EXPECT_EQ(payee_get_by_name("SPACED"), p);
}

TEST_F(PayeeTest, ListFileRoundTrip) {
  Category *groc = category_get_or_create("Food:Groceries");
  Payee *shop = add_payee("Shop");
  shop->category = groc->key;
  shop->notes = "open; late\nevery day";
  Payee *odd = add_payee("A;B");
  odd->notes = "n";
  add_payee("Plain");
  std::string p = tmp_.path + "/payees.csv";
  ASSERT_EQ(payee_file_export(p.c_str()), 1);
  // Semicolons and line breaks would split a row, so they are written as blanks; the two blanks
  // after open are the replaced semicolon and the one that followed it. Rows come in name order
  // and payee 0 is left out.
  EXPECT_EQ(TempDir::read(p), "A B;;\"n\"\nPlain;;\"\"\nShop;Food:Groceries;\"open  late every day\"\n");
  // Two steps, so that the old environment is gone before the new one is built; one assignment
  // would build the new one first. The pointers taken above are dead from here on.
  env_ = nullptr;
  env_ = std::make_unique<WalletEnv>();
  std::string err;
  int added = 0;
  ASSERT_EQ(payee_file_import(p.c_str(), &err, &added), 1);
  EXPECT_TRUE(err.empty());
  EXPECT_EQ(added, 3);
  Payee *back = payee_get_by_name("shop");
  ASSERT_NE(back, nullptr);
  Category *cat = category_get(back->category);
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->fullname, "Food:Groceries");
  EXPECT_NE(payee_get_by_name("A B"), nullptr);
  // The setup category, Food and Groceries.
  EXPECT_EQ(category_count(), 3u);  // nothing made from the notes
  EXPECT_EQ(GLOBALS->changes_count, 4);
}

TEST_F(PayeeTest, ImportEncodingsEmptyNameAndBadPath) {
  std::string err;
  int added = 0;
  // Covers a byte order mark, CRLF ends and an empty line. The first row has no payee name, so its
  // category goes to payee 0, and only the second row adds a payee.
  std::string f = tmp_.write("p.csv", "\xEF\xBB\xBF;Food\r\n\r\nCaf\xC3\xA9;Drinks\r\n");
  ASSERT_EQ(payee_file_import(f.c_str(), &err, &added), 1);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(category_get(payee_get(0)->category)->name, "Food");
  ASSERT_NE(payee_get_by_name("caf\xC3\xA9"), nullptr);
  // A lone FC byte is not valid UTF-8; the import converts such a file, and the name is stored as
  // UTF-8.
  std::string latin = tmp_.write("l.csv", "M\xFCller;Food\n");
  ASSERT_EQ(payee_file_import(latin.c_str(), &err, &added), 1);
  EXPECT_NE(payee_get_by_name("M\xC3\xBCller"), nullptr);
  std::string missing = tmp_.path + "/missing.csv";
  EXPECT_EQ(payee_file_import(missing.c_str(), &err, &added), 0);
  EXPECT_NE(err.find("missing.csv"), std::string::npos);
  // A failed import resets the count, so that it cannot show the number of an earlier one.
  EXPECT_EQ(added, 0);
}

}  // namespace

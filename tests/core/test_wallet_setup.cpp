/*
 * Checks the life cycle of the global wallet state: emptying it, filling it with defaults, naming
 * its file, noticing changes to that file on disk, and switching its base currency. The state
 * lives in GLOBALS and is shared by all the functions called here, so a wallet is replaced by
 * wallet_cleanup followed by wallet_setup, in that order. File tests work in a temporary directory
 * and set modification times explicitly instead of waiting for the clock. The currency tests
 * follow the key in GLOBALS->curr and the accounts that refer to it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include "core/currency.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class WalletSetupTest : public WalletTest {
 protected:
  TempDir tmp_{"jv-wallet-XXXXXX"};
  std::string touch(const char *name) { return tmp_.write(name, "x"); }
};

// Leaves traces of a used wallet in the globals, so that a reset that misses one of these fields
// shows up. It needs a wallet that is already set up, because it renames the payee under key 0
// without creating it.
void fill_wallet() {
  AppGlobals *g = GLOBALS;
  g->title = "Previous owner";
  g->curr = 2;
  g->car_category = 9;
  g->auto_smode = 2;
  g->auto_weekday = 15;
  g->auto_nbmonths = 3;
  g->auto_nbdays = 10;
  g->earnbyh = 25.5;
  g->changes_count = 12;
  g->has_prevfile = true;
  g->is_backup = true;
  auto acc = std::make_unique<Account>();
  acc->key = 1;
  // The queue holds its transactions by unique_ptr, so dropping the account from account_table
  // releases this one as well.
  acc->txn_queue.push_back(std::make_unique<Transaction>());
  g->account_table[1] = std::move(acc);
  auto pay = std::make_unique<Payee>();
  pay->key = 3;
  g->payee_table[3] = std::move(pay);
  g->payee_table[0]->name = "changed";
  g->memo_set.insert("memo");
  g->templates.push_back(std::make_unique<Template>());
  g->deleted_txns.push_back(std::make_unique<Transaction>());
  g->filter_table[1] = std::make_unique<Filter>();
  g->rule_table[1] = std::make_unique<Assignment>();
  currency_add_from_iso(currency_iso_row_get("GBP"));
}

}  // namespace

// Cleanup leaves title, path and currency table empty; the defaults, such as the title "Unknown"
// and currency key 1, come from the setup call that follows.
TEST_F(WalletSetupTest, NewWalletAfterAnotherOneStartsClean) {
  fill_wallet();
  wallet_cleanup(true);
  EXPECT_TRUE(GLOBALS->path.empty());
  EXPECT_TRUE(GLOBALS->title.empty());
  EXPECT_TRUE(GLOBALS->currency_table.empty());
  wallet_setup(1);

  AppGlobals *g = GLOBALS;
  EXPECT_EQ(g->title, "Unknown");
  EXPECT_EQ(g->curr, 1u);
  EXPECT_EQ(g->car_category, 0u);
  EXPECT_EQ(g->auto_smode, 0);
  EXPECT_EQ(g->auto_weekday, 1);
  EXPECT_EQ(g->auto_nbmonths, 1);
  EXPECT_EQ(g->auto_nbdays, 0);
  EXPECT_EQ(g->earnbyh, 0);
  EXPECT_EQ(g->changes_count, 0);
  EXPECT_FALSE(g->has_prevfile);
  EXPECT_TRUE(g->is_new);
  EXPECT_FALSE(g->is_backup);
  EXPECT_EQ(g->file_mtime, 0u);
  // g_build_filename returns a newly allocated string, which is why it is freed after the
  // comparison.
  char *untitled = g_build_filename(PREFS->WalletPath.c_str(), "untitled.xjv", nullptr);
  EXPECT_EQ(g->path, untitled);
  g_free(untitled);

  ASSERT_EQ(g->currency_table.size(), 1u);
  EXPECT_NE(currency_get(1), nullptr);
  EXPECT_EQ(g->group_table.size(), 1u);
  ASSERT_EQ(g->payee_table.size(), 1u);
  // fill_wallet had renamed payee 0 to "changed", so the empty name shows that the old value did
  // not survive.
  EXPECT_EQ(g->payee_table.at(0)->name, "");
  ASSERT_EQ(g->category_table.size(), 1u);
  EXPECT_NE(category_get(0), nullptr);
  ASSERT_EQ(g->tag_table.size(), 1u);
  EXPECT_EQ(tag_get(0)->name, "");
  EXPECT_NE(group_get(0), nullptr);
  EXPECT_TRUE(g->account_table.empty());
  EXPECT_TRUE(g->rule_table.empty());
  EXPECT_TRUE(g->filter_table.empty());
  EXPECT_TRUE(g->memo_set.empty());
  EXPECT_TRUE(g->templates.empty());
  EXPECT_TRUE(g->deleted_txns.empty());
  EXPECT_TRUE(g->report_windows.empty());
}

// With false, cleanup leaves the path alone, and setup in mode 0 neither replaces it nor marks the
// wallet as new. Mode 1 in the test above puts untitled.xjv there and sets is_new.
TEST_F(WalletSetupTest, ModeZeroKeepsThePathAndClearsIsNew) {
  GLOBALS->path = "/some/file.xjv";
  wallet_cleanup(false);
  EXPECT_EQ(GLOBALS->path, "/some/file.xjv");
  GLOBALS->is_new = true;
  wallet_setup(0);
  EXPECT_FALSE(GLOBALS->is_new);
  EXPECT_EQ(GLOBALS->path, "/some/file.xjv");
}

TEST_F(WalletSetupTest, FilterModelComesFromTheUpperLayerAndIsReleased) {
  int made = 0;
  GObject *last = nullptr;
  // The lambda refers to locals of this test, so the callouts have to be reset before it returns.
  core_callouts().filter_model_new = [&]() -> GObject * {
    made++;
    last = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    return last;
  };
  wallet_cleanup(true);
  wallet_setup(1);
  ASSERT_EQ(made, 1);
  EXPECT_EQ(GLOBALS->filter_model, last);
  GObject *watched = last;
  // GLib sets a weak pointer to null when its object is disposed of. If cleanup left a reference
  // behind, watched would still hold the address.
  g_object_add_weak_pointer(watched, reinterpret_cast<gpointer *>(&watched));
  wallet_cleanup(true);
  EXPECT_EQ(watched, nullptr);  // released
  EXPECT_EQ(GLOBALS->filter_model, nullptr);
  wallet_setup(1);
  EXPECT_EQ(made, 2);
  core_callouts_reset();
}

TEST_F(WalletSetupTest, TitleAndPathTakeNull) {
  wallet_title_set("Owner");
  EXPECT_EQ(GLOBALS->title, "Owner");
  // Null stands for an empty text here, and it replaces the earlier value instead of keeping it.
  wallet_title_set(nullptr);
  EXPECT_EQ(GLOBALS->title, "");
  wallet_path_set("/x/y.xjv");
  EXPECT_EQ(GLOBALS->path, "/x/y.xjv");
  wallet_path_set(nullptr);
  EXPECT_EQ(GLOBALS->path, "");
}

// The test is on the end of the path and is case-sensitive: "xjv~" and "bak" count, "BAK" and
// "XJV~" do not. No dot is needed before "bak", so "notabak" is a backup too. Empty and null paths
// are not.
TEST(WalletPath, IsBackup) {
  struct Case {
    const char *path;
    bool backup;
  } cases[] = {
      {"/a/b.xjv~", true},         {"/a/b-2024-01-01.bak", true}, {"/a/notabak", true}, {"/a/b.xjv", false},
      {"/a/b.BAK", false},         {"/a/b.XJV~", false},          {"", false},          {"bak", true},
      {"/a/b.xjv~.old", false},    {nullptr, false},
  };
  for (const Case &c : cases) EXPECT_EQ(wallet_path_is_backup(c.path), c.backup) << (c.path ? c.path : "NULL");
}

TEST_F(WalletSetupTest, PreviousFileAndModificationTime) {
  std::string file = touch("home.xjv");
  GLOBALS->path = file;
  EXPECT_FALSE(wallet_prevfile_exists());
  EXPECT_FALSE(GLOBALS->has_prevfile);
  touch("home.xjv~");
  EXPECT_TRUE(wallet_prevfile_exists());
  // The answer is also kept in has_prevfile, so both are checked before and after home.xjv~
  // appears.
  EXPECT_TRUE(GLOBALS->has_prevfile);

  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The time is a single count of nanoseconds: 2 s and 5 ns would give 2000000005. The cast to 64
  // bits comes before the multiplication so that the product is computed in that width.
  EXPECT_EQ(wallet_file_mtime_get(file.c_str()),
            static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec));
  EXPECT_GT(wallet_file_mtime_get(file.c_str()), 0u);
  // A missing file and a null path both give 0, which callers can tell from the time of a real
  // file.
  EXPECT_EQ(wallet_file_mtime_get(tmp_.file("missing.xjv").c_str()), 0u);
  EXPECT_EQ(wallet_file_mtime_get(nullptr), 0u);
}

// Sets the file's modification time to the second and nanosecond given.
void set_mtime(const std::string &path, time_t sec, long nsec) {
  const struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(WalletSetupTest, ChangesOnDiskAreSeenWithinTheSameSecond) {
  const std::string file = tmp_.write("home.xjv", "<jarvelle/>");
  wallet_path_set(file.c_str());
  // A fixed time makes the stored stamp known: second 1700000000 and 100 nanoseconds.
  set_mtime(file, 1700000000, 100);
  wallet_file_stamp_store();
  EXPECT_FALSE(wallet_file_changed_on_disk());

  // Each change keeps the whole second as it was.
  const struct {
    const char *what;
    long nsec;
    const char *text;
  } changes[] = {
      {"a later write in the same second", 200, "<jarvelle/>"},
      {"another size with the same time", 100, "<jarvelle></jarvelle>"},
  };
  for (const auto &c : changes) {
    tmp_.write("home.xjv", c.text);
    // Writing gives the file the current time, so it is put back into the same second. In the
    // first round only the nanoseconds move, from 100 to 200, which a comparison of whole seconds
    // would miss.
    set_mtime(file, 1700000000, c.nsec);
    EXPECT_TRUE(wallet_file_changed_on_disk()) << c.what;
    // Storing the stamp again makes the new state the reference for the next round.
    wallet_file_stamp_store();
    EXPECT_FALSE(wallet_file_changed_on_disk()) << c.what;
  }
  g_remove(file.c_str());
  // A file that has gone counts as changed, too.
  EXPECT_TRUE(wallet_file_changed_on_disk());
}

TEST_F(WalletSetupTest, ReplacingTheOnlyCurrencyKeepsKeyOne) {
  ASSERT_EQ(currency_count(), 1u);
  // With no other currency in the wallet the new one takes over key 1, and the swap is not counted
  // as a change.
  wallet_base_currency_replace(currency_iso_row_get("CHF"));
  ASSERT_EQ(currency_count(), 1u);
  EXPECT_EQ(GLOBALS->curr, 1u);
  ASSERT_NE(currency_get(1), nullptr);
  EXPECT_EQ(currency_get(1)->iso, "CHF");
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(WalletSetupTest, ReplacingTheBaseKeepsAccountsOnAValidCurrency) {
  Currency *gbp = currency_add_from_iso(currency_iso_row_get("GBP"));
  uint32_t gbp_key = gbp->key;
  auto acc = std::make_unique<Account>();
  acc->key = 1;
  acc->curr = 1;
  GLOBALS->account_table[1] = std::move(acc);
  auto acc2 = std::make_unique<Account>();
  acc2->key = 2;
  acc2->curr = gbp_key;
  GLOBALS->account_table[2] = std::move(acc2);

  // With GBP also present, JPY gets a key of its own and the old key 1 disappears. Account 1 used
  // that key and has to move to the new base, while account 2 stays on GBP.
  wallet_base_currency_replace(currency_iso_row_get("JPY"));
  Currency *base = currency_get(GLOBALS->curr);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->iso, "JPY");
  EXPECT_EQ(currency_get(1), nullptr);
  EXPECT_EQ(account_get(1)->curr, GLOBALS->curr);
  EXPECT_EQ(account_get(2)->curr, gbp_key);

  // a row whose currency is already in the wallet becomes the base
  wallet_base_currency_replace(currency_iso_row_get("GBP"));
  EXPECT_EQ(GLOBALS->curr, gbp_key);
  EXPECT_EQ(account_get(1)->curr, gbp_key);
  // JPY was dropped when GBP took over as base, so no second GBP row and no leftover remain.
  EXPECT_EQ(currency_count(), 1u);
}

TEST_F(WalletSetupTest, SettingTheBaseResetsOtherRates) {
  Currency *a = currency_add_from_iso(currency_iso_row_get("EUR"));
  Currency *b = currency_add_from_iso(currency_iso_row_get("GBP"));
  Currency *old = currency_get(1);
  old->rate = 3;
  old->mdate = 700000;
  a->rate = 1.5;
  a->mdate = 700001;
  b->rate = 0.8;
  b->mdate = 700002;
  wallet_base_currency_set(a->key);
  EXPECT_EQ(GLOBALS->curr, a->key);
  // The switch counts as one change, although the rates of two currencies are reset by it.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  // The currency under key 1 keeps its rate and date; EUR, the new base, and GBP both go back to
  // 0.
  EXPECT_EQ(old->rate, 3);
  EXPECT_EQ(old->mdate, 700000u);
  EXPECT_EQ(a->rate, 0);
  EXPECT_EQ(a->mdate, 0u);
  EXPECT_EQ(b->rate, 0);
  EXPECT_EQ(b->mdate, 0u);
}

// Filter matching, the summary text and the quick searches.
#include <gtest/gtest.h>

#include <glib.h>

#include <functional>
#include <string>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

// A fixed day number. SetUp puts it in globals.today and base_txn uses it as the date, so the date
// cases are plain offsets from it and give the same answer on whatever day the suite runs. With
// maxdate at TODAY and nbdaysfuture at 10, a transaction on TODAY + 10 still passes and one on
// TODAY + 11 does not.
constexpr uint32_t TODAY = 739000;

// A small wallet: two accounts, two payees, categories 7, 9 and 9's child 10,
// two tags, one currency.
class FilterMatchTest : public WalletTest {
 protected:
  // Bound while the fixture is being constructed, before SetUp runs, so the base class must
  // already have env_ pointing at a live object by then.
  AppGlobals &globals = env_->globals;

  // The keys given out here are repeated as bare numbers in the tests below. Changing a key or a
  // name means changing the selections and search words that rely on it.
  void SetUp() override {
    globals.today = TODAY;
    auto cur = std::make_unique<Currency>();
    cur->key = 1;
    cur->frac = 2;
    cur->dchar = ".";
    cur->symb = "EUR";
    // The table takes ownership and cur is empty afterwards, which is why its fields are filled in
    // first.
    globals.currency_table[1] = std::move(cur);
    for (uint32_t k : {1u, 2u}) put_account(k, 1);
    put_payee(1, "Shop");
    put_payee(2, "Employer");
    put_category(7, "Food");
    put_category(9, "Car");
    // The third argument hangs Fuel under Car. The quick searches rely on that: category 10 is
    // found by "fuel" and by the joined name "car:fuel".
    put_category(10, "Fuel", 9);
    put_tag(1, "home");
    put_tag(2, "work");
  }

  // Returned by value, so a case can edit its transaction without touching the next one. It is an
  // expense with no tags, and its payment mode is the one that paymode_sel[3] selects. The wording
  // mixes letter cases on purpose: "groceries" matches it only while text_exact is off, while
  // "GROC" matches either way.
  static Transaction base_txn() {
    Transaction t;
    t.date = TODAY;
    t.account = 1;
    t.payee = 1;
    t.category = 7;
    t.paymode = PAYMODE_CASH;
    t.amount = -20;
    t.kcur = 1;
    t.wording = "Weekly GROCERIES";
    t.info = "REF1";
    return t;
  }
};

using FltEdit = std::function<void(Filter &)>;
using TxnEdit = std::function<void(Transaction &)>;

// One row of the table below. flt is called without a check and must hold a callable, whereas txn
// may be nullptr to leave the base transaction as it is.
struct MatchCase {
  const char *name;
  FltEdit flt;
  TxnEdit txn;
  int expected;
};

// Sets the mode of one filter group: 1 keeps only what the selection covers, 2 drops what it
// covers. A group left alone takes no part in the match.
void on(Filter &f, int index, uint16_t mode) { f.option[(size_t)index] = mode; }

// Moves the category from the transaction to its lines, which still add up to the base amount of
// -20. Excluding category 7 alone leaves the line in 9, so the transaction passes; excluding both
// 7 and 9 leaves no line and it fails. For an included category one matching line is enough. The
// text "oil" appears only in the second line, so finding it proves that the lines were read.
void split_7_9(Transaction &t) {
  t.flags |= TXN_SPLIT;
  t.category = 0;
  t.splits = {{7, -10, "bread", 0}, {9, -10, "oil", 1}};
}

// Leaves the amount at -20, which makes this the outgoing side of the transfer; the incoming case
// adds TXN_INCOME and a positive amount itself. A transfer is a type of its own: typ_exp does not
// select it, typ_xexp does. The payment mode group lets it through both when including and when
// excluding.
void xfer(Transaction &t) {
  t.flags |= TXN_INTXFER;
  t.paymode = PAYMODE_NONE;
  t.kxfer = 1;
  t.dst_account = 2;
}

// Runs each row on its own filter and transaction, mostly with a single group switched on, so that
// a wrong answer points to that group.
TEST_F(FilterMatchTest, CriteriaIncludedAndExcluded) {
  // The last rows first make the transaction fail and then let a flag rescue it. Payee 1 is not in
  // the selection {2}, so an added transaction gives 0, and 1 once forceadd is set. Pending and
  // imported transactions pass without any force flag, even against an include group whose
  // selection is empty. A void one fails although all three status boxes are ticked, until
  // forcevoid is set.
  const MatchCase cases[] = {
      {"no criterion", [](Filter &) {}, [](Transaction &) {}, 1},
      // date with the future gap
      {"date inside", [](Filter &f) { on(f, FLT_GRP_DATE, 1); f.mindate = TODAY - 5; f.maxdate = TODAY; }, nullptr, 1},
      {"date gap end", [](Filter &f) { on(f, FLT_GRP_DATE, 1); f.mindate = TODAY; f.maxdate = TODAY; f.nbdaysfuture = 10; },
       [](Transaction &t) { t.date = TODAY + 10; }, 1},
      {"date after gap", [](Filter &f) { on(f, FLT_GRP_DATE, 1); f.mindate = TODAY; f.maxdate = TODAY; f.nbdaysfuture = 10; },
       [](Transaction &t) { t.date = TODAY + 11; }, 0},
      {"date before", [](Filter &f) { on(f, FLT_GRP_DATE, 1); f.mindate = TODAY + 1; f.maxdate = TODAY + 9; }, nullptr, 0},
      {"date excluded", [](Filter &f) { on(f, FLT_GRP_DATE, 2); f.mindate = TODAY; f.maxdate = TODAY; }, nullptr, 0},
      // account
      {"account in", [](Filter &f) { on(f, FLT_GRP_ACCOUNT, 1); f.acc_sel = {1}; }, nullptr, 1},
      {"account not in", [](Filter &f) { on(f, FLT_GRP_ACCOUNT, 1); f.acc_sel = {2}; }, nullptr, 0},
      {"account excluded", [](Filter &f) { on(f, FLT_GRP_ACCOUNT, 2); f.acc_sel = {1}; }, nullptr, 0},
      {"account other excluded", [](Filter &f) { on(f, FLT_GRP_ACCOUNT, 2); f.acc_sel = {2}; }, nullptr, 1},
      // payee
      {"payee in", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {1}; }, nullptr, 1},
      {"payee not in", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {2}; }, nullptr, 0},
      {"payee excluded", [](Filter &f) { on(f, FLT_GRP_PAYEE, 2); f.pay_sel = {1}; }, nullptr, 0},
      // category, with split lines
      {"category in", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 1); f.cat_sel = {7}; }, nullptr, 1},
      {"category excluded", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 2); f.cat_sel = {7}; }, nullptr, 0},
      {"no category via key 0", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 1); f.cat_sel = {0}; },
       [](Transaction &t) { t.category = 0; }, 1},
      {"split over excluded category", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 2); f.cat_sel = {7}; }, split_7_9, 1},
      {"split all lines excluded", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 2); f.cat_sel = {7, 9}; }, split_7_9, 0},
      {"split one line included", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 1); f.cat_sel = {9}; }, split_7_9, 1},
      {"split no line included", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 1); f.cat_sel = {10}; }, split_7_9, 0},
      {"split without lines", [](Filter &f) { on(f, FLT_GRP_CATEGORY, 2); f.cat_sel = {7}; },
       [](Transaction &t) { t.flags |= TXN_SPLIT; }, 0},
      // tags
      {"untagged via key 0", [](Filter &f) { on(f, FLT_GRP_TAG, 1); f.tag_sel = {0}; }, nullptr, 1},
      {"tag in", [](Filter &f) { on(f, FLT_GRP_TAG, 1); f.tag_sel = {2}; }, [](Transaction &t) { t.tags = {1, 2}; }, 1},
      {"tag not in", [](Filter &f) { on(f, FLT_GRP_TAG, 1); f.tag_sel = {2}; }, [](Transaction &t) { t.tags = {1}; }, 0},
      {"tag excluded", [](Filter &f) { on(f, FLT_GRP_TAG, 2); f.tag_sel = {1}; }, [](Transaction &t) { t.tags = {1}; }, 0},
      // type
      {"type expense", [](Filter &f) { on(f, FLT_GRP_TYPE, 1); f.typ_exp = 1; }, nullptr, 1},
      {"type income only", [](Filter &f) { on(f, FLT_GRP_TYPE, 1); f.typ_inc = 1; }, nullptr, 0},
      {"type transfer out", [](Filter &f) { on(f, FLT_GRP_TYPE, 1); f.typ_xexp = 1; }, xfer, 1},
      {"type transfer not plain", [](Filter &f) { on(f, FLT_GRP_TYPE, 1); f.typ_exp = 1; }, xfer, 0},
      {"type not transfer", [](Filter &f) { on(f, FLT_GRP_TYPE, 2); f.typ_xexp = f.typ_xinc = 1; }, xfer, 0},
      {"type transfer in", [](Filter &f) { on(f, FLT_GRP_TYPE, 1); f.typ_xinc = 1; },
       [](Transaction &t) { xfer(t); t.flags |= TXN_INCOME; t.amount = 20; }, 1},
      // status
      {"status cleared", [](Filter &f) { on(f, FLT_GRP_STATUS, 1); f.sta_clr = 1; }, [](Transaction &t) { t.st = 1; }, 1},
      {"status none not cleared", [](Filter &f) { on(f, FLT_GRP_STATUS, 1); f.sta_clr = 1; }, nullptr, 0},
      {"status void fails all", [](Filter &f) { on(f, FLT_GRP_STATUS, 1); f.sta_non = f.sta_clr = f.sta_rec = 1; },
       [](Transaction &t) { t.st = TXN_STATUS_VOID; }, 0},
      {"status void forced", [](Filter &f) { on(f, FLT_GRP_STATUS, 1); f.sta_non = f.sta_clr = f.sta_rec = 1; f.forcevoid = 1; },
       [](Transaction &t) { t.st = TXN_STATUS_VOID; }, 1},
      {"status reconciled excluded", [](Filter &f) { on(f, FLT_GRP_STATUS, 2); f.sta_rec = 1; },
       [](Transaction &t) { t.st = 2; }, 0},
      // payment mode; transfers pass
      {"paymode in", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 1); f.paymode_sel[3] = 1; }, nullptr, 1},
      {"paymode not in", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 1); f.paymode_sel[2] = 1; }, nullptr, 0},
      {"paymode excluded", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 2); f.paymode_sel[3] = 1; }, nullptr, 0},
      {"paymode transfer passes", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 1); f.paymode_sel[3] = 1; }, xfer, 1},
      {"paymode transfer passes excluded", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 2); f.paymode_sel[0] = 1; }, xfer, 1},
      {"paymode out of range", [](Filter &f) { on(f, FLT_GRP_PAYMODE, 1); f.paymode_sel.fill(1); },
       [](Transaction &t) { t.paymode = 200; }, 0},
      // amount, both bounds included
      {"amount inside", [](Filter &f) { on(f, FLT_GRP_AMOUNT, 1); f.minamount = -20; f.maxamount = -20; }, nullptr, 1},
      {"amount outside", [](Filter &f) { on(f, FLT_GRP_AMOUNT, 1); f.minamount = -19.99; f.maxamount = 0; }, nullptr, 0},
      {"amount excluded", [](Filter &f) { on(f, FLT_GRP_AMOUNT, 2); f.minamount = -50; f.maxamount = 100; }, nullptr, 0},
      // text
      {"memo caseless", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "groceries"; }, nullptr, 1},
      {"memo exact", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "groceries"; f.text_exact = 1; }, nullptr, 0},
      {"memo exact same case", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "GROC"; f.text_exact = 1; }, nullptr, 1},
      {"memo in split line", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "OIL"; }, split_7_9, 1},
      {"memo and info", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "weekly"; f.info_text = "ref"; }, nullptr, 1},
      {"info missing", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.info_text = "ref"; },
       [](Transaction &t) { t.info.clear(); }, 0},
      {"memo non-ascii", [](Filter &f) { on(f, FLT_GRP_TEXT, 1); f.memo_text = "\xC3\xA9t\xC3\xA9"; },
       [](Transaction &t) { t.wording = "Cr\xC3\xAApe d'\xC3\x89T\xC3\x89"; }, 1},
      {"memo text excluded", [](Filter &f) { on(f, FLT_GRP_TEXT, 2); f.memo_text = "groceries"; }, nullptr, 0},
      // forced and always-shown transactions
      {"added forced", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {2}; f.forceadd = 1; },
       [](Transaction &t) { t.dspflags = TXN_DSP_ADDED; }, 1},
      {"added not forced", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {2}; },
       [](Transaction &t) { t.dspflags = TXN_DSP_ADDED; }, 0},
      {"edited forced", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {2}; f.forcechg = 1; },
       [](Transaction &t) { t.dspflags = TXN_DSP_CHANGED; }, 1},
      {"remind forced", [](Filter &f) { on(f, FLT_GRP_PAYEE, 1); f.pay_sel = {2}; f.forceremind = 1; },
       [](Transaction &t) { t.flags |= TXN_REMIND; }, 1},
      {"pending always", [](Filter &f) { on(f, FLT_GRP_DATE, 1); f.mindate = f.maxdate = TODAY + 100; on(f, FLT_GRP_PAYEE, 1); },
       [](Transaction &t) { t.flags |= TXN_PENDING; }, 1},
      {"imported always", [](Filter &f) { on(f, FLT_GRP_ACCOUNT, 1); },
       [](Transaction &t) { t.flags |= TXN_IMPORTED; }, 1},
  };
  for (const MatchCase &c : cases) {
    auto f = filter_new();
    c.flt(*f);
    Transaction t = base_txn();
    // A nullptr in the table becomes an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (c.txn) c.txn(t);
    // The row name is streamed because the two numbers alone would not tell which row failed.
    EXPECT_EQ(filter_txn_match(f.get(), &t), c.expected) << c.name;
  }
}

// The texts are assigned straight to the fields between matches, with no call that announces the
// change. The filter has to notice by itself that what it prepared for the previous text no longer
// applies.
TEST_F(FilterMatchTest, TextCacheFollowsChangedTexts) {
  auto f = filter_new();
  f->option[FLT_GRP_TEXT] = FLT_INCLUDE;
  f->memo_text = "weekly";
  Transaction t = base_txn();
  EXPECT_EQ(filter_txn_match(f.get(), &t), 1);
  f->memo_text = "monthly";
  EXPECT_EQ(filter_txn_match(f.get(), &t), 0);
  auto g = filter_new();
  // The copy is taken after f has already matched with "monthly", so anything f prepared for that
  // text must not decide the answers of g once its own text changes.
  filter_copy(f.get(), g.get());
  g->memo_text = "GROCER";
  EXPECT_EQ(filter_txn_match(g.get(), &t), 1);
  // Asks f again after g has matched, to show that the text of g did not reach back into the
  // filter it was copied from.
  EXPECT_EQ(filter_txn_match(f.get(), &t), 0);
}

// Covers the two narrower tests that look at an account or a tag list without a whole transaction.
TEST_F(FilterMatchTest, AccountAndTagTests) {
  auto f = filter_new();
  Account *a1 = globals.account_table[1].get();
  EXPECT_EQ(filter_acc_match(f.get(), a1), 1);
  f->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  // Including with an empty selection lets nothing through; it does not mean "no restriction".
  EXPECT_EQ(filter_acc_match(f.get(), a1), 0);
  f->acc_sel = {1};
  EXPECT_EQ(filter_acc_match(f.get(), a1), 1);
  f->option[FLT_GRP_ACCOUNT] = FLT_EXCLUDE;
  EXPECT_EQ(filter_acc_match(f.get(), a1), 0);

  // The mode of the tag group is not set here, so these answers come from tag_sel alone. One
  // shared tag is enough: {1, 2} matches the selection {2}, {1} does not.
  f->tag_sel = {2};
  EXPECT_EQ(filter_txn_tag_match(f.get(), TagArray{}), 0);
  EXPECT_EQ(filter_txn_tag_match(f.get(), TagArray{1, 2}), 1);
  EXPECT_EQ(filter_txn_tag_match(f.get(), TagArray{1}), 0);
  // Key 0 in the selection stands for "no tag", which is how an empty tag list can match.
  f->tag_sel = {0};
  EXPECT_EQ(filter_txn_tag_match(f.get(), TagArray{}), 1);
}

// Compares whole strings, so signs, spacing and line order are all part of what is checked.
TEST_F(FilterMatchTest, SummaryText) {
  auto f = filter_new();
  f->option[FLT_GRP_TYPE] = FLT_INCLUDE;
  f->typ_exp = 1;
  f->option[FLT_GRP_AMOUNT] = FLT_EXCLUDE;
  f->minamount = -50;
  f->maxamount = 100;
  // Each group gives one line, with + for included and - for excluded. The space before the line
  // break belongs to the expected text, because each ticked box is followed by one. Amounts carry
  // an explicit sign and two decimals.
  EXPECT_EQ(filter_summary_text_get(f.get()), "+Type: n-exp \n-Amount: [-50.00 | +100.00]");

  auto g = filter_new();
  g->option[FLT_GRP_DATE] = FLT_INCLUDE;  // never part of the summary
  EXPECT_EQ(filter_summary_text_get(g.get()), "");
  g->option[FLT_GRP_STATUS] = FLT_EXCLUDE;
  g->sta_non = g->sta_rec = 1;
  g->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
  g->cat_sel = {7, 9};
  g->option[FLT_GRP_TEXT] = FLT_INCLUDE;
  g->memo_text = "m";
  // The summary shows how many categories are selected, not which ones. cat_sel was filled
  // directly, so the counts are refreshed before the text is read.
  filter_counts_refresh(g.get());
  // The two keys 7 and 9 appear as "2". The text group prints memo and info together, with an
  // empty pair of quotes for the info that was not set.
  EXPECT_EQ(filter_summary_text_get(g.get()), "-Status: none reconciled \n+Category: 2\n+Text: 'm', ''");
}

// The search text is cut into tokens, each of which must be found, and the mask says which fields
// may be looked at.
TEST_F(FilterMatchTest, QuickSearchTokensAndFields) {
  Transaction t = base_txn();
  t.amount = -1234.5;
  t.tags = {1, 2};
  t.category = 10;
  // Without quotes, "weekly groceries" is two tokens that may stand anywhere; in quotes it is one
  // token, so the reversed order fails. The amount -1234.5 is found both as 1234.50 and with a
  // thousands comma as 1,234.50. Searching 1234.50 with only the memo and payee bits gives 0,
  // since the amount is then not consulted. The mask 0x3f sets six bits at once.
  struct Case {
    const char *search;
    uint32_t mask;
    int expected;
  } cases[] = {
      {"groceries", FLT_QSEARCH_MEMO, 1},
      {"weekly groceries", FLT_QSEARCH_MEMO, 1},
      {"\"weekly groceries\"", FLT_QSEARCH_MEMO, 1},
      {"\"groceries weekly\"", FLT_QSEARCH_MEMO, 0},
      {"groceries", FLT_QSEARCH_INFO, 0},
      {"ref1", FLT_QSEARCH_INFO, 1},
      {"shop", FLT_QSEARCH_PAYEE, 1},
      {"car:fuel", FLT_QSEARCH_CATEGORY, 1},
      {"fuel", FLT_QSEARCH_CATEGORY, 1},
      {"home work", FLT_QSEARCH_TAGS, 1},
      {"1234.50", FLT_QSEARCH_AMOUNT, 1},
      {"1,234.50", FLT_QSEARCH_AMOUNT, 1},
      {"1234.5", FLT_QSEARCH_AMOUNT, 1},
      {"999", FLT_QSEARCH_AMOUNT, 0},
      {"1234.50", FLT_QSEARCH_MEMO | FLT_QSEARCH_PAYEE, 0},
      {"shop", 0x3f, 1},
      {"nothing-like-it", 0x3f, 0},
  };
  for (const auto &c : cases) {
    auto tokens = jv_string_search_tokenize(c.search);
    EXPECT_EQ(filter_txn_search_match(tokens, &t, c.mask), c.expected) << c.search;
  }
  // With no tokens a non-empty text matches, but an empty one does not, and a null text fails
  // whatever the tokens are.
  EXPECT_EQ(filter_tokens_all_found({}, "x"), 1);
  EXPECT_EQ(filter_tokens_all_found({}, ""), 0);
  EXPECT_EQ(filter_tokens_all_found({"ab"}, nullptr), 0);
  // Any letter case, ASCII or not, each token anywhere in the text.
  const struct {
    std::vector<std::string> tokens;
    const char *text;
    int expected;
  } folds[] = {
      {{"RENT"}, "Monthly rent", 1},   {{"rent", "month"}, "Monthly Rent", 1}, {{"rents"}, "Monthly rent", 0},
      {{"ab"}, "a", 0},                {{"CAFÉ"}, "Le café du coin", 1},     {{"cafe"}, "Le café", 0},
      {{"é"}, "DÉPÔT", 1},             {{"t"}, "DÉPÔT", 1},                  {{"x", "dé"}, "dépôt", 0},
  };
  for (const auto &f : folds) EXPECT_EQ(filter_tokens_all_found(f.tokens, f.text), f.expected) << f.text;

  Transaction s = base_txn();
  split_7_9(s);
  // "oil" is in a split line and not in the transaction's own wording, and "car" is the name of a
  // line's category while the transaction's own is 0. Both hits therefore come from the lines.
  EXPECT_EQ(filter_txn_search_match(jv_string_search_tokenize("oil"), &s, FLT_QSEARCH_MEMO), 1);
  EXPECT_EQ(filter_txn_search_match(jv_string_search_tokenize("car"), &s, FLT_QSEARCH_CATEGORY), 1);
}

// The prepared search gives the answers of the token list it was made from:
// one folding of a non-ASCII text serves all its tokens, and the amount is
// skipped only for tokens no formatted amount holds (a missing currency
// formats as text).
TEST_F(FilterMatchTest, PreparedSearchMatchesTheTokenSearch) {
  Transaction t = base_txn();
  t.amount = -1234.5;
  t.wording = "Café DÉPÔT Nord";
  Transaction lost = base_txn();
  // No currency is stored under key 999, so this transaction's amount cannot be formatted the
  // normal way.
  lost.kcur = 999;
  // "34.5" is found inside 1234.50, so a token may start in the middle of the number. In "1234 xy"
  // the first token fits the amount but the second cannot, which fails the whole search.
  const struct {
    const Transaction *txn;
    const char *search;
    uint32_t mask;
    int expected;
  } cases[] = {
      {&t, "dépôt nord", FLT_QSEARCH_MEMO, 1}, {&t, "CAFÉ nord", FLT_QSEARCH_MEMO, 1},
      {&t, "cafe", FLT_QSEARCH_MEMO, 0},       {&t, "-1234.50", FLT_QSEARCH_AMOUNT, 1},
      {&t, "34.5", FLT_QSEARCH_AMOUNT, 1},     {&t, "1234 xy", FLT_QSEARCH_AMOUNT, 0},
  };
  for (const auto &c : cases) {
    const auto tokens = jv_string_search_tokenize(c.search);
    // Both routes are held to the same expected value, so neither can drift from the other
    // unnoticed.
    EXPECT_EQ(filter_search_txn_match(filter_search_prepare(tokens), c.txn, c.mask), c.expected) << c.search;
    EXPECT_EQ(filter_txn_search_match(tokens, c.txn, c.mask), c.expected) << c.search;
  }
  char missing[JV_AMOUNT_BUFSIZE];
  // The word to search for is taken from the formatter itself instead of being written out here,
  // so the test does not depend on the wording used for a missing currency. If that text gave no
  // tokens, the expected answer would be 0.
  jv_amount_format_raw(missing, sizeof missing, lost.amount, lost.kcur, false);
  const auto word = jv_string_search_tokenize(missing);
  EXPECT_EQ(filter_search_txn_match(filter_search_prepare(word), &lost, FLT_QSEARCH_AMOUNT), word.empty() ? 0 : 1);
}

// Letter case and accents as the texts fold them: an ASCII text by its
// ASCII letters, any other valid text by Unicode case folding (which can
// change its length or give ASCII letters), invalid UTF-8 by its ASCII
// letters only. Each case is asked of the text alone and of a memo.
TEST_F(FilterMatchTest, SearchFoldsCaseAndAccentsAsTheTextDoes) {
  // The tokens are given directly rather than through the tokenizer, so they may hold a space, as
  // "emo 1" does, or be empty. "@" and "`" differ by the same single bit as an upper and lower
  // case ASCII letter, yet must not match, so folding has to check for letters first. "ß" folds to
  // "ss" and the Kelvin sign U+212A to a plain "k". In the byte strings the space after \xE9 also
  // ends the escape; a letter a directly behind it would be read as another hex digit.
  const struct {
    std::vector<std::string> tokens;
    const char *text;
    int expected;
  } cases[] = {
      {{"memo", "12"}, "MEMO 0012", 1},
      {{"MeMo"}, "memo", 1},
      {{"emo 1"}, "Memo 12", 1},
      {{"memo 13"}, "Memo 12", 0},
      {{"o 12x"}, "Memo 12", 0},
      {{"12"}, "1", 0},
      {{""}, "Memo", 1},
      {{"["}, "A[b", 1},
      {{"@"}, "`", 0},
      {{"STRASSE"}, "Straße", 1},
      {{"straße"}, "STRASSE", 1},
      {{"straße", "nord"}, "NORD STRASSE", 1},
      {{"k"}, "\u212A", 1},
      {{"\u212A"}, "kilo", 1},
      {{"ÉTÉ"}, "été", 1},
      {{"été"}, "ÉTÉ", 1},
      {{"e"}, "É", 0},
      {{"é"}, "e", 0},
      {{"ab", "é"}, "AB", 0},
      {{"ab", "É"}, "ab é", 1},
      {{"ab"}, "Caf\xE9 AB", 1},
      {{"É"}, "Caf\xE9 AB", 0},
      {{"\xE9"}, "CAF\xE9", 1},
      {{"\xE9 a"}, "caf\xE9 A", 1},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(filter_tokens_all_found(c.tokens, c.text), c.expected) << c.text;
    Transaction t = base_txn();
    t.wording = c.text;
    // The same row goes through the prepared search, with the mask limited to the memo so that the
    // payee or info of the base transaction cannot supply a hit.
    EXPECT_EQ(filter_search_txn_match(filter_search_prepare(c.tokens), &t, FLT_QSEARCH_MEMO), c.expected) << c.text;
  }
}

// One prepared search over many transactions answers each payee and
// category by its own name, split lines each by theirs.
TEST_F(FilterMatchTest, PreparedSearchAnswersEachPayeeAndCategoryByItsName) {
  // Builds a transaction from keys alone. A non-empty list of lines turns it into a split, and its
  // own category is then set to 0 whatever was passed. A 0 in the list makes a line without a
  // category.
  auto with = [](uint32_t payee, uint32_t category, std::vector<uint32_t> lines = {}) {
    Transaction t = base_txn();
    t.payee = payee;
    t.category = category;
    if (!lines.empty()) {
      t.flags |= TXN_SPLIT;
      t.category = 0;
      for (uint32_t k : lines) t.splits.push_back({k, -10, "line", 0});
    }
    return t;
  };
  // Payees and categories recur in different pairings and not next to each other, so an answer
  // kept from an earlier transaction would show if it were used for the wrong key. 99 and 77 are
  // keys that SetUp never stored, and 0 means none.
  const std::vector<Transaction> txns = {with(1, 7),  with(2, 9),  with(1, 10),       with(99, 0), with(0, 77),
                                         with(2, 7),  with(1, 0, {0, 10}), with(2, 0, {7, 0}), with(1, 9)};
  const char *searches[] = {"shop", "EMPLOY", "fuel", "car", "car:fu", "food", "o", "zzz"};
  for (const char *text : searches) {
    const auto tokens = jv_string_search_tokenize(text);
    // Made once per search text and then used for all masks and transactions. That reuse is what
    // the test is about, so it must stay outside the inner loops.
    const FilterSearch search = filter_search_prepare(tokens);
    const uint32_t masks[] = {FLT_QSEARCH_PAYEE, FLT_QSEARCH_CATEGORY, FLT_QSEARCH_PAYEE | FLT_QSEARCH_CATEGORY};
    for (uint32_t mask : masks) {
      // One digit per transaction, in the order of txns, so a failed comparison shows at which
      // position the two differ.
      std::string got, want;
      for (const Transaction &t : txns) {
        got += filter_search_txn_match(search, &t, mask) ? '1' : '0';
        // Each transaction asked alone, by its own fresh search.
        want += filter_txn_search_match(tokens, &t, mask) ? '1' : '0';
      }
      EXPECT_EQ(got, want) << text << " mask " << mask;
    }
  }
  const FilterSearch fuel = filter_search_prepare(jv_string_search_tokenize("fuel"));
  std::string got;
  for (const Transaction &t : txns) got += filter_search_txn_match(fuel, &t, FLT_QSEARCH_CATEGORY) ? '1' : '0';
  // Written out by hand, because the loop above only shows that two routes agree, not that they
  // are right. The hits are the third entry, with category 10 itself, and the seventh, a split
  // with one line in 10.
  EXPECT_EQ(got, "001000100");
}

// Templates are searched with the raw text, and the word may be in the memo, the info, the payee
// name or the amount.
TEST_F(FilterMatchTest, TemplateSearch) {
  Template tpl;
  tpl.wording = "Rent";
  tpl.info = "FLAT";
  tpl.payee = 2;
  tpl.amount = -850;
  EXPECT_EQ(filter_tpl_search_match("rent", &tpl), 1);
  EXPECT_EQ(filter_tpl_search_match("flat", &tpl), 1);
  EXPECT_EQ(filter_tpl_search_match("employ", &tpl), 1);
  EXPECT_EQ(filter_tpl_search_match("850", &tpl), 1);
  EXPECT_EQ(filter_tpl_search_match("oil", &tpl), 0);
  // "oil" gave 0 just before. Once the flag is set and a line carries the word it gives 1, so the
  // line texts of a split template are searched as well.
  tpl.flags |= TXN_SPLIT;
  tpl.splits = {{9, -850, "heating oil", 0}};
  EXPECT_EQ(filter_tpl_search_match("oil", &tpl), 1);
  // A null search text is allowed and matches nothing, unlike an empty token list, which matches a
  // non-empty text.
  EXPECT_EQ(filter_tpl_search_match(nullptr, &tpl), 0);
}

}  // namespace

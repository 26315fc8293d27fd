/*
 * Exercises the wallet's two-level category tree: lookups by key and path, renames, type and
 * budget flags, usage counts, moving and removing, and the CSV lists and presets that fill it.
 * Most tests build the tree from paths such as "Food:Groceries" and then check it through plain
 * pointers into the wallet. Replacing env_ ends that wallet, so pointers taken earlier must not be
 * used afterwards. The old environment is released before the new one is built, because both work
 * on the same globals.
 */
#include "core/category.h"

#include "core/account.h"
#include "core/callouts.h"
#include "core/payee.h"
#include "core/fixture.h"
#include "wallet_builders.h"
#include "jv-paths.h"

namespace {

class CategoryTest : public WalletTest {
 protected:
  TempDir tmp_{"jv-cat-XXXXXX"};
};

TEST_F(CategoryTest, PathLookups) {
  Category *groc = category_get_or_create("Food:Groceries");
  ASSERT_NE(groc, nullptr);
  // Only the child was asked for; its missing parent "Food" was created along with it.
  Category *food = category_get(groc->parent);
  ASSERT_NE(food, nullptr);
  EXPECT_EQ(food->name, "Food");
  EXPECT_EQ(groc->fullname, "Food:Groceries");
  EXPECT_TRUE(groc->flags & CAT_SUB);
  // Each part of a path is trimmed and compared without regard to case. A path with an empty part
  // finds nothing: "Food:" does not fall back to Food.
  struct {
    const char *path;
    Category *expect;
  } cases[] = {{"  food  :  GROCERIES ", groc}, {"Food", food}, {"Food:", nullptr}, {":Groceries", nullptr},
               {nullptr, nullptr},            {"  ", nullptr}, {"Drinks", nullptr}};
  for (auto &c : cases) EXPECT_EQ(category_get_by_fullname(c.path), c.expect) << (c.path ? c.path : "NULL");
  // The count shows that a refused path leaves nothing behind, not even a parent created on the
  // way.
  size_t n = category_count();
  EXPECT_EQ(category_get_or_create("Food:"), nullptr);
  EXPECT_EQ(category_get_or_create(":x"), nullptr);
  EXPECT_EQ(category_count(), n);
  EXPECT_EQ(category_get_fullname(category_get(0)), "(no category)");
  // The label of a top-level category carries its type sign, while a subcategory's label is
  // indented markup without one.
  EXPECT_EQ(food->label, "Food [-]");
  EXPECT_EQ(groc->label, " - <i>Groceries</i>");
}

TEST_F(CategoryTest, IncomeParentGivesIncomeChild) {
  Category *sal = category_get_or_create("Salary");
  category_type_set(sal, true, false);
  // The new child takes over the parent's income type at creation; nothing sets it on Bonus
  // directly.
  Category *bonus = category_get_or_create("Salary:Bonus");
  EXPECT_EQ(bonus->flags & (CAT_SUB | CAT_INCOME), CAT_SUB | CAT_INCOME);
  EXPECT_EQ(category_key_get_type(bonus->key), 1);
  // 0 means neither type: the key-0 entry and an unknown key both give it, whereas income gives 1
  // and expense -1.
  EXPECT_EQ(category_key_get_type(0), 0);
  EXPECT_EQ(category_key_get_type(999), 0);
}

TEST_F(CategoryTest, RenameRules) {
  Category *fuel = category_get_or_create("Car:Fuel");
  Category *ins = category_get_or_create("Car:Insurance");
  Category *car = category_get(fuel->parent);
  // Renaming a parent must rebuild the full names of its children, otherwise the path lookups
  // below would still answer to "Car:Fuel".
  EXPECT_TRUE(category_rename(car, "Auto"));
  EXPECT_EQ(fuel->fullname, "Auto:Fuel");
  EXPECT_EQ(ins->fullname, "Auto:Insurance");
  EXPECT_EQ(category_get_by_fullname("auto:fuel"), fuel);
  EXPECT_EQ(category_get_by_fullname("car:fuel"), nullptr);
  // Names need to be unique among the children of one parent, ignoring case, so Fuel cannot take
  // the name of its sibling Insurance.
  EXPECT_FALSE(category_rename(fuel, "INSURANCE"));
  EXPECT_TRUE(category_rename(fuel, "Petrol"));
  EXPECT_EQ(category_get_by_fullname("Auto:Petrol"), fuel);
  category_get_or_create("Home");
  // The new name is trimmed before the comparison, so " home " collides with Home.
  EXPECT_FALSE(category_rename(car, " home "));
  EXPECT_FALSE(category_rename(car, ""));  // the key-0 entry holds the empty name
  // ':' is the step of a path: a name holding it would read back as two
  EXPECT_FALSE(category_rename(car, "Rent:Flat"));
  EXPECT_EQ(car->name, "Auto");
  // A refused append leaves the object with the caller. That is why the same c can be given
  // another name and tried again until "Leisure" is accepted.
  auto c = category_new();
  c->name = "Rent:Flat";
  EXPECT_EQ(category_append(c), nullptr);
  c->name = "auto";
  EXPECT_EQ(category_append(c), nullptr);
  c->name = "Leisure";
  EXPECT_NE(category_append(c), nullptr);
}

TEST_F(CategoryTest, TypeSetAndMixed) {
  Category *a = category_get_or_create("Top:A");
  Category *b = category_get_or_create("Top:B");
  Category *top = category_get(a->parent);
  // The result counts the categories whose type changed. Without the children only Top changes,
  // giving 1; the later call that includes them gives 2, for A and B, since Top is income already.
  EXPECT_EQ(category_type_set(top, true, false), 1);
  EXPECT_TRUE(top->flags & CAT_MIXED);
  EXPECT_FALSE(a->flags & CAT_INCOME);
  EXPECT_EQ(category_type_set(top, true, true), 2);
  EXPECT_FALSE(top->flags & CAT_MIXED);
  EXPECT_TRUE(b->flags & CAT_INCOME);
  // A change on a child also updates the parent's CAT_MIXED: A is expense again while Top and B
  // stay income.
  EXPECT_EQ(category_type_set(a, false, false), 1);
  EXPECT_TRUE(top->flags & CAT_MIXED);
  // The sign in the label follows Top's own type, even when its children differ.
  EXPECT_EQ(top->label, "Top [+]");
  EXPECT_EQ(category_get_type_char(a), '-');
}

TEST_F(CategoryTest, BudgetFlags) {
  Category *sub = category_get_or_create("Food:Groceries");
  Category *top = category_get(sub->parent);
  Category *other = category_get_or_create("Other");
  // The second and third rows differ only in BudgUnExclSub. A budget on the parent gives the
  // subcategory a budget in both, but takes it off the unbudgeted list only when the preference is
  // on.
  struct {
    uint16_t top_flags, sub_flags;
    bool excl_sub;
    bool sub_has, sub_unbudgeted;
  } cases[] = {
      {0, 0, false, false, true},
      {CAT_BUDGET, 0, false, true, true},
      {CAT_BUDGET, 0, true, true, false},
      {0, CAT_FORCED, false, true, false},
      {0, CAT_BUDGET, true, true, true},
  };
  for (auto &c : cases) {
    top->flags = c.top_flags;
    // CAT_SUB has to survive the overwrite, because the flags are replaced as a whole for each
    // row.
    sub->flags = CAT_SUB | c.sub_flags;
    PREFS->BudgUnExclSub = c.excl_sub;
    EXPECT_EQ(category_has_budget(sub->key), c.sub_has);
    EXPECT_EQ(category_is_unbudgeted(sub->key), c.sub_unbudgeted);
  }
  EXPECT_FALSE(category_has_budget(other->key));
  // An unknown key is not reported as unbudgeted.
  EXPECT_FALSE(category_is_unbudgeted(12345));
  sub->budget[0] = -100;
  sub->budget[12] = -50;
  // Slot 0 holds the single amount and slots 1 to 12 the months, so 12 is the last valid index.
  EXPECT_EQ(sub->budget.size(), 13u);
  // With false a subcategory resolves to its parent's key, with true to its own. An unknown key
  // gives 0.
  EXPECT_EQ(category_get_main_key(sub->key, false), top->key);
  EXPECT_EQ(category_get_main_key(sub->key, true), sub->key);
  EXPECT_EQ(category_get_main_key(999, false), 0u);
}

TEST_F(CategoryTest, UsageMoveDeleteAndRemove) {
  Category *sub = category_get_or_create("Food:Groceries");
  Category *top = category_get(sub->parent);
  Category *spare = category_get_or_create("Spare:Part");
  auto a = account_new();
  a->name = "Bank";
  Account *acc = account_append(a);
  // The transactions go straight into the account's queue, so the usage counts are read only after
  // category_usage_compute has run.
  for (int i = 0; i < 2; ++i) {
    auto t = std::make_unique<Transaction>();
    t->account = acc->key;
    t->category = sub->key;
    acc->txn_queue.push_back(std::move(t));
  }
  auto pay = payee_new();
  pay->name = "Shop";
  payee_append(pay)->category = sub->key;
  category_usage_compute();
  EXPECT_EQ(sub->nb_use_txn, 2u);
  // Two transactions and one payee make 3; nb_use_txn counts the transactions alone.
  EXPECT_EQ(sub->nb_use_all, 3u);
  EXPECT_EQ(sub->nb_use_txn_own, 2u);
  // The plain counts of a parent include its children, the _own counts do not: Food shows 2 and 3
  // here, but has no use of its own.
  EXPECT_EQ(top->nb_use_txn, 2u);
  EXPECT_EQ(top->nb_use_all, 3u);
  EXPECT_EQ(top->nb_use_all_own, 0u);
  // The keys are saved first, because the pointers to removed categories are no longer valid after
  // the next call.
  uint32_t ksub = sub->key, ktop = top->key, kspare = spare->key, ksparetop = spare->parent;
  // This relies on the counts computed above. Food survives only because its total includes the
  // uses of Groceries.
  EXPECT_EQ(category_delete_unused(), 2);  // Spare and Spare:Part
  EXPECT_NE(category_get(ksub), nullptr);
  EXPECT_NE(category_get(ktop), nullptr);
  EXPECT_EQ(category_get(kspare), nullptr);
  EXPECT_EQ(category_get(ksparetop), nullptr);
  Category *dest = category_get_or_create("Dest");
  // The last argument extends the move to the children. It matters here, as the call names Food
  // while the transactions and the payee are on Groceries.
  category_move(ktop, dest->key, true);
  EXPECT_EQ(acc->txn_queue[0]->category, dest->key);
  EXPECT_TRUE(acc->txn_queue[1]->dspflags & TXN_DSP_CHANGED);
  EXPECT_EQ(payee_get_by_name("shop")->category, dest->key);
  // Removing a parent takes its subcategories with it, so Groceries is gone from both the key and
  // the path lookup.
  category_remove(ktop);
  EXPECT_EQ(category_get(ktop), nullptr);
  EXPECT_EQ(category_get(ksub), nullptr);
  EXPECT_EQ(category_get_by_fullname("Food:Groceries"), nullptr);
}

TEST_F(CategoryTest, MaxKeyFollowsTheTable) {
  EXPECT_EQ(category_get_max_key(), 0u);  // the key-0 root alone
  Category *groc = category_get_or_create("Food:Groceries");
  EXPECT_EQ(category_get_max_key(), groc->key);
  auto far = category_new();
  // A key set by hand leaves a gap, which shows that the maximum is the highest key present and
  // not the number of categories.
  far->key = 40;
  far->name = "Far";
  category_insert(std::move(far));
  EXPECT_EQ(category_get_max_key(), 40u);
  category_remove(40);
  category_remove(groc->parent);
  // The maximum falls again once the highest entries are removed; it is not a mark that only
  // rises.
  EXPECT_EQ(category_get_max_key(), 0u);
}

TEST_F(CategoryTest, SortedByTopLevelKey) {
  category_get_or_create("B");
  category_get_or_create("A:x");
  category_get_or_create("B:y");
  // Sort 0 goes by the key of the top-level category, with each child behind its parent. B was
  // created first and so precedes A, and B:y follows B although A:x has a lower key.
  auto list = category_list_sorted_get(0);
  std::vector<std::string> names;
  for (Category *c : list) names.push_back(c->fullname);
  EXPECT_EQ(names, (std::vector<std::string>{"", "B", "B:y", "A", "A:x"}));
  auto by_name = category_list_sorted_get(1);
  // Index 0 is the key-0 entry with its empty name, so the first named category stands at 1.
  EXPECT_EQ(by_name[1]->fullname, "A");
}

TEST_F(CategoryTest, ListFileRoundTrip) {
  category_get_or_create("Food:Groceries");
  category_get_or_create("Car:Fuel");
  // The '-' sorts before ':' in a plain comparison of full names. That would put Car-Rental
  // between Car and Car:Fuel, and since a level 2 line belongs to the level 1 line before it, Fuel
  // would come back under Car-Rental.
  category_get_or_create("Car-Rental");
  Category *sal = category_get_or_create("Salary");
  category_type_set(sal, true, false);
  std::string p = tmp_.path + "/cats.csv";
  ASSERT_EQ(category_file_export(p.c_str()), 1);
  EXPECT_EQ(TempDir::read(p), "1;-;Car\n2;-;Fuel\n1;-;Car-Rental\n1;-;Food\n2;-;Groceries\n1;+;Salary\n");
  env_ = nullptr;
  env_ = std::make_unique<WalletEnv>();
  std::string err;
  int added = 0;
  ASSERT_EQ(category_file_import(p.c_str(), &err, &added), 1);
  EXPECT_EQ(added, 6);
  EXPECT_NE(category_get_by_fullname("Car:Fuel"), nullptr);
  EXPECT_NE(category_get_by_fullname("Food:Groceries"), nullptr);
  EXPECT_EQ(category_get_by_fullname("Car-Rental:Fuel"), nullptr);
  EXPECT_EQ(category_get_type(category_get_by_fullname("Salary")), 1);
  // The import reports through its result and counters and leaves the wallet's change count alone.
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(CategoryTest, ImportBadLinesStopAndKeepEarlier) {
  struct {
    const char *text;
    size_t kept;
  } cases[] = {
      {"1;-;Food\n1;-\n1;-;Late\n", 1},     // two fields
      {"1;-;Food\n\n1;-;Later\n", 1},       // empty line
  };
  int i = 0;
  for (auto &c : cases) {
    env_ = nullptr;
    env_ = std::make_unique<WalletEnv>();
    std::string p = tmp_.write(("bad" + std::to_string(i++) + ".csv").c_str(), c.text);
    std::string err;
    // Starts at -1, so the later check proves that the import sets the counter even when it fails.
    int added = -1;
    EXPECT_EQ(category_file_import(p.c_str(), &err, &added), CAT_IMPORT_FORMAT) << c.text;
    EXPECT_EQ(err, "invalid CSV format") << c.text;
    // One is taken off for the key-0 entry, which every new wallet holds.
    EXPECT_EQ(category_count() - 1, c.kept) << c.text;
    EXPECT_EQ(static_cast<size_t>(added), c.kept) << c.text;
  }
}

// A line of another level, or one that names no category, is skipped and
// the rest of the file imported; only lines that change the wallet count.
TEST_F(CategoryTest, ImportSkipsLinesThatNameNoCategory) {
  struct {
    const char *text;
    std::vector<const char *> paths;  // the categories the file leaves
    // Counts lines that changed something, so it can exceed the number of categories. For three
    // Food lines it is 2: the first creates Food, the second changes nothing and the third turns
    // it into income.
    int applied;
  } cases[] = {
      {"2;-;Orphan\n", {}, 0},                                  // level 2 before any level 1
      {"2;-;Orphan\n1;-;Food\n", {"Food"}, 1},
      {"1;-;Food\n3;-;X\n2;-;Fruit\n", {"Food", "Food:Fruit"}, 2},  // another level
      {"1;-;Food\nx;-;Odd\n1;+;Pay\n", {"Food", "Pay"}, 2},
      {"1;+;Pay\n2;-;  \n2;+;Bonus\n", {"Pay", "Pay:Bonus"}, 2},  // no usable name
      {"1;-;Food\n1;-;Food\n1;+;Food\n", {"Food"}, 2},        // the same again changes nothing
  };
  int i = 0;
  for (auto &c : cases) {
    env_ = nullptr;
    env_ = std::make_unique<WalletEnv>();
    std::string p = tmp_.write(("skip" + std::to_string(i++) + ".csv").c_str(), c.text);
    std::string err;
    int added = -1, applied = -1;
    EXPECT_EQ(category_file_import(p.c_str(), &err, &added, &applied), CAT_IMPORT_OK) << c.text;
    EXPECT_EQ(category_count() - 1, c.paths.size()) << c.text;
    for (const char *path : c.paths) EXPECT_NE(category_get_by_fullname(path), nullptr) << c.text << path;
    EXPECT_EQ(static_cast<size_t>(added), c.paths.size()) << c.text;
    EXPECT_EQ(applied, c.applied) << c.text;
    EXPECT_EQ(GLOBALS->changes_count, 0) << c.text;
  }
}

TEST_F(CategoryTest, ImportEncodingsAndUnreadable) {
  // The literal is split after the byte order mark because a hex escape takes in all hex digits
  // that follow, and the "1" would become part of it.
  std::string p = tmp_.write("bom.csv", "\xEF\xBB\xBF" "1;-;Caf\xC3\xA9\r\n2;+;Tip\r\n");
  std::string err;
  ASSERT_EQ(category_file_import(p.c_str(), &err), 1);
  // The lookup ignores case beyond ASCII as well: the file has a small é, the path a capital É. It
  // also shows that the byte order mark and the carriage returns did not end up in the names.
  Category *tip = category_get_by_fullname("CAF\xC3\x89:tip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(category_get_type(tip), 1);
  // A lone E9 byte is not valid UTF-8, so the text must be read as Latin-1 and converted for the
  // lookup below to match.
  std::string l = tmp_.write("latin.csv", "1;-;Loisirs \xE9t\xE9\n");
  ASSERT_EQ(category_file_import(l.c_str(), &err), 1);
  EXPECT_NE(category_get_by_fullname("Loisirs \xC3\xA9t\xC3\xA9"), nullptr);
  EXPECT_EQ(category_file_import((tmp_.path + "/nope.csv").c_str(), &err), CAT_IMPORT_UNREADABLE);
  EXPECT_NE(err.find("nope.csv"), std::string::npos);
}

TEST_F(CategoryTest, ConsistencyRepairs) {
  auto orphan = category_new();
  orphan->key = 40;
  // No category has key 77, which makes this one an orphan.
  orphan->parent = 77;
  orphan->name = "  Lost ";
  Category *lost = category_insert(std::move(orphan));
  auto noname = category_new();
  noname->key = 41;
  Category *nn = category_insert(std::move(noname));
  nn->name.clear();
  // Set to 0 so that the check at the end sees only what the repairs add.
  GLOBALS->changes_count = 0;
  category_consistency_check(lost);
  category_consistency_check(nn);
  // The repair creates the parent "orphaned" when it needs one and hangs the lost category under
  // it. The lost name is trimmed as well, and an empty name is built from the key.
  Category *orph = category_get_by_fullname("orphaned");
  ASSERT_NE(orph, nullptr);
  EXPECT_EQ(lost->parent, orph->key);
  EXPECT_EQ(lost->fullname, "orphaned:Lost");
  EXPECT_EQ(nn->name, "no name 41");
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

// A subcategory read before its parent, and a parent whose name the repair
// trims: the subcategory's full name and label follow the parent.
TEST_F(CategoryTest, SubcategoryFullNameFollowsItsParent) {
  auto mk = [](uint32_t key, uint32_t parent, const char *name) {
    auto c = category_new();
    c->key = key;
    c->parent = parent;
    c->name = name;
    return category_insert(std::move(c));
  };
  // Parent key 5 does not exist yet, so the full name stays empty until Car is inserted, which
  // then fills in the names of the children waiting for it.
  Category *fuel = mk(2, 5, "Fuel");
  EXPECT_TRUE(fuel->fullname.empty());
  Category *car = mk(5, 0, " Car ");
  EXPECT_EQ(fuel->fullname, " Car :Fuel");
  // Insertion keeps the spaces of " Car ". The repair trims them and has to renew the child's full
  // name and path lookup too.
  category_consistency_check(car);
  EXPECT_EQ(car->name, "Car");
  EXPECT_EQ(category_get_by_fullname("car:fuel"), fuel);
  EXPECT_EQ(fuel->fullname, "Car:Fuel");
  EXPECT_EQ(fuel->label, " - <i>Fuel</i>");
  std::vector<std::string> full;
  for (Category *c : category_list_sorted_get(1)) full.push_back(c->fullname);
  EXPECT_EQ(full, (std::vector<std::string>{"", "Car", "Car:Fuel"}));
}

TEST_F(CategoryTest, PresetFileLookup) {
  std::string lang;
  core_callouts().datas_dir = [this] { return tmp_.path; };
  EXPECT_TRUE(category_default_file_find(&lang).empty());
  EXPECT_TRUE(lang.empty());
  const gchar *const *names = g_get_language_names();
  // The last name of the list is the least preferred one, so a file for it alone is found only if
  // the search goes through the whole list.
  std::string last;
  for (; *names; ++names) last = *names;
  tmp_.write(("jv-categories-" + last + ".csv").c_str(), "1;-;X\n");
  std::string path = category_default_file_find(&lang);
  EXPECT_EQ(path, tmp_.path + "/jv-categories-" + last + ".csv");
  EXPECT_EQ(lang, last);
}

TEST_F(CategoryTest, CLocaleTakesTheEnglishPreset) {
  core_callouts().datas_dir = [this] { return tmp_.path; };
  tmp_.write("jv-categories-en.csv", "1;-;Food\n");
  const char *vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // The test changes the environment of the whole process, so the values are kept to be put back
  // at the end.
  std::vector<std::pair<const char *, std::string>> saved;
  for (const char *v : vars)
    if (const char *value = g_getenv(v)) saved.emplace_back(v, value);
  struct Case {
    const char *language, *lc_all;
    const char *found;  // language of the preset, "" none
  } cases[] = {
      {nullptr, "C", "en"},         {nullptr, "POSIX", "en"}, {nullptr, "C.UTF-8", "en"},
      {nullptr, "en_GB.UTF-8", "en"},
      // Another language without its own list gets none: the English list
      // is for the untranslated program only.
      {nullptr, "de_DE.UTF-8", ""}, {"de", "C", ""},
  };
  for (const Case &c : cases) {
    // All four are cleared for each case, otherwise a LANGUAGE from outside or from the case
    // before would take precedence over LC_ALL.
    for (const char *v : vars) g_unsetenv(v);
    if (c.language) g_setenv("LANGUAGE", c.language, TRUE);
    g_setenv("LC_ALL", c.lc_all, TRUE);
    std::string lang;
    const std::string path = category_default_file_find(&lang);
    EXPECT_EQ(lang, c.found) << c.lc_all;
    EXPECT_EQ(path.empty(), *c.found == 0) << c.lc_all;
  }
  // Clearing everything first makes sure that a variable that was unset before the test is unset
  // again; only saved ones are restored.
  for (const char *v : vars) g_unsetenv(v);
  for (const auto &[v, value] : saved) g_setenv(v, value.c_str(), TRUE);
}

// The shipped presets hold the same tree in each language (levels and
// types line by line); every path of a file is distinct, so an import adds
// one category per line.
TEST_F(CategoryTest, ShippedPresetsImportTheSameTree) {
  const std::string dir = std::string(JV_SOURCE_SHARE) + "/jarvelle/datas/";
  // Reduces each line to its first four bytes, so "1;-;Food" becomes "1;-;": level and type remain
  // and the translated name drops out. Taking the minimum with the line length keeps a short line
  // from being read past its end.
  auto shape = [](const std::string &path) {
    g_autofree gchar *text = nullptr;
    std::vector<std::string> out;
    if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) return out;
    g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
    for (gchar **l = lines; *l; ++l)
      if (**l) out.emplace_back(*l, std::min<size_t>(4, strlen(*l)));
    return out;
  };
  const std::vector<std::string> english = shape(dir + "jv-categories-en.csv");
  // An unreadable file gives an empty shape, and two empty shapes would compare equal. This check
  // rules that out.
  ASSERT_GT(english.size(), 20u);
  const struct {
    const char *lang, *expense, *income;
  } cases[] = {{"en", "Food:Groceries", "Salary:Bonus"},
               {"fr", "Alimentation:Courses", "Salaire:Prime"},
               {"de", "Essen:Lebensmittel", "Gehalt:Prämie"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string path = dir + "jv-categories-" + c.lang + ".csv";
    EXPECT_EQ(shape(path), english);
    std::string err;
    int added = 0;
    ASSERT_EQ(category_file_import(path.c_str(), &err, &added), 1) << err;
    EXPECT_EQ(static_cast<size_t>(added), english.size());
    const Category *expense = category_get_by_fullname(c.expense), *income = category_get_by_fullname(c.income);
    ASSERT_TRUE(expense && income);
    EXPECT_EQ(category_key_get_type(expense->key), -1);
    EXPECT_EQ(category_key_get_type(income->key), 1);
    // Nothing uses the imported categories, so after a fresh count the cleanup removes them all.
    // The next language then starts with only the key-0 entry, which keeps its added count right.
    category_usage_compute();
    category_delete_unused();
    EXPECT_EQ(category_count(), 1u);
  }
}

// The preset of the interface language is found among the shipped ones,
// also from a language with its territory.
TEST_F(CategoryTest, ShippedPresetOfTheLanguage) {
  const std::string dir = std::string(JV_SOURCE_SHARE) + "/jarvelle/datas";
  core_callouts().datas_dir = [dir] { return dir; };
  const char *old = g_getenv("LANGUAGE");
  // Copied, because g_setenv may invalidate the pointer that g_getenv returned.
  const std::string kept = old ? old : "";
  const struct {
    const char *language, *found;
  } cases[] = {{"fr", "fr"}, {"de", "de"}, {"de_AT:en", "de"}, {"fr_CA", "fr"}, {"en_GB", "en"}};
  for (const auto &c : cases) {
    g_setenv("LANGUAGE", c.language, TRUE);
    std::string lang;
    EXPECT_EQ(category_default_file_find(&lang), dir + "/jv-categories-" + c.found + ".csv") << c.language;
    EXPECT_EQ(lang, c.found) << c.language;
  }
  if (old)
    g_setenv("LANGUAGE", kept.c_str(), TRUE);
  else
    g_unsetenv("LANGUAGE");
}

}  // namespace

/*
 * Keeps the two-level category tree: a flat table of records by key, where a parent key of 0 marks
 * a top-level category, with a name index beside it. Each record also stores a full name and a
 * label derived from name, parent and type, so code that changes one of these must refresh them
 * and, for name or parent, the index. Paths are looked up one level at a time through that index.
 * Removing and moving work on keys and keep the saved filters and the vehicle category in step.
 * Key 0 stands for no category.
 */
#include "core/category.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/callouts.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/name-index.h"
#include "core/payee.h"
#include "core/prefs.h"

namespace {

// A category is indexed under its path by parent key, "<parent>:<name>": a
// subcategory may be read before its parent, and a parent's rename leaves
// its subcategories where they are.
std::string path_name(uint32_t parent, const std::string &name) { return std::to_string(parent) + ":" + name; }

std::string category_name_of(const Category &cat) { return path_name(cat.parent, cat.name); }

// The index does not watch the record: after a change of name or parent this has to run, or
// lookups still go by the old path.
void index_update(const Category &cat) { GLOBALS->category_names.rename(cat.key, category_name_of(cat)); }

// With a top-level "Car" under key 3, "Car" is sought as "0:Car" and its "Fuel" as "3:Fuel".
Category *index_find(uint32_t parent, const std::string &name) {
  return GLOBALS->category_names.lookup(GLOBALS->category_table, path_name(parent, name), category_name_of);
}

// The two trimmed parts of a path; false for no path.
bool path_split(const char *path, std::string &top, std::string &sub, bool &has_sub) {
  // "Car : Fuel" gives "Car" and "Fuel"; "Car:" and ":Fuel" give false, as both parts must hold
  // text once there is a colon.
  if (!path) return false;
  const char *colon = strchr(path, ':');
  has_sub = colon != nullptr;
  if (has_sub) {
    top = jv_string_trimmed(std::string(path, static_cast<size_t>(colon - path)).c_str());
    sub = jv_string_trimmed(colon + 1);
    return !top.empty() && !sub.empty();
  }
  top = jv_string_trimmed(path);
  sub.clear();
  return !top.empty();
}

// Under a new key; nullptr (cat left with the caller) when none is free.
Category *category_add(std::unique_ptr<Category> &cat) {
  uint32_t key = GLOBALS->category_table.next_key();
  if (!cat || key == 0) return nullptr;
  cat->key = key;
  return category_insert(std::move(cat));
}

Category *category_create(uint32_t parent, const std::string &name, uint16_t flags) {
  auto cat = category_new();
  cat->parent = parent;
  cat->flags = flags;
  cat->name = name;
  return category_add(cat);
}


// There is no list of children, so each call walks the whole table. Key 0 and a record naming
// itself as parent are skipped. `f` must not add or remove categories while the walk is going on.
template <class F>
void for_each_sub(uint32_t parent, F f) {
  for (auto &[key, cat] : GLOBALS->category_table)
    if (key != 0 && cat->parent == parent && key != parent) f(cat.get());
}

// Subcategories inserted while their parent was missing (a file may hold a
// subcategory before its parent): their full names wait for the parent.
// Only an upper bound: it gates the walk in category_insert.
size_t subs_waiting_for_parent = 0;

// A top-level category's subcategories follow its name.
void subs_names_update(Category *top) {
  for_each_sub(top->key, [](Category *sub) {
    category_fullname_update(sub);
    category_label_update(sub);
  });
}

// The name of a record changed: index, full name and label follow, and a
// top-level category's subcategories with it.
void names_update(Category *cat) {
  index_update(*cat);
  category_fullname_update(cat);
  category_label_update(cat);
  if (cat->parent == 0) subs_names_update(cat);
}

// The own counters hold direct uses, the others include those of the subcategories. A parent used
// once, with a subcategory used twice, ends with 1 own use and 3 in all. A key without a record is
// ignored.
void count_use(uint32_t key, bool txn) {
  Category *cat = category_get(key);
  if (!cat) return;
  cat->nb_use_all_own++;
  cat->nb_use_all++;
  if (txn) {
    cat->nb_use_txn_own++;
    cat->nb_use_txn++;
  }
  if (cat->parent != 0 && cat->parent != key) {
    if (Category *parent = category_get(cat->parent)) {
      parent->nb_use_all++;
      if (txn) parent->nb_use_txn++;
    }
  }
}

// Keys that went leave the saved filters and the vehicle category.
void refs_drop(const std::vector<uint32_t> &removed) {
  if (removed.empty()) return;
  auto gone = [&removed](uint32_t key) { return std::find(removed.begin(), removed.end(), key) != removed.end(); };
  filter_saved_keys_move(FLT_GRP_CATEGORY, gone, 0);
  if (gone(GLOBALS->car_category)) GLOBALS->car_category = 0;
}

}  // namespace

std::unique_ptr<Category> category_new() { return std::make_unique<Category>(); }

void category_free(std::unique_ptr<Category> cat) { cat.reset(); }

void category_table_new() {
  category_table_destroy();
  subs_waiting_for_parent = 0;
  GLOBALS->category_table.reset(true);
  index_update(*category_get(0));
}

void category_table_destroy() {
  GLOBALS->category_table.clear();
  GLOBALS->category_names.clear();
}

uint32_t category_count() { return GLOBALS->category_table.count(); }
uint32_t category_get_max_key() { return jv_table_max_key(GLOBALS->category_table); }

void category_fullname_update(Category *cat) {
  if (!cat) return;
  if (cat->parent == 0) {
    cat->fullname = cat->name;
  } else if (Category *parent = category_get(cat->parent)) {
    cat->fullname = parent->name + ":" + cat->name;
  } else {
    cat->fullname.clear();
  }
}

// The label is markup, so the name is escaped; a bare '&' in it would make the markup invalid. An
// expense category "Car" becomes "Car [-]".
void category_label_update(Category *cat) {
  if (!cat) return;
  if (cat->key == 0)
    cat->label = take_string(g_markup_escape_text(cat->name.c_str(), -1));
  else if (cat->parent == 0)
    cat->label = take_string(g_markup_printf_escaped("%s [%c]", cat->name.c_str(), category_get_type_char(cat)));
  else
    cat->label = take_string(g_markup_printf_escaped(" %c <i>%s</i>", category_get_type_char(cat), cat->name.c_str()));
}

Category *category_insert(std::unique_ptr<Category> cat) {
  if (!cat) return nullptr;
  record_name_fix(*cat);
  if (cat->parent != 0) cat->flags |= CAT_SUB;
  Category *c = GLOBALS->category_table.put(std::move(cat));
  index_update(*c);
  category_fullname_update(c);
  category_label_update(c);
  if (c->parent != 0 && !category_get(c->parent)) {
    subs_waiting_for_parent++;
  } else if (c->parent == 0 && c->key != 0 && subs_waiting_for_parent > 0) {
    // Example: subcategories 5 and 6 of category 2 are read first, which makes the count 2; when 2
    // comes in, both get their full names and the count returns to 0. While it is 0, top-level
    // inserts skip the walk, which would otherwise cost a pass over the table for each of them.
    size_t found = 0;
    for_each_sub(c->key, [&found](Category *sub) {
      category_fullname_update(sub);
      category_label_update(sub);
      ++found;
    });
    subs_waiting_for_parent -= std::min(found, subs_waiting_for_parent);
  }
  return c;
}

Category *category_append(std::unique_ptr<Category> &cat) {
  if (!cat) return nullptr;
  // The caller's record is changed after the last of these checks, so a refusal by them hands it
  // back as it was. A name with ':' could not be found again by its path, since path_split would
  // cut it in two.
  std::string name = jv_string_trimmed(cat->name.c_str());
  if (name.empty() || name.find(':') != std::string::npos || index_find(cat->parent, name)) return nullptr;
  if (cat->parent != 0 && !category_get(cat->parent)) return nullptr;
  cat->name = std::move(name);
  return category_add(cat);
}

void category_remove(uint32_t key) {
  if (key == 0) return;
  // The subcategories go too, as they would lose their parent. Transactions, templates, payees and
  // rules keep the removed keys. If they should go elsewhere, category_move has to run first,
  // because it needs the records to tell which keys are subcategories.
  auto removed =
      GLOBALS->category_table.remove_where([key](const Category &cat) { return cat.key == key || cat.parent == key; });
  for (uint32_t k : removed) GLOBALS->category_names.remove(k);
  refs_drop(removed);
}

Category *category_get_by_fullname(const char *path) {
  std::string top, sub;
  bool has_sub = false;
  if (!path_split(path, top, sub, has_sub)) return nullptr;
  Category *parent = index_find(0, top);
  if (!parent || !has_sub) return parent;
  return index_find(parent->key, sub);
}

Category *category_get_or_create(const char *path) {
  std::string top, sub;
  bool has_sub = false;
  if (!path_split(path, top, sub, has_sub)) return nullptr;
  Category *parent = index_find(0, top);
  if (!parent) parent = category_create(0, top, 0);
  if (!has_sub) return parent;
  Category *child = index_find(parent->key, sub);
  // A new subcategory takes over the income type of its parent, so creating it does not make the
  // parent a mixed one.
  if (!child) child = category_create(parent->key, sub, CAT_SUB | (parent->flags & CAT_INCOME));
  return child;
}

std::string category_get_name(const Category *cat) {
  if (!cat) return {};
  if (cat->key == 0) return _("(no category)");
  return cat->name;
}

std::string category_get_fullname(const Category *cat) {
  if (!cat) return {};
  if (cat->key == 0) return _("(no category)");
  return cat->fullname;
}

bool category_rename(Category *cat, const char *name) {
  if (!cat || cat->key == 0) return false;
  std::string s = jv_string_trimmed(name);
  // ':' separates the two levels of a path: no name holds one.
  if (s.find(':') != std::string::npos) return false;
  Category *other = index_find(cat->parent, s);
  if (other && other != cat) return false;
  cat->name = std::move(s);
  record_name_fix(*cat);
  names_update(cat);
  return true;
}

int category_get_type(const Category *cat) { return cat && (cat->flags & CAT_INCOME) ? 1 : -1; }

int category_key_get_type(uint32_t key) {
  if (key == 0) return 0;
  Category *cat = category_get(key);
  if (!cat) return 0;
  // The parent's type counts, not the subcategory's own flag: an income subcategory under an
  // expense category gives -1. The result 0 stands for key 0, an unknown key or a missing parent.
  if (cat->parent != 0) {
    Category *parent = category_get(cat->parent);
    if (!parent) return 0;
    return category_get_type(parent);
  }
  return category_get_type(cat);
}

char category_get_type_char(const Category *cat) { return category_get_type(cat) > 0 ? '+' : '-'; }

int category_type_set(Category *cat, bool income, bool with_sub) {
  if (!cat) return 0;
  int changed = 0;
  auto set_income = [&](Category *c) {
    uint16_t before = c->flags;
    if (income)
      c->flags |= CAT_INCOME;
    else
      c->flags &= static_cast<uint16_t>(~CAT_INCOME);
    if (before != c->flags) ++changed;
  };
  set_income(cat);
  Category *top = cat->parent != 0 ? category_get(cat->parent) : cat;
  if (!top) {
    category_label_update(cat);
    return changed;
  }
  // CAT_MIXED is worked out afresh: cleared, then set again when a subcategory's type differs from
  // that of the top. An expense "Car" with an income "Refund" below it is mixed. The loop compares
  // with the top's income flag, so that flag must be final before it starts.
  top->flags &= static_cast<uint16_t>(~CAT_MIXED);
  for_each_sub(top->key, [&](Category *sub) {
    if (with_sub) set_income(sub);
    category_label_update(sub);
    if ((sub->flags & CAT_INCOME) != (top->flags & CAT_INCOME)) top->flags |= CAT_MIXED;
  });
  category_label_update(top);
  return changed;
}

bool category_has_budget(uint32_t key) {
  Category *cat = category_get(key);
  if (!cat) return false;
  if (cat->flags & (CAT_BUDGET | CAT_FORCED)) return true;
  if (cat->parent != 0)
    if (Category *parent = category_get(cat->parent)) return (parent->flags & (CAT_BUDGET | CAT_FORCED)) != 0;
  return false;
}

bool category_is_unbudgeted(uint32_t key) {
  Category *cat = category_get(key);
  if (!cat) return false;
  // With BudgUnExclSub the parent stands in for the subcategory, whose own budget is then not
  // looked at. The result is not the reverse of category_has_budget: an unknown key gives false in
  // both.
  if (PREFS->BudgUnExclSub && cat->parent != 0)
    if (Category *parent = category_get(cat->parent)) cat = parent;
  return (cat->flags & (CAT_BUDGET | CAT_FORCED)) == 0;
}

uint32_t category_get_main_key(uint32_t key, bool own) {
  if (own) return key;
  Category *cat = category_get(key);
  if (!cat) return 0;
  return cat->parent != 0 ? cat->parent : cat->key;
}

void category_usage_compute() {
  // The counters are added to below, so without this a second run would double them.
  for (auto &[key, cat] : GLOBALS->category_table)
    cat->nb_use_txn = cat->nb_use_txn_own = cat->nb_use_all = cat->nb_use_all_own = 0;
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue) {
      // A split transaction counts through its lines; the category of the transaction itself is
      // then left out.
      if (!txn->splits.empty())
        for (const Split &s : txn->splits) count_use(s.kcat, true);
      else
        count_use(txn->category, true);
    }
  for (auto &tpl : GLOBALS->templates) {
    if (!tpl->splits.empty())
      for (const Split &s : tpl->splits) count_use(s.kcat, false);
    else
      count_use(tpl->category, false);
  }
  for (auto &[key, pay] : GLOBALS->payee_table) count_use(pay->category, false);
  for (auto &[key, rule] : GLOBALS->rule_table) count_use(rule->category, false);
}

int category_delete_unused() {
  // The counters may be out of date, so they are taken anew. Saved filters and the vehicle
  // category do not enter that count: a category named by them alone is removed, and refs_drop
  // then takes it out of them.
  category_usage_compute();
  // A parent is unused only when its subcategories are, so removing it with
  // them removes nothing in use.
  auto removed = GLOBALS->category_table.remove_where([](const Category &cat) { return cat.nb_use_all == 0; });
  for (uint32_t key : removed) GLOBALS->category_names.remove(key);
  refs_drop(removed);
  return static_cast<int>(removed.size());
}

void category_move(uint32_t kold, uint32_t knew, bool with_sub) {
  // Moving changes references and leaves the categories themselves in place. With kold 0 it takes
  // what has no category; the `kold != 0` test is needed then, since top-level categories have
  // parent 0 and would pass for its subcategories.
  auto matches = [&](uint32_t key) {
    if (key == kold) return true;
    if (!with_sub || key == 0) return false;
    Category *cat = category_get(key);
    return cat && cat->parent == kold && kold != 0;
  };
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue) {
      bool changed = false;
      if (matches(txn->category)) {
        txn->category = knew;
        changed = true;
      }
      for (Split &s : txn->splits)
        if (matches(s.kcat)) {
          s.kcat = knew;
          changed = true;
        }
      if (changed) txn->dspflags |= TXN_DSP_CHANGED;
    }
  for (auto &tpl : GLOBALS->templates) {
    if (matches(tpl->category)) tpl->category = knew;
    for (Split &s : tpl->splits)
      if (matches(s.kcat)) s.kcat = knew;
  }
  for (auto &[key, pay] : GLOBALS->payee_table)
    if (matches(pay->category)) pay->category = knew;
  for (auto &[key, rule] : GLOBALS->rule_table)
    if (matches(rule->category)) rule->category = knew;
  // Saved filters and the vehicle category follow too (to none: they drop
  // the key).
  filter_saved_keys_move(FLT_GRP_CATEGORY, matches, knew);
  // 0 means no vehicle category; without the first test a move from 0 would set one.
  if (GLOBALS->car_category != 0 && matches(GLOBALS->car_category)) GLOBALS->car_category = knew;
}

std::vector<Category *> category_list_sorted_get(int order) {
  const auto &table = GLOBALS->category_table;
  if (order == 1)
    return table.list([](const Category *a, const Category *b) {
      return jv_string_utf8_compare(a->fullname.c_str(), b->fullname.c_str()) < 0;
    });
  // Groups by the key of the top-level category, which comes before its subcategories: tops 2 and
  // 3, with 7 under 2, give 2, 7, 3. Subcategories of one parent compare equal.
  return table.list([](const Category *a, const Category *b) {
    uint32_t ga = a->parent != 0 ? a->parent : a->key;
    uint32_t gb = b->parent != 0 ? b->parent : b->key;
    if (ga != gb) return ga < gb;
    return (a->parent == 0) && (b->parent != 0);
  });
}

void category_consistency_check(Category *cat) {
  if (!cat || cat->key == 0) return;
  if (cat->parent != 0 && !category_get(cat->parent)) {
    // Orphans are gathered under one top-level category, made when first needed. The parent key is
    // part of the index path and the full name, so names_update has to follow the new parent.
    Category *orphan = category_get_or_create("orphaned");
    if (orphan && orphan != cat) {
      cat->parent = orphan->key;
      cat->flags |= CAT_SUB;
      names_update(cat);
      g_warning("category consistency: fixed missing parent %d", static_cast<int>(orphan->key));
    }
  }
  if (!cat->name.empty()) {
    std::string s = jv_string_trimmed(cat->name.c_str());
    if (s != cat->name) {
      cat->name = std::move(s);
      record_name_fix(*cat);
      names_update(cat);
    }
  } else {
    record_name_fix(*cat);
    names_update(cat);
    g_warning("category consistency: fixed null name");
    GLOBALS->changes_count++;
  }
}

void category_anonymize(Category *cat) {
  if (!cat || cat->key == 0) return;
  cat->name = take_string(g_strdup_printf("category %d", static_cast<int>(cat->key)));
  names_update(cat);
}

int category_file_import(const char *path, std::string *error, int *added, int *applied) {
  int created = 0, used = 0;
  // Each return goes through this, so the counts are filled on failure too; lines applied before a
  // bad one stay applied.
  auto done = [&](int result) {
    if (added) *added = created;
    if (applied) *applied = used;
    return result;
  };
  std::vector<std::string> lines;
  if (!list_file_lines_read(path, lines, error)) return done(CAT_IMPORT_UNREADABLE);
  std::string top;
  for (const std::string &line : lines) {
    // The limit of 3 keeps any further ';' inside the name, which is the last field.
    g_auto(GStrv) fields = g_strsplit(line.c_str(), ";", 3);
    if (g_strv_length(fields) != 3) {
      if (error) *error = _("invalid CSV format");
      return done(CAT_IMPORT_FORMAT);
    }
    std::string catpath;
    if (fields[0][0] == '1') {
      catpath = fields[2];
      // A blank name leaves `top` empty, so the subcategory lines after it are skipped instead of
      // landing under the previous category.
      top = jv_string_trimmed(fields[2]);
    } else if (fields[0][0] == '2' && !top.empty()) {
      catpath = top + ":" + fields[2];
    }
    // Another level, or a subcategory before any top-level line, names no
    // category: the line is skipped.
    if (catpath.empty()) continue;
    const size_t before = GLOBALS->category_table.size();
    Category *cat = category_get_or_create(catpath.c_str());
    if (!cat) continue;
    const int made = static_cast<int>(GLOBALS->category_table.size() - before);
    created += made;
    // category_type_set has to stand first: behind `made > 0 ||` it would be skipped for new
    // categories, which need their type too. Importing "1;-;Car" where there is no "Car" adds 1 to
    // both counts; a second import adds 0.
    if (category_type_set(cat, fields[1][0] == '+', false) > 0 || made > 0) used++;
  }
  return done(CAT_IMPORT_OK);
}

int category_file_export(const char *path, std::string *error) {
  // Each top-level category by name, its subcategories by name right after
  // it: the reader takes a level-2 line as a child of the line-1 before it,
  // which a plain sort by full name would break ("Car-Rental" sorts between
  // "Car" and "Car:Fuel").
  auto by_name = [](const Category *a, const Category *b) {
    return jv_string_utf8_compare(a->name.c_str(), b->name.c_str()) < 0;
  };
  std::vector<Category *> tops;
  std::map<uint32_t, std::vector<Category *>> subs;
  for (auto &[key, cat] : GLOBALS->category_table) {
    if (key == 0) continue;
    if (cat->parent == 0)
      tops.push_back(cat.get());
    else
      subs[cat->parent].push_back(cat.get());
  }
  std::stable_sort(tops.begin(), tops.end(), by_name);
  std::string text;
  auto line = [&text](const Category *cat, char level) {
    text.push_back(level);
    text.push_back(';');
    text.push_back(category_get_type_char(cat));
    text.push_back(';');
    // The name is the last field: only a line break could spoil the line.
    for (char c : cat->name) text.push_back(c == '\n' || c == '\r' ? ' ' : c);
    text.push_back('\n');
  };
  // Going by the top-level categories means that a subcategory whose parent is missing is not
  // written.
  for (Category *top : tops) {
    line(top, '1');
    auto it = subs.find(top->key);
    if (it == subs.end()) continue;
    std::stable_sort(it->second.begin(), it->second.end(), by_name);
    for (Category *sub : it->second) line(sub, '2');
  }
  return list_file_write(path, text, error) ? 1 : 0;
}

namespace {

// The C locale ("C", "POSIX", "C.UTF-8") names no language: it shows the
// untranslated texts, which are English.
bool is_c_locale_name(const char *name) {
  for (const char *c : {"C", "POSIX"}) {
    const size_t n = strlen(c);
    // The character after the name is checked too, so "C.UTF-8" passes but a longer word that
    // starts with "C" does not.
    if (strncmp(name, c, n) == 0 && (name[n] == '\0' || name[n] == '.' || name[n] == '@')) return true;
  }
  return false;
}

}  // namespace

std::string category_default_file_find(std::string *language) {
  if (language) language->clear();
  std::string dir = core_callouts().datas_dir ? core_callouts().datas_dir() : std::string();
  if (dir.empty()) return {};
  std::vector<std::string> names;
  const gchar *const *langs = g_get_language_names();
  for (const gchar *const *lang = langs; lang && *lang; ++lang) names.emplace_back(*lang);
  // Just the first, preferred name is tested: GLib ends the list with "C" for other languages as
  // well, and "en" would then go ahead of the user's own.
  if (langs && langs[0] && is_c_locale_name(langs[0])) names.insert(names.begin(), "en");
  for (const std::string &lang : names) {
    // The names run from more to less specific, so a file for "fr_CA" is taken before one for
    // "fr".
    std::string path = jv_build_filename(dir, take_string(g_strdup_printf("jv-categories-%s.csv", lang.c_str())));
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      if (language) *language = lang;
      return path;
    }
  }
  return {};
}

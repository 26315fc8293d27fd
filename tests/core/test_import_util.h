// Shared pieces of the import tests: statement files written to a temporary
// folder, one import run over them, and date helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/import.h"
#include "core/jv-utils.h"
#include "core/fixture.h"
#include "test_transaction_helpers.h"
#include "wallet_builders.h"
#include "jv-paths.h"

// Dates from libofx are local days: pin the zone.
inline void import_tz_utc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// One import run over files written into its own folder.
struct ImportRun {
  TempDir dir{"jv-import-XXXXXX"};
  ImportContext ctx;

  ImportRun() { ctx.date_order = JV_DATE_YMD; }
  ~ImportRun() { import_context_free(&ctx); }

  ImportFile *add(const std::string &name, const std::string &bytes) {
    return import_file_add(ctx.files, dir.write(name, bytes).c_str());
  }
  ImportFile *add_path(const std::string &path) { return import_file_add(ctx.files, path.c_str()); }
  const ImportTxnList &load() { return import_context_load(&ctx); }

  // Options, similar and existing marks and counts of every import account.
  void review() {
    for (auto &acc : ctx.accounts) {
      import_account_apply_options(&ctx, acc.get());
      import_account_mark_similar(&ctx, acc.get());
      import_account_mark_existing(&ctx, acc.get());
      import_account_txn_count(&ctx, acc.get());
    }
  }
  void targets(uint32_t target) {
    for (auto &acc : ctx.accounts) acc->target = target;
  }
  ImportAccount *account(size_t i) { return i < ctx.accounts.size() ? ctx.accounts[i].get() : nullptr; }
  size_t staged() const { return ctx.staged.size(); }
  const ImportTxn &txn(size_t i) const { return *ctx.staged.at(i); }
  // The staged transaction of that line (record number) in the file of
  // that key; nullptr when none.
  const ImportTxn *line(int32_t line, uint32_t file_key = 1) const {
    for (const auto &t : ctx.staged)
      if (t->line == line && t->file_key == file_key) return t.get();
    return nullptr;
  }
  // Staged transactions of one import account, in staged order.
  std::vector<const ImportTxn *> of(const ImportAccount *acc) const {
    std::vector<const ImportTxn *> out;
    for (const auto &t : ctx.staged)
      if (t->account_id == acc->id) out.push_back(t.get());
    return out;
  }
};

// The bytes of a literal, NULs included.
template <size_t N>
std::string bytes_of(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// Amount texts of damaged or hostile statements, each with the value it
// reads as, or refused (`valid` false) when a reader would not read it one
// way or no ledger could hold it.
struct AmountCase {
  const char *text;
  bool valid;
  double value;
};
inline const std::vector<AmountCase> &hostile_amounts() {
  static const std::vector<AmountCase> cases = {
      {"1e308", false, 0},         {"1.5E+03", true, 1500},       {"--5", false, 0},
      {"1e309", false, 0},         {"NaN", false, 0},             {"inf", false, 0},
      {"-inf", false, 0},          {"", false, 0},                {".", false, 0},
      {"5-", false, 0},            {"1-2", false, 0},             {"(12.50)", false, 0},
      {"12abc", false, 0},         {"0x10", false, 0},            {"1.2.3", false, 0},
      {"1,234,56", false, 0},      {"1.234,567", false, 0},       {"12345,678", false, 0},
      {"1 2", false, 0},           {"1000000000000", false, 0},   {"-1e12", false, 0},
      {"999999999999.99", true, 999999999999.99},                 {"=746.36", true, 746.36},
      {"\xE2\x82\xAC -12,50", true, -12.5},                       {"-$12.50", true, -12.5},
      {"12,50 \xE2\x82\xAC", true, 12.5},                         {"1'234.50", true, 1234.5},
      {"1\xC2\xA0" "234,50", true, 1234.5},                       {"-0", true, 0},
      {"+7.25", true, 7.25},       {"1,234", true, 1234},         {"1.234,56", true, 1234.56},
      {"1,5E3", true, 1500},       {".5", true, 0.5},             {"12e", false, 0},
  };
  return cases;
}

// All transactions of the wallet, account by account in key order.
inline std::vector<const Transaction *> wallet_txns() {
  std::vector<const Transaction *> out;
  for (const auto &[key, acc] : GLOBALS->account_table)
    for (const auto &t : acc->txn_queue) out.push_back(t.get());
  return out;
}

// The folder of the public statements: "shared/fixtures" beside the source
// tree or one of its parents; empty when there is none.
inline std::string shared_fixtures_dir() {
  std::string dir = JV_TEST_DATA;
  for (int up = 0; up < 8; up++) {
    std::string candidate = dir + "/shared/fixtures";
    if (g_file_test(candidate.c_str(), G_FILE_TEST_IS_DIR)) return candidate;
    gchar *parent = g_path_get_dirname(dir.c_str());
    bool top = dir == parent;
    dir = parent;
    g_free(parent);
    if (top) break;
  }
  return {};
}

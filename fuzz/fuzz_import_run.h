// The import fuzz targets' shared run: the buffer is read from memory as a
// statement by the reader of one format, reviewed and applied to an empty
// wallet; the wallet's QIF export is then read back. Traps when a
// staged text is no valid UTF-8, an amount is not one a ledger holds, the preview counts
// differ from what the apply created, or the export does not read back.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>

#include <glib.h>

#include "core/account.h"
#include "core/export-qif.h"
#include "core/import.h"
#include "core/transaction.h"
#include "fuzz_wallet.h"

// Traps naming the check that failed.
#define FUZZ_CHECK(cond)                                    \
  do {                                                      \
    if (!(cond)) {                                          \
      fprintf(stderr, "check failed: %s\n", #cond);         \
      __builtin_trap();                                     \
    }                                                       \
  } while (0)

namespace fuzz_import {

inline bool valid(const std::string &s) { return g_utf8_validate(s.data(), (gssize)s.size(), nullptr); }

inline void check_staged(const ImportContext &ctx) {
  for (const auto &t : ctx.staged) {
    for (const std::string *s : {&t->raw_info, &t->raw_payee, &t->raw_memo, &t->fitid, &t->date_text, &t->info,
                                 &t->payee, &t->memo, &t->category, &t->tags, &t->account_name})
      FUZZ_CHECK(valid(*s));
    FUZZ_CHECK(std::isfinite(t->amount) && std::fabs(t->amount) < IMPORT_AMOUNT_MAX);
    FUZZ_CHECK(t->splits.size() <= TXN_MAX_SPLIT);
    FUZZ_CHECK(t->date == 0 || (t->date >= txn_date_min() && t->date <= txn_date_max()));
    for (const ImportSplit &s : t->splits) {
      FUZZ_CHECK(valid(s.category) && valid(s.memo));
      FUZZ_CHECK(std::isfinite(s.amount) && std::fabs(s.amount) < IMPORT_AMOUNT_MAX);
    }
  }
}

// Records the all-accounts QIF export writes: every one of every account.
inline size_t exported_records() {
  size_t n = 0;
  for (const auto &[key, acc] : GLOBALS->account_table) n += acc->txn_queue.size();
  return n;
}

// One run of `format` over the bytes; `ext` names the statement.
inline void run(const uint8_t *data, size_t size, int format, const char *ext) {
  const std::string name = std::string("statement") + ext;
  WalletEnv wallet(kFuzzToday);
  AppGlobals &globals = wallet.globals;
  // An account the statements can match by name or number.
  {
    auto acc = account_new();
    acc->name = "Bank";
    acc->number = "1234";
    account_append(acc);
  }
  // Options from the buffer's size, so the corpus covers them.
  const unsigned opt = (unsigned)size;
  {
    ImportContext ctx;
    ctx.date_order = (int)(opt % 3);
    ctx.date_gap = (int)(opt % 4);
    ctx.ofx_name = (int)(opt / 3 % 4);
    ctx.ofx_memo = (int)(opt / 12 % 4);
    ctx.qif_swap = opt & 16;
    ctx.sentence_case = opt & 32;
    ctx.toggle_amount = opt & 64;
    ctx.pending = opt & 128;
    ctx.payee_defaults = true;
    ctx.assign_rules = true;
    if (ImportFile *f = import_file_add_bytes(ctx.files, name.c_str(), format,
                                              std::string(reinterpret_cast<const char *>(data), size))) {
      import_context_load(&ctx);
      int i = 0;
      for (auto &acc : ctx.accounts) {
        if (i++ % 2) acc->target = IMPORT_TARGET_NEW;
        import_account_apply_options(&ctx, acc.get());
        import_account_mark_similar(&ctx, acc.get());
        import_account_mark_existing(&ctx, acc.get());
        import_account_txn_count(&ctx, acc.get());
      }
      check_staged(ctx);
      (void)import_file_message(f);
      const ImportApplyPreview p = import_context_apply_preview(&ctx);
      const size_t accounts = globals.account_table.size(), payees = globals.payee_table.size(),
                   cats = globals.category_table.size(), tags = globals.tag_table.size();
      const ImportApplyResult r = import_context_apply(&ctx);
      FUZZ_CHECK(r.added + r.refused == p.transactions + p.refused);
      FUZZ_CHECK((size_t)p.accounts == globals.account_table.size() - accounts);
      FUZZ_CHECK((size_t)p.payees == globals.payee_table.size() - payees);
      FUZZ_CHECK((size_t)p.categories == globals.category_table.size() - cats);
      FUZZ_CHECK((size_t)p.tags == globals.tag_table.size() - tags);
    }
    import_context_free(&ctx);
  }
  // What was imported exports and reads back record for record.
  {
    ImportContext back;
    back.date_order = wallet.prefs.ExDateFmt;
    if (import_file_add_bytes(back.files, "export.qif", IMPORT_FORMAT_QIF, export_qif_all_text())) {
      import_context_load(&back);
      size_t dated = 0;
      for (auto &acc : back.accounts) import_account_apply_options(&back, acc.get());
      for (const auto &t : back.staged) dated += t->date != 0;
      FUZZ_CHECK(back.staged.size() == exported_records());
      FUZZ_CHECK(dated == back.staged.size());
    }
    import_context_free(&back);
  }
}

}  // namespace fuzz_import

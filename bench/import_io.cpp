// Statement import benchmark.
//   import_io generate FORMAT N FILE   writes a statement of N lines (csv, qif or ofx)
//   import_io run WALLET STATEMENT     loads the wallet, imports the statement into
//                                      its account 1 with review and apply, prints the
//                                      counts and the time of each step
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <glib.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/xml-file.h"
#include "bench_env.h"

namespace {

// Resident size now, from /proc (0 when it cannot be read).
long rss_kb() {
  // The values in statm are counted in pages. The first field, the total size, is read only to
  // reach the second, the resident pages.
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  // Pages become kB through the page size: with pages of 4096 bytes, 1000 resident pages give 1000
  // * 4 = 4000 kB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// ---------------------------------------------------------------- generate

const char *const kShops[] = {"Corner Shop", "Supermarket Nord", "Bakery Martin", "Fuel Station A7", "Pharmacy",
                              "Book & Co", "Electricity SA", "Water Board", "Phone Mobile", "Insurance Mutual",
                              "Restaurant Le Port", "Cinema Lux", "Garage Dupont", "Hardware Store", "Online Market",
                              "Train Tickets", "Parking City", "Gym Club", "Florist", "Caf\xC3\xA9 du Centre"};
const char *const kMemos[] = {"weekly shopping", "card payment", "monthly bill", "direct debit", "refund",
                              "fuel", "dinner", "tickets", "subscription", "repair"};
const char *const kCats[] = {"Food:Groceries", "Food:Restaurant", "Car:Fuel", "House:Energy", "House:Water",
                             "Leisure:Cinema", "Health", "Insurance", "Phone", "Books"};

// One statement line before it is put in a format. shop, memo and cat are indexes into kShops,
// kMemos and kCats, so the ranges drawn in generate() must follow the lengths of those tables.
struct Line {
  uint32_t date;
  double amount;
  int shop, memo, cat;
  long ref;
};

// Day numbers are GLib's julian days, where 1 is 1 January of year 1: 733000 gives 2007, 11, 20.
void ymd(uint32_t julian, int &y, int &m, int &d) {
  GDate g = jv_date_of(julian);
  y = g_date_get_year(&g);
  m = g_date_get_month(&g);
  d = g_date_get_day(&g);
}

// g_ascii_formatd writes a dot as decimal separator whatever the locale, so the statement reads
// the same on every machine. The returned string is a copy, as buf ends with the call.
std::string amount_text(double a) {
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  return g_ascii_formatd(buf, sizeof buf, "%.2f", a);
}

// Builds the whole statement in memory, then writes it in one go. Returns 0 when written, 1 when
// the file cannot be written and 2 for an unknown format, which main() turns into the usage text.
// The seed is fixed, so the same format and N give the same lines.
int generate(const char *format, long n, const char *path) {
  GRand *r = g_rand_new_with_seed(7);
  // The upper bound is excluded: rnd(0, 20) gives 0 to 19, which fits the 20 shops.
  auto rnd = [&](int lo, int hi) { return g_rand_int_range(r, lo, hi); };
  GString *out = g_string_new(nullptr);
  const bool ofx = strcmp(format, "ofx") == 0, qif = strcmp(format, "qif") == 0, csv = strcmp(format, "csv") == 0;
  if (!ofx && !qif && !csv) {
    g_rand_free(r);
    g_string_free(out, TRUE);
    return 2;
  }
  // A year of statement lines inside the synthetic wallet's dates.
  const uint32_t start = 733000;
  // The account block comes before the transactions and names "Account 1", the name wallet_io
  // generate gives the account with key 1.
  if (qif) g_string_append(out, "!Account\nNAccount 1\nTBank\n^\n!Type:Bank\n");
  // The ACCTID in this header is the number wallet_io generate builds for account 1, "FR76-"
  // followed by 10000 + 1.
  if (ofx)
    g_string_append(out,
                    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
                    "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n<SIGNONMSGSRSV1><SONRS><STATUS>"
                    "<CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20100101120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
                    "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n<STMTRS><CURDEF>EUR"
                    "<BANKACCTFROM><BANKID>30004<ACCTID>FR76-10001<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                    "<BANKTRANLIST><DTSTART>20070101<DTEND>20100101\n");
  double total = 0;
  for (long i = 0; i < n; i++) {
    Line l{start + (uint32_t)(i * 365 / (n > 0 ? n : 1)), rnd(-25000, 8000) / 100.0, rnd(0, 20), rnd(0, 10),
           rnd(0, 10), 400000 + i};
    total += l.amount;
    int y, m, d;
    ymd(l.date, y, m, d);
    const std::string amt = amount_text(l.amount);
    if (csv) {
      g_string_append_printf(out, "%04d-%02d-%02d;%d;%ld;%s;%s %ld;%s;%s;%s\n", y, m, d, rnd(0, 12) == 5 ? 4 : rnd(0, 12),
                             l.ref, kShops[l.shop], kMemos[l.memo], l.ref % 1000, amt.c_str(), kCats[l.cat],
                             i % 10 == 0 ? "groceries weekly" : "");
    } else if (qif) {
      g_string_append_printf(out, "D%04d/%02d/%02d\nT%s\nC%s\nN%ld\nP%s\nM%s %ld\n", y, m, d, amt.c_str(),
                             i % 3 ? "" : "c", l.ref, kShops[l.shop], kMemos[l.memo], l.ref % 1000);
      // Of every 100 lines, the first is a transfer to Account 2, those at 20, 40, 60 and 80 are
      // splits, and the other 95 have a plain category. The test for 100 must come first, since
      // its multiples are also multiples of 20.
      if (i % 100 == 0) {
        g_string_append(out, "L[Account 2]\n");
      } else if (i % 20 == 0) {
        // a split in two
        const double half = (double)(long)(l.amount * 50) / 100.0;
        // The first half is cut to whole cents and the second takes the rest, so the parts add up
        // to T: -12.35 gives -6.17 and -6.18. The modulo wraps category 9 to 0, so the two parts
        // have different categories.
        g_string_append_printf(out, "L\nS%s\nEfirst part\n$%s\nS%s\nE\n$%s\n", kCats[l.cat], amount_text(half).c_str(),
                               kCats[(l.cat + 1) % 10], amount_text(l.amount - half).c_str());
      } else {
        g_string_append_printf(out, "L%s\n", kCats[l.cat]);
      }
      g_string_append(out, "^\n");
    } else {
      static const char *const types[] = {"DEBIT", "POS", "CHECK", "PAYMENT", "DIRECTDEBIT", "FEE", "ATM", "XFER"};
      // The type follows the sign of the amount: credits alternate between two types, while the
      // rest, zero included, go through the eight debit types by line number.
      const char *type = l.amount > 0 ? (i % 2 ? "CREDIT" : "DEP") : types[i % 8];
      g_string_append_printf(out, "<STMTTRN><TRNTYPE>%s<DTPOSTED>%04d%02d%02d120000<TRNAMT>%s<FITID>%ld", type, y, m,
                             d, amt.c_str(), 90000000 + i);
      if (strcmp(type, "CHECK") == 0) g_string_append_printf(out, "<CHECKNUM>%ld", l.ref % 100000);
      g_string_append_printf(out, "<NAME>%s<MEMO>%s %ld</STMTTRN>\n", kShops[l.shop], kMemos[l.memo], l.ref % 1000);
    }
  }
  if (ofx)
    g_string_append_printf(out,
                           "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>%s<DTASOF>20100101</LEDGERBAL>\n"
                           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n",
                           amount_text(total + 1000).c_str());
  std::string text(out->str, out->len);
  g_string_free(out, TRUE);
  g_rand_free(r);
  // The OFX text holds a Latin-1 name: write it in the charset it declares.
  if (ofx) {
    // The accented shop name shrinks from two bytes to one, so the length must be taken again from
    // the result. If the conversion fails, latin is null, the text stays in UTF-8 and g_free does
    // nothing.
    gchar *latin = g_convert(text.data(), (gssize)text.size(), "ISO-8859-1", "UTF-8", nullptr, nullptr, nullptr);
    if (latin) text = latin;
    g_free(latin);
  }
  if (!g_file_set_contents(path, text.data(), (gssize)text.size(), nullptr)) {
    fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  printf("wrote %ld %s lines to %s (%zu bytes)\n", n, format, path, text.size());
  return 0;
}

// ---------------------------------------------------------------- run

int run(const char *wallet, const char *statement) {
  // The load time covers sorting the queues and computing the balances as well as reading the
  // file. The result is tested after the clock stops.
  WalletEnv env(kBenchToday);
  double t0 = now_s();
  int lr = xml_file_load(wallet);
  account_txn_queues_sort();
  account_balances_compute(false);
  double t1 = now_s();
  if (lr != XML_LOAD_OK) {
    fprintf(stderr, "cannot load %s (%d)\n", wallet, lr);
    return 1;
  }
  // Counted before the import, as the apply step adds transactions to these same queues.
  const size_t wallet_txns = [] {
    size_t n = 0;
    for (auto &[k, a] : GLOBALS->account_table) n += a->txn_queue.size();
    return n;
  }();
  Account *target = account_get(1);
  if (!target) {
    fprintf(stderr, "the wallet has no account 1\n");
    return 1;
  }
  // Memory is noted before the import context exists, as the base for the "above the wallet"
  // figure printed at the end.
  const long rss_wallet = rss_kb(), peak_wallet = peak_kb();

  ImportContext ctx;
  ctx.date_order = JV_DATE_YMD;
  ctx.date_gap = 2;
  ctx.ofx_name = PREFS->OfxName;
  ctx.ofx_memo = PREFS->OfxMemo;
  ctx.payee_defaults = true;
  ctx.assign_rules = true;
  double t2 = now_s();
  if (!import_file_add(ctx.files, statement)) {
    fprintf(stderr, "cannot add %s\n", statement);
    return 1;
  }
  import_context_load(&ctx);
  double t3 = now_s();
  int similar = 0, existing = 0;
  // Every account of the statement is sent to the same wallet account, whatever target the reader
  // gave it. The time of the options and of the search for similar lines is measured together.
  for (auto &acc : ctx.accounts) {
    acc->target = target->key;
    import_account_apply_options(&ctx, acc.get());
    similar += import_account_mark_similar(&ctx, acc.get());
  }
  double t4 = now_s();
  for (auto &acc : ctx.accounts) {
    existing += import_account_mark_existing(&ctx, acc.get());
    import_account_txn_count(&ctx, acc.get());
  }
  double t5 = now_s();
  // The preview must run before the apply: it tells what would be created, and the apply then
  // creates it.
  ImportApplyPreview preview = import_context_apply_preview(&ctx);
  double t6 = now_s();
  ImportApplyResult res = import_context_apply(&ctx);
  double t7 = now_s();
  const long peak_end = peak_kb();
  // The message and the staged count are copied out before the context is freed, because they are
  // printed after it. files[0] exists, since import_file_add succeeded above.
  const std::string message = import_file_message(ctx.files[0].get());
  const size_t staged = ctx.staged.size();
  import_context_free(&ctx);

  printf("wallet: %zu transactions, load %.3f s\n", wallet_txns, t1 - t0);
  printf("statement: %s\n", statement);
  if (!message.empty()) printf("file message: %s\n", message.c_str());
  printf("counts: read %zu, similar %d, existing %d, added %d, refused %d\n", staged, similar, existing, res.added,
         res.refused);
  printf("to create: %d accounts, %d payees, %d categories, %d tags\n", preview.accounts, preview.payees,
         preview.categories, preview.tags);
  printf("read:          %.3f s\n", t3 - t2);
  printf("options+similar: %.3f s\n", t4 - t3);
  printf("existing:      %.3f s\n", t5 - t4);
  printf("preview:       %.3f s\n", t6 - t5);
  printf("apply:         %.3f s\n", t7 - t6);
  // Runs from before the file is added to the end of the apply, so it is the sum of the five steps
  // above.
  printf("read+review+apply: %.3f s\n", t7 - t2);
  printf("memory: wallet resident %.1f MB (peak %.1f MB), peak at the end %.1f MB, above the wallet %.1f MB\n",
         rss_wallet / 1024.0, peak_wallet / 1024.0, peak_end / 1024.0, (peak_end - rss_wallet) / 1024.0);
  return 0;
}

int usage() {
  fprintf(stderr, "usage: import_io generate csv|qif|ofx N FILE | import_io run WALLET STATEMENT\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  // The reader's and libofx's warnings are not what is measured.
  g_log_set_handler(nullptr, (GLogLevelFlags)(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                    [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
  // N may be 0, which writes a statement with no transactions; a negative N gets the usage text.
  if (argc == 5 && strcmp(argv[1], "generate") == 0) {
    long n = strtol(argv[3], nullptr, 10);
    if (n < 0) return usage();
    int rc = generate(argv[2], n, argv[4]);
    return rc == 2 ? usage() : rc;
  }
  if (argc == 4 && strcmp(argv[1], "run") == 0) return run(argv[2], argv[3]);
  return usage();
}

// Statements given in memory: read as the same bytes in a file are.
#include <glib.h>

#include <sstream>
#include <string>

#include "core/import.h"
#include "test_import_util.h"

namespace {

class ImportBytesTest : public WalletTest {
 protected:
  void SetUp() override { import_tz_utc(); }
};

// Everything a load leaves in the context that the later steps read.
std::string load_picture(const ImportContext &ctx) {
  // One line of text per file, account and record, so two loads can be compared as strings and a
  // failure prints the difference. Amounts are written with the stream's default six digits, so
  // smaller differences do not show.
  std::ostringstream out;
  for (const auto &f : ctx.files)
    out << "file " << f->path << " format " << f->format << " status " << f->status << " encoding " << f->encoding
        << " ofx " << f->ofx_result << " invalid " << f->invalid_lines << " log " << f->error_log << "\n";
  for (const auto &a : ctx.accounts)
    out << "account " << a->id << " " << a->name << " [" << a->number << "] card " << a->credit_card << " type "
        << a->type << " initial " << a->initial << "\n";
  for (const auto &t : ctx.staged) {
    out << "txn " << t->account_id << " " << t->line << " " << t->date_text << " " << t->amount << " " << t->raw_info
        << "|" << t->raw_payee << "|" << t->raw_memo << "|" << t->fitid << "|" << t->category << "|" << t->tags
        << " mode " << t->paymode << " st " << t->reconciled << t->cleared;
    for (const ImportSplit &s : t->splits) out << " split " << s.category << " " << s.amount << " " << s.memo;
    out << "\n";
  }
  return out.str();
}

TEST_F(ImportBytesTest, EveryFormatStagesFromMemoryWhatItStagesFromTheFile) {
  const char *files[] = {"seeds/csv/ledger.csv",       "seeds/csv/bad-lines.csv", "seeds/qif/accounts.qif",
                         "seeds/qif/mixed.qif",        "household.qif",           "seeds/ofx/bank.ofx",
                         "seeds/ofx/two-statements.ofx", "seeds/ofx/broken.ofx",  "seeds/ofx/xml211.ofx"};
  for (const char *name : files) {
    const std::string path = std::string(JV_TEST_DATA) + "/import/" + name;
    g_autofree gchar *bytes = nullptr;
    gsize size = 0;
    // The size is kept next to the buffer, so the string below holds the file's exact bytes even
    // with a zero byte among them.
    ASSERT_TRUE(g_file_get_contents(path.c_str(), &bytes, &size, nullptr)) << path;

    ImportRun from_file;
    ImportFile *f = from_file.add_path(path);
    ASSERT_NE(f, nullptr) << name;
    from_file.load();
    ImportRun from_memory;
    // Path and format are taken from the file already added, because both appear in the text that
    // is compared.
    ASSERT_NE(import_file_add_bytes(from_memory.ctx.files, path.c_str(), f->format, std::string(bytes, size)), nullptr);
    from_memory.load();

    // Two empty results would be equal as well, so the file has to stage something first.
    EXPECT_GT(from_file.staged(), 0u) << name;
    EXPECT_EQ(load_picture(from_memory.ctx), load_picture(from_file.ctx)) << name;
  }
}

TEST_F(ImportBytesTest, TheDataFileFormatIsRefusedAndAnUnknownOneKept) {
  ImportFileList files;
  // A refusal returns null and leaves the list as it was.
  EXPECT_EQ(import_file_add_bytes(files, "wallet.xjv", IMPORT_FORMAT_DATAFILE, "<jarvelle v=\"1.6\">"), nullptr);
  EXPECT_TRUE(files.empty());
  ImportFile *a = import_file_add_bytes(files, "a.txt", IMPORT_FORMAT_UNKNOWN, "hello");
  // The same name a second time is accepted for bytes in memory, whereas a path is added only
  // once. The two entries are told apart by their keys.
  ImportFile *b = import_file_add_bytes(files, "a.txt", IMPORT_FORMAT_QIF, "!Type:Bank\n");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->status, IMPORT_FILE_UNRECOGNISED);
  EXPECT_EQ(b->key, a->key + 1);
}

}  // namespace

// The document written for a wallet, byte for byte, and the save itself.
#include <fcntl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/fixture.h"
#include "core/xml-file-internal.h"
#include "core/xml-file.h"
#include "core/test_xml_sample.h"
#include "core/wallet_builders.h"
#include "jv-paths.h"

namespace {

// Checks the text written for a wallet and the way it reaches the disk. The text tests build the
// document in memory and compare it with literals, a stored file, or the result of loading it
// again. The save tests work in a temporary folder, look at contents, modes, links and the number
// of files left, and swap the write function to bring about failures. Building also changes the
// wallet, as it clears run-time marks and sorts the templates. An unreadable file is read as
// "<unreadable>", so that a comparison fails with a visible reason.
std::string read_file(const std::string &path) {
  gchar *c = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(path.c_str(), &c, &n, nullptr)) return "<unreadable>";
  std::string s(c, n);
  g_free(c);
  return s;
}

std::string golden_path() { return std::string(JV_TEST_DATA) + "/xml/golden.xjv"; }

class XmlWriterTest : public WalletTest {};

TEST_F(XmlWriterTest, EmptyWalletDocument) {
  std::string doc = xml_document_build();
  // The version is 1.6 with 17 significant digits, hence the final 1. The head stops at the title,
  // whose value is not checked here.
  const std::string head =
      "<?xml version=\"1.0\"?>\n"
      "<jarvelle v=\"1.6000000000000001\" d=\"051004\">\n"
      "<properties title=\"";
  ASSERT_EQ(doc.compare(0, head.size(), head), 0) << doc;
  // The pattern runs across the line end, so the first currency must follow the properties with
  // nothing in between.
  EXPECT_NE(doc.find(" curr=\"1\" auto_smode=\"0\" auto_weekday=\"1\" auto_nbmonths=\"1\" earnbyh=\"0\"/>\n<cur key=\"1\""),
            std::string::npos)
      << doc;
  // 12 is the length of the closing tag, 11 characters, plus the newline.
  EXPECT_EQ(doc.substr(doc.size() - 12), "</jarvelle>\n");
  for (const char *kind : {"<grp", "<account", "<pay", "<cat", "<tag", "<asg", "<fav", "<ope", "<flt"})
    EXPECT_EQ(doc.find(kind), std::string::npos) << kind;
}

TEST_F(XmlWriterTest, GoldenDocument) {
  xml_sample_wallet_fill();
  std::string doc = xml_document_build();
  std::string want = read_file(golden_path());
  EXPECT_EQ(doc, want);
}

TEST_F(XmlWriterTest, SaveClearsRunTimeMarksAndSortsTemplates) {
  xml_sample_wallet_fill();
  // Called only for what it does to the wallet; the text is not needed.
  xml_document_build();
  EXPECT_EQ(account_get(1)->dspflags, 0);
  EXPECT_EQ(account_get(1)->txn_queue[0]->dspflags, 0);
  EXPECT_EQ(assign_get(1)->flags & ASGF_PREFILLED, 0);
  ASSERT_EQ(GLOBALS->templates.size(), 2u);
  // The sample adds "Zoo rent" first, so this order shows that the wallet's own list was sorted,
  // not just the output.
  EXPECT_EQ(GLOBALS->templates[0]->wording, "Allowance");
  EXPECT_EQ(GLOBALS->templates[1]->wording, "Zoo rent");
}

TEST_F(XmlWriterTest, TemplatesWrittenInNameOrder) {
  // the names collation: case folded, an accented letter beside its base
  const char *memos[] = {"Zoo", "Beta", "\xC3\x89" "clair", "alpha"};
  uint32_t key = 1;
  // Keys are given in the order of the array, so "Zoo" has 1 and "alpha" has 4; an order by key
  // would fail below.
  for (const char *m : memos) TemplateBuilder().key(key++).memo(m).put();
  std::string doc = xml_document_build();
  size_t a = doc.find("wording=\"alpha\""), b = doc.find("wording=\"Beta\""),
         e = doc.find("wording=\"\xC3\x89" "clair\""), z = doc.find("wording=\"Zoo\"");
  // Testing only the last position is enough: npos is the largest value, so if one of the others
  // were missing, a comparison in the chain below would fail.
  ASSERT_NE(z, std::string::npos) << doc;
  EXPECT_LT(a, b);
  EXPECT_LT(b, e);
  EXPECT_LT(e, z);
  EXPECT_EQ(GLOBALS->templates[0]->wording, "alpha");
  EXPECT_EQ(GLOBALS->templates[3]->wording, "Zoo");
}

// Equal memos are ordered by key: a file the program wrote gives the same
// bytes back after a load and a save, however often.
TEST_F(XmlWriterTest, TemplatesOfEqualMemoKeepTheirPlaceAcrossLoadAndSave) {
  // Added as 3, 1, 2, so neither the order of adding nor its reverse gives the expected 1, 2, 3.
  for (uint32_t key : {3u, 1u, 2u}) TemplateBuilder().key(key).memo("rent").amount(-(double)key).put();
  std::string doc = xml_document_build();
  size_t k1 = doc.find("<fav key=\"1\""), k2 = doc.find("<fav key=\"2\""), k3 = doc.find("<fav key=\"3\"");
  ASSERT_NE(k3, std::string::npos) << doc;
  EXPECT_LT(k1, k2);
  EXPECT_LT(k2, k3);
  for (int round = 0; round < 2; round++) {
    wallet_cleanup(true);
    // Each round loads into a new wallet, so nothing but the document itself can supply the order.
    wallet_setup(1);
    ASSERT_EQ(xml_buffer_load(doc.data(), doc.size(), "again"), XML_LOAD_OK);
    EXPECT_EQ(xml_document_build(), doc) << "round " << round;
  }
}

TEST(XmlTextForm, Escapes) {
  // Rules behind the table: C0 controls, DEL and the C1 controls shown become references, but
  // U+0085 and U+00A0 stay as bytes. EF BF BD is the replacement character U+FFFD. A surrogate
  // such as ED A0 80 gives one for each of its three bytes, while a lone E9 gives one and the "x"
  // after it survives.
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"a&b<c>d'e\"f", "a&amp;b&lt;c&gt;d&apos;e&quot;f"},
      {"tab\there", "tab&#x9;here"},
      {"l1\nl2\r", "l1&#xa;l2&#xd;"},
      {"\x01\x08\x0b\x0c\x1f\x7f", "&#x1;&#x8;&#xb;&#xc;&#x1f;&#x7f;"},
      {"\xC2\x80\xC2\x84\xC2\x85\xC2\x9f\xC2\xA0", "&#x80;&#x84;\xC2\x85&#x9f;\xC2\xA0"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // invalid UTF-8 never reaches the file
      {"bad\xE9x", "bad\xEF\xBF\xBDx"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto &c : cases) EXPECT_EQ(xml_notes_escape(c.in), c.out) << c.in;
  EXPECT_EQ(xml_notes_escape(nullptr), "");
  // the length bounds the text, and a NUL ends it; the output is appended
  struct Bounded {
    // A std::string, because a plain C string could not carry text beyond a NUL.
    std::string in;
    // Counted in bytes: 4 of "abc&def" takes in the ampersand and 3 stops before it. The long
    // entry is 37 bytes in all, with the accented letter counting as two.
    size_t len;
    const char *out;
  } bounded[] = {
      {"abc&def", 4, ">abc&amp;"},
      {"abc&def", 3, ">abc"},
      {std::string("ab\0cd", 5), 5, ">ab"},
      {std::string("\0ab", 3), 3, ">"},
      {"plain words, then \xC3\xA9 and \x01 at the end", 37, ">plain words, then \xC3\xA9 and &#x1; at the end"},
      {"\xE2\x82\xAC", 2, ">\xEF\xBF\xBD\xEF\xBF\xBD"},  // a sequence cut by the length
  };
  for (const auto &b : bounded) {
    // Starts with a character of its own, to show that the function appends and does not replace.
    std::string out = ">";
    xml_text_escape_append(out, b.in.data(), b.len);
    EXPECT_EQ(out, b.out) << b.in;
  }
}

TEST_F(XmlWriterTest, InvalidUtf8InRecordsIsRepaired) {
  auto p = std::make_unique<Payee>();
  p->key = 7;
  p->name = "Caf\xE9";
  GLOBALS->payee_table[7] = std::move(p);
  std::string doc = xml_document_build();
  // With a length given, g_utf8_validate also refuses NUL bytes inside the text.
  EXPECT_TRUE(g_utf8_validate(doc.data(), (gssize)doc.size(), nullptr));
  EXPECT_NE(doc.find("<pay key=\"7\" name=\"Caf\xEF\xBF\xBD\"/>"), std::string::npos) << doc;
}

TEST_F(XmlWriterTest, SaveWritesDocumentWithPrivateMode) {
  xml_sample_wallet_fill();
  TempDir dir{"jv-xml-XXXXXX"};
  std::string path = dir.file("w.xjv");
  ASSERT_EQ(xml_file_save(path.c_str()), XML_SAVE_OK);
  // Building a second time must give the same bytes, although the save has already changed the
  // wallet.
  EXPECT_EQ(read_file(path), xml_document_build());
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.count(), 1);  // no temporary left

  // an existing file keeps its mode
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(xml_file_save(path.c_str()), XML_SAVE_OK);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(XmlWriterTest, FailedSaveLeavesOldFileIntact) {
  TempDir dir{"jv-xml-XXXXXX"};
  std::string path = dir.file("w.xjv");
  const std::string old = "previous contents\n";
  ASSERT_TRUE(g_file_set_contents(path.c_str(), old.data(), (gssize)old.size(), nullptr));
  xml_sample_wallet_fill();

  // Each function stands in for write(2): it returns the number of bytes taken, or -1 with errno
  // set.
  struct Seam {
    const char *what;
    XmlWriteFn fn;
  } seams[] = {
      {"disk full", [](int, const void *, size_t) -> long { errno = ENOSPC; return -1; }},
      {"no progress", [](int, const void *, size_t) -> long { return 0; }},
      {"fails after a short write",
       [calls = 0](int fd, const void *b, size_t n) mutable -> long {
         // The first call takes at most 10 bytes, so the error comes when the temporary file
         // already has content.
         if (calls++ == 0) return (long)::write(fd, b, n < 10 ? n : 10);
         errno = EIO;
         return -1;
       }},
  };
  for (auto &s : seams) {
    xml_save_write_fn_set(s.fn);
    EXPECT_EQ(xml_file_save(path.c_str()), XML_SAVE_FAILED) << s.what;
    // The write function is a global setting, not an argument of the save, so it has to be taken
    // off again or later saves would use it.
    xml_save_write_fn_set(nullptr);
    EXPECT_EQ(read_file(path), old) << s.what;
    EXPECT_EQ(dir.count(), 1) << s.what << ": temporary file left";
  }

  // EINTR is retried, not an error
  xml_save_write_fn_set([first = true](int fd, const void *b, size_t n) mutable -> long {
    // Only the first call is interrupted; the retry goes through the real write and must still
    // give the whole document.
    if (first) {
      first = false;
      errno = EINTR;
      return -1;
    }
    return (long)::write(fd, b, n);
  });
  EXPECT_EQ(xml_file_save(path.c_str()), XML_SAVE_OK);
  xml_save_write_fn_set(nullptr);
  EXPECT_EQ(read_file(path), xml_document_build());
}

TEST_F(XmlWriterTest, UnwritablePlaces) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TempDir dir{"jv-xml-XXXXXX"};
  std::string path = dir.file("w.xjv");
  const std::string old = "old\n";
  ASSERT_TRUE(g_file_set_contents(path.c_str(), old.data(), (gssize)old.size(), nullptr));

  // The file itself could be written, but the save needs to create its temporary file in the same
  // folder, and mode 0500 does not allow that.
  ASSERT_EQ(chmod(dir.path.c_str(), 0500), 0);  // read-only folder
  EXPECT_EQ(xml_file_save(path.c_str()), XML_SAVE_FAILED);
  // The folder is opened again first, so the next refusal can come only from the mode of the file.
  ASSERT_EQ(chmod(dir.path.c_str(), 0700), 0);
  EXPECT_EQ(read_file(path), old);
  EXPECT_EQ(dir.count(), 1);

  // A rename over the file needs rights on the folder only, so the save has to look at the mode of
  // the file itself; it reports this with a result of its own.
  ASSERT_EQ(chmod(path.c_str(), 0400), 0);  // read-only file
  EXPECT_EQ(xml_file_save(path.c_str()), XML_SAVE_NOT_WRITABLE);
  EXPECT_EQ(read_file(path), old);

  EXPECT_EQ(xml_file_save(dir.file("missing/w.xjv").c_str()), XML_SAVE_FAILED);
}

// A save through a link writes the file the link names, creating it when it
// does not exist yet, and keeps the link; a link into a missing folder or a
// loop of links is refused and kept.
TEST_F(XmlWriterTest, SaveThroughLinkKeepsLink) {
  TempDir dir{"jv-xml-XXXXXX"};
  // Uses lstat, because stat would follow the link and describe its target.
  auto is_link = [](const std::string &p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  };
  const std::string real = dir.file("real.xjv"), dangling = dir.file("new.xjv");
  ASSERT_TRUE(g_file_set_contents(real.c_str(), "old", 3, nullptr));
  // The target is the text stored in the link and may be relative; written is the full path where
  // the document must turn up.
  struct {
    std::string link, target, written;
  } cases[] = {
      {dir.file("link.xjv"), real, real},
      {dir.file("link-new.xjv"), "new.xjv", dangling},  // relative to the link's folder
  };
  for (auto &c : cases) {
    ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0);
    ASSERT_EQ(xml_file_save(c.link.c_str()), XML_SAVE_OK) << c.link;
    EXPECT_TRUE(is_link(c.link)) << c.link;
    EXPECT_EQ(read_file(c.written), xml_document_build()) << c.link;
  }
  // Two links and the two files they name; a temporary file left behind would make it five.
  EXPECT_EQ(dir.count(), 4);

  const std::string nowhere = dir.file("nowhere.xjv"), loop = dir.file("loop.xjv");
  ASSERT_EQ(symlink(dir.file("missing/x.xjv").c_str(), nowhere.c_str()), 0);
  // This link names itself, so following it never ends at a file.
  ASSERT_EQ(symlink("loop.xjv", loop.c_str()), 0);
  for (const std::string &l : {nowhere, loop}) {
    EXPECT_EQ(xml_file_save(l.c_str()), XML_SAVE_FAILED) << l;
    EXPECT_TRUE(is_link(l)) << l;
  }
  // The four from before plus the two refused links: neither a target nor a temporary file was
  // created.
  EXPECT_EQ(dir.count(), 6);
}

// A save killed before its rename leaves its temporary file; the next
// successful save of that file removes such leftovers once they are a day
// old, and nothing else.
TEST_F(XmlWriterTest, LeftoversOfKilledSavesAreRemovedOnceADayOld) {
  TempDir dir{"jv-xml-XXXXXX"};
  const std::string path = dir.file("w.xjv"), other = dir.file("other.xjv");
  xml_sample_wallet_fill();
  // a child process dies in the middle of writing, as a killed program would
  auto killed_save = [](const std::string &target) {
    // Empties the stdio buffers before the fork, so the child does not start with copies of
    // pending output.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The child writes at most 64 bytes and exits inside the write call, so no cleanup code of
      // the save gets to run.
      xml_save_write_fn_set([](int fd, const void *b, size_t n) -> long {
        (void)::write(fd, b, n < 64 ? n : 64);
        _exit(0);
      });
      xml_file_save(target.c_str());
      // Reached only when the save returns without writing; it keeps the child from running on
      // into the rest of the test.
      _exit(1);
    }
    int status = 0;
    // Waits for the child, so its temporary file is in place before the folder is listed.
    waitpid(pid, &status, 0);
  };
  auto age = [](const std::string &p, long seconds) {
    // One entry is the access time, the other the modification time; both are moved back by the
    // same amount.
    struct timeval tv[2];
    gettimeofday(&tv[0], nullptr);
    tv[0].tv_sec -= seconds;
    tv[1] = tv[0];
    ASSERT_EQ(utimes(p.c_str(), tv), 0);
  };
  killed_save(path);
  killed_save(path);
  killed_save(other);
  std::vector<std::string> left = dir.names();
  // The two killed saves of w.xjv left separate files, so each save picks a new temporary name,
  // and w.xjv itself was never created.
  ASSERT_EQ(left.size(), 3u);
  for (const std::string &n : left) EXPECT_EQ(n[0], '.') << n << ": a temporary file is hidden";
  std::vector<std::string> mine;
  for (const std::string &n : left)
    if (n.rfind(".w.xjv", 0) == 0) mine.push_back(n);
  ASSERT_EQ(mine.size(), 2u);
  age(dir.file(mine[0]), 2 * 24 * 3600);   // two days old: removed
  age(dir.file(mine[1]), 12 * 3600);       // half a day: may still be a save in progress
  for (const std::string &n : left)
    if (n.rfind(".other.xjv", 0) == 0) age(dir.file(n), 2 * 24 * 3600);  // another file's
  // Starts like a leftover of w.xjv and is made just as old, yet must stay: matching by that
  // prefix alone would delete it.
  const std::string unrelated = dir.write(".w.xjv.notes", "mine");
  age(unrelated, 2 * 24 * 3600);

  ASSERT_EQ(xml_file_save(path.c_str()), XML_SAVE_OK);
  std::vector<std::string> now = dir.names();
  EXPECT_EQ(std::count(now.begin(), now.end(), mine[0]), 0) << "old leftover kept";
  EXPECT_EQ(std::count(now.begin(), now.end(), mine[1]), 1);
  EXPECT_EQ(std::count(now.begin(), now.end(), ".w.xjv.notes"), 1);
  // Three leftovers and the notes make 4; the save adds w.xjv and removes one old leftover, which
  // gives 4 again.
  EXPECT_EQ(now.size(), 4u);  // w.xjv, the fresh leftover, the other file's, the notes
}

TEST_F(XmlWriterTest, SaveToDirectoryFails) {
  TempDir dir{"jv-xml-XXXXXX"};
  EXPECT_EQ(xml_file_save(dir.path.c_str()), XML_SAVE_FAILED);
  // a folder that cannot hold the temporary file (here: a plain file)
  std::string plain = dir.file("plain");
  ASSERT_TRUE(g_file_set_contents(plain.c_str(), "x", 1, nullptr));
  EXPECT_EQ(xml_file_save((plain + "/w.xjv").c_str()), XML_SAVE_FAILED);
  // Only the plain file is there: neither attempt left anything in the folder.
  EXPECT_EQ(dir.count(), 1);
}

}  // namespace

namespace {

TEST(XmlAmountForm, SameAsGlibDtostr) {
  // Edge cases among them: negative zero, the smallest and the largest double, and 1e17, where 17
  // digits no longer suffice for plain notation and the exponent form begins.
  const double values[] = {0,      -0.0,   0.1,     -12.5,   1e-20,  1e300, -1e-300, 123456789.123456789,
                           1.0 / 3, 5e-324, 1.7976931348623157e308, 100,    -500,    2.5e15, 1e17, 0.30000000000000004};
  for (double v : values) {
    char want[G_ASCII_DTOSTR_BUF_SIZE];
    // GLib writes a decimal point whatever the locale, so the expected text does not depend on
    // where the test runs.
    g_ascii_dtostr(want, sizeof want, v);
    std::string got;
    xml_amount_append(got, v);
    EXPECT_EQ(got, want) << v;
  }
}

}  // namespace

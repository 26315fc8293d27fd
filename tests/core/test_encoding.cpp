// Charset table, guessing, file detection and UTF-8 repair.
#include <gtest/gtest.h>

#include <string>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/encoding.h"
#include "wallet_builders.h"

namespace {

// Fixture for the tests that need real files: it owns a temporary directory and writes byte
// strings into it.
class EncodingFiles : public ::testing::Test {
 protected:
  TempDir tmp_{"jv-enc-XXXXXX"};
  // Owns the characters that write() returns a pointer to, so that pointer is good until the next
  // write() call.
  std::string last;

  void SetUp() override { ASSERT_FALSE(tmp_.path.empty()); }
  const char *write(const char *name, const std::string &bytes) {
    last = tmp_.write(name, bytes);
    return last.c_str();
  }
};

TEST(Encoding, Table) {
  ASSERT_NE(encoding_get(0), nullptr);
  EXPECT_STREQ(encoding_get(0)->charset, "ISO-8859-1");
  EXPECT_STREQ(encoding_get(8)->charset, "ISO-8859-8-I");
  EXPECT_STREQ(encoding_get(16)->charset, "UTF-16");
  EXPECT_STREQ(encoding_get(47)->charset, "KOI8-R");
  EXPECT_STREQ(encoding_get(62)->charset, "WINDOWS-1258");
  for (int i = 0; i < ENCODING_COUNT; i++) EXPECT_EQ(encoding_get(i)->index, i);
  // WINDOWS-1258 at 62 ends the indexed range, and UTF-8 has index 64 with a getter of its own, so
  // 63 belongs to no entry.
  EXPECT_EQ(encoding_get(63), nullptr);
  EXPECT_EQ(encoding_get(-1), nullptr);
  EXPECT_EQ(encoding_get_utf8()->index, 64);
  EXPECT_STREQ(encoding_get_utf8()->charset, "UTF-8");
}

TEST(Encoding, GuessAndConvert) {
  // Starting from a non-null text shows that the null checked below was stored by the call on null
  // input.
  const char *charset = "unset";
  // 0xE9 opens a three-byte UTF-8 sequence and nothing follows it, so the text is not UTF-8. It is
  // read as ISO-8859-1, where 0xE9 is U+00E9, or C3 A9 in UTF-8.
  auto out = encoding_convert_guess("caf\xE9", &charset);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, "caf\xC3\xA9");
  EXPECT_STREQ(charset, "ISO-8859-1");
  EXPECT_FALSE(encoding_convert_guess(nullptr, &charset).has_value());
  EXPECT_EQ(charset, nullptr);

  EXPECT_EQ(encoding_to_utf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(encoding_to_utf8("d\xC3\xA9j\xC3\xA0"), "d\xC3\xA9j\xC3\xA0");  // already UTF-8
  EXPECT_EQ(encoding_to_utf8(""), "");

  auto koi = encoding_convert_from("\xF0\xD2\xC9", -1, "KOI8-R");
  ASSERT_TRUE(koi.has_value());
  EXPECT_EQ(*koi, "\xD0\x9F\xD1\x80\xD0\xB8");  // "При"
  EXPECT_FALSE(encoding_convert_from("x", -1, "NO-SUCH-CHARSET").has_value());
}

// Bytes 0x80 to 0x9F are control codes in ISO-8859-1 but mostly printable in Windows-1252, so one
// of them turns the guess to Windows-1252 unless that charset leaves the byte undefined.
TEST(Encoding, BytesOfWindowsTextAreNoControlCodes) {
  struct Case {
    const char *bytes, *charset, *utf8;
  } cases[] = {
      {"caf\xE9", "ISO-8859-1", "caf\xC3\xA9"},
      // euro sign, typographic quotes and dash of Windows-1252
      {"\x80 5 \x93q\x94 \x96", "WINDOWS-1252", "\xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x93"},
      {"caf\xE9 \x80", "WINDOWS-1252", "caf\xC3\xA9 \xE2\x82\xAC"},
      // 0x81 is no Windows-1252 character
      {"a\x81", "ISO-8859-1", "a\xC2\x81"},
  };
  for (const Case &c : cases) {
    const char *charset = nullptr;
    auto out = encoding_convert_guess(c.bytes, &charset);
    ASSERT_TRUE(out.has_value()) << c.bytes;
    EXPECT_STREQ(charset, c.charset) << c.bytes;
    EXPECT_EQ(*out, c.utf8);
    EXPECT_EQ(encoding_to_utf8(c.bytes), c.utf8);
  }
}

// One U+FFFD stands for a whole broken sequence: E2 82 before "z" gives a single EF BF BD, while
// in C3 C3 A9 just the first C3 is replaced.
TEST(Encoding, RepairReplacesInvalidSequences) {
  struct {
    std::string in, out;
    bool changed;
  } cases[] = {
      {"plain", "plain", false},
      {"caf\xC3\xA9", "caf\xC3\xA9", false},
      {"caf\xE9!", "caf\xEF\xBF\xBD!", true},
      {"a\xE2\x82z", "a\xEF\xBF\xBDz", true},          // truncated sequence
      {"\xC3\xC3\xA9", "\xEF\xBF\xBD\xC3\xA9", true},  // bad lead, then a good letter
      {std::string("a\0\xFF", 3), std::string("a\0\xEF\xBF\xBD", 5), true},
      {"end\xC3", "end\xEF\xBF\xBD", true},
  };
  for (auto &c : cases) {
    std::string s = c.in;
    EXPECT_EQ(encoding_utf8_repair(s), c.changed);
    EXPECT_EQ(s, c.out);
    // g_utf8_validate() with an explicit length rejects embedded NUL bytes, so the case that holds
    // one needs the second condition.
    EXPECT_TRUE(g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr) || s.find('\0') != std::string::npos);
  }
}

TEST_F(EncodingFiles, DetectFiles) {
  EXPECT_STREQ(encoding_file_detect(write("latin1.csv", "date;memo\r\n01/02/2024;caf\xE9\r\n")), "ISO-8859-1");
  EXPECT_STREQ(encoding_file_detect(write("bom.csv", "\xEF\xBB\xBF" "date;memo\r\n01/02/2024;caf\xC3\xA9\r\n")),
               "UTF-8");
  EXPECT_STREQ(encoding_file_detect(write("ascii.txt", "plain ascii\r\nline two\n")), "UTF-8");
  EXPECT_STREQ(encoding_file_detect(write("empty.txt", "")), "UTF-8");
  // A UTF-16 file holds NUL bytes: the whole contents are converted, not a
  // text cut at the first NUL.
  std::string utf16("\xFF\xFE" "a\0b\0", 6);
  const char *cs = encoding_file_detect(write("u16.txt", utf16));
  ASSERT_NE(cs, nullptr);
  std::string path = last;
  gchar *bytes = nullptr;
  gsize len = 0;
  ASSERT_TRUE(g_file_get_contents(path.c_str(), &bytes, &len, nullptr));
  // The length must be passed: the bytes are FF FE 61 00 62 00, and reading up to a NUL would stop
  // after three of them.
  auto text = encoding_convert_from(bytes, static_cast<gssize>(len), cs);
  g_free(bytes);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("a"), std::string::npos);
  // A leftover NUL would mean that the two-byte units were copied through and not decoded.
  EXPECT_EQ(text->find('\0'), std::string::npos);
  EXPECT_EQ(encoding_file_detect(tmp_.file("missing").c_str()), nullptr);
  EXPECT_EQ(encoding_file_detect(nullptr), nullptr);
}

}  // namespace

// The translation catalogues that ship in po/: each language LINGUAS names
// has a catalogue that msgfmt checks clean, that translates every message of
// the template made from the sources (none untranslated, none fuzzy), and
// whose every translation keeps the printf conversions, the markup tags and
// the mnemonic of its message. The compiled catalogues switch the program's
// texts with the language.
#include <gtest/gtest.h>
#include <glib.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "jv-paths.h"
#include "shell/language.h"

namespace {

// The catalogues are read from the source tree and the template from the build tree, where it is
// made. The template must therefore be built before these tests run.
const std::string kPoDir = std::string(JV_SOURCE_SHARE) + "/../po";
const std::string kTemplate = std::string(JV_BUILD_DIR) + "/po/jarvelle.pot";

// One message of a PO file. The line is that of its first keyword, for failure messages.
// has_context is kept apart from the context text because an empty msgctxt is not the same as
// none.
struct PoEntry {
  std::string context, id, plural;
  std::vector<std::string> strs;  // msgstr, or msgstr[0], msgstr[1]...
  bool has_context = false, fuzzy = false, obsolete = false;
  int line = 0;
  // Context and id joined by the byte 4, as gettext does in its compiled files, so that one id
  // used in two contexts gives two keys.
  std::string key() const { return (has_context ? context + '\004' : std::string()) + id; }
};

// Expects the text to start and end with a quote and drops both. A backslash takes the next
// character with it: n and t become line break and tab, others such as a quote or a second
// backslash stand for themselves.
std::string unquote(const std::string &s) {
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      default: out += s[i];
    }
  }
  return out;
}

// The entries of a PO file, the header (empty id) included. Entries are
// separated by blank lines, as msgmerge writes them.
std::vector<PoEntry> po_read(const std::string &path) {
  std::vector<PoEntry> entries;
  g_autofree gchar *text = nullptr;
  // An unreadable file gives no entries. Callers that need some must check, as a loop over an
  // empty list passes silently.
  if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) return entries;
  std::istringstream in(text);
  PoEntry e;
  // Points to the string inside e that was started last, so that continuation lines know where to
  // append. Null means that the current block has no keyword yet.
  std::string *field = nullptr;
  // A block made of comments alone, or a second blank line, leaves field null and adds no entry.
  // After the reset field is null again, so it never points into the discarded strings.
  auto flush = [&] {
    if (field) entries.push_back(e);
    e = PoEntry{};
    field = nullptr;
  };
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty()) {
      flush();
      continue;
    }
    // Strips the marker so that the rest parses like a live entry, with the flag telling them
    // apart. A line holding nothing but the marker makes the search return npos, which std::min
    // cuts to the line length. A '|' next marks the former source text, which is skipped.
    if (line.rfind("#~", 0) == 0) {
      e.obsolete = true;
      line.erase(0, std::min(line.find_first_not_of(' ', 2), line.size()));
      if (line.empty() || line[0] == '|') continue;
    }
    if (line.rfind("#,", 0) == 0) {
      if (line.find("fuzzy") != std::string::npos) e.fuzzy = true;
      continue;
    }
    if (line[0] == '#') continue;
    const size_t quote = line.find('"');
    if (quote == std::string::npos) continue;
    // A line that opens with a quote continues the string above: PO files split long texts over
    // several lines.
    if (line[0] == '"') {
      if (field) *field += unquote(line);
      continue;
    }
    // For a plural the keyword is msgstr[0] or msgstr[1], hence the prefix test below. The forms
    // are appended in file order, so the index in strs is the plural index.
    const std::string keyword = line.substr(0, line.find(' '));
    if (!field) e.line = n;
    if (keyword == "msgctxt") {
      e.has_context = true;
      field = &e.context;
    } else if (keyword == "msgid") {
      field = &e.id;
    } else if (keyword == "msgid_plural") {
      field = &e.plural;
    } else if (keyword.rfind("msgstr", 0) == 0) {
      // Growing the vector may move its strings, so field is set to the new last one straight
      // away.
      e.strs.emplace_back();
      field = &e.strs.back();
    } else {
      continue;
    }
    *field = unquote(line.substr(quote));
  }
  // The last entry need not be followed by a blank line.
  flush();
  return entries;
}

// The printf conversions of a text in argument order ("%1$s" counts as the
// first argument); "%%" is none.
std::vector<std::string> conversions(const std::string &text) {
  // Group 1 is the argument number, if given. "%%" is matched on purpose, to carry the scan past
  // both signs: in "100%% of" the second sign, a blank flag and the o would otherwise read as a
  // conversion.
  static const std::regex conv(
      R"(%(?:(\d+)\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|q|j|z|t)?([diouxXeEfFgGaAcspn%]))");
  std::vector<std::string> plain;
  std::map<int, std::string> positional;
  for (std::sregex_iterator it(text.begin(), text.end(), conv), end; it != end; ++it) {
    const std::string spec = (*it)[0].str();
    if (spec == "%%") continue;
    // Cuts the argument number but keeps flags, width and precision: "%2$d" becomes "%d", while
    // "%.6f" and "%.2f" stay different.
    std::string bare = "%" + spec.substr(spec.find('$') == std::string::npos ? 1 : spec.find('$') + 1);
    if ((*it)[1].matched)
      positional[std::stoi((*it)[1].str())] = bare;
    else
      plain.push_back(bare);
  }
  // With numbered conversions the map gives argument order whatever the order in the text: "%2$d
  // nach %1$s" yields %s, %d, the same as "%s by %d". A number used twice counts once.
  if (positional.empty()) return plain;
  std::vector<std::string> out;
  for (const auto &[pos, spec] : positional) out.push_back(spec);
  return out;
}

// The markup tags of a text, sorted.
std::vector<std::string> tags(const std::string &text) {
  // The tag is taken with its attributes, so a changed colour or address counts as a difference.
  // Other text in angle brackets is left alone.
  static const std::regex tag(R"(</?(?:b|big|i|s|sub|sup|small|tt|u|span|a)(?:\s[^>]*)?>)");
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) out.push_back((*it)[0].str());
  // A translation may move its words about, and the tags with them, so their order in the text
  // must not matter.
  std::sort(out.begin(), out.end());
  return out;
}

// How many mnemonic underscores a text holds ("__" is a plain underscore).
int mnemonics(const std::string &text) {
  // The loop ends one short because an underscore with nothing after it marks no letter. One
  // before a blank or a line break does not count either, and a pair is skipped whole, so
  // "snake__case" gives 0.
  int n = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '_') continue;
    if (text[i + 1] == '_') {
      ++i;
      continue;
    }
    if (text[i + 1] != ' ' && text[i + 1] != '\n') ++n;
  }
  return n;
}

std::vector<std::string> linguas() {
  std::vector<std::string> out;
  g_autofree gchar *text = nullptr;
  // A missing LINGUAS gives an empty list, which the test for the shipped languages then reports
  // for fr and de.
  if (!g_file_get_contents((kPoDir + "/LINGUAS").c_str(), &text, nullptr, nullptr)) return out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    for (std::string w; words >> w;) out.push_back(w);
  }
  return out;
}

// The parameter is a language code, which is also the name of the catalogue file.
class Catalogue : public ::testing::TestWithParam<const char *> {
 protected:
  std::string path() const { return kPoDir + "/" + GetParam() + ".po"; }
};

TEST(Catalogues, LinguasNamesTheShippedLanguages) {
  const std::vector<std::string> langs = linguas();
  for (const char *lang : {"fr", "de"}) {
    EXPECT_NE(std::find(langs.begin(), langs.end(), lang), langs.end()) << lang;
    EXPECT_TRUE(g_file_test((std::string(JV_LOCALE_BUILD) + "/" + lang + "/LC_MESSAGES/jarvelle.mo").c_str(),
                            G_FILE_TEST_EXISTS))
        << lang;
  }
  // The reverse direction: a language named in LINGUAS without a catalogue fails here, even if it
  // is neither fr nor de.
  for (const std::string &lang : langs)
    EXPECT_TRUE(g_file_test((kPoDir + "/" + lang + ".po").c_str(), G_FILE_TEST_EXISTS)) << lang;
}

TEST_P(Catalogue, MsgfmtChecksItCleanWithEveryMessageTranslated) {
  g_autofree gchar *out = nullptr;
  g_autofree gchar *err = nullptr;
  gint status = -1;
  const std::string file = path();
  // -c turns on the format and header checks. The compiled output is thrown away, and the
  // statistics arrive on standard error.
  const char *argv[] = {"msgfmt", "-c", "--statistics", "-o", "/dev/null", file.c_str(), nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                           &err, &status, nullptr));
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
  const std::string stats = err ? err : "";
  EXPECT_NE(stats.find("translated message"), std::string::npos) << stats;
  EXPECT_EQ(stats.find("fuzzy"), std::string::npos) << stats;
  // msgfmt mentions fuzzy and untranslated messages just when there are some, so a missing word
  // means a count of zero. This check is needed beside the first because "untranslated message"
  // contains "translated message".
  EXPECT_EQ(stats.find("untranslated"), std::string::npos) << stats;
}

TEST_P(Catalogue, TranslatesEveryMessageOfTheTemplate) {
  const std::vector<PoEntry> templ = po_read(kTemplate);
  // The header is an entry too, so a single one would mean a template without messages, and the
  // loop below would check nothing.
  ASSERT_GT(templ.size(), 1u) << kTemplate;
  // Holds pointers into entries, which must stay unchanged while the map is in use.
  std::map<std::string, const PoEntry *> have;
  const std::vector<PoEntry> entries = po_read(path());
  for (const PoEntry &e : entries)
    if (!e.obsolete) have[e.key()] = &e;
  for (const PoEntry &t : templ) {
    if (t.id.empty()) continue;
    // Looked up by key and not by id, so that a message translated in one context does not stand
    // in for the same text in another.
    auto it = have.find(t.key());
    if (it == have.end()) {
      ADD_FAILURE() << "not in the catalogue: \"" << t.id << "\"";
      continue;
    }
    const PoEntry &e = *it->second;
    EXPECT_FALSE(e.fuzzy) << "fuzzy: \"" << t.id << "\"";
    for (const std::string &s : e.strs) EXPECT_FALSE(s.empty()) << "untranslated: \"" << t.id << "\"";
  }
}

// Plural forms: French counts 0 and 1 as singular, German only 1.
TEST_P(Catalogue, PluralFormsOfTheLanguage) {
  const std::map<std::string, std::string> expected = {{"fr", "nplurals=2; plural=(n > 1);"},
                                                       {"de", "nplurals=2; plural=(n != 1);"}};
  const std::vector<PoEntry> entries = po_read(path());
  ASSERT_FALSE(entries.empty());
  // The header is the entry with the empty id, and it has to come first. Its translation holds the
  // fields searched below.
  ASSERT_TRUE(entries[0].id.empty() && !entries[0].strs.empty());
  auto it = expected.find(GetParam());
  if (it == expected.end()) GTEST_SKIP() << "no expectation for " << GetParam();
  EXPECT_NE(entries[0].strs[0].find("Plural-Forms: " + it->second), std::string::npos) << entries[0].strs[0];
  // The line break closes the match, so a header saying "de_AT" would not pass for "de".
  EXPECT_NE(entries[0].strs[0].find(std::string("Language: ") + GetParam() + "\n"), std::string::npos);
  for (const PoEntry &e : entries) {
    if (!e.plural.empty()) {
      // Both languages have two plural forms, so an entry with a plural needs exactly two
      // translations.
      EXPECT_EQ(e.strs.size(), 2u) << e.id;
    }
  }
}

// Each translation keeps its message's conversions in argument order, its
// markup tags, its mnemonic, and the blank or line break at its edges that
// the program joins texts with.
TEST_P(Catalogue, TranslationsKeepConversionsMarkupAndMnemonics) {
  for (const PoEntry &e : po_read(path())) {
    if (e.id.empty() || e.obsolete) continue;
    for (size_t i = 0; i < e.strs.size(); ++i) {
      // The first form is compared with the singular text and the later ones with the plural,
      // since the two may hold different conversions.
      const std::string &source = (i == 0 || e.plural.empty()) ? e.id : e.plural;
      const std::string &tr = e.strs[i];
      // Looking at the first or last character of an empty string is not allowed. Missing
      // translations are reported by the template test.
      if (tr.empty()) continue;
      SCOPED_TRACE(std::string(GetParam()) + ".po line " + std::to_string(e.line) + ": \"" + e.id + "\"");
      EXPECT_EQ(conversions(tr), conversions(source)) << tr;
      EXPECT_EQ(tags(tr), tags(source)) << tr;
      EXPECT_EQ(mnemonics(tr), mnemonics(source)) << tr;
      // Compares whether both sides have the blank, not the characters themselves, which naturally
      // differ between languages.
      EXPECT_EQ(tr.front() == ' ', source.front() == ' ') << tr;
      EXPECT_EQ(tr.back() == '\n', source.back() == '\n') << tr;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Catalogue, ::testing::Values("fr", "de"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// The checks above see what they should: a table of sound and of broken
// translations.
TEST(CatalogueChecks, FindBrokenTranslations) {
  // The three flags say whether each check should find source and translation alike. A false marks
  // a defect the check has to notice: "A_ccount:" has one mnemonic and "Compte :" none.
  const struct {
    const char *source, *translation;
    bool conv_ok, tags_ok, mnemonic_ok;
  } cases[] = {
      {"%d transactions, %d selected", "%d opérations, %d sélectionnées", true, true, true},
      {"%s by %d", "%2$d nach %1$s", true, true, true},   // reordered, same arguments
      {"%s by %d", "%1$d nach %2$s", false, true, true},  // the argument types swapped
      {"%s by %d", "%d nach %s", false, true, true},
      {"Divided by %.6f.", "Divisé par %.2f.", false, true, true},
      {"Stack 100%", "Empilé 100 %", true, true, true},
      {"100%% of %s", "%s à 100 %%", true, true, true},
      {"<b>%s</b> in_to:", "<b>%s</b> _vers :", true, true, true},
      {"<b>%s</b> in_to:", "%s _vers :", true, false, true},
      {"A_ccount:", "Compte :", true, true, false},
      {"Memo", "_Mémo", true, true, false},
      {"snake__case", "snake__case", true, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.translation);
    // Compares the verdict with the flag, so a check that accepts everything fails as surely as
    // one that rejects a sound translation.
    EXPECT_EQ(conversions(c.translation) == conversions(c.source), c.conv_ok);
    EXPECT_EQ(tags(c.translation) == tags(c.source), c.tags_ok);
    EXPECT_EQ(mnemonics(c.translation) == mnemonics(c.source), c.mnemonic_ok);
  }
}

// The compiled catalogues in the build tree's locale folder switch the
// program's texts with the chosen language, plural forms included.
TEST(Catalogues, TheChosenLanguageSwitchesTheTexts) {
  const char *old_lang = g_getenv("LANG");
  // Copied, because the pointer from g_getenv may not outlive the changes to the environment
  // below.
  const std::string kept_lang = old_lang ? old_lang : "";
  // Both variables take precedence over LANG for messages, so a value from the caller's
  // environment would override the locale set next.
  g_unsetenv("LC_ALL");
  g_unsetenv("LC_MESSAGES");
  g_setenv("LANG", "C.UTF-8", TRUE);  // gettext ignores LANGUAGE in the plain C locale
  app_gettext_setup(JV_LOCALE_BUILD);
  const struct {
    const char *code, *payee, *one, *many;
  } cases[] = {
      {"fr", "Bénéficiaire", "%d opération sélectionnée ne peut pas être importée",
       "%d opérations sélectionnées ne peuvent pas être importées"},
      {"de", "Empfänger", "%d ausgewählte Buchung kann nicht importiert werden",
       "%d ausgewählte Buchungen können nicht importiert werden"},
  };
  // The ids must match the program's text to the letter, since gettext looks up by the full string
  // and returns the id itself when it finds nothing.
  const char *plural_id = "%d selected transaction cannot be imported: its date is unreadable or its target account is "
                          "closed.";
  const char *plural_ids = "%d selected transactions cannot be imported: their date is unreadable or their target "
                           "account is closed.";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    language_set(c.code);
    EXPECT_STREQ(gettext("Payee"), c.payee);
    // rfind at position 0 tests for a prefix: the table holds just the start of each sentence. The
    // %d stays as it is, because ngettext picks a form and does not fill it in.
    EXPECT_EQ(std::string(ngettext(plural_id, plural_ids, 1)).rfind(c.one, 0), 0u);
    // French takes the singular for 0 too, German the plural.
    const bool zero_singular = std::strcmp(c.code, "fr") == 0;
    EXPECT_EQ(std::string(ngettext(plural_id, plural_ids, 0)).rfind(zero_singular ? c.one : c.many, 0), 0u);
    EXPECT_EQ(std::string(ngettext(plural_id, plural_ids, 5)).rfind(c.many, 0), 0u);
    // The lookup carries the context "transfer", so it also shows that context entries reach the
    // compiled catalogue. The French text has a no-break space before its colon.
    EXPECT_STREQ(g_dpgettext2(GETTEXT_PACKAGE, "transfer", "_To:"), std::strcmp(c.code, "fr") == 0 ? "Ve_rs\u00a0:" : "_Nach:");
  }
  g_unsetenv("LANGUAGE");
  if (old_lang)
    g_setenv("LANG", kept_lang.c_str(), TRUE);
  else
    g_unsetenv("LANG");
  // Comes last because it reads the locale from the environment, which has to have its former LANG
  // back by then.
  setlocale(LC_ALL, "");
}

}  // namespace

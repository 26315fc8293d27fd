/*
 * Follows the interface language from its sources to a translated message. One part looks up
 * two-letter codes by numeric language id; the other reads the locale variables, and language_set
 * turns a stored code or the user's own choice into LANGUAGE, which gettext reads. The environment
 * and the locale belong to the whole process, so the tests that change them run on a fixture that
 * clears the variables first and restores them afterwards. In the catalogue test,
 * app_gettext_setup binds the domain before language_set chooses the language.
 */
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <clocale>

#include <set>
#include <string>

#include "platform/ui-language.h"
#include <libintl.h>

#include "shell/language.h"

namespace {

// Keeps the locale variables of the test process and puts them back.
class LanguageEnv : public ::testing::Test {
 protected:
  // The saved_ and had_ arrays go by the index in this list.
  static constexpr const char *kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::string saved_[4];
  // Tells an unset variable from one set to an empty string, which saved_ alone cannot.
  bool had_[4] = {};
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      const char *v = g_getenv(kVars[i]);
      had_[i] = v != nullptr;
      if (v) saved_[i] = v;
      // Cleared so that each test starts without any language, whatever the machine running it has
      // set.
      g_unsetenv(kVars[i]);
    }
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      if (had_[i])
        g_setenv(kVars[i], saved_[i].c_str(), TRUE);
      else
        g_unsetenv(kVars[i]);
    }
    // Comes after the variables are back, because an empty name makes setlocale read them.
    setlocale(LC_ALL, "");
  }
};

}  // namespace

TEST(LanguageTable, SizeOrderAndCodes) {
  size_t n = 0;
  const LangIdCode *t = language_langid_table(&n);
  ASSERT_EQ(n, 203u);
  std::set<std::string> codes;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) {
      // Strictly ascending ids are both sorted and free of duplicates.
      EXPECT_LT(t[i - 1].langid, t[i].langid) << i;
    }
    ASSERT_NE(t[i].code, nullptr);
    EXPECT_EQ(std::string(t[i].code).size(), 2u) << t[i].code;
    codes.insert(t[i].code);
  }
  // Fewer codes than entries, since regional ids share one: 0x0409 and 0x0809 are both "en".
  EXPECT_EQ(codes.size(), 105u);
}

// An id holds the primary language in its low 10 bits and the sublanguage above them: 0x5C0A is 23
// * 0x400 + 0x0A. An unknown sublanguage gives nullptr instead of falling back to the primary
// language. The primary part alone would not do, as 0x041A, 0x081A and 0x141A share it but are
// "hr", "sr" and "bs".
TEST(LanguageTable, Lookups) {
  struct Case {
    uint16_t id;
    const char *code;  // nullptr: not in the table
  } cases[] = {
      {0x0409, "en"}, {0x0809, "en"}, {0x0C0C, "fr"}, {0xE40A, "es"}, {0x081A, "sr"},
      {0x0416, "pt"}, {0x0816, "pt"}, {0x0413, "nl"}, {0x0C1A, "sr"}, {0x0407, "de"},
      {0x0403, "ca"}, {0x0415, "pl"}, {0x1009, "en"}, {0x043C, "gd"}, {0x083C, "ga"},
      {0x041A, "hr"}, {0x101A, "hr"}, {0x141A, "bs"}, {0x4001, "ar"}, {0x4809, "en"},
      {0x540A, "es"}, {0x3C0C, "fr"}, {0xE40C, "fr"}, {0x0C6B, "qu"}, {0x1404, "zh"},
      {0x0481, "mi"}, {0x0480, "ug"}, {0x0814, "no"}, {0x0843, "uz"},
      {0x5C0A, nullptr},  // Spanish sublanguage 23
      {0x4401, nullptr},  // Arabic sublanguage 17
      {0x1409, "en"}, {0x4C09, nullptr},  // English sublanguage 19
      {0x0000, nullptr},
      {0x0836, nullptr},  // Afrikaans has sublanguage 1 only
      {0x1004, "zh"},     {0x1804, nullptr}, {0x0C10, nullptr}, {0x181A, nullptr}, {0xFFFF, nullptr},
  };
  for (const Case &c : cases) {
    const char *got = language_code_from_langid(c.id);
    if (c.code) {
      EXPECT_STREQ(got, c.code) << std::hex << c.id;
    } else {
      // The message is built only when the check fails, so got is not null when it is printed.
      EXPECT_EQ(got, nullptr) << std::hex << c.id << " gave " << got;
    }
  }
}

// The codeset is dropped and the modifier kept, so "sr_RS.UTF-8@latin" becomes "sr_RS@latin". Only
// the language part is lowercased, as "DE_de" shows. A malformed name is refused whole, not
// trimmed to its good part; a colon, for one, would make a list of it in LANGUAGE.
TEST(UiLanguage, FromLocaleNames) {
  struct Case {
    const char *name, *language;
  } cases[] = {
      {"fr_FR.UTF-8", "fr_FR"}, {"de_DE@euro", "de_DE@euro"}, {"pt_BR", "pt_BR"}, {"en", "en"},
      {"ast_ES.UTF-8", "ast_ES"}, {"sr_RS.UTF-8@latin", "sr_RS@latin"}, {"DE_de", "de_de"},
      {"es_419.UTF-8", "es_419"}, {"C", ""}, {"C.UTF-8", ""}, {"POSIX", ""}, {"", ""}, {"x1_YY", ""},
      {"fr_", ""}, {"fr_FR@", ""}, {"fr_FR/../x", ""}, {"fr:de", ""}, {"fr@a;b", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(jv_ui_language_from_locale(c.name), c.language) << c.name;
  EXPECT_EQ(jv_ui_language_from_locale(nullptr), "");
}

// Each step sets a variable that ranks above those already set and leaves the lower ones in place,
// so every new result proves the precedence.
TEST_F(LanguageEnv, UserLanguageFollowsTheLocaleVariablesInOrder) {
  EXPECT_EQ(jv_ui_language_get(), "");
  g_setenv("LANG", "it_IT.UTF-8", TRUE);
  EXPECT_EQ(jv_ui_language_get(), "it_IT");
  g_setenv("LC_MESSAGES", "es_ES.UTF-8", TRUE);
  EXPECT_EQ(jv_ui_language_get(), "es_ES");
  g_setenv("LC_ALL", "C", TRUE);  // overrides, and names no language
  // LC_ALL ends the search even though it names no language: "es_ES" from LC_MESSAGES is not
  // taken.
  EXPECT_EQ(jv_ui_language_get(), "");
  g_setenv("LC_ALL", "da_DK.UTF-8", TRUE);
  EXPECT_EQ(jv_ui_language_get(), "da_DK");
  g_setenv("LANGUAGE", "sv:de", TRUE);  // gettext's own list, kept whole
  EXPECT_EQ(jv_ui_language_get(), "sv:de");
  g_setenv("LANGUAGE", "", TRUE);  // empty: the next one counts
  EXPECT_EQ(jv_ui_language_get(), "da_DK");
}

TEST_F(LanguageEnv, StoredCodeIsUsedAsItIs) {
  g_setenv("LANG", "de_DE.UTF-8", TRUE);
  language_set("fr");
  EXPECT_STREQ(g_getenv("LANGUAGE"), "fr");
  // No check against the table or the catalogues.
  language_set("tlh");
  EXPECT_STREQ(g_getenv("LANGUAGE"), "tlh");
}

// An empty code differs from none at all: it leaves LANGUAGE as it is, set or unset, while nullptr
// takes the user's language.
TEST_F(LanguageEnv, EmptyStoredCodeChangesNothing) {
  g_setenv("LANG", "de_DE.UTF-8", TRUE);
  language_set("");
  EXPECT_EQ(g_getenv("LANGUAGE"), nullptr);
  g_setenv("LANGUAGE", "pl", TRUE);
  language_set("");
  EXPECT_STREQ(g_getenv("LANGUAGE"), "pl");
}

TEST_F(LanguageEnv, NoStoredCodeTakesTheUsersLanguage) {
  // The region stays, so a catalogue for it is found before the plain one.
  g_setenv("LANG", "pt_BR.UTF-8", TRUE);
  language_set(nullptr);
  EXPECT_STREQ(g_getenv("LANGUAGE"), "pt_BR");

  // LANG still says pt_BR here, so this also shows that an existing LANGUAGE list wins over it.
  g_setenv("LANGUAGE", "nl:fr", TRUE);
  language_set(nullptr);
  EXPECT_STREQ(g_getenv("LANGUAGE"), "nl:fr");

  // The calls above left LANGUAGE set, and it would hide LANG. With a locale that names no
  // language, the variable must stay unset.
  g_unsetenv("LANGUAGE");
  g_setenv("LANG", "C.UTF-8", TRUE);
  language_set(nullptr);
  EXPECT_EQ(g_getenv("LANGUAGE"), nullptr);
}

// A French catalogue of one message in a locale folder of its own.
class LanguageCatalogue : public LanguageEnv {
 protected:
  std::string dir_;
  void SetUp() override {
    LanguageEnv::SetUp();
    g_autofree char *dir = g_dir_make_tmp("jv-lang-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    const std::string messages = dir_ + "/fr/LC_MESSAGES";
    g_mkdir_with_parents(messages.c_str(), 0755);
    const std::string po = dir_ + "/fr.po";
    ASSERT_TRUE(g_file_set_contents(po.c_str(),
                                    "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                    "msgid \"Invalid Backup directory.\"\nmsgstr \"Dossier de sauvegarde invalide.\"\n",
                                    -1, nullptr));
    // gettext looks for folder/language/LC_MESSAGES/domain.mo, so the "fr" folder and the file
    // name must match the language and domain used below.
    const std::string mo = messages + "/jarvelle.mo";
    const gchar *argv[] = {"msgfmt", "-o", mo.c_str(), po.c_str(), nullptr};
    gint status = -1;
    // Waits for msgfmt to end, so the catalogue exists once SetUp returns. Both a failed start and
    // a non-zero exit stop the test.
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, nullptr) &&
                status == 0)
        << "msgfmt (gettext) is needed";
  }
  void TearDown() override {
    for (const char *f : {"/fr/LC_MESSAGES/jarvelle.mo", "/fr.po"}) g_remove((dir_ + f).c_str());
    // Goes from the innermost folder outwards, since g_rmdir removes only empty ones; the last
    // entry is the temporary folder itself.
    for (const char *d : {"/fr/LC_MESSAGES", "/fr", ""}) g_rmdir((dir_ + d).c_str());
    LanguageEnv::TearDown();
  }
};

// GNU gettext ignores LANGUAGE while the message locale is "C", so setting the variable alone
// would leave the text untranslated in these cases.
TEST_F(LanguageCatalogue, ChosenLanguageWorksInTheCLocale) {
  struct Case {
    const char *lc_all;
    const char *stored;    // the Language preference (NULL: none)
    const char *language;  // LANGUAGE of the environment
  } cases[] = {
      {"C", "fr", nullptr},       {"POSIX", "fr", nullptr}, {"C.UTF-8", "fr", nullptr},
      {"C", nullptr, "fr"},  // no preference: the user's LANGUAGE
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lc_all);
    g_setenv("LC_ALL", c.lc_all, TRUE);
    // Set or cleared on every pass, because language_set in the pass before left its own value in
    // LANGUAGE.
    if (c.language)
      g_setenv("LANGUAGE", c.language, TRUE);
    else
      g_unsetenv("LANGUAGE");
    app_gettext_setup(dir_.c_str());
    // Copied into a string, as a later setlocale call may overwrite the buffer it returns.
    const std::string numeric = setlocale(LC_NUMERIC, nullptr);
    language_set(c.stored);
    EXPECT_STREQ(dgettext("jarvelle", "Invalid Backup directory."), "Dossier de sauvegarde invalide.");
    // Numbers and dates keep the conventions of the environment's locale.
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), numeric);
  }
}

TEST_F(LanguageEnv, GettextSetupBindsTheDomain) {
  // The folder need not exist to be bound. The calls below that pass nullptr only ask for the
  // current setting and change nothing.
  app_gettext_setup("/nonexistent/locale");
  EXPECT_STREQ(textdomain(nullptr), "jarvelle");
  EXPECT_STREQ(bindtextdomain("jarvelle", nullptr), "/nonexistent/locale");
  EXPECT_STREQ(bind_textdomain_codeset("jarvelle", nullptr), "UTF-8");
  // No catalogue: the message id comes back.
  EXPECT_STREQ(dgettext("jarvelle", "Invalid Backup directory."), "Invalid Backup directory.");
}

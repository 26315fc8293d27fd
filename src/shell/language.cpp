/*
 * Turns a Windows interface language identifier or a stored code into the language gettext works
 * in. Setup binds the message catalogues, asks GLib its one translation question and then makes
 * the program's domain the default. The choice of language comes after it, and acts through
 * process-wide state: the LANGUAGE variable and the C locale. On Windows the system's answer is an
 * identifier looked up in the table here; on other platforms the helper's answer is used as it
 * comes. When no code is found, the language of the environment stays.
 */
#include "shell/language.h"

#include <glib.h>
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <iterator>

#include "platform/ui-language.h"

#ifdef G_OS_WIN32
#include <windows.h>
#endif

namespace {

// Rows must stay in rising order of identifier, because the lookup is a binary search and a
// misplaced row could hide itself or others. Regions fold into one code: 0x0404 and 0x0804 both
// give "zh". The code can't be worked out from the primary language alone: 0x041A, 0x081A and
// 0x141A share the low ten bits 0x1A yet give "hr", "sr" and "bs".
const LangIdCode kLangIds[] = {
    {0x0401, "ar"},
    {0x0402, "bg"},
    {0x0403, "ca"},
    {0x0404, "zh"},
    {0x0405, "cs"},
    {0x0406, "da"},
    {0x0407, "de"},
    {0x0408, "el"},
    {0x0409, "en"},
    {0x040A, "es"},
    {0x040B, "fi"},
    {0x040C, "fr"},
    {0x040D, "he"},
    {0x040E, "hu"},
    {0x040F, "is"},
    {0x0410, "it"},
    {0x0411, "ja"},
    {0x0412, "ko"},
    {0x0413, "nl"},
    {0x0414, "no"},
    {0x0415, "pl"},
    {0x0416, "pt"},
    {0x0417, "rm"},
    {0x0418, "ro"},
    {0x0419, "ru"},
    {0x041A, "hr"},
    {0x041B, "sk"},
    {0x041C, "sq"},
    {0x041D, "sv"},
    {0x041E, "th"},
    {0x041F, "tr"},
    {0x0420, "ur"},
    {0x0421, "id"},
    {0x0422, "uk"},
    {0x0423, "be"},
    {0x0424, "sl"},
    {0x0425, "et"},
    {0x0426, "lv"},
    {0x0427, "lt"},
    {0x0428, "tg"},
    {0x042A, "vi"},
    {0x042B, "hy"},
    {0x042D, "eu"},
    {0x042F, "mk"},
    {0x0431, "ts"},
    {0x0432, "tn"},
    {0x0433, "ve"},
    {0x0434, "xh"},
    {0x0435, "zu"},
    {0x0436, "af"},
    {0x0437, "ka"},
    {0x0438, "fo"},
    {0x0439, "hi"},
    {0x043A, "mt"},
    {0x043C, "gd"},
    {0x043D, "yi"},
    {0x043E, "ms"},
    {0x043F, "kk"},
    {0x0440, "ky"},
    {0x0441, "sw"},
    {0x0442, "tk"},
    {0x0443, "uz"},
    {0x0444, "tt"},
    {0x0445, "bn"},
    {0x0446, "pa"},
    {0x0447, "gu"},
    {0x0448, "or"},
    {0x0449, "ta"},
    {0x044A, "te"},
    {0x044B, "kn"},
    {0x044C, "ml"},
    {0x044D, "as"},
    {0x044E, "mr"},
    {0x044F, "sa"},
    {0x0450, "mn"},
    {0x0451, "bo"},
    {0x0452, "cy"},
    {0x0453, "km"},
    {0x0454, "lo"},
    {0x0455, "my"},
    {0x0456, "gl"},
    {0x0459, "sd"},
    {0x045B, "si"},
    {0x045D, "iu"},
    {0x045E, "am"},
    {0x0460, "ks"},
    {0x0461, "ne"},
    {0x0462, "fy"},
    {0x0463, "ps"},
    {0x0465, "dv"},
    {0x0468, "ha"},
    {0x046A, "yo"},
    {0x046B, "qu"},
    {0x0470, "ig"},
    {0x0471, "kr"},
    {0x0472, "om"},
    {0x0473, "ti"},
    {0x0474, "gn"},
    {0x0476, "la"},
    {0x0477, "so"},
    {0x0480, "ug"},
    {0x0481, "mi"},
    {0x0801, "ar"},
    {0x0804, "zh"},
    {0x0807, "de"},
    {0x0809, "en"},
    {0x080A, "es"},
    {0x080C, "fr"},
    {0x0810, "it"},
    {0x0813, "nl"},
    {0x0814, "no"},
    {0x0816, "pt"},
    {0x0818, "ro"},
    {0x0819, "ru"},
    {0x081A, "sr"},
    {0x081D, "sv"},
    {0x0820, "ur"},
    {0x083C, "ga"},
    {0x083E, "ms"},
    {0x0843, "uz"},
    {0x0845, "bn"},
    {0x0846, "pa"},
    {0x0850, "mn"},
    {0x0851, "bo"},
    {0x0859, "sd"},
    {0x0860, "ks"},
    {0x0861, "ne"},
    {0x086B, "qu"},
    {0x0873, "ti"},
    {0x0C01, "ar"},
    {0x0C04, "zh"},
    {0x0C07, "de"},
    {0x0C09, "en"},
    {0x0C0A, "es"},
    {0x0C0C, "fr"},
    {0x0C1A, "sr"},
    {0x0C6B, "qu"},
    {0x1001, "ar"},
    {0x1004, "zh"},
    {0x1007, "de"},
    {0x1009, "en"},
    {0x100A, "es"},
    {0x100C, "fr"},
    {0x101A, "hr"},
    {0x1401, "ar"},
    {0x1404, "zh"},
    {0x1407, "de"},
    {0x1409, "en"},
    {0x140A, "es"},
    {0x140C, "fr"},
    {0x141A, "bs"},
    {0x1801, "ar"},
    {0x1809, "en"},
    {0x180A, "es"},
    {0x180C, "fr"},
    {0x1C01, "ar"},
    {0x1C09, "en"},
    {0x1C0A, "es"},
    {0x1C0C, "fr"},
    {0x2001, "ar"},
    {0x2009, "en"},
    {0x200A, "es"},
    {0x200C, "fr"},
    {0x2401, "ar"},
    {0x2409, "en"},
    {0x240A, "es"},
    {0x240C, "fr"},
    {0x2801, "ar"},
    {0x2809, "en"},
    {0x280A, "es"},
    {0x280C, "fr"},
    {0x2C01, "ar"},
    {0x2C09, "en"},
    {0x2C0A, "es"},
    {0x2C0C, "fr"},
    {0x3001, "ar"},
    {0x3009, "en"},
    {0x300A, "es"},
    {0x300C, "fr"},
    {0x3401, "ar"},
    {0x3409, "en"},
    {0x340A, "es"},
    {0x340C, "fr"},
    {0x3801, "ar"},
    {0x3809, "en"},
    {0x380A, "es"},
    {0x380C, "fr"},
    {0x3C01, "ar"},
    {0x3C09, "en"},
    {0x3C0A, "es"},
    {0x3C0C, "fr"},
    {0x4001, "ar"},
    {0x4009, "en"},
    {0x400A, "es"},
    {0x4409, "en"},
    {0x440A, "es"},
    {0x4809, "en"},
    {0x480A, "es"},
    {0x4C0A, "es"},
    {0x500A, "es"},
    {0x540A, "es"},
    {0xE40A, "es"},
    {0xE40C, "fr"},
};

}  // namespace

// The rows are static data, so the caller must not free them; count may be NULL when the size
// isn't wanted.
const LangIdCode *language_langid_table(size_t *count) {
  if (count) *count = std::size(kLangIds);
  return kLangIds;
}

const char *language_code_from_langid(uint16_t langid) {
  auto end = std::end(kLangIds);
  // Finds the first row whose identifier is not below langid, which need not be an exact match.
  auto it = std::lower_bound(std::begin(kLangIds), end, langid,
                             [](const LangIdCode &row, uint16_t id) { return row.langid < id; });
  // Both tests are needed. 0x0429 has no row, so the search stops at 0x042A, "vi", and the
  // comparison turns that into NULL; an identifier above 0xE40C reaches the end, which must not be
  // read.
  return (it != end && it->langid == langid) ? it->code : nullptr;
}

void app_gettext_setup(const char *locale_dir) {
  // A C program starts in the "C" locale, where gettext translates nothing; the empty name takes
  // the locale from the environment.
  setlocale(LC_ALL, "");
  if (locale_dir && *locale_dir) {
    // The folder comes as UTF-8, while bindtextdomain wants the file name encoding of the system.
    // If the conversion fails, the text is passed on unconverted. With a null or empty folder no
    // binding is made and gettext keeps its default one.
    g_autofree char *native = g_filename_from_utf8(locale_dir, -1, nullptr, nullptr, nullptr);
    bindtextdomain(GETTEXT_PACKAGE, native ? native : locale_dir);
  }
  // GTK takes its texts as UTF-8; without this gettext would convert them to the character set of
  // the locale.
  bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
  // GLib decides once, at its first translation, whether the toolkit's own
  // texts are translated, and says no for good when the default domain has
  // no catalogue for the locale at that moment, which comes before the
  // Language preference is applied. Asked while the default domain is still
  // the system's, it says yes, so the toolkit follows the chosen language.
  g_dgettext(GETTEXT_PACKAGE, "");
  // Has to stay below the g_dgettext call, which needs the system's default domain still in place.
  // From here on plain gettext calls use this program's catalogue.
  textdomain(GETTEXT_PACKAGE);
}

void language_set(const char *code) {
  std::string chosen;
  if (code == nullptr) {
#ifdef G_OS_WIN32
    // An identifier without a row leaves the choice empty, and the function then returns without
    // touching the environment.
    const char *found = language_code_from_langid(GetUserDefaultUILanguage());
    if (found) chosen = found;
#else
    chosen = jv_ui_language_get();
#endif
  } else {
    chosen = code;
  }
  // Reached with an empty stored code as well as with a system language that wasn't found.
  if (chosen.empty()) return;
  // TRUE replaces a LANGUAGE inherited from the user's session, so the choice made here wins over
  // it.
  g_setenv("LANGUAGE", chosen.c_str(), TRUE);
  setlocale(LC_ALL, "");
  // Gettext ignores LANGUAGE while the messages are in the C locale; its
  // UTF-8 variant keeps the untranslated behaviour and lets the choice work.
  const char *messages = setlocale(LC_MESSAGES, nullptr);
  // With LANG=C and the choice "fr", the messages locale reads "C" and French would not show. The
  // second spelling is for systems that don't know the first; if both are refused, setlocale
  // leaves the locale as it was.
  if (messages && (strcmp(messages, "C") == 0 || strcmp(messages, "POSIX") == 0))
    if (!setlocale(LC_MESSAGES, "C.UTF-8")) setlocale(LC_MESSAGES, "C.utf8");
}

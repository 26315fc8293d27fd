// Interface language: the message catalogues and the language chosen at start.
#pragma once

#include <cstddef>
#include <cstdint>

// One row of the table of Windows interface language identifiers
// (sublanguage id * 1024 + primary language id) and their ISO 639-1 codes.
struct LangIdCode {
  uint16_t langid;
  const char *code;
};

// The table, sorted by identifier.
const LangIdCode *language_langid_table(size_t *count);

// ISO 639-1 code of a Windows interface language identifier, or NULL when
// the identifier is not in the table.
const char *language_code_from_langid(uint16_t langid);

// Binds the "jarvelle" message domain to the locale folder (UTF-8 output)
// and makes it the default domain; the locale comes from the environment.
void app_gettext_setup(const char *locale_dir);

// Chooses the interface language: a stored code is used as it is (an empty
// one changes nothing); NULL asks the system for the user's language. A code
// found goes into LANGUAGE and the locale is set again.
void language_set(const char *code);

// Internal: splitting a date text into its three numbers.
#pragma once

#include <cstdint>

struct JvDatePart {
  uint32_t value = 0;
  int width = 0;  // digits as written
};

// Three numbers separated by '/', or '.', or '-' (tried in that order).
bool jv_date_text_split(const char *text, JvDatePart parts[3]);

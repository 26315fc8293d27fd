// Shared by the report-table tests.
#pragma once

#include <memory>

#include "core/filter.h"

// A filter over the days from..to with only its date criterion on.
inline std::unique_ptr<Filter> span_filter(uint32_t from, uint32_t to) {
  auto f = filter_new();
  f->option[FLT_GRP_DATE] = FLT_INCLUDE;
  f->mindate = from;
  f->maxdate = to;
  return f;
}

/*
 * Turns tab-separated text into a paged table layout and answers which columns and rows a given
 * page shows. The layout call fills the job in a fixed order: rows first, then column widths, then
 * the vertical page count and the slices, since each step reads what the earlier ones stored. The
 * page queries only read that job, so they need a finished layout. The file name helpers at the
 * end stand apart from the job.
 */
#include "core/print-list.h"

#include <algorithm>
#include <cmath>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/gown.h"

namespace {

// Empty fields are kept so that columns stay in place: "a\t\tb" gives three fields, and an empty
// line gives one empty field.
std::vector<std::string> fields_of(const std::string &line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

void rows_split(PrintListJob &job, const char *text) {
  job.rows.clear();
  const std::string all = text ? text : "";
  size_t start = 0;
  while (start <= all.size()) {
    size_t nl = all.find('\n', start);
    std::string line = all.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines of one character or none are dropped, which also discards the empty piece after a
    // final newline.
    if (line.size() > 1) {
      PrintListRow row;
      // Bold must be decided before the '#' is erased; the first kept row is the header and keeps
      // its own '#'.
      row.bold = job.rows.empty() || line[0] == '#';
      if (!job.rows.empty() && line[0] == '#') line.erase(0, 1);
      row.fields = fields_of(line);
      job.rows.push_back(std::move(row));
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

// Mode 1: columns 1 and 2 a quarter each, column 3 half of the width that
// columns 0, 4, 5 and 6 leave.
void widths_share(PrintListJob &job) {
  // Columns the list lacks count as 0. With a page of 500 and 100 taken by columns 0, 4, 5 and 6,
  // the shares are 100, 100 and 200.
  auto width = [&](int c) { return c < job.column_count ? job.widths[(size_t)c] : 0.0; };
  const double rest = std::max(0.0, job.page_width - width(0) - width(4) - width(5) - width(6));
  const double share[] = {std::floor(rest / 4), std::floor(rest / 4), std::floor(rest / 2)};
  for (int c = 1; c <= 3 && c < job.column_count; c++) job.widths[(size_t)c] = share[c - 1];
}

// A new slice starts when the next column no longer fits beside the
// columns already in it; a column wider than the page fills a slice alone.
void slices_compute(PrintListJob &job) {
  job.slice_first.assign(1, 0);
  double rest = job.page_width;
  for (int c = 0; c < job.column_count; c++) {
    const double w = job.widths[(size_t)c];
    // The second test keeps an overwide column from leaving an empty slice before it. Widths 60,
    // 30, 50, 120 on a page of 100 start slices at columns 0, 2 and 3.
    if (w > rest && c > job.slice_first.back()) {
      job.slice_first.push_back(c);
      rest = job.page_width;
    }
    rest -= w;
  }
  job.pages_across = (int)job.slice_first.size();
}

}  // namespace

double print_list_header_height(bool has_title, bool has_subtitle) {
  return PRINT_HEADER_BASE + (has_title ? PRINT_TITLE_HEIGHT : 0) + (has_subtitle ? PRINT_SUBTITLE_HEIGHT : 0);
}

void print_list_job_layout(PrintListJob &job, const char *text, const int8_t *left_columns, bool has_title,
                           bool has_subtitle, double page_width, double page_height, int mode,
                           const PrintMeasureFunc &measure) {
  job.mode = mode;
  job.page_width = page_width;
  job.page_height = page_height;
  job.header_height = print_list_header_height(has_title, has_subtitle);
  rows_split(job, text);
  job.row_count = (int)job.rows.size();
  job.column_count = job.rows.empty() ? 0 : (int)job.rows[0].fields.size();

  job.widths.assign((size_t)job.column_count + 1, 0.0);
  for (const PrintListRow &row : job.rows) {
    // Fields beyond the header's count have no column and are not measured.
    const size_t n = std::min(row.fields.size(), (size_t)job.column_count);
    for (size_t c = 0; c < n; c++) {
      const double w = (measure ? measure(row.fields[c], row.bold) : 0) + PRINT_COLUMN_PADDING;
      job.widths[c] = std::max(job.widths[c], w);
    }
  }
  // Has to precede slices_compute, which cuts the slices from the final widths.
  if (mode == 1) widths_share(job);

  const double usable = page_height - (job.header_height + PRINT_FOOTER_HEIGHT);
  // At least 1, because the next division uses it. The page count rounds up: 25 body rows at 10
  // per page give 3 pages.
  job.rows_per_page = std::max(1, (int)std::floor(usable / PRINT_ROW_HEIGHT));
  const int body = std::max(0, job.row_count - 1);
  job.pages_down = std::max(1, (body + job.rows_per_page - 1) / job.rows_per_page);
  slices_compute(job);

  job.left_aligned.assign((size_t)job.column_count, false);
  if (job.column_count > 0) job.left_aligned[0] = true;
  if (left_columns) {
    // Stops at -1 or after column_count entries, whichever comes first; other out-of-range entries
    // are skipped.
    for (int i = 0; i < job.column_count && left_columns[i] != -1; i++) {
      const int c = left_columns[i];
      if (c >= 0 && c < job.column_count) job.left_aligned[(size_t)c] = true;
    }
  }
  job.page_count = job.pages_down * job.pages_across;
}

// A slice past the last is treated as the last one, matching the end column query.
int print_page_first_column_get(const PrintListJob &job, int slice) {
  if (slice < 1 || job.slice_first.empty()) return 0;
  return job.slice_first[(size_t)std::min<int>(slice, (int)job.slice_first.size()) - 1];
}

int print_page_end_column_get(const PrintListJob &job, int slice) {
  if (slice < 1) return 0;
  if ((size_t)slice >= job.slice_first.size()) return job.column_count;
  return job.slice_first[(size_t)slice];
}

PrintListPage print_list_page_get(const PrintListJob &job, int page) {
  PrintListPage p;
  const int down = std::max(1, job.pages_down);
  page = std::max(0, page);
  p.slice = page / down + 1;
  p.vpage = page % down;
  p.first_column = print_page_first_column_get(job, p.slice);
  p.end_column = print_page_end_column_get(job, p.slice);
  // The + 1 steps over the header row. With 26 rows, 10 per page and 3 pages down, page 4 is slice
  // 2, vertical page 1, rows 11 to 20.
  p.first_row = std::min(job.row_count, p.vpage * job.rows_per_page + 1);
  p.end_row = std::min(job.row_count, (p.vpage + 1) * job.rows_per_page + 1);
  return p;
}

std::string print_list_page_text(int page, int page_count) {
  return take_string(g_strdup_printf(_("page %d/%d"), page, page_count));
}

std::string print_list_basename_safe(const char *name) {
  std::string out = name ? name : "";
  const size_t ext = out.size() >= 4 ? out.size() - 4 : std::string::npos;
  // Removed before the dots are replaced, ignoring case and only once, so ".pdf" alone ends up as
  // "jv".
  if (ext != std::string::npos && g_ascii_strcasecmp(out.c_str() + ext, ".pdf") == 0) out.erase(ext);
  for (char &c : out)
    if (c == '/' || c == '\\' || c == ':') c = '-';
  // Stops at the first character that is not a dot: "../x" has become "..-x" and ends as "__-x".
  for (char &c : out) {
    if (c != '.') break;
    c = '_';
  }
  return out.empty() ? std::string("jv") : out;
}

std::string print_list_output_basename(const char *title) {
  return print_list_basename_safe(("jv-" + std::string(title ? title : "")).c_str());
}

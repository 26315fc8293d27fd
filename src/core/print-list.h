// Printing a list given as text: the split into rows and fields, column
// widths, the pages down and the slices across, and the output file name.
// No display: text widths come from a measuring function of the caller.
//
// The list text has one line per row ("\n"), fields separated by tabs; the
// first line is the column header; a line that begins with '#' is a
// highlighted (bold) line, printed without its '#'. A list longer than a page
// continues on further pages; a list wider than the page is split into
// slices side by side. Pages go slice by slice: page p shows slice
// p / pages_down and the vertical page p % pages_down. Lengths are points.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr double PRINT_ROW_HEIGHT = 14;      // body row pitch
constexpr double PRINT_HEADER_BASE = 14;     // header height without titles
constexpr double PRINT_TITLE_HEIGHT = 24;
constexpr double PRINT_SUBTITLE_HEIGHT = 21;
constexpr double PRINT_FOOTER_HEIGHT = 21;   // kept free below the body
constexpr double PRINT_COLUMN_PADDING = 6;   // added to each measured width

struct PrintListRow {
  bool bold = false;  // the header row, or a line that began with '#'
  std::vector<std::string> fields;  // the '#' of a highlighted row removed
};

struct PrintListJob {
  int mode = 0;  // 1: columns 1 to 3 share the width left by 0, 4, 5 and 6
  std::vector<PrintListRow> rows;  // rows longer than one character, header first
  double header_height = 0;
  double page_width = 0;
  double page_height = 0;
  int column_count = 0;  // fields of the header row
  std::vector<double> widths;  // column_count entries and a trailing 0
  std::vector<bool> left_aligned;  // column_count entries
  int rows_per_page = 1;
  int row_count = 0;  // rows, the header included
  int pages_down = 1;
  int pages_across = 1;
  int page_count = 1;
  std::vector<int> slice_first;  // first column of each slice
};

// Width of a text in points, bold or not.
using PrintMeasureFunc = std::function<double(const std::string &text, bool bold)>;

// 14, plus 24 with a title, plus 21 with a subtitle.
double print_list_header_height(bool has_title, bool has_subtitle);

// Lays the list out for pages of the given size. `left_columns` names the
// left-aligned columns besides column 0 and ends at -1 (may be nullptr).
// Every page holds at least one row and every slice at least one column.
void print_list_job_layout(PrintListJob &job, const char *text, const int8_t *left_columns, bool has_title,
                           bool has_subtitle, double page_width, double page_height, int mode,
                           const PrintMeasureFunc &measure);

// First column of slice n (from 1), and the column after its last.
int print_page_first_column_get(const PrintListJob &job, int slice);
int print_page_end_column_get(const PrintListJob &job, int slice);

// What page p (from 0) shows: its slice (from 1), its columns and its body
// rows [first_row, end_row) (row 0 being the header).
struct PrintListPage {
  int slice = 1;
  int vpage = 0;
  int first_column = 0, end_column = 0;
  int first_row = 1, end_row = 1;
};
PrintListPage print_list_page_get(const PrintListJob &job, int page);

// "page %d/%d" with the page number from 1.
std::string print_list_page_text(int page, int page_count);

// A name that stays a plain file name: path and drive separators ('/', '\',
// ':') become '-', leading dots '_', and a trailing ".pdf" is dropped (the print dialog adds the
// format's extension). Empty names give "jv".
std::string print_list_basename_safe(const char *name);
// The proposed output name for a list titled `title`: "jv-<title>" made
// safe, which the dialog offers as "jv-<title>.pdf".
std::string print_list_output_basename(const char *title);

// Pieces the trend time and balance windows share: their toolbars, the
// "Select:" links above a check list, the check list's scrolled window,
// and filling and reading the time-slice result list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "core/filter.h"
#include "core/records.h"
#include "reports/rep-frame.h"
#include "widgets/ui-list-refill.h"

// Appends tool items to a toolbar in order; radios join one group.
class RepToolbarBuilder {
 public:
  explicit RepToolbarBuilder(GtkWidget *bar) : bar_(bar) {}
  GtkWidget *radio(const char *icon, const char *label, const char *tip);
  GtkWidget *toggle(const char *icon, const char *label, const char *tip, bool active);
  GtkWidget *button(const char *icon, const char *label, const char *tip);
  void separator();
  // make_menubutton_copy_export of the kind in a tool item.
  GtkWidget *menu(int kind, const char *tip);

 private:
  GtkWidget *bar_;
  GSList *group_ = nullptr;
};

// The box with the small caption "Select:" and the links "All", "None" and
// "Invert" (targets "all", "non", "inv"), each "activate-link" connected to
// the handler.
struct RepSelectLinks {
  GtkWidget *box = nullptr;
  GtkWidget *all = nullptr, *non = nullptr, *inv = nullptr;
};
RepSelectLinks rep_select_links_new(GCallback on_link, gpointer data);
// A framed scrolled window around a check list: never a horizontal scroll
// bar, vertical automatic.
GtkWidget *rep_check_list_scrolled(GtkWidget *view);

// The translated label of the interval ("Day" ... "Year"), "" when unknown.
const char *rep_interval_label(uint32_t interval);

// The time-slice list refilled (UiListRefill): at its end the first column
// is titled with the interval's label, the store attached again and the
// columns sized.
class RepTimesliceFill {
 public:
  RepTimesliceFill(GtkWidget *view, uint32_t interval);
  ~RepTimesliceFill();
  RepTimesliceFill(const RepTimesliceFill &) = delete;
  RepTimesliceFill &operator=(const RepTimesliceFill &) = delete;
  void append(int key, const char *label, double expense, double income, double total, int flags);

 private:
  GtkWidget *view_;
  uint32_t interval_;
  std::optional<UiListRefill> refill_;
  GtkListStore *store_;
  int count_ = 0;
};

void rep_timeslice_clear(GtkWidget *view);
// The slice index of the selected row, -1 without a selection.
int rep_timeslice_selected_key(GtkWidget *view);
// The selected row's path (nullptr without one) and selecting it again.
GtkTreePath *rep_selected_path(GtkWidget *view);
void rep_select_path(GtkWidget *view, GtkTreePath *path);

// ---------------------------------------------------------------- window pieces

// The option rows both windows have below their display options: "Euro
// _minor", "_Zoom X:", the separator, the Filter box with "Clear filter",
// the "Date" heading and the date controls.
struct RepSliceGrid {
  GtkWidget *cm_minor = nullptr, *lb_zoom = nullptr, *rg_zoom = nullptr;
  RepFilterBox fbox;
  GtkWidget *bt_reset = nullptr;
  RepDateControls dates;
};
// Built from the row on; gives the next free row.
int rep_slice_grid_build(GtkWidget *grid, int row, RepSliceGrid &g);

// The right-hand side below the toolbar: the date-range label with an
// information label at the end, and the notebook with the time-slice list
// over the detail list (page 0) and a line chart (page 1).
struct RepSliceArea {
  GtkWidget *lb_range = nullptr, *lb_info = nullptr;
  GtkWidget *notebook = nullptr, *lv_report = nullptr, *lv_detail = nullptr, *sw_detail = nullptr;
  GtkWidget *chart = nullptr;
};
// `margin_all`: the label row has margin 6 on all sides, else at the bottom.
void rep_slice_area_build(RepSliceArea &a, GtkWidget *right, GtkWidget *toolbar, int kind, bool margin_all);

// A date control changed (typed dates when `typed`, else the range combo):
// the filter takes it, the window recomputes through compute (widget, data)
// and the date-range label follows.
void rep_slice_dates_changed(const RepSliceGrid &g, const RepSliceArea &a, Filter *flt, bool typed,
                             void (*compute)(GtkWidget *, gpointer), GtkWidget *widget, gpointer data);
// "_Zoom X:" moved: the chart's bar width.
void rep_slice_zoom_apply(const RepSliceGrid &g, const RepSliceArea &a);
// "Euro _minor" toggled: the shared toggle, the list's columns and the chart.
void rep_slice_minor_apply(const RepSliceArea &a, GtkWidget *check);
// The detail flag applied: the pane shown and filled for the selected slice
// through fill (data, key), or hidden and emptied.
void rep_slice_detail_apply(const RepSliceArea &a, int detail, void (*fill)(gpointer, int), gpointer data);
// A detail row activated: the edit run; after an accepted edit the window
// recomputes and the same slice is selected again.
void rep_slice_detail_activate(GtkWidget *window, const RepSliceArea &a, void (*compute)(GtkWidget *, gpointer),
                               gpointer data);
// Print: page 0 the list's print text (the interval label heading it), the
// chart page through gtk_chart_print in the folder (may be NULL).
void rep_slice_print(GtkWidget *window, const RepSliceArea &a, const Filter *flt, const char *interval_label,
                     const std::string &title, const std::string &name, const char *folder);

// The window's filter at its defaults: reset, the DateRangeRep preset, the
// account criterion on with the account (0: the first in position order)
// ticked in the account list and taken from it.
void rep_slice_filter_setdefault(Filter *flt, GtkWidget *lv_acc, uint32_t kacc);
// The time-slice list's selection "changed" and the detail list's
// "row-activated" connected to the handlers.
void rep_slice_lists_connect(const RepSliceArea &a, GCallback on_selection, GCallback on_activated, gpointer data);

// First map: the DateRangeRep preset set on the range combo, whose handler
// computes; the handler runs directly when the combo shows it already.
void rep_slice_range_initial(const RepDateControls &dc, void (*on_range)(GtkWidget *, gpointer), GtkWidget *widget,
                             gpointer data);

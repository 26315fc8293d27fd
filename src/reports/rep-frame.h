// The frame every report window is built on: opening and closing
// (registration with the open windows, the main window's lock, stored
// geometry), the option grid and right-hand area, the Filter box, the date
// controls that drive the window's private Filter, the transaction detail
// list with its edit run, and the copy and export helpers behind the "win"
// actions.
//
// A window owns its record (widgets/ui-record.h), which the skeleton
// (rep_window_new) makes and hands to the window's hooks, and which embeds the frame pieces it needs (RepFilterBox, RepDateControls); the
// other functions here take those pieces, never the window's record.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include <gtk/gtk.h>

#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"
#include "widgets/ui-record.h"

// ---------------------------------------------------------------- opening and closing

// The record of type W of the window's top level; NULL when there is none.
template <class W>
W *rep_window_get(GtkWidget *widget) {
  return record_get_top<W>(widget);
}

// Raises the open-window count (the main window locks its managers), makes
// the top-level window, registers it in the open report windows and titles
// it.
GtkWidget *rep_window_open(const char *title);
// Moves (when both x and y are non-zero) and resizes the window to the
// stored geometry.
void rep_window_geometry_apply(GtkWidget *window, const WindowGeometry &geometry);
// Stores position and size (the maximized value is kept), lowers the
// open-window count, refreshes the main window's sensitivity and removes the
// window from the open report windows. Part of each "delete-event".
void rep_window_close(GtkWidget *window, WindowGeometry &geometry);
// The untyped part of "destroy": the window leaves the open windows (unless
// its delete event did).
void rep_window_detach(GtkWidget *window, WindowGeometry &geometry);

// ---------------------------------------------------------------- layout

// The left-hand option grid and the right-hand box, inside a horizontal box
// (margin 6) that becomes the window's child.
struct RepLayout {
  GtkWidget *grid = nullptr;   // column 0 headings, 1 captions, 2 inputs
  GtkWidget *right = nullptr;  // vertical box: toolbar, label row, notebook
};
RepLayout rep_layout_new(GtkWidget *window);
// A heading spanning the grid's three columns at the row.
void rep_grid_heading(GtkWidget *grid, int row, const char *text);
// A separator with top margin 12 spanning the three columns.
void rep_grid_separator(GtkWidget *grid, int row);
// Caption (column 1, right aligned) and input (column 2); caption may be NULL.
void rep_grid_attach(GtkWidget *grid, int row, GtkWidget *caption, GtkWidget *input);
// A check button in column 2 (its label a mnemonic).
GtkWidget *rep_grid_check(GtkWidget *grid, int row, const char *mnemonic);

// The toolbar style of the BarStyle preference (0 keeps the default).
void rep_toolbar_style_apply(GtkWidget *toolbar);
// The date-range label: centred, small.
GtkWidget *rep_daterange_label_new();
void rep_daterange_label_set(GtkWidget *label, const Filter *flt);
// A framed scrolled window around the child, both scroll bars automatic.
GtkWidget *rep_scrolled_new(GtkWidget *child);
// A notebook without tabs or border.
GtkWidget *rep_notebook_new();
// A right-aligned value label with its caption before it, packed at the end
// of the box; gives the value label.
GtkWidget *rep_value_pack_end(GtkWidget *box, const char *caption);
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

// A value label packed at the end of a row (rep_value_pack_end) and where
// it is kept.
struct RepHeadValue {
  const char *caption;
  GtkWidget **label;
};
// The top of the right-hand area: the toolbar, a row with the date-range
// label at its start (margin 6 all round, else only at the bottom) and the
// values packed at its end in order (the first rightmost), the notebook
// filling the rest; gives the row.
GtkWidget *rep_result_head_build(GtkWidget *right, GtkWidget *toolbar, bool margin_all, GtkWidget **lb_range,
                                 GtkWidget **notebook, std::initializer_list<RepHeadValue> values = {});
// A notebook page of the upper part over the transaction detail list (in a
// vertical paned, both resizing); gives the paned.
GtkWidget *rep_detail_page_append(GtkWidget *notebook, GtkWidget *upper, GtkWidget **lv_detail,
                                  GtkWidget **sw_detail);
// The same page with the detail list left to rep_detail_view_build: the
// lower pane is its empty scrolled window.
GtkWidget *rep_detail_page_append_lazy(GtkWidget *notebook, GtkWidget *upper, GtkWidget **sw_detail);
// The detail list (rep_detail_view_new) put into the page's scrolled window.
GtkWidget *rep_detail_view_build(GtkWidget *sw_detail);
// The inline toolbar below a tree list: "Expand all" and "Collapse all"
// (object data "expand" and "collapse") run on_expand with data 1 and 0.
GtkWidget *rep_inline_toolbar_new(GCallback on_expand);

// ---------------------------------------------------------------- the window skeleton

// What a report window with record type W adds to the frame's skeleton.
// W holds `window`, `mapped`, `filter` and `toolbar`. A kind is static: the
// window's handlers keep a pointer to it.
template <class W>
struct RepWindowKind {
  WindowGeometry Preferences::*geometry;  // stored position and size
  // After its content is shown, before the window is: hides what starts
  // hidden and brings the commands up to date.
  void (*shown)(W *d);
  // Once, at the first map: the set-up and the first computation.
  void (*first_map)(W *d);
  // At the delete event: the results let go of the wallet's transactions.
  void (*release)(W *d);
};

namespace rep_window_detail {

template <class W>
const RepWindowKind<W> &kind_of(gpointer kind) {
  return *static_cast<const RepWindowKind<W> *>(kind);
}

template <class W>
gboolean on_map(GtkWidget *widget, GdkEvent *, gpointer kind) {
  W *d = rep_window_get<W>(widget);
  if (!d || d->mapped) return FALSE;
  kind_of<W>(kind).first_map(d);
  d->mapped = 1;
  return FALSE;
}

template <class W>
gboolean on_delete(GtkWidget *widget, GdkEvent *, gpointer kind) {
  W *d = rep_window_get<W>(widget);
  if (!d) return FALSE;
  kind_of<W>(kind).release(d);
  rep_window_close(widget, PREFS->*kind_of<W>(kind).geometry);
  return FALSE;
}

// What the record lets go of; the window frees the record after "destroy".
template <class W>
void on_destroy(GtkWidget *widget, gpointer kind) {
  W *d = rep_window_get<W>(widget);
  if (!d) return;
  rep_window_detach(widget, PREFS->*kind_of<W>(kind).geometry);
  filter_free(std::move(d->filter));
}

}  // namespace rep_window_detail

// Opens a report window: the record (with its own Filter) and the window
// titled `title`, then build(d, layout) fills the layout (d->window set);
// the stored geometry and the toolbar style applied, the content shown,
// kind.shown, the window shown.
template <class W>
GtkWidget *rep_window_new(const char *title, const RepWindowKind<W> &kind,
                          const std::function<void(W *, const RepLayout &)> &build) {
  GtkWidget *window = rep_window_open(title);
  W *d = record_attach(window, std::make_unique<W>());
  d->filter = filter_new();
  d->window = window;
  build(d, rep_layout_new(window));
  gpointer k = const_cast<RepWindowKind<W> *>(&kind);
  g_signal_connect(window, "delete-event", G_CALLBACK(rep_window_detail::on_delete<W>), k);
  g_signal_connect(window, "destroy", G_CALLBACK(rep_window_detail::on_destroy<W>), k);
  g_signal_connect(window, "map-event", G_CALLBACK(rep_window_detail::on_map<W>), k);
  rep_window_geometry_apply(window, PREFS->*kind.geometry);
  rep_toolbar_style_apply(d->toolbar);
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
  kind.shown(d);
  gtk_widget_show(window);
  return window;
}

// ---------------------------------------------------------------- Filter box

struct RepFilterBox {
  GtkWidget *box = nullptr;    // carries the filter summary as tooltip
  GtkWidget *count = nullptr;  // the number of active criteria
  GtkWidget *buttons = nullptr;  // linked box for the image buttons
};
RepFilterBox rep_filter_box_new();
// Counts refreshed, count label and summary tooltip set.
void rep_filter_box_refresh(const RepFilterBox &fb, Filter *flt);

// ---------------------------------------------------------------- date controls

struct RepDateControls {
  GtkWidget *range = nullptr;  // make_daterange combo, "Custom" greyed
  GtkWidget *from = nullptr;
  GtkWidget *to = nullptr;
  gulong h_range = 0, h_from = 0, h_to = 0;
};
// "_Range:", "_From:", "_To:" on three grid rows from `row`.
RepDateControls rep_date_controls_new(GtkWidget *grid, int row, int daterange_flags);
// Connects the three "changed" handlers (data: the window's record).
void rep_date_controls_connect(RepDateControls &dc, GCallback on_range, GCallback on_date, gpointer data);
// The entries show the filter's dates (handlers blocked) and the error
// style when the range is inverted.
void rep_date_controls_show_dates(const RepDateControls &dc, const Filter *flt);
// The range combo shows the id (handler blocked).
void rep_date_controls_set_range(const RepDateControls &dc, int range);
// Range combo changed: applies its preset (unless Custom) to the filter and
// shows the dates.
void rep_date_controls_range_apply(const RepDateControls &dc, Filter *flt);
// A date typed: the filter takes both dates, the range becomes Custom.
void rep_date_controls_dates_apply(const RepDateControls &dc, Filter *flt);
bool rep_filter_range_inverted(const Filter *flt);

// ---------------------------------------------------------------- detail list

// The detail transaction list with the ColumnsDet layout, saving its columns
// when destroyed.
GtkWidget *rep_detail_view_new();
// The detail row activation: views a locked reconciled transaction, else
// edits a copy; true when the edit was accepted (one change counted, the
// open ledgers and the main window refreshed).
bool rep_detail_activate(GtkWidget *window, GtkWidget *detail_view);
// Rows of the detail list (top level).
int rep_detail_count(GtkWidget *detail_view);

// ---------------------------------------------------------------- copy and export

// What the four "win" actions export: the result text in a mode (1 the
// clipboard, 3 CSV) and the detail list, files named by the patterns with
// the label as it is when the action runs.
struct RepExport {
  GtkWidget *window = nullptr;
  // Where the window keeps its detail list, which may be built later.
  GtkWidget *const *detail_view = nullptr;
  const char *csv_pattern = nullptr, *detail_pattern = nullptr;
  std::function<const char *()> label;
  std::function<GString *(int mode)> text;
};
// "resclip", "rescsv", "detclip" and "detcsv" inserted as "win" on the
// export's window; the group keeps the export.
GSimpleActionGroup *rep_export_actions_insert(RepExport ex);
void rep_action_set_enabled(GSimpleActionGroup *group, const char *name, bool enabled);

void rep_text_to_clipboard(const GString *text);
// Writes the whole text into the file ("w", replaced); false when the file
// cannot be opened or written.
bool rep_text_write_file(const char *path, const GString *text);
// Result to CSV: a name chosen in the CSV save chooser from the suggestion
// (pattern with the label), then the text written there; nothing when
// cancelled or the file cannot be opened.
void rep_result_export_csv(GtkWidget *window, const char *pattern, const char *label,
                           const std::function<GString *()> &text);
// Detail to the clipboard: tab mode, no split lines, payment, status,
// category and tags.
void rep_detail_to_clipboard(GtkWidget *detail_view);
// Detail to CSV through the export options dialog on ExportPath + pattern.
void rep_detail_export_csv(GtkWidget *window, GtkWidget *detail_view, const char *pattern, const char *label);
// The pattern ("%s" once) with the label put in.
std::string rep_name_format(const char *pattern, const char *label);

/*
 * Holds the parts that report windows share: opening and closing, layout and toolbar pieces, the
 * filter box, date controls, the detail list, and copy and export. Opening counts a window in
 * GLOBALS and lists it, and closing takes both back, which must happen once per window. The date
 * controls move dates between their widgets and the caller's Filter and block their own signals
 * while setting widgets. Copy and export run from a RepExport record owned by the action group,
 * whose callbacks build the text only when an action needs it.
 */
#include "reports/rep-frame.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "entry/entry-services.h"
#include "shell/app.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

// ---------------------------------------------------------------- opening and closing

namespace {

// Radio and check buttons drawn as buttons (the toolbar's view radios, the
// mode switcher) keep their indicator node, hidden. The theme still gives it
// a recoloured SVG icon, which GTK loads again at each style change of the
// node; the hidden node needs none.
void hidden_indicators_unstyle() {
  // The provider applies to the whole screen, so one is enough for all windows. Without a screen
  // the flag stays false and the next window tries again.
  static bool done = false;
  GdkScreen *screen = gdk_screen_get_default();
  if (done || !screen) return;
  done = true;
  // The autoptr releases only this function's reference; the screen keeps its own.
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, "button > radio, button > check { -gtk-icon-source: none; }", -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

GtkWidget *rep_window_open(const char *title) {
  hidden_indicators_unstyle();
  // The count goes up before the change is announced, so that listeners see the new number.
  // rep_window_close is the counterpart.
  GLOBALS->open_windows++;
  app_wallet_changed(WalletChange::OpenWindows);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto &list = GLOBALS->report_windows;
  // Inserted at the front, so the list runs from the newest window to the oldest.
  list.insert(list.begin(), window);
  gtk_window_set_title(GTK_WINDOW(window), title);
  ui_window_close_accel_add(window);
  return window;
}

void rep_window_geometry_apply(GtkWidget *window, const WindowGeometry &g) {
  // The window is moved only when both coordinates are non-zero, and resized only when both sizes
  // are positive: a size of 800 by 0 is ignored and the default stays.
  if (g.x != 0 && g.y != 0) gtk_window_move(GTK_WINDOW(window), g.x, g.y);
  if (g.w > 0 && g.h > 0) gtk_window_resize(GTK_WINDOW(window), g.w, g.h);
}

// The window must still exist, as its position and size are read here into the caller's record for
// the next opening.
void rep_window_close(GtkWidget *window, WindowGeometry &g) {
  int x = 0, y = 0, w = 0, h = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window), &w, &h);
  g.x = x;
  g.y = y;
  g.w = w;
  g.h = h;
  // Lowers the count even if the window is not in the list, so a second call for one window would
  // count wrongly; rep_window_detach guards against that. The floor keeps the number from going
  // below 0.
  GLOBALS->open_windows = std::max(0, GLOBALS->open_windows - 1);
  app_wallet_changed(WalletChange::OpenWindows);
  auto &list = GLOBALS->report_windows;
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// The list tells whether the window is still open. After a close this does nothing, and the
// geometry saved then is not overwritten.
void rep_window_detach(GtkWidget *window, WindowGeometry &g) {
  auto &list = GLOBALS->report_windows;
  if (std::find(list.begin(), list.end(), window) != list.end()) rep_window_close(window, g);
}

// ---------------------------------------------------------------- layout

RepLayout rep_layout_new(GtkWidget *window) {
  RepLayout out;
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_widget_set_margin_all(hbox, 6);
  ui_window_set_child(window, hbox);

  out.grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(out.grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(out.grid), 12);
  // Setting the flag explicitly stops an expanding child from passing its wish up to the grid, so
  // the extra width goes to the right-hand box.
  gtk_widget_set_hexpand(out.grid, FALSE);
  ui_box_pack_start(hbox, out.grid);

  out.right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_start(out.right, 6);
  ui_box_pack_start_expand(hbox, out.right);
  return out;
}

// Spans all three columns, while captions start in column 1; the empty column 0 below indents the
// options under their heading.
void rep_grid_heading(GtkWidget *grid, int row, const char *text) {
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(text), 0, row, 3, 1);
}

void rep_grid_separator(GtkWidget *grid, int row) {
  GtkWidget *sep = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_margin_top(sep, 12);
  gtk_grid_attach(GTK_GRID(grid), sep, 0, row, 3, 1);
}

// Either widget may be null and its cell then stays empty. rep_grid_check leaves out the caption
// because a check button carries its own text.
void rep_grid_attach(GtkWidget *grid, int row, GtkWidget *caption, GtkWidget *input) {
  if (caption) gtk_grid_attach(GTK_GRID(grid), caption, 1, row, 1, 1);
  if (input) gtk_grid_attach(GTK_GRID(grid), input, 2, row, 1, 1);
}

GtkWidget *rep_grid_check(GtkWidget *grid, int row, const char *mnemonic) {
  GtkWidget *check = gtk_check_button_new_with_mnemonic(mnemonic);
  rep_grid_attach(grid, row, nullptr, check);
  return check;
}

void rep_toolbar_style_apply(GtkWidget *toolbar) {
  // 0 keeps the toolbar's default style. Other values are one above the GTK enum: 1 gives
  // GTK_TOOLBAR_ICONS, which is 0, and 2 gives GTK_TOOLBAR_TEXT.
  if (PREFS->BarStyle > 0) gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), static_cast<GtkToolbarStyle>(PREFS->BarStyle - 1));
}

GtkWidget *rep_daterange_label_new() {
  GtkWidget *label = make_label_xy(nullptr, 0.5f, 0.5f);
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, 0.8333}});
  // It gives way to the totals beside it on a narrow screen.
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  return label;
}

void rep_daterange_label_set(GtkWidget *label, const Filter *flt) {
  const std::string markup = filter_daterange_text_get(flt);
  // The text is read as Pango markup, so any special characters in it must already be escaped.
  gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
}

GtkWidget *rep_scrolled_new(GtkWidget *child) {
  GtkWidget *sw = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  ui_scrolled_set_child(sw, child);
  return sw;
}

GtkWidget *rep_notebook_new() {
  GtkWidget *notebook = gtk_notebook_new();
  // With the tabs hidden the user cannot change pages here; the report does it from its own
  // buttons.
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(notebook), FALSE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
  return notebook;
}

// Packing from the end fills from right to left, so the value goes in first and its caption ends
// up on its left. A further call lands to the left of both.
GtkWidget *rep_value_pack_end(GtkWidget *box, const char *caption) {
  GtkWidget *value = make_label_xy(nullptr, 1.0f, 0.5f);
  ui_box_pack_end(box, value);
  ui_box_pack_end(box, make_label_left(caption));
  return value;
}

GtkWidget *RepToolbarBuilder::radio(const char *icon, const char *label, const char *tip) {
  GtkToolItem *item = gtk_radio_tool_button_new(group_);
  // GTK puts each new member at the head of the group's list, so the head is fetched again after
  // every radio and passed to the next one.
  group_ = gtk_radio_tool_button_get_group(GTK_RADIO_TOOL_BUTTON(item));
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::toggle(const char *icon, const char *label, const char *tip, bool active) {
  GtkToolItem *item = gtk_toggle_tool_button_new();
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  // Set before the button is returned, so a handler that the caller connects does not hear of the
  // starting state.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(item), active);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::button(const char *icon, const char *label, const char *tip) {
  return make_toolbar_button(bar_, icon, label, tip);
}

void RepToolbarBuilder::separator() { gtk_toolbar_insert(GTK_TOOLBAR(bar_), gtk_separator_tool_item_new(), -1); }

// A toolbar takes only tool items, so the menu button is wrapped in one. The wrapper is returned,
// and hiding it hides the button too.
GtkWidget *RepToolbarBuilder::menu(int kind, const char *tip) {
  GtkToolItem *item = gtk_tool_item_new();
  gtk_container_add(GTK_CONTAINER(item), make_menubutton_copy_export(kind, tip));
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

// Stacks toolbar, head row and notebook in the right-hand box and hands the widgets back through
// the pointers, which must all be valid. The head row is returned so that a caller can add to it.
GtkWidget *rep_result_head_build(GtkWidget *right, GtkWidget *toolbar, bool margin_all, GtkWidget **lb_range,
                                 GtkWidget **notebook, std::initializer_list<RepHeadValue> values) {
  ui_box_pack_start(right, toolbar);
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (margin_all)
    ui_widget_set_margin_all(row, 6);
  else
    gtk_widget_set_margin_bottom(row, 6);
  ui_box_pack_start(right, row);
  *lb_range = rep_daterange_label_new();
  ui_box_pack_start(row, *lb_range);
  // The first value listed ends up at the far right, so callers list them in reverse reading
  // order.
  for (const RepHeadValue &value : values) *value.label = rep_value_pack_end(row, value.caption);
  *notebook = rep_notebook_new();
  ui_box_pack_start_expand(right, *notebook);
  return row;
}

GtkWidget *rep_detail_page_append(GtkWidget *notebook, GtkWidget *upper, GtkWidget **lv_detail,
                                  GtkWidget **sw_detail) {
  // Builds the page as the lazy form does and fills the lower pane at once, so both forms give the
  // same structure.
  GtkWidget *paned = rep_detail_page_append_lazy(notebook, upper, sw_detail);
  *lv_detail = rep_detail_view_build(*sw_detail);
  return paned;
}

// Leaves the lower pane empty. The caller runs rep_detail_view_build on it when the detail is
// first needed and stores the view then.
GtkWidget *rep_detail_page_append_lazy(GtkWidget *notebook, GtkWidget *upper, GtkWidget **sw_detail) {
  GtkWidget *paned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), paned, nullptr);
  // Both panes may grow with the window and shrink below their requested size, so the divider
  // moves freely.
  gtk_paned_pack1(GTK_PANED(paned), upper, TRUE, TRUE);
  *sw_detail = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_paned_pack2(GTK_PANED(paned), *sw_detail, TRUE, TRUE);
  return paned;
}

GtkWidget *rep_detail_view_build(GtkWidget *sw_detail) {
  GtkWidget *view = rep_detail_view_new();
  ui_scrolled_set_child(sw_detail, view);
  // GTK widgets start hidden. A view built after its window was shown would stay invisible without
  // this call.
  gtk_widget_show(view);
  return view;
}

GtkWidget *rep_inline_toolbar_new(GCallback on_expand) {
  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "inline-toolbar");
  GtkWidget *collapse = make_image_button("list-collapse-all-symbolic", _("Collapse all"));
  GtkWidget *expand = make_image_button("list-expand-all-symbolic", _("Expand all"));
  // Packed from the end, so collapse stands at the far right with expand to its left.
  ui_box_pack_end(bar, collapse);
  ui_box_pack_end(bar, expand);
  // Lets code that has only the bar find the buttons by name. The data holds no reference; the
  // buttons live as children of the bar.
  g_object_set_data(G_OBJECT(bar), "expand", expand);
  g_object_set_data(G_OBJECT(bar), "collapse", collapse);
  // Both buttons call the same handler, which tells them apart by the 1 or 0 in its data.
  g_signal_connect(expand, "clicked", on_expand, GINT_TO_POINTER(1));
  g_signal_connect(collapse, "clicked", on_expand, GINT_TO_POINTER(0));
  return bar;
}

// ---------------------------------------------------------------- Filter box

RepFilterBox rep_filter_box_new() {
  RepFilterBox fb;
  fb.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
  ui_box_pack_start(fb.box, make_label_heading(_("Filter")));
  GtkWidget *caption = make_label_left(_("Active:"));
  gtk_widget_set_margin_start(caption, 6);
  ui_box_pack_start(fb.box, caption);
  fb.count = make_label_xy(nullptr, 0.0f, 0.5f);
  ui_box_pack_start(fb.box, fb.count);
  ui_box_pack_start(fb.box, make_image("jv-quicktips"));
  // Stays empty here; buttons that a report puts in are drawn joined because of the linked style
  // class.
  fb.buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(fb.buttons), GTK_STYLE_CLASS_LINKED);
  ui_box_pack_end(fb.box, fb.buttons);
  return fb;
}

void rep_filter_box_refresh(const RepFilterBox &fb, Filter *flt) {
  // Must come first, since the number shown next is read from the filter. This is also why the
  // filter is not const.
  filter_counts_refresh(flt);
  ui_label_set_integer(fb.count, flt->n_active);
  const std::string summary = filter_summary_text_get(flt);
  gtk_widget_set_tooltip_text(fb.box, summary.c_str());
}

// ---------------------------------------------------------------- date controls

RepDateControls rep_date_controls_new(GtkWidget *grid, int row, int daterange_flags) {
  // Takes three rows of the grid, starting at the given one: row 4 fills 4, 5 and 6, so the caller
  // goes on at 7.
  RepDateControls dc;
  GtkWidget *label = make_label_right(_("_Range:"));
  dc.range = make_daterange(label, daterange_flags);
  rep_grid_attach(grid, row, label, dc.range);
  label = make_label_right(_("_From:"));
  dc.from = gtk_date_entry_new(label);
  rep_grid_attach(grid, row + 1, label, dc.from);
  label = make_label_right(_("_To:"));
  dc.to = gtk_date_entry_new(label);
  rep_grid_attach(grid, row + 2, label, dc.to);
  return dc;
}

// Stores the ids that the functions below need for blocking. Values set before this call reach no
// handler.
void rep_date_controls_connect(RepDateControls &dc, GCallback on_range, GCallback on_date, gpointer data) {
  dc.h_from = g_signal_connect(dc.from, "changed", on_date, data);
  dc.h_to = g_signal_connect(dc.to, "changed", on_date, data);
  dc.h_range = g_signal_connect(dc.range, "changed", on_range, data);
}

// Equal dates are a range of one day and not inverted. repbudget_compute uses the same test to
// refuse a range.
bool rep_filter_range_inverted(const Filter *flt) { return flt->maxdate < flt->mindate; }

// Copies from the filter to the entries. The handlers are blocked because the "changed" signals
// would otherwise pass for dates typed by the user.
void rep_date_controls_show_dates(const RepDateControls &dc, const Filter *flt) {
  const int error = rep_filter_range_inverted(flt) ? 1 : 0;
  // Both entries are marked, since the order of the two is wrong and not one of them alone; a
  // valid range clears both marks.
  gtk_date_entry_set_error(GTK_DATE_ENTRY(dc.from), error);
  gtk_date_entry_set_error(GTK_DATE_ENTRY(dc.to), error);
  if (dc.h_from) g_signal_handler_block(dc.from, dc.h_from);
  if (dc.h_to) g_signal_handler_block(dc.to, dc.h_to);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(dc.from), flt->mindate);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(dc.to), flt->maxdate);
  if (dc.h_from) g_signal_handler_unblock(dc.from, dc.h_from);
  if (dc.h_to) g_signal_handler_unblock(dc.to, dc.h_to);
}

// Changes only what the combo shows. The filter keeps its dates and the range handler does not
// run.
void rep_date_controls_set_range(const RepDateControls &dc, int range) {
  if (dc.h_range) g_signal_handler_block(dc.range, dc.h_range);
  ui_combo_set_active_id(dc.range, range);
  if (dc.h_range) g_signal_handler_unblock(dc.range, dc.h_range);
}

void rep_date_controls_range_apply(const RepDateControls &dc, Filter *flt) {
  const int range = ui_combo_get_active_id(dc.range);
  // Custom leaves the filter's dates as they are; the entries are then merely written again from
  // it.
  if (range != FLT_RANGE_CUSTOM) filter_preset_daterange_set(flt, range, 0);
  rep_date_controls_show_dates(dc, flt);
}

// Copies the other way, from the entries to the filter, and does so even for an inverted range:
// from the 20th to the 10th is stored and marked as an error. Callers must therefore test
// rep_filter_range_inverted before computing.
void rep_date_controls_dates_apply(const RepDateControls &dc, Filter *flt) {
  flt->mindate = gtk_date_entry_get_date(GTK_DATE_ENTRY(dc.from));
  flt->maxdate = gtk_date_entry_get_date(GTK_DATE_ENTRY(dc.to));
  const int error = rep_filter_range_inverted(flt) ? 1 : 0;
  gtk_date_entry_set_error(GTK_DATE_ENTRY(dc.from), error);
  gtk_date_entry_set_error(GTK_DATE_ENTRY(dc.to), error);
  // Typed dates belong to no preset. The blocked setter keeps the range handler from replacing
  // them.
  rep_date_controls_set_range(dc, FLT_RANGE_CUSTOM);
}

// ---------------------------------------------------------------- detail list

GtkWidget *rep_detail_view_new() {
  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_DETAIL, PREFS->ColumnsDet);
  list_txn_set_save_columns(view, 1);
  return view;
}

// Returns true only after an accepted edit, which tells the caller that its figures are out of
// date. Viewing, cancelling or having no active row gives false.
bool rep_detail_activate(GtkWidget *window, GtkWidget *detail_view) {
  Transaction *txn = list_txn_get_active_transaction(detail_view);
  if (!txn) return false;
  // With the lock on, a reconciled transaction opens in the viewing dialog and cannot change the
  // report.
  if (PREFS->LockReconciled && txn->st == TXN_STATUS_RECONCILED) {
    ui_txn_dialog_view_run(GTK_WINDOW(window), txn);
    return false;
  }
  // The clone is freed when this function ends, whatever the response, so nothing may keep a
  // pointer to it. The steps after an accept work on the original.
  std::unique_ptr<Transaction> copy = txn_clone(txn);
  const int response = ui_txn_dialog_edit_run(GTK_WINDOW(window), copy.get(), txn);
  if (response != GTK_RESPONSE_ACCEPT) return false;
  // The change is counted and the ledger refreshed before the announcement, so listeners find both
  // up to date.
  GLOBALS->changes_count++;
  ledger_refresh_for_txns({txn}, nullptr);
  app_wallet_changed(WalletChange::Transactions);
  return true;
}

int rep_detail_count(GtkWidget *detail_view) {
  // A null parent counts the top rows only: two transactions, one of them with three split lines,
  // give 2.
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(detail_view)), nullptr);
}

// ---------------------------------------------------------------- copy and export

namespace {

// The user pointer is the record kept by the action group, so it is valid for as long as an action
// can fire.
RepExport *export_of(gpointer user) { return static_cast<RepExport *>(user); }

void act_resclip(GSimpleAction *, GVariant *, gpointer user) {
  GString *text = export_of(user)->text(1);
  // The clipboard makes its own copy of the text, so the string can be freed right after.
  rep_text_to_clipboard(text);
  g_string_free(text, TRUE);
}

void act_rescsv(GSimpleAction *, GVariant *, gpointer user) {
  RepExport *ex = export_of(user);
  // The text is passed as a function and not built yet, so a cancelled file dialog costs nothing.
  rep_result_export_csv(ex->window, ex->csv_pattern, ex->label(), [ex] { return ex->text(3); });
}

// Two levels of pointer: the report may have no detail list at all, or have one that is not built
// yet. Both give null, and the detail actions then do nothing.
GtkWidget *detail_of(const RepExport *ex) { return ex->detail_view ? *ex->detail_view : nullptr; }

void act_detclip(GSimpleAction *, GVariant *, gpointer user) {
  if (GtkWidget *view = detail_of(export_of(user))) rep_detail_to_clipboard(view);
}

void act_detcsv(GSimpleAction *, GVariant *, gpointer user) {
  RepExport *ex = export_of(user);
  if (GtkWidget *view = detail_of(ex)) rep_detail_export_csv(ex->window, view, ex->detail_pattern, ex->label());
}

}  // namespace

GSimpleActionGroup *rep_export_actions_insert(RepExport ex) {
  const GActionEntry entries[] = {
      {"resclip", act_resclip, nullptr, nullptr, nullptr, {}},
      {"detclip", act_detclip, nullptr, nullptr, nullptr, {}},
      {"rescsv", act_rescsv, nullptr, nullptr, nullptr, {}},
      {"detcsv", act_detcsv, nullptr, nullptr, nullptr, {}},
  };
  // The record moves to the heap because the actions outlive this call. Attached to the group as
  // data, it is deleted together with it.
  auto *kept = new RepExport(std::move(ex));
  GSimpleActionGroup *group = g_simple_action_group_new();
  g_object_set_data_full(G_OBJECT(group), "rep-export", kept,
                         [](gpointer p) { delete static_cast<RepExport *>(p); });
  g_action_map_add_action_entries(G_ACTION_MAP(group), entries, G_N_ELEMENTS(entries), kept);
  // The prefix makes the actions reachable as win.resclip, win.detcsv and so on from widgets
  // inside this window.
  gtk_widget_insert_action_group(kept->window, "win", G_ACTION_GROUP(group));
  g_object_unref(group);  // the window keeps it
  // The caller gets a borrowed pointer: it must not release it, nor use it once the window has let
  // the group go.
  return group;
}

void rep_action_set_enabled(GSimpleActionGroup *group, const char *name, bool enabled) {
  GAction *action = g_action_map_lookup_action(G_ACTION_MAP(group), name);
  // An unknown name is passed over silently, so a misspelt one shows only in an action that never
  // changes its state.
  if (action) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

void rep_text_to_clipboard(const GString *text) {
  GtkClipboard *clip = gtk_clipboard_get_default(gdk_display_get_default());
  gtk_clipboard_set_text(clip, text->str, static_cast<gint>(text->len));
}

// Replaces an existing file. True means that the text was accepted and the channel also closed
// without error.
bool rep_text_write_file(const char *path, const GString *text) {
  g_autoptr(GError) error = nullptr;
  GIOChannel *io = g_io_channel_new_file(path, "w", &error);
  if (!io) return false;
  gsize written = 0;
  const GIOStatus status = g_io_channel_write_chars(io, text->str, static_cast<gssize>(text->len), &written, nullptr);
  // The channel buffers its output, so a full disk may show up only in this flush; that is why
  // both results count.
  const GIOStatus closed = g_io_channel_shutdown(io, TRUE, nullptr);
  g_io_channel_unref(io);
  return status == G_IO_STATUS_NORMAL && closed == G_IO_STATUS_NORMAL;
}

// The pattern must hold exactly one %s and no other conversion. A null label leaves the place
// empty: jv-repbudget_%s.csv becomes jv-repbudget_.csv.
std::string rep_name_format(const char *pattern, const char *label) {
  g_autofree gchar *name = g_strdup_printf(pattern, label ? label : "");
  return name;
}

void rep_result_export_csv(GtkWidget *window, const char *pattern, const char *label,
                           const std::function<GString *()> &text) {
  const std::string suggested = rep_name_format(pattern, label);
  std::string filename;
  // Cancelling returns before the text is built.
  if (!ui_dialog_filechooser_csv(GTK_WINDOW(window), UI_CHOOSER_SAVE, &filename, suggested.c_str())) return;
  GString *s = text();
  rep_text_write_file(filename.c_str(), s);
  g_string_free(s, TRUE);
}

// Copies with a fixed set of columns, status included, whereas the CSV export leaves the status to
// the user.
void rep_detail_to_clipboard(GtkWidget *detail_view) {
  GString *s = list_txn_to_text(detail_view, 1, false, false,
                                LIST_TXN_TEXT_PAYMENT | LIST_TXN_TEXT_STATUS | LIST_TXN_TEXT_CATEGORY |
                                    LIST_TXN_TEXT_TAGS);
  rep_text_to_clipboard(s);
  g_string_free(s, TRUE);
}

void rep_detail_export_csv(GtkWidget *window, GtkWidget *detail_view, const char *pattern, const char *label) {
  // The dialog starts from a full path in the export folder. The temporary name lasts until the
  // end of this statement, long enough for g_build_filename to copy it.
  g_autofree gchar *path =
      g_build_filename(PREFS->ExportPath.c_str(), rep_name_format(pattern, label).c_str(), nullptr);
  std::string chosen = path;
  bool split = false, status = false;
  // The dialog may change the path and fills in both choices, so they are read only after it was
  // accepted.
  if (ui_dialog_export_csv(GTK_WINDOW(window), chosen, &split, &status, false) != GTK_RESPONSE_ACCEPT) return;
  int columns = LIST_TXN_TEXT_PAYMENT | LIST_TXN_TEXT_CATEGORY | LIST_TXN_TEXT_TAGS;
  if (status) columns |= LIST_TXN_TEXT_STATUS;
  GString *s = list_txn_to_text(detail_view, 2, split, false, columns);
  rep_text_write_file(chosen.c_str(), s);
  g_string_free(s, TRUE);
}

// The "Edit filter" dialog: one stack page per criterion with its switch,
// its Include/Exclude choice and its controls; the caller's filter is
// written only on "_Use" and "_Save & Use".
#include <glib/gi18n.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "core/filter.h"
#include "core/key-labels.h"
#include "entry/entry-services.h"
#include "entry/ui-filter-internal.h"
#include "manage/list-check.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Shows a filter in a modal dialog and reads the widgets back into it when the user accepts.
// ui_flt_edit_dialog_new attaches a FilterDialog record to the dialog, builds the pages, fills the
// lists, copies the filter into the widgets and only then connects the change handlers that work
// on that record. Its arrays indexed by FLT_GRP values tie together the switch, the choice, the
// controls and the page of one criterion. ui_flt_edit_dialog runs the dialog, calls the reading
// step for the two accepting responses and destroys the dialog.
const char *const kIncludeExclude[] = {N_("Include"), N_("Exclude"), nullptr};

GtkDateEntry *date_entry(GtkWidget *w) { return GTK_DATE_ENTRY(w); }

bool toggle_active(GtkWidget *w) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }
void toggle_set(GtkWidget *w, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on); }

// The update makes the spin button take over text that was typed but not yet committed. Without
// it, an amount typed just before the dialog is accepted could be read as its old value.
double spin_value(GtkWidget *spin) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  return gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
}

// The fields whose changes count as one.
auto compared_block(const Filter *f) {
  // ui_flt_edit_dialog_get builds this tuple before and after its writes and compares the two, so
  // a new range together with a new amount still counts as one change. A field added here must be
  // written between those two calls to be noticed.
  return std::make_tuple(f->option, f->range, f->mindate, f->maxdate, f->typ_exp, f->typ_inc, f->typ_xexp, f->typ_xinc,
                         f->sta_non, f->sta_clr, f->sta_rec, f->paymode_sel, f->minamount, f->maxamount);
}

// Every row of a checkable list (children too) ticked as the filter selects
// its key.
template <class T>
void list_checks_from_filter(GtkWidget *view, const Filter *flt, int (*get)(const Filter *, uint32_t)) {
  // T must be the record type that the view keeps in its LST_CHK_DATAS column, since the pointer
  // is cast without a check. The model has to be the tree store or list store itself, not a
  // sorting or filtering wrapper, because the ticks are set directly on it.
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  if (!model) return;
  auto set_row = [&](GtkTreeIter *iter) {
    gpointer rec = nullptr;
    gtk_tree_model_get(model, iter, LST_CHK_DATAS, &rec, -1);
    // A row without a record is unticked, and get is not called for it.
    const gboolean on = rec && get(flt, static_cast<T *>(rec)->key) ? TRUE : FALSE;
    if (GTK_IS_TREE_STORE(model))
      gtk_tree_store_set(GTK_TREE_STORE(model), iter, LST_CHK_TOGGLE, on, -1);
    else
      gtk_list_store_set(GTK_LIST_STORE(model), iter, LST_CHK_TOGGLE, on, -1);
  };
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    set_row(&iter);
    GtkTreeIter child;
    // Goes one level down, which covers a category and its subcategories; rows any deeper would
    // keep their old tick.
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c;
         c = gtk_tree_model_iter_next(model, &child))
      set_row(&child);
  }
}

// ---------------------------------------------------------------- date handlers

void ui_flt_edit_dialog_date_check(FilterDialog *d) {
  // Marks both date fields when the end lies before the start, and blocks the Use button for that
  // time. Equal dates are accepted as a range of one day.
  const guint32 from = gtk_date_entry_get_date(date_entry(d->pk_mindate));
  const guint32 to = gtk_date_entry_get_date(date_entry(d->pk_maxdate));
  const bool inverted = to < from;
  gtk_date_entry_set_error(date_entry(d->pk_mindate), inverted ? 1 : 0);
  gtk_date_entry_set_error(date_entry(d->pk_maxdate), inverted ? 1 : 0);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT, !inverted);
}

// Choosing a preset range shows the dates it stands for. Choosing the custom range leaves the
// dates as they are, so the user goes on from those of the last preset.
void ui_flt_edit_dialog_cb_range_changed(GtkWidget *, gpointer data) {
  auto *d = static_cast<FilterDialog *>(data);
  const int range = ui_combo_get_active_id(d->cy_range);
  if (range != FLT_RANGE_CUSTOM) {
    // The dates are worked out on a copy, because the caller's filter must stay untouched until
    // the dialog is accepted.
    Filter preset;
    filter_copy(d->filter, &preset);
    filter_preset_daterange_set(&preset, range, 0);
    // Setting a date makes its entry emit "changed", and ui_flt_edit_dialog_cb_date_changed would
    // then switch the range just chosen to custom. Both handlers are therefore blocked while the
    // dates are set.
    g_signal_handler_block(d->pk_mindate, d->h_mindate);
    g_signal_handler_block(d->pk_maxdate, d->h_maxdate);
    gtk_date_entry_set_date(date_entry(d->pk_mindate), preset.mindate);
    gtk_date_entry_set_date(date_entry(d->pk_maxdate), preset.maxdate);
    g_signal_handler_unblock(d->pk_mindate, d->h_mindate);
    g_signal_handler_unblock(d->pk_maxdate, d->h_maxdate);
  }
  ui_flt_edit_dialog_date_check(d);
  // The range decides whether the date fields can be edited, so their state has to follow it.
  ui_flt_edit_dialog_update(d);
}

void ui_flt_edit_dialog_cb_date_changed(GtkWidget *, gpointer data) {
  auto *d = static_cast<FilterDialog *>(data);
  // A date changed by hand no longer matches a preset, so the range becomes custom. The range
  // handler is blocked meanwhile: it answers changes the user makes in the combo, and the date
  // check it would do follows here anyway.
  g_signal_handler_block(d->cy_range, d->h_range);
  ui_combo_set_active_id(d->cy_range, FLT_RANGE_CUSTOM);
  g_signal_handler_unblock(d->cy_range, d->h_range);
  ui_flt_edit_dialog_date_check(d);
}

void ui_flt_edit_dialog_cb_option_changed(GObject *, GParamSpec *, gpointer data) {
  ui_flt_edit_dialog_update(static_cast<FilterDialog *>(data));
}

// ---------------------------------------------------------------- link handlers

// The link of a list page: the list's quick selection; TRUE so that no URI
// is opened.
gboolean list_link_select(const char *handler, gpointer user_data, const gchar *uri,
                          void (*select)(GtkWidget *, const char *)) {
  if (!GTK_IS_TREE_VIEW(user_data)) {
    // Called directly instead of through the g_return macros, so that the warning names the link
    // handler that was called and not this shared helper.
    g_return_if_fail_warning(G_LOG_DOMAIN, handler, "GTK_IS_TREE_VIEW(user_data)");
    return TRUE;
  }
  select(GTK_WIDGET(user_data), uri);
  return TRUE;
}

gboolean ui_flt_hub_paymode_activate_link(GtkWidget *, const gchar *uri, gpointer data) {
  auto *d = static_cast<FilterDialog *>(data);
  const int mode = ui_select_mode_from_uri(uri);
  for (GtkWidget *check : d->cm_paymode) {
    // The array has empty places for keys without a check. An unknown link target, reported as
    // SELECT_MODE_NONE, changes nothing.
    if (!check || mode == SELECT_MODE_NONE) continue;
    // Ticks for "all" and flips for "invert"; for the remaining mode both tests fail, which clears
    // the check.
    toggle_set(check, mode == SELECT_MODE_ALL || (mode == SELECT_MODE_INV && !toggle_active(check)));
  }
  // TRUE tells GTK that the link was handled; otherwise it would try to open the target as a URI.
  return TRUE;
}

// ---------------------------------------------------------------- building

GtkWidget *grid_new() {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  return grid;
}

// A caption and its widget on one row of a grid.
void grid_row(GtkWidget *grid, int row, GtkWidget *label, GtkWidget *widget) {
  gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), widget, 1, row, 1, 1);
}

// The grid of a criterion's controls.
GtkWidget *controls_grid_new(FilterDialog *d, int index) {
  // Registering the grid lets ui_flt_edit_dialog_update grey out the controls as a whole when the
  // criterion is switched off.
  GtkWidget *grid = grid_new();
  d->gr_option[static_cast<size_t>(index)] = grid;
  return grid;
}

// A page: a vertical box beginning with the criterion's header.
GtkWidget *ui_flt_edit_dialog_criterion_new(FilterDialog *d, int index, const char *title, GtkWidget *page) {
  // Fills the switch, choice and page places of the index but not gr_option, which the caller has
  // to set: the update step uses the controls of each criterion that has a switch. It may be
  // called twice for one page, as the Amount/Text page does.
  GtkWidget *grid = grid_new();
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(title), 1, 0, 2, 1);
  GtkWidget *sw = gtk_switch_new();
  gtk_widget_set_valign(sw, GTK_ALIGN_CENTER);
  gtk_grid_attach(GTK_GRID(grid), sw, 1, 1, 1, 1);
  GtkWidget *rb = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  // The position in this list is what the switcher reports: 0 for Include and 1 for Exclude. The
  // reading and filling steps rely on that order.
  jvtk_switcher_setup(JVTK_SWITCHER(rb), kIncludeExclude, FALSE);
  gtk_grid_attach(GTK_GRID(grid), rb, 2, 1, 1, 1);
  d->sw_option[index] = sw;
  d->rb_option[index] = rb;
  d->pg_option[index] = page;
  ui_box_pack_start(page, grid);
  return grid;
}

GtkWidget *page_new() { return gtk_box_new(GTK_ORIENTATION_VERTICAL, 18); }

void stack_add(FilterDialog *d, GtkWidget *page, const char *name, const char *title) {
  gtk_stack_add_titled(GTK_STACK(d->stack), page, name, title);
}

// The data goes to the handler unchanged and differs by page: the list pages pass their tree view,
// the payment page passes the dialog record. It must live as long as the links do.
GtkWidget *select_links_new(GCallback handler, gpointer data) {
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *label = gtk_label_new(_("Select:"));
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, 0.8333}});
  ui_box_pack_start(row, label);
  // The first text is the link target that the handlers receive and is not translated; the second
  // is marked with N_ here and translated when the link is made.
  const std::pair<const char *, const char *> links[] = {{"all", N_("All")}, {"non", N_("None")}, {"inv", N_("Invert")}};
  for (const auto &[target, text] : links) {
    GtkWidget *link = make_label_link(target, _(text));
    g_signal_connect(link, "activate-link", handler, data);
    ui_box_pack_start(row, link);
  }
  gtk_widget_set_margin_bottom(row, 6);
  return row;
}

// The list part of the account, payee, category and tag pages.
GtkWidget *list_box_new(GtkWidget *view, GCallback handler) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start(box, select_links_new(handler, view));
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), GTK_TREE_VIEW_GRID_LINES_NONE);
  ui_scrolled_set_child(scrolled, view);
  ui_box_pack_start_expand(box, scrolled);
  return box;
}

// The view is made by the caller, which also keeps it in the record for the filling and reading
// steps. The short name identifies the page in the stack and is what the filter remembers as its
// last page, so renaming it makes stored values miss.
void list_page_add(FilterDialog *d, int index, const char *name, const char *title, GtkWidget *view,
                   GCallback handler) {
  GtkWidget *page = page_new();
  ui_flt_edit_dialog_criterion_new(d, index, title, page);
  GtkWidget *box = list_box_new(view, handler);
  d->gr_option[index] = box;
  ui_box_pack_start_expand(page, box);
  stack_add(d, page, name, title);
}

void ui_flt_edit_dialog_cb_expand(GtkWidget *, gpointer data) {
  gtk_tree_view_expand_all(GTK_TREE_VIEW(static_cast<FilterDialog *>(data)->lv_cat));
}

void ui_flt_edit_dialog_cb_collapse(GtkWidget *, gpointer data) {
  gtk_tree_view_collapse_all(GTK_TREE_VIEW(static_cast<FilterDialog *>(data)->lv_cat));
}

void page_date_add(FilterDialog *d) {
  GtkWidget *page = page_new();
  ui_flt_edit_dialog_criterion_new(d, FLT_GRP_DATE, _("Date"), page);
  // The grid becomes the controls of the date criterion, so the fields below are greyed out as a
  // group, apart from their own state, which depends on the range.
  GtkWidget *grid = controls_grid_new(d, FLT_GRP_DATE);
  GtkWidget *label = make_label_right(_("_Range:"));
  d->cy_range = make_daterange(label, 0);
  gtk_widget_set_margin_bottom(label, 12);
  gtk_widget_set_margin_bottom(d->cy_range, 12);
  grid_row(grid, 0, label, d->cy_range);
  d->lb_mindate = make_label_right(_("_From:"));
  d->pk_mindate = gtk_date_entry_new(d->lb_mindate);
  grid_row(grid, 1, d->lb_mindate, d->pk_mindate);
  d->lb_maxdate = make_label_right(_("_To:"));
  d->pk_maxdate = gtk_date_entry_new(d->lb_maxdate);
  grid_row(grid, 2, d->lb_maxdate, d->pk_maxdate);
  ui_box_pack_start(page, grid);
  stack_add(d, page, "dat", _("Date"));
}

template <size_t N>
void page_toggles_add(FilterDialog *d, int index, const char *name, const char *title,
                      std::array<GtkWidget *, N> &buttons, const char *const (&labels)[N]) {
  GtkWidget *page = page_new();
  ui_flt_edit_dialog_criterion_new(d, index, title, page);
  GtkWidget *grid = controls_grid_new(d, index);
  // N is deduced from both the button array and the labels, so a label too many or too few does
  // not compile. The order of the labels must match type_fields or status_fields, which pair
  // buttons and filter fields by position.
  for (size_t i = 0; i < N; ++i) {
    buttons[i] = gtk_toggle_button_new_with_label(_(labels[i]));
    gtk_grid_attach(GTK_GRID(grid), buttons[i], 0, static_cast<int>(i), 1, 1);
  }
  ui_box_pack_start(page, grid);
  stack_add(d, page, name, title);
}

void page_category_add(FilterDialog *d) {
  d->lv_cat = ui_cat_listview_new(true, false);
  GtkWidget *page = page_new();
  ui_flt_edit_dialog_criterion_new(d, FLT_GRP_CATEGORY, _("Category"), page);
  GtkWidget *box = list_box_new(d->lv_cat, G_CALLBACK(ui_flt_hub_category_activate_link));
  GtkWidget *toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(toolbar), "inline-toolbar");
  d->bt_expand = make_image_button("list-expand-all-symbolic", _("Expand all"));
  d->bt_collapse = make_image_button("list-collapse-all-symbolic", _("Collapse all"));
  ui_box_pack_start(toolbar, d->bt_expand);
  ui_box_pack_start(toolbar, d->bt_collapse);
  g_signal_connect(d->bt_expand, "clicked", G_CALLBACK(ui_flt_edit_dialog_cb_expand), d);
  g_signal_connect(d->bt_collapse, "clicked", G_CALLBACK(ui_flt_edit_dialog_cb_collapse), d);
  ui_box_pack_start(box, toolbar);
  // The box holds the links, the list and the toolbar, so the expand and collapse buttons are
  // greyed out along with the list.
  d->gr_option[FLT_GRP_CATEGORY] = box;
  ui_box_pack_start_expand(page, box);
  stack_add(d, page, "cat", _("Category"));
}

void page_paymode_add(FilterDialog *d) {
  GtkWidget *page = page_new();
  ui_flt_edit_dialog_criterion_new(d, FLT_GRP_PAYMODE, _("Payment"), page);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  d->gr_option[FLT_GRP_PAYMODE] = box;
  ui_box_pack_start(box, select_links_new(G_CALLBACK(ui_flt_hub_paymode_activate_link), d));
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), GTK_STYLE_CLASS_VIEW);
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
  ui_widget_set_margin_all(grid, 4);
  int row = 0;
  // The table ends at the entry without a label. The row counts the entries shown while the key
  // chooses the place in cm_paymode, so the two may differ when keys are skipped or reordered.
  for (const KeyIconLabel *pm = labels_paymode; pm->label; ++pm, ++row) {
    gtk_grid_attach(GTK_GRID(grid), make_image(pm->iconname), 0, row, 1, 1);
    GtkWidget *check = gtk_check_button_new_with_label(_(pm->label));
    g_object_set_data(G_OBJECT(check), "uid", GINT_TO_POINTER(pm->key));
    gtk_grid_attach(GTK_GRID(grid), check, 1, row, 1, 1);
    // Keeps a key outside the array from being written past its end.
    if (pm->key >= 0 && pm->key < NUM_PAYMODE_MAX) d->cm_paymode[static_cast<size_t>(pm->key)] = check;
  }
  ui_frame_set_child(frame, grid);
  ui_box_pack_start(box, frame);
  ui_box_pack_start(page, box);
  stack_add(d, page, "pmt", _("Payment"));
}

void page_text_add(FilterDialog *d) {
  GtkWidget *page = page_new();

  // Two criteria share this one page, each with its own header and controls. Both store the same
  // page in pg_option, which is why ui_flt_edit_dialog_update looks at the two switches together.
  ui_flt_edit_dialog_criterion_new(d, FLT_GRP_AMOUNT, _("Amount"), page);
  GtkWidget *grid = controls_grid_new(d, FLT_GRP_AMOUNT);
  GtkWidget *label = make_label_right(_("_From:"));
  d->st_minamount = make_spin_amount(label);
  grid_row(grid, 0, label, d->st_minamount);
  label = make_label_right(_("_To:"));
  d->st_maxamount = make_spin_amount(label);
  grid_row(grid, 1, label, d->st_maxamount);
  GtkWidget *hint = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(hint, make_image("jv-quicktips"));
  GtkWidget *text = gtk_label_new(_("Input From -30 To -15 to filter on expense"));
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  ui_box_pack_start(hint, text);
  gtk_grid_attach(GTK_GRID(grid), hint, 1, 2, 2, 1);
  ui_box_pack_start(page, grid);

  // Adds the second header below the amount controls, so the order of these calls is the order on
  // screen.
  ui_flt_edit_dialog_criterion_new(d, FLT_GRP_TEXT, _("Text"), page);
  d->pg_option[FLT_GRP_TEXT] = page;
  grid = controls_grid_new(d, FLT_GRP_TEXT);
  label = make_label_right(_("_Memo:"));
  d->ed_memo = make_entry(label);
  gtk_widget_set_hexpand(d->ed_memo, TRUE);
  grid_row(grid, 0, label, d->ed_memo);
  label = make_label_right(_("_Number:"));
  d->ed_info = make_entry(label);
  gtk_widget_set_hexpand(d->ed_info, TRUE);
  grid_row(grid, 1, label, d->ed_info);
  d->cm_exact = gtk_check_button_new_with_mnemonic(_("Case _sensitive"));
  gtk_grid_attach(GTK_GRID(grid), d->cm_exact, 1, 2, 1, 1);
  ui_box_pack_start(page, grid);

  stack_add(d, page, "txt", _("Amount/Text"));
}

GtkWidget *force_box_new(FilterDialog *d) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(box, 18);
  gtk_widget_set_valign(box, GTK_ALIGN_END);
  ui_box_pack_start(box, make_label_heading(_("Always show")));
  const char *const labels[FLT_FORCE_MAX] = {N_("Remind"), N_("Void"), N_("Added"), N_("Edited")};
  // The position of a label is its FLT_FORCE value, the same index that force_field takes.
  for (int i = 0; i < FLT_FORCE_MAX; ++i) {
    d->cm_force[static_cast<size_t>(i)] = gtk_check_button_new_with_label(_(labels[i]));
    ui_box_pack_start(box, d->cm_force[static_cast<size_t>(i)]);
  }
  d->gr_force = box;
  return box;
}

// Must run before ui_flt_edit_dialog_set, which ticks rows that already exist. The account list is
// there only when the dialog was opened with show_account.
void ui_flt_edit_dialog_populate(FilterDialog *d) {
  if (d->lv_acc) ui_acc_listview_populate(d->lv_acc, d->from_ledger ? 0 : 1, nullptr, false);
  ui_pay_listview_populate(d->lv_pay, nullptr, true);
  ui_cat_listview_populate(d->lv_cat, 0, nullptr, true);
  // Rows can be expanded only once they are in the model.
  gtk_tree_view_expand_all(GTK_TREE_VIEW(d->lv_cat));
  ui_tag_listview_populate(d->lv_tag, 0);
}

// Gives the address of the field, so that filling and reading share one mapping. FLT_FORCE_EDITED
// has no case of its own and falls to the default.
int32_t *force_field(Filter *f, int index) {
  switch (index) {
    case FLT_FORCE_REMIND: return &f->forceremind;
    case FLT_FORCE_VOID: return &f->forcevoid;
    case FLT_FORCE_ADDED: return &f->forceadd;
    default: return &f->forcechg;
  }
}

// The order follows the buttons in tb_type: expense, income, expense transfer, income transfer.
// The pointers lead into f and are valid only while it lives.
std::array<int32_t *, 4> type_fields(Filter *f) { return {&f->typ_exp, &f->typ_inc, &f->typ_xexp, &f->typ_xinc}; }
std::array<int32_t *, 3> status_fields(Filter *f) { return {&f->sta_non, &f->sta_clr, &f->sta_rec}; }

// The criteria the dialog reads and writes, in its order.
std::vector<int> criteria_order(const FilterDialog *d, bool with_date) {
  std::vector<int> order;
  if (with_date) order.push_back(FLT_GRP_DATE);
  for (int i : {FLT_GRP_TYPE, FLT_GRP_STATUS, FLT_GRP_PAYEE, FLT_GRP_CATEGORY, FLT_GRP_TAG})
    order.push_back(i);
  if (d->show_account) order.push_back(FLT_GRP_ACCOUNT);
  for (int i : {FLT_GRP_TEXT, FLT_GRP_AMOUNT, FLT_GRP_PAYMODE}) order.push_back(i);
  return order;
}

}  // namespace

// ---------------------------------------------------------------- link handlers

gboolean ui_flt_hub_account_activate_link(GtkWidget *, const gchar *uri, gpointer user_data) {
  return list_link_select(G_STRFUNC, user_data, uri, ui_acc_listview_quick_select);
}

gboolean ui_flt_hub_payee_activate_link(GtkWidget *, const gchar *uri, gpointer user_data) {
  return list_link_select(G_STRFUNC, user_data, uri, ui_pay_listview_quick_select);
}

gboolean ui_flt_hub_category_activate_link(GtkWidget *, const gchar *uri, gpointer user_data) {
  return list_link_select(G_STRFUNC, user_data, uri, ui_cat_listview_quick_select);
}

gboolean ui_flt_hub_tag_activate_link(GtkWidget *, const gchar *uri, gpointer user_data) {
  return list_link_select(G_STRFUNC, user_data, uri, ui_tag_listview_quick_select);
}

// ---------------------------------------------------------------- filter and pages

void ui_flt_edit_dialog_set(FilterDialog *d) {
  // Runs before the change handlers are connected. Setting the dates with the handlers in place
  // would turn the range, set just before, into a custom one.
  Filter *f = d->filter;
  for (int i : criteria_order(d, true)) {
    const uint16_t option = f->option[static_cast<size_t>(i)];
    gtk_switch_set_active(GTK_SWITCH(d->sw_option[static_cast<size_t>(i)]), option != FLT_OFF);
    // An option that is off shows Include, so switching the criterion on starts from that choice.
    jvtk_switcher_set_active(JVTK_SWITCHER(d->rb_option[static_cast<size_t>(i)]), option == FLT_EXCLUDE ? 1 : 0);
  }
  ui_combo_set_active_id(d->cy_range, f->range);
  gtk_date_entry_set_date(date_entry(d->pk_mindate), f->mindate);
  gtk_date_entry_set_date(date_entry(d->pk_maxdate), f->maxdate);

  const auto types = type_fields(f);
  for (size_t i = 0; i < types.size(); ++i) toggle_set(d->tb_type[i], *types[i] != 0);
  const auto status = status_fields(f);
  for (size_t i = 0; i < status.size(); ++i) toggle_set(d->tb_status[i], *status[i] != 0);
  for (int i = 0; i < FLT_FORCE_MAX; ++i) toggle_set(d->cm_force[static_cast<size_t>(i)], *force_field(f, i) != 0);
  for (size_t key = 0; key < d->cm_paymode.size(); ++key)
    if (d->cm_paymode[key]) toggle_set(d->cm_paymode[key], f->paymode_sel[key] != 0);

  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_minamount), f->minamount);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_maxamount), f->maxamount);
  toggle_set(d->cm_exact, f->text_exact != 0);
  gtk_entry_set_text(GTK_ENTRY(d->ed_info), f->info_text.c_str());
  gtk_entry_set_text(GTK_ENTRY(d->ed_memo), f->memo_text.c_str());

  // The function passed has to fit the record type, since both say which selection of the filter
  // the keys belong to.
  if (d->lv_acc) list_checks_from_filter<Account>(d->lv_acc, f, filter_acc_selection_get);
  list_checks_from_filter<Payee>(d->lv_pay, f, filter_pay_selection_get);
  list_checks_from_filter<Category>(d->lv_cat, f, filter_cat_selection_get);
  list_checks_from_filter<Tag>(d->lv_tag, f, filter_tag_selection_get);
}

// Writes straight into the caller's filter, which cannot be undone, so it is called only for an
// accepting response. The widgets must still exist.
void ui_flt_edit_dialog_get(FilterDialog *d) {
  Filter *f = d->filter;
  // Taken before the first write; later it would already hold new values and the comparison would
  // find no change.
  const auto before = compared_block(f);

  // The date criterion is stored as included whatever its switch shows, because the user cannot
  // operate that switch.
  f->option[FLT_GRP_DATE] = FLT_INCLUDE;
  for (int i : criteria_order(d, false)) {
    const size_t k = static_cast<size_t>(i);
    uint16_t option = FLT_OFF;
    // Switching a criterion off stores FLT_OFF and drops the Include or Exclude choice, which is
    // not kept anywhere else.
    if (gtk_switch_get_active(GTK_SWITCH(d->sw_option[k])))
      option = jvtk_switcher_get_active(JVTK_SWITCHER(d->rb_option[k])) == 1 ? FLT_EXCLUDE : FLT_INCLUDE;
    f->option[k] = option;
  }

  f->range = ui_combo_get_active_id(d->cy_range);
  f->mindate = gtk_date_entry_get_date(date_entry(d->pk_mindate));
  f->maxdate = gtk_date_entry_get_date(date_entry(d->pk_maxdate));
  const auto types = type_fields(f);
  for (size_t i = 0; i < types.size(); ++i) *types[i] = toggle_active(d->tb_type[i]) ? 1 : 0;
  const auto status = status_fields(f);
  for (size_t i = 0; i < status.size(); ++i) *status[i] = toggle_active(d->tb_status[i]) ? 1 : 0;
  for (int i = 0; i < FLT_FORCE_MAX; ++i) *force_field(f, i) = toggle_active(d->cm_force[static_cast<size_t>(i)]) ? 1 : 0;
  for (size_t key = 0; key < d->cm_paymode.size(); ++key)
    if (d->cm_paymode[key]) f->paymode_sel[key] = toggle_active(d->cm_paymode[key]) ? 1 : 0;
  f->minamount = spin_value(d->st_minamount);
  f->maxamount = spin_value(d->st_maxamount);

  // The fields of the tuple add at most 1 together; the memo, the number and the case option add 1
  // each, and the lists add what they report. A new range, a new amount and a new memo thus make
  // 2, before the lists.
  int changes = compared_block(f) != before ? 1 : 0;
  if (ui_entry_update_string(d->ed_memo, f->memo_text)) ++changes;
  if (ui_entry_update_string(d->ed_info, f->info_text)) ++changes;
  const int32_t exact = toggle_active(d->cm_exact) ? 1 : 0;
  if (exact != f->text_exact) {
    f->text_exact = exact;
    ++changes;
  }
  if (d->lv_acc) changes += ui_acc_listview_toggle_to_filter(d->lv_acc, f);
  changes += ui_pay_listview_toggle_to_filter(d->lv_pay, f);
  changes += ui_cat_listview_toggle_to_filter(d->lv_cat, f);
  changes += ui_tag_listview_toggle_to_filter(d->lv_tag, f);
  // Added to the earlier count, not put in its place, so changes from several uses of the dialog
  // add up until the counter is reset elsewhere.
  f->nb_changes += changes;

  // Remembered so that the next dialog for this filter opens on the same page. Without a visible
  // page the name is stored as empty, and a name longer than the field would be cut.
  const char *page = gtk_stack_get_visible_child_name(GTK_STACK(d->stack));
  g_strlcpy(f->last_page, page ? page : "", sizeof f->last_page);
}

void ui_flt_edit_dialog_update(FilterDialog *d) {
  // The date criterion cannot be switched off or excluded here: its switch is greyed out and its
  // choice hidden. Both are done on every update, so the building step needs no special case for
  // them.
  gtk_widget_set_sensitive(d->sw_option[FLT_GRP_DATE], FALSE);
  gtk_widget_hide(d->rb_option[FLT_GRP_DATE]);
  for (size_t i = 0; i < FLT_GRP_MAX; ++i) {
    // A criterion without a page has no widgets; that is the account when the dialog was opened
    // without it.
    if (!d->sw_option[i]) continue;
    const bool on = gtk_switch_get_active(GTK_SWITCH(d->sw_option[i]));
    gtk_widget_set_sensitive(d->rb_option[i], on);
    gtk_widget_set_sensitive(d->gr_option[i], on);
    bool attention = on;
    // The two share a page, and each pass sets the mark of that page. With Text on and Amount off,
    // a mark taken from one switch alone would depend on which index comes last; both passes
    // therefore give the same answer.
    if (i == FLT_GRP_TEXT || i == FLT_GRP_AMOUNT)
      attention = gtk_switch_get_active(GTK_SWITCH(d->sw_option[FLT_GRP_TEXT])) ||
                  gtk_switch_get_active(GTK_SWITCH(d->sw_option[FLT_GRP_AMOUNT]));
    // A child property of the stack, so the page must have been added to it. The sidebar shows it
    // as a mark beside the page title.
    gtk_container_child_set(GTK_CONTAINER(d->stack), d->pg_option[i], "needs-attention", attention, nullptr);
  }
  // The dates of a preset range are computed, so they are shown but can be edited only with the
  // custom range.
  const bool custom = ui_combo_get_active_id(d->cy_range) == FLT_RANGE_CUSTOM;
  for (GtkWidget *w : {d->lb_mindate, d->pk_mindate, d->lb_maxdate, d->pk_maxdate}) gtk_widget_set_sensitive(w, custom);
}

// ---------------------------------------------------------------- the dialog

FilterDialog *ui_flt_edit_dialog_data(GtkWidget *dialog) {
  return record_get<FilterDialog>(dialog);
}

GtkWidget *ui_flt_edit_dialog_new(GtkWindow *parent, Filter *filter, bool show_account, bool from_ledger) {
  GtkWidget *dialog = gtk_dialog_new();
  // The dialog owns the record, so the pointer d given to the handlers stays valid until the
  // dialog is destroyed. The filter inside is borrowed and must outlive the dialog.
  auto *d = record_attach(dialog, std::make_unique<FilterDialog>());
  d->filter = filter;
  // Key 0 is the default filter, which has no saved entry: it gets no "Save & Use" button and the
  // title says "default".
  d->saved = filter->key != 0;
  d->show_account = show_account;
  d->from_ledger = from_ledger;
  d->dialog = dialog;
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  if (!from_ledger) {
    GtkWidget *reset = gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Reset"), FILTER_RESPONSE_RESET);
    gtk_widget_set_margin_end(reset, 18);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_REJECT);
  if (d->saved) gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Save & Use"), FILTER_RESPONSE_SAVE_USE);
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Use"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  g_autofree gchar *title =
      g_strdup_printf("%s - %s", _("Edit filter"), d->saved ? filter->name.c_str() : _("default"));
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  int h = 0;
  // Without a parent the height stays 0.
  if (parent) gtk_window_get_size(parent, nullptr, &h);
  // The width follows from the height of the parent. A height of 600 gives w1 = 493 and a width of
  // 328; a height of 0 gives 0, which is passed on as -1 so that GTK uses the natural size.
  const int w1 = static_cast<int>(h * 1.33 / 1.61803399);
  const int width = (2 * w1) / 3;
  gtk_window_set_default_size(GTK_WINDOW(dialog), width > 0 ? width : -1, -1);

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start_expand(content, hbox);
  GtkWidget *sidebar = gtk_stack_sidebar_new();
  gtk_widget_set_margin_bottom(sidebar, 18);
  ui_box_pack_start(hbox, sidebar);
  d->stack = gtk_stack_new();
  gtk_stack_set_transition_type(GTK_STACK(d->stack), GTK_STACK_TRANSITION_TYPE_SLIDE_UP_DOWN);
  ui_widget_set_margin_all(d->stack, 18);
  gtk_widget_set_hexpand(d->stack, TRUE);
  gtk_widget_set_vexpand(d->stack, TRUE);
  // The sidebar builds its entries from the stack, so the order in which the pages are added below
  // is the order of the entries.
  gtk_stack_sidebar_set_stack(GTK_STACK_SIDEBAR(sidebar), GTK_STACK(d->stack));
  ui_box_pack_start_expand(hbox, d->stack);
  GtkWidget *separator = gtk_separator_new(GTK_ORIENTATION_VERTICAL);
  gtk_widget_set_margin_top(separator, 18);
  gtk_widget_set_margin_bottom(separator, 18);
  ui_box_pack_start(hbox, separator);
  ui_box_pack_start(hbox, force_box_new(d));

  page_date_add(d);
  page_toggles_add(d, FLT_GRP_TYPE, "typ", _("Type"), d->tb_type,
                   {N_("Expense"), N_("Income"), N_("Expense Transfer"), N_("Income Transfer")});
  page_toggles_add(d, FLT_GRP_STATUS, "sta", _("Status"), d->tb_status, {N_("None"), N_("Cleared"), N_("Reconciled")});
  if (show_account) {
    d->lv_acc = ui_acc_listview_new(true);
    list_page_add(d, FLT_GRP_ACCOUNT, "acc", _("Account"), d->lv_acc, G_CALLBACK(ui_flt_hub_account_activate_link));
  }
  d->lv_pay = ui_pay_listview_new(true, false);
  list_page_add(d, FLT_GRP_PAYEE, "pay", _("Payee"), d->lv_pay, G_CALLBACK(ui_flt_hub_payee_activate_link));
  page_category_add(d);
  d->lv_tag = ui_tag_listview_new(true, false);
  list_page_add(d, FLT_GRP_TAG, "tag", _("Tag"), d->lv_tag, G_CALLBACK(ui_flt_hub_tag_activate_link));
  page_paymode_add(d);
  page_text_add(d);

  // The order matters: rows have to exist before they are ticked, and the widgets have to hold the
  // filter's values before the handlers are connected, or the filling would count as input from
  // the user.
  ui_flt_edit_dialog_populate(d);
  ui_flt_edit_dialog_set(d);

  for (size_t i = 0; i < FLT_GRP_MAX; ++i)
    if (i != FLT_GRP_DATE && d->sw_option[i])
      g_signal_connect(d->sw_option[i], "notify::active", G_CALLBACK(ui_flt_edit_dialog_cb_option_changed), d);
  // The handler ids are kept because the range and date handlers block each other while they set
  // one another's widgets.
  d->h_range = g_signal_connect(d->cy_range, "changed", G_CALLBACK(ui_flt_edit_dialog_cb_range_changed), d);
  d->h_mindate = g_signal_connect(d->pk_mindate, "changed", G_CALLBACK(ui_flt_edit_dialog_cb_date_changed), d);
  d->h_maxdate = g_signal_connect(d->pk_maxdate, "changed", G_CALLBACK(ui_flt_edit_dialog_cb_date_changed), d);

  // Makes everything visible, including the choice of the date criterion and the always-show box,
  // so the two calls that may hide these come after it.
  gtk_widget_show_all(content);
  ui_flt_edit_dialog_update(d);
  ui_widget_set_visible(d->gr_force, from_ledger);
  // The remembered page may be missing, for instance the account page in a dialog opened without
  // it; the stack then keeps its first page. The page is chosen after the widgets are shown,
  // because a stack switches only to a visible child.
  if (filter->last_page[0] && gtk_stack_get_child_by_name(GTK_STACK(d->stack), filter->last_page))
    gtk_stack_set_visible_child_full(GTK_STACK(d->stack), filter->last_page, GTK_STACK_TRANSITION_TYPE_NONE);
  return dialog;
}

// Cancel and Reset leave the filter as it was. The response is handed back so that the caller can
// do the rest, such as resetting the filter or storing the saved one.
int ui_flt_edit_dialog(GtkWindow *parent, Filter *filter, bool show_account, bool from_ledger) {
  g_return_val_if_fail(filter != NULL, GTK_RESPONSE_REJECT);
  GtkWidget *dialog = ui_flt_edit_dialog_new(parent, filter, show_account, from_ledger);
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  if (response == GTK_RESPONSE_ACCEPT || response == FILTER_RESPONSE_SAVE_USE) {
    // Has to come before the dialog is destroyed, as the record and the widgets it reads go with
    // it.
    ui_flt_edit_dialog_get(ui_flt_edit_dialog_data(dialog));
    filter_counts_refresh(filter);
  }
  ui_widget_destroy(dialog);
  return response;
}

// The schedule popover of the template manager: the recurrence of the
// selected template, shown on selection and stored when the popover closes.
#include <glib/gi18n.h>

#include "core/key-labels.h"
#include "core/records.h"
#include "core/scheduled.h"
#include "entry/ui-tpl-manage.h"
#include "shell/list-scheduled.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Works for widgets in the manager's own window. Handlers of panel widgets go through
// panel_record_of, which copes with the popover as toplevel.
TplManageDialog *record_of(GtkWidget *widget) {
  return ui_tpl_manage_dialog_get(gtk_widget_get_toplevel(widget));
}

// The popover is its own toplevel: its record is found through the menu
// button it belongs to.
TplManageDialog *panel_record_of(GtkWidget *widget) {
  GtkWidget *top = gtk_widget_get_toplevel(widget);
  if (GTK_IS_POPOVER(top)) {
    GtkWidget *relative = gtk_popover_get_relative_to(GTK_POPOVER(top));
    // The menu button sits in the manager's window, so a second toplevel lookup from it reaches
    // the dialog that holds the record. Handlers still check the result for nullptr.
    if (relative) return record_of(relative);
  }
  return ui_tpl_manage_dialog_get(top);
}

bool toggled(GtkWidget *check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

// Digits being typed into a spin button are not in its value until it is updated, so the text is
// committed before the read. Typing 12 and closing the popover at once therefore stores 12 and not
// the earlier number.
int spin_value(GtkWidget *spin) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
}

// Switch, unit and stop-after: the scheduled flag follows the switch at once.
void on_schedule_changed(GtkWidget *widget, gpointer) {
  TplManageDialog *d = panel_record_of(widget);
  if (!d || d->filling) return;
  if (Template *tpl = ui_tpl_manage_selected(d)) {
    // The flag must be written before ui_tpl_manage_update runs, because that function takes the
    // scheduled state from recflg and not from the switch. The other fields wait for
    // ui_tpl_manage_schedule_store, which also counts the change.
    if (gtk_switch_get_active(GTK_SWITCH(d->sw_sched)))
      tpl->recflg |= TPL_SCHEDULED;
    else
      tpl->recflg &= static_cast<uint16_t>(~TPL_SCHEDULED);
  }
  ui_tpl_manage_update(d);
}

// notify signals pass a GParamSpec as second argument, so the switch needs this adapter to share
// the handler of the two-argument signals.
void on_switch_notify(GObject *object, GParamSpec *, gpointer data) { on_schedule_changed(GTK_WIDGET(object), data); }

void on_ordinal_changed(GtkWidget *widget, gpointer) {
  TplManageDialog *d = panel_record_of(widget);
  // The fill sets the date before the ordinal widgets. Without this check their signals would
  // replace the template's own next date with a computed one.
  if (!d || d->filling) return;
  // The proposed date is counted from today, not from the date shown. Only the entry changes here;
  // the template's nextdate follows when the panel is stored.
  const uint32_t date = scheduled_ordinal_date_get(GLOBALS->today, ui_combo_get_active_id(d->cy_ordinal),
                                                   ui_combo_get_active_id(d->cy_weekday), spin_value(d->nb_every));
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_next), date);
  ui_tpl_manage_update(d);
}

void on_weekend_changed(GtkWidget *widget, gpointer) {
  TplManageDialog *d = panel_record_of(widget);
  if (!d || d->filling) return;
  ui_tpl_manage_weekend_warning(d);
}

GtkWidget *hbox(int spacing) { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing); }

GtkWidget *more_options_new(TplManageDialog *d) {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_widget_set_margin_all(grid, 6);

  d->lb_weekend = make_label_right(_("Week end:"));
  gtk_grid_attach(GTK_GRID(grid), d->lb_weekend, 0, 0, 1, 1);
  d->cy_weekend = make_combo_keylabel(d->lb_weekend, labels_weekend_rule);
  gtk_grid_attach(GTK_GRID(grid), d->cy_weekend, 1, 0, 1, 1);

  GtkWidget *label = make_label_right(_("_Stop after:"));
  gtk_grid_attach(GTK_GRID(grid), label, 0, 1, 1, 1);
  GtkWidget *row = hbox(6);
  d->cm_limit = gtk_check_button_new();
  ui_label_set_mnemonic_widget(label, d->cm_limit);
  ui_box_pack_start(row, d->cm_limit);
  // The label is created ahead of the spin button that takes it as an argument, although it is
  // packed after it.
  d->lb_posts = gtk_label_new_with_mnemonic(_("posts"));
  // The upper bound of 366 does not fit in eight bits, which is why the store casts this value to
  // uint16_t.
  d->nb_limit = make_spin_int(d->lb_posts, 1, 366);
  ui_box_pack_start_expand(row, d->nb_limit);
  ui_box_pack_start(row, d->lb_posts);
  gtk_grid_attach(GTK_GRID(grid), row, 1, 1, 1, 1);
  return grid;
}

GtkWidget *recurrence_new(TplManageDialog *d) {
  d->bx_recur = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget *heading = make_label_heading(_("Recurrence pattern"));
  gtk_widget_set_halign(heading, GTK_ALIGN_START);
  ui_box_pack_start(d->bx_recur, heading);

  GtkWidget *row = hbox(6);
  ui_box_pack_start(d->bx_recur, row);
  d->sw_unit = jvtk_switcher_new(GTK_ORIENTATION_VERTICAL);
  // The position of an entry in labels_sched_unit is its unit number: the active index is stored
  // in the template as it is and compared with TPL_UNIT_MONTH. Reordering the labels would change
  // the meaning of stored templates.
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_unit), labels_sched_unit, FALSE);
  ui_box_pack_start(row, d->sw_unit);
  ui_box_pack_start(row, gtk_separator_new(GTK_ORIENTATION_VERTICAL));

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_box_pack_start(row, grid);

  GtkWidget *label = make_label_right(_("Ever_y:"));
  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
  GtkWidget *every = hbox(6);
  // The range matches the uint8_t field the value is stored in. A 256 would wrap to 0 in the cast.
  d->nb_every = make_spin_int(label, 1, 255);
  ui_box_pack_start(every, d->nb_every);
  d->lb_every = make_label_left(nullptr);
  ui_box_pack_start(every, d->lb_every);
  gtk_grid_attach(GTK_GRID(grid), every, 1, 0, 1, 1);

  GtkWidget *the = hbox(6);
  gtk_widget_set_halign(the, GTK_ALIGN_END);
  // The check button carries no text of its own. With "The" as a separate label,
  // ui_tpl_manage_update can grey the label together with the combos while the check stays usable.
  d->cm_ordinal = gtk_check_button_new();
  ui_box_pack_start(the, d->cm_ordinal);
  d->lb_the = make_label_left(_("The"));
  ui_box_pack_start(the, d->lb_the);
  gtk_grid_attach(GTK_GRID(grid), the, 0, 1, 1, 1);
  GtkWidget *combos = hbox(6);
  d->cy_ordinal = make_combo_keylabel(nullptr, labels_weekday_ordinal);
  ui_box_pack_start(combos, d->cy_ordinal);
  d->cy_weekday = make_combo_keylabel(nullptr, labels_weekday);
  ui_box_pack_start(combos, d->cy_weekday);
  gtk_grid_attach(GTK_GRID(grid), combos, 1, 1, 1, 1);

  d->ex_more = gtk_expander_new(_("More options"));
  ui_expander_set_child(d->ex_more, more_options_new(d));
  gtk_grid_attach(GTK_GRID(grid), d->ex_more, 0, 2, 2, 1);
  return d->bx_recur;
}

}  // namespace

// Creates the panel's widgets and records them in d, without connecting a signal. It has to run
// before the connect, fill, store and update functions, which use those pointers unchecked.
GtkWidget *ui_tpl_manage_schedule_new(TplManageDialog *d) {
  GtkWidget *panel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget *row = hbox(12);
  ui_box_pack_start(panel, row);
  d->sw_sched = gtk_switch_new();
  gtk_widget_set_valign(d->sw_sched, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(d->sw_sched, GTK_ALIGN_START);
  ui_box_pack_start_expand(row, d->sw_sched);
  d->lb_next = make_label_right(_("Next _date:"));
  d->pk_next = gtk_date_entry_new(d->lb_next);
  // Widgets packed at the end line up from the right edge inwards, so this order reads label,
  // warning image, date from left to right.
  ui_box_pack_end(row, d->pk_next);
  d->im_weekend = make_image("dialog-warning");
  gtk_widget_set_tooltip_text(d->im_weekend, _("The post date will be shifted outside of the weekend"));
  ui_box_pack_end(row, d->im_weekend);
  ui_box_pack_end(row, d->lb_next);

  ui_box_pack_start(panel, recurrence_new(d));
  // A gtk_widget_show_all on the window would otherwise reveal the image. Its visibility belongs
  // to ui_tpl_manage_weekend_warning alone.
  gtk_widget_set_no_show_all(d->im_weekend, TRUE);
  return panel;
}

// No user data is passed, as each handler finds the record from its widget. The two spin buttons
// have no handler here; their values are read when needed through spin_value.
void ui_tpl_manage_schedule_connect(TplManageDialog *d) {
  g_signal_connect(d->sw_sched, "notify::active", G_CALLBACK(on_switch_notify), nullptr);
  g_signal_connect(d->sw_unit, "changed", G_CALLBACK(on_schedule_changed), nullptr);
  g_signal_connect(d->cm_limit, "toggled", G_CALLBACK(on_schedule_changed), nullptr);
  g_signal_connect(d->cm_ordinal, "toggled", G_CALLBACK(on_ordinal_changed), nullptr);
  g_signal_connect(d->cy_ordinal, "changed", G_CALLBACK(on_ordinal_changed), nullptr);
  g_signal_connect(d->cy_weekday, "changed", G_CALLBACK(on_ordinal_changed), nullptr);
  g_signal_connect(d->pk_next, "changed", G_CALLBACK(on_weekend_changed), nullptr);
  g_signal_connect(d->cy_weekend, "changed", G_CALLBACK(on_weekend_changed), nullptr);
}

// Copies the selected template into the panel with the handlers muted. As they stay quiet,
// sensitivity, unit label and weekend image are not refreshed here; that takes
// ui_tpl_manage_update and ui_tpl_manage_weekend_warning. With no selection the panel keeps its
// contents.
void ui_tpl_manage_schedule_fill(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  if (!tpl) return;
  d->filling = true;
  gtk_switch_set_active(GTK_SWITCH(d->sw_sched), (tpl->recflg & TPL_SCHEDULED) != 0);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_every), tpl->every);
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_unit), tpl->unit);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_next), tpl->nextdate);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_limit), (tpl->recflg & TPL_LIMIT) != 0);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_limit), tpl->limit);
  ui_combo_set_active_id(d->cy_weekend, tpl->weekend);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_ordinal), (tpl->recflg & TPL_ORDINAL) != 0);
  ui_combo_set_active_id(d->cy_ordinal, tpl->ordn);
  ui_combo_set_active_id(d->cy_weekday, tpl->wkdy);
  d->filling = false;
}

void ui_tpl_manage_schedule_store(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  if (!tpl) return;
  // The three flags the panel owns are cleared first and set again from the widgets, so an
  // unticked check really removes its flag. Other bits of recflg survive.
  tpl->recflg &= static_cast<uint16_t>(~(TPL_SCHEDULED | TPL_LIMIT | TPL_ORDINAL));
  if (gtk_switch_get_active(GTK_SWITCH(d->sw_sched))) tpl->recflg |= TPL_SCHEDULED;
  tpl->every = static_cast<uint8_t>(spin_value(d->nb_every));
  tpl->unit = static_cast<uint8_t>(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_unit)));
  tpl->nextdate = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_next));
  if (toggled(d->cm_limit)) tpl->recflg |= TPL_LIMIT;
  tpl->limit = static_cast<uint16_t>(spin_value(d->nb_limit));
  tpl->weekend = static_cast<uint8_t>(ui_combo_get_active_id(d->cy_weekend));
  if (toggled(d->cm_ordinal)) tpl->recflg |= TPL_ORDINAL;
  tpl->ordn = static_cast<uint8_t>(ui_combo_get_active_id(d->cy_ordinal));
  tpl->wkdy = static_cast<uint8_t>(ui_combo_get_active_id(d->cy_weekday));
  // Runs after the date and the rule are in the template, since it is handed only the template to
  // work on.
  if (tpl->weekend == TPL_WEEKEND_SKIP) scheduled_nextdate_weekend_skip(tpl);
  // Every store of a selected template counts as a change, even if no value differs.
  d->change++;
  ui_treeview_selected_row_changed(d->lv_tpl);
}

void ui_tpl_manage_weekend_warning(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  const int rule = ui_combo_get_active_id(d->cy_weekend);
  const uint32_t date = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_next));
  // Only the before and after rules move the posting date while nextdate stays as entered, so only
  // they can raise the warning. If the shift returns the same date, the image stays hidden. The
  // skip rule is applied to the template itself in the store.
  const bool shifted = (rule == TPL_WEEKEND_BEFORE || rule == TPL_WEEKEND_AFTER) &&
                       scheduled_date_weekend_shift(date, rule) != date;
  gtk_widget_set_visible(d->im_weekend, shifted);
}

// Brings the buttons and the panel in line with the selection (s) and its scheduled flag (t). It
// reads the flag from the template but unit, ordinal and limit from the widgets, so edits not yet
// stored already take effect.
void ui_tpl_manage_update(TplManageDialog *d) {
  g_return_if_fail(d != nullptr);
  Template *tpl = ui_tpl_manage_selected(d);
  const bool s = tpl != nullptr;
  const bool t = s && (tpl->recflg & TPL_SCHEDULED);

  for (GtkWidget *w : {d->bt_edit, d->bt_rem, d->bt_dup, d->mb_sched, d->im_weekend}) gtk_widget_set_sensitive(w, s);
  gtk_widget_set_sensitive(d->bt_add, TRUE);
  for (GtkWidget *w : {d->bx_recur, d->lb_next, d->pk_next}) gtk_widget_set_sensitive(w, t);
  gtk_widget_set_sensitive(d->sw_sched, TRUE);

  // Unscheduled templates skip this part: the whole recurrence box is insensitive then, which
  // greys its children whatever their own state.
  if (t) {
    const bool ordinal = toggled(d->cm_ordinal);
    const int unit = jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_unit));
    for (GtkWidget *w : {d->lb_the, d->cy_ordinal, d->cy_weekday}) {
      gtk_widget_set_sensitive(w, ordinal);
      // An ordinal weekday such as "the second Tuesday" is offered for the monthly unit only; for
      // other units the row is hidden, not just greyed.
      gtk_widget_set_visible(w, unit == TPL_UNIT_MONTH);
    }
    gtk_widget_set_visible(d->cm_ordinal, unit == TPL_UNIT_MONTH);
    const char *unit_label = list_sched_unit_label_get(unit);
    // gettext answers an empty message with the catalogue's header, so an empty label must not be
    // translated.
    gtk_label_set_text(GTK_LABEL(d->lb_every), *unit_label ? _(unit_label) : "");
    gtk_widget_set_sensitive(d->lb_weekend, !ordinal);
    gtk_widget_set_sensitive(d->cy_weekend, !ordinal);
    const bool limited = toggled(d->cm_limit);
    gtk_widget_set_sensitive(d->nb_limit, limited);
    gtk_widget_set_sensitive(d->lb_posts, limited);
  }
  if (s) ui_treeview_selected_row_changed(d->lv_tpl);
}

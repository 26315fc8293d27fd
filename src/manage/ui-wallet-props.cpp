/*
 * Shows the wallet properties held in GLOBALS in a modal dialog and writes them back when the user
 * accepts. Building creates a record of widget pointers attached to the dialog, fills the inputs
 * and only then connects the change signals. While the dialog is open, a change of mode or of a
 * scheduling number recomputes the visible inputs and the date line from the widgets, leaving
 * GLOBALS as it was. Applying reads the inputs, counts the differences from the stored values and
 * then stores them, so it has to run before the dialog is destroyed.
 */
#include "manage/ui-wallet-props.h"

#include <glib/gi18n.h>

#include <memory>
#include <string>

#include "core/prefs.h"
#include "core/records.h"
#include "core/scheduled.h"
#include "core/wallet.h"
#include "core/jv-utils.h"
#include "manage/manage-services.h"
#include "manage/ui-pickers.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// The position of a label is the mode number stored in auto_smode: 0, 1 and 2 in this order.
// Reordering the labels would change the meaning of saved wallets and the inputs shown for each
// mode. N_ only marks the texts for translation.
const char *const kModeLabels[] = {N_("Due Date"), N_("Next Payout"), N_("In Advance"), nullptr};

// Text typed into a spin button may not have been parsed yet. The update commits it first; without
// it the previous number would be returned.
int spin_int(GtkWidget *spin) {
  gtk_spin_button_update(GTK_SPIN_BUTTON(spin));
  return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
}

// A stored value as its spin button shows it: a new wallet's 0 days shows
// as 1, which is no change of the user's.
int stored_as_shown(GtkWidget *spin, int stored) {
  // With the days range of 1 to 366, a stored 0 gives 1 and a stored 30 stays 30.
  GtkAdjustment *adj = gtk_spin_button_get_adjustment(GTK_SPIN_BUTTON(spin));
  return CLAMP(stored, static_cast<int>(gtk_adjustment_get_lower(adj)), static_cast<int>(gtk_adjustment_get_upper(adj)));
}

int mode_of(WalletPropsDialog *d) { return jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_mode)); }

// The record is found through the toplevel window, so the signal needs no user data, but the
// widget must already sit inside the dialog.
void on_changed(GtkWidget *widget, gpointer) {
  ui_wallet_properties_update(ui_wallet_properties_dialog_get(gtk_widget_get_toplevel(widget)));
}

// A section: a bold heading over captions (column 1) and inputs (column 2).
struct Section {
  GtkWidget *grid;
  // Row 0 holds the heading.
  int row = 1;

  Section(GtkWidget *outer, int index, const char *heading) : grid(gtk_grid_new()) {
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_grid_attach(GTK_GRID(outer), grid, 0, index, 1, 1);
    GtkWidget *label = make_label_heading(heading);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 3, 1);
  }
  // Places the caption in the current row without moving on, so the input call that follows lands
  // beside it. The row advances there.
  GtkWidget *caption(const char *mnemonic) {
    GtkWidget *label = make_label_right(mnemonic);
    gtk_widget_set_margin_start(label, 12);
    gtk_grid_attach(GTK_GRID(grid), label, 1, row, 1, 1);
    return label;
  }
  // An input added without a caption before it leaves column 1 of its row empty, as the two mode
  // boxes do.
  void input(GtkWidget *widget) { gtk_grid_attach(GTK_GRID(grid), widget, 2, row++, 1, 1); }
};

GtkWidget *hbox_of(std::initializer_list<GtkWidget *> children) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  for (GtkWidget *child : children) ui_box_pack_start(box, child);
  return box;
}

// Copies GLOBALS into the widgets. The spin buttons clamp what they are given, which is why the
// apply step compares against clamped values. The closing update is needed because no change
// signal is connected yet.
void fill(WalletPropsDialog *d) {
  if (!GLOBALS->title.empty()) gtk_entry_set_text(GTK_ENTRY(d->ed_title), GLOBALS->title.c_str());
  ui_cat_comboentry_set_active(d->pk_car, GLOBALS->car_category);
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), GLOBALS->auto_smode);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_days), GLOBALS->auto_nbdays);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_weekday), GLOBALS->auto_weekday);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_months), GLOBALS->auto_nbmonths);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_earnbyh), GLOBALS->earnbyh);
  ui_wallet_properties_update(d);
}

}  // namespace

WalletPropsDialog *ui_wallet_properties_dialog_get(GtkWidget *dialog) {
  return record_get<WalletPropsDialog>(dialog);
}

GtkWidget *ui_wallet_properties_dialog_new(GtkWindow *parent) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("File properties"), parent, GTK_DIALOG_MODAL, _("_Cancel"),
                                                  GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  // The record is handed over to the dialog here; d is a borrowed pointer and must not be used
  // once the dialog is destroyed.
  auto *d = record_attach(dialog, std::make_unique<WalletPropsDialog>());
  d->dialog = dialog;
  gtk_dialog_set_default_response(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_resizable(GTK_WINDOW(d->dialog), FALSE);

  GtkWidget *outer = gtk_grid_new();
  gtk_orientable_set_orientation(GTK_ORIENTABLE(outer), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(outer), 18);
  ui_widget_set_margin_all(outer, 18);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(d->dialog)), outer);

  Section general(outer, 0, _("General"));
  GtkWidget *label = general.caption(_("_Title:"));
  d->ed_title = make_entry(label);
  gtk_widget_set_hexpand(d->ed_title, TRUE);
  general.input(d->ed_title);

  Section sched(outer, 1, _("Scheduled transactions"));
  d->lb_maxdate = make_label_dim(nullptr);
  gtk_widget_set_halign(d->lb_maxdate, GTK_ALIGN_START);
  gtk_widget_set_margin_start(d->lb_maxdate, 12);
  // This label spans both columns and bypasses input(), so the row is advanced by hand.
  gtk_grid_attach(GTK_GRID(sched.grid), d->lb_maxdate, 1, sched.row++, 2, 1);
  sched.caption(_("Mode:"));
  d->sw_mode = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_mode), kModeLabels, TRUE);
  gtk_widget_set_halign(d->sw_mode, GTK_ALIGN_START);
  sched.input(d->sw_mode);
  // Together with the labels beside it this reads as a day of the month; 28 is the last day that
  // every month has.
  d->nb_weekday = make_spin_int(nullptr, 1, 28);
  d->nb_months = make_spin_int(nullptr, 1, 12);
  d->bx_mode1 = hbox_of({d->nb_weekday, make_label_left(_("of each")), d->nb_months, make_label_left(_("month"))});
  sched.input(d->bx_mode1);
  d->nb_days = make_spin_int(nullptr, 1, 366);
  d->bx_mode2 = hbox_of({d->nb_days, make_label_left(_("days"))});
  sched.input(d->bx_mode2);
  for (GtkWidget *spin : {d->nb_weekday, d->nb_months, d->nb_days}) gtk_entry_set_alignment(GTK_ENTRY(spin), 1.0);

  Section life(outer, 2, _("Life Energy"));
  label = life.caption(_("_Earn by hour:"));
  d->nb_earnbyh = make_spin_amount_positive(label);
  gtk_widget_set_halign(d->nb_earnbyh, GTK_ALIGN_START);
  life.input(d->nb_earnbyh);

  Section vehicle(outer, 3, _("Vehicle cost"));
  label = vehicle.caption(_("Catego_ry:"));
  d->pk_car = ui_cat_comboentry_new(label);
  vehicle.input(d->pk_car);

  ui_entries_activate_default(outer);
  // Showing everything makes both mode boxes visible, so fill must come afterwards: its update
  // hides the boxes that the mode does not use.
  gtk_widget_show_all(outer);
  d->change = 0;
  fill(d);
  // Connected after fill, so that loading the stored values does not run the update once for each
  // widget.
  g_signal_connect(d->sw_mode, "changed", G_CALLBACK(on_changed), nullptr);
  for (GtkWidget *spin : {d->nb_weekday, d->nb_months, d->nb_days})
    g_signal_connect(spin, "value-changed", G_CALLBACK(on_changed), nullptr);
  return d->dialog;
}

// Works from the current inputs, not from the stored settings; only today's date comes from
// GLOBALS. It runs once at the end of fill and again on each change signal.
void ui_wallet_properties_update(WalletPropsDialog *d) {
  g_return_if_fail(d != nullptr);
  const int mode = mode_of(d);
  // Mode 0 matches neither test, so both boxes are hidden.
  gtk_widget_set_visible(d->bx_mode1, mode == 1);
  gtk_widget_set_visible(d->bx_mode2, mode == 2);
  const uint32_t until = scheduled_post_until_date_get(GLOBALS->today, mode, spin_int(d->nb_days),
                                                       spin_int(d->nb_weekday), spin_int(d->nb_months));
  char buf[256] = "";
  GDate date = jv_date_of(until);
  // A result of 0 means that no text was produced, for example because it does not fit the buffer;
  // the date is then left blank in the message.
  if (g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
  g_autofree gchar *text = g_strdup_printf(_("Maximum post date is %s (included)"), buf);
  gtk_label_set_text(GTK_LABEL(d->lb_maxdate), text);
}

// Reads the inputs first, then compares, then stores. The comparisons need the old values in
// GLOBALS, so no assignment may move above them.
int ui_wallet_properties_apply(WalletPropsDialog *d) {
  g_return_val_if_fail(d != nullptr, 0);
  const std::string title = gtk_entry_get_text(GTK_ENTRY(d->ed_title));
  const uint32_t car = ui_cat_comboentry_get_key(d->pk_car);
  const int mode = mode_of(d);
  const int weekday = spin_int(d->nb_weekday);
  const int days = spin_int(d->nb_days);
  const int months = spin_int(d->nb_months);
  // Left as shown, the stored value keeps its precision.
  const double earn = ui_spin_value_or_stored(d->nb_earnbyh, GLOBALS->earnbyh);

  int change = 0;
  // An empty entry keeps the title; any other difference, letter case
  // included, is stored and counted.
  if (!title.empty() && title != GLOBALS->title) change++;
  if (mode != GLOBALS->auto_smode) change++;
  // Numbers are compared with what the spin button showed at the start: an untouched 0 days is 1
  // against 1 and adds nothing.
  if (weekday != stored_as_shown(d->nb_weekday, GLOBALS->auto_weekday)) change++;
  if (months != stored_as_shown(d->nb_months, GLOBALS->auto_nbmonths)) change++;
  if (days != stored_as_shown(d->nb_days, GLOBALS->auto_nbdays)) change++;
  if (earn != GLOBALS->earnbyh) change++;
  if (car != GLOBALS->car_category) change++;

  if (!title.empty()) wallet_title_set(title.c_str());
  GLOBALS->car_category = car;
  GLOBALS->auto_smode = static_cast<uint16_t>(mode);
  // The spin buttons limit these three numbers to at most 366, so the narrowing loses nothing.
  GLOBALS->auto_weekday = static_cast<uint16_t>(weekday);
  GLOBALS->auto_nbmonths = static_cast<uint16_t>(months);
  GLOBALS->auto_nbdays = static_cast<uint16_t>(days);
  GLOBALS->earnbyh = earn;
  d->change = change;
  // Adds one for each property that differs, not one for each accepted dialog: a new title and a
  // new mode add 2.
  GLOBALS->changes_count += change;
  return change;
}

void ui_wallet_properties_dialog() {
  GtkWidget *dialog = ui_wallet_properties_dialog_new(ui_main_window_get());
  // Any response other than accept, closing the window included, leaves the wallet unchanged.
  if (ui_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
    ui_wallet_properties_apply(ui_wallet_properties_dialog_get(dialog));
  gtk_widget_destroy(dialog);
}

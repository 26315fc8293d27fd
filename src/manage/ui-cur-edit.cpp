/*
 * Edits the exchange rate and the number format of one currency in a modal dialog.
 * ui_cur_edit_dialog_new() builds the form and loads it from the currency; while the user edits,
 * the format inputs refresh a sample amount made from a temporary currency. The currency itself
 * stays untouched until ui_cur_edit_dialog_apply() writes the inputs back, which
 * ui_cur_edit_dialog() does on OK and before destroying the dialog. The record attached to the
 * dialog links these steps.
 */
#include "manage/ui-cur-edit.h"

#include <glib/gi18n.h>

#include <cmath>
#include <memory>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// A section of the form: the given grid, or a new one after the others.
GtkWidget *section(GtkWidget *outer, const char *heading, GtkWidget *grid = nullptr) {
  if (!grid) {
    grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
    gtk_container_add(GTK_CONTAINER(outer), grid);
  }
  // The heading takes row 0 across three columns, so the widgets of a section start at row 1.
  gtk_grid_attach(GTK_GRID(grid), make_label_heading(heading), 0, 0, 3, 1);
  return grid;
}

GtkWidget *entry_limited(GtkWidget *label, int maxlen, int width) {
  GtkWidget *entry = make_entry(label);
  // GTK counts characters here and not bytes, so a symbol such as "€" uses one of the places.
  gtk_entry_set_max_length(GTK_ENTRY(entry), maxlen);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), width);
  return entry;
}

// Finds the record through the toplevel window, as it is attached to the dialog and not to the
// single inputs.
void cb_preview(GtkWidget *widget, gpointer) {
  GtkWidget *top = gtk_widget_get_toplevel(widget);
  if (CurEditDialog *rec = ui_cur_edit_dialog_get(top))
    gtk_label_set_text(GTK_LABEL(rec->preview), ui_cur_edit_dialog_preview_text(rec).c_str());
}

}  // namespace

GtkWidget *ui_cur_edit_dialog_new(GtkWindow *parent, Currency *cur) {
  g_return_val_if_fail(cur != nullptr, nullptr);
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      _("Edit currency"), parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      _("_Cancel"), GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  auto *rec = record_attach(dialog, std::make_unique<CurEditDialog>());
  // Borrowed, not copied: the currency has to outlive the dialog, because apply writes through
  // this pointer.
  rec->cur = cur;
  rec->dialog = dialog;
  gtk_dialog_set_default_response(GTK_DIALOG(rec->dialog), GTK_RESPONSE_ACCEPT);

  GtkWidget *grid = ui_dialog_form_grid(rec->dialog, 6);
  // The box around the form grid; the sections that follow are added to it, while the first one
  // reuses the grid.
  GtkWidget *outer = gtk_widget_get_parent(grid);
  section(outer, _("Currency"), grid);
  g_autofree gchar *title = g_strdup_printf("%s - %s", cur->iso.c_str(), cur->name.c_str());
  rec->label = gtk_label_new(title);
  gtk_widget_set_halign(rec->label, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), rec->label, 1, 1, 2, 1);

  rec->rate_section = section(outer, _("Exchange rate"));
  // The rate is given per unit of the base currency, so with EUR as base the caption is "1 EUR
  // _=". If the base is not found, its code is left empty.
  const Currency *base = currency_get(GLOBALS->curr);
  g_autofree gchar *caption = g_strdup_printf(_("1 %s _="), base ? base->iso.c_str() : "");
  rec->rate_label = make_label_right(caption);
  gtk_grid_attach(GTK_GRID(rec->rate_section), rec->rate_label, 1, 1, 1, 1);
  rec->rate = make_spin_rate(rec->rate_label);
  gtk_grid_attach(GTK_GRID(rec->rate_section), rec->rate, 2, 1, 1, 1);
  // The base currency has no rate against itself; apply skips the rate under the same condition.
  gtk_widget_set_sensitive(rec->rate_section, cur->key != GLOBALS->curr);

  grid = section(outer, _("Format"));
  rec->preview = gtk_label_new(nullptr);
  gtk_widget_set_halign(rec->preview, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(grid), rec->preview, 1, 1, 2, 1);
  GtkWidget *expander = gtk_expander_new_with_mnemonic(_("C_ustomize"));
  gtk_grid_attach(GTK_GRID(grid), expander, 1, 2, 2, 1);
  GtkWidget *custom = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(custom), 6);
  gtk_grid_set_column_spacing(GTK_GRID(custom), 12);
  ui_expander_set_child(expander, custom);
  // Label and input share a row, and attaching the input moves on to the next one, so a new line
  // can be put in between without renumbering.
  int row = 0;
  GtkWidget *label = make_label_right(_("_Symbol:"));
  gtk_grid_attach(GTK_GRID(custom), label, 0, row, 1, 1);
  rec->symbol = entry_limited(label, 3, 5);
  gtk_grid_attach(GTK_GRID(custom), rec->symbol, 1, row++, 1, 1);
  rec->prefix = gtk_check_button_new_with_mnemonic(_("_Is prefix"));
  gtk_grid_attach(GTK_GRID(custom), rec->prefix, 1, row++, 1, 1);
  label = make_label_right(_("_Decimal char:"));
  gtk_grid_attach(GTK_GRID(custom), label, 0, row, 1, 1);
  rec->dchar = entry_limited(label, 1, 3);
  gtk_grid_attach(GTK_GRID(custom), rec->dchar, 1, row++, 1, 1);
  label = make_label_right(_("_Frac digits:"));
  gtk_grid_attach(GTK_GRID(custom), label, 0, row, 1, 1);
  rec->digits = make_spin_int(label, 0, 8);
  gtk_grid_attach(GTK_GRID(custom), rec->digits, 1, row++, 1, 1);
  label = make_label_right(_("_Grouping char:"));
  gtk_grid_attach(GTK_GRID(custom), label, 0, row, 1, 1);
  rec->gchar = entry_limited(label, 1, 3);
  gtk_grid_attach(GTK_GRID(custom), rec->gchar, 1, row++, 1, 1);

  // The inputs are loaded before their signals are connected, so loading does not trigger the
  // preview each time; it is set once at the end.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->rate), cur->rate);
  gtk_entry_set_text(GTK_ENTRY(rec->symbol), cur->symb.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->prefix), cur->syprf != 0);
  gtk_entry_set_text(GTK_ENTRY(rec->dchar), cur->dchar.c_str());
  gtk_entry_set_text(GTK_ENTRY(rec->gchar), cur->gchar.c_str());
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->digits), cur->frac);
  gtk_label_set_text(GTK_LABEL(rec->preview), ui_cur_edit_dialog_preview_text(rec).c_str());

  // The rate has no handler because the sample amount does not depend on it.
  for (GtkWidget *w : {rec->symbol, rec->dchar, rec->gchar}) g_signal_connect(w, "changed", G_CALLBACK(cb_preview), nullptr);
  g_signal_connect(rec->prefix, "toggled", G_CALLBACK(cb_preview), nullptr);
  g_signal_connect(rec->digits, "value-changed", G_CALLBACK(cb_preview), nullptr);
  ui_entries_activate_default(outer);
  gtk_widget_show_all(outer);
  return rec->dialog;
}

CurEditDialog *ui_cur_edit_dialog_get(GtkWidget *dialog) {
  return record_get<CurEditDialog>(dialog);
}

std::string ui_cur_edit_dialog_preview_text(const CurEditDialog *rec) {
  g_return_val_if_fail(rec != nullptr, "");
  // A temporary currency takes the inputs, so the preview runs through the same format functions
  // as real amounts without touching the edited currency.
  Currency sample;
  sample.symb = gtk_entry_get_text(GTK_ENTRY(rec->symbol));
  sample.syprf = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->prefix)) ? 1 : 0;
  sample.dchar = gtk_entry_get_text(GTK_ENTRY(rec->dchar));
  sample.gchar = gtk_entry_get_text(GTK_ENTRY(rec->gchar));
  sample.frac = static_cast<int16_t>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(rec->digits)));
  // Must run after the fields are set and before sample.format is used below.
  currency_formats_update(&sample);
  char plain[64];
  // Writes '.' as the decimal point in any locale, a fixed form from which the next call applies
  // the chosen characters. Seven integer digits leave room to show the grouping.
  g_ascii_formatd(plain, sizeof plain, sample.format, 1234567.89);
  char out[128];
  jv_amount_text_localize(out, sizeof out, plain, &sample, true);
  return out;
}

void ui_cur_edit_dialog_apply(CurEditDialog *rec) {
  g_return_if_fail(rec && rec->cur);
  Currency *cur = rec->cur;
  ui_entry_update_string(rec->symbol, cur->symb);
  ui_entry_update_string(rec->dchar, cur->dchar);
  ui_entry_update_string(rec->gchar, cur->gchar);
  cur->syprf = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->prefix)) ? 1 : 0;
  // Takes over a number that was typed but not yet committed; without it the old value would be
  // read.
  gtk_spin_button_update(GTK_SPIN_BUTTON(rec->digits));
  cur->frac = static_cast<int16_t>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(rec->digits)));
  // Rebuilds the formats from the fields, so it has to follow all the assignments above.
  currency_formats_update(cur);
  if (cur->key != GLOBALS->curr) {
    gtk_spin_button_update(GTK_SPIN_BUTTON(rec->rate));
    // The tolerance below is half of the last decimal kept. A stored 1.123456789 shows as
    // 1.12345679, a difference of 1e-9, and is left alone; an edit to 1.12345680 differs by more
    // and is stored.
    const double rate = gtk_spin_button_get_value(GTK_SPIN_BUTTON(rec->rate));
    // The spin button keeps 8 decimals: a rate it merely rounded is unchanged.
    if (std::abs(rate - cur->rate) > 5e-9) {
      cur->rate = rate;
      // The date belongs to the rate: a change of the format alone leaves it as it was.
      cur->mdate = GLOBALS->today;
    }
  }
}

bool ui_cur_edit_dialog(GtkWindow *parent, Currency *cur) {
  GtkWidget *dialog = ui_cur_edit_dialog_new(parent, cur);
  if (!dialog) return false;
  const bool accepted = ui_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT;
  // Has to come before the dialog is destroyed, because it reads the widgets and the record
  // attached to them.
  if (accepted) ui_cur_edit_dialog_apply(ui_cur_edit_dialog_get(dialog));
  ui_widget_destroy(dialog);
  // True means that OK was chosen, even if no value differs.
  return accepted;
}

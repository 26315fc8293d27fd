// Preferences pages Backup, Folders, Euro minor and Advanced.
#include <glib/gi18n.h>

#include <cmath>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs-tables.h"
#include "core/records.h"
#include "manage/ui-pref.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Builds the backup, folder, euro and currency API pages, and lets the euro page try out a country
// and a number format before anything is stored. Picking a preset fills the rate and format
// controls, whose signals refresh a sample amount. The chosen country lives only in the PrefDialog
// until pref_pages_misc_store copies it to PREFS. The format controls are likewise moved by
// pref_pages_misc_load and pref_pages_misc_store, while the other fields are tied to their widgets
// with the pref_ helpers. The pages must be built before the load, which writes straight to their
// widgets.
struct FolderRow {
  // Caption and title are kept untranslated and go through gettext at the point of use.
  const char *caption;
  const char *title;
  std::string Preferences::*field;
};

// The position in this table is also the index into the dialog's st_path entries and the data of
// each folder button. The page relies on the order too, as its second section starts at index 2. A
// new row needs the loop bound and the entry array to grow with it.
const FolderRow folder_rows[] = {
    {N_("_Wallets:"), N_("Choose a default Jarvelle files folder"), &Preferences::WalletPath},
    {N_("_Backups:"), N_("Choose a default Jarvelle backup files folder"), &Preferences::BackupPath},
    {N_("_Import:"), N_("Choose a default import folder"), &Preferences::ImportPath},
    {N_("_Export:"), N_("Choose a default export folder"), &Preferences::ExportPath},
};

// The format of the euro used by the presets of countries outside it.
const EuroCountry euro_fixed_format = {0, 1, "EUR", "", 0, "€", true, ",", ".", 2};

// Seven integer digits and two decimals, enough to show the grouping character twice and the
// decimal character once.
constexpr double EURO_PREVIEW_AMOUNT = 1234567.89;

void pref_cb_folder_clicked(GtkButton *button, gpointer data) {
  const int index = GPOINTER_TO_INT(data);
  // The callback data is taken up by the row index, so the dialog is found through the button's
  // toplevel window.
  PrefDialog *rec = ui_pref_dialog_get(gtk_widget_get_toplevel(GTK_WIDGET(button)));
  if (!rec) return;
  const FolderRow &row = folder_rows[index];
  // The entry takes its text back from the preference, not from the chooser, so the chosen path
  // has to be in the PREFS field by the time the call returns true.
  if (ui_dialog_filechooser_folder(GTK_WINDOW(rec->dialog), _(row.title), PREFS->*row.field))
    ui_entry_set_text(rec->st_path[index], (PREFS->*row.field).c_str());
}

void pref_cb_euro_preview(GtkWidget *, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  // A throwaway currency is filled from the controls, so the sample follows unsaved edits and
  // leaves PREFS untouched.
  Currency cur;
  cur.symb = gtk_entry_get_text(GTK_ENTRY(rec->st_euro_symbol));
  cur.syprf = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->cm_euro_prefix)) ? 1 : 0;
  cur.dchar = gtk_entry_get_text(GTK_ENTRY(rec->st_euro_dchar));
  cur.gchar = gtk_entry_get_text(GTK_ENTRY(rec->st_euro_gchar));
  cur.frac = static_cast<int16_t>(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(rec->nb_euro_frac)));
  // Must come before the format member is used below, which is derived from the fields just set.
  currency_formats_update(&cur);
  char plain[64];
  g_snprintf(plain, sizeof plain, cur.format, EURO_PREVIEW_AMOUNT);
  char text[128];
  jv_amount_text_localize(text, sizeof text, plain, &cur, true);
  gtk_label_set_text(GTK_LABEL(rec->lb_euro_preview), text);
}

// Sets all five format controls, so nothing from an earlier preset survives. Each control that
// really changes fires the preview handler, so no explicit refresh is needed.
void pref_euro_format_set(PrefDialog *rec, const EuroCountry &row) {
  ui_entry_set_text(rec->st_euro_symbol, row.symbol);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->cm_euro_prefix), row.prefix);
  ui_entry_set_text(rec->st_euro_dchar, row.dchar);
  ui_entry_set_text(rec->st_euro_gchar, row.gchar);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->nb_euro_frac), row.frac);
}

void pref_cb_euro_preset(GtkComboBox *combo, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  const int index = gtk_combo_box_get_active(combo);
  // The combo was filled from euro_country_table in order, so its index is the table index. No
  // selection gives -1, which ends up as country 0.
  const bool in_table = index >= 0 && static_cast<size_t>(index) < euro_country_count;
  rec->euro_country = in_table ? euro_country_table[index].id : 0;
  pref_euro_country_labels_set(rec, rec->euro_country);
  const EuroCountry *row = prefs_euro_country_get(rec->euro_country);
  // An id without a row uses the first row of the table, the same fallback as in
  // pref_euro_country_labels_set.
  if (!row) row = &euro_country_table[0];
  // The table's rate goes in first for every country. Outside the mceii rows it remains only if
  // the wallet offers no rate below.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->nb_euro_rate), row->rate);
  if (row->mceii) {
    pref_euro_format_set(rec, *row);
    return;
  }
  pref_euro_format_set(rec, euro_fixed_format);
  // The rate follows the wallet's EUR rate for the chosen country, not for
  // the one stored so far.
  const int32_t member = PREFS->euro_member;
  // The stored membership is cleared just for the sync and put back afterwards, because the new
  // choice becomes final only in pref_pages_misc_store.
  PREFS->euro_member = 0;
  if (prefs_euro_rate_sync(rec->euro_country))
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->nb_euro_rate), PREFS->EuroValue);
  PREFS->euro_member = member;
}

// Adds a caption with its entry to the right and moves the section to the next row. A maxlen of 0
// sets no limit. Grids inside an expander are filled from column 0, the sections themselves from
// column 1.
GtkWidget *pref_entry_row(PrefSection &s, const char *caption, int maxlen, int column = 1) {
  GtkWidget *label = make_label_left(caption);
  gtk_grid_attach(GTK_GRID(s.grid), label, column, s.row, 1, 1);
  GtkWidget *entry = maxlen > 0 ? make_entry_maxlen(label, maxlen) : make_entry(label);
  gtk_grid_attach(GTK_GRID(s.grid), entry, column + 1, s.row++, 1, 1);
  return entry;
}

}  // namespace

void pref_euro_country_labels_set(PrefDialog *rec, uint32_t id) {
  const EuroCountry *row = prefs_euro_country_get(id);
  if (!row) row = &euro_country_table[0];
  // Escaped because the text is set as markup, where a bare "&" in a name would break the parsing.
  g_autofree gchar *markup = g_markup_printf_escaped("%s - %s", row->iso, row->name);
  gtk_label_set_markup(GTK_LABEL(rec->lb_euro_country), markup);
  // The rate reads in opposite directions. For a row with iso "XXX", the mceii case shows "1 EUR =
  // rate XXX" and the other "1 XXX = rate EUR". The underscore makes "=" the mnemonic of the rate
  // field.
  if (row->mceii) {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(rec->lb_euro_caption), "1 EUR _=");
    gtk_label_set_text(GTK_LABEL(rec->lb_euro_unit), row->iso);
  } else {
    g_autofree gchar *caption = g_strdup_printf("1 %s _=", row->iso);
    gtk_label_set_text_with_mnemonic(GTK_LABEL(rec->lb_euro_caption), caption);
    gtk_label_set_text(GTK_LABEL(rec->lb_euro_unit), "EUR");
  }
}

GtkWidget *pref_page_backup_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Backup"));
  rec->cm_bak_auto = pref_check_add(rec, s, _("_Enable automatic backups"), &Preferences::BakIsAutomatic);
  rec->nb_bak_count = pref_spin_add(rec, s, _("_Number of backups to keep:"), 1, 99, &Preferences::BakMaxNumCopies,
                                    nullptr, &rec->lb_bak_count);
  rec->bx_bak_hint = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(rec->bx_bak_hint, make_image("jv-quicktips"));
  ui_box_pack_start(rec->bx_bak_hint, make_label_left(_("Backup frequency is once a day")));
  gtk_grid_attach(GTK_GRID(s.grid), rec->bx_bak_hint, 1, s.row++, 2, 1);
  g_signal_connect(rec->cm_bak_auto, "toggled", G_CALLBACK(pref_cb_update), rec);
  return page;
}

GtkWidget *pref_page_folders_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s;
  for (int i = 0; i < 4; i++) {
    // Replacing the section here sends the following rows to a new grid, so folders 0 and 1 share
    // the first section and 2 and 3 the second.
    if (i == 0) s = pref_section_add(page, _("Jarvelle files"));
    if (i == 2) s = pref_section_add(page, _("Exchange files"));
    GtkWidget *label = make_label_left(_(folder_rows[i].caption));
    gtk_grid_attach(GTK_GRID(s.grid), label, 1, s.row, 1, 1);
    GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);
    gtk_widget_set_hexpand(box, TRUE);
    gtk_grid_attach(GTK_GRID(s.grid), box, 2, s.row++, 1, 1);
    rec->st_path[i] = make_entry(label);
    ui_box_pack_start_expand(box, rec->st_path[i]);
    GtkWidget *button = gtk_button_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_BUTTON);
    ui_widget_set_tooltip_name(button, _("Choose a folder"));
    ui_box_pack_start(box, button);
    pref_bind(rec, rec->st_path[i], folder_rows[i].field);
    g_signal_connect(button, "clicked", G_CALLBACK(pref_cb_folder_clicked), GINT_TO_POINTER(i));
  }
  return page;
}

GtkWidget *pref_page_euro_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("General"), 4);
  rec->cm_euro_enable = pref_check_add(rec, s, _("_Enable"), &Preferences::EuroActive);
  rec->lb_euro_preset = make_label_left(_("_Preset:"));
  gtk_widget_set_margin_start(rec->lb_euro_preset, 36);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_euro_preset, 1, s.row, 1, 1);
  rec->cy_euro_preset = make_combo_text(rec->lb_euro_preset);
  for (size_t i = 0; i < euro_country_count; i++)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(rec->cy_euro_preset), euro_country_table[i].name);
  // Selected before "changed" is connected, so building the page does not run the preset handler
  // and overwrite the rate and format.
  gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_euro_preset), 0);
  gtk_grid_attach(GTK_GRID(s.grid), rec->cy_euro_preset, 2, s.row++, 2, 1);

  s = pref_section_add(page, _("Configuration"), 4);
  rec->gr_euro_config = s.grid;
  rec->lb_euro_country = make_label_left(nullptr);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_euro_country, 1, s.row++, 3, 1);
  rec->lb_euro_caption = make_label_right(nullptr);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_euro_caption, 1, s.row, 1, 1);
  rec->nb_euro_rate = make_spin_rate(rec->lb_euro_caption);
  gtk_grid_attach(GTK_GRID(s.grid), rec->nb_euro_rate, 2, s.row, 1, 1);
  rec->lb_euro_unit = make_label_left(nullptr);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_euro_unit, 3, s.row++, 1, 1);
  // The rate is bound like a plain option, unlike the format controls further down, which the load
  // and store functions carry over by hand.
  pref_bind(rec, rec->nb_euro_rate, &Preferences::EuroValue);

  s = pref_section_add(page, _("Format"), 4);
  rec->gr_euro_format = s.grid;
  rec->lb_euro_preview = make_label_left(nullptr);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_euro_preview, 1, s.row++, 3, 1);
  PrefSection f = pref_expander_add(s, _("C_ustomize"));
  rec->st_euro_symbol = pref_entry_row(f, _("_Symbol:"), 3, 0);
  rec->cm_euro_prefix = gtk_check_button_new_with_mnemonic(_("_Is prefix"));
  gtk_grid_attach(GTK_GRID(f.grid), rec->cm_euro_prefix, 1, f.row++, 1, 1);
  rec->st_euro_dchar = pref_entry_row(f, _("_Decimal char:"), 1, 0);
  GtkWidget *label = make_label_left(_("_Frac digits:"));
  gtk_grid_attach(GTK_GRID(f.grid), label, 0, f.row, 1, 1);
  rec->nb_euro_frac = make_spin_int(label, 0, 6);
  gtk_widget_set_halign(rec->nb_euro_frac, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(f.grid), rec->nb_euro_frac, 1, f.row++, 1, 1);
  rec->st_euro_gchar = pref_entry_row(f, _("_Grouping char:"), 1, 0);

  g_signal_connect(rec->cm_euro_enable, "toggled", G_CALLBACK(pref_cb_update), rec);
  g_signal_connect(rec->cy_euro_preset, "changed", G_CALLBACK(pref_cb_euro_preset), rec);
  // The preview handler reads all five format controls, so it is connected only once the last of
  // them exists.
  for (GtkWidget *entry : {rec->st_euro_symbol, rec->st_euro_dchar, rec->st_euro_gchar})
    g_signal_connect(entry, "changed", G_CALLBACK(pref_cb_euro_preview), rec);
  g_signal_connect(rec->cm_euro_prefix, "toggled", G_CALLBACK(pref_cb_euro_preview), rec);
  g_signal_connect(rec->nb_euro_frac, "value-changed", G_CALLBACK(pref_cb_euro_preview), rec);
  return page;
}

GtkWidget *pref_page_advanced_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Currency API"));
  rec->st_api_url = pref_entry_row(s, _("Url:"), 0);
  gtk_widget_set_hexpand(rec->st_api_url, TRUE);
  rec->st_api_key = pref_entry_row(s, _("Key:"), 0);
  gtk_widget_set_hexpand(rec->st_api_key, TRUE);
  // Shows placeholder characters instead of the key. The entry's text itself is unchanged.
  gtk_entry_set_visibility(GTK_ENTRY(rec->st_api_key), FALSE);
  pref_bind(rec, rec->st_api_url, &Preferences::APIRateUrl);
  pref_bind(rec, rec->st_api_key, &Preferences::APIRateKey);
  return page;
}

void pref_pages_misc_load(PrefDialog *rec) {
  const Preferences *p = PREFS;
  // The country is set in the dialog and the labels, not through the preset combo, whose handler
  // would replace the stored rate and format with the preset's.
  rec->euro_country = static_cast<uint32_t>(p->EuroCountry);
  pref_euro_country_labels_set(rec, rec->euro_country);
  ui_entry_set_text(rec->st_euro_symbol, p->EuroFormat.symb.c_str());
  ui_entry_set_text(rec->st_euro_dchar, p->EuroFormat.dchar.c_str());
  ui_entry_set_text(rec->st_euro_gchar, p->EuroFormat.gchar.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->cm_euro_prefix), p->EuroFormat.syprf != 0);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec->nb_euro_frac), p->EuroFormat.frac);
  // Controls that already held the loaded values emit no signal, so the sample is refreshed
  // explicitly.
  pref_cb_euro_preview(nullptr, rec);
}

void pref_pages_misc_store(PrefDialog *rec) {
  Preferences *p = PREFS;
  p->EuroCountry = static_cast<int32_t>(rec->euro_country);
  // Membership is derived from the country, so the two must be written together to stay in step.
  p->euro_member = prefs_euro_country_is_member(rec->euro_country);
  Currency &ef = p->EuroFormat;
  ui_entry_update_string(rec->st_euro_symbol, ef.symb);
  ui_entry_update_string(rec->st_euro_dchar, ef.dchar);
  ui_entry_update_string(rec->st_euro_gchar, ef.gchar);
  ef.syprf = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->cm_euro_prefix)) ? 1 : 0;
  ef.frac = static_cast<int16_t>(std::trunc(gtk_spin_button_get_value(GTK_SPIN_BUTTON(rec->nb_euro_frac))));
  // Runs last because the format strings are rebuilt from the symbol, separators, prefix flag and
  // digits stored above.
  currency_formats_update(&ef);
}

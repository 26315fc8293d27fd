// The preferences dialog: a page tree at the left, one page per group of
// settings at the right. Every control is loaded from PREFS when the dialog
// is built and stored back only on OK, which also writes the preferences
// file.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtk/gtk.h>

#include "core/key-labels.h"
#include "core/prefs.h"

// Pages, in the order of the tree and the notebook.
enum : int {
  PREF_PAGE_GENERAL = 0,
  PREF_PAGE_INTERFACE,
  PREF_PAGE_THEMING,
  PREF_PAGE_COLOR,
  PREF_PAGE_LOCALE,
  PREF_PAGE_TRANSACTIONS,
  PREF_PAGE_DIALOG,
  PREF_PAGE_TRANSFER,
  PREF_PAGE_PAYMENT,
  PREF_PAGE_IMPORT,
  PREF_PAGE_REPORT,
  PREF_PAGE_FORECAST,
  PREF_PAGE_BACKUP,
  PREF_PAGE_FOLDERS,
  PREF_PAGE_EURO,
  PREF_PAGE_ADVANCED,
  PREF_PAGE_COUNT
};

constexpr int PREF_RESPONSE_RESET = 55;

// Columns of the page tree's store.
enum : int { PREF_TREE_ICON = 0, PREF_TREE_LABEL, PREF_TREE_PAGE, PREF_TREE_COLUMNS };

// Columns of the language list.
enum : int { PREF_LANG_CODE = 0, PREF_LANG_TEXT };

// A control and the preference it shows: check buttons hold a bool, spin
// buttons and key-label combo boxes an integer (a double for a rate), text
// entries and colour buttons a string.
using PrefField = std::variant<bool Preferences::*, int16_t Preferences::*, int32_t Preferences::*,
                               double Preferences::*, std::string Preferences::*>;
struct PrefBinding {
  GtkWidget *widget;
  PrefField field;
};

struct PrefDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *tree = nullptr;
  GtkWidget *notebook = nullptr;
  GtkWidget *head_label = nullptr;
  GtkWidget *head_image = nullptr;

  // Controls loaded and stored by the common rules, in load order.
  std::vector<PrefBinding> bindings;

  // Theming
  GtkWidget *cm_gtk_override = nullptr;
  GtkWidget *lb_font_size = nullptr;
  GtkWidget *nb_font_size = nullptr;
  GtkWidget *cy_icon_theme = nullptr;
  GtkWidget *cm_icon_symbolic = nullptr;
  // Color
  GtkWidget *cy_color_scheme = nullptr;
  GtkWidget *da_palette = nullptr;
  GtkWidget *cm_use_palette = nullptr;
  GtkWidget *cp_exp = nullptr, *cp_inc = nullptr, *cp_warn = nullptr, *cp_bg_future = nullptr;
  // Locale
  GtkWidget *cy_language = nullptr;
  GtkWidget *lb_date_preview = nullptr;
  GtkWidget *st_date_fmt = nullptr;

  // Transactions, Dialog, Payment, Forecast
  GtkWidget *sw_sameday_sort = nullptr;
  GtkWidget *cm_memo_acp = nullptr;
  GtkWidget *nb_memo_acp_days = nullptr;
  GtkWidget *lv_payment = nullptr;
  GtkWidget *cm_forecast = nullptr;
  GtkWidget *lb_forecast_months = nullptr;
  GtkWidget *nb_forecast_months = nullptr;

  // Backup
  GtkWidget *cm_bak_auto = nullptr;
  GtkWidget *lb_bak_count = nullptr;
  GtkWidget *nb_bak_count = nullptr;
  GtkWidget *bx_bak_hint = nullptr;
  // Folders, in the order wallets, backups, import, export
  GtkWidget *st_path[4] = {};
  // Euro minor
  GtkWidget *cm_euro_enable = nullptr;
  GtkWidget *lb_euro_preset = nullptr;
  GtkWidget *cy_euro_preset = nullptr;
  GtkWidget *gr_euro_config = nullptr;
  GtkWidget *gr_euro_format = nullptr;
  GtkWidget *lb_euro_country = nullptr;
  GtkWidget *lb_euro_caption = nullptr;
  GtkWidget *nb_euro_rate = nullptr;
  GtkWidget *lb_euro_unit = nullptr;
  GtkWidget *lb_euro_preview = nullptr;
  GtkWidget *st_euro_symbol = nullptr;
  GtkWidget *cm_euro_prefix = nullptr;
  GtkWidget *st_euro_dchar = nullptr;
  GtkWidget *nb_euro_frac = nullptr;
  GtkWidget *st_euro_gchar = nullptr;
  // Advanced
  GtkWidget *st_api_url = nullptr;
  GtkWidget *st_api_key = nullptr;

  uint32_t euro_country = 0;  // the country being edited
};

// The control bound to the preference field; NULL when none is.
template <class T>
GtkWidget *pref_binding_widget(const PrefDialog *rec, T Preferences::*field) {
  for (const PrefBinding &b : rec->bindings)
    if (std::holds_alternative<T Preferences::*>(b.field) && std::get<T Preferences::*>(b.field) == field)
      return b.widget;
  return nullptr;
}

// ---------------------------------------------------------------- the dialog

// Builds the dialog over the parent with every control loaded; the dialog
// owns its record.
GtkWidget *ui_pref_dialog_new(GtkWindow *parent);
PrefDialog *ui_pref_dialog_get(GtkWidget *dialog);
// Runs the dialog to its end (OK, a confirmed reset, cancel or close), then
// remembers the page and destroys it. Returns the last response.
int ui_pref_dialog_run(GtkWidget *dialog);
// OK: stores every control, writes the preferences file, updates the main
// window and tells about a changed language or backup folder.
void ui_pref_dialog_apply(PrefDialog *rec);
// Stores every control into PREFS.
void ui_pref_dialog_store(PrefDialog *rec);
// Selects the page's row in the tree.
void ui_pref_dialog_page_select(PrefDialog *rec, int page);
// The page the notebook shows.
int ui_pref_dialog_page_get(PrefDialog *rec);
// Sets the sensitivity of every control that follows another one from the
// controls' states; the handlers of those controls call it.
void ui_pref_dialog_update(PrefDialog *rec);
// "toggled" of a check button that other controls follow.
void pref_cb_update(GtkToggleButton *button, gpointer rec);

// Fills the language list: "System Language", then every folder of dir that
// holds LC_MESSAGES/jarvelle.mo, sorted by the shown text.
void ui_pref_language_store_fill(GtkListStore *store, const char *dir);

// ---------------------------------------------------------------- building blocks of the pages

// A page: a vertical grid of sections.
GtkWidget *pref_page_new();
// A section appended to the page: a bold heading over `width` columns; the
// controls go below it from column 1.
struct PrefSection {
  GtkWidget *grid = nullptr;
  int row = 1;
};
PrefSection pref_section_add(GtkWidget *page, const char *heading, int width = 3);
// Each adds a row to the section and registers the control with the field.
GtkWidget *pref_check_add(PrefDialog *rec, PrefSection &s, const char *mnemonic, PrefField field);
// Caption, spin button and an optional unit text after it.
GtkWidget *pref_spin_add(PrefDialog *rec, PrefSection &s, const char *caption, double min, double max,
                         PrefField field, const char *unit = nullptr, GtkWidget **out_caption = nullptr);
GtkWidget *pref_combo_add(PrefDialog *rec, PrefSection &s, const char *caption, const KeyLabel *table,
                          PrefField field);
GtkWidget *pref_daterange_add(PrefDialog *rec, PrefSection &s, const char *caption, PrefField field);
// A caption in column 1 for the widget in column 2; gives the widget.
GtkWidget *pref_caption_add(PrefSection &s, const char *caption, GtkWidget *widget);
// An expander over columns 1 to 3 and the grid inside it (rows from 0).
PrefSection pref_expander_add(PrefSection &s, const char *mnemonic);
// A text in column 1 over the section's columns.
GtkWidget *pref_text_add(PrefSection &s, const char *text);
void pref_bind(PrefDialog *rec, GtkWidget *widget, PrefField field);

// The pages of each group and their own load and store steps, run after the
// common bindings.
GtkWidget *pref_page_general_new(PrefDialog *rec);
GtkWidget *pref_page_interface_new(PrefDialog *rec);
GtkWidget *pref_page_theming_new(PrefDialog *rec);
GtkWidget *pref_page_color_new(PrefDialog *rec);
GtkWidget *pref_page_locale_new(PrefDialog *rec);
void pref_pages_display_load(PrefDialog *rec);
void pref_pages_display_store(PrefDialog *rec);

GtkWidget *pref_page_transactions_new(PrefDialog *rec);
GtkWidget *pref_page_dialog_new(PrefDialog *rec);
GtkWidget *pref_page_transfer_new(PrefDialog *rec);
GtkWidget *pref_page_payment_new(PrefDialog *rec);
GtkWidget *pref_page_import_new(PrefDialog *rec);
GtkWidget *pref_page_report_new(PrefDialog *rec);
GtkWidget *pref_page_forecast_new(PrefDialog *rec);
void pref_pages_txn_load(PrefDialog *rec);
void pref_pages_txn_store(PrefDialog *rec);

GtkWidget *pref_page_backup_new(PrefDialog *rec);
GtkWidget *pref_page_folders_new(PrefDialog *rec);
GtkWidget *pref_page_euro_new(PrefDialog *rec);
GtkWidget *pref_page_advanced_new(PrefDialog *rec);
void pref_pages_misc_load(PrefDialog *rec);
void pref_pages_misc_store(PrefDialog *rec);

// Euro page pieces the tests reach.
void pref_euro_country_labels_set(PrefDialog *rec, uint32_t id);

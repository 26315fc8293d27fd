// Preferences pages General, Interface, Theming, Color and Locale.
#include <glib/gi18n.h>

#include <cstring>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs-tables.h"
#include "core/records.h"
#include "manage/ui-pref.h"
#include "shell/app.h"
#include "widgets/chart-colors.h"
#include "widgets/prefs-gtk.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Builds five preferences pages and keeps their live effects running: the icon theme, the palette
// strip, the palette-filled colour buttons and the date preview. Each page function creates its
// widgets, leaves in the PrefDialog those that are needed later, and connects its signals last,
// because the handlers read several widgets at once. Most options are handed to the pref_ helpers
// together with a Preferences member. The palette, icon theme, language and date format instead
// travel through pref_pages_display_load and pref_pages_display_store. Both of these use the
// stored widget pointers, so the Interface page aside, the pages must be built before either runs.
constexpr const char *DATE_FORMAT_HELP_URL = "https://man7.org/linux/man-pages/man3/strftime.3.html";

// ---------------------------------------------------------------- theming

// The icon theme and the symbolic style follow the controls at once.
void pref_cb_icons_apply(GtkWidget *, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  GtkSettings *settings = gtk_settings_get_default();
  // The id is null while no row is selected, as after the reset in pref_pages_display_load. The
  // current icon theme is then left alone and only the symbolic style is applied.
  const char *theme = gtk_combo_box_get_active_id(GTK_COMBO_BOX(rec->cy_icon_theme));
  if (settings && theme) g_object_set(settings, "gtk-icon-theme-name", theme, nullptr);
  prefs_icon_symbolic_apply(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->cm_icon_symbolic)));
}

// ---------------------------------------------------------------- color

gboolean pref_cb_palette_draw(GtkWidget *, cairo_t *cr, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  ChartColorScheme scheme;
  // The scheme is rebuilt from the combo at each draw, so the strip shows the choice on screen and
  // not the one stored in PREFS.
  chart_color_scheme_set(&scheme, static_cast<uint32_t>(ui_combo_get_active_id(rec->cy_color_scheme)));
  int x = 0, y = 0;
  for (int i = 0; i < scheme.nb_colors; i++) {
    chart_color_set_source_rgb(cr, scheme.colors[i]);
    // Swatches are 16 pixels wide on a 17-pixel step, which leaves a one-pixel gap. Colour 3, for
    // example, is drawn at x = 51.
    cairo_rectangle(cr, x, y, 16, 16);
    cairo_fill(cr);
    x += 17;
    // After the sixteenth colour the pen returns to the left edge, one row down. This is the only
    // wrap, so the strip has room for 32 colours: two rows end at 17 + 16 = 33 pixels, within the
    // 34 requested by pref_page_color_new.
    if (i == 15) {
      x = 0;
      y = 17;
    }
  }
  // TRUE ends the draw emission here, so no later handler paints over the swatches.
  return TRUE;
}

// With the option on, the palette's colours fill the colour buttons.
void pref_palette_colors_update(PrefDialog *rec) {
  // With the option off the buttons keep what they show. Switching it off therefore does not bring
  // back the colours that the palette replaced.
  const bool use = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->cm_use_palette));
  if (use) {
    ChartColorScheme scheme;
    chart_color_scheme_set(&scheme, static_cast<uint32_t>(ui_combo_get_active_id(rec->cy_color_scheme)));
    // The scheme's orange, green, red and blue members are indexes into its colors array, not
    // colours themselves, hence the lookup in the loop.
    const std::pair<GtkWidget *, int> roles[] = {
        {rec->cp_exp, scheme.orange}, {rec->cp_inc, scheme.green}, {rec->cp_warn, scheme.red},
        {rec->cp_bg_future, scheme.blue}};
    for (const auto &[button, index] : roles) {
      GdkRGBA rgba;
      chart_color_to_gdkrgba(scheme.colors[index], &rgba);
      gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(button), &rgba);
    }
  }
}

// A new palette affects both the strip, which only needs a redraw, and the colour buttons, which
// are refilled only while they follow the palette.
void pref_cb_palette_changed(GtkWidget *, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  gtk_widget_queue_draw(rec->da_palette);
  pref_palette_colors_update(rec);
}

void pref_cb_use_palette(GtkToggleButton *, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  pref_palette_colors_update(rec);
  ui_pref_dialog_update(rec);
}

// Puts the button in column 1 and its caption after it in column 2. The row advances only with the
// second attach, so both share one line, and since the section is taken by reference the caller's
// next widget lands below.
GtkWidget *pref_color_button_add(PrefDialog *rec, PrefSection &s, const char *mnemonic,
                                 std::string Preferences::*field) {
  GtkWidget *button = gtk_color_button_new();
  gtk_widget_set_halign(button, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), button, 1, s.row, 1, 1);
  GtkWidget *label = make_label_left(mnemonic);
  ui_label_set_mnemonic_widget(label, button);
  gtk_grid_attach(GTK_GRID(s.grid), label, 2, s.row++, 1, 1);
  pref_bind(rec, button, field);
  return button;
}

// ---------------------------------------------------------------- locale

void pref_cb_date_format_changed(GtkEditable *, gpointer data) {
  // Everything is read from the dialog and the editable argument is ignored, which lets
  // pref_pages_display_load call this handler directly with nullptr.
  auto *rec = static_cast<PrefDialog *>(data);
  const char *format = gtk_entry_get_text(GTK_ENTRY(rec->st_date_fmt));
  char buf[256] = "";
  // Julian day 1 stands in when the globals are absent or their date is still 0, because
  // g_date_set_julian rejects 0.
  const uint32_t today = GLOBALS && GLOBALS->today ? GLOBALS->today : 1;
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_julian(&date, today);
  if (format && *format) {
    const gsize n = g_date_strftime(buf, sizeof buf, format, &date);
    // g_date_strftime returns 0 when the result does not fit, so the terminator then goes to the
    // start of the buffer and the preview is blank. A blank format skips this block and also gives
    // a blank preview, from the initial empty string.
    buf[n < sizeof buf ? n : sizeof buf - 1] = '\0';
  }
  gtk_label_set_text(GTK_LABEL(rec->lb_date_preview), buf);
}

// The page opens in the desktop's viewer, as every address the program shows.
gboolean pref_cb_link_activate(GtkLabel *, const gchar *uri, gpointer) {
  app_open_external(uri);
  // TRUE tells GTK that the link is handled. Otherwise its default handler would open the page as
  // well.
  return TRUE;
}

gint pref_language_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  g_autofree gchar *code_a = nullptr, *text_a = nullptr, *code_b = nullptr, *text_b = nullptr;
  gtk_tree_model_get(model, a, PREF_LANG_CODE, &code_a, PREF_LANG_TEXT, &text_a, -1);
  gtk_tree_model_get(model, b, PREF_LANG_CODE, &code_b, PREF_LANG_TEXT, &text_b, -1);
  // The system language row is the one without a code, and it is compared as a null text instead
  // of by its translated label. It has to sort to the top, since row 0 is what the combo and
  // pref_pages_display_load select for the system language.
  return jv_string_utf8_compare(code_a ? text_a : nullptr, code_b ? text_b : nullptr);
}

GtkWidget *pref_language_combo_new() {
  GtkListStore *store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  ui_pref_language_store_fill(store, app_locale_dir_get().c_str());
  GtkWidget *combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
  // The combo holds its own reference to the model, so the one from the creation is dropped here.
  g_object_unref(store);
  // With the code as id column, the active id is directly the value kept in the Language
  // preference. The system row yields a null id.
  gtk_combo_box_set_id_column(GTK_COMBO_BOX(combo), PREF_LANG_CODE);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(combo), cell, "text", PREF_LANG_TEXT);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  return combo;
}

// Only marked for translation here. The lookup happens when pref_page_locale_new sets the tooltip,
// as a constant cannot hold a translated text.
constexpr const char *DATE_FORMAT_HELP = N_(
    "%a locale's abbreviated weekday name.\n%A locale's full weekday name. \n%b locale's abbreviated month name. "
    "\n%B locale's full month name. \n%c locale's appropriate date and time representation. \n%C century number "
    "(the year divided by 100 and truncated to an integer) as a decimal number [00-99]. \n%d day of the month as a "
    "decimal number [01,31]. \n%D same as %m/%d/%y. \n%e day of the month as a decimal number [1,31]; a single "
    "digit is preceded by a space. \n%j day of the year as a decimal number [001,366]. \n%m month as a decimal "
    "number [01,12]. \n%p locale's appropriate date representation. \n%y year without century as a decimal number "
    "[00,99]. \n%Y year with century as a decimal number.");

}  // namespace

void ui_pref_language_store_fill(GtkListStore *store, const char *dir) {
  GtkTreeIter iter;
  gtk_list_store_insert_with_values(store, &iter, -1, PREF_LANG_CODE, nullptr, PREF_LANG_TEXT, _("System Language"),
                                    -1);
  // Only the comparison is installed at this point. The rows are appended in directory order and
  // sorted once, when the sort column is set at the end.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), pref_language_compare, nullptr, nullptr);
  // An empty or unreadable directory is no error: the store then holds the system language alone.
  GDir *folder = dir && *dir ? g_dir_open(dir, 0, nullptr) : nullptr;
  if (folder) {
    while (const char *entry = g_dir_read_name(folder)) {
      g_autofree gchar *mo = g_build_filename(dir, entry, "LC_MESSAGES", "jarvelle.mo", nullptr);
      // A directory entry counts as a language only if it contains the program's compiled
      // catalogue.
      if (!g_file_test(mo, G_FILE_TEST_EXISTS)) continue;
      const char *name = prefs_language_name_get(entry);
      // A code with a region falls back to its bare language: if "de_AT" has no name, "de" is
      // looked up, while the row keeps "de_AT" as its code. The shortened copy is freed at the end
      // of this block, so the lookup must not return a pointer into its argument.
      if (!name && std::strchr(entry, '_')) {
        g_autofree gchar *lang = g_strndup(entry, std::strchr(entry, '_') - entry);
        name = prefs_language_name_get(lang);
      }
      if (!name) {
        g_warning(" locale name not found '%s'", entry);
        // An unknown language stays selectable under its code, so "xx" is listed as "xx [xx]".
        name = entry;
      }
      g_autofree gchar *text = g_strdup_printf("%s [%s]", name, entry);
      gtk_list_store_insert_with_values(store, &iter, -1, PREF_LANG_CODE, entry, PREF_LANG_TEXT, text, -1);
    }
    g_dir_close(folder);
  }
  // This switches sorting on and needs the default comparison to be set already.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
}

// ---------------------------------------------------------------- pages

GtkWidget *pref_page_general_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Program start"));
  pref_check_add(rec, s, _("Show splash screen"), &Preferences::ShowSplash);
  pref_check_add(rec, s, _("Load last opened file"), &Preferences::LoadLast);
  pref_check_add(rec, s, _("Post pending scheduled transactions"), &Preferences::AppendScheduled);
  pref_check_add(rec, s, _("Update currencies online"), &Preferences::UpdateCurrency);
  return page;
}

GtkWidget *pref_page_interface_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("General"));
  pref_check_add(rec, s, _("Color the _amounts"), &Preferences::CustomColors);
  pref_check_add(rec, s, _("Color the _background of future transactions"), &Preferences::CustomBgFuture);
  pref_combo_add(rec, s, _("_Grid line:"), labels_grid_lines, &Preferences::GridLines);
  s = pref_section_add(page, _("Charts options"));
  pref_check_add(rec, s, _("Smaller legend _font"), &Preferences::SmallFont);
  s = pref_section_add(page, "Deprecated");
  pref_combo_add(rec, s, _("_Toolbar:"), labels_toolbar_style, &Preferences::BarStyle);
  return page;
}

GtkWidget *pref_page_theming_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Theme"));
  pref_check_add(rec, s, _("Use _dark mode if available"), &Preferences::GtkDarkTheme);

  s = pref_section_add(page, _("Icons"));
  rec->cy_icon_theme = pref_caption_add(s, _("_Icon theme:"), make_combo_text(nullptr));
  // The first argument is the id, which is saved in IconTheme and passed to GTK as the theme name.
  // The second is only the text shown.
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(rec->cy_icon_theme), "Default", "Default");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(rec->cy_icon_theme), "hicolor", "Legacy");
  rec->cm_icon_symbolic = pref_check_add(rec, s, _("Use _symbolic icons if available"), &Preferences::IconSymbolic);

  s = pref_section_add(page, _("Gtk settings"));
  rec->cm_gtk_override = pref_check_add(rec, s, _("Ov_erride"), &Preferences::GtkOverride);
  rec->nb_font_size = pref_spin_add(rec, s, _("_Font size:"), 8, 16, &Preferences::GtkFontSize, nullptr,
                                    &rec->lb_font_size);

  g_signal_connect(rec->cm_gtk_override, "toggled", G_CALLBACK(pref_cb_update), rec);
  g_signal_connect(rec->cy_icon_theme, "changed", G_CALLBACK(pref_cb_icons_apply), rec);
  g_signal_connect(rec->cm_icon_symbolic, "toggled", G_CALLBACK(pref_cb_icons_apply), rec);
  return page;
}

GtkWidget *pref_page_color_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Chart"));
  rec->cy_color_scheme = pref_caption_add(s, _("_Palette:"), make_combo_strings(nullptr, chart_colors_labels));
  rec->da_palette = gtk_drawing_area_new();
  // Two rows of sixteen swatches: 16 × 17 = 272 wide and 2 × 17 = 34 high.
  gtk_widget_set_size_request(rec->da_palette, 272, 34);
  gtk_widget_set_halign(rec->da_palette, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), rec->da_palette, 2, s.row++, 1, 1);

  s = pref_section_add(page, _("Others"));
  rec->cm_use_palette = pref_check_add(rec, s, _("_Use colors from the chart palette"), &Preferences::ColorUsePalette);
  rec->cp_exp = pref_color_button_add(rec, s, _("_Expense"), &Preferences::ColorExp);
  rec->cp_inc = pref_color_button_add(rec, s, _("_Income"), &Preferences::ColorInc);
  rec->cp_warn = pref_color_button_add(rec, s, _("_Warning"), &Preferences::ColorWarn);
  rec->cp_bg_future = pref_color_button_add(rec, s, _("Background _future"), &Preferences::ColorBgFuture);

  g_signal_connect(rec->da_palette, "draw", G_CALLBACK(pref_cb_palette_draw), rec);
  // Connected after the colour buttons exist, because the handler may write to all four of them.
  g_signal_connect(rec->cy_color_scheme, "changed", G_CALLBACK(pref_cb_palette_changed), rec);
  g_signal_connect(rec->cm_use_palette, "toggled", G_CALLBACK(pref_cb_use_palette), rec);
  return page;
}

GtkWidget *pref_page_locale_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("User interface"));
  rec->cy_language = pref_caption_add(s, _("_Language:"), pref_language_combo_new());

  gtk_grid_attach(GTK_GRID(s.grid), make_label_left(_("Date display:")), 1, s.row, 1, 1);
  rec->lb_date_preview = make_label_dim(nullptr);
  ui_label_set_attributes(rec->lb_date_preview, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}});
  gtk_widget_set_halign(rec->lb_date_preview, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), rec->lb_date_preview, 2, s.row++, 1, 1);

  GtkWidget *grid = pref_expander_add(s, _("C_ustomize")).grid;
  GtkWidget *label = make_label_left(_("_Format:"));
  gtk_grid_attach(GTK_GRID(grid), label, 0, 0, 1, 1);
  rec->st_date_fmt = make_entry(label);
  gtk_widget_set_hexpand(rec->st_date_fmt, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->st_date_fmt, 1, 0, 1, 1);
  GtkWidget *info = make_image("jv-quicktips");
  gtk_widget_set_tooltip_text(info, _(DATE_FORMAT_HELP));
  gtk_grid_attach(GTK_GRID(grid), info, 2, 0, 1, 1);
  GtkWidget *link = make_label_link(DATE_FORMAT_HELP_URL, "online reference");
  g_signal_connect(link, "activate-link", G_CALLBACK(pref_cb_link_activate), nullptr);
  gtk_grid_attach(GTK_GRID(grid), link, 1, 1, 1, 1);

  s = pref_section_add(page, _("Fiscal year"));
  // Day 28 is the highest that every month has, so any day can be paired with any month.
  pref_spin_add(rec, s, _("_Starts on:"), 1, 28, &Preferences::FiscYearDay);
  GtkWidget *month = make_combo_keylabel(nullptr, labels_month);
  // The spin button's helper has already moved on to the next row, so the month goes one row back
  // to sit beside the day.
  gtk_grid_attach(GTK_GRID(s.grid), month, 3, s.row - 1, 1, 1);
  pref_bind(rec, month, &Preferences::FiscYearMonth);

  s = pref_section_add(page, _("Measurement units"));
  pref_check_add(rec, s, _("Use _miles for meter"), &Preferences::UnitIsMile);
  pref_check_add(rec, s, _("Use _gallon for fuel"), &Preferences::UnitIsGal);

  g_signal_connect(rec->st_date_fmt, "changed", G_CALLBACK(pref_cb_date_format_changed), rec);
  return page;
}

// ---------------------------------------------------------------- load and store

void pref_pages_display_load(PrefDialog *rec) {
  const Preferences *p = PREFS;
  // the colour buttons are in: the palette fills them when it is not the first
  ui_combo_set_active_id(rec->cy_color_scheme, p->ColorScheme);

  // Selecting an unknown id leaves the selection as it was. Clearing it first makes a stored theme
  // that is not listed show as no choice, and pref_pages_display_store then keeps that theme.
  gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_icon_theme), -1);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(rec->cy_icon_theme), p->IconTheme.c_str());

  // A stored language whose catalogue is not listed falls back to row 0, the system language.
  if (p->Language.empty() || !gtk_combo_box_set_active_id(GTK_COMBO_BOX(rec->cy_language), p->Language.c_str()))
    gtk_combo_box_set_active(GTK_COMBO_BOX(rec->cy_language), 0);

  ui_entry_set_text(rec->st_date_fmt, p->DateFmt.c_str());
  // Called directly because setting a text equal to the present one, such as an empty one in a new
  // entry, emits no "changed" and would leave the preview stale.
  pref_cb_date_format_changed(nullptr, rec);
}

void pref_pages_display_store(PrefDialog *rec) {
  Preferences *p = PREFS;
  p->ColorScheme = ui_combo_get_active_id(rec->cy_color_scheme);

  // Without a selected row the stored theme name is kept.
  if (const char *theme = gtk_combo_box_get_active_id(GTK_COMBO_BOX(rec->cy_icon_theme))) p->IconTheme = theme;

  const char *language = gtk_combo_box_get_active_id(GTK_COMBO_BOX(rec->cy_language));
  // The system row has no code, so it is saved as an empty string, which the load reads back as
  // row 0.
  p->Language = language ? language : "";
  p->LanguageSet = true;

  const char *format = gtk_entry_get_text(GTK_ENTRY(rec->st_date_fmt));
  // A blank format is replaced by "%x", the locale's own date representation, so the preference
  // never ends up empty here.
  p->DateFmt = *format ? format : "%x";
  prefs_units_update();
}

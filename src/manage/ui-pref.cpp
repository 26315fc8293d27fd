// The preferences dialog frame: page tree, header, notebook, loading and
// storing of the common controls, OK, reset and the remembered page.
#include "manage/ui-pref.h"

#include <glib/gi18n.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <type_traits>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "manage/manage-services.h"
#include "shell/app.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Builds and runs the modal preferences dialog, with a tree on the left that chooses which
// notebook page shows on the right. The table of pages drives both sides: a row's position is its
// page number in the tree store and in the notebook. Page builders record widget and member pairs
// in PrefDialog, and one loop over these pairs loads the values while another stores them, with
// extra functions for widgets that do not fit. All pages must be built before loading, because a
// toggled check updates widgets across pages. Only OK stores, saves and announces the changes.
struct PrefPageRow {
  int level;
  const char *icon;
  const char *label;
  GtkWidget *(*build)(PrefDialog *rec);
};

// A level 2 row becomes a child of the nearest level 1 row above it, so the first row must be
// level 1. The position here is not the tree position: Transfer is page 7, but its tree path is
// 3:1, the second child of the fourth top row. PREF_PAGE_INTERFACE and PREF_PAGE_REPORT are
// compared with these positions, so moving rows can affect them. The row with a null label ends
// both loops over the table.
const PrefPageRow pref_pages[] = {
    {1, "prf-general", N_("General"), pref_page_general_new},
    {1, "prf-interface", N_("Interface"), pref_page_interface_new},
    {2, "prf-interface-theme", N_("Theming"), pref_page_theming_new},
    {2, "prf-interface-color", N_("Color"), pref_page_color_new},
    {1, "prf-locale", N_("Locale"), pref_page_locale_new},
    {1, "prf-transaction", N_("Transactions"), pref_page_transactions_new},
    {2, "prf-transaction-dialog", N_("Dialog"), pref_page_dialog_new},
    {2, "prf-transaction-transfer", N_("Transfer"), pref_page_transfer_new},
    {2, "prf-transaction-payment", N_("Payment"), pref_page_payment_new},
    {1, "prf-import", N_("Import/Export"), pref_page_import_new},
    {1, "prf-report", N_("Report"), pref_page_report_new},
    {1, "prf-forecast", N_("Forecast"), pref_page_forecast_new},
    {1, "prf-backup", N_("Backup"), pref_page_backup_new},
    {1, "prf-folder", N_("Folders"), pref_page_folders_new},
    {1, "prf-euro", N_("Euro minor"), pref_page_euro_new},
    {1, "prf-advanced", N_("Advanced"), pref_page_advanced_new},
    {0, nullptr, nullptr, nullptr},
};

// ---------------------------------------------------------------- common load and store

void binding_load(const PrefBinding &b) {
  // The field holds a pointer to a member of Preferences, and std::visit calls the lambda with its
  // exact type. The member type picks a branch at compile time, while the GTK checks run on the
  // actual widget, since a string may sit in an entry or a colour button and a number in a spin
  // button or a combo box.
  const Preferences *p = PREFS;
  GtkWidget *w = b.widget;
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(p->*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), p->*member);
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (GTK_IS_COLOR_CHOOSER(w)) {
            GdkRGBA rgba;
            // Text that does not parse as a colour leaves the button as it is. The next store then
            // writes the button's own colour over that text.
            if (gdk_rgba_parse(&rgba, (p->*member).c_str())) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(w), &rgba);
          } else {
            ui_entry_set_text(w, (p->*member).c_str());
          }
        } else if (GTK_IS_SPIN_BUTTON(w)) {
          gtk_spin_button_set_value(GTK_SPIN_BUTTON(w), static_cast<double>(p->*member));
        } else if constexpr (!std::is_same_v<T, double>) {
          // Leaving out double here keeps the combo call from being compiled for that type. A
          // double is shown by a spin button or not at all.
          ui_combo_set_active_id(w, p->*member);
        }
      },
      b.field);
}

std::string color_to_text(GtkWidget *button) {
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
  // Each channel runs from 0 to 1 and the cast drops the fraction: red 1.0, green 0.5 and blue 0
  // give 255, 127 and 0, so the text is #ff7f00. Alpha is not written.
  g_autofree gchar *text = g_strdup_printf("#%02x%02x%02x", static_cast<int>(rgba.red * 255),
                                           static_cast<int>(rgba.green * 255), static_cast<int>(rgba.blue * 255));
  return text;
}

void binding_store(const PrefBinding &b) {
  Preferences *p = PREFS;
  GtkWidget *w = b.widget;
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(p->*member)>;
        if constexpr (std::is_same_v<T, bool>) {
          p->*member = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w));
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (GTK_IS_COLOR_CHOOSER(w)) p->*member = color_to_text(w);
          else ui_entry_update_string(w, p->*member);
        } else if constexpr (std::is_same_v<T, double>) {
          // Tested before the general spin button branch so that a double keeps its decimals.
          p->*member = gtk_spin_button_get_value(GTK_SPIN_BUTTON(w));
        } else if (GTK_IS_SPIN_BUTTON(w)) {
          // The spin button returns a double even for whole numbers. The fraction is cut, not
          // rounded, so 7.9 would be stored as 7.
          p->*member = static_cast<T>(std::trunc(gtk_spin_button_get_value(GTK_SPIN_BUTTON(w))));
        } else {
          p->*member = static_cast<T>(ui_combo_get_active_id(w));
        }
      },
      b.field);
}

// ---------------------------------------------------------------- tree and header

void pref_cb_selection_changed(GtkTreeSelection *selection, gpointer data) {
  auto *rec = static_cast<PrefDialog *>(data);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  // The signal also fires when the selection is cleared. The page and header then stay as they
  // were.
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  g_autofree gchar *icon = nullptr;
  g_autofree gchar *label = nullptr;
  int page = 0;
  // gtk_tree_model_get hands out copies of the strings, which g_autofree releases on return. The
  // label and image keep what they need themselves.
  gtk_tree_model_get(model, &iter, PREF_TREE_ICON, &icon, PREF_TREE_LABEL, &label, PREF_TREE_PAGE, &page, -1);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(rec->notebook), page);
  gtk_label_set_text(GTK_LABEL(rec->head_label), label);
  gtk_image_set_from_icon_name(GTK_IMAGE(rec->head_image), icon, GTK_ICON_SIZE_DIALOG);
}

GtkWidget *pref_tree_new(PrefDialog *rec) {
  GtkTreeStore *store = gtk_tree_store_new(PREF_TREE_COLUMNS, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_INT);
  GtkTreeIter parent, iter;
  for (int i = 0; pref_pages[i].label; i++) {
    const PrefPageRow &row = pref_pages[i];
    if (row.level == 1) {
      // parent keeps the latest top row for the children that follow, while iter is the row to
      // fill in. Copying parent into iter lets both levels share the set call below.
      gtk_tree_store_append(store, &parent, nullptr);
      iter = parent;
    } else {
      gtk_tree_store_append(store, &iter, &parent);
    }
    gtk_tree_store_set(store, &iter, PREF_TREE_ICON, row.icon, PREF_TREE_LABEL, _(row.label), PREF_TREE_PAGE, i, -1);
  }
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference to the store, so dropping this one leaves the view as the
  // owner.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);

  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
  g_object_set(icon, "stock-size", GTK_ICON_SIZE_DND, nullptr);
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_add_attribute(column, icon, "icon-name", PREF_TREE_ICON);
  GtkCellRenderer *text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_add_attribute(column, text, "text", PREF_TREE_LABEL);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  // Done once the store is filled, since it opens only rows that exist. GTK can select a child row
  // only while its parent is expanded, which selecting a page by code relies on.
  gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
  // The handler uses the notebook and the header widgets, which ui_pref_dialog_new creates only
  // after this function returns. No row may be selected before then.
  g_signal_connect(selection, "changed", G_CALLBACK(pref_cb_selection_changed), rec);
  return view;
}

GtkWidget *pref_header_new(PrefDialog *rec) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  // The name must match the selector in the style text below, or the header loses its colours.
  gtk_widget_set_name(box, "jvprfhead");
  g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      provider, "#jvprfhead { color: @theme_selected_fg_color; background-color: @theme_selected_bg_color; }", -1,
      nullptr);
  // The provider is added to this box's style context alone, at the highest priority, so it wins
  // over the theme. The label inherits the text colour from the box.
  gtk_style_context_add_provider(gtk_widget_get_style_context(box), GTK_STYLE_PROVIDER(provider), G_MAXUINT);

  rec->head_label = gtk_label_new(nullptr);
  ui_label_set_attributes(rec->head_label, {{PANGO_ATTR_SCALE, PANGO_SCALE_X_LARGE}, {PANGO_ATTR_WEIGHT, 700}});
  ui_widget_set_margins(rec->head_label, 6, 0, 6, 6);
  ui_box_pack_start(box, rec->head_label);
  rec->head_image = gtk_image_new();
  ui_widget_set_margins(rec->head_image, 6, 6, 6, 0);
  ui_box_pack_end(box, rec->head_image);
  return box;
}

void pref_selection_remember(PrefDialog *rec) {
  // Both indexes are cleared first, so a closing dialog without a selection does not leave the
  // previous page remembered.
  PREFS->pref_page_first = 0;
  PREFS->pref_page_second = 0;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->tree));
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  int depth = 0;
  const int *indices = gtk_tree_path_get_indices_with_depth(path, &depth);
  // The tree position is kept, not the page number. With Transfer selected the path is 3:1, which
  // stores 3 and 1; with Report selected the path is 5, which stores 5 and leaves the second index
  // at 0.
  if (depth >= 1) PREFS->pref_page_first = static_cast<int16_t>(indices[0]);
  if (depth >= 2) PREFS->pref_page_second = static_cast<int16_t>(indices[1]);
}

void pref_selection_restore(PrefDialog *rec) {
  const Preferences *p = PREFS;
  if (p->pref_page_first == 0) return;
  g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(p->pref_page_first, -1);
  if (p->pref_page_second != 0) gtk_tree_path_append_index(path, p->pref_page_second);
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->tree)), path);
}

bool text_differs_nocase(const std::string &a, const std::string &b) {
  // Folds only ASCII letters and does not depend on the current locale.
  return g_ascii_strcasecmp(a.c_str(), b.c_str()) != 0;
}

}  // namespace

// ---------------------------------------------------------------- building blocks

GtkWidget *pref_page_new() {
  GtkWidget *page = gtk_grid_new();
  // In a vertical grid, gtk_container_add puts each new child below the last one. pref_section_add
  // relies on this to stack sections without counting rows.
  gtk_orientable_set_orientation(GTK_ORIENTABLE(page), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(page), 18);
  return page;
}

PrefSection pref_section_add(GtkWidget *page, const char *heading, int width) {
  PrefSection s;
  s.grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(s.grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(s.grid), 12);
  // The heading starts in column 0 and the controls in column 1, which indents them by the column
  // spacing below their heading.
  gtk_grid_attach(GTK_GRID(s.grid), make_label_heading(heading), 0, 0, width, 1);
  gtk_container_add(GTK_CONTAINER(page), s.grid);
  return s;
}

// Only the pairing is recorded. No value moves until the dialog loads or stores, and the widget
// pointer is good only as long as the dialog exists.
void pref_bind(PrefDialog *rec, GtkWidget *widget, PrefField field) { rec->bindings.push_back({widget, field}); }

GtkWidget *pref_check_add(PrefDialog *rec, PrefSection &s, const char *mnemonic, PrefField field) {
  GtkWidget *check = gtk_check_button_new_with_mnemonic(mnemonic);
  gtk_grid_attach(GTK_GRID(s.grid), check, 1, s.row++, 2, 1);
  pref_bind(rec, check, field);
  return check;
}

GtkWidget *pref_spin_add(PrefDialog *rec, PrefSection &s, const char *caption, double min, double max,
                         PrefField field, const char *unit, GtkWidget **out_caption) {
  GtkWidget *label = make_label_left(caption);
  gtk_grid_attach(GTK_GRID(s.grid), label, 1, s.row, 1, 1);
  // The label is passed so that the spin button can be tied to it, which is why the caption is
  // made first.
  GtkWidget *spin = make_spin_int(label, min, max);
  gtk_widget_set_halign(spin, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), spin, 2, s.row, 1, 1);
  if (unit) gtk_grid_attach(GTK_GRID(s.grid), make_label_left(unit), 3, s.row, 1, 1);
  // Advanced once for the caption, the spin button and the optional unit, after the last of them
  // is attached. Without a unit, column 3 stays empty.
  s.row++;
  pref_bind(rec, spin, field);
  if (out_caption) *out_caption = label;
  return spin;
}

GtkWidget *pref_caption_add(PrefSection &s, const char *caption, GtkWidget *widget) {
  GtkWidget *label = make_label_left(caption);
  // The combo builders below pass nullptr for their label, because the caption does not exist
  // until this function makes it. This call makes the caption's mnemonic reach the widget.
  ui_label_set_mnemonic_widget(label, widget);
  gtk_grid_attach(GTK_GRID(s.grid), label, 1, s.row, 1, 1);
  gtk_grid_attach(GTK_GRID(s.grid), widget, 2, s.row, 1, 1);
  s.row++;
  return widget;
}

PrefSection pref_expander_add(PrefSection &s, const char *mnemonic) {
  GtkWidget *expander = gtk_expander_new_with_mnemonic(mnemonic);
  gtk_grid_attach(GTK_GRID(s.grid), expander, 1, s.row++, 3, 1);
  PrefSection inner;
  inner.grid = gtk_grid_new();
  // The inner grid has no heading, so its controls may start at row 0. The outer section has
  // already moved past the expander, and both can be filled independently.
  inner.row = 0;
  gtk_grid_set_row_spacing(GTK_GRID(inner.grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(inner.grid), 12);
  ui_widget_set_margins(inner.grid, 6, 0, 0, 0);
  ui_expander_set_child(expander, inner.grid);
  return inner;
}

GtkWidget *pref_combo_add(PrefDialog *rec, PrefSection &s, const char *caption, const KeyLabel *table,
                          PrefField field) {
  GtkWidget *combo = pref_caption_add(s, caption, make_combo_keylabel(nullptr, table));
  pref_bind(rec, combo, field);
  return combo;
}

GtkWidget *pref_daterange_add(PrefDialog *rec, PrefSection &s, const char *caption, PrefField field) {
  GtkWidget *combo = pref_caption_add(s, caption, make_daterange(nullptr, DATERANGE_NO_CUSTOM));
  pref_bind(rec, combo, field);
  return combo;
}

GtkWidget *pref_text_add(PrefSection &s, const char *text) {
  GtkWidget *label = make_label_left(text);
  gtk_grid_attach(GTK_GRID(s.grid), label, 1, s.row++, 2, 1);
  return label;
}

// ---------------------------------------------------------------- the dialog

PrefDialog *ui_pref_dialog_get(GtkWidget *dialog) {
  return record_get<PrefDialog>(dialog);
}

GtkWidget *ui_pref_dialog_new(GtkWindow *parent) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Preferences"), parent, GTK_DIALOG_MODAL, _("_Reset"),
                                                  PREF_RESPONSE_RESET, _("_Cancel"), GTK_RESPONSE_REJECT, _("_OK"),
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The record is handed over to the dialog and rec is a plain pointer to it, which the signal
  // handlers also receive. It must not be used once the dialog is destroyed.
  auto *rec = record_attach(dialog, std::make_unique<PrefDialog>());
  rec->dialog = dialog;
  gtk_widget_set_margin_end(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), PREF_RESPONSE_RESET), 18);

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  ui_widget_set_margin_all(vbox, 12);
  ui_box_pack_start_expand(content, vbox);
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_box_pack_start_expand(vbox, hbox);

  GtkWidget *left = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_box_pack_start(hbox, left);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  ui_box_pack_start_expand(left, scrolled);
  rec->tree = pref_tree_new(rec);
  ui_scrolled_set_child(scrolled, rec->tree);

  GtkWidget *right = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  ui_box_pack_start_expand(hbox, right);
  ui_box_pack_start(right, pref_header_new(rec));
  rec->notebook = gtk_notebook_new();
  gtk_notebook_set_show_tabs(GTK_NOTEBOOK(rec->notebook), FALSE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(rec->notebook), FALSE);
  ui_box_pack_start_expand(right, rec->notebook);

  // Pages are appended in table order, so the notebook gives each one the same number that
  // pref_tree_new stored in its row.
  for (int i = 0; pref_pages[i].label; i++) {
    GtkWidget *page = pref_pages[i].build(rec);
    // These pages get a scrolled window around them. The wrapper takes the page's place in the
    // notebook, so the numbering does not change.
    if (i == PREF_PAGE_INTERFACE || i == PREF_PAGE_REPORT) {
      GtkWidget *sw = make_scrolled_window(GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
      ui_scrolled_set_child(sw, page);
      page = sw;
    }
    gtk_notebook_append_page(GTK_NOTEBOOK(rec->notebook), page, nullptr);
  }

  // The handlers are in place: loading fills the previews and dependent
  // states.
  for (const PrefBinding &b : rec->bindings) binding_load(b);
  pref_pages_display_load(rec);
  pref_pages_txn_load(rec);
  pref_pages_misc_load(rec);
  // Needed even after loading: a check that starts off and is loaded as off emits no toggled
  // signal, so its dependent widgets would otherwise stay sensitive.
  ui_pref_dialog_update(rec);

  // The tree asks for its whole height but scrolls on a screen too small
  // for it, which keeps the buttons on the screen.
  GtkWidget *tree_scroll = gtk_widget_get_ancestor(rec->tree, GTK_TYPE_SCROLLED_WINDOW);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(tree_scroll), TRUE);
  gtk_window_resize(GTK_WINDOW(dialog), 640, 256);
  gtk_widget_show_all(dialog);
  ui_window_grow_to_natural(dialog);
  // Comes after gtk_widget_show_all because GtkNotebook refuses to switch to a page whose child is
  // not visible. Selecting the row also fills the header through the selection handler.
  pref_selection_restore(rec);
  return dialog;
}

void ui_pref_dialog_store(PrefDialog *rec) {
  // Copies every bound widget back, changed or not. The page functions after it add the values
  // that have no binding.
  for (const PrefBinding &b : rec->bindings) binding_store(b);
  pref_pages_display_store(rec);
  pref_pages_txn_store(rec);
  pref_pages_misc_store(rec);
}

void ui_pref_dialog_apply(PrefDialog *rec) {
  // These must be copies: storing overwrites the members, and the comparisons below need the
  // values from before.
  const std::string language = PREFS->Language;
  const std::string backup = PREFS->BackupPath;
  // The order matters: the widgets go into Preferences, then the preferences are saved, and only
  // then is the rest of the program told to refresh its display. The messages come last, so they
  // do not hold up the saving.
  ui_pref_dialog_store(rec);
  prefs_save();
  app_wallet_changed(WalletChange::Display);
  GtkWindow *parent = GTK_WINDOW(rec->dialog);
  if (text_differs_nocase(language, PREFS->Language))
    ui_dialog_message(parent, GTK_MESSAGE_INFO, _("Info"), "%s",
                      _("You will have to restart Jarvelle\nfor the language change to take effect."));
  // folder names differ by letter case: the stored path is compared exactly
  if (backup != PREFS->BackupPath)
    ui_dialog_message(parent, GTK_MESSAGE_INFO, _("Info"), "%s",
                      _("The backup directory has changed,\nyou may need to copy the '.bak' file to this new "
                        "location."));
  // said once a run: the access key is kept until the program ends
  if (!PREFS->api_key_remembered && !PREFS->api_key_notice_shown) {
    // Set before the message is shown, so a later OK in the same run skips it.
    PREFS->api_key_notice_shown = true;
    ui_dialog_message(parent, GTK_MESSAGE_INFO, _("Info"), "%s", prefs_api_key_notice().c_str());
  }
}

int ui_pref_dialog_run(GtkWidget *dialog) {
  PrefDialog *rec = ui_pref_dialog_get(dialog);
  g_return_val_if_fail(rec, GTK_RESPONSE_NONE);
  int response;
  for (;;) {
    // OK applies and leaves, and Reset asks first. Choosing Cancel in that question returns to the
    // open dialog with its edits intact, while a confirmed reset sets the defaults and leaves
    // without storing the widgets, which would write the old values back. Other responses leave
    // without storing anything.
    response = ui_dialog_run(GTK_DIALOG(dialog));
    if (response == GTK_RESPONSE_ACCEPT) {
      ui_pref_dialog_apply(rec);
      break;
    }
    if (response != PREF_RESPONSE_RESET) break;
    const int answer = ui_dialog_confirm_action(GTK_WINDOW(dialog), _("Reset All Preferences"),
                                                _("Do you really want to reset\nall preferences to default\nvalues?"),
                                                _("_Reset"), true);
    if (answer == GTK_RESPONSE_CANCEL) continue;
    if (answer == GTK_RESPONSE_OK) prefs_defaults_set();
    break;
  }
  // Every way out of the loop passes here, so the page is remembered after Cancel too. It reads
  // the tree and must come before the dialog is destroyed.
  pref_selection_remember(rec);
  gtk_widget_destroy(dialog);
  return response;
}

void ui_pref_dialog_page_select(PrefDialog *rec, int page) {
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tree));
  struct Find {
    int page;
    PrefDialog *rec;
  } find{page, rec};
  // A lambda without captures is needed to serve as a C callback, so the page and rec travel
  // through the data pointer. The walk ends before this function returns, which keeps the local
  // struct valid. Returning TRUE stops it at the first match; a number that no row has leaves the
  // selection alone.
  gtk_tree_model_foreach(
      model,
      [](GtkTreeModel *m, GtkTreePath *path, GtkTreeIter *iter, gpointer data) -> gboolean {
        auto *f = static_cast<Find *>(data);
        int p = -1;
        gtk_tree_model_get(m, iter, PREF_TREE_PAGE, &p, -1);
        if (p != f->page) return FALSE;
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(f->rec->tree)), path);
        return TRUE;
      },
      &find);
}

void ui_pref_dialog_update(PrefDialog *rec) {
  // Sensitivity is worked out afresh from the checks on each call, whichever one was toggled. The
  // call can therefore be repeated in any order, and a new dependency needs a line here as well as
  // a toggled handler on its check.
  auto on = [](GtkWidget *check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) != FALSE; };
  auto follow = [](std::initializer_list<GtkWidget *> widgets, bool sensitive) {
    for (GtkWidget *w : widgets) gtk_widget_set_sensitive(w, sensitive);
  };
  follow({rec->lb_font_size, rec->nb_font_size}, on(rec->cm_gtk_override));
  // the palette's colours replace the chosen ones
  follow({rec->cp_exp, rec->cp_inc, rec->cp_warn, rec->cp_bg_future}, !on(rec->cm_use_palette));
  follow({rec->nb_memo_acp_days}, on(rec->cm_memo_acp));
  follow({rec->lb_forecast_months, rec->nb_forecast_months}, on(rec->cm_forecast));
  follow({rec->lb_bak_count, rec->nb_bak_count, rec->bx_bak_hint}, on(rec->cm_bak_auto));
  follow({rec->lb_euro_preset, rec->cy_euro_preset, rec->gr_euro_config, rec->gr_euro_format},
         on(rec->cm_euro_enable));
}

void pref_cb_update(GtkToggleButton *, gpointer rec) { ui_pref_dialog_update(static_cast<PrefDialog *>(rec)); }

// This number is the position in pref_pages, the same one that ui_pref_dialog_page_select takes.
int ui_pref_dialog_page_get(PrefDialog *rec) { return gtk_notebook_get_current_page(GTK_NOTEBOOK(rec->notebook)); }

void ui_pref_dialog() {
  GtkWidget *dialog = ui_pref_dialog_new(ui_main_window_get());
  // The run call destroys the dialog itself, so the pointer must not be used after it.
  ui_pref_dialog_run(dialog);
}

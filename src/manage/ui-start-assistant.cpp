/*
 * Collects the settings for a new wallet page by page in one StartAssistant record and writes them
 * to the wallet in a single step on Apply. ui_start_assistant_new attaches the record to the
 * GtkAssistant widget, and the handlers find it again through the widget that sent the signal.
 * ui_start_assistant_prepare fills in defaults and the category preset as pages come up, while
 * start_assistant_update derives sensitivity, visibility and page completeness from the current
 * state of the controls. The pages must be appended in the order of the START_PAGE_ values,
 * because the page index reported by GTK is compared with them.
 */
#include "manage/ui-start-assistant.h"

#include <glib/gi18n.h>

#include <memory>

#include "core/account.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/records.h"
#include "core/wallet.h"
#include "manage/manage-services.h"
#include "shell/app.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Works only once the widget sits inside the assistant: before that, gtk_widget_get_toplevel stops
// at the detached page or at the widget itself. In return, the signals can be connected with null
// user data.
StartAssistant *record_of(GtkWidget *widget) { return ui_start_assistant_get(gtk_widget_get_toplevel(widget)); }

bool toggled(GtkWidget *check) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

// A null part becomes an empty text, so "EUR" and "Euro" give "EUR (Euro)" and a missing name
// gives "EUR ()".
std::string currency_text(const char *iso, const char *name) {
  return take_string(g_strdup_printf("%s (%s)", iso ? iso : "", name ? name : ""));
}

// The currency Apply will make the base: the chosen row or the wallet's.
void base_label_update(StartAssistant *d) {
  // A row picked here wins over GLOBALS->curr, because the wallet does not get the new base before
  // Apply. When neither exists the label is emptied.
  if (d->base) {
    gtk_label_set_text(GTK_LABEL(d->lb_base), currency_text(d->base->iso, d->base->name).c_str());
  } else if (const Currency *cur = currency_get(GLOBALS->curr)) {
    gtk_label_set_text(GTK_LABEL(d->lb_base), currency_text(cur->iso.c_str(), cur->name.c_str()).c_str());
  } else {
    gtk_label_set_text(GTK_LABEL(d->lb_base), "");
  }
}

void page_complete_set(StartAssistant *d, int page, bool complete) {
  gtk_assistant_set_page_complete(GTK_ASSISTANT(d->assistant), d->pages[page], complete);
}

// ---------------------------------------------------------------- handlers

// Sensitivity, visibility and page completeness of every control from the
// check buttons, the typed names and the preset found.
void start_assistant_update(StartAssistant *d) {
  // A title made of blanks counts as missing and keeps the page incomplete, which holds back the
  // assistant's forward button.
  const bool titled = !jv_string_trimmed(gtk_entry_get_text(GTK_ENTRY(d->ed_title))).empty();
  page_complete_set(d, START_PAGE_FILE, titled);

  const bool more = toggled(d->cm_morecur);
  gtk_widget_set_sensitive(d->lb_morecur, more);
  gtk_widget_set_sensitive(d->bt_addcur, more);

  // An empty preset_path is the sign for "no preset", so it has to be set before this function
  // runs. Exactly one of the two images is shown, and the check button disappears when there is
  // nothing to import.
  const bool found = !d->preset_path.empty();
  gtk_widget_set_visible(d->cm_category, found);
  gtk_widget_set_visible(d->im_valid, found);
  gtk_widget_set_visible(d->im_invalid, !found);
  const bool category = toggled(d->cm_category);
  gtk_widget_set_sensitive(d->bx_preset, category);
  gtk_widget_set_sensitive(d->lb_preview, category);

  const bool account = toggled(d->cm_account);
  gtk_widget_set_sensitive(d->gr_account, account);
  // The name matters only while an account is wanted: box ticked with "  " typed is incomplete,
  // box unticked with no name is complete.
  const bool named = !jv_string_trimmed(gtk_entry_get_text(GTK_ENTRY(d->ed_accname))).empty();
  page_complete_set(d, START_PAGE_ACCOUNT, named || !account);
}

void on_changed(GtkWidget *widget, gpointer) { start_assistant_update(record_of(widget)); }

void on_base_clicked(GtkWidget *button, gpointer) { ui_start_assistant_base_change(record_of(button)); }
void on_add_clicked(GtkWidget *button, gpointer) { ui_start_assistant_currency_add(record_of(button)); }

// GTK emits "prepare" after it has made the page current, so the index read here is that of the
// page about to be shown.
void on_prepare(GtkAssistant *assistant, GtkWidget *, gpointer) {
  ui_start_assistant_prepare(ui_start_assistant_get(GTK_WIDGET(assistant)),
                             gtk_assistant_get_current_page(assistant));
}

void on_apply(GtkAssistant *assistant, gpointer) { ui_start_assistant_apply(ui_start_assistant_get(GTK_WIDGET(assistant))); }

// Serves both "cancel" and "close". GTK also emits "close" after "apply" when the confirmation
// page is the last one, so this handler ends the assistant in that case too, after the wallet has
// been changed.
void on_finish(GtkAssistant *assistant, gpointer) { gtk_widget_destroy(GTK_WIDGET(assistant)); }

// ---------------------------------------------------------------- pages

GtkWidget *page_new(const char *text) {
  GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(page, 6);
  if (text) {
    GtkWidget *label = make_label_xy(nullptr, 0, 0.5);
    gtk_label_set_text(GTK_LABEL(label), text);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_widget_set_margin_bottom(label, 18);
    ui_box_pack_start(page, label);
  }
  return page;
}

GtkWidget *text_label_top_start(const char *text) {
  GtkWidget *label = make_label_xy(nullptr, 0, 0);
  if (text) gtk_label_set_text(GTK_LABEL(label), text);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  return label;
}

// A framed list area at least 195 pixels high holding the label.
GtkWidget *scrolled_label_new(GtkWidget *label) {
  // With no horizontal scrolling, the area has to be as wide as the label asks for; long lists
  // scroll vertically.
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, -1, 195);
  ui_widget_set_margin_all(label, 6);
  ui_scrolled_set_child(scrolled, label);
  return scrolled;
}

// Sets the initial state before the caller connects "toggled". The other way round, an initially
// ticked box would run on_changed while the page is not yet in the assistant and record_of could
// not reach the record.
GtkWidget *page_check_new(GtkWidget *page, const char *label, bool active) {
  GtkWidget *check = gtk_check_button_new_with_label(label);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), active);
  ui_box_pack_start(page, check);
  return check;
}

// The index only chooses the slot in d->pages; the position in the assistant comes from the order
// of the calls, and the two must agree. Pages start out complete, and start_assistant_update then
// takes that back for the file and account pages as needed.
void page_append(StartAssistant *d, int index, GtkWidget *page, const char *title, GtkAssistantPageType type) {
  d->pages[index] = page;
  gtk_assistant_append_page(GTK_ASSISTANT(d->assistant), page);
  gtk_assistant_set_page_title(GTK_ASSISTANT(d->assistant), page, title);
  gtk_assistant_set_page_type(GTK_ASSISTANT(d->assistant), page, type);
  gtk_assistant_set_page_complete(GTK_ASSISTANT(d->assistant), page, TRUE);
}

void build_intro(StartAssistant *d) {
  GtkWidget *page = page_new(nullptr);
  for (const char *text : {_("This assistant will help you setup a minimum configuration\nfor a new Jarvelle file."),
                           _("All the elements you setup here can be changed later if required."),
                           _("No changes will be made until you click \"Apply\"\nat the end of this assistant.")})
    ui_box_pack_start(page, text_label_top_start(text));
  page_append(d, START_PAGE_INTRO, page, _("Start File Setup"), GTK_ASSISTANT_PAGE_INTRO);
}

void build_file(StartAssistant *d) {
  GtkWidget *page = page_new(_("Jarvelle will display a title for the main window,\nit can be a free label or your name."));
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_box_pack_start(page, row);
  GtkWidget *label = make_label_left(_("_Title:"));
  ui_box_pack_start(row, label);
  d->ed_title = make_entry(label);
  ui_box_pack_start_expand(row, d->ed_title);
  g_signal_connect(d->ed_title, "changed", G_CALLBACK(on_changed), nullptr);
  page_append(d, START_PAGE_FILE, page, _("File Options"), GTK_ASSISTANT_PAGE_INTRO);
}

void build_currency(StartAssistant *d) {
  GtkWidget *page = page_new(
      _("Jarvelle support multiple currencies. The base currency is\nthe default for new accounts and reports."));
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_box_pack_start(page, row);
  ui_box_pack_start(row, make_label_left(_("Base:")));
  d->lb_base = make_label_left(nullptr);
  ui_box_pack_start(row, d->lb_base);
  d->bt_base = gtk_button_new_with_mnemonic(_("C_hange"));
  ui_box_pack_start(row, d->bt_base);
  g_signal_connect(d->bt_base, "clicked", G_CALLBACK(on_base_clicked), nullptr);

  d->cm_morecur = page_check_new(page, _("Setup additional currencies"), false);
  gtk_widget_set_margin_top(d->cm_morecur, 18);
  d->lb_morecur = text_label_top_start(nullptr);
  ui_box_pack_start_expand(page, scrolled_label_new(d->lb_morecur));
  d->bt_addcur = gtk_button_new_with_mnemonic(_("_Add"));
  gtk_widget_set_halign(d->bt_addcur, GTK_ALIGN_START);
  ui_box_pack_start(page, d->bt_addcur);
  g_signal_connect(d->cm_morecur, "toggled", G_CALLBACK(on_changed), nullptr);
  g_signal_connect(d->bt_addcur, "clicked", G_CALLBACK(on_add_clicked), nullptr);
  page_append(d, START_PAGE_CURRENCY, page, _("Choose Currencies"), GTK_ASSISTANT_PAGE_CONTENT);
}

void build_category(StartAssistant *d) {
  GtkWidget *page = page_new(
      _("Jarvelle can prefill the categories for your language\nif a CSV file is available and provided by the "
        "community."));
  d->cm_category = page_check_new(page, _("Setup categories for my language"), true);
  d->bx_preset = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_box_pack_start(page, d->bx_preset);
  ui_box_pack_start(d->bx_preset, make_label_left(_("Preset file:")));
  d->im_valid = gtk_image_new_from_icon_name("jv-file-valid", GTK_ICON_SIZE_LARGE_TOOLBAR);
  d->im_invalid = gtk_image_new_from_icon_name("jv-file-invalid", GTK_ICON_SIZE_LARGE_TOOLBAR);
  // gtk_widget_show_all would reveal both images at once; with no-show-all set, their visibility
  // is left to start_assistant_update.
  for (GtkWidget *image : {d->im_valid, d->im_invalid}) {
    gtk_widget_set_no_show_all(image, TRUE);
    ui_box_pack_start(d->bx_preset, image);
  }
  d->lb_language = make_label_left(nullptr);
  ui_box_pack_start(d->bx_preset, d->lb_language);
  d->lb_preview = text_label_top_start(nullptr);
  ui_box_pack_start_expand(page, scrolled_label_new(d->lb_preview));
  g_signal_connect(d->cm_category, "toggled", G_CALLBACK(on_changed), nullptr);
  page_append(d, START_PAGE_CATEGORY, page, _("Choose Categories"), GTK_ASSISTANT_PAGE_CONTENT);
}

void build_account(StartAssistant *d) {
  GtkWidget *page = page_new(
      _("Jarvelle enables to import your accounts from downloaded\nfinancial institution files, or you can create "
        "your account manually."));
  d->cm_account = page_check_new(page, _("Create my first account"), true);
  d->gr_account = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(d->gr_account), 6);
  gtk_grid_set_column_spacing(GTK_GRID(d->gr_account), 12);
  ui_box_pack_start_expand(page, d->gr_account);
  GtkWidget *label = make_label_right(_("N_ame:"));
  gtk_grid_attach(GTK_GRID(d->gr_account), label, 0, 0, 1, 1);
  d->ed_accname = make_entry(label);
  gtk_widget_set_hexpand(d->ed_accname, TRUE);
  gtk_grid_attach(GTK_GRID(d->gr_account), d->ed_accname, 1, 0, 1, 1);
  label = make_label_right(_("_Type:"));
  gtk_grid_attach(GTK_GRID(d->gr_account), label, 0, 1, 1, 1);
  d->cy_acctype = make_combo_keylabel(label, labels_account_type);
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->cy_acctype), 0);
  gtk_widget_set_hexpand(d->cy_acctype, TRUE);
  gtk_grid_attach(GTK_GRID(d->gr_account), d->cy_acctype, 1, 1, 1, 1);
  g_signal_connect(d->ed_accname, "changed", G_CALLBACK(on_changed), nullptr);
  g_signal_connect(d->cm_account, "toggled", G_CALLBACK(on_changed), nullptr);
  page_append(d, START_PAGE_ACCOUNT, page, _("Create Account"), GTK_ASSISTANT_PAGE_CONTENT);
}

void build_confirm(StartAssistant *d) {
  GtkWidget *page = page_new(nullptr);
  GtkWidget *label = gtk_label_new(_("This is a confirmation page,\n\npress 'Apply' to apply changes"));
  ui_box_pack_start_expand(page, label);
  page_append(d, START_PAGE_CONFIRM, page, _("Finish File Setup"), GTK_ASSISTANT_PAGE_CONFIRM);
}

// Shows the leading part of the preset that has the expected form. From "1;;Food", "2;;Bread",
// "bad", "1;;Car" the label gets "Food" and " - Bread", since the loop ends at "bad". Blank lines
// are passed over. If the file cannot be read, the label keeps its former text.
void preview_fill(StartAssistant *d) {
  g_autofree gchar *contents = nullptr;
  if (!g_file_get_contents(d->preset_path.c_str(), &contents, nullptr, nullptr)) return;
  std::string text;
  g_auto(GStrv) lines = g_strsplit(contents, "\n", -1);
  for (gchar **line = lines; *line; ++line) {
    std::string shown;
    if (!ui_start_assistant_preview_line(*line, &shown)) {
      if (jv_string_trimmed(*line).empty()) continue;
      break;  // the import stops here too
    }
    text += shown;
    text += '\n';
  }
  // Drops the line break after the last entry. The test is needed because pop_back on an empty
  // string is undefined, and the text is empty when the first line that is not blank is malformed.
  if (!text.empty()) text.pop_back();
  gtk_label_set_text(GTK_LABEL(d->lb_preview), text.c_str());
}

}  // namespace

// ---------------------------------------------------------------- public

bool ui_start_assistant_preview_line(const char *line, std::string *shown) {
  if (!line) return false;
  std::string text = line;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // g_strsplit keeps empty fields, so "2;;Bread" has three and is shown as " - Bread", while
  // "1;;Food" is shown as "Food". An empty line yields no fields, and a name containing ';' yields
  // four; both are refused. The output string is written only on success and may be null.
  g_auto(GStrv) fields = g_strsplit(text.c_str(), ";", -1);
  if (g_strv_length(fields) != 3) return false;
  if (shown) *shown = (g_strcmp0(fields[0], "2") == 0 ? std::string(" - ") : std::string()) + fields[2];
  return true;
}

StartAssistant *ui_start_assistant_get(GtkWidget *assistant) {
  return record_get<StartAssistant>(assistant);
}

GtkWidget *ui_start_assistant_new() {
  GtkWidget *assistant = gtk_assistant_new();
  // The widget takes over the record here and d is only borrowed from now on. This must come
  // before the builders, which store their controls in it, and d->assistant must be set before
  // page_append uses it.
  auto *d = record_attach(assistant, std::make_unique<StartAssistant>());
  d->assistant = assistant;
  gtk_window_set_modal(GTK_WINDOW(d->assistant), TRUE);
  ui_window_close_accel_add(d->assistant);
  if (GtkWindow *parent = ui_main_window_get()) {
    gtk_window_set_transient_for(GTK_WINDOW(d->assistant), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(d->assistant), TRUE);
  }
  // Keep these calls in the order of the START_PAGE_ values: ui_start_assistant_prepare would
  // otherwise act on the wrong page.
  build_intro(d);
  build_file(d);
  build_currency(d);
  build_category(d);
  build_account(d);
  build_confirm(d);
  ui_assistant_reorder_buttons(d->assistant);

  g_signal_connect(d->assistant, "prepare", G_CALLBACK(on_prepare), nullptr);
  g_signal_connect(d->assistant, "apply", G_CALLBACK(on_apply), nullptr);
  g_signal_connect(d->assistant, "cancel", G_CALLBACK(on_finish), nullptr);
  g_signal_connect(d->assistant, "close", G_CALLBACK(on_finish), nullptr);
  gtk_widget_show_all(d->assistant);
  // Has to follow gtk_widget_show_all, which also shows the category check button; this call hides
  // it again until a preset has been found.
  start_assistant_update(d);
  return d->assistant;
}

void ui_start_assistant_prepare(StartAssistant *d, int page) {
  g_return_if_fail(d != nullptr);
  if (page == START_PAGE_FILE) {
    // Setting the text emits "changed" if it differs, and the handler then re-evaluates the
    // completeness of the page.
    gtk_entry_set_text(GTK_ENTRY(d->ed_title), g_get_real_name());
    // The label belongs to the following page and is filled one page ahead, so it is ready when
    // the user gets there.
    base_label_update(d);
  } else if (page == START_PAGE_CATEGORY) {
    std::string language;
    // The path is stored before the check button is set, because a "toggled" signal runs
    // start_assistant_update, which reads it.
    d->preset_path = category_default_file_find(&language);
    const bool found = !d->preset_path.empty();
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_category), found);
    gtk_label_set_text(GTK_LABEL(d->lb_language), found ? language.c_str() : _("Not found"));
    if (found) preview_fill(d);
    // Needed although the check button has a handler: GTK emits "toggled" only on a change, so a
    // box that was already ticked when a preset is found would leave the images and the button
    // itself hidden.
    start_assistant_update(d);
  }
}

void ui_start_assistant_base_change(StartAssistant *d) {
  g_return_if_fail(d != nullptr);
  CurSelectResult result;
  ui_cur_select_dialog(GTK_WINDOW(d->assistant), CUR_SELECT_BASE, &result);
  // The returned row decides, not the response; without one the earlier choice stays.
  if (result.curfmt) d->base = result.curfmt;
  base_label_update(d);
}

void ui_start_assistant_currency_add(StartAssistant *d) {
  g_return_if_fail(d != nullptr);
  CurSelectResult result;
  if (ui_cur_select_dialog(GTK_WINDOW(d->assistant), CUR_SELECT_ADD, &result) != GTK_RESPONSE_ACCEPT ||
      !result.curfmt)
    return;
  d->more_currencies.push_back(result.curfmt);
  std::string text;
  // The whole text is rebuilt from the vector, so the label shows the rows in the order they were
  // added.
  for (const IsoCurrency *row : d->more_currencies) text += currency_text(row->iso, row->name) + "\r\n";
  gtk_label_set_text(GTK_LABEL(d->lb_morecur), text.c_str());
}

// Applies the record in a fixed order. The base currency goes before the account, because the
// account takes its currency from GLOBALS->curr.
void ui_start_assistant_apply(StartAssistant *d) {
  g_return_if_fail(d != nullptr);
  const char *title = gtk_entry_get_text(GTK_ENTRY(d->ed_title));
  if (title && *title) {
    wallet_title_set(title);
    GLOBALS->changes_count++;
  }
  if (d->base) wallet_base_currency_replace(d->base);
  // Rows picked earlier stay in the record when the box is unticked again, so the box is asked
  // here as well. The wallet is searched for each ISO code right before adding, which skips
  // currencies it already has.
  if (toggled(d->cm_morecur))
    for (const IsoCurrency *row : d->more_currencies)
      if (!currency_get_by_iso(row->iso)) currency_add_from_iso(row);
  if (toggled(d->cm_category) && !d->preset_path.empty()) {
    std::string error;
    // A failed import is only logged, and the account step still runs.
    if (category_file_import(d->preset_path.c_str(), &error) != CAT_IMPORT_OK)
      g_warning("unable to load file %s: %s", d->preset_path.c_str(), error.c_str());
  }
  if (toggled(d->cm_account)) {
    std::unique_ptr<Account> acc = account_new();
    acc->name = jv_string_trimmed(gtk_entry_get_text(GTK_ENTRY(d->ed_accname)));
    acc->curr = GLOBALS->curr;
    acc->type = static_cast<uint16_t>(ui_combo_get_active_id(d->cy_acctype));
    account_append(acc);  // refused for an existing name: the record goes with acc
    GLOBALS->changes_count++;
  }
  // Sent once, after all the steps, so that whoever reacts to it finds the finished wallet.
  app_wallet_changed(WalletChange::Accounts);
}

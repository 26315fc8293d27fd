/*
 * Builds and runs the dialogs for messages, questions, text input, file statistics, file choosing
 * and CSV export. Functions ending in _new build a dialog without running it; their counterparts
 * run it, read the widgets and then destroy it, in that order, since the widgets are gone
 * afterwards. Each run passes through ui_dialog_run, which either hands over to GTK or, while a
 * UiDialogScript is alive, takes the next prepared answer from one shared state. Callers get their
 * output arguments changed only when the user accepted.
 */
#include "widgets/ui-dialogs.h"

#include <glib/gi18n.h>

#include <cstdarg>
#include <memory>
#include <utility>

#include "core/account.h"
#include "core/assign.h"
#include "core/category.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/transaction.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// The cast is needed because combining two C enum values with | yields an integer, which C++ does
// not turn back into the enum.
constexpr GtkDialogFlags kModalFlags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// Looks the property up first, because g_object_get warns about an unknown name. A missing
// property and a NULL value both come out as an empty string.
std::string string_prop(GObject *object, const char *name) {
  if (!g_object_class_find_property(G_OBJECT_GET_CLASS(object), name)) return {};
  g_autofree gchar *value = nullptr;
  g_object_get(object, name, &value, nullptr);
  return value ? value : "";
}

// Copies the texts into strings of its own, so the record outlives the dialog, which callers
// destroy soon after the run. The primary and secondary texts stay empty for anything but a
// message dialog.
UiDialogSeen seen_of(GtkDialog *dialog) {
  UiDialogSeen s;
  const char *title = gtk_window_get_title(GTK_WINDOW(dialog));
  s.title = title ? title : "";
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    s.primary = string_prop(G_OBJECT(dialog), "text");
    s.secondary = string_prop(G_OBJECT(dialog), "secondary-text");
  }
  return s;
}

// A NULL format means no text and gives an empty string. The arguments are consumed by the
// formatting, so the caller may only end the list afterwards, not read it again.
std::string vformat(const char *format, va_list args) {
  if (!format) return {};
  return take_string(g_strdup_vprintf(format, args));
}

GtkWidget *message_dialog_new(GtkWindow *parent, GtkDialogFlags flags, GtkMessageType type, GtkButtonsType buttons,
                              const char *primary, const char *secondary) {
  // The texts go in as arguments of "%s", never as the format, so a percent sign in a name or
  // path, as in "50% off", is shown as it is.
  GtkWidget *dialog = gtk_message_dialog_new(parent, flags, type, buttons, "%s", primary ? primary : "");
  if (secondary && *secondary) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary);
  return dialog;
}

int run_and_destroy(GtkWidget *dialog) {
  int response = ui_dialog_run(GTK_DIALOG(dialog));
  ui_widget_destroy(dialog);
  return response;
}

// ---------------------------------------------------------------- file choosers

GtkWidget *filechooser_new(GtkWindow *parent, GtkFileChooserAction action, const char *title,
                           const char *accept_label) {
  GtkWidget *chooser = gtk_file_chooser_dialog_new(title, parent, action, _("_Cancel"), GTK_RESPONSE_CANCEL,
                                                   accept_label, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  // GTK asks by itself before an existing file is chosen for saving. That question covers the name
  // as typed; a name altered later goes through final_name_confirm.
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE)
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  return chooser;
}

void filechooser_folder_set(GtkWidget *chooser, const std::string &folder) {
  if (!folder.empty()) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
}

// Runs the chooser; the chosen file name when accepted.
std::optional<std::string> filechooser_run(GtkWidget *chooser) {
  std::optional<std::string> out;
  if (ui_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    g_autofree gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (name) out = name;
  }
  ui_widget_destroy(chooser);
  return out;
}

// The chooser confirmed the chosen name; a name changed afterwards by an
// extension rule is confirmed here.
bool final_name_confirm(GtkWindow *parent, const std::string &chosen, const std::string &final_name) {
  if (final_name == chosen) return true;
  return ui_dialog_confirm_replace(parent, final_name.c_str());
}

// ---------------------------------------------------------------- file statistics

void stats_row(GtkWidget *grid, int row, const char *caption, int value) {
  GtkWidget *label = make_label_right(caption);
  gtk_grid_attach(GTK_GRID(grid), label, 1, row, 1, 1);
  GtkWidget *number = gtk_label_new(nullptr);
  gtk_widget_set_halign(number, GTK_ALIGN_END);
  gtk_widget_set_hexpand(number, TRUE);
  ui_label_set_integer(number, value);
  gtk_grid_attach(GTK_GRID(grid), number, 2, row, 1, 1);
}

GtkWidget *stats_grid() {
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  return grid;
}

// ---------------------------------------------------------------- CSV export options

std::string export_csv_folder_get(const ExportCsvDialog *rec) {
  g_autofree gchar *uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(rec->folder));
  if (uri) {
    g_autofree gchar *name = g_filename_from_uri(uri, nullptr, nullptr);
    if (name) return name;
  }
  g_autofree gchar *current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(rec->folder));
  if (current) return current;
  return rec->initial_folder;
}

}  // namespace

// ---------------------------------------------------------------- the seam

UiDialogScriptState &ui_dialog_script() {
  static UiDialogScriptState state;
  return state;
}

// Starts from a fresh state, so answers and records left from before are dropped. Scripts do not
// nest: a second one made while the first lives wipes its answers, and whichever is destroyed
// first ends the scripting for both.
UiDialogScript::UiDialogScript() {
  UiDialogScriptState &s = ui_dialog_script();
  s = UiDialogScriptState{};
  s.active = true;
}

UiDialogScript::~UiDialogScript() { ui_dialog_script() = UiDialogScriptState{}; }

// Answers are queued and used in the order they were added, one for each dialog run, whatever the
// dialog is. The optional action can fill in widgets before the response is returned.
void UiDialogScript::answer(int response, UiDialogAction action) {
  ui_dialog_script().answers.push_back({response, std::move(action)});
}

size_t UiDialogScript::pending() const { return ui_dialog_script().answers.size(); }

// Refers to the shared state itself, so the list grows with each run and is emptied when the
// script ends. Copy what is needed beyond that.
const std::vector<UiDialogSeen> &UiDialogScript::seen() const { return ui_dialog_script().seen; }

int ui_dialog_run(GtkDialog *dialog) {
  g_return_val_if_fail(GTK_IS_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  UiDialogScriptState &s = ui_dialog_script();
  if (!s.active) return gtk_dialog_run(dialog);

  // Recorded before the queue is checked, so a dialog that finds no answer also shows up in the
  // list.
  s.seen.push_back(seen_of(dialog));
  if (s.answers.empty()) {
    g_critical("no scripted answer for the dialog '%s'", s.seen.back().title.c_str());
    // Reported as if the window had been closed, which the callers here treat as a refusal, so
    // nothing is applied and the program does not wait for input.
    return GTK_RESPONSE_DELETE_EVENT;
  }
  UiDialogScriptState::Answer answer = std::move(s.answers.front());
  // The answer leaves the queue before its action runs, because the action may itself open a
  // dialog. With OK and then CANCEL queued, the outer dialog holds OK and a dialog opened from its
  // action gets CANCEL.
  s.answers.pop_front();
  // gtk_dialog_run would show the dialog; this path has to do it itself. Nor does it emit
  // "response", so handlers connected to that signal do not run unless the action triggers them.
  gtk_widget_show(GTK_WIDGET(dialog));
  ui_events_process_pending();
  // A round trip to the display: its map and expose events have arrived
  // and run (setups on "map-event") before the answer acts.
  gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(dialog)));
  ui_events_process_pending();
  if (answer.action) answer.action(dialog);
  return answer.response;
}

// ---------------------------------------------------------------- messages and questions

void ui_dialog_button_add_class(GtkWidget *dialog, int response, const char *style_class) {
  g_return_if_fail(GTK_IS_DIALOG(dialog));
  GtkWidget *button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  // A response without a button gives NULL here and is ignored.
  if (button && style_class) gtk_style_context_add_class(gtk_widget_get_style_context(button), style_class);
}

GtkWidget *ui_dialog_message_new(GtkWindow *parent, GtkMessageType type, const char *primary,
                                 const char *secondary) {
  GtkWidget *dialog =
      message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK, primary, secondary);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return dialog;
}

// The secondary text is a printf format and is expanded here, while the primary one is shown
// literally. Names or paths therefore belong in the arguments, not in the format. A NULL format
// leaves the secondary text out.
void ui_dialog_message(GtkWindow *parent, GtkMessageType type, const char *primary, const char *secondary_format,
                       ...) {
  va_list args;
  va_start(args, secondary_format);
  std::string secondary = vformat(secondary_format, args);
  va_end(args);
  run_and_destroy(ui_dialog_message_new(parent, type, primary, secondary.c_str()));
}

// Puts an expanding outer grid with a margin into the content area and returns the inner grid, to
// which the caller attaches its rows. Neither grid is shown here, so the caller has to show them
// once the form is filled.
GtkWidget *ui_dialog_form_grid(GtkWidget *dialog, int row_spacing) {
  g_return_val_if_fail(GTK_IS_DIALOG(dialog), nullptr);
  GtkWidget *outer = gtk_grid_new();
  gtk_orientable_set_orientation(GTK_ORIENTABLE(outer), GTK_ORIENTATION_VERTICAL);
  gtk_grid_set_row_spacing(GTK_GRID(outer), 18);
  ui_widget_set_margin_all(outer, 12);
  gtk_widget_set_hexpand(outer, TRUE);
  gtk_widget_set_vexpand(outer, TRUE);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), outer);
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), row_spacing);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_container_add(GTK_CONTAINER(outer), grid);
  return grid;
}

// NULL until the globals and the main window exist. GTK accepts that as a parent and then opens
// the dialog without one.
GtkWindow *ui_main_window_get() {
  return (GLOBALS && GLOBALS->main_window) ? GTK_WINDOW(GLOBALS->main_window) : nullptr;
}

GtkWidget *ui_dialog_confirm_action_new(GtkWindow *parent, const char *primary, const char *secondary,
                                        const char *action, bool destructive) {
  GtkWidget *dialog =
      message_dialog_new(parent, kModalFlags, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, primary, secondary);
  // The fallback label does more than fill a gap: the button list ends at the first NULL text, so
  // a NULL action would leave the dialog without its OK button.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, action ? action : _("_OK"),
                         GTK_RESPONSE_OK, nullptr);
  ui_dialog_button_add_class(dialog, GTK_RESPONSE_OK, destructive ? "destructive-action" : "suggested-action");
  // Enter picks Cancel, so the action needs a deliberate choice. Closing the window gives neither
  // OK nor Cancel, so test for GTK_RESPONSE_OK and not for the absence of Cancel.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  return dialog;
}

int ui_dialog_confirm_action(GtkWindow *parent, const char *primary, const char *secondary, const char *action,
                             bool destructive) {
  return run_and_destroy(ui_dialog_confirm_action_new(parent, primary, secondary, action, destructive));
}

GtkWidget *ui_dialog_question_yesno_new(GtkWindow *parent, const char *primary, const char *secondary) {
  GtkWidget *dialog =
      message_dialog_new(parent, kModalFlags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, primary, secondary);
  // No is the default, so pressing Enter does not agree. Closing the window gives a third
  // response, so callers should compare with GTK_RESPONSE_YES.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  return dialog;
}

int ui_dialog_question_yesno(GtkWindow *parent, const char *primary, const char *secondary_format, ...) {
  va_list args;
  va_start(args, secondary_format);
  std::string secondary = vformat(secondary_format, args);
  va_end(args);
  return run_and_destroy(ui_dialog_question_yesno_new(parent, primary, secondary.c_str()));
}

GtkWidget *ui_dialog_input_text_new(const char *title, const char *initial, GtkWindow *parent) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(title, parent, kModalFlags, _("_Cancel"), GTK_RESPONSE_REJECT,
                                                  _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_widget_set_margin_all(box, 18);
  ui_box_pack_start_expand(content, box);
  GtkWidget *entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 24);
  ui_entry_set_text(entry, initial);
  // Together with the default response set below, this makes Enter in the entry act as OK.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  ui_box_pack_start_expand(box, entry);
  // Lets ui_dialog_input_text_get find the entry again. The dialog's widget tree owns it, so no
  // destroy function is attached and the pointer is good only as long as the dialog.
  g_object_set_data(G_OBJECT(dialog), "entry", entry);
  gtk_widget_show_all(box);
  gtk_widget_grab_focus(entry);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return dialog;
}

std::string ui_dialog_input_text_get(GtkWidget *dialog) {
  g_return_val_if_fail(GTK_IS_DIALOG(dialog), std::string());
  GtkWidget *entry = GTK_WIDGET(g_object_get_data(G_OBJECT(dialog), "entry"));
  g_return_val_if_fail(GTK_IS_ENTRY(entry), std::string());
  return gtk_entry_get_text(GTK_ENTRY(entry));
}

// An accepted but empty text counts the same as cancelling: both give no value, so a caller never
// receives an empty string. Spaces are not trimmed, so a text of blanks is returned as typed.
std::optional<std::string> ui_dialog_input_text(const char *title, const char *initial, GtkWindow *parent) {
  GtkWidget *dialog = ui_dialog_input_text_new(title, initial, parent);
  std::optional<std::string> out;
  if (ui_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    std::string text = ui_dialog_input_text_get(dialog);
    if (!text.empty()) out = std::move(text);
  }
  ui_widget_destroy(dialog);
  return out;
}

bool ui_dialog_confirm_replace(GtkWindow *parent, const char *path) {
  // Nothing to replace means consent without a question, and a NULL path is treated the same way.
  // The test is for existence, so a folder of that name also brings up the question.
  if (!path || !g_file_test(path, G_FILE_TEST_EXISTS)) return true;
  g_autofree gchar *base = g_path_get_basename(path);
  g_autofree gchar *folder = g_path_get_dirname(path);
  std::string primary = take_string(g_strdup_printf(_("A file named “%s” already exists."), base));
  std::string secondary =
      take_string(g_strdup_printf(_("Replacing it will overwrite its contents in the folder “%s”."), folder));
  // Only OK counts as consent; Cancel and closing the window both return false.
  return ui_dialog_confirm_action(parent, primary.c_str(), secondary.c_str(), _("_Replace"), true) ==
         GTK_RESPONSE_OK;
}

// ---------------------------------------------------------------- file statistics

GtkWidget *ui_dialog_file_statistics_new() {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("File statistics"), ui_main_window_get(), kModalFlags, _("_Close"),
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 161, -1);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_widget_set_margin_all(hbox, 18);
  ui_box_pack_start_expand(content, hbox);

  int plain = 0, scheduled = 0;
  // Both numbers come from one call: templates are split into plain and scheduled ones, shown as
  // separate rows. Like the other counts they are taken while the dialog is built and do not
  // follow later changes.
  template_counts_get(&plain, &scheduled);
  GtkWidget *grid = stats_grid();
  ui_box_pack_start_expand(hbox, grid);
  stats_row(grid, 1, _("Account"), static_cast<int>(account_count()));
  stats_row(grid, 2, _("Transaction"), static_cast<int>(txn_count_all()));
  stats_row(grid, 3, _("Scheduled"), scheduled);
  stats_row(grid, 4, _("Template"), plain);
  stats_row(grid, 5, _("Assignment"), static_cast<int>(assign_count()));

  ui_box_pack_start(hbox, gtk_separator_new(GTK_ORIENTATION_VERTICAL));

  // The variable now names the second column block, so row numbers start again at 1.
  grid = stats_grid();
  ui_box_pack_start_expand(hbox, grid);
  stats_row(grid, 1, _("Payee"), static_cast<int>(payee_count()));
  stats_row(grid, 2, _("Category"), static_cast<int>(category_count()));
  stats_row(grid, 3, _("Tag"), static_cast<int>(tag_count()));
  stats_row(grid, 4, _("Currency"), static_cast<int>(currency_count()));
  gtk_widget_show_all(hbox);
  return dialog;
}

void ui_dialog_file_statistics() { run_and_destroy(ui_dialog_file_statistics_new()); }

// ---------------------------------------------------------------- file choosers

GtkFileFilter *ui_dialog_filechooser_add_filter(GtkWidget *chooser, const char *name, const char *pattern) {
  GtkFileFilter *filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  return filter;
}

bool ui_dialog_filechooser_qif(GtkWindow *parent, std::string *filename) {
  GtkWidget *chooser = filechooser_new(parent, GTK_FILE_CHOOSER_ACTION_SAVE, _("Export as QIF"), _("_Save"));
  filechooser_folder_set(chooser, PREFS->ExportPath);
  ui_dialog_filechooser_add_filter(chooser, _("QIF files"), "*.[Qq][Ii][Ff]");
  ui_dialog_filechooser_add_filter(chooser, _("All files"), "*");
  std::optional<std::string> chosen = filechooser_run(chooser);
  if (!chosen) return false;
  // The extension is applied after the chooser has closed, so the resulting name may differ from
  // the one GTK checked and needs its own confirmation. Refusing it returns false and leaves
  // *filename alone.
  std::string name = jv_filename_new_with_extension(chosen->c_str(), "qif");
  if (!final_name_confirm(parent, *chosen, name)) return false;
  if (filename) *filename = std::move(name);
  return true;
}

bool ui_dialog_filechooser_csv(GtkWindow *parent, int action, std::string *filename, const char *suggested) {
  const bool save = action == UI_CHOOSER_SAVE;
  GtkWidget *chooser = filechooser_new(parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                       save ? _("Export as CSV") : _("Import from CSV"),
                                       save ? _("_Save") : _("_Open"));
  filechooser_folder_set(chooser, save ? PREFS->ExportPath : PREFS->ImportPath);
  if (save && suggested) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), suggested);
  ui_dialog_filechooser_add_filter(chooser, _("CSV files"), "*.[Cc][Ss][Vv]");
  ui_dialog_filechooser_add_filter(chooser, _("All files"), "*");
  std::optional<std::string> chosen = filechooser_run(chooser);
  if (!chosen) return false;
  // Only a name to save gets the extension. A file to open is taken exactly as chosen, because
  // changing the name could point to another file.
  std::string name = save ? jv_filename_new_with_extension(chosen->c_str(), "csv") : *chosen;
  if (save && !final_name_confirm(parent, *chosen, name)) return false;
  if (filename) *filename = std::move(name);
  return true;
}

bool ui_dialog_filechooser_wallet(int action, std::string *filename, bool backup) {
  GtkWindow *parent = ui_main_window_get();
  const bool save = action == UI_CHOOSER_SAVE;
  GtkWidget *chooser;
  if (save) {
    chooser = filechooser_new(parent, GTK_FILE_CHOOSER_ACTION_SAVE, _("Save Jarvelle file as"), _("_Save"));
    const std::string &path = GLOBALS->path;
    g_autofree gchar *folder = g_path_get_dirname(path.c_str());
    g_autofree gchar *base = g_path_get_basename(path.c_str());
    // With no path yet, g_path_get_dirname and g_path_get_basename would both give ".", so the
    // chooser then keeps its own folder and gets no suggested name.
    if (!path.empty()) {
      filechooser_folder_set(chooser, folder);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), base);
    }
  } else if (backup) {
    chooser = filechooser_new(parent, GTK_FILE_CHOOSER_ACTION_OPEN, _("Open Jarvelle backup file"), _("_Open"));
    filechooser_folder_set(chooser, PREFS->BackupPath);
    std::string pattern = jv_filename_backup_pattern_get(GLOBALS->path.c_str());
    GtkFileFilter *own = ui_dialog_filechooser_add_filter(chooser, _("File backup"), pattern.c_str());
    ui_dialog_filechooser_add_filter(chooser, _("All backups"), "*.[Bb][Aa][Kk]");
    // Both filters are offered, and the one matching the backups of the current file is
    // preselected.
    gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), own);
  } else {
    chooser = filechooser_new(parent, GTK_FILE_CHOOSER_ACTION_OPEN, _("Open Jarvelle file"), _("_Open"));
    filechooser_folder_set(chooser, PREFS->WalletPath);
    ui_dialog_filechooser_add_filter(chooser, _("Jarvelle files"), "*.[Xx][Jj][Vv]");
    ui_dialog_filechooser_add_filter(chooser, _("All files"), "*");
  }
  std::optional<std::string> chosen = filechooser_run(chooser);
  if (!chosen) return false;
  // The save adds the extension ".xjv" when the name lacks it.
  if (save && !g_str_has_suffix(chosen->c_str(), ".xjv") &&
      !final_name_confirm(parent, *chosen, jv_filename_new_with_extension(chosen->c_str(), "xjv")))
    return false;
  if (filename) *filename = std::move(*chosen);
  return true;
}

// The folder is both the starting point and the result. It keeps its value when the user cancels,
// and an empty one leaves the starting folder to GTK.
bool ui_dialog_filechooser_folder(GtkWindow *parent, const char *title, std::string &folder) {
  GtkWidget *chooser = filechooser_new(parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, _("_Open"));
  filechooser_folder_set(chooser, folder);
  std::optional<std::string> chosen = filechooser_run(chooser);
  if (!chosen) return false;
  folder = std::move(*chosen);
  return true;
}

// ---------------------------------------------------------------- CSV export options

void ui_dialog_export_csv_cb_toggled(GtkToggleButton *, gpointer data) {
  auto *rec = static_cast<ExportCsvDialog *>(data);
  const bool show = rec->warn || gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->split)) ||
                    gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->status));
  ui_widget_set_visible(rec->warn_icon, show);
  ui_widget_set_visible(rec->warn_label, show);
}

GtkWidget *ui_dialog_export_csv_new(GtkWindow *parent, const std::string &path, bool warn) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Export as CSV"), parent, kModalFlags, _("_Cancel"),
                                                  GTK_RESPONSE_CANCEL, _("Export as _CSV"), GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The record is tied to the dialog and holds the widgets that the handlers and the path function
  // need. ui_dialog_export_csv_get fetches it back from the dialog.
  auto *rec = record_attach(dialog, std::make_unique<ExportCsvDialog>());
  rec->warn = warn;
  rec->dialog = dialog;
  gtk_window_set_default_size(GTK_WINDOW(dialog), 161, -1);

  GtkWidget *grid = ui_dialog_form_grid(dialog, 6);

  GtkWidget *label = make_label_right(_("Folder:"));
  gtk_grid_attach(GTK_GRID(grid), label, 1, 1, 1, 1);
  rec->folder = gtk_file_chooser_button_new(_("Pick a Folder"), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  gtk_grid_attach(GTK_GRID(grid), rec->folder, 2, 1, 1, 1);

  label = make_label_right(_("Filename:"));
  gtk_grid_attach(GTK_GRID(grid), label, 1, 2, 1, 1);
  rec->name = make_entry(label);
  gtk_widget_set_hexpand(rec->name, TRUE);
  gtk_grid_attach(GTK_GRID(grid), rec->name, 2, 2, 1, 1);

  gtk_grid_attach(GTK_GRID(grid), make_label_heading(_("Options")), 0, 3, 3, 1);
  rec->status = gtk_check_button_new_with_mnemonic(_("Add Status column"));
  gtk_grid_attach(GTK_GRID(grid), rec->status, 1, 4, 2, 1);
  rec->split = gtk_check_button_new_with_mnemonic(_("Detail split lines"));
  gtk_grid_attach(GTK_GRID(grid), rec->split, 1, 5, 2, 1);

  rec->warn_icon = make_image_dialog("dialog-warning");
  gtk_widget_set_margin_top(rec->warn_icon, 12);
  gtk_grid_attach(GTK_GRID(grid), rec->warn_icon, 1, 6, 1, 1);
  rec->warn_label = gtk_label_new(
      _("The file will not be in Jarvelle CSV format, because you export\nfrom 'All transaction', or you selected an "
        "option."));
  gtk_grid_attach(GTK_GRID(grid), rec->warn_label, 2, 6, 1, 1);

  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  g_autofree gchar *base = g_path_get_basename(path.c_str());
  // Remembered as the last resort of export_csv_folder_get, for when the folder button reports
  // nothing. A path of "/tmp/march.csv" gives the folder "/tmp" and the name "march.csv".
  rec->initial_folder = folder;
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(rec->folder), folder);
  ui_entry_set_text(rec->name, base);

  g_signal_connect(rec->split, "toggled", G_CALLBACK(ui_dialog_export_csv_cb_toggled), rec);
  g_signal_connect(rec->status, "toggled", G_CALLBACK(ui_dialog_export_csv_cb_toggled), rec);
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(dialog)));
  // Has to follow gtk_widget_show_all, which would reveal the warning again. The call sets the
  // starting visibility, as no check box has been toggled yet.
  ui_dialog_export_csv_cb_toggled(nullptr, rec);
  return dialog;
}

ExportCsvDialog *ui_dialog_export_csv_get(GtkWidget *dialog) {
  g_return_val_if_fail(GTK_IS_DIALOG(dialog), nullptr);
  return record_get<ExportCsvDialog>(dialog);
}

// Combines the typed name, given the csv extension, with the folder from export_csv_folder_get. It
// reads live widgets, so it must be called before the dialog is destroyed.
std::string ui_dialog_export_csv_path_get(const ExportCsvDialog *rec) {
  g_return_val_if_fail(rec != nullptr, std::string());
  std::string name = jv_filename_new_with_extension(gtk_entry_get_text(GTK_ENTRY(rec->name)), "csv");
  return jv_build_filename(export_csv_folder_get(rec), name);
}

int ui_dialog_export_csv(GtkWindow *parent, std::string &path, bool *split, bool *status, bool warn) {
  GtkWidget *dialog = ui_dialog_export_csv_new(parent, path, warn);
  ExportCsvDialog *rec = ui_dialog_export_csv_get(dialog);
  int response = ui_dialog_run(GTK_DIALOG(dialog));
  if (response == GTK_RESPONSE_ACCEPT) {
    std::string chosen = ui_dialog_export_csv_path_get(rec);
    // The options dialog is still open and serves as parent of the question. In a scripted run
    // this takes a second answer from the queue, but only if the file exists.
    if (ui_dialog_confirm_replace(GTK_WINDOW(dialog), chosen.c_str())) {
      path = std::move(chosen);
      if (split) *split = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->split));
      if (status) *status = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->status));
    } else {
      // Declining the replacement ends the whole export as a cancel and does not return to the
      // form. The path and both flags keep the caller's values.
      response = GTK_RESPONSE_CANCEL;
    }
  }
  ui_widget_destroy(dialog);
  return response;
}

// The shared modal dialogs: messages, confirmations, yes/no questions, the
// text prompt, the file choosers, the CSV export options and the file
// statistics. The dialogs that need the shell (the save-changes prompt, the
// base-currency question and the transfer target chooser) live in
// shell/app-dialogs.h and run through the same seam.
//
// Primary texts are shown as plain text, never as a format or as markup:
// user data reaches a dialog only as an argument of a format the program
// supplies. Each dialog is built, run to a response and destroyed inside its
// call; strings come back through out-parameters.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

// ---------------------------------------------------------------- running a dialog, the test seam
//
// Every modal dialog of the program runs through ui_dialog_run(): in a
// normal run it is gtk_dialog_run(). Tests answer dialogs with a queue of
// scripted answers filled before they act (UiDialogScript below): a dialog
// run then takes the oldest answer, shows the dialog and lets it lay out,
// calls the answer's action with the dialog (to set its widgets, read its
// texts, press one of its buttons or take a picture of it), and returns the
// answer's response as gtk_dialog_run() would, without a nested main loop
// and without emitting "response". A nested dialog opened from an action
// takes the next answer. While a script is active, a dialog that finds the
// queue empty is not run: it logs a critical message naming its title and
// returns GTK_RESPONSE_DELETE_EVENT, so that a missing answer fails the test
// instead of blocking it. This queue is the one way tests answer dialogs.

using UiDialogAction = std::function<void(GtkDialog *dialog)>;

// What a scripted run saw: the window title and, for message dialogs, the
// primary and secondary texts.
struct UiDialogSeen {
  std::string title;
  std::string primary;
  std::string secondary;
};

struct UiDialogScriptState {
  struct Answer {
    int response;
    UiDialogAction action;
  };
  bool active = false;
  std::deque<Answer> answers;
  std::vector<UiDialogSeen> seen;
};

// The process's script (inactive and empty in a normal run).
UiDialogScriptState &ui_dialog_script();

// Scoped use of the script by a test: active while it lives; cleared on
// both ends.
class UiDialogScript {
 public:
  UiDialogScript();
  ~UiDialogScript();
  UiDialogScript(const UiDialogScript &) = delete;
  UiDialogScript &operator=(const UiDialogScript &) = delete;

  // Queues the answer of the next dialog that runs.
  void answer(int response, UiDialogAction action = {});
  size_t pending() const;
  // Every dialog run while the script was active, in order.
  const std::vector<UiDialogSeen> &seen() const;
};

// Runs a modal dialog to its response (or takes the scripted answer).
int ui_dialog_run(GtkDialog *dialog);

// ---------------------------------------------------------------- messages and questions

// Gives the button of that response the style class, when the dialog has
// such a button.
void ui_dialog_button_add_class(GtkWidget *dialog, int response, const char *style_class);

// A message dialog (destroyed with its parent, one OK button) showing the
// primary text and the secondary text made from the format, both plain.
// Callers use the types info, warning and error.
void ui_dialog_message(GtkWindow *parent, GtkMessageType type, const char *primary, const char *secondary_format,
                       ...) G_GNUC_PRINTF(4, 5);
GtkWidget *ui_dialog_message_new(GtkWindow *parent, GtkMessageType type, const char *primary,
                                 const char *secondary);

// The content of a form dialog: a vertical grid (row spacing 18, margins
// 12) filling the content area, holding a grid with that row spacing and a
// column spacing of 12, which is returned.
GtkWidget *ui_dialog_form_grid(GtkWidget *dialog, int row_spacing);

// The main window (NULL before it exists), the parent of the dialogs that
// have no other.
GtkWindow *ui_main_window_get();


// "_Cancel" (CANCEL, the default) and the action label (OK, translated by
// the caller), the latter "destructive-action" or "suggested-action".
// Returns OK to go ahead; CANCEL or DELETE_EVENT not to.
int ui_dialog_confirm_action(GtkWindow *parent, const char *primary, const char *secondary, const char *action,
                             bool destructive);
GtkWidget *ui_dialog_confirm_action_new(GtkWindow *parent, const char *primary, const char *secondary,
                                        const char *action, bool destructive);

// Yes and No, No the default. Returns YES, NO or DELETE_EVENT.
int ui_dialog_question_yesno(GtkWindow *parent, const char *primary, const char *secondary_format, ...)
    G_GNUC_PRINTF(3, 4);
GtkWidget *ui_dialog_question_yesno_new(GtkWindow *parent, const char *primary, const char *secondary);

// A prompt for one short text: "_Cancel" (REJECT) and "_OK" (ACCEPT, the
// default, also on Enter). The text when accepted and not empty (it is not
// trimmed); nothing otherwise.
std::optional<std::string> ui_dialog_input_text(const char *title, const char *initial, GtkWindow *parent);
GtkWidget *ui_dialog_input_text_new(const char *title, const char *initial, GtkWindow *parent);
std::string ui_dialog_input_text_get(GtkWidget *dialog);

// "A file named “%s” already exists." with "_Replace": true when the path
// does not exist or the user agrees to replace it.
bool ui_dialog_confirm_replace(GtkWindow *parent, const char *path);

// ---------------------------------------------------------------- file statistics

// "File statistics" over the main window: counts of the open wallet.
void ui_dialog_file_statistics();
GtkWidget *ui_dialog_file_statistics_new();

// ---------------------------------------------------------------- file choosers
//
// Each shows "_Cancel" (CANCEL) and an accept button (ACCEPT) and returns
// true only when the user accepted, setting the file name then. Save
// choosers confirm before replacing a file, also when the extension rule
// turned the chosen name into the name of an existing file.

GtkFileFilter *ui_dialog_filechooser_add_filter(GtkWidget *chooser, const char *name, const char *pattern);

// "Export as QIF", from ExportPath; the name gets the extension "qif".
bool ui_dialog_filechooser_qif(GtkWindow *parent, std::string *filename);

enum : int { UI_CHOOSER_OPEN = 0, UI_CHOOSER_SAVE = 1 };

// Open: "Import from CSV" from ImportPath, the name as chosen. Save:
// "Export as CSV" from ExportPath with the suggested name, the name with the
// extension "csv".
bool ui_dialog_filechooser_csv(GtkWindow *parent, int action, std::string *filename, const char *suggested);

// Over the main window. Save: "Save Jarvelle file as" in the open file's
// folder with its name. Open: "Open Jarvelle file" from WalletPath, or with
// backup "Open Jarvelle backup file" from BackupPath with the backups of the
// open file. The name as chosen.
bool ui_dialog_filechooser_wallet(int action, std::string *filename, bool backup);

// A folder chooser preset to the folder; on accept the folder is replaced.
bool ui_dialog_filechooser_folder(GtkWindow *parent, const char *title, std::string &folder);

// ---------------------------------------------------------------- CSV export options

struct ExportCsvDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *folder = nullptr;  // folder chooser button
  GtkWidget *name = nullptr;    // file name entry
  GtkWidget *split = nullptr;   // "Detail split lines"
  GtkWidget *status = nullptr;  // "Add Status column"
  GtkWidget *warn_icon = nullptr;
  GtkWidget *warn_label = nullptr;
  bool warn = false;
  std::string initial_folder;
};

// "Export as CSV" over the parent for the path; ACCEPT means export: the
// path then names the chosen folder and file (extension "csv"), and the two
// flags, when asked for, the states of the options. Before accepting a name
// of an existing file the user is asked to replace it; a refusal gives
// CANCEL.
int ui_dialog_export_csv(GtkWindow *parent, std::string &path, bool *split, bool *status, bool warn);
// The dialog owns its record (ui_dialog_export_csv_get).
GtkWidget *ui_dialog_export_csv_new(GtkWindow *parent, const std::string &path, bool warn);
ExportCsvDialog *ui_dialog_export_csv_get(GtkWidget *dialog);
// The chosen folder joined with the typed name, extension "csv".
std::string ui_dialog_export_csv_path_get(const ExportCsvDialog *rec);
void ui_dialog_export_csv_cb_toggled(GtkToggleButton *button, gpointer data);

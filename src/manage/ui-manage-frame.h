// The frame shared by the managers of the wallet's lists (categories,
// payees, tags, accounts, assignment rules, currencies).
//
// A manager is a modal dialog over the main window with one "_Close" button
// and no Cancel: each operation changes the wallet's tables at once, and the
// number of changes it made reaches the wallet's change counter when the
// dialog closes, however it closes.
//
// How a kind uses it:
//
//   struct PayManageDialog : ManageFrame {
//     // the kind's own widgets ...
//     void populate() override;                      // refill the list
//     uint32_t selected_key() override;
//     std::string selected_name() override;
//     bool quick_add(int index, const std::string &name) override;
//     void edit() override;                          // Edit / row activation
//     ...
//   };
//
//   void ui_pay_manage_dialog() {
//     PayManageDialog rec;
//     rec.texts = {...};                             // the kind's messages
//     ui_manage_frame_new(&rec, _("Manage Payees"), 2, 3);
//     rec.view = ui_pay_listview_new(false, true);
//     ManageLayout layout;                           // which controls it has
//     ui_manage_frame_layout(&rec, layout);          // standard layout
//     ui_manage_frame_run(&rec);                     // run, count, destroy
//   }
//
// The frame owns the flows (quick add, merge dialog, delete confirmation,
// show/hide, usage, delete unused, import, export, keys, sensitivity, close
// and counting); the kind supplies the table operations through the virtual
// functions below. The dialog refers to the record (record_refer;
// ui_manage_frame_get finds it from any widget of the dialog); it lives in
// the caller's stack frame and outlives the dialog.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtk/gtk.h>

// The kind's texts. Formats take the entry's name ("%s") where they have
// one; empty texts are left out (no usage warning, no menu).
struct ManageTexts {
  std::string duplicate;          // quick add refused: "Duplicate payee name. Try another name."
  std::string merge_primary;      // "Merge payee '%s'"
  std::string merge_secondary;    // "Transactions assigned to this payee,\n..."
  std::string merge_delete;       // "_Delete the payee '%s'"
  std::string delete_used;        // secondary text of Delete when the entry is used
  std::string unused_primary;     // "Delete unused" confirmation
  std::string unused_secondary;
  std::string rename_refused;     // "Cannot rename this Payee,\nfrom '%s' to '%s',\nthis name already exists."
};

// Which controls the standard layout builds.
struct ManageLayout {
  bool show_hidden = true;    // "Show Hidden" toggle and toolbar "Show/Hide"
  bool show_usage = true;     // "Show Usage" toggle
  bool search = true;         // search entry and the Ctrl+F / Escape keys
  bool menu = true;           // import, export, delete unused
  bool merge = true;          // toolbar "Move/Merge"
  // One quick-add entry per placeholder text.
  std::vector<std::string> quick_add = {};
};

struct ManageFrame {
  virtual ~ManageFrame() = default;

  // ---- built by the frame
  GtkWidget *dialog = nullptr;
  GSimpleActionGroup *actions = nullptr;  // "win": imp, exp, del
  GtkWidget *option_box = nullptr;         // row 0: the kind appends its own controls here
  GtkWidget *bt_show_hidden = nullptr;
  GtkWidget *bt_show_usage = nullptr;
  GtkWidget *search = nullptr;
  GtkWidget *menu_button = nullptr;
  GtkWidget *toolbar = nullptr;  // inline toolbar: the kind may append groups (ui_manage_toolbar_group)
  GtkWidget *bt_add = nullptr;   // toggle: reveals the quick-add row
  GtkWidget *bt_delete = nullptr;
  GtkWidget *bt_edit = nullptr;
  GtkWidget *bt_merge = nullptr;
  GtkWidget *bt_hide = nullptr;
  GtkWidget *revealer = nullptr;
  std::vector<GtkWidget *> qa_entries;
  std::vector<GtkWidget *> qa_buttons;
  GtkWidget *hint = nullptr;

  // ---- set by the kind before the layout
  GtkWidget *view = nullptr;  // the kind's list view
  ManageTexts texts;

  // ---- run state
  bool mapped = false;
  bool usage_done = false;
  int changes = 0;

  // ---- the kind's table operations
  // The first mapping (once per run): the standard one resets the counts,
  // activates "Show Hidden", fills the list and connects the handlers. A
  // kind with its own layout (accounts) replaces it.
  virtual void setup();
  // Refill the list from the search text and the "Show Hidden" state
  // (ui_manage_frame_search_text, ui_manage_frame_with_hidden).
  virtual void populate() {}
  // The key of the selected entry (0: none or the key-0 entry) and its name.
  virtual uint32_t selected_key() { return 0; }
  virtual std::string selected_name() { return {}; }
  // Creates and appends the entry from the trimmed, non-empty name, adds and
  // selects its row; false when the name exists (nothing added).
  virtual bool quick_add(int /*index*/, const std::string & /*name*/) { return false; }
  // Whether quick add from the entry may run now (false: nothing happens).
  virtual bool quick_add_allowed(int /*index*/) { return true; }
  // Edit of the selected entry (ui_manage_edit_dialog_new helps); counts
  // into `changes` itself.
  virtual void edit() {}
  // The merge target chooser and the kind's options (packed into box).
  virtual GtkWidget *merge_chooser_new() { return nullptr; }
  virtual void merge_options(GtkWidget * /*box*/) {}
  // Whether the chooser names a target (makes "Merge" sensitive).
  virtual bool merge_has_target(GtkWidget * /*chooser*/) { return false; }
  // Moves every reference of the source entry to the chooser's target
  // (usage counts added, source deleted when asked). The list is empty
  // meanwhile. False when there is nothing to do (target is the source).
  virtual bool merge(uint32_t /*source*/, GtkWidget * /*chooser*/, bool /*delete_source*/) { return false; }
  // The selected entry's usage count (counts computed already).
  virtual int usage_of_selected() { return 0; }
  virtual void usage_compute() {}
  // Whether the selected entry may be deleted (false: Delete does nothing).
  virtual bool delete_allowed() { return true; }
  // Sets the references to none, removes the row, the entry from its table.
  virtual void remove_selected() {}
  // Flips the hidden mark of the selected entry.
  virtual void toggle_hidden() {}
  // Shows or hides the list's usage columns.
  virtual void usage_columns_show(bool /*show*/) {}
  // Deletes the unused entries; their number.
  virtual int delete_unused() { return 0; }
  // The file's entries into the table; false on a format error.
  virtual bool import_file(const char * /*path*/) { return true; }
  virtual void export_file(const char * /*path*/) {}
  // The kind's extra sensitivity, after the frame's (selected: key != 0).
  virtual void update_extra(bool /*selected*/) {}
  // Before the change count goes to the wallet at close.
  virtual void closing() {}
};

// The operations every kind supplies, declared in its record by this line.
#define MANAGE_FRAME_OPERATIONS     \
  void populate() override;         \
  uint32_t selected_key() override; \
  std::string selected_name() override

// Those of a kind on the standard layout (categories, payees, tags): the
// list operations besides; a kind adds the optional ones it has.
#define MANAGE_LIST_OPERATIONS                                                   \
  MANAGE_FRAME_OPERATIONS;                                                       \
  bool quick_add(int index, const std::string &name) override;                   \
  void edit() override;                                                          \
  GtkWidget *merge_chooser_new() override;                                       \
  bool merge_has_target(GtkWidget *chooser) override;                            \
  bool merge(uint32_t source, GtkWidget *chooser, bool delete_source) override;  \
  int usage_of_selected() override;                                              \
  void usage_compute() override;                                                 \
  void remove_selected() override;                                               \
  void usage_columns_show(bool show) override;                                   \
  int delete_unused() override;                                                  \
  bool import_file(const char *path) override;                                   \
  void export_file(const char *path) override

// ---------------------------------------------------------------- building

// The dialog: titled, transient for the main window, "_Close" (ACCEPT),
// default size from the main window's height H: h = H * 1.33 / 1.61803399,
// width h * num / den, referring to the record.
void ui_manage_frame_new(ManageFrame *frame, const char *title, int num, int den);
// The default size of that rule for a main window of the height.
void ui_manage_frame_default_size(int main_height, int num, int den, int *width, int *height);

// The standard layout of the list managers around frame->view, with the
// handlers connected at first mapping. The kind's own option controls go
// into frame->option_box, its toolbar groups into frame->toolbar.
void ui_manage_frame_layout(ManageFrame *frame, const ManageLayout &layout);

// A group of image buttons (a box without spacing) appended to the toolbar;
// returns the group.
GtkWidget *ui_manage_toolbar_group(GtkWidget *toolbar, std::initializer_list<GtkWidget *> buttons);
// An inline toolbar (horizontal box, spacing 12, style "inline-toolbar").
GtkWidget *ui_manage_toolbar_new();

// Runs the dialog to its end, lets the kind close, adds the change count to
// the wallet's change counter, destroys the dialog. Returns 0.
int ui_manage_frame_run(ManageFrame *frame);

// The record of the dialog holding the widget.
ManageFrame *ui_manage_frame_get(GtkWidget *widget);
// The same, as the kind's record (nullptr for a dialog of another kind).
template <class Kind>
Kind *ui_manage_frame_get_as(GtkWidget *widget) {
  return dynamic_cast<Kind *>(ui_manage_frame_get(widget));
}
// Builds a record of the kind with `build` (its _new function) and runs it.
template <class Kind, class Build>
int ui_manage_frame_run_new(Build &&build) {
  Kind rec;
  build(&rec);
  return ui_manage_frame_run(&rec);
}

// ---------------------------------------------------------------- state

std::string ui_manage_frame_search_text(const ManageFrame *frame);
bool ui_manage_frame_with_hidden(const ManageFrame *frame);
// Recomputes the usage counts once per run.
void ui_manage_frame_usage_ensure(ManageFrame *frame);
// Sensitivity of the toolbar for the selection.
void ui_manage_frame_update(ManageFrame *frame);
// Refills the list (search text, "Show Hidden") and updates the sensitivity.
void ui_manage_frame_refilter(ManageFrame *frame);

// ---------------------------------------------------------------- flows (the handlers call these; tests too)
//
// The kinds on the standard layout have no handlers of their own: their
// buttons, keys and menu run these on the record.

// Ctrl+F to the search entry; Escape in it empties it and focuses the list.
gboolean ui_manage_frame_cb_key_pressed(GtkWidget *widget, GdkEventKey *event, gpointer data);
// Quick add from entry index; true when an entry was added.
bool ui_manage_frame_quick_add(ManageFrame *frame, int index);
void ui_manage_frame_edit(ManageFrame *frame);
void ui_manage_frame_merge(ManageFrame *frame);
void ui_manage_frame_delete(ManageFrame *frame);
void ui_manage_frame_show_hide(ManageFrame *frame);
void ui_manage_frame_delete_unused(ManageFrame *frame);
void ui_manage_frame_import(ManageFrame *frame);
void ui_manage_frame_export(ManageFrame *frame);

// ---------------------------------------------------------------- helpers for the kinds

struct ManageEditDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *grid = nullptr;  // the kind adds its fields from row 1
  GtkWidget *name = nullptr;  // "_Name:" entry
};

// "_Cancel" (REJECT) and "_OK" (ACCEPT, default, sensitive while the name
// is not empty) over the manager, the name entry at row 0 of the grid
// (margin 18, or inside an outer grid of margin 12 when nested).
ManageEditDialog ui_manage_edit_dialog_new(ManageFrame *frame, const char *title, const char *name,
                                           bool nested = false);
// The rename refusal: "Error" with texts.rename_refused filled with the old
// and the typed name, over the parent (the edit dialog or the manager).
void ui_manage_rename_refused(ManageFrame *frame, GtkWindow *parent, const char *from, const char *to);
// Autosizes the list's columns after a rename.
void ui_manage_frame_renamed(ManageFrame *frame);
// Shows a refusal in the quick-add hint (not dim) and marks the entry with
// the style class "error"; the entry's next change puts the hint back.
void ui_manage_frame_quick_add_refused(ManageFrame *frame, GtkWidget *entry, const char *text);

/*
 * Runs the flows that the manager dialogs share and leaves the table work to the virtual functions
 * of the record. A kind creates the dialog, sets its view, lays out the controls and runs it; the
 * first "map" signal then calls setup(), which by default fills the list and connects the
 * handlers. Handlers find the record from their widget or their user data and pass it to a public
 * flow function, which calls the kind's operations and refreshes the toolbar where the selection
 * may have changed. The change count starts at zero in that default setup and goes to the wallet's
 * counter once the dialog has ended. Controls that a layout leaves out stay null, so they are
 * tested before use.
 */
#include "manage/ui-manage-frame.h"

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"


namespace {

GtkWindow *frame_window(ManageFrame *frame) { return GTK_WINDOW(frame->dialog); }

// A toggle the layout did not build counts as off, so a kind without "Show Hidden" works as if
// hidden entries were not wanted.
bool toggle_active(GtkWidget *toggle) {
  return toggle && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

void set_sensitive(GtkWidget *widget, bool sensitive) {
  if (widget) gtk_widget_set_sensitive(widget, sensitive);
}

// Depth-first search that also accepts the root itself, so a plain entry and a combo box with an
// inner entry are both found. The child list is a copy owned here and is freed on either outcome;
// the widgets in it are not.
GtkWidget *first_entry_below(GtkWidget *root) {
  if (GTK_IS_ENTRY(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GtkWidget *found = nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList *l = children; l && !found; l = l->next) found = first_entry_below(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// Removes the selected row from the view's store, the record untouched.
void view_remove_selected_row(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  // A null view ends the test before the selection is read. On success the call fills in both the
  // model and the row.
  if (!view || !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter))
    return;
  // The row is removed only when the view's model is the store itself; with a filter or sort model
  // in between, neither branch applies and the row stays.
  if (GTK_IS_LIST_STORE(model))
    gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
  else if (GTK_IS_TREE_STORE(model))
    gtk_tree_store_remove(GTK_TREE_STORE(model), &iter);
}

void view_clear(GtkWidget *view) {
  // A null view gives a null model, for which both type checks below are false, so nothing
  // happens.
  GtkTreeModel *model = view ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr;
  if (GTK_IS_LIST_STORE(model))
    gtk_list_store_clear(GTK_LIST_STORE(model));
  else if (GTK_IS_TREE_STORE(model))
    gtk_tree_store_clear(GTK_TREE_STORE(model));
}

// Undoes a refusal as well: the text is replaced and the dim style comes back. Adding a style
// class that is already there has no effect.
void hint_reset(ManageFrame *frame) {
  if (!frame->hint) return;
  gtk_label_set_text(GTK_LABEL(frame->hint), _("Press [Enter] to add quickly"));
  gtk_style_context_add_class(gtk_widget_get_style_context(frame->hint), "dim-label");
}

// ---------------------------------------------------------------- handlers

void cb_refill(GtkWidget *widget, gpointer) {
  // One handler fits both the search entry and the "Show Hidden" toggle, because populate() reads
  // both states for itself.
  if (ManageFrame *frame = ui_manage_frame_get(widget)) frame->populate();
}

void cb_usage_toggled(GtkToggleButton *button, gpointer) {
  ManageFrame *frame = ui_manage_frame_get(GTK_WIDGET(button));
  if (!frame) return;
  const bool on = gtk_toggle_button_get_active(button);
  // The counts must exist before the columns that display them appear. Switching off and on again
  // reuses them.
  if (on) ui_manage_frame_usage_ensure(frame);
  frame->usage_columns_show(on);
}

void cb_selection_changed(GtkTreeSelection *selection, gpointer) {
  // A selection is not a widget, so the record is looked up through the view it belongs to.
  GtkWidget *view = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
  if (ManageFrame *frame = ui_manage_frame_get(view)) ui_manage_frame_update(frame);
}

void cb_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  if (ManageFrame *frame = ui_manage_frame_get(GTK_WIDGET(view))) ui_manage_frame_edit(frame);
}

void cb_qa_changed(GtkEditable *editable, gpointer data) {
  ManageFrame *frame = ui_manage_frame_get(GTK_WIDGET(editable));
  if (!frame) return;
  // The index was packed into the pointer when the handler was connected and pairs the entry with
  // its "Add" button.
  const size_t index = GPOINTER_TO_UINT(data);
  const char *text = gtk_entry_get_text(GTK_ENTRY(editable));
  // Spaces alone make the button sensitive, since the text is not trimmed here;
  // ui_manage_frame_quick_add trims it and then adds nothing.
  if (index < frame->qa_buttons.size()) set_sensitive(frame->qa_buttons[index], text && *text);
  // This also runs when the code itself empties the entry, so a successful add clears an earlier
  // error mark and disables the button again.
  gtk_style_context_remove_class(gtk_widget_get_style_context(GTK_WIDGET(editable)), "error");
  hint_reset(frame);
}

// Shared by "activate" of the entry and "clicked" of its button; both are connected with the same
// index, so Enter and a click do the same.
void cb_qa_activate(GtkWidget *widget, gpointer data) {
  if (ManageFrame *frame = ui_manage_frame_get(widget)) ui_manage_frame_quick_add(frame, GPOINTER_TO_INT(data));
}

// "+" opens the quick-add row with the cursor in its first entry.
void cb_add_toggled(GtkToggleButton *button, gpointer) {
  ManageFrame *frame = ui_manage_frame_get(GTK_WIDGET(button));
  if (frame && gtk_toggle_button_get_active(button) && !frame->qa_entries.empty())
    gtk_widget_grab_focus(frame->qa_entries.front());
}

// A handler that runs a flow on the record of the widget's dialog.
template <void (*Flow)(ManageFrame *)>
void cb_run(GtkWidget *widget, gpointer) {
  // The flow is a template argument, which gives each one its own handler with the signature GTK
  // expects and leaves the user data free.
  if (ManageFrame *frame = ui_manage_frame_get(widget)) Flow(frame);
}

// An action is not a widget and has no dialog to search, so the record arrives as the user data
// given when the entries were added.
void action_import(GSimpleAction *, GVariant *, gpointer data) {
  ui_manage_frame_import(static_cast<ManageFrame *>(data));
}
void action_export(GSimpleAction *, GVariant *, gpointer data) {
  ui_manage_frame_export(static_cast<ManageFrame *>(data));
}
void action_delete_unused(GSimpleAction *, GVariant *, gpointer data) {
  ui_manage_frame_delete_unused(static_cast<ManageFrame *>(data));
}

// The names are bare here; the "win." prefix used in the menu comes from the name under which the
// group is inserted.
const GActionEntry kMenuActions[] = {
    {"imp", action_import, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"exp", action_export, nullptr, nullptr, nullptr, {0, 0, 0}},
    {"del", action_delete_unused, nullptr, nullptr, nullptr, {0, 0, 0}},
};

// The standard first mapping.
void frame_setup(ManageFrame *frame) {
  frame->changes = 0;
  frame->usage_done = false;
  // Activated before its handler is connected, so the list is filled once, by the call below, and
  // not a second time by the toggle.
  if (frame->bt_show_hidden) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(frame->bt_show_hidden), TRUE);
  for (GtkWidget *b : frame->qa_buttons) set_sensitive(b, false);
  // The list is filled before the selection handler exists, so inserting rows triggers no toolbar
  // updates; the update at the end sets the state once.
  frame->populate();

  if (frame->bt_show_hidden) g_signal_connect(frame->bt_show_hidden, "toggled", G_CALLBACK(cb_refill), nullptr);
  if (frame->bt_show_usage) g_signal_connect(frame->bt_show_usage, "toggled", G_CALLBACK(cb_usage_toggled), nullptr);
  if (frame->search) {
    g_signal_connect(frame->search, "search-changed", G_CALLBACK(cb_refill), nullptr);
    // The record goes along as user data because the key handler does not look it up. Without a
    // search entry there is no key to handle.
    g_signal_connect(frame->dialog, "key-press-event", G_CALLBACK(ui_manage_frame_cb_key_pressed), frame);
  }
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(frame->view)), "changed",
                   G_CALLBACK(cb_selection_changed), nullptr);
  g_signal_connect(frame->view, "row-activated", G_CALLBACK(cb_row_activated), nullptr);
  // Entries and buttons are indexed together, so both vectors must have the same length.
  for (size_t i = 0; i < frame->qa_entries.size(); ++i) {
    g_signal_connect(frame->qa_entries[i], "changed", G_CALLBACK(cb_qa_changed), GUINT_TO_POINTER(i));
    g_signal_connect(frame->qa_entries[i], "activate", G_CALLBACK(cb_qa_activate), GUINT_TO_POINTER(i));
    g_signal_connect(frame->qa_buttons[i], "clicked", G_CALLBACK(cb_qa_activate), GUINT_TO_POINTER(i));
  }
  // The type check is false for null and for a plain button, so a dialog whose "+" is not a toggle
  // gets no handler here.
  if (GTK_IS_TOGGLE_BUTTON(frame->bt_add)) g_signal_connect(frame->bt_add, "toggled", G_CALLBACK(cb_add_toggled), nullptr);
  if (frame->bt_edit) g_signal_connect(frame->bt_edit, "clicked", G_CALLBACK(cb_run<ui_manage_frame_edit>), nullptr);
  if (frame->bt_merge) g_signal_connect(frame->bt_merge, "clicked", G_CALLBACK(cb_run<ui_manage_frame_merge>), nullptr);
  if (frame->bt_delete) g_signal_connect(frame->bt_delete, "clicked", G_CALLBACK(cb_run<ui_manage_frame_delete>), nullptr);
  if (frame->bt_hide) g_signal_connect(frame->bt_hide, "clicked", G_CALLBACK(cb_run<ui_manage_frame_show_hide>), nullptr);
  ui_manage_frame_update(frame);
}

void cb_map(GtkWidget *widget, gpointer) {
  ManageFrame *frame = ui_manage_frame_get(widget);
  // A dialog can be mapped more than once, for example after being hidden. The flag is set before
  // setup() so that a mapping during it cannot start it again.
  if (frame && !frame->mapped) {
    frame->mapped = true;
    frame->setup();
  }
}

}  // namespace

void ManageFrame::setup() { frame_setup(this); }

// ---------------------------------------------------------------- building

void ui_manage_frame_default_size(int main_height, int num, int den, int *width, int *height) {
  // For a main window 800 high, 800 * 1.33 / 1.61803399 is 657.6, cut to 657. With num 2 and den 3
  // the width is 657 * 2 / 3 = 438; multiplying first matters, as 2 / 3 in integers would be 0. A
  // den of zero or less gives a square.
  const int h = static_cast<int>(main_height * 1.33 / 1.61803399);
  if (height) *height = h;
  if (width) *width = den > 0 ? h * num / den : h;
}

void ui_manage_frame_new(ManageFrame *frame, const char *title, int num, int den) {
  g_return_if_fail(frame != nullptr);
  GtkWindow *parent = ui_main_window_get();
  frame->dialog = gtk_dialog_new_with_buttons(
      title, parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Close"),
      GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(frame->dialog), GTK_RESPONSE_ACCEPT);
  int main_height = 0;
  if (parent) gtk_window_get_size(parent, nullptr, &main_height);
  // Without a main window, or with no height known, no default size is set and GTK chooses one
  // from the content.
  if (main_height > 0) {
    int w = 0, h = 0;
    ui_manage_frame_default_size(main_height, num, den, &w, &h);
    gtk_window_set_default_size(GTK_WINDOW(frame->dialog), w, h);
  }
  record_refer(frame->dialog, frame);
  // Filling waits for the mapping, so the kind can still set its view and add controls after this
  // call.
  g_signal_connect(frame->dialog, "map", G_CALLBACK(cb_map), nullptr);
}

GtkWidget *ui_manage_toolbar_new() {
  GtkWidget *toolbar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(toolbar), "inline-toolbar");
  return toolbar;
}

GtkWidget *ui_manage_toolbar_group(GtkWidget *toolbar, std::initializer_list<GtkWidget *> buttons) {
  GtkWidget *group = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  for (GtkWidget *b : buttons) ui_box_pack_start(group, b);
  ui_box_pack_start(toolbar, group);
  return group;
}

void ui_manage_frame_layout(ManageFrame *frame, const ManageLayout &layout) {
  // The view must be set beforehand: it is packed into the list area and tied to the search entry.
  // Otherwise nothing is built.
  g_return_if_fail(frame && GTK_IS_DIALOG(frame->dialog) && GTK_IS_TREE_VIEW(frame->view));
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(frame->dialog));
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(vbox, 18);
  ui_box_pack_start_expand(content, vbox);
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_box_pack_start_expand(vbox, grid);

  // row 0: options, search, menu
  frame->option_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_grid_attach(GTK_GRID(grid), frame->option_box, 0, 0, 2, 1);
  if (layout.show_hidden) {
    frame->bt_show_hidden = make_image_toggle_button("eye-not-looking-symbolic", _("Show Hidden"));
    ui_box_pack_start(frame->option_box, frame->bt_show_hidden);
  }
  if (layout.show_usage) {
    frame->bt_show_usage = make_image_toggle_button("data-usage-symbolic", _("Show Usage"));
    ui_box_pack_start(frame->option_box, frame->bt_show_usage);
  }
  if (layout.menu) {
    frame->menu_button = gtk_menu_button_new();
    gtk_button_set_image(GTK_BUTTON(frame->menu_button), make_image("open-menu-symbolic"));
    ui_widget_set_tooltip_name(frame->menu_button, _("Import, export or delete unused"));
    gtk_widget_set_halign(frame->menu_button, GTK_ALIGN_END);
    // The menu models are reference counted: the sections and the button hold their own
    // references, and the local ones are dropped at the end of the block.
    g_autoptr(GMenu) menu = g_menu_new();
    g_autoptr(GMenu) files = g_menu_new();
    g_menu_append(files, _("_Import CSV..."), "win.imp");
    g_menu_append(files, _("E_xport CSV..."), "win.exp");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(files));
    g_autoptr(GMenu) clean = g_menu_new();
    g_menu_append(clean, _("_Delete unused..."), "win.del");
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(clean));
    gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(frame->menu_button), G_MENU_MODEL(menu));
    frame->actions = g_simple_action_group_new();
    g_action_map_add_action_entries(G_ACTION_MAP(frame->actions), kMenuActions, G_N_ELEMENTS(kMenuActions), frame);
    // The group sits on the menu button itself, so the menu's "win." names are resolved there
    // before a group of an enclosing window. After the unref below, frame->actions is a borrowed
    // pointer, valid only as long as something else holds the group.
    gtk_widget_insert_action_group(frame->menu_button, "win", G_ACTION_GROUP(frame->actions));
    // The button keeps the group alive.
    g_object_unref(frame->actions);
    ui_box_pack_end(frame->option_box, frame->menu_button);
  }
  if (layout.search) {
    frame->search = make_search_entry();
    ui_box_pack_end(frame->option_box, frame->search);
    // Type-ahead search in the list then uses this entry instead of popping up one of its own.
    gtk_tree_view_set_search_entry(GTK_TREE_VIEW(frame->view), GTK_ENTRY(frame->search));
  }

  // row 1: the list and the inline toolbar
  GtkWidget *listbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_grid_attach(GTK_GRID(grid), listbox, 0, 1, 2, 1);
  // With no horizontal scrolling the list's width sets the minimum width of the dialog; only the
  // height can scroll.
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 260);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, frame->view);
  ui_box_pack_start_expand(listbox, scrolled);

  frame->toolbar = ui_manage_toolbar_new();
  ui_box_pack_start(listbox, frame->toolbar);
  frame->bt_add = make_image_toggle_button("list-add-symbolic", _("Add"));
  frame->bt_delete = make_image_button("list-remove-symbolic", _("Delete"));
  ui_manage_toolbar_group(frame->toolbar, {frame->bt_add, frame->bt_delete});
  frame->bt_edit = make_image_button("document-edit-symbolic", _("Edit"));
  if (layout.merge) {
    frame->bt_merge = make_image_button("list-merge-symbolic", _("Move/Merge"));
    ui_manage_toolbar_group(frame->toolbar, {frame->bt_edit, frame->bt_merge});
  } else {
    ui_manage_toolbar_group(frame->toolbar, {frame->bt_edit});
  }
  if (layout.show_hidden) {
    frame->bt_hide = make_image_button("eye-not-looking-symbolic", _("Show/Hide"));
    ui_manage_toolbar_group(frame->toolbar, {frame->bt_hide});
  }

  // row 2: quick add
  frame->revealer = gtk_revealer_new();
  gtk_grid_attach(GTK_GRID(grid), frame->revealer, 0, 2, 2, 1);
  // SYNC_CREATE copies the revealer's state to the button at once, and a new revealer is closed,
  // so "+" starts released. After that, changing either one changes the other.
  g_object_bind_property(frame->revealer, "reveal-child", frame->bt_add, "active",
                         static_cast<GBindingFlags>(G_BINDING_BIDIRECTIONAL | G_BINDING_SYNC_CREATE));
  GtkWidget *qbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 3);
  ui_revealer_set_child(frame->revealer, qbox);
  for (const std::string &placeholder : layout.quick_add) {
    GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry), placeholder.c_str());
    ui_box_pack_start_expand(row, entry);
    GtkWidget *button = gtk_button_new_with_label(_("Add"));
    ui_box_pack_start(row, button);
    ui_box_pack_start(qbox, row);
    // Pushed as a pair, in the order of the placeholders: this position is the index that
    // quick_add receives.
    frame->qa_entries.push_back(entry);
    frame->qa_buttons.push_back(button);
  }
  frame->hint = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(frame->hint), 0.0f);
  ui_label_set_attributes(frame->hint, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}});
  hint_reset(frame);
  ui_box_pack_start(qbox, frame->hint);

  // Only the content is shown, not the dialog, so no mapping happens yet and setup() still waits
  // for the run.
  gtk_widget_show_all(content);
}

int ui_manage_frame_run(ManageFrame *frame) {
  g_return_val_if_fail(frame && GTK_IS_DIALOG(frame->dialog), 0);
  // Showing the dialog maps it, which runs setup(); the change count must therefore not be filled
  // in before this point.
  gtk_widget_show_all(frame->dialog);
  // The response is ignored: the close button, Escape and the window's own close control all
  // continue below.
  ui_dialog_run(GTK_DIALOG(frame->dialog));
  // Comes before the sum so that changes counted while closing are included, and before the
  // destruction so that the kind can still read its widgets.
  frame->closing();
  if (GLOBALS) GLOBALS->changes_count += frame->changes;
  // The record outlives its widgets. Only the dialog pointer is reset, so its other widget
  // pointers must not be used afterwards.
  ui_widget_destroy(frame->dialog);
  frame->dialog = nullptr;
  return 0;
}

ManageFrame *ui_manage_frame_get(GtkWidget *widget) {
  return record_get_top<ManageFrame>(widget);
}

// ---------------------------------------------------------------- state

std::string ui_manage_frame_search_text(const ManageFrame *frame) {
  // A kind without a search entry gets an empty text.
  return (frame && frame->search) ? gtk_entry_get_text(GTK_ENTRY(frame->search)) : "";
}

bool ui_manage_frame_with_hidden(const ManageFrame *frame) { return frame && toggle_active(frame->bt_show_hidden); }

void ui_manage_frame_usage_ensure(ManageFrame *frame) {
  // Once the flag is set, later adds, merges and imports cause no recount, so the kind has to keep
  // its counts current itself.
  if (!frame || frame->usage_done) return;
  frame->usage_compute();
  frame->usage_done = true;
}

void ui_manage_frame_update(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  // Key 0 disables all four buttons, so an entry with that key can be selected but not edited,
  // merged, deleted or hidden.
  const bool selected = frame->selected_key() != 0;
  set_sensitive(frame->bt_edit, selected);
  set_sensitive(frame->bt_merge, selected);
  set_sensitive(frame->bt_delete, selected);
  set_sensitive(frame->bt_hide, selected);
  frame->update_extra(selected);
}

void ui_manage_frame_refilter(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  frame->populate();
  // Comes after the refill, because it reads the selection that the refill may have changed.
  ui_manage_frame_update(frame);
}

// ---------------------------------------------------------------- flows

gboolean ui_manage_frame_cb_key_pressed(GtkWidget *, GdkEventKey *event, gpointer data) {
  auto *frame = static_cast<ManageFrame *>(data);
  if (!frame || !frame->search) return FALSE;
  // The modifier is tested as a bit, so other modifiers may be held too; with Shift or Caps Lock
  // the key arrives as the capital F.
  if ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_f || event->keyval == GDK_KEY_F)) {
    gtk_widget_grab_focus(frame->search);
    return TRUE;
  }
  // Returning TRUE stops the event, so this Escape does not close the dialog. The focus moves to
  // the list, and a second Escape falls through to the dialog, which closes.
  if (event->keyval == GDK_KEY_Escape && gtk_widget_is_focus(frame->search)) {
    gtk_entry_set_text(GTK_ENTRY(frame->search), "");
    if (frame->view) gtk_widget_grab_focus(frame->view);
    return TRUE;
  }
  return FALSE;
}

bool ui_manage_frame_quick_add(ManageFrame *frame, int index) {
  g_return_val_if_fail(frame && index >= 0 && static_cast<size_t>(index) < frame->qa_entries.size(), false);
  // The kind is asked before the text is read, so a disallowed add leaves the entry and the hint
  // as they are.
  if (!frame->quick_add_allowed(index)) return false;
  GtkWidget *entry = frame->qa_entries[index];
  const std::string name = jv_string_trimmed(gtk_entry_get_text(GTK_ENTRY(entry)));
  // A name like "  " trims to nothing: the entry is emptied without a message, while "  Rent "
  // would go on as "Rent".
  if (name.empty()) {
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    return false;
  }
  // On refusal the typed text stays for correction. Setting it here would also emit "changed" and
  // wipe the refusal at once.
  if (!frame->quick_add(index, name)) {
    ui_manage_frame_quick_add_refused(frame, entry, frame->texts.duplicate.c_str());
    return false;
  }
  gtk_entry_set_text(GTK_ENTRY(entry), "");
  frame->changes++;
  return true;
}

void ui_manage_frame_edit(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  // Row activation arrives here for an entry with key 0 as well, whatever the state of the Edit
  // button, hence the check.
  if (frame->selected_key() != 0) frame->edit();
}

namespace {

// The user data is the dialog, which carries the record and the chooser. The widget is unused, so
// the function can also be called directly with null.
void cb_merge_target_changed(GtkWidget *, gpointer data) {
  GtkWidget *dialog = GTK_WIDGET(data);
  auto *frame = static_cast<ManageFrame *>(g_object_get_data(G_OBJECT(dialog), "frame"));
  auto *chooser = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "chooser"));
  if (frame && chooser)
    gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, frame->merge_has_target(chooser));
}

}  // namespace

void ui_manage_frame_merge(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  // The key and the name are read up front, because the selection is lost when the list is emptied
  // before the merge.
  const uint32_t source = frame->selected_key();
  if (source == 0) return;
  const std::string name = frame->selected_name();
  // The primary text is a format taking the name as its argument, so a percent sign in a name is
  // printed as it is. The secondary text goes through "%s" for the same reason.
  GtkWidget *dialog = gtk_message_dialog_new(
      frame_window(frame), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, frame->texts.merge_primary.c_str(), name.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", frame->texts.merge_secondary.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, _("Merge"), GTK_RESPONSE_OK, nullptr);
  // Cancel is the default, so pressing Enter does not merge by accident.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);

  GtkWidget *area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_box_pack_start(area, box);
  GtkWidget *chooser = frame->merge_chooser_new();
  if (chooser) ui_box_pack_start(box, chooser);
  frame->merge_options(box);
  g_autofree gchar *check_text = g_strdup_printf(frame->texts.merge_delete.c_str(), name.c_str());
  GtkWidget *check = gtk_check_button_new_with_mnemonic(check_text);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), TRUE);
  ui_box_pack_start(box, check);
  gtk_widget_show_all(box);

  // Both pointers must be attached before the target handler is called below; without them it does
  // nothing.
  g_object_set_data(G_OBJECT(dialog), "frame", frame);
  g_object_set_data(G_OBJECT(dialog), "chooser", chooser);
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, FALSE);
  if (chooser) {
    // A chooser with an entry is watched through its text, so typing a name counts as well as
    // picking one; a plain combo box is watched through its own signal.
    if (GtkWidget *entry = first_entry_below(chooser))
      g_signal_connect(entry, "changed", G_CALLBACK(cb_merge_target_changed), dialog);
    else if (GTK_IS_COMBO_BOX(chooser))
      g_signal_connect(chooser, "changed", G_CALLBACK(cb_merge_target_changed), dialog);
    // Called once by hand, since the chooser may already name a target and no signal has reported
    // it.
    cb_merge_target_changed(nullptr, dialog);
    gtk_widget_grab_focus(chooser);
  }

  // Without a chooser "Merge" stays insensitive and this condition fails. The target is checked
  // again before anything is changed.
  if (ui_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK && chooser && frame->merge_has_target(chooser)) {
    const bool delete_source = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
    // The rows go first: merge() may delete the source entry, and a row can hold a borrowed
    // pointer to its record.
    view_clear(frame->view);
    if (frame->merge(source, chooser, delete_source)) frame->changes++;
    // Needed even when merge() returns false, because the list has been emptied by then.
    frame->populate();
  }
  // The chooser belongs to this dialog, so the dialog must stay until merge() has read the target.
  ui_widget_destroy(dialog);
  ui_manage_frame_update(frame);
}

void ui_manage_frame_delete(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  if (frame->selected_key() == 0 || !frame->delete_allowed()) return;
  // usage_of_selected() reads counts that may not have been computed yet, and the choice of
  // warning below depends on them.
  ui_manage_frame_usage_ensure(frame);
  const std::string name = frame->selected_name();
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to permanently delete '%s'?"), name.c_str());
  // The warning needs both a use and a text: an entry used 3 times in a kind without that text
  // gets the plain question.
  const bool used = frame->usage_of_selected() > 0 && !frame->texts.delete_used.empty();
  if (ui_dialog_confirm_action(frame_window(frame), primary, used ? frame->texts.delete_used.c_str() : nullptr,
                               _("_Delete"), true) != GTK_RESPONSE_OK)
    return;
  frame->remove_selected();
  frame->changes++;
  ui_manage_frame_update(frame);
}

void ui_manage_frame_show_hide(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  if (frame->selected_key() == 0) return;
  frame->toggle_hidden();
  frame->changes++;
  // With hidden entries displayed the row stays and is redrawn with its new mark. Otherwise an
  // entry just hidden no longer belongs in the list, so its row is taken out without a full
  // refill.
  if (ui_manage_frame_with_hidden(frame))
    ui_treeview_selected_row_changed(frame->view);
  else
    view_remove_selected_row(frame->view);
  ui_manage_frame_update(frame);
}

void ui_manage_frame_delete_unused(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  if (ui_dialog_confirm_action(frame_window(frame), frame->texts.unused_primary.c_str(),
                               frame->texts.unused_secondary.c_str(), _("_Delete"), true) != GTK_RESPONSE_OK)
    return;
  // Unused entries are recognised by their counts, so these must exist before the deletion.
  // Counting waits for the confirmation, so cancelling costs nothing.
  ui_manage_frame_usage_ensure(frame);
  // As in the merge, no row may still refer to a record while records are being deleted.
  view_clear(frame->view);
  // Each deleted entry counts as one change: removing 3 raises the count by 3, removing none
  // leaves it.
  frame->changes += frame->delete_unused();
  frame->populate();
  ui_manage_frame_update(frame);
}

void ui_manage_frame_import(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  std::string path;
  if (!ui_dialog_filechooser_csv(frame_window(frame), UI_CHOOSER_OPEN, &path, nullptr)) return;
  if (!frame->import_file(path.c_str()))
    ui_dialog_message(frame_window(frame), GTK_MESSAGE_ERROR, _("File format error"), "%s",
                      _("The CSV file must contains the exact numbers of column,\nseparated by a semi-colon, please "
                        "see the help for more details."));
  // Runs after a format error too, so the list shows whatever the table holds by then.
  frame->populate();
  ui_manage_frame_update(frame);
}

void ui_manage_frame_export(ManageFrame *frame) {
  g_return_if_fail(frame != nullptr);
  std::string path;
  if (ui_dialog_filechooser_csv(frame_window(frame), UI_CHOOSER_SAVE, &path, nullptr))
    frame->export_file(path.c_str());
}

// ---------------------------------------------------------------- helpers for the kinds

namespace {

void cb_edit_name_changed(GtkEditable *editable, gpointer data) {
  const char *text = gtk_entry_get_text(GTK_ENTRY(editable));
  // Spaces alone count as a name here, so a kind that wants a trimmed name has to trim it when
  // reading the entry.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(data), GTK_RESPONSE_ACCEPT, text && *text);
}

}  // namespace

ManageEditDialog ui_manage_edit_dialog_new(ManageFrame *frame, const char *title, const char *name, bool nested) {
  ManageEditDialog out;
  out.dialog = gtk_dialog_new_with_buttons(
      title, frame ? frame_window(frame) : nullptr,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Cancel"),
      GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(out.dialog), GTK_RESPONSE_ACCEPT);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(out.dialog));
  out.grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(out.grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(out.grid), 12);
  ui_widget_set_margin_all(out.grid, 18);
  // Nested margins add up: 12 around the outer grid and 18 around the inner one put the fields 30
  // from the edge.
  if (nested) {
    GtkWidget *outer = gtk_grid_new();
    ui_widget_set_margin_all(outer, 12);
    gtk_grid_attach(GTK_GRID(outer), out.grid, 0, 0, 1, 1);
    ui_box_pack_start_expand(content, outer);
  } else {
    ui_box_pack_start_expand(content, out.grid);
  }
  GtkWidget *label = make_label_right(_("_Name:"));
  gtk_grid_attach(GTK_GRID(out.grid), label, 0, 0, 1, 1);
  out.name = make_entry(label);
  gtk_widget_set_hexpand(out.name, TRUE);
  gtk_entry_set_text(GTK_ENTRY(out.name), name ? name : "");
  // Enter in the name presses OK; while the name is empty OK is insensitive and Enter does not
  // accept the dialog.
  gtk_entry_set_activates_default(GTK_ENTRY(out.name), TRUE);
  gtk_grid_attach(GTK_GRID(out.grid), out.name, 1, 0, 1, 1);
  g_signal_connect(out.name, "changed", G_CALLBACK(cb_edit_name_changed), out.dialog);
  // The text was set before the handler was connected, so the first state of OK is worked out by
  // hand.
  cb_edit_name_changed(GTK_EDITABLE(out.name), out.dialog);
  gtk_widget_grab_focus(out.name);
  // Reaches only the widgets built so far; fields the kind adds to the grid later have to be shown
  // by the kind.
  gtk_widget_show_all(content);
  return out;
}

void ui_manage_rename_refused(ManageFrame *frame, GtkWindow *parent, const char *from, const char *to) {
  g_return_if_fail(frame != nullptr);
  // The format takes the old name first, then the new one. A null name becomes empty text, because
  // printf does not define "%s" with null.
  g_autofree gchar *text = g_strdup_printf(frame->texts.rename_refused.c_str(), from ? from : "", to ? to : "");
  ui_dialog_message(parent ? parent : frame_window(frame), GTK_MESSAGE_ERROR, _("Error"), "%s", text);
}

void ui_manage_frame_quick_add_refused(ManageFrame *frame, GtkWidget *entry, const char *text) {
  g_return_if_fail(frame != nullptr);
  // The hint and the entry are handled separately, so a call without an entry still shows the
  // text.
  if (frame->hint) {
    gtk_label_set_text(GTK_LABEL(frame->hint), text);
    gtk_style_context_remove_class(gtk_widget_get_style_context(frame->hint), "dim-label");
  }
  if (entry) gtk_style_context_add_class(gtk_widget_get_style_context(entry), "error");
}

void ui_manage_frame_renamed(ManageFrame *frame) {
  // GTK resizes the columns only once the view is realized, so this is meant for a dialog that is
  // already running.
  if (frame && frame->view) gtk_tree_view_columns_autosize(GTK_TREE_VIEW(frame->view));
}

// Constructors and helpers that give every window the same look: combo boxes
// built from the label tables, captions, headings, icon buttons, entries,
// containers and the tree-model functions the windows share.
//
// A constructor that takes a caption label makes the new widget the label's
// mnemonic widget. Text combo boxes keep the key of each row as its id,
// written in decimal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include <gtk/gtk.h>

#include "core/key-labels.h"

// ---------------------------------------------------------------- text combos

// Flags of make_daterange.
enum : int {
  DATERANGE_SHORT = 0x002,          // no day, week, fortnight and last-N-days groups
  DATERANGE_NO_CUSTOM = 0x100,      // no "Custom" row
  DATERANGE_CUSTOM_GREYED = 0x200,  // "Custom" listed but not selectable
};

GtkWidget *make_combo_text(GtkWidget *label);
GtkWidget *make_combo_keylabel(GtkWidget *label, const KeyLabel *table);
GtkWidget *make_combo_strings(GtkWidget *label, const char *const *strings);
// Row-separator function: a row whose text is empty is a separator.
gboolean ui_combo_separator_func_empty(GtkTreeModel *model, GtkTreeIter *iter, gpointer data);
// The active row's id read as a decimal integer; 0 when no row is active.
int ui_combo_get_active_id(GtkWidget *combo);
void ui_combo_set_active_id(GtkWidget *combo, int key);
GtkWidget *make_daterange(GtkWidget *label, int flags);
// Cell-data function: a row whose id (column GPOINTER_TO_INT(data)) reads as
// 1 is insensitive.
void make_daterange_set_sensitive(GtkCellLayout *layout, GtkCellRenderer *cell, GtkTreeModel *model,
                                  GtkTreeIter *iter, gpointer data);

// ---------------------------------------------------------------- icon combos

// Columns of the icon-label store.
enum : int { LST_ICONLABEL_KEY = 0, LST_ICONLABEL_ICON, LST_ICONLABEL_LABEL, LST_ICONLABEL_SHOWN };

// Row-separator function: a row whose key is the separator key.
gboolean ui_iconlabel_separator_func(GtkTreeModel *model, GtkTreeIter *iter, gpointer data);
// Column 0 of the active row; 0 when none. Works for any combo whose model
// holds an int in column 0.
int ui_combo_get_active_key(GtkWidget *combo);
// Activates the first row whose column 0 holds the key; nothing when none.
void ui_combo_set_active_key(GtkWidget *combo, int key);
GtkWidget *make_flag_combo(GtkWidget *label);

// Payment modes in the order of the Payment preference. In combo mode the
// modes the user hid are left out; in list mode every mode but "(none)".
void ui_paymode_store_fill(GtkListStore *store, bool list_mode);
GtkWidget *make_paymode_combo(GtkWidget *label);
// The preferences page's reorderable list with a tick box per mode.
GtkWidget *make_paymode_listview();
// Writes the Payment preference from the list's rows in display order.
void ui_paymode_listview_save_order(GtkWidget *treeview);

// ---------------------------------------------------------------- labels

GtkWidget *make_label_heading(const char *text);
GtkWidget *make_label_dim(const char *text);
GtkWidget *make_label_left(const char *mnemonic);
GtkWidget *make_label_right(const char *mnemonic);
GtkWidget *make_label_xy(const char *mnemonic, float xalign, float yalign);
// A small link label; target and text are escaped for the markup.
GtkWidget *make_label_link(const char *target, const char *text);
void ui_label_set_integer(GtkWidget *label, int value);
// Makes the widget the caption's mnemonic widget; nothing when label is NULL.
void ui_label_set_mnemonic_widget(GtkWidget *label, GtkWidget *widget);

// One attribute of ui_label_set_attributes. The value kind follows the type:
// language, family: text; style, weight, variant, stretch, size, underline,
// strikethrough, rise: int; font description: pointer (copied); foreground,
// background: colour; scale: double.
using LabelAttrValue = std::variant<int, double, std::string, PangoColor, const PangoFontDescription *>;
struct LabelAttr {
  PangoAttrType type;
  LabelAttrValue value;
};
// Replaces the label's attributes by the given ones, each spanning the whole
// text. The list ends at the first pair of another type, or whose value is of
// the wrong kind.
void ui_label_set_attributes(GtkWidget *label, std::initializer_list<LabelAttr> attrs);

// ---------------------------------------------------------------- images, buttons, menus

GtkWidget *make_image(const char *icon_name);
GtkWidget *make_image_toolbar(const char *icon_name);
GtkWidget *make_image_dialog(const char *icon_name);
// The tooltip of a control that shows no text, also given to assistive
// technology as its name.
void ui_widget_set_tooltip_name(GtkWidget *widget, const char *text);
// Assistive technology names a control without text of its own after the
// caption beside it.
void ui_widget_set_caption(GtkWidget *widget, GtkWidget *caption);
GtkWidget *make_image_button(const char *icon_name, const char *tooltip);
GtkWidget *make_image_toggle_button(const char *icon_name, const char *tooltip);
// Large-toolbar icon unless the IconSymbolic preference is on.
GtkWidget *make_image_button_toolbar(const char *icon_name, const char *tooltip);
GtkWidget *make_image_toggle_button_toolbar(const char *icon_name, const char *tooltip);
// A tool button appended at the end of the toolbar.
GtkWidget *make_toolbar_button(GtkWidget *toolbar, const char *icon_name, const char *label, const char *tooltip);
// Kind 1: copy to the clipboard ("win.resclip", "win.detclip"); any other
// kind: export ("win.rescsv", "win.detcsv").
GtkWidget *make_menubutton_copy_export(int kind, const char *tooltip);
// Appends an item carrying a new submenu; gives the submenu and, when asked,
// the item.
GtkWidget *make_submenu(GtkWidget *menushell, const char *mnemonic, GtkWidget **out_item);
GtkWidget *make_menu_item(GtkWidget *menushell, const char *mnemonic);

// ---------------------------------------------------------------- entries

GtkWidget *make_entry(GtkWidget *label);
GtkWidget *make_entry_maxlen(GtkWidget *label, int maxlen);
GtkWidget *make_search_entry();
// Completion over a snapshot of the wallet's memo texts.
GtkWidget *make_memo_entry(GtkWidget *label);
void ui_entry_set_text(GtkWidget *entry, const char *text);
// Enter in every text entry below root (those of pickers and date and
// amount entries too) activates the window's default response.
void ui_entries_activate_default(GtkWidget *root);
// Appends the word after one blank unless the text already contains it.
void ui_entry_append_word(GtkWidget *entry, const char *word);
// When the entry's text differs from value (exact comparison), value becomes
// the text and the result is true; otherwise false and value is kept.
bool ui_entry_update_string(GtkWidget *entry, std::string &value);

// ---------------------------------------------------------------- containers and windows

GtkWidget *make_scrolled_window(GtkPolicyType hpolicy, GtkPolicyType vpolicy);
// The same with an etched-in frame: the frame around every list.
GtkWidget *make_scrolled_window_framed(GtkPolicyType hpolicy, GtkPolicyType vpolicy);
// A popover relative to the widget holding the child (shown, margins 10).
GtkWidget *make_popover(GtkWidget *relative_to, GtkWidget *child, GtkPositionType position);

void ui_window_set_child(GtkWidget *window, GtkWidget *child);
// Makes a shown window as tall as its content asks, within its screen's
// work area: content that can scroll scrolls only on a small screen.
void ui_window_grow_to_natural(GtkWidget *window);
// Ctrl+W closes the window (every window but the main window).
void ui_window_close_accel_add(GtkWidget *window);
void ui_popover_set_child(GtkWidget *popover, GtkWidget *child);
void ui_frame_set_child(GtkWidget *frame, GtkWidget *child);
void ui_overlay_set_child(GtkWidget *overlay, GtkWidget *child);
void ui_scrolled_set_child(GtkWidget *scrolled, GtkWidget *child);
void ui_revealer_set_child(GtkWidget *revealer, GtkWidget *child);
void ui_expander_set_child(GtkWidget *expander, GtkWidget *child);

// Neither expands nor fills, no extra space.
void ui_box_pack_start(GtkWidget *box, GtkWidget *child);
void ui_box_pack_end(GtkWidget *box, GtkWidget *child);
// Expands and fills.
void ui_box_pack_start_expand(GtkWidget *box, GtkWidget *child);

void ui_widget_destroy(GtkWidget *widget);
// Ignores an argument that is not a widget.
void ui_widget_set_visible(GtkWidget *widget, bool visible);
void ui_widget_set_margins(GtkWidget *widget, int top, int end, int bottom, int start);
void ui_widget_set_margin_all(GtkWidget *widget, int margin);
// Runs main-loop iterations while events are pending.
void ui_events_process_pending();

// Selection links above lists.
enum : int { SELECT_MODE_NONE = 0, SELECT_MODE_ALL = 1, SELECT_MODE_NON = 2, SELECT_MODE_INV = 3 };
// "all" 1, "non" 2, "inv" 3, anything else (NULL too) 0.
int ui_select_mode_from_uri(const char *uri);

// ---------------------------------------------------------------- trees

// Reports the selected row as changed so that it is drawn again.
void ui_treeview_selected_row_changed(GtkWidget *treeview);
// The first top-level row whose pointer column holds the pointer.
bool ui_treemodel_find_iter_by_pointer(GtkTreeModel *model, int column, gpointer pointer, GtkTreeIter *iter);
void ui_treestore_remove_with_children(GtkTreeStore *store, GtkTreeIter *iter);
GtkTreeViewColumn *ui_treeview_get_column_by_sortid(GtkTreeView *treeview, int sort_id);

// A run-last signal without parameters whose class handler sits at the
// given offset of the class record (the "changed" signals of the kit).
guint ui_signal_new_notify(const char *name, GType type, guint class_offset);

// The first direct child whose buildable name equals the name (ASCII case
// ignored), or NULL.
GtkWidget *ui_container_find_child_by_name(GtkWidget *container, const char *name);
// Action buttons, from the start: close, cancel, last, apply, forward, back.
void ui_assistant_reorder_buttons(GtkWidget *assistant);

/*
 * Small constructors and helpers for GTK widgets: combos, labels, buttons, menus, entries,
 * containers and trees. The combos come in two forms, which need matching accessors: text combos
 * keep the key as a decimal string id, icon combos keep it as an integer in column 0. Payment
 * modes travel from the preferences into a store, are toggled and reordered in a list view, and
 * are written back with the sign as the shown flag. Most constructors return a new widget that the
 * caller still has to place in a container. Labels, tables and preferences come from shared
 * program data, and several helpers accept NULL for optional arguments.
 */
#include "widgets/ui-widgets.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"

namespace {

// The empty string is kept from gettext, which would answer it with the header of the translation
// catalogue.
const char *translated(const char *label) { return (label && *label) ? _(label) : ""; }

// The table's rows appended to a text combo's store (given apart, as it may
// be detached from the combo while it fills), as gtk_combo_box_text_append
// would: the label translated, the key as the id.
void keylabels_append(GtkComboBox *combo, GtkTreeModel *store, const KeyLabel *table) {
  // The column numbers are asked of the combo, not of the store, because the combo keeps them
  // while the store is detached.
  const int text_column = gtk_combo_box_get_entry_text_column(combo);
  const int id_column = gtk_combo_box_get_id_column(combo);
  const int n = ui_keylabel_count(table);
  for (int i = 0; i < n; ++i) {
    // Sixteen bytes hold any 32-bit number, at most 11 characters and the NUL.
    char id[16];
    g_snprintf(id, sizeof id, "%d", table[i].key);
    gtk_list_store_insert_with_values(GTK_LIST_STORE(store), nullptr, -1, text_column, translated(table[i].label),
                                      id_column, id, -1);
  }
}

void combo_text_append_keylabels(GtkWidget *combo, const KeyLabel *table) {
  keylabels_append(GTK_COMBO_BOX(combo), gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), table);
}

// Takes the combo's model away from it and from its popup menu, which
// otherwise keeps the old model and builds a menu item for every row added
// and again at every setting (unsetting the model leaves the menu's alone).
// An empty store of the same columns takes its place; the caller sets the
// model back once it is filled and the combo set up.
GtkTreeModel *combo_model_detach(GtkComboBox *combo) {
  // The extra reference keeps the model alive when the combo lets go of it below. It passes to the
  // caller, who has to release it.
  GtkTreeModel *model = GTK_TREE_MODEL(g_object_ref(gtk_combo_box_get_model(combo)));
  const int n = gtk_tree_model_get_n_columns(model);
  std::vector<GType> types(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) types[static_cast<size_t>(i)] = gtk_tree_model_get_column_type(model, i);
  g_autoptr(GtkListStore) empty = gtk_list_store_newv(n, types.data());
  gtk_combo_box_set_model(combo, GTK_TREE_MODEL(empty));
  return model;
}

// An empty label marks a separator row. The label is read without a NULL check, so every row
// counted in the table needs a string.
bool keylabel_has_separator(const KeyLabel *table) {
  const int n = ui_keylabel_count(table);
  for (int i = 0; i < n; ++i)
    if (table[i].label[0] == '\0') return true;
  return false;
}

// Key, icon name, label, shown.
GtkListStore *ui_iconlabel_store_new() {
  // The order must agree with the LST_ICONLABEL_ constants used as column numbers. The key has to
  // stay in column 0, where the active-key functions read it.
  return gtk_list_store_new(4, G_TYPE_INT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN);
}

// The label is translated here, so tables hold the untranslated text. Combos do not display the
// shown flag; the payment mode list shows it as a check box.
void iconlabel_store_append(GtkListStore *store, const KeyIconLabel &row, bool shown) {
  GtkTreeIter iter;
  gtk_list_store_insert_with_values(store, &iter, -1, LST_ICONLABEL_KEY, row.key, LST_ICONLABEL_ICON,
                                    row.iconname, LST_ICONLABEL_LABEL, translated(row.label),
                                    LST_ICONLABEL_SHOWN, shown, -1);
}

// Takes over the caller's reference of the store.
GtkWidget *make_combo_iconlabel(GtkWidget *label, GtkListStore *store) {
  // The combo takes its own reference, after which the caller's is released and the store belongs
  // to the combo alone.
  GtkWidget *combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkCellRenderer *icon = gtk_cell_renderer_pixbuf_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), icon, FALSE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), icon, "icon-name", LST_ICONLABEL_ICON, nullptr);
  GtkCellRenderer *text = gtk_cell_renderer_text_new();
  g_object_set(text, "xpad", 6, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), text, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), text, "text", LST_ICONLABEL_LABEL, nullptr);
  // The first row is selected here, so the store should be filled before this function is called.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  ui_label_set_mnemonic_widget(label, combo);
  return combo;
}

// A toggle renderer only reports the click; the check mark changes because the flag in the model
// is flipped. data is the store itself, and path names the clicked row.
void ui_paymode_listview_cb_toggled(GtkCellRendererToggle *, gchar *path, gpointer data) {
  GtkTreeModel *model = GTK_TREE_MODEL(data);
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_from_string(model, &iter, path)) return;
  gboolean shown = FALSE;
  gtk_tree_model_get(model, &iter, LST_ICONLABEL_SHOWN, &shown, -1);
  gtk_list_store_set(GTK_LIST_STORE(model), &iter, LST_ICONLABEL_SHOWN, !shown, -1);
}

GtkWidget *make_label_aligned(const char *mnemonic, GtkAlign halign) {
  GtkWidget *label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_widget_set_halign(label, halign);
  gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
  return label;
}

GtkWidget *make_image_sized(const char *icon_name, GtkIconSize size) {
  return gtk_image_new_from_icon_name(icon_name, size);
}

// Creates the button through its type, so plain and toggle buttons share one path. A button with
// only an image has no text for assistive tools, which is why the tooltip also becomes its
// accessible name.
GtkWidget *make_image_button_of_type(GType type, const char *icon_name, const char *tooltip, bool flat,
                                     bool large) {
  GtkWidget *image = GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "icon-name", icon_name, nullptr));
  if (large) g_object_set(image, "icon-size", GTK_ICON_SIZE_LARGE_TOOLBAR, nullptr);
  GtkWidget *button = GTK_WIDGET(g_object_new(type, "image", image, nullptr));
  ui_widget_set_tooltip_name(button, tooltip);
  if (flat) gtk_style_context_add_class(gtk_widget_get_style_context(button), GTK_STYLE_CLASS_FLAT);
  return button;
}

// Without loaded preferences this is false, and toolbar buttons then get the large icon size.
bool symbolic_icons() { return PREFS && PREFS->IconSymbolic; }

}  // namespace

// ---------------------------------------------------------------- text combos

GtkWidget *make_combo_text(GtkWidget *label) {
  GtkWidget *combo = gtk_combo_box_text_new();
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  // Lets long entries be cut with an ellipsis instead of widening the combo. The renderer belongs
  // to the combo; only the list around it is freed.
  if (g_list_length(cells) == 1)
    g_object_set(cells->data, "ellipsize", PANGO_ELLIPSIZE_END, "ellipsize-set", TRUE, nullptr);
  g_list_free(cells);
  ui_label_set_mnemonic_widget(label, combo);
  return combo;
}

// Row ids are the decimal keys of the table, so the choice is read and set with the active-id
// functions. The separator function is installed only when the table has an empty label.
GtkWidget *make_combo_keylabel(GtkWidget *label, const KeyLabel *table) {
  GtkWidget *combo = make_combo_text(label);
  combo_text_append_keylabels(combo, table);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  if (keylabel_has_separator(table))
    gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(combo), ui_combo_separator_func_empty, nullptr,
                                         nullptr);
  return combo;
}

// The ids are the positions in the NULL-terminated array: the third string has id "2". A NULL
// array gives an empty combo. Empty strings are not drawn as separators here.
GtkWidget *make_combo_strings(GtkWidget *label, const char *const *strings) {
  GtkWidget *combo = make_combo_text(label);
  for (int i = 0; strings && strings[i]; ++i) {
    char id[16];
    g_snprintf(id, sizeof id, "%d", i);
    gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(combo), id, translated(strings[i]));
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  return combo;
}

// Serves as the separator test of the text combos, and also treats a row without any text as a
// separator.
gboolean ui_combo_separator_func_empty(GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // Column 0 is the text column of a GtkComboBoxText.
  g_autofree gchar *text = nullptr;
  gtk_tree_model_get(model, iter, 0, &text, -1);
  return text == nullptr || text[0] == '\0';
}

// Returns the key of a text combo. 0 stands both for no active row and for a row whose id is "0",
// so callers that must tell them apart have to ask the combo itself.
int ui_combo_get_active_id(GtkWidget *combo) {
  g_return_val_if_fail(GTK_IS_COMBO_BOX(combo), 0);
  const char *id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(combo));
  return id ? static_cast<int>(g_ascii_strtoll(id, nullptr, 10)) : 0;
}

// An id that no row has leaves the current choice unchanged.
void ui_combo_set_active_id(GtkWidget *combo, int key) {
  g_return_if_fail(GTK_IS_COMBO_BOX(combo));
  char id[16];
  g_snprintf(id, sizeof id, "%d", key);
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(combo), id);
}

// Greys the row with id 1. The renderer is shared by all rows, so the property has to be set to
// true again for the others; setting it only for the greyed row would let it carry over.
void make_daterange_set_sensitive(GtkCellLayout *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                  gpointer data) {
  const int id_column = GPOINTER_TO_INT(data);
  g_return_if_fail(id_column >= 0);
  g_autofree gchar *id = nullptr;
  gtk_tree_model_get(model, iter, id_column, &id, -1);
  const bool custom = id && g_ascii_strtoll(id, nullptr, 10) == 1;
  g_object_set(cell, "sensitive", !custom, nullptr);
}

// Assembles the date range choices from several tables in a fixed order, with the flags leaving
// out or greying some of them. No row is selected here; the caller does that.
GtkWidget *make_daterange(GtkWidget *label, int flags) {
  GtkWidget *combo = make_combo_text(label);
  GtkComboBox *box = GTK_COMBO_BOX(combo);
  // Filled and set up with its model detached: the wrapped popup menu is
  // then built once, when the model comes back, not at every row and setting.
  g_autoptr(GtkTreeModel) model = combo_model_detach(box);
  auto append = [&](const KeyLabel *table) { keylabels_append(box, model, table); };
  // The short form leaves out the near and last-days tables.
  if (!(flags & DATERANGE_SHORT)) append(labels_daterange_near);
  append(labels_daterange_period);
  append(labels_daterange_todate);
  if (!(flags & DATERANGE_SHORT)) append(labels_daterange_lastdays);
  append(labels_daterange_other);
  if (!(flags & DATERANGE_NO_CUSTOM)) append(labels_daterange_custom);

  // Greying keeps the custom entry in the list but makes it look unavailable, as opposed to
  // DATERANGE_NO_CUSTOM, which leaves it out. The id column travels as the callback's data
  // pointer.
  if (flags & DATERANGE_CUSTOM_GREYED) {
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    if (g_list_length(cells) == 1)
      gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(combo), GTK_CELL_RENDERER(cells->data),
                                         make_daterange_set_sensitive,
                                         GINT_TO_POINTER(gtk_combo_box_get_id_column(box)), nullptr);
    g_list_free(cells);
  }
  // The popup lays its rows out in three columns.
  gtk_combo_box_set_wrap_width(box, 3);
  gtk_combo_box_set_row_separator_func(box, ui_combo_separator_func_empty, nullptr, nullptr);
  // This has to come last, after rows, renderer function, wrap width and separator function. The
  // combo takes its own reference and the local one is released on return.
  gtk_combo_box_set_model(box, model);
  return combo;
}

// ---------------------------------------------------------------- icon combos

gboolean ui_iconlabel_separator_func(GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // Icon combos mark separators by a reserved key rather than by an empty label.
  int key = 0;
  gtk_tree_model_get(model, iter, LST_ICONLABEL_KEY, &key, -1);
  return key == LABEL_SEPARATOR_KEY;
}

// Reads column 0 as an integer, so it suits the icon combos and not the text combos, where column
// 0 is a string. 0 also means that no row is active.
int ui_combo_get_active_key(GtkWidget *combo) {
  g_return_val_if_fail(GTK_IS_COMBO_BOX(combo), 0);
  GtkTreeIter iter;
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), &iter)) return 0;
  int key = 0;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, 0, &key, -1);
  return key;
}

// Selects the first row whose integer key matches. A key that is not in the store leaves the
// choice as it was.
void ui_combo_set_active_key(GtkWidget *combo, int key) {
  g_return_if_fail(GTK_IS_COMBO_BOX(combo));
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
       ok = gtk_tree_model_iter_next(model, &iter)) {
    int k = 0;
    gtk_tree_model_get(model, &iter, 0, &k, -1);
    if (k == key) {
      gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
      return;
    }
  }
}

GtkWidget *make_flag_combo(GtkWidget *label) {
  GtkListStore *store = ui_iconlabel_store_new();
  const int n = ui_keyiconlabel_count(labels_flag);
  for (int i = 0; i < n; ++i) iconlabel_store_append(store, labels_flag[i], false);
  GtkWidget *combo = make_combo_iconlabel(label, store);
  gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(combo), ui_iconlabel_separator_func, nullptr, nullptr);
  // Replaces the default choice of the first row by the one with key -1, if the table has it.
  ui_combo_set_active_key(combo, -1);
  return combo;
}

// Each preference entry holds a mode key whose sign tells whether it is shown. The combo takes
// entries from 0 upwards, the list takes all but 0. For the entries 0, 3, -5 the combo gets 0 and
// 3, while the list gets 3 ticked and 5 unticked.
void ui_paymode_store_fill(GtkListStore *store, bool list_mode) {
  g_return_if_fail(GTK_IS_LIST_STORE(store) && PREFS);
  for (int v : PREFS->Payment) {
    if (list_mode && v == 0) continue;
    if (!list_mode && v < 0) continue;
    // The label table is indexed by the plain key, so the sign is removed for the lookup; it
    // survives in the shown flag.
    const KeyIconLabel *row = ui_keyiconlabel_find(labels_paymode, std::abs(v));
    if (!row->label) continue;
    iconlabel_store_append(store, *row, v > 0);
  }
}

// If the preferences are not loaded the fill stops early and the combo is empty.
GtkWidget *make_paymode_combo(GtkWidget *label) {
  GtkListStore *store = ui_iconlabel_store_new();
  ui_paymode_store_fill(store, false);
  return make_combo_iconlabel(label, store);
}

// The editable form of the payment modes: ticks choose what is shown, dragging rows sets the
// order. Both act on the store only; ui_paymode_listview_save_order has to be called, while the
// view still exists, to bring them into the preferences.
GtkWidget *make_paymode_listview() {
  GtkListStore *store = ui_iconlabel_store_new();
  ui_paymode_store_fill(store, true);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  // Built-in drag reordering moves the rows in the list store itself, so walking the store later
  // gives the new order.
  gtk_tree_view_set_reorderable(GTK_TREE_VIEW(view), TRUE);

  GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
  GtkTreeViewColumn *column =
      gtk_tree_view_column_new_with_attributes(nullptr, toggle, "active", LST_ICONLABEL_SHOWN, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  // The store is passed as a plain pointer; the view that owns the renderer also keeps the store
  // alive.
  g_signal_connect(toggle, "toggled", G_CALLBACK(ui_paymode_listview_cb_toggled), store);

  column = gtk_tree_view_column_new_with_attributes(nullptr, gtk_cell_renderer_pixbuf_new(), "icon-name",
                                                    LST_ICONLABEL_ICON, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  column = gtk_tree_view_column_new_with_attributes(nullptr, gtk_cell_renderer_text_new(), "text",
                                                    LST_ICONLABEL_LABEL, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return view;
}

// The reverse of filling the list: row order becomes slot order, and an unticked row is stored as
// a negative key. Rows 3 ticked and 5 unticked are written as 0, 3, -5.
void ui_paymode_listview_save_order(GtkWidget *treeview) {
  g_return_if_fail(GTK_IS_TREE_VIEW(treeview) && PREFS);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(treeview));
  // Slot 0 is reserved for key 0, which the list leaves out, so the rows begin at slot 1.
  PREFS->Payment[0] = 0;
  size_t slot = 1;
  GtkTreeIter iter;
  // The walk also ends when the slots are used up, so it cannot write past the preference array.
  for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok && slot < PREFS->Payment.size();
       ok = gtk_tree_model_iter_next(model, &iter)) {
    int key = 0;
    gboolean shown = FALSE;
    gtk_tree_model_get(model, &iter, LST_ICONLABEL_KEY, &key, LST_ICONLABEL_SHOWN, &shown, -1);
    PREFS->Payment[slot++] = shown ? key : -key;
  }
}

// ---------------------------------------------------------------- labels

GtkWidget *make_label_heading(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  // The weight is an attribute, not markup, so the text may contain any characters, and text set
  // later is bold too.
  ui_label_set_attributes(label, {{PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD}});
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_widget_set_valign(label, GTK_ALIGN_CENTER);
  return label;
}

GtkWidget *make_label_dim(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  gtk_style_context_add_class(gtk_widget_get_style_context(label), GTK_STYLE_CLASS_DIM_LABEL);
  // The scale attribute needs a floating-point value, which PANGO_SCALE_SMALL is; an integer would
  // be refused by the attribute builder.
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}});
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  return label;
}

GtkWidget *make_label_left(const char *mnemonic) { return make_label_aligned(mnemonic, GTK_ALIGN_START); }

GtkWidget *make_label_right(const char *mnemonic) { return make_label_aligned(mnemonic, GTK_ALIGN_END); }

// Aligns the text within the space the label is given, whereas the left and right variants align
// the label widget itself within its parent.
GtkWidget *make_label_xy(const char *mnemonic, float xalign, float yalign) {
  GtkWidget *label = gtk_label_new_with_mnemonic(mnemonic);
  gtk_label_set_xalign(GTK_LABEL(label), xalign);
  gtk_label_set_yalign(GTK_LABEL(label), yalign);
  return label;
}

GtkWidget *make_label_link(const char *target, const char *text) {
  // Both parts are escaped before they enter the markup; a bare ampersand in a target or text
  // would make it invalid. NULL becomes an empty string.
  g_autofree gchar *markup = g_markup_printf_escaped("<a href=\"%s\">%s</a>", target ? target : "", text ? text : "");
  GtkWidget *label = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(label), markup);
  // Keeps the link in its normal colour after it has been clicked.
  gtk_label_set_track_visited_links(GTK_LABEL(label), FALSE);
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}});
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  return label;
}

// A missing label, or a widget that is not a label, is ignored silently, so constructors can pass
// on their optional caption unchecked.
void ui_label_set_mnemonic_widget(GtkWidget *label, GtkWidget *widget) {
  if (label && GTK_IS_LABEL(label)) gtk_label_set_mnemonic_widget(GTK_LABEL(label), widget);
}

void ui_label_set_integer(GtkWidget *label, int value) {
  g_return_if_fail(GTK_IS_LABEL(label));
  char text[16];
  g_snprintf(text, sizeof text, "%d", value);
  gtk_label_set_text(GTK_LABEL(label), text);
}

namespace {

// The attribute of one pair, or NULL when the type is unknown or the value is
// of the wrong kind.
PangoAttribute *label_attr_new(const LabelAttr &a) {
  // Each pointer is set only when the value holds exactly that type, so at most one is not NULL.
  // The cases below test the one they need, which is how a value of the wrong kind leads to NULL.
  const int *i = std::get_if<int>(&a.value);
  const double *d = std::get_if<double>(&a.value);
  const std::string *s = std::get_if<std::string>(&a.value);
  const PangoColor *c = std::get_if<PangoColor>(&a.value);
  auto *const *f = std::get_if<const PangoFontDescription *>(&a.value);
  switch (a.type) {
    case PANGO_ATTR_LANGUAGE:
      return s ? pango_attr_language_new(pango_language_from_string(s->c_str())) : nullptr;
    case PANGO_ATTR_FAMILY:
      return s ? pango_attr_family_new(s->c_str()) : nullptr;
    case PANGO_ATTR_STYLE:
      // Enumeration values arrive as plain integers and are cast back to the type that Pango
      // expects.
      return i ? pango_attr_style_new(static_cast<PangoStyle>(*i)) : nullptr;
    case PANGO_ATTR_WEIGHT:
      return i ? pango_attr_weight_new(static_cast<PangoWeight>(*i)) : nullptr;
    case PANGO_ATTR_VARIANT:
      return i ? pango_attr_variant_new(static_cast<PangoVariant>(*i)) : nullptr;
    case PANGO_ATTR_STRETCH:
      return i ? pango_attr_stretch_new(static_cast<PangoStretch>(*i)) : nullptr;
    case PANGO_ATTR_SIZE:
      // The size is in Pango units, 1024 to the point: 10 points are 10240.
      return i ? pango_attr_size_new(*i) : nullptr;
    case PANGO_ATTR_FONT_DESC:
      // Both the right kind of value and a description that is not NULL are needed.
      return (f && *f) ? pango_attr_font_desc_new(*f) : nullptr;
    case PANGO_ATTR_FOREGROUND:
      return c ? pango_attr_foreground_new(c->red, c->green, c->blue) : nullptr;
    case PANGO_ATTR_BACKGROUND:
      return c ? pango_attr_background_new(c->red, c->green, c->blue) : nullptr;
    case PANGO_ATTR_UNDERLINE:
      return i ? pango_attr_underline_new(static_cast<PangoUnderline>(*i)) : nullptr;
    case PANGO_ATTR_STRIKETHROUGH:
      return i ? pango_attr_strikethrough_new(*i != 0) : nullptr;
    case PANGO_ATTR_RISE:
      return i ? pango_attr_rise_new(*i) : nullptr;
    case PANGO_ATTR_SCALE:
      // The scale is a factor on the font size, so 1.0 leaves it unchanged.
      return d ? pango_attr_scale_new(*d) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace

// Replaces the label's whole attribute list. Attributes are applied in the given order up to the
// first one that cannot be built; those before it still take effect.
void ui_label_set_attributes(GtkWidget *label, std::initializer_list<LabelAttr> attrs) {
  g_return_if_fail(GTK_IS_LABEL (label));
  PangoAttrList *list = pango_attr_list_new();
  for (const LabelAttr &a : attrs) {
    PangoAttribute *attr = label_attr_new(a);
    if (!attr) break;
    // The open range covers the whole text whatever its length, so the attributes stay valid when
    // the label's text changes.
    attr->start_index = PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING;
    attr->end_index = PANGO_ATTR_INDEX_TO_TEXT_END;
    // The list takes ownership of the attribute, so it is not freed here.
    pango_attr_list_insert(list, attr);
  }
  gtk_label_set_attributes(GTK_LABEL(label), list);
  // The label holds its own reference to the list.
  pango_attr_list_unref(list);
}

// ---------------------------------------------------------------- images, buttons, menus

GtkWidget *make_image(const char *icon_name) { return make_image_sized(icon_name, GTK_ICON_SIZE_BUTTON); }

GtkWidget *make_image_toolbar(const char *icon_name) {
  return make_image_sized(icon_name, GTK_ICON_SIZE_LARGE_TOOLBAR);
}

GtkWidget *make_image_dialog(const char *icon_name) { return make_image_sized(icon_name, GTK_ICON_SIZE_DIALOG); }

// Gives widgets without visible text a name for screen readers. With NULL the tooltip is removed,
// but an accessible name set earlier remains.
void ui_widget_set_tooltip_name(GtkWidget *widget, const char *text) {
  g_return_if_fail(GTK_IS_WIDGET(widget));
  gtk_widget_set_tooltip_text(widget, text);
  if (text) atk_object_set_name(gtk_widget_get_accessible(widget), text);
}

// Links a caption to a widget for assistive tools only. Unlike a mnemonic widget, it gives the
// caption no keyboard shortcut to the widget.
void ui_widget_set_caption(GtkWidget *widget, GtkWidget *caption) {
  g_return_if_fail(GTK_IS_WIDGET(widget) && GTK_IS_WIDGET(caption));
  atk_object_add_relationship(gtk_widget_get_accessible(widget), ATK_RELATION_LABELLED_BY,
                              gtk_widget_get_accessible(caption));
}

GtkWidget *make_image_button(const char *icon_name, const char *tooltip) {
  return make_image_button_of_type(GTK_TYPE_BUTTON, icon_name, tooltip, false, false);
}

GtkWidget *make_image_toggle_button(const char *icon_name, const char *tooltip) {
  return make_image_button_of_type(GTK_TYPE_TOGGLE_BUTTON, icon_name, tooltip, false, false);
}

GtkWidget *make_image_button_toolbar(const char *icon_name, const char *tooltip) {
  // Symbolic icons keep the normal image size; other icons are enlarged for the toolbar. The
  // preference is read once, when the button is made.
  return make_image_button_of_type(GTK_TYPE_BUTTON, icon_name, tooltip, false, !symbolic_icons());
}

GtkWidget *make_image_toggle_button_toolbar(const char *icon_name, const char *tooltip) {
  return make_image_button_of_type(GTK_TYPE_TOGGLE_BUTTON, icon_name, tooltip, false, !symbolic_icons());
}

// Appends the item at the end of the toolbar, which becomes its owner. The label is the item's
// text for toolbar styles that show it.
GtkWidget *make_toolbar_button(GtkWidget *toolbar, const char *icon_name, const char *label, const char *tooltip) {
  g_return_val_if_fail(GTK_IS_TOOLBAR(toolbar), nullptr);
  GtkWidget *button = GTK_WIDGET(g_object_new(GTK_TYPE_TOOL_BUTTON, "icon-name", icon_name, "label", label, nullptr));
  if (tooltip) gtk_widget_set_tooltip_text(button, tooltip);
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar), GTK_TOOL_ITEM(button), -1);
  return button;
}

// Kind 1 makes the copy menu, any other value the export menu. The entries name actions with the
// "win." prefix, so the window that holds the button must provide them; an entry whose action is
// not found cannot be used.
GtkWidget *make_menubutton_copy_export(int kind, const char *tooltip) {
  const bool copy = kind == 1;
  GtkWidget *button = gtk_menu_button_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(button), GTK_STYLE_CLASS_FLAT);
  gtk_button_set_image(GTK_BUTTON(button), make_image_toolbar(copy ? "jv-content-copy" : "jv-file-export"));
  ui_widget_set_tooltip_name(button, tooltip);

  // The models are reference counted: the menu keeps the section and the button keeps the menu, so
  // the local references can go at the end.
  g_autoptr(GMenu) menu = g_menu_new();
  g_autoptr(GMenu) section = g_menu_new();
  if (copy) {
    g_menu_append(section, _("Copy _Result"), "win.resclip");
    g_menu_append(section, _("Copy _Detail"), "win.detclip");
  } else {
    g_menu_append(section, _("Export _Result..."), "win.rescsv");
    g_menu_append(section, _("Export _Detail..."), "win.detcsv");
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(button), G_MENU_MODEL(menu));
  return button;
}

// Returns the submenu, ready to take items, rather than the item that opens it. A caller that
// needs that item, for instance to hide it, passes out_item.
GtkWidget *make_submenu(GtkWidget *menushell, const char *mnemonic, GtkWidget **out_item) {
  g_return_val_if_fail(GTK_IS_MENU_SHELL(menushell), nullptr);
  GtkWidget *item = gtk_menu_item_new_with_mnemonic(mnemonic);
  GtkWidget *submenu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  gtk_menu_shell_append(GTK_MENU_SHELL(menushell), item);
  if (out_item) *out_item = item;
  return submenu;
}

GtkWidget *make_menu_item(GtkWidget *menushell, const char *mnemonic) {
  g_return_val_if_fail(GTK_IS_MENU_SHELL(menushell), nullptr);
  GtkWidget *item = gtk_menu_item_new_with_mnemonic(mnemonic);
  gtk_menu_shell_append(GTK_MENU_SHELL(menushell), item);
  return item;
}

// ---------------------------------------------------------------- entries

GtkWidget *make_entry(GtkWidget *label) {
  GtkWidget *entry = gtk_entry_new();
  ui_label_set_mnemonic_widget(label, entry);
  return entry;
}

// The limit counts characters, and two more are added to the width so that the longest text fits
// without scrolling.
GtkWidget *make_entry_maxlen(GtkWidget *label, int maxlen) {
  GtkWidget *entry = make_entry(label);
  gtk_entry_set_max_length(GTK_ENTRY(entry), maxlen);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), maxlen + 2);
  return entry;
}

GtkWidget *make_search_entry() {
  GtkWidget *entry = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry), _("Search..."));
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 24);
  // The entry takes Escape: it empties the search, and in a dialog an empty
  // search lets Escape close the dialog as anywhere else.
  g_signal_connect(entry, "stop-search", G_CALLBACK(+[](GtkSearchEntry *search, gpointer) {
                     // The first Escape only empties a filled search. The next one finds it empty
                     // and closes the window, but only if that is a dialog; a main window stays
                     // open.
                     if (*gtk_entry_get_text(GTK_ENTRY(search))) {
                       gtk_entry_set_text(GTK_ENTRY(search), "");
                       return;
                     }
                     GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(search));
                     if (GTK_IS_DIALOG(top)) gtk_window_close(GTK_WINDOW(top));
                   }),
                   nullptr);
  return entry;
}

// Offers the known memos as completions. They are copied when the entry is made, so memos added
// later do not appear in it. Without GLOBALS the completion list is empty.
GtkWidget *make_memo_entry(GtkWidget *label) {
  GtkWidget *entry = make_entry(label);
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  if (GLOBALS)
    for (const std::string &memo : GLOBALS->memo_set) {
      GtkTreeIter iter;
      gtk_list_store_insert_with_values(store, &iter, -1, 0, memo.c_str(), -1);
    }
  GtkEntryCompletion *completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
  gtk_entry_completion_set_text_column(completion, 0);
  gtk_entry_set_completion(GTK_ENTRY(entry), completion);
  // The completion now holds the store and the entry holds the completion, so both local
  // references are released.
  g_object_unref(store);
  g_object_unref(completion);
  return entry;
}

// Walks the widget tree below root, so that Enter in a text entry triggers the window's default
// button. It has to run after the entries have been added, as later ones are not reached.
void ui_entries_activate_default(GtkWidget *root) {
  g_return_if_fail(GTK_IS_WIDGET(root));
  // A spin button is also an entry by type and has to be excluded explicitly; Enter there is left
  // to the spin button.
  if (GTK_IS_ENTRY(root) && !GTK_IS_SPIN_BUTTON(root)) gtk_entry_set_activates_default(GTK_ENTRY(root), TRUE);
  if (!GTK_IS_CONTAINER(root)) return;
  // Only the list is freed automatically; the child widgets in it are borrowed.
  g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList *l = children; l; l = l->next) ui_entries_activate_default(GTK_WIDGET(l->data));
}

void ui_entry_set_text(GtkWidget *entry, const char *text) {
  g_return_if_fail(GTK_IS_ENTRY(entry));
  gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
}

// Adds the word at the end, with a space before it unless the entry is empty. The presence test
// looks for a substring, so "car" is not added to an entry that contains "card".
void ui_entry_append_word(GtkWidget *entry, const char *word) {
  g_return_if_fail(GTK_IS_ENTRY(entry) && word);
  const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (strstr(text, word)) return;
  gint pos = gtk_entry_get_text_length(GTK_ENTRY(entry));
  // The insertion moves pos past the space, so the word that follows goes to the right place.
  if (pos > 0) gtk_editable_insert_text(GTK_EDITABLE(entry), " ", 1, &pos);
  gtk_editable_insert_text(GTK_EDITABLE(entry), word, -1, &pos);
}

// Copies the entry's text into value only when it differs, and reports whether it did, so callers
// can note a change without comparing themselves.
bool ui_entry_update_string(GtkWidget *entry, std::string &value) {
  g_return_val_if_fail(GTK_IS_ENTRY(entry), false);
  const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (value == text) return false;
  value = text;
  return true;
}

// ---------------------------------------------------------------- containers and windows

GtkWidget *make_scrolled_window(GtkPolicyType hpolicy, GtkPolicyType vpolicy) {
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), hpolicy, vpolicy);
  return scrolled;
}

GtkWidget *make_scrolled_window_framed(GtkPolicyType hpolicy, GtkPolicyType vpolicy) {
  GtkWidget *scrolled = make_scrolled_window(hpolicy, vpolicy);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_ETCHED_IN);
  return scrolled;
}

// The content is shown here, as opening the popover shows only the popover itself. The popover
// stays closed until it is popped up or its menu button is used.
GtkWidget *make_popover(GtkWidget *relative_to, GtkWidget *child, GtkPositionType position) {
  GtkWidget *popover = gtk_popover_new(relative_to);
  gtk_popover_set_position(GTK_POPOVER(popover), position);
  ui_widget_set_margin_all(child, 10);
  gtk_container_add(GTK_CONTAINER(popover), child);
  gtk_widget_show_all(child);
  return popover;
}

namespace {

// The type is checked at run time, so passing the wrong kind of container logs a critical message
// and adds nothing.
void container_set_child(GType type, GtkWidget *container, GtkWidget *child) {
  g_return_if_fail(G_TYPE_CHECK_INSTANCE_TYPE(container, type));
  gtk_container_add(GTK_CONTAINER(container), child);
}

void box_pack(GtkWidget *box, GtkWidget *child, bool expand, bool at_end) {
  // The same flag serves as expand and fill, so a child that gets extra space also uses it.
  g_return_if_fail(GTK_IS_BOX(box));
  (at_end ? gtk_box_pack_end : gtk_box_pack_start)(GTK_BOX(box), child, expand, expand, 0);
}

}  // namespace

// Raises the window's height to what its content asks for at the current width, limited by the
// monitor's work area; it never shrinks the window. At height 400, a natural height of 700 and a
// work area of 600 give 600, while a natural height of 300 changes nothing.
void ui_window_grow_to_natural(GtkWidget *window) {
  g_return_if_fail(GTK_IS_WINDOW(window));
  int width = 0, height = 0, minimum = 0, natural = 0;
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  gtk_widget_get_preferred_height_for_width(window, width, &minimum, &natural);
  // This default means no limit. It stays in force when the window is not realized yet or no
  // monitor is found.
  GdkRectangle area{0, 0, G_MAXINT, G_MAXINT};
  GdkDisplay *display = gtk_widget_get_display(window);
  GdkWindow *gdk = gtk_widget_get_window(window);
  if (GdkMonitor *monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr)
    gdk_monitor_get_workarea(monitor, &area);
  const int wanted = std::min(natural, area.height);
  if (wanted > height) gtk_window_resize(GTK_WINDOW(window), width, wanted);
}

// Makes Ctrl+W close the window. The request goes through the normal close path, so a delete-event
// handler can still refuse it.
void ui_window_close_accel_add(GtkWidget *window) {
  g_return_if_fail(GTK_IS_WINDOW(window));
  GtkAccelGroup *accel = gtk_accel_group_new();
  GClosure *closure = g_cclosure_new(G_CALLBACK(+[](GtkAccelGroup *, GObject *target, guint, GdkModifierType) -> gboolean {
                                       gtk_window_close(GTK_WINDOW(target));
                                       // TRUE marks the key as handled and keeps it from going
                                       // further.
                                       return TRUE;
                                     }),
                                     nullptr, nullptr);
  gtk_accel_group_connect(accel, GDK_KEY_w, GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE, closure);
  gtk_window_add_accel_group(GTK_WINDOW(window), accel);
  // The window keeps the accelerator group alive from here on.
  g_object_unref(accel);
}

// These wrappers differ only in the container type they insist on, so a call that mixes up its
// widgets is reported instead of packing a child in the wrong place.
void ui_window_set_child(GtkWidget *window, GtkWidget *child) { container_set_child(GTK_TYPE_WINDOW, window, child); }
void ui_popover_set_child(GtkWidget *popover, GtkWidget *child) {
  container_set_child(GTK_TYPE_POPOVER, popover, child);
}
void ui_frame_set_child(GtkWidget *frame, GtkWidget *child) { container_set_child(GTK_TYPE_FRAME, frame, child); }
void ui_overlay_set_child(GtkWidget *overlay, GtkWidget *child) {
  container_set_child(GTK_TYPE_OVERLAY, overlay, child);
}
void ui_scrolled_set_child(GtkWidget *scrolled, GtkWidget *child) {
  container_set_child(GTK_TYPE_SCROLLED_WINDOW, scrolled, child);
}
void ui_revealer_set_child(GtkWidget *revealer, GtkWidget *child) {
  container_set_child(GTK_TYPE_REVEALER, revealer, child);
}
void ui_expander_set_child(GtkWidget *expander, GtkWidget *child) {
  container_set_child(GTK_TYPE_EXPANDER, expander, child);
}

void ui_box_pack_start(GtkWidget *box, GtkWidget *child) { box_pack(box, child, false, false); }
// Children packed from the end line up inwards: the first one added stands outermost.
void ui_box_pack_end(GtkWidget *box, GtkWidget *child) { box_pack(box, child, false, true); }
void ui_box_pack_start_expand(GtkWidget *box, GtkWidget *child) { box_pack(box, child, true, false); }

void ui_widget_destroy(GtkWidget *widget) {
  g_return_if_fail(GTK_IS_WIDGET(widget));
  gtk_widget_destroy(widget);
}

// NULL is accepted silently, so optional widgets need no check by the caller.
void ui_widget_set_visible(GtkWidget *widget, bool visible) {
  if (widget && GTK_IS_WIDGET(widget)) gtk_widget_set_visible(widget, visible);
}

// The sides run top, end, bottom, start. Start and end follow the text direction, so they swap
// places in right-to-left languages.
void ui_widget_set_margins(GtkWidget *widget, int top, int end, int bottom, int start) {
  g_return_if_fail(GTK_IS_WIDGET(widget));
  gtk_widget_set_margin_top(widget, top);
  gtk_widget_set_margin_end(widget, end);
  gtk_widget_set_margin_bottom(widget, bottom);
  gtk_widget_set_margin_start(widget, start);
}

void ui_widget_set_margin_all(GtkWidget *widget, int margin) { ui_widget_set_margins(widget, margin, margin, margin, margin); }

// Handles queued events until none are left. Other handlers run inside this call and may change or
// destroy widgets, so callers should not rely on earlier widget state afterwards.
void ui_events_process_pending() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Maps a link target to a selection mode. The comparison is exact and case-sensitive; NULL and
// unknown targets both give SELECT_MODE_NONE.
int ui_select_mode_from_uri(const char *uri) {
  if (!uri) return SELECT_MODE_NONE;
  if (strcmp(uri, "all") == 0) return SELECT_MODE_ALL;
  if (strcmp(uri, "non") == 0) return SELECT_MODE_NON;
  if (strcmp(uri, "inv") == 0) return SELECT_MODE_INV;
  return SELECT_MODE_NONE;
}

// ---------------------------------------------------------------- trees

void ui_treeview_selected_row_changed(GtkWidget *treeview) {
  // Announces the selected row as changed without touching its data, which makes the view draw it
  // again and lets sorted or filtered models reconsider it.
  g_return_if_fail(GTK_IS_TREE_VIEW(treeview));
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(treeview));
  // This mode needs its own branch, because GTK does not allow asking for the single selected row
  // in it. Of several selected rows only the first is announced.
  if (gtk_tree_selection_get_mode(selection) == GTK_SELECTION_MULTIPLE) {
    GList *rows = gtk_tree_selection_get_selected_rows(selection, &model);
    if (rows && gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(rows->data)))
      gtk_tree_model_row_changed(model, static_cast<GtkTreePath *>(rows->data), &iter);
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return;
  }
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  gtk_tree_model_row_changed(model, path, &iter);
}

// Compares addresses, not contents, and looks only at top-level rows, since the walk goes from
// sibling to sibling. On success iter points to the row found; on failure it must not be used.
bool ui_treemodel_find_iter_by_pointer(GtkTreeModel *model, int column, gpointer pointer, GtkTreeIter *iter) {
  if (!model || !pointer || !iter) return false;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok; ok = gtk_tree_model_iter_next(model, iter)) {
    gpointer p = nullptr;
    gtk_tree_model_get(model, iter, column, &p, -1);
    if (p == pointer) return true;
  }
  return false;
}

// Takes the first child anew on every round until none is left, then removes the row. Deeper
// descendants go together with the child above them. Afterwards iter no longer stands for the
// removed row.
void ui_treestore_remove_with_children(GtkTreeStore *store, GtkTreeIter *iter) {
  g_return_if_fail(GTK_IS_TREE_STORE(store) && iter);
  GtkTreeIter child;
  while (gtk_tree_model_iter_children(GTK_TREE_MODEL(store), &child, iter)) gtk_tree_store_remove(store, &child);
  gtk_tree_store_remove(store, iter);
}

// Searches by sort id because the position of a column can change when columns are reordered. The
// result is borrowed from the view, and NULL when no column has that id.
GtkTreeViewColumn *ui_treeview_get_column_by_sortid(GtkTreeView *treeview, int sort_id) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(treeview), nullptr);
  GList *columns = gtk_tree_view_get_columns(treeview);
  GtkTreeViewColumn *found = nullptr;
  for (GList *l = columns; l && !found; l = l->next)
    if (gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(l->data)) == sort_id)
      found = GTK_TREE_VIEW_COLUMN(l->data);
  g_list_free(columns);
  return found;
}

// Registers a signal without arguments or result. class_offset locates the default handler in the
// class structure, and as the signal runs last, ordinarily connected handlers are called before
// it.
guint ui_signal_new_notify(const char *name, GType type, guint class_offset) {
  return g_signal_new(name, type, G_SIGNAL_RUN_LAST, class_offset, nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

// Looks only at direct children and ignores ASCII case. Children without a builder name are passed
// over. NULL for the container is accepted, which allows lookups to be chained without checks
// between them.
GtkWidget *ui_container_find_child_by_name(GtkWidget *container, const char *name) {
  if (!container || !GTK_IS_CONTAINER(container) || !name) return nullptr;
  GList *children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget *found = nullptr;
  for (GList *l = children; l && !found; l = l->next) {
    const char *n = gtk_buildable_get_name(GTK_BUILDABLE(l->data));
    if (n && g_ascii_strcasecmp(n, name) == 0) found = GTK_WIDGET(l->data);
  }
  g_list_free(children);
  return found;
}

// Reaches into the assistant's own widget tree by the names GTK gives its parts. If any step finds
// nothing, the buttons keep their order.
void ui_assistant_reorder_buttons(GtkWidget *assistant) {
  g_return_if_fail(GTK_IS_ASSISTANT(assistant));
  GtkWidget *content = ui_container_find_child_by_name(gtk_bin_get_child(GTK_BIN(assistant)), "content_box");
  GtkWidget *actions = ui_container_find_child_by_name(content, "action_area");
  if (!actions || !GTK_IS_BOX(actions)) return;
  static const char *const names[] = {"back", "forward", "apply", "last", "cancel", "close"};
  // Positions count down along the list, from "back" at 5 to "close" at 0. The count also moves on
  // for a button that is not found, so the others keep their intended places.
  int position = 5;
  for (const char *name : names) {
    if (GtkWidget *button = ui_container_find_child_by_name(actions, name))
      gtk_box_reorder_child(GTK_BOX(actions), button, position);
    --position;
  }
}

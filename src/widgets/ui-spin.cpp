/*
 * Builds preconfigured GTK spin buttons and a read-only entry with a popover list, and converts
 * between what they show and the values callers store. The spin constructors share one base
 * constructor; amounts add a text filter, and months add a pair of input and output handlers that
 * map a plain counter to month and year text. The popover list keeps its state in a record
 * attached to its box, which its signal handlers and accessors share. That list starts empty, so
 * it has to be populated before a key can be selected in it.
 */
#include "widgets/ui-spin.h"

#include <glib/gi18n.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/records.h"
#include "core/template.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr double AMOUNT_LIMIT = 8589934588.0;  // 2^33 - 4
constexpr int MONTH_MAX = 3600;                // January 2200
constexpr int64_t YEAR_MIN = 1900;
constexpr int64_t YEAR_MAX = 2200;

// The value starts at 0 and the page size is 0, because a spin button could not reach its upper
// limit with a page size above that. The spin button takes over the new adjustment's floating
// reference.
GtkWidget *spin_new(GtkWidget *label, double lower, double upper, double step, double page, double climb,
                    guint digits) {
  GtkAdjustment *adj = gtk_adjustment_new(0, lower, upper, step, page, 0);
  GtkWidget *spin = gtk_spin_button_new(adj, climb, digits);
  gtk_entry_set_alignment(GTK_ENTRY(spin), 1.0);
  ui_label_set_mnemonic_widget(label, spin);
  return spin;
}

void ui_spin_amount_cb_insert_text(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer);

// Inserts text that has already been filtered. The filter is blocked meanwhile, since the
// insertion emits "insert-text" again and would otherwise recurse without end. The caller's
// position pointer is passed on, so the cursor ends up after what was really inserted. Empty text
// means the input was refused, and nothing happens.
void amount_insert(GtkEditable *editable, const char *text, gint *position) {
  if (!*text) return;
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(ui_spin_amount_cb_insert_text), nullptr);
  gtk_editable_insert_text(editable, text, -1, position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(ui_spin_amount_cb_insert_text), nullptr);
}

// Lets through only what an amount with the spin's digits can hold.
void ui_spin_amount_cb_insert_text(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer) {
  const int digits = static_cast<int>(gtk_spin_button_get_digits(GTK_SPIN_BUTTON(editable)));
  // A negative length means the text is NUL-terminated.
  const size_t len = length < 0 ? strlen(text) : static_cast<size_t>(length);
  // A single byte is treated as a typed key and judged by its place in the current text; anything
  // longer is handled as a whole further down.
  if (len == 1) {
    const char *current = gtk_entry_get_text(GTK_ENTRY(editable));
    const char *dot = strrchr(current, '.');
    const char *comma = strrchr(current, ',');
    // With both a dot and a comma present, the later one counts as the decimal separator.
    const char *sep = (dot && comma) ? (dot > comma ? dot : comma) : (dot ? dot : comma);
    const int s = sep ? static_cast<int>(sep - current) : -1;
    const int p = *position;
    const char c = text[0];
    char out[2] = {0, 0};
    if (g_ascii_isdigit(c)) {
      // Without a separator any digit passes. With two digits and the text "12.3" the separator is
      // at 2, so a digit at position 4 passes; at the end of "12.34", position 5, it is refused.
      if (s == -1 || p <= s + digits) out[0] = c;
    } else if (c == '-' || c == '+') {
      if (p == 0) out[0] = c;
    } else if (c == '.' || c == ',') {
      // A comma is entered as a dot, and only while the text has no separator yet.
      if (s == -1) out[0] = '.';
    }
    amount_insert(editable, out, position);
  } else if (len > 1) {
    // Pasted text, and also text set by the program, arrives here in one piece. It is copied by
    // length because the signal does not promise a terminating NUL at that point.
    const std::string part(text, len);
    amount_insert(editable, jv_amount_text_normalize(part.c_str(), digits).c_str(), position);
  }
  // The filtered text is already in the entry; without this stop the default handler would insert
  // the raw text as well.
  g_signal_stop_emission_by_name(editable, "insert-text");
}

// Writes the counter as text: 1498 gives 1498 % 12 + 1 = 11 and 1498 / 12 + 1900 = 2024, so "Nov
// 2024". The entry is set only when the text differs, which spares needless change signals. TRUE
// tells the spin button not to write the bare number itself.
gboolean ui_spin_month_cb_output(GtkSpinButton *spin, gpointer) {
  const int value = static_cast<int>(gtk_adjustment_get_value(gtk_spin_button_get_adjustment(spin)));
  g_autofree gchar *text = g_strdup_printf("%s %04d", ui_month_abbr_get(value % 12 + 1), value / 12 + 1900);
  if (strcmp(text, gtk_entry_get_text(GTK_ENTRY(spin))) != 0) gtk_entry_set_text(GTK_ENTRY(spin), text);
  return TRUE;
}

// Unreadable text is an input error that keeps the value: the spin button
// applies *new_value even on an error.
gint ui_spin_month_cb_input(GtkSpinButton *spin, gdouble *new_value, gpointer) {
  // At most two parts are made, so anything after the first space belongs to the year and has to
  // parse as one number.
  g_auto(GStrv) parts = g_strsplit(gtk_entry_get_text(GTK_ENTRY(spin)), " ", 2);
  *new_value = gtk_adjustment_get_value(gtk_spin_button_get_adjustment(spin));
  if (g_strv_length(parts) != 2) return GTK_INPUT_ERROR;

  g_autofree gchar *typed = g_ascii_strup(parts[0], -1);
  const size_t n = strlen(typed);
  int month = -1;
  // The typed month may be a prefix in either case, and the first match in calendar order wins:
  // with English names "ma" finds March, not May. month counts from 0 here and stays -1 without a
  // match.
  for (int m = 1; m <= 12 && month < 0; ++m) {
    g_autofree gchar *abbr = g_ascii_strup(ui_month_abbr_get(m), -1);
    if (strncmp(abbr, typed, n) == 0) month = m - 1;
  }
  gint64 year = 0;
  // The whole second part must be a decimal number from 1900 to 2200. "nov 2024" then yields 124 *
  // 12 + 10 = 1498.
  if (month < 0 || !g_ascii_string_to_signed(parts[1], 10, YEAR_MIN, YEAR_MAX, &year, nullptr))
    return GTK_INPUT_ERROR;
  *new_value = static_cast<double>((year - 1900) * 12 + month);
  return TRUE;
}

// ---------------------------------------------------------------- popover list

enum : int { POPLIST_COL_KEY = 0, POPLIST_COL_NAME };

// State of one popover list, owned by its box. The widget pointers are borrowed from the widget
// tree. key holds the last choice and stays 0 until there is one; refilling the list does not
// reset it.
struct PopList {
  int32_t kind = 0;
  GtkWidget *entry = nullptr;
  GtkWidget *popover = nullptr;
  GtkWidget *treeview = nullptr;
  uint32_t key = 0;
};

// Makes the popover a little wider than the entry. This is done at each toggle because the entry's
// allocated width is known only after layout and changes with the window.
void poplist_cb_button_toggled(GtkToggleButton *, gpointer data) {
  auto *rec = static_cast<PopList *>(data);
  gtk_widget_set_size_request(rec->popover, gtk_widget_get_allocated_width(rec->entry) + 20, -1);
}

// Takes over the clicked row. The key is stored before the entry text is set, so a handler of the
// entry's change signal already reads the new key.
void poplist_cb_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *, gpointer data) {
  auto *rec = static_cast<PopList *>(data);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  if (!model || !gtk_tree_model_get_iter(model, &iter, path)) return;
  guint key = 0;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, &iter, POPLIST_COL_KEY, &key, POPLIST_COL_NAME, &name, -1);
  rec->key = key;
  gtk_entry_set_text(GTK_ENTRY(rec->entry), name ? name : "");
}

// Connected after the handler that stores the choice, so the popover closes once key and text are
// in place.
void poplist_cb_row_activated_close(GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer data) {
  gtk_popover_popdown(GTK_POPOVER(static_cast<PopList *>(data)->popover));
}

gint poplist_compare_name(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  g_autofree gchar *na = nullptr;
  g_autofree gchar *nb = nullptr;
  gtk_tree_model_get(model, a, POPLIST_COL_NAME, &na, -1);
  gtk_tree_model_get(model, b, POPLIST_COL_NAME, &nb, -1);
  return jv_string_utf8_compare(na, nb);
}

// Inserting with the values emits one signal for a complete row, rather than one for an empty row
// and more as it is filled.
void poplist_store_append(GtkListStore *store, uint32_t key, const char *name) {
  GtkTreeIter iter;
  gtk_list_store_insert_with_values(store, &iter, -1, POPLIST_COL_KEY, key, POPLIST_COL_NAME, name, -1);
}

}  // namespace

// ---------------------------------------------------------------- spin buttons

GtkWidget *make_spin_amount(GtkWidget *label) {
  GtkWidget *spin = spin_new(label, -AMOUNT_LIMIT, AMOUNT_LIMIT, 0.01, 1, 1, 2);
  gtk_entry_set_width_chars(GTK_ENTRY(spin), 13);
  // The insert filter does the checking. Numeric mode would add the button's own check to whatever
  // the filter inserts.
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), FALSE);
  g_signal_connect(spin, "insert-text", G_CALLBACK(ui_spin_amount_cb_insert_text), nullptr);
  return spin;
}

// The typing filter still accepts a minus sign here; the range turns a negative amount into 0 when
// the text is committed.
GtkWidget *make_spin_amount_positive(GtkWidget *label) {
  GtkWidget *spin = make_spin_amount(label);
  gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), 0, AMOUNT_LIMIT);
  return spin;
}

GtkWidget *make_spin_rate(GtkWidget *label) {
  GtkWidget *spin = spin_new(label, 0, 999999, 0.01, 1, 1, 8);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
  return spin;
}

// The climb rate of 0 keeps a held arrow at a constant step.
GtkWidget *make_spin_int(GtkWidget *label, double min, double max) {
  GtkWidget *spin = spin_new(label, min, max, 1, 10, 0, 0);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
  return spin;
}

GtkWidget *make_spin_int_max(GtkWidget *label) { return make_spin_int(label, 0, G_MAXINT32); }

GtkWidget *make_spin_month(GtkWidget *label) {
  // The page step of 12 moves by one year. Numeric mode stays off because the text contains
  // letters.
  GtkWidget *spin = spin_new(label, 0, MONTH_MAX, 1, 12, 0, 0);
  gtk_entry_set_width_chars(GTK_ENTRY(spin), 10);
  g_signal_connect(spin, "output", G_CALLBACK(ui_spin_month_cb_output), nullptr);
  g_signal_connect(spin, "input", G_CALLBACK(ui_spin_month_cb_input), nullptr);
  return spin;
}

GtkWidget *make_scale_bar_width(GtkWidget *label) {
  GtkWidget *scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 8, 42, 1);
  gtk_range_set_value(GTK_RANGE(scale), 41);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  ui_label_set_mnemonic_widget(label, scale);
  return scale;
}

// Example with two digits: a stored 12.3456 is shown as 12.35. If the spin still holds 12.35 the
// result is 12.3456; if 12.40 was typed it is 12.4. The exact comparison works because both sides
// come from the same rounding to decimal text.
double ui_spin_value_or_stored(GtkWidget *spin, double stored) {
  GtkSpinButton *sb = GTK_SPIN_BUTTON(spin);
  // Text typed but not yet committed would otherwise be missing from the value.
  gtk_spin_button_update(sb);
  const double value = gtk_spin_button_get_value(sb);
  // The text the spin writes for `stored` (its own "%0.*f") read back.
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  g_autofree gchar *format = g_strdup_printf("%%.%uf", gtk_spin_button_get_digits(sb));
  double shown = g_ascii_strtod(g_ascii_formatd(buf, sizeof buf, format, stored), nullptr);
  GtkAdjustment *adj = gtk_spin_button_get_adjustment(sb);
  // A stored value outside the range is shown as the nearest limit, so it is compared in that
  // form: a stored -3 in a spin starting at 0 counts as unchanged at 0.
  shown = CLAMP(shown, gtk_adjustment_get_lower(adj), gtk_adjustment_get_upper(adj));
  return value == shown ? stored : value;
}

// Splits the counter back into month and year: 1489 is February 2024, giving the 1st or, with last
// set, the 29th. Without a spin button and without GLOBALS the result is 0.
uint32_t ui_spin_month_get_julian(GtkWidget *spin, bool last) {
  if (!spin || !GTK_IS_SPIN_BUTTON(spin)) return GLOBALS ? GLOBALS->today : 0;
  const int value = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(spin));
  const auto month = static_cast<GDateMonth>(value % 12 + 1);
  const auto year = static_cast<GDateYear>(value / 12 + 1900);
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, last ? g_date_get_days_in_month(month, year) : 1, month, year);
  return g_date_get_julian(&date);
}

uint32_t ui_spin_month_get_first_day(GtkWidget *spin) { return ui_spin_month_get_julian(spin, false); }

uint32_t ui_spin_month_get_last_day(GtkWidget *spin) { return ui_spin_month_get_julian(spin, true); }

// The day within the month is dropped: any day of November 2024 sets 1498. An invalid day number
// leaves the spin as it is.
void ui_spin_month_set_date(GtkWidget *spin, uint32_t julian) {
  if (!spin || !GTK_IS_SPIN_BUTTON(spin) || !g_date_valid_julian(julian)) return;
  GDate date = jv_date_of(julian);
  const int value = (g_date_get_year(&date) - 1900) * 12 + g_date_get_month(&date) - 1;
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
}

// ---------------------------------------------------------------- popover list

GtkWidget *make_poplist(int kind) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  // The record is attached before the signals are connected, as they receive its raw pointer. The
  // box deletes it when disposed.
  auto *rec = record_attach(box, std::make_unique<PopList>());
  rec->kind = kind;

  gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);

  rec->entry = gtk_entry_new();
  // For these kinds the text can come only from a row, which keeps it in step with the key.
  if (kind == POPLIST_TAG || kind == POPLIST_TEMPLATE) gtk_editable_set_editable(GTK_EDITABLE(rec->entry), FALSE);
  ui_box_pack_start_expand(box, rec->entry);

  GtkWidget *button = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON));
  ui_widget_set_tooltip_name(button, _("Choose from the list"));
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(button), GTK_ARROW_LEFT);
  ui_box_pack_start(box, button);

  GtkListStore *store = gtk_list_store_new(2, G_TYPE_UINT, G_TYPE_STRING);
  rec->treeview = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The tree view holds its own reference, so the store now lives as long as the view uses it.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(rec->treeview), FALSE);
  // Hover selection together with single-click activation makes the list behave like a menu.
  gtk_tree_view_set_hover_selection(GTK_TREE_VIEW(rec->treeview), TRUE);
  gtk_tree_view_set_activate_on_single_click(GTK_TREE_VIEW(rec->treeview), TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(rec->treeview),
                              gtk_tree_view_column_new_with_attributes(nullptr, gtk_cell_renderer_text_new(), "text",
                                                                       POPLIST_COL_NAME, nullptr));

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_scrolled_set_child(scrolled, rec->treeview);
  ui_box_pack_start_expand(vbox, scrolled);
  rec->popover = make_popover(button, vbox, GTK_POS_LEFT);
  gtk_widget_set_vexpand(rec->popover, TRUE);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(button), rec->popover);

  g_signal_connect(button, "toggled", G_CALLBACK(poplist_cb_button_toggled), rec);
  // These two handlers run in the order they are connected: store the choice first, then close.
  g_signal_connect(rec->treeview, "row-activated", G_CALLBACK(poplist_cb_row_activated), rec);
  g_signal_connect(rec->treeview, "row-activated", G_CALLBACK(poplist_cb_row_activated_close), rec);
  return box;
}

// Adds rows according to the record's kind; without GLOBALS none are added. The chosen key and the
// entry text are left alone, so a caller that wants them to match the new rows sets the key again.
void ui_poplist_populate(GtkWidget *poplist) {
  PopList *rec = record_get<PopList>(poplist);
  g_return_if_fail(rec != nullptr);
  UiListRefill fill(rec->treeview);
  GtkListStore *store = fill.list_store();
  if (GLOBALS) {
    if (rec->kind == POPLIST_TAG) {
      for (const auto &[key, tag] : GLOBALS->tag_table) poplist_store_append(store, key, tag->name.c_str());
    } else if (rec->kind == POPLIST_TEMPLATE) {
      // Key 0 stands for no template. The comparison has no special case for it, so this row is
      // sorted by its label like the others.
      poplist_store_append(store, 0, _("(none)"));
      for (const auto &tpl : GLOBALS->templates)
        if (!(tpl->recflg & TPL_SCHEDULED)) poplist_store_append(store, tpl->key, template_label_get(tpl.get()).c_str());
    }
  }
  // The comparison is installed as the default sort function, which is what the default sort
  // column id below refers to.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), poplist_compare_name, nullptr, nullptr);
  fill.sort_at_end(GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
}

// 0 can also mean that the "(none)" row was chosen, or that the widget has no such record.
uint32_t ui_poplist_get_key(GtkWidget *poplist) {
  PopList *rec = record_get<PopList>(poplist);
  return rec ? rec->key : 0;
}

void ui_poplist_set_key(GtkWidget *poplist, uint32_t key) {
  PopList *rec = record_get<PopList>(poplist);
  g_return_if_fail(rec != nullptr);
  // Cleared first, so a key that no row has ends with an empty entry and key 0. The list must
  // therefore be filled before this call.
  rec->key = 0;
  gtk_entry_set_text(GTK_ENTRY(rec->entry), "");
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->treeview));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    guint k = 0;
    g_autofree gchar *name = nullptr;
    gtk_tree_model_get(model, &iter, POPLIST_COL_KEY, &k, POPLIST_COL_NAME, &name, -1);
    if (k == key) {
      rec->key = key;
      gtk_entry_set_text(GTK_ENTRY(rec->entry), name ? name : "");
      return;
    }
  }
}

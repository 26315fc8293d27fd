// One page of the import assistant per import account: the target account,
// the reading options, the staged transactions with their duplicate marks
// and the existing transactions each one matches.
#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/account.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/records.h"
#include "entry/ui-import.h"
#include "shell/list-operation.h"
#include "widgets/ui-list-fit.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Columns of the target combo's store: the text shown and the id behind it. The id is either the
// key of an account or one of the IMPORT_TARGET_ values, so one int tells a real target from the
// special rows.
enum : int { GENACC_TEXT = 0, GENACC_ID = 1 };

// Sort ids of the staged list.
enum : int { IMPTXN_SORT_DATE = 2, IMPTXN_SORT_PAYEE = 4, IMPTXN_SORT_MEMO = 5, IMPTXN_SORT_AMOUNT = 6,
             IMPTXN_SORT_CATEGORY = 9 };

// The model has a single pointer column, so a row only refers to its transaction: the store
// neither copies nor frees it. The context's staged list holds the objects and must outlive the
// rows. A row without a pointer gives null, which the callers check.
ImportTxn *row_txn(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer p = nullptr;
  gtk_tree_model_get(model, iter, LST_IMPTXN_DATAS, &p, -1);
  return static_cast<ImportTxn *>(p);
}

// Appends at the end (-1). A string column keeps its own copy, so the caller may pass the c_str()
// of a name that goes away later.
void genacc_row_add(GtkListStore *store, const char *text, int id) {
  gtk_list_store_insert_with_values(store, nullptr, -1, GENACC_TEXT, text, GENACC_ID, id, -1);
}

// ---------------------------------------------------------------- staged list cells

void cell_strike(GtkCellRenderer *cell, const ImportTxn *t) {
  // One renderer draws every row of its column, so the property is set on each call, also to
  // FALSE; otherwise the strike of one row would carry over to the next one drawn.
  g_object_set(cell, "strikethrough", t && !t->selected, nullptr);
}

void cell_check(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  g_object_set(cell, "active", t && t->selected, nullptr);
}

void cell_marker(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  // Both kinds of mark share one icon. A null name clears the icon left by the row drawn before.
  g_object_set(cell, "icon-name", t && (t->similar || t->existing) ? "jv-item-similar" : nullptr, nullptr);
}

void cell_date_icon(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  // A date of 0 stands for a text that could not be read as a date; cell_date then shows that text
  // beside this icon.
  g_object_set(cell, "icon-name", t && t->date == 0 ? "dialog-error" : nullptr, nullptr);
}

void cell_date(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  if (!t) return;
  // A readable date is shown as year, month and day, such as 2024-03-05, which takes 11 of the 16
  // bytes with its end. The null foreground undoes the warning colour that an unreadable row may
  // have left in the shared renderer.
  if (t->date) {
    GDate d = jv_date_of(t->date);
    char buf[16];
    g_date_strftime(buf, sizeof buf, "%Y-%m-%d", &d);
    g_object_set(cell, "text", buf, "foreground", nullptr, nullptr);
  } else {
    // An empty colour preference becomes null, which leaves the text in the theme's colour instead
    // of handing GTK an empty colour name to parse.
    const char *warn = PREFS->ColorWarn.empty() ? nullptr : PREFS->ColorWarn.c_str();
    g_object_set(cell, "text", t->date_text.c_str(), "foreground", warn, nullptr);
  }
  cell_strike(cell, t);
}

// Text fields of the staged list.
enum TxnField : int { FIELD_INFO, FIELD_MEMO, FIELD_PAYEE, FIELD_CATEGORY };

// Returns a reference into the transaction, so drawing a cell copies no string; it is valid as
// long as the transaction is. Values other than the three named cases fall to the info text.
const std::string &txn_field(const ImportTxn *t, int field) {
  switch (field) {
    case FIELD_MEMO:
      return t->memo;
    case FIELD_PAYEE:
      return t->payee;
    case FIELD_CATEGORY:
      return t->category;
    default:
      return t->info;
  }
}

// Text cells: data is the TxnField; all but the info are struck through
// while the row is not selected.
void cell_text(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  const ImportTxn *t = row_txn(model, iter);
  if (!t) return;
  const int field = GPOINTER_TO_INT(data);
  g_object_set(cell, "text", txn_field(t, field).c_str(), nullptr);
  if (field != FIELD_INFO) cell_strike(cell, t);
}

void cell_amount(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  if (!t) return;
  // The sign is turned only for display: with toggle set, a stored 12.5 is shown as -12.50 and
  // t->amount stays 12.5. The colour is chosen from the turned value, so it agrees with the sign
  // on screen. staged_cell_widths formats the amount in the same way and must be kept in step.
  const double amount = t->toggle ? -t->amount : t->amount;
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  g_ascii_formatd(buf, sizeof buf, "%.2f", amount);
  g_object_set(cell, "text", buf, "foreground", jv_amount_color_get(amount), nullptr);
}

void cell_paymode(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  const ImportTxn *t = row_txn(model, iter);
  g_object_set(cell, "icon-name", t ? ui_paymode_get_icon_name(t->paymode) : nullptr, nullptr);
}

// The field number travels in the user data pointer of the cell function, so cell_text serves
// every text column. A sort_id of 0 or less leaves the header without sorting.
GtkTreeViewColumn *text_column_add(GtkWidget *view, const char *title, int field, int sort_id) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_text, GINT_TO_POINTER(field), nullptr);
  gtk_tree_view_column_set_resizable(column, TRUE);
  if (sort_id > 0) gtk_tree_view_column_set_sort_column_id(column, sort_id);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

// The pixel widths of free texts already measured in the view's font.
using TextWidths = std::unordered_map<std::string, int>;

// A statement may hold thousands of lines: the staged list has rows of one
// height and fixed column widths, so that it never measures every row.
// Each column is as wide as its header and its widest cell: the cells are
// measured on one row of each shape of their content (an amount or a date
// by its digits, an icon by its name), and a free text column on the row
// of its widest text.
// (The widths of free texts are kept in the view's font across fits.)
std::vector<int> staged_cell_widths(GtkTreeView *tv, TextWidths &texts) {
  GtkTreeModel *model = gtk_tree_view_get_model(tv);
  GList *all = gtk_tree_view_get_columns(tv);
  std::vector<GtkTreeViewColumn *> columns;
  // The last column is the empty filler added by ui_import_txn_list_new. It is left out here, so
  // that it gets no fitted width and can take the space left over.
  for (GList *l = all; l && l->next; l = l->next) columns.push_back(GTK_TREE_VIEW_COLUMN(l->data));  // not the last
  g_list_free(all);
  const size_t n = columns.size();
  // For each column, one sample row per distinct shape. GtkListStore iterators stay valid while
  // their row exists, so they can be kept here and used after the walk over the model.
  std::vector<std::unordered_map<std::string, GtkTreeIter>> shapes(n);
  // The width starts at -1, below the width 0 of an empty text, so a column whose texts are all
  // empty still gets a sample row. A column that is not free text keeps -1 and is passed over
  // further down.
  std::vector<std::pair<int, GtkTreeIter>> widest(n, {-1, GtkTreeIter{}});
  // Digits are taken as equally wide: "-1234.56" and "-9870.12" both become "-0000.00" and are
  // measured once. Signs, separators and letters stay, as they change the width.
  auto shape = [](std::string text) {
    for (char &c : text)
      if (g_ascii_isdigit(c)) c = '0';
    return text;
  };
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(GTK_WIDGET(tv), nullptr);
  GtkTreeIter iter;
  // The model may be null, as while the list is refilled. No row is then visited, every width
  // stays 0 and the headers alone decide the fit.
  for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    const ImportTxn *t = row_txn(model, &iter);
    if (!t) continue;
    for (size_t i = 0; i < n; ++i) {
      const char *text = nullptr;
      std::string key;
      // The case numbers are positions in the order in which ui_import_txn_list_new appends the
      // columns: 1 marker, 2 date, 3 memo, 4 amount, 5 payment and info, 6 payee, 7 category.
      // Column 0, the check box, takes the default and its empty key, so one row stands for all.
      // Moving or adding a column means renumbering here.
      switch (i) {
        case 1:
          key = t->similar || t->existing ? "s" : "";
          break;
        case 2:
          // Readable dates all have the same digit pattern and share the key "d". An unreadable
          // one also shows an icon and its raw text, so it gets "e" and its shape: "31/02/2024"
          // gives "e00/00/0000".
          key = t->date ? "d" : "e" + shape(t->date_text);
          break;
        case 3:
          text = t->memo.c_str();
          break;
        case 4: {
          char buf[G_ASCII_DTOSTR_BUF_SIZE];
          g_ascii_formatd(buf, sizeof buf, "%.2f", t->toggle ? -t->amount : t->amount);
          key = shape(buf);
          break;
        }
        case 5:
          // The payment mode keeps its real number, as each mode may show another icon, while the
          // info is reduced to its shape: mode 3 with "A12" gives "3:A00". The colon keeps the
          // number apart from an info that starts with a digit.
          key = std::to_string(t->paymode) + ":" + shape(t->info);
          break;
        case 6:
          text = t->payee.c_str();
          break;
        case 7:
          text = t->category.c_str();
          break;
        default:
          break;
      }
      if (!text) {
        // Only the first row of a shape is kept; later rows with the same key cost a lookup and no
        // measuring.
        shapes[i].try_emplace(std::move(key), iter);
        continue;
      }
      // The 0 is a placeholder, replaced at once when the text is new. Each distinct text is laid
      // out once per font, and the columns share the entries, so a memo equal to a payee is not
      // measured twice.
      auto [it, added] = texts.try_emplace(text, 0);
      if (added) {
        pango_layout_set_text(layout, text, -1);
        pango_layout_get_pixel_size(layout, &it->second, nullptr);
      }
      if (it->second > widest[i].first) widest[i] = {it->second, iter};
    }
  }
  const int pad = ui_treeview_cell_pad(tv);
  std::vector<int> widths(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Free text columns have no shapes of their own, so their widest row is entered under the
    // empty key and the loop below treats all columns alike.
    if (widest[i].first >= 0) shapes[i].try_emplace(std::string(), widest[i].second);
    for (auto &[key, row] : shapes[i]) {
      // Runs the column's cell functions for the sample row before its size is asked for. Without
      // this the renderers would still hold the content of another row, and the size would be that
      // of the wrong cell.
      gtk_tree_view_column_cell_set_cell_data(columns[i], model, &row, FALSE, FALSE);
      int w = 0;
      gtk_tree_view_column_cell_get_size(columns[i], nullptr, nullptr, nullptr, &w, nullptr);
      // The width asked for covers all renderers of the column together, icon and text; the view's
      // cell padding is added on top.
      widths[i] = std::max(widths[i], w + pad);
    }
  }
  return widths;
}

// The widest cell of each column, kept until the rows or the view's font
// change; the headers are measured at each fit, as their style may change
// alone.
struct StagedFit {
  // What the cached widths depend on: fitted falls to false when the rows change, and font is the
  // hash of the font they were measured in. The texts map outlives a change of rows, as a text is
  // as wide as before, but not a change of font.
  bool fitted = false;
  guint font = 0;
  std::vector<int> cells;
  TextWidths texts;
};

// The hash stands in for the whole description when the fonts of two fits are compared; 0 means
// that the context has no font.
guint view_font_hash(GtkWidget *view) {
  const PangoFontDescription *font = pango_context_get_font_description(gtk_widget_get_pango_context(view));
  return font ? pango_font_description_hash(font) : 0u;
}

// Fits the columns of a realized view.
void staged_columns_fit_realized(GtkWidget *view, bool rows_changed = false) {
  auto *fit = record_get<StagedFit>(view);
  if (!fit) return;
  // Noted before the test for a realized view: rows that change while the view is not yet realized
  // are thus remembered and measured when "realize" runs this again.
  if (rows_changed) fit->fitted = false;
  if (!gtk_widget_get_realized(view)) return;
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  const guint font = view_font_hash(view);
  // The widths of texts belong to the old font, so they go before staged_cell_widths could reuse
  // them. A mere change of rows keeps them, and only new texts are laid out.
  if (fit->font != font) fit->texts.clear();
  if (!fit->fitted || fit->font != font) {
    fit->cells = staged_cell_widths(tv, fit->texts);
    fit->fitted = true;
    fit->font = font;
  }
  for (size_t i = 0; i < fit->cells.size(); ++i) {
    GtkTreeViewColumn *column = gtk_tree_view_get_column(tv, static_cast<int>(i));
    // The wider of content and header wins: cells of 80 pixels under a header of 95 give 95. The 1
    // keeps the width positive for an untitled column without rows. The index fits both lists,
    // because only the last column is missing from the cached widths.
    gtk_tree_view_column_set_fixed_width(column, std::max({1, fit->cells[i], ui_column_header_width(column)}));
  }
}

// No title and no sort id: such a column shows a mark only, and func decides the icon from the
// row's transaction.
GtkTreeViewColumn *icon_column_add(GtkWidget *view, GtkTreeCellDataFunc func) {
  GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_pack_start(column, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, nullptr, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

// ---------------------------------------------------------------- page helpers

GtkWidget *check_new(const char *mnemonic, bool active) {
  GtkWidget *check = gtk_check_button_new_with_mnemonic(mnemonic);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), active);
  return check;
}

// The option combos hold short texts: shown whole, never ellipsized.
GtkWidget *option_combo_new(GtkWidget *label, const KeyLabel *table, int active) {
  GtkWidget *combo = make_combo_keylabel(label, table);
  // The list of cells belongs to the caller and is freed at the end of the scope; the renderers in
  // it still belong to the combo.
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  for (GList *l = cells; l; l = l->next) g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_NONE, nullptr);
  ui_combo_set_active_id(combo, active);
  return combo;
}

GtkWidget *hbox_new(int spacing) { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing); }

// The context's reading options from the page's widgets.
void ui_import_page_account_options_get(ImportAssistant *data, ImportAccountPage *p) {
  // The context is shared by all pages, so its options are those of the page that wrote them last.
  // Each path that calls import_account_apply_options runs this first; otherwise one account would
  // be read with the options of another.
  ImportContext &ctx = data->ctx;
  ctx.date_order = ui_combo_get_active_id(p->cb_date_order);
  ctx.date_gap = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(p->sp_date_gap));
  ctx.ofx_name = ui_combo_get_active_id(p->cb_ofx_name);
  ctx.ofx_memo = ui_combo_get_active_id(p->cb_ofx_memo);
  ctx.qif_memo = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->cm_qif_memo));
  ctx.qif_swap = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->cm_qif_swap));
  ctx.sentence_case = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->cm_sentence_case));
  ctx.toggle_amount = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(p->cm_toggle_amount));
}

// Sets reviewed so that coming back to the page does not compute the marks again.
// ui_import_page_account_fill clears it when it has to change the target, as the marks then refer
// to the wrong account.
void marks_compute(ImportAssistant *data, ImportAccount *acc) {
  import_account_mark_similar(&data->ctx, acc);
  import_account_mark_existing(&data->ctx, acc);
  acc->reviewed = true;
}

// After a change of the options or the marks: the view shows them again.
void page_refresh_after_change(ImportAssistant *data, ImportAccountPage *p) {
  // The transactions were changed through their pointers, so the model has sent no signal. The fit
  // therefore has to be told that the rows changed, and the redraw asked for by hand; the update
  // then sorts and counts the new values.
  staged_columns_fit_realized(p->lv_staged, true);
  gtk_widget_queue_draw(p->lv_staged);
  ui_import_page_account_update(data);
}

}  // namespace

// ---------------------------------------------------------------- target combo

GtkWidget *ui_genacc_comboboxtext_new(GtkWidget *label) {
  // The combo takes its own reference to the store, and the local one is dropped on return.
  g_autoptr(GtkListStore) store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
  genacc_row_add(store, _("<New account (global)>"), static_cast<int>(IMPORT_TARGET_IMPORTED));
  genacc_row_add(store, _("<New account>"), static_cast<int>(IMPORT_TARGET_NEW));
  // Closed accounts are not offered, so an account's target may have no row here;
  // ui_import_page_account_fill deals with that case.
  for (const Account *acc : account_list_sorted_get(2))
    if (!(acc->flags & ACC_CLOSED)) genacc_row_add(store, acc->name.c_str(), static_cast<int>(acc->key));
  genacc_row_add(store, _("<Skip this account>"), static_cast<int>(IMPORT_TARGET_SKIP));
  GtkWidget *combo = gtk_combo_box_new_with_model(GTK_TREE_MODEL(store));
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  // A long name gives way on a narrow screen, down to ten letters.
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 10, nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), cell, "text", GENACC_TEXT, nullptr);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  ui_label_set_mnemonic_widget(label, combo);
  return combo;
}

// Gives -1 when no row is active. The callers take over only ids above 0, so -1 leaves the
// account's target as it was.
int ui_genacc_comboboxtext_get_active(GtkWidget *widget) {
  g_return_val_if_fail(GTK_IS_COMBO_BOX(widget), -1);
  GtkTreeIter iter;
  if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(widget), &iter)) return -1;
  int id = -1;
  gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(widget)), &iter, GENACC_ID, &id, -1);
  return id;
}

// If no row has the id, the active row stays what it was and nothing is reported. A caller that
// needs to know reads the id back, as ui_import_page_account_fill does. When the active row does
// change, the combo sends "changed".
void ui_genacc_comboboxtext_set_active(GtkWidget *widget, int id) {
  g_return_if_fail(GTK_IS_COMBO_BOX(widget));
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    int row = 0;
    gtk_tree_model_get(model, &iter, GENACC_ID, &row, -1);
    if (row == id) {
      gtk_combo_box_set_active_iter(GTK_COMBO_BOX(widget), &iter);
      return;
    }
  }
}

// ---------------------------------------------------------------- staged list

gint ui_import_txn_list_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer userdata) {
  const ImportTxn *ta = row_txn(model, a);
  const ImportTxn *tb = row_txn(model, b);
  // Rows without a transaction sort before the others and are equal among themselves: null against
  // a transaction gives 0 - 1 = -1.
  if (!ta || !tb) return (ta != nullptr) - (tb != nullptr);
  switch (GPOINTER_TO_INT(userdata)) {
    case IMPTXN_SORT_MEMO:
      return jv_string_utf8_compare(ta->memo.c_str(), tb->memo.c_str());
    case IMPTXN_SORT_PAYEE:
      return jv_string_utf8_compare(ta->payee.c_str(), tb->payee.c_str());
    case IMPTXN_SORT_CATEGORY:
      return jv_string_utf8_compare(ta->category.c_str(), tb->category.c_str());
    case IMPTXN_SORT_AMOUNT:
      return ta->amount > tb->amount ? 1 : -1;
    default:
      // Widened to signed 64 bits before subtracting, so that an earlier date gives a negative
      // result even if the dates are unsigned: 739000 against 739005 gives -5. Unreadable dates
      // are 0 and come first in ascending order, where they are easy to find.
      return static_cast<int>(static_cast<int64_t>(ta->date) - static_cast<int64_t>(tb->date));
  }
}

void list_txn_importfixed_toggled(GtkCellRendererToggle *, gchar *path_string, gpointer userdata) {
  g_return_if_fail(GTK_IS_TREE_VIEW(userdata));
  GtkTreeView *view = GTK_TREE_VIEW(userdata);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  if (!model || !gtk_tree_model_get_iter_from_string(model, &iter, path_string)) return;
  // The toggle renderer only reports the click and does not change its own state; cell_check shows
  // the new value when the row is drawn again.
  if (ImportTxn *t = row_txn(model, &iter)) t->selected = !t->selected;
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  // The flag was changed behind the model's back, so the row has to be announced as changed for
  // the view to draw its check box and strike again.
  gtk_tree_model_row_changed(model, path, &iter);
  // A click on the box need not change which row is selected. The signal is sent by hand so that
  // ui_import_page_account_selection_changed counts the selected transactions anew.
  g_signal_emit_by_name(gtk_tree_view_get_selection(view), "changed");
}

GtkWidget *ui_import_txn_list_new() {
  g_autoptr(GtkListStore) store = gtk_list_store_new(NUM_LST_IMPTXN, G_TYPE_POINTER);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The flags are combined so that vertical lines show whatever the preference says: horizontal
  // (1) or vertical (2) gives both (3).
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view),
                               static_cast<GtkTreeViewGridLines>(PREFS->GridLines | GTK_TREE_VIEW_GRID_LINES_VERTICAL));
  // The model's one column holds a pointer, so there is no text for GTK's interactive search to
  // look through.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);

  GtkCellRenderer *toggle = gtk_cell_renderer_toggle_new();
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_pack_start(column, toggle, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, toggle, cell_check, nullptr, nullptr);
  g_signal_connect(toggle, "toggled", G_CALLBACK(list_txn_importfixed_toggled), view);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  icon_column_add(view, cell_marker);

  // Two renderers share the date column: the error icon, empty for a readable date, and the text.
  // Both read the same transaction, so they cannot disagree.
  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("Date"));
  GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_date_icon, nullptr, nullptr);
  cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_date, nullptr, nullptr);
  gtk_tree_view_column_set_sort_column_id(column, IMPTXN_SORT_DATE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  text_column_add(view, _("Memo"), FIELD_MEMO, IMPTXN_SORT_MEMO);

  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("Amount"));
  gtk_tree_view_column_set_alignment(column, 1.0f);
  cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_amount, nullptr, nullptr);
  gtk_tree_view_column_set_sort_column_id(column, IMPTXN_SORT_AMOUNT);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, _("Pay./Num."));
  cell = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_paymode, nullptr, nullptr);
  cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_text, GINT_TO_POINTER(FIELD_INFO), nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  text_column_add(view, _("Payee"), FIELD_PAYEE, IMPTXN_SORT_PAYEE);
  text_column_add(view, _("Category"), FIELD_CATEGORY, IMPTXN_SORT_CATEGORY);
  // An empty last column takes the width left over, so the fitted ones are not stretched.
  // staged_cell_widths counts on it being the last.
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new());
  GList *all = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  // Fixed height mode requires fixed sizing of every column, so this loop has to run after the
  // last column is appended and before the mode is switched on.
  for (GList *l = all; l; l = l->next)
    gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(l->data), GTK_TREE_VIEW_COLUMN_FIXED);
  g_list_free(all);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
  // Attached before the handlers are connected: the fit finds its cache through the view and does
  // nothing without it.
  record_attach(view, std::make_unique<StagedFit>());
  auto fit = +[](GtkWidget *w, gpointer) { staged_columns_fit_realized(w); };
  // Connected after the default handler, so that the view is already realized, or has its new
  // style, when the fonts and headers are measured. The plus before the lambda turns it into the
  // plain function pointer that G_CALLBACK needs.
  g_signal_connect_after(view, "realize", G_CALLBACK(fit), nullptr);
  g_signal_connect_after(view, "style-updated", G_CALLBACK(fit), nullptr);
  ui_column_headers_keep_fitted(GTK_TREE_VIEW(view), +[](GtkWidget *w) { staged_columns_fit_realized(w); });
  // A model set anew may bring other rows, so the cached cell widths are dropped; the fit wired to
  // "realize" and "style-updated" keeps them as long as the font is the same.
  g_signal_connect(view, "notify::model", G_CALLBACK(+[](GObject *w, GParamSpec *, gpointer) {
                     staged_columns_fit_realized(GTK_WIDGET(w), true);
                   }), nullptr);

  // The sort ids are not columns of the model, which has only the pointer. Each is bound to the
  // same compare function and passed to it as user data, which tells it the field to compare.
  for (int id : {IMPTXN_SORT_DATE, IMPTXN_SORT_PAYEE, IMPTXN_SORT_MEMO, IMPTXN_SORT_AMOUNT, IMPTXN_SORT_CATEGORY})
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), id, ui_import_txn_list_compare_func,
                                    GINT_TO_POINTER(id), nullptr);
  return view;
}

// ---------------------------------------------------------------- page

ImportAccount *ui_import_page_account_current(ImportAssistant *data, ImportAccountPage **page) {
  if (page) *page = nullptr;
  if (!data) return nullptr;
  // The account pages follow IMPORT_PAGE_IMPORT in the order of the account ids, which start at 1:
  // the second page after it belongs to account 2. On earlier pages the result is 0 or less.
  const int id = gtk_assistant_get_current_page(GTK_ASSISTANT(data->assistant)) - IMPORT_PAGE_IMPORT;
  ImportAccount *acc = import_account_get_by_id(data->ctx.accounts, id);
  // The pages are indexed by account id, with slot 0 left out. The account, the slot and the page
  // in it must all exist, or the caller gets null with *page null as well; the handlers then
  // return without touching any widget.
  if (!acc || id <= 0 || static_cast<size_t>(id) >= data->pages.size() || !data->pages[id]) return nullptr;
  if (page) *page = data->pages[id].get();
  return acc;
}

GtkWidget *ui_import_page_account_create(GtkWidget *, int32_t id, ImportAssistant *data) {
  g_return_val_if_fail(data != NULL && id > 0, nullptr);
  // The index is the id itself, so id 3 needs four slots. The slots own their pages by pointer, so
  // pages made earlier stay at their address when the vector grows.
  if (data->pages.size() <= static_cast<size_t>(id)) data->pages.resize(static_cast<size_t>(id) + 1);
  data->pages[id] = std::make_unique<ImportAccountPage>();
  ImportAccountPage *p = data->pages[id].get();

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);

  // row 0: target and reading options
  GtkWidget *box = hbox_new(6);
  gtk_grid_attach(GTK_GRID(grid), box, 0, 0, 1, 1);
  p->im_hint = make_image("jv-quicktips");
  ui_box_pack_start(box, p->im_hint);
  p->lb_into = gtk_label_new(nullptr);
  ui_box_pack_start(box, p->lb_into);
  p->cb_target = ui_genacc_comboboxtext_new(p->lb_into);
  ui_box_pack_start(box, p->cb_target);
  p->im_warn = make_image("dialog-warning");
  gtk_widget_set_tooltip_text(p->im_warn, _("Target account identification by name or number failed."));
  ui_box_pack_start(box, p->im_warn);

  box = hbox_new(6);
  gtk_grid_attach(GTK_GRID(grid), box, 1, 0, 1, 1);
  p->hb_date_order = hbox_new(6);
  ui_box_pack_start(box, p->hb_date_order);
  GtkWidget *label = make_label_left(_("Date order:"));
  ui_box_pack_start(p->hb_date_order, label);
  // The preferences only give the starting values. From here on the widgets hold the options, and
  // ui_import_page_account_options_get reads them from there.
  p->cb_date_order = option_combo_new(label, labels_date_order, PREFS->ExDateFmt);
  ui_box_pack_start(p->hb_date_order, p->cb_date_order);

  // Both sets of options are built for every account, whatever its format, so the options can be
  // read without asking which set is visible. The child names "QIF" and "OFX" are the ones
  // ui_import_page_account_fill switches by.
  p->stack_options = gtk_stack_new();
  ui_box_pack_start(box, p->stack_options);
  p->hb_qif = hbox_new(6);
  p->cm_qif_memo = check_new(_("_Import memos"), PREFS->QifMemo);
  ui_box_pack_start(p->hb_qif, p->cm_qif_memo);
  p->cm_qif_swap = check_new(_("_Swap memos with payees"), PREFS->QifSwap);
  ui_box_pack_start(p->hb_qif, p->cm_qif_swap);
  gtk_stack_add_named(GTK_STACK(p->stack_options), p->hb_qif, "QIF");
  p->hb_ofx = hbox_new(6);
  label = make_label_left(_("OFX N_ame:"));
  ui_box_pack_start(p->hb_ofx, label);
  p->cb_ofx_name = option_combo_new(label, labels_ofx_name, PREFS->OfxName);
  ui_box_pack_start(p->hb_ofx, p->cb_ofx_name);
  label = make_label_left(_("OFX _Memo:"));
  ui_box_pack_start(p->hb_ofx, label);
  p->cb_ofx_memo = option_combo_new(label, labels_ofx_memo, PREFS->OfxMemo);
  ui_box_pack_start(p->hb_ofx, p->cb_ofx_memo);
  gtk_stack_add_named(GTK_STACK(p->stack_options), p->hb_ofx, "OFX");

  // row 1: select links, counts, case and sign
  box = hbox_new(12);
  gtk_grid_attach(GTK_GRID(grid), box, 0, 1, 1, 1);
  p->hb_select = hbox_new(6);
  ui_box_pack_start(box, p->hb_select);
  label = gtk_label_new(_("Select:"));
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}});
  ui_box_pack_start(p->hb_select, label);
  // The first argument is the URI that ui_import_page_account_select_link receives, and it decides
  // what the link does; the second is only the translated text.
  p->lk_all = make_label_link("all", _("All"));
  p->lk_none = make_label_link("non", _("None"));
  p->lk_invert = make_label_link("inv", _("Invert"));
  p->lk_valid = make_label_link("val", _("Valid"));
  for (GtkWidget *link : {p->lk_all, p->lk_none, p->lk_invert, p->lk_valid}) {
    ui_box_pack_start(p->hb_select, link);
    g_signal_connect(link, "activate-link", G_CALLBACK(ui_import_page_account_select_link), nullptr);
  }
  p->lb_counts = gtk_label_new(nullptr);
  gtk_label_set_ellipsize(GTK_LABEL(p->lb_counts), PANGO_ELLIPSIZE_END);
  // Asks for just 16 letters and shortens the text beyond that, so a long count does not widen the
  // page; the expanding pack gives it more when there is room.
  gtk_label_set_width_chars(GTK_LABEL(p->lb_counts), 16);
  gtk_widget_set_halign(p->lb_counts, GTK_ALIGN_CENTER);
  ui_box_pack_start_expand(box, p->lb_counts);

  p->gr_case_sign = hbox_new(6);
  gtk_grid_attach(GTK_GRID(grid), p->gr_case_sign, 1, 1, 1, 1);
  p->cm_sentence_case = check_new(_("S_entence case memo/payee"), PREFS->UcFirst);
  ui_box_pack_start(p->gr_case_sign, p->cm_sentence_case);
  // Starts off for each account instead of following a preference, unlike the sentence case option
  // beside it.
  p->cm_toggle_amount = check_new(_("T_oggle amount"), false);
  ui_box_pack_start(p->gr_case_sign, p->cm_toggle_amount);

  // row 2: unreadable dates
  p->hb_date_error = hbox_new(6);
  gtk_grid_attach(GTK_GRID(grid), p->hb_date_error, 0, 2, 2, 1);
  p->im_date_error = gtk_image_new();
  gtk_widget_set_valign(p->im_date_error, GTK_ALIGN_START);
  ui_box_pack_start(p->hb_date_error, p->im_date_error);
  p->lb_date_error = make_label_left(nullptr);
  ui_box_pack_start(p->hb_date_error, p->lb_date_error);

  // row 3: the reader's log
  p->ex_log = gtk_expander_new_with_mnemonic(_("Error log"));
  gtk_widget_set_hexpand(p->ex_log, TRUE);
  gtk_grid_attach(GTK_GRID(grid), p->ex_log, 0, 3, 2, 1);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, -1, 128);
  p->tv_log = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(p->tv_log), FALSE);
  ui_scrolled_set_child(scrolled, p->tv_log);
  ui_expander_set_child(p->ex_log, scrolled);

  // row 4: the staged transactions
  scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  p->lv_staged = ui_import_txn_list_new();
  ui_scrolled_set_child(scrolled, p->lv_staged);
  gtk_grid_attach(GTK_GRID(grid), scrolled, 0, 4, 2, 1);

  // row 5: the existing transactions a staged one matches
  p->ex_duplicates = gtk_expander_new_with_mnemonic(_("Similar transaction in target account (possible duplicate)"));
  gtk_grid_attach(GTK_GRID(grid), p->ex_duplicates, 0, 5, 2, 1);
  GtkWidget *dgrid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(dgrid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(dgrid), 6);
  ui_expander_set_child(p->ex_duplicates, dgrid);
  scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, -1, 80);
  gtk_widget_set_hexpand(scrolled, TRUE);
  p->lv_duplicates = list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsImp);
  ui_scrolled_set_child(scrolled, p->lv_duplicates);
  gtk_grid_attach(GTK_GRID(dgrid), scrolled, 0, 0, 5, 1);
  label = make_label_left(_("Date _gap:"));
  gtk_grid_attach(GTK_GRID(dgrid), label, 0, 1, 1, 1);
  p->sp_date_gap = make_spin_int(label, 0, 7);
  gtk_grid_attach(GTK_GRID(dgrid), p->sp_date_gap, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(dgrid), make_label_left(_("days")), 2, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(dgrid), make_image("jv-quicktips"), 3, 1, 1, 1);
  label = make_label_left(_("The match is done in order: by account, amount and date.\n"
                            "A date tolerance of 0 day means an exact match"));
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, 0.8333}});
  gtk_widget_set_hexpand(label, TRUE);
  gtk_grid_attach(GTK_GRID(dgrid), label, 4, 1, 1, 1);

  // The children of the stack must be visible before one of them can be chosen by name, which
  // happens when the page is filled.
  gtk_widget_show_all(grid);

  // Connected only now, so that giving the widgets their first values does not run the handlers on
  // a half built page. Target, date order and gap go to the handler that always computes the marks
  // again, the other options to the one that does so only for a turned sign.
  g_signal_connect(p->cb_target, "changed", G_CALLBACK(ui_import_page_account_changed), nullptr);
  g_signal_connect(p->cb_date_order, "changed", G_CALLBACK(ui_import_page_account_changed), nullptr);
  g_signal_connect(p->sp_date_gap, "value-changed", G_CALLBACK(ui_import_page_account_changed), nullptr);
  g_signal_connect(p->cb_ofx_name, "changed", G_CALLBACK(ui_import_page_account_option_changed), nullptr);
  g_signal_connect(p->cb_ofx_memo, "changed", G_CALLBACK(ui_import_page_account_option_changed), nullptr);
  for (GtkWidget *check : {p->cm_sentence_case, p->cm_toggle_amount, p->cm_qif_memo, p->cm_qif_swap})
    g_signal_connect(check, "toggled", G_CALLBACK(ui_import_page_account_option_changed), nullptr);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(p->lv_staged)), "changed",
                   G_CALLBACK(ui_import_page_account_selection_changed), nullptr);
  return grid;
}

void ui_import_page_account_fill(ImportAssistant *data) {
  ImportAccountPage *p = nullptr;
  ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  ImportContext &ctx = data->ctx;

  // Setting the combo would send "changed" and run a full recompute before the page is filled.
  // Blocking matches both the function and its data, so the null here has to be the null given
  // when the handler was connected.
  g_signal_handlers_block_by_func(p->cb_target, gpointer(ui_import_page_account_changed), nullptr);
  ui_genacc_comboboxtext_set_active(p->cb_target, static_cast<int>(acc->target));
  g_signal_handlers_unblock_by_func(p->cb_target, gpointer(ui_import_page_account_changed), nullptr);
  // A target the combo does not list (a closed account) would refuse every
  // transaction at "Apply": the account takes the row the combo shows.
  const int shown_target = ui_genacc_comboboxtext_get_active(p->cb_target);
  if (shown_target > 0 && static_cast<uint32_t>(shown_target) != acc->target) {
    acc->target = static_cast<uint32_t>(shown_target);
    acc->reviewed = false;
  }
  // The gap is shared by all accounts, so it starts from the preference on each visit instead of
  // from what another page left in the context. The spin button must show it before the options
  // are read back from the widgets below.
  ctx.date_gap = PREFS->DayGap;
  g_signal_handlers_block_by_func(p->sp_date_gap, gpointer(ui_import_page_account_changed), nullptr);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(p->sp_date_gap), ctx.date_gap);
  g_signal_handlers_unblock_by_func(p->sp_date_gap, gpointer(ui_import_page_account_changed), nullptr);

  // The order matters: the widgets give the options, the options rewrite the account's
  // transactions, and the marks are worked out on the result. An account already reviewed keeps
  // its marks.
  ui_import_page_account_options_get(data, p);
  import_account_apply_options(&ctx, acc);
  if (!acc->reviewed) marks_compute(data, acc);

  int selected = 0;
  {
    // The block ends the refill before the counts are updated further down:
    // ui_import_page_account_counts_update returns early while the view has no model.
    UiListRefill fill(p->lv_staged);
    for (const auto &t : ctx.staged) {
      // The staged list holds the transactions of all accounts; only those of this one become
      // rows.
      if (t->account_id != acc->id) continue;
      gtk_list_store_insert_with_values(fill.list_store(), nullptr, -1, LST_IMPTXN_DATAS, t.get(), -1);
      selected += t->selected ? 1 : 0;
    }
  }
  acc->n_selected = selected;

  // The escaping keeps a "&" or "<" in the inserted words from breaking the markup, and the
  // underscore in "in_to" makes the label's shortcut for the target combo.
  g_autofree gchar *markup =
      g_markup_printf_escaped(_("Import <b>%s</b> in_to:"), acc->unidentified ? _("this file") : _("this account"));
  gtk_label_set_markup_with_mnemonic(GTK_LABEL(p->lb_into), markup);
  // The file may not be found; path and encoding are then shown as empty in the tip, and the log
  // is left alone.
  const ImportFile *file = import_file_get_by_key(ctx.files, acc->file_key);
  g_autofree gchar *tip = g_strdup_printf(_("Name: %s\nNumber: %s\nFile: %s\nEncoding: %s"), acc->name.c_str(),
                                          acc->number.c_str(), file ? file->path.c_str() : "",
                                          file ? file->encoding.c_str() : "");
  gtk_widget_set_tooltip_text(p->lb_into, tip);
  gtk_widget_set_tooltip_text(p->im_hint, tip);

  if (file && !file->error_log.empty()) {
    g_autofree gchar *title = g_strdup_printf(_("%d invalid lines were skipped"), file->invalid_lines);
    gtk_expander_set_label(GTK_EXPANDER(p->ex_log), title);
    gtk_expander_set_expanded(GTK_EXPANDER(p->ex_log), TRUE);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(p->tv_log)), file->error_log.c_str(), -1);
  }

  ui_import_page_account_counts_update(data);

  gtk_stack_set_visible_child_name(GTK_STACK(p->stack_options), acc->format == IMPORT_FORMAT_QIF ? "QIF" : "OFX");
}

void ui_import_page_account_update(ImportAssistant *data) {
  ImportAccountPage *p = nullptr;
  ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  if (acc->n_bad_dates > 0) {
    gtk_image_set_from_icon_name(GTK_IMAGE(p->im_date_error), "dialog-error", GTK_ICON_SIZE_BUTTON);
    gtk_label_set_text(GTK_LABEL(p->lb_date_error),
                       _("Some date cannot be converted. Please try to change the date order to continue."));
  } else {
    gtk_image_clear(GTK_IMAGE(p->im_date_error));
    gtk_label_set_text(GTK_LABEL(p->lb_date_error), "");
  }
  ui_import_assistant_update(data);
  // dates may have been read again: sort anew
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_staged)));
  // GtkListStore ignores a request for the sort column and order it already has. Going through
  // "unsorted" first makes the second call sort again with the new dates. It also means that a
  // column the user sorted by gives way to the date after each change.
  gtk_tree_sortable_set_sort_column_id(sortable, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, GTK_SORT_ASCENDING);
  gtk_tree_sortable_set_sort_column_id(sortable, IMPTXN_SORT_DATE, GTK_SORT_ASCENDING);
  ui_import_page_account_counts_update(data);

  GtkWidget *page = gtk_assistant_get_nth_page(GTK_ASSISTANT(data->assistant),
                                               gtk_assistant_get_current_page(GTK_ASSISTANT(data->assistant)));
  // An incomplete page keeps the assistant from going on. Unreadable dates hold it back only if
  // the account is to be imported: with three bad dates it is complete for a skipped account and
  // incomplete for any other target.
  gtk_assistant_set_page_complete(GTK_ASSISTANT(data->assistant), page,
                                  acc->target == IMPORT_TARGET_SKIP || acc->n_bad_dates == 0);
}

void ui_import_page_account_counts_update(ImportAssistant *data) {
  ImportAccountPage *p = nullptr;
  ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  // Counted from the rows shown and not kept as a running total, so it is right after a click, a
  // select link or a refill alike.
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_staged));
  if (!model) return;  // detached while the list is refilled
  int rows = 0, selected = 0;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    ++rows;
    const ImportTxn *t = row_txn(model, &iter);
    selected += t && t->selected ? 1 : 0;
  }
  // Stored in the account too, so that its number of selected transactions follows the check boxes
  // and not only the label.
  acc->n_selected = selected;
  g_autofree gchar *text = nullptr;
  if (acc->n_similar > 0 || acc->n_existing > 0)
    text = g_strdup_printf(_("%d transaction(s), %d similar, %d existing, %d selected"), rows, acc->n_similar,
                           acc->n_existing, selected);
  else
    text = g_strdup_printf(_("%d transaction(s), %d selected"), rows, selected);
  gtk_label_set_markup(GTK_LABEL(p->lb_counts), text);
}

void ui_import_page_account_changed(GtkWidget *widget, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  ImportAccountPage *p = nullptr;
  ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  const int target = ui_genacc_comboboxtext_get_active(p->cb_target);
  // An id of 0 or less means that no usable row is active, so the account keeps its former target.
  if (target > 0) acc->target = static_cast<uint32_t>(target);
  ui_import_page_account_options_get(data, p);
  import_account_apply_options(&data->ctx, acc);
  // The target, the date order and the gap each bear on what matches, so the marks are always
  // worked out again here, after the transactions have been given the new options.
  marks_compute(data, acc);
  page_refresh_after_change(data, p);
}

void ui_import_page_account_option_changed(GtkWidget *widget, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(widget);
  ImportAccountPage *p = nullptr;
  ImportAccount *acc = ui_import_page_account_current(data, &p);
  if (!acc) return;
  ui_import_page_account_options_get(data, p);
  import_account_apply_options(&data->ctx, acc);
  // The matching goes by account, amount and date, as the note on the page says. Of the options
  // handled here only the sign touches one of these; the others change texts, so the marks can
  // stay.
  if (widget == p->cm_toggle_amount) marks_compute(data, acc);
  page_refresh_after_change(data, p);
}

gboolean ui_import_page_account_select_link(GtkWidget *label, const gchar *uri, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(label);
  ImportAccountPage *p = nullptr;
  if (!ui_import_page_account_current(data, &p)) return TRUE;
  // "Valid" is a choice of this page only, so it is told apart before the general modes: it
  // selects exactly the transactions marked neither similar nor existing. With a URI of no known
  // mode, the loop leaves every flag as it was.
  const bool valid = uri && strcmp(uri, "val") == 0;
  const int mode = ui_select_mode_from_uri(uri);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(p->lv_staged));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    ImportTxn *t = row_txn(model, &iter);
    if (!t) continue;
    if (valid)
      t->selected = !t->similar && !t->existing;
    else if (mode == SELECT_MODE_ALL)
      t->selected = true;
    else if (mode == SELECT_MODE_NON)
      t->selected = false;
    else if (mode == SELECT_MODE_INV)
      t->selected = !t->selected;
  }
  // The flags were set through the pointers, without a signal for each row, so the view is redrawn
  // once and the counts are brought up to date by hand.
  gtk_widget_queue_draw(p->lv_staged);
  ui_import_page_account_counts_update(data);
  // TRUE tells GTK that the link was handled; otherwise it would try to open "all" or "inv" as an
  // address. The early return above gives TRUE for the same reason.
  return TRUE;
}

void ui_import_page_account_selection_changed(GtkTreeSelection *selection, gpointer) {
  ImportAssistant *data = ui_import_assistant_get(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection)));
  ImportAccountPage *p = nullptr;
  if (!ui_import_page_account_current(data, &p)) return;
  // Needed here as well because list_txn_importfixed_toggled sends this signal by hand after a
  // click on a check box.
  ui_import_page_account_counts_update(data);
  int listed = 0;
  {
    ListTxnViewFill fill(p->lv_duplicates);
    GtkTreeModel *model = nullptr;
    GtkTreeIter iter;
    // Without a selected row nothing is appended and listed stays 0, so the expander below closes.
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
      if (const ImportTxn *t = row_txn(model, &iter)) {
        // The matches are transactions that exist already; the list shows them by pointer, with
        // their own amount and not that of the staged one.
        for (Transaction *match : t->matches) {
          list_txn_store_append(fill.store(), match, match->amount, nullptr);
          ++listed;
        }
      }
    }
  }
  // Follows the selection both ways: it opens for a row with at least one match and closes for a
  // row without, even if the user had opened it.
  gtk_expander_set_expanded(GTK_EXPANDER(p->ex_duplicates), listed > 0);
}

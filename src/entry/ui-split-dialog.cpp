/*
 * Lets the user divide a transaction's amount into lines, and shows the lines of a stored
 * transaction read-only. The editor works on its own copies: the list's rows hold bare pointers to
 * them, and the caller's array is written only when the dialog is accepted. The button handlers
 * find the shared record through the top-level window of their widget, change the copies and the
 * list together, then recompute the totals and the state of the controls. One quick row serves
 * both to add a line and to edit the selected one, with the editing flag telling which. Accepting
 * stores the lines in display order and reports the amount through a callback.
 */
#include "entry/ui-split-dialog.h"

#include <glib/gi18n.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/category.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/split.h"
#include "core/transaction.h"
#include "entry/ui-split-dialog-internal.h"
#include "manage/ui-pickers.h"
#include "widgets/jv-label.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// The store has this single pointer column; the texts are worked out from the Split at drawing
// time.
constexpr int LST_SPLIT_DATAS = 0;

// ---------------------------------------------------------------- the list (editor and viewer)

Split *row_split(GtkTreeModel *model, GtkTreeIter *iter) {
  // The store holds the bare address and owns nothing, so a Split has to outlive its row. A row
  // that was inserted but not yet set gives null, which the cell functions below allow for.
  gpointer split = nullptr;
  gtk_tree_model_get(model, iter, LST_SPLIT_DATAS, &split, -1);
  return static_cast<Split *>(split);
}

void ui_split_list_index_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                   gpointer) {
  // The number is the row's present position plus one, not a stored value: path 0 shows as 1.
  // Moving a row therefore renumbers the list as soon as it is drawn again.
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, iter);
  g_autofree gchar *text = g_strdup_printf("%d", gtk_tree_path_get_indices(path)[0] + 1);
  g_object_set(cell, "text", text, nullptr);
}

void ui_split_list_category_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model,
                                      GtkTreeIter *iter, gpointer) {
  const Split *split = row_split(model, iter);
  // A missing split or a key without a category leaves the cell blank.
  const Category *cat = split ? category_get(split->kcat) : nullptr;
  g_object_set(cell, "text", cat ? cat->fullname.c_str() : "", nullptr);
}

void ui_split_list_memo_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                  gpointer) {
  const Split *split = row_split(model, iter);
  g_object_set(cell, "text", split ? split->memo.c_str() : "", nullptr);
}

void ui_split_list_amount_cell_data(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                                    gpointer data) {
  const Split *split = row_split(model, iter);
  if (!split) return g_object_set(cell, "text", "", nullptr);
  char buf[JV_AMOUNT_BUFSIZE];
  // The currency key travels inside the pointer argument itself, as packed by split_list_new, so
  // there is nothing to free.
  jv_amount_format(buf, sizeof buf, split->amount, GPOINTER_TO_UINT(data), GLOBALS->minor_display);
  g_object_set(cell, "text", buf, "foreground", jv_amount_color_get(split->amount), nullptr);
}

GtkTreeViewColumn *list_column(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, gpointer data,
                               bool text_column) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, data, nullptr);
  // Text columns share the spare width and shorten long text with an ellipsis; the number columns
  // keep their natural width and align right, heading included.
  if (text_column) {
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 20, nullptr);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_column_set_expand(column, TRUE);
  } else {
    g_object_set(cell, "xalign", 1.0, nullptr);
    gtk_tree_view_column_set_alignment(column, 1.0);
  }
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  return column;
}

GtkWidget *split_list_new(uint32_t kcur) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_POINTER);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view took its own reference, so after this the store lives exactly as long as something
  // like the view still uses it.
  g_object_unref(store);
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  gtk_tree_view_set_grid_lines(tv, static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_headers_visible(tv, TRUE);
  // GTK moves the rows of a list store by itself on a drag. Only the store's order changes, which
  // is why ui_split_dialog_apply reads the order from the model.
  gtk_tree_view_set_reorderable(tv, TRUE);
  gtk_tree_view_set_enable_search(tv, FALSE);
  GtkTreeViewColumn *index = list_column(view, "#", ui_split_list_index_cell_data, nullptr, false);
  gtk_tree_view_column_set_sizing(index, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
  list_column(view, _("Category"), ui_split_list_category_cell_data, nullptr, true);
  list_column(view, _("Memo"), ui_split_list_memo_cell_data, nullptr, true);
  list_column(view, _("Amount"), ui_split_list_amount_cell_data, GUINT_TO_POINTER(kcur), false);
  return view;
}

void split_list_append(GtkWidget *view, Split *split) {
  GtkTreeIter iter;
  // Position -1 appends. Inserting and setting in one call means that a row never shows up here
  // without its pointer.
  gtk_list_store_insert_with_values(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))), &iter, -1,
                                    LST_SPLIT_DATAS, split, -1);
}

// The centred header: memo (or "(no memo)"), a bullet and the date.
GtkWidget *split_header_new(const std::string &memo, uint32_t date, GtkWidget **out_memo, GtkWidget **out_date) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
  GtkWidget *lb_memo = make_label_dim(memo.empty() ? _("(no memo)") : memo.c_str());
  gtk_label_set_ellipsize(GTK_LABEL(lb_memo), PANGO_ELLIPSIZE_END);
  ui_box_pack_start(box, lb_memo);
  ui_box_pack_start(box, make_label_dim("\u2022"));
  char buf[256] = {};
  // The buffer starts zeroed and one byte more than the limit is reserved, so a format that gives
  // too long a text yields an empty label instead of an unterminated one.
  GDate gdate = jv_date_of(date);
  g_date_strftime(buf, 255, PREFS->DateFmt.c_str(), &gdate);
  GtkWidget *lb_date = make_label_dim(buf);
  ui_box_pack_start(box, lb_date);
  if (out_memo) *out_memo = lb_memo;
  if (out_date) *out_date = lb_date;
  return box;
}

// ---------------------------------------------------------------- the editor

bool rounded_nonzero(const SplitDialog *d, double amount) { return jv_amount_round(amount, d->digits) != 0; }

GtkTreeModel *list_model(const SplitDialog *d) { return gtk_tree_view_get_model(GTK_TREE_VIEW(d->treeview)); }

int line_count(const SplitDialog *d) { return static_cast<int>(d->work.size()); }

bool selected_iter(const SplitDialog *d, GtkTreeIter *iter) {
  // This relies on the single selection mode that a tree view has by default; the call does not
  // work with multiple selection.
  return gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->treeview)), nullptr, iter);
}

Split *selected_split(const SplitDialog *d) {
  GtkTreeIter iter;
  return selected_iter(d, &iter) ? row_split(list_model(d), &iter) : nullptr;
}

double amount_value(GtkWidget *entry) { return jvtk_decimal_entry_get_value(JVTK_DECIMAL_ENTRY(entry)); }

void amount_set(GtkWidget *entry, double value) { jvtk_decimal_entry_set_value(JVTK_DECIMAL_ENTRY(entry), value); }

std::string raw_text(const SplitDialog *d, double value) {
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format_raw(buf, sizeof buf, value, d->ctx.kcur, false);
  return buf;
}

// The difference is what remains to assign while the lines' total lies
// between zero and the amount, on the amount's side; anything else is over.
bool difference_remaining(double total, double amount) {
  // With an amount of 100, a total of 30 is remaining, while 120 and -10 are over, the latter
  // because the product is negative. With -100, a total of -30 is remaining again. A total of 0
  // counts as remaining.
  return std::fabs(total) < std::fabs(amount) && total * amount >= 0;
}

// Derives the state of all controls from the line count, the selection and the editing flag.
// Handlers call it after changing one of these.
void ui_split_dialog_sensitive_update(SplitDialog *d) {
  const int n = line_count(d);
  const bool selected = selected_split(d) != nullptr;
  const bool room = n < static_cast<int>(TXN_MAX_SPLIT);
  gtk_widget_set_sensitive(d->bt_edit, selected && !d->editing);
  gtk_widget_set_sensitive(d->bt_dup, selected && !d->editing && room);
  gtk_widget_set_sensitive(d->bt_rem, selected && !d->editing);
  gtk_widget_set_sensitive(d->bt_remall, n >= 2 && !d->editing);
  gtk_widget_set_sensitive(d->bt_add, room);
  // At the limit the inputs stay usable while editing, since an edit adds no line.
  for (GtkWidget *w : {d->pk_cat, d->ed_amount, d->ed_memo}) gtk_widget_set_sensitive(w, d->editing || room);
  // The list is locked during an edit so that the selection cannot move: ui_split_dialog_cb_apply
  // writes to whichever line is selected at that moment.
  gtk_widget_set_sensitive(d->treeview, !d->editing);
  gtk_widget_set_visible(d->bt_add, !d->editing);
  gtk_widget_set_visible(d->im_edit, d->editing);
  gtk_widget_set_visible(d->bt_apply, d->editing);
  gtk_widget_set_visible(d->bt_cancel, d->editing);
  gtk_label_set_text(GTK_LABEL(d->lb_quick), d->editing ? _("QUICK EDIT") : _("QUICK ADD"));
}

// Recomputes the totals from the working lines and shows them. It also writes the open difference
// into the quick amount as a proposal for the next line, so it overwrites what stands there.
void ui_split_dialog_update(SplitDialog *d) {
  double total = 0;
  int nonzero = 0;
  for (const auto &split : d->work) {
    total += split->amount;
    if (rounded_nonzero(d, split->amount)) nonzero++;
  }
  const int n = line_count(d);
  d->total = total;
  // An amount of -100 with lines of -60 and -50 gives a total of -110 and a difference of 10,
  // shown as over.
  d->diff = d->ctx.amount - total;

  // No lines at all is a valid answer, which removes the split. Otherwise at least two lines must
  // be nonzero after rounding; a single line would divide nothing.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT, n == 0 || nonzero >= 2);
  gtk_widget_set_visible(d->ib_limit, n >= static_cast<int>(TXN_MAX_SPLIT));
  gtk_widget_set_visible(d->ib_warn, !jv_amount_type_match(total, d->ctx.type));

  ui_label_set_integer(d->lb_lines, n);
  gtk_label_set_text(GTK_LABEL(d->lb_total), raw_text(d, total).c_str());
  gtk_label_set_text(GTK_LABEL(d->lb_amount), raw_text(d, d->ctx.amount).c_str());

  // Without a transaction amount there is nothing to compare with, and the quick amount gets no
  // proposal. The lines' total then becomes the amount on accepting.
  if (!d->amount_nonzero) {
    gtk_label_set_text(GTK_LABEL(d->lb_diff), "---");
  } else if (!rounded_nonzero(d, d->diff)) {
    amount_set(d->ed_amount, 0);
    jv_label_color_text_set(d->lb_diff, _("Fully assigned"), PREFS->CustomColors ? PREFS->ColorInc.c_str() : nullptr);
  } else {
    amount_set(d->ed_amount, d->diff);
    const bool remaining = difference_remaining(total, d->ctx.amount);
    const std::string text = raw_text(d, d->diff) + (remaining ? _(" remaining") : _(" over"));
    const std::string &color = remaining ? PREFS->ColorExp : PREFS->ColorWarn;
    jv_label_color_text_set(d->lb_diff, text.c_str(), PREFS->CustomColors ? color.c_str() : nullptr);
  }
}

// Empties the quick row and leaves quick-edit mode.
void quick_row_clear(SplitDialog *d) {
  ui_entry_set_text(ui_cat_comboentry_get_entry(d->pk_cat), "");
  // With a transaction amount the field is left alone here, because ui_split_dialog_update fills
  // it with the difference and clearing it would lose that proposal.
  if (!d->amount_nonzero) amount_set(d->ed_amount, 0);
  ui_entry_set_text(d->ed_memo, "");
  gtk_widget_grab_focus(d->ed_amount);
  d->editing = false;
  ui_split_dialog_sensitive_update(d);
}

void memo_completion_add(SplitDialog *d, const std::string &memo) {
  // Skips memos already known, so the completion list gets no duplicates.
  if (!PREFS->TxnMemoAcp || memo.empty() || GLOBALS->memo_set.count(memo)) return;
  txn_memo_autocomplete_add(memo.c_str(), d->ctx.date);
  // The set is asked again because the call above need not have taken the memo; only a memo that
  // is now in the set is offered by this entry as well.
  if (!GLOBALS->memo_set.count(memo)) return;
  GtkEntryCompletion *completion = gtk_entry_get_completion(GTK_ENTRY(d->ed_memo));
  GtkTreeModel *model = completion ? gtk_entry_completion_get_model(completion) : nullptr;
  if (!model) return;
  GtkTreeIter iter;
  // The entry's completion model is a list of its own, so the new memo is appended for it to be
  // offered while this dialog is open.
  gtk_list_store_insert_with_values(GTK_LIST_STORE(model), &iter, -1, 0, memo.c_str(), -1);
}

// Unreadable text in the quick amount never becomes a line.
bool quick_amount_readable(SplitDialog *d) { return jvtk_decimal_entry_get_valid(JVTK_DECIMAL_ENTRY(d->ed_amount)); }

void ui_split_dialog_cb_add(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  if (!d) return;
  // Unreadable text stays, marked, for the user to mend.
  if (!quick_amount_readable(d)) return;
  // The limit is tested here too, besides the insensitive button. A zero amount adds nothing, and
  // in both cases the quick row is emptied.
  if (line_count(d) >= static_cast<int>(TXN_MAX_SPLIT)) {
    g_warning("split error: limit of %d reached", static_cast<int>(TXN_MAX_SPLIT));
  } else {
    double x = amount_value(d->ed_amount);
    if (x != 0) {
      // A sign that the user forced is kept. Otherwise an amount that does not suit the
      // transaction's type is turned round: 25 becomes -25.
      if (!jvtk_decimal_entry_get_forcedsign(JVTK_DECIMAL_ENTRY(d->ed_amount)) && !jv_amount_type_match(x, d->ctx.type))
        x = -x;
      auto split = std::make_unique<Split>();
      split->amount = jv_amount_round(x, d->digits);
      split->kcat = ui_cat_comboentry_get_key_add_new(d->pk_cat);
      split->memo = gtk_entry_get_text(GTK_ENTRY(d->ed_memo));
      memo_completion_add(d, split->memo);
      // The row gets the address before the unique_ptr moves into the vector. That is sound
      // because moving the pointer, or growing the vector later, does not move the Split itself.
      split_list_append(d->treeview, split.get());
      d->work.push_back(std::move(split));
      ui_split_dialog_update(d);
    }
  }
  quick_row_clear(d);
}

void ui_split_dialog_cb_edit(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  Split *split = d ? selected_split(d) : nullptr;
  if (!split) return;
  // The line's values are only copied into the quick row; the line stays as it is until the edit
  // is applied, so cancelling has nothing to undo.
  ui_cat_comboentry_set_active(d->pk_cat, split->kcat);
  amount_set(d->ed_amount, split->amount);
  ui_entry_set_text(d->ed_memo, split->memo.c_str());
  d->editing = true;
  // The controls are updated before the focus is set, because at the line limit the amount entry
  // is insensitive until editing is on, and an insensitive widget cannot take the focus.
  ui_split_dialog_sensitive_update(d);
  gtk_widget_grab_focus(d->ed_amount);
}

void ui_split_dialog_cb_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  ui_split_dialog_cb_edit(GTK_WIDGET(view), nullptr);
}

void ui_split_dialog_cb_apply(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  if (!d) return;
  if (!quick_amount_readable(d)) return;
  Split *split = selected_split(d);
  const double x = amount_value(d->ed_amount);
  // A zero amount leaves the line as it was and simply ends the edit.
  if (split && x != 0) {
    split->kcat = ui_cat_comboentry_get_key_add_new(d->pk_cat);
    split->memo = gtk_entry_get_text(GTK_ENTRY(d->ed_memo));
    split->amount = jv_amount_round(x, d->digits);
    // The line is changed in place and its row keeps the same pointer, so the model sends no
    // signal and the view has to be told to draw again.
    gtk_widget_queue_draw(d->treeview);
  }
  // Editing ends first; the update after it then replaces the edited amount in the quick row with
  // the new difference.
  quick_row_clear(d);
  ui_split_dialog_update(d);
  ui_split_dialog_sensitive_update(d);
}

void ui_split_dialog_cb_cancel(GtkWidget *widget, gpointer) {
  if (SplitDialog *d = record_get_top<SplitDialog>(widget)) quick_row_clear(d);
}

// Enter in the amount: add, or apply while editing.
void ui_split_dialog_cb_amount_activate(GtkEntry *entry, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(GTK_WIDGET(entry));
  if (!d) return;
  // The record's mode decides, not the visible button, so Enter does the same as the button shown
  // beside the entry.
  if (d->editing)
    ui_split_dialog_cb_apply(GTK_WIDGET(entry), nullptr);
  else
    ui_split_dialog_cb_add(GTK_WIDGET(entry), nullptr);
}

void ui_split_dialog_cb_duplicate(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  Split *split = d ? selected_split(d) : nullptr;
  if (!split || line_count(d) >= static_cast<int>(TXN_MAX_SPLIT)) return;
  // The copy is an independent Split appended at the end of the list, not next to its source. The
  // limit is checked again although the button is insensitive by then.
  auto copy = std::make_unique<Split>(split_clone(*split));
  split_list_append(d->treeview, copy.get());
  d->work.push_back(std::move(copy));
  ui_split_dialog_update(d);
  ui_split_dialog_sensitive_update(d);
}

void work_erase(SplitDialog *d, const Split *split) {
  // Lines are matched by address, not by value, so of two equal lines only the one chosen goes.
  // Erasing destroys the Split.
  for (auto it = d->work.begin(); it != d->work.end(); ++it)
    if (it->get() == split) {
      d->work.erase(it);
      return;
    }
}

void ui_split_dialog_cb_delete(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  GtkTreeIter iter;
  if (!d || !selected_iter(d, &iter)) return;
  // The pointer is read before the removal, which moves the iterator on to the next row or makes
  // it invalid.
  Split *split = row_split(list_model(d), &iter);
  // The row goes before its Split. Removing it can change the selection and run the handler that
  // reads row pointers, so no row may point at a destroyed line.
  gtk_list_store_remove(GTK_LIST_STORE(list_model(d)), &iter);
  work_erase(d, split);
  ui_split_dialog_update(d);
  ui_split_dialog_sensitive_update(d);
}

void ui_split_dialog_cb_delete_all(GtkWidget *widget, gpointer) {
  SplitDialog *d = record_get_top<SplitDialog>(widget);
  if (!d) return;
  if (ui_dialog_confirm_action(GTK_WINDOW(d->dialog), nullptr, _("Do you want to delete all split lines"), _("_Delete"), true) !=
      GTK_RESPONSE_OK)
    return;
  // The rows are cleared before the lines for the same reason as with a single delete: signals
  // sent meanwhile must still find live lines.
  gtk_list_store_clear(GTK_LIST_STORE(list_model(d)));
  d->work.clear();
  ui_split_dialog_update(d);
  ui_split_dialog_sensitive_update(d);
}

void ui_split_dialog_cb_selection_changed(GtkTreeSelection *selection, gpointer) {
  if (SplitDialog *d = record_get_top<SplitDialog>(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection))))
    ui_split_dialog_sensitive_update(d);
}

// Split memos never hold '|': the data file joins them with "||".
void ui_split_dialog_cb_memo_insert(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer) {
  std::string kept;
  // A negative length means that the text ends at its zero byte, as usual for this signal;
  // otherwise the text need not be terminated.
  for (gint i = 0; length < 0 ? text[i] != '\0' : i < length; ++i)
    if (text[i] != '|') kept += text[i];
  // Text without the character passes on to the entry's normal insertion.
  if (kept.size() == (length < 0 ? strlen(text) : static_cast<size_t>(length))) return;
  // The filtered text is inserted in place of the original: the handler is blocked so that this
  // nested insertion does not enter it again, and the original emission is stopped afterwards.
  // Pasting "a|b" leaves "ab". The null data argument must match the one given on connecting, or
  // the handler is not found.
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(ui_split_dialog_cb_memo_insert), nullptr);
  gtk_editable_insert_text(editable, kept.c_str(), static_cast<gint>(kept.size()), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(ui_split_dialog_cb_memo_insert), nullptr);
  g_signal_stop_emission_by_name(editable, "insert-text");
}

// The list's new order after a drag keeps the totals; the numbers redraw.
void ui_split_dialog_cb_rows_reordered(GtkTreeModel *, GtkTreePath *, gpointer data) {
  // The numbers come from row positions, so rows that were not themselves touched may need a new
  // one.
  gtk_widget_queue_draw(GTK_WIDGET(data));
}

GtkWidget *icon_button(const char *icon, const char *tooltip, GCallback handler) {
  GtkWidget *button = make_image_button(icon, tooltip);
  // The handlers get no data; they find the record from the clicked widget, which works once the
  // button is inside the dialog.
  if (handler) g_signal_connect(button, "clicked", handler, nullptr);
  return button;
}

// A caption over a value label, in a column of the totals row.
GtkWidget *total_cell(GtkWidget *grid, int column, const char *caption) {
  GtkWidget *title = make_label_dim(caption);
  gtk_label_set_xalign(GTK_LABEL(title), 0.5);
  gtk_grid_attach(GTK_GRID(grid), title, column, 0, 1, 1);
  GtkWidget *value = gtk_label_new(nullptr);
  gtk_widget_set_hexpand(value, TRUE);
  gtk_grid_attach(GTK_GRID(grid), value, column, 1, 1, 1);
  return value;
}

GtkWidget *info_bar_new(GtkMessageType type, const char *text) {
  GtkWidget *bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), type);
  GtkWidget *label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
  // The label is shown by hand because gtk_widget_show_all skips a widget marked no-show-all
  // together with its children. The bar itself stays hidden until ui_split_dialog_update finds its
  // condition met.
  gtk_widget_show(label);
  gtk_widget_set_no_show_all(bar, TRUE);
  return bar;
}

void build_list_row(SplitDialog *d, GtkWidget *content) {
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start_expand(content, row);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 200);
  // The editor's list uses the currency of the transaction, fixed at this point for the life of
  // the dialog.
  d->treeview = split_list_new(d->ctx.kcur);
  ui_scrolled_set_child(scrolled, d->treeview);
  ui_box_pack_start_expand(row, scrolled);

  GtkWidget *tools = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_valign(tools, GTK_ALIGN_END);
  ui_box_pack_start(row, tools);
  d->bt_remall = icon_button("list-remove-all-symbolic", _("Delete all"), G_CALLBACK(ui_split_dialog_cb_delete_all));
  ui_box_pack_start(tools, d->bt_remall);
  GtkWidget *group = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start(tools, group);
  d->bt_rem = icon_button("list-remove-symbolic", _("Delete"), G_CALLBACK(ui_split_dialog_cb_delete));
  d->bt_dup = icon_button("list-duplicate-symbolic", _("Duplicate"), G_CALLBACK(ui_split_dialog_cb_duplicate));
  d->bt_edit = icon_button("jv-ope-edit", _("Edit"), G_CALLBACK(ui_split_dialog_cb_edit));
  for (GtkWidget *b : {d->bt_rem, d->bt_dup, d->bt_edit}) ui_box_pack_start(group, b);
}

void build_quick_row(SplitDialog *d, GtkWidget *content) {
  d->lb_quick = make_label_heading(_("QUICK ADD"));
  ui_label_set_attributes(d->lb_quick, {{PANGO_ATTR_SCALE, PANGO_SCALE_SMALL}, {PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD}});
  ui_box_pack_start(content, d->lb_quick);

  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  ui_box_pack_start(content, row);
  d->pk_cat = ui_cat_comboentry_new(nullptr);
  gtk_entry_set_placeholder_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_cat)), _("Category..."));
  ui_box_pack_start(row, d->pk_cat);
  d->ed_memo = make_memo_entry(nullptr);
  gtk_entry_set_placeholder_text(GTK_ENTRY(d->ed_memo), _("Memo (optional)"));
  g_signal_connect(d->ed_memo, "insert-text", G_CALLBACK(ui_split_dialog_cb_memo_insert), nullptr);
  ui_box_pack_start_expand(row, d->ed_memo);
  d->ed_amount = jvtk_decimal_entry_new(nullptr);
  // The precision comes from d->digits, which has to be known before this row is built.
  jvtk_decimal_entry_set_digits(JVTK_DECIMAL_ENTRY(d->ed_amount), static_cast<guint>(d->digits));
  g_signal_connect(d->ed_amount, "activate", G_CALLBACK(ui_split_dialog_cb_amount_activate), nullptr);
  ui_box_pack_start(row, d->ed_amount);
  d->im_edit = make_image("jv-ope-edit");
  gtk_widget_set_no_show_all(d->im_edit, TRUE);
  ui_box_pack_start(row, d->im_edit);
  d->bt_add = icon_button("list-add-symbolic", _("Add"), G_CALLBACK(ui_split_dialog_cb_add));
  d->bt_apply = icon_button("object-select-symbolic", _("Apply"), G_CALLBACK(ui_split_dialog_cb_apply));
  d->bt_cancel = icon_button("window-close-symbolic", _("Cancel"), G_CALLBACK(ui_split_dialog_cb_cancel));
  for (GtkWidget *b : {d->bt_add, d->bt_apply, d->bt_cancel}) {
    // Apply and Cancel, like the edit icon, are kept out of gtk_widget_show_all, so the dialog
    // opens in add mode; ui_split_dialog_sensitive_update swaps them with Add.
    gtk_widget_set_no_show_all(b, b != d->bt_add);
    ui_box_pack_start(row, b);
  }
  ui_box_pack_start(content, make_label_dim(_("Press [Enter] on Amount to add; [Tab] to move between fields")));
}

void build_totals(SplitDialog *d, GtkWidget *content) {
  ui_box_pack_start(content, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_box_pack_start(content, grid);
  d->lb_lines = total_cell(grid, 0, _("LINES"));
  d->lb_total = total_cell(grid, 1, _("SPLIT TOTAL"));
  d->lb_amount = total_cell(grid, 2, _("TRANSACTION"));
  // The separator takes column 3 over both rows, so the difference goes into column 4.
  gtk_grid_attach(GTK_GRID(grid), gtk_separator_new(GTK_ORIENTATION_VERTICAL), 3, 0, 1, 2);
  d->lb_diff = total_cell(grid, 4, _("DIFFERENCE"));

  ui_box_pack_start(content, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  d->ib_limit = info_bar_new(GTK_MESSAGE_INFO, _("Number of splits limit is reached"));
  d->ib_warn = info_bar_new(GTK_MESSAGE_WARNING, _("Warning: sum of splits and transaction type don't match"));
  ui_box_pack_start(content, d->ib_limit);
  ui_box_pack_start(content, d->ib_warn);
}

GtkWidget *dialog_window(GtkWindow *parent, const char *title) {
  return gtk_dialog_new_with_buttons(
      title, parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), nullptr, nullptr);
}

GtkWidget *dialog_content(GtkWidget *dialog) {
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_box_set_spacing(GTK_BOX(content), 6);
  ui_widget_set_margin_all(content, 6);
  return content;
}

}  // namespace

SplitDialog *ui_split_dialog_get(GtkWidget *dialog) {
  return record_get<SplitDialog>(dialog);
}

// Builds the editor without running it. The splits pointer is kept for ui_split_dialog_apply, so
// the array must outlive the dialog; it may be null, and then the dialog starts empty and stores
// no lines.
GtkWidget *ui_split_dialog_new(GtkWindow *parent, SplitArray *splits, const SplitEditContext &ctx,
                               SplitAmountCallback on_amount) {
  auto owned = std::make_unique<SplitDialog>();
  SplitDialog *d = owned.get();
  d->parent = parent;
  d->ctx = ctx;
  d->owner = splits;
  d->on_amount = std::move(on_amount);
  d->cur = currency_get(ctx.kcur);
  // Without a known currency two decimals are used. The next line rounds with this value, so the
  // order counts.
  d->digits = d->cur ? d->cur->frac : 2;
  d->amount_nonzero = rounded_nonzero(d, ctx.amount);
  if (splits)
    for (const Split &s : *splits) d->work.push_back(std::make_unique<Split>(split_clone(s)));

  d->dialog = dialog_window(parent, _("Split transaction"));
  gtk_dialog_add_buttons(GTK_DIALOG(d->dialog), _("_Cancel"), GTK_RESPONSE_CANCEL, _("_OK"), GTK_RESPONSE_ACCEPT,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT);
  // Ownership passes to the dialog; d stays valid because the record itself does not move.
  record_attach(d->dialog, std::move(owned));

  GtkWidget *content = dialog_content(d->dialog);
  ui_box_pack_start(content, split_header_new(ctx.memo, ctx.date, &d->lb_memo, &d->lb_date));
  build_list_row(d, content);
  build_quick_row(d, content);
  build_totals(d, content);

  for (const auto &split : d->work) split_list_append(d->treeview, split.get());
  // The signals are connected after the list is filled, so filling does not run the handlers on a
  // half-built dialog.
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->treeview)), "changed",
                   G_CALLBACK(ui_split_dialog_cb_selection_changed), nullptr);
  g_signal_connect(d->treeview, "row-activated", G_CALLBACK(ui_split_dialog_cb_row_activated), nullptr);
  // A drag inserts the moved row at its new place and then deletes the old one, so "row-deleted"
  // marks the end of the move.
  g_signal_connect(list_model(d), "row-deleted", G_CALLBACK(ui_split_dialog_cb_rows_reordered), d->treeview);

  gtk_widget_show_all(content);
  // The first update comes after showing the content, as it decides which info bars are visible
  // and proposes the open difference as the first amount.
  ui_split_dialog_update(d);
  ui_split_dialog_sensitive_update(d);
  gtk_widget_grab_focus(d->ed_amount);
  return d->dialog;
}

void ui_split_dialog_apply(GtkWidget *dialog) {
  SplitDialog *d = ui_split_dialog_get(dialog);
  g_return_if_fail(d != nullptr);
  // With no lines left the caller's array is emptied and the callback gets the amount that the
  // transaction came with, not a total of 0.
  if (d->work.empty()) {
    if (d->owner) d->owner->clear();
    if (d->on_amount) d->on_amount(d->parent, d->ctx.amount);
    return;
  }
  // The display order is the stored order.
  SplitArray lines;
  GtkTreeModel *model = list_model(d);
  GtkTreeIter iter;
  uint16_t pos = 0;
  for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    Split *split = row_split(model, &iter);
    // Positions count from 1 in the order of the rows. If the third line was dragged to the top it
    // gets 1, although it is still third in d->work, which keeps the order of adding.
    split->pos = ++pos;
    lines.push_back(*split);
  }
  split_array_sort(&lines);
  // The caller's old lines are replaced as a whole. The callback then gets the sum of the lines,
  // even when it differs from the amount that the dialog was opened with.
  if (d->owner) *d->owner = std::move(lines);
  if (d->on_amount) d->on_amount(d->parent, d->total);
}

int ui_split_dialog_run(GtkWidget *dialog) {
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  // Any other response leaves the caller's array and amount alone, since the edits exist only in
  // the working copies.
  if (response == GTK_RESPONSE_ACCEPT) ui_split_dialog_apply(dialog);
  return response;
}

// Builds, runs and destroys the editor. The return value is 0 whatever the user chose; the outcome
// shows in the array and through the callback.
int ui_split_dialog(GtkWindow *parent, SplitArray *splits, const SplitEditContext &ctx, SplitAmountCallback on_amount) {
  GtkWidget *dialog = ui_split_dialog_new(parent, splits, ctx, std::move(on_amount));
  ui_split_dialog_run(dialog);
  ui_widget_destroy(dialog);
  return 0;
}

// ---------------------------------------------------------------- the viewer

GtkWidget *ui_split_view_dialog_new(GtkWindow *parent, Transaction *txn) {
  // A transaction without lines has nothing to show, so callers must expect null.
  if (!txn || txn->splits.empty()) return nullptr;
  GtkWidget *dialog = dialog_window(parent, _("Split transaction (Read-only)"));
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Close"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (parent) {
    int h = 0;
    gtk_window_get_size(parent, nullptr, &h);
    // The size follows the parent's height: 1000 gives a height of 618 and a width of 618 * 3 / 2
    // = 927. Without a parent GTK chooses the size.
    const int height = static_cast<int>(h / 1.61803399);
    gtk_window_set_default_size(GTK_WINDOW(dialog), height * 3 / 2, height);
  }
  GtkWidget *content = dialog_content(dialog);
  ui_box_pack_start(content, split_header_new(txn->wording, txn->date, nullptr, nullptr));
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  GtkWidget *view = split_list_new(txn->kcur);
  // Here the rows point straight at the transaction's own lines, so its splits must not change
  // while the dialog exists. Dragging rows reorders only the view, as nothing is written back.
  for (Split &split : txn->splits) split_list_append(view, &split);
  ui_scrolled_set_child(scrolled, view);
  ui_box_pack_start_expand(content, scrolled);
  gtk_widget_show_all(content);
  return dialog;
}

void ui_split_view_dialog(GtkWindow *parent, Transaction *txn) {
  GtkWidget *dialog = ui_split_view_dialog_new(parent, txn);
  if (!dialog) return;
  ui_dialog_run(GTK_DIALOG(dialog));
  ui_widget_destroy(dialog);
}

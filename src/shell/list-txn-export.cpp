// Text forms of a transaction list, the selection helpers and the quick-search
// field mask.
#include <glib/gi18n.h>

#include <cstring>

#include "core/account.h"
#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "shell/list-operation.h"

namespace {

// An amount is written with the precision of its account's currency. When the account or its
// currency is not found, two decimals are assumed.
int amount_digits(const Transaction *txn) {
  const Account *acc = account_get(txn->account);
  const Currency *cur = acc ? currency_get(acc->curr) : nullptr;
  return cur ? cur->frac : 2;
}

void amount_append(GString *text, double amount, int digits) {
  char format[16];
  // The doubled percent sign survives this first formatting, so 2 digits give the format "%.2f".
  // Clamping to 0..8 keeps a negative or huge digit count out of the format.
  g_snprintf(format, sizeof format, "%%.%df", digits < 0 ? 0 : (digits > 8 ? 8 : digits));
  char buf[G_ASCII_DTOSTR_BUF_SIZE + 32];
  // The decimal mark is a point in whatever locale the program runs, so -12.5 with 2 digits
  // becomes "-12.50" and cannot clash with a ';' or tab separator.
  g_ascii_formatd(buf, sizeof buf, format, amount);
  g_string_append(text, buf);
}

// The preference picks the order of the parts: 5 March 2024 is 03-05-2024 for 0, 05-03-2024 for 1
// and 2024-03-05 for the other values. The zero padding keeps the width fixed.
void date_append(GString *text, uint32_t julian) {
  GDate d = jv_date_of(julian);
  const int day = g_date_get_day(&d), month = g_date_get_month(&d), year = g_date_get_year(&d);
  switch (PREFS->ExDateFmt) {
    case 0: g_string_append_printf(text, "%02d-%02d-%04d", month, day, year); break;
    case 1: g_string_append_printf(text, "%02d-%02d-%04d", day, month, year); break;
    default: g_string_append_printf(text, "%04d-%02d-%02d", year, month, day); break;
  }
}

void header_word(GString *text, char sep, const char *word, bool first = false) {
  if (!first) g_string_append_c(text, sep);
  g_string_append(text, word);
}

// The store behind the view is preferred; the model set on the tree view serves only when there is
// no store.
GtkTreeModel *view_model(GtkWidget *view) {
  ListTxnStore *store = list_txn_view_get_store(view);
  return store ? GTK_TREE_MODEL(store) : gtk_tree_view_get_model(GTK_TREE_VIEW(view));
}

// The first selected row; false when none is.
bool first_selected(GtkWidget *view, GtkTreeModel **model, GtkTreeIter *iter) {
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  // This call works in multiple selection mode too, where gtk_tree_selection_get_selected() may
  // not be used. It also fills in the model that the iter below belongs to.
  GList *rows = gtk_tree_selection_get_selected_rows(selection, model);
  bool found = rows && gtk_tree_model_get_iter(*model, iter, static_cast<GtkTreePath *>(rows->data));
  // The list and its paths belong to the caller. The iter has already been taken from the first
  // path, so it does not depend on them.
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return found;
}

}  // namespace

// Appends one field, quoted only when its content would break the line format. With ';' as
// separator, a;b becomes "a;b" in quotes, while a plain word stays bare. A null or empty value
// adds nothing, so the caller's separators alone mark the empty field.
void list_txn_text_field_append(GString *text, char separator, const char *value) {
  g_return_if_fail(text != nullptr);
  if (!value || !*value) return;
  // The closing zero ends the set for strpbrk(), which expects a C string.
  const char specials[] = {separator, '"', '\r', '\n', '\0'};
  if (!strpbrk(value, specials)) {
    g_string_append(text, value);
    return;
  }
  g_string_append_c(text, '"');
  for (const char *p = value; *p; ++p) {
    // A quote inside a quoted field is doubled, so that a reader does not take it for the closing
    // one.
    if (*p == '"') g_string_append_c(text, '"');
    g_string_append_c(text, *p);
  }
  g_string_append_c(text, '"');
}

// Writes one line whose fields must follow the order of the titles in list_txn_to_text(), since
// both test the same column flags separately. Category, memo and amount come as parameters because
// a split has its own, while date, payee, tags and the rest are taken from the transaction.
void list_txn_text_line_append(GString *text, char separator, const Transaction *txn, uint32_t kcat,
                               const char *memo, double amount, int columns) {
  g_return_if_fail(text != nullptr && txn != nullptr);
  const int digits = amount_digits(txn);
  if (columns & LIST_TXN_TEXT_ACCOUNT) {
    const Account *acc = account_get(txn->account);
    // A missing account still leaves its separator below, so the later fields keep their places.
    list_txn_text_field_append(text, separator, acc ? acc->name.c_str() : nullptr);
    g_string_append_c(text, separator);
  }
  date_append(text, txn->date);
  if (columns & LIST_TXN_TEXT_PAYMENT) g_string_append_printf(text, "%c%d", separator, txn->paymode);
  g_string_append_c(text, separator);
  list_txn_text_field_append(text, separator, txn->info.c_str());
  g_string_append_c(text, separator);
  const Payee *pay = payee_get(txn->payee);
  list_txn_text_field_append(text, separator, pay ? pay->name.c_str() : nullptr);
  g_string_append_c(text, separator);
  list_txn_text_field_append(text, separator, memo);
  g_string_append_c(text, separator);
  amount_append(text, amount, digits);
  if (columns & LIST_TXN_TEXT_STATUS) {
    g_string_append_c(text, separator);
    g_string_append(text, txn_status_char_get(txn));
  }
  if (columns & LIST_TXN_TEXT_CATEGORY) {
    g_string_append_c(text, separator);
    const Category *cat = category_get(kcat);
    list_txn_text_field_append(text, separator, cat ? cat->fullname.c_str() : nullptr);
  }
  if (columns & LIST_TXN_TEXT_TAGS) {
    g_string_append_c(text, separator);
    // The temporary string lives until the end of the full statement, long enough for its
    // characters to be appended.
    list_txn_text_field_append(text, separator, tag_array_to_string(txn->tags).c_str());
  }
  if (columns & LIST_TXN_TEXT_BALANCE) {
    g_string_append_c(text, separator);
    amount_append(text, txn->balance, digits);
  }
  g_string_append_c(text, '\n');
}

// Builds a title line, then one line per listed transaction, or one per split when split_lines is
// set. The caller owns the returned string and frees it, also when it comes back empty because the
// view has no data.
GString *list_txn_to_text(GtkWidget *view, int mode, bool split_lines, bool selected_only, int columns) {
  ListTxnData *data = list_txn_view_get_data(view);
  g_return_val_if_fail(data != nullptr, g_string_new(nullptr));
  const char sep = mode == 1 ? '\t' : ';';
  GString *text = g_string_new(nullptr);

  // The title that opens the line takes no separator before it: Account if that column is asked
  // for, otherwise Date.
  bool first = true;
  if (columns & LIST_TXN_TEXT_ACCOUNT) {
    header_word(text, sep, _("Account"), true);
    first = false;
  }
  header_word(text, sep, _("Date"), first);
  if (columns & LIST_TXN_TEXT_PAYMENT) header_word(text, sep, _("Payment"));
  header_word(text, sep, _("Number"));
  header_word(text, sep, _("Payee"));
  header_word(text, sep, _("Memo"));
  header_word(text, sep, _("Amount"));
  if (columns & LIST_TXN_TEXT_STATUS) header_word(text, sep, "C");
  if (columns & LIST_TXN_TEXT_CATEGORY) header_word(text, sep, _("Category"));
  if (columns & LIST_TXN_TEXT_TAGS) header_word(text, sep, _("Tags"));
  if (columns & LIST_TXN_TEXT_BALANCE) header_word(text, sep, _("Balance"));
  g_string_append_c(text, '\n');

  GtkTreeModel *model = view_model(view);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  const bool detail = data->list_type == LIST_TXN_TYPE_DETAIL;
  GtkTreeIter iter;
  // The walk stays on the top level, so child rows add no lines of their own; splits are read from
  // the transaction instead.
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    if (selected_only && !gtk_tree_selection_iter_is_selected(selection, &iter)) continue;
    const Transaction *txn = list_txn_model_get_txn(model, &iter);
    if (!txn) continue;
    // A transaction of -50 with splits of -30 and -20 gives two lines, -30 and -20, with the same
    // date, payee and balance.
    if (split_lines && !txn->splits.empty()) {
      for (const Split &split : txn->splits)
        list_txn_text_line_append(text, sep, txn, split.kcat, split.memo.c_str(), split.amount, columns);
    } else {
      // In a detail list the row carries an amount of its own, which may differ from the
      // transaction's total, so the row's is exported there.
      const double amount = (detail && !split_lines) ? list_txn_model_get_amount(model, &iter) : txn->amount;
      list_txn_text_line_append(text, sep, txn, txn->category, txn->wording.c_str(), amount, columns);
    }
  }
  return text;
}

Transaction *list_txn_get_active_transaction(GtkWidget *view) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), nullptr);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!first_selected(view, &model, &iter)) return nullptr;
  return list_txn_model_get_txn(model, &iter);
}

// Returns the first selected transaction and, through the optional pointers, its neighbours in the
// displayed order. At either end of the list the matching pointer is left untouched, so callers
// should set both to null beforehand.
Transaction *list_txn_get_surround_transaction(GtkWidget *view, Transaction **previous, Transaction **next) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), nullptr);
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!first_selected(view, &model, &iter)) return nullptr;
  if (previous) {
    // Stepping changes the iter in place and may invalidate it at the end of the list, so a copy
    // is moved and the original stays on the selected row.
    GtkTreeIter it = iter;
    if (gtk_tree_model_iter_previous(model, &it)) *previous = list_txn_model_get_txn(model, &it);
  }
  if (next) {
    GtkTreeIter it = iter;
    if (gtk_tree_model_iter_next(model, &it)) *next = list_txn_model_get_txn(model, &it);
  }
  return list_txn_model_get_txn(model, &iter);
}

// Quick search looks only into what the user can see: with just Memo and Expense visible, the mask
// is FLT_QSEARCH_MEMO | FLT_QSEARCH_AMOUNT.
int list_txn_search_fields_get(GtkWidget *view) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), 0);
  int mask = 0;
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  int n = 0;
  for (GList *l = columns; l && n < LIST_TXN_COL_MAX; l = l->next, ++n) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    if (!gtk_tree_view_column_get_visible(column)) continue;
    // Columns can be moved, so a column is recognised by its sort id and not by its position.
    switch (gtk_tree_view_column_get_sort_column_id(column)) {
      case LIST_TXN_COL_INFO: mask |= FLT_QSEARCH_INFO; break;
      case LIST_TXN_COL_PAYEE: mask |= FLT_QSEARCH_PAYEE; break;
      case LIST_TXN_COL_MEMO: mask |= FLT_QSEARCH_MEMO; break;
      case LIST_TXN_COL_CATEGORY: mask |= FLT_QSEARCH_CATEGORY; break;
      case LIST_TXN_COL_TAGS: mask |= FLT_QSEARCH_TAGS; break;
      // The three amount columns share one bit, so it is set as soon as one of them is visible.
      case LIST_TXN_COL_AMOUNT:
      case LIST_TXN_COL_EXPENSE:
      case LIST_TXN_COL_INCOME: mask |= FLT_QSEARCH_AMOUNT; break;
      default: break;
    }
  }
  // Only the list is freed; the columns stay owned by the view.
  g_list_free(columns);
  return mask;
}

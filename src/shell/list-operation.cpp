/*
 * Builds and runs the transaction list shared by ledgers, report details and other lists: its
 * columns, cells, sort keys and saved layout. The ListTxnType given at creation decides which
 * columns exist, how they are sized and what the user may change. Cell functions read a
 * transaction or a split from the model and find the view's flags in the ListTxnData record
 * attached to it. The store's key function and the pairwise compare function both sort by
 * list_txn_sort_key_get. Columns are known by their sort id, and a layout in PREFS is a sequence
 * of these ids, negative when hidden.
 */
#include "shell/list-operation.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/tag.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr int kDateBufSize = 256;

// ---------------------------------------------------------------- row access

struct RowView {
  // Needed on split rows as well: the cell functions leave a row without a transaction unfilled,
  // and the amount cells take the currency from it.
  Transaction *txn = nullptr;
  Split *split = nullptr;  // set on split rows
};

RowView row_view(GtkTreeModel *model, GtkTreeIter *iter) {
  return {list_txn_model_get_txn(model, iter), list_txn_model_get_split(model, iter)};
}

// The cell functions are registered without user data, so they reach the flags through the view of
// their column.
ListTxnData *data_of_column(GtkTreeViewColumn *column) {
  return record_get<ListTxnData>(gtk_tree_view_column_get_tree_view(column));
}

bool is_future(const Transaction *txn) { return txn->date > GLOBALS->today; }

// Keeps the parsed colour in the record, as this is asked again for the cells of future rows. It
// parses anew when the preference text has changed or the last parse failed, and returns null
// while the text is no colour. The alpha is set on each call because the dark theme may have been
// switched in between.
const GdkRGBA *bg_future_color(ListTxnData *data) {
  if (!data->bg_future_valid || data->bg_future_src != PREFS->ColorBgFuture) {
    data->bg_future_src = PREFS->ColorBgFuture;
    data->bg_future_valid = gdk_rgba_parse(&data->bg_future, data->bg_future_src.c_str());
  }
  if (!data->bg_future_valid) return nullptr;
  data->bg_future.alpha = GLOBALS->dark_active ? 0.165 : 0.33;
  return &data->bg_future;
}

// The future background of every cell of a transaction row, and for text
// cells the style of future, older-similar and newest-similar rows.
void row_decorate(GtkCellRenderer *cell, const RowView &row, ListTxnData *data, bool text) {
  // One renderer draws the rows of its column in turn, so a property has to be taken back as well
  // as set; a split row clears what the transaction drawn before it left.
  if (row.split) {
    g_object_set(cell, "cell-background-set", FALSE, nullptr);
    if (text) g_object_set(cell, "style-set", FALSE, "strikethrough-set", FALSE, "weight-set", FALSE, nullptr);
    return;
  }
  const Transaction *txn = row.txn;
  if (PREFS->CustomBgFuture) {
    const GdkRGBA *bg = is_future(txn) ? bg_future_color(data) : nullptr;
    if (bg)
      g_object_set(cell, "cell-background-rgba", bg, nullptr);
    else
      g_object_set(cell, "cell-background-set", FALSE, nullptr);
  }
  // What follows are properties of text renderers. A pixbuf renderer has none of them, so icon
  // cells stop here.
  if (!text) return;
  if (is_future(txn))
    g_object_set(cell, "style", PANGO_STYLE_OBLIQUE, nullptr);
  else
    g_object_set(cell, "style-set", FALSE, nullptr);
  if (txn->dspflags & TXN_DSP_DUPOTHER)
    g_object_set(cell, "strikethrough", TRUE, nullptr);
  else
    g_object_set(cell, "strikethrough-set", FALSE, nullptr);
  if (txn->dspflags & TXN_DSP_DUPFIRST)
    g_object_set(cell, "weight", PANGO_WEIGHT_BOLD, nullptr);
  else
    g_object_set(cell, "weight-set", FALSE, nullptr);
}

// Reads the row for a cell function; false for a view without its record.
bool cell_row(GtkTreeViewColumn *column, GtkTreeModel *model, GtkTreeIter *iter, RowView &row, ListTxnData *&data) {
  data = data_of_column(column);
  g_return_val_if_fail(data != nullptr, false);
  row = row_view(model, iter);
  return row.txn != nullptr;
}

// DECO_TEXT is for cells made by pack_text; DECO_CELL touches just the background and suits icons
// and text alike.
enum Deco { DECO_NONE, DECO_CELL, DECO_TEXT };
using CellBody = void (*)(GtkCellRenderer *cell, const RowView &row, ListTxnData *data);

// A cell function: reads the row, decorates the cell as a transaction row
// wants (background; with DECO_TEXT also the text style), then fills it.
template <CellBody body, Deco deco>
void cell_func(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // The body and the decoration are template arguments, so each combination becomes a function
  // with the plain signature GTK expects.
  RowView row;
  ListTxnData *data;
  if (!cell_row(column, model, iter, row, data)) return;
  if (deco != DECO_NONE) row_decorate(cell, row, data, deco == DECO_TEXT);
  body(cell, row, data);
}

void text_set(GtkCellRenderer *cell, const char *text) { g_object_set(cell, "text", text, nullptr); }
void icon_set(GtkCellRenderer *cell, const char *icon) { g_object_set(cell, "icon-name", icon, nullptr); }

// ---------------------------------------------------------------- cell functions

void cell_status_icon1(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  // Edited wins over added when a transaction carries both flags.
  const char *icon = nullptr;
  if (!row.split) {
    if (row.txn->dspflags & TXN_DSP_CHANGED)
      icon = "jv-item-edited";
    else if (row.txn->dspflags & TXN_DSP_ADDED)
      icon = "jv-item-added";
  }
  icon_set(cell, icon);
}

void cell_status_icon2(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  const char *icon = nullptr;
  if (!row.split) {
    // The first match wins: a similar transaction shows that icon even when it was also imported,
    // and the future icon comes last.
    const Transaction *t = row.txn;
    if (t->dspflags & TXN_DSP_DUPOTHER)
      icon = "jv-item-similar";
    else if (t->flags & TXN_IMPORTED)
      icon = "jv-item-import";
    else if (t->flags & TXN_PENDING)
      icon = "jv-item-pending";
    else if (is_future(t))
      icon = "jv-item-future";
  }
  icon_set(cell, icon);
}

void cell_status_text(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  char buf[16] = "";
  if (!row.split) {
    const Transaction *t = row.txn;
    // A duplicate group is shown by its number, so group 3 reads ":3", and it takes precedence
    // over the asterisk of a sign error.
    if (t->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER))
      g_snprintf(buf, sizeof buf, ":%d", t->dupgrp);
    else if (t->dspflags & TXN_DSP_SIGNERR)
      g_strlcpy(buf, "*", sizeof buf);
  }
  text_set(cell, buf);
}

void cell_flag(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  icon_set(cell, row.split || row.txn->grpflg == 0 ? nullptr : ui_flag_get_icon_name(row.txn->grpflg));
}

void cell_account_icon(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  const Account *acc = row.split ? nullptr : account_get(row.txn->account);
  icon_set(cell, acc && (acc->flags & ACC_CLOSED) ? "jv-item-closed" : nullptr);
}

void cell_account(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  const Account *acc = row.split ? nullptr : account_get(row.txn->account);
  text_set(cell, acc ? acc->name.c_str() : nullptr);
}

void cell_match(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  char buf[16];
  g_snprintf(buf, sizeof buf, "%d %%", row.txn->matchrate);
  text_set(cell, buf);
}

void date_text(char *buf, size_t size, uint32_t julian) {
  // Day 0 is not a valid GDate, so it is caught before the conversion.
  if (julian == 0) {
    g_strlcpy(buf, "????", size);
    return;
  }
  GDate date = jv_date_of(julian);
  // A result of 0 means that no usable text was written, so the buffer is emptied instead of being
  // shown.
  if (g_date_strftime(buf, size, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
}

void cell_date(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  if (row.split) {
    text_set(cell, nullptr);
    return;
  }
  char buf[kDateBufSize];
  date_text(buf, sizeof buf, row.txn->date);
  text_set(cell, buf);
}

void cell_info_icon(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  const char *icon = nullptr;
  // An internal transfer shows the transfer icon in place of the one for its payment mode.
  if (!row.split)
    icon = (row.txn->flags & TXN_INTXFER) ? "jv-pm-intransfer" : ui_paymode_get_icon_name(row.txn->paymode);
  icon_set(cell, icon);
}

void cell_info(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  text_set(cell, row.split ? nullptr : row.txn->info.c_str());
}

void cell_payee(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  text_set(cell, row.split ? nullptr : list_payee_text(row.txn));
}

void cell_memo(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  text_set(cell, row.split ? row.split->memo.c_str() : row.txn->wording.c_str());
}

void cell_clr_icon1(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  icon_set(cell, (row.txn->flags & TXN_REMIND) ? "jv-item-remind" : nullptr);
}

void cell_clr_icon2(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  const char *icon = nullptr;
  if (!row.split) {
    switch (row.txn->st) {
      case TXN_STATUS_CLEARED: icon = "jv-item-clear"; break;
      case TXN_STATUS_RECONCILED: icon = data->lockreconciled == 1 ? "jv-item-reconlock" : "jv-item-recon"; break;
      case TXN_STATUS_VOID: icon = "jv-item-void"; break;
      default: break;
    }
  }
  icon_set(cell, icon);
}

void cell_category(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  // Cleared first because the warning below is the one branch that sets a colour, and the renderer
  // would carry it on to the rows drawn next.
  g_object_set(cell, "foreground-set", FALSE, nullptr);
  if (row.split) {
    const Category *cat = row.split->kcat ? category_get(row.split->kcat) : nullptr;
    text_set(cell, cat ? cat->fullname.c_str() : nullptr);
    return;
  }
  const Transaction *t = row.txn;
  if (t->flags & TXN_SPLIT) {
    text_set(cell, _("- split -"));
    return;
  }
  // Splits have been dealt with above and internal transfers are exempt, so the warning is left
  // for ordinary transactions without a category.
  if (t->category == 0 && data->warnnocategory == 1 && !(t->flags & TXN_INTXFER)) {
    text_set(cell, _("- this needs a category -"));
    if (!PREFS->ColorWarn.empty()) g_object_set(cell, "foreground", PREFS->ColorWarn.c_str(), nullptr);
    return;
  }
  const Category *cat = category_get(t->category);
  text_set(cell, cat ? cat->fullname.c_str() : "");
}

void cell_tags(GtkCellRenderer *cell, const RowView &row, [[maybe_unused]] ListTxnData *data) {
  // An untagged transaction gets an empty text without the tag names being joined; a split row
  // gets none.
  if (row.split || row.txn->tags.empty()) {
    text_set(cell, row.split ? nullptr : "");
    return;
  }
  text_set(cell, tag_array_to_string(row.txn->tags).c_str());
}

}  // namespace

// One function for the four amount columns; the column's sort id tells
// which.
void list_txn_cell_data_func_amount(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model,
                                    GtkTreeIter *iter, gpointer) {
  ListTxnData *data = data_of_column(column);
  g_return_if_fail(data != nullptr);
  RowView row = row_view(model, iter);
  if (!row.txn) return;
  row_decorate(cell, row, data, true);
  const int id = gtk_tree_view_column_get_sort_column_id(column);
  const Transaction *t = row.txn;
  double value;
  if (row.split) {
    value = row.split->amount;
  } else {
    // The balance is read as it is stored on the transaction, so ledger_running_balance_compute
    // must have run before for it to be current.
    value = id == LIST_TXN_COL_BALANCE ? t->balance : t->amount;
    if (id == LIST_TXN_COL_EXPENSE || id == LIST_TXN_COL_INCOME) {
      const bool income = (t->flags & TXN_INCOME) != 0;
      // Expense and Income divide the rows by the TXN_INCOME flag, not by the sign: a refund of
      // +20 without the flag shows under Expense, and its Income cell is emptied here.
      if ((id == LIST_TXN_COL_INCOME) != income) {
        g_object_set(cell, "markup", nullptr, nullptr);
        return;
      }
    }
    // In a details list the amount comes from the model's row and not from the transaction. Split
    // rows have taken their own above.
    if (data->list_type == LIST_TXN_TYPE_DETAIL && id != LIST_TXN_COL_BALANCE)
      value = list_txn_model_get_amount(model, iter);
  }
  char buf[JV_AMOUNT_BUFSIZE + 32];
  // Life energy applies to Amount and Expense; Income and Balance stay in money.
  if (data->life_energy && id != LIST_TXN_COL_INCOME && id != LIST_TXN_COL_BALANCE)
    jv_amount_format_lifeenergy(buf, sizeof buf, value, t->kcur, GLOBALS->minor_display);
  else
    jv_amount_format(buf, sizeof buf, value, t->kcur, GLOBALS->minor_display);
  const char *color = jv_amount_color_get(value);
  // A balance marked TXN_DSP_OVER takes the warning colour when custom colours are on. If no
  // warning colour is set it falls back to the theme's colour, not to the usual colour of the
  // amount.
  if (id == LIST_TXN_COL_BALANCE && PREFS->CustomColors && !row.split && (t->dspflags & TXN_DSP_OVER))
    color = PREFS->ColorWarn.empty() ? nullptr : PREFS->ColorWarn.c_str();
  const int weight =
      (id == LIST_TXN_COL_BALANCE && !row.split && (t->dspflags & TXN_DSP_LOWBAL)) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL;
  g_object_set(cell, "text", buf, "weight", weight, nullptr);
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

namespace {

// ---------------------------------------------------------------- sorting

const char *sort_payee_text(const Transaction *txn) {
  // A transfer is ordered by the name of its target account. The pointer returned is the record's
  // own text and not a copy, which NameRanks depends on because it looks names up by address.
  if (txn->flags & TXN_INTXFER) {
    const Account *dst = account_get(txn->dst_account);
    return dst ? dst->name.c_str() : nullptr;
  }
  const Payee *pay = payee_get(txn->payee);
  return pay ? pay->name.c_str() : nullptr;
}

const char *sort_category_text(const Transaction *txn) {
  if (txn->flags & TXN_SPLIT) return _("- split -");
  const Category *cat = category_get(txn->category);
  return cat ? cat->fullname.c_str() : nullptr;
}

const char *sort_account_text(const Transaction *txn) {
  const Account *acc = account_get(txn->account);
  return acc ? acc->name.c_str() : nullptr;
}

// The collation text under which plain byte order is the order of
// jv_string_utf8_compare: the canonical decomposition (ASCII text is its
// own), with ASCII letters lowered.
void collate_set(std::string &out, int64_t &present, const char *text) {
  present = text != nullptr;
  // A missing name leaves present at 0, while an empty one gets 1, which keeps the two apart in
  // the key.
  if (!text) return;
  // ASCII text skips the normalisation, which would allocate a copy and change nothing.
  bool ascii = true;
  for (const char *p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) {
      ascii = false;
      break;
    }
  g_autofree gchar *normal = ascii ? nullptr : g_utf8_normalize(text, -1, G_NORMALIZE_DEFAULT);
  // g_utf8_normalize returns null for invalid UTF-8; the bytes then serve as they are.
  out = normal ? normal : text;
  // Lowering after the decomposition reaches accented letters too: É has become E and a combining
  // accent, and the E turns into e. Bytes above 127 pass through unchanged.
  for (char &c : out) c = g_ascii_tolower(c);
}

std::string collation(const char *text) {
  std::string out;
  int64_t present;
  collate_set(out, present, text);
  return out;
}

// The rank of every record name a name column can show, in collation
// order; equal collations share a rank.
struct NameRanks : ListTxnSortContext {
  // Keyed by the address of the text and not by its content, so a lookup compares no strings but
  // needs the very pointer that was added. The names must therefore not be changed or freed while
  // the ranks are in use.
  std::unordered_map<const char *, int64_t> rank;

  explicit NameRanks(int id) {
    std::vector<std::pair<std::string, const char *>> names;
    auto add = [&](const std::string &name) { names.emplace_back(collation(name.c_str()), name.c_str()); };
    if (id == LIST_TXN_COL_PAYEE)
      for (const auto &[k, p] : GLOBALS->payee_table) add(p->name);
    // The Payee column sorts transfers by an account name, so payees and accounts have to share
    // one ranking there.
    if (id == LIST_TXN_COL_PAYEE || id == LIST_TXN_COL_ACCOUNT)
      for (const auto &[k, a] : GLOBALS->account_table) add(a->name);
    if (id == LIST_TXN_COL_CATEGORY) {
      for (const auto &[k, c] : GLOBALS->category_table) add(c->fullname);
      // sort_category_text returns this same translated text, and the lookup counts on both calls
      // giving the same address.
      const char *split = _("- split -");
      names.emplace_back(collation(split), split);
    }
    std::sort(names.begin(), names.end());
    int64_t r = 0;
    // The rank rises when the text differs from the one before. Bank, bank and Cafe collate to
    // bank, bank and cafe and get 0, 0 and 1, so the first two tie and are told apart by date.
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0 && names[i].first != names[i - 1].first) ++r;
      rank[names[i].second] = r;
    }
  }
};

bool uses_name_ranks(int id) {
  return id == LIST_TXN_COL_PAYEE || id == LIST_TXN_COL_ACCOUNT || id == LIST_TXN_COL_CATEGORY;
}

// A name key: the collation text, or with ranks the rank after the
// presence (no name sorts first either way).
bool name_key_set(ListTxnSortKey &k, const char *name, std::unique_ptr<ListTxnSortContext> *context) {
  // Without a context the key carries the text, which suits a single comparison. With one it
  // carries a number, so sorting many rows compares integers.
  if (!context) {
    collate_set(k.text, k.num, name);
    return true;
  }
  if (!name) {
    k.num = 0;
    return true;
  }
  auto *ranks = static_cast<NameRanks *>(context->get());
  auto it = ranks->rank.find(name);
  // A name that was not in the tables when the ranks were built has no rank; false tells the
  // caller that no key was made.
  if (it == ranks->rank.end()) return false;
  // One is added because rank 0 belongs to a real name and the key 0 to a missing one.
  k.num = 1 + it->second;
  return true;
}

}  // namespace

bool list_txn_sort_key_get(const Transaction *txn, int id, ListTxnSortKey *key,
                           std::unique_ptr<ListTxnSortContext> *context) {
  // Writes the fields that the column needs and leaves the others alone, so the key should come in
  // freshly made.
  ListTxnSortKey &k = *key;
  // The ranks are built for the first row and reused for the next ones. They cover the names of
  // one column as they are now, so a new sort or another column needs an empty context.
  if (context && !*context && uses_name_ranks(id)) *context = std::make_unique<NameRanks>(id);
  if (context && !uses_name_ranks(id)) context = nullptr;
  switch (id) {
    case LIST_TXN_COL_STATUS:
      // Untouched gives 0, edited 1, added 2 and both 3.
      k.num = ((txn->dspflags & TXN_DSP_ADDED) ? 2 : 0) + ((txn->dspflags & TXN_DSP_CHANGED) ? 1 : 0);
      break;
    // Nothing to add for this column, as the date goes into the key of each column below.
    case LIST_TXN_COL_DATE: break;
    case LIST_TXN_COL_INFO: {
      k.num = txn->paymode;
      int64_t present;  // never NULL
      collate_set(k.text, present, txn->info.c_str());
      break;
    }
    case LIST_TXN_COL_PAYEE:
      if (!name_key_set(k, sort_payee_text(txn), context)) return false;
      break;
    case LIST_TXN_COL_MEMO: collate_set(k.text, k.num, txn->wording.c_str()); break;
    // Converted to the base currency, since amounts in different currencies can't be compared as
    // they stand.
    case LIST_TXN_COL_AMOUNT:
    case LIST_TXN_COL_EXPENSE:
    case LIST_TXN_COL_INCOME: k.amount = jv_amount_to_base(txn->amount, txn->kcur); break;
    case LIST_TXN_COL_CATEGORY:
      if (!name_key_set(k, sort_category_text(txn), context)) return false;
      break;
    case LIST_TXN_COL_TAGS: collate_set(k.text, k.num, tag_array_to_string(txn->tags).c_str()); break;
    case LIST_TXN_COL_CLR: k.num = txn->st; break;
    case LIST_TXN_COL_ACCOUNT:
      if (!name_key_set(k, sort_account_text(txn), context)) return false;
      break;
    case LIST_TXN_COL_MATCH: k.num = txn->matchrate; break;
    case LIST_TXN_COL_GRPFLAG: k.num = txn->grpflg; break;
    // The balance ends here too: it has no key, and list_txn_view_new installs no compare function
    // for it.
    default: return false;
  }
  // Equal first steps: by date, then the same-day position, or with
  // SameDaySort the larger amount first.
  k.date = txn->date;
  // Negating the amount reverses the order: 50 and 20 become -50 and -20, so 50 comes first.
  k.tie = PREFS->SameDaySort == 0 ? static_cast<double>(txn->pos) : -jv_amount_to_base(txn->amount, txn->kcur);
  return true;
}

gint list_txn_sort_iter_compare_func(GtkTreeModel *model, GtkTreeIter *ia, GtkTreeIter *ib, gpointer userdata) {
  const int id = GPOINTER_TO_INT(userdata);
  const Transaction *a = list_txn_model_get_txn(model, ia);
  const Transaction *b = list_txn_model_get_txn(model, ib);
  // A row without a transaction sorts before one that has it; two such rows are equal.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  ListTxnSortKey ka, kb;
  // Makes two keys for each comparison, without a context, so names are compared as text. This has
  // to give the same order as the ranks, because the store is also given the key function itself.
  if (!list_txn_sort_key_get(a, id, &ka, nullptr) || !list_txn_sort_key_get(b, id, &kb, nullptr))
    g_return_val_if_reached(0);
  return list_txn_sort_key_compare(ka, kb);
}

namespace {

// ---------------------------------------------------------------- columns

bool uses_fixed_height(ListTxnType type) {
  // GTK's fixed-height mode demands fixed sizing from the columns, so the code that makes them
  // asks here first. A type added here changes both the mode and the sizing.
  return type == LIST_TXN_TYPE_LEDGER || type == LIST_TXN_TYPE_DETAIL || type == LIST_TXN_TYPE_PLAIN;
}

bool is_xfer_list(ListTxnType type) {
  return type == LIST_TXN_TYPE_XFERSOURCE || type == LIST_TXN_TYPE_XFERTARGET;
}

int text_width(GtkWidget *view, const char *text) {
  PangoLayout *layout = gtk_widget_create_pango_layout(view, text);
  int w = 0;
  pango_layout_get_pixel_size(layout, &w, nullptr);
  g_object_unref(layout);
  return w;
}

// The width of a column of fixed sizing that shows this text and these
// many icons, with the cell paddings.
int content_width(GtkWidget *view, const char *text, int icons) {
  // Two icons without text, for example, need 0 + 2 * 20 + 12 = 52 pixels.
  constexpr int kIcon = 16, kPad = 12;
  return (text ? text_width(view, text) : 0) + icons * (kIcon + 4) + kPad;
}

GtkTreeViewColumn *column_new(ListTxnData *data, int id, const char *title) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  if (title) gtk_tree_view_column_set_title(column, title);
  // A sort id also makes the header clickable, so a column that must not sort has to switch that
  // off afterwards.
  gtk_tree_view_column_set_sort_column_id(column, id);
  // list_txn_view_new switches fixed-height mode on after the columns are built, and GTK accepts
  // no other sizing for it.
  if (uses_fixed_height(data->list_type)) gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  return column;
}

// Columns whose width comes from their content (not from the layout
// widths): with fixed sizing they get the width of a sample text.
void column_content_size(ListTxnData *data, GtkTreeViewColumn *column, const char *sample, int icons) {
  if (uses_fixed_height(data->list_type)) {
    const char *title = gtk_tree_view_column_get_title(column);
    int w = std::max(content_width(data->treeview, sample, icons), content_width(data->treeview, title, 0) + 8);
    gtk_tree_view_column_set_fixed_width(column, w);
  } else {
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
  }
}

// Icon cells keep the width of one icon whether a row has one or not: in
// fixed-height mode the view measures a single row.
GtkCellRenderer *pack_icon(GtkTreeViewColumn *column, GtkTreeCellDataFunc func) {
  GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
  int w = 16, h = 16, xpad = 0;
  gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &w, &h);
  gtk_cell_renderer_get_padding(cell, &xpad, nullptr);
  gtk_cell_renderer_set_fixed_size(cell, w + 2 * xpad, -1);
  gtk_tree_view_column_pack_start(column, cell, FALSE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, nullptr, nullptr);
  return cell;
}

GtkCellRenderer *pack_text(GtkTreeViewColumn *column, GtkTreeCellDataFunc func, bool expand) {
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, cell, expand);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, nullptr, nullptr);
  return cell;
}

// The starting width of a text column under fixed sizing. A wider title raises it, and
// list_txn_columns_apply replaces it where a width was saved.
constexpr int kTextDefaultWidth = 120;

// Account, Pay./Number, Payee, Memo, Category and Tags.
GtkTreeViewColumn *text_column_new(ListTxnData *data, int id, const char *title, GtkTreeCellDataFunc icon_func,
                                   GtkTreeCellDataFunc text_func) {
  GtkTreeViewColumn *column = column_new(data, id, title);
  if (icon_func) pack_icon(column, icon_func);
  GtkCellRenderer *cell = pack_text(column, text_func, TRUE);
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_min_width(column, 48);
  const ListTxnType t = data->list_type;
  if (t == LIST_TXN_TYPE_LEDGER || t == LIST_TXN_TYPE_DETAIL) {
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    // The user may drag these columns about in a ledger. Account is left out because
    // list_txn_columns_apply gives it a set place behind Status.
    if (t == LIST_TXN_TYPE_LEDGER && id != LIST_TXN_COL_ACCOUNT) gtk_tree_view_column_set_reorderable(column, TRUE);
  }
  if (uses_fixed_height(t))
    gtk_tree_view_column_set_fixed_width(column, std::max(kTextDefaultWidth, content_width(data->treeview, title, 0)));
  return column;
}

GtkTreeViewColumn *amount_column_new(ListTxnData *data, int id, const char *title) {
  GtkTreeViewColumn *column = column_new(data, id, title);
  GtkCellRenderer *cell = pack_text(column, list_txn_cell_data_func_amount, TRUE);
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_set_alignment(column, 1.0);
  gtk_tree_view_column_set_resizable(column, TRUE);
  if (data->list_type == LIST_TXN_TYPE_LEDGER) gtk_tree_view_column_set_reorderable(column, TRUE);
  char sample[JV_AMOUNT_BUFSIZE];
  // The sample, seven digits with a sign in the base currency, decides how long an amount may be
  // before the column has to be widened.
  jv_amount_format(sample, sizeof sample, -8888888.88, GLOBALS->curr, false);
  column_content_size(data, column, sample, 0);
  // Must follow column_content_size, which has just chosen autosizing for these lists. Growing
  // only, the column does not shrink again when the wide amounts are gone.
  if (!uses_fixed_height(data->list_type)) gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_GROW_ONLY);
  return column;
}

void view_append(ListTxnData *data, GtkTreeViewColumn *column) {
  gtk_tree_view_append_column(GTK_TREE_VIEW(data->treeview), column);
}

void columns_build(ListTxnData *data) {
  // Appends the columns in their default order, which list_txn_columns_apply rearranges later.
  // Match and Balance exist in one type each, so a lookup by id can come back empty.
  const ListTxnType type = data->list_type;
  GtkTreeViewColumn *column;
  GtkCellRenderer *cell;

  // Status: the header is the column chooser's icon.
  column = column_new(data, LIST_TXN_COL_STATUS, nullptr);
  cell = pack_icon(column, cell_func<cell_status_icon1, DECO_CELL>);
  gtk_cell_renderer_set_padding(cell, 1, 0);
  pack_icon(column, cell_func<cell_status_icon2, DECO_CELL>);
  cell = pack_text(column, cell_func<cell_status_text, DECO_CELL>, FALSE);
  g_object_set(cell, "width-chars", 3, nullptr);
  GtkWidget *header = gtk_image_new_from_icon_name("emblem-system-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_show(header);
  gtk_tree_view_column_set_widget(column, header);
  column_content_size(data, column, ":99", 2);
  view_append(data, column);

  column = column_new(data, LIST_TXN_COL_GRPFLAG, _("Flag"));
  cell = pack_icon(column, cell_func<cell_flag, DECO_CELL>);
  g_object_set(cell, "xalign", 0.25, nullptr);
  column_content_size(data, column, nullptr, 1);
  view_append(data, column);

  view_append(data, text_column_new(data, LIST_TXN_COL_ACCOUNT, _("Account"), cell_func<cell_account_icon, DECO_CELL>, cell_func<cell_account, DECO_TEXT>));

  if (type == LIST_TXN_TYPE_XFERTARGET) {
    column = column_new(data, LIST_TXN_COL_MATCH, _("Match"));
    cell = pack_text(column, cell_func<cell_match, DECO_NONE>, TRUE);
    g_object_set(cell, "xalign", 0.5, nullptr);
    gtk_tree_view_column_set_clickable(column, FALSE);
    column_content_size(data, column, "100 %", 0);
    view_append(data, column);
  }

  column = column_new(data, LIST_TXN_COL_DATE, _("Date"));
  pack_text(column, cell_func<cell_date, DECO_TEXT>, TRUE);
  {
    char sample[kDateBufSize];
    date_text(sample, sizeof sample, 730486);  // 28 Dec 2000: two-digit day and month
    column_content_size(data, column, sample, 0);
  }
  view_append(data, column);

  view_append(data, text_column_new(data, LIST_TXN_COL_INFO, _("Pay./Number"), cell_func<cell_info_icon, DECO_CELL>, cell_func<cell_info, DECO_TEXT>));
  view_append(data, text_column_new(data, LIST_TXN_COL_PAYEE, _("Payee"), nullptr, cell_func<cell_payee, DECO_TEXT>));
  view_append(data, text_column_new(data, LIST_TXN_COL_MEMO, _("Memo"), nullptr, cell_func<cell_memo, DECO_TEXT>));

  column = column_new(data, LIST_TXN_COL_CLR, _("St."));
  pack_icon(column, cell_func<cell_clr_icon1, DECO_CELL>);
  pack_icon(column, cell_func<cell_clr_icon2, DECO_CELL>);
  if (type == LIST_TXN_TYPE_LEDGER) gtk_tree_view_column_set_reorderable(column, TRUE);
  column_content_size(data, column, nullptr, 2);
  view_append(data, column);

  view_append(data, amount_column_new(data, LIST_TXN_COL_AMOUNT, _("Amount")));
  view_append(data, amount_column_new(data, LIST_TXN_COL_EXPENSE, _("Expense")));
  view_append(data, amount_column_new(data, LIST_TXN_COL_INCOME, _("Income")));

  column = text_column_new(data, LIST_TXN_COL_CATEGORY, _("Category"), nullptr, cell_func<cell_category, DECO_TEXT>);
  view_append(data, column);
  if (type == LIST_TXN_TYPE_DETAIL) {
    // GTK accepts a column as expander once it is in the view, so this follows view_append.
    // list_txn_view_new has switched the expanders off before; they come back for the one type
    // that lists splits.
    gtk_tree_view_set_expander_column(GTK_TREE_VIEW(data->treeview), column);
    gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(data->treeview), TRUE);
  }
  view_append(data, text_column_new(data, LIST_TXN_COL_TAGS, _("Tags"), nullptr, cell_func<cell_tags, DECO_TEXT>));

  if (type == LIST_TXN_TYPE_LEDGER) {
    column = amount_column_new(data, LIST_TXN_COL_BALANCE, _("Balance"));
    // The balance has no sort key, so its header must not offer sorting.
    gtk_tree_view_column_set_clickable(column, FALSE);
    // Kept so that sort_column_changed and list_txn_set_showall can show and hide it; null in the
    // other types.
    data->tvc_balance = column;
    view_append(data, column);
  }

  // The last column takes the spare width.
  column = gtk_tree_view_column_new();
  // This column does not go through column_new, so its sizing is set here. It has no sort id, and
  // the missing id is how the layout code tells it from the rest.
  if (uses_fixed_height(type)) gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_expand(column, TRUE);
  view_append(data, column);
}

// ---------------------------------------------------------------- layout

GtkTreeViewColumn *column_by_id(GtkWidget *view, int id) {
  return ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), id);
}

// The sort ids of the columns in display order.
std::vector<int> column_ids(GtkTreeView *view) {
  std::vector<int> ids;
  // Frees the list and not the columns. The spare column appears in the result as -1.
  g_autoptr(GList) columns = gtk_tree_view_get_columns(view);
  for (GList *c = columns; c; c = c->next) ids.push_back(gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(c->data)));
  return ids;
}

bool has_layout_width(int id) {
  switch (id) {
    case LIST_TXN_COL_INFO:
    case LIST_TXN_COL_PAYEE:
    case LIST_TXN_COL_MEMO:
    case LIST_TXN_COL_CATEGORY:
    case LIST_TXN_COL_TAGS:
    case LIST_TXN_COL_ACCOUNT: return true;
    default: return false;
  }
}

// The first 15 columns in display order.
std::vector<GtkTreeViewColumn *> leading_columns(GtkWidget *view) {
  // The cap matters to list_txn_columns_save, which uses the position as an index into the saved
  // layout.
  std::vector<GtkTreeViewColumn *> out;
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = columns; l && out.size() < LIST_TXN_COL_MAX; l = l->next)
    out.push_back(GTK_TREE_VIEW_COLUMN(l->data));
  g_list_free(columns);
  return out;
}

// ---------------------------------------------------------------- column chooser, tooltip, signals

gboolean status_header_button_press(GtkWidget *header, GdkEventButton *event, gpointer user) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return FALSE;
  auto *data = static_cast<ListTxnData *>(user);
  // The menu is made anew on each press, so its check marks show the present visibility.
  GtkWidget *menu = gtk_menu_new();
  for (GtkTreeViewColumn *column : leading_columns(data->treeview)) {
    const int id = gtk_tree_view_column_get_sort_column_id(column);
    // Left out are the spare column, Status, which carries this menu, Date, Balance, which follows
    // the sort order, and Account, which depends on the kind of list.
    if (id <= 0 || id == LIST_TXN_COL_STATUS || id == LIST_TXN_COL_DATE || id == LIST_TXN_COL_BALANCE ||
        id == LIST_TXN_COL_ACCOUNT)
      continue;
    // In a details list these three follow a rule in list_txn_columns_apply: Amount is shown, the
    // other two are hidden.
    if (data->list_type == LIST_TXN_TYPE_DETAIL &&
        (id == LIST_TXN_COL_AMOUNT || id == LIST_TXN_COL_EXPENSE || id == LIST_TXN_COL_INCOME))
      continue;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), list_column_check_item_new(column));
  }
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "selection-done", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_menu_attach_to_widget(GTK_MENU(menu), header, nullptr);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), reinterpret_cast<GdkEvent *>(event));
  // The view knows its open chooser, and forgets it as it goes.
  g_object_set_data(G_OBJECT(data->treeview), "column-chooser", menu);
  g_signal_connect_object(menu, "destroy", G_CALLBACK(+[](GtkWidget *gone, gpointer view) {
                            // Another chooser may have taken the place by then, and its entry must
                            // not be wiped.
                            if (g_object_get_data(G_OBJECT(view), "column-chooser") == gone)
                              g_object_set_data(G_OBJECT(view), "column-chooser", nullptr);
                          }), data->treeview, GConnectFlags(0));
  return FALSE;
}

gboolean query_tooltip(GtkWidget *widget, gint x, gint y, gboolean keyboard, GtkTooltip *tooltip, gpointer) {
  ListTooltipRow row;
  if (!list_tooltip_row_get(widget, x, y, keyboard, row)) return FALSE;
  if (!row.column || gtk_tree_view_column_get_sort_column_id(row.column) != LIST_TXN_COL_STATUS) return FALSE;
  const Transaction *txn = list_txn_model_get_txn(row.model, &row.iter);
  if (!txn) return FALSE;
  // Both flags can be set and then give two lines, whereas cell_status_icon2 shows the icon of the
  // import alone.
  std::string text;
  if (txn->flags & TXN_IMPORTED) text = _("Imported");
  if (txn->flags & TXN_PENDING) {
    if (!text.empty()) text += "\n";
    text += _("Past date");
  }
  if (text.empty()) return FALSE;
  gtk_tooltip_set_markup(tooltip, text.c_str());
  gtk_tree_view_set_tooltip_cell(GTK_TREE_VIEW(widget), tooltip, row.path.get(), row.column, nullptr);
  return TRUE;
}

void sort_column_changed(GtkTreeSortable *sortable, gpointer user) {
  auto *data = static_cast<ListTxnData *>(user);
  gint id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
  if (id < 0) return;  // the unsorted state of a refill
  // list_txn_view_new starts from these two values, so the user's choice becomes the order of
  // lists opened later.
  PREFS->OpeSortId = id;
  PREFS->OpeSortOrder = order;
  // A running balance reads properly in date order, so it shows while the list is sorted by date,
  // the user wants it and the list is not of all accounts. Sorting by payee hides it and sorting
  // by date brings it back, because tvc_is_visible keeps the user's wish.
  if (data->tvc_balance)
    gtk_tree_view_column_set_visible(data->tvc_balance,
                                     id == LIST_TXN_COL_DATE && data->tvc_is_visible && data->showall != 1);
}

void view_destroy(GtkWidget *view, gpointer) {
  ListTxnData *data = list_txn_view_get_data(view);
  if (!data) return;
  // The columns can still be read here: connected "destroy" handlers run before the view's own
  // cleanup removes them.
  if (data->save_column_width) list_txn_columns_save(view);
  ListTxnStore *store = list_txn_view_get_store(view);
  // The store lives on if something else holds a reference, and its handler carries a pointer to
  // the record, which goes with the view.
  if (store) g_signal_handlers_disconnect_by_data(store, data);
}

// Sets one flag of the record, picked by member pointer. False means that the view has no record,
// so a caller with more to do can stop.
bool data_flag_set(GtkWidget *view, int ListTxnData::*field, int flag) {
  ListTxnData *data = list_txn_view_get_data(view);
  g_return_val_if_fail(data != nullptr, false);
  data->*field = flag;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- public

bool list_tooltip_row_get(GtkWidget *widget, gint x, gint y, gboolean keyboard, ListTooltipRow &row) {
  GtkTreeView *view = GTK_TREE_VIEW(widget);
  GtkTreePath *path = nullptr;
  if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, &row.model, &path, &row.iter)) return false;
  row.path.reset(path);
  // Stays null when there is no column under the pointer or at the cursor, so callers have to
  // allow for that.
  row.column = nullptr;
  // For the pointer, x and y are bin-window coordinates now.
  if (keyboard)
    gtk_tree_view_get_cursor(view, nullptr, &row.column);
  else
    gtk_tree_view_get_path_at_pos(view, x, y, nullptr, &row.column, nullptr, nullptr);
  return true;
}

namespace {

void header_right_pressed(GtkGestureMultiPress *press, gint, gdouble, gdouble, gpointer menu) {
  GtkGesture *gesture = GTK_GESTURE(press);
  const GdkEvent *event =
      gtk_gesture_get_last_event(gesture, gtk_gesture_single_get_current_sequence(GTK_GESTURE_SINGLE(press)));
  // Claiming the sequence keeps the press from also being taken as a click on the header.
  gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_CLAIMED);
  gtk_menu_popup_at_pointer(GTK_MENU(menu), event);
}

}  // namespace

void list_header_menu_connect(GtkWidget *view, GtkWidget *menu) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view) && GTK_IS_MENU(menu));
  // The header buttons of columns that are not clickable keep every press
  // from the view, so each button gets its own gesture; it runs before the
  // button's handlers.
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = columns; l; l = l->next) {
    GtkWidget *button = gtk_tree_view_column_get_button(GTK_TREE_VIEW_COLUMN(l->data));
    if (!button) continue;
    GtkGesture *press = gtk_gesture_multi_press_new(button);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(press), GDK_BUTTON_SECONDARY);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_TARGET);
    g_signal_connect_object(press, "pressed", G_CALLBACK(header_right_pressed), menu, GConnectFlags(0));
    // In GTK 3 a widget does not own the gestures made for it, so the button keeps the reference
    // as object data. The gesture then goes with the button, and a second call for the same view
    // replaces it instead of adding another.
    g_object_set_data_full(G_OBJECT(button), "header-menu-press", press, g_object_unref);
  }
  g_list_free(columns);
}

int list_column_width_get(GtkTreeViewColumn *column) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW_COLUMN(column), 0);
  // The width is 0 until the column has been laid out; the fixed width counts then. That one is -1
  // when unset, hence the floor of 0, which callers take as no width to save.
  const int w = gtk_tree_view_column_get_width(column);
  if (w > 0) return w;
  return std::max(gtk_tree_view_column_get_fixed_width(column), 0);
}

GtkWidget *list_column_check_item_new(GtkTreeViewColumn *column) {
  GtkWidget *item = gtk_check_menu_item_new_with_label(gtk_tree_view_column_get_title(column));
  // Set before the handler is connected, so that making the item does not touch the column.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), gtk_tree_view_column_get_visible(column));
  // The handler holds a plain pointer to the column, so the item must not be used once the column
  // is gone.
  g_signal_connect(item, "toggled", G_CALLBACK(+[](GtkCheckMenuItem *it, gpointer c) {
                     gtk_tree_view_column_set_visible(GTK_TREE_VIEW_COLUMN(c), gtk_check_menu_item_get_active(it));
                   }),
                   column);
  return item;
}

ListTxnData *list_txn_view_get_data(GtkWidget *view) {
  if (!GTK_IS_TREE_VIEW(view)) return nullptr;
  return record_get<ListTxnData>(view);
}

ListTxnStore *list_txn_view_get_store(GtkWidget *view) {
  if (!GTK_IS_TREE_VIEW(view)) return nullptr;
  // Asked of the object data and not of the view, because the view has no model while a refill has
  // it detached.
  gpointer store = g_object_get_data(G_OBJECT(view), "store");
  return LIST_IS_TXN_STORE(store) ? LIST_TXN_STORE(store) : nullptr;
}

GtkWidget *list_txn_view_new(ListTxnType type, std::span<const int> layout) {
  // Only report details list the splits of a transaction below it.
  ListTxnStore *store = list_txn_store_new(type != LIST_TXN_TYPE_DETAIL);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view keeps the store also while a refill has it detached.
  g_object_set_data_full(G_OBJECT(view), "store", store, g_object_unref);
  // columns_build and the cell functions work from this record, so it is attached and filled in
  // before there are columns.
  auto *data = record_attach(view, std::make_unique<ListTxnData>());
  data->list_type = type;
  data->treeview = view;

  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  if (type == LIST_TXN_TYPE_LEDGER)
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
  gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(view), FALSE);

  columns_build(data);
  // Comes after columns_build, since GTK checks the sizing of the columns present when the mode is
  // switched on.
  if (uses_fixed_height(type)) gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);

  list_txn_store_set_sort_key_func(store, list_txn_sort_key_get);
  for (int id = 1; id <= LIST_TXN_COL_MAX; ++id) {
    if (id == LIST_TXN_COL_BALANCE) continue;
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), id, list_txn_sort_iter_compare_func,
                                    GINT_TO_POINTER(id), nullptr);
  }

  list_txn_columns_apply(view, layout);
  // Comes after the layout, which has put Account right behind Status; Match is now placed between
  // the two.
  if (type == LIST_TXN_TYPE_XFERTARGET)
    gtk_tree_view_move_column_after(GTK_TREE_VIEW(view), column_by_id(view, LIST_TXN_COL_MATCH),
                                    column_by_id(view, LIST_TXN_COL_STATUS));
  // Overrides the layout: a ledger starts without account names, and list_txn_set_showall brings
  // the column back for the list of all accounts.
  gtk_tree_view_column_set_visible(column_by_id(view, LIST_TXN_COL_ACCOUNT), type != LIST_TXN_TYPE_LEDGER);

  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), PREFS->OpeSortId > 0 ? PREFS->OpeSortId : LIST_TXN_COL_DATE,
                                       static_cast<GtkSortType>(PREFS->OpeSortOrder));
  gtk_widget_set_has_tooltip(view, TRUE);
  // Connected after the first sort is set, so that building a list does not write the preferences.
  // The other types don't listen, so sorting them leaves the saved order alone.
  if (type == LIST_TXN_TYPE_LEDGER) g_signal_connect(store, "sort-column-changed", G_CALLBACK(sort_column_changed), data);
  g_signal_connect(view, "query-tooltip", G_CALLBACK(query_tooltip), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(view_destroy), nullptr);

  if (type == LIST_TXN_TYPE_LEDGER || type == LIST_TXN_TYPE_DETAIL) {
    GtkTreeViewColumn *status = column_by_id(view, LIST_TXN_COL_STATUS);
    GtkWidget *button = gtk_tree_view_column_get_button(status);
    g_signal_connect(button, "button-press-event", G_CALLBACK(status_header_button_press), data);
  }
  return view;
}

GtkWidget *list_txn_view_new_like(GtkWidget *like) {
  const ListTxnData *was = list_txn_view_get_data(like);
  g_return_val_if_fail(was != nullptr, nullptr);
  GtkWidget *view = list_txn_view_new(was->list_type, PREFS->ColumnsOpe);
  list_txn_view_look_copy(view, like);
  return view;
}

void list_txn_view_look_copy(GtkWidget *view, GtkWidget *like) {
  const ListTxnData *was = list_txn_view_get_data(like);
  ListTxnData *data = list_txn_view_get_data(view);
  // The types must match because the columns are paired by sort id, and different types have
  // different columns.
  g_return_if_fail(was != nullptr && data != nullptr && was->list_type == data->list_type);
  // The flags go first: in a ledger, setting the sort order below runs sort_column_changed, which
  // reads showall and tvc_is_visible from this record.
  data->showall = was->showall;
  data->lockreconciled = was->lockreconciled;
  data->warnnocategory = was->warnnocategory;
  data->life_energy = was->life_energy;
  data->tvc_is_visible = was->tvc_is_visible;
  data->save_column_width = was->save_column_width;
  GtkTreeSortable *from_store = GTK_TREE_SORTABLE(list_txn_view_get_store(like));
  GtkTreeSortable *store = GTK_TREE_SORTABLE(list_txn_view_get_store(view));
  gint id = 0, now = 0;
  GtkSortType order = GTK_SORT_ASCENDING, now_order = GTK_SORT_ASCENDING;
  // A first call that returns false means that the source is unsorted at the moment; the new list
  // then keeps the order it was made with.
  if (gtk_tree_sortable_get_sort_column_id(from_store, &id, &order) &&
      (!gtk_tree_sortable_get_sort_column_id(store, &now, &now_order) || now != id || now_order != order))
    gtk_tree_sortable_set_sort_column_id(store, id, order);
  // Every column where, as wide and as visible as the user has it; each
  // sort id names one column (the spare-width one has none). What already
  // stands as it should is left alone.
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(like));
  const bool same_order = column_ids(GTK_TREE_VIEW(like)) == column_ids(tv);
  GtkTreeViewColumn *base = nullptr;
  for (GList *c = columns; c; c = c->next) {
    auto *from = GTK_TREE_VIEW_COLUMN(c->data);
    GtkTreeViewColumn *column = column_by_id(view, gtk_tree_view_column_get_sort_column_id(from));
    if (!column) continue;
    // A null base puts the first column at the front; after that each one goes behind the column
    // handled before it.
    if (!same_order) gtk_tree_view_move_column_after(tv, column, base);
    base = column;
    // Runs after the sort was set, so the visibility found in the source has the last word over
    // what sort_column_changed did.
    if (const gboolean visible = gtk_tree_view_column_get_visible(from); visible != gtk_tree_view_column_get_visible(column))
      gtk_tree_view_column_set_visible(column, visible);
    if (const int w = gtk_tree_view_column_get_fixed_width(from); w != gtk_tree_view_column_get_fixed_width(column))
      gtk_tree_view_column_set_fixed_width(column, w);
  }
  if (const GtkTreeViewGridLines grid = gtk_tree_view_get_grid_lines(GTK_TREE_VIEW(like)); grid != gtk_tree_view_get_grid_lines(tv))
    gtk_tree_view_set_grid_lines(tv, grid);
  gtk_widget_set_can_focus(view, gtk_widget_get_can_focus(like));
}

void list_txn_set_save_columns(GtkWidget *view, int flag) { data_flag_set(view, &ListTxnData::save_column_width, flag); }

void list_txn_set_lockreconciled(GtkWidget *view, int flag) { data_flag_set(view, &ListTxnData::lockreconciled, flag); }

void list_txn_set_warnnocategory(GtkWidget *view, int flag) { data_flag_set(view, &ListTxnData::warnnocategory, flag); }

void list_txn_set_lifeenergy(GtkWidget *view, int flag) {
  if (!data_flag_set(view, &ListTxnData::life_energy, flag)) return;
  // Amounts change their length with the format, so the columns are measured again.
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(view));
}

void list_txn_set_showall(GtkWidget *view, int flag) {
  ListTxnData *data = list_txn_view_get_data(view);
  g_return_if_fail(data != nullptr);
  data->showall = flag;
  // Account names and the running balance exclude each other: a list of several accounts needs the
  // names and has no common balance.
  gtk_tree_view_column_set_visible(column_by_id(view, LIST_TXN_COL_ACCOUNT), flag != 0);
  if (data->tvc_balance) gtk_tree_view_column_set_visible(data->tvc_balance, flag == 0);
}

void list_txn_columns_apply(GtkWidget *view, std::span<const int> layout) {
  ListTxnData *data = list_txn_view_get_data(view);
  g_return_if_fail(data != nullptr);
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  GtkTreeViewColumn *status = column_by_id(view, LIST_TXN_COL_STATUS);
  GtkTreeViewColumn *account = column_by_id(view, LIST_TXN_COL_ACCOUNT);
  GtkTreeViewColumn *flag = column_by_id(view, LIST_TXN_COL_GRPFLAG);
  GtkTreeViewColumn *date = column_by_id(view, LIST_TXN_COL_DATE);
  // Account, Flag and Date follow Status in this order whatever the layout says; the movable
  // columns line up behind Date.
  gtk_tree_view_move_column_after(tv, account, status);
  gtk_tree_view_move_column_after(tv, flag, account);
  gtk_tree_view_move_column_after(tv, date, flag);
  GtkTreeViewColumn *base = date;

  const ListTxnType type = data->list_type;
  const auto &widths = type == LIST_TXN_TYPE_DETAIL ? PREFS->ColumnsDetWidth : PREFS->ColumnsOpeWidth;
  const size_t n = std::min<size_t>(layout.size(), LIST_TXN_COL_MAX);
  // An entry is a column id, negative when hidden: Payee followed by -Memo puts Payee behind Date
  // and a hidden Memo behind Payee. Columns that the layout does not name end up to the right of
  // the ones it moves.
  for (size_t i = 0; i < n; ++i) {
    const int id = std::abs(layout[i]);
    // list_txn_columns_save writes 0 for a column without an id, such as the spare one. Larger ids
    // are refused because the id serves as an index into widths.
    if (id == 0 || id > LIST_TXN_COL_MAX) continue;
    GtkTreeViewColumn *column = column_by_id(view, id);
    if (!column) continue;
    if (id != LIST_TXN_COL_STATUS && id != LIST_TXN_COL_DATE && id != LIST_TXN_COL_ACCOUNT &&
        id != LIST_TXN_COL_GRPFLAG) {
      gtk_tree_view_move_column_after(tv, column, base);
      base = column;
    }
    bool visible = layout[i] > 0;
    // Outside ledgers the single Amount column stands for Expense and Income, and the status icons
    // are kept for details lists.
    if (type != LIST_TXN_TYPE_LEDGER) {
      if (id == LIST_TXN_COL_AMOUNT) visible = true;
      if (id == LIST_TXN_COL_EXPENSE || id == LIST_TXN_COL_INCOME) visible = false;
      if (id == LIST_TXN_COL_STATUS) visible = type == LIST_TXN_TYPE_DETAIL;
    }
    // The wish is stored apart from the visibility, which sort_column_changed and
    // list_txn_set_showall change on their own.
    if (id == LIST_TXN_COL_BALANCE) data->tvc_is_visible = visible;
    gtk_tree_view_column_set_visible(column, visible);
    // Widths are indexed by id - 1 and not by position, so a width stays with its column when that
    // is moved. 0 means that none was saved.
    if (!is_xfer_list(type) && has_layout_width(id) && widths[static_cast<size_t>(id - 1)] > 0)
      gtk_tree_view_column_set_fixed_width(column, widths[static_cast<size_t>(id - 1)]);
  }
}

void list_txn_columns_save(GtkWidget *view) {
  ListTxnData *data = list_txn_view_get_data(view);
  g_return_if_fail(data != nullptr);
  // The counterpart of list_txn_columns_apply: the layout goes by position, the widths by id.
  // Types other than details write to the ledger's settings, so save_column_width should be set
  // just on lists meant to change them.
  const bool detail = data->list_type == LIST_TXN_TYPE_DETAIL;
  auto &layout = detail ? PREFS->ColumnsDet : PREFS->ColumnsOpe;
  auto &widths = detail ? PREFS->ColumnsDetWidth : PREFS->ColumnsOpeWidth;
  const std::vector<GtkTreeViewColumn *> columns = leading_columns(view);
  for (size_t i = 0; i < columns.size(); ++i) {
    GtkTreeViewColumn *column = columns[i];
    const int id = gtk_tree_view_column_get_sort_column_id(column);
    if (id <= 0) {
      layout[i] = 0;
      continue;
    }
    // The balance may be hidden merely because of the sort order; saving the wish instead keeps
    // the user's choice from being lost.
    const bool visible =
        id == LIST_TXN_COL_BALANCE ? data->tvc_is_visible != 0 : gtk_tree_view_column_get_visible(column) != FALSE;
    if (visible) {
      layout[i] = id;
      if (int w = list_column_width_get(column); w > 0) widths[static_cast<size_t>(id - 1)] = w;
    } else {
      // The saved width is left alone, so a hidden column comes back as wide as it was.
      layout[i] = -id;
    }
  }
}

void list_txn_sort_force(GtkTreeModel *model) {
  g_return_if_fail(GTK_IS_TREE_SORTABLE(model));
  ui_list_resort(GTK_TREE_SORTABLE(model));
}

// Searches a list that the caller fetched and frees, so several lookups can share one copy.
GtkTreeViewColumn *list_txn_column_get_by_id(GList *columns, int id) {
  for (GList *l = columns; l; l = l->next)
    if (gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(l->data)) == id)
      return GTK_TREE_VIEW_COLUMN(l->data);
  return nullptr;
}

int list_txn_column_id_is_visible(GtkWidget *view, int id) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), 0);
  for (GtkTreeViewColumn *column : leading_columns(view))
    if (gtk_tree_view_column_get_sort_column_id(column) == id && gtk_tree_view_column_get_visible(column)) return 1;
  return 0;
}

// ---------------------------------------------------------------- refill

ListTxnViewFill::ListTxnViewFill(GtkWidget *view, bool clear) : UiListRefill(view, false) {
  // The base class has started the refill before this runs. Without clear the rows stay, for a
  // caller that wants to keep what the store holds.
  if (clear && store()) list_txn_store_clear(store());
}

// The multiple edit dialog: the fields the ledger's list shows, each with a
// check; the ticked ones are written into every selected transaction.
#include <glib/gi18n.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "entry/entry-services.h"
#include "entry/ui-multiedit-internal.h"
#include "manage/ui-pickers.h"
#include "manage/ui-tag-picker.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-record.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// A line that was not built has a null check and counts as unticked, so callers need no test of
// their own before they ask.
bool active(GtkWidget *check) { return check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

// One visible column of the list is enough: the amount line passes three ids because any of those
// columns shows the amount. The dialog asks when it builds its lines and again for each
// transaction it applies, so a field whose column is hidden is left alone.
bool column_visible(const MultiEditDialog *d, std::initializer_list<int> ids) {
  for (int id : ids)
    if (list_txn_column_id_is_visible(d->treeview, id)) return true;
  return false;
}

// The transactions of the selected rows, in row order.
std::vector<Transaction *> selected_txns(GtkWidget *treeview) {
  // The pointers are collected before the caller changes anything, because applying an edit can
  // add or remove ledger rows and would upset a walk over the live selection. The transactions are
  // borrowed; the path list belongs to this function and is freed here with its paths.
  std::vector<Transaction *> out;
  GtkTreeModel *model = nullptr;
  GList *rows = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(treeview)), &model);
  for (GList *l = rows; l; l = l->next) {
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(l->data)))
      if (Transaction *txn = list_txn_model_get_txn(model, &iter)) out.push_back(txn);
  }
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return out;
}

// Sets has_xfer and kacc, which decide whether the transfer line is built. Accounts 3, 3, 5 take
// kacc through 3, 3, 0, and a further 3 leaves it at 0 because it differs from 0. An empty
// selection keeps the defaults, false and 0.
void ui_multipleedit_dialog_scan_selection(MultiEditDialog *d) {
  bool first = true;
  for (const Transaction *txn : selected_txns(d->treeview)) {
    if (txn->flags & TXN_INTXFER) d->has_xfer = true;
    // The flag is needed because kacc starts at 0, the same value that later means mixed accounts.
    if (first)
      d->kacc = txn->account;
    else if (txn->account != d->kacc)
      d->kacc = 0;
    first = false;
  }
}

void ui_multipleedit_dialog_cb_toggled(GtkToggleButton *, gpointer data) {
  ui_multipleedit_dialog_update(static_cast<MultiEditDialog *>(data));
}

// Changing the account and turning the transaction into a transfer exclude each other here.
// Ticking the transfer check therefore unticks the account check and empties its picker, so that
// apply_to finds no account move to make. The account line is built in every dialog, so its
// widgets exist whenever this handler can run.
void ui_multipleedit_dialog_cb_xfer_toggled(GtkToggleButton *button, gpointer data) {
  auto *d = static_cast<MultiEditDialog *>(data);
  if (gtk_toggle_button_get_active(button)) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_acc), FALSE);
    gtk_entry_set_text(GTK_ENTRY(ui_acc_comboentry_get_entry(d->pk_acc)), "");
  }
  ui_multipleedit_dialog_update(d);
}

// One line of the grid: caption, check and input; the check is returned.
GtkWidget *line_add(MultiEditDialog *d, GtkWidget *grid, int &row, GtkWidget *label, GtkWidget *input,
                    GCallback on_toggled = G_CALLBACK(ui_multipleedit_dialog_cb_toggled)) {
  // The grid columns are caption, check and input. The row counter is advanced for the caller, so
  // lines appear in the order in which they are added. The handler receives the record, which
  // lives as long as the dialog that holds the check.
  GtkWidget *check = gtk_check_button_new();
  ui_widget_set_caption(check, label);
  gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), check, 1, row, 1, 1);
  gtk_widget_set_hexpand(input, TRUE);
  gtk_grid_attach(GTK_GRID(grid), input, 2, row, 1, 1);
  g_signal_connect(check, "toggled", on_toggled, d);
  ++row;
  return check;
}

bool text_field_apply(GtkWidget *entry, std::string &field) {
  // Ticking a field and leaving its entry empty clears the field. The result is false only for
  // empty to empty; writing "abc" over "abc" still counts as a change.
  bool changed = !field.empty();
  field.clear();
  const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text && *text) {
    field = text;
    changed = true;
  }
  return changed;
}

// The ticked fields into one transaction; true when anything changed.
bool apply_to(MultiEditDialog *d, Transaction *txn, int *date_changed) {
  // Each block needs its check ticked, and most also need the column still visible. The order
  // matters at the end: the transfer steps come last so that they work with the values written
  // above them.
  bool changed = false;
  if (active(d->cm_date) && column_visible(d, {LIST_TXN_COL_DATE})) {
    const uint32_t date = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date));
    // Only a date that really differs is reported, since the report makes the caller sort the
    // account queues again. The transaction itself counts as changed either way.
    if (date != txn->date && date_changed) *date_changed = 1;
    // The date decides whether the amount counts in today's balance.
    account_balances_txn_remove(txn);
    txn->date = date;
    account_balances_txn_add(txn);
    changed = true;
  }
  if (active(d->cm_amount) && column_visible(d, {LIST_TXN_COL_AMOUNT, LIST_TXN_COL_EXPENSE, LIST_TXN_COL_INCOME})) {
    // The transaction leaves the balances while it still holds the old amount and returns with the
    // new one. Taken out after the assignment, it would be removed with an amount that was never
    // added.
    account_balances_txn_remove(txn);
    // Text typed into the spin button may not have been taken over as its value yet; the update
    // parses it before the value is read.
    gtk_spin_button_update(GTK_SPIN_BUTTON(d->st_amount));
    txn->amount = gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->st_amount));
    account_balances_txn_add(txn);
    txn_income_flag_set(txn);
    changed = true;
  }
  // The payment mode and the number share one list column, so a single visibility test covers
  // both, while each has its own check.
  if (column_visible(d, {LIST_TXN_COL_INFO})) {
    if (active(d->cm_mode)) {
      txn->paymode = static_cast<uint8_t>(ui_combo_get_active_key(d->cy_mode));
      changed = true;
    }
    if (active(d->cm_info)) changed |= text_field_apply(d->ed_info, txn->info);
  }
  if (active(d->cm_acc)) {
    const uint32_t kfrom = txn->account;
    const uint32_t kto = ui_acc_comboentry_get_key(d->pk_acc);
    // Key 0 means that no account was chosen and nothing moves. The ledger rows follow only after
    // a successful move to a different account, which is why the old key is kept in kfrom.
    if (kto && txn_move_to_account(txn, kfrom, kto) == 1) {
      changed = true;
      if (kto != kfrom) {
        ledger_txn_row_add_remove(LEDGER_ROW_REMOVE, static_cast<int>(kfrom), txn);
        ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(kto), txn);
      }
    }
  }
  if (active(d->cm_pay) && column_visible(d, {LIST_TXN_COL_PAYEE})) {
    txn->payee = ui_pay_comboentry_get_key_add_new(d->pk_pay);
    changed = true;
  }
  // A transaction flagged TXN_SPLIT keeps its category untouched even when the check is ticked;
  // the others in the selection still get the new one.
  if (active(d->cm_cat) && column_visible(d, {LIST_TXN_COL_CATEGORY}) && !(txn->flags & TXN_SPLIT)) {
    txn->category = ui_cat_comboentry_get_key_add_new(d->pk_cat);
    changed = true;
  }
  if (active(d->cm_tags) && column_visible(d, {LIST_TXN_COL_TAGS})) {
    // The old tags are dropped first, so an empty entry removes them all. A transaction that had
    // no tags and gets none is not counted as changed.
    changed |= !txn->tags.empty();
    txn->tags.clear();
    const char *text = gtk_entry_get_text(GTK_ENTRY(d->ed_tags));
    if (text && *text) {
      txn->tags = tag_array_from_string(text);
      changed = true;
    }
  }
  if (active(d->cm_memo) && column_visible(d, {LIST_TXN_COL_MEMO})) changed |= text_field_apply(d->ed_memo, txn->wording);

  // The partner is synced after the fields above are written, so that it is brought in line with
  // the edited values and not with the old ones.
  if (d->has_xfer && (txn->flags & TXN_INTXFER)) {
    if (Transaction *partner = txn_xfer_partner_get(txn)) txn_xfer_partner_sync(txn, partner);
  }
  // This is the same condition under which the transfer line is built. has_xfer dates from the
  // opening of the dialog, so converting the first transaction does not stop the rest from being
  // converted. Split transactions and an empty target are passed over.
  if (!d->has_xfer && d->kacc != 0 && active(d->cm_xfer)) {
    const uint32_t target = ui_acc_comboentry_get_key(d->pk_xfer);
    if (target && !(txn->flags & TXN_SPLIT)) {
      txn->dst_account = target;
      // The target is stored on the transaction before the association. Result 2 is the case in
      // which the partner still needs a row in the target account's ledger.
      if (txn_xfer_associate(gtk_window_get_transient_for(GTK_WINDOW(d->dialog)), false, txn, target) == 2)
        ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(target), txn_xfer_partner_get(txn));
      changed = true;
    }
  }
  return changed;
}

}  // namespace

MultiEditDialog *ui_multipleedit_dialog_data(GtkWidget *dialog) {
  return record_get<MultiEditDialog>(dialog);
}

void ui_multipleedit_dialog_update(MultiEditDialog *d) {
  // An input can be used only while its check is ticked. For the tags the parent box is switched
  // instead of the entry, so that the popover button beside it follows too.
  const std::pair<GtkWidget *, GtkWidget *> pairs[] = {
      {d->cm_date, d->pk_date}, {d->cm_amount, d->st_amount}, {d->cm_acc, d->pk_acc},   {d->cm_mode, d->cy_mode},
      {d->cm_info, d->ed_info}, {d->cm_pay, d->pk_pay},       {d->cm_cat, d->pk_cat},   {d->cm_memo, d->ed_memo},
      {d->cm_tags, d->ed_tags ? gtk_widget_get_parent(d->ed_tags) : nullptr},
  };
  for (const auto &[check, input] : pairs)
    if (check && input) gtk_widget_set_sensitive(input, active(check));
  // A ticked transfer locks the caption and check of the account line; the account input is
  // already insensitive because the transfer handler unticked its check.
  if (d->cm_xfer) {
    const bool xfer = active(d->cm_xfer);
    gtk_widget_set_sensitive(d->lb_acc, !xfer);
    gtk_widget_set_sensitive(d->cm_acc, !xfer);
    gtk_widget_set_sensitive(d->pk_xfer, xfer);
  }
}

GtkWidget *ui_multipleedit_dialog_new(GtkWindow *parent, GtkWidget *listview) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(listview), nullptr);
  GtkWidget *dialog = gtk_dialog_new_with_buttons(_("Multiple edit transactions"), parent, GTK_DIALOG_MODAL,
                                                  _("_Cancel"), GTK_RESPONSE_REJECT, _("_OK"), GTK_RESPONSE_ACCEPT,
                                                  nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The dialog owns the record from here on and d is a borrowed pointer to it. The toggle handlers
  // and the later fill and apply calls all work on this one record.
  auto *d = record_attach(dialog, std::make_unique<MultiEditDialog>());
  d->treeview = listview;
  d->dialog = dialog;
  gtk_window_set_default_size(GTK_WINDOW(dialog), PREFS ? PREFS->Txn.w : -1, -1);

  // The scan has to run before the lines are built, because has_xfer and kacc decide about the
  // transfer line and about the lines hidden at the end.
  ui_multipleedit_dialog_scan_selection(d);

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  ui_widget_set_margin_all(grid, 18);
  ui_box_pack_start_expand(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), grid);

  int row = 0;
  // A line whose input is made by `make` from its caption.
  using Make = GtkWidget *(*)(GtkWidget *);
  auto line = [&](const char *caption, Make make, GtkWidget **input, GtkWidget **label = nullptr) {
    GtkWidget *lb = make_label_right(caption);
    if (label) *label = lb;
    *input = make(lb);
    return line_add(d, grid, row, lb, *input);
  };
  if (column_visible(d, {LIST_TXN_COL_DATE})) d->cm_date = line(_("_Date:"), gtk_date_entry_new, &d->pk_date);
  if (column_visible(d, {LIST_TXN_COL_AMOUNT, LIST_TXN_COL_EXPENSE, LIST_TXN_COL_INCOME}))
    d->cm_amount = line(_("Amou_nt:"), make_spin_amount, &d->st_amount);
  // The account line is built whatever columns are visible, so code that uses cm_acc and pk_acc
  // does not test them for null.
  d->cm_acc = line(_("Acco_unt:"), ui_acc_comboentry_new, &d->pk_acc, &d->lb_acc);
  if (column_visible(d, {LIST_TXN_COL_INFO})) {
    d->cm_mode = line(_("Pa_yment:"), make_paymode_combo, &d->cy_mode, &d->lb_mode);
    d->cm_info = line(_("Nu_mber:"), make_entry, &d->ed_info);
  }
  if (column_visible(d, {LIST_TXN_COL_PAYEE})) d->cm_pay = line(_("_Payee:"), ui_pay_comboentry_new, &d->pk_pay);
  if (column_visible(d, {LIST_TXN_COL_CATEGORY})) d->cm_cat = line(_("Cate_gory:"), ui_cat_comboentry_new, &d->pk_cat);
  if (column_visible(d, {LIST_TXN_COL_MEMO})) d->cm_memo = line(_("M_emo:"), make_memo_entry, &d->ed_memo);
  if (column_visible(d, {LIST_TXN_COL_TAGS})) {
    // The tags cannot go through the helper above, as their input is a box that joins the entry
    // and the popover button. ed_tags keeps the entry itself, from which the text is read.
    GtkWidget *label = make_label_right(_("_Tags:"));
    d->ed_tags = make_entry(label);
    GtkWidget *linked = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(linked), GTK_STYLE_CLASS_LINKED);
    ui_box_pack_start_expand(linked, d->ed_tags);
    ui_box_pack_start(linked, ui_tag_popover_new(d->ed_tags));
    d->cm_tags = line_add(d, grid, row, label, linked);
  }
  // Turning transactions into transfers needs one common source account and no transfer among
  // them. The picker leaves that account out, so it cannot be its own target.
  if (!d->has_xfer && d->kacc != 0) {
    gtk_grid_attach(GTK_GRID(grid), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), 0, row++, 3, 1);
    d->lb_xfer = make_label_right(_("Type as\ntransfer"));
    d->pk_xfer = ui_acc_comboentry_new(d->lb_xfer);
    ui_acc_comboentry_populate_except(d->pk_xfer, GLOBALS->account_table, d->kacc, 0);
    d->cm_xfer = line_add(d, grid, row, d->lb_xfer, d->pk_xfer, G_CALLBACK(ui_multipleedit_dialog_cb_xfer_toggled));
  }
  ui_multipleedit_dialog_update(d);
  ui_acc_comboentry_populate(d->pk_acc, GLOBALS->account_table, 0);

  ui_entries_activate_default(grid);
  gtk_widget_show_all(grid);
  // Hiding has to follow gtk_widget_show_all, which would make these widgets visible again.
  if (d->has_xfer) {
    for (GtkWidget *w : {d->lb_acc, d->cm_acc, d->pk_acc, d->lb_mode, d->cm_mode, d->cy_mode}) ui_widget_set_visible(w, false);
  }
  return dialog;
}

// ---------------------------------------------------------------- filling

namespace {

// The fill functions put one transaction's values into the inputs and skip those that were not
// built. They leave the checks alone, so filling by itself selects nothing for writing.
void fill_date(MultiEditDialog *d, const Transaction *txn) {
  if (d->pk_date) gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), txn->date);
}
void fill_amount(MultiEditDialog *d, const Transaction *txn) {
  if (d->st_amount) gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_amount), txn->amount);
}
void fill_payment(MultiEditDialog *d, const Transaction *txn) {
  if (d->cy_mode) ui_combo_set_active_key(d->cy_mode, txn->paymode);
  if (d->ed_info) gtk_entry_set_text(GTK_ENTRY(d->ed_info), txn->info.c_str());
}
void fill_payee(MultiEditDialog *d, const Transaction *txn) {
  if (d->pk_pay) ui_pay_comboentry_set_active(d->pk_pay, txn->payee);
}
void fill_memo(MultiEditDialog *d, const Transaction *txn) {
  if (d->ed_memo) gtk_entry_set_text(GTK_ENTRY(d->ed_memo), txn->wording.c_str());
}
void fill_category(MultiEditDialog *d, const Transaction *txn) {
  if (d->pk_cat) ui_cat_comboentry_set_active(d->pk_cat, txn->category);
}
// The tags go into the entry as text, and apply_to turns that text back into tags with
// tag_array_from_string.
void fill_tags(MultiEditDialog *d, const Transaction *txn) {
  if (d->ed_tags) gtk_entry_set_text(GTK_ENTRY(d->ed_tags), tag_array_to_string(txn->tags).c_str());
}

}  // namespace

// Prefills all inputs that exist from one transaction and ticks nothing: the user sees its values,
// yet only the lines ticked afterwards are written.
void ui_multipleedit_dialog_fill_common(GtkWidget *dialog, Transaction *txn) {
  g_return_if_fail(txn != NULL);
  MultiEditDialog *d = ui_multipleedit_dialog_data(dialog);
  if (!d) return;
  for (auto fill : {fill_date, fill_amount, fill_payment, fill_payee, fill_memo, fill_category, fill_tags}) fill(d, txn);
}

// Prefills the line of one list column and ticks it, ready to be applied. A column without a line
// in this dialog changes nothing.
void ui_multipleedit_dialog_fill_column(GtkWidget *dialog, Transaction *txn, int column) {
  MultiEditDialog *d = ui_multipleedit_dialog_data(dialog);
  if (!d || !txn) return;
  using Fill = void (*)(MultiEditDialog *, const Transaction *);
  Fill fill = nullptr;
  // The number column has two checks, the others one. Unused entries stay null and are skipped
  // below, as are checks of lines that were not built. Ticking emits "toggled", which makes the
  // input sensitive.
  std::array<GtkWidget *, 2> checks{};
  switch (column) {
    case LIST_TXN_COL_DATE: fill = fill_date, checks = {d->cm_date}; break;
    case LIST_TXN_COL_INFO: fill = fill_payment, checks = {d->cm_mode, d->cm_info}; break;
    case LIST_TXN_COL_PAYEE: fill = fill_payee, checks = {d->cm_pay}; break;
    case LIST_TXN_COL_MEMO: fill = fill_memo, checks = {d->cm_memo}; break;
    case LIST_TXN_COL_AMOUNT:
    case LIST_TXN_COL_EXPENSE:
    case LIST_TXN_COL_INCOME: fill = fill_amount, checks = {d->cm_amount}; break;
    case LIST_TXN_COL_CATEGORY: fill = fill_category, checks = {d->cm_cat}; break;
    case LIST_TXN_COL_TAGS: fill = fill_tags, checks = {d->cm_tags}; break;
    default: return;
  }
  fill(d, txn);
  for (GtkWidget *check : checks)
    if (check) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), TRUE);
}

// Writes the ticked fields into the selected transactions and returns by how much
// GLOBALS->changes_count grew meanwhile. date_changed may be null; otherwise it becomes 1 when at
// least one date really moved, else 0.
int ui_multipleedit_dialog_apply(GtkWidget *dialog, int *date_changed) {
  MultiEditDialog *d = ui_multipleedit_dialog_data(dialog);
  if (date_changed) *date_changed = 0;
  if (!d) return 0;
  const int32_t before = GLOBALS->changes_count;
  int redated = 0;
  std::set<uint32_t> accounts;
  std::vector<Transaction *> txns = selected_txns(d->treeview);
  for (auto it = txns.rbegin(); it != txns.rend(); ++it) {
    Transaction *txn = *it;
    // The account is noted before and after the edit, since the edit may move the transaction. A
    // move from account 3 to 5 leaves both keys in the set, and both queues are sorted if a date
    // changed.
    accounts.insert(txn->account);
    if (apply_to(d, txn, &redated)) {
      txn->dspflags |= TXN_DSP_CHANGED;
      GLOBALS->changes_count++;
    }
    accounts.insert(txn->account);
  }
  // The queues keep their date order.
  if (redated)
    for (uint32_t key : accounts)
      if (Account *acc = account_get(key)) txn_queue_sort(acc->txn_queue);
  if (date_changed) *date_changed = redated;
  return GLOBALS->changes_count - before;
}

// Ledger account tools and exports: duplicate and sign marks, the transfer
// check, assignment rules, euro conversion, templates and rules from
// transactions, CSV and QIF export, printing and the account's web site.
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/assign.h"
#include "core/currency.h"
#include "core/export-qif.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/print-list.h"
#include "core/records.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "shell/app.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-print.h"

namespace {

// The actions and info bars are connected with the record itself as their user data, so a cast is
// enough here and no lookup through the window is needed.
LedgerWindow *rec_of(gpointer data) { return static_cast<LedgerWindow *>(data); }

// The tools that work on one open account.
bool account_tools_allowed(const LedgerWindow *l) { return l->acc && !l->all_accounts && !l->closed; }

// Shared by the duplicate and sign commands. The marks are set through the account's queue and not
// through the list, so the list is queued for drawing as well, or its rows would go on showing the
// old marks.
void bar_show(GtkWidget *bar, GtkWidget *label, const std::string &text, GtkWidget *list) {
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  gtk_widget_show(bar);
  gtk_widget_queue_resize(bar);
  gtk_widget_queue_draw(list);
}

// Undoes ledger_action_mrksign: the count, the bar and the marks on the account's transactions go
// together, so that none of them tells of a check that no longer shows. The list is drawn again
// last, when the marks are gone.
void sign_marks_clear(LedgerWindow *l) {
  if (!account_tools_allowed(l)) return;
  l->sign_errors = 0;
  gtk_widget_hide(l->bar_sign);
  txn_queue_clear_sign_mismatch(l->acc);
  gtk_widget_queue_draw(l->list);
}

// The wallet title or account name as a plain file name.
std::string list_basename(const LedgerWindow *l) {
  // The wallet title stands for the list of all accounts, the account name for a single one. With
  // neither, an empty name goes through the same conversion.
  const char *name = l->all_accounts ? GLOBALS->title.c_str() : l->acc ? l->acc->name.c_str() : "";
  return print_list_basename_safe(name);
}

// Creates one record per selected row after the confirmation; the number
// created.
template <class Create>
void create_from_selection(LedgerWindow *l, const char *question, const char *title, Create create) {
  // The selection is read once, before the dialog opens, so the number in the question and the
  // records created come from the same rows. The question must hold one %d for that number.
  std::vector<Transaction *> sel = ledger_selected_txns(l->list);
  int n = static_cast<int>(sel.size());
  if (n == 0) return;
  g_autofree gchar *primary = g_strdup_printf(question, n);
  if (ui_dialog_confirm_action(GTK_WINDOW(l->window), primary, nullptr, _("_Create"), false) != GTK_RESPONSE_OK)
    return;
  // The number starts at the size of the selection and drops by one for each row that create
  // refuses: with 5 rows selected and 2 refused, the closing message reports 3.
  for (const Transaction *txn : sel)
    if (!create(txn)) n--;
  ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_INFO, title, _("%d created with a prefilled icon"), n);
}

}  // namespace

// Marks groups of similar transactions, using the day gap of the spin button in the bar (0 to 7).
// The Refresh button of that bar calls this directly with a null action and parameter, so neither
// may be used here.
void ledger_action_mrkdup(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (!account_tools_allowed(l)) return;
  const int gap = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(l->sp_dupgap));
  l->dup_groups = txn_queue_mark_duplicates(l->acc, gap);
  const std::string text = l->dup_groups < 1
                               ? std::string(_("No similar transaction were found !"))
                               : take_string(g_strdup_printf(_("There is %d group of similar transactions"),
                                                             l->dup_groups));
  bar_show(l->bar_dup, l->lb_dup, text, l->list);
}

// Takes the marks off the account's transactions, which live on after the window. ledger_destroy
// relies on this when a ledger closes with groups still marked, and the bar and list are therefore
// checked before they are touched.
void ledger_duplicates_clear(LedgerWindow *l) {
  if (!account_tools_allowed(l)) return;
  l->dup_groups = 0;
  if (GTK_IS_WIDGET(l->bar_dup)) gtk_widget_hide(l->bar_dup);
  txn_queue_clear_duplicates(l->acc);
  if (GTK_IS_WIDGET(l->list)) gtk_widget_queue_draw(l->list);
}

void ledger_dupbar_response(GtkInfoBar *bar, gint response, gpointer data) {
  LedgerWindow *l = rec_of(data);
  // 1 is the response number given to the Refresh button when the bar is built. Refreshing runs
  // the search again with the gap now set, while closing also removes the marks.
  if (response == 1) {
    ledger_action_mrkdup(nullptr, nullptr, l);
  } else if (response == GTK_RESPONSE_CLOSE) {
    ledger_duplicates_clear(l);
    gtk_widget_hide(GTK_WIDGET(bar));
  }
}

// Works like the duplicate check, but needs no setting: the count decides between the two texts,
// and the bar is shown even when nothing was found, so that the command has a visible answer.
void ledger_action_mrksign(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (!account_tools_allowed(l)) return;
  l->sign_errors = txn_queue_mark_sign_mismatch(l->acc);
  const std::string text = l->sign_errors < 1
                               ? std::string(_("No category sign don't match were found !"))
                               : take_string(g_strdup_printf(_("%d category sign don't match"), l->sign_errors));
  bar_show(l->bar_sign, l->lb_sign, text, l->list);
}

void ledger_signbar_response(GtkInfoBar *bar, gint response, gpointer data) {
  if (response != GTK_RESPONSE_CLOSE) return;
  sign_marks_clear(rec_of(data));
  gtk_widget_hide(GTK_WIDGET(bar));
}

// Looks for transactions flagged as internal transfers that have no partner. Those without a
// target account are repaired on the spot, while those that name one are collected and offered to
// the user. It walks the rows of the list, so transactions that are not in it are not checked.
void ledger_action_chkxfer(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (l->closed) return;
  GtkTreeModel *model = GTK_TREE_MODEL(list_txn_view_get_store(l->list));
  std::vector<Transaction *> broken;
  // Both the silent repairs and the later associations raise the change counter. Comparing it with
  // this value at the end tells whether the rest of the application must hear of a change.
  const int before = GLOBALS->changes_count;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    Transaction *txn = list_txn_model_get_txn(model, &iter);
    // With the lock on, reconciled transactions are left out of the check altogether, so they are
    // neither repaired nor counted as inconsistent.
    if (!txn || (l->lock && txn->st == TXN_STATUS_RECONCILED)) continue;
    if (!(txn->flags & TXN_INTXFER) || txn_xfer_partner_get(txn)) continue;
    if (txn->dst_account != 0) {
      // Inserting at the front reverses the order: rows A, B, C of the list are later reviewed as
      // C, B, A. Nothing is changed yet, because a dialog inside the loop could alter the model
      // being walked.
      broken.insert(broken.begin(), txn);
    } else {
      // With no target account there is nothing to look for, so the transaction becomes an
      // ordinary one: the transfer key and flag go and the transfer payment mode stays as a trace
      // of what it was.
      txn->dspflags |= TXN_DSP_CHANGED;
      txn->paymode = PAYMODE_XFER;
      txn->kxfer = 0;
      txn->dst_account = 0;
      // a repair is a change to save
      txn->flags &= ~TXN_INTXFER;
      GLOBALS->changes_count++;
    }
  }
  if (broken.empty()) {
    ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_INFO, _("Check internal transfer result"), "%s",
                      _("No inconsistency found !"));
  } else if (ui_dialog_question_yesno(GTK_WINDOW(l->window), _("Check internal transfer result"),
                                      _("Inconsistency were found: %d\ndo you want to review and fix?"),
                                      static_cast<int>(broken.size())) == GTK_RESPONSE_YES) {
    // A result above 0 counts as a change to save. Other results leave the counter alone, so a
    // review that settles nothing does not mark the wallet as changed.
    for (Transaction *txn : broken)
      if (txn_xfer_associate(l->window, false, txn, 0) > 0) GLOBALS->changes_count++;
  }
  gtk_widget_queue_draw(l->list);
  ledger_update(l->window, LEDGER_UPD_BALANCE);
  if (GLOBALS->changes_count != before) app_wallet_changed(WalletChange::Transactions);
}

void ledger_action_runasg(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (!account_tools_allowed(l)) return;
  // The rules run over the whole queue of the account, not just the rows the filter shows. The
  // vector borrows the pointers and the queue remains the owner, so the queue must not lose
  // entries while the vector is in use.
  std::vector<Transaction *> txns;
  txns.reserve(l->acc->txn_queue.size());
  for (const auto &p : l->acc->txn_queue) txns.push_back(p.get());
  const int n = assign_apply_to_txns(txns, l->acc->key, l->lock != 0);
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(l->list));
  // The counter rises by the number of transactions changed, so 0 leaves the wallet unchanged, and
  // the notification below is then not sent either.
  GLOBALS->changes_count += n;
  if (n > 0)
    ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_INFO, _("Automatic assignment result"),
                      _("transaction changed: %d"), n);
  else
    ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_INFO, _("Automatic assignment result"), "%s",
                      _("No transaction changed"));
  if (n >= 1) app_wallet_changed(WalletChange::Transactions);
}

void ledger_action_convert(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  // An account already in euro must not pass, since its amounts would be divided a second time.
  // The euro option must be on as well, because its rate is the divisor shown in the question.
  if (!account_tools_allowed(l) || !PREFS->EuroActive || currency_is_euro(l->acc->curr)) return;
  g_autofree gchar *secondary = g_strdup_printf(_("Every transaction amount will be divided by %.6f."),
                                                PREFS->EuroValue);
  if (ui_dialog_confirm_action(GTK_WINDOW(l->window),
                               _("Are you sure you want to convert this account to Euro as Major currency?"),
                               secondary, _("_Convert"), false) != GTK_RESPONSE_OK)
    return;
  if (account_convert_to_euro(l->acc)) {
    // the totals are kept in the account's currency: made again in euro
    account_balances_compute(false);
    GLOBALS->changes_count++;
  }
  gtk_widget_queue_draw(l->list);
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  app_wallet_changed(WalletChange::Transactions);
}

// Creation of a template has no refusal here: the function returns true for each row, so the
// number reported equals the number selected. The template list takes over ownership through the
// move.
void ledger_action_newtpl(GSimpleAction *, GVariant *, gpointer data) {
  create_from_selection(rec_of(data), _("Are you sure you want to create template from the %d selected transaction?"),
                        _("Create Template"), [](const Transaction *txn) {
                          std::unique_ptr<Template> tpl = template_new();
                          template_init_from_txn(tpl.get(), txn, true);
                          template_append(std::move(tpl));
                          GLOBALS->changes_count++;
                          return true;
                        });
  app_wallet_changed(WalletChange::Transactions);
}

void ledger_action_newasg(GSimpleAction *, GVariant *, gpointer data) {
  create_from_selection(rec_of(data),
                        _("Are you sure you want to create assignment from the %d selected transaction?"),
                        _("Create Assignment"), [](const Transaction *txn) {
                          std::unique_ptr<Assignment> rule = assign_new();
                          assign_init_from_txn(rule.get(), txn);
                          // A refused rule is still held here after the call. It is freed, and
                          // false takes it out of the number reported, without raising the change
                          // counter.
                          if (!assign_append(rule)) {
                            assign_free(std::move(rule));
                            return false;
                          }
                          GLOBALS->changes_count++;
                          return true;
                        });
  app_wallet_changed(WalletChange::Transactions);
}

std::string ledger_csv_basename(LedgerWindow *l) { return list_basename(l) + ".csv"; }

// Returns false after telling the user why, so callers need no message of their own. The length is
// passed on, so the text does not depend on a closing zero byte. GLib writes a temporary file and
// renames it, so a failed write does not leave a half-written file under the chosen name.
bool ledger_file_write(GtkWindow *parent, const std::string &path, const char *text, size_t length) {
  g_autoptr(GError) error = nullptr;
  if (g_file_set_contents(path.c_str(), text, static_cast<gssize>(length), &error)) return true;
  // A path is in the encoding of the file system, which may not be UTF-8. The converted name is
  // for the message alone and must not be used to open the file.
  g_autofree gchar *display = g_filename_display_name(path.c_str());
  ui_dialog_message(parent, GTK_MESSAGE_ERROR, _("File error"), _("The file '%s' could not be written: %s"), display,
                    error ? error->message : _("Unknown error"));
  return false;
}

void ledger_action_expcsv(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  // The export folder and the list's own name make the path proposed to the dialog. The same
  // variable is used for the write afterwards.
  std::string path = jv_build_filename(PREFS->ExportPath, ledger_csv_basename(l));
  bool split = false, status = false;
  if (ui_dialog_export_csv(GTK_WINDOW(l->window), path, &split, &status, l->all_accounts != 0) !=
      GTK_RESPONSE_ACCEPT)
    return;
  int columns = LIST_TXN_TEXT_PAYMENT | LIST_TXN_TEXT_CATEGORY | LIST_TXN_TEXT_TAGS;
  // Rows of several accounts cannot be told apart without the account column, so it is added for
  // the list of all accounts. The status column depends on the choice made in the dialog.
  if (l->all_accounts) columns |= LIST_TXN_TEXT_ACCOUNT;
  if (status) columns |= LIST_TXN_TEXT_STATUS;
  const std::string text = take_string(list_txn_to_text(l->list, 0, split, false, columns));
  ledger_file_write(GTK_WINDOW(l->window), path, text.data(), text.size());
}

void ledger_action_expqif(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  // The QIF export is given one account and not the rows of the list, so the filter has no effect
  // on it and the list of all accounts has nothing to pass.
  if (l->all_accounts || !l->acc) return;
  std::string name;
  if (!ui_dialog_filechooser_qif(GTK_WINDOW(l->window), &name)) return;
  std::string error;
  if (!export_qif_account(name.c_str(), l->acc, &error))
    ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_ERROR, _("File error"), "%s", error.c_str());
}

void ledger_action_print(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const char *title = l->all_accounts ? _("All transactions") : l->acc ? l->acc->name.c_str() : "";
  const std::string basename = print_list_output_basename(title) + ".pdf";
  const std::string subtitle = filter_daterange_text_get(l->filter.get());
  // Column numbers ended by -1. The list for all accounts has one more number, in step with the
  // text below, which carries the account column there and the balance column for a single
  // account.
  static const int8_t kLeftOne[] = {0, 1, 2, 3, -1};
  static const int8_t kLeftAll[] = {0, 1, 2, 3, 4, -1};
  const int columns = LIST_TXN_TEXT_STATUS | (l->all_accounts ? LIST_TXN_TEXT_ACCOUNT : LIST_TXN_TEXT_BALANCE);
  const std::string text = take_string(list_txn_to_text(l->list, 1, false, false, columns));
  print_list_text_run(GTK_WINDOW(l->window), text.c_str(), l->all_accounts ? kLeftAll : kLeftOne, title,
                      subtitle.c_str(), basename.c_str(), l->all_accounts ? 0 : 1);
}

void ledger_action_browse(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (!l->all_accounts) app_account_browse(l->acc);
}

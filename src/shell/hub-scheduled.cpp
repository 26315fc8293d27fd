/*
 * Lists the scheduled templates that are late or fall in the chosen range, and skips or posts the
 * selected ones. hub_scheduled_refresh refills the list and its totals; hub_scheduled_update
 * follows the selection with the buttons and the sum. Posting makes a transaction from the
 * template, hands it to txn_add and moves the template to its next date only if it was stored; a
 * refusal is explained to the user. The rows hold bare Template pointers owned by
 * GLOBALS->templates, so the list must be refilled when templates go away.
 */
#include "shell/hub-scheduled.h"

#include <glib/gi18n.h>

#include <vector>

#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/scheduled.h"
#include "core/template.h"
#include "core/transaction.h"
#include "entry/entry-services.h"
#include "shell/app.h"
#include "shell/hub-panel.h"
#include "shell/ledger.h"
#include "shell/list-scheduled.h"
#include "shell/mainwindow.h"
#include "widgets/jv-label.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-print.h"
#include "widgets/ui-widgets.h"

namespace {

// The template's own amount and the other side of a transfer, by side.
struct TplSides {
  double expense = 0, income = 0;
  double base_expense = 0, base_income = 0;  // in the base currency
};

// An expense template of -50 gives expense -50; as a plain transfer it also gives income 50, the
// amount with its sign turned. With TXN_ADVXFER the other side is damt instead, so two accounts in
// different currencies can have unrelated amounts.
TplSides template_sides(const Template *tpl) {
  TplSides s;
  const bool income = tpl->flags & TXN_INCOME;
  (income ? s.income : s.expense) = tpl->amount;
  // Each side is converted from the currency of its own account. If the account is not found, the
  // base amount stays 0: the row still shows the amount, but the totals leave it out.
  if (const Account *acc = account_get(tpl->account))
    (income ? s.base_income : s.base_expense) += jv_amount_to_base(tpl->amount, acc->curr);
  if (tpl->flags & TXN_INTXFER) {
    const double other = (tpl->flags & TXN_ADVXFER) ? tpl->damt : -tpl->amount;
    (income ? s.expense : s.income) = other;
    if (const Account *dst = account_get(tpl->dst_account))
      (income ? s.base_expense : s.base_income) += jv_amount_to_base(other, dst->curr);
  }
  return s;
}

// Collects the templates before the caller acts on them, so a loop over the result does not depend
// on paths or iterators, which a refill of the list would make invalid.
std::vector<Template *> selected_templates(MainWindow *rec) {
  std::vector<Template *> out;
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list));
  GtkTreeModel *model = nullptr;
  GList *rows = gtk_tree_selection_get_selected_rows(sel, &model);
  for (GList *l = rows; l; l = l->next) {
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(l->data))) continue;
    gpointer tpl = nullptr;
    gtk_tree_model_get(model, &iter, LST_DSPUPC_DATAS, &tpl, -1);
    if (tpl) out.push_back(static_cast<Template *>(tpl));
  }
  // The paths belong to the caller and are freed along with the list.
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return out;
}

std::string date_text(uint32_t julian) {
  char buf[256] = "";
  GDate date = jv_date_of(julian);
  // A result of 0 means no usable text was written, for example when it did not fit, so the buffer
  // is reset to an empty string.
  if (g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
  return buf;
}

uint32_t max_post_date() {
  return scheduled_post_until_date_get(GLOBALS->today, GLOBALS->auto_smode, GLOBALS->auto_nbdays,
                                       GLOBALS->auto_weekday, GLOBALS->auto_nbmonths);
}

// A new transaction of the template's next occurrence.
std::unique_ptr<Transaction> occurrence_new(const Template *tpl) {
  std::unique_ptr<Transaction> txn = txn_new();
  txn_init_from_template(txn.get(), tpl);
  // Only the transaction gets the shifted date. The template keeps its nextdate until
  // scheduled_nextdate_advance runs.
  txn->date = scheduled_date_weekend_shift(tpl->nextdate, tpl->weekend);
  return txn;
}

// Why txn_add refuses the transaction for its accounts; empty when they
// let it in.
std::string accounts_refusal(const Transaction *txn) {
  const Account *acc = account_get(txn->account);
  if (!acc) return _("It has no account.");
  if (acc->flags & ACC_CLOSED) return take_string(g_strdup_printf(_("The account “%s” is closed."), acc->name.c_str()));
  // The target account matters only for a transfer; other transactions are done after the checks
  // on their own account.
  if (!(txn->flags & TXN_INTXFER)) return {};
  const Account *dst = account_get(txn->dst_account);
  // A transfer needs two different accounts, so one from an account to itself is refused like one
  // without a target.
  if (!dst || dst == acc) return _("Its transfer has no valid target account.");
  if (dst->flags & ACC_CLOSED)
    return take_string(g_strdup_printf(_("The target account “%s” is closed."), dst->name.c_str()));
  return {};
}

void refusal_show(MainWindow *rec, const Template *tpl, const Transaction *txn) {
  std::string label = template_label_get(tpl);
  std::string primary =
      take_string(g_strdup_printf(_("The scheduled transaction “%s” was not posted."), label.c_str()));
  // The reason goes in through "%s" because it can contain an account name, and a percent sign
  // there must not be read as a format.
  ui_dialog_message(GTK_WINDOW(rec->window), GTK_MESSAGE_WARNING, primary.c_str(), "%s",
                    hub_scheduled_refusal_reason(txn).c_str());
}

// Adds the occurrence; the template moves on and the change counts only
// when it was stored, otherwise the user is told why.
bool occurrence_store(MainWindow *rec, Template *tpl, Transaction *txn) {
  if (Transaction *stored = txn_add(rec->window, true, txn)) {
    // The row is made from the object txn_add returned, not from txn, which the caller frees after
    // this call.
    ledger_txn_row_add_remove_all(LEDGER_ROW_ADD, stored);
    GLOBALS->changes_count++;
    scheduled_nextdate_advance(tpl);
    return true;
  }
  refusal_show(rec, tpl, txn);
  return false;
}

void on_skip(GtkButton *button, gpointer data) { hub_scheduled_action_skip(GTK_WIDGET(button), static_cast<MainWindow *>(data)); }
void on_post(GtkButton *button, gpointer data) { hub_scheduled_action_post(GTK_WIDGET(button), static_cast<MainWindow *>(data)); }
void on_editpost(GtkButton *button, gpointer data) {
  hub_scheduled_action_editpost(GTK_WIDGET(button), static_cast<MainWindow *>(data));
}

void on_range_changed(GtkComboBox *, gpointer data) { hub_scheduled_refresh(static_cast<MainWindow *>(data)->window); }

void hub_scheduled_row_activated(GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  std::vector<Template *> tpls = selected_templates(rec);
  // Acts on the selection, not on the activated path, and does nothing when several rows are
  // selected.
  if (tpls.size() == 1) mainwin_scheduled_manage(tpls[0]);
}

void hub_scheduled_action_clipboard(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  g_autoptr(GString) text = list_sched_upcoming_to_text(rec->sch_list, 1);
  gtk_clipboard_set_text(gtk_clipboard_get_default(gdk_display_get_default()), text->str,
                         static_cast<gint>(text->len));
}

void hub_scheduled_action_print(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  g_autoptr(GString) text = list_sched_upcoming_to_text(rec->sch_list, 2);
  static const int8_t left[] = {0, 1, 2, 3, 6, 7, -1};
  print_list_text_run(GTK_WINDOW(rec->window), text->str, left, _("Scheduled"), nullptr, nullptr, 0);
}

GtkWidget *small_label(const char *text) {
  GtkWidget *label = gtk_label_new(text);
  ui_label_set_attributes(label, {{PANGO_ATTR_SCALE, 0.8333333333333}});
  return label;
}

}  // namespace

// Builds the list, the bar below it and their signal connections, and keeps in rec the widgets
// that later updates need. The list is not filled here; that takes a call to
// hub_scheduled_refresh.
GtkWidget *hub_scheduled_panel_new(MainWindow *rec) {
  rec->sch_list = list_sched_upcoming_view_new();
  GtkWidget *vbox = nullptr;
  // The inner box comes back in vbox so that the bar can sit under the list within the same
  // margins.
  GtkWidget *panel = hub_panel_list_new(rec->sch_list, 6, 6, 6, 6, &vbox);
  GtkWidget *bar = hub_panel_bar_new();
  gtk_box_pack_end(GTK_BOX(vbox), bar, FALSE, FALSE, 0);

  GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_homogeneous(GTK_BOX(buttons), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(buttons), GTK_STYLE_CLASS_LINKED);
  ui_box_pack_start(bar, buttons);
  rec->sch_bt_skip = gtk_button_new_with_mnemonic(_("_Skip"));
  rec->sch_bt_editpost = gtk_button_new_with_mnemonic(_("Edit & P_ost"));
  rec->sch_bt_post = gtk_button_new_with_mnemonic(_("_Post"));
  for (GtkWidget *b : {rec->sch_bt_skip, rec->sch_bt_editpost, rec->sch_bt_post}) ui_box_pack_start_expand(buttons, b);

  rec->sch_tips = make_image("jv-quicktips");
  ui_box_pack_start(bar, rec->sch_tips);
  rec->sch_sum = gtk_label_new(nullptr);
  gtk_widget_set_margin_end(rec->sch_sum, 12);
  gtk_widget_set_hexpand(rec->sch_sum, TRUE);
  gtk_widget_set_halign(rec->sch_sum, GTK_ALIGN_CENTER);
  ui_box_pack_start_expand(bar, rec->sch_sum);

  GtkWidget *grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_widget_set_valign(grid, GTK_ALIGN_CENTER);
  // Row 0 holds the headings and row 1 the amounts; the cell above "Total" stays empty.
  gtk_grid_attach(GTK_GRID(grid), small_label(_("Expense")), 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), small_label(_("Income")), 2, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), gtk_label_new(_("Total")), 0, 1, 1, 1);
  rec->sch_total_exp = gtk_label_new(nullptr);
  rec->sch_total_inc = gtk_label_new(nullptr);
  gtk_grid_attach(GTK_GRID(grid), rec->sch_total_exp, 1, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), rec->sch_total_inc, 2, 1, 1, 1);
  ui_box_pack_start(bar, grid);

  rec->sch_range = make_combo_keylabel(nullptr, labels_sched_range);
  gtk_widget_set_valign(rec->sch_range, GTK_ALIGN_CENTER);
  ui_box_pack_start(bar, rec->sch_range);

  static const GActionEntry entries[] = {
      {"clipboard", hub_scheduled_action_clipboard, nullptr, nullptr, nullptr, {}},
      {"print", hub_scheduled_action_print, nullptr, nullptr, nullptr, {}},
  };
  rec->sch_actions = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(rec->sch_actions), entries, G_N_ELEMENTS(entries), rec);
  g_autoptr(GMenuModel) menu =
      hub_panel_menu_new({{nullptr, {{N_("Copy to clipboard"), "actions.clipboard"}, {N_("Print..."), "actions.print"}}}});
  ui_box_pack_start(bar, hub_panel_menu_button_new("open-menu-symbolic", _("Copy or print the list"), menu, G_ACTION_GROUP(rec->sch_actions)));

  // Set before "changed" is connected below, so restoring the saved range does not start a refresh
  // in a half-built panel.
  ui_combo_set_active_id(rec->sch_range, PREFS->UpcRange);

  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list));
  // The handler id is kept so that hub_scheduled_refresh can block this handler while it refills
  // the list.
  rec->sch_selection_handler = g_signal_connect(sel, "changed", G_CALLBACK(hub_scheduled_selection_update), rec);
  g_signal_connect(rec->sch_list, "row-activated", G_CALLBACK(hub_scheduled_row_activated), rec);
  g_signal_connect(rec->sch_bt_skip, "clicked", G_CALLBACK(on_skip), rec);
  g_signal_connect(rec->sch_bt_editpost, "clicked", G_CALLBACK(on_editpost), rec);
  g_signal_connect(rec->sch_bt_post, "clicked", G_CALLBACK(on_post), rec);
  g_signal_connect(rec->sch_range, "changed", G_CALLBACK(on_range_changed), rec);
  // Nothing is selected yet, so this starts with the three buttons disabled and the sum empty.
  hub_scheduled_update(rec);
  return panel;
}

void hub_scheduled_refresh(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  if (!rec || !rec->sch_list) return;
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list));
  // Emptying and filling the list can change the selection many times; blocked, the handler does
  // not run on a half-filled list.
  g_signal_handler_block(sel, rec->sch_selection_handler);
  double total_exp = 0, total_inc = 0;
  {
    // The block around this ends the life of fill before the selection handler is unblocked and
    // hub_scheduled_update counts the rows.
    UiListRefill fill(rec->sch_list);
    GtkListStore *store = fill.list_store();
    list_sched_columns_apply_order(rec->sch_list);

    // Comes before the lines below that read GLOBALS->today for the maximum post date and the late
    // counts.
    app_today_refresh();
    // The combo decides and the preference follows: a value written to UpcRange alone is
    // overwritten at the next refresh.
    PREFS->UpcRange = ui_combo_get_active_id(rec->sch_range);

    const uint32_t maxpost = max_post_date();
    std::string tips = take_string(g_strdup_printf("%s: %s\n%s: %s", _("Post when program start"),
                                                   PREFS->AppendScheduled ? _("On") : _("Off"), _("maximum post date"),
                                                   date_text(maxpost).c_str()));
    gtk_widget_set_tooltip_text(rec->sch_tips, tips.c_str());

    uint32_t mindate = FLT_DATE_MIN, maxdate = FLT_DATE_MAX;
    scheduled_date_range_get(PREFS->UpcRange, &mindate, &maxdate);
    // For range 7 the upper limit is the maximum post date, whatever scheduled_date_range_get put
    // there.
    if (PREFS->UpcRange == 7) maxdate = maxpost;

    for (const auto &p : GLOBALS->templates) {
      Template *tpl = p.get();
      if (!(tpl->recflg & TPL_SCHEDULED)) continue;
      const int late = scheduled_due_count_get(tpl, GLOBALS->today);
      // A late template is listed whatever the range. With a range of days 100 to 130, a nextdate
      // of 90 with one late occurrence is listed, while 140 with none is left out.
      if (late <= 0 && (tpl->nextdate < mindate || tpl->nextdate > maxdate)) continue;
      const TplSides s = template_sides(tpl);
      total_exp += s.base_expense;
      total_inc += s.base_income;
      // LST_DSPUPC_NEXT holds the distance in days from the maximum post date, not a date: a
      // nextdate of 1000 against 1005 gives -5. Without the casts to int the unsigned subtraction
      // would wrap to a huge number. The expense and income columns hold amounts in the accounts'
      // own currencies.
      gtk_list_store_insert_with_values(store, nullptr, -1, LST_DSPUPC_DATAS, tpl, LST_DSPUPC_NEXT,
                                        static_cast<int>(tpl->nextdate) - static_cast<int>(maxpost), LST_DSPUPC_MEMO,
                                        tpl->wording.c_str(), LST_DSPUPC_EXPENSE, s.expense, LST_DSPUPC_INCOME,
                                        s.income, LST_DSPUPC_NB_LATE, late, -1);
    }
  }
  g_signal_handler_unblock(sel, rec->sch_selection_handler);

  // These totals cover all listed rows in the base currency; the sum of the selected ones is set
  // by hub_scheduled_update.
  jv_label_amount_set(rec->sch_total_exp, total_exp, GLOBALS->curr, GLOBALS->minor_display);
  jv_label_amount_set(rec->sch_total_inc, total_inc, GLOBALS->curr, GLOBALS->minor_display);
  // Called directly because the handler was blocked while the selection changed.
  hub_scheduled_update(rec);
}

void hub_scheduled_selection_update(GtkTreeSelection *, gpointer data) {
  hub_scheduled_update(static_cast<MainWindow *>(data));
}

// Needs the list, the three buttons and the sum label to exist, which is why
// hub_scheduled_panel_new calls it last.
void hub_scheduled_update(MainWindow *rec) {
  const int count = gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list)));
  for (GtkWidget *b : {rec->sch_bt_skip, rec->sch_bt_post, rec->sch_bt_editpost}) gtk_widget_set_sensitive(b, count > 0);
  // A sum is shown from two selected rows on; for a single one it would add little to the amounts
  // in its row.
  if (count < 2) {
    gtk_label_set_text(GTK_LABEL(rec->sch_sum), "");
    return;
  }
  double expense = 0, income = 0;
  for (const Template *tpl : selected_templates(rec)) {
    const TplSides s = template_sides(tpl);
    expense += s.base_expense;
    income += s.base_income;
  }
  char sum[JV_AMOUNT_BUFSIZE], exp[JV_AMOUNT_BUFSIZE], inc[JV_AMOUNT_BUFSIZE];
  // The sides carry their signs, so the sum is a net amount: expense -50 and income 20 give -30.
  jv_amount_format(sum, sizeof sum, expense + income, GLOBALS->curr, GLOBALS->minor_display);
  jv_amount_format(exp, sizeof exp, expense, GLOBALS->curr, GLOBALS->minor_display);
  jv_amount_format(inc, sizeof inc, income, GLOBALS->curr, GLOBALS->minor_display);
  // The amounts are escaped before they enter the markup, so a currency symbol with a character
  // such as & cannot break it.
  g_autofree gchar *markup = g_markup_printf_escaped(_("sum: %s (%s + %s)"), sum, exp, inc);
  gtk_label_set_markup(GTK_LABEL(rec->sch_sum), markup);
}

void hub_scheduled_action_skip(GtkWidget *, MainWindow *rec) {
  for (Template *tpl : selected_templates(rec)) {
    if (!(tpl->recflg & TPL_SCHEDULED)) continue;
    // Skipping moves the template past this occurrence without making a transaction, and counts as
    // a change to the wallet.
    GLOBALS->changes_count++;
    scheduled_nextdate_advance(tpl);
  }
  // Announced once after the loop, not per template, so the whole selection has been handled
  // before the views react.
  app_wallet_changed(WalletChange::Templates | WalletChange::State);
}

void hub_scheduled_action_post(GtkWidget *, MainWindow *rec) {
  for (Template *tpl : selected_templates(rec)) {
    // Only a template that scheduled_is_postable accepts is posted without questions; for the
    // others the dialog opens. A refusal shows its message and the loop goes on with the next
    // template.
    if (scheduled_is_postable(tpl)) {
      std::unique_ptr<Transaction> txn = occurrence_new(tpl);
      occurrence_store(rec, tpl, txn.get());
    } else {
      hub_scheduled_edit_and_post(rec, tpl);
    }
  }
  app_wallet_changed(WalletChange::Transactions);
}

void hub_scheduled_action_editpost(GtkWidget *, MainWindow *rec) {
  // The dialogs come one after another, one for each selected template, and the wallet change is
  // announced after the last.
  for (Template *tpl : selected_templates(rec)) hub_scheduled_edit_and_post(rec, tpl);
  app_wallet_changed(WalletChange::Transactions);
}

void hub_scheduled_edit_and_post(MainWindow *rec, Template *tpl) {
  // The dialog's post advances the template only when the occurrence was
  // stored; an occurrence its accounts refuse is said so.
  if (ui_txn_dialog_post_scheduled(GTK_WINDOW(rec->window), tpl)) return;
  std::unique_ptr<Transaction> txn = occurrence_new(tpl);
  // A false result from the dialog does not say why. The occurrence is built again from the
  // template, not from what was typed, and checked: if its accounts are fine, nothing is shown, as
  // after a cancelled dialog.
  if (accounts_refusal(txn.get()).empty()) return;
  refusal_show(rec, tpl, txn.get());
}

int hub_scheduled_post_all(GtkWidget *widget, int report) {
  const int count = scheduled_post_all_due();
  // With a report value other than 1 the due transactions are still posted, but the caller has to
  // announce the change and tell the user.
  if (report != 1) return count;
  // The core stored them: the open ledgers collect their rows again.
  if (count > 0) app_wallet_changed(WalletChange::Ledgers | WalletChange::Balances);
  MainWindow *rec = mainwin_get(widget);
  // Without a window record the message is shown with no parent window.
  GtkWindow *parent = rec ? GTK_WINDOW(rec->window) : nullptr;
  if (count > 0)
    ui_dialog_message(parent, GTK_MESSAGE_INFO, _("Check scheduled transactions result"), _("transaction added: %d"),
                      count);
  else
    ui_dialog_message(parent, GTK_MESSAGE_INFO, _("Check scheduled transactions result"), "%s",
                      _("No transaction to add"));
  return count;
}

// Goes from the specific to the general: first the accounts, then, for a transfer whose accounts
// are fine, the missing choice of its other side, and last a plain refusal. The result is
// therefore not empty, even when the accounts give no reason.
std::string hub_scheduled_refusal_reason(const Transaction *txn) {
  std::string reason = accounts_refusal(txn);
  if (!reason.empty()) return reason;
  return txn->flags & TXN_INTXFER ? _("The other side of the transfer was not chosen.") : _("The transaction was refused.");
}

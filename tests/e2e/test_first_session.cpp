// A new user's first session with the whole program, then the next day's
// start, each run of the program in a process of its own (the program runs
// once per process) with an empty home folder at first:
//
//   start → welcome "Create a new file" → Manage Accounts: add "Checking"
//   and "Savings" → Add: an expense, an income, a split transaction and a
//   transfer to Savings → the accounts panel's balances → Save As into a
//   folder → Quit;
//   start again: the last file opens with the same accounts, transactions,
//   balances and running balance.
//
// The program's dialogs are answered through the common dialogs' script;
// the session itself runs from the program's main loop once it is idle.
// What the first run saw is written to a file that the second run compares
// with what it sees.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/payee.h"
#include "core/records.h"
#include "core/transaction.h"
#include "entry/ui-split-dialog-internal.h"
#include "entry/ui-txn-dialog-internal.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-acc-manage.h"
#include "shell/app.h"
#include "shell/ledger.h"
#include "shell/list-account.h"
#include "shell/list-operation.h"
#include "shell/mainwin_test_util.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "e2e_session.h"
#include "jv-paths.h"

namespace {

constexpr double kStart = 1000.0;  // Checking's start balance

// The folders of the user: an empty home and configuration folder, and the
// folder the wallet is saved into.
struct UserDirs {
  TempHomeDirs dirs{"jv-e2e-XXXXXX"};
  std::string docs = join(dirs.root, "docs");
  std::string record = join(dirs.root, "first-session.txt");
  std::string wallet = join(docs, "household.xjv");
  UserDirs() { g_mkdir(docs.c_str(), 0755); }
};

// Types a text into the only text entry of a prompt.
UiDialogAction type_into_prompt(const char *text) {
  return [text](GtkDialog *d) {
    for (GtkWidget *e : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_ENTRY)) gtk_entry_set_text(GTK_ENTRY(e), text);
  };
}

// The texts the accounts panel shows for the account, column by column
// (name, reconciled, cleared, today, future).
std::vector<std::string> panel_texts(const Account *acc) {
  std::vector<std::string> out;
  GtkTreeView *view = GTK_TREE_VIEW(main_rec()->acc_view);
  GtkTreeIter row;
  if (!panel_find(acc, &row)) return out;
  for (int uid : {LST_ACC_COL_NAME, LST_ACC_COL_RECON, LST_ACC_COL_CLEAR, LST_ACC_COL_TODAY, LST_ACC_COL_FUTURE}) {
    for (guint i = 0; i < gtk_tree_view_get_n_columns(view); ++i) {
      GtkTreeViewColumn *col = gtk_tree_view_get_column(view, static_cast<int>(i));
      if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(col), "uid")) != uid) continue;
      gtk_tree_view_column_cell_set_cell_data(col, gtk_tree_view_get_model(view), &row, FALSE, FALSE);
      g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
      g_autofree gchar *text = nullptr;
      g_object_get(g_list_last(cells)->data, "text", &text, nullptr);
      out.emplace_back(text ? text : "");
    }
  }
  return out;
}

std::string money(double amount, uint32_t kcur) {
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, amount, kcur, false);
  return buf;
}

// The running balance of the account's ledger, one text per transaction
// ("date amount balance"). The expected one comes from the core: the start
// balance plus every transaction that counts in the balance, in the
// account's date order. The ledger's Balance column must show the same
// figures.
std::vector<std::string> expect_ledger_running_balance(Account *acc) {
  std::vector<std::string> expected;
  std::vector<std::string> figures;
  double balance = acc->initial;
  for (const auto &txn : acc->txn_queue) {
    if (txn_counts_in_balance(txn.get())) balance += txn->amount;
    figures.push_back(money(balance, acc->curr));
    expected.push_back(std::to_string(txn->date) + " " + money(txn->amount, acc->curr) + " " + figures.back());
  }
  EXPECT_EQ(figures.empty() ? money(acc->initial, acc->curr) : figures.back(), money(acc->bal_future, acc->curr))
      << acc->name;

  GtkWidget *ledger = ledger_window_show(static_cast<int>(acc->key));
  EXPECT_NE(ledger, nullptr) << "no ledger for " << acc->name;
  if (!ledger) return expected;
  settle();
  std::vector<std::string> shown;
  for (GtkWidget *w : widgets_of_type(ledger, GTK_TYPE_TREE_VIEW)) {
    ListTxnData *data = list_txn_view_get_data(w);
    if (!data || !data->tvc_balance) continue;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(w));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gtk_tree_view_column_cell_set_cell_data(data->tvc_balance, model, &iter, FALSE, FALSE);
      g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(data->tvc_balance));
      g_autofree gchar *text = nullptr;
      g_object_get(g_list_last(cells)->data, "text", &text, nullptr);
      shown.emplace_back(text ? text : "");
    }
  }
  EXPECT_EQ(shown, figures) << "ledger of " << acc->name;
  gtk_widget_destroy(ledger);
  settle();
  return expected;
}

// Everything a user could look at again the next day.
std::string session_record() {
  std::ostringstream out;
  out << "title " << GLOBALS->title << "\n";
  for (Account *acc : account_list_sorted_get(2)) {
    out << "account " << acc->pos << " '" << acc->name << "' type " << acc->type << " bank '" << acc->bankname
        << "' currency " << acc->curr << " start " << money(acc->initial, acc->curr) << " website '" << acc->website
        << "'\n  panel";
    for (const std::string &t : panel_texts(acc)) out << " | " << t;
    out << "\n";
    for (const auto &txn : acc->txn_queue) {
      const Category *cat = category_get(txn->category);
      const Payee *pay = payee_get(txn->payee);
      const Account *dst = account_get(txn->dst_account);
      out << "  txn " << txn->date << " " << money(txn->amount, acc->curr) << " '" << txn->wording << "' cat '"
          << (cat ? category_get_fullname(cat) : std::string()) << "' payee '" << (pay ? pay->name : "") << "' flags "
          << txn->flags << " xfer '" << (dst ? dst->name : "") << "' linked " << (txn->kxfer != 0) << "\n";
      for (const Split &s : txn->splits) {
        const Category *sc = category_get(s.kcat);
        out << "    split '" << (sc ? category_get_fullname(sc) : std::string()) << "' "
            << money(s.amount, acc->curr) << " '" << s.memo << "'\n";
      }
    }
    for (const std::string &line : expect_ledger_running_balance(acc)) out << "  running " << line << "\n";
  }
  return out.str();
}

// New opens the start assistant; this user sets the file up by hand and
// closes it.
void close_start_assistant() {
  int closed = 0;
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next)
    if (GTK_IS_ASSISTANT(l->data)) {
      gtk_widget_destroy(GTK_WIDGET(l->data));
      closed++;
    }
  g_list_free(tops);
  EXPECT_EQ(closed, 1) << "start assistant windows";
  settle();
}

// ---------------------------------------------------------------- the first session

void first_session_prepare() {
  // The welcome dialog of a first start: not again, and a new file.
  ui_dialog_script().answers.push_back({3, [](GtkDialog *d) {
                                          EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Welcome to Jarvelle");
                                          auto *check = GTK_WIDGET(g_object_get_data(G_OBJECT(d), "check"));
                                          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), FALSE);
                                        }});
}

void add_transactions(UiDialogScriptState &s) {
  // expense
  s.answers.push_back({TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
                         EXPECT_EQ(txn_form_account(d), "Checking");
                         txn_form_type(d, "42.50", "Weekly shopping");
                         gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(txn_form(d)->pk_cat)), "Groceries");
                         gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(txn_form(d)->pk_payee)), "Market");
                       }});
  // income
  s.answers.push_back({TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
                         g_autoptr(GList) buttons = gtk_container_get_children(GTK_CONTAINER(txn_form(d)->sw_type));
                         gtk_button_clicked(GTK_BUTTON(g_list_nth_data(buttons, 1)));
                         txn_form_type(d, "1500", "Salary");
                         gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(txn_form(d)->pk_payee)), "Employer");
                       }});
  // split: the split dialog's own OK after two lines
  s.answers.push_back({TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
                         gtk_entry_set_text(GTK_ENTRY(txn_form(d)->ed_memo), "Supermarket");
                         ui_dialog_script().answers.push_front({GTK_RESPONSE_ACCEPT, [](GtkDialog *split) {
                                                                  SplitDialog *sd = ui_split_dialog_get(GTK_WIDGET(split));
                                                                  const char *lines[][3] = {{"Groceries", "30", "vegetables"},
                                                                                            {"Household", "20", "soap"}};
                                                                  for (auto &line : lines) {
                                                                    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(sd->pk_cat)), line[0]);
                                                                    gtk_entry_set_text(GTK_ENTRY(sd->ed_memo), line[2]);
                                                                    gtk_entry_set_text(GTK_ENTRY(sd->ed_amount), line[1]);
                                                                    g_signal_emit_by_name(sd->ed_amount, "activate");
                                                                  }
                                                                }});
                         gtk_button_clicked(GTK_BUTTON(txn_form(d)->bt_split));
                         EXPECT_DOUBLE_EQ(txn_form(d)->txn->amount, -50);
                       }});
  // transfer to the second account
  s.answers.push_back({TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
                         txn_form_type(d, "200", "To savings");
                         txn_form_transfer_to(d, "Savings");
                         // Savings has nothing to link: the chooser offers a new other side.
                         ui_dialog_script().answers.push_front({XFER_SELECT_NEW, {}});
                       }});
  s.answers.push_back({GTK_RESPONSE_REJECT, {}});
}

void first_session(const UserDirs &user) {
  settle();
  MainWindow *rec = main_rec();
  ASSERT_NE(rec, nullptr);
  close_start_assistant();
  ASSERT_EQ(account_count(), 0u);
  UiDialogScriptState &s = ui_dialog_script();

  // Edit > Accounts: two accounts through the name prompt, the first one's
  // form filled.
  s.answers.push_back({GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
                         AccManageDialog *am = ui_acc_manage_dialog_get_record(GTK_WIDGET(d));
                         ASSERT_NE(am, nullptr);
                         ui_dialog_script().answers.push_front({GTK_RESPONSE_ACCEPT, type_into_prompt("Checking")});
                         gtk_button_clicked(GTK_BUTTON(am->bt_add));
                         ASSERT_NE(am->form_key, 0u);
                         ui_combo_set_active_id(am->cy_type, 6);
                         gtk_entry_set_text(GTK_ENTRY(am->st_institution), "First Bank");
                         gtk_entry_set_text(GTK_ENTRY(am->sp_initial), "1000");
                         ui_dialog_script().answers.push_front({GTK_RESPONSE_ACCEPT, type_into_prompt("Savings")});
                         gtk_button_clicked(GTK_BUTTON(am->bt_add));
                         ui_combo_set_active_id(am->cy_type, 7);
                         EXPECT_TRUE(mainwin_shot(GTK_WIDGET(d), "account-manager-first-session").written);
                       }});
  activate_item(MW_MI_ACCOUNTS);
  ASSERT_EQ(account_count(), 2u);
  Account *checking = account_get_by_name("Checking");
  Account *savings = account_get_by_name("Savings");
  ASSERT_TRUE(checking && savings);
  EXPECT_EQ(checking->type, 6);
  EXPECT_EQ(checking->bankname, "First Bank");
  EXPECT_DOUBLE_EQ(checking->initial, kStart);
  EXPECT_EQ(savings->type, 7);
  EXPECT_EQ(s.seen[s.seen.size() - 3].title, "Manage Accounts");

  // The accounts panel's Edit button opens the manager on its account.
  ASSERT_TRUE(panel_select(savings));
  s.answers.push_back({GTK_RESPONSE_ACCEPT, [savings](GtkDialog *d) {
                         AccManageDialog *am = ui_acc_manage_dialog_get_record(GTK_WIDGET(d));
                         ASSERT_NE(am, nullptr);
                         EXPECT_EQ(am->form_key, savings->key);
                         gtk_entry_set_text(GTK_ENTRY(am->st_website), "https://savings.example");
                       }});
  gtk_button_clicked(GTK_BUTTON(rec->acc_bt_edit));
  EXPECT_EQ(savings->website, "https://savings.example");

  // Transactions > Add, four entries on Checking.
  ASSERT_TRUE(panel_select(checking));
  add_transactions(s);
  activate_item(MW_MI_ADD);
  EXPECT_EQ(checking->txn_queue.size(), 4u);
  ASSERT_EQ(savings->txn_queue.size(), 1u);
  const double total = kStart - 42.5 + 1500 - 50 - 200;
  EXPECT_DOUBLE_EQ(checking->bal_future, total);
  EXPECT_DOUBLE_EQ(savings->bal_future, 200);
  const std::vector<std::string> row = panel_texts(checking);
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0], "Checking");
  EXPECT_EQ(row[3], money(total, checking->curr));
  EXPECT_EQ(row[4], money(total, checking->curr));
  EXPECT_EQ(panel_texts(savings)[4], money(200, savings->curr));
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(rec->window))[0], '*');

  // File > Save As into the documents folder.
  s.answers.push_back({GTK_RESPONSE_ACCEPT, [&user](GtkDialog *d) { filechooser_choose(d, user.docs, "household"); }});
  activate_item(MW_MI_SAVEAS);
  EXPECT_TRUE(exists(user.wallet)) << user.wallet;
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_NE(gtk_window_get_title(GTK_WINDOW(rec->window))[0], '*');

  write_file(user.record, session_record());
  // File > Quit.
  activate_item(MW_MI_QUIT);
}

// ---------------------------------------------------------------- the next day

void next_session(const UserDirs &user) {
  settle();
  MainWindow *rec = main_rec();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(GLOBALS->path, user.wallet);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  ASSERT_EQ(account_count(), 2u);
  EXPECT_EQ(session_record(), read_file(user.record));
  EXPECT_TRUE(mainwin_shot(rec->window, "main-window-after-restart").written);
  activate_item(MW_MI_QUIT);
}

TEST(FirstSession, NewUserCreatesAccountsEntersTransactionsAndFindsThemAfterARestart) {
  UserDirs user;
  ASSERT_EQ(run_program(user.dirs, first_session_prepare, [&user] { first_session(user); }), 0) << "first session";
  ASSERT_TRUE(exists(user.record));
  ASSERT_TRUE(exists(user.wallet));
  EXPECT_TRUE(exists(join(user.dirs.xdg, "jarvelle/preferences")));
  ASSERT_EQ(run_program(user.dirs, [] {}, [&user] { next_session(user); }), 0) << "next session";
  for (const char *shot : {"account-manager-first-session", "main-window-after-restart"})
    EXPECT_TRUE(exists(std::string(JV_BUILD_DIR) + "/shots/" + shot + ".png")) << shot;
}

}  // namespace

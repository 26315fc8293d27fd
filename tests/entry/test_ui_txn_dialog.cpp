// The transaction dialog built through its own functions: kinds and types,
// the live rules while the user types, acceptance, and reading back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/payee.h"
#include "core/split.h"
#include "core/tag.h"
#include "entry/txn_dialog_test_util.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "support/ui_conventions.h"

namespace {

// The dialog's action buttons, in their order: response and label.
std::vector<std::pair<int, std::string>> action_buttons(GtkWidget *dialog) {
  // Pairing each response with its label lets one comparison catch a missing button, a wrong label
  // and a wrong order.
  std::vector<std::pair<int, std::string>> out;
  for (int response : dialog_responses(GTK_DIALOG(dialog)))
    out.emplace_back(response, dialog_button_label(GTK_DIALOG(dialog), response));
  return out;
}

using Buttons = std::vector<std::pair<int, std::string>>;

TEST_F(TxnDialogTest, TitleAndButtonsFollowKindAndType) {
  struct Case {
    TxnDialogKind kind;
    TxnDialogType type;
    const char *title;
    // Negative numbers are GTK's own responses, -2 for reject and -3 for accept; 1 and 2 are the
    // dialog's Add and Add & Keep. Keeping the dialog open for another entry is offered only for
    // transactions.
    Buttons buttons;
  } cases[] = {
      {TXN_DLG_ADD, TXN_DLG_TYPE_TXN, "Add transaction", {{-2, "_Close"}, {2, "Add & _Keep"}, {1, "_Add"}}},
      {TXN_DLG_ADD, TXN_DLG_TYPE_TEMPLATE, "Add template", {{-2, "_Close"}, {1, "_Add"}}},
      {TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, "Post scheduled", {{-2, "_Close"}, {1, "P_ost"}}},
      {TXN_DLG_INHERIT, TXN_DLG_TYPE_TXN, "Inherit transaction", {{-2, "_Close"}, {2, "Add & _Keep"}, {1, "_Add"}}},
      {TXN_DLG_INHERIT, TXN_DLG_TYPE_TEMPLATE, "Inherit template", {{-2, "_Close"}, {1, "_Add"}}},
      {TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, "Edit transaction", {{-2, "_Cancel"}, {-3, "_OK"}}},
      {TXN_DLG_EDIT, TXN_DLG_TYPE_TEMPLATE, "Edit template", {{-2, "_Cancel"}, {-3, "_OK"}}},
      {TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, "Transaction (Read-only)", {{-2, "_Close"}}},
  };
  Transaction txn = txn_of(checking, -10, GLOBALS->today);
  for (const Case &c : cases) {
    // The fixture's dialog pointer is read after this call, since each open puts a new window
    // there.
    open(c.kind, c.type, &txn);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), c.title);
    EXPECT_EQ(action_buttons(dialog), c.buttons) << c.title;
  }
}

TEST_F(TxnDialogTest, TypedAmountTakesTheSignOfTheType) {
  // Types are 0 for expense, 1 for income and 2 for transfer. An expense turns 25 into -25 and an
  // income turns -25 into 25. A new transfer leaves the source account and so becomes negative,
  // while an edited one may stay positive, and its caption then changes to "_From:".
  struct Case {
    TxnDialogKind kind;
    int type;
    const char *typed;
    double shown;
    const char *caption;
    bool warned;
  } cases[] = {
      {TXN_DLG_ADD, 0, "25", -25, "_To:", false},
      {TXN_DLG_ADD, 1, "-25", 25, "_To:", false},
      {TXN_DLG_ADD, 0, "0", 0, "_To:", false},
      {TXN_DLG_ADD, 2, "50", -50, "_To:", false},
      // An edited transfer keeps its sign; a sign other than before warns.
      {TXN_DLG_EDIT, 2, "50", 50, "_From:", true},
      {TXN_DLG_EDIT, 0, "7", -7, "_To:", false},
  };
  for (const Case &c : cases) {
    Transaction txn = txn_of(checking, 0, GLOBALS->today);
    TxnDialog *d = open(c.kind, TXN_DLG_TYPE_TXN, &txn);
    click(d->sw_type, c.type);
    // The type is chosen first, because the target account is part of the form only for a
    // transfer.
    if (c.type == 2) set_picker(d->pk_dstacc, "Savings");
    type_amount(d->ed_amount, c.typed);
    EXPECT_DOUBLE_EQ(value(d->ed_amount), c.shown) << c.typed;
    // The label is read with its mnemonic underscore, which gtk_label_get_text would strip.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(d->lb_dstacc)), c.caption) << c.typed;
    EXPECT_EQ(gtk_widget_get_visible(d->ib_warn), c.warned) << c.typed;
  }
}

TEST_F(TxnDialogTest, ChangingTheTypeOfAnEditedExpenseFlipsItsSign) {
  Transaction txn = txn_of(checking, -30, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn);
  // Opening must show the stored sign untouched; only the click on another type turns it round.
  EXPECT_DOUBLE_EQ(value(d->ed_amount), -30);
  click(d->sw_type, 1);
  EXPECT_DOUBLE_EQ(value(d->ed_amount), 30);
}

TEST_F(TxnDialogTest, SignWarningComparesAmountAndCategory) {
  Transaction txn = txn_of(checking, -30, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn);
  // Salary is an income category, so it disagrees with -30. Picking it only warns, and picking an
  // expense category afterwards takes the warning away again.
  set_picker(d->pk_cat, "Salary");
  EXPECT_TRUE(gtk_widget_get_visible(d->ib_warn));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(d->lb_warn)), "Warning: amount and category sign don't match");
  set_picker(d->pk_cat, "Food");
  EXPECT_FALSE(gtk_widget_get_visible(d->ib_warn));
}

// The payee brings a category and a payment of its own. They go into fields that are still open,
// and a choice the user has already made wins over them.
TEST_F(TxnDialogTest, PayeeFillsOnlyWhatTheUserLeftOpen) {
  struct Case {
    const char *category;
    int paymode;
    const char *want_category;
    int want_paymode;
  } cases[] = {
      {"", PAYMODE_NONE, "Food:Groceries", PAYMODE_CASH},
      {"Nothing:Such", PAYMODE_NONE, "Food:Groceries", PAYMODE_CASH},  // names no category: counts as empty
      {"Salary", PAYMODE_CCARD, "Salary", PAYMODE_CCARD},
  };
  for (const Case &c : cases) {
    Transaction txn = txn_of(checking, 0, GLOBALS->today);
    TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
    // Category and payment are set before the payee, since picking the payee is what triggers the
    // filling.
    set_picker(d->pk_cat, c.category);
    ui_combo_set_active_key(d->cy_pay, c.paymode);
    set_picker(d->pk_payee, "grocer");
    EXPECT_EQ(picker_text(d->pk_cat), c.want_category) << c.category;
    EXPECT_EQ(ui_combo_get_active_key(d->cy_pay), c.want_paymode) << c.category;
  }
}

TEST_F(TxnDialogTest, ChequeNumberProposedFromTheAccountBooks) {
  // Each book holds the last number used, so the proposals are 1000 + 1 and 50 + 1.
  checking->cheque1 = 1000;
  checking->cheque2 = 50;
  Transaction txn = txn_of(checking, 0, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  ui_combo_set_active_key(d->cy_pay, PAYMODE_CHECK);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_cheque2));
  EXPECT_EQ(text(d->ed_info), "1001");
  // Choosing the second book replaces the first book's proposal instead of keeping the number
  // already in the field.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cheque2), TRUE);
  EXPECT_EQ(text(d->ed_info), "51");
  // Changing to income withdraws the proposed number, although the payment is still a cheque.
  click(d->sw_type, 1);
  EXPECT_EQ(text(d->ed_info), "");

  // A book without a number proposes nothing; the edit dialog never does.
  checking->cheque1 = 0;
  Transaction blank = txn_of(checking, 0, GLOBALS->today);
  d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &blank);
  // The marker text shows that a book at 0 leaves the field alone: it is neither emptied nor
  // overwritten with 1.
  gtk_entry_set_text(GTK_ENTRY(d->ed_info), "x");
  ui_combo_set_active_key(d->cy_pay, PAYMODE_CHECK);
  EXPECT_EQ(text(d->ed_info), "x");
  // The book has a number again, so a proposal of 8 would be possible, and the empty field below
  // is due to the edit dialog alone.
  checking->cheque1 = 7;
  Transaction edited = txn_of(checking, -5, GLOBALS->today);
  d = open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &edited);
  ui_combo_set_active_key(d->cy_pay, PAYMODE_CHECK);
  EXPECT_EQ(text(d->ed_info), "");
}

// The type and the payment decide the rows: a transfer shows its target
// account instead of the split and the payment, the second cheque book
// shows for a cheque outside a transfer.
TEST_F(TxnDialogTest, RowsShownFollowTheTypeAndThePayment) {
  struct Case {
    const char *name;
    int type;
    int paymode;
    bool payment, target, cheque2;
  };
  const Case cases[] = {
      {"expense by cheque", 0, PAYMODE_CHECK, true, false, true},
      {"income in cash", 1, PAYMODE_CASH, true, false, false},
      {"income by cheque", 1, PAYMODE_CHECK, true, false, true},
      {"transfer with a cheque chosen before", 2, PAYMODE_CHECK, false, true, false},
      {"expense in cash", 0, PAYMODE_CASH, true, false, false},
  };
  Transaction txn = txn_of(checking, -10, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  // One dialog serves all the cases, so each also has to undo the rows of the one before. The
  // last, for example, must bring the payment back after the transfer has hidden it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The payment is set before the type so that the transfer case starts with a cheque already
    // chosen, which must not show the second book.
    ui_combo_set_active_key(d->cy_pay, c.paymode);
    click(d->sw_type, c.type);
    for (GtkWidget *w : {d->bt_split, d->lb_pay, d->cy_pay}) EXPECT_EQ(gtk_widget_get_visible(w) != FALSE, c.payment);
    for (GtkWidget *w : {d->lb_dstacc, d->hb_dstacc}) EXPECT_EQ(gtk_widget_get_visible(w) != FALSE, c.target);
    EXPECT_EQ(gtk_widget_get_visible(d->cm_cheque2) != FALSE, c.cheque2);
  }
}

TEST_F(TxnDialogTest, NewSourceAccountRefillsTheTargetList) {
  Transaction txn = txn_of(checking, 0, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  click(d->sw_type, 2);
  // Wallet is still a possible target after the source changes, and yet the field is emptied: a
  // new source resets the choice itself, not just the list.
  set_picker(d->pk_dstacc, "Wallet");
  set_picker(d->pk_acc, "Savings");
  EXPECT_EQ(picker_text(d->pk_dstacc), "");
  // The new source, Savings, has left the list and the old one, Checking, is on offer instead.
  EXPECT_EQ(model_texts(ui_picker_get_model(d->pk_dstacc), UI_ACC_COL_NAME),
            (std::vector<std::string>{"Checking", "Wallet"}));
}

TEST_F(TxnDialogTest, CrossCurrencyTransferFillsTheTargetAmountOnlyWithARate) {
  Transaction txn = txn_of(checking, 0, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  click(d->sw_type, 2);
  // Wallet is kept in euro, unlike the source, so the amount arriving needs a field of its own.
  set_picker(d->pk_dstacc, "Wallet");
  EXPECT_TRUE(gtk_widget_get_visible(d->ed_dstamount));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(d->lb_dstcurr)), "EUR");
  type_amount(d->ed_dstamount, "-12");
  EXPECT_DOUBLE_EQ(value(d->ed_dstamount), 12);  // money arriving is positive
  // The euro has no rate yet. The icon says so, and the 12 typed by hand is kept instead of being
  // replaced by a guess.
  type_amount(d->ed_amount, "50");
  EXPECT_TRUE(gtk_widget_get_visible(d->im_norate));
  EXPECT_DOUBLE_EQ(value(d->ed_dstamount), 12);

  // The rate is set on the currency while the dialog is open and takes effect with the next
  // amount: 60 * 0.9 gives 54, which now does replace the typed 12.
  euro->rate = 0.9;
  type_amount(d->ed_amount, "60");
  EXPECT_FALSE(gtk_widget_get_visible(d->im_norate));
  EXPECT_DOUBLE_EQ(value(d->ed_dstamount), 54);

  // Savings shares the source's currency, so one amount is enough and the second field goes away.
  set_picker(d->pk_dstacc, "Savings");
  EXPECT_FALSE(gtk_widget_get_visible(d->ed_dstamount));
}

TEST_F(TxnDialogTest, OnlyAValidOpenDistinctTargetMakesATransferAcceptable) {
  // Each refused pair breaks one rule: the same account twice, an account that is not open on
  // either side, a name that does not exist, and no target at all.
  struct Case {
    const char *source;
    const char *target;
    bool ok;
  } cases[] = {
      {"Checking", "Savings", true},  {"Checking", "Checking", false}, {"Checking", "Old", false},
      {"Checking", "Nowhere", false}, {"Old", "Savings", false},       {"Checking", "", false},
  };
  for (const Case &c : cases) {
    Transaction txn = txn_of(checking, 0, GLOBALS->today);
    TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
    click(d->sw_type, 2);
    // The source goes in before the target, because a new source empties the target field.
    set_picker(d->pk_acc, c.source);
    set_picker(d->pk_dstacc, c.target);
    // Both add buttons and ui_txn_dialog_can_accept must agree, or one way of answering would let
    // through what another refuses.
    EXPECT_EQ(sensitive(TXN_DLG_RESPONSE_ADD), c.ok) << c.source << " > " << c.target;
    EXPECT_EQ(sensitive(TXN_DLG_RESPONSE_ADDKEEP), c.ok) << c.source << " > " << c.target;
    EXPECT_EQ(ui_txn_dialog_can_accept(dialog), c.ok);
  }
  // A plain transaction needs an account; a template needs nothing and has no date.
  Transaction txn = txn_of(checking, 0, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  set_picker(d->pk_acc, "");
  EXPECT_FALSE(sensitive(TXN_DLG_RESPONSE_ADD));
  // A template may leave its account open, so the same empty field that blocked the transaction is
  // accepted here.
  d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TEMPLATE, &txn);
  set_picker(d->pk_acc, "");
  EXPECT_TRUE(sensitive(TXN_DLG_RESPONSE_ADD));
  EXPECT_FALSE(gtk_widget_get_visible(d->hb_date));
  EXPECT_FALSE(gtk_widget_get_visible(d->lb_date));
}

TEST_F(TxnDialogTest, UnreadableAmountBlocksAcceptanceAndIsNeverStored) {
  Transaction txn = txn_of(checking, -20, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn);
  // The dialog has to start out acceptable, otherwise the blocked button further down would prove
  // nothing.
  ASSERT_TRUE(sensitive(GTK_RESPONSE_ACCEPT));
  // The field is emptied first because typed characters are inserted into the text already there.
  gtk_entry_set_text(GTK_ENTRY(d->ed_amount), "");
  test_type_text(d->ed_amount, "12..5");
  EXPECT_TRUE(test_has_class(d->ed_amount, "error"));
  EXPECT_FALSE(sensitive(GTK_RESPONSE_ACCEPT));
  EXPECT_FALSE(ui_txn_dialog_can_accept(dialog));
  // Activating the field normally applies its text. With unreadable text it must neither free the
  // button nor touch the value, which stays at the last good -20.
  g_signal_emit_by_name(d->ed_amount, "activate");
  EXPECT_FALSE(sensitive(GTK_RESPONSE_ACCEPT));
  EXPECT_DOUBLE_EQ(value(d->ed_amount), -20);

  gtk_entry_set_text(GTK_ENTRY(d->ed_amount), "");
  test_type_text(d->ed_amount, "-12.5");
  EXPECT_FALSE(test_has_class(d->ed_amount, "error"));
  EXPECT_TRUE(sensitive(GTK_RESPONSE_ACCEPT));
  // Typed text not yet applied is read back too.
  ui_txn_dialog_get_txn(dialog);
  EXPECT_DOUBLE_EQ(txn.amount, -12.5);
}

TEST_F(TxnDialogTest, SplitTransactionLocksTypeAmountAndCategory) {
  Transaction txn = txn_of(checking, -30, GLOBALS->today);
  // The lines add up to the transaction's -30. Amount and category then come from the lines, so
  // those fields are locked and the split button is the way to change them.
  txn.splits = {split_new(1, -10, ""), split_new(2, -20, "")};
  txn.flags |= TXN_SPLIT;
  TxnDialog *d = open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn);
  for (GtkWidget *w : {d->sw_type, d->ed_amount, d->pk_cat}) EXPECT_FALSE(gtk_widget_get_sensitive(w));
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_split));

  // Read-only: every input locked, the split button only with lines.
  d = open(TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, &txn);
  for (GtkWidget *w : {d->sw_type, d->pk_date, d->ed_amount, d->pk_acc, d->cy_pay, d->ed_info, d->pk_payee, d->pk_cat,
                       d->sw_status, d->tg_remind, d->ed_memo, d->ed_tags, d->bt_tags})
    EXPECT_FALSE(gtk_widget_get_sensitive(w));
  // The split button stays usable in the read-only dialog because it is the only way to look at
  // the lines; without lines it is locked below.
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_split));
  Transaction plain = txn_of(checking, -30, GLOBALS->today);
  d = open(TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, &plain);
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_split));
}

// The main loop runs until the dialog answered (a button activated from the
// keyboard clicks once its pressed look has shown) or a few seconds passed.
void answer_wait(const std::vector<int> &answers) {
  // The time limit turns a missing answer into a failed comparison in the caller instead of a test
  // that hangs.
  const gint64 end = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  while (answers.empty() && g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration();
    // The short sleep gives timers a chance to come due without keeping the processor busy. After
    // the loop, pending events are handled once more, so that a second, unwanted answer would be
    // recorded too.
    g_usleep(5000);
  }
  while (gtk_events_pending()) gtk_main_iteration();
}

TEST_F(TxnDialogTest, EnterInAnyFieldAnswersWithTheMainAction) {
  struct Case {
    TxnDialogKind kind;
    TxnDialogType type;
    int response;
  } cases[] = {
      {TXN_DLG_ADD, TXN_DLG_TYPE_TXN, TXN_DLG_RESPONSE_ADD},
      {TXN_DLG_INHERIT, TXN_DLG_TYPE_TXN, TXN_DLG_RESPONSE_ADD},
      {TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, TXN_DLG_RESPONSE_ADD},
      {TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, GTK_RESPONSE_ACCEPT},
      {TXN_DLG_ADD, TXN_DLG_TYPE_TEMPLATE, TXN_DLG_RESPONSE_ADD},
  };
  for (const Case &c : cases) {
    Transaction txn = txn_of(checking, -10, GLOBALS->today);
    TxnDialog *d = open(c.kind, c.type, &txn);
    // Focus and key events need a window that is really on screen, so the dialog is shown before
    // any key is sent.
    dialog_show_settled(dialog);
    if (c.kind == TXN_DLG_ADD && c.type == TXN_DLG_TYPE_TXN) {
      EXPECT_TRUE(gui_shot_write(dialog, "txn-dialog-add-enter").written);
    }
    test_focus_change(dialog, true);  // the window has the keyboard
    std::vector<int> answers;
    // The plus turns the lambda, which captures nothing, into the plain function pointer that GTK
    // expects; the list of answers travels as user data.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog *, int r, gpointer p) {
                       static_cast<std::vector<int> *>(p)->push_back(r);
                     }),
                     &answers);
    // A picker wraps an entry, and the key has to arrive at that inner entry as it would when a
    // user types there.
    std::vector<GtkWidget *> fields = {d->ed_amount, ui_cat_comboentry_get_entry(d->pk_acc), d->ed_info,
                                       ui_cat_comboentry_get_entry(d->pk_payee),
                                       ui_cat_comboentry_get_entry(d->pk_cat), d->ed_memo, d->ed_tags};
    // A template hides the date row, and a hidden field cannot take the focus, so it is added only
    // when shown.
    if (gtk_widget_is_visible(d->pk_date)) fields.push_back(widgets_of_type(d->pk_date, GTK_TYPE_ENTRY).front());
    for (GtkWidget *field : fields) {
      // A failure prints kind and type as one number, the kind in the tens.
      SCOPED_TRACE(c.kind * 10 + c.type);
      // Starting from an empty list for each field means that exactly one answer is accepted; a
      // key that answers twice fails as well.
      answers.clear();
      gtk_widget_grab_focus(field);
      test_key_send(dialog, GDK_KEY_Return, GdkModifierType(0));
      answer_wait(answers);
      EXPECT_EQ(answers, std::vector<int>{c.response}) << G_OBJECT_TYPE_NAME(field);
    }
    // Enter after a sum in the amount both applies it and answers.
    answers.clear();
    gtk_widget_grab_focus(d->ed_amount);
    gtk_entry_set_text(GTK_ENTRY(d->ed_amount), "");
    test_type_text(d->ed_amount, "5+7");
    test_key_send(dialog, GDK_KEY_Return, GdkModifierType(0));
    answer_wait(answers);
    EXPECT_EQ(answers, std::vector<int>{c.response});
    // 5 + 7 is worked out to 12, and the expense type makes it -12.
    EXPECT_DOUBLE_EQ(value(d->ed_amount), -12);
    // Reading back applies the amount without pressing the main button.
    int pressed = 0;
    // Reading back applies the amount much as Enter does, but it must not go on to press the main
    // button, so presses are counted from here.
    g_signal_connect(dialog_button(GTK_DIALOG(dialog), c.response), "activate",
                     G_CALLBACK(+[](GtkWidget *, gpointer n) { ++*static_cast<int *>(n); }), &pressed);
    ui_txn_dialog_get_txn(dialog);
    EXPECT_EQ(pressed, 0);
  }
}

TEST_F(TxnDialogTest, TargetDateRowOnlyInTheEditDialogWithoutDateSync) {
  Transaction txn = txn_of(checking, -30, GLOBALS->today);
  // A null pointer means that the row was not built at all, which is different from a row that is
  // built and hidden.
  EXPECT_NE(open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn)->pk_dstdate, nullptr);
  EXPECT_EQ(open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn)->pk_dstdate, nullptr);
  // With the dates kept in step a second date would have no meaning, so even the edit dialog now
  // goes without the row.
  PREFS->TxnXferSyncDate = true;
  for (TxnDialogKind kind : {TXN_DLG_ADD, TXN_DLG_INHERIT, TXN_DLG_EDIT, TXN_DLG_VIEW})
    EXPECT_EQ(open(kind, TXN_DLG_TYPE_TXN, &txn)->pk_dstdate, nullptr);
}

TEST_F(TxnDialogTest, ReadingBackAnAddGivesTheSignOfTheTypeAndCreatesNames) {
  struct Case {
    int type;
    const char *typed;
    double amount;
    double target;
  } cases[] = {{0, "25", -25, 0}, {1, "-25", 25, 0}, {2, "25", -25, 20}};
  for (const Case &c : cases) {
    // The transaction starts out empty, so every value checked below must have come from the
    // widgets.
    Transaction txn;
    TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
    set_picker(d->pk_acc, "Checking");
    click(d->sw_type, c.type);
    if (c.type == 2) {
      set_picker(d->pk_dstacc, "Wallet");
      // The target amount can be typed before the amount because the euro has no rate here; with
      // one, the later amount would overwrite the 20.
      type_amount(d->ed_dstamount, "20");
    }
    type_amount(d->ed_amount, c.typed);
    // Category and payee are given as names only. Reading back turns them into keys, creating
    // entries that do not exist yet, so the checks look the names up through those keys.
    set_picker(d->pk_cat, "Travel:Hotel");
    set_picker(d->pk_payee, "Inn");
    gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "Trip");
    // The doubled space must not produce an empty tag between the two names.
    gtk_entry_set_text(GTK_ENTRY(d->ed_tags), "away  holiday");
    click(d->sw_status, 1);
    // The result is the very object passed to open, filled in place, not a new transaction.
    EXPECT_EQ(ui_txn_dialog_get_txn(dialog), &txn);
    EXPECT_DOUBLE_EQ(txn.amount, c.amount) << c.typed;
    EXPECT_DOUBLE_EQ(txn.damt, c.target) << c.typed;
    EXPECT_EQ(txn.account, checking->key);
    EXPECT_EQ(txn.dst_account, c.type == 2 ? wallet->key : 0u);
    EXPECT_EQ(txn_type_get(&txn), c.type);
    EXPECT_EQ((txn.flags & TXN_ADVXFER) != 0, c.type == 2);
    EXPECT_TRUE(txn.dspflags & TXN_DSP_ADDED);
    EXPECT_EQ(txn.st, TXN_STATUS_CLEARED);
    EXPECT_EQ(category_get(txn.category)->fullname, "Travel:Hotel");
    EXPECT_EQ(payee_get(txn.payee)->name, "Inn");
    EXPECT_EQ(txn.wording, "Trip");
    EXPECT_EQ(tag_array_to_string(txn.tags), "away holiday");
  }
  // Reading back leaves the change counter alone, even though it has created a category, a payee
  // and tags.
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(TxnDialogTest, ConfirmationLineShowsOnceUntilItsTimerEnds) {
  Transaction txn = txn_of(checking, -20, GLOBALS->today);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  EXPECT_FALSE(gtk_widget_get_visible(d->lb_msg));
  ui_txn_dialog_show_created(dialog, &txn);
  EXPECT_TRUE(gtk_widget_get_visible(d->lb_msg));
  const std::string first = gtk_label_get_text(GTK_LABEL(d->lb_msg));
  // Finding the text at position 0 means that the message starts with it. The amount is then
  // looked for only as "20", which leaves its formatting open.
  EXPECT_EQ(first.rfind("Transaction of ", 0), 0u);
  EXPECT_NE(first.find("20"), std::string::npos);
  Transaction other = txn_of(checking, -99, GLOBALS->today);
  // While the first message is still showing, a second call is ignored, so the text goes on naming
  // the first transaction.
  ui_txn_dialog_show_created(dialog, &other);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(d->lb_msg)), first);
  EXPECT_NE(d->timer_id, 0u);

  gtk_window_resize(GTK_WINDOW(dialog), 640, 400);
  // Disposing stores the window size and stops the timer. A timer left running would fire later on
  // widgets that no longer exist.
  ui_txn_dialog_dispose(dialog);
  EXPECT_EQ(d->timer_id, 0u);
  // Only that some width was stored is checked, not 640, as the size requested need not be the
  // size the window gets.
  EXPECT_GT(PREFS->Txn.w, 0);
}

TEST_F(TxnDialogTest, PictureOfAFilledExpense) {
  // The tag is created first, because the transaction refers to it by its key 1.
  put_tag(1, "home");
  Transaction txn = txn_of(checking, -42.5, GLOBALS->today);
  txn.payee = grocer->key;
  txn.category = groceries->key;
  txn.wording = "Weekly shop";
  txn.info = "1234";
  txn.paymode = PAYMODE_CHECK;
  txn.tags = {1};
  open(TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, &txn);
  dialog_show_settled(dialog);
  const GuiShot shot = gui_shot_write(dialog, "txn-dialog-edit-expense");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(TxnDialogTest, PictureOfACrossCurrencyTransfer) {
  // The rate has to be there before the amount is typed, since that is when the target is worked
  // out: 100 * 0.9 gives the 90 checked at the end.
  euro->rate = 0.9;
  Transaction txn;
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn);
  set_picker(d->pk_acc, "Checking");
  click(d->sw_type, 2);
  set_picker(d->pk_dstacc, "Wallet");
  type_amount(d->ed_amount, "100");
  gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "Holiday cash");
  dialog_show_settled(dialog);
  const GuiShot shot = gui_shot_write(dialog, "txn-dialog-add-transfer");
  EXPECT_TRUE(shot.written);
  EXPECT_DOUBLE_EQ(value(d->ed_dstamount), 90);
}

}  // namespace

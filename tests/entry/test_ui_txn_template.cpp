// The template chooser of the transaction dialog: which templates it
// offers, its filters, and filling the form from one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/template.h"
#include "entry/txn_dialog_test_util.h"
#include "support/dialog_test_util.h"

namespace {

class TemplateChooserTest : public TxnDialogTest {
 protected:
  void SetUp() override {
    TxnDialogTest::SetUp();
    // The four templates differ in what the filters look at: one for Checking, one for Savings, a
    // scheduled one for Checking and one with no account. They are not added in alphabetical
    // order, so the expected lists also check the sorting.
    add_template("RENT payment", checking->key, -500, PAYMODE_CHECK, false);
    add_template("Gym", savings->key, -30, PAYMODE_CCARD, false);
    add_template("Insurance", checking->key, -80, PAYMODE_XFER, true);
    add_template("Coffee", 0, -3, PAYMODE_CASH, false);
  }

  static void add_template(const char *memo, uint32_t account, double amount, int paymode, bool scheduled) {
    TemplateBuilder()
        .memo(memo)
        .account(account)
        .amount(amount)
        .paymode(paymode)
        .with([&](Template &t) {
          // The flag is added with an OR, so that others already set in recflg survive.
          if (scheduled) t.recflg |= TPL_SCHEDULED;
        })
        .append();
  }

  // Reads the filtered model, so the result is what the user would see in the list, in that order.
  static std::vector<std::string> offered(TxnDialog *d) { return model_texts(d->fi_tpl, TPL_COL_LABEL); }

  // Looks the row up by its label, because its position changes with the filters, and then
  // activates it as a double click would. The path is valid only for the model it was taken from.
  static void activate(TxnDialog *d, const std::string &label) {
    GtkTreeModel *model = d->fi_tpl;
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      // gtk_tree_model_get hands out a copy of the string, which is freed at the end of each pass.
      g_autofree gchar *text = nullptr;
      gtk_tree_model_get(model, &iter, TPL_COL_LABEL, &text, -1);
      if (label != text) continue;
      g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
      gtk_tree_view_row_activated(GTK_TREE_VIEW(d->tv_tpl), path,
                                  gtk_tree_view_get_column(GTK_TREE_VIEW(d->tv_tpl), 0));
      return;
    }
    // Marks the test as failed but lets it go on, so the checks after the call still run.
    ADD_FAILURE() << "not offered: " << label;
  }

  static void tick(GtkWidget *check) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), TRUE); }
};

using Labels = std::vector<std::string>;

TEST_F(TemplateChooserTest, OffersTheAccountsTemplatesUntilAskedForMore) {
  Transaction txn;
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn, checking->key);
  ASSERT_TRUE(d->has_template);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_allacc));
  // Gym belongs to Savings, Coffee to no account, and Insurance is scheduled, which leaves one
  // template.
  EXPECT_EQ(offered(d), (Labels{"RENT payment"}));
  tick(d->cm_allacc);
  EXPECT_EQ(offered(d), (Labels{"Coffee", "Gym", "RENT payment"}));
  tick(d->cm_sched);
  EXPECT_EQ(offered(d), (Labels{"Coffee", "Gym", "Insurance", "RENT payment"}));
  // The search ignores case, since "rent" finds "RENT payment". Both switches are still on, so it
  // narrows the full list of four.
  gtk_entry_set_text(GTK_ENTRY(d->ed_search), "rent");
  EXPECT_EQ(offered(d), (Labels{"RENT payment"}));

  // Without an account every template but the scheduled ones, and no account switch.
  d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn, 0);
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_allacc));
  EXPECT_EQ(offered(d), (Labels{"Coffee", "Gym", "RENT payment"}));
}

TEST_F(TemplateChooserTest, ExistsOnlyForTransactionsAndInEditsByPreference) {
  Transaction txn = txn_of(checking, -5, GLOBALS->today);
  struct Case {
    TxnDialogKind kind;
    TxnDialogType type;
    bool pref;
    bool has;
  } cases[] = {
      {TXN_DLG_ADD, TXN_DLG_TYPE_TXN, false, true},       {TXN_DLG_INHERIT, TXN_DLG_TYPE_TXN, false, true},
      {TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, false, false},     {TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, true, true},
      {TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, true, false},      {TXN_DLG_ADD, TXN_DLG_TYPE_TEMPLATE, true, false},
      {TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, true, false},
  };
  for (const Case &c : cases) {
    // The preference has to be set before the dialog is opened, because that is when it is decided
    // whether the chooser exists.
    PREFS->ShowTemplate = c.pref;
    TxnDialog *d = open(c.kind, c.type, &txn);
    EXPECT_EQ(d->has_template, c.has) << c.kind << " " << c.type << " " << c.pref;
    // Without a chooser the button is not just hidden but null, so code using it has to look at
    // has_template first.
    EXPECT_EQ(d->bt_tpl != nullptr, c.has);
  }
  // With no templates left, even an add dialog, which had the chooser with the preference off,
  // goes without it.
  GLOBALS->templates.clear();
  EXPECT_FALSE(open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn)->has_template);
}

TEST_F(TemplateChooserTest, ChosenTemplateFillsTheFormAndKeepsDateAndAccount) {
  // The check number offered is the account's last one plus one, so 100 here leads to "101" in the
  // info field once the template sets payment by check.
  checking->cheque1 = 100;
  Transaction txn;
  txn_init_for_account(&txn, checking->key);
  TxnDialog *d = open(TXN_DLG_ADD, TXN_DLG_TYPE_TXN, &txn, checking->key);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 3, 1));
  activate(d, "RENT payment");
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date)), J(2024, 3, 1));
  // The transaction behind the form must agree with the date entry, so the template may not
  // overwrite the date in either place.
  EXPECT_EQ(txn.date, J(2024, 3, 1));
  EXPECT_DOUBLE_EQ(value(d->ed_amount), -500);
  EXPECT_EQ(text(d->ed_memo), "RENT payment");
  EXPECT_EQ(ui_combo_get_active_key(d->cy_pay), PAYMODE_CHECK);
  EXPECT_EQ(text(d->ed_info), "101");
  // Choosing a template also releases the button that opens the chooser.
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->bt_tpl)));

  // A template without an account leaves the account the user chose.
  tick(d->cm_allacc);
  // Picked after the first template was applied, so Savings can only remain if a template with
  // account 0 leaves the picker alone.
  set_picker(d->pk_acc, "Savings");
  activate(d, "Coffee");
  EXPECT_EQ(picker_text(d->pk_acc), "Savings");
  EXPECT_EQ(ui_combo_get_active_key(d->cy_pay), PAYMODE_CASH);
  EXPECT_DOUBLE_EQ(value(d->ed_amount), -3);
}

}  // namespace

// The filter dialog driven through its widgets and answered by its
// responses; what it writes is checked with the core's matching on a small
// wallet.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/filter.h"
#include "core/transaction.h"
#include "entry/entry-services.h"
#include "entry/txn_dialog_test_util.h"
#include "entry/ui-filter-internal.h"
#include "manage/list-check.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

using PageAction = std::function<void(FilterDialog *)>;

// Runs the filter dialog modally with a scripted answer: the script calls a test's action while
// the dialog is open, then gives the response, and the test examines the Filter afterwards. SetUp
// builds a wallet of four transactions, and their order in txns gives each a bit in the match
// masks. The actions work on the dialog's own widgets through FilterDialog, whose pointer is meant
// for use inside the action. What the dialog wrote is then judged by the core's filter_txn_match,
// or by the filter's fields and its change count.
class FilterDialogTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // A fixed day for the wallet; the four transactions below lie before it, from January to April
    // 2024.
    GLOBALS->today = J(2024, 6, 15);
    a = add_account("Checking");
    b = add_account("Savings");
    p1 = put_payee(1, "Grocer");
    p2 = put_payee(2, "Employer");
    food = put_category(1, "Food");
    // The third argument is the parent's key: Bakery is a subcategory of Food, so ticking Food
    // reaches transaction 2 as well.
    bakery = put_category(2, "Bakery", 1);
    salary = put_category(3, "Salary");
    t1 = put_tag(1, "home");
    t2 = put_tag(2, "trip");
    // The order of these four calls is the bit order of the masks: this one is bit 0, the rent is
    // bit 3. A transaction added in between would shift the expected masks.
    txns.push_back(add(a, J(2024, 1, 10), -50, p1->key, food->key, {t1->key}, PAYMODE_CASH, TXN_STATUS_NONE,
                       "Bread and milk", "100"));
    txns.push_back(add(a, J(2024, 2, 10), 1200, p2->key, salary->key, {}, PAYMODE_DEPOSIT, TXN_STATUS_CLEARED,
                       "Salary", ""));
    txns.push_back(add(b, J(2024, 3, 10), -20, p1->key, bakery->key, {t2->key}, PAYMODE_CCARD,
                       TXN_STATUS_RECONCILED, "bread", ""));
    txns.push_back(add(b, J(2024, 4, 10), -300, 0, 0, {t1->key, t2->key}, PAYMODE_CHECK, TXN_STATUS_NONE, "Rent",
                       "101"));
  }

  // Appends a transaction to the account and fills it in. The sign of the amount decides the
  // income flag: 1200 gets TXN_INCOME, while negative amounts and zero do not.
  Transaction *add(Account *acc, uint32_t date, double amount, uint32_t payee, uint32_t cat, TagArray tags,
                   uint8_t paymode, uint16_t st, const char *memo, const char *info) {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = amount;
    if (amount > 0) t->flags |= TXN_INCOME;
    t->payee = payee;
    t->category = cat;
    t->tags = tags;
    t->paymode = paymode;
    t->st = st;
    t->wording = memo;
    t->info = info;
    return t;
  }

  // Bit i set when the filter passes transaction i.
  unsigned match_mask(const Filter &f) const {
    // When transactions 0 and 2 pass, the result is 1 + 4, that is 0b0101.
    unsigned mask = 0;
    for (size_t i = 0; i < txns.size(); ++i)
      if (filter_txn_match(&f, txns[i])) mask |= 1u << i;
    return mask;
  }

  // Runs the dialog once, answering with the response after the action.
  int run(Filter &f, int response, const PageAction &action, bool show_account = true, bool from_ledger = true) {
    UiDialogScript script;
    // The action runs inside the ui_flt_edit_dialog call below, so capturing it by reference is
    // enough.
    script.answer(response, [&](GtkDialog *dialog) { action(ui_flt_edit_dialog_data(GTK_WIDGET(dialog))); });
    const int r = ui_flt_edit_dialog(nullptr, &f, show_account, from_ledger);
    // An answer still pending would mean that the dialog never opened and the action's checks
    // never ran.
    EXPECT_EQ(script.pending(), 0u);
    return r;
  }

  // Ticks the row of the record of the key as a click on its check would.
  template <class T>
  static void click_row(GtkWidget *view, uint32_t key) {
    // T has to be the record type of the view: the model hands out an untyped pointer, and the key
    // is read through the cast.
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    // The view keeps its check renderer as object data. Emitting the renderer's own signal runs
    // the handler of a real click without needing pointer coordinates.
    GtkCellRenderer *cell = GTK_CELL_RENDERER(g_object_get_data(G_OBJECT(view), LST_CHK_TOGGLE_DATA));
    // A std::function rather than a plain lambda, because it calls itself for child rows; a null
    // parent stands for the top level.
    std::function<bool(GtkTreeIter *)> walk = [&](GtkTreeIter *parent) {
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_iter_children(model, &iter, parent); ok;
           ok = gtk_tree_model_iter_next(model, &iter)) {
        gpointer rec = nullptr;
        gtk_tree_model_get(model, &iter, LST_CHK_DATAS, &rec, -1);
        // A row without a record is passed over before its key is read.
        if (rec && static_cast<T *>(rec)->key == key) {
          g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
          g_autofree gchar *text = gtk_tree_path_to_string(path);
          // The signal carries the row's path as text: Bakery, the first child of the second
          // top-level row, is "1:0".
          g_signal_emit_by_name(cell, "toggled", text);
          // Stops at once, so the iterator is not used again after the handler has run.
          return true;
        }
        if (walk(&iter)) return true;
      }
      return false;
    };
    // A fatal failure returns from this helper only; the test's action goes on after it.
    ASSERT_TRUE(walk(nullptr)) << "no row of key " << key;
  }

  static void toggle(GtkWidget *w) {
    // Setting the opposite state always changes it, so the button's "toggled" signal is emitted.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)));
  }

  static void follow_link(GtkWidget *root, const char *text) {
    // Several pages have links with the same words, so the search starts from one page, not from
    // the dialog.
    GtkWidget *label = label_with_text(root, text);
    ASSERT_NE(label, nullptr) << text;
    gboolean handled = FALSE;
    // The handlers go by the link's target, not by its words: "All" gives "all", "None" gives
    // "non", and other text, here "Invert", gives "inv".
    const char *target = g_str_equal(text, "All") ? "all" : (g_str_equal(text, "None") ? "non" : "inv");
    g_signal_emit_by_name(label, "activate-link", target, &handled);
    EXPECT_TRUE(handled);
  }

  // Takes the parents into account too: a widget inside a disabled group counts as insensitive
  // even if its own flag is set.
  static bool sensitive(GtkWidget *w) { return gtk_widget_is_sensitive(w); }

  Account *a = nullptr, *b = nullptr;
  Payee *p1 = nullptr, *p2 = nullptr;
  Category *food = nullptr, *bakery = nullptr, *salary = nullptr;
  Tag *t1 = nullptr, *t2 = nullptr;
  std::vector<Transaction *> txns;
};

// Each criterion switched off, to include and to exclude through its page.
TEST_F(FilterDialogTest, EveryCriterionOffIncludeExcludeDecidesTheMatch) {
  struct Case {
    const char *name;
    int index;
    PageAction controls;
    // The mask expected when the criterion includes. Number "10" is part of "100" and "101", so
    // bits 0 and 3 give 0b1001; the tag "home" is on the same two transactions.
    unsigned include;
  } cases[] = {
      {"category", FLT_GRP_CATEGORY, [&](FilterDialog *d) { click_row<Category>(d->lv_cat, food->key); }, 0b0101},
      {"payee", FLT_GRP_PAYEE, [&](FilterDialog *d) { click_row<Payee>(d->lv_pay, p1->key); }, 0b0101},
      {"account", FLT_GRP_ACCOUNT, [&](FilterDialog *d) { click_row<Account>(d->lv_acc, a->key); }, 0b0011},
      {"tag", FLT_GRP_TAG, [&](FilterDialog *d) { click_row<Tag>(d->lv_tag, t1->key); }, 0b1001},
      {"memo", FLT_GRP_TEXT, [](FilterDialog *d) { gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "bread"); }, 0b0101},
      {"memo exact", FLT_GRP_TEXT,
       [](FilterDialog *d) {
         // Exact matching respects case: "Bread" is found in transaction 0 but not in the "bread"
         // of transaction 2, which the plain memo case above does find.
         gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "Bread");
         toggle(d->cm_exact);
       },
       0b0001},
      {"number", FLT_GRP_TEXT, [](FilterDialog *d) { gtk_entry_set_text(GTK_ENTRY(d->ed_info), "10"); }, 0b1001},
      {"amount", FLT_GRP_AMOUNT,
       [](FilterDialog *d) {
         // Of the amounts -50, 1200, -20 and -300, the range -100 to -10 takes the first and
         // third, bits 0 and 2.
         gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_minamount), -100);
         gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->st_maxamount), -10);
       },
       0b0101},
      {"payment", FLT_GRP_PAYMODE,
       [](FilterDialog *d) {
         // Clearing the boxes first gives the two toggles a known start, so they tick cash and
         // credit card whatever the filter held.
         follow_link(d->pg_option[FLT_GRP_PAYMODE], "None");
         toggle(d->cm_paymode[PAYMODE_CASH]);
         toggle(d->cm_paymode[PAYMODE_CCARD]);
       },
       0b0101},
      {"status", FLT_GRP_STATUS, [](FilterDialog *d) { toggle(d->tb_status[0]); }, 0b1001},
      {"type", FLT_GRP_TYPE, [](FilterDialog *d) { toggle(d->tb_type[1]); }, 0b0010},
  };
  for (const Case &c : cases) {
    for (uint16_t mode : {FLT_OFF, FLT_INCLUDE, FLT_EXCLUDE}) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      auto f = filter_new();
      const int response = run(*f, GTK_RESPONSE_ACCEPT, [&](FilterDialog *d) {
        // The controls are set in the off mode too, which shows that a selection has no effect on
        // matching while its criterion is off.
        c.controls(d);
        gtk_switch_set_active(GTK_SWITCH(d->sw_option[static_cast<size_t>(c.index)]), mode != FLT_OFF);
        // Position 1 of the switcher is exclude, position 0 include.
        jvtk_switcher_set_active(JVTK_SWITCHER(d->rb_option[static_cast<size_t>(c.index)]), mode == FLT_EXCLUDE);
      });
      EXPECT_EQ(response, GTK_RESPONSE_ACCEPT);
      EXPECT_EQ(f->option[static_cast<size_t>(c.index)], mode);
      // The date criterion comes back as included whatever the tested criterion does.
      EXPECT_EQ(f->option[FLT_GRP_DATE], FLT_INCLUDE);
      // Excluding is the complement within four bits: ~0b0101 & 0b1111 is 0b1010. Without the
      // mask, the inverted high bits would never match.
      const unsigned want = mode == FLT_OFF ? 0b1111 : (mode == FLT_INCLUDE ? c.include : (~c.include & 0b1111));
      EXPECT_EQ(match_mask(*f), want);
      // Holds in the off mode as well, since the altered controls count as changes.
      EXPECT_GT(f->nb_changes, 0);
      // The date criterion is one active criterion; a tested one that is switched on makes two.
      EXPECT_EQ(f->n_active, mode == FLT_OFF ? 1 : 2);
    }
  }
}

TEST_F(FilterDialogTest, DateRangeIsAlwaysIncludedAndCustomDatesSelect) {
  auto f = filter_new();
  // Starts from off to show that accepting the dialog turns the date criterion on, although its
  // switch can't be used.
  f->option[FLT_GRP_DATE] = FLT_OFF;
  run(*f, GTK_RESPONSE_ACCEPT, [&](FilterDialog *d) {
    EXPECT_FALSE(sensitive(d->sw_option[FLT_GRP_DATE]));
    EXPECT_FALSE(gtk_widget_get_visible(d->rb_option[FLT_GRP_DATE]));
    EXPECT_FALSE(sensitive(d->cy_range));  // the criterion is off
    // Dates typed in the entries switch the range to "Custom".
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_mindate), J(2024, 2, 1));
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_maxdate), J(2024, 3, 31));
    EXPECT_EQ(ui_combo_get_active_id(d->cy_range), FLT_RANGE_CUSTOM);
  });
  EXPECT_EQ(f->option[FLT_GRP_DATE], FLT_INCLUDE);
  EXPECT_EQ(f->range, FLT_RANGE_CUSTOM);
  EXPECT_EQ(f->mindate, J(2024, 2, 1));
  EXPECT_EQ(f->maxdate, J(2024, 3, 31));
  // February 10 and March 10 lie inside the range, bits 1 and 2; January 10 and April 10 lie
  // outside.
  EXPECT_EQ(match_mask(*f), 0b0110u);
}

TEST_F(FilterDialogTest, PresetFillsTheDatesAndCancelKeepsTheFilter) {
  auto f = filter_new();
  f->option[FLT_GRP_DATE] = FLT_INCLUDE;
  Filter expected;
  // The expected dates come from the core's own preset function on a copy, so the dialog is
  // compared with the core and not with dates written here.
  filter_copy(f.get(), &expected);
  filter_preset_daterange_set(&expected, FLT_RANGE_LAST_MONTH, 0);

  // Cancel has to come first: it leaves the filter untouched, so the second pass starts from "All
  // dates" again, as the checks in the action require.
  for (int response : {GTK_RESPONSE_REJECT, GTK_RESPONSE_ACCEPT}) {
    SCOPED_TRACE(response);
    run(*f, response, [&](FilterDialog *d) {
      EXPECT_TRUE(sensitive(d->cy_range));
      EXPECT_FALSE(sensitive(d->pk_mindate));  // "All dates" is not custom
      ui_combo_set_active_id(d->cy_range, FLT_RANGE_LAST_MONTH);
      EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_mindate)), expected.mindate);
      EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_maxdate)), expected.maxdate);
      // Filling the entries from a preset must not count as typing a date, which would switch the
      // range to custom as in the test above.
      EXPECT_EQ(ui_combo_get_active_id(d->cy_range), FLT_RANGE_LAST_MONTH);  // not switched to custom
      ui_combo_set_active_id(d->cy_range, FLT_RANGE_CUSTOM);
      EXPECT_TRUE(sensitive(d->pk_mindate));
      EXPECT_TRUE(sensitive(d->lb_maxdate));
      // Goes back from custom to the preset, so the accepted range is the last choice made.
      ui_combo_set_active_id(d->cy_range, FLT_RANGE_LAST_MONTH);
    });
    if (response == GTK_RESPONSE_REJECT) {
      EXPECT_EQ(f->range, FLT_RANGE_ALL_DATE);
      EXPECT_EQ(f->mindate, FLT_DATE_MIN);
      EXPECT_EQ(f->maxdate, FLT_DATE_MAX);
      EXPECT_EQ(f->nb_changes, 0);
    } else {
      EXPECT_EQ(f->range, FLT_RANGE_LAST_MONTH);
      EXPECT_EQ(f->mindate, expected.mindate);
      EXPECT_EQ(f->maxdate, expected.maxdate);
      // The range and both dates differ from before, yet together they count as one change.
      EXPECT_EQ(f->nb_changes, 1);
    }
  }
}

TEST_F(FilterDialogTest, InvertedRangeMarksBothDatesAndRefusesUse) {
  auto f = filter_new();
  f->option[FLT_GRP_DATE] = FLT_INCLUDE;
  run(*f, GTK_RESPONSE_REJECT, [&](FilterDialog *d) {
    GtkWidget *use = gtk_dialog_get_widget_for_response(GTK_DIALOG(d->dialog), GTK_RESPONSE_ACCEPT);
    // For a moment the range runs from May 1 to April 1 once the next line has set the end; the
    // checks below look at that state.
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_mindate), J(2024, 5, 1));
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_maxdate), J(2024, 4, 1));
    EXPECT_FALSE(gtk_widget_get_sensitive(use));
    for (GtkWidget *entry : {d->pk_mindate, d->pk_maxdate}) {
      bool error = false;
      // The "error" class may sit on the inner text entry or on the date entry itself; either one
      // counts.
      for (GtkWidget *e : widgets_of_type(entry, GTK_TYPE_ENTRY))
        error |= gtk_style_context_has_class(gtk_widget_get_style_context(e), "error") ||
                 gtk_style_context_has_class(gtk_widget_get_style_context(entry), "error");
      EXPECT_TRUE(error);
    }
    // Equal dates make a valid range of one day, so the limit is "start after end" and not "start
    // not before end".
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_maxdate), J(2024, 5, 1));
    EXPECT_TRUE(gtk_widget_get_sensitive(use));
  });
}

TEST_F(FilterDialogTest, UntouchedUseCountsNothingAndAlwaysShowIsNotCounted) {
  auto f = filter_new();
  // Accepting writes the date criterion as included; starting from that value leaves no difference
  // to count.
  f->option[FLT_GRP_DATE] = FLT_INCLUDE;
  run(*f, GTK_RESPONSE_ACCEPT, [](FilterDialog *) {});
  EXPECT_EQ(f->nb_changes, 0);

  run(*f, GTK_RESPONSE_ACCEPT, [](FilterDialog *d) {
    EXPECT_TRUE(gtk_widget_get_visible(d->gr_force));
    toggle(d->cm_force[FLT_FORCE_ADDED]);
    toggle(d->cm_force[FLT_FORCE_VOID]);
  });
  // The two "always show" boxes are stored, as the next lines check, but stay out of the change
  // count.
  EXPECT_EQ(f->nb_changes, 0);
  EXPECT_EQ(f->forceadd, 1);
  EXPECT_EQ(f->forcevoid, 1);
  EXPECT_EQ(f->forcechg, 0);

  // Each changed list entry and text counts.
  run(*f, GTK_RESPONSE_ACCEPT, [&](FilterDialog *d) {
    click_row<Payee>(d->lv_pay, p1->key);
    click_row<Payee>(d->lv_pay, p2->key);
    gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "x");
    toggle(d->cm_exact);
  });
  // Two payees, the memo text and the exact box make four.
  EXPECT_EQ(f->nb_changes, 4);
  // The ticks are stored even though the payee criterion itself was not switched on.
  EXPECT_EQ(f->pay_sel, (std::set<uint32_t>{p1->key, p2->key}));
}

TEST_F(FilterDialogTest, WithoutAccountPageAccountsStayAndPaymentKey5IsKept) {
  auto f = filter_new();
  f->option[FLT_GRP_ACCOUNT] = FLT_EXCLUDE;
  f->acc_sel = {b->key};
  // This payment mode has no check box in the dialog, so its value has to survive an accepted edit
  // without one.
  f->paymode_sel[PAYMODE_INTXFER] = 1;
  f->paymode_sel[PAYMODE_CASH] = 1;
  // Names the account page, which is left out in this run; the dialog then falls back to the date
  // page.
  std::snprintf(f->last_page, sizeof f->last_page, "%s", "acc");
  run(
      *f, GTK_RESPONSE_ACCEPT,
      [&](FilterDialog *d) {
        EXPECT_EQ(d->lv_acc, nullptr);
        EXPECT_EQ(gtk_stack_get_child_by_name(GTK_STACK(d->stack), "acc"), nullptr);
        EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(d->stack)), "dat");
        EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_paymode[PAYMODE_CASH])));
        EXPECT_EQ(d->cm_paymode[PAYMODE_INTXFER], nullptr);
        // "All" followed by "Invert" leaves each shown box unticked, so cash ends at 0 while the
        // mode without a box keeps its 1.
        follow_link(d->pg_option[FLT_GRP_PAYMODE], "All");
        follow_link(d->pg_option[FLT_GRP_PAYMODE], "Invert");
        // The page visible at the end is the one stored in last_page.
        gtk_stack_set_visible_child_name(GTK_STACK(d->stack), "pmt");
      },
      false, true);
  // With no account list to read back, both the mode and the selected accounts must stay as they
  // were.
  EXPECT_EQ(f->option[FLT_GRP_ACCOUNT], FLT_EXCLUDE);
  EXPECT_EQ(f->acc_sel, std::set<uint32_t>{b->key});
  EXPECT_EQ(f->paymode_sel[PAYMODE_INTXFER], 1);
  EXPECT_EQ(f->paymode_sel[PAYMODE_CASH], 0);
  EXPECT_STREQ(f->last_page, "pmt");

  // The remembered page opens next time.
  run(*f, GTK_RESPONSE_REJECT,
      [](FilterDialog *d) { EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(d->stack)), "pmt"); });
}

TEST_F(FilterDialogTest, PagesShowTheFilter) {
  auto f = filter_new();
  f->option[FLT_GRP_PAYEE] = FLT_EXCLUDE;
  f->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
  f->pay_sel = {p2->key};
  f->cat_sel = {bakery->key};
  f->tag_sel = {t2->key};
  f->acc_sel = {a->key};
  f->typ_xinc = 1;
  f->sta_clr = 1;
  f->memo_text = "milk";
  f->minamount = -5;
  run(*f, GTK_RESPONSE_REJECT, [&](FilterDialog *d) {
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(d->sw_option[FLT_GRP_PAYEE])));
    EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->rb_option[FLT_GRP_PAYEE])), 1);
    EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->rb_option[FLT_GRP_CATEGORY])), 0);
    EXPECT_FALSE(sensitive(d->lv_tag));  // tag criterion off
    EXPECT_TRUE(sensitive(d->lv_pay));
    gboolean attention = FALSE;
    // "needs-attention" is a child property of the stack, kept for each page, so it is read
    // through the container and not from the page widget.
    gtk_container_child_get(GTK_CONTAINER(d->stack), d->pg_option[FLT_GRP_PAYEE], "needs-attention", &attention,
                            nullptr);
    EXPECT_TRUE(attention);
    gtk_container_child_get(GTK_CONTAINER(d->stack), d->pg_option[FLT_GRP_TAG], "needs-attention", &attention,
                            nullptr);
    EXPECT_FALSE(attention);
    // typ_xinc is shown by the fourth type button, and below sta_clr by the second status button.
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->tb_type[3])));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->tb_type[0])));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->tb_status[1])));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "milk");
    EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->st_minamount)), -5);
    // The lists show the selections: copying them back changes nothing.
    Filter copy;
    filter_copy(f.get(), &copy);
    // These functions write the ticks into the filter and return the number of differences, so 0
    // proves that the list shows exactly the stored selection.
    EXPECT_EQ(ui_pay_listview_toggle_to_filter(d->lv_pay, &copy), 0);
    EXPECT_EQ(ui_cat_listview_toggle_to_filter(d->lv_cat, &copy), 0);
    EXPECT_EQ(ui_tag_listview_toggle_to_filter(d->lv_tag, &copy), 0);
    EXPECT_EQ(ui_acc_listview_toggle_to_filter(d->lv_acc, &copy), 0);
    // Turning the text criterion on marks the shared page.
    gtk_switch_set_active(GTK_SWITCH(d->sw_option[FLT_GRP_TEXT]), TRUE);
    // Text and amount share one page: the mark is read through the amount criterion although it
    // was the text criterion that was switched on.
    gtk_container_child_get(GTK_CONTAINER(d->stack), d->pg_option[FLT_GRP_AMOUNT], "needs-attention", &attention,
                            nullptr);
    EXPECT_TRUE(attention);
    EXPECT_TRUE(sensitive(d->ed_memo));
    // Only the mark is shared; the amount fields still follow their own switch.
    EXPECT_FALSE(sensitive(d->st_minamount));
  });
  // The switch was turned on in the dialog, but the answer was cancel, so the filter keeps its old
  // mode.
  EXPECT_EQ(f->option[FLT_GRP_TEXT], FLT_OFF);
}

TEST_F(FilterDialogTest, ButtonsTitleAndReset) {
  struct Case {
    uint32_t key;
    bool from_ledger;
    std::vector<int> responses;
    const char *title;
  } cases[] = {
      {0, true, {GTK_RESPONSE_REJECT, GTK_RESPONSE_ACCEPT}, "Edit filter - default"},
      {3, true, {GTK_RESPONSE_REJECT, FILTER_RESPONSE_SAVE_USE, GTK_RESPONSE_ACCEPT}, "Edit filter - Groceries"},
      {3, false,
       {FILTER_RESPONSE_RESET, GTK_RESPONSE_REJECT, FILTER_RESPONSE_SAVE_USE, GTK_RESPONSE_ACCEPT},
       "Edit filter - Groceries"},
  };
  for (const Case &c : cases) {
    auto f = filter_new();
    // Key 0 is the default filter: its title says "default" even though a name is set, and it has
    // no "Save & Use" button.
    f->key = c.key;
    f->name = "Groceries";
    const int r = run(
        *f, FILTER_RESPONSE_RESET,
        [&](FilterDialog *d) {
          EXPECT_EQ(dialog_responses(GTK_DIALOG(d->dialog)), c.responses);
          EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->dialog)), c.title);
          // The "always show" group appears when the dialog is opened from the ledger; the reset
          // button appears in the other case.
          EXPECT_EQ(gtk_widget_get_visible(d->gr_force), c.from_ledger);
          gtk_switch_set_active(GTK_SWITCH(d->sw_option[FLT_GRP_PAYEE]), TRUE);
        },
        true, c.from_ledger);
    EXPECT_EQ(r, FILTER_RESPONSE_RESET);
    // Reset is handed back to the caller without reading the pages, so the payee switch turned on
    // in the action leaves no trace.
    EXPECT_EQ(f->option[FLT_GRP_PAYEE], FLT_OFF);
    EXPECT_EQ(f->nb_changes, 0);
  }
  // "_Save & Use" reads the pages back like "_Use".
  auto f = filter_new();
  // A key other than 0, since the default filter does not offer this response.
  f->key = 3;
  run(*f, FILTER_RESPONSE_SAVE_USE,
      [](FilterDialog *d) { gtk_switch_set_active(GTK_SWITCH(d->sw_option[FLT_GRP_STATUS]), TRUE); });
  EXPECT_EQ(f->option[FLT_GRP_STATUS], FLT_INCLUDE);
  EXPECT_EQ(f->nb_changes, 1);
}

TEST_F(FilterDialogTest, ListLinksSelectAndRejectOtherData) {
  auto f = filter_new();
  run(*f, GTK_RESPONSE_ACCEPT, [&](FilterDialog *d) {
    follow_link(d->pg_option[FLT_GRP_TAG], "All");
    follow_link(d->pg_option[FLT_GRP_CATEGORY], "All");
    // Leaves nothing ticked, so the selection checked at the end comes from the click on Food
    // alone.
    follow_link(d->pg_option[FLT_GRP_CATEGORY], "Invert");
    click_row<Category>(d->lv_cat, food->key);  // ticks its subcategory too
    g_autoptr(GtkTreePath) first = gtk_tree_path_new_from_indices(1, -1);  // "Food", after "(no category)"
    EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(d->lv_cat), first));
    gtk_button_clicked(GTK_BUTTON(d->bt_collapse));
    EXPECT_FALSE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(d->lv_cat), first));
    gtk_button_clicked(GTK_BUTTON(d->bt_expand));
    EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(d->lv_cat), first));
    follow_link(d->pg_option[FLT_GRP_ACCOUNT], "All");
    follow_link(d->pg_option[FLT_GRP_ACCOUNT], "None");
    GtkWidget *button = gtk_button_new();
    // The capture has to exist before the call, so that the message is collected.
    LogCapture log;
    // Given a widget that is not a tree view, the handler logs a failed check naming itself and
    // the condition, and still reports the link as handled.
    EXPECT_TRUE(ui_flt_hub_payee_activate_link(nullptr, "all", button));
    EXPECT_TRUE(log_has_part(log, "ui_flt_hub_payee_activate_link"));
    EXPECT_TRUE(log_has_part(log, "GTK_IS_TREE_VIEW(user_data)"));
    gtk_widget_destroy(button);
  });
  // Key 0 is the row for transactions without a tag; "All" ticks it as well.
  EXPECT_TRUE(f->tag_sel.count(t1->key) && f->tag_sel.count(t2->key) && f->tag_sel.count(0));
  EXPECT_EQ(f->cat_sel, (std::set<uint32_t>{food->key, bakery->key}));
  // "None" undoes the "All" before it.
  EXPECT_TRUE(f->acc_sel.empty());
}

TEST_F(FilterDialogTest, Pictures) {
  GtkWidget *parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(parent), 900, 700);
  gtk_widget_show(parent);
  // Lets the parent window settle before a dialog is opened over it.
  gui_shot_settle(parent);
  struct Shot {
    const char *page;
    const char *name;
  } shots[] = {{"dat", "filter-dialog-date"}, {"cat", "filter-dialog-category"}, {"pmt", "filter-dialog-payment"},
               {"txt", "filter-dialog-text"}};
  auto f = filter_new();
  f->key = 2;
  f->name = "Groceries";
  f->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
  f->option[FLT_GRP_AMOUNT] = FLT_EXCLUDE;
  f->cat_sel = {food->key, bakery->key};
  for (const Shot &s : shots) {
    // The dialog opens on the page named here, which chooses what the picture shows without any
    // clicks.
    std::snprintf(f->last_page, sizeof f->last_page, "%s", s.page);
    UiDialogScript script;
    script.answer(GTK_RESPONSE_REJECT, [&](GtkDialog *dialog) {
      // The dialog has to be shown and settled before it is captured; a picture written too early
      // could be blank, which is checked separately from whether the file was written.
      dialog_show_settled(GTK_WIDGET(dialog));
      const GuiShot shot = gui_shot_write(GTK_WIDGET(dialog), s.name);
      EXPECT_TRUE(shot.written) << s.name;
      EXPECT_FALSE(shot.blank) << s.name;
    });
    ui_flt_edit_dialog(GTK_WINDOW(parent), f.get(), true, true);
  }
  gtk_widget_destroy(parent);
}

}  // namespace

// The split editor driven through its quick row, list and buttons, and the
// read-only viewer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/category.h"
#include "core/prefs.h"
#include "core/split.h"
#include "entry/ui-split-dialog-internal.h"
#include "entry/txn_dialog_test_util.h"
#include "entry/ui-split-dialog.h"
#include "manage/ui-pickers.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/widgets_test_util.h"

namespace {

// Fixture in which lines plays the owner of the split and called records the total handed back.
// The dialog edits its own rows in d->work; lines and called change only when the dialog is
// applied, so tests compare the two sides.
class SplitDialogTest : public GtkWalletTest {
 protected:
  void TearDown() override {
    // A test that destroys the dialog itself has to reset the pointer to null, or it would be
    // destroyed a second time here.
    if (dialog) gtk_widget_destroy(dialog);
  }

  // Type 0 is an expense and 1 an income in these tests. The lines have to be filled before this
  // call, because the dialog takes its starting rows from them.
  SplitDialog *open(int type, double amount, const char *memo = "Weekly shop") {
    SplitEditContext ctx;
    ctx.type = type;
    ctx.amount = amount;
    ctx.date = J(2024, 3, 9);
    ctx.kcur = GLOBALS->curr;
    ctx.memo = memo;
    dialog = ui_split_dialog_new(nullptr, &lines, ctx, [this](GtkWindow *, double total) { called = total; });
    return ui_split_dialog_get(dialog);
  }

  // Types an amount into the quick row and presses Enter.
  static void enter_amount(SplitDialog *d, const char *text) {
    // After a line is added the row may already hold the proposed rest, such as -40. Without
    // clearing it, the typed text would be mixed with that number.
    gtk_entry_set_text(GTK_ENTRY(d->ed_amount), "");
    test_type_text(d->ed_amount, text);
    g_signal_emit_by_name(d->ed_amount, "activate");
  }

  static std::string text_of(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }
  static double quick_amount(SplitDialog *d) { return jvtk_decimal_entry_get_value(JVTK_DECIMAL_ENTRY(d->ed_amount)); }
  bool ok_sensitive() {
    return gtk_widget_get_sensitive(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT));
  }
  static void select_row(SplitDialog *d, int index) {
    // Selecting doesn't take over the path, so the autoptr frees it. The index counts the rows as
    // displayed.
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->treeview)), path);
  }

  std::vector<double> amounts() const {
    std::vector<double> out;
    for (const Split &s : lines) out.push_back(s.amount);
    return out;
  }

  SplitArray lines;
  // Being optional, it can tell a callback that never ran from one that reported a total of 0.
  std::optional<double> called;
  GtkWidget *dialog = nullptr;
};

// An amount of 0 means there is no total to reach yet. The unsigned 30 and 20 become -30 and -20,
// no difference is shown and nothing is proposed for the next line. The sum of -50 is then given
// to the owner as the new amount.
TEST_F(SplitDialogTest, LinesOfANewExpenseTakeTheExpenseSignAndGiveTheAmount) {
  SplitDialog *d = open(0, 0);
  enter_amount(d, "30");
  enter_amount(d, "20");
  EXPECT_EQ(text_of(d->lb_diff), "---");
  EXPECT_EQ(text_of(d->lb_lines), "2");
  EXPECT_EQ(text_of(d->lb_total), "-50.00");
  EXPECT_EQ(quick_amount(d), 0);
  ASSERT_TRUE(ok_sensitive());

  ui_split_dialog_apply(dialog);
  EXPECT_EQ(amounts(), (std::vector<double>{-30, -20}));
  // Positions count from 1, not 0.
  EXPECT_EQ(lines[0].pos, 1);
  EXPECT_EQ(lines[1].pos, 2);
  ASSERT_TRUE(called.has_value());
  EXPECT_DOUBLE_EQ(*called, -50);
}

// The difference is the amount minus the total of the lines, and the same number is proposed in
// the quick row. For an expense of -100, typing 60 leaves -100 + 60 = -40 remaining, while 70 and
// 50 give -100 + 120 = 20 over. For an income of 100, a line of -10 gives 110 and counts as over,
// since the total has the wrong sign.
TEST_F(SplitDialogTest, DifferenceSaysRemainingOrOverByTheTotalsForIncomesAndExpenses) {
  struct Case {
    int type;
    double amount;
    std::vector<const char *> typed;
    const char *difference;
    double proposed;
  } cases[] = {
      {0, -100, {"60"}, "-40.00 remaining", -40},
      {0, -100, {"60", "40"}, "Fully assigned", 0},
      {0, -100, {"70", "50"}, "20.00 over", 20},
      {1, 100, {"60"}, "40.00 remaining", 40},
      {1, 100, {"70", "50"}, "-20.00 over", -20},
      {1, 100, {"-10"}, "110.00 over", 110},  // a total on the other side of zero
  };
  for (const Case &c : cases) {
    lines.clear();
    SplitDialog *d = open(c.type, c.amount);
    for (const char *t : c.typed) enter_amount(d, t);
    EXPECT_EQ(text_of(d->lb_diff), c.difference) << c.amount << " " << c.typed.size();
    EXPECT_DOUBLE_EQ(quick_amount(d), c.proposed) << c.difference;
    // Every case needs a dialog of its own. The reset to null keeps TearDown from destroying the
    // last one again.
    gtk_widget_destroy(dialog);
    dialog = nullptr;
  }
}

// A typed sign wins over the expense rule, so +5 stays positive while a plain 8 becomes -8. The
// total of +5 doesn't fit an expense and shows the warning; with the second line it is 5 - 8 = -3
// and the warning goes away.
TEST_F(SplitDialogTest, AnExplicitSignIsKeptAndAWrongTotalWarns) {
  SplitDialog *d = open(0, 0);
  enter_amount(d, "+5");
  EXPECT_EQ(amounts().size(), 0u);  // nothing is applied before OK
  EXPECT_EQ(d->work.size(), 1u);
  EXPECT_DOUBLE_EQ(d->work[0]->amount, 5);
  EXPECT_TRUE(gtk_widget_get_visible(d->ib_warn));
  enter_amount(d, "8");
  EXPECT_DOUBLE_EQ(d->work[1]->amount, -8);
  EXPECT_FALSE(gtk_widget_get_visible(d->ib_warn));
}

// Follows the OK button from -40 and 0, where one line is zero, to a single line and then to none.
// Only the last state is allowed, because an empty list means the split is to be removed.
TEST_F(SplitDialogTest, OkNeedsTwoNonZeroLinesOrNoneAndNoneRemovesTheSplit) {
  lines = {split_new(0, -40, ""), split_new(0, 0, "")};
  SplitDialog *d = open(0, -40);
  EXPECT_FALSE(ok_sensitive());
  select_row(d, 1);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_FALSE(ok_sensitive());
  select_row(d, 0);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_TRUE(ok_sensitive());
  EXPECT_EQ(lines.size(), 2u);  // the owner's lines wait for OK
  ui_split_dialog_apply(dialog);
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(called.has_value());
  // With no lines left, the callback gets the original amount of -40 and not the empty sum of 0.
  EXPECT_DOUBLE_EQ(*called, -40);
}

TEST_F(SplitDialogTest, DisplayOrderBecomesThePositions) {
  lines = {split_new(0, -10, "a"), split_new(0, -20, "b"), split_new(0, -30, "c")};
  SplitDialog *d = open(0, -60);
  GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(d->treeview)));
  GtkTreeIter first, last;
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &first, nullptr, 0);
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &last, nullptr, 2);
  // Does what dragging the last row to the top would do. Iterators of a GtkListStore stay valid
  // after changes, so both can be used directly.
  gtk_list_store_move_before(store, &last, &first);  // c, a, b
  ui_split_dialog_apply(dialog);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].memo, "c");
  EXPECT_EQ(lines[1].memo, "a");
  EXPECT_EQ(lines[2].memo, "b");
  // The positions are numbered anew from the rows as displayed, not kept from the order in which
  // the lines came in.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].pos, i + 1);
}

TEST_F(SplitDialogTest, QuickRowCreatesCategoriesDropsBarsAndRefusesUnreadableAmounts) {
  SplitDialog *d = open(0, 0);
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_cat)), "Travel:Hotel");
  test_type_text(d->ed_memo, "a|b");
  // The bar is dropped while typing, so the line is stored later with the memo "ab".
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "ab");
  enter_amount(d, "12");
  ASSERT_EQ(d->work.size(), 1u);
  EXPECT_EQ(d->work[0]->memo, "ab");
  const Category *hotel = category_get(d->work[0]->kcat);
  ASSERT_NE(hotel, nullptr);
  EXPECT_EQ(hotel->fullname, "Travel:Hotel");
  // Adding a line empties the quick row for the next one.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "");

  // Text that reads as no amount is marked and never becomes a line.
  enter_amount(d, "1..2");
  EXPECT_TRUE(test_has_class(d->ed_amount, "error"));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_amount)), "1..2");
  EXPECT_EQ(d->work.size(), 1u);
  // The button has to refuse the same text as Enter does; otherwise the unreadable amount could
  // still become a line.
  gtk_button_clicked(GTK_BUTTON(d->bt_add));
  EXPECT_EQ(d->work.size(), 1u);
}

// Editing loads the selected line into the quick row and swaps the add button for the apply
// button. Enter then changes that line instead of adding one, so the number of lines stays at 2.
TEST_F(SplitDialogTest, QuickEditChangesTheSelectedLineAsTyped) {
  lines = {split_new(0, -10, "first"), split_new(0, -20, "second")};
  SplitDialog *d = open(0, -30);
  select_row(d, 1);
  gtk_button_clicked(GTK_BUTTON(d->bt_edit));
  EXPECT_EQ(text_of(d->lb_quick), "QUICK EDIT");
  EXPECT_TRUE(gtk_widget_get_visible(d->bt_apply));
  EXPECT_FALSE(gtk_widget_get_visible(d->bt_add));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_edit));
  EXPECT_DOUBLE_EQ(quick_amount(d), -20);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_memo)), "second");

  enter_amount(d, "15");  // Enter applies while editing, without the sign rule
  EXPECT_DOUBLE_EQ(d->work[1]->amount, 15);
  EXPECT_EQ(text_of(d->lb_quick), "QUICK ADD");
  EXPECT_EQ(d->work.size(), 2u);
  // The total is -10 + 15 = 5 against an amount of -30, hence -30 - 5 = -35.
  EXPECT_EQ(text_of(d->lb_diff), "-35.00 over");  // +5 lies on the other side of zero
}

TEST_F(SplitDialogTest, TheLimitOfSixtyTwoLinesStopsEveryWayOfAdding) {
  // One line short of the limit, so the first amount entered below reaches it exactly.
  for (int i = 0; i < 61; ++i) lines.push_back(split_new(0, -1, ""));
  SplitDialog *d = open(0, -62);
  EXPECT_FALSE(gtk_widget_get_visible(d->ib_limit));
  enter_amount(d, "1");
  ASSERT_EQ(d->work.size(), 62u);
  EXPECT_TRUE(gtk_widget_get_visible(d->ib_limit));
  // Duplicating needs a selected row. With one selected, an insensitive button can only come from
  // the limit.
  select_row(d, 0);
  for (GtkWidget *w : {d->bt_add, d->bt_dup, d->ed_amount, d->ed_memo, d->pk_cat})
    EXPECT_FALSE(gtk_widget_get_sensitive(w));
  {
    LogCapture log;
    // The signal is emitted by hand and so reaches the handler although the entry is insensitive.
    // The handler has to check the limit itself.
    enter_amount(d, "1");
    EXPECT_TRUE(log_has_part(log, "split error: limit of 62 reached"));
  }
  EXPECT_EQ(d->work.size(), 62u);
  // Removing the selected row brings the count down to 61, which must hide the message and free
  // the widgets again.
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_FALSE(gtk_widget_get_visible(d->ib_limit));
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_add));
  // The selected row was just removed, so another is selected before the duplicate button is
  // tried.
  select_row(d, 0);
  EXPECT_TRUE(gtk_widget_get_sensitive(d->bt_dup));
  gtk_button_clicked(GTK_BUTTON(d->bt_dup));
  EXPECT_EQ(d->work.size(), 62u);
}

// One line is added and one removed, both only in the working rows. Destroying the dialog drops
// them without touching the owner's lines or running the callback.
TEST_F(SplitDialogTest, ClosingWithoutOkLeavesTheOwnerAlone) {
  lines = {split_new(0, -10, "a"), split_new(0, -20, "b")};
  SplitDialog *d = open(0, -30);
  enter_amount(d, "5");
  select_row(d, 0);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  gtk_widget_destroy(dialog);
  dialog = nullptr;
  EXPECT_EQ(amounts(), (std::vector<double>{-10, -20}));
  EXPECT_FALSE(called.has_value());
}

TEST_F(SplitDialogTest, PictureOfAnExpenseSplit) {
  put_category(1, "Food");
  put_category(2, "Groceries", 1);
  put_category(3, "Household");
  // The first arguments are the keys of the categories created above, so the picture shows
  // category names.
  lines = {split_new(2, -42.5, "Vegetables and fruit"), split_new(3, -17.25, "Soap")};
  SplitDialog *d = open(0, -80);
  dialog_show_settled(dialog);
  const GuiShot shot = gui_shot_write(dialog, "split-dialog-expense");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  // The lines add up to -59.75, which leaves -80 + 59.75 = -20.25.
  EXPECT_EQ(text_of(d->lb_diff), "-20.25 remaining");
}

TEST_F(SplitDialogTest, ViewerShowsTheLinesOfATransactionThatHasThem) {
  Transaction txn;
  txn.kcur = GLOBALS->curr;
  // A transaction without a split gets no viewer, so a caller has to be ready for null.
  EXPECT_EQ(ui_split_view_dialog_new(nullptr, &txn), nullptr);
  txn.splits = {split_new(0, -1, "x"), split_new(0, -2, "y")};
  txn.flags |= TXN_SPLIT;
  // The viewer isn't stored in the fixture, so this test has to destroy it at its end.
  GtkWidget *viewer = ui_split_view_dialog_new(nullptr, &txn);
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(viewer)), "Split transaction (Read-only)");
  // The only button is looked up under the accept response, although its label says Close.
  GtkWidget *close = gtk_dialog_get_widget_for_response(GTK_DIALOG(viewer), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(close, nullptr);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(close)), "_Close");
  // The viewer's list is the editor's: its rows can be dragged too.
  std::vector<GtkWidget *> lists = widgets_of_type(viewer, GTK_TYPE_TREE_VIEW);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(gtk_tree_view_get_reorderable(GTK_TREE_VIEW(lists[0])));
  // A null parent counts the top-level rows, one for each split line.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(lists[0])), nullptr), 2);
  gtk_widget_destroy(viewer);
}

TEST_F(SplitDialogTest, DeleteAllAsksFirst) {
  UiDialogScript script;
  lines = {split_new(0, -1, ""), split_new(0, -2, ""), split_new(0, -3, "")};
  SplitDialog *d = open(0, -6);
  // The answer must be queued before the click, because the question is asked and answered while
  // the click is being handled.
  script.answer(GTK_RESPONSE_CANCEL);
  gtk_button_clicked(GTK_BUTTON(d->bt_remall));
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].secondary, "Do you want to delete all split lines");
  EXPECT_EQ(d->work.size(), 3u);
  script.answer(GTK_RESPONSE_OK);
  gtk_button_clicked(GTK_BUTTON(d->bt_remall));
  EXPECT_TRUE(d->work.empty());
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(d->treeview)), nullptr), 0);
  // No lines at all is a valid state, so OK is allowed, while there is nothing left for the delete
  // button to act on.
  EXPECT_TRUE(ok_sensitive());
  EXPECT_FALSE(gtk_widget_get_sensitive(d->bt_remall));
}

// Runs the dialog through its blocking entry point. The script works on it while it is open and
// then answers, once with cancel and once as if the window were closed; both must return 0 and
// discard the added line.
TEST_F(SplitDialogTest, RunAnsweredWithCancelChangesNothing) {
  UiDialogScript script;
  lines = {split_new(0, -10, "a"), split_new(0, -20, "b")};
  SplitEditContext ctx;
  ctx.amount = -30;
  ctx.kcur = GLOBALS->curr;
  for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_DELETE_EVENT}) {
    script.answer(response, [](GtkDialog *dialog) {
      SplitDialog *d = ui_split_dialog_get(GTK_WIDGET(dialog));
      enter_amount(d, "5");
      ASSERT_EQ(d->work.size(), 3u);
    });
    EXPECT_EQ(ui_split_dialog(nullptr, &lines, ctx, [this](GtkWindow *, double total) { called = total; }), 0);
    EXPECT_EQ(amounts(), (std::vector<double>{-10, -20}));
    EXPECT_FALSE(called.has_value());
  }
  script.answer(GTK_RESPONSE_ACCEPT,
                [](GtkDialog *dialog) { enter_amount(ui_split_dialog_get(GTK_WIDGET(dialog)), "5"); });
  ui_split_dialog(nullptr, &lines, ctx, [this](GtkWindow *, double total) { called = total; });
  // The same input answered with accept is kept: 5 takes the expense sign and is appended as -5,
  // so the total becomes -10 - 20 - 5 = -35.
  EXPECT_EQ(amounts(), (std::vector<double>{-10, -20, -5}));
  ASSERT_TRUE(called.has_value());
  EXPECT_DOUBLE_EQ(*called, -35);
}

}  // namespace

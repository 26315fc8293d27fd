// The desktop's conventions on every window and dialog the program builds,
// each opened through the program's own commands on a main window of
// 800x600: a default response (its main action), Escape answering every
// dialog, Ctrl+W closing every window but the main window, mnemonics unique
// among the visible controls, an accessible name and a tooltip on every
// icon-only button, and every dialog fitting the 800x600 screen with its
// buttons inside. A picture of each goes to shots/conv-*.png.
#include "ledger_test_util.h"

#include "core/split.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-acc-manage.h"
#include "manage/ui-asg-manage.h"
#include "manage/ui-cur-manage.h"
#include "manage/manage-services.h"
#include "manage/ui-manage-frame.h"
#include "entry/entry-services.h"
#include "entry/ui-tpl-manage.h"
#include "support/ui_conventions.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
// Marks a dialog that has no default response to check: check_dialog skips that check for it, as
// for "about".
constexpr int kNoDefault = GTK_RESPONSE_NONE;

// Broken conventions are collected as text rather than failing on the spot, so one run can tell of
// every window. The helpers feed the list through fault(), and report_faults() turns it into a
// single failure, so it has to run after the last check.
class UiConventionsTest : public LedgerTest {
 protected:
  // What each window broke, by picture name.
  std::vector<std::string> faults;
  // One entry per check_window call, so a dialog checked in three states counts three times in the
  // report.
  std::vector<std::string> checked;

  // A fatal failure in the base SetUp returns only from that function, so it has to be asked for
  // here before the window is touched.
  void SetUp() override {
    LedgerTest::SetUp();
    if (HasFatalFailure()) return;
    // A maximized window would keep the size the window manager gave it, so this comes before the
    // resize.
    gtk_window_unmaximize(GTK_WINDOW(window));
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_resize(GTK_WINDOW(window), kScreenW, kScreenH);
    ui_conv_settle(20);
  }

  // An empty list adds nothing, which lets callers pass a check's result on without looking at it.
  void fault(const std::string &name, const std::vector<std::string> &found) {
    for (const std::string &f : found) faults.push_back(name + ": " + f);
  }

  // The checks every window shares; dialogs also answer Escape.
  void check_window(GtkWidget *w, const std::string &name) {
    checked.push_back(name);
    gtk_window_move(GTK_WINDOW(w), 0, 0);
    fault(name, ui_conv_fits(w, kScreenW, kScreenH));
    fault(name, ui_conv_mnemonic_clashes_all_pages(w));
    fault(name, ui_conv_unnamed_buttons(w));
    // A picture that could not be written fails at once under the window's name; it is no broken
    // convention and stays out of faults.
    EXPECT_TRUE(mainwin_shot(w, ("conv-" + name).c_str()).written) << name;
  }

  // Callers go on using the dialog after this, running more steps in it, answering it or
  // destroying it, so the Escape check has to report without taking the dialog away.
  void check_dialog(GtkDialog *d, const std::string &name, int default_response) {
    check_window(GTK_WIDGET(d), name);
    if (default_response != kNoDefault) fault(name, ui_conv_default_response(d, default_response));
    if (!ui_conv_key_closes(GTK_WIDGET(d), GDK_KEY_Escape, GdkModifierType(0))) fault(name, {"Escape does not close it"});
  }

  // Queues the answer of the next dialog: checks it, lets more happen in
  // it, then answers with the response.
  void expect_dialog(const std::string &name, int default_response, int response = GTK_RESPONSE_DELETE_EVENT,
                     std::function<void(GtkDialog *)> then = {}) {
    // The callback runs after expect_dialog has returned, so the name and the follow-up are
    // captured by copy. Queue the answer before the action that opens the dialog. A follow-up may
    // queue further answers itself for dialogs opened from inside this one.
    script->answer(response, [this, name, default_response, then](GtkDialog *d) {
      check_dialog(d, name, default_response);
      if (then) then(d);
    });
  }

  void item(int i) {
    // Activating emits the signal even on a greyed item, hence the check first. The assertion
    // leaves only this helper: in menu_dialog the queued answer then stays pending and
    // expect_answered fails as well.
    ASSERT_TRUE(gtk_widget_get_sensitive(rec->item[i])) << "menu item " << i << " is greyed";
    gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[i]));
    settle();
  }

  // An answer still pending means that an expected dialog did not open. The titles and primary
  // texts of the dialogs seen show what came up instead.
  void expect_answered(const std::string &when) {
    std::string seen;
    for (const UiDialogSeen &s : script->seen()) seen += " [" + s.title + ": " + s.primary + "]";
    ASSERT_EQ(script->pending(), 0u) << when << "; dialogs seen:" << seen;
  }

  // Runs the menu item's dialog: checked, then more done in it, then
  // answered.
  void menu_dialog(int menu_item, const std::string &name, int default_response, int answer,
                   std::function<void(GtkDialog *)> then = {}) {
    expect_dialog(name, default_response, answer, then);
    item(menu_item);
    expect_answered(name);
  }

  // A manager: "_Close" is its one answer.
  void manager(int menu_item, const std::string &name, std::function<void(GtkDialog *)> then = {}) {
    // Accepting is both the expected default and the answer sent, after the follow-up has run
    // inside the open manager.
    menu_dialog(menu_item, name, GTK_RESPONSE_ACCEPT, GTK_RESPONSE_ACCEPT, then);
  }

  // Selects the first row of the view, at any depth, that passes the test.
  static void select_row(GtkWidget *view, const std::function<bool()> &ok = {}) {
    GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    // Rows below a collapsed parent cannot be selected, so the tree is opened before the walk.
    gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
    // The walk's callback is a plain function without captures, so what it needs travels through
    // the data pointer. Holding ok by reference is fine because the walk ends before this method
    // returns.
    struct Walk {
      GtkTreeSelection *sel;
      const std::function<bool()> &ok;
    } walk{sel, ok};
    gtk_tree_model_foreach(
        m,
        [](GtkTreeModel *, GtkTreePath *path, GtkTreeIter *, gpointer data) -> gboolean {
          auto *w = static_cast<Walk *>(data);
          gtk_tree_selection_select_path(w->sel, path);
          // TRUE stops the walk. The row is selected before the test is asked, since the test
          // reads the view's current selection, and a row that refuses selection is passed over.
          // When no row passes, nothing fails here.
          return gtk_tree_selection_path_is_selected(w->sel, path) && (!w->ok || w->ok());
        },
        &walk);
    settle();
  }

  // The edit, merge and delete flows of a list manager.
  void frame_flows(GtkDialog *d, const std::string &kind, bool merge) {
    // Runs inside the manager's own dialog. The dialogs opened here are rejected or cancelled, so
    // the selected row is still there for the next flow. An answer left unused comes to light in
    // the manager's expect_answered.
    ManageFrame *frame = ui_manage_frame_get(GTK_WIDGET(d));
    ASSERT_NE(frame, nullptr);
    // Rows with key 0 are skipped, so the flows start from an entry with a key of its own.
    select_row(frame->view, [frame] { return frame->selected_key() != 0; });
    expect_dialog(kind + "-edit", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
    ui_manage_frame_edit(frame);
    if (merge) {
      expect_dialog(kind + "-merge", GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL);
      ui_manage_frame_merge(frame);
    }
    // Delete, like merge, is expected to have cancel as its default, so that a stray Enter changes
    // nothing.
    expect_dialog(kind + "-delete", GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL);
    ui_manage_frame_delete(frame);
    // The quick-add row open, as the "+" opens it.
    if (frame->revealer && GTK_IS_TOGGLE_BUTTON(frame->bt_add)) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(frame->bt_add), TRUE);
      ui_conv_settle(20);
      check_window(GTK_WIDGET(d), kind + "-quick-add");
    }
  }

  // The transaction dialog in the states that add rows: a transfer between
  // currencies and the sign warning.
  void txn_states(GtkDialog *d, const std::string &name) {
    TxnDialog *t = txn_form(d);
    ASSERT_NE(t, nullptr);
    // The view form is left as it is; only the other kinds are typed into.
    if (t->kind == TXN_DLG_VIEW) return;
    txn_form_transfer_to(d, h.euro->name.c_str());
    txn_form_type(d, "12", nullptr);
    ui_conv_settle(5);
    check_window(GTK_WIDGET(d), name + "-transfer");
    // The autoptr frees the list alone; the buttons still belong to their container.
    g_autoptr(GList) buttons = gtk_container_get_children(GTK_CONTAINER(t->sw_type));
    gtk_button_clicked(GTK_BUTTON(g_list_nth_data(buttons, 0)));
    // Categories are stored by key, so the one to select is looked up by its name.
    for (const auto &[key, cat] : GLOBALS->category_table)
      if (cat->name == "Salary") ui_cat_comboentry_set_active(t->pk_cat, key);
    // A negative amount on the Salary category is the mismatch that has to bring up the sign
    // warning.
    txn_form_type(d, "-12", nullptr);
    // The message row is forced visible so that the fit check measures the dialog with this row
    // and the warning together.
    gtk_widget_show(t->lb_msg);
    ui_conv_settle(5);
    EXPECT_TRUE(gtk_widget_get_visible(t->ib_warn)) << name << ": no sign warning";
    check_window(GTK_WIDGET(d), name + "-sign-warning");
  }

  // Each page of the assistant (up to the count, -1 every page), Ctrl+W,
  // then Escape, which cancels and so closes it.
  void check_assistant(GtkWidget *a, const std::string &name, int pages) {
    // This also catches a null pointer, such as an assistant that was not found.
    ASSERT_TRUE(GTK_IS_ASSISTANT(a)) << name;
    const int n = pages < 0 ? gtk_assistant_get_n_pages(GTK_ASSISTANT(a)) : pages;
    for (int p = 0; p < n; ++p) {
      // Jumps straight to the page, without filling in the ones before it.
      gtk_assistant_set_current_page(GTK_ASSISTANT(a), p);
      ui_conv_settle(5);
      check_window(a, name + "-" + std::to_string(p));
    }
    if (!ui_conv_key_closes(a, GDK_KEY_w, GDK_CONTROL_MASK)) fault(name, {"Ctrl+W does not close it"});
    // GLib sets watch to null when the assistant is destroyed. This is how the real Escape is
    // judged, and after it a must not be touched unless watch is still set.
    GtkWidget *watch = a;
    g_object_add_weak_pointer(G_OBJECT(a), reinterpret_cast<gpointer *>(&watch));
    test_key_send(a, GDK_KEY_Escape, GdkModifierType(0));
    ui_conv_settle(5);
    if (!watch) return;
    fault(name, {"Escape does not close it"});
    // The weak pointer aims at a local variable, so it is removed before this method returns;
    // otherwise GLib would later write into a dead stack frame. Emitting "cancel" then asks the
    // assistant to close the way Escape should have.
    g_object_remove_weak_pointer(G_OBJECT(a), reinterpret_cast<gpointer *>(&watch));
    g_signal_emit_by_name(a, "cancel");
    settle();
  }

  void report_faults() {
    std::string all;
    for (const std::string &f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults over " << checked.size() << " windows:" << all;
  }
};

}  // namespace

// One long session on a single wallet, so the order counts: later steps use the accounts,
// categories and transactions that earlier ones left in place. Most dialogs that could change them
// are rejected or cancelled.
TEST_F(UiConventionsTest, EveryDialogAndWindow) {
  // The main window itself: names only (its own Ctrl+W closes the wallet).
  fault("main-window", ui_conv_unnamed_buttons(window));
  // Mnemonics are checked here too; the size check and the picture are left out for the main
  // window.
  fault("main-window", ui_conv_mnemonic_clashes(window));

  // ---- the dialogs the menus run straight away
  struct MenuDialog {
    int item;
    const char *name;
    // The response expected as default, then the one sent to end the dialog. The delete event
    // stands for closing it by its window button.
    int default_response, answer;
  } menu_dialogs[] = {
      {MW_MI_WELCOME, "welcome", GTK_RESPONSE_CLOSE, GTK_RESPONSE_DELETE_EVENT},
      {MW_MI_ABOUT, "about", kNoDefault, GTK_RESPONSE_DELETE_EVENT},
      {MW_MI_FILE_STATISTICS, "file-statistics", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_ACCEPT},
      {MW_MI_ANONYMIZE, "anonymize", GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL},
      {MW_MI_PROPERTIES, "file-properties", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT},
      {MW_MI_OPEN, "open", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL},
      {MW_MI_SAVEAS, "save-as", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL},
      {MW_MI_BUDGET, "budget", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_ACCEPT},
      {MW_MI_BUDGET_TABLE, "budget-table", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_ACCEPT},
  };
  for (const MenuDialog &m : menu_dialogs) menu_dialog(m.item, m.name, m.default_response, m.answer);
  // A pending change makes closing the wallet ask whether to save. The question is cancelled, so
  // the wallet stays open, and the count goes back to 0 so that the question does not turn up
  // later without a queued answer.
  GLOBALS->changes_count = 1;
  menu_dialog(MW_MI_CLOSE, "save-changes", SAVE_CHANGES_SAVE, SAVE_CHANGES_CANCEL);
  GLOBALS->changes_count = 0;

  // ---- preferences, every page
  menu_dialog(MW_MI_PREFERENCES, "preferences", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT, [this](GtkDialog *d) {
    std::vector<GtkWidget *> books = widgets_of_type(GTK_WIDGET(d), GTK_TYPE_NOTEBOOK);
    ASSERT_FALSE(books.empty());
    // The search lists a parent before its children, so the first notebook found is not one nested
    // in another's page.
    GtkNotebook *book = GTK_NOTEBOOK(books.front());
    for (int p = 0; p < gtk_notebook_get_n_pages(book); ++p) {
      gtk_notebook_set_current_page(book, p);
      ui_conv_settle(3);
      check_window(GTK_WIDGET(d), "preferences-" + std::to_string(p));
    }
  });

  // ---- the managers and the dialogs they open
  manager(MW_MI_PAYEES, "payees", [this](GtkDialog *d) { frame_flows(d, "payee", true); });
  manager(MW_MI_CATEGORIES, "categories", [this](GtkDialog *d) { frame_flows(d, "category", true); });
  // Gives the tag manager a row with a key other than 0, which frame_flows looks for.
  put_tag(1, "holiday");
  manager(MW_MI_TAGS, "tags", [this](GtkDialog *d) { frame_flows(d, "tag", true); });
  manager(MW_MI_ACCOUNTS, "accounts", [this](GtkDialog *d) {
    // The cast is unchecked: it relies on the accounts manager's frame being part of an
    // AccManageDialog.
    auto *acc = static_cast<AccManageDialog *>(ui_manage_frame_get(GTK_WIDGET(d)));
    ASSERT_NE(acc, nullptr);
    select_row(acc->view);
    check_window(GTK_WIDGET(d), "accounts-form");
    expect_dialog("account-name", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
    gtk_button_clicked(GTK_BUTTON(acc->bt_add));
    settle();
  });
  manager(MW_MI_ASSIGNMENTS, "assignments", [this](GtkDialog *d) {
    AsgManageDialog *asg = ui_asg_manage_dialog_get_record(GTK_WIDGET(d));
    ASSERT_NE(asg, nullptr);
    expect_dialog("assignment", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
    ui_asg_manage_dialog_add(asg);
  });
  manager(MW_MI_CURRENCIES, "currencies", [this](GtkDialog *d) {
    CurManageDialog *cur = ui_cur_manage_dialog_get_record(GTK_WIDGET(d));
    ASSERT_NE(cur, nullptr);
    expect_dialog("currency-select", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
    ui_cur_manage_dialog_add(cur);
    select_row(cur->view);
    expect_dialog("currency-edit", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
    ui_cur_manage_dialog_edit(cur);
  });
  manager(MW_MI_SCHEDULED, "scheduled", [this](GtkDialog *d) {
    TplManageDialog *tpl = ui_tpl_manage_dialog_get(GTK_WIDGET(d));
    ASSERT_NE(tpl, nullptr);
    expect_dialog("template-add", TXN_DLG_RESPONSE_ADD, GTK_RESPONSE_REJECT);
    ui_tpl_manage_add(tpl);
  });

  // ---- the transaction dialog and its split editor
  ASSERT_TRUE(select_account(h.checking));
  menu_dialog(MW_MI_ADD, "txn-add", TXN_DLG_RESPONSE_ADD, GTK_RESPONSE_REJECT, [this](GtkDialog *d) {
    // The split editor is opened and cancelled before txn_states turns the entry into a transfer.
    expect_dialog("split", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL);
    gtk_button_clicked(GTK_BUTTON(txn_form(d)->bt_split));
    txn_states(d, "txn-add");
  });

  // ---- a ledger and what it opens
  Transaction split = make_txn(h.checking->key, GLOBALS->today, -50, "Supermarket");
  split.flags |= TXN_SPLIT;
  // The parts add up to the transaction's amount: -30 and -20 make -50.
  split.splits = {split_new(1, -30, "food"), split_new(7, -20, "pharmacy")};
  // The ledger selects by the stored record, so the returned pointer is kept rather than the local
  // one.
  Transaction *stored_split = txn_add(nullptr, false, &split);
  ASSERT_NE(stored_split, nullptr);
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  check_window(l->window, "ledger");
  std::vector<Transaction *> xfers = txns_where(h.checking, [](Transaction *t) { return (t->flags & TXN_INTXFER) != 0; });
  ASSERT_FALSE(xfers.empty());
  select(l, {xfers.back()});
  expect_dialog("txn-edit-of-a-transfer", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
  act(l, "txnedit");
  expect_answered("edit");
  // No flags at all rules out transfers and the split added above. The pointers are used up to the
  // transfer dialog below, which works because the edits in between are rejected.
  std::vector<Transaction *> plain = txns_where(h.checking, [](Transaction *t) {
    return t->flags == 0 && t->amount < 0 && t->st != TXN_STATUS_RECONCILED;
  });
  ASSERT_FALSE(plain.empty());
  select(l, {plain.back()});
  expect_dialog("txn-edit", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT,
                [this](GtkDialog *d) { txn_states(d, "txn-edit"); });
  act(l, "txnedit");
  expect_answered("edit");
  // Views the transaction still selected from the edit before.
  expect_dialog("txn-view", GTK_RESPONSE_REJECT, GTK_RESPONSE_REJECT);
  act(l, "txnview");
  expect_answered("view");
  select(l, {stored_split});
  expect_dialog("split-view", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_ACCEPT);
  act(l, "txnviewsplit");
  expect_answered("split view");
  // Three are needed: the multiple edit takes the last two, and the transfer dialog below takes
  // the first as source with indexes 1 and 2 as candidates. With exactly three, both use 1 and 2.
  ASSERT_GE(plain.size(), 3u);
  select(l, {plain[plain.size() - 1], plain[plain.size() - 2]});
  expect_dialog("multiple-edit", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
  act(l, "txnmedit");
  expect_answered("multiple edit");
  expect_dialog("filter", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_REJECT);
  gtk_button_clicked(GTK_BUTTON(l->bt_fltedit));
  settle();
  expect_answered("filter");
  // Only tests the key; the window is still there for the close action that follows.
  EXPECT_TRUE(ui_conv_key_closes(l->window, GDK_KEY_w, GDK_CONTROL_MASK)) << "Ctrl+W leaves the ledger open";
  act(l, "close");

  // ---- the report windows
  for (int i : {MW_MI_REP_STATS, MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE}) {
    item(i);
    ASSERT_FALSE(GLOBALS->report_windows.empty());
    // Earlier reports are closed before the next one opens, so the front entry is the window just
    // opened.
    GtkWidget *w = GTK_WIDGET(GLOBALS->report_windows.front());
    const std::string name = std::string("report-") + std::to_string(i - MW_MI_REP_STATS);
    ui_conv_settle(10);
    check_window(w, name);
    if (!ui_conv_key_closes(w, GDK_KEY_w, GDK_CONTROL_MASK)) fault(name, {"Ctrl+W does not close it"});
    if (i == MW_MI_REP_STATS) {
      expect_dialog("export-csv", GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL);
      g_action_group_activate_action(gtk_widget_get_action_group(w, "win"), "rescsv", nullptr);
      expect_answered("export");
    }
    // The close request is carried out from the main loop, so it has to settle before the next
    // round reads the front of the list.
    gtk_window_close(GTK_WINDOW(w));
    settle();
  }
  EXPECT_TRUE(GLOBALS->report_windows.empty());

  // ---- the common questions and the dialogs the core's questions open
  struct Built {
    const char *name;
    // These dialogs are built and shown directly instead of being run, so no answer is queued and
    // the loop destroys them itself.
    std::function<GtkWidget *()> build;
    int default_response;
  } built[] = {
      {"message", [] { return ui_dialog_message_new(nullptr, GTK_MESSAGE_ERROR, "File error", "Cannot read."); },
       GTK_RESPONSE_OK},
      {"question", [] { return ui_dialog_question_yesno_new(nullptr, "Change the base currency", "Sure?"); },
       GTK_RESPONSE_NO},
      {"prompt", [] { return ui_dialog_input_text_new("Account name", "Savings", nullptr); }, GTK_RESPONSE_ACCEPT},
      {"upgrade", [] { return ui_dialog_upgrade_new(); }, GTK_RESPONSE_ACCEPT},
  };
  for (const Built &b : built) {
    GtkWidget *d = b.build();
    gtk_widget_show(d);
    ui_conv_settle(5);
    check_dialog(GTK_DIALOG(d), b.name, b.default_response);
    gtk_widget_destroy(d);
  }
  {
    Transaction *src = plain.front();
    GtkWidget *x = ui_dialog_transfer_new(GTK_WINDOW(window), src, {plain[1], plain[2]});
    gtk_widget_show(x);
    ui_conv_settle(5);
    check_dialog(GTK_DIALOG(x), "transfer-target", XFER_SELECT_USE);
    gtk_widget_destroy(x);
  }

  // ---- the assistants, page by page (the import's before its import runs)
  check_assistant(ui_start_assistant_new(), "start-assistant", -1);
  // The file has to exist before the chooser is pointed at it.
  write_file(join(work, "statement.csv"), "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  // Queued without the convention checks, as this chooser is only the way to the import assistant.
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "statement.csv"); });
  item(MW_MI_IMPORT);
  expect_answered("import file chooser");
  check_assistant(import_assistant_find(), "import-assistant", -1);
  report_faults();
}

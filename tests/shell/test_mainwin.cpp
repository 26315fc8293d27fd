// The main window itself: its layout and bars, mainwin_update's title,
// sensitivity and visibility, the close with the save question, the reset
// that closes the other windows before the wallet goes, the quit on a
// termination request, the accelerators, the view switches, the about and
// welcome dialogs and the Add loop.
#include "mainwin_test_util.h"

#include <algorithm>

#include "core/group.h"
#include "core/callouts.h"
#include "entry/entry-services.h"
#include "entry/ui-txn-dialog.h"
#include "platform/open-external.h"
#include "shell/hub-account.h"
#include "shell/hub-time.h"
#include "shell/hub-transaction.h"
#include "shell/hub-total.h"
#include "widgets/gtk-chart.h"

namespace {

// The key and modifiers of an item's visible accelerator (0 when none).
std::pair<guint, GdkModifierType> accel_of(GtkWidget *item) {
  // GTK returns a new list that the caller frees, while the closures in it stay with their groups.
  GList *closures = gtk_widget_list_accel_closures(item);
  std::pair<guint, GdkModifierType> out{0, static_cast<GdkModifierType>(0)};
  for (GList *l = closures; l; l = l->next) {
    GClosure *closure = static_cast<GClosure *>(l->data);
    GtkAccelGroup *group = gtk_accel_group_from_accel_closure(closure);
    // The search calls the lambda for each entry of the group and stops at the one whose closure
    // is the wanted one. A lambda passed as a C callback cannot capture, so the closure travels as
    // the data argument. The group is null for a closure no longer attached to one, and such a
    // closure is passed over.
    GtkAccelKey *key = group ? gtk_accel_group_find(group, [](GtkAccelKey *, GClosure *c, gpointer d) -> gboolean {
      return c == d;
    }, closure) : nullptr;
    if (key) out = {key->accel_key, key->accel_mods};
  }
  g_list_free(closures);
  return out;
}

// Turns a null label into an empty string, because building a std::string from null is not
// allowed.
std::string item_label(GtkWidget *item) {
  const char *l = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
  return l ? l : "";
}

// A window standing for an open ledger of the account key.
GtkWidget *ledger_stand_in(GtkApplication *app, int key) {
  // The window belongs to the application and carries the account key as an integer packed in a
  // pointer, with nothing else of a real ledger. The close and reset tests expect it to be
  // destroyed.
  GtkWidget *w = gtk_application_window_new(app);
  g_object_set_data(G_OBJECT(w), "key", GINT_TO_POINTER(key));
  gtk_widget_show(w);
  return w;
}

// A window standing for a report: it counts itself open, leaves the list
// when it is destroyed, and notes what the wallet held at that moment.
struct ReportStandIn {
  GtkWidget *window = nullptr;
  // Taken in the destroy handler, so it tells whether the wallet was still filled at that moment.
  size_t accounts_seen = 0;
  bool destroyed = false;
  // When true, the window answers a polite close request with a refusal, so only a direct destroy
  // removes it.
  bool refuse_close = false;

  // The handlers keep a pointer to this object, so it must stay in place and outlive its window.
  void open() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Each open adds one to the count and one entry to the list, and the destroy handler takes
    // both back, so the two stay in step.
    GLOBALS->open_windows++;
    GLOBALS->report_windows.push_back(window);
    // Returning TRUE from delete-event stops GTK from destroying the window.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer d) -> gboolean {
                       return static_cast<ReportStandIn *>(d)->refuse_close;
                     }), this);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget *w, gpointer d) {
                       auto *self = static_cast<ReportStandIn *>(d);
                       self->destroyed = true;
                       self->accounts_seen = GLOBALS->account_table.size();
                       auto &list = GLOBALS->report_windows;
                       // The list gets shorter while windows are being destroyed, so code that
                       // closes every report cannot hold on to an iterator into it.
                       list.erase(std::remove(list.begin(), list.end(), static_cast<void *>(w)), list.end());
                       GLOBALS->open_windows--;
                     }), this);
    gtk_widget_show(window);
  }
};

}  // namespace

// ---------------------------------------------------------------- layout and bars

TEST_F(MainWinTest, PanesBarsAndPages) {
  EXPECT_EQ(std::string(gtk_widget_get_name(window)), "jarvelle");
  EXPECT_EQ(GLOBALS->main_window, window);
  // The outer pane has the hub on top and the bottom lists below; the inner pane has the accounts
  // on the left and both charts on the right.
  EXPECT_EQ(gtk_paned_get_child1(GTK_PANED(rec->vpaned)), rec->hpaned);
  EXPECT_EQ(gtk_paned_get_child2(GTK_PANED(rec->vpaned)), rec->bottom_box);
  EXPECT_TRUE(gtk_widget_is_ancestor(rec->acc_view, gtk_paned_get_child1(GTK_PANED(rec->hpaned))));
  EXPECT_TRUE(gtk_widget_is_ancestor(rec->tot_box, gtk_paned_get_child2(GTK_PANED(rec->hpaned))));
  EXPECT_TRUE(gtk_widget_is_ancestor(rec->tim_box, gtk_paned_get_child2(GTK_PANED(rec->hpaned))));
  // The page names matter beyond this test: the chosen one is stored in the preferences and used
  // to find the page again.
  for (const char *page : {"sched", "futur", "remin"})
    EXPECT_NE(gtk_stack_get_child_by_name(GTK_STACK(rec->stack), page), nullptr) << page;
  EXPECT_TRUE(gtk_widget_is_ancestor(rec->sch_list, gtk_stack_get_child_by_name(GTK_STACK(rec->stack), "sched")));
  EXPECT_TRUE(gtk_widget_is_ancestor(hub_txn_list_get(rec, HUB_TXN_FUTURE), gtk_stack_get_child_by_name(GTK_STACK(rec->stack), "futur")));
  EXPECT_TRUE(gtk_widget_is_ancestor(hub_txn_list_get(rec, HUB_TXN_REMIND), gtk_stack_get_child_by_name(GTK_STACK(rec->stack), "remin")));

  // Every menu item and tool button exists, in the toolbar's order.
  for (int i = 0; i < MW_MI_COUNT; ++i) EXPECT_TRUE(GTK_IS_MENU_ITEM(rec->item[i])) << i;
  // These items are switches with a state of their own, which other tests flip through the check
  // item calls.
  for (int i : {MW_MI_TOOLBAR, MW_MI_TOTAL_CHART, MW_MI_TIME_CHART, MW_MI_BOTTOM_LISTS, MW_MI_EURO_MINOR})
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(rec->item[i])) << i;
  std::vector<std::string> labels;
  GList *items = gtk_container_get_children(GTK_CONTAINER(rec->toolbar));
  // Separators are skipped because they are not tool buttons. The Open button still counts, since
  // a menu tool button is a kind of tool button. "Budget" is expected twice, once among the
  // managers and once among the reports.
  for (GList *l = items; l; l = l->next)
    if (GTK_IS_TOOL_BUTTON(l->data)) labels.push_back(gtk_tool_button_get_label(GTK_TOOL_BUTTON(l->data)));
  g_list_free(items);
  EXPECT_EQ(labels, (std::vector<std::string>{"New", "Open", "Save", "Account", "Payee", "Category",
                                              "Scheduled/Template", "Budget", "Assignment", "Show", "Add",
                                              "Statistics", "Trend time", "Balance", "Budget", "Vehicle cost", "Help",
                                              "Donate"}));
  EXPECT_TRUE(GTK_IS_MENU_TOOL_BUTTON(rec->tool[MW_TB_OPEN]));
  EXPECT_EQ(gtk_toolbar_get_item_index(GTK_TOOLBAR(rec->toolbar), GTK_TOOL_ITEM(rec->tool[MW_TB_OPEN])), 1);
  // In the toolbar style that puts text beside icons, GTK shows the label only for important
  // items.
  EXPECT_TRUE(gtk_tool_item_get_is_important(GTK_TOOL_ITEM(rec->tool[MW_TB_ADD])));
  EXPECT_STREQ(gtk_tool_button_get_icon_name(GTK_TOOL_BUTTON(rec->tool[MW_TB_REP_VEHICLE])), "jv-rep-vehicle");
}

TEST_F(MainWinTest, AcceleratorsAreOnTheirItems) {
  const GdkModifierType C = GDK_CONTROL_MASK, N = static_cast<GdkModifierType>(0);
  // A key of 0 marks items that must have no accelerator, matching what accel_of returns when it
  // finds none.
  const struct {
    int item;
    guint key;
    GdkModifierType mods;
  } table[] = {{MW_MI_NEW, GDK_KEY_n, C},        {MW_MI_OPEN, GDK_KEY_o, C},
               {MW_MI_SAVE, GDK_KEY_s, C},       {MW_MI_SAVEAS, GDK_KEY_s, static_cast<GdkModifierType>(C | GDK_SHIFT_MASK)},
               {MW_MI_IMPORT, GDK_KEY_i, C},     {MW_MI_CLOSE, GDK_KEY_w, C},
               {MW_MI_QUIT, GDK_KEY_q, C},       {MW_MI_EURO_MINOR, GDK_KEY_m, C},
               {MW_MI_SHOW_ALL, GDK_KEY_a, C},   {MW_MI_HELP, GDK_KEY_F1, N},
               {MW_MI_REVERT, 0, N},             {MW_MI_ABOUT, 0, N}};
  for (const auto &row : table) {
    auto [key, mods] = accel_of(rec->item[row.item]);
    EXPECT_EQ(key, row.key) << item_label(rec->item[row.item]);
    EXPECT_EQ(mods, row.mods) << item_label(rec->item[row.item]);
  }

  // F1 opens the help index, Ctrl+M switches the minor currency.
  std::vector<std::string> opened;
  // Takes the place of the real launcher, so nothing is opened on the desktop and the address is
  // recorded. Returning true reports success to the caller.
  jv_open_external_launcher_set([&](const std::string &uri) {
    opened.push_back(uri);
    return true;
  });
  // The minor currency item is shown only while the euro option is on, so the option is set and
  // applied before Ctrl+M is sent.
  PREFS->EuroActive = true;
  mainwin_update(window, MAINWIN_UPD_VISUAL);
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_F1, N));
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_m, C));
  // The recorder refers to a local vector, so it must be taken out before the test ends.
  jv_open_external_launcher_set(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "file://" + app_help_dir_get() + "/index.html");
  EXPECT_TRUE(GLOBALS->minor_display);
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_EURO_MINOR])));
}

TEST_F(MainWinTest, WebPagesOpenOnTheProjectSite) {
  std::vector<std::string> opened;
  jv_open_external_launcher_set([&](const std::string &uri) {
    opened.push_back(uri);
    return true;
  });
  // The activation order is also the order of the expected pages, with the toolbar's Donate button
  // as the fifth.
  for (int item : {MW_MI_HELP_ONLINE, MW_MI_CHECK_UPDATES, MW_MI_REPORT_PROBLEM, MW_MI_TRANSLATE})
    gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[item]));
  g_signal_emit_by_name(rec->tool[MW_TB_DONATE], "clicked");
  jv_open_external_launcher_set(nullptr);
  // Stops the test here on a wrong count, since the loop below reads five entries.
  ASSERT_EQ(opened.size(), 5u);
  const char *pages[] = {"support.php", "downloads.php", "development.php#bug", "development.php#translate",
                         "donate.php"};
  for (size_t i = 0; i < 5; ++i) {
    // A search that may only match at position 0 is a test for the beginning of the string.
    EXPECT_EQ(opened[i].rfind("https://", 0), 0u) << opened[i];
    EXPECT_TRUE(g_str_has_suffix(opened[i].c_str(), pages[i])) << opened[i];
  }
}

// ---------------------------------------------------------------- update

TEST_F(MainWinTest, TitleAndSaveFollowTheChangeCounter) {
  // A fresh wallet has no changes, so the title has no star and both Save controls are off.
  mainwin_update(window, MAINWIN_UPD_TITLE | MAINWIN_UPD_SENSITIVE);
  EXPECT_EQ(title(), "untitled.xjv - Unknown - Jarvelle");
  EXPECT_FALSE(sensitive(MW_MI_SAVE));
  EXPECT_FALSE(tool_sensitive(MW_TB_SAVE));

  GLOBALS->changes_count = 2;
  // The percent sign and the tag must arrive unchanged in the title, which shows that it is used
  // neither as a format string nor as markup.
  GLOBALS->title = "Budget 100% <b>";
  mainwin_update(window, MAINWIN_UPD_TITLE | MAINWIN_UPD_SENSITIVE);
  EXPECT_EQ(title(), "*untitled.xjv - Budget 100% <b> - Jarvelle");
  EXPECT_TRUE(sensitive(MW_MI_SAVE));
  EXPECT_TRUE(tool_sensitive(MW_TB_SAVE));
  // Revert needs a previous copy too.
  EXPECT_FALSE(sensitive(MW_MI_REVERT));
  GLOBALS->has_prevfile = true;
  mainwin_update(window, MAINWIN_UPD_SENSITIVE);
  EXPECT_TRUE(sensitive(MW_MI_REVERT));

  // Only the bits asked for are applied.
  GLOBALS->changes_count = 0;
  mainwin_update(window, MAINWIN_UPD_SENSITIVE);
  // The counter is already 0, yet the star stays because only the sensitivity was asked for. A
  // caller that changes the counter has to ask for both bits to keep title and Save in agreement.
  EXPECT_EQ(title(), "*untitled.xjv - Budget 100% <b> - Jarvelle");
  EXPECT_FALSE(sensitive(MW_MI_SAVE));
  mainwin_update(window, MAINWIN_UPD_TITLE);
  EXPECT_EQ(title(), "untitled.xjv - Budget 100% <b> - Jarvelle");

  // Not the main window, or no widget: nothing happens.
  GtkWidget *other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  mainwin_update(other, MAINWIN_UPD_TITLE);
  mainwin_update(nullptr, MAINWIN_UPD_TITLE);
  // A new window has no title, so null shows that the call left the other window alone.
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(other)), nullptr);
  gtk_widget_destroy(other);
}

TEST_F(MainWinTest, SensitivityFollowsTheWallet) {
  mainwin_update(window, MAINWIN_UPD_SENSITIVE);
  // These commands need at least one account. They are checked on the empty wallet first and again
  // once the sample household is in place.
  const int need_account[] = {MW_MI_CLOSE,     MW_MI_EXPORT_QIF, MW_MI_ANONYMIZE,   MW_MI_SCHEDULED, MW_MI_ADD,
                              MW_MI_SHOW_ALL,  MW_MI_REP_STATS,  MW_MI_REP_TREND,   MW_MI_REP_BALANCE,
                              MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE};
  const int need_account_tools[] = {MW_TB_SCHEDULED,  MW_TB_ADD,         MW_TB_REP_STATS, MW_TB_REP_TIME,
                                    MW_TB_REP_BALANCE, MW_TB_REP_BUDGET, MW_TB_REP_VEHICLE};
  for (int i : need_account) EXPECT_FALSE(sensitive(i)) << item_label(rec->item[i]);
  for (int t : need_account_tools) EXPECT_FALSE(tool_sensitive(t)) << t;
  // One category (the key-0 entry) and no template.
  for (int i : {MW_MI_BUDGET, MW_MI_BUDGET_TABLE, MW_MI_ASSIGNMENTS, MW_MI_POST_SCHEDULED, MW_MI_SHOW})
    EXPECT_FALSE(sensitive(i)) << item_label(rec->item[i]);
  for (int i : {MW_MI_NEW, MW_MI_OPEN, MW_MI_SAVEAS, MW_MI_CURRENCIES, MW_MI_WALLET, MW_MI_ACCOUNTS, MW_MI_QUIT})
    EXPECT_TRUE(sensitive(i)) << item_label(rec->item[i]);

  Household h = household_build(GLOBALS->today);
  // Fills the account view from the new wallet; without its rows there would be nothing to select
  // further down.
  hub_account_populate(window);
  mainwin_update(window, MAINWIN_UPD_SENSITIVE);
  for (int i : need_account) EXPECT_TRUE(sensitive(i)) << item_label(rec->item[i]);
  for (int t : need_account_tools) EXPECT_TRUE(tool_sensitive(t)) << t;
  for (int i : {MW_MI_BUDGET, MW_MI_BUDGET_TABLE, MW_MI_ASSIGNMENTS, MW_MI_POST_SCHEDULED})
    EXPECT_TRUE(sensitive(i)) << item_label(rec->item[i]);

  // Show and Edit wait for an account row; a group heading is no account.
  EXPECT_FALSE(sensitive(MW_MI_SHOW));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->acc_bt_edit));
  GtkTreeIter heading;
  // The first row of the account tree is a group heading. Selecting it must leave selected_account
  // null, so commands that work on an account stay off.
  gtk_tree_model_get_iter_first(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view)), &heading);
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view)), &heading);
  EXPECT_EQ(rec->selected_account, nullptr);
  EXPECT_FALSE(sensitive(MW_MI_SHOW));
  ASSERT_TRUE(select_account(h.checking));
  EXPECT_EQ(rec->selected_account, h.checking);
  EXPECT_TRUE(sensitive(MW_MI_SHOW));
  EXPECT_TRUE(tool_sensitive(MW_TB_SHOW));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->acc_bt_edit));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->acc_bt_browse));
  ASSERT_TRUE(select_account(h.savings));
  // The browse button depends on the chosen account and not just on having a selection: it is on
  // for checking and off for savings.
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->acc_bt_browse));

  // An open ledger or report locks the managers; the budget items follow
  // the categories only.
  GLOBALS->open_windows = 1;
  mainwin_update(window, MAINWIN_UPD_SENSITIVE);
  for (int i : {MW_MI_ACCOUNTS, MW_MI_PAYEES, MW_MI_CATEGORIES, MW_MI_TAGS, MW_MI_PREFERENCES})
    EXPECT_FALSE(sensitive(i)) << item_label(rec->item[i]);
  for (int t : {MW_TB_ACCOUNT, MW_TB_PAYEE, MW_TB_CATEGORY}) EXPECT_FALSE(tool_sensitive(t)) << t;
  for (int i : {MW_MI_BUDGET, MW_MI_BUDGET_TABLE}) EXPECT_TRUE(sensitive(i)) << item_label(rec->item[i]);
  EXPECT_TRUE(tool_sensitive(MW_TB_BUDGET));
  GLOBALS->open_windows = 0;
}

TEST_F(MainWinTest, VisibilityAndStyleFollowThePreferences) {
  // Three parts are switched off and the time chart is left alone, so its staying visible shows
  // that each switch works on its own part.
  PREFS->WalToolbar = false;
  PREFS->WalTotalChart = false;
  PREFS->WalUpcoming = false;
  PREFS->EuroActive = true;
  // The stored number is not GTK's own value: 2 selects the text style, which GTK numbers 1.
  // Passing the preference straight to GTK would select another style.
  PREFS->BarStyle = 2;
  PREFS->GridLines = GTK_TREE_VIEW_GRID_LINES_BOTH;
  mainwin_update(window, MAINWIN_UPD_VISUAL);
  EXPECT_FALSE(gtk_widget_get_visible(rec->toolbar));
  EXPECT_FALSE(gtk_widget_get_visible(rec->tot_box));
  EXPECT_TRUE(gtk_widget_get_visible(rec->tim_box));
  EXPECT_FALSE(gtk_widget_get_visible(rec->bottom_box));
  EXPECT_TRUE(gtk_widget_get_visible(rec->item[MW_MI_EURO_MINOR]));
  EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(rec->toolbar)), GTK_TOOLBAR_TEXT);
  // One grid line setting has to reach the account view and the scheduled list alike.
  EXPECT_EQ(gtk_tree_view_get_grid_lines(GTK_TREE_VIEW(rec->acc_view)), GTK_TREE_VIEW_GRID_LINES_BOTH);
  EXPECT_EQ(gtk_tree_view_get_grid_lines(GTK_TREE_VIEW(rec->sch_list)), GTK_TREE_VIEW_GRID_LINES_BOTH);

  PREFS->EuroActive = false;
  PREFS->WalToolbar = true;
  mainwin_update(window, MAINWIN_UPD_VISUAL);
  EXPECT_FALSE(gtk_widget_get_visible(rec->item[MW_MI_EURO_MINOR]));
  EXPECT_TRUE(gtk_widget_get_visible(rec->toolbar));
}

TEST_F(MainWinTest, StoredLayoutIsRestored) {
  // The stored layout is applied while the window is being built, so the window is built again
  // after the preferences are changed.
  rebuild_window([](Preferences &p) {
    p.WalHPaned = 450;
    p.WalVPaned = 380;
    p.PnlLstTab = "remin";
    p.WalTimeChart = false;
  });
  EXPECT_EQ(gtk_paned_get_position(GTK_PANED(rec->hpaned)), 450);
  EXPECT_EQ(gtk_paned_get_position(GTK_PANED(rec->vpaned)), 380);
  EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(rec->stack)), "remin");
  EXPECT_FALSE(gtk_widget_get_visible(rec->tim_box));
  // The check items must start out matching the stored switches, or the first click on one would
  // do the opposite of what the menu shows.
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TIME_CHART])));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TOTAL_CHART])));

  // A page name of no page leaves the first page.
  rebuild_window([](Preferences &p) { p.PnlLstTab = "nothing"; });
  EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(rec->stack)), "sched");
}

// ---------------------------------------------------------------- close and reset

TEST_F(MainWinTest, CloseClosesTheLedgersAsksWithTheQuitWordingAndCanBeCancelled) {
  GtkWidget *ledger = ledger_stand_in(app_, -1);
  // The weak pointer sets ledger to null when the window is finalized, so the later check never
  // touches freed memory.
  g_object_add_weak_pointer(G_OBJECT(ledger), reinterpret_cast<gpointer *>(&ledger));
  // One unsaved change is enough to make the close ask the question.
  GLOBALS->changes_count = 1;
  gtk_stack_set_visible_child_name(GTK_STACK(rec->stack), "futur");
  gtk_paned_set_position(GTK_PANED(rec->hpaned), 470);
  settle();
  // The position is read back after the events have run, because GTK may limit what was asked for
  // to what the panes allow.
  const int hpos = gtk_paned_get_position(GTK_PANED(rec->hpaned));
  // Answers are queued before the action that opens the dialog, because the dialog runs inside
  // that action.
  script->answer(SAVE_CHANGES_CANCEL);
  gtk_window_close(GTK_WINDOW(window));
  // gtk_window_close only queues the request, so nothing has happened until the pending events
  // have run.
  settle();
  ASSERT_EQ(GLOBALS->main_window, window);
  // Cancelling keeps the main window, but the ledger was closed before the question and stays
  // closed. The page and pane position were also stored by then.
  EXPECT_EQ(ledger, nullptr);
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "Save changes to “untitled.xjv” before quitting?");
  EXPECT_EQ(PREFS->PnlLstTab, "futur");
  EXPECT_EQ(PREFS->WalHPaned, hpos);

  // The change is still unsaved, so the Quit command asks again, and this time the answer lets the
  // window go.
  script->answer(SAVE_CHANGES_WITHOUT);
  mainwin_action_quit(rec->item[MW_MI_QUIT], rec);
  settle();
  EXPECT_EQ(GLOBALS->main_window, nullptr);
}

TEST_F(MainWinTest, ResetClosesReportWindowsBeforeTheWalletGoes) {
  household_build(GLOBALS->today);
  // Kept to compare with what each report window saw when it was destroyed.
  const size_t accounts = GLOBALS->account_table.size();
  ReportStandIn first, second;
  // The reset must not depend on a window agreeing to close, since the data it shows is about to
  // go.
  second.refuse_close = true;
  first.open();
  second.open();
  GtkWidget *ledger = ledger_stand_in(app_, 3);
  g_object_add_weak_pointer(G_OBJECT(ledger), reinterpret_cast<gpointer *>(&ledger));

  mainwin_clear_all(window, true);
  // Both went while the wallet still stood, the refusing one too.
  EXPECT_TRUE(first.destroyed);
  EXPECT_TRUE(second.destroyed);
  // An equal count proves the order: each window was destroyed while all accounts were still
  // there, so a destroy handler can still read the wallet.
  EXPECT_EQ(first.accounts_seen, accounts);
  EXPECT_EQ(second.accounts_seen, accounts);
  EXPECT_EQ(ledger, nullptr);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
  // Brought back to 0 by the destroy handlers; a count left above 0 would keep the managers locked
  // in the new wallet.
  EXPECT_EQ(GLOBALS->open_windows, 0);
  // The panels are empty and the wallet is a new untitled one.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view)), nullptr), 0);
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list)), nullptr), 0);
  EXPECT_EQ(account_count(), 0u);
  EXPECT_TRUE(GLOBALS->is_new);
  // A pointer kept here would refer to an account of the old wallet.
  EXPECT_EQ(rec->selected_account, nullptr);
}

TEST_F(MainWinTest, QuitRequestAnswersARunningDialogThenCloses) {
  GtkWidget *dialog = ui_dialog_message_new(GTK_WINDOW(window), GTK_MESSAGE_INFO, "Busy", nullptr);
  // The timer fires inside the loop of gtk_dialog_run below, so the request arrives while the
  // dialog is waiting. G_SOURCE_REMOVE makes it a single shot.
  g_timeout_add(50, +[](gpointer) -> gboolean {
    mainwin_quit_request();
    return G_SOURCE_REMOVE;
  }, nullptr);
  // A real nested loop, as a person would see it.
  EXPECT_EQ(gtk_dialog_run(GTK_DIALOG(dialog)), GTK_RESPONSE_DELETE_EVENT);
  // gtk_dialog_run leaves the dialog alive, so its caller still destroys it.
  gtk_widget_destroy(dialog);
  // The close follows in later loop turns. The wait ends as soon as the window is gone and gives
  // up after 100 rounds of 10 ms, about one second.
  for (int i = 0; i < 100 && GLOBALS->main_window; ++i) {
    settle();
    g_usleep(10000);
  }
  EXPECT_EQ(GLOBALS->main_window, nullptr);
}

TEST_F(MainWinTest, QuitRequestWaitsForARunningCommand) {
  {
    // Marks a command as running until the end of this block, where its destructor releases the
    // window.
    MainWinBusy busy(rec);
    mainwin_quit_request();
    // A close asked for meanwhile is held back too.
    gtk_window_close(GTK_WINDOW(window));
    // Runs the loop for at least 200 ms, so a close that was merely delayed would show up before
    // the check below.
    for (int i = 0; i < 20; ++i) {
      settle();
      g_usleep(10000);
    }
    ASSERT_EQ(GLOBALS->main_window, window);
  }
  // No new request is made here: the one from inside the block must have been remembered and
  // carried out after the release.
  for (int i = 0; i < 100 && GLOBALS->main_window; ++i) {
    settle();
    g_usleep(10000);
  }
  EXPECT_EQ(GLOBALS->main_window, nullptr);
}

// ---------------------------------------------------------------- view switches

TEST_F(MainWinTest, ChartSwitchedOnIsRecomputedSwitchedOffIsNot) {
  // A generous limit, so that one more category can appear as a row of its own.
  PREFS->MaxSpendItems = 30;
  household_build(GLOBALS->today);
  hub_account_populate(window);
  // The first refresh fills the chart's list, whose row count is the base for the comparisons
  // below.
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  GtkTreeModel *items = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tot_list));
  const int before = gtk_tree_model_iter_n_children(items, nullptr);
  ASSERT_GT(before, 0);
  GtkCheckMenuItem *item = GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TOTAL_CHART]);

  // Spending in a category of its own, only after the chart was switched off.
  put_category(90, "Gifts");
  Transaction t = make_txn(1, GLOBALS->today, -25, "present");
  // A category without earlier spending adds exactly one row when the chart is computed again.
  t.category = 90;
  ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
  // Changing the check item emits its toggled signal, so this goes through the same handler as a
  // click in the menu.
  gtk_check_menu_item_set_active(item, FALSE);
  EXPECT_FALSE(PREFS->WalTotalChart);
  EXPECT_FALSE(gtk_widget_get_visible(rec->tot_box));
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  // A full refresh leaves the list of a hidden chart as it was, so its data may be out of date
  // while it is off.
  EXPECT_EQ(gtk_tree_model_iter_n_children(items, nullptr), before);

  gtk_check_menu_item_set_active(item, TRUE);
  EXPECT_TRUE(PREFS->WalTotalChart);
  EXPECT_TRUE(gtk_widget_get_visible(rec->tot_box));
  // No update is called here. Switching the chart on has to compute it anew, or it would show the
  // rows from before it was hidden.
  EXPECT_EQ(gtk_tree_model_iter_n_children(items, nullptr), before + 1);
}

TEST_F(MainWinTest, ToolbarSwitchAndEuroMinor) {
  GtkCheckMenuItem *toolbar = GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TOOLBAR]);
  gtk_check_menu_item_set_active(toolbar, FALSE);
  EXPECT_FALSE(PREFS->WalToolbar);
  EXPECT_FALSE(gtk_widget_get_visible(rec->toolbar));
  gtk_check_menu_item_set_active(toolbar, TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(rec->toolbar));

  // The preferences switching the euro option off untick the minor display.
  PREFS->EuroActive = true;
  // Turns the minor display on first, so there is something for the preferences to undo.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_EURO_MINOR]), TRUE);
  EXPECT_TRUE(GLOBALS->minor_display);
  // The callback runs on the open preferences dialog before the OK is given, standing in for a
  // person unticking the option.
  script->answer(GTK_RESPONSE_OK, [](GtkDialog *) { PREFS->EuroActive = false; });
  mainwin_action_preferences();
  // The item is hidden once the option is off, so a minor display left on could no longer be
  // switched off from the menu.
  EXPECT_FALSE(GLOBALS->minor_display);
  EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_EURO_MINOR])));
  EXPECT_FALSE(gtk_widget_get_visible(rec->item[MW_MI_EURO_MINOR]));
}

// ---------------------------------------------------------------- commands

TEST_F(MainWinTest, AnonymizeOnlyAfterTheConfirmation) {
  Household h = household_build(GLOBALS->today);
  // The first round is cancelled, and the account name must survive it.
  script->answer(GTK_RESPONSE_CANCEL);
  mainwin_action_anonymize();
  EXPECT_EQ(h.checking->name, "Checking");
  script->answer(GTK_RESPONSE_OK, [](GtkDialog *d) {
    // The button names the act and carries GTK's style for destructive actions, as the names are
    // replaced in the wallet.
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_OK), "_Anonymize");
    EXPECT_TRUE(dialog_button_has_class(d, GTK_RESPONSE_OK, "destructive-action"));
  });
  mainwin_action_anonymize();
  EXPECT_NE(h.checking->name, "Checking");
  EXPECT_EQ(seen_primaries()[0], "Are you sure you want to anonymize the file?");
  // The star shows that the command counted a change and also refreshed the title.
  EXPECT_EQ(title()[0], '*');
}

TEST_F(MainWinTest, AddStoresEachAcceptedEntryAndReturnsARefusedOne) {
  Household h = household_build(GLOBALS->today);
  hub_account_populate(window);
  // The new entry form starts with the account selected in the hub, checked as "Wallet cash" in
  // the first dialog.
  ASSERT_TRUE(select_account(h.cash));
  const double before = h.cash->bal_future;
  const size_t queued = h.cash->txn_queue.size();
  // Add & Keep twice, then Close.
  script->answer(TXN_DLG_RESPONSE_ADDKEEP, [](GtkDialog *d) {
    EXPECT_EQ(txn_form_account(d), "Wallet cash");
    txn_form_type(d, "5", "entered");
  });
  script->answer(TXN_DLG_RESPONSE_ADDKEEP, [](GtkDialog *d) {
    // The kept values are there again.
    EXPECT_EQ(txn_form_memo(d), "entered");
    // The 5 typed before comes back as -5, because the form gives an expense its sign.
    EXPECT_DOUBLE_EQ(txn_form_amount(d), -5);
    // Changes only the amount; the null leaves the kept memo in place.
    txn_form_type(d, "7", nullptr);
  });
  script->answer(GTK_RESPONSE_REJECT);
  mainwin_add_transactions();
  // Nothing left over means the loop opened a dialog for every queued answer.
  EXPECT_EQ(script->pending(), 0u);
  EXPECT_EQ(h.cash->txn_queue.size(), queued + 2);
  EXPECT_EQ(GLOBALS->changes_count, 2);
  // The two entries of 5 and 7 lower the balance by 12.
  EXPECT_DOUBLE_EQ(h.cash->bal_future, before - 12);
  EXPECT_EQ(title()[0], '*');
  EXPECT_TRUE(sensitive(MW_MI_SAVE));

  // A refused add (a transfer whose other side is not given) comes back
  // with its values.
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    return static_cast<int>(XFER_CHOOSER_CANCEL);
  };
  script->answer(TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
    txn_form_type(d, "9", "to savings");
    txn_form_transfer_to(d, "Savings");
  });
  // The loop opens the form again instead of dropping the entry, so nothing typed is lost when an
  // add is refused.
  script->answer(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    EXPECT_DOUBLE_EQ(txn_form_amount(d), -9);
    EXPECT_EQ(txn_form_memo(d), "to savings");
  });
  mainwin_add_transactions();
  core_callouts_reset();
  // The refused transfer left no trace: the queue and the change counter are the same as after the
  // first two entries.
  EXPECT_EQ(h.cash->txn_queue.size(), queued + 2);
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

TEST_F(MainWinTest, AboutBoxTexts) {
  GtkWidget *dialog = mainwin_about_dialog_new();
  GtkAboutDialog *about = GTK_ABOUT_DIALOG(dialog);
  const std::string version = gtk_about_dialog_get_version(about);
  EXPECT_EQ(version.rfind("5.10.4\n<small>Running against GTK+ ", 0), 0u) << version;
  // These functions report the GTK library in use at run time, which can differ from the one the
  // program was built with.
  EXPECT_NE(version.find(std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version())),
            std::string::npos);
  EXPECT_EQ(gtk_about_dialog_get_license_type(about), GTK_LICENSE_GPL_2_0);
  EXPECT_STREQ(gtk_about_dialog_get_website_label(about), "Visit the Jarvelle website");
  EXPECT_EQ(std::string(gtk_about_dialog_get_website(about)).rfind("https://", 0), 0u);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));

  // A link is handled when the desktop opened it.
  bool opened = false;
  jv_open_external_launcher_set([&](const std::string &) { return opened = true; });
  gboolean handled = FALSE;
  // Emits the signal directly and collects the handler's answer. TRUE keeps GTK's own handler from
  // opening the link a second time.
  g_signal_emit_by_name(dialog, "activate-link", "https://example.org/", &handled);
  jv_open_external_launcher_set(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(handled);
  gtk_widget_destroy(dialog);
}

TEST_F(MainWinTest, WelcomeKeepsItsCheckOnEveryResponse) {
  PREFS->ShowWelcome = true;
  script->answer(GTK_RESPONSE_CLOSE, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_CLOSE), "_Close");
    std::vector<std::string> buttons;
    // A check button is also a button to GTK, so the search returns it too and it is filtered out
    // here. Buttons without a label are skipped as well.
    for (GtkWidget *b : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_BUTTON)) {
      const char *l = gtk_button_get_label(GTK_BUTTON(b));
      if (l && !GTK_IS_CHECK_BUTTON(b)) buttons.push_back(l);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"Open _last opened file", "Create a _new file",
                                                 "_Open an existing file", "Open the _example file",
                                                 "Read Jarvelle _Manual", "Configure _preferences", "_Close"}));
    auto checks = widgets_of_type(GTK_WIDGET(d), GTK_TYPE_CHECK_BUTTON);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(checks[0])));
    // Unticked inside the dialog and then left through Close, to show that the choice is kept even
    // when no action is picked.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(checks[0]), FALSE);
    mainwin_shot(GTK_WIDGET(d), "welcome");
  });
  mainwin_welcome_dialog();
  EXPECT_FALSE(PREFS->ShowWelcome);
  EXPECT_EQ(script->seen()[0].title, "Welcome to Jarvelle");

  // The manual: the help index.
  std::vector<std::string> opened;
  jv_open_external_launcher_set([&](const std::string &uri) {
    opened.push_back(uri);
    return true;
  });
  script->answer(6);
  mainwin_welcome_dialog();
  jv_open_external_launcher_set(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(g_str_has_suffix(opened[0].c_str(), "/help/index.html")) << opened[0];
}

TEST_F(MainWinTest, HelpOpensTheInstalledManualAndReleaseNotes) {
  // Pairs each menu item with the end of the path it must open, as the part before it depends on
  // the installation.
  struct Case {
    int item;
    const char *suffix;
  } cases[] = {{MW_MI_HELP, "/help/index.html"}, {MW_MI_RELEASE_NOTES, "/datas/ChangeLog.txt"}};
  for (const Case &c : cases) {
    std::vector<std::string> opened;
    jv_open_external_launcher_set([&](const std::string &uri) {
      opened.push_back(uri);
      return true;
    });
    gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[c.item]));
    jv_open_external_launcher_set(nullptr);
    ASSERT_EQ(opened.size(), 1u) << c.suffix;
    EXPECT_TRUE(g_str_has_suffix(opened[0].c_str(), c.suffix)) << opened[0];
    // Turns the address back into a local path, undoing any escaping, and gives null if it is no
    // valid file address. The string is freed at the end of each round.
    g_autofree gchar *path = g_filename_from_uri(opened[0].c_str(), nullptr, nullptr);
    // Goes beyond the address itself: the file has to be there, so a help page missing from the
    // installation fails this test.
    EXPECT_TRUE(path && exists(path)) << opened[0];
  }
}

TEST_F(MainWinTest, WelcomeOffersTheLastFileOnlyWhenThereIsOne) {
  const std::string store = join(app_config_dir_get(), "lastopenedfiles");
  const std::string wallet = join(work, "last.xjv");
  // Only this file is created; gone.xjv never is, so the second case has a stored name with no
  // file behind it.
  write_file(wallet, "<jarvelle/>");
  struct Case {
    const char *name;
    std::string stored;  // empty: no store at all
    bool offered;
  } cases[] = {
      {"first start", "", false},
      {"vanished file", join(work, "gone.xjv"), false},
      {"file there", wallet, true},
  };
  for (const Case &c : cases) {
    // Every case starts without a store, so the name from the case before cannot leak into it.
    g_remove(store.c_str());
    if (!c.stored.empty()) write_file(store, "[Jarvelle]\nLastOpenedFile=" + c.stored + "\n");
    // The dialog runs within the same round of the loop, so holding the case by reference is fine.
    script->answer(GTK_RESPONSE_CLOSE, [&c](GtkDialog *d) {
      if (!c.offered) mainwin_shot(GTK_WIDGET(d), "welcome-without-last-file");
      for (GtkWidget *b : widgets_of_type(GTK_WIDGET(d), GTK_TYPE_BUTTON)) {
        // g_strcmp0 accepts null, which is what a button without a label returns.
        if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(b)), "Open _last opened file") == 0) {
          EXPECT_EQ(gtk_widget_get_sensitive(b), c.offered) << c.name;
        }
      }
    });
    mainwin_welcome_dialog();
  }
  g_remove(store.c_str());
}

TEST_F(MainWinTest, FocusOnANewDayRecomputesTheHome) {
  Household h = household_build(GLOBALS->today);
  hub_account_populate(window);
  const uint32_t today = GLOBALS->today;
  // Dated on the real today, so it counts as future only while the program believes it is the day
  // before.
  Transaction t = make_txn(h.cash->key, today, -1, "today");
  Transaction *stored = txn_add(nullptr, false, &t);
  ASSERT_NE(stored, nullptr);
  // The window was last refreshed yesterday: today's transaction was future.
  GLOBALS->today = today - 1;
  // Fills the lists with the date set back by one day, which puts the entries of today into the
  // future list.
  hub_txn_lists_populate(rec);
  GtkTreeModel *future = gtk_tree_view_get_model(GTK_TREE_VIEW(hub_txn_list_get(rec, HUB_TXN_FUTURE)));
  const int before = gtk_tree_model_iter_n_children(future, nullptr);

  // The event is built by hand and sent straight to the handler, so the test does not depend on a
  // window manager giving focus.
  GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.in = TRUE;
  gboolean handled = FALSE;
  g_signal_emit_by_name(window, "focus-in-event", event, &handled);
  gdk_event_free(event);
  // FALSE lets GTK go on with its own focus handling after the home has been refreshed.
  EXPECT_FALSE(handled);
  // The handler reads the day again instead of trusting the stored one, so the date set back above
  // is corrected.
  EXPECT_EQ(GLOBALS->today, today);
  // The transactions of today, this one among them, are no longer future.
  int of_today = 0;
  // The sample household may have entries of its own dated today, so they are counted instead of
  // assuming one. Closed accounts are left out of the count, and each match adds 1.
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue) of_today += !(acc->flags & ACC_CLOSED) && txn->date == today;
  ASSERT_GE(of_today, 1);
  EXPECT_EQ(gtk_tree_model_iter_n_children(future, nullptr), before - of_today);
}

TEST_F(MainWinTest, MovesAndResizesAreKept) {
  GdkEvent *event = gdk_event_new(GDK_CONFIGURE);
  // The resize comes first and the events are run, so the window already has its new size when the
  // handler is called.
  gtk_window_resize(GTK_WINDOW(window), 900, 700);
  settle();
  gboolean handled = FALSE;
  // The event's own fields are still zero. The stored size must match the window's, so the handler
  // has to ask the window and not the event.
  g_signal_emit_by_name(window, "configure-event", event, &handled);
  gdk_event_free(event);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window), &w, &h);
  EXPECT_EQ(PREFS->Wal.w, w);
  EXPECT_EQ(PREFS->Wal.h, h);
  EXPECT_EQ(PREFS->Wal.s, 0);
}

TEST_F(MainWinTest, BottomListsSwitchedOffAreNotRefilled) {
  Household h = household_build(GLOBALS->today);
  PREFS->WalUpcoming = false;
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  // The refresh skips lists that are hidden, so they are still empty although the wallet has
  // templates.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list)), nullptr), 0);
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(hub_txn_list_get(rec, HUB_TXN_FUTURE))), nullptr), 0);
  // Switched on they are filled before they show.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_BOTTOM_LISTS]), FALSE);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_BOTTOM_LISTS]), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(rec->bottom_box));
  // Filled by the switch alone, with no refresh in between: one row for each of the four scheduled
  // entries expected from the household.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list)), nullptr), 4);
  EXPECT_GT(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(hub_txn_list_get(rec, HUB_TXN_FUTURE))), nullptr), 0);
  (void)h;
}

TEST_F(MainWinTest, ExportAsQifWritesEveryAccount) {
  household_build(GLOBALS->today);
  PREFS->ExportPath = work;
  // The name is given without an extension, and the export is expected to add it, as the file is
  // read back as all.qif.
  answer_chooser(work, "all");
  gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[MW_MI_EXPORT_QIF]));
  const std::string qif = read_file(join(work, "all.qif"));
  EXPECT_NE(qif.find("!Account"), std::string::npos);
  // Finding this account by name shows that the export goes beyond the account header to the
  // household's own accounts.
  EXPECT_NE(qif.find("Holiday account"), std::string::npos);

  // A file that cannot be written is reported, naming it.
  const std::string blocked = join(work, "blocked");
  g_mkdir(blocked.c_str(), 0700);
  // A directory with the target's name makes the write fail for any user, even one whom file
  // permissions would not stop.
  g_mkdir(join(blocked, "x.qif").c_str(), 0700);
  answer_chooser(blocked, "x.qif");
  // Answers the error message that the failed export opens; it is the last dialog seen, so the
  // checks below read it from the back.
  script->answer(GTK_RESPONSE_OK);
  gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[MW_MI_EXPORT_QIF]));
  EXPECT_EQ(script->seen().back().primary, "File error");
  EXPECT_NE(script->seen().back().secondary.find("x.qif"), std::string::npos) << script->seen().back().secondary;
}

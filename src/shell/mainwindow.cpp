// The main window: its record, layout, update function and own handlers,
// and the reset of the home panels when the wallet is replaced.
#include "shell/mainwindow.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "shell/app-dialogs.h"
#include "shell/app.h"
#include "shell/hub-account.h"
#include "shell/hub-scheduled.h"
#include "shell/hub-time.h"
#include "shell/hub-total.h"
#include "shell/hub-transaction.h"
#include "shell/list-operation.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// The pending close of a quit request; it goes with the window.
guint s_quit_source = 0;

// The item and tool arrays and the button pointers start out null, so a slot that was never filled
// is passed over here and the callers need no test of their own.
void set_sensitive(GtkWidget *widget, bool sensitive) {
  if (widget) gtk_widget_set_sensitive(widget, sensitive);
}

// The account of the selected row of the accounts tree; only account rows
// (below a group heading) count.
Account *selected_account_get(MainWindow *rec) {
  if (!rec->acc_view) return nullptr;
  // gtk_tree_selection_get_selected works with single selection; giving this tree a multiple mode
  // would break the lookup. With no row selected the answer is nullptr.
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view));
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(sel, &model, &iter)) return nullptr;
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  // A group heading has path depth 1 and a row below it depth 2. The kind is tested as well, so a
  // deeper row of another kind also gives nullptr.
  if (!path || gtk_tree_path_get_depth(path) < 2) return nullptr;
  int kind = -1;
  gpointer data = nullptr;
  gtk_tree_model_get(model, &iter, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &data, -1);
  return kind == HUB_ACC_ROW_ACCOUNT ? static_cast<Account *>(data) : nullptr;
}

void update_title(MainWindow *rec) {
  // With the path /data/home.dat, the wallet title Home and a changes_count of 3, the window title
  // reads "*home.dat - Home - Jarvelle"; at a count of 0 the star goes.
  g_autofree gchar *base = g_path_get_basename(GLOBALS->path.empty() ? "" : GLOBALS->path.c_str());
  rec->title = take_string(g_strdup_printf("%s%s - %s - Jarvelle", GLOBALS->changes_count != 0 ? "*" : "", base,
                                           GLOBALS->title.c_str()));
  gtk_window_set_title(GTK_WINDOW(rec->window), rec->title.c_str());
}

// Some widgets are set twice below and the last call wins, so the order is part of the rules: the
// budget entries end up following the category count and the two Show entries the selected
// account, whatever the earlier loops gave them.
void update_sensitive(MainWindow *rec) {
  auto &mi = rec->item;
  auto &tb = rec->tool;

  // Looked up afresh at each sensitivity update. The "changed" handler of the tree selection asks
  // for one, which keeps this borrowed pointer in step with the selected row.
  rec->selected_account = selected_account_get(rec);
  const bool found = rec->selected_account != nullptr;
  set_sensitive(rec->acc_bt_edit, found);
  set_sensitive(rec->acc_bt_browse, app_account_can_browse(rec->selected_account));

  const bool changed = GLOBALS->changes_count != 0;
  set_sensitive(mi[MW_MI_SAVE], changed);
  set_sensitive(tb[MW_TB_SAVE], changed);
  // Reverting needs both a change to drop and a previous copy to reload.
  set_sensitive(mi[MW_MI_REVERT], changed && GLOBALS->has_prevfile);

  const bool unlocked = GLOBALS->open_windows == 0;
  for (int i : {MW_MI_ACCOUNTS, MW_MI_PAYEES, MW_MI_CATEGORIES, MW_MI_BUDGET, MW_MI_BUDGET_TABLE, MW_MI_TAGS,
                MW_MI_PREFERENCES})
    set_sensitive(mi[i], unlocked);
  for (int i : {MW_TB_ACCOUNT, MW_TB_PAYEE, MW_TB_CATEGORY, MW_TB_BUDGET}) set_sensitive(tb[i], unlocked);

  const bool accounts = account_count() > 0;
  for (int i : {MW_MI_CLOSE, MW_MI_EXPORT_QIF, MW_MI_ANONYMIZE, MW_MI_SCHEDULED, MW_MI_ADD, MW_MI_SHOW,
                MW_MI_SHOW_ALL, MW_MI_REP_STATS, MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET,
                MW_MI_REP_VEHICLE})
    set_sensitive(mi[i], accounts);
  for (int i : {MW_TB_SCHEDULED, MW_TB_SHOW, MW_TB_ADD, MW_TB_REP_STATS, MW_TB_REP_TIME, MW_TB_REP_BALANCE,
                MW_TB_REP_BUDGET, MW_TB_REP_VEHICLE})
    set_sensitive(tb[i], accounts);

  // The budget commands follow the categories only, whatever is open.
  const bool categories = category_count() >= 2;
  for (int i : {MW_MI_BUDGET, MW_MI_BUDGET_TABLE, MW_MI_ASSIGNMENTS}) set_sensitive(mi[i], categories);
  for (int i : {MW_TB_BUDGET, MW_TB_ASSIGN}) set_sensitive(tb[i], categories);

  set_sensitive(mi[MW_MI_POST_SCHEDULED], !GLOBALS->templates.empty());

  set_sensitive(mi[MW_MI_SHOW], found);
  set_sensitive(tb[MW_TB_SHOW], found);
}

void update_visual(MainWindow *rec) {
  // BarStyle 0 leaves the toolbar to the desktop's setting. Higher values are the GTK style plus
  // one: 1 gives GTK_TOOLBAR_ICONS (0) and 3 gives GTK_TOOLBAR_BOTH (2).
  if (PREFS->BarStyle == 0)
    gtk_toolbar_unset_style(GTK_TOOLBAR(rec->toolbar));
  else
    gtk_toolbar_set_style(GTK_TOOLBAR(rec->toolbar), static_cast<GtkToolbarStyle>(PREFS->BarStyle - 1));

  for (GtkWidget *view : {rec->acc_view, rec->sch_list}) {
    if (!view) continue;
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
    gtk_tree_view_columns_autosize(GTK_TREE_VIEW(view));
  }

  ui_widget_set_visible(rec->toolbar, PREFS->WalToolbar);
  ui_widget_set_visible(rec->tot_box, PREFS->WalTotalChart);
  ui_widget_set_visible(rec->tim_box, PREFS->WalTimeChart);
  ui_widget_set_visible(rec->bottom_box, PREFS->WalUpcoming);
  ui_widget_set_visible(rec->item[MW_MI_EURO_MINOR], PREFS->EuroActive);
}

void update_columns(MainWindow *rec) { hub_txn_lists_columns_apply(rec); }

// Panels switched off in the preferences are skipped to save the work, so a panel that is switched
// on again needs a refresh after its preference is set. The accounts are refreshed in any case.
void update_refresh(MainWindow *rec) {
  hub_account_refresh(rec->window);
  if (PREFS->WalTotalChart) hub_total_refresh(rec->window);
  if (PREFS->WalTimeChart) hub_time_refresh(rec->window);
  if (PREFS->WalUpcoming) {
    hub_scheduled_refresh(rec->window);
    hub_txn_lists_populate(rec);
  }
}

// Runs the window's close handling now and destroys it, whatever the
// handling answered: when this returns the window is gone.
void window_close_now(GtkWidget *window) {
  if (!GTK_IS_WINDOW(window)) return;
  // The extra reference keeps the window's memory valid through the signal and the destroy, even
  // if a handler destroys the window itself; the checks further down still read it.
  g_object_ref(window);
  bool gone = false;
  const gulong id = g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer data) {
                                       *static_cast<bool *>(data) = true;
                                     }), &gone);
  // The event is built and emitted by hand because gtk_window_close does not finish the close
  // before it returns, while callers such as mainwin_clear_all go on to drop the wallet straight
  // afterwards.
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.send_event = TRUE;
  // gdk_event_free releases the event's window, so the event must own a reference of its own.
  if (GdkWindow *gdkwin = gtk_widget_get_window(window)) event->any.window = GDK_WINDOW(g_object_ref(gdkwin));
  gboolean stop = FALSE;
  g_signal_emit_by_name(window, "delete-event", event, &stop);
  gdk_event_free(event);
  // The handler points at the local variable gone and must not outlive this call. A destroyed
  // window may have dropped its handlers already, hence the test before disconnecting.
  if (g_signal_handler_is_connected(window, id)) g_signal_handler_disconnect(window, id);
  // Emitting "delete-event" by hand destroys nothing by itself, even when the handlers agree to
  // the close, so the destroy is made here unless a handler has done it.
  if (!gone) gtk_widget_destroy(window);
  g_object_unref(window);
}

}  // namespace

// The application windows that are ledgers (they carry an account key).
std::vector<GtkWidget *> ledger_windows() {
  // The result is a copy: GTK's own list changes as windows close, so a caller that closes them
  // must not walk that list. Without an application the result is empty.
  std::vector<GtkWidget *> out;
  if (!GLOBALS->application || !GTK_IS_APPLICATION(GLOBALS->application)) return out;
  for (GList *l = gtk_application_get_windows(GTK_APPLICATION(GLOBALS->application)); l; l = l->next)
    if (g_object_get_data(G_OBJECT(l->data), "key")) out.push_back(GTK_WIDGET(l->data));
  return out;
}

namespace {

// ---------------------------------------------------------------- handlers

void mainwin_destroy(GtkWidget *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  // The item lists of the charts are in no container: they go by hand.
  if (rec->tot_list) gtk_widget_destroy(rec->tot_list);
  // The record holds a reference of its own to the list. Destroying the widget first ends its life
  // as a widget; clearing the pointer then gives that reference back.
  g_clear_object(&rec->tot_list);
  hub_total_dispose(rec);
  if (rec->tim_list) gtk_widget_destroy(rec->tim_list);
  g_clear_object(&rec->tim_list);
  hub_time_dispose(rec);
  hub_account_dispose(rec);
  g_clear_object(&rec->acc_actions);
  g_clear_object(&rec->tot_actions);
  g_clear_object(&rec->tim_actions);
  g_clear_object(&rec->sch_actions);
  // From here on mainwin_get and mainwin_record answer nullptr, so signals sent while the child
  // widgets are torn down no longer reach an update.
  if (GLOBALS->main_window == rec->window) GLOBALS->main_window = nullptr;
  // A quit timer still waiting would otherwise fire after the window is gone.
  if (s_quit_source) g_source_remove(s_quit_source);
  s_quit_source = 0;
  // The window may go while a dialog of the start sequence runs its own
  // loop, before the main loop: that one is then never entered.
  if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean mainwin_delete_event(GtkWidget *, GdkEvent *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  // A running command still uses the wallet and this record. TRUE stops the close, and the last
  // MainWinBusy to go asks for it again.
  if (rec->busy > 0) {
    rec->close_pending = true;
    return TRUE;
  }
  // Closing the ledgers handles pending events and the save question waits for an answer, so a
  // second close request can arrive in the middle; it is swallowed here.
  if (rec->closing) return TRUE;
  rec->closing = true;
  mainwin_close_ledgers();
  GdkWindow *gdkwin = gtk_widget_get_window(rec->window);
  const bool maximized = gdkwin && (gdk_window_get_state(gdkwin) & GDK_WINDOW_STATE_MAXIMIZED);
  // The layout is stored before the save question, while the widgets still exist; it therefore
  // stays stored even when the user cancels the close.
  PREFS->Wal.s = maximized ? 1 : 0;
  PREFS->WalVPaned = gtk_paned_get_position(GTK_PANED(rec->vpaned));
  PREFS->WalHPaned = gtk_paned_get_position(GTK_PANED(rec->hpaned));
  const char *page = gtk_stack_get_visible_child_name(GTK_STACK(rec->stack));
  PREFS->PnlLstTab = page ? page : "";
  const bool proceed = ui_dialog_save_changes(true);
  rec->closing = false;
  // FALSE lets GTK go on and destroy the window, TRUE keeps it open.
  return proceed ? FALSE : TRUE;
}

gboolean mainwin_configure(GtkWidget *widget, GdkEventConfigure *, gpointer) {
  GdkWindow *gdkwin = gtk_widget_get_window(widget);
  const bool maximized = gdkwin && (gdk_window_get_state(gdkwin) & GDK_WINDOW_STATE_MAXIMIZED);
  // The geometry is kept from the unmaximized state alone. A window of 1024 by 600 that is
  // maximized stays stored as 1024 by 600 with s at 1, so the next start knows the size to return
  // to.
  if (!maximized) {
    int x = 0, y = 0, w = 0, h = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
    prefs_window_geometry_set(&PREFS->Wal, x, y, w, h);
  }
  PREFS->Wal.s = maximized ? 1 : 0;
  // FALSE passes the event on to GTK's own handler, which the window needs for its layout.
  return FALSE;
}

gboolean mainwin_focus_in(GtkWidget *, GdkEventFocus *, gpointer) {
  // When app_today_refresh answers true, the balances are computed first and the change is
  // announced second, so that whoever reacts to it reads the new figures.
  if (app_today_refresh()) {
    account_balances_compute(false);
    app_wallet_changed(WalletChange::Balances);
  }
  return FALSE;
}

void mainwin_account_selection_changed(GtkTreeSelection *selection, gpointer) {
  // The tree view stands in for the record: mainwin_update finds the window from any widget inside
  // it, so the handler needs no user data.
  mainwin_update(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection)), MAINWIN_UPD_SENSITIVE);
}

void mainwin_account_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *, gpointer) {
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) return;
  int kind = -1;
  gpointer data = nullptr;
  gtk_tree_model_get(model, &iter, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &data, -1);
  if (kind == HUB_ACC_ROW_ACCOUNT && data) mainwin_action_show_txn();
}

GtkWidget *stack_page(GtkWidget *stack, GtkWidget *child, const char *name, const char *title) {
  // The name is the key kept in PnlLstTab, while the title is translated. Changing a name makes a
  // stored choice unknown, and the stack then stays on its default page.
  gtk_stack_add_titled(GTK_STACK(stack), child, name, title);
  return child;
}

}  // namespace

// ---------------------------------------------------------------- record

MainWindow *mainwin_get(GtkWidget *widget) {
  if (!widget || !GTK_IS_WIDGET(widget) || !GLOBALS || !GLOBALS->main_window) return nullptr;
  // A widget in a dialog or a popup menu has another toplevel than the main window and so gets
  // nullptr.
  GtkWidget *top = gtk_widget_get_toplevel(widget);
  if (top != GLOBALS->main_window) return nullptr;
  return record_get<MainWindow>(top);
}

MainWindow *mainwin_record() {
  return GLOBALS && GLOBALS->main_window ? mainwin_get(GLOBALS->main_window) : nullptr;
}

// ---------------------------------------------------------------- window

GtkWidget *mainwin_new() {
  g_return_val_if_fail(GLOBALS && GTK_IS_APPLICATION(GLOBALS->application), nullptr);
  GtkWidget *window = gtk_application_window_new(GTK_APPLICATION(GLOBALS->application));
  auto *rec = record_attach(window, std::make_unique<MainWindow>());
  gtk_widget_set_name(window, "jarvelle");
  rec->window = window;
  // Set before the panels are built, because mainwin_get compares against it; the mainwin_update
  // call below would do nothing without it.
  GLOBALS->main_window = window;
  // The recent-files menus need the manager.
  rec->recent = gtk_recent_manager_get_default();

  GtkWidget *mainvbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), mainvbox);

  GtkWidget *menubox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(mainvbox), menubox, FALSE, FALSE, 0);
  ui_box_pack_start_expand(menubox, mainwin_menubar_new(rec));
  gtk_box_pack_start(GTK_BOX(mainvbox), mainwin_toolbar_new(rec), FALSE, FALSE, 0);

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start_expand(mainvbox, vbox);
  rec->vpaned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  ui_box_pack_start_expand(vbox, rec->vpaned);

  rec->hpaned = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  // The first child does not grow with the window, so extra height goes to the bottom lists; the
  // inner pane likewise gives extra width to the charts.
  gtk_paned_pack1(GTK_PANED(rec->vpaned), rec->hpaned, FALSE, FALSE);
  gtk_paned_pack1(GTK_PANED(rec->hpaned), hub_account_panel_new(rec), FALSE, FALSE);
  GtkWidget *charts = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_set_homogeneous(GTK_BOX(charts), TRUE);
  gtk_paned_pack2(GTK_PANED(rec->hpaned), charts, TRUE, FALSE);
  ui_box_pack_start_expand(charts, hub_total_panel_new(rec));
  ui_box_pack_start_expand(charts, hub_time_panel_new(rec));

  rec->bottom_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_paned_pack2(GTK_PANED(rec->vpaned), rec->bottom_box, TRUE, FALSE);
  GtkWidget *sidebar = gtk_stack_sidebar_new();
  gtk_box_pack_start(GTK_BOX(rec->bottom_box), sidebar, FALSE, FALSE, 0);
  rec->stack = gtk_stack_new();
  gtk_stack_sidebar_set_stack(GTK_STACK_SIDEBAR(sidebar), GTK_STACK(rec->stack));
  ui_box_pack_start_expand(rec->bottom_box, rec->stack);
  stack_page(rec->stack, hub_scheduled_panel_new(rec), "sched", _("Scheduled"));
  stack_page(rec->stack, hub_txn_panel_new(rec, HUB_TXN_FUTURE), "futur", _("Future"));
  stack_page(rec->stack, hub_txn_panel_new(rec, HUB_TXN_REMIND), "remin", _("Remind"));

  const WindowGeometry &g = PREFS->Wal;
  gtk_window_move(GTK_WINDOW(window), g.x, g.y);
  // The normal size is set before maximizing, so that unmaximizing has a size to go back to.
  gtk_window_resize(GTK_WINDOW(window), g.w > 0 ? g.w : 1024, g.h > 0 ? g.h : 600);
  if (g.s == 1) gtk_window_maximize(GTK_WINDOW(window));

  // This shows the whole tree, including parts switched off in the preferences. The visual update
  // has to follow it to hide them again.
  gtk_widget_show_all(window);
  mainwin_update(window, MAINWIN_UPD_VISUAL);

  // Without stored positions the accounts take nine twentieths of the
  // width and the home view three fifths of the height below the bars.
  const int width = g.w > 0 ? g.w : 1024, height = g.h > 0 ? g.h : 600;
  // For the default 1024 by 600 the positions are 1024 * 9 / 20 = 460 and (600 - 90) * 3 / 5 =
  // 306. The division comes last, since 9 / 20 in integers would be 0.
  gtk_paned_set_position(GTK_PANED(rec->hpaned), PREFS->WalHPaned > 0 ? PREFS->WalHPaned : width * 9 / 20);
  gtk_paned_set_position(GTK_PANED(rec->vpaned), PREFS->WalVPaned > 0 ? PREFS->WalVPaned : (height - 90) * 3 / 5);
  if (!PREFS->PnlLstTab.empty() && gtk_stack_get_child_by_name(GTK_STACK(rec->stack), PREFS->PnlLstTab.c_str()))
    gtk_stack_set_visible_child_name(GTK_STACK(rec->stack), PREFS->PnlLstTab.c_str());

  hub_txn_lists_follow_stack(rec);

  // Before the handlers are connected: no handler runs.
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TOOLBAR]), PREFS->WalToolbar);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TOTAL_CHART]), PREFS->WalTotalChart);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_TIME_CHART]), PREFS->WalTimeChart);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_BOTTOM_LISTS]), PREFS->WalUpcoming);

  static const GtkTargetEntry targets[] = {{const_cast<gchar *>("text/uri-list"), 0, 0}};
  // With GTK_DEST_DEFAULT_ALL GTK itself does the highlighting, accepts the drop and fetches the
  // data, so handling the received data is enough.
  gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(window, "drag-data-received", G_CALLBACK(mainwin_drag_data_received), window);

  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view)), "changed",
                   G_CALLBACK(mainwin_account_selection_changed), nullptr);
  g_signal_connect(rec->acc_view, "row-activated", G_CALLBACK(mainwin_account_row_activated), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(mainwin_destroy), rec);
  g_signal_connect(window, "delete-event", G_CALLBACK(mainwin_delete_event), rec);
  g_signal_connect(window, "configure-event", G_CALLBACK(mainwin_configure), rec);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(mainwin_focus_in), nullptr);
  mainwin_commands_connect(rec);
  // The charts can show the untitled wallet too, before any file is read.
  hub_total_setup(rec);
  hub_time_setup(rec);
  return window;
}

void mainwin_update(GtkWidget *widget, int flags) {
  // The bits are tested in a fixed order that is not their numeric one: 24 lays out the columns
  // (16) before the refresh (8) fills the lists.
  MainWindow *rec = mainwin_get(widget);
  if (!rec) return;
  if (flags & MAINWIN_UPD_TITLE) update_title(rec);
  if (flags & MAINWIN_UPD_SENSITIVE) update_sensitive(rec);
  if (flags & MAINWIN_UPD_VISUAL) update_visual(rec);
  if (flags & MAINWIN_UPD_COLUMNS) update_columns(rec);
  if (flags & MAINWIN_UPD_REFRESH) update_refresh(rec);
}

void mainwin_close_ledgers() {
  for (GtkWidget *w : ledger_windows()) window_close_now(w);
  ui_events_process_pending();
}

void mainwin_clear_all(GtkWidget *widget, bool with_new_path) {
  MainWindow *rec = mainwin_get(widget);
  // The event handling below can deliver a close of the main window, which would destroy the
  // record in mid-use. The guard holds it back until this function ends; with no record it does
  // nothing.
  MainWinBusy busy(rec);
  mainwin_close_ledgers();
  // Over a copy: each window leaves the live list as it goes.
  const std::vector<GtkWidget *> reports = GLOBALS->report_windows;
  for (GtkWidget *w : reports) {
    const auto &live = GLOBALS->report_windows;
    // Closing one report may take another with it. A pointer no longer in the live list may be
    // dangling, so it is looked up there before it is touched.
    if (std::find(live.begin(), live.end(), w) != live.end()) window_close_now(w);
  }
  GLOBALS->report_windows.clear();
  ui_events_process_pending();

  if (rec) {
    // The panels are emptied before the wallet goes, as account rows hold plain pointers into it.
    hub_account_clear(rec);
    if (rec->sch_list) gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list))));
    for (GtkWidget *view : {rec->future_list, rec->remind_list})
      if (view) list_txn_store_clear(list_txn_view_get_store(view));
    hub_total_clear(rec);
    hub_time_clear(rec);
    rec->acc_showall = 0;
    // Brings the panel's actions in line with the acc_showall value just reset.
    hub_account_actions_sync(rec);
    hub_total_dispose(rec);
    hub_total_setup(rec);
    hub_time_dispose(rec);
    hub_time_setup(rec);
    ui_events_process_pending();
  }

  // Runs even when the widget has no main window: the panels are skipped then, but the wallet is
  // still replaced.
  wallet_cleanup(with_new_path);
  wallet_setup(with_new_path ? 1 : 0);
  ui_events_process_pending();
}

namespace {

// Answers every shown modal dialog as if its window had been closed.
void modal_dialogs_dismiss() {
  GList *tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next) {
    GtkWidget *w = GTK_WIDGET(l->data);
    if (GTK_IS_DIALOG(w) && gtk_window_get_modal(GTK_WINDOW(w)) && gtk_widget_get_visible(w))
      gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_DELETE_EVENT);
  }
  g_list_free(tops);
}

// A modal dialog holds the grab, which drops a close of the main window,
// and a running command holds the window back: the close is made once
// neither is the case.
gboolean quit_try(gpointer) {
  MainWindow *rec = mainwin_record();
  // Dismissing a dialog only ends its loop once control is back there, and that may open another
  // dialog. Each tick therefore tests again and returns G_SOURCE_CONTINUE until the way is free.
  if (rec && (gtk_grab_get_current() || rec->busy > 0)) {
    modal_dialogs_dismiss();
    return G_SOURCE_CONTINUE;
  }
  // The source ends with this call, so its id is forgotten. If the user cancels the save question,
  // a later quit request can then start a new timer.
  s_quit_source = 0;
  if (rec) gtk_window_close(GTK_WINDOW(rec->window));
  return G_SOURCE_REMOVE;
}

}  // namespace

void mainwin_quit_request() {
  if (!mainwin_record()) return;
  modal_dialogs_dismiss();
  // Repeated requests share one timer, which tries every 50 milliseconds.
  if (!s_quit_source) s_quit_source = g_timeout_add(50, quit_try, nullptr);
}

// Guards nest by counting: a command that calls mainwin_clear_all takes busy from 1 to 2 and back
// to 1, and a held close still waits for the outer guard.
MainWinBusy::MainWinBusy(MainWindow *rec) : rec_(rec) {
  if (rec_) ++rec_->busy;
}

MainWinBusy::~MainWinBusy() {
  // The decrement sits inside the condition and runs whenever there is a record. Only the guard
  // that brings busy to 0 goes on, and only if a close was asked for.
  if (!rec_ || --rec_->busy > 0 || !rec_->close_pending) return;
  // Cleared before the new request, so that a close the user then cancels is not repeated by the
  // next guard.
  rec_->close_pending = false;
  gtk_window_close(GTK_WINDOW(rec_->window));
}

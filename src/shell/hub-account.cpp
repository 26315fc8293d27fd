/*
 * Fills the tree of accounts with group sums and runs its toolbar. A rebuild goes one way:
 * hub_account_populate empties the tree, sorts the accounts into named groups, sums them, then
 * inserts rows holding bare pointers to those groups and accounts. hub_account_refresh keeps the
 * groups and only sums again, so it suits changed balances but not an account that was added,
 * removed or moved between groups. The grouping lives in the preferences and the show-all switch
 * in the window record; the toolbar actions write there first and then rebuild.
 */
#include "shell/hub-account.h"

#include <glib/gi18n.h>

#include "core/account.h"
#include "core/group.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/records.h"
#include "shell/app.h"
#include "shell/list-account.h"
#include "shell/hub-panel.h"
#include "shell/mainwindow.h"
#include "widgets/ui-print.h"
#include "widgets/ui-widgets.h"

namespace {

// Null when there is no window record or no view yet, and callers then leave the tree alone. The
// cast needs the view's model to be the tree store itself, so a sort or filter model cannot be put
// between them.
GtkTreeStore *acc_store(MainWindow *rec) {
  return rec && rec->acc_view ? GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view))) : nullptr;
}

// The name of the group an account goes into; empty to leave it out.
std::string account_group_name(const Account *acc, int show_by) {
  // The name is also the key in hub_account_groups_build: accounts with the same bankname text
  // share a group, and those without one gather under the placeholder.
  if (show_by == 1) return acc->bankname.empty() ? _("(no institution)") : acc->bankname;
  if (show_by == 2) {
    // An account with grp 0, with a group that group_get does not find, or with the group of key 0
    // falls under the placeholder.
    const Group *grp = acc->grp ? group_get(acc->grp) : nullptr;
    return grp && grp->key != 0 ? grp->name : _("(no group)");
  }
  // Reached for a show_by other than 1 and 2, so type is the default grouping. An empty result
  // makes hub_account_groups_build drop the account.
  const char *label = ui_keylabel_get_label(labels_account_type, acc->type);
  return label ? label : "";
}

// The position of the type's row in the account type table.
int account_type_order(const Account *acc) {
  // The table ends at the first row without a label or at LABEL_TABLE_MAX_ROWS. A type in the
  // third row gives 2; a type that is not found gives 0, just like the first row.
  for (int i = 0; i < LABEL_TABLE_MAX_ROWS && labels_account_type[i].label; ++i)
    if (labels_account_type[i].key == acc->type) return i;
  return 0;
}

void hub_account_action_groupby(GSimpleAction *action, GVariant *parameter, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  const char *value = parameter ? g_variant_get_string(parameter, nullptr) : "";
  // A value other than "bank" and "group" is stored as 0, by type. This comes before the rebuild
  // because hub_account_populate reads the preference, not the state of the action.
  PREFS->AccShowBy = g_strcmp0(value, "bank") == 0 ? 1 : g_strcmp0(value, "group") == 0 ? 2 : 0;
  // An action with its own activate handler does not change its state by itself; this line moves
  // the mark in the menu.
  g_simple_action_set_state(action, g_variant_new_string(value));
  hub_account_populate(rec->window);
}

void hub_account_action_showall(GSimpleAction *action, GVariant *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  g_autoptr(GVariant) old = g_action_get_state(G_ACTION(action));
  const bool value = !g_variant_get_boolean(old);
  // Set before the rebuild, which takes the switch from the window record.
  rec->acc_showall = value ? 1 : 0;
  hub_account_populate(rec->window);
  g_simple_action_set_state(action, g_variant_new_boolean(value));
}

void hub_account_action_clipboard(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  g_autoptr(GString) text = list_acc_to_text(rec->acc_view, 1);
  GtkClipboard *clipboard = gtk_clipboard_get_default(gdk_display_get_default());
  // GTK copies the text, so the string can be freed when the function returns.
  gtk_clipboard_set_text(clipboard, text->str, static_cast<gint>(text->len));
}

void hub_account_action_print(GSimpleAction *, GVariant *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  g_autoptr(GString) text = list_acc_to_text(rec->acc_view, 2);
  print_list_text_run(GTK_WINDOW(rec->window), text->str, nullptr, _("Your accounts"), nullptr, nullptr, 0);
}

void on_browse(GtkButton *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  // Read at the moment of the click. It is null after hub_account_clear until it is set again.
  app_account_browse(rec->selected_account);
}

void on_edit(GtkButton *, gpointer data) { mainwin_action_accounts(static_cast<MainWindow *>(data)->selected_account); }

GtkWidget *linked_box(GtkWidget *a, GtkWidget *b) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);
  ui_box_pack_start(box, a);
  ui_box_pack_start(box, b);
  return box;
}

}  // namespace

GtkWidget *hub_account_panel_new(MainWindow *rec) {
  rec->acc_view = list_acc_view_new();
  GtkWidget *panel = hub_panel_list_new(rec->acc_view, 0, 6, 6, 6, nullptr);
  GtkWidget *bar = hub_panel_bar_new();
  ui_box_pack_start(panel, bar);
  ui_box_pack_start(bar, make_label_heading(_("Your accounts")));

  // The third field is the parameter type and the fourth the first state as GVariant text, hence
  // the inner quotes in 'type'. These are only starting values; hub_account_actions_sync brings in
  // the current choices.
  static const GActionEntry entries[] = {
      {"groupby", hub_account_action_groupby, "s", "'type'", nullptr, {}},
      {"showall", hub_account_action_showall, nullptr, "false", nullptr, {}},
      {"clipboard", hub_account_action_clipboard, nullptr, nullptr, nullptr, {}},
      {"print", hub_account_action_print, nullptr, nullptr, nullptr, {}},
  };
  rec->acc_actions = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(rec->acc_actions), entries, G_N_ELEMENTS(entries), rec);
  // The part after the double colon is handed to the action as its string parameter, so it must
  // match the words hub_account_action_groupby compares with. GTK marks the entry whose value
  // equals the state.
  g_autoptr(GMenuModel) menu = hub_panel_menu_new({
      {nullptr, {{N_("Copy to clipboard"), "actions.clipboard"}, {N_("Print..."), "actions.print"}}},
      {N_("Group by"),
       {{N_("type"), "actions.groupby::type"},
        {N_("group"), "actions.groupby::group"},
        {N_("institution"), "actions.groupby::bank"}}},
      {nullptr, {{N_("Show all"), "actions.showall"}}},
  });
  ui_box_pack_end(bar, hub_panel_menu_button_new("emblem-system-symbolic", _("Copy, print or group the accounts"), menu, G_ACTION_GROUP(rec->acc_actions)));

  rec->acc_bt_expand = make_image_button("list-expand-all-symbolic", _("Expand all"));
  rec->acc_bt_collapse = make_image_button("list-collapse-all-symbolic", _("Collapse all"));
  ui_box_pack_end(bar, linked_box(rec->acc_bt_expand, rec->acc_bt_collapse));
  rec->acc_bt_browse = make_image_button("open-in-browser-symbolic", _("Browse Website"));
  rec->acc_bt_edit = make_image_button("document-edit-symbolic", _("Edit"));
  ui_box_pack_end(bar, linked_box(rec->acc_bt_browse, rec->acc_bt_edit));

  // Connected swapped, the GTK function gets the view as its first argument instead of the button
  // and needs no wrapper.
  g_signal_connect_swapped(rec->acc_bt_expand, "clicked", G_CALLBACK(gtk_tree_view_expand_all), rec->acc_view);
  g_signal_connect_swapped(rec->acc_bt_collapse, "clicked", G_CALLBACK(gtk_tree_view_collapse_all), rec->acc_view);
  g_signal_connect(rec->acc_bt_browse, "clicked", G_CALLBACK(on_browse), rec);
  g_signal_connect(rec->acc_bt_edit, "clicked", G_CALLBACK(on_edit), rec);
  return panel;
}

HubAccountGroupTable hub_account_groups_build(int show_by, bool show_all) {
  HubAccountGroupTable table;
  const size_t n = GLOBALS->account_table.size();
  for (auto &[key, acc] : GLOBALS->account_table) {
    if (!show_all && (acc->flags & ACC_NOSUMMARY)) continue;
    std::string name = account_group_name(acc.get(), show_by);
    // An account whose type has no label is left out.
    if (show_by != 1 && show_by != 2 && name.empty()) continue;
    // A new name yields an empty pointer, filled just below. The map orders the groups by name,
    // and hub_account_populate inserts them in that order.
    auto &group = table[name];
    if (!group) {
      group = std::make_unique<HubAccountGroup>();
      group->name = name;
      group->accounts.reserve(n);
    }
    // The group only borrows the account, which account_table goes on owning.
    group->accounts.push_back(acc.get());
  }
  return table;
}

void hub_account_compute(HubAccountGroupTable *table, HubAccountGroup *grand) {
  if (!table || !grand) return;
  // The sums restart from zero because hub_account_refresh runs this again on the same objects;
  // otherwise they would grow with each call.
  grand->cleared = grand->reconciled = grand->today = grand->future = 0;
  for (auto &[name, group] : *table) {
    group->total_row = 1;
    group->cleared = group->reconciled = group->today = group->future = 0;
    for (const Account *acc : group->accounts) {
      // The account stays listed but adds to no sum: with 100 in one account and 40 in a flagged
      // one, both in the base currency, the group total is 100.
      if (acc->flags & ACC_OUTFLOWSUM) continue;
      group->cleared += jv_amount_to_base(acc->bal_clear, acc->curr);
      group->reconciled += jv_amount_to_base(acc->bal_recon, acc->curr);
      group->today += jv_amount_to_base(acc->bal_today, acc->curr);
      group->future += jv_amount_to_base(acc->bal_future, acc->curr);
    }
    // A single account in the base currency already shows the same values.
    if (group->accounts.size() == 1 && group->accounts[0]->curr == GLOBALS->curr) group->total_row = 0;
    // An account is in one group only, so adding up the group sums counts none twice.
    grand->cleared += group->cleared;
    grand->reconciled += group->reconciled;
    grand->today += group->today;
    grand->future += group->future;
  }
}

void hub_account_populate(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  GtkTreeStore *store = acc_store(rec);
  if (!store) return;
  // Has to come first: the old rows point at groups that the assignment below frees.
  hub_account_clear(rec);

  rec->acc_groups = hub_account_groups_build(PREFS->AccShowBy, rec->acc_showall != 0);
  rec->acc_grand = std::make_unique<HubAccountGroup>();
  // Runs before the rows are inserted because it sets total_row, which decides whether a group
  // gets a total row.
  hub_account_compute(&rec->acc_groups, rec->acc_grand.get());

  const bool by_type = PREFS->AccShowBy != 1 && PREFS->AccShowBy != 2;
  int count = 0;
  for (auto &[name, group] : rec->acc_groups) {
    ++count;
    // Grouped by type, the accounts of a group share one type label, so the first account gives
    // the position. The other groupings store 0.
    const int order = by_type && !group->accounts.empty() ? account_type_order(group->accounts[0]) : 0;
    GtkTreeIter heading, child;
    // What LST_DSPACC_DATAS points at depends on LST_DSPACC_KIND: an Account for account rows, a
    // HubAccountGroup for headings, totals and the grand total. Check the kind before casting the
    // pointer.
    gtk_tree_store_insert_with_values(store, &heading, nullptr, -1, LST_DSPACC_KIND, HUB_ACC_ROW_GROUP, LST_DSPACC_POS,
                                      order, LST_DSPACC_DATAS, group.get(), -1);
    for (Account *acc : group->accounts)
      gtk_tree_store_insert_with_values(store, &child, &heading, -1, LST_DSPACC_KIND, HUB_ACC_ROW_ACCOUNT, LST_DSPACC_DATAS,
                                        acc, -1);
    if (group->total_row)
      gtk_tree_store_insert_with_values(store, &child, &heading, -1, LST_DSPACC_KIND, HUB_ACC_ROW_TOTAL, LST_DSPACC_DATAS,
                                        group.get(), -1);
  }
  // With a single group the grand total would only repeat that group's sums, so it takes two
  // groups to get this row.
  if (count > 1) {
    GtkTreeIter grand;
    gtk_tree_store_insert_with_values(store, &grand, nullptr, -1, LST_DSPACC_KIND, HUB_ACC_ROW_GRANDTOTAL, LST_DSPACC_DATAS,
                                      rec->acc_grand.get(), -1);
  }
  gtk_tree_view_expand_all(GTK_TREE_VIEW(rec->acc_view));
}

void hub_account_refresh(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  // acc_grand is null before the first populate and after a clear, when there is nothing to sum.
  if (!rec || !rec->acc_grand) return;
  hub_account_compute(&rec->acc_groups, rec->acc_grand.get());
  // The rows hold pointers to the groups, whose sums were just changed in place, so the store
  // needs no update.
  gtk_widget_queue_draw(rec->acc_view);
}

void hub_account_dispose(MainWindow *rec) {
  if (!rec) return;
  // This leaves the tree alone, so rows still in it would be left pointing at freed groups;
  // hub_account_clear empties the store before it comes here.
  rec->acc_groups.clear();
  rec->acc_grand.reset();
}

void hub_account_clear(MainWindow *rec) {
  if (!rec) return;
  rec->selected_account = nullptr;
  if (GtkTreeStore *store = acc_store(rec)) {
    // No row can be selected while the rows go: the cursor moving on from a
    // removed row would select the next one, and the selection handler read
    // its account.
    GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->acc_view));
    const GtkSelectionMode mode = gtk_tree_selection_get_mode(selection);
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_NONE);
    gtk_tree_store_clear(store);
    // The view gets back the mode it had, so later rows can be selected as before.
    gtk_tree_selection_set_mode(selection, mode);
  }
  hub_account_dispose(rec);
}

void hub_account_actions_sync(MainWindow *rec) {
  if (!rec || !rec->acc_actions) return;
  GActionMap *map = G_ACTION_MAP(rec->acc_actions);
  // Setting a state directly does not run the activate handler, so nothing is rebuilt or written
  // back here.
  if (GAction *a = g_action_map_lookup_action(map, "showall"))
    g_simple_action_set_state(G_SIMPLE_ACTION(a), g_variant_new_boolean(rec->acc_showall != 0));
  if (GAction *a = g_action_map_lookup_action(map, "groupby")) {
    // The reverse of the mapping in hub_account_action_groupby; the two must agree.
    const char *value = PREFS->AccShowBy == 1 ? "bank" : PREFS->AccShowBy == 2 ? "group" : "type";
    g_simple_action_set_state(G_SIMPLE_ACTION(a), g_variant_new_string(value));
  }
}

// The ledger window: its record, construction, menus, toolbar, signals,
// geometry and destruction, and the row functions that keep open ledgers in
// step with transactions changed elsewhere.
#include "shell/ledger.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <glib/gi18n.h>

#include "core/account.h"
#include "core/filter.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "entry/entry-services.h"
#include "shell/app.h"
#include "shell/list-operation.h"
#include "shell/mainwindow.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

LedgerWindow::LedgerWindow() = default;
LedgerWindow::~LedgerWindow() = default;

namespace {

// Each handler gets the record as its data. Where several names share a handler, such as the three
// statuses or the seven flags, the action passed in is what tells them apart. Menus and buttons
// use these names with the prefix \"ldgr.\", and sensitivity_apply uses them without it. A name
// changed here must be changed there too, since a name that is not found is skipped without a
// message.
const GActionEntry kActions[] = {
    {"txnadd", ledger_action_add, nullptr, nullptr, nullptr, {}},
    {"txnherit", ledger_action_add, nullptr, nullptr, nullptr, {}},
    {"txnedit", ledger_action_edit, nullptr, nullptr, nullptr, {}},
    {"txnmedit", ledger_action_multiedit, nullptr, nullptr, nullptr, {}},
    {"txnview", ledger_action_view, nullptr, nullptr, nullptr, {}},
    {"txnviewsplit", ledger_action_viewsplit, nullptr, nullptr, nullptr, {}},
    {"txnapprove", ledger_action_approve, nullptr, nullptr, nullptr, {}},
    {"txnreject", ledger_action_delete, nullptr, nullptr, nullptr, {}},
    {"stanon", ledger_action_status, nullptr, nullptr, nullptr, {}},
    {"staclr", ledger_action_status, nullptr, nullptr, nullptr, {}},
    {"starec", ledger_action_status, nullptr, nullptr, nullptr, {}},
    {"flgn", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg1", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg2", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg3", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg4", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg5", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"flg6", ledger_action_flag, nullptr, nullptr, nullptr, {}},
    {"copyamt", ledger_action_copyamt, nullptr, nullptr, nullptr, {}},
    {"newtpl", ledger_action_newtpl, nullptr, nullptr, nullptr, {}},
    {"newasg", ledger_action_newasg, nullptr, nullptr, nullptr, {}},
    {"txndel", ledger_action_delete, nullptr, nullptr, nullptr, {}},
    {"txnup", ledger_action_move, nullptr, nullptr, nullptr, {}},
    {"txndw", ledger_action_move, nullptr, nullptr, nullptr, {}},
    {"expqif", ledger_action_expqif, nullptr, nullptr, nullptr, {}},
    {"expcsv", ledger_action_expcsv, nullptr, nullptr, nullptr, {}},
    {"print", ledger_action_print, nullptr, nullptr, nullptr, {}},
    {"browse", ledger_action_browse, nullptr, nullptr, nullptr, {}},
    {"close",
     [](GSimpleAction *, GVariant *, gpointer data) {
       // Asks the window to close as its close button would, so delete-event still runs and stores
       // the column layout. Destroying the window directly would skip that handler.
       gtk_window_close(GTK_WINDOW(static_cast<LedgerWindow *>(data)->window));
     },
     nullptr, nullptr, nullptr, {}},
    {"txncopy", ledger_action_copy, nullptr, nullptr, nullptr, {}},
    {"txnpaste", ledger_action_paste, nullptr, nullptr, nullptr, {}},
    {"txnpastet", ledger_action_paste, nullptr, nullptr, nullptr, {}},
    {"txnclip", ledger_action_clip, nullptr, nullptr, nullptr, {}},
    {"txnfind",
     [](GSimpleAction *, GVariant *, gpointer data) {
       gtk_widget_grab_focus(static_cast<LedgerWindow *>(data)->en_search);
     },
     nullptr, nullptr, nullptr, {}},
    {"mrkdup", ledger_action_mrkdup, nullptr, nullptr, nullptr, {}},
    {"mrksign", ledger_action_mrksign, nullptr, nullptr, nullptr, {}},
    {"chkxfer", ledger_action_chkxfer, nullptr, nullptr, nullptr, {}},
    {"runasg", ledger_action_runasg, nullptr, nullptr, nullptr, {}},
    {"convert", ledger_action_convert, nullptr, nullptr, nullptr, {}},
};

// One accelerator per action; copying a row as text has its own, apart from
// the status None.
struct ActionAccel {
  const char *action;
  const char *accel;
};
// Names are written without the \"ldgr.\" prefix, which is how ledger_action_accel looks them up.
// An entry takes effect when its action is added to a menu, because that is where accelerators are
// registered.
const ActionAccel kAccels[] = {
    {"print", "<Ctrl>P"},          {"close", "<Ctrl>W"},         {"txncopy", "<Ctrl>C"},
    {"txnpaste", "<Ctrl>V"},       {"txnpastet", "<Ctrl><Shift>V"}, {"txnfind", "<Ctrl>F"},
    {"txnadd", "<Ctrl>N"},         {"txnherit", "<Ctrl>U"},      {"txnedit", "<Ctrl>E"},
    {"stanon", "<Ctrl><Shift>C"},  {"staclr", "<Ctrl><Shift>R"}, {"starec", "<Ctrl>R"},
    {"flgn", "<Ctrl>0"},           {"flg1", "<Ctrl>1"},          {"flg2", "<Ctrl>2"},
    {"flg3", "<Ctrl>3"},           {"flg4", "<Ctrl>4"},          {"flg5", "<Ctrl>5"},
    {"flg6", "<Ctrl>6"},           {"txnclip", "<Ctrl><Alt>C"},  {"txndel", "Delete"},
};

// Appends an item and registers its action's accelerator on the application.
void ledger_menu_item_append(GMenu *menu, const char *label, const char *action) {
  g_menu_append(menu, label, action);
  // The accelerator table holds bare names, so the part up to the dot is cut off: \"ldgr.txncopy\"
  // is looked up as \"txncopy\". A name without a dot is used whole.
  const char *name = strchr(action, '.');
  const char *accel = ledger_action_accel(name ? name + 1 : action);
  GApplication *app = g_application_get_default();
  // The application kept in the globals comes first and GLib's default one is the fallback. With
  // neither, the item is still added to the menu and simply has no accelerator.
  if (GLOBALS->application && GTK_IS_APPLICATION(GLOBALS->application)) app = G_APPLICATION(GLOBALS->application);
  if (accel && app && GTK_IS_APPLICATION(app)) {
    // GTK expects a list ended by null. The call replaces what was set for the action before, so
    // building the same menu for a second ledger does not pile up accelerators.
    const char *accels[] = {accel, nullptr};
    gtk_application_set_accels_for_action(GTK_APPLICATION(app), action, accels);
  }
}

// The caller owns the model returned. The submenus are released at the end of their scope, because
// the bar takes its own reference to each. What the ledger can never do is left out rather than
// disabled: a closed account has no paste and no tools, and the list of all accounts has no QIF
// export and no web site.
GMenuModel *ledger_menu_bar_new(LedgerWindow *l) {
  GMenu *bar = g_menu_new();
  g_autoptr(GMenu) account = g_menu_new();
  if (!l->all_accounts) ledger_menu_item_append(account, _("Export QIF..."), "ldgr.expqif");
  ledger_menu_item_append(account, _("Export CSV..."), "ldgr.expcsv");
  ledger_menu_item_append(account, _("Print..."), "ldgr.print");
  if (!l->all_accounts) ledger_menu_item_append(account, _("Browse Website"), "ldgr.browse");
  ledger_menu_item_append(account, _("Close"), "ldgr.close");
  g_menu_append_submenu(bar, _("A_ccount"), G_MENU_MODEL(account));

  g_autoptr(GMenu) edit = g_menu_new();
  if (!l->closed) {
    ledger_menu_item_append(edit, _("Copy"), "ldgr.txncopy");
    ledger_menu_item_append(edit, _("Paste"), "ldgr.txnpaste");
    ledger_menu_item_append(edit, _("Paste (today)"), "ldgr.txnpastet");
  }
  ledger_menu_item_append(edit, _("Find"), "ldgr.txnfind");
  g_menu_append_submenu(bar, _("_Edit"), G_MENU_MODEL(edit));

  if (!l->closed && !l->all_accounts) {
    g_autoptr(GMenu) tools = g_menu_new();
    ledger_menu_item_append(tools, _("Mark duplicate..."), "ldgr.mrkdup");
    ledger_menu_item_append(tools, _("Mark category sign..."), "ldgr.mrksign");
    ledger_menu_item_append(tools, _("Check internal transfer"), "ldgr.chkxfer");
    ledger_menu_item_append(tools, _("Auto. assignments"), "ldgr.runasg");
    ledger_menu_item_append(tools, _("Convert to Euro..."), "ldgr.convert");
    g_menu_append_submenu(bar, _("_Tools"), G_MENU_MODEL(tools));
  }
  return G_MENU_MODEL(bar);
}

// Built the same way for every ledger, open or closed. Items that do not apply are greyed by the
// state of their actions, which the refresh sets from the selection. The caller owns the model,
// and the sections and submenus are released here once the menu holds them.
GMenuModel *ledger_menu_context_new() {
  GMenu *menu = g_menu_new();
  g_autoptr(GMenu) s1 = g_menu_new();
  ledger_menu_item_append(s1, _("_Add..."), "ldgr.txnadd");
  ledger_menu_item_append(s1, _("_Inherit..."), "ldgr.txnherit");
  ledger_menu_item_append(s1, _("_Edit..."), "ldgr.txnedit");
  ledger_menu_item_append(s1, _("View"), "ldgr.txnview");
  ledger_menu_item_append(s1, _("View _Split"), "ldgr.txnviewsplit");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s1));

  g_autoptr(GMenu) s2 = g_menu_new();
  g_autoptr(GMenu) status = g_menu_new();
  ledger_menu_item_append(status, _("_None"), "ldgr.stanon");
  ledger_menu_item_append(status, _("_Cleared"), "ldgr.staclr");
  ledger_menu_item_append(status, _("_Reconciled"), "ldgr.starec");
  g_menu_append_submenu(s2, _("_Status"), G_MENU_MODEL(status));
  g_autoptr(GMenu) flag = g_menu_new();
  ledger_menu_item_append(flag, _("None"), "ldgr.flgn");
  ledger_menu_item_append(flag, _("Red"), "ldgr.flg1");
  ledger_menu_item_append(flag, _("Orange"), "ldgr.flg2");
  ledger_menu_item_append(flag, _("Yellow"), "ldgr.flg3");
  ledger_menu_item_append(flag, _("Green"), "ldgr.flg4");
  ledger_menu_item_append(flag, _("Blue"), "ldgr.flg5");
  ledger_menu_item_append(flag, _("Purple"), "ldgr.flg6");
  g_menu_append_submenu(s2, _("_Flag"), G_MENU_MODEL(flag));
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s2));

  g_autoptr(GMenu) s3 = g_menu_new();
  ledger_menu_item_append(s3, _("Approve"), "ldgr.txnapprove");
  ledger_menu_item_append(s3, _("Reject..."), "ldgr.txnreject");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s3));

  g_autoptr(GMenu) s4 = g_menu_new();
  ledger_menu_item_append(s4, _("_Multiple Edit..."), "ldgr.txnmedit");
  g_autoptr(GMenu) clip = g_menu_new();
  ledger_menu_item_append(clip, _("Copy raw amount as text"), "ldgr.copyamt");
  ledger_menu_item_append(clip, _("Copy transaction as text"), "ldgr.txnclip");
  g_menu_append_submenu(s4, _("Clipboard"), G_MENU_MODEL(clip));
  g_autoptr(GMenu) create = g_menu_new();
  ledger_menu_item_append(create, _("Create template..."), "ldgr.newtpl");
  ledger_menu_item_append(create, _("Create assignment..."), "ldgr.newasg");
  g_menu_append_submenu(s4, _("Create"), G_MENU_MODEL(create));
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s4));

  g_autoptr(GMenu) s5 = g_menu_new();
  ledger_menu_item_append(s5, _("_Delete..."), "ldgr.txndel");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s5));
  return G_MENU_MODEL(menu);
}

GtkWidget *tool_button(GtkWidget *box, const char *icon, const char *tooltip, const char *label,
                       const char *action) {
  GtkWidget *button = make_image_button_toolbar(icon, tooltip);
  if (label) {
    gtk_button_set_label(GTK_BUTTON(button), label);
    // GTK may hide the image of a button that has a label, depending on the desktop settings. This
    // keeps the icon beside the text.
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
  }
  // The button has no click handler. GTK finds the action in the group named \"ldgr\" on the
  // window, runs it on a click and lets the button follow its enabled state, so enabling the
  // action is all the refresh has to do.
  gtk_actionable_set_action_name(GTK_ACTIONABLE(button), action);
  ui_box_pack_start(box, button);
  return button;
}

GtkWidget *ledger_toolbar_new(LedgerWindow *l) {
  GtkWidget *bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget *g1 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(bar, g1);
  l->bt_up = tool_button(g1, "jv-go-up", _("Move transaction up"), nullptr, "ldgr.txnup");
  l->bt_down = tool_button(g1, "jv-go-down", _("Move transaction down"), nullptr, "ldgr.txndw");
  GtkWidget *g2 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(bar, g2);
  l->bt_add = tool_button(g2, "jv-ope-add", _("Add a new transaction"), _("Add"), "ldgr.txnadd");
  l->bt_herit = tool_button(g2, "jv-ope-herit", _("Inherit from the active transaction"), _("Inherit"),
                            "ldgr.txnherit");
  l->bt_edit = tool_button(g2, "jv-ope-edit", _("Edit the active transaction"), _("Edit"), "ldgr.txnedit");
  GtkWidget *g3 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(bar, g3);
  l->bt_clear = tool_button(g3, "jv-ope-cleared", _("Toggle cleared for selected transaction(s)"), nullptr,
                            "ldgr.staclr");
  l->bt_recon = tool_button(g3, "jv-ope-reconciled", _("Toggle reconciled for selected transaction(s)"), nullptr,
                            "ldgr.starec");
  l->bt_multi = tool_button(g3, "jv-ope-multiedit", _("Edit multiple transaction"), nullptr, "ldgr.txnmedit");
  l->bt_delete = tool_button(g3, "jv-ope-delete", _("Delete selected transaction(s)"), nullptr, "ldgr.txndel");
  GtkWidget *g4 = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(g4, 18);
  ui_box_pack_start(bar, g4);
  l->lb_lock = gtk_label_new(_("Reconciled changes is"));
  gtk_label_set_ellipsize(GTK_LABEL(l->lb_lock), PANGO_ELLIPSIZE_END);
  ui_box_pack_start(g4, l->lb_lock);
  // This icon is a placeholder. No tooltip is set on the switch yet, so the first refresh finds a
  // difference and sets icon, tooltip and list to the real state of the lock.
  l->im_lock = gtk_image_new_from_icon_name("jv-changes-prevent", GTK_ICON_SIZE_BUTTON);
  ui_box_pack_start(g4, l->im_lock);
  l->sw_lock = gtk_switch_new();
  gtk_widget_set_valign(l->sw_lock, GTK_ALIGN_CENTER);
  ui_box_pack_start(g4, l->sw_lock);
  return bar;
}

// Returns the bar and stores its text label through the pointer, because later updates write to
// the label directly. The label wraps, so a long message does not force the window wider.
GtkWidget *info_bar_new(GtkWidget **label) {
  GtkWidget *bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
  *label = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(*label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(*label), 0);
  ui_box_pack_start(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar)), *label);
  return bar;
}

// Adds a caption and an empty value label, and returns the value. The caption needs no pointer in
// the record, as its text does not change.
GtkWidget *total_pair(GtkWidget *box, const char *caption) {
  GtkWidget *label = gtk_label_new(caption);
  gtk_widget_set_margin_start(label, 12);
  ui_box_pack_start(box, label);
  GtkWidget *value = gtk_label_new(nullptr);
  gtk_widget_set_margin_start(value, 3);
  ui_box_pack_start(box, value);
  return value;
}

// Keeps a widget at its natural height at the top of the filter row. The scrolled area beside it
// can grow taller when its scroll bar appears, and the buttons would otherwise stretch with it.
GtkWidget *top_aligned(GtkWidget *box, GtkWidget *widget) {
  gtk_widget_set_valign(widget, GTK_ALIGN_START);
  ui_box_pack_start(box, widget);
  return widget;
}

// Declared ahead because the layout makes the first page of the list stack, while the definition
// stands with the code of the spare list.
GtkWidget *list_page_new(LedgerWindow *l);

// Builds the window from top to bottom and stores in the record the widgets used later. The record
// must already have its window, filter, account and closed state, since the menus, the filter
// widgets and the list are built from them. No handlers of the filter widgets are connected here;
// ledger_connect does that once the starting values are set.
void ledger_layout_build(LedgerWindow *l) {
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_window_set_child(l->window, vbox);

  // The menu bar takes its own reference to the model, so this one can be dropped at the end of
  // the function.
  g_autoptr(GMenuModel) bar_model = ledger_menu_bar_new(l);
  ui_box_pack_start(vbox, gtk_menu_bar_new_from_model(bar_model));

  l->bar_approve = info_bar_new(&l->lb_approve);
  l->bt_approve = gtk_button_new_with_label(_("Show"));
  ui_box_pack_start(gtk_info_bar_get_content_area(GTK_INFO_BAR(l->bar_approve)), l->bt_approve);
  ui_box_pack_start(vbox, l->bar_approve);

  l->bar_dup = info_bar_new(&l->lb_dup);
  // The number 1 is what ledger_dupbar_response tests for. The close button of the bar sends
  // GTK_RESPONSE_CLOSE instead.
  gtk_info_bar_add_button(GTK_INFO_BAR(l->bar_dup), _("_Refresh"), 1);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(l->bar_dup), TRUE);
  GtkWidget *dup_area = gtk_info_bar_get_content_area(GTK_INFO_BAR(l->bar_dup));
  GtkWidget *gap_label = make_label_xy(_("Date _gap:"), 0, 0.5);
  ui_box_pack_start(dup_area, gap_label);
  // The range limits the gap to 0 to 7 days. The value is read when the search runs, so changing
  // it has no effect until Refresh is pressed.
  l->sp_dupgap = gtk_spin_button_new_with_range(0, 7, 1);
  gtk_spin_button_set_increments(GTK_SPIN_BUTTON(l->sp_dupgap), 1, 10);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(l->sp_dupgap), 0);
  ui_label_set_mnemonic_widget(gap_label, l->sp_dupgap);
  ui_box_pack_start(dup_area, l->sp_dupgap);
  ui_box_pack_start(vbox, l->bar_dup);

  l->bar_sign = info_bar_new(&l->lb_sign);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(l->bar_sign), TRUE);
  ui_box_pack_start(vbox, l->bar_sign);

  GtkWidget *inner = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_widget_set_margin_all(inner, 6);
  ui_box_pack_start_expand(vbox, inner);

  // filter row
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  ui_box_pack_start(inner, row);
  // The quick filters can be wider than a narrow window. Scrolling sideways lets the window shrink
  // below their width, while the buttons and the search entry to the right stay in view.
  GtkWidget *scroll = make_scrolled_window(GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  ui_box_pack_start_expand(row, scroll);
  GtkWidget *quick = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_halign(quick, GTK_ALIGN_START);
  gtk_widget_set_valign(quick, GTK_ALIGN_START);
  ui_scrolled_set_child(scroll, quick);
  l->cy_range = make_daterange(nullptr, DATERANGE_CUSTOM_GREYED);
  ui_box_pack_start(quick, l->cy_range);
  // The number of days is put into the tooltip once, while the window is built. A later change of
  // the preference does not reach the tooltip of a ledger that is already open.
  g_autofree gchar *future_tip = g_strdup_printf(_("Toggle show %d days ahead"), PREFS->DateFutureNbDays);
  l->bt_future = make_image_toggle_button("jv-ope-future", future_tip);
  ui_box_pack_start(quick, l->bt_future);
  l->cy_flag = make_flag_combo(nullptr);
  ui_box_pack_start(quick, l->cy_flag);
  l->cy_type = make_combo_keylabel(nullptr, labels_txn_type_filter);
  ui_box_pack_start(quick, l->cy_type);
  l->cy_status = make_combo_keylabel(nullptr, labels_txn_status_filter);
  ui_box_pack_start(quick, l->cy_status);
  // The saved filters exist for the list of all accounts alone. For one account the pointer stays
  // null, which ledger_connect checks before connecting.
  if (l->all_accounts) {
    l->fav = ui_flt_fav_new(GTK_WINDOW(l->window), l->filter.get());
    ui_box_pack_start(quick, l->fav);
  }
  l->bt_fltedit = top_aligned(row, make_image_button("jv-filter", _("Edit filter")));
  l->bt_fltclear = top_aligned(row, make_image_button("jv-clear", _("Clear filter")));
  l->bt_fltrefresh = top_aligned(row, make_image_button("jv-view-refresh", _("Refresh results")));
  l->bt_lifeen = top_aligned(row, make_image_toggle_button("jv-life-energy", _("Toggle Life Energy")));
  l->cb_minor = top_aligned(row, gtk_check_button_new_with_mnemonic(_("Euro _minor")));
  l->en_search = make_search_entry();
  gtk_widget_set_halign(l->en_search, GTK_ALIGN_END);
  gtk_widget_set_size_request(l->en_search, 240, -1);
  top_aligned(row, l->en_search);

  // totals row
  GtkWidget *totals = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_margin_start(totals, 3);
  gtk_widget_set_margin_end(totals, 3);
  ui_box_pack_start(inner, totals);
  l->lb_summary = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(l->lb_summary), 0);
  gtk_label_set_yalign(GTK_LABEL(l->lb_summary), 0.5);
  gtk_label_set_ellipsize(GTK_LABEL(l->lb_summary), PANGO_ELLIPSIZE_END);
  gtk_label_set_selectable(GTK_LABEL(l->lb_summary), TRUE);
  gtk_label_set_justify(GTK_LABEL(l->lb_summary), GTK_JUSTIFY_CENTER);
  ui_box_pack_start_expand(totals, l->lb_summary);
  l->lb_recon = total_pair(totals, _("Reconciled:"));
  l->lb_clear = total_pair(totals, _("Cleared:"));
  l->lb_today = total_pair(totals, _("Today:"));
  l->lb_future = total_pair(totals, _("Future:"));

  // list and toolbar
  GtkWidget *listbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start_expand(inner, listbox);
  l->list_stack = gtk_stack_new();
  ui_box_pack_start_expand(listbox, l->list_stack);
  // At this point the record has no list, which tells ledger_list_new to build the first one from
  // the stored columns. The stack must exist before the page, and the page before the list can be
  // placed on it.
  l->list = ledger_list_new(l);
  ui_scrolled_set_child(list_page_new(l), l->list);
  l->toolbar = ledger_toolbar_new(l);
  gtk_style_context_add_class(gtk_widget_get_style_context(l->toolbar), "inline-toolbar");
  ui_box_pack_start(listbox, l->toolbar);
}

// ---------------------------------------------------------------- the spare list

// A page of the list stack: the list's frame and scroll bars.
GtkWidget *list_page_new(LedgerWindow *l) {
  GtkWidget *page = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_ALWAYS);
  gtk_container_add(GTK_CONTAINER(l->list_stack), page);
  // Pages are also made after the window has been shown, when no show_all follows. A hidden page
  // could not become the visible child of the stack.
  gtk_widget_show(page);
  return page;
}

// The page that does not show the list, made when there is none.
GtkWidget *list_page_other(LedgerWindow *l) {
  // The list is the direct child of its page, so its parent is the page in use. Since a page is
  // added only when there is no other, the stack holds at most two and they take turns.
  GtkWidget *shown = gtk_widget_get_parent(l->list);
  // The list returned belongs to the caller and is freed here, while the pages in it stay with the
  // stack.
  g_autoptr(GList) pages = gtk_container_get_children(GTK_CONTAINER(l->list_stack));
  for (GList *p = pages; p; p = p->next)
    if (p->data != shown) return GTK_WIDGET(p->data);
  return list_page_new(l);
}

// A view not yet in the window goes on the page the list does not hold.
GtkWidget *list_put_on_other_page(LedgerWindow *l, GtkWidget *view) {
  gtk_widget_show(view);
  GtkWidget *page = list_page_other(l);
  ui_scrolled_set_child(page, view);
  return page;
}

// Without its rows first: a list destroyed with them tells its accessible
// object of every cell of each column it removes.
void list_free(LedgerWindow *l, GtkWidget *&view) {
  if (!view) return;
  // The handlers go first, because removing the model can make the selection report a change, and
  // that would start a refresh from a view being taken apart. Matching on the record finds them
  // without their numbers.
  g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), l);
  g_signal_handlers_disconnect_by_data(view, l);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
  gtk_widget_destroy(view);
  view = nullptr;
}

// The spare goes on the other page, realized and measured there with one
// row: the view then knows the height of its rows, which it gives every
// row of the model the refill attaches instead of measuring them later.
gboolean spare_build_idle(gpointer data) {
  auto *l = static_cast<LedgerWindow *>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its number is forgotten at once. Otherwise
  // ledger_destroy would try to remove a source that no longer exists, and no later spare could be
  // queued.
  l->spare_source = 0;
  // Things may have changed since the idle was queued: a spare may exist already, or the list may
  // have been replaced by one that has not had the focus and needs none.
  if (l->list_spare || !l->list_announces) return G_SOURCE_REMOVE;
  GtkWidget *view = ledger_list_new(l);
  // Only the list shown keeps its columns in the preferences.
  list_txn_set_save_columns(view, 0);
  list_put_on_other_page(l, view);
  l->list_spare = view;
  // A row can be measured only if there is a transaction to borrow and the shown list has been
  // realized. Without that the spare is still usable, but its row height is not known in advance.
  if (!l->shown.empty() && gtk_widget_get_realized(l->list)) {
    gtk_widget_realize(view);
    ListTxnStore *store = list_txn_view_get_store(view);
    list_txn_store_append(store, l->shown.front(), l->shown.front()->amount, nullptr);
    gint width = 0;
    // The width is not used. The call is made because asking for the size makes the view measure
    // its row, and the store is emptied right after, so the borrowed transaction does not remain
    // in it.
    gtk_widget_get_preferred_width(view, &width, nullptr);
    list_txn_store_clear(store);
  }
  return G_SOURCE_REMOVE;
}

// Queues at most one build: none if a spare exists, if one is already waiting, or if the list has
// not had the focus. It can therefore be called freely after each event that might need a spare.
void spare_build_queue(LedgerWindow *l) {
  if (!l->list_spare && l->list_announces && !l->spare_source)
    l->spare_source = g_idle_add(spare_build_idle, l);
}

// Ends the wait for a painted frame. It serves the handler itself, which must run once, and the
// closing of the window. With no clock to disconnect from, clearing the number is all that is left
// to do.
void frame_clock_forget(LedgerWindow *l) {
  if (!l->spare_frame_hid) return;
  if (GdkFrameClock *clock = gtk_widget_get_frame_clock(l->window)) g_signal_handler_disconnect(clock, l->spare_frame_hid);
  l->spare_frame_hid = 0;
}

// ---------------------------------------------------------------- handlers

void ledger_destroy(GtkWidget *window, gpointer) {
  LedgerWindow *l = ledger_get(window);
  if (!l) return;
  // Pairs with the increment in ledger_window_new. The lower bound keeps the count from becoming
  // negative.
  GLOBALS->open_windows = std::max(0, GLOBALS->open_windows - 1);
  // The marks belong to the account's transactions and would otherwise show up again when the
  // account is next opened.
  if (l->dup_groups > 0) ledger_duplicates_clear(l);
  g_clear_object(&l->actions);
  // The frame handler and the idle source both hold a bare pointer to the record. They have to be
  // removed before the record goes, or they would run with a dangling pointer. The spare is freed
  // after them, so that no build can follow.
  frame_clock_forget(l);
  g_clear_handle_id(&l->spare_source, g_source_remove);
  list_free(l, l->list_spare);
  // Its edits and its column layout (stored as it closed) reach the home view.
  app_wallet_changed(WalletChange::OpenWindows | WalletChange::Transactions | WalletChange::Columns);
}

// Runs while the list still has its columns, which makes it the place to store their layout. FALSE
// lets GTK go on and destroy the window.
gboolean ledger_delete_event(GtkWidget *window, GdkEvent *, gpointer) {
  LedgerWindow *l = ledger_get(window);
  if (!l) return FALSE;
  PREFS->Acc.s = gtk_window_is_maximized(GTK_WINDOW(window)) ? 1 : 0;
  list_txn_columns_save(l->list);
  return FALSE;
}

gboolean ledger_configure_event(GtkWidget *window, GdkEventConfigure *, gpointer) {
  const bool maximized = gtk_window_is_maximized(GTK_WINDOW(window));
  PREFS->Acc.s = maximized ? 1 : 0;
  // The size and position of a maximized window are those of the screen. Leaving them out keeps
  // the last normal geometry, to which the next ledger returns when it is no longer maximized.
  if (!maximized) {
    gtk_window_get_position(GTK_WINDOW(window), &PREFS->Acc.x, &PREFS->Acc.y);
    gtk_window_get_size(GTK_WINDOW(window), &PREFS->Acc.w, &PREFS->Acc.h);
  }
  return FALSE;
}

gboolean ledger_key_press(GtkWidget *window, GdkEventKey *event, gpointer) {
  LedgerWindow *l = ledger_get(window);
  // Escape is taken over only while the search entry has the focus. Elsewhere FALSE passes the key
  // on to its usual handling.
  if (!l || event->keyval != GDK_KEY_Escape || !gtk_widget_has_focus(l->en_search)) return FALSE;
  // Emptying the entry also reports a changed search, so the list returns to its unsearched rows
  // without a separate call here.
  gtk_entry_set_text(GTK_ENTRY(l->en_search), "");
  gtk_widget_grab_focus(l->list);
  return TRUE;
}

gboolean ledger_list_button_press(GtkWidget *view, GdkEventButton *event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return FALSE;
  // The rows are drawn in the bin window and the column headers in another one, so a right click
  // on a header is left to the header.
  if (event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))) return FALSE;
  gtk_menu_popup_at_pointer(GTK_MENU(static_cast<LedgerWindow *>(data)->list_menu),
                            reinterpret_cast<GdkEvent *>(event));
  // TRUE stops the tree view from handling the click, which could change the selection. The menu
  // therefore acts on the rows that were selected before it opened.
  return TRUE;
}

gboolean ledger_lock_state_set(GtkSwitch *, gboolean state, gpointer data) {
  auto *l = static_cast<LedgerWindow *>(data);
  // the switch takes the state after this handler; the refresh reads the
  // record's copy
  l->lock = state ? 1 : 0;
  // The lock decides which commands are allowed, so they are evaluated again. The same refresh
  // ends with the lock indicator, which passes the new state on to the list.
  ledger_update(l->window, LEDGER_UPD_SENSITIVE);
  return FALSE;
}

// Must run after the widgets have their starting values: setting a toggle with its handler
// connected would start a refresh or a filter run on a window still being built. The handler
// numbers of the combos and the search entry are kept in the record.
void ledger_connect(LedgerWindow *l) {
  g_signal_connect(l->bt_approve, "clicked", G_CALLBACK(+[](GtkButton *, gpointer data) {
                     // Choosing the entry in the combo reports a change like a choice by the user,
                     // so the filter runs through the ordinary handler.
                     ui_combo_set_active_id(static_cast<LedgerWindow *>(data)->cy_status, FLT_STATUS_UNAPPROVED);
                   }), l);
  g_signal_connect(l->bar_dup, "response", G_CALLBACK(ledger_dupbar_response), l);
  g_signal_connect(l->bar_sign, "response", G_CALLBACK(ledger_signbar_response), l);
  g_signal_connect(l->sw_lock, "state-set", G_CALLBACK(ledger_lock_state_set), l);
  l->hid_range = g_signal_connect(l->cy_range, "changed", G_CALLBACK(ledger_daterange_changed), nullptr);
  l->hid_flag = g_signal_connect(l->cy_flag, "changed", G_CALLBACK(ledger_quickfilter_changed), nullptr);
  l->hid_type = g_signal_connect(l->cy_type, "changed", G_CALLBACK(ledger_quickfilter_changed), nullptr);
  l->hid_status = g_signal_connect(l->cy_status, "changed", G_CALLBACK(ledger_quickfilter_changed), nullptr);
  g_signal_connect(l->bt_future, "toggled", G_CALLBACK(ledger_daterange_changed), nullptr);
  if (l->fav)
    l->hid_fav = g_signal_connect(ui_flt_fav_get_combobox(l->fav), "changed", G_CALLBACK(ledger_favfilter_changed),
                                  l->window);
  g_signal_connect(l->bt_fltclear, "clicked", G_CALLBACK(ledger_filter_clear), nullptr);
  g_signal_connect(l->bt_fltrefresh, "clicked", G_CALLBACK(ledger_filter_refresh), nullptr);
  g_signal_connect(l->bt_fltedit, "clicked", G_CALLBACK(ledger_filter_edit), nullptr);
  g_signal_connect(l->bt_lifeen, "clicked", G_CALLBACK(ledger_lifeenergy_clicked), l);
  g_signal_connect(l->cb_minor, "toggled", G_CALLBACK(+[](GtkToggleButton *, gpointer data) {
                     auto *rec = static_cast<LedgerWindow *>(data);
                     // The refresh itself reads the check box and stores it as the display
                     // setting. The columns are fitted again afterwards, since amounts in the
                     // other currency may be wider or narrower.
                     ledger_update(rec->window, LEDGER_UPD_BALANCE);
                     gtk_tree_view_columns_autosize(GTK_TREE_VIEW(rec->list));
                   }), l);
  l->hid_search = g_signal_connect(l->en_search, "search-changed", G_CALLBACK(+[](GtkSearchEntry *entry, gpointer) {
                                     ledger_search_changed(GTK_WIDGET(entry));
                                   }), nullptr);
  g_signal_connect(l->en_search, "focus-in-event", G_CALLBACK(+[](GtkWidget *, GdkEvent *, gpointer data) -> gboolean {
                     auto *rec = static_cast<LedgerWindow *>(data);
                     // With nothing selected, the refresh disables the commands that act on rows.
                     // This matters because Delete and Ctrl+C are accelerators of such commands
                     // and also editing keys in the entry.
                     gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->list)));
                     return FALSE;
                   }), l);
}

// A null account means the list of all accounts. An open account named Main with number 12 at a
// bank called North gives \"Main : 12, North - Jarvelle\", and empty parts are skipped together
// with their separators. A closed account shows its name and the closed note, without number or
// bank.
std::string ledger_title_make(const Account *acc) {
  if (!acc) {
    g_autofree gchar *t = g_strdup_printf(_("%s - Jarvelle"), _("All transactions"));
    return t;
  }
  if (acc->flags & ACC_CLOSED) {
    g_autofree gchar *t = g_strdup_printf("%s %s - Jarvelle", acc->name.c_str(), _("(closed)"));
    return t;
  }
  std::string t = acc->name;
  if (!acc->number.empty()) t += " : " + acc->number;
  if (!acc->bankname.empty()) t += ", " + acc->bankname;
  return t + " - Jarvelle";
}

}  // namespace

// Takes the name without its prefix and returns null when the action has no accelerator, as with
// txnmedit. The string is a constant of the table and must not be freed.
const char *ledger_action_accel(const char *action) {
  for (const ActionAccel &a : kAccels)
    if (g_strcmp0(a.action, action) == 0) return a.accel;
  return nullptr;
}

// Accepts the window itself or any widget inside it and returns null for anything else. A widget
// not yet placed in a window has no window at the top, so its ledger cannot be found this way.
LedgerWindow *ledger_get(GtkWidget *widget) {
  if (!GTK_IS_WIDGET(widget)) return nullptr;
  GtkWidget *top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return nullptr;
  return record_get<LedgerWindow>(top);
}

// Makes the window and its record, without filling the list; ledger_window_init must follow. A
// null account makes the list of all accounts. The order of the steps matters: record, actions,
// layout, starting values, handlers, and then showing the window.
GtkWidget *ledger_window_new(Account *acc) {
  auto owned = std::make_unique<LedgerWindow>();
  GLOBALS->open_windows++;
  app_wallet_changed(WalletChange::OpenWindows);
  owned->filter = filter_new();

  GApplication *app = GLOBALS->application && GTK_IS_APPLICATION(GLOBALS->application)
                          ? G_APPLICATION(GLOBALS->application)
                          : g_application_get_default();
  GtkWidget *window = app && GTK_IS_APPLICATION(app) ? gtk_application_window_new(GTK_APPLICATION(app))
                                                     : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // From here the window owns the record and l is a borrowed pointer. The move leaves owned empty,
  // so the record must not be reached through it any more.
  LedgerWindow *l = record_attach(window, std::move(owned));
  l->window = window;
  gtk_widget_set_name(l->window, "ledger");
  l->acc = acc;
  l->title = ledger_title_make(acc);
  if (acc) {
    // The key identifies the window among those open: the account's key, or -1 for the list of all
    // accounts. jarvelle_app_find_window is called with the same numbers.
    g_object_set_data(G_OBJECT(l->window), "key", GINT_TO_POINTER(static_cast<int>(acc->key)));
    l->closed = (acc->flags & ACC_CLOSED) ? 1 : 0;
  } else {
    g_object_set_data(G_OBJECT(l->window), "key", GINT_TO_POINTER(-1));
    l->all_accounts = 1;
  }
  gtk_window_set_title(GTK_WINDOW(l->window), l->title.c_str());

  l->actions = g_simple_action_group_new();
  g_action_map_add_action_entries(G_ACTION_MAP(l->actions), kActions, G_N_ELEMENTS(kActions), l);
  // Menus and buttons look for \"ldgr.\" actions upwards from where they stand, so a group on the
  // window serves them all. Each ledger has its own group, and the same action name therefore acts
  // on the ledger it is used in.
  gtk_widget_insert_action_group(l->window, "ldgr", G_ACTION_GROUP(l->actions));
  g_signal_connect(l->window, "destroy", G_CALLBACK(ledger_destroy), nullptr);
  g_signal_connect(l->window, "delete-event", G_CALLBACK(ledger_delete_event), nullptr);
  g_signal_connect(l->window, "configure-event", G_CALLBACK(ledger_configure_event), nullptr);
  g_signal_connect(l->window, "key-press-event", G_CALLBACK(ledger_key_press), nullptr);
  // GTK builds the accessible object of the widget that takes the focus
  // (and keeps it).
  g_signal_connect(l->window, "set-focus", G_CALLBACK(+[](GtkWindow *, GtkWidget *focus, gpointer data) {
                     auto *rec = static_cast<LedgerWindow *>(data);
                     // Only the first focus on a given list counts, as the flag stays set until
                     // ledger_list_replace clears it. From then on a refill needs a spare list to
                     // go into, so one is scheduled.
                     if (focus && focus == rec->list && !rec->list_announces) {
                       rec->list_announces = true;
                       ledger_list_spare_schedule(rec);
                     }
                   }), l);

  ledger_layout_build(l);
  // Record, switch and list start with the same value. The handler of the switch is not connected
  // yet, so setting it does not start a refresh on the unfinished window.
  l->lock = PREFS->LockReconciled ? 1 : 0;
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), l->lock);
  list_txn_set_lockreconciled(l->list, l->lock);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->bt_future), PREFS->DateFutureNbDays > 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->cb_minor), GLOBALS->minor_display);
  ledger_connect(l);
  g_autoptr(GMenuModel) context = ledger_menu_context_new();
  l->list_menu = gtk_menu_new_from_model(context);
  // The menu is not part of the window's widget tree. Attaching it to the list gives it a path to
  // the window's action group; without that its items would find no action.
  gtk_menu_attach_to_widget(GTK_MENU(l->list_menu), l->list, nullptr);

  const WindowGeometry &g = PREFS->Acc;
  // A width or height of 0 means that no size is stored, and GTK then chooses one. The size is set
  // even for a maximized window, so that it has a normal size to return to.
  if (g.w > 0 && g.h > 0) gtk_window_set_default_size(GTK_WINDOW(l->window), g.w, g.h);
  if (g.s)
    gtk_window_maximize(GTK_WINDOW(l->window));
  else if (g.x != 0 && g.y != 0)
    gtk_window_move(GTK_WINDOW(l->window), g.x, g.y);

  gtk_widget_show_all(l->window);
  // show_all has just made the three bars visible as well. They are hidden again until an approval
  // count, a duplicate search or a sign check has something to show.
  gtk_widget_hide(l->bar_approve);
  gtk_widget_hide(l->bar_dup);
  gtk_widget_hide(l->bar_sign);
  return l->window;
}

// The second half of opening a ledger: it sorts the queue, sets up the list's options and then
// fills it. The options come before the fill, so the rows appear in their final form the first
// time.
void ledger_window_init(GtkWidget *widget) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  // The fill and the running balance go through the queue in order, so it is sorted first. The
  // list of all accounts has no queue of its own.
  if (l->acc) txn_queue_sort(l->acc->txn_queue);
  list_txn_set_showall(l->list, l->all_accounts);
  // The warning about a missing category is turned on for one account, unless that account is kept
  // out of the budget.
  if (l->acc && !(l->acc->flags & ACC_NOBUDGET)) list_txn_set_warnnocategory(l->list, 1);
  ledger_filter_clear(l->window, nullptr);
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_MINOR);
  // After the first fill: a focused list announces every row of a new model
  // to its accessibility object.
  gtk_widget_grab_focus(l->list);
}

// Builds the first list from the stored column layout, and later ones after the list now shown, so
// that a change of columns made meanwhile is kept. The view is returned unplaced and connected;
// the caller puts it on a page.
GtkWidget *ledger_list_new(LedgerWindow *l) {
  GtkWidget *view = nullptr;
  if (l->list) {
    view = list_txn_view_new_like(l->list);
  } else {
    view = list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe);
    list_txn_set_save_columns(view, 1);
  }
  ledger_selection_track(view);
  const gulong hid = g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed",
                                      G_CALLBACK(+[](GtkTreeSelection *, gpointer data) {
                                        ledger_update(static_cast<LedgerWindow *>(data)->window, LEDGER_UPD_SENSITIVE);
                                      }), l);
  // The handler number is kept on the view as well, because a spare is connected long before it is
  // shown. ledger_list_replace copies it to the record when the view takes over; until then the
  // record keeps the number of the list in use.
  g_object_set_data(G_OBJECT(view), "ledger-selection-hid", GSIZE_TO_POINTER(hid));
  if (!l->list) l->hid_selection = hid;
  g_signal_connect(view, "row-activated", G_CALLBACK(ledger_row_activated), l);
  g_signal_connect(view, "button-press-event", G_CALLBACK(ledger_list_button_press), l);
  return view;
}

// Puts off the building of a spare until the next frame has been painted, so that the work does
// not delay what the user is waiting to see. An unmapped window paints no frames, and there the
// idle is queued directly. A second call while one is waiting does nothing.
void ledger_list_spare_schedule(LedgerWindow *l) {
  if (l->spare_frame_hid) return;
  GdkFrameClock *clock = gtk_widget_get_mapped(l->window) ? gtk_widget_get_frame_clock(l->window) : nullptr;
  if (!clock) {
    spare_build_queue(l);
    return;
  }
  l->spare_frame_hid = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock *, gpointer data) {
                                          auto *rec = static_cast<LedgerWindow *>(data);
                                          // The handler removes itself first, so it runs for one
                                          // frame only and a later call can schedule again.
                                          frame_clock_forget(rec);
                                          spare_build_queue(rec);
                                        }), l);
  // An idle window may paint no further frame by itself. Asking for the phase makes sure that the
  // handler is reached.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
}

// Gives a view to fill: the spare if there is one, otherwise a new one. The spare stays in the
// record, and it is ledger_list_replace that clears the pointer, so a view taken here should be
// passed on to it.
GtkWidget *ledger_list_take_spare(LedgerWindow *l) {
  GtkWidget *view = l->list_spare;
  if (!view) return ledger_list_new(l);
  // The columns may have been changed since the spare was built, so its look is copied from the
  // shown list again.
  list_txn_view_look_copy(view, l->list);
  return view;
}

// Puts another view in the place of the list and frees the old one, carrying over focus, context
// menu, sideways scroll and handler number. It comes before the new rows are attached. The old
// page stays behind empty, ready for the next spare.
void ledger_list_replace(LedgerWindow *l, GtkWidget *view) {
  GtkWidget *old = l->list;
  GtkWidget *old_page = gtk_widget_get_parent(old);
  // The focus on the list or on one of its headers moves to its like.
  GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(l->window));
  GtkWidget *refocus = nullptr;
  if (focus == old) {
    refocus = view;
  } else if (focus && gtk_widget_is_ancestor(focus, old)) {
    g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(old));
    for (GList *c = columns; c && !refocus; c = c->next)
      if (gtk_tree_view_column_get_button(GTK_TREE_VIEW_COLUMN(c->data)) == focus)
        refocus = gtk_tree_view_column_get_button(gtk_tree_view_get_column(GTK_TREE_VIEW(view), g_list_position(columns, c)));
    if (!refocus) refocus = view;
  }
  // A column chooser still open names the old list's columns.
  if (auto *chooser = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(old), "column-chooser")))
    gtk_widget_destroy(chooser);
  // From here on the old list must not trigger refreshes, since the record is about to point at
  // the new one.
  g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(old)), l);
  g_signal_handlers_disconnect_by_data(old, l);
  // Its columns are the new list's now.
  list_txn_set_save_columns(old, 0);
  // Attaching gave the menu its reference, and detaching drops it. This extra one keeps the menu
  // alive until it is attached to the new list, after which it is released.
  g_object_ref(l->list_menu);
  gtk_menu_detach(GTK_MENU(l->list_menu));
  // A list made now goes on the page the old one does not hold.
  GtkWidget *page = gtk_widget_get_parent(view);
  if (!page) page = list_put_on_other_page(l, view);
  // The spare has become the list itself. Left in the record it would be freed twice, once as the
  // spare and once with the window, and no new spare would be built.
  if (view == l->list_spare) l->list_spare = nullptr;
  l->list = view;
  l->hid_selection = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(view), "ledger-selection-hid"));
  // The new list has not had the focus yet. If it receives it below, the focus handler sets this
  // again.
  l->list_announces = false;
  // The new page scrolls across as far as the old one did.
  GtkAdjustment *was = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(old_page));
  gtk_adjustment_configure(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(page)), gtk_adjustment_get_value(was),
                           gtk_adjustment_get_lower(was), gtk_adjustment_get_upper(was),
                           gtk_adjustment_get_step_increment(was), gtk_adjustment_get_page_increment(was),
                           gtk_adjustment_get_page_size(was));
  gtk_stack_set_visible_child(GTK_STACK(l->list_stack), page);
  // What changed on it while it was hidden is laid out now, before the rows
  // go in: the scroll to the last row of today reads the list's height.
  gtk_widget_queue_resize(view);
  gtk_container_check_resize(GTK_CONTAINER(l->window));
  // Freed before the new rows go in, so that both sets of rows are never
  // held at once.
  list_free(l, old);
  gtk_menu_attach_to_widget(GTK_MENU(l->list_menu), view, nullptr);
  g_object_unref(l->list_menu);
  // Comes after l->list has been changed, because the focus handler compares the focused widget
  // with it. When the list takes the focus, that handler also schedules the next spare, and the
  // call after this one then finds it already waiting.
  if (refocus) gtk_widget_grab_focus(refocus);
  ledger_list_spare_schedule(l);
}

// One window per key: a ledger already open is brought forward instead of being opened twice. The
// key -1 opens the list of all accounts. A key of 0, any other negative number or an unknown
// account gives null and opens nothing.
GtkWidget *ledger_window_show(int key) {
  if (GtkWindow *open = jarvelle_app_find_window(key)) {
    gtk_window_present(open);
    return GTK_WIDGET(open);
  }
  Account *acc = nullptr;
  if (key != -1) {
    acc = key > 0 ? account_get(static_cast<uint32_t>(key)) : nullptr;
    if (!acc) return nullptr;
  }
  GtkWidget *window = ledger_window_new(acc);
  if (window) ledger_window_init(window);
  return window;
}

// ---------------------------------------------------------------- keeping open ledgers in step

void ledger_txn_row_add_remove(int kind, int key, Transaction *txn) {
  if (!txn) return;
  GtkWindow *window = jarvelle_app_find_window(key);
  LedgerWindow *l = window ? ledger_get(GTK_WIDGET(window)) : nullptr;
  if (!l) return;
  ListTxnStore *store = list_txn_view_get_store(l->list);
  if (kind == LEDGER_ROW_ADD) {
    // The row goes into the store and into both vectors, which must agree with the count shown in
    // the summary. The filter is not consulted, so the new row appears even if the current filter
    // would leave it out.
    list_txn_store_append(store, txn, txn->amount, nullptr);
    l->collected.push_back(txn);
    l->shown.push_back(txn);
    l->shown_count++;
  } else if (kind == LEDGER_ROW_REMOVE) {
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      if (list_txn_model_get_txn(model, &iter) != txn) continue;
      // The count drops only when the store really gave up a row. The walk ends here, because the
      // iterator is no longer good for going on after a removal.
      if (list_txn_store_remove(store, &iter)) l->shown_count = std::max(0, l->shown_count - 1);
      break;
    }
    // The vectors hold bare pointers, so they are searched even when the store had no such row: a
    // filtered-out transaction can still be among the collected ones, and would dangle there once
    // it is deleted.
    auto shown = std::find(l->shown.begin(), l->shown.end(), txn);
    if (shown != l->shown.end()) l->shown.erase(shown);
    auto it = std::find(l->collected.begin(), l->collected.end(), txn);
    if (it != l->collected.end()) l->collected.erase(it);
  }
  ledger_update(l->window, LEDGER_UPD_BALANCE);
}

void ledger_txn_row_add_remove_all(int kind, Transaction *txn) {
  if (!txn) return;
  // The partner is looked up through the transfer link, so for a removal this must be called
  // before the link is undone or either side is deleted.
  Transaction *partner = (txn->flags & TXN_INTXFER) ? txn_xfer_partner_get(txn) : nullptr;
  ledger_txn_row_add_remove(kind, -1, txn);
  // A null partner is turned away at the start of the function, so plain transactions need no
  // check here. A transfer between accounts 3 and 7 puts both sides in the list of all accounts,
  // one in ledger 3 and the other in ledger 7.
  ledger_txn_row_add_remove(kind, -1, partner);
  ledger_txn_row_add_remove(kind, static_cast<int>(txn->account), txn);
  if (partner) ledger_txn_row_add_remove(kind, static_cast<int>(txn->dst_account), partner);
}

// Refreshes every open ledger that the given transactions touch, including those on the other side
// of a transfer, and own in any case when it is set. Null entries are skipped.
void ledger_refresh_for_txns(const std::vector<Transaction *> &txns, GtkWidget *own) {
  std::vector<LedgerWindow *> ledgers;
  // Each ledger is collected once, so a change to 50 transactions of one account refreshes its
  // ledger once and not 50 times. The refreshes start only when the collection is complete.
  auto add = [&ledgers](LedgerWindow *l) {
    if (l && std::find(ledgers.begin(), ledgers.end(), l) == ledgers.end()) ledgers.push_back(l);
  };
  auto add_key = [&add](int key) {
    // 0 stands for no account and is not looked up, while -1 is a valid key for the list of all
    // accounts.
    if (key == 0) return;
    if (GtkWindow *window = jarvelle_app_find_window(key)) add(ledger_get(GTK_WIDGET(window)));
  };
  if (own) add(ledger_get(own));
  if (!txns.empty()) add_key(-1);
  for (Transaction *txn : txns) {
    if (!txn) continue;
    add_key(static_cast<int>(txn->account));
    if (txn->flags & TXN_INTXFER)
      if (const Transaction *partner = txn_xfer_partner_get(txn)) add_key(static_cast<int>(partner->account));
  }
  for (LedgerWindow *l : ledgers) {
    // A one-account ledger re-sorts with its running balance.
    if (!l->acc) list_txn_sort_force(GTK_TREE_MODEL(list_txn_view_get_store(l->list)));
    ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  }
}

// Marks one transaction as approved and takes it out of both counts, the account's and the
// ledger's. The ledger may be null when none is open. The approval bar is not touched here: it
// follows the count at the next refresh.
void _helper_pending_sub(LedgerWindow *ledger, Transaction *txn) {
  txn->flags &= ~(TXN_IMPORTED | TXN_PENDING);
  Account *acc = account_get(txn->account);
  if (!acc) {
    // The flags are already cleared at this point, but with no account there is no count to lower,
    // so the ledger's count is left alone as well.
    g_return_if_fail_warning(G_LOG_DOMAIN, "_helper_pending_sub", "acc != NULL");
    return;
  }
  // Both counts stop at 0, so a transaction that was not counted cannot make them negative. The
  // account's flags are evaluated last, when its count is final.
  if (acc->nb_pending > 0) acc->nb_pending--;
  if (ledger && ledger->approve_count > 0) ledger->approve_count--;
  account_flags_eval(acc);
}

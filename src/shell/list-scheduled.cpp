/*
 * Builds the two scheduling lists, upcoming transactions and templates, and turns the upcoming one
 * into text. A store row carries a borrowed Template pointer in column 0, and the cell functions
 * fetch it at draw time to set text, icon and colour on the column's renderer. An integer uid
 * attached to a column ties the rest together: lookup, cell text, saved widths, the column menu,
 * the sort rule and the saved order all go through it. Both lists share the order kept in
 * PREFS->ColumnsSch, placed after the column whose uid is LST_SCH_COL_LATE. Columns must therefore
 * be appended to a view before preferences are applied or the menu is built.
 */
#include "shell/list-scheduled.h"

#include <glib/gi18n.h>

#include <memory>
#include <vector>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/scheduled.h"
#include "shell/list-operation.h"
#include "widgets/jv-label.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Attached to the view by record_new. The menu stays null for the template list; for the upcoming
// list upcoming_destroy tears it down.
struct ListSchedData {
  GtkWidget *view = nullptr;
  GtkWidget *menu = nullptr;  // the upcoming list's column chooser
};

// A column without a uid and a null column both give 0, so 0 means "no identity" and must not be
// used as the uid of a column that has to be found again.
int uid_of(GtkTreeViewColumn *column) {
  return column ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "uid")) : 0;
}

// Linear search over the view's columns; null when none carries the uid. Callers have to handle
// null, because the two lists do not have the same set of columns.
GtkTreeViewColumn *column_by_uid(GtkWidget *view, int uid) {
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  GtkTreeViewColumn *found = nullptr;
  for (GList *l = columns; l && !found; l = l->next)
    if (uid_of(GTK_TREE_VIEW_COLUMN(l->data)) == uid) found = GTK_TREE_VIEW_COLUMN(l->data);
  // Only the list nodes are freed, since the columns still belong to the view.
  g_list_free(columns);
  return found;
}

// Works on both stores because each keeps the Template pointer in column 0. The column is a plain
// G_TYPE_POINTER, so the store neither copies nor frees the template: a row must go before its
// template does. The result can be null and callers check for it.
Template *row_template(GtkTreeModel *model, GtkTreeIter *iter) {
  gpointer p = nullptr;
  gtk_tree_model_get(model, iter, 0, &p, -1);
  return static_cast<Template *>(p);
}

// A split has no single category, so its flag is tested before the category key is looked up. An
// unknown key gives an empty string rather than null.
const char *category_text(const Template *tpl) {
  if (tpl->flags & TXN_SPLIT) return _("- split -");
  const Category *cat = category_get(tpl->category);
  return cat ? cat->fullname.c_str() : "";
}

// The pointer refers to the account's own string and is valid only as long as that account and its
// name are unchanged. An unknown key gives null.
const char *account_name(uint32_t key) {
  const Account *acc = account_get(key);
  return acc ? acc->name.c_str() : nullptr;
}

// One renderer draws all rows of a column, so a colour set for one row would stay on for the next.
// Passing null switches the colour off again and has to be done for rows that need none.
void color_set(GtkCellRenderer *cell, const char *color) {
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

// ---------------------------------------------------------------- shared cells

void cell_flag(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  // A flag number of 0 means no flag and clears the icon, which the renderer may still hold from
  // the row drawn before.
  Template *tpl = row_template(model, iter);
  g_object_set(cell, "icon-name", tpl && tpl->grpflg ? ui_flag_get_icon_name(tpl->grpflg) : nullptr, nullptr);
}

void cell_nextdate(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  char buf[256] = "";
  if (tpl && tpl->nextdate) {
    // The date shown is the stored one moved by the template's weekend rule; the template itself
    // keeps its unshifted nextdate.
    GDate date = jv_date_of(scheduled_date_weekend_shift(tpl->nextdate, tpl->weekend));
    // g_date_strftime returns 0 when the result does not fit, and the buffer content is then
    // undefined, so it is reset to an empty string.
    if (g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
  }
  g_object_set(cell, "text", tpl && tpl->nextdate ? buf : nullptr, nullptr);
}

void cell_pay_icon(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  const char *icon = nullptr;
  // The transfer flag outranks the payment mode: an internal transfer gets its own icon whatever
  // paymode holds.
  if (tpl) icon = (tpl->flags & TXN_INTXFER) ? "jv-pm-intransfer" : ui_paymode_get_icon_name(tpl->paymode);
  g_object_set(cell, "icon-name", icon, nullptr);
}

// Shared by the plain text columns; the uid of the column being drawn selects the field. A new
// text column needs a case here, otherwise its cells stay blank.
void cell_text(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  const char *text = nullptr;
  if (tpl) {
    switch (uid_of(column)) {
      case LST_SCH_COL_PAYNUMBER: text = tpl->info.c_str(); break;
      case LST_SCH_COL_ACCOUNT: text = account_name(tpl->account); break;
      case LST_SCH_COL_PAYEE: text = list_payee_text(tpl); break;
      case LST_SCH_COL_CATEGORY: text = category_text(tpl); break;
      case LST_SCH_COL_MEMO: text = tpl->wording.c_str(); break;
      default: break;
    }
  }
  g_object_set(cell, "text", text, nullptr);
}

// Serves both renderers of the status column, told apart by the integer in data: 1 draws the
// reminder icon, other values the cleared, reconciled or void icon. A reminder and a status can
// thus show side by side.
void cell_clr(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  Template *tpl = row_template(model, iter);
  const char *icon = nullptr;
  if (tpl && GPOINTER_TO_INT(data) == 1) {
    if (tpl->flags & TXN_REMIND) icon = "jv-item-remind";
  } else if (tpl) {
    switch (tpl->st) {
      case TXN_STATUS_CLEARED: icon = "jv-item-clear"; break;
      case TXN_STATUS_RECONCILED: icon = "jv-item-recon"; break;
      case TXN_STATUS_VOID: icon = "jv-item-void"; break;
      default: break;
    }
  }
  g_object_set(cell, "icon-name", icon, nullptr);
}

// A uid of 0 is not stored, which leaves the column out of everything that looks columns up by
// uid.
GtkTreeViewColumn *column_new(int uid, const char *title) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  if (title) gtk_tree_view_column_set_title(column, title);
  if (uid) g_object_set_data(G_OBJECT(column), "uid", GINT_TO_POINTER(uid));
  return column;
}

// Adds a renderer and its data function, returning the renderer so the caller can set properties.
// No destroy notifier is registered, so data must be null or a packed integer, not something that
// needs freeing.
GtkCellRenderer *pack(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeCellDataFunc func, gpointer data,
                      bool expand) {
  gtk_tree_view_column_pack_start(column, cell, expand);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, data, nullptr);
  return cell;
}

// Carries no uid, so the flag column is neither saved nor moved with the others; the template list
// gives it only a sort id.
GtkTreeViewColumn *flag_column_new() {
  GtkTreeViewColumn *column = column_new(0, _("Flag"));
  GtkCellRenderer *cell = pack(column, gtk_cell_renderer_pixbuf_new(), cell_flag, nullptr, false);
  g_object_set(cell, "xalign", 0.25, nullptr);
  return column;
}

GtkTreeViewColumn *nextdate_column_new() {
  GtkTreeViewColumn *column = column_new(LST_SCH_COL_NEXTDATE, _("Next date"));
  pack(column, gtk_cell_renderer_text_new(), cell_nextdate, nullptr, true);
  return column;
}

// Pay./Num., Account, Payee, Category and Memo.
GtkTreeViewColumn *text_column_new(int uid, const char *title) {
  GtkTreeViewColumn *column = column_new(uid, title);
  if (uid == LST_SCH_COL_PAYNUMBER) pack(column, gtk_cell_renderer_pixbuf_new(), cell_pay_icon, nullptr, false);
  GtkCellRenderer *cell = pack(column, gtk_cell_renderer_text_new(), cell_text, nullptr, true);
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_min_width(column, 48);
  if (uid != LST_SCH_COL_PAYNUMBER) gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  return column;
}

// Two icon renderers share the column; the packed numbers 1 and 2 tell cell_clr which of them it
// is filling.
GtkTreeViewColumn *clr_column_new() {
  GtkTreeViewColumn *column = column_new(LST_SCH_COL_CLR, _("St."));
  pack(column, gtk_cell_renderer_pixbuf_new(), cell_clr, GINT_TO_POINTER(1), false);
  pack(column, gtk_cell_renderer_pixbuf_new(), cell_clr, GINT_TO_POINTER(2), false);
  return column;
}

GtkTreeViewColumn *amount_column_new(int uid, const char *title, GtkTreeCellDataFunc func) {
  GtkTreeViewColumn *column = column_new(uid, title);
  GtkCellRenderer *cell = pack(column, gtk_cell_renderer_text_new(), func, nullptr, true);
  g_object_set(cell, "xalign", 1.0, nullptr);
  gtk_tree_view_column_set_alignment(column, 1.0);
  return column;
}

void append(GtkWidget *view, GtkTreeViewColumn *column) { gtk_tree_view_append_column(GTK_TREE_VIEW(view), column); }

// An empty column that takes the spare width, which GTK would otherwise give to the last real
// column. It has no uid, and list_sched_columns_save_order counts on it being last.
void append_last(GtkWidget *view) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  append(view, column);
}

// Ownership of the record is handed over to record_attach; the returned pointer is borrowed and
// must not be deleted by the caller.
ListSchedData *record_new(GtkWidget *view) {
  auto *rec = record_attach(view, std::make_unique<ListSchedData>());
  rec->view = view;
  return rec;
}

// ---------------------------------------------------------------- upcoming list

// Late counts in the warning colour, kept readable on a dark list.
void cell_late(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  int late = 0;
  gtk_tree_model_get(model, iter, LST_DSPUPC_NB_LATE, &late, -1);
  std::string text = list_sched_late_left_text_get(tpl, late);
  g_object_set(cell, "text", text.empty() ? nullptr : text.c_str(), nullptr);
  // The stored colour is used only when custom colours are on and one is set. The string made by
  // jv_color_readable_on lives until the end of the statement, long enough for color_set to use
  // it.
  if (late > 0 && PREFS->CustomColors && !PREFS->ColorWarn.empty())
    color_set(cell, jv_color_readable_on(gtk_tree_view_column_get_tree_view(column), PREFS->ColorWarn.c_str()).c_str());
  else
    color_set(cell, nullptr);
}

void cell_memo(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  g_autofree gchar *memo = nullptr;
  // GTK hands out a copy of a string column, so the memo has to be freed here; g_autofree does it.
  gtk_tree_model_get(model, iter, LST_DSPUPC_MEMO, &memo, -1);
  g_object_set(cell, "text", memo, "weight", PANGO_WEIGHT_NORMAL, nullptr);
}

// The side of an upcoming amount column: the template's own amount when the
// column is on the own amount's side, the other side of a transfer else.
int upcoming_side(const Template *tpl, int uid) {
  // For a transfer of -50 the own amount is the expense: the Expense column gets the own side and
  // the Income column the other account's side. For +50 it is the reverse. Without the transfer
  // flag both columns use the own side.
  if (!(tpl->flags & TXN_INTXFER)) return SCHED_AMOUNT_OWN;
  const bool own_is_expense = tpl->amount < 0;
  return (uid == LST_SCH_COL_EXPENSE) == own_is_expense ? SCHED_AMOUNT_OWN : SCHED_AMOUNT_OTHER;
}

// The value comes from the row's store column, while the template only decides the currency. This
// matters for a transfer between accounts of different currencies, where the two amount cells of
// one row can need different ones.
void cell_upcoming_amount(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                          gpointer) {
  const int uid = uid_of(column);
  Template *tpl = row_template(model, iter);
  double value = 0;
  gtk_tree_model_get(model, iter, uid == LST_SCH_COL_EXPENSE ? LST_DSPUPC_EXPENSE : LST_DSPUPC_INCOME, &value, -1);
  // Zero leaves the cell blank, so a row with just one amount shows nothing in the opposite
  // column.
  if (!tpl || value == 0) {
    g_object_set(cell, "text", nullptr, nullptr);
    return;
  }
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, value, list_sched_amount_currency_get(tpl, upcoming_side(tpl, uid)),
                   GLOBALS->minor_display);
  g_object_set(cell, "text", buf, "weight", PANGO_WEIGHT_NORMAL, nullptr);
  color_set(cell, jv_amount_color_get(value));
}

// Ties a column uid to the preference members that hold its visibility and width, so that applying
// and saving run over the same table and cannot drift apart.
struct UpcomingColumn {
  int uid;
  int16_t Preferences::*visible;  // nullptr: always visible
  int16_t Preferences::*width;
};
constexpr UpcomingColumn kUpcomingColumns[] = {
    {LST_SCH_COL_PAYEE, &Preferences::UpcColPayV, &Preferences::UpcColPayW},
    {LST_SCH_COL_CATEGORY, &Preferences::UpcColCatV, &Preferences::UpcColCatW},
    {LST_SCH_COL_MEMO, &Preferences::UpcColMemV, &Preferences::UpcColMemW},
    {LST_SCH_COL_ACCOUNT, nullptr, &Preferences::UpcColAccW},
};

// Copies preferences to the columns; the counterpart of upcoming_columns_save. A stored width of
// -1 removes the fixed width and lets GTK choose one.
void upcoming_columns_apply(GtkWidget *view) {
  for (const UpcomingColumn &c : kUpcomingColumns) {
    GtkTreeViewColumn *column = column_by_uid(view, c.uid);
    if (!column) continue;
    if (c.visible) gtk_tree_view_column_set_visible(column, PREFS->*c.visible != 0);
    gtk_tree_view_column_set_fixed_width(column, PREFS->*c.width);
  }
}

// Runs when the view is destroyed. A column that is no longer found is skipped, which leaves its
// preferences as they were.
void upcoming_columns_save(GtkWidget *view) {
  for (const UpcomingColumn &c : kUpcomingColumns) {
    GtkTreeViewColumn *column = column_by_uid(view, c.uid);
    if (!column) continue;
    if (c.visible) PREFS->*c.visible = gtk_tree_view_column_get_visible(column) ? 1 : 0;
    const int w = list_column_width_get(column);
    // Widths that are zero or negative are stored as -1, the value that upcoming_columns_apply
    // passes on as "no fixed width".
    PREFS->*c.width = static_cast<int16_t>(w > 0 ? w : -1);
  }
}

// Looks the columns up by uid and passes them straight to the item constructor, so they must
// already be in the view. Account has no item because it cannot be hidden.
GtkWidget *upcoming_menu_new(GtkWidget *view) {
  GtkWidget *menu = gtk_menu_new();
  for (int uid : {LST_SCH_COL_PAYEE, LST_SCH_COL_CATEGORY, LST_SCH_COL_MEMO}) {
    GtkTreeViewColumn *column = column_by_uid(view, uid);
    GtkWidget *item = list_column_check_item_new(column);
    // The uid marks the check items; the separator and Reset have none, and the show handler below
    // passes over them for that reason.
    g_object_set_data(G_OBJECT(item), "uid", GINT_TO_POINTER(uid));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  GtkWidget *reset = gtk_menu_item_new_with_label(_("Reset"));
  g_signal_connect(reset, "activate", G_CALLBACK(+[](GtkMenuItem *, gpointer v) {
                     GtkWidget *tv = GTK_WIDGET(v);
                     // The preferences have to be reset first, as the two calls after it read them
                     // to set visibility, width and order.
                     prefs_upcoming_columns_reset();
                     upcoming_columns_apply(tv);
                     list_sched_columns_apply_order(tv);
                   }),
                   view);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), reset);
  // The check items follow the columns when something else changes them.
  g_signal_connect(menu, "show", G_CALLBACK(+[](GtkWidget *m, gpointer v) {
                     GList *items = gtk_container_get_children(GTK_CONTAINER(m));
                     for (GList *l = items; l; l = l->next) {
                       const int uid = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->data), "uid"));
                       GtkTreeViewColumn *c = uid ? column_by_uid(GTK_WIDGET(v), uid) : nullptr;
                       // Setting a check item to the state it already has emits nothing, so only
                       // items that disagree with their column are toggled.
                       if (c) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(l->data), gtk_tree_view_column_get_visible(c));
                     }
                     g_list_free(items);
                   }),
                   view);
  gtk_widget_show_all(menu);
  return menu;
}

void upcoming_destroy(GtkWidget *view, gpointer data) {
  auto *rec = static_cast<ListSchedData *>(data);
  // Handlers connected to "destroy" run before the widget's own cleanup, so the columns still
  // exist here and their widths can be read.
  upcoming_columns_save(view);
  if (rec->menu) gtk_widget_destroy(rec->menu);
  // GTK may emit "destroy" more than once for a widget; clearing the pointer keeps the menu from
  // being destroyed twice.
  rec->menu = nullptr;
}

// ---------------------------------------------------------------- template list

void cell_prefilled(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  g_object_set(cell, "icon-name", tpl && (tpl->dspflags & TPL_DSP_PREFILLED) ? "jv-item-prefilled" : nullptr, nullptr);
}

void cell_recurrence(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  std::string text;
  // Only a template with the TPL_SCHEDULED flag shows a recurrence: every 2 with unit 2 gives "2
  // month(s)".
  if (tpl && (tpl->recflg & TPL_SCHEDULED))
    text = take_string(g_strdup_printf("%d %s", tpl->every, _(list_sched_unit_label_get(tpl->unit))));
  g_object_set(cell, "text", text.empty() ? nullptr : text.c_str(), nullptr);
}

// Shows the template's own amount in its own account's currency; the receiving side of a transfer
// does not appear in this list.
void cell_tpl_amount(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  Template *tpl = row_template(model, iter);
  if (!tpl || tpl->amount == 0) {
    g_object_set(cell, "text", nullptr, nullptr);
    return;
  }
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, tpl->amount, list_sched_amount_currency_get(tpl, SCHED_AMOUNT_OWN),
                   GLOBALS->minor_display);
  g_object_set(cell, "text", buf, nullptr);
  color_set(cell, jv_amount_color_get(tpl->amount));
}

// A column may only go right after one of the movable columns.
gboolean tpl_column_drop(GtkTreeView *, GtkTreeViewColumn *, GtkTreeViewColumn *prev, GtkTreeViewColumn *,
                         gpointer) {
  // This relies on the numeric order of the uids: columns numbered up to LST_SCH_COL_NEXTDATE
  // refuse a drop. A drop before the first column (prev is null) or after the trailing empty
  // column also reads as 0 and is refused.
  return uid_of(prev) > LST_SCH_COL_NEXTDATE;
}

// Returns -1, 0 or 1 by comparing instead of subtracting. Amounts of 0.4 and 0.1 differ by 0.3,
// which as an int would be 0, and unsigned keys would wrap around.
template <class T>
int diff(T a, T b) {
  return (a > b) - (a < b);
}

// A null name must not reach the string comparison; when either one is missing the result is 0.
int name_compare(const char *a, const char *b) { return (a && b) ? jv_string_utf8_compare(a, b) : 0; }

const char *payee_name(uint32_t key) {
  const Payee *p = payee_get(key);
  return p ? p->name.c_str() : nullptr;
}

const char *category_name(uint32_t key) {
  const Category *c = category_get(key);
  return c ? c->fullname.c_str() : nullptr;
}

// Rows without the TXN_INCOME flag come before those with it, and the memo text decides only
// within each group. It also breaks ties between equal next dates.
int memo_rule(const Template *a, const Template *b) {
  int r = diff(a->flags & TXN_INCOME, b->flags & TXN_INCOME);
  return r ? r : jv_string_utf8_compare(a->wording.c_str(), b->wording.c_str());
}

}  // namespace

// ---------------------------------------------------------------- public

const char *list_sched_unit_label_get(int unit) {
  // N_ only marks the strings for extraction, so the caller gets the untranslated text and has to
  // pass it through gettext. A unit outside 0 to 3 gives an empty string.
  static const char *const kUnits[] = {N_("day(s)"), N_("week(s)"), N_("month(s)"), N_("year(s)")};
  return unit >= 0 && unit <= 3 ? kUnits[unit] : "";
}

// Being late takes precedence over the remaining count: 12 gives "10+ late", 9 gives "9 late", and
// 0 with a limit of 3 gives "3 left". With neither the text is empty. A null template is allowed,
// and the late part still works.
std::string list_sched_late_left_text_get(const Template *tpl, int late) {
  if (late > 9) return take_string(g_strdup_printf("10+ %s", _("late")));
  if (late > 0) return take_string(g_strdup_printf("%d %s", late, _("late")));
  if (tpl && (tpl->recflg & TPL_LIMIT)) return take_string(g_strdup_printf("%d %s", tpl->limit, _("left")));
  return {};
}

uint32_t list_sched_amount_currency_get(const Template *tpl, int side) {
  if (!tpl) return GLOBALS->curr;
  // Asking for the other side has an effect only on a transfer; any other template falls back to
  // its own account. An account that cannot be found gives the global currency.
  const bool other = side == SCHED_AMOUNT_OTHER && (tpl->flags & TXN_INTXFER);
  const Account *acc = account_get(other ? tpl->dst_account : tpl->account);
  return acc ? acc->curr : GLOBALS->curr;
}

// The userdata is the sort id under which the function was registered, so one function covers
// every sortable column of the template list. A new sortable column needs a case here as well as
// an entry in the registration list.
gint ui_tpl_listview_compare_func(GtkTreeModel *model, GtkTreeIter *ia, GtkTreeIter *ib, gpointer userdata) {
  const Template *a = row_template(model, ia);
  const Template *b = row_template(model, ib);
  // Rows with no template sort before the others in ascending order, and two of them compare
  // equal.
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  switch (GPOINTER_TO_INT(userdata)) {
    case LST_SCH_COL_FLAG: return diff(a->grpflg, b->grpflg);
    case LST_SCH_COL_NEXTDATE: {
      int r = diff(a->nextdate, b->nextdate);
      return r ? r : memo_rule(a, b);
    }
    case LST_SCH_COL_MEMO: return memo_rule(a, b);
    case LST_SCH_COL_PAYNUMBER: {
      int r = diff(a->paymode, b->paymode);
      return r ? r : jv_string_utf8_compare(a->info.c_str(), b->info.c_str());
    }
    case LST_SCH_COL_PAYEE: return name_compare(payee_name(a->payee), payee_name(b->payee));
    case LST_SCH_COL_CATEGORY: return name_compare(category_name(a->category), category_name(b->category));
    case LST_SCH_COL_CLR: return diff(a->st, b->st);
    case LST_SCH_COL_AMOUNT: return diff(a->amount, b->amount);
    case LST_SCH_COL_ACCOUNT: return name_compare(account_name(a->account), account_name(b->account));
    default: g_return_val_if_reached(0);
  }
}

GtkWidget *list_sched_upcoming_view_new() {
  GtkListStore *store = gtk_list_store_new(NUM_LST_DSPUPC, G_TYPE_POINTER, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE,
                                           G_TYPE_DOUBLE, G_TYPE_INT);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference, so the store lives as long as it is the view's model and can
  // still be used below.
  g_object_unref(store);
  ListSchedData *rec = record_new(view);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), GTK_SELECTION_MULTIPLE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);

  GtkTreeViewColumn *first = column_new(0, nullptr);
  GtkWidget *header = gtk_image_new_from_icon_name("emblem-system-symbolic", GTK_ICON_SIZE_MENU);
  // A widget placed in a column header is not shown by GTK on its own.
  gtk_widget_show(header);
  gtk_tree_view_column_set_widget(first, header);
  gtk_tree_view_column_set_clickable(first, TRUE);
  append(view, first);
  append(view, flag_column_new());
  append(view, nextdate_column_new());
  GtkTreeViewColumn *late = column_new(LST_SCH_COL_LATE, _("Late/Left"));
  GtkCellRenderer *cell = pack(late, gtk_cell_renderer_text_new(), cell_late, nullptr, true);
  g_object_set(cell, "scale", 0.8, nullptr);
  gtk_tree_view_column_set_alignment(late, 1.0);
  append(view, late);
  append(view, text_column_new(LST_SCH_COL_PAYNUMBER, _("Pay./Num.")));
  append(view, text_column_new(LST_SCH_COL_ACCOUNT, _("Account")));
  append(view, text_column_new(LST_SCH_COL_PAYEE, _("Payee")));
  append(view, text_column_new(LST_SCH_COL_CATEGORY, _("Category")));
  GtkTreeViewColumn *memo = column_new(LST_SCH_COL_MEMO, _("Memo"));
  cell = pack(memo, gtk_cell_renderer_text_new(), cell_memo, nullptr, true);
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_set_resizable(memo, TRUE);
  gtk_tree_view_column_set_min_width(memo, 48);
  gtk_tree_view_column_set_sizing(memo, GTK_TREE_VIEW_COLUMN_FIXED);
  append(view, memo);
  append(view, clr_column_new());
  append(view, amount_column_new(LST_SCH_COL_EXPENSE, _("Expense"), cell_upcoming_amount));
  append(view, amount_column_new(LST_SCH_COL_INCOME, _("Income"), cell_upcoming_amount));
  append_last(view);

  // This sorts by a store column with GTK's built-in comparison. The view's columns get no sort
  // id, so clicking their headers does not change the order.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_DSPUPC_NEXT, GTK_SORT_ASCENDING);
  // From here on columns are found by uid, so everything above has to be appended already. Widths,
  // order and the menu's items all depend on it.
  upcoming_columns_apply(view);
  list_sched_columns_apply_order(view);
  rec->menu = upcoming_menu_new(view);  // destroyed with the view
  list_header_menu_connect(view, rec->menu);
  g_signal_connect(view, "destroy", G_CALLBACK(upcoming_destroy), rec);
  return view;
}

GtkWidget *list_sched_tpl_view_new() {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_POINTER);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  record_new(view);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));

  GtkTreeViewColumn *status = column_new(0, nullptr);
  pack(status, gtk_cell_renderer_pixbuf_new(), cell_prefilled, nullptr, false);
  append(view, status);
  GtkTreeViewColumn *flag = flag_column_new();
  gtk_tree_view_column_set_sort_column_id(flag, LST_SCH_COL_FLAG);
  append(view, flag);
  GtkTreeViewColumn *next = nextdate_column_new();
  gtk_tree_view_column_set_sort_column_id(next, LST_SCH_COL_NEXTDATE);
  append(view, next);
  // Takes the uid that Late/Left has in the upcoming list, which gives both lists the same anchor
  // for list_sched_columns_apply_order.
  GtkTreeViewColumn *recur = column_new(LST_SCH_COL_LATE, _("Recurrence"));
  GtkCellRenderer *cell = pack(recur, gtk_cell_renderer_text_new(), cell_recurrence, nullptr, true);
  g_object_set(cell, "scale", 0.8, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  gtk_tree_view_column_set_spacing(recur, 3);
  append(view, recur);

  std::vector<GtkTreeViewColumn *> movable = {
      text_column_new(LST_SCH_COL_PAYNUMBER, _("Pay./Num.")), text_column_new(LST_SCH_COL_ACCOUNT, _("Account")),
      text_column_new(LST_SCH_COL_PAYEE, _("Payee")),         text_column_new(LST_SCH_COL_CATEGORY, _("Category")),
      text_column_new(LST_SCH_COL_MEMO, _("Memo")),           clr_column_new(),
      amount_column_new(LST_SCH_COL_AMOUNT, _("Amount"), cell_tpl_amount)};
  for (GtkTreeViewColumn *column : movable) {
    // The uid doubles as the sort id, so each column in this vector needs a sort function
    // registered under the same number below.
    gtk_tree_view_column_set_sort_column_id(column, uid_of(column));
    gtk_tree_view_column_set_reorderable(column, TRUE);
    append(view, column);
  }
  append_last(view);
  gtk_tree_view_set_column_drag_function(GTK_TREE_VIEW(view), tpl_column_drop, nullptr, nullptr);

  // The store has a single column, so GTK has no built-in comparison for these ids; each must be
  // registered together with its own number as userdata.
  for (int id : {LST_SCH_COL_FLAG, LST_SCH_COL_NEXTDATE, LST_SCH_COL_PAYNUMBER, LST_SCH_COL_PAYEE,
                 LST_SCH_COL_CATEGORY, LST_SCH_COL_CLR, LST_SCH_COL_AMOUNT, LST_SCH_COL_MEMO, LST_SCH_COL_ACCOUNT})
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), id, ui_tpl_listview_compare_func, GINT_TO_POINTER(id),
                                    nullptr);
  // This has to follow the registration: the store rejects a sort id for which it has no function.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_SCH_COL_NEXTDATE, GTK_SORT_ASCENDING);
  return view;
}

// Places the saved columns one behind the other, starting after the LATE column. A uid the view
// does not have is skipped, so one saved order serves both lists. With Memo, Amount, Expense,
// Income saved, the template list places Memo and Amount, and the upcoming list Memo, Expense,
// Income.
void list_sched_columns_apply_order(GtkWidget *view) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  GtkTreeViewColumn *base = column_by_uid(view, LST_SCH_COL_LATE);
  if (!base) return;
  for (int uid : PREFS->ColumnsSch) {
    // Unused slots at the end of the preference are 0, so the first one ends the order.
    if (uid <= 0) break;
    GtkTreeViewColumn *column = column_by_uid(view, uid);
    if (!column) continue;
    gtk_tree_view_move_column_after(GTK_TREE_VIEW(view), column, base);
    // The anchor moves along with each placed column; inserting after a fixed anchor would reverse
    // the saved order.
    base = column;
  }
}

void list_sched_columns_save_order(GtkWidget *view) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  std::vector<int> order;
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  // Stopping at the node without a successor leaves out the trailing empty column.
  for (GList *l = columns; l && l->next; l = l->next) {
    const int uid = uid_of(GTK_TREE_VIEW_COLUMN(l->data));
    if (uid <= LST_SCH_COL_NEXTDATE) continue;
    order.push_back(uid);
    // Amount stands for the upcoming list's Expense and Income too.
    if (uid == LST_SCH_COL_AMOUNT) {
      order.push_back(LST_SCH_COL_EXPENSE);
      order.push_back(LST_SCH_COL_INCOME);
    }
  }
  g_list_free(columns);
  auto &sch = PREFS->ColumnsSch;
  // The preference keeps its size: slots beyond the new order are set to 0, which clears older
  // entries and marks the end for the reader, and uids that do not fit are dropped.
  for (size_t i = 0; i < sch.size(); ++i) sch[i] = i < order.size() ? order[i] : 0;
}

// Gives a heading line and one line per row with seven fields, separated by tabs in mode 2 and by
// semicolons otherwise. The caller owns the returned GString, which is empty but not null if the
// widget is no tree view.
GString *list_sched_upcoming_to_text(GtkWidget *view, int mode) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), g_string_new(nullptr));
  const char sep = mode == 2 ? '\t' : ';';
  GString *text = g_string_new(nullptr);
  // Six titles are each followed by a separator and Income ends the line, so the rows below must
  // write the same seven fields in this order.
  for (const char *title : {_("Next date"), _("Late/Left"), _("Account"), _("Payee"), _("Memo"), _("Expense")})
    g_string_append_printf(text, "%s%c", title, sep);
  g_string_append_printf(text, "%s\n", _("Income"));

  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    Template *tpl = row_template(model, &iter);
    if (!tpl) continue;
    int late = 0;
    double expense = 0, income = 0;
    g_autofree gchar *memo = nullptr;
    gtk_tree_model_get(model, &iter, LST_DSPUPC_MEMO, &memo, LST_DSPUPC_EXPENSE, &expense, LST_DSPUPC_INCOME, &income,
                       LST_DSPUPC_NB_LATE, &late, -1);
    char buf[JV_AMOUNT_BUFSIZE];
    jv_date_exchange_text_get(buf, sizeof buf, tpl->nextdate);
    g_string_append(text, buf);
    g_string_append_c(text, sep);
    list_txn_text_field_append(text, sep, list_sched_late_left_text_get(tpl, late).c_str());
    g_string_append_c(text, sep);
    list_txn_text_field_append(text, sep, account_name(tpl->account));
    g_string_append_c(text, sep);
    list_txn_text_field_append(text, sep, payee_name(tpl->payee));
    g_string_append_c(text, sep);
    list_txn_text_field_append(text, sep, memo);
    g_string_append_c(text, sep);
    // Only a negative expense and a positive income are printed. The separators are written
    // regardless, so an empty amount does not shift the fields: with -12.5 and 0 the line ends
    // right after the separator that follows the expense.
    if (expense < 0) {
      // The last argument is false here, so the text does not follow the minor_display setting
      // that the cells on screen use.
      jv_amount_format(buf, sizeof buf, expense,
                       list_sched_amount_currency_get(tpl, upcoming_side(tpl, LST_SCH_COL_EXPENSE)), false);
      g_string_append(text, buf);
    }
    g_string_append_c(text, sep);
    if (income > 0) {
      jv_amount_format(buf, sizeof buf, income,
                       list_sched_amount_currency_get(tpl, upcoming_side(tpl, LST_SCH_COL_INCOME)), false);
      g_string_append(text, buf);
    }
    g_string_append_c(text, '\n');
  }
  return text;
}

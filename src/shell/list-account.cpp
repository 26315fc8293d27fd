/*
 * Draws and exports the two-level account tree of the home panel. The rows sit in a tree store as
 * a kind, an order number and an untyped record pointer; acc_row turns them into an Account or a
 * HubAccountGroup for the cells, the sort, the selection rule, the tooltips and the text export.
 * Columns are recognised by a uid stored on them, which also keys the saved layout in PREFS: it is
 * applied once the columns exist and written back when the view is destroyed. Filling the store
 * and keeping the records alive is left to the panel.
 */
#include "shell/list-account.h"

#include <glib/gi18n.h>

#include <cstdlib>
#include <memory>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "shell/list-operation.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Kept with the view for its cell functions and its destroy handler. cell_amount needs the view to
// ask whether a heading is expanded, which the model can't tell.
struct ListAccData {
  GtkWidget *view = nullptr;
  GtkWidget *menu = nullptr;  // the column chooser
};

// A column without the data yields 0, which is also the id of the status column. The spare column
// at the end is such a one, so the loops that work by uid stop before it.
int uid_of(GtkTreeViewColumn *column) {
  return column ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "uid")) : 0;
}

struct AccRow {
  int kind = HUB_ACC_ROW_ACCOUNT;
  Account *acc = nullptr;
  HubAccountGroup *group = nullptr;
};

// The kind decides the cast of the record pointer, so whoever fills the store must write a
// matching pair: an Account with HUB_ACC_ROW_ACCOUNT, a HubAccountGroup with headings and totals.
// A null record leaves both members null.
AccRow acc_row(GtkTreeModel *model, GtkTreeIter *iter) {
  AccRow r;
  gpointer p = nullptr;
  gtk_tree_model_get(model, iter, LST_DSPACC_KIND, &r.kind, LST_DSPACC_DATAS, &p, -1);
  if (r.kind == HUB_ACC_ROW_ACCOUNT)
    r.acc = static_cast<Account *>(p);
  else
    r.group = static_cast<HubAccountGroup *>(p);
  return r;
}

double account_value(const Account *acc, int uid) {
  switch (uid) {
    case LST_ACC_COL_RECON: return acc->bal_recon;
    case LST_ACC_COL_CLEAR: return acc->bal_clear;
    case LST_ACC_COL_TODAY: return acc->bal_today;
    default: return acc->bal_future;
  }
}

double group_value(const HubAccountGroup *g, int uid) {
  switch (uid) {
    case LST_ACC_COL_RECON: return g->reconciled;
    case LST_ACC_COL_CLEAR: return g->cleared;
    case LST_ACC_COL_TODAY: return g->today;
    default: return g->future;
  }
}

// ---------------------------------------------------------------- cells

void cell_status(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  // The data is the number of the icon cell, given when the column was built: 1 shows the
  // account's state, 2 its warning.
  const int which = GPOINTER_TO_INT(data);
  AccRow r = acc_row(model, iter);
  const char *icon = nullptr;
  if (r.acc) {
    const Account *a = r.acc;
    if (which == 1) {
      // One icon stands for several flags, so the order is a ranking: closed hides edited, and
      // edited hides added.
      if (a->flags & ACC_CLOSED)
        icon = "jv-item-closed";
      else if (a->dspflags & ACC_TXN_CHANGED)
        icon = "jv-item-edited";
      else if (a->dspflags & ACC_TXN_ADDED)
        icon = "jv-item-added";
    } else if ((a->flags & ACC_HASNOTICE) || (a->dspflags & ACC_OVER_LIMIT)) {
      icon = "dialog-warning";
    }
  }
  g_object_set(cell, "icon-name", icon, nullptr);
}

void cell_name(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  AccRow r = acc_row(model, iter);
  const char *text = nullptr;
  int weight = PANGO_WEIGHT_BOLD;
  switch (r.kind) {
    case HUB_ACC_ROW_ACCOUNT:
      text = r.acc ? r.acc->name.c_str() : nullptr;
      weight = PANGO_WEIGHT_NORMAL;
      break;
    case HUB_ACC_ROW_GROUP: text = r.group ? r.group->name.c_str() : nullptr; break;
    case HUB_ACC_ROW_TOTAL: text = _("Total"); break;
    default: text = _("Grand total"); break;
  }
  g_object_set(cell, "text", text, "weight", weight, nullptr);
}

void cell_amount(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                 gpointer data) {
  auto *rec = static_cast<ListAccData *>(data);
  const int uid = uid_of(column);
  AccRow r = acc_row(model, iter);
  double value = 0;
  uint32_t kcur = GLOBALS->curr;
  int weight = PANGO_WEIGHT_NORMAL;
  const char *color = nullptr;
  if (r.acc) {
    value = account_value(r.acc, uid);
    kcur = r.acc->curr;
    color = jv_amount_color_get(value);
    // The warning colour replaces the usual one when the account is over a limit, provided custom
    // colours are on and a warning colour is set.
    if (PREFS->CustomColors && (r.acc->dspflags & ACC_OVER_LIMIT) && !PREFS->ColorWarn.empty())
      color = PREFS->ColorWarn.c_str();
  } else if (r.group) {
    if (r.kind == HUB_ACC_ROW_GROUP) {
      // A heading shows its sums only while collapsed; the total row below
      // shows them while it is open.
      g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, iter);
      if (gtk_tree_view_row_expanded(GTK_TREE_VIEW(rec->view), path)) {
        g_object_set(cell, "text", nullptr, nullptr);
        return;
      }
    } else {
      weight = PANGO_WEIGHT_BOLD;
    }
    value = group_value(r.group, uid);
    color = jv_amount_color_get(value);
  } else {
    g_object_set(cell, "text", nullptr, nullptr);
    return;
  }
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, value, kcur, GLOBALS->minor_display);
  g_object_set(cell, "text", buf, "weight", weight, nullptr);
  // Without a colour, foreground-set is switched off; the renderer also draws the other rows and
  // would keep the colour of the last one.
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

// ---------------------------------------------------------------- order and selection

gint sort_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  // Accounts go by their pos, headings by their order number and then by name. Other pairs, such
  // as an account and a total row, compare equal, so their order is left to the way the rows were
  // put in.
  AccRow ra = acc_row(model, a), rb = acc_row(model, b);
  // Gives -1, 0 or 1: pos 2 against pos 5 is 0 - 1 = -1 and sorts first.
  if (ra.kind == HUB_ACC_ROW_ACCOUNT && rb.kind == HUB_ACC_ROW_ACCOUNT && ra.acc && rb.acc)
    return (ra.acc->pos > rb.acc->pos) - (ra.acc->pos < rb.acc->pos);
  if (ra.kind == HUB_ACC_ROW_GROUP && rb.kind == HUB_ACC_ROW_GROUP && ra.group && rb.group) {
    int pa = 0, pb = 0;
    gtk_tree_model_get(model, a, LST_DSPACC_POS, &pa, -1);
    gtk_tree_model_get(model, b, LST_DSPACC_POS, &pb, -1);
    if (pa != pb) return pa < pb ? -1 : 1;
    return jv_string_utf8_compare(ra.group->name.c_str(), rb.group->name.c_str());
  }
  return 0;
}

// Rows at the top level are refused without being read; below it accounts pass and total rows do
// not.
gboolean select_func(GtkTreeSelection *, GtkTreeModel *model, GtkTreePath *path, gboolean, gpointer) {
  GtkTreeIter iter;
  if (gtk_tree_path_get_depth(path) < 2 || !gtk_tree_model_get_iter(model, &iter, path)) return FALSE;
  return acc_row(model, &iter).kind == HUB_ACC_ROW_ACCOUNT;
}

// What cell_amount shows for a heading depends on its expansion, a state of the view that the
// model does not announce. Reporting the row as changed gets its amounts drawn again.
void row_expanded_changed(GtkTreeView *view, GtkTreeIter *iter, GtkTreePath *path, gpointer) {
  gtk_tree_model_row_changed(gtk_tree_view_get_model(view), path, iter);
}

// ---------------------------------------------------------------- columns

GtkTreeViewColumn *column_new(int uid, const char *title) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  if (title) gtk_tree_view_column_set_title(column, title);
  g_object_set_data(G_OBJECT(column), "uid", GINT_TO_POINTER(uid));
  return column;
}

GList *view_columns(GtkWidget *view) { return gtk_tree_view_get_columns(GTK_TREE_VIEW(view)); }

// The sign of a saved entry is the visibility, its absolute value the column: -3 finds uid 3,
// Cleared, and hides it. A column without an entry stays visible, and so does the status column,
// as its id 0 has no negative.
void columns_visibility_apply(GtkWidget *view) {
  GList *columns = view_columns(view);
  int i = 0;
  for (GList *l = columns; l && i < 6; l = l->next, ++i) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    const int uid = uid_of(column);
    bool visible = true;
    for (int entry : PREFS->AccColumns)
      if (std::abs(entry) == uid) {
        visible = entry >= 0;
        break;
      }
    gtk_tree_view_column_set_visible(column, visible);
  }
  g_list_free(columns);
}

// Writes what columns_visibility_apply reads: entry i gets the uid of column i, negated when
// hidden, so a hidden Today is kept as -4. The bound of six covers the columns that have a uid.
void columns_save(GtkWidget *view) {
  GList *columns = view_columns(view);
  int i = 0;
  for (GList *l = columns; l && i < 6; l = l->next, ++i) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    const int uid = uid_of(column);
    PREFS->AccColumns[static_cast<size_t>(i)] = gtk_tree_view_column_get_visible(column) ? uid : -uid;
    // The name column is the one the user can resize, so its width alone is kept. When no width is
    // known the saved one stays.
    if (uid == LST_ACC_COL_NAME)
      if (int w = list_column_width_get(column); w > 0) PREFS->AccColAccW = static_cast<int16_t>(w);
  }
  g_list_free(columns);
}

// The items take their check marks from the columns as they are made, so the saved visibility must
// have been applied before. Status and Accounts get no item and can't be hidden here.
GtkWidget *chooser_menu_new(GtkWidget *view) {
  GtkWidget *menu = gtk_menu_new();
  GList *columns = view_columns(view);
  int i = 0;
  for (GList *l = columns; l && i < 6; l = l->next, ++i) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    const int uid = uid_of(column);
    if (uid == LST_ACC_COL_STATUS || uid == LST_ACC_COL_NAME) continue;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), list_column_check_item_new(column));
  }
  g_list_free(columns);
  gtk_widget_show_all(menu);
  return menu;
}

// ---------------------------------------------------------------- tooltips

std::string limit_lines(const Account *acc, double limit, bool is_minimum) {
  // d is how far today's balance lies above the limit, so d < 0 means below a minimum and d > 0
  // means over a maximum.
  const double d = acc->bal_today - limit;
  const char *label;
  double shown;
  if (is_minimum) {
    label = d < 0 ? _("! overdraft") : _("until overdraft");
    shown = d < 0 ? d : -d;
  } else {
    label = d > 0 ? _("! exceeding") : (acc->type == ACC_TYPE_CREDITCARD ? _("credit remaining") : _("before maximum"));
    // For a maximum the amount is positive on both sides: with a limit of 1000, a balance of 1200
    // shows 200 as exceeding and one of 300 shows 700 as still available.
    shown = d > 0 ? d : -d;
  }
  char value[JV_AMOUNT_BUFSIZE], lim[JV_AMOUNT_BUFSIZE];
  jv_amount_format(value, sizeof value, shown, acc->curr, false);
  jv_amount_format(lim, sizeof lim, limit, acc->curr, false);
  return take_string(g_markup_printf_escaped("\n<b>%s</b> » %s\n<small>%s %s</small>", value, label, _("limit is"), lim));
}

gboolean query_tooltip(GtkWidget *widget, gint x, gint y, gboolean keyboard, GtkTooltip *tooltip, gpointer) {
  ListTooltipRow row;
  if (!list_tooltip_row_get(widget, x, y, keyboard, row)) return FALSE;
  AccRow r = acc_row(row.model, &row.iter);
  if (r.kind != HUB_ACC_ROW_ACCOUNT || !r.acc) return FALSE;
  const int uid = uid_of(row.column);
  std::string text = list_acc_tooltip_text(r.acc, uid);
  if (text.empty()) return FALSE;
  // The status text is plain and goes in as text; the others are finished markup with the account
  // name already escaped.
  if (uid == LST_ACC_COL_STATUS)
    gtk_tooltip_set_text(tooltip, text.c_str());
  else
    gtk_tooltip_set_markup(tooltip, text.c_str());
  gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(widget), tooltip, row.path.get());
  return TRUE;
}

}  // namespace

std::string list_acc_tooltip_text(const Account *acc, int uid) {
  g_return_val_if_fail(acc != nullptr, std::string());
  std::string text;
  if (uid == LST_ACC_COL_STATUS) {
    if (acc->dspflags & ACC_OVER_LIMIT) text = _("limit exceeded");
    if (acc->flags & ACC_HASNOTICE) {
      if (!text.empty()) text += "\n";
      text += _("pending");
    }
    return text;
  }
  text = take_string(g_markup_printf_escaped("<big><b>“%s”</b></big>", acc->name.c_str()));
  if (acc->rdate > 0) {
    GDate date = jv_date_of(acc->rdate);
    char buf[38];
    // A result of 0 means that nothing usable was written, for instance because the date did not
    // fit, so the buffer is emptied before it is printed.
    if (g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &date) == 0) buf[0] = '\0';
    text += take_string(g_markup_printf_escaped("\n<b>%s</b> » %s", buf, _("last reconciled")));
  }
  // A minimum counts as a limit when it is below zero and a maximum when it is above, so 0 in
  // either adds no lines.
  if (acc->minimum < 0) text += limit_lines(acc, acc->minimum, true);
  if (acc->maximum > 0) text += limit_lines(acc, acc->maximum, false);
  return text;
}

namespace {

// Handlers connected to "destroy" run before GtkTreeView drops its columns, so their state can
// still be read here. The menu is no child of the view and has to be destroyed by hand; the
// pointer is cleared because "destroy" can be emitted more than once.
void view_destroy(GtkWidget *view, gpointer data) {
  auto *rec = static_cast<ListAccData *>(data);
  columns_save(view);
  if (rec->menu) gtk_widget_destroy(rec->menu);
  rec->menu = nullptr;
}

// ---------------------------------------------------------------- text

void text_row(GString *text, GtkTreeModel *model, GtkTreeIter *iter, const char *prefix, char sep, int mode,
              int bits) {
  // Bit i of bits is set when the amount column kUids[i] is visible: with Reconciled and Today
  // shown, bits is 1 + 4 = 5 and the other two are skipped.
  AccRow r = acc_row(model, iter);
  if (mode == 2 && r.kind != HUB_ACC_ROW_ACCOUNT) g_string_append_c(text, '#');
  static const int kUids[] = {LST_ACC_COL_RECON, LST_ACC_COL_CLEAR, LST_ACC_COL_TODAY, LST_ACC_COL_FUTURE};
  if (r.kind == HUB_ACC_ROW_GROUP) {
    list_txn_text_field_append(text, sep, r.group ? r.group->name.c_str() : nullptr);
    // A heading has no sums in the text, but gets a separator per visible amount so that its line
    // has as many fields as the others.
    for (int i = 0; i < 4; ++i)
      if (bits & (1 << i)) g_string_append_c(text, sep);
    g_string_append_c(text, '\n');
    return;
  }
  const char *name = r.kind == HUB_ACC_ROW_ACCOUNT ? (r.acc ? r.acc->name.c_str() : "")
                     : r.kind == HUB_ACC_ROW_TOTAL  ? _("Total")
                                                    : _("Grand total");
  // The indent is part of the field, inside any quotes.
  list_txn_text_field_append(text, sep, (std::string(prefix) + name).c_str());
  for (int i = 0; i < 4; ++i) {
    if (!(bits & (1 << i))) continue;
    g_string_append_c(text, sep);
    char buf[JV_AMOUNT_BUFSIZE];
    if (r.acc)
      jv_amount_format(buf, sizeof buf, account_value(r.acc, kUids[i]), r.acc->curr, false);
    else if (r.group)
      jv_amount_format(buf, sizeof buf, group_value(r.group, kUids[i]), GLOBALS->curr, false);
    else
      buf[0] = '\0';
    g_string_append(text, buf);
  }
  g_string_append_c(text, '\n');
}

}  // namespace

// The order of the steps matters: the columns must exist before their saved visibility is applied,
// the chooser reads that visibility, and the header menu is hung on the buttons of the columns
// present at that moment.
GtkWidget *list_acc_view_new() {
  GtkTreeStore *store = gtk_tree_store_new(NUM_LST_DSPACC, G_TYPE_INT, G_TYPE_INT, G_TYPE_POINTER);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference, so the store stays usable below.
  g_object_unref(store);
  auto *rec = record_attach(view, std::make_unique<ListAccData>());
  rec->view = view;

  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  gtk_widget_set_has_tooltip(view, TRUE);

  GtkTreeViewColumn *column = column_new(LST_ACC_COL_STATUS, nullptr);
  for (int which : {1, 2}) {
    GtkCellRenderer *cell = gtk_cell_renderer_pixbuf_new();
    gtk_tree_view_column_pack_start(column, cell, FALSE);
    gtk_tree_view_column_set_cell_data_func(column, cell, cell_status, GINT_TO_POINTER(which), nullptr);
  }
  gtk_tree_view_column_set_alignment(column, 0.5);
  GtkWidget *header = gtk_image_new_from_icon_name("emblem-system-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_show(header);
  gtk_tree_view_column_set_widget(column, header);
  gtk_tree_view_column_set_clickable(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  column = column_new(LST_ACC_COL_NAME, _("Accounts"));
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "width-chars", 40, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, cell_name, nullptr, nullptr);
  gtk_tree_view_column_set_min_width(column, 80);
  gtk_tree_view_column_set_resizable(column, TRUE);
  // A width the user set is kept; without one the names take their natural
  // width.
  if (PREFS->AccColAccW > 0) {
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, PREFS->AccColAccW);
  } else {
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_GROW_ONLY);
  }
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  gtk_tree_view_set_expander_column(GTK_TREE_VIEW(view), column);

  const struct {
    int uid;
    const char *title;
  } amounts[] = {{LST_ACC_COL_RECON, N_("Reconciled")},
                 {LST_ACC_COL_CLEAR, N_("Cleared")},
                 {LST_ACC_COL_TODAY, N_("Today")},
                 {LST_ACC_COL_FUTURE, N_("Future")}};
  for (const auto &a : amounts) {
    column = column_new(a.uid, _(a.title));
    cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "xalign", 1.0, nullptr);
    gtk_tree_view_column_pack_start(column, cell, TRUE);
    gtk_tree_view_column_set_cell_data_func(column, cell, cell_amount, rec, nullptr);
    gtk_tree_view_column_set_alignment(column, 1.0);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  }
  column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);

  gtk_tree_selection_set_select_function(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), select_func, nullptr,
                                         nullptr);
  // GTK refuses the default sort column while no default sort function is installed, so the
  // function comes first.
  gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(store), sort_func, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);

  columns_visibility_apply(view);
  rec->menu = chooser_menu_new(view);  // destroyed with the view
  list_header_menu_connect(view, rec->menu);
  g_signal_connect(view, "destroy", G_CALLBACK(view_destroy), rec);
  g_signal_connect(view, "query-tooltip", G_CALLBACK(query_tooltip), nullptr);
  g_signal_connect(view, "row-expanded", G_CALLBACK(row_expanded_changed), nullptr);
  g_signal_connect(view, "row-collapsed", G_CALLBACK(row_expanded_changed), nullptr);
  return view;
}

GString *list_acc_to_text(GtkWidget *view, int mode) {
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), g_string_new(nullptr));
  const char sep = mode == 3 ? ';' : '\t';
  GString *text = g_string_new(nullptr);
  int bits = 0;
  GList *columns = view_columns(view);
  // Starts past the status icons and stops before the spare last column; neither has a title to
  // print.
  for (GList *l = columns ? columns->next : nullptr; l && l->next; l = l->next) {
    GtkTreeViewColumn *column = GTK_TREE_VIEW_COLUMN(l->data);
    if (!gtk_tree_view_column_get_visible(column)) continue;
    const int uid = uid_of(column);
    g_string_append(text, gtk_tree_view_column_get_title(column));
    if (uid != LST_ACC_COL_FUTURE) g_string_append_c(text, sep);
    // Tells text_row which amounts to write: Cleared, id 3, sets 1 << (3 - 2) = 2.
    if (uid >= LST_ACC_COL_RECON) bits |= 1 << (uid - LST_ACC_COL_RECON);
  }
  g_list_free(columns);
  g_string_append_c(text, '\n');

  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter, child;
  // The tree is two levels deep, so two nested loops cover it. The model is walked and not the
  // view, so the accounts of collapsed groups are written too.
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    text_row(text, model, &iter, "", sep, mode, bits);
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
      text_row(text, model, &child, "  ", sep, mode, bits);
  }
  return text;
}

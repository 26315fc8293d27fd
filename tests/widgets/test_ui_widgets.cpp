// The widget constructors and helpers on real GTK widgets.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/key-labels.h"
#include "core/prefs.h"
#include "widgets/ui-widgets.h"
#include "widgets_test_util.h"

namespace {

// A copy of one row of a text combo, detached from the model so it can be checked after the walk.
// The separator field holds the verdict of the combo's row separator function; it is not a column
// of the model.
struct ComboRow {
  std::string id;
  std::string text;
  bool separator;
};

// Walks the top-level rows in model order. Column 0 must be the text and column 1 the id, both
// strings, which is the layout of GtkComboBoxText. A null string becomes empty, so a row without
// an id looks the same as one with an empty id.
std::vector<ComboRow> combo_rows(GtkWidget *combo) {
  std::vector<ComboRow> rows;
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeViewRowSeparatorFunc sep = gtk_combo_box_get_row_separator_func(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    g_autofree gchar *text = nullptr;
    g_autofree gchar *id = nullptr;
    // gtk_tree_model_get hands out newly allocated strings. Both pointers are declared inside the
    // loop so that g_autofree releases them on each pass.
    gtk_tree_model_get(model, &iter, 0, &text, 1, &id, -1);
    // A combo without a separator function yields false for the row. The function is called with
    // null user data, so this helper suits only functions that do not need their data.
    rows.push_back({id ? id : "", text ? text : "", sep && sep(model, &iter, nullptr)});
  }
  return rows;
}

// The icon counterpart of ComboRow, for models that carry an integer key, an icon name, a label
// and a boolean.
struct IconRow {
  int key;
  std::string icon;
  std::string label;
  bool shown;
};

// Takes the model instead of a widget because it serves both combos and the payment mode tree
// view. Columns 0 to 3 must be int, string, string and boolean in that order, since
// gtk_tree_model_get writes through each pointer according to the column's type.
std::vector<IconRow> icon_rows(GtkTreeModel *model) {
  std::vector<IconRow> rows;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    int key = 0;
    // This has to be a gboolean, which is as wide as an int. The model writes that many bytes,
    // more than a C++ bool usually holds, so the conversion is left to the push_back.
    gboolean shown = FALSE;
    g_autofree gchar *icon = nullptr;
    g_autofree gchar *label = nullptr;
    gtk_tree_model_get(model, &iter, 0, &key, 1, &icon, 2, &label, 3, &shown, -1);
    rows.push_back({key, icon ? icon : "", label ? label : "", shown != FALSE});
  }
  return rows;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class WidgetsTest : public GtkWalletTest {};

}  // namespace

// Builds one combo per table and compares it with that table row by row, so a new table needs just
// one more entry in the list of cases.
TEST_F(WidgetsTest, KeyLabelCombosFollowTheirTables) {
  struct Case {
    const char *name;
    const KeyLabel *table;
  };
  const Case cases[] = {
      {"account_type", labels_account_type},   {"weekday", labels_weekday},
      {"report_by", labels_report_by},         {"trend_by", labels_trend_by},
      {"interval", labels_interval},           {"sched_range", labels_sched_range},
      {"txn_type_filter", labels_txn_type_filter}, {"txn_status_filter", labels_txn_status_filter},
      {"toolbar_style", labels_toolbar_style}, {"ofx_memo", labels_ofx_memo},
      {"month", labels_month},                 {"daterange_period", labels_daterange_period},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The test holds its own reference to each widget that comes from owned. Each one is paired
    // with a g_object_unref once the checks on it are done.
    GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Choice:"));
    GtkWidget *combo = owned(make_combo_keylabel(label, c.table));
    const auto rows = combo_rows(combo);
    const int n = ui_keylabel_count(c.table);
    // This is an ASSERT because the loop below indexes rows up to n; a shorter model would be read
    // past its end.
    ASSERT_EQ(static_cast<int>(rows.size()), n);
    bool any_separator = false;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(rows[i].id, std::to_string(c.table[i].key));
      EXPECT_EQ(rows[i].text, c.table[i].label);
      // In these tables an entry with an empty label stands for a separator. It still takes up a
      // row and keeps its key as the id, so row numbers and table indexes stay equal.
      const bool separator = c.table[i].label[0] == '\0';
      any_separator |= separator;
      EXPECT_EQ(rows[i].separator, separator) << "row " << i;
    }
    // A separator function is expected exactly when the table has at least one empty label. A
    // table without one must leave the function unset.
    EXPECT_EQ(gtk_combo_box_get_row_separator_func(GTK_COMBO_BOX(combo)) != nullptr, any_separator);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
    // Row 0 starts active, so the key read back is that of the first table entry, whatever its
    // number.
    EXPECT_EQ(ui_combo_get_active_id(combo), c.table[0].key);
    // The mnemonic of "_Choice:" must lead to the combo, which is why the constructor takes the
    // label.
    EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), combo);
    g_object_unref(combo);
    g_object_unref(label);
  }
}

// Selection goes by the key kept in the id column and not by the row's position. The second half
// does the same for a combo built from plain strings.
TEST_F(WidgetsTest, ActiveIdsSelectRowsByKey) {
  GtkWidget *combo = owned(make_combo_keylabel(nullptr, labels_txn_status_filter));
  ui_combo_set_active_id(combo, 7);
  EXPECT_STREQ(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo)), "Uncategorized");
  EXPECT_EQ(ui_combo_get_active_id(combo), 7);
  ui_combo_set_active_id(combo, 99);  // no such row: the active row stays
  EXPECT_EQ(ui_combo_get_active_id(combo), 7);
  // Setting -1 clears the active row, and the getter then answers 0. As 0 can also be the key of a
  // real row, as in the string combo below, a caller cannot tell the two apart by this value.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
  EXPECT_EQ(ui_combo_get_active_id(combo), 0);
  g_object_unref(combo);

  combo = owned(make_combo_strings(nullptr, labels_txn_type));
  const auto rows = combo_rows(combo);
  ASSERT_EQ(rows.size(), 3u);
  // A plain string list has no keys, so each string's position becomes its id: the third string,
  // "Transfer", gets "2", and key 1 selects "Income".
  EXPECT_EQ(rows[2].id, "2");
  EXPECT_EQ(rows[2].text, "Transfer");
  EXPECT_EQ(gtk_combo_box_get_row_separator_func(GTK_COMBO_BOX(combo)), nullptr);
  EXPECT_EQ(ui_combo_get_active_id(combo), 0);
  ui_combo_set_active_id(combo, 1);
  EXPECT_STREQ(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo)), "Income");
  g_object_unref(combo);

  // The text cell ellipsizes at the end.
  combo = owned(make_combo_text(nullptr));
  // The list returned here belongs to the caller but the renderers in it belong to the combo, so
  // it is released with g_list_free alone, after the last use of cells->data.
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  ASSERT_EQ(g_list_length(cells), 1u);
  PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
  g_object_get(cells->data, "ellipsize", &mode, nullptr);
  EXPECT_EQ(mode, PANGO_ELLIPSIZE_END);
  g_list_free(cells);
  g_object_unref(combo);
}

// Builds the combo under several flag sets and checks which groups of rows remain, by count, by
// the first and last row and by a few fixed positions.
TEST_F(WidgetsTest, DateRangeGroupsFollowTheFlags) {
  struct Case {
    int flags;
    // With no flags the groups add up to 9 + 12 + 3 + 3 + 3 + 1 = 31. Flag 0x100 drops the custom
    // row, giving 30. Flag 0x2 drops the 9 near rows and 3 more, giving 19. Flag 0x200 leaves the
    // count as it is, so 0x202 also gives 19.
    size_t rows;
    bool custom;
  };
  // near 9, period 12, to-date 3, last days 3, other 3, custom 1
  const Case cases[] = {{0, 31, true}, {0x100, 30, false}, {0x200, 31, true}, {0x2, 19, true}, {0x202, 19, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    GtkWidget *combo = owned(make_daterange(nullptr, c.flags));
    const auto rows = combo_rows(combo);
    ASSERT_EQ(rows.size(), c.rows);
    // Id "1" is the custom row. When present it is the last one, so looking at the back of the
    // list is enough.
    EXPECT_EQ(rows.back().id == "1", c.custom);
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), -1);
    // The popup is a grid three columns wide. That is why rows are counted in threes and why a
    // dividing line across the grid takes three separator rows, as at 9, 10 and 11 below.
    EXPECT_EQ(gtk_combo_box_get_wrap_width(GTK_COMBO_BOX(combo)), 3);
    // The near group, when present, comes first and opens with id "20", so the first row tells
    // whether the group was built.
    const bool near = rows[0].id == "20";
    EXPECT_EQ(near, !(c.flags & 0x2));
    if (c.flags & 0x2) {
      EXPECT_EQ(rows[0].text, "Last Month");
      // Without the near group the period rows start at 0: nine choices fill three grid lines,
      // then three separators fill the fourth. The next groups therefore begin at rows 12 and 15.
      EXPECT_TRUE(rows[9].separator && rows[10].separator && rows[11].separator);
      EXPECT_EQ(rows[12].id, "80");
      EXPECT_EQ(rows[15].id, "29");
    }
    // Key 45 belongs to a row that each of these flag sets keeps, so it must be found even though
    // its position shifts with the flags.
    ui_combo_set_active_id(combo, 45);
    EXPECT_STREQ(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo)), "This Year");
    g_object_unref(combo);
  }
}

// The popup menu of a combo (GTK keeps it behind the popup's accessible).
GtkWidget *combo_popup_menu(GtkWidget *combo) {
  AtkObject *popup = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(combo));
  // Both the accessible and the menu are borrowed from the combo, so callers must not unref the
  // result. It is null when the combo has no popup accessible.
  return popup ? gtk_accessible_get_widget(GTK_ACCESSIBLE(popup)) : nullptr;
}

// Compares the popup menu with the model by position, once with the full set of rows and once with
// the near group left out.
TEST_F(WidgetsTest, DateRangePopupMenuHasAnItemForEachRowOfItsModel) {
  for (int flags : {0, 0x202}) {
    SCOPED_TRACE(flags);
    GtkWidget *combo = owned(make_daterange(nullptr, flags));
    const auto rows = combo_rows(combo);
    GtkWidget *menu = combo_popup_menu(combo);
    ASSERT_TRUE(GTK_IS_MENU(menu));
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    // The counts must agree before the loop, which uses one index for both the menu items and the
    // model rows.
    ASSERT_EQ(g_list_length(items), rows.size());
    size_t i = 0;
    GtkWidget *this_year = nullptr;
    for (GList *l = items; l; l = l->next, ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(GTK_IS_SEPARATOR_MENU_ITEM(l->data) != FALSE, rows[i].separator);
      // The item is recognised by the id of the model row at the same position, not by its text.
      // The pointer stays usable after the list is freed because the menu owns the item.
      if (rows[i].id == "45") this_year = GTK_WIDGET(l->data);
    }
    g_list_free(items);
    // The items answer for the combo's own rows.
    ASSERT_NE(this_year, nullptr);
    // Activating the item stands in for a click and needs no popup on screen. The combo must then
    // report key 45, which shows that the menu acts on the combo's own model.
    gtk_menu_item_activate(GTK_MENU_ITEM(this_year));
    EXPECT_EQ(ui_combo_get_active_id(combo), 45);
    g_object_unref(combo);
  }
}

// Calls the cell function directly on chosen rows and reads the result from the renderer, so
// nothing has to be drawn.
TEST_F(WidgetsTest, DateRangeGreysCustomThroughItsCellFunction) {
  GtkWidget *combo = owned(make_daterange(nullptr, 0x200));
  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  // The combo's layout keeps the renderer alive, so the pointer outlasts the list that is freed on
  // the next line.
  GtkCellRenderer *cell = GTK_CELL_RENDERER(cells->data);
  g_list_free(cells);
  const int id_column = gtk_combo_box_get_id_column(GTK_COMBO_BOX(combo));

  GtkTreeIter iter;
  int n = gtk_tree_model_iter_n_children(model, nullptr);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, n - 1));  // Custom
  // The id column travels as a number packed into the user data pointer, not as the address of a
  // variable.
  make_daterange_set_sensitive(GTK_CELL_LAYOUT(combo), cell, model, &iter, GINT_TO_POINTER(id_column));
  gboolean sensitive = TRUE;
  g_object_get(cell, "sensitive", &sensitive, nullptr);
  EXPECT_FALSE(sensitive);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, n - 2));  // All Date
  // One renderer serves all rows, so the function has to switch the property back on as well as
  // off. Coming straight after the custom row, this call would leave the cell grey if it only ever
  // cleared it.
  make_daterange_set_sensitive(GTK_CELL_LAYOUT(combo), cell, model, &iter, GINT_TO_POINTER(id_column));
  g_object_get(cell, "sensitive", &sensitive, nullptr);
  EXPECT_TRUE(sensitive);

  // A negative id column is refused and the cell keeps its state.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, n - 1));
  {
    // The capture lives in its own block so that it covers this one call and has ended before the
    // checks that follow.
    LogCapture log;
    make_daterange_set_sensitive(GTK_CELL_LAYOUT(combo), cell, model, &iter, GINT_TO_POINTER(-1));
    EXPECT_TRUE(log_has_part(log, "make_daterange_set_sensitive"));
    EXPECT_TRUE(log_has_part(log, "assertion 'id_column >= 0' failed"));
  }
  g_object_get(cell, "sensitive", &sensitive, nullptr);
  // The cell was left sensitive by the All Date row while the iter now points at Custom. Had the
  // refused call gone through, the value would be false, so true shows that it returned early.
  EXPECT_TRUE(sensitive);
  g_object_unref(combo);
}

// Covers the icon combo, whose rows are addressed by an integer key column instead of a string id.
// The row that starts active has key -1.
TEST_F(WidgetsTest, FlagComboStartsOnAnyFlag) {
  GtkWidget *combo = owned(make_flag_combo(nullptr));
  EXPECT_EQ(ui_combo_get_active_key(combo), -1);
  const auto rows = icon_rows(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[1].icon, "jv-gf-red");
  // Here a separator is marked by a reserved key, unlike the text combos, where an empty label
  // marks it. Row 7 carries that key and splits "No Flag" from the rows above.
  EXPECT_EQ(rows[7].key, LABEL_SEPARATOR_KEY);
  EXPECT_EQ(rows[8].label, "No Flag");

  GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, 7));
  // The separator function is called directly on the separator row and on the row after it, so
  // that both of its answers are seen.
  EXPECT_TRUE(ui_iconlabel_separator_func(model, &iter, nullptr));
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, 8));
  EXPECT_FALSE(ui_iconlabel_separator_func(model, &iter, nullptr));

  ui_combo_set_active_key(combo, 0);
  EXPECT_EQ(ui_combo_get_active_key(combo), 0);
  // Key 0 is "No Flag", which sits at row 8. This is a case where key and position differ, so a
  // setter that took the key for an index would fail here.
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 8);
  ui_combo_set_active_key(combo, 42);  // absent: nothing changes
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 8);
  g_object_unref(combo);
}

// Follows the payment order from the preferences into the combo and the list view, then back
// through the save function.
TEST_F(WidgetsTest, PaymentModesFollowTheUsersOrder) {
  // Each slot holds a mode's key, and a minus sign marks the mode as hidden. Here key 2 is hidden
  // and keeps its place in the order. Key 5 does not appear.
  PREFS->Payment = {0, 1, -2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
  const auto before = PREFS->Payment;

  GtkWidget *combo = owned(make_paymode_combo(nullptr));
  auto rows = icon_rows(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
  // The combo leaves hidden modes out: 12 slots less the hidden key 2 make 11 rows, and "Cash",
  // key 3, moves up to row 2.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].label, "(none)");
  EXPECT_EQ(rows[1].label, "Credit card");
  EXPECT_EQ(rows[2].label, "Cash");
  EXPECT_EQ(rows[2].icon, "jv-pm-cash");
  for (const IconRow &r : rows) EXPECT_NE(r.key, 2);
  EXPECT_EQ(ui_combo_get_active_key(combo), 0);
  g_object_unref(combo);

  GtkWidget *view = owned(make_paymode_listview());
  EXPECT_FALSE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(view)));
  EXPECT_TRUE(gtk_tree_view_get_reorderable(GTK_TREE_VIEW(view)));
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  rows = icon_rows(model);
  // The list view also has 11 rows but for another reason: it leaves out "(none)" and keeps hidden
  // modes, so that they can be ticked again. Row 1 is therefore "Check", key 2, with its box
  // unticked.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[1].label, "Check");
  EXPECT_FALSE(rows[1].shown);
  EXPECT_TRUE(rows[0].shown);

  // Filling the array with a value that is no part of the order proves that saving rewrites all 12
  // slots, slot 0 included, though "(none)" has no row in the view.
  PREFS->Payment.fill(99);
  ui_paymode_listview_save_order(view);
  EXPECT_EQ(PREFS->Payment, before);

  // A click on the first tick box hides "Credit card"; moving "Mobile Phone"
  // to the top puts it in slot 1.
  GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
  // Emitting the signal with path "0" stands in for the click. Row 0 is "Credit card", key 1,
  // which is saved as -1 from then on.
  g_signal_emit_by_name(cells->data, "toggled", "0");
  g_list_free(cells);
  GtkTreeIter first, last;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &first));
  // Row 10 is the last of the 11 rows. Both iters are fetched before the move because
  // gtk_list_store_move_before needs the row and its target together.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &last, nullptr, 10));
  gtk_list_store_move_before(GTK_LIST_STORE(model), &last, &first);
  ui_paymode_listview_save_order(view);
  // Slot 0 stays 0, the moved key 12 takes slot 1, and the remaining keys shift down by one with
  // their signs kept: -1 from the click and -2 from the start.
  const std::array<int, 12> expected = {0, 12, -1, -2, 3, 4, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(PREFS->Payment, expected);
  g_object_unref(view);

  // A key the table lacks is skipped.
  PREFS->Payment = {0, 5, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
  combo = owned(make_paymode_combo(nullptr));
  rows = icon_rows(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
  // Key 5 has no entry, so 12 slots give 11 rows. Key 1 closes the gap and lands at row 1, right
  // after "(none)".
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[1].key, 1);
  g_object_unref(combo);
}

// Checks the markup and the visible text apart from each other, then the mapping from link targets
// to selection modes.
TEST_F(WidgetsTest, LinkLabelsEscapeTargetAndText) {
  GtkWidget *label = owned(make_label_link("all", "All"));
  // gtk_label_get_label returns the markup as it was set, while gtk_label_get_text returns what
  // remains after parsing. Both are needed to see that the link was built and is shown without its
  // tags.
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(label)), "<a href=\"all\">All</a>");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "All");
  EXPECT_FALSE(gtk_label_get_track_visited_links(GTK_LABEL(label)));
  g_object_unref(label);

  // Markup in either part stays text.
  label = owned(make_label_link("x\" onclick=\"y&z", "<b>Tom & Jerry</b>"));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "<b>Tom & Jerry</b>");
  // The quotes in the target become &quot;, so they cannot end the href attribute and start
  // another one. The angle brackets and ampersands of the text are escaped too, so the bold tags
  // show as typed.
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(label)),
               "<a href=\"x&quot; onclick=&quot;y&amp;z\">&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;</a>");
  g_object_unref(label);

  EXPECT_EQ(ui_select_mode_from_uri("all"), 1);
  EXPECT_EQ(ui_select_mode_from_uri("non"), 2);
  EXPECT_EQ(ui_select_mode_from_uri("inv"), 3);
  EXPECT_EQ(ui_select_mode_from_uri("val"), 0);
  // Targets are compared with regard to case. An unknown target and null both give 0, the same
  // value as "val".
  EXPECT_EQ(ui_select_mode_from_uri("ALL"), 0);
  EXPECT_EQ(ui_select_mode_from_uri(nullptr), 0);
}

// Sets attributes from pairs of type and value and reads them back from the label's Pango list.
TEST_F(WidgetsTest, LabelAttributesAreTypedAndSpanTheText) {
  GtkWidget *label = owned(gtk_label_new("Balance"));
  const PangoColor red = {0xffff, 0, 0};
  ui_label_set_attributes(label, {{PANGO_ATTR_WEIGHT, PANGO_WEIGHT_BOLD},
                                  {PANGO_ATTR_SCALE, 1.5},
                                  {PANGO_ATTR_FOREGROUND, red},
                                  {PANGO_ATTR_FAMILY, std::string("Sans")}});
  PangoAttrList *list = gtk_label_get_attributes(GTK_LABEL(label));
  ASSERT_NE(list, nullptr);
  // A new iterator stands on the first range of the list. As the attributes span the whole text,
  // they can all be read there without moving on.
  PangoAttrIterator *it = pango_attr_list_get_iterator(list);
  // Pango returns the common base struct, so each cast must match the attribute's type: an int for
  // weight, a float for scale, a color for foreground and a string for family.
  auto *weight = reinterpret_cast<PangoAttrInt *>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
  auto *scale = reinterpret_cast<PangoAttrFloat *>(pango_attr_iterator_get(it, PANGO_ATTR_SCALE));
  auto *fg = reinterpret_cast<PangoAttrColor *>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND));
  auto *family = reinterpret_cast<PangoAttrString *>(pango_attr_iterator_get(it, PANGO_ATTR_FAMILY));
  ASSERT_TRUE(weight && scale && fg && family);
  EXPECT_EQ(weight->value, PANGO_WEIGHT_BOLD);
  EXPECT_DOUBLE_EQ(scale->value, 1.5);
  EXPECT_EQ(fg->color.red, 0xffff);
  EXPECT_STREQ(family->value, "Sans");
  // The two index constants mean from the start to the end of the text, whatever its length, so
  // the attributes still cover the label after its text changes.
  EXPECT_EQ(weight->attr.start_index, PANGO_ATTR_INDEX_FROM_TEXT_BEGINNING);
  EXPECT_EQ(weight->attr.end_index, PANGO_ATTR_INDEX_TO_TEXT_END);
  pango_attr_iterator_destroy(it);

  // The list ends at a pair whose value is of the wrong kind; the attributes
  // are replaced, not added to.
  ui_label_set_attributes(label, {{PANGO_ATTR_RISE, 3000}, {PANGO_ATTR_SCALE, 2}, {PANGO_ATTR_WEIGHT, 700}});
  list = gtk_label_get_attributes(GTK_LABEL(label));
  it = pango_attr_list_get_iterator(list);
  EXPECT_NE(pango_attr_iterator_get(it, PANGO_ATTR_RISE), nullptr);
  EXPECT_EQ(pango_attr_iterator_get(it, PANGO_ATTR_SCALE), nullptr);
  EXPECT_EQ(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT), nullptr);
  // Foreground was set by the first call; its absence shows that the old list was replaced.
  EXPECT_EQ(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND), nullptr);
  pango_attr_iterator_destroy(it);
  g_object_unref(label);

  GtkWidget *button = owned(gtk_button_new());
  {
    LogCapture log;
    // A widget that is not a label is turned down with a logged assertion, which the capture picks
    // up.
    ui_label_set_attributes(button, {{PANGO_ATTR_WEIGHT, 700}});
    EXPECT_TRUE(log_has_part(log, "assertion 'GTK_IS_LABEL (label)' failed"));
  }
  g_object_unref(button);
}

TEST_F(WidgetsTest, CaptionsAndHeadingsHaveTheirLook) {
  GtkWidget *heading = owned(make_label_heading("Options"));
  PangoAttrIterator *it = pango_attr_list_get_iterator(gtk_label_get_attributes(GTK_LABEL(heading)));
  auto *weight = reinterpret_cast<PangoAttrInt *>(pango_attr_iterator_get(it, PANGO_ATTR_WEIGHT));
  ASSERT_NE(weight, nullptr);
  // 700 is the numeric value of PANGO_WEIGHT_BOLD.
  EXPECT_EQ(weight->value, 700);
  pango_attr_iterator_destroy(it);
  EXPECT_EQ(gtk_widget_get_halign(heading), GTK_ALIGN_START);

  GtkWidget *dim = owned(make_label_dim("hint"));
  EXPECT_TRUE(test_has_class(dim, "dim-label"));
  it = pango_attr_list_get_iterator(gtk_label_get_attributes(GTK_LABEL(dim)));
  auto *scale = reinterpret_cast<PangoAttrFloat *>(pango_attr_iterator_get(it, PANGO_ATTR_SCALE));
  ASSERT_NE(scale, nullptr);
  // This is Pango's small scale, 1 / 1.2, compared with a tolerance because it is a rounded
  // fraction.
  EXPECT_NEAR(scale->value, 0.8333333333333, 1e-9);
  pango_attr_iterator_destroy(it);

  GtkWidget *right = owned(make_label_right("_Amount:"));
  EXPECT_EQ(gtk_widget_get_halign(right), GTK_ALIGN_END);
  // The key value of a mnemonic is in lower case, so the capital in "_Amount:" is expected as 'a'.
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(right)), static_cast<guint>('a'));
  // Null text is accepted here; the label gets its text later from ui_label_set_integer.
  GtkWidget *xy = owned(make_label_xy(nullptr, 1.0f, 0.5f));
  EXPECT_FLOAT_EQ(gtk_label_get_xalign(GTK_LABEL(xy)), 1.0f);
  ui_label_set_integer(xy, -42);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(xy)), "-42");
  for (GtkWidget *w : {heading, dim, right, xy}) g_object_unref(w);
}

// Covers reading an entry back into a string, appending words, and the limits and widths set by
// the constructors.
TEST_F(WidgetsTest, EntryUpdatesCompareExactly) {
  GtkWidget *entry = owned(make_entry(nullptr));
  struct Case {
    const char *stored;
    const char *typed;
    bool changed;
  };
  const Case cases[] = {
      {"Bank", "bank", true},         // a change of case only is stored
      {"/home/Me", "/home/me", true},  // folder paths differ by case
      {"Bank", "Bank", false},
      {"", "", false},
      {"x", "", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    std::string value = c.stored;
    ui_entry_set_text(entry, c.typed);
    // The return value tells the caller whether the stored string was replaced. Equal text, two
    // empty strings included, reports false; clearing a filled value counts as a change.
    EXPECT_EQ(ui_entry_update_string(entry, value), c.changed);
    EXPECT_EQ(value, c.changed ? c.typed : c.stored);
  }
  ui_entry_set_text(entry, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "");

  struct Word {
    const char *before;
    const char *word;
    const char *after;
  };
  // "food" already contains "foo", so nothing is added. An empty entry takes the word without a
  // leading space, while "bar" gets one. The match respects case, so "Foo" does not count as "foo"
  // and the word is appended.
  const Word words[] = {{"food", "foo", "food"}, {"", "foo", "foo"}, {"bar", "foo", "bar foo"}, {"Foo", "foo", "Foo foo"}};
  for (const Word &w : words) {
    ui_entry_set_text(entry, w.before);
    ui_entry_append_word(entry, w.word);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), w.after);
  }
  g_object_unref(entry);

  GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Name:"));
  entry = owned(make_entry_maxlen(label, 8));
  EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), entry);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(entry)), 8);
  EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(entry)), 10);
  ui_entry_set_text(entry, "0123456789");
  // The limit applies to text set by code as well as to typing: of ten characters the first eight
  // remain.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "01234567");
  g_object_unref(entry);
  g_object_unref(label);

  entry = owned(make_search_entry());
  EXPECT_STREQ(gtk_entry_get_placeholder_text(GTK_ENTRY(entry)), "Search...");
  EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(entry)), 24);
  g_object_unref(entry);
}

// The completion model is filled once, when the entry is made. A memo added to the set afterwards
// must not appear in it.
TEST_F(WidgetsTest, MemoEntryCompletesFromASnapshot) {
  GLOBALS->memo_set = {"rent", "groceries"};
  GtkWidget *entry = owned(make_memo_entry(nullptr));
  GLOBALS->memo_set.insert("later");
  GtkEntryCompletion *completion = gtk_entry_get_completion(GTK_ENTRY(entry));
  ASSERT_NE(completion, nullptr);
  GtkTreeModel *model = gtk_entry_completion_get_model(completion);
  std::vector<std::string> texts;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    g_autofree gchar *t = nullptr;
    gtk_tree_model_get(model, &iter, 0, &t, -1);
    texts.emplace_back(t);
  }
  // The rows follow the order of the set and not the order in which the memos were written above,
  // so "groceries" precedes "rent".
  EXPECT_EQ(texts, (std::vector<std::string>{"groceries", "rent"}));
  g_object_unref(entry);
}

TEST_F(WidgetsTest, ButtonsFollowTheSymbolicIconPreference) {
  // Reads the size from the button's image, so it suits only buttons that have one.
  auto icon_size = [](GtkWidget *button) {
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    g_object_get(gtk_button_get_image(GTK_BUTTON(button)), "icon-size", &size, nullptr);
    return size;
  };
  // The preference is read while a button is being built, so it is set before each constructor.
  // The first button must keep its large icon after the preference changes.
  PREFS->IconSymbolic = false;
  GtkWidget *large = owned(make_image_button_toolbar("document-open", "Open"));
  PREFS->IconSymbolic = true;
  GtkWidget *small = owned(make_image_toggle_button_toolbar("document-open", "Open"));
  GtkWidget *plain = owned(make_image_button("edit-delete", "Delete"));
  EXPECT_EQ(icon_size(large), GTK_ICON_SIZE_LARGE_TOOLBAR);
  EXPECT_NE(icon_size(small), GTK_ICON_SIZE_LARGE_TOOLBAR);
  EXPECT_TRUE(GTK_IS_TOGGLE_BUTTON(small));
  EXPECT_FALSE(GTK_IS_TOGGLE_BUTTON(plain));
  g_autofree gchar *tip = gtk_widget_get_tooltip_text(plain);
  EXPECT_STREQ(tip, "Delete");
  EXPECT_FALSE(test_has_class(plain, "flat"));
  for (GtkWidget *w : {large, small, plain}) g_object_unref(w);
}

// Kind 1 gives the copy menu and kind 2 the export menu. The labels and action names are checked
// in pairs, since a swapped pair would run the wrong action.
TEST_F(WidgetsTest, CopyExportMenuButtonsNameTheirActions) {
  struct Case {
    int kind;
    const char *labels[2];
    const char *actions[2];
  };
  const Case cases[] = {{1, {"Copy _Result", "Copy _Detail"}, {"win.resclip", "win.detclip"}},
                        {2, {"Export _Result...", "Export _Detail..."}, {"win.rescsv", "win.detcsv"}}};
  for (const Case &c : cases) {
    GtkWidget *button = owned(make_menubutton_copy_export(c.kind, "tip"));
    EXPECT_TRUE(test_has_class(button, "flat"));
    GMenuModel *menu = gtk_menu_button_get_menu_model(GTK_MENU_BUTTON(button));
    // The menu has one item at the top, which is a link to a section; the two entries are inside
    // that section.
    ASSERT_EQ(g_menu_model_get_n_items(menu), 1);
    // The link comes back as a new reference, released by g_autoptr, whereas the menu model above
    // is borrowed from the button.
    g_autoptr(GMenuModel) section = g_menu_model_get_item_link(menu, 0, G_MENU_LINK_SECTION);
    ASSERT_EQ(g_menu_model_get_n_items(section), 2);
    for (int i = 0; i < 2; ++i) {
      g_autofree gchar *label = nullptr;
      g_autofree gchar *action = nullptr;
      g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
      g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
      EXPECT_STREQ(label, c.labels[i]);
      EXPECT_STREQ(action, c.actions[i]);
    }
    g_object_unref(button);
  }
}

TEST_F(WidgetsTest, ToolbarsMenusAndContainers) {
  GtkWidget *toolbar = owned(gtk_toolbar_new());
  // The toolbar takes over the buttons added to it, so they need no unref of their own. They are
  // appended in call order, and the second shows that a null tooltip is accepted.
  GtkWidget *first = make_toolbar_button(toolbar, "list-add", "Add", "Add a row");
  GtkWidget *second = make_toolbar_button(toolbar, "list-remove", "Remove", nullptr);
  EXPECT_EQ(gtk_toolbar_get_item_index(GTK_TOOLBAR(toolbar), GTK_TOOL_ITEM(first)), 0);
  EXPECT_EQ(gtk_toolbar_get_item_index(GTK_TOOLBAR(toolbar), GTK_TOOL_ITEM(second)), 1);
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(second)), "Remove");
  g_object_unref(toolbar);

  GtkWidget *bar = owned(gtk_menu_bar_new());
  GtkWidget *item = nullptr;
  // The submenu is the return value, while the item that opens it in the bar comes back through
  // the last argument.
  GtkWidget *submenu = make_submenu(bar, "_File", &item);
  GtkWidget *open = make_menu_item(submenu, "_Open");
  EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)), submenu);
  EXPECT_EQ(gtk_widget_get_parent(open), submenu);
  EXPECT_EQ(gtk_widget_get_parent(item), bar);
  g_object_unref(bar);

  GtkWidget *scrolled = owned(make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC));
  EXPECT_EQ(gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(scrolled)), GTK_SHADOW_ETCHED_IN);
  GtkPolicyType h, v;
  gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &h, &v);
  EXPECT_EQ(h, GTK_POLICY_NEVER);
  EXPECT_EQ(v, GTK_POLICY_AUTOMATIC);
  g_object_unref(scrolled);

  GtkWidget *box = owned(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
  // New widgets start with a floating reference, which the box takes over when they are packed.
  // The labels therefore live as long as the box and are not released one by one.
  GtkWidget *a = gtk_label_new("a"), *b = gtk_label_new("b"), *c = gtk_label_new("c");
  ui_box_pack_start(box, a);
  ui_box_pack_start_expand(box, b);
  ui_box_pack_end(box, c);
  gboolean expand, fill;
  GtkPackType pack;
  guint padding;
  gtk_box_query_child_packing(GTK_BOX(box), a, &expand, &fill, &padding, &pack);
  EXPECT_FALSE(expand || fill);
  gtk_box_query_child_packing(GTK_BOX(box), b, &expand, &fill, &padding, &pack);
  EXPECT_TRUE(expand && fill);
  gtk_box_query_child_packing(GTK_BOX(box), c, &expand, &fill, &padding, &pack);
  EXPECT_EQ(pack, GTK_PACK_END);
  EXPECT_FALSE(expand);

  // The order is top, end, bottom, start. Four different numbers are used so that two swapped
  // sides would show up.
  ui_widget_set_margins(a, 1, 2, 3, 4);
  EXPECT_EQ(gtk_widget_get_margin_top(a), 1);
  EXPECT_EQ(gtk_widget_get_margin_end(a), 2);
  EXPECT_EQ(gtk_widget_get_margin_bottom(a), 3);
  EXPECT_EQ(gtk_widget_get_margin_start(a), 4);
  ui_widget_set_visible(a, true);
  EXPECT_TRUE(gtk_widget_get_visible(a));
  ui_widget_set_visible(a, false);
  EXPECT_FALSE(gtk_widget_get_visible(a));
  // Null and an object that is no widget must both be ignored. There is nothing to compare
  // afterwards; the test passes this point if neither call does harm.
  ui_widget_set_visible(nullptr, true);
  GtkTreeStore *not_widget = gtk_tree_store_new(1, G_TYPE_INT);
  ui_widget_set_visible(reinterpret_cast<GtkWidget *>(not_widget), true);
  g_object_unref(not_widget);

  GtkWidget *child = gtk_label_new("inside");
  GtkWidget *popover = owned(make_popover(box, child, GTK_POS_LEFT));
  EXPECT_EQ(gtk_popover_get_position(GTK_POPOVER(popover)), GTK_POS_LEFT);
  EXPECT_EQ(gtk_popover_get_relative_to(GTK_POPOVER(popover)), box);
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(popover)), child);
  // The child was never shown by the test, so its visibility and its margins of 10 come from
  // make_popover.
  EXPECT_TRUE(gtk_widget_get_visible(child));
  EXPECT_EQ(gtk_widget_get_margin_start(child), 10);
  EXPECT_EQ(gtk_widget_get_margin_bottom(child), 10);
  // Destroying the popover detaches it from the box while the test's own reference keeps the
  // object valid until the next line. The box it points to is released last.
  ui_widget_destroy(popover);
  g_object_unref(popover);
  g_object_unref(box);
}

// Works on a small tree of three top rows, with two children under the middle one, and then on a
// view over the same store.
TEST_F(WidgetsTest, TreeHelpersFindRemoveAndRedraw) {
  GtkTreeStore *store = gtk_tree_store_new(2, G_TYPE_POINTER, G_TYPE_STRING);
  // Only the addresses of these ints matter; they serve as distinct pointers to search for.
  int values[3] = {};
  GtkTreeIter top[3], kid;
  for (int i = 0; i < 3; ++i) gtk_tree_store_insert_with_values(store, &top[i], nullptr, -1, 0, &values[i], -1);
  gtk_tree_store_insert_with_values(store, &kid, &top[1], -1, 0, &values[0], -1);
  // The children repeat pointers of the first and third top rows, which makes the search below
  // tell top rows and children apart.
  gtk_tree_store_insert_with_values(store, &kid, &top[1], -1, 0, &values[2], -1);

  GtkTreeModel *model = GTK_TREE_MODEL(store);
  GtkTreeIter found;
  ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, 0, &values[2], &found));
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &found);
  // The pointer also sits in a child of row 1, which a depth-first search would reach first. Depth
  // 1 and index 2 show that the top row is the one found.
  EXPECT_EQ(gtk_tree_path_get_depth(path), 1);
  EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 2);
  int other = 0;
  EXPECT_FALSE(ui_treemodel_find_iter_by_pointer(model, 0, &other, &found));
  EXPECT_FALSE(ui_treemodel_find_iter_by_pointer(nullptr, 0, &values[0], &found));
  EXPECT_FALSE(ui_treemodel_find_iter_by_pointer(model, 0, nullptr, &found));

  ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, 0, &values[1], &found));
  ui_treestore_remove_with_children(store, &found);
  // Removing the middle row takes its two children along. Two top rows remain, and the former
  // third row, now second, has no children.
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &found));
  ASSERT_TRUE(gtk_tree_model_iter_next(model, &found));
  EXPECT_FALSE(gtk_tree_model_iter_has_child(model, &found));

  GtkWidget *view = owned(gtk_tree_view_new_with_model(model));
  // Sort id 4 is given to two columns on purpose: the lookup must return the first, at position 0.
  // An id that no column has gives null.
  for (int sort_id : {4, 7, 4}) {
    GtkTreeViewColumn *col = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sort_column_id(col, sort_id);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
  }
  EXPECT_EQ(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), 4), gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  EXPECT_EQ(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), 7), gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1));
  EXPECT_EQ(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), 9), nullptr);

  int changes = 0;
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. The
  // counter is passed by address, so it has to outlive the emissions.
  g_signal_connect(store, "row-changed", G_CALLBACK(+[](GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer d) {
                     ++*static_cast<int *>(d);
                   }),
                   &changes);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  gtk_tree_selection_unselect_all(selection);
  // With nothing selected there is no row to announce, so the counter stays at 0.
  ui_treeview_selected_row_changed(view);
  EXPECT_EQ(changes, 0);
  // The iter still points at the second top row from the check after the removal; selecting it
  // makes the next call emit the signal once.
  gtk_tree_selection_select_iter(selection, &found);
  ui_treeview_selected_row_changed(view);
  EXPECT_EQ(changes, 1);
  g_object_unref(view);
  g_object_unref(store);
}

TEST_F(WidgetsTest, AssistantButtonsAreReordered) {
  // The assistant is a toplevel window, to which GTK holds the first reference. It is therefore
  // ended with gtk_widget_destroy and not with an unref.
  GtkWidget *assistant = gtk_assistant_new();
  GtkWidget *page = gtk_label_new("page");
  gtk_assistant_append_page(GTK_ASSISTANT(assistant), page);
  // GTK names this child in lower case, so finding it by an upper-case name shows that the lookup
  // ignores case. The action area is then looked up inside the content box.
  GtkWidget *content = ui_container_find_child_by_name(gtk_bin_get_child(GTK_BIN(assistant)), "CONTENT_BOX");
  ASSERT_NE(content, nullptr);
  GtkWidget *actions = ui_container_find_child_by_name(content, "action_area");
  ASSERT_NE(actions, nullptr);

  ui_assistant_reorder_buttons(assistant);
  // The buttons are packed at the end, so position 0 is drawn last: Back
  // comes first on screen, Close last.
  const char *const expected[] = {"close", "cancel", "last", "apply", "forward", "back"};
  for (int pos = 0; pos < 6; ++pos) {
    GtkWidget *button = ui_container_find_child_by_name(actions, expected[pos]);
    ASSERT_NE(button, nullptr) << expected[pos];
    int position = -1;
    // The position is a child property, kept by the container for each child, so it is read
    // through the container and not from the button.
    gtk_container_child_get(GTK_CONTAINER(actions), button, "position", &position, nullptr);
    EXPECT_EQ(position, pos) << expected[pos];
  }
  gtk_widget_destroy(assistant);

  // Containers without those children are left alone.
  GtkWidget *box = owned(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  // An empty box and a null container both give null, so callers can chain lookups and check the
  // result at the end.
  EXPECT_EQ(ui_container_find_child_by_name(box, "content_box"), nullptr);
  EXPECT_EQ(ui_container_find_child_by_name(nullptr, "content_box"), nullptr);
  g_object_unref(box);
}

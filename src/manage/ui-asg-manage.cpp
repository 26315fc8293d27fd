/*
 * Runs the window that lists the assignment rules and changes their set and their order. Signals
 * reach the operations through small callbacks that find the record from a widget or carry it as
 * data. An operation looks the selected rule up by key, changes the rule table, brings the list
 * into line and raises the change count. It then has the buttons' sensitivity worked out again,
 * because a change can alter the selection or a row's neighbours. A rule's pos is its place in the
 * order, so moving a rule exchanges or shifts these numbers and sorts the list again. The setup
 * step connects to widgets that layout_build makes, so it must come after
 * ui_asg_manage_dialog_new.
 */
#include "manage/ui-asg-manage.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/assign.h"
#include "core/gown.h"
#include "manage/manage-services.h"
#include "manage/ui-assign-dialog.h"
#include "manage/ui-assign-list.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Needs a view that has its model attached, which is not the case in the middle of a refill.
GtkTreeSortable *view_sortable(AsgManageDialog *rec) {
  return GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view)));
}

// Sorting comes first, so that the up and down buttons are then judged by the neighbours in the
// new order.
void resort(AsgManageDialog *rec) {
  ui_asg_listview_resort(view_sortable(rec));
  ui_asg_manage_dialog_update(rec);
}

// The rule of the row before (up) or after (down) the selected one, in the
// order shown.
Assignment *neighbour(AsgManageDialog *rec, int direction) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)), &model, &iter))
    return nullptr;
  // The iterator starts on the selected row and is moved in place. At the end of the list the step
  // fails and leaves the iterator invalid, so nothing may be read from it: with the first row
  // selected, ASG_MOVE_UP gives null.
  const bool found = direction == ASG_MOVE_UP ? gtk_tree_model_iter_previous(model, &iter)
                                              : gtk_tree_model_iter_next(model, &iter);
  if (!found) return nullptr;
  gpointer rule = nullptr;
  // The row holds the address of the rule, while rule_table owns it, so the caller must not free
  // the result.
  gtk_tree_model_get(model, &iter, LST_ASG_DATAS, &rule, -1);
  return static_cast<Assignment *>(rule);
}

// Swapping positions matches what the user sees only while the rows run by ascending position;
// under another column or a descending order, "up" would not mean an earlier place. GTK also
// returns false here for an unsorted or default order, which counts as no.
bool sorted_by_position(AsgManageDialog *rec) {
  gint column = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  return gtk_tree_sortable_get_sort_column_id(view_sortable(rec), &column, &order) && column == LST_ASG_SORT_POS &&
         order == GTK_SORT_ASCENDING;
}

// The rule editor over the manager, filled; true when accepted (the rule
// then holds what it shows).
bool edit_rule(AsgManageDialog *rec, Assignment *rule) {
  // The editor starts blank: set_rule fills it from the rule, and update then greys the inputs
  // whose check is off, so the order of these calls matters.
  GtkWidget *editor = ui_asg_dialog_new(GTK_WINDOW(rec->dialog), rule);
  ui_asg_dialog_set_rule(editor);
  ui_asg_dialog_update(editor);
  gtk_dialog_set_default_response(GTK_DIALOG(editor), GTK_RESPONSE_ACCEPT);
  const bool accepted = ui_dialog_run(GTK_DIALOG(editor)) == GTK_RESPONSE_ACCEPT;
  // The values must be read before the editor is destroyed, since they live in its widgets. On any
  // other response the rule is left as it was.
  if (accepted) ui_asg_dialog_get_rule(editor);
  ui_widget_destroy(editor);
  return accepted;
}

// ---------------------------------------------------------------- handlers

void cb_refill(GtkWidget *widget, gpointer) {
  if (AsgManageDialog *rec = ui_asg_manage_dialog_get_record(widget)) {
    rec->populate();
    ui_asg_manage_dialog_update(rec);
  }
}
// A selection is not a widget, so the record is looked up through the view it belongs to.
void cb_update(GtkTreeSelection *selection, gpointer) {
  if (AsgManageDialog *rec = ui_asg_manage_dialog_get_record(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection))))
    ui_asg_manage_dialog_update(rec);
}
// The signal comes from the model, which has no place in the widget tree, so the record travels as
// the handler's data.
void cb_sort_changed(GtkTreeSortable *, gpointer data) {
  ui_asg_manage_dialog_update(static_cast<AsgManageDialog *>(data));
}
void cb_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  if (AsgManageDialog *rec = ui_asg_manage_dialog_get_record(GTK_WIDGET(view))) ui_asg_manage_dialog_edit(rec);
}
// A handler that runs an operation on the record of the widget's dialog.
template <void (*Op)(AsgManageDialog *)>
void cb_run(GtkWidget *widget, gpointer) {
  if (AsgManageDialog *rec = ui_asg_manage_dialog_get_record(widget)) Op(rec);
}
// These two fix the direction, so that a move fits the one-argument form cb_run takes.
void move_up(AsgManageDialog *rec) { ui_asg_manage_dialog_move(rec, ASG_MOVE_UP); }
void move_down(AsgManageDialog *rec) { ui_asg_manage_dialog_move(rec, ASG_MOVE_DOWN); }
// The popover's widgets are not inside the dialog: they carry the record.
void cb_move_to(GtkWidget *, gpointer data) { ui_asg_manage_dialog_move_to(static_cast<AsgManageDialog *>(data)); }

void layout_build(AsgManageDialog *rec) {
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(rec->dialog));
  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  ui_widget_set_margin_all(vbox, 18);
  ui_box_pack_start_expand(content, vbox);

  GtkWidget *top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  ui_box_pack_start(vbox, top);
  rec->search = make_search_entry();
  gtk_widget_set_size_request(rec->search, 240, -1);
  gtk_widget_set_halign(rec->search, GTK_ALIGN_END);
  ui_box_pack_end(top, rec->search);

  GtkWidget *listbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  ui_box_pack_start_expand(vbox, listbox);
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_vexpand(scrolled, TRUE);
  ui_box_pack_start_expand(listbox, scrolled);
  rec->view = ui_asg_listview_new(0);
  gtk_widget_set_size_request(rec->view, 161, -1);
  // Turns off the tree view's own type-ahead search, as the dialog has a search entry that filters
  // the list.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(rec->view), FALSE);
  ui_scrolled_set_child(scrolled, rec->view);

  rec->toolbar = ui_manage_toolbar_new();
  ui_box_pack_start(listbox, rec->toolbar);
  rec->bt_add = make_image_button("list-add-symbolic", _("Add"));
  rec->bt_delete = make_image_button("list-remove-symbolic", _("Delete"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_add, rec->bt_delete});
  rec->bt_edit = make_image_button("document-edit-symbolic", _("Edit"));
  rec->bt_duplicate = make_image_button("list-duplicate-symbolic", _("Duplicate"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_edit, rec->bt_duplicate});
  rec->bt_up = make_image_button("jv-go-up-symbolic", _("Move up"));
  rec->bt_down = make_image_button("jv-go-down-symbolic", _("Move down"));
  ui_manage_toolbar_group(rec->toolbar, {rec->bt_up, rec->bt_down});

  rec->bt_move = gtk_menu_button_new();
  gtk_button_set_image(GTK_BUTTON(rec->bt_move),
                       gtk_image_new_from_icon_name("list-move-after-symbolic", GTK_ICON_SIZE_BUTTON));
  ui_widget_set_tooltip_name(rec->bt_move, _("Move to..."));
  gtk_menu_button_set_direction(GTK_MENU_BUTTON(rec->bt_move), GTK_ARROW_DOWN);
  gtk_widget_set_halign(rec->bt_move, GTK_ALIGN_END);
  ui_box_pack_start(rec->toolbar, rec->bt_move);

  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  ui_box_pack_start(box, make_label_heading(_("Move rule")));
  ui_box_pack_start(box, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *label = make_label_right(_("_To:"));
  ui_box_pack_start(row, label);
  // The upper limit here is provisional: ui_asg_manage_dialog_move_range sets it to the number of
  // rules when the menu button is clicked.
  rec->sp_pos = make_spin_int(label, 1, 99);
  gtk_entry_set_width_chars(GTK_ENTRY(rec->sp_pos), 10);
  ui_box_pack_start(row, rec->sp_pos);
  ui_box_pack_start(box, row);
  ui_box_pack_start(box, gtk_separator_new(GTK_ORIENTATION_HORIZONTAL));
  row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  rec->bt_move_go = gtk_button_new_with_label(_("Move"));
  gtk_style_context_add_class(gtk_widget_get_style_context(rec->bt_move_go), "suggested-action");
  ui_box_pack_end(row, rec->bt_move_go);
  ui_box_pack_start(box, row);
  // The popover's content is not a child of the dialog's content area, so the show_all at the end
  // does not reach it and it is shown here.
  gtk_widget_show_all(box);
  rec->popover = make_popover(rec->bt_move, box, GTK_POS_TOP);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(rec->bt_move), rec->popover);

  gtk_widget_show_all(content);
}

}  // namespace

// ---------------------------------------------------------------- building and running

void ui_asg_manage_dialog_new(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  ui_manage_frame_new(rec, _("Manage Assignments"), 3, 2);
  layout_build(rec);
}

AsgManageDialog *ui_asg_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<AsgManageDialog>(widget);
}

void ui_asg_manage_dialog() {
  ui_manage_frame_run_new<AsgManageDialog>(ui_asg_manage_dialog_new);
}

void AsgManageDialog::setup() {
  changes = 0;
  // Positions are renumbered before the list is filled, so that the rows start from the new
  // numbers.
  assign_pos_renumber();
  populate();
  // Signals are connected after the first fill, so filling does not run the handlers; the update
  // at the end sets the first button states in their place.
  g_signal_connect(search, "search-changed", G_CALLBACK(cb_refill), nullptr);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(ui_manage_frame_cb_key_pressed), this);
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed", G_CALLBACK(cb_update), nullptr);
  g_signal_connect(view_sortable(this), "sort-column-changed", G_CALLBACK(cb_sort_changed), this);
  g_signal_connect(view, "row-activated", G_CALLBACK(cb_row_activated), nullptr);
  g_signal_connect(bt_add, "clicked", G_CALLBACK(cb_run<ui_asg_manage_dialog_add>), nullptr);
  g_signal_connect(bt_delete, "clicked", G_CALLBACK(cb_run<ui_asg_manage_dialog_delete>), nullptr);
  g_signal_connect(bt_edit, "clicked", G_CALLBACK(cb_run<ui_asg_manage_dialog_edit>), nullptr);
  g_signal_connect(bt_duplicate, "clicked", G_CALLBACK(cb_run<ui_asg_manage_dialog_duplicate>), nullptr);
  g_signal_connect(bt_up, "clicked", G_CALLBACK(cb_run<move_up>), nullptr);
  g_signal_connect(bt_down, "clicked", G_CALLBACK(cb_run<move_down>), nullptr);
  // The range is set again at each click because rules may have been added or deleted since the
  // last one.
  g_signal_connect(bt_move, "clicked", G_CALLBACK(cb_run<ui_asg_manage_dialog_move_range>), nullptr);
  g_signal_connect(sp_pos, "activate", G_CALLBACK(cb_move_to), this);
  g_signal_connect(bt_move_go, "clicked", G_CALLBACK(cb_move_to), this);
  ui_asg_manage_dialog_update(this);
  gtk_widget_grab_focus(view);
}

// ---------------------------------------------------------------- list and sensitivity

void AsgManageDialog::populate() {
  const std::string text = ui_manage_frame_search_text(this);
  ui_asg_listview_populate(view, text.c_str());
}

uint32_t AsgManageDialog::selected_key() { return ui_asg_listview_get_selected_key(view); }

std::string AsgManageDialog::selected_name() {
  Assignment *rule = assign_get(selected_key());
  return rule ? rule->name : std::string();
}

void ui_asg_manage_dialog_update(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The list's refill detaches its model: the refill's end updates again.
  if (!gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view))) return;
  // Key 0 stands for no selection.
  const bool selected = rec->selected_key() != 0;
  for (GtkWidget *w : {rec->bt_delete, rec->bt_edit, rec->bt_duplicate, rec->bt_move})
    gtk_widget_set_sensitive(w, selected);
  // Without a selection, or in another sort order, both move buttons stay off and neighbour is not
  // called.
  const bool by_pos = selected && sorted_by_position(rec);
  gtk_widget_set_sensitive(rec->bt_up, by_pos && neighbour(rec, ASG_MOVE_UP) != nullptr);
  gtk_widget_set_sensitive(rec->bt_down, by_pos && neighbour(rec, ASG_MOVE_DOWN) != nullptr);
}

// ---------------------------------------------------------------- operations

void ui_asg_manage_dialog_add(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The new rule is held here, outside the table, until the editor is accepted. With three rules
  // the proposed text is "(rule 4)", or "(rule 5)" if a rule already has that text.
  auto rule = assign_new();
  // The next number, or the first after it that no rule's text holds.
  for (int n = static_cast<int>(assign_count()) + 1; rule->name.empty() || assign_get_by_name(rule->name.c_str()); ++n)
    rule->name = take_string(g_strdup_printf(_("(rule %d)"), n));
  if (!edit_rule(rec, rule.get())) return;  // the rule goes with its owner
  // The plain pointer is taken before assign_append gets the owner, because the list row needs it
  // afterwards. If the append is refused, no row is added and no change is counted.
  Assignment *kept = rule.get();
  if (!assign_append(rule)) return;
  ui_asg_listview_add(rec->view, kept);
  rec->changes++;
  ui_asg_manage_dialog_update(rec);
}

void ui_asg_manage_dialog_edit(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Assignment *rule = assign_get(rec->selected_key());
  if (!rule) return;
  // A cancelled edit does not count as a change, but the list is sorted and the buttons updated
  // either way.
  if (edit_rule(rec, rule)) rec->changes++;
  resort(rec);
}

void ui_asg_manage_dialog_duplicate(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Assignment *rule = assign_get(rec->selected_key());
  if (!rule) return;
  // A null result means no copy was made, and the message below tells the user that the name is
  // taken. Otherwise the copy gets a row, and the sort puts it in its place.
  if (Assignment *copy = assign_duplicate(rule)) {
    ui_asg_listview_add(rec->view, copy);
    rec->changes++;
    resort(rec);
    return;
  }
  g_autofree gchar *name = g_strdup_printf("%s %s", rule->name.c_str(), _("(copy)"));
  ui_dialog_message(GTK_WINDOW(rec->dialog), GTK_MESSAGE_ERROR, _("Error"),
                    _("Cannot duplicate this Assignment,\n'%s' already exists."), name);
}

void ui_asg_manage_dialog_delete(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Assignment *rule = assign_get(rec->selected_key());
  if (!rule) return;
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to permanently delete '%s'?"), rule->name.c_str());
  if (ui_dialog_confirm_action(GTK_WINDOW(rec->dialog), primary,
                               _("If you delete an assignment, it will be permanently lost."), _("_Delete"),
                               true) == GTK_RESPONSE_OK) {
    // The key is copied and the row removed while the rule still exists, so that no row points to
    // a rule that has left the table.
    const uint32_t key = rule->key;
    ui_asg_listview_remove_selected(rec->view);
    assign_remove(key);
    rec->changes++;
  }
  // Closes the order after a deletion; it also runs when the user declines, and the count of
  // changes then stays as it was.
  assign_pos_renumber();
  resort(rec);
}

void ui_asg_manage_dialog_move(AsgManageDialog *rec, int direction) {
  g_return_if_fail(rec != nullptr);
  Assignment *rule = assign_get(rec->selected_key());
  Assignment *other = rule ? neighbour(rec, direction) : nullptr;
  if (!other) return;
  // Exchanging the two numbers keeps each position used once. A rule at 3 moved up past one at 2
  // becomes 2 and the other 3. If the list shows 2 next to 5, they swap just the same and the
  // rules between keep their numbers.
  std::swap(rule->pos, other->pos);
  rec->changes++;
  resort(rec);
}

void ui_asg_manage_dialog_move_range(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  // The lower bound of 1 on the maximum keeps the range valid when there are no rules.
  gtk_spin_button_set_range(GTK_SPIN_BUTTON(rec->sp_pos), 1, std::max<double>(1, assign_count()));
}

void ui_asg_manage_dialog_move_to(AsgManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  Assignment *rule = assign_get(rec->selected_key());
  if (rule) {
    // Takes over a number that was typed but not yet committed, which the value read below would
    // otherwise miss.
    gtk_spin_button_update(GTK_SPIN_BUTTON(rec->sp_pos));
    // Kept within 1 to n, whatever range the input had: positions stay a
    // permutation.
    const int value = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(rec->sp_pos));
    // Raising the value to 1 before the cast keeps a negative number from turning into a huge
    // unsigned one.
    const uint32_t to = std::clamp<uint32_t>(static_cast<uint32_t>(std::max(value, 1)), 1, assign_count());
    const uint32_t from = rule->pos;
    if (to != from) {
      // The rules between the old and the new place each shift by one to close the gap and open
      // another. From 5 to 2, the rules at 2, 3 and 4 become 3, 4 and 5; from 2 to 5, those at 3,
      // 4 and 5 become 2, 3 and 4. Each rule is judged by its own position and visited once, so
      // the table's order does not matter.
      for (auto &[key, other] : GLOBALS->rule_table) {
        if (other.get() == rule) continue;
        if (to < from && other->pos >= to && other->pos < from) other->pos++;
        if (to > from && other->pos > from && other->pos <= to) other->pos--;
      }
      rule->pos = to;
      rec->changes++;
      resort(rec);
    }
  }
  // The popover closes even when nothing was selected or the rule already stood at that position.
  gtk_popover_popdown(GTK_POPOVER(rec->popover));
}

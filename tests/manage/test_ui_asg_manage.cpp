// "Manage Assignments" on a small wallet, through its own handlers, widgets
// and scripted answers of the rule editor and the confirmations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assign.h"
#include "core/tag.h"
#include "manage/manage_test_util.h"
#include "manage/ui-asg-manage.h"
#include "manage/ui-assign-dialog.h"
#include "manage/ui-assign-list.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// Exercises the assignment manager against a wallet of five rules, calling its handlers directly
// instead of clicking through a session. Most tests open the dialog, select a row through a rule
// pointer, call a handler, then compare the rule table, the list rows and the change counter in
// rec. A handler that opens a further dialog needs its answer queued in a UiDialogScript first;
// the callback given with an answer works on that dialog before the response counts. The rules
// vector is indexed from 0 while keys start at 1, so rules[1] is the rule with key 2.
class AsgManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // Prepending puts the icons of the source tree ahead of any installed theme directory.
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    put_payee(1, "Shell");
    put_tag(1, "car");
    // positions with gaps, renumbered when the manager opens
    const char *names[] = {"shell", "cafe", "rent", "bakery", "market"};
    // None of these equals the number its rule gets on opening: 3, 7, 9, 12, 20 become 1 to 5, so
    // a skipped renumbering can't go unnoticed.
    const uint32_t positions[] = {3, 7, 9, 12, 20};
    for (int i = 0; i < 5; ++i) {
      auto rule = std::make_unique<Assignment>();
      rule->key = static_cast<uint32_t>(i + 1);
      rule->name = names[i];
      rule->pos = positions[i];
      // The table takes over the unique_ptr and rules holds plain pointers only, so an entry must
      // not be used after its rule is deleted. The delete test looks up key 2 for that reason.
      rules.push_back(GLOBALS->rule_table.put(std::move(rule)));
    }
    // Two flags on one rule let the edit test show that the prefilled mark goes while the payee
    // action stays.
    rules[0]->flags = ASGF_DOPAY | ASGF_PREFILLED;
    rules[0]->payee = 1;
    rules[1]->flags = ASGF_DOTAG;
    rules[1]->tags = {1};
    // Reset last, so that the closing test counts only what the manager itself adds.
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  void open() {
    // The dialog is built and shown but not run, so control comes back to the test and the
    // handlers can be called one by one.
    ui_asg_manage_dialog_new(&rec);
    manage_show(rec);
  }
  void select(const Assignment *rule) { manage_select(rec.view, rule); }
  // The search texts in position order.
  std::vector<std::string> order() {
    std::vector<std::string> out;
    // Reads the rules by position and not the rows of the view, so the result doesn't depend on
    // the view's sort column or search filter.
    for (Assignment *rule : assign_list_sorted_get(ASG_SORT_BY_POS)) out.push_back(rule->name);
    return out;
  }
  std::vector<uint32_t> positions() {
    std::vector<uint32_t> out;
    for (Assignment *rule : assign_list_sorted_get(ASG_SORT_BY_POS)) out.push_back(rule->pos);
    return out;
  }
  void sort_by(int id, GtkSortType type) {
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view))), id,
                                         type);
  }

  AsgManageDialog rec;
  std::vector<Assignment *> rules;
};

TEST_F(AsgManageTest, OpensRenumberedWithActionsFollowingTheSelection) {
  open();
  // the size a main window of 600 pixels gives it
  int w = 0, h = 0;
  ui_manage_frame_default_size(600, 3, 2, &w, &h);
  gtk_window_resize(GTK_WINDOW(rec.dialog), w, h);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(rec.dialog)), "Manage Assignments");
  EXPECT_EQ(positions(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(manage_rows(rec.view), 5);
  // Starts from no selection, whatever row the opening may have selected; only adding makes sense
  // without one.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec.view)));
  for (GtkWidget *b : {rec.bt_delete, rec.bt_edit, rec.bt_duplicate, rec.bt_move, rec.bt_up, rec.bt_down})
    EXPECT_FALSE(manage_sensitive(b));
  EXPECT_TRUE(manage_sensitive(rec.bt_add));
  select(rules[0]);
  // The first row has nothing above it, so moving up is the one action refused; the last row
  // mirrors this with moving down.
  for (GtkWidget *b : {rec.bt_delete, rec.bt_edit, rec.bt_duplicate, rec.bt_move, rec.bt_down})
    EXPECT_TRUE(manage_sensitive(b));
  EXPECT_FALSE(manage_sensitive(rec.bt_up));
  select(rules[4]);
  EXPECT_TRUE(manage_sensitive(rec.bt_up));
  EXPECT_FALSE(manage_sensitive(rec.bt_down));
  // A middle row can go both ways, so in the checks below the buttons can be off only because of
  // the sort order, not because of an edge.
  select(rules[2]);
  GuiShot shot = gui_shot_screen(rec.dialog, "assign-manager");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  // other sort orders: no moving up or down
  sort_by(LST_ASG_SORT_NAME, GTK_SORT_ASCENDING);
  EXPECT_FALSE(manage_sensitive(rec.bt_up) || manage_sensitive(rec.bt_down));
  // Descending position is refused as well: on screen, up would then mean a higher number.
  sort_by(LST_ASG_SORT_POS, GTK_SORT_DESCENDING);
  EXPECT_FALSE(manage_sensitive(rec.bt_up) || manage_sensitive(rec.bt_down));
  sort_by(LST_ASG_SORT_POS, GTK_SORT_ASCENDING);
  EXPECT_TRUE(manage_sensitive(rec.bt_up) && manage_sensitive(rec.bt_down));

  // the search entry filters; Escape in it empties it
  gtk_entry_set_text(GTK_ENTRY(rec.search), "ke");
  // GtkSearchEntry delays this signal after typing; emitting it by hand applies the filter without
  // waiting.
  g_signal_emit_by_name(rec.search, "search-changed");
  EXPECT_EQ(manage_rows(rec.view), 2);  // bakery, market
  // The focus decides who gets the key: a GtkDialog normally closes on Escape, but here the entry
  // has to take it, and the list is still read afterwards.
  gtk_widget_grab_focus(rec.search);
  EXPECT_TRUE(test_key_press(rec.dialog, GDK_KEY_Escape, static_cast<GdkModifierType>(0)));
  g_signal_emit_by_name(rec.search, "search-changed");
  EXPECT_EQ(manage_rows(rec.view), 5);
}

TEST_F(AsgManageTest, AddProposesTheNextNumberAndKeepsOnlyAcceptedRules) {
  open();
  UiDialogScript script;
  // Five rules make 6 the proposed number. The rejected rule must leave no trace, neither in the
  // table nor in the count of changes.
  script.answer(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ui_asg_dialog_get(GTK_WIDGET(d))->search)), "(rule 6)");
  });
  ui_asg_manage_dialog_add(&rec);
  EXPECT_EQ(assign_count(), 5u);
  EXPECT_EQ(rec.changes, 0);

  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    AsgDialog *ed = ui_asg_dialog_get(GTK_WIDGET(d));
    gtk_entry_set_text(GTK_ENTRY(ed->search), "garage");
    gtk_entry_set_text(GTK_ENTRY(ed->notes), "car repairs");
  });
  ui_asg_manage_dialog_add(&rec);
  Assignment *garage = assign_get_by_name("garage");
  ASSERT_NE(garage, nullptr);
  // Position 6 again, so the rejected attempt before used up no number.
  EXPECT_EQ(garage->pos, 6u);
  EXPECT_EQ(garage->notes, "car repairs");
  EXPECT_EQ(rec.selected_key(), garage->key);
  EXPECT_EQ(rec.changes, 1);

  // a search text the table refuses: nothing listed, nothing counted
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    // Differs from the existing "cafe" in case only, which is enough to count as taken; the table
    // stays at six rules and the counter at 1.
    gtk_entry_set_text(GTK_ENTRY(ui_asg_dialog_get(GTK_WIDGET(d))->search), "CAFE");
  });
  ui_asg_manage_dialog_add(&rec);
  EXPECT_EQ(assign_count(), 6u);
  EXPECT_EQ(manage_rows(rec.view), 6);
  EXPECT_EQ(rec.changes, 1);
}

// A proposed "(rule %d)" that a rule already holds: the next free number is
// proposed, and a new rule's text taken by another rule keeps OK refused
// with the reason, so that no accepted rule is dropped.
TEST_F(AsgManageTest, AddNeverProposesOrAcceptsATakenText) {
  // With five rules the first candidate is "(rule 6)", held here by the rule at position 5; "(RULE
  // 7)" blocks the next one despite its capitals, which leaves "(rule 8)".
  rules[4]->name = "(rule 6)";
  rules[3]->name = "(RULE 7)";
  open();
  UiDialogScript script;
  bool ok_sensitive = false;
  std::string message;
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    AsgDialog *ed = ui_asg_dialog_get(GTK_WIDGET(d));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ed->search)), "(rule 8)");
    EXPECT_TRUE(gtk_widget_get_sensitive(dialog_button(d, GTK_RESPONSE_ACCEPT)));
    // Setting the text runs the editor's check at once. Button state and message are copied to
    // locals because they are compared after the handler has returned.
    gtk_entry_set_text(GTK_ENTRY(ed->search), "(rule 6)");
    ok_sensitive = gtk_widget_get_sensitive(dialog_button(d, GTK_RESPONSE_ACCEPT));
    message = gtk_label_get_text(GTK_LABEL(ed->msg_label));
    // A free text has to be back before the ACCEPT takes effect, or there would be no rule to look
    // for below.
    gtk_entry_set_text(GTK_ENTRY(ed->search), "(rule 8)");
  });
  ui_asg_manage_dialog_add(&rec);
  EXPECT_FALSE(ok_sensitive);
  EXPECT_EQ(message, "This search text already exists at position 5");
  Assignment *added = assign_get_by_name("(rule 8)");
  ASSERT_NE(added, nullptr) << "the accepted rule was dropped";
  // The position follows the number of rules, 5 + 1, and is independent of the 8 in the text.
  EXPECT_EQ(added->pos, 6u);
  EXPECT_TRUE(manage_has_row(rec.view, added));
  EXPECT_EQ(rec.changes, 1);
}

TEST_F(AsgManageTest, EditWritesTheRuleBackAndDropsThePrefilledMark) {
  open();
  UiDialogScript script;
  select(rules[0]);
  // Typed text stays in the editor's widgets on a rejection, so the rule keeps its name and
  // nothing is counted.
  script.answer(GTK_RESPONSE_REJECT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_asg_dialog_get(GTK_WIDGET(d))->search), "nothing");
  });
  ui_asg_manage_dialog_edit(&rec);
  EXPECT_EQ(rules[0]->name, "shell");
  EXPECT_EQ(rec.changes, 0);

  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_asg_dialog_get(GTK_WIDGET(d))->search), "shell station");
    GuiShot shot = gui_shot_screen(GTK_WIDGET(d), "assign-manager-edit");
    EXPECT_TRUE(shot.written);
  });
  ui_asg_manage_dialog_edit(&rec);
  EXPECT_EQ(rules[0]->name, "shell station");
  EXPECT_EQ(rules[0]->flags & ASGF_PREFILLED, 0);
  EXPECT_EQ(rules[0]->flags & ASGF_DOPAY, ASGF_DOPAY);
  EXPECT_EQ(rec.changes, 1);
}

TEST_F(AsgManageTest, DuplicateCopiesTagsOnItsOwnAndRefusesATakenName) {
  open();
  UiDialogScript script;
  select(rules[1]);
  // The copy takes the name with " (copy)" added, goes behind the last rule and becomes the
  // selected row, which the edit below relies on.
  ui_asg_manage_dialog_duplicate(&rec);
  Assignment *copy = assign_get_by_name("cafe (copy)");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->pos, 6u);
  EXPECT_EQ(copy->tags, TagArray{1});
  EXPECT_EQ(rec.selected_key(), copy->key);
  EXPECT_EQ(rec.changes, 1);

  // Writes to the copy's tags while the source must keep {1}; a shared tag array would change both
  // rules.
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    gtk_entry_set_text(GTK_ENTRY(ui_asg_dialog_get(GTK_WIDGET(d))->tags), "car weekly");
  });
  ui_asg_manage_dialog_edit(&rec);
  EXPECT_EQ(tag_array_to_string(copy->tags), "car weekly");
  EXPECT_EQ(rules[1]->tags, TagArray{1});

  // Back on the source, whose copy name is now taken. The OK answers the error box, and the
  // counter stays at 2: one duplicate and one edit.
  select(rules[1]);
  script.answer(GTK_RESPONSE_OK);
  ui_asg_manage_dialog_duplicate(&rec);
  ASSERT_FALSE(script.seen().empty());
  EXPECT_EQ(script.seen().back().primary, "Error");
  EXPECT_EQ(script.seen().back().secondary, "Cannot duplicate this Assignment,\n'cafe (copy)' already exists.");
  EXPECT_EQ(assign_count(), 6u);
  EXPECT_EQ(rec.changes, 2);
}

TEST_F(AsgManageTest, DeleteAsksAndRenumbersInTheOldOrder) {
  open();
  UiDialogScript script;
  select(rules[1]);
  // A refused confirmation must leave all five rules and the counter alone.
  script.answer(GTK_RESPONSE_CANCEL);
  ui_asg_manage_dialog_delete(&rec);
  EXPECT_EQ(assign_count(), 5u);
  EXPECT_EQ(script.seen().back().primary, "Are you sure you want to permanently delete 'cafe'?");
  EXPECT_EQ(script.seen().back().secondary, "If you delete an assignment, it will be permanently lost.");
  EXPECT_EQ(rec.changes, 0);

  script.answer(GTK_RESPONSE_OK);
  ui_asg_manage_dialog_delete(&rec);
  EXPECT_EQ(assign_get(2), nullptr);
  // With position 2 gone, rent, bakery and market each move up by one and keep their order, which
  // closes the gap.
  EXPECT_EQ(order(), (std::vector<std::string>{"shell", "rent", "bakery", "market"}));
  EXPECT_EQ(positions(), (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(manage_rows(rec.view), 4);
  EXPECT_EQ(rec.changes, 1);
}

TEST_F(AsgManageTest, MoveUpDownAndToAPosition) {
  open();
  select(rules[2]);
  // Takes rent from 3 to 2. The selection has to stay on the moved rule, since the two moves down
  // act on whatever is selected: 2 to 3, then 3 to 4.
  ui_asg_manage_dialog_move(&rec, ASG_MOVE_UP);
  EXPECT_EQ(order(), (std::vector<std::string>{"shell", "rent", "cafe", "bakery", "market"}));
  EXPECT_EQ(rec.selected_key(), rules[2]->key);
  ui_asg_manage_dialog_move(&rec, ASG_MOVE_DOWN);
  ui_asg_manage_dialog_move(&rec, ASG_MOVE_DOWN);
  EXPECT_EQ(order(), (std::vector<std::string>{"shell", "cafe", "bakery", "rent", "market"}));
  EXPECT_EQ(rec.changes, 3);

  // 5 to 2 moves 2, 3 and 4 down one place; back again restores the order
  const std::vector<std::string> before = order();
  select(rules[4]);
  int w = 0, h = 0;
  ui_manage_frame_default_size(600, 3, 2, &w, &h);
  gtk_window_resize(GTK_WINDOW(rec.dialog), w, h);
  gui_shot_settle(rec.dialog);
  gtk_button_clicked(GTK_BUTTON(rec.bt_move));
  EXPECT_TRUE(gtk_widget_get_visible(rec.popover));
  GuiShot shot = gui_shot_screen(rec.dialog, "assign-manager-move");
  EXPECT_TRUE(shot.written);
  double lo = 0, hi = 0;
  gtk_spin_button_get_range(GTK_SPIN_BUTTON(rec.sp_pos), &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  // Only typed as text, which a GtkSpinButton turns into its value on an update; the pending text
  // must still count when the button is clicked.
  gtk_entry_set_text(GTK_ENTRY(rec.sp_pos), "2");
  gtk_button_clicked(GTK_BUTTON(rec.bt_move_go));
  EXPECT_EQ(order(), (std::vector<std::string>{"shell", "market", "cafe", "bakery", "rent"}));
  EXPECT_EQ(rec.changes, 4);
  // the popover closes when its transition is over
  for (int i = 0; i < 100 && gtk_widget_get_visible(rec.popover); ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    // At most 100 rounds of 10 ms, so a popover that stays open fails the check after about a
    // second instead of hanging the test.
    g_usleep(10000);
  }
  EXPECT_FALSE(gtk_widget_get_visible(rec.popover));
  // Takes the other way in, activating the spin button instead of clicking, and moves market from
  // 2 back to 5.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_pos), 5);
  g_signal_emit_by_name(rec.sp_pos, "activate");
  EXPECT_EQ(order(), before);
  EXPECT_EQ(positions(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rec.changes, 5);

  // to where it is: nothing
  ui_asg_manage_dialog_move_to(&rec);
  EXPECT_EQ(rec.changes, 5);

  // a position past the last one goes to the last
  select(rules[0]);
  // The dialog's own range ends at 5 and would clamp the 9 before the handler saw it, so it is
  // widened to reach the handler's own limit.
  gtk_spin_button_set_range(GTK_SPIN_BUTTON(rec.sp_pos), 1, 99);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(rec.sp_pos), 9);
  ui_asg_manage_dialog_move_to(&rec);
  EXPECT_EQ(rules[0]->pos, 5u);
  EXPECT_EQ(positions(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

TEST_F(AsgManageTest, ClosingAddsTheChangesToTheWallet) {
  ui_asg_manage_dialog_new(&rec);
  UiDialogScript script;
  // Runs while the dialog is up, before the closing response. The move and the duplicate make two
  // changes, which reach the wallet's counter through the run, not through a direct call.
  script.answer(GTK_RESPONSE_DELETE_EVENT, [this](GtkDialog *) {
    select(rules[3]);
    ui_asg_manage_dialog_move(&rec, ASG_MOVE_UP);
    ui_asg_manage_dialog_duplicate(&rec);
  });
  EXPECT_EQ(ui_manage_frame_run(&rec), 0);
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_NE(assign_get_by_name("bakery (copy)"), nullptr);
}

}  // namespace

// The scheduled and template manager and its schedule popover, built
// through their own functions and driven through their buttons, signals and
// the transaction dialog's scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jv-utils.h"
#include "core/scheduled.h"
#include "core/template.h"
#include "entry/txn_dialog_test_util.h"
#include "entry/ui-tpl-manage.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"

namespace {

// The fixture puts four templates, two scheduled and two not, on top of the accounts and
// categories of its base. A test opens the manager on them, works its widgets and then checks
// three places: the list on screen, the templates themselves, and the dialog's change counter,
// which reaches the global count only when the manager closes.
class TplManageTest : public TxnDialogTest {
 protected:
  void SetUp() override {
    // The base comes first because the accounts dereferenced in the next lines exist only after it
    // has run.
    TxnDialogTest::SetUp();
    // The templates are appended as Rent, Gym, Coffee, Bonus, while their dates run Gym, Rent,
    // Coffee, Bonus. A list left in insertion order would therefore fail the sorted expectations.
    rent = add_template("Rent", checking->key, -500, true);
    rent->nextdate = J(2024, 4, 1);
    gym = add_template("Gym", savings->key, -30, true);
    gym->nextdate = J(2024, 3, 20);
    gym->unit = TPL_UNIT_WEEK;
    gym->every = 2;
    coffee = add_template("Coffee", 0, -3, false);
    coffee->nextdate = J(2024, 5, 2);
    bonus = add_template("Bonus", checking->key, 250, false);
    bonus->nextdate = J(2024, 6, 30);
  }

  void TearDown() override {
    // Both pointers may be null here: a test may have closed its manager itself or never opened
    // one. The dialog goes before the window it was opened on, and the base data goes last.
    if (manager) gtk_widget_destroy(manager);
    if (parent) gtk_widget_destroy(parent);
    TxnDialogTest::TearDown();
  }

  static Template *add_template(const char *memo, uint32_t account, double amount, bool scheduled) {
    return TemplateBuilder()
        .memo(memo)
        .account(account)
        .amount(amount)
        .with([&](Template &t) {
          // Each template starts as a plain monthly one with valid ordinal and limit values. The
          // flags for ordinal and limit stay off, so tests that need them set them on their own.
          t.unit = TPL_UNIT_MONTH;
          t.weekend = TPL_WEEKEND_POSSIBLE;
          t.ordn = 1;
          t.wkdy = 8;
          t.limit = 1;
          if (scheduled) t.recflg |= TPL_SCHEDULED;
        })
        .append();
  }

  // Builds and maps the manager, which runs its set-up.
  TplManageDialog *open_manager(Template *select = nullptr) {
    // The parent is made once and kept, because one test may open the manager several times. Its
    // fixed height decides the manager's default size, which a test checks.
    if (!parent) {
      parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      gtk_window_set_default_size(GTK_WINDOW(parent), 1280, 800);
      gtk_widget_show(parent);
    }
    manager = ui_tpl_manage_dialog_new(GTK_WINDOW(parent), select);
    // The set-up runs on mapping, so the dialog has to be shown before its widgets hold anything
    // worth reading.
    dialog_show_settled(manager);
    TplManageDialog *d = ui_tpl_manage_dialog_get(manager);
    // EXPECT is used since the fatal ASSERT macros do not compile in a function that returns a
    // value.
    EXPECT_TRUE(d && d->mapped);
    return d;
  }

  void close_manager() {
    ui_tpl_manage_dialog_close(manager);
    // Clearing the pointer keeps TearDown from destroying the closed dialog a second time and lets
    // the next open_manager start afresh.
    manager = nullptr;
  }

  static std::vector<std::string> listed(TplManageDialog *d) {
    std::vector<std::string> out;
    // The view's own model is read, so the names come out filtered and sorted just as the user
    // sees them. Column 0 holds the template pointer, not its text.
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_tpl));
    GtkTreeIter iter;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      Template *tpl = nullptr;
      gtk_tree_model_get(model, &iter, 0, &tpl, -1);
      out.push_back(tpl->wording);
    }
    return out;
  }

  static std::string label_text(GtkWidget *w) { return gtk_label_get_text(GTK_LABEL(w)); }
  // This answer includes the parents: a sensitive widget inside a greyed box counts as greyed.
  static bool sens(GtkWidget *w) { return gtk_widget_is_sensitive(w); }
  // Only the widget's own flag is read, so this also works for controls inside a popover that is
  // not open.
  static bool shown(GtkWidget *w) { return gtk_widget_get_visible(w); }
  static void set_check(GtkWidget *w, bool on) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on); }
  // This is the date in the control, which may differ from the template's nextdate until the
  // popover closes.
  static uint32_t next_date(TplManageDialog *d) { return gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_next)); }

  // The templates belong to GLOBALS->templates and these are plain pointers to them. Once a test
  // deletes one, its pointer must not be followed, which is why such tests save the key first.
  Template *rent = nullptr, *gym = nullptr, *coffee = nullptr, *bonus = nullptr;
  GtkWidget *manager = nullptr;
  GtkWidget *parent = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TplManageTest, OpensOnTheScheduledOnesAndTheFilterSwitchesTheList) {
  TplManageDialog *d = open_manager();
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(manager))), "Manage scheduled/template transactions");
  EXPECT_EQ(dialog_button_label(GTK_DIALOG(manager), GTK_RESPONSE_ACCEPT), "_Close");
  // Sized from the parent's height: 800 * 1.33 / 1.61803399.
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(manager), &width, &height);
  // 1064 / 1.61803399 is 657.59, cut to 657. The width matches one and a half times the cut
  // height, 985.5 cut to 985; from the uncut height it would be 986.
  EXPECT_EQ(height, 657);
  EXPECT_EQ(width, 985);
  // The filter's positions are 0 for both kinds, 1 for scheduled ones and 2 for the rest.
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_filter)), 1);
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_unit)), TPL_UNIT_MONTH);
  // The store sorts by next date.
  EXPECT_EQ(listed(d), (Names{"Gym", "Rent"}));
  click(d->sw_filter, 0);
  EXPECT_EQ(listed(d), (Names{"Gym", "Rent", "Coffee", "Bonus"}));
  click(d->sw_filter, 2);
  EXPECT_EQ(listed(d), (Names{"Coffee", "Bonus"}));

  // Payee, categories and a flag are filled in so that the picture has something to show in those
  // columns too.
  click(d->sw_filter, 0);
  rent->payee = add_payee("Landlord")->key;
  rent->category = food->key;
  bonus->category = salary->key;
  gym->grpflg = 4;
  ui_tpl_manage_select(d, rent);
  dialog_show_settled(manager);
  const GuiShot shot = gui_shot_screen(manager, "template-manager");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

TEST_F(TplManageTest, SearchStartsAtTwoCharacters) {
  TplManageDialog *d = open_manager();
  click(d->sw_filter, 0);
  // "o" occurs only in Coffee and Bonus, so the full list for it proves that the search has not
  // started yet. "NT" finds the end of Rent, so a match may lie inside the text. Expected rows
  // stay in date order.
  const struct {
    const char *text;
    Names rows;
  } cases[] = {
      {"o", {"Gym", "Rent", "Coffee", "Bonus"}},  // one character filters nothing
      {"co", {"Coffee"}},
      {"NT", {"Rent"}},        // case ignored
      {"-500", {"Rent"}},      // the formatted amount
      {"zz", {}},
      {"", {"Gym", "Rent", "Coffee", "Bonus"}},
  };
  for (const auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(d->ed_search), c.text);
    // A search entry sends this signal only after a short delay, so it is emitted by hand to
    // filter at once.
    g_signal_emit_by_name(d->ed_search, "search-changed");
    EXPECT_EQ(listed(d), c.rows) << c.text;
  }
}

TEST_F(TplManageTest, AddCreatesAMonthlyTemplateDueTodayScheduledOnlyUnderScheduled) {
  const struct {
    int filter;
    bool scheduled;
  } cases[] = {{1, true}, {0, false}, {2, false}};
  // Every pass leaves its template behind, so sizes and counters are compared with values taken
  // just before the click, not with fixed numbers.
  for (const auto &c : cases) {
    TplManageDialog *d = open_manager();
    click(d->sw_filter, c.filter);
    const size_t before = GLOBALS->templates.size();
    const int changes = GLOBALS->changes_count;
    // The answer has to be queued before the button is clicked, because the click opens the
    // transaction dialog and the script replies to it from inside that call.
    UiDialogScript script;
    script.answer(TXN_DLG_RESPONSE_ADD, [&](GtkDialog *dlg) {
      TxnDialog *t = txn_dialog_get(GTK_WIDGET(dlg));
      gtk_entry_set_text(GTK_ENTRY(t->ed_memo), "Water bill");
      type_amount(t->ed_amount, "-42.5");
    });
    gtk_button_clicked(GTK_BUTTON(d->bt_add));
    // This one is fatal, since the checks below read the last template as the new one.
    ASSERT_EQ(GLOBALS->templates.size(), before + 1) << c.filter;
    Template *added = GLOBALS->templates.back().get();
    EXPECT_EQ(script.seen().at(0).title, "Add template");
    EXPECT_EQ(added->wording, "Water bill");
    EXPECT_DOUBLE_EQ(added->amount, -42.5);
    EXPECT_EQ((added->recflg & TPL_SCHEDULED) != 0, c.scheduled) << c.filter;
    EXPECT_EQ(added->every, 1);
    EXPECT_EQ(added->unit, TPL_UNIT_MONTH);
    EXPECT_EQ(added->nextdate, GLOBALS->today);
    EXPECT_FALSE(added->dspflags & TPL_DSP_PREFILLED);
    EXPECT_EQ(ui_tpl_manage_selected(d), added);
    // The counter belongs to one opening of the manager, so it is 1 in every pass, not 1, 2, 3.
    EXPECT_EQ(d->change, 1);
    EXPECT_EQ(GLOBALS->changes_count, changes);  // counted when the manager closes
    close_manager();
    EXPECT_EQ(GLOBALS->changes_count, changes + 1);
  }

  // Closing the transaction dialog adds nothing.
  TplManageDialog *d = open_manager();
  const size_t before = GLOBALS->templates.size();
  UiDialogScript script;
  script.answer(GTK_RESPONSE_REJECT);
  gtk_button_clicked(GTK_BUTTON(d->bt_add));
  EXPECT_EQ(GLOBALS->templates.size(), before);
  EXPECT_EQ(d->change, 0);
}

TEST_F(TplManageTest, EditWritesTheFieldsAndKeepsTheRecurrence) {
  // The limit is set so that the edit has recurrence data to lose: writing back memo and amount
  // must leave both the number and its flag alone.
  gym->limit = 4;
  gym->recflg |= TPL_LIMIT;
  TplManageDialog *d = open_manager(gym);
  ASSERT_EQ(ui_tpl_manage_selected(d), gym);
  // The unchanged key shows that the template was edited in place and not replaced by a new one.
  const uint32_t key = gym->key;
  UiDialogScript script;
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *dlg) {
    TxnDialog *t = txn_dialog_get(GTK_WIDGET(dlg));
    EXPECT_EQ(text(t->ed_memo), "Gym");
    gtk_entry_set_text(GTK_ENTRY(t->ed_memo), "Fitness club");
    type_amount(t->ed_amount, "-35");
  });
  gtk_button_clicked(GTK_BUTTON(d->bt_edit));
  EXPECT_EQ(script.seen().at(0).title, "Edit template");
  EXPECT_EQ(gym->wording, "Fitness club");
  EXPECT_DOUBLE_EQ(gym->amount, -35);
  EXPECT_EQ(gym->key, key);
  EXPECT_EQ(gym->unit, TPL_UNIT_WEEK);
  EXPECT_EQ(gym->every, 2);
  EXPECT_EQ(gym->nextdate, J(2024, 3, 20));
  // The whole flag word is compared, so a flag added by the edit would fail as well as one
  // dropped.
  EXPECT_EQ(gym->recflg, TPL_SCHEDULED | TPL_LIMIT);
  EXPECT_EQ(gym->limit, 4);
  EXPECT_EQ(ui_tpl_manage_selected(d), gym);
  EXPECT_EQ(d->change, 1);

  // Cancel, through activating the row, changes nothing.
  script.answer(GTK_RESPONSE_REJECT, [&](GtkDialog *dlg) {
    gtk_entry_set_text(GTK_ENTRY(txn_dialog_get(GTK_WIDGET(dlg))->ed_memo), "Ignored");
  });
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_tpl));
  GtkTreeIter iter;
  ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, 0, gym, &iter));
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
  // Emitting the signal with the row's path stands for a double click or Enter on that row.
  gtk_tree_view_row_activated(GTK_TREE_VIEW(d->lv_tpl), path, gtk_tree_view_get_column(GTK_TREE_VIEW(d->lv_tpl), 0));
  // Two dialogs seen proves that the activation did open the editor. Without this, the unchanged
  // memo below could also mean that nothing had happened.
  EXPECT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(gym->wording, "Fitness club");
  EXPECT_EQ(d->change, 1);
}

TEST_F(TplManageTest, DuplicateAppendsADeepCopyAndCountsOneChange) {
  // A split line gives the copy something nested to carry over besides its plain fields.
  rent->splits.push_back(Split{});
  rent->splits.back().memo = "part";
  TplManageDialog *d = open_manager(rent);
  const int changes = GLOBALS->changes_count;
  gtk_button_clicked(GTK_BUTTON(d->bt_dup));
  ASSERT_EQ(GLOBALS->templates.size(), 5u);
  Template *copy = GLOBALS->templates.back().get();
  EXPECT_NE(copy, rent);
  EXPECT_EQ(copy->wording, "Rent");
  // The fixture's four templates are followed by this one, so the copy takes 5 as a key of its
  // own.
  EXPECT_EQ(copy->key, 5u);
  EXPECT_EQ(copy->nextdate, rent->nextdate);
  ASSERT_EQ(copy->splits.size(), 1u);
  EXPECT_EQ(copy->splits[0].memo, "part");
  EXPECT_EQ(ui_tpl_manage_selected(d), copy);
  // The default filter still lists the copy, so its scheduled flag was copied along with the date.
  EXPECT_EQ(listed(d), (Names{"Gym", "Rent", "Rent"}));
  close_manager();
  EXPECT_EQ(GLOBALS->changes_count, changes + 1);
}

TEST_F(TplManageTest, AnAccountsTemplateIsKeptUntilItIsScheduled) {
  // The account refers to its template by key, and that link is what blocks the deletion below.
  checking->tpl = coffee->key;
  const uint32_t key = coffee->key;
  TplManageDialog *d = open_manager();
  // The manager opens on scheduled templates only, and Coffee is not one yet, so the filter must
  // change before its row can be selected.
  click(d->sw_filter, 2);
  ui_tpl_manage_select(d, coffee);
  UiDialogScript script;
  // OK only dismisses the refusal here. The four templates counted afterwards show that it was not
  // taken as consent to delete.
  script.answer(GTK_RESPONSE_OK);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "Template delete");
  EXPECT_EQ(script.seen()[0].secondary, "This template is used as an account template and cannot be deleted.");
  EXPECT_EQ(GLOBALS->templates.size(), 4u);
  EXPECT_EQ(d->change, 0);

  // Scheduled now: the confirmation comes; Cancel keeps it, Delete removes it.
  gtk_switch_set_active(GTK_SWITCH(d->sw_sched), TRUE);
  ASSERT_TRUE(coffee->recflg & TPL_SCHEDULED);
  script.answer(GTK_RESPONSE_CANCEL);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_EQ(script.seen().at(1).primary, "Are you sure you want to permanently delete 'Coffee'?");
  EXPECT_EQ(script.seen()[1].secondary, "If you delete a scheduled/template, it will be permanently lost.");
  EXPECT_EQ(GLOBALS->templates.size(), 4u);
  script.answer(GTK_RESPONSE_OK);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_EQ(GLOBALS->templates.size(), 3u);
  EXPECT_EQ(template_get(key), nullptr);
  EXPECT_EQ(listed(d), (Names{"Bonus"}));
  // The deletion also resets the account's link to 0, so no account keeps the key of a template
  // that is gone.
  EXPECT_EQ(checking->tpl, 0u);
  // Only the real deletion counts: the refusal, the switch and the cancelled question add nothing.
  EXPECT_EQ(d->change, 1);
  EXPECT_EQ(ui_tpl_manage_selected(d), nullptr);
  EXPECT_FALSE(sens(d->bt_rem));
}

TEST_F(TplManageTest, DeletingATemplateWithoutMemoNamesIt) {
  rent->wording.clear();
  // The key is saved because the template is gone after the deletion and can then only be looked
  // up, not read.
  const uint32_t key = rent->key;
  TplManageDialog *d = open_manager(rent);
  UiDialogScript script;
  script.answer(GTK_RESPONSE_OK);
  gtk_button_clicked(GTK_BUTTON(d->bt_rem));
  EXPECT_EQ(script.seen().at(0).primary, "Are you sure you want to permanently delete '(no memo)'?");
  EXPECT_EQ(template_get(key), nullptr);
}

TEST_F(TplManageTest, FlagsCountOnlyWhenTheyChange) {
  TplManageDialog *d = open_manager(rent);
  // The flag is written directly and then set to the same value through the dialog, which must
  // notice that nothing changes.
  rent->grpflg = 2;
  ui_tpl_manage_flag_set(d, 2);
  EXPECT_EQ(d->change, 0);
  // The list is a copy that the caller must free; the menu items in it still belong to the menu.
  g_autoptr(GList) items = gtk_container_get_children(GTK_CONTAINER(d->menu_flag));
  ASSERT_EQ(g_list_length(items), 7u);
  const char *names[] = {"None", "Red", "Orange", "Yellow", "Green", "Blue", "Purple"};
  int i = 0;
  for (GList *l = items; l; l = l->next, ++i)
    EXPECT_EQ(std::string(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data))), names[i]);
  // An item's position is also the flag number it sets, so the sixth entry, Blue at index 5,
  // stores 5.
  gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, 5)));
  EXPECT_EQ(rent->grpflg, 5);
  EXPECT_EQ(d->change, 1);
  // Control and a digit through the dialog's accelerators.
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(manager), GDK_KEY_6, GDK_CONTROL_MASK));
  EXPECT_EQ(rent->grpflg, 6);
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(manager), GDK_KEY_0, GDK_CONTROL_MASK));
  EXPECT_EQ(rent->grpflg, 0);
  // The three changes are 2 to 5, 5 to 6 and 6 to 0; setting 2 over 2 at the start was not
  // counted.
  EXPECT_EQ(d->change, 3);
  EXPECT_EQ(gym->grpflg, 0);
}

TEST_F(TplManageTest, ARightClickOnTheRowsOpensTheFlagMenu) {
  TplManageDialog *d = open_manager(rent);
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  // Tree rows are drawn in the bin window, and the coordinates below are relative to it. The event
  // takes over a reference that gdk_event_free drops again, hence the g_object_ref.
  event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(d->lv_tpl))));
  event->button.button = GDK_BUTTON_SECONDARY;
  event->button.x = 10;
  event->button.y = 5;
  event->button.time = GDK_CURRENT_TIME;
  // An event built by hand names no device, so the seat's pointer is filled in for code that asks
  // the event for one.
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(d->lv_tpl, event);
  gdk_event_free(event);
  EXPECT_TRUE(gtk_widget_get_visible(d->menu_flag));
  // The menu is closed again so that its grab of the pointer does not reach into later tests.
  gtk_menu_popdown(GTK_MENU(d->menu_flag));
}

TEST_F(TplManageTest, ControlFFocusesTheSearchAndEscapeEmptiesIt) {
  TplManageDialog *d = open_manager();
  EXPECT_TRUE(test_key_press(manager, GDK_KEY_f, GDK_CONTROL_MASK));
  // This asks for the focus widget within the window, so it holds even when the window itself is
  // not the active one.
  EXPECT_TRUE(gtk_widget_is_focus(d->ed_search));
  gtk_entry_set_text(GTK_ENTRY(d->ed_search), "Re");
  g_signal_emit_by_name(d->ed_search, "search-changed");
  EXPECT_EQ(listed(d), (Names{"Rent"}));
  EXPECT_TRUE(test_key_press(manager, GDK_KEY_Escape, static_cast<GdkModifierType>(0)));
  EXPECT_EQ(text(d->ed_search), "");
  EXPECT_TRUE(gtk_widget_is_focus(d->lv_tpl));
}

TEST_F(TplManageTest, TheWholeRunCountsItsChangesAndSortsTheListByMemo) {
  const int changes = GLOBALS->changes_count;
  UiDialogScript script;
  // ui_tpl_manage_dialog builds, runs and closes its own dialog in one call, so all the work has
  // to happen inside the scripted answer. The fixture's manager pointer stays null and TearDown
  // has nothing to destroy.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *dlg) {
    TplManageDialog *d = ui_tpl_manage_dialog_get(GTK_WIDGET(dlg));
    ASSERT_TRUE(d->mapped);
    EXPECT_EQ(ui_tpl_manage_selected(d), rent);
    gtk_button_clicked(GTK_BUTTON(d->bt_dup));
    gtk_button_clicked(GTK_BUTTON(d->bt_dup));
  });
  ui_tpl_manage_dialog(rent);
  // Two duplicates make two changes, carried over to the global count when the run ends.
  EXPECT_EQ(GLOBALS->changes_count, changes + 2);
  // Here the order of the stored templates is checked, not that of the view: after the run they
  // are sorted by memo instead of by date or insertion.
  Names order;
  for (const auto &t : GLOBALS->templates) order.push_back(t->wording);
  EXPECT_EQ(order, (Names{"Bonus", "Coffee", "Gym", "Rent", "Rent", "Rent"}));
}

// ---------------------------------------------------------------- schedule popover

TEST_F(TplManageTest, WithoutSelectionOnlyTheSwitchAndAddAreSensitive) {
  TplManageDialog *d = open_manager();
  ASSERT_EQ(ui_tpl_manage_selected(d), nullptr);
  for (GtkWidget *w : {d->bt_edit, d->bt_rem, d->bt_dup, d->mb_sched, d->im_weekend, d->bx_recur, d->lb_next,
                       d->pk_next})
    EXPECT_FALSE(sens(w));
  EXPECT_TRUE(sens(d->bt_add));
  // The switch is asked for its own flag only, which leaves out whether a parent is greyed.
  EXPECT_TRUE(gtk_widget_get_sensitive(d->sw_sched));
  // Closing the popover normally stores its controls. With nothing selected it must neither write
  // to a template nor count a change.
  g_signal_emit_by_name(d->po_sched, "closed");
  EXPECT_EQ(d->change, 0);
  EXPECT_EQ(rent->nextdate, J(2024, 4, 1));
}

TEST_F(TplManageTest, ThePanelShowsTheSelectedTemplateAndTheSwitchSchedulesAtOnce) {
  // These values differ from the fixture's usual ones, so a panel that failed to load the template
  // would show the wrong ones.
  coffee->unit = TPL_UNIT_YEAR;
  coffee->every = 3;
  coffee->weekend = TPL_WEEKEND_AFTER;
  coffee->limit = 7;
  coffee->recflg |= TPL_LIMIT;
  TplManageDialog *d = open_manager();
  click(d->sw_filter, 0);
  ui_tpl_manage_select(d, coffee);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(d->sw_sched)));
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d->nb_every)), 3);
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_unit)), TPL_UNIT_YEAR);
  EXPECT_EQ(next_date(d), J(2024, 5, 2));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_limit)));
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d->nb_limit)), 7);
  EXPECT_EQ(ui_combo_get_active_id(d->cy_weekend), TPL_WEEKEND_AFTER);
  // Greyed while unscheduled; the buttons of a selection are sensitive.
  EXPECT_FALSE(sens(d->bx_recur));
  EXPECT_FALSE(sens(d->pk_next));
  for (GtkWidget *w : {d->bt_edit, d->bt_rem, d->bt_dup, d->mb_sched}) EXPECT_TRUE(sens(w));

  gtk_switch_set_active(GTK_SWITCH(d->sw_sched), TRUE);
  EXPECT_TRUE(coffee->recflg & TPL_SCHEDULED);
  // The switch stores its flag at once but does not add to the counter, unlike closing the
  // popover.
  EXPECT_EQ(d->change, 0);
  EXPECT_TRUE(sens(d->bx_recur));
  EXPECT_TRUE(sens(d->pk_next));
  EXPECT_EQ(label_text(d->lb_every), "year(s)");

  // Selecting one after another shows each one's stored date, ordinal or not.
  rent->recflg |= TPL_ORDINAL;
  rent->ordn = 5;
  rent->wkdy = 5;
  // Rent comes first and last, so the ordinal box is switched both off and on again between
  // selections, and neither way may disturb the date shown.
  for (Template *t : {rent, gym, coffee, rent}) {
    ui_tpl_manage_select(d, t);
    EXPECT_EQ(next_date(d), t->nextdate) << t->wording;
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_ordinal)), (t->recflg & TPL_ORDINAL) != 0);
  }
  EXPECT_EQ(rent->nextdate, J(2024, 4, 1));
  EXPECT_EQ(d->change, 0);
}

TEST_F(TplManageTest, TheOrdinalControlsShowForMonthlyOnlyAndSetTheDate) {
  TplManageDialog *d = open_manager(rent);
  EXPECT_TRUE(shown(d->cm_ordinal));
  EXPECT_TRUE(shown(d->cy_weekday));
  click(d->sw_unit, TPL_UNIT_WEEK);
  EXPECT_EQ(rent->unit, TPL_UNIT_MONTH);  // stored when the popover closes
  EXPECT_FALSE(shown(d->cm_ordinal));
  EXPECT_FALSE(shown(d->lb_the));
  EXPECT_FALSE(shown(d->cy_ordinal));
  EXPECT_EQ(label_text(d->lb_every), "week(s)");
  // Going back to months must bring back what the change to weeks has hidden.
  click(d->sw_unit, TPL_UNIT_MONTH);
  EXPECT_TRUE(shown(d->cm_ordinal));
  EXPECT_TRUE(shown(d->cy_ordinal));

  // Today is 15 March 2024.
  EXPECT_TRUE(sens(d->cy_weekend));
  EXPECT_FALSE(sens(d->cy_ordinal));
  // With an ordinal rule the weekend rule no longer applies, so the two groups of controls swap
  // their sensitivity.
  set_check(d->cm_ordinal, true);
  EXPECT_TRUE(sens(d->cy_ordinal));
  EXPECT_TRUE(sens(d->lb_the));
  EXPECT_FALSE(sens(d->cy_weekend));
  EXPECT_FALSE(sens(d->lb_weekend));
  // Ordinals 1 to 4 count from the start of the month and 5 means the last one; weekdays run from
  // Monday as 1, and 8 stands for any day. The target month is March plus the step.
  const struct {
    int every, ordinal, weekday;
    uint32_t date;
  } cases[] = {
      {1, 5, 5, J(2024, 4, 26)},  // last Friday of April
      {1, 2, 8, J(2024, 4, 2)},   // second day
      {1, 1, 1, J(2024, 4, 1)},   // first Monday
      {2, 5, 8, J(2024, 5, 31)},  // last day, two months on
      {1, 4, 3, J(2024, 4, 24)},  // fourth Wednesday
  };
  for (const auto &c : cases) {
    // The step goes in before the two lists, because only a change in those recalculates the date.
    // Each case differs from the one before it in at least one list, so the recalculation does
    // take place.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_every), c.every);
    ui_combo_set_active_id(d->cy_ordinal, c.ordinal);
    ui_combo_set_active_id(d->cy_weekday, c.weekday);
    EXPECT_EQ(next_date(d), c.date) << c.ordinal << "/" << c.weekday;
    EXPECT_EQ(next_date(d), scheduled_ordinal_date_get(GLOBALS->today, c.ordinal, c.weekday, c.every));
  }
  // The step alone does not move the date.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_every), 4);
  // A step of 4 counted from March would lead to July, yet the date stays in April until a list is
  // changed.
  EXPECT_EQ(next_date(d), J(2024, 4, 24));

  // Without animations the popover is fully drawn at once, so the picture does not catch it half
  // faded in.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  gtk_popover_popup(GTK_POPOVER(d->po_sched));
  dialog_show_settled(manager);
  const GuiShot shot = gui_shot_write(d->po_sched, "template-manager-schedule");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  gtk_popover_popdown(GTK_POPOVER(d->po_sched));
  // The signal is sent by hand so that the store surely happens here. Hiding the popover may have
  // sent it as well, hence the check below for at least one change and not exactly one.
  g_signal_emit_by_name(d->po_sched, "closed");
  EXPECT_EQ(rent->recflg, TPL_SCHEDULED | TPL_ORDINAL);
  EXPECT_EQ(rent->ordn, 4);
  EXPECT_EQ(rent->wkdy, 3);
  EXPECT_EQ(rent->every, 4);
  EXPECT_EQ(rent->nextdate, J(2024, 4, 24));
  EXPECT_GE(d->change, 1);
}

TEST_F(TplManageTest, WeekendRulesWarnAndSkipMovesTheDateOnStore) {
  TplManageDialog *d = open_manager(rent);
  const uint32_t saturday = J(2024, 4, 6);
  ASSERT_EQ(jv_date_weekday(saturday), 6);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_next), saturday);
  // A warning belongs to the rules that would post on another day than the one shown. POSSIBLE
  // keeps the weekend date, and SKIP moves the date itself when it is stored.
  const struct {
    int rule;
    bool warn;
  } cases[] = {{TPL_WEEKEND_POSSIBLE, false}, {TPL_WEEKEND_BEFORE, true}, {TPL_WEEKEND_AFTER, true},
               {TPL_WEEKEND_SKIP, false}};
  for (const auto &c : cases) {
    ui_combo_set_active_id(d->cy_weekend, c.rule);
    EXPECT_EQ(shown(d->im_weekend), c.warn) << c.rule;
  }
  // A warning rule is chosen again first, so that the weekday alone explains why the warning goes
  // away.
  ui_combo_set_active_id(d->cy_weekend, TPL_WEEKEND_BEFORE);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_next), J(2024, 4, 8));  // a Monday
  EXPECT_FALSE(shown(d->im_weekend));

  ui_combo_set_active_id(d->cy_weekend, TPL_WEEKEND_SKIP);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_next), saturday);
  set_check(d->cm_limit, true);
  EXPECT_TRUE(sens(d->nb_limit));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_limit), 3);
  g_signal_emit_by_name(d->po_sched, "closed");
  // Saturday 6 April was in the control, and storing under the skip rule moves it on to Monday 8
  // April.
  EXPECT_EQ(rent->nextdate, J(2024, 4, 8));
  EXPECT_EQ(rent->weekend, TPL_WEEKEND_SKIP);
  EXPECT_EQ(rent->recflg, TPL_SCHEDULED | TPL_LIMIT);
  EXPECT_EQ(rent->limit, 3);
  // One closing counts once, although date, rule and limit all changed.
  EXPECT_EQ(d->change, 1);
  // Closing again counts again, even without a change.
  g_signal_emit_by_name(d->po_sched, "closed");
  EXPECT_EQ(d->change, 2);
}

TEST_F(TplManageTest, TheSpinButtonsClampTheirValues) {
  TplManageDialog *d = open_manager(rent);
  // The step accepts 1 to 255 and the limit 1 to 366; anything outside goes to the nearer end, so
  // 300 becomes 255 and 0 becomes 1.
  const struct {
    GtkWidget *spin;
    const char *typed;
    int value;
  } cases[] = {{d->nb_every, "300", 255}, {d->nb_every, "0", 1},   {d->nb_every, "12", 12},
               {d->nb_limit, "400", 366}, {d->nb_limit, "0", 1},   {d->nb_limit, "366", 366}};
  for (const auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(c.spin), c.typed);
    // Setting the text alone leaves the old value in place; the update parses it as leaving the
    // field would.
    gtk_spin_button_update(GTK_SPIN_BUTTON(c.spin));
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(c.spin)), c.value) << c.typed;
  }
  // Text still being typed is taken over when the popover closes.
  gtk_entry_set_text(GTK_ENTRY(d->nb_every), "9");
  g_signal_emit_by_name(d->po_sched, "closed");
  EXPECT_EQ(rent->every, 9);
}

}  // namespace

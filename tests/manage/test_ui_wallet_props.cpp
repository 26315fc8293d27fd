// The file properties dialog: filled from the wallet, its maximum post date
// for each mode, and what applying stores and counts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "core/fixture.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet_builders.h"
#include "manage/manage-services.h"
#include "manage/ui-pickers.h"
#include "manage/ui-wallet-props.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"

namespace {

// Gives each test the same small wallet and at most one live dialog. Tests change GLOBALS or the
// inputs, then read the dialog or the wallet back.
class WalletPropsTest : public WalletTest {
 protected:
  // gtk_init_check returns FALSE when no display can be opened, where gtk_init would end the whole
  // program.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  void SetUp() override {
    // A fixed format keeps the expected label texts independent of the locale.
    PREFS->DateFmt = "%Y-%m-%d";
    // The 10th lies before the payout day 15 set below, so mode 1 starts with this month's payout.
    GLOBALS->today = J(2024, 3, 10);
    car = put_category(1, "Car");
    put_category(2, "Fuel", 1);
    put_category(3, "Food");
    GLOBALS->title = "Household";
    GLOBALS->car_category = car->key;
    GLOBALS->auto_smode = 1;
    GLOBALS->auto_weekday = 15;
    GLOBALS->auto_nbmonths = 1;
    GLOBALS->auto_nbdays = 30;
    GLOBALS->earnbyh = 21.5;
    // The tests compare the counter with absolute numbers, so it has to start at zero.
    GLOBALS->changes_count = 0;
  }

  // The pointer is null when a test ran the dialog through its own run function and never called
  // open().
  void TearDown() override {
    if (dialog) gtk_widget_destroy(dialog);
  }

  // Each call builds a new dialog, so its inputs come from the wallet as it is now. The widgets of
  // the previous dialog are destroyed first; don't use a record from an earlier call afterwards.
  WalletPropsDialog *open() {
    if (dialog) gtk_widget_destroy(dialog);
    dialog = ui_wallet_properties_dialog_new(nullptr);
    return ui_wallet_properties_dialog_get(dialog);
  }

  static std::string maxdate(WalletPropsDialog *d) { return gtk_label_get_text(GTK_LABEL(d->lb_maxdate)); }
  // GTK clamps the value to the spin button's range and emits value-changed only if the value
  // differs.
  static void set_spin(GtkWidget *spin, double value) { gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value); }
  // The index is the button's position in the switcher, which the tests use as the mode number.
  // Emitting the click runs the handlers as a user's click would. The list is the caller's to
  // free, but the buttons in it stay with the container.
  static void click(GtkWidget *switcher, int index) {
    g_autoptr(GList) buttons = gtk_container_get_children(GTK_CONTAINER(switcher));
    gtk_button_clicked(GTK_BUTTON(g_list_nth_data(buttons, static_cast<guint>(index))));
  }
  static std::string picker_text(GtkWidget *picker) {
    return gtk_entry_get_text(GTK_ENTRY(ui_cat_comboentry_get_entry(picker)));
  }

  Category *car = nullptr;
  GtkWidget *dialog = nullptr;
};

// Nothing is applied here: every expectation compares an input with what SetUp stored. The button
// labels include the mnemonic underscore.
TEST_F(WalletPropsTest, FillsTheInputsFromTheWallet) {
  WalletPropsDialog *d = open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "File properties");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(dialog)));
  EXPECT_EQ(dialog_button_label(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT), "_Cancel");
  EXPECT_EQ(dialog_button_label(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT), "_OK");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(d->ed_title)), "Household");
  EXPECT_EQ(picker_text(d->pk_car), "Car");
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_mode)), 1);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d->nb_weekday)), 15);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(d->nb_days)), 30);
  EXPECT_DOUBLE_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->nb_earnbyh)), 21.5);
  // This reads the widget's own visible flag, not whether its parents are shown, so it can be
  // checked before the dialog itself is shown.
  EXPECT_TRUE(gtk_widget_get_visible(d->bx_mode1));
  EXPECT_FALSE(gtk_widget_get_visible(d->bx_mode2));
  // The payout falls on 15 March, and the last date included is the day before it.
  EXPECT_EQ(maxdate(d), "Maximum post date is 2024-03-14 (included)");

  // The dialog needs to be on screen only for the picture; the checks above work without it.
  gtk_widget_show(dialog);
  const GuiShot shot = gui_shot_screen(dialog, "file-properties");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

// In mode 1 the limit is the day before the next payout. With today 20 February, day 1 and 3
// months, day 1 has passed, so the search moves on to the next month whose number modulo 3 is 1:
// April. The payout on 1 April gives 31 March.
TEST_F(WalletPropsTest, TheMaximumPostDateFollowsModeAndInputs) {
  const struct {
    uint32_t today;
    int mode, monthday, months, days;
    const char *shown;
  } cases[] = {
      {J(2024, 3, 10), 1, 15, 1, 30, "2024-03-14"},  // before the payout day: this month's
      {J(2024, 3, 15), 1, 15, 1, 30, "2024-04-14"},  // on it: next month's
      {J(2024, 3, 20), 1, 15, 1, 30, "2024-04-14"},
      {J(2024, 2, 20), 1, 1, 3, 30, "2024-03-31"},   // month modulo 3 is 1 in April
      {J(2024, 2, 10), 1, 15, 6, 30, "2024-02-14"},  // before the day: whatever the months
      {J(2024, 3, 10), 2, 15, 1, 30, "2024-04-09"},  // today plus the days
      {J(2024, 3, 10), 2, 15, 1, 1, "2024-03-11"},
      {J(2024, 3, 10), 0, 15, 1, 30, "2024-03-10"},  // due date: today
  };
  for (const auto &c : cases) {
    // Today is set before open(), so that both the first fill and the later updates work from the
    // row's date.
    GLOBALS->today = c.today;
    WalletPropsDialog *d = open();
    // The label is read after these four steps without applying, so the input signals alone must
    // keep it current. The wallet keeps the values from SetUp for the next row.
    click(d->sw_mode, c.mode);
    set_spin(d->nb_weekday, c.monthday);
    set_spin(d->nb_months, c.months);
    set_spin(d->nb_days, c.days);
    EXPECT_EQ(maxdate(d), std::string("Maximum post date is ") + c.shown + " (included)") << c.shown;
    // Mode 0 has no inputs of its own, so both boxes must be hidden there.
    EXPECT_EQ(gtk_widget_get_visible(d->bx_mode1), c.mode == 1);
    EXPECT_EQ(gtk_widget_get_visible(d->bx_mode2), c.mode == 2);
  }
}

// The five changes are title, mode, days, hourly earnings and car category. The payout day is left
// alone, so it keeps 15 and adds nothing to the count.
TEST_F(WalletPropsTest, ApplyingStoresEveryValueAndCountsEachChange) {
  WalletPropsDialog *d = open();
  gtk_entry_set_text(GTK_ENTRY(d->ed_title), "Our home");
  click(d->sw_mode, 2);
  set_spin(d->nb_days, 45);
  set_spin(d->nb_earnbyh, 30.25);
  // The lower-case text must find "Food", key 3: the name is matched without regard to case.
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_car)), "food");
  EXPECT_EQ(ui_wallet_properties_apply(d), 5);
  EXPECT_EQ(GLOBALS->changes_count, 5);
  EXPECT_EQ(GLOBALS->title, "Our home");
  EXPECT_EQ(GLOBALS->auto_smode, 2);
  EXPECT_EQ(GLOBALS->auto_nbdays, 45);
  EXPECT_EQ(GLOBALS->auto_weekday, 15);
  EXPECT_DOUBLE_EQ(GLOBALS->earnbyh, 30.25);
  EXPECT_EQ(GLOBALS->car_category, 3u);

  // A name of no category gives none; the picker creates nothing.
  const size_t categories = GLOBALS->category_table.size();
  // The reopened dialog shows the values just stored, so the category is the only difference and
  // the count is 1.
  d = open();
  gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(d->pk_car)), "Boat");
  EXPECT_EQ(ui_wallet_properties_apply(d), 1);
  EXPECT_EQ(GLOBALS->car_category, 0u);
  EXPECT_EQ(GLOBALS->category_table.size(), categories);
}

// The rows depend on their order, since each starts from the title the one before it left. The
// first changes "Household" to capitals and counts 1; the second types the same text again and
// counts 0.
TEST_F(WalletPropsTest, TitleCaseAndEmptyTitle) {
  const struct {
    const char *typed;
    int changes;
    const char *stored;
  } cases[] = {
      {"HOUSEHOLD", 1, "HOUSEHOLD"},  // case only: stored and counted, so that it is saved
      {"HOUSEHOLD", 0, "HOUSEHOLD"},
      {"", 0, "HOUSEHOLD"},           // empty: kept, nothing changed
      {"Flat", 1, "Flat"},
  };
  for (const auto &c : cases) {
    WalletPropsDialog *d = open();
    gtk_entry_set_text(GTK_ENTRY(d->ed_title), c.typed);
    EXPECT_EQ(ui_wallet_properties_apply(d), c.changes) << c.typed;
    EXPECT_EQ(GLOBALS->title, c.stored);
  }
}

// Accepted untouched, values of more precision than the inputs show stay as
// stored and count nothing; a changed one is stored as typed.
TEST_F(WalletPropsTest, AcceptedUntouchedKeepsTheStoredPrecision) {
  // The stored value 12.345 has to survive an untouched apply; writing back the rounded number on
  // display would lose its last digit and count a change.
  const struct {
    double stored;
    const char *typed;  // nullptr: left as shown
    double kept;
    int changes;
  } cases[] = {
      {12.345, nullptr, 12.345, 0}, {0.004, nullptr, 0.004, 0}, {12.345, "12.30", 12.3, 1}, {7.5, nullptr, 7.5, 0}};
  for (const auto &c : cases) {
    GLOBALS->earnbyh = c.stored;
    WalletPropsDialog *d = open();
    // Setting the entry text does not update a GTK spin button's value by itself. Applying must
    // therefore take in the pending text, or "12.30" would be missed.
    if (c.typed) gtk_entry_set_text(GTK_ENTRY(d->nb_earnbyh), c.typed);
    // The return value covers this one apply, while changes_count goes on adding up over the rows.
    EXPECT_EQ(ui_wallet_properties_apply(d), c.changes) << c.stored;
    EXPECT_DOUBLE_EQ(GLOBALS->earnbyh, c.kept) << c.stored;
  }
}

// Runs the dialog three times through its public entry, with the script answering in place of a
// user. The wallet and the counter carry over from one run to the next.
TEST_F(WalletPropsTest, TheRunAppliesOnOkOnly) {
  // A new wallet's defaults, accepted untouched, count nothing.
  GLOBALS->title.clear();
  GLOBALS->auto_smode = 0;
  GLOBALS->auto_weekday = 1;
  GLOBALS->auto_nbmonths = 1;
  GLOBALS->auto_nbdays = 0;
  GLOBALS->earnbyh = 0;
  GLOBALS->car_category = 0;
  UiDialogScript script;
  script.answer(GTK_RESPONSE_ACCEPT);
  ui_wallet_properties_dialog();
  EXPECT_EQ(GLOBALS->changes_count, 0);

  // The callback edits the inputs before the answer takes effect, so this run has a real change
  // for Cancel to discard.
  script.answer(GTK_RESPONSE_REJECT, [](GtkDialog *dlg) {
    WalletPropsDialog *d = ui_wallet_properties_dialog_get(GTK_WIDGET(dlg));
    gtk_entry_set_text(GTK_ENTRY(d->ed_title), "Cancelled");
  });
  ui_wallet_properties_dialog();
  EXPECT_EQ(GLOBALS->title, "");
  EXPECT_EQ(GLOBALS->changes_count, 0);

  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *dlg) {
    WalletPropsDialog *d = ui_wallet_properties_dialog_get(GTK_WIDGET(dlg));
    gtk_entry_set_text(GTK_ENTRY(d->ed_title), "Accepted");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->nb_earnbyh), 12);
  });
  ui_wallet_properties_dialog();
  EXPECT_EQ(GLOBALS->title, "Accepted");
  EXPECT_DOUBLE_EQ(GLOBALS->earnbyh, 12);
  // Title and hourly earnings count one each; the two earlier runs added nothing.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_EQ(script.seen().size(), 3u);
  EXPECT_EQ(script.seen()[0].title, "File properties");
}

}  // namespace

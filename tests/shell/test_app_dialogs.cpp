// The common dialogs that need the shell: the save-changes prompt with its
// save, the base-currency question and the transfer target chooser, each
// answered through the scripted-answer queue; and the call-outs the shell
// registers for them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/callouts.h"
#include "core/currency.h"
#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "core/wallet.h"
#include "core/xml-file-internal.h"
#include "core/xml-file.h"
#include "core/xml-file-internal.h"
#include "list_test_util.h"
#include "shell_test_files.h"
#include "manage/ui-cur-select.h"
#include "shell/app-dialogs.h"
#include "shell/list-operation.h"
#include "support/dialog_test_util.h"
#include "widgets/ui-dialogs.h"
#include "jv-paths.h"

namespace {

// Runs the shell's dialogs with no user present. A test queues its answers in script, calls the
// dialog function, then checks the return value, the fields of GLOBALS, the files in dir and the
// texts kept in script.seen(). Answers have to be queued before the dialog that takes them opens,
// and in opening order; an answer's action runs while its dialog is open, so it can look at the
// widgets or queue an answer for a nested dialog.
class AppDialogsTest : public GtkListTest {
 protected:
  UiDialogScript script;
  TempDir dir;
  void SetUp() override {
    PREFS->BakIsAutomatic = false;
    PREFS->WalletPath = dir.path;
    // A fixed day keeps the clock out of the tests; the transfer tests date their transactions
    // 738000 or the day before.
    GLOBALS->today = 738000;
  }
  void TearDown() override {
    // The write function and the call-outs are set outside the fixture object, so they would
    // outlast the test that set them. A failing writer left in place would break the saves of
    // later tests.
    xml_save_write_fn_set(nullptr);
    core_callouts_reset();
  }
  // An answer of the wallet save chooser that types a name in the folder.
  void chooser_name(const std::string &folder, const std::string &name) {
    // Folder and name are captured by value because the action runs later, when the chooser opens,
    // and the strings passed in may be gone by then.
    script.answer(GTK_RESPONSE_ACCEPT, [folder, name](GtkDialog *d) { filechooser_choose(d, folder, name); });
  }
};

// ---------------------------------------------------------------- save-changes prompt

TEST_F(AppDialogsTest, NoChangesAsksNothing) {
  GLOBALS->changes_count = 0;
  EXPECT_TRUE(ui_dialog_save_changes(true));
  // The return value alone would not tell a skipped prompt from an answered one; the empty record
  // shows that no dialog opened.
  EXPECT_TRUE(script.seen().empty());
}

TEST_F(AppDialogsTest, PromptTextsAndButtons) {
  // The name holds printf sequences on purpose: if it were ever used as part of a format string,
  // the primary text checked below would not show it unchanged.
  wallet_path_set(dir.file("100%s %d.xjv").c_str());
  GLOBALS->is_new = false;
  GLOBALS->changes_count = 3;
  // Quitting goes first, so seen()[0] holds the quit wording and seen()[1] the close wording.
  for (bool quitting : {true, false}) {
    script.answer(SAVE_CHANGES_CANCEL, [quitting](GtkDialog *d) {
      EXPECT_EQ(dialog_responses(d), (std::vector<int>{SAVE_CHANGES_WITHOUT, SAVE_CHANGES_CANCEL, SAVE_CHANGES_SAVE}));
      EXPECT_EQ(dialog_button_label(d, SAVE_CHANGES_WITHOUT),
                quitting ? "Quit _without saving" : "Close _without saving");
      EXPECT_EQ(dialog_button_label(d, SAVE_CHANGES_CANCEL), "_Cancel");
      EXPECT_EQ(dialog_button_label(d, SAVE_CHANGES_SAVE), quitting ? "_Save and quit" : "_Save and close");
      EXPECT_TRUE(dialog_button_has_class(d, SAVE_CHANGES_SAVE, "suggested-action"));
      EXPECT_TRUE(gtk_widget_has_default(dialog_button(d, SAVE_CHANGES_SAVE)));
      EXPECT_EQ(gtk_widget_get_margin_end(dialog_button(d, SAVE_CHANGES_WITHOUT)), 32);
      if (quitting) gui_shot_screen(GTK_WIDGET(d), "dialog-save-changes-quit");
    });
    // Cancel returns false for both wordings, which tells the caller to stop.
    EXPECT_FALSE(ui_dialog_save_changes(quitting));
  }
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[0].primary, "Save changes to “100%s %d.xjv” before quitting?");
  EXPECT_EQ(script.seen()[1].primary, "Save changes to “100%s %d.xjv” before closing?");
  EXPECT_EQ(script.seen()[0].secondary, "3 unsaved changes will be lost.");
}

TEST_F(AppDialogsTest, AnswersWithoutSaving) {
  const std::string path = dir.file("house.xjv");
  wallet_path_set(path.c_str());
  GLOBALS->is_new = false;
  GLOBALS->changes_count = 1;
  script.answer(SAVE_CHANGES_WITHOUT);
  // True means that the caller may go on, not that something was saved: discarding the changes
  // returns it too.
  EXPECT_TRUE(ui_dialog_save_changes(true));
  script.answer(SAVE_CHANGES_CANCEL);
  EXPECT_FALSE(ui_dialog_save_changes(true));
  script.answer(GTK_RESPONSE_DELETE_EVENT);  // the window's close button
  EXPECT_FALSE(ui_dialog_save_changes(true));
  // The file was never created, so finding it here would mean that one of the three answers had
  // saved.
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(AppDialogsTest, SavesTheOpenFile) {
  const std::string path = dir.file("house.xjv");
  wallet_path_set(path.c_str());
  GLOBALS->is_new = false;
  GLOBALS->changes_count = 2;
  // Gives the saved file a name that can be searched for in its text.
  add_account("Bank");
  script.answer(SAVE_CHANGES_SAVE);
  EXPECT_TRUE(ui_dialog_save_changes(false));
  EXPECT_NE(TempDir::read(path).find("name=\"Bank\""), std::string::npos);
  // The caller resets the counter, not the prompt.
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

TEST_F(AppDialogsTest, UntitledWalletAsksForAName) {
  GLOBALS->changes_count = 1;
  // The test relies on starting with a new wallet: is_new is what sends the save through the file
  // chooser.
  ASSERT_TRUE(GLOBALS->is_new);
  const std::string untitled = GLOBALS->path;
  // The chooser cancelled: nothing written, the caller stops.
  script.answer(SAVE_CHANGES_SAVE);
  // Taken by the chooser that opens after Save, so one call to the prompt uses up two answers.
  script.answer(GTK_RESPONSE_CANCEL);
  EXPECT_FALSE(ui_dialog_save_changes(true));
  EXPECT_EQ(dir.count(), 0);
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_EQ(GLOBALS->path, untitled);

  script.answer(SAVE_CHANGES_SAVE);
  // The name is typed without an extension and the file is expected as budget.xjv, so the save has
  // to add it.
  chooser_name(dir.path, "budget");
  EXPECT_TRUE(ui_dialog_save_changes(true));
  EXPECT_TRUE(exists(dir.file("budget.xjv")));
  EXPECT_EQ(GLOBALS->path, dir.file("budget.xjv"));
  EXPECT_FALSE(GLOBALS->is_new);
}

TEST_F(AppDialogsTest, FailedSaveSaysFileErrorAndStops) {
  // A folder that does not exist cannot be written.
  const std::string path = dir.file("gone/house.xjv");
  wallet_path_set(path.c_str());
  GLOBALS->is_new = false;
  GLOBALS->changes_count = 4;
  script.answer(SAVE_CHANGES_SAVE);
  // The error message is a dialog of its own and needs its own answer, queued after the one for
  // the prompt.
  script.answer(GTK_RESPONSE_OK, [](GtkDialog *d) { gui_shot_screen(GTK_WIDGET(d), "dialog-save-changes-file-error"); });
  EXPECT_FALSE(ui_dialog_save_changes(true));
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].primary, "File error");
  EXPECT_NE(script.seen()[1].secondary.find(path), std::string::npos) << script.seen()[1].secondary;
  // Both answers were used; one left over would be taken by the next dialog below and shift the
  // rest.
  EXPECT_EQ(script.pending(), 0u);

  // A write that fails midway leaves the old file whole.
  const std::string kept = dir.file("kept.xjv");
  dir.write("kept.xjv", "old contents");
  wallet_path_set(kept.c_str());
  // Stands in for the write call and fails as on a full disk: -1 with errno set to ENOSPC. It
  // stays installed to the end of the test, so it also makes the untitled save below fail.
  xml_save_write_fn_set([](int, const void *, size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  script.answer(SAVE_CHANGES_SAVE);
  script.answer(GTK_RESPONSE_OK);
  EXPECT_FALSE(ui_dialog_save_changes(false));
  // The record keeps growing through the test, so the latest message is read from the back.
  EXPECT_EQ(script.seen().back().primary, "File error");
  EXPECT_NE(script.seen().back().secondary.find(kept), std::string::npos);
  EXPECT_EQ(TempDir::read(kept), "old contents");

  // An untitled wallet whose save failed stays untitled.
  wallet_path_set_untitled();
  // Set by hand because the steps above cleared it; without it the save would not ask for a name.
  GLOBALS->is_new = true;
  const std::string untitled = GLOBALS->path;
  script.answer(SAVE_CHANGES_SAVE);
  chooser_name(dir.path, "new");
  script.answer(GTK_RESPONSE_OK);
  EXPECT_FALSE(ui_dialog_save_changes(true));
  // The chosen name may be taken over only once the file is written, so after the failure both
  // path and is_new must be as before.
  EXPECT_EQ(GLOBALS->path, untitled);
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_FALSE(exists(dir.file("new.xjv")));
}

// ---------------------------------------------------------------- base currency

// Clicks "_Change" and answers the chooser: with the ISO code, or cancelled.
UiDialogAction change_to(UiDialogScript &script, const char *iso) {
  // The action keeps a reference to script and the bare iso pointer, so both must still be alive
  // when it runs.
  return [&script, iso](GtkDialog *d) {
    UpgradeDialog *rec = ui_dialog_upgrade_get(GTK_WIDGET(d));
    // Queued before the click because the chooser opens and is answered inside gtk_button_clicked.
    // When that call returns, the choice is already made and callers can check the label at once.
    // A null iso rejects the chooser.
    script.answer(iso ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_REJECT, [iso](GtkDialog *chooser) {
      if (iso) {
        EXPECT_TRUE(ui_cur_select_dialog_select_iso(GTK_WIDGET(chooser), iso));
      }
    });
    gtk_button_clicked(GTK_BUTTON(rec->change));
  };
}

TEST_F(AppDialogsTest, BaseCurrencyQuestion) {
  Account *acc = add_account("Bank");
  // Set directly on the account, so that the check after the dialog shows the key being
  // overwritten.
  acc->curr = 77;
  const uint32_t base = GLOBALS->curr;
  const std::string base_iso = currency_get(base)->iso;

  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    UpgradeDialog *rec = ui_dialog_upgrade_get(GTK_WIDGET(d));
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(rec->label))),
              base_iso + " - " + currency_get(base)->name);
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_ACCEPT), "_OK");
    EXPECT_EQ(dialog_button_label(d, GTK_RESPONSE_CANCEL), "_Cancel");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(d)), dialog_button(d, GTK_RESPONSE_ACCEPT));
    gui_shot_screen(GTK_WIDGET(d), "dialog-upgrade-currency");
  });
  ui_dialog_upgrade_choose_currency();
  EXPECT_EQ(GLOBALS->curr, base);
  EXPECT_EQ(acc->curr, base);  // every account gets the base currency

  // A chosen currency becomes the base on OK.
  const char *other = base_iso == "JPY" ? "CHF" : "JPY";
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    change_to(script, other)(d);
    UpgradeDialog *rec = ui_dialog_upgrade_get(GTK_WIDGET(d));
    // The label reads as ISO code, dash and name, so its first three characters are the code.
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(rec->label))).substr(0, 3), other);
  });
  ui_dialog_upgrade_choose_currency();
  ASSERT_NE(currency_get(GLOBALS->curr), nullptr);
  // Compared by ISO code, since the key of the chosen currency is not known beforehand.
  EXPECT_EQ(currency_get(GLOBALS->curr)->iso, other);
  EXPECT_EQ(acc->curr, GLOBALS->curr);
}

TEST_F(AppDialogsTest, CancelledSecondChangeKeepsTheShownChoice) {
  const std::string base_iso = currency_get(GLOBALS->curr)->iso;
  const char *chosen = base_iso == "CHF" ? "JPY" : "CHF";
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    change_to(script, chosen)(d);
    change_to(script, nullptr)(d);  // the second chooser is cancelled
    UpgradeDialog *rec = ui_dialog_upgrade_get(GTK_WIDGET(d));
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(rec->label))).substr(0, 3), chosen);
    // The choice waits in pending until OK; a cancelled chooser must neither clear nor replace it.
    ASSERT_NE(rec->pending, nullptr);
    EXPECT_STREQ(rec->pending->iso, chosen);
  });
  ui_dialog_upgrade_choose_currency();
  EXPECT_EQ(currency_get(GLOBALS->curr)->iso, chosen);
  EXPECT_EQ(script.pending(), 0u);
}

TEST_F(AppDialogsTest, CancelledUpgradeAppliesNoChoice) {
  const uint32_t base = GLOBALS->curr;
  const std::string base_iso = currency_get(base)->iso;
  script.answer(GTK_RESPONSE_CANCEL, change_to(script, base_iso == "CHF" ? "JPY" : "CHF"));
  ui_dialog_upgrade_choose_currency();
  EXPECT_EQ(GLOBALS->curr, base);
  // The key alone is not enough: this also shows that the currency behind it was not swapped for
  // the chosen one.
  EXPECT_EQ(currency_get(base)->iso, base_iso);
}

TEST_F(AppDialogsTest, OldFileAsksThroughTheCallout) {
  // Connects the loader in core to the dialog in the shell; xml_file_load is expected to ask
  // through it while loading.
  app_callouts_register();
  script.answer(GTK_RESPONSE_ACCEPT);
  ASSERT_EQ(xml_file_load(JV_TEST_DATA "/xml/upgrade/v1.0.xjv"), XML_LOAD_OK);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].title, "Upgrade");
}

// ---------------------------------------------------------------- transfer chooser

class TransferTest : public AppDialogsTest {
 protected:
  Account *bank = nullptr, *savings = nullptr;
  void SetUp() override {
    // The override hides the base version, which has to be called by name for the preferences and
    // the fixed day to be set.
    AppDialogsTest::SetUp();
    bank = add_account("Bank");
    savings = add_account("Savings");
  }
  // Puts a transaction in the account without going through txn_add. The match rate is set by
  // hand, so the order of candidates can be tested apart from the matching. The income flag
  // follows the sign: 50 gets TXN_INCOME, -50 gets none.
  Transaction *stored(Account *acc, uint32_t date, double amount, uint8_t rate, const char *memo) {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = amount;
    t->kcur = acc->curr;
    t->matchrate = rate;
    t->wording = memo;
    t->flags = amount > 0 ? TXN_INCOME : 0;
    return t;
  }
};

TEST_F(TransferTest, NoCandidates) {
  Transaction *src = stored(bank, 738000, -50, 0, "to savings");
  script.answer(XFER_SELECT_NEW, [](GtkDialog *d) {
    TransferDialog *rec = ui_dialog_transfer_get(GTK_WIDGET(d));
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(rec->label))), "No transaction match.");
    EXPECT_FALSE(gtk_widget_get_sensitive(dialog_button(d, XFER_SELECT_USE)));
    EXPECT_TRUE(gtk_widget_get_sensitive(dialog_button(d, XFER_SELECT_NEW)));
    EXPECT_TRUE(gtk_widget_get_sensitive(dialog_button(d, GTK_RESPONSE_CANCEL)));
    EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->source)), nullptr), 1);
  });
  // Starts as a non-null pointer, so the null check below proves that the function clears it.
  Transaction *out = src;
  EXPECT_EQ(ui_dialog_transfer_select_target(nullptr, src, {}, &out), XFER_SELECT_NEW);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(script.seen().at(0).title, "Select action for target creation");
}

TEST_F(TransferTest, BestMatchFirstAndSelection) {
  Transaction *src = stored(bank, 738000, -50, 0, "to savings");
  // The candidates are passed with the weak one first, rate 40 before rate 90, so finding best in
  // the first row shows that the list was sorted.
  Transaction *weak = stored(savings, 737999, 50, 40, "weak");
  Transaction *best = stored(savings, 738000, 50, 90, "best");
  script.answer(XFER_SELECT_USE, [&](GtkDialog *d) {
    TransferDialog *rec = ui_dialog_transfer_get(GTK_WIDGET(d));
    EXPECT_NE(std::string(gtk_label_get_text(GTK_LABEL(rec->label))).find("may be the associated"), std::string::npos);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->candidates));
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
    EXPECT_EQ(list_txn_model_get_txn(model, &iter), best);
    // No row is selected at the start, so the use button stays off until the selection below.
    EXPECT_FALSE(gtk_widget_get_sensitive(dialog_button(d, XFER_SELECT_USE)));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->candidates)), &iter);
    EXPECT_TRUE(gtk_widget_get_sensitive(dialog_button(d, XFER_SELECT_USE)));
    gui_shot_screen(GTK_WIDGET(d), "dialog-transfer-target");
  });
  Transaction *out = nullptr;
  EXPECT_EQ(ui_dialog_transfer_select_target(nullptr, src, {weak, best}, &out), XFER_SELECT_USE);
  EXPECT_EQ(out, best);

  // out still points to best from the first call; cancelling must reset it to null.
  script.answer(GTK_RESPONSE_CANCEL);
  EXPECT_EQ(ui_dialog_transfer_select_target(nullptr, src, {weak, best}, &out), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(out, nullptr);
}

TEST_F(TransferTest, TxnAddAsksThroughTheCallout) {
  app_callouts_register();
  // The counterpart to be found: 75 into savings on the day that txn takes 75 out of bank.
  Transaction *other = stored(savings, 738000, 75, 0, "incoming");
  Transaction txn;
  txn.date = 738000;
  txn.amount = -75;
  txn.account = bank->key;
  txn.kcur = bank->curr;
  txn.flags = TXN_INTXFER;
  txn.dst_account = savings->key;
  script.answer(XFER_SELECT_USE, [](GtkDialog *d) {
    TransferDialog *rec = ui_dialog_transfer_get(GTK_WIDGET(d));
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->candidates));
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->candidates)), &iter);
  });
  Transaction *added = txn_add(nullptr, true, &txn);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(script.pending(), 0u);
  // The two sides of a transfer are linked by sharing one kxfer value, and zero stands for no
  // link.
  EXPECT_NE(added->kxfer, 0u);
  EXPECT_EQ(other->kxfer, added->kxfer);

  // Cancelled: the add is refused.
  Transaction again = txn;
  // The copy must go in without a link, so that it is treated as a new transfer and asks for its
  // target again.
  again.kxfer = 0;
  script.answer(GTK_RESPONSE_CANCEL);
  EXPECT_EQ(txn_add(nullptr, true, &again), nullptr);
}

// ---------------------------------------------------------------- saved-filter store

TEST_F(AppDialogsTest, SavedFilterStoreFollowsTheWallet) {
  // Registered before the wallet is set up and the filters change, so that the call-outs are in
  // place for those steps.
  app_callouts_register();
  wallet_setup(1);
  ASSERT_TRUE(GTK_IS_LIST_STORE(GLOBALS->filter_model));
  GtkTreeModel *model = GTK_TREE_MODEL(GLOBALS->filter_model);
  for (auto [key, name] : std::vector<std::pair<uint32_t, const char *>>{{2, "zeta"}, {3, "Alpha"}, {4, "beta"}}) {
    auto f = std::make_unique<Filter>();
    f->key = key;
    f->name = name;
    // Ownership moves into the store and f is empty afterwards; later changes go by key.
    filter_saved_insert(std::move(f));
  }
  filter_saved_rename(2, "gamma");
  filter_saved_remove(4);
  // Key 2 went in before key 3 yet gamma is expected after Alpha, so rows follow the name and not
  // the order of insertion. The default row comes first, and beta is gone with key 4.
  EXPECT_EQ(model_texts(model, 1), (std::vector<std::string>{"(default)", "Alpha", "gamma"}));
}

}  // namespace

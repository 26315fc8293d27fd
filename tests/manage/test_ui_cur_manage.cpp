// "Edit currency" and "Currencies" on a wallet of a few currencies, through
// their own functions and scripted answers: the preview, what OK stores,
// the sensitivity rules, add, delete, the base currency and what each
// operation counts.
#include <gtest/gtest.h>

#include <string>

#include "core/account.h"
#include "core/currency.h"
#include "core/wallet.h"
#include "manage/manage-services.h"
#include "manage/ui-cur-edit.h"
#include "manage/ui-cur-manage.h"
#include "manage/ui-cur-select.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"
#include "widgets/widgets_test_util.h"
#include "jv-paths.h"

namespace {

// Exercises the currency editor, the currency list and the dialog for adding a currency on a
// wallet whose base is USD, with SEK beside it. Tests either build a dialog and work its widgets
// directly, or queue answers in the shared script and let the handler run the dialog. What matters
// most is when an operation is counted: additions, accepted edits and a change of base raise
// GLOBALS->changes_count at once, while deletions are added when the list closes. Rates are stated
// against the base, so the base has no editable rate and changing it clears the others.
class CurManageTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
    // Starts from an empty table, so that keys 1 and 2 are free and the row counts and order
    // checked later depend on these currencies alone.
    GLOBALS->currency_table.clear();
    usd = make_currency(1, "USD", 1.0);
    usd->name = "US Dollar";
    usd->symb = "$";
    currency_formats_update(usd);
    sek = make_currency(2, "SEK", 10.5);
    sek->name = "Swedish Krona";
    sek->symb = "kr";
    // Comma for decimals and dot for groups are the reverse of the US style, so a preview that
    // ignored the currency's own separators would show.
    sek->dchar = ",";
    sek->gchar = ".";
    sek->mdate = julian(1, 2, 2026);
    // The formats are derived from the fields above, so this call has to come after they are set.
    currency_formats_update(sek);
    GLOBALS->curr = 1;
    // A fixed day, given as day, month, year, so that the date stamped on a changed rate can be
    // compared exactly.
    GLOBALS->today = julian(27, 12, 2026);
    acc = add_account("Bank");
    acc->curr = 1;
  }
  void TearDown() override {
    if (rec.dialog) ui_widget_destroy(rec.dialog);
  }

  void open() {
    ui_cur_manage_dialog_new(&rec);
    gtk_widget_show_all(rec.dialog);
    gui_shot_settle(rec.dialog);
    // The list must really be mapped before a test goes on. A failed ASSERT leaves just this
    // helper, not the test that called it.
    ASSERT_TRUE(rec.mapped);
  }
  void select(const Currency *cur) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view));
    GtkTreeIter iter;
    // Column 1 of the model holds the Currency pointer, and the row is found by that. The cast is
    // needed because the search takes a non-const pointer.
    ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, 1, const_cast<Currency *>(cur), &iter));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec.view)), &iter);
  }
  static bool sensitive(GtkWidget *w) { return gtk_widget_get_sensitive(w); }

  CurManageDialog rec;
  Currency *usd = nullptr, *sek = nullptr;
  Account *acc = nullptr;
  // Lives as long as the test, so answers can be queued at different points and seen() keeps the
  // whole sequence.
  UiDialogScript script;
};

TEST_F(CurManageTest, EditorPreviewFollowsTheControls) {
  GtkWidget *dialog = ui_cur_edit_dialog_new(nullptr, sek);
  CurEditDialog *ed = ui_cur_edit_dialog_get(dialog);
  ASSERT_NE(ed, nullptr);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ed->label)), "SEK - Swedish Krona");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ed->preview)), "1.234.567,89 kr");
  // Each change of a control redraws the preview without OK being pressed; here the symbol moves
  // from behind the number to the front.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ed->prefix), TRUE);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ed->preview)), "kr 1.234.567,89");
  // The spin button stops at 8 decimals, so 12 is cut back.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(ed->digits), 12);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(ed->digits)), 8);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(ed->digits), 0);
  // With no decimals the sample 1234567.89 is rounded and not cut, which gives 1.234.568.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(ed->preview)), "kr 1.234.568");
  gtk_entry_set_text(GTK_ENTRY(ed->symbol), "abcdef");
  // The entry holds three characters at most, even when the text is set from code.
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(ed->symbol)), "abc");
  // Read with get_label, which keeps the underscore that marks the mnemonic; get_text would drop
  // it.
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(ed->rate_label)), "1 USD _=");
  EXPECT_TRUE(sensitive(ed->rate_section));
  EXPECT_TRUE(gui_shot_screen(dialog, "currency-editor").written);
  // This dialog is not held in rec, so TearDown would not destroy it.
  ui_widget_destroy(dialog);
}

TEST_F(CurManageTest, EditorOkStoresFieldsAndStampsOnlyAChangedRate) {
  struct Case {
    int response;
    double rate;
    const char *symbol;
    double rate_after;
    uint32_t date_after;
    const char *symbol_after;
  } cases[] = {
      {GTK_RESPONSE_REJECT, 11.0, "SEK", 10.5, julian(1, 2, 2026), "kr"},
      {GTK_RESPONSE_ACCEPT, 10.5, "KR", 10.5, julian(1, 2, 2026), "KR"},  // letter case alone is stored
      {GTK_RESPONSE_ACCEPT, 11.25, "KR", 11.25, julian(27, 12, 2026), "KR"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.symbol);
    script.answer(c.response, [&c](GtkDialog *d) {
      CurEditDialog *ed = ui_cur_edit_dialog_get(GTK_WIDGET(d));
      gtk_spin_button_set_value(GTK_SPIN_BUTTON(ed->rate), c.rate);
      gtk_entry_set_text(GTK_ENTRY(ed->symbol), c.symbol);
    });
    EXPECT_EQ(ui_cur_edit_dialog(nullptr, sek), c.response == GTK_RESPONSE_ACCEPT);
    EXPECT_DOUBLE_EQ(sek->rate, c.rate_after);
    EXPECT_EQ(sek->mdate, c.date_after);
    EXPECT_EQ(sek->symb, c.symbol_after);
  }
  // the base currency: no rate section, OK keeps its rate
  script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    CurEditDialog *ed = ui_cur_edit_dialog_get(GTK_WIDGET(d));
    EXPECT_FALSE(gtk_widget_get_sensitive(ed->rate_section));
    // Sets a rate in spite of the disabled section, to show that OK ignores the value for the base
    // currency: the rate stays 1.0 and no date is stamped.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(ed->rate), 3);
  });
  EXPECT_TRUE(ui_cur_edit_dialog(nullptr, usd));
  EXPECT_DOUBLE_EQ(usd->rate, 1.0);
  EXPECT_EQ(usd->mdate, 0u);
}

TEST_F(CurManageTest, SensitivityFollowsUseBaseAndCustom) {
  auto gold = currency_new();
  gold->name = "Gold";
  gold->iso = "XAU";
  gold->flags = CF_CUSTOM;
  Currency *custom = currency_append(gold);
  ASSERT_NE(custom, nullptr);
  open();
  EXPECT_TRUE(sensitive(rec.update_row));
  EXPECT_FALSE(sensitive(rec.bt_edit));
  struct Case {
    Currency *cur;
    bool del, base;
  } cases[] = {{usd, false, false}, {sek, true, true}, {custom, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cur->iso);
    select(c.cur);
    EXPECT_TRUE(sensitive(rec.bt_edit));
    EXPECT_EQ(sensitive(rec.bt_delete), c.del);
    EXPECT_EQ(sensitive(rec.bt_base), c.base);
  }
  acc->curr = sek->key;  // used by an account
  // Changing the account does not touch the dialog. Sensitivity is worked out when the selection
  // changes, so another row is selected first and then SEK again.
  select(custom);
  select(sek);
  EXPECT_FALSE(sensitive(rec.bt_delete));
}

TEST_F(CurManageTest, OneCurrencyGreysTheUpdateAndNeedsNoRequest) {
  // Leaves the base alone in the wallet, and a base needs no rate against itself.
  currency_remove(sek->key);
  open();
  EXPECT_FALSE(sensitive(rec.update_row));
  GString *log = g_string_new(nullptr);
  // Succeeds with an empty log, since with a single currency there is nothing to ask for.
  EXPECT_TRUE(ui_cur_rates_update_online(nullptr, log));
  EXPECT_EQ(log->len, 0u);
  g_string_free(log, TRUE);
}

TEST_F(CurManageTest, AddCountsAtOnceAndRefusesWhatExists) {
  open();
  struct Case {
    const char *iso;     // a row of the ISO table, or
    const char *custom;  // a custom name (with code "XYZ")
    // SEK is already in the wallet and "us dollar" matches an existing name when letter case is
    // ignored, so both are refused. The last case picks nothing at all and must add nothing.
    bool added;
  } cases[] = {{"SEK", nullptr, false}, {"CHF", nullptr, true}, {nullptr, "us dollar", false},
               {nullptr, "Gold", true}, {nullptr, nullptr, false}};
  int changes = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.iso ? c.iso : (c.custom ? c.custom : "nothing"));
    const uint32_t count = currency_count();
    script.answer(GTK_RESPONSE_ACCEPT, [&c](GtkDialog *d) {
      if (c.iso) {
        ASSERT_TRUE(ui_cur_select_dialog_select_iso(GTK_WIDGET(d), c.iso));
      }
      if (!c.custom) return;
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(ui_cur_select_dialog_get_custom(GTK_WIDGET(d))), TRUE);
      GtkWidget *content = gtk_dialog_get_content_area(d);
      // The entries are not exposed by the dialog, so each is reached through the label whose
      // mnemonic points to it.
      gtk_entry_set_text(GTK_ENTRY(gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "Name:")))),
                         c.custom);
      gtk_entry_set_text(GTK_ENTRY(gtk_label_get_mnemonic_widget(GTK_LABEL(label_with_text(content, "ISO:")))),
                         "XYZ");
    });
    ui_cur_manage_dialog_add(&rec);
    if (c.added) ++changes;
    EXPECT_EQ(currency_count(), count + (c.added ? 1 : 0));
    // Compared after each case, while the dialog is still open, which shows that an addition is
    // not held back until closing.
    EXPECT_EQ(GLOBALS->changes_count, changes);
  }
  Currency *gold = currency_get_by_name("Gold");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->flags & CF_CUSTOM, CF_CUSTOM);
  // A custom currency starts with its code as symbol, two decimals and a dot as decimal separator.
  EXPECT_EQ(gold->symb, "XYZ");
  EXPECT_EQ(gold->frac, 2);
  EXPECT_EQ(gold->dchar, ".");
  // base first, then by code
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view)), nullptr), 4);
  GtkTreeIter iter;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec.view));
  std::string order;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gpointer cur = nullptr;
    gtk_tree_model_get(model, &iter, 1, &cur, -1);
    order += static_cast<Currency *>(cur)->iso + " ";
  }
  // USD leads as the base although CHF and SEK sort before it; the rest follow by code.
  EXPECT_EQ(order, "USD CHF SEK XYZ ");
}

TEST_F(CurManageTest, DeletionsCountAtCloseAdditionsAtOnce) {
  Currency *chf = make_currency(3, "CHF", 0.9);
  chf->name = "Swiss Franc";
  script.answer(GTK_RESPONSE_ACCEPT, [this, chf](GtkDialog *d) {
    // ui_cur_manage_dialog keeps its own record, so it is fetched from the running dialog and the
    // fixture's rec stays unused.
    CurManageDialog *r = ui_cur_manage_dialog_get_record(GTK_WIDGET(d));
    ASSERT_NE(r, nullptr);
    for (Currency *cur : {sek, chf}) {
      GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(r->view));
      GtkTreeIter iter;
      ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(model, 1, cur, &iter));
      gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(r->view)), &iter);
      // The click opens a nested confirmation, so its answer is put at the front of the queue
      // right before the click that consumes it.
      ui_dialog_script().answers.push_front({GTK_RESPONSE_OK, {}});
      gtk_button_clicked(GTK_BUTTON(r->bt_delete));
    }
    EXPECT_EQ(GLOBALS->changes_count, 0);
    ui_dialog_script().answers.push_front({GTK_RESPONSE_ACCEPT, [](GtkDialog *sel) {
                                             ui_cur_select_dialog_select_iso(GTK_WIDGET(sel), "JPY");
                                           }});
    gtk_button_clicked(GTK_BUTTON(r->bt_add));
    EXPECT_EQ(GLOBALS->changes_count, 1);
  });
  ui_cur_manage_dialog();
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(currency_get_by_iso("SEK"), nullptr);
  EXPECT_EQ(currency_get_by_iso("CHF"), nullptr);
  EXPECT_NE(currency_get_by_iso("JPY"), nullptr);
  // One addition counted at once plus two deletions counted at closing.
  EXPECT_EQ(GLOBALS->changes_count, 3);
  // Entry 0 of seen() is the list dialog itself, so the first confirmation is entry 1.
  EXPECT_EQ(script.seen()[1].primary, "Are you sure you want to permanently delete 'Swedish Krona'?");
  EXPECT_EQ(script.seen()[1].secondary, "If you delete a currency, it will be permanently lost.");
}

TEST_F(CurManageTest, EditCountsWhenAcceptedAndSetAsBaseResetsTheOthers) {
  Currency *chf = make_currency(3, "CHF", 0.9);
  chf->name = "Swiss Franc";
  // Given a rate and a date beforehand, so that clearing both on the change of base can be seen.
  chf->mdate = julian(3, 3, 2026);
  open();
  select(sek);
  script.answer(GTK_RESPONSE_REJECT);
  ui_cur_manage_dialog_edit(&rec);
  EXPECT_EQ(GLOBALS->changes_count, 0);
  script.answer(GTK_RESPONSE_ACCEPT);
  ui_cur_manage_dialog_edit(&rec);
  EXPECT_EQ(GLOBALS->changes_count, 1);  // even unchanged

  // Answering No must leave the base as it was. SEK stays selected, so the same handler can be run
  // again with Yes.
  script.answer(GTK_RESPONSE_NO);
  ui_cur_manage_dialog_setbase(&rec);
  EXPECT_EQ(GLOBALS->curr, 1u);
  script.answer(GTK_RESPONSE_YES);
  ui_cur_manage_dialog_setbase(&rec);
  EXPECT_EQ(script.seen().back().primary, "Change the base currency");
  EXPECT_EQ(GLOBALS->curr, sek->key);
  // The 0.9 was a rate against USD and means nothing against SEK, so rate and date go back to 0
  // until a new rate is known.
  EXPECT_DOUBLE_EQ(chf->rate, 0);
  EXPECT_EQ(chf->mdate, 0u);
  EXPECT_DOUBLE_EQ(usd->rate, 1.0);  // the old base keeps its own
  // The accepted edit and the change of base count one each; resetting CHF is not counted
  // separately.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  EXPECT_TRUE(gui_shot_screen(rec.dialog, "currencies-after-set-base").written);
}

}  // namespace

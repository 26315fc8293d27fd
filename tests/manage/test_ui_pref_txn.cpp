// Preferences pages Transactions, Dialog, Transfer, Payment, Import/Export,
// Report and Forecast.
#include "core/key-labels.h"
#include "pref_test_util.h"
#include "widgets/jvtk-switcher.h"

namespace {

// The lambda drives the widgets while the dialog is open, and the checks on PREFS come after
// run_dialog returns. They therefore read what accepting the dialog stored, not what the widgets
// held for a moment.
TEST_F(PrefDialogTest, TransactionPagesStoreTheirKeys) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Always show remind"), false);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Always show void"), true);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Include remind into balance and report"), true);
    // The Report page has a control with the same "Ra_nge:" label, so the page argument is what
    // picks the right combo. The id 43 is what ends up in DateRangeTxn.
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Ra_nge:"), 43);
    jvtk_switcher_set_active(JVTK_SWITCHER(rec->sw_sameday_sort), 1);
    spin_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "_Show future:"), 30);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Hide reconciled"), true);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Lock reconciled for any changes"), false);
    // the days can change while the check button is off
    toggle_set(pref_control(rec, PREF_PAGE_TRANSACTIONS, "Approve additions"), false);
    // This spin button is looked up through the Preferences field it is bound to instead of a
    // label.
    GtkWidget *days = pref_binding_widget(rec, &Preferences::SafePendPastDays);
    // A failing ASSERT returns from the lambda alone. The checks after run_dialog would still run
    // and report the steps that were skipped.
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(gtk_widget_get_sensitive(days));
    spin_set(days, 45);

    toggle_set(pref_control(rec, PREF_PAGE_DIALOG, "_Keep the last date when multiple add or inherit"), true);
    // The spin button holds back values above its upper limit: 2000 becomes 1460, and 1460 is also
    // what TxnMemoAcpDays has after accepting.
    spin_set(rec->nb_memo_acp_days, 2000);
    EXPECT_EQ(spin_get(rec->nb_memo_acp_days), 1460);
    toggle_set(pref_control(rec, PREF_PAGE_DIALOG, "Show add confirmation text for 5s"), true);

    toggle_set(pref_control(rec, PREF_PAGE_TRANSFER, "When adding, always show selection _action for target dialog"),
               false);
    GtkWidget *gap = pref_control(rec, PREF_PAGE_TRANSFER, "Date _gap to find a target:");
    // Both ends of the range are tried: 1 is raised to 2 and 9 is lowered to 7. The last value
    // set, 7, is the one checked in TxnXferDayGap.
    spin_set(gap, 1);
    EXPECT_EQ(spin_get(gap), 2);
    spin_set(gap, 9);
    EXPECT_EQ(spin_get(gap), 7);
    toggle_set(pref_control(rec, PREF_PAGE_TRANSFER, "_Status"), true);
  });
  const Preferences *p = PREFS;
  EXPECT_FALSE(p->ShowRemind);
  EXPECT_TRUE(p->ShowVoid);
  EXPECT_TRUE(p->IncludeRemind);
  EXPECT_EQ(p->DateRangeTxn, 43);
  EXPECT_EQ(p->SameDaySort, 1);
  EXPECT_EQ(p->DateFutureNbDays, 30);
  EXPECT_TRUE(p->HideReconciled);
  EXPECT_FALSE(p->LockReconciled);
  EXPECT_TRUE(p->SafePendRecon);
  EXPECT_FALSE(p->SafePendPast);
  // The days are stored even though SafePendPast is false, so turning the option off does not
  // reset its number to a default.
  EXPECT_EQ(p->SafePendPastDays, 45);
  EXPECT_TRUE(p->HeritDate);
  EXPECT_EQ(p->TxnMemoAcpDays, 1460);
  EXPECT_TRUE(p->ShowConfirm);
  // No step of the script sets ShowTemplate, nor TxnXferSyncDate below. They guard against
  // accepting the dialog switching on options that were left alone.
  EXPECT_FALSE(p->ShowTemplate);
  EXPECT_FALSE(p->TxnXferShowDialog);
  EXPECT_EQ(p->TxnXferDayGap, 7);
  EXPECT_FALSE(p->TxnXferSyncDate);
  EXPECT_TRUE(p->TxnXferSyncStatus);
  // Accepting must write the preferences file as well as the fields in memory. Integers are kept
  // there as decimal text under their group.
  EXPECT_EQ(file_value("General", "SafePendPastDays"), "45");
  EXPECT_EQ(file_value("General", "SameDaySort"), "1");
}

TEST_F(PrefDialogTest, DateRangesOfferNoCustomAndStoreZeroWithoutARow) {
  // The value has to be in PREFS before run_dialog, because the dialog fills its widgets from
  // there.
  PREFS->DateRangeTxn = 9999;  // not offered
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    GtkWidget *txn = pref_control(rec, PREF_PAGE_TRANSACTIONS, "Ra_nge:");
    // GTK gives -1 for a combo box without an active row, which is how an id that matches no row
    // shows up.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(txn)), -1);
    for (const std::string &text : model_texts(gtk_combo_box_get_model(GTK_COMBO_BOX(txn)), 0))
      EXPECT_NE(text, "Custom");
    GtkWidget *rep = pref_control(rec, PREF_PAGE_REPORT, "Ra_nge:");
    EXPECT_NE(gtk_combo_box_get_active(GTK_COMBO_BOX(rep)), -1) << "the stored report range is offered";
  });
  // With no active row the combo yields 0 on accepting, so the unmatched 9999 is replaced, not
  // carried over.
  EXPECT_EQ(PREFS->DateRangeTxn, 0);
  // The report combo did find its row, so its value passes through the dialog unchanged.
  EXPECT_EQ(PREFS->DateRangeRep, 2);
}

// Each number is usable while its check button is on. Memo days start disabled and are switched
// on; forecast months start enabled and are switched off, so both directions are covered.
TEST_F(PrefDialogTest, MemoDaysAndForecastMonthsFollowTheirCheckButtons) {
  PREFS->TxnMemoAcp = false;
  PREFS->Forecast = true;
  PREFS->ForecastNbMonth = 9;
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->nb_memo_acp_days));
    toggle_set(rec->cm_memo_acp, true);
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->nb_memo_acp_days));
    EXPECT_TRUE(gtk_widget_get_sensitive(rec->nb_forecast_months));
    toggle_set(rec->cm_forecast, false);
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->nb_forecast_months));
    EXPECT_FALSE(gtk_widget_get_sensitive(rec->lb_forecast_months));
    // Insensitive blocks the user, not the program, so the spin button still takes a value here.
    // 40 is cut to the upper limit 36, and that replaces the earlier 9 although Forecast is stored
    // as false.
    spin_set(rec->nb_forecast_months, 40);
  });
  EXPECT_TRUE(PREFS->TxnMemoAcp);
  EXPECT_FALSE(PREFS->Forecast);
  EXPECT_EQ(PREFS->ForecastNbMonth, 36);
}

// The payment list stores two things in one array of integers: the order of the rows gives the
// order of the keys, and a row that is not shown has its key negated.
TEST_F(PrefDialogTest, PaymentOrderAndVisibility) {
  const int cheque = 2, cash = 3;
  run_dialog(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    GtkTreeView *view = GTK_TREE_VIEW(pref_rec(d)->lv_payment);
    GtkListStore *store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
    EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr), PREFS_PAYMODE_COUNT);
    EXPECT_TRUE(gtk_tree_view_get_reorderable(view));
    GtkTreeIter iter, cash_iter;
    bool have_cash = false;
    // The loop finds rows by key, not by position, and does not move any of them. The move waits
    // until after the loop, since reordering while walking could skip or repeat rows.
    for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter); ok;
         ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter)) {
      int key = 0;
      gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, LST_ICONLABEL_KEY, &key, -1);
      if (key == cheque) gtk_list_store_set(store, &iter, LST_ICONLABEL_SHOWN, FALSE, -1);
      if (key == cash) {
        // Iterators of a GtkListStore stay valid as long as their row exists, so this copy can
        // still be used once the loop has moved on.
        cash_iter = iter;
        have_cash = true;
      }
    }
    ASSERT_TRUE(have_cash);
    // A null position makes gtk_list_store_move_after put the row first.
    gtk_list_store_move_after(store, &cash_iter, nullptr);  // to the top
  });
  const auto &pay = PREFS->Payment;
  // Slot 0 stays 0 and the rows start at slot 1. The rows 1, 2, 3, 4 become 3, 1, 2, 4 after the
  // move, and hiding key 2 turns it into -2, giving 3, 1, -2, 4.
  EXPECT_EQ(pay[0], 0);
  EXPECT_EQ(pay[1], cash);
  EXPECT_EQ(pay[2], 1);
  EXPECT_EQ(pay[3], -cheque);
  EXPECT_EQ(pay[4], 4);
  // The file text leaves out slot 0 and ends each key with a semicolon, the last one included.
  EXPECT_EQ(file_value("General", "Payment"), "3;1;-2;4;6;7;8;9;10;11;12;");
}

TEST_F(PrefDialogTest, ImportReportAndForecastStoreTheirKeys) {
  run_dialog(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *rec = pref_rec(d);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_IMPORT, "Date order:"), 1);
    toggle_set(pref_control(rec, PREF_PAGE_IMPORT, "S_entence case memo/payee"), true);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_IMPORT, "OFX _Name:"), 3);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_IMPORT, "OFX _Memo:"), 0);
    toggle_set(pref_control(rec, PREF_PAGE_IMPORT, "_Import memos"), false);
    toggle_set(pref_control(rec, PREF_PAGE_IMPORT, "_Swap memos with payees"), true);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_IMPORT, "Separator:"), 0);

    GtkWidget *items = pref_control(rec, PREF_PAGE_REPORT, "Max _items:");
    // 3 lies below the lower limit and is raised to 5. The 12 set afterwards is inside the range
    // and is the value stored.
    spin_set(items, 3);
    EXPECT_EQ(spin_get(items), 5);
    spin_set(items, 12);
    ui_combo_set_active_id(pref_control(rec, PREF_PAGE_REPORT, "Ra_nge:"), 25);
    toggle_set(pref_control(rec, PREF_PAGE_REPORT, "Show by _amount"), true);
    toggle_set(pref_control(rec, PREF_PAGE_REPORT, "Show rate co_lumn"), true);
    toggle_set(pref_control(rec, PREF_PAGE_REPORT, "Exclude subcategories from unbudgeted line"), true);
    spin_set(rec->nb_forecast_months, 12);
  });
  const Preferences *p = PREFS;
  EXPECT_EQ(p->ExDateFmt, 1);
  EXPECT_TRUE(p->UcFirst);
  EXPECT_EQ(p->OfxName, 3);
  EXPECT_EQ(p->OfxMemo, 0);
  EXPECT_FALSE(p->QifMemo);
  EXPECT_TRUE(p->QifSwap);
  EXPECT_EQ(p->CsvSep, 0);
  EXPECT_EQ(p->MaxSpendItems, 12);
  EXPECT_EQ(p->DateRangeRep, 25);
  EXPECT_TRUE(p->StatByAmount);
  EXPECT_TRUE(p->StatRate);
  EXPECT_FALSE(p->StatDetail);
  EXPECT_TRUE(p->BudgUnExclSub);
  EXPECT_EQ(p->ForecastNbMonth, 12);
  // The field ExDateFmt is saved as plain DateFmt, with the group telling it apart from the other
  // DateFmt.
  EXPECT_EQ(file_value("Exchange", "DateFmt"), "1");
  EXPECT_EQ(file_value("Format", "DateFmt"), "%x") << "the display format is another key";
}

}  // namespace

// Preferences pages Transactions, Dialog, Transfer, Payment, Import/Export,
// Report and Forecast.
#include <glib/gi18n.h>

#include "core/records.h"
#include "manage/ui-pref.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// Builds the pages for transactions, transfers, payments, import, reports and forecast, and moves
// the two settings on them that the common bindings do not carry. Each builder stacks sections on
// a new page and ties its controls to members of Preferences through pref_bind, without reading
// any value yet. The dialog frame runs the builders first and loads the bound widgets afterwards.
// The same-day switcher and the payment list are kept in PrefDialog instead, so
// pref_pages_txn_load and pref_pages_txn_store depend on the builders having run. N_ only marks
// the labels below for translation, and the null pointer ends their list.
const char *const labels_sameday_sort[] = {N_("Manual"), N_("Amount Desc."), nullptr};

// A check button with a spin button and a unit text beside it.
GtkWidget *pref_check_spin_add(PrefDialog *rec, PrefSection &s, const char *mnemonic, PrefField check_field,
                               double min, double max, PrefField spin_field, const char *unit,
                               GtkWidget **out_spin) {
  // The check, the spin button and the unit share one row, in columns 1, 2 and 3. Only the last
  // attach advances s.row: if it is 4 on entry, all three land on row 4 and the next control goes
  // to row 5.
  GtkWidget *check = gtk_check_button_new_with_mnemonic(mnemonic);
  gtk_grid_attach(GTK_GRID(s.grid), check, 1, s.row, 1, 1);
  pref_bind(rec, check, check_field);
  GtkWidget *spin = make_spin_int(nullptr, min, max);
  gtk_widget_set_halign(spin, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), spin, 2, s.row, 1, 1);
  pref_bind(rec, spin, spin_field);
  gtk_grid_attach(GTK_GRID(s.grid), make_label_left(unit), 3, s.row++, 1, 1);
  *out_spin = spin;
  return check;
}

}  // namespace

GtkWidget *pref_page_transactions_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  // The variable s is reused for each section. Assigning it a new section sends the calls that
  // follow to a new grid with its own row count, so a control belongs to the section assigned last
  // before it.
  PrefSection s = pref_section_add(page, _("General"));
  pref_check_add(rec, s, _("Always show remind"), &Preferences::ShowRemind);
  pref_check_add(rec, s, _("Always show void"), &Preferences::ShowVoid);
  pref_check_add(rec, s, _("Include remind into balance and report"), &Preferences::IncludeRemind);

  s = pref_section_add(page, _("Ledger window"));
  pref_daterange_add(rec, s, _("Ra_nge:"), &Preferences::DateRangeTxn);
  gtk_grid_attach(GTK_GRID(s.grid), make_label_left(_("Same day sort:")), 1, s.row, 1, 1);
  // Binding this widget would make binding_load treat it as a combo box, so it has no pref_bind
  // call. It stays in rec for the load and store functions at the end.
  rec->sw_sameday_sort = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(rec->sw_sameday_sort), labels_sameday_sort, TRUE);
  gtk_widget_set_halign(rec->sw_sameday_sort, GTK_ALIGN_START);
  gtk_grid_attach(GTK_GRID(s.grid), rec->sw_sameday_sort, 2, s.row++, 2, 1);
  pref_spin_add(rec, s, _("_Show future:"), 0, 366, &Preferences::DateFutureNbDays, _("days ahead"));
  pref_check_add(rec, s, _("Hide reconciled"), &Preferences::HideReconciled);

  s = pref_section_add(page, _("Safety"));
  pref_check_add(rec, s, _("Lock reconciled for any changes"), &Preferences::LockReconciled);
  pref_check_add(rec, s, _("Approve additions before last reconciliation"), &Preferences::SafePendRecon);
  // pref_check_spin_add writes through its last argument without a null check, so a variable is
  // needed here although the page has no further use for the spin button.
  GtkWidget *days = nullptr;
  pref_check_spin_add(rec, s, _("Approve additions"), &Preferences::SafePendPast, 0, 366,
                      &Preferences::SafePendPastDays, _("days before today's date"), &days);
  return page;
}

GtkWidget *pref_page_dialog_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Transaction dialog"));
  pref_check_add(rec, s, _("_Keep the last date when multiple add or inherit"), &Preferences::HeritDate);
  // Both widgets are kept in rec because ui_pref_dialog_update reads the check and makes the day
  // count sensitive or not.
  rec->cm_memo_acp = pref_check_spin_add(rec, s, _("Enable _memo autocomplete with"), &Preferences::TxnMemoAcp, 0,
                                         1460, &Preferences::TxnMemoAcpDays, _("rolling days"),
                                         &rec->nb_memo_acp_days);
  pref_check_add(rec, s, _("Show add confirmation text for 5s"), &Preferences::ShowConfirm);
  pref_check_add(rec, s, _("Show template list when edit"), &Preferences::ShowTemplate);
  // The callback touches widgets on several pages. Connecting it here works because nothing
  // toggles the check until the frame has built every page.
  g_signal_connect(rec->cm_memo_acp, "toggled", G_CALLBACK(pref_cb_update), rec);
  return page;
}

GtkWidget *pref_page_transfer_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Behavior"));
  pref_check_add(rec, s, _("When adding, always show selection _action for target dialog"),
                 &Preferences::TxnXferShowDialog);
  pref_spin_add(rec, s, _("Date _gap to find a target:"), 2, 7, &Preferences::TxnXferDayGap, _("days"));
  s = pref_section_add(page, _("Synchronize"));
  pref_check_add(rec, s, _("_Date"), &Preferences::TxnXferSyncDate);
  pref_check_add(rec, s, _("_Status"), &Preferences::TxnXferSyncStatus);
  return page;
}

GtkWidget *pref_page_payment_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Payment shows & chooses"));
  pref_text_add(s, _("Use drag & drop to reorder"));
  GtkWidget *scrolled = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scrolled, TRUE);
  gtk_widget_set_vexpand(scrolled, TRUE);
  gtk_grid_attach(GTK_GRID(s.grid), scrolled, 1, s.row++, 2, 1);
  // The list has no single preference member to bind to. Its row order is written by
  // pref_pages_txn_store, which needs this pointer.
  rec->lv_payment = make_paymode_listview();
  ui_scrolled_set_child(scrolled, rec->lv_payment);
  return page;
}

GtkWidget *pref_page_import_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("General options"));
  pref_combo_add(rec, s, _("Date order:"), labels_date_order, &Preferences::ExDateFmt);
  pref_check_add(rec, s, _("S_entence case memo/payee"), &Preferences::UcFirst);

  s = pref_section_add(page, _("OFX/QFX options"));
  pref_combo_add(rec, s, _("OFX _Name:"), labels_ofx_name, &Preferences::OfxName);
  pref_combo_add(rec, s, _("OFX _Memo:"), labels_ofx_memo, &Preferences::OfxMemo);

  s = pref_section_add(page, _("QIF options"));
  // Attached by hand because pref_check_add gives a check two columns and a row of its own. Here
  // the two checks sit side by side, and only the second one advances s.row.
  GtkWidget *memo = gtk_check_button_new_with_mnemonic(_("_Import memos"));
  gtk_grid_attach(GTK_GRID(s.grid), memo, 1, s.row, 1, 1);
  pref_bind(rec, memo, &Preferences::QifMemo);
  GtkWidget *swap = gtk_check_button_new_with_mnemonic(_("_Swap memos with payees"));
  gtk_grid_attach(GTK_GRID(s.grid), swap, 2, s.row++, 1, 1);
  pref_bind(rec, swap, &Preferences::QifSwap);

  s = pref_section_add(page, _("CSV options"));
  pref_text_add(s, _("(transaction import only)"));
  pref_combo_add(rec, s, _("Separator:"), labels_csv_separator, &Preferences::CsvSep);
  return page;
}

GtkWidget *pref_page_report_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Main window reports"));
  pref_spin_add(rec, s, _("Max _items:"), 5, 20, &Preferences::MaxSpendItems);
  pref_check_add(rec, s, _("Include _transfer"), &Preferences::RepDshIncXfer);

  s = pref_section_add(page, _("Initial filter"));
  pref_daterange_add(rec, s, _("Ra_nge:"), &Preferences::DateRangeRep);

  s = pref_section_add(page, _("Statistics options"));
  pref_check_add(rec, s, _("Show by _amount"), &Preferences::StatByAmount);
  pref_check_add(rec, s, _("Show rate co_lumn"), &Preferences::StatRate);
  pref_check_add(rec, s, _("Show _details"), &Preferences::StatDetail);
  pref_check_add(rec, s, _("Include trans_fer"), &Preferences::StatIncXfer);

  s = pref_section_add(page, _("Budget options"));
  pref_check_add(rec, s, _("Show d_etails"), &Preferences::BudgDetail);
  pref_check_add(rec, s, _("Incl_ude transfer"), &Preferences::BudgIncXfer);
  pref_check_add(rec, s, _("Exclude subcategories from unbudgeted line"), &Preferences::BudgUnExclSub);
  return page;
}

GtkWidget *pref_page_forecast_new(PrefDialog *rec) {
  GtkWidget *page = pref_page_new();
  PrefSection s = pref_section_add(page, _("Forecast"));
  rec->cm_forecast = pref_check_add(rec, s, _("Enable _forecast"), &Preferences::Forecast);
  // The caption is fetched along with the spin button so that ui_pref_dialog_update can grey both
  // when the forecast is switched off.
  rec->nb_forecast_months = pref_spin_add(rec, s, _("Month number:"), 1, 36, &Preferences::ForecastNbMonth, nullptr,
                                          &rec->lb_forecast_months);
  g_signal_connect(rec->cm_forecast, "toggled", G_CALLBACK(pref_cb_update), rec);
  return page;
}

void pref_pages_txn_load(PrefDialog *rec) {
  jvtk_switcher_set_active(JVTK_SWITCHER(rec->sw_sameday_sort), PREFS->SameDaySort);
}

void pref_pages_txn_store(PrefDialog *rec) {
  // Runs after the bound widgets have been stored and before prefs_save, so a value set here is
  // already in Preferences when it is saved.
  PREFS->SameDaySort = jvtk_switcher_get_active(JVTK_SWITCHER(rec->sw_sameday_sort));
  ui_paymode_listview_save_order(rec->lv_payment);
}

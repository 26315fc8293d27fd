// The transaction dialog's record, owned by the dialog, and
// the functions its source files share.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"

struct TxnDialog {
  GtkWidget *dialog = nullptr;
  int kind = 0;
  int type = 0;
  uint32_t kacc = 0;
  bool has_template = false;
  int sign_before = 0;         // set by the edit run
  bool xfer_before = false;    // the edited transaction was a transfer
  // The target amount is asked: a transfer between accounts of two
  // currencies (as built, until the first refresh, it shows).
  bool dst_amount = true;
  bool norate = false;         // the transfer's currencies have no rate
  bool sign_warn = false;      // the amount's sign contradicts its category
  Transaction *txn = nullptr;  // borrowed
  guint timer_id = 0;

  GtkWidget *sw_type = nullptr;
  GtkWidget *lb_date = nullptr, *hb_date = nullptr, *pk_date = nullptr;
  GtkWidget *lb_dstdate = nullptr, *pk_dstdate = nullptr;  // only in the edit dialog without date sync
  GtkWidget *ed_amount = nullptr, *bt_split = nullptr, *lb_curr = nullptr;
  GtkWidget *ed_dstamount = nullptr, *lb_dstcurr = nullptr, *im_norate = nullptr;
  GtkWidget *lb_acc = nullptr, *pk_acc = nullptr;
  GtkWidget *lb_dstacc = nullptr, *hb_dstacc = nullptr, *pk_dstacc = nullptr;
  GtkWidget *lb_pay = nullptr, *cy_pay = nullptr, *cm_cheque2 = nullptr;
  GtkWidget *ed_info = nullptr;
  GtkWidget *pk_payee = nullptr;
  GtkWidget *pk_cat = nullptr;
  GtkWidget *sw_status = nullptr, *tg_remind = nullptr;
  GtkWidget *ed_memo = nullptr;
  GtkWidget *ed_tags = nullptr, *bt_tags = nullptr;
  GtkWidget *lb_msg = nullptr;
  GtkWidget *ib_warn = nullptr, *lb_warn = nullptr;

  // template chooser
  GtkWidget *bt_tpl = nullptr, *po_tpl = nullptr;
  GtkListStore *st_tpl = nullptr;  // owned by the filter model
  GtkTreeModel *fi_tpl = nullptr;  // owned by the view
  GtkWidget *tv_tpl = nullptr, *cm_sched = nullptr, *cm_allacc = nullptr, *ed_search = nullptr;

  // handlers blocked while the form is filled
  gulong h_type = 0, h_amount = 0, h_amount_out = 0, h_dstamount = 0, h_dstamount_out = 0;
  gulong h_payee = 0, h_acc = 0, h_cat = 0;
};

TxnDialog *txn_dialog_get(GtkWidget *dialog);

// The live rules the chooser and the reading back share.
void txn_dialog_fill(TxnDialog *d);
void txn_dialog_paymode_rule(TxnDialog *d);
int txn_dialog_type_get(const TxnDialog *d);

// The template chooser at the top right of the form, when the dialog has one.
bool txn_dialog_template_wanted(int kind, int type);
GtkWidget *txn_dialog_template_button_new(TxnDialog *d);
// Columns of the chooser's store.
enum : int { TPL_COL_TEMPLATE = 0, TPL_COL_LABEL = 1 };

// The split editor's record, owned by its dialog; the
// transaction dialog's tests reach its widgets through it.
#pragma once

#include <memory>
#include <vector>

#include <gtk/gtk.h>

#include "core/records.h"
#include "entry/ui-split-dialog.h"

struct SplitDialog {
  GtkWidget *dialog = nullptr;
  GtkWindow *parent = nullptr;
  GtkWidget *lb_memo = nullptr, *lb_date = nullptr;
  GtkWidget *treeview = nullptr;
  GtkWidget *pk_cat = nullptr, *ed_amount = nullptr, *ed_memo = nullptr;
  GtkWidget *bt_edit = nullptr, *bt_dup = nullptr, *bt_rem = nullptr, *bt_remall = nullptr;
  GtkWidget *bt_add = nullptr, *bt_apply = nullptr, *bt_cancel = nullptr;
  GtkWidget *lb_quick = nullptr, *im_edit = nullptr;
  GtkWidget *lb_lines = nullptr, *lb_total = nullptr, *lb_amount = nullptr, *lb_diff = nullptr;
  GtkWidget *ib_limit = nullptr, *ib_warn = nullptr;

  SplitEditContext ctx;
  SplitArray *owner = nullptr;
  // The working lines; the list's rows point at them, in display order.
  std::vector<std::unique_ptr<Split>> work;
  SplitAmountCallback on_amount;
  const Currency *cur = nullptr;
  int digits = 2;
  bool amount_nonzero = false;
  double total = 0;
  double diff = 0;
  bool editing = false;
};

SplitDialog *ui_split_dialog_get(GtkWidget *dialog);

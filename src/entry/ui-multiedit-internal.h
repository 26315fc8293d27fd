// The multiple edit dialog's record, for the dialog's own file and its tests.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

// Each check and input exists only when its line was built; NULL otherwise.
struct MultiEditDialog {
  GtkWidget *dialog = nullptr;

  GtkWidget *cm_date = nullptr, *pk_date = nullptr;
  GtkWidget *cm_amount = nullptr, *st_amount = nullptr;
  GtkWidget *lb_acc = nullptr, *cm_acc = nullptr, *pk_acc = nullptr;
  GtkWidget *lb_mode = nullptr, *cm_mode = nullptr, *cy_mode = nullptr;
  GtkWidget *cm_info = nullptr, *ed_info = nullptr;
  GtkWidget *cm_pay = nullptr, *pk_pay = nullptr;
  GtkWidget *cm_cat = nullptr, *pk_cat = nullptr;
  GtkWidget *cm_memo = nullptr, *ed_memo = nullptr;
  GtkWidget *cm_tags = nullptr, *ed_tags = nullptr;
  GtkWidget *lb_xfer = nullptr, *cm_xfer = nullptr, *pk_xfer = nullptr;

  GtkWidget *treeview = nullptr;  // the ledger's list (borrowed)
  uint32_t kacc = 0;              // the one account of the selection, else 0
  bool has_xfer = false;          // some selected transaction is a transfer
};

MultiEditDialog *ui_multipleedit_dialog_data(GtkWidget *dialog);
void ui_multipleedit_dialog_update(MultiEditDialog *d);

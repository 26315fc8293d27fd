// "Currencies": the wallet's currencies with add (from the ISO table or
// custom), edit, delete of an unused one, the base currency choice and the
// online update of the rates with its call log. Built on the management
// frame; only deletions go through the dialog's own count, the other
// operations count into the wallet at once.
#pragma once

#include <gtk/gtk.h>

#include "manage/ui-manage-frame.h"

struct CurManageDialog : ManageFrame {
  GtkWidget *tv_log = nullptr;
  GtkWidget *update_row = nullptr;
  GtkWidget *bt_update = nullptr;
  GtkWidget *bt_base = nullptr;

  void setup() override;
  MANAGE_FRAME_OPERATIONS;
};

void ui_cur_manage_dialog_new(CurManageDialog *rec);
CurManageDialog *ui_cur_manage_dialog_get_record(GtkWidget *widget);

void ui_cur_manage_dialog_update(CurManageDialog *rec);
void ui_cur_manage_dialog_add(CurManageDialog *rec);
void ui_cur_manage_dialog_edit(CurManageDialog *rec);
void ui_cur_manage_dialog_delete(CurManageDialog *rec);
void ui_cur_manage_dialog_setbase(CurManageDialog *rec);
void ui_cur_manage_dialog_update_online(CurManageDialog *rec);

// "Manage Payees": the payee list with quick add, the edit of a payee's
// name, notes and default fill (category and payment mode), merging,
// hidden payees and the payee file.
//
// ui_pay_manage_dialog (manage-services.h) builds, runs and destroys it;
// its handlers are the frame's flows (ui-manage-frame.h), which tests call
// on the record the dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct PayManageDialog : ManageFrame {
  MANAGE_LIST_OPERATIONS;
  void toggle_hidden() override;
};

// Builds the dialog and its record (the caller keeps the record).
void ui_pay_manage_dialog_new(PayManageDialog *rec);
PayManageDialog *ui_pay_manage_dialog_get_record(GtkWidget *widget);


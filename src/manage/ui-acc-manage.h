// "Manage Accounts": the accounts in a list beside a three-page form of the
// selected account. Accounts are added and renamed through a name prompt,
// deleted when nothing uses them, ordered by moving them up and down; the
// form is written back to its account whenever the form is about to show
// another account (or none) and when the dialog closes.
//
// ui_acc_manage_dialog (manage-services.h) builds, runs and destroys it;
// the functions below are its handlers, which tests call on the record the
// dialog refers to (ui_acc_manage_dialog_get_record).
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct AccManageDialog : ManageFrame {
  Account *preselect = nullptr;  // selected at first mapping
  uint32_t form_key = 0;         // the account the form shows, 0 none
  bool loading = false;          // the form is being loaded

  GtkWidget *bt_hide_closed = nullptr;
  GtkWidget *bt_rename = nullptr;
  GtkWidget *bt_up = nullptr;
  GtkWidget *bt_down = nullptr;

  GtkWidget *notebook = nullptr;
  GtkWidget *cy_type = nullptr;
  GtkWidget *cy_currency = nullptr;
  GtkWidget *st_institution = nullptr;
  GtkWidget *st_number = nullptr;
  GtkWidget *cy_group = nullptr;
  GtkWidget *st_website = nullptr;
  GtkWidget *tv_notes = nullptr;
  GtkWidget *cm_closed = nullptr;
  GtkWidget *sp_initial = nullptr;
  GtkWidget *sp_overdraft = nullptr;
  GtkWidget *sp_maximum = nullptr;
  GtkWidget *lb_maximum = nullptr;
  GtkWidget *pl_template = nullptr;
  GtkWidget *cm_nosummary = nullptr;
  GtkWidget *cm_nobudget = nullptr;
  GtkWidget *cm_noreport = nullptr;
  GtkWidget *cm_outflow = nullptr;
  GtkWidget *sp_cheque1 = nullptr;
  GtkWidget *sp_cheque2 = nullptr;

  void setup() override;
  MANAGE_FRAME_OPERATIONS;
  void closing() override;
};

// Builds the dialog and its record (the caller keeps the record).
void ui_acc_manage_dialog_new(AccManageDialog *rec, Account *acc);
AccManageDialog *ui_acc_manage_dialog_get_record(GtkWidget *widget);

enum : int { ACC_MOVE_UP = 2, ACC_MOVE_DOWN = 3 };

void ui_acc_manage_dialog_add(AccManageDialog *rec);
void ui_acc_manage_dialog_rename(AccManageDialog *rec);
void ui_acc_manage_dialog_delete(AccManageDialog *rec);
void ui_acc_manage_dialog_move(AccManageDialog *rec, int direction);
// Selection or sort order changed: sensitivity, write-back, load.
void ui_acc_manage_dialog_update(AccManageDialog *rec);
// Form to the account of the form key; true when the account changed.
bool ui_acc_manage_dialog_get(AccManageDialog *rec);
// Account to form.
void ui_acc_manage_dialog_set(AccManageDialog *rec, const Account *acc);
void ui_acc_manage_dialog_currency_changed(AccManageDialog *rec);
void ui_acc_manage_dialog_toggle_closed(AccManageDialog *rec);
void ui_acc_manage_dialog_toggle_budget(AccManageDialog *rec);
void ui_acc_manage_dialog_cleanup(AccManageDialog *rec);
void ui_acc_manage_listview_populate(AccManageDialog *rec);

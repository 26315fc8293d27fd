// "Manage Payees": the payee list with quick add, the edit of a payee's
// name, notes and default fill (category and payment mode), merging,
// hidden payees and the payee file.
//
// ui_pay_manage_dialog (manage-services.h) builds, runs and destroys it;
// the functions below are its handlers, which tests call on the record the
// dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct PayManageDialog : ManageFrame {
  void populate() override;
  uint32_t selected_key() override;
  std::string selected_name() override;
  bool quick_add(int index, const std::string &name) override;
  void edit() override;
  GtkWidget *merge_chooser_new() override;
  bool merge_has_target(GtkWidget *chooser) override;
  bool merge(uint32_t source, GtkWidget *chooser, bool delete_source) override;
  int usage_of_selected() override;
  void usage_compute() override;
  void remove_selected() override;
  void toggle_hidden() override;
  void usage_columns_show(bool show) override;
  int delete_unused() override;
  bool import_file(const char *path) override;
  void export_file(const char *path) override;
};

// Builds the dialog and its record (the caller keeps the record).
void ui_pay_manage_dialog_new(PayManageDialog *rec);
PayManageDialog *ui_pay_manage_dialog_get_record(GtkWidget *widget);

void ui_pay_manage_dialog_setup(PayManageDialog *rec);
void ui_pay_manage_dialog_refilter(PayManageDialog *rec);
void ui_pay_manage_dialog_update(PayManageDialog *rec);
gboolean ui_pay_manage_cb_key_pressed(GtkWidget *widget, GdkEventKey *event, gpointer data);
void ui_pay_manage_dialog_add(PayManageDialog *rec);
void ui_pay_manage_dialog_edit(PayManageDialog *rec);
void ui_pay_manage_dialog_merge(PayManageDialog *rec);
void ui_pay_manage_dialog_delete(PayManageDialog *rec);
void ui_pay_manage_dialog_hide(PayManageDialog *rec);
void ui_pay_manage_dialog_delete_unused(PayManageDialog *rec);
void ui_pay_manage_dialog_import(PayManageDialog *rec);
void ui_pay_manage_dialog_export(PayManageDialog *rec);

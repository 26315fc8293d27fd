// The filter dialog's record and steps, for the dialog's own file and its
// tests.
#pragma once

#include <array>

#include <gtk/gtk.h>

#include "core/records.h"

// Always-show checks, in the order shown.
enum : int { FLT_FORCE_REMIND = 0, FLT_FORCE_VOID = 1, FLT_FORCE_ADDED = 2, FLT_FORCE_EDITED = 3, FLT_FORCE_MAX = 4 };

struct FilterDialog {
  Filter *filter = nullptr;  // borrowed
  bool saved = false;
  bool show_account = false;
  bool from_ledger = false;

  GtkWidget *dialog = nullptr;
  GtkWidget *stack = nullptr;

  // Per criterion: the on/off switch, the Include/Exclude switcher, the
  // controls and the stack page holding them.
  std::array<GtkWidget *, FLT_GRP_MAX> sw_option{};
  std::array<GtkWidget *, FLT_GRP_MAX> rb_option{};
  std::array<GtkWidget *, FLT_GRP_MAX> gr_option{};
  std::array<GtkWidget *, FLT_GRP_MAX> pg_option{};

  GtkWidget *cy_range = nullptr;
  GtkWidget *lb_mindate = nullptr, *lb_maxdate = nullptr;
  GtkWidget *pk_mindate = nullptr, *pk_maxdate = nullptr;
  gulong h_range = 0, h_mindate = 0, h_maxdate = 0;

  // Expense, Income, Expense Transfer, Income Transfer
  std::array<GtkWidget *, 4> tb_type{};
  // None, Cleared, Reconciled
  std::array<GtkWidget *, 3> tb_status{};

  GtkWidget *gr_force = nullptr;
  std::array<GtkWidget *, FLT_FORCE_MAX> cm_force{};

  // Indexed by payment-mode key; no check for key 5.
  std::array<GtkWidget *, NUM_PAYMODE_MAX> cm_paymode{};

  GtkWidget *st_minamount = nullptr, *st_maxamount = nullptr;
  GtkWidget *cm_exact = nullptr, *ed_info = nullptr, *ed_memo = nullptr;

  GtkWidget *lv_acc = nullptr, *lv_pay = nullptr, *lv_cat = nullptr, *lv_tag = nullptr;
  GtkWidget *bt_expand = nullptr, *bt_collapse = nullptr;
};

// Builds the dialog for the filter (not run), which owns its record.
GtkWidget *ui_flt_edit_dialog_new(GtkWindow *parent, Filter *filter, bool show_account, bool from_ledger);
FilterDialog *ui_flt_edit_dialog_data(GtkWidget *dialog);
void ui_flt_edit_dialog_set(FilterDialog *d);
void ui_flt_edit_dialog_get(FilterDialog *d);
void ui_flt_edit_dialog_update(FilterDialog *d);

gboolean ui_flt_hub_account_activate_link(GtkWidget *label, const gchar *uri, gpointer user_data);
gboolean ui_flt_hub_payee_activate_link(GtkWidget *label, const gchar *uri, gpointer user_data);
gboolean ui_flt_hub_category_activate_link(GtkWidget *label, const gchar *uri, gpointer user_data);
gboolean ui_flt_hub_tag_activate_link(GtkWidget *label, const gchar *uri, gpointer user_data);

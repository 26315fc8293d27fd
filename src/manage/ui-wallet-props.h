// The file properties dialog: the wallet's title, its scheduled-posting
// horizon, the earnings per hour and the vehicle category. Its entry point
// for the other subsystems is ui_wallet_properties_dialog in
// manage/manage-services.h.
#pragma once

#include <gtk/gtk.h>

struct WalletPropsDialog {
  GtkWidget *dialog = nullptr;
  GtkWidget *ed_title = nullptr;
  GtkWidget *sw_mode = nullptr;
  GtkWidget *bx_mode1 = nullptr, *bx_mode2 = nullptr;
  GtkWidget *nb_weekday = nullptr, *nb_months = nullptr;  // mode 1
  GtkWidget *nb_days = nullptr;                           // mode 2
  GtkWidget *lb_maxdate = nullptr;
  GtkWidget *pk_car = nullptr;
  GtkWidget *nb_earnbyh = nullptr;
  int change = 0;
};

// Builds the dialog over the parent, filled from the wallet (not run).
GtkWidget *ui_wallet_properties_dialog_new(GtkWindow *parent);
WalletPropsDialog *ui_wallet_properties_dialog_get(GtkWidget *dialog);
// Shows the inputs of the mode and the maximum post date.
void ui_wallet_properties_update(WalletPropsDialog *d);
// Stores the inputs into the wallet and adds the changes they make to the
// change counter; returns that number.
int ui_wallet_properties_apply(WalletPropsDialog *d);

// What the lower subsystems call of the management dialogs and settings.
// Every manager is modal over the main window and runs until closed; its
// changes are in the wallet (and counted in the change counter) when it
// returns.
#pragma once

#include <string>

#include <gtk/gtk.h>

struct Account;
struct IsoCurrency;

void ui_acc_manage_dialog(Account *acc);
void ui_pay_manage_dialog();
void ui_cat_manage_dialog();
void ui_bud_manage_dialog();
void ui_bud_tabview_manage_dialog();
void ui_asg_manage_dialog();
void ui_tag_manage_dialog();
void ui_cur_manage_dialog();
void ui_wallet_properties_dialog();
void ui_pref_dialog();
// Shows the new-file start assistant and returns it (it finishes in its own
// handlers); NULL when it could not be opened.
GtkWidget *ui_start_assistant_new();

// Online exchange rates with the error message box; true with fewer than two
// currencies or when the update succeeded.
bool ui_cur_rates_update_online(GtkWindow *parent, GString *log);

// Modes of ui_cur_select_dialog.
enum : int { CUR_SELECT_BASE = 0, CUR_SELECT_ADD = 1, CUR_SELECT_ADD_CUSTOM = 2 };

struct CurSelectResult {
  const IsoCurrency *curfmt = nullptr;  // the chosen row of the ISO table
  std::string name;                     // a custom currency (mode 2)
  std::string iso;
};

// "Select base currency" (mode 0) or "Select currency": the ISO currencies
// with a search; in mode 2 also a custom currency. The result is cleared
// first and filled on accept. Returns the response (ACCEPT or REJECT).
int ui_cur_select_dialog(GtkWindow *parent, int mode, CurSelectResult *result);

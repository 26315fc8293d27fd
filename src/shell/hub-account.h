// The home accounts panel "Your accounts": the accounts grouped by type,
// institution or account group, with group totals and a grand total in the
// base currency, and its small toolbar.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "shell/list-account.h"

struct Account;
struct MainWindow;

using HubAccountGroupTable = std::map<std::string, std::unique_ptr<HubAccountGroup>>;

GtkWidget *hub_account_panel_new(MainWindow *rec);

// The groups of the wallet's accounts: show_by 0 type, 1 institution, 2
// account group; accounts excluded from the summary only with show_all.
HubAccountGroupTable hub_account_groups_build(int show_by, bool show_all);
// Recomputes the sums of every group and of the grand total.
void hub_account_compute(HubAccountGroupTable *table, HubAccountGroup *grand);

// Regroups the accounts and rebuilds the tree (widget: any widget of the
// main window).
void hub_account_populate(GtkWidget *widget);
// Recomputes the totals and redraws, without regrouping.
void hub_account_refresh(GtkWidget *widget);
void hub_account_dispose(MainWindow *rec);
// Empties the tree and the groups, the selection and the selected account
// dropped first: nothing is left that points at an account. Run before
// accounts may be freed.
void hub_account_clear(MainWindow *rec);
void hub_account_actions_sync(MainWindow *rec);

// The split editor of a transaction or template, and the read-only viewer
// of a stored transaction's split lines.
//
// The editor works on a copy of the owner's lines (at most 62) and hands
// them back only on OK, with the new amount through the callback.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"

struct SplitEditContext {
  int type = 0;  // 0 expense, 1 income
  uint32_t date = 0;
  double amount = 0;
  uint32_t kcur = 0;
  std::string memo;
};

// Called on OK with the parent window and the new amount of the owner.
using SplitAmountCallback = std::function<void(GtkWindow *parent, double amount)>;

// Runs the modal editor "Split transaction"; returns 0. On OK the lines
// replace the owner's (in display order, positions 1..n) and the callback
// gets their total, or, when every line was removed, the owner's lines are
// emptied and the callback gets the context's amount. Otherwise nothing
// changes and the callback is not called.
int ui_split_dialog(GtkWindow *parent, SplitArray *splits, const SplitEditContext &ctx, SplitAmountCallback on_amount);

// The editor's three steps, for its callers and tests: build, the OK
// handling, and the run that dispatches the response.
GtkWidget *ui_split_dialog_new(GtkWindow *parent, SplitArray *splits, const SplitEditContext &ctx,
                               SplitAmountCallback on_amount);
void ui_split_dialog_apply(GtkWidget *dialog);
int ui_split_dialog_run(GtkWidget *dialog);

// Shows the lines of the transaction read-only; nothing when it has none.
void ui_split_view_dialog(GtkWindow *parent, Transaction *txn);
GtkWidget *ui_split_view_dialog_new(GtkWindow *parent, Transaction *txn);

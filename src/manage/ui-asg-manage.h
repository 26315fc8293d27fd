// "Manage Assignments": the wallet's assignment rules in the order they run,
// added and edited through the rule editor, duplicated, deleted, moved up,
// down or to a given position.
//
// ui_asg_manage_dialog (manage-services.h) builds, runs and destroys it;
// the functions below are its handlers, which tests call on the record the
// dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct AsgManageDialog : ManageFrame {
  GtkWidget *bt_duplicate = nullptr;
  GtkWidget *bt_up = nullptr;
  GtkWidget *bt_down = nullptr;
  GtkWidget *bt_move = nullptr;   // "Move to..." menu button
  GtkWidget *popover = nullptr;
  GtkWidget *sp_pos = nullptr;    // its position input
  GtkWidget *bt_move_go = nullptr;

  void setup() override;
  MANAGE_FRAME_OPERATIONS;
};

enum : int { ASG_MOVE_UP = 1, ASG_MOVE_DOWN = 2 };

// Builds the dialog and its record (the caller keeps the record).
void ui_asg_manage_dialog_new(AsgManageDialog *rec);
AsgManageDialog *ui_asg_manage_dialog_get_record(GtkWidget *widget);

void ui_asg_manage_dialog_update(AsgManageDialog *rec);
void ui_asg_manage_dialog_add(AsgManageDialog *rec);
void ui_asg_manage_dialog_edit(AsgManageDialog *rec);
void ui_asg_manage_dialog_duplicate(AsgManageDialog *rec);
void ui_asg_manage_dialog_delete(AsgManageDialog *rec);
void ui_asg_manage_dialog_move(AsgManageDialog *rec, int direction);
// The position input's range: 1 to the number of rules.
void ui_asg_manage_dialog_move_range(AsgManageDialog *rec);
// The selected rule to the position input's value; closes the popover.
void ui_asg_manage_dialog_move_to(AsgManageDialog *rec);

// The scheduled and template manager with its schedule popover. Its entry
// point for the other subsystems is ui_tpl_manage_dialog in
// entry/entry-services.h; the pieces below let the manager be built, driven
// and closed step by step.
#pragma once

#include <gtk/gtk.h>

struct Template;

struct TplManageDialog {
  GtkWidget *dialog = nullptr;
  bool mapped = false;  // the first map has done the set-up
  int change = 0;       // added to the change counter when the manager closes
  Template *tpl_select = nullptr;  // borrowed, may be nullptr

  GtkWidget *sw_filter = nullptr;  // "All", "Scheduled", "Template"
  GtkWidget *ed_search = nullptr;
  GtkWidget *sw_list = nullptr;
  GtkWidget *lv_tpl = nullptr;
  GtkWidget *menu_flag = nullptr;

  GtkWidget *bt_add = nullptr, *bt_rem = nullptr, *bt_edit = nullptr, *bt_dup = nullptr;
  GtkWidget *mb_sched = nullptr, *po_sched = nullptr;

  // Schedule panel.
  GtkWidget *sw_sched = nullptr;  // GtkSwitch: scheduled on or off
  GtkWidget *lb_next = nullptr, *pk_next = nullptr, *im_weekend = nullptr;
  GtkWidget *bx_recur = nullptr;
  GtkWidget *sw_unit = nullptr;
  GtkWidget *nb_every = nullptr, *lb_every = nullptr;
  GtkWidget *cm_ordinal = nullptr, *lb_the = nullptr, *cy_ordinal = nullptr, *cy_weekday = nullptr;
  GtkWidget *ex_more = nullptr, *lb_weekend = nullptr, *cy_weekend = nullptr;
  GtkWidget *cm_limit = nullptr, *nb_limit = nullptr, *lb_posts = nullptr;
  bool filling = false;  // the panel's own rules stay quiet while it is filled
};

// Builds the manager over the parent (not run). Its set-up runs when it is
// first mapped; the given template's row is then selected.
GtkWidget *ui_tpl_manage_dialog_new(GtkWindow *parent, Template *tpl);
TplManageDialog *ui_tpl_manage_dialog_get(GtkWidget *dialog);
// Stores the column order, sorts the template list, adds the run's change
// count to the wallet's and destroys the dialog.
void ui_tpl_manage_dialog_close(GtkWidget *dialog);

void ui_tpl_manage_list_fill(TplManageDialog *d);
// The selected template, or nullptr.
Template *ui_tpl_manage_selected(TplManageDialog *d);
void ui_tpl_manage_select(TplManageDialog *d, Template *tpl);

void ui_tpl_manage_add(TplManageDialog *d);
void ui_tpl_manage_edit(TplManageDialog *d);
void ui_tpl_manage_duplicate(TplManageDialog *d);
void ui_tpl_manage_delete(TplManageDialog *d);
// Sets the selected template's user flag (0 none to 6 purple).
void ui_tpl_manage_flag_set(TplManageDialog *d, int flag);

// Schedule panel (ui-tpl-schedule.cpp).
GtkWidget *ui_tpl_manage_schedule_new(TplManageDialog *d);
void ui_tpl_manage_schedule_connect(TplManageDialog *d);
void ui_tpl_manage_schedule_fill(TplManageDialog *d);
void ui_tpl_manage_schedule_store(TplManageDialog *d);
void ui_tpl_manage_weekend_warning(TplManageDialog *d);
void ui_tpl_manage_update(TplManageDialog *d);

// "Manage Categories": the two-level category tree filtered by type, with a
// quick add of categories and of subcategories under the selected one, the
// income type and its propagation, hidden categories and merging with or
// without subcategories.
//
// ui_cat_manage_dialog (manage-services.h) builds, runs and destroys it;
// its handlers are the frame's flows (ui-manage-frame.h), which tests call
// on the record the dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct CatManageDialog : ManageFrame {
  GtkWidget *switcher = nullptr;   // "Expense" 0, "Income" 1
  GtkWidget *lb_parent = nullptr;  // parent of the "new subcategory" entry
  GtkWidget *bt_expand = nullptr;
  GtkWidget *bt_collapse = nullptr;
  GtkWidget *ck_subcat = nullptr;  // "Include _subcategories" of the open merge dialog

  MANAGE_LIST_OPERATIONS;
  void setup() override;
  bool quick_add_allowed(int index) override;
  void merge_options(GtkWidget *box) override;
  bool delete_allowed() override;
  void toggle_hidden() override;
  void update_extra(bool selected) override;
};

enum : int { CAT_QUICK_CATEGORY = 0, CAT_QUICK_SUBCATEGORY = 1 };

// Builds the dialog and its record (the caller keeps the record).
void ui_cat_manage_dialog_new(CatManageDialog *rec);
CatManageDialog *ui_cat_manage_dialog_get_record(GtkWidget *widget);

// The "insert-text" filter of the quick-add entries: drops every ':' and says
// why in the hint (':' separates a category from its subcategory).
void ui_cat_manage_dialog_filter_colon(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer data);

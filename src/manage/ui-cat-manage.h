// "Manage Categories": the two-level category tree filtered by type, with a
// quick add of categories and of subcategories under the selected one, the
// income type and its propagation, hidden categories and merging with or
// without subcategories.
//
// ui_cat_manage_dialog (manage-services.h) builds, runs and destroys it;
// the functions below are its handlers, which tests call on the record the
// dialog refers to.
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

  void setup() override;
  void populate() override;
  uint32_t selected_key() override;
  std::string selected_name() override;
  bool quick_add(int index, const std::string &name) override;
  void edit() override;
  GtkWidget *merge_chooser_new() override;
  void merge_options(GtkWidget *box) override;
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
  void update_extra(bool selected) override;
};

enum : int { CAT_QUICK_CATEGORY = 0, CAT_QUICK_SUBCATEGORY = 1 };

// Builds the dialog and its record (the caller keeps the record).
void ui_cat_manage_dialog_new(CatManageDialog *rec);
CatManageDialog *ui_cat_manage_dialog_get_record(GtkWidget *widget);

void ui_cat_manage_dialog_setup(CatManageDialog *rec);
void ui_cat_manage_dialog_refilter(CatManageDialog *rec);
void ui_cat_manage_dialog_update(CatManageDialog *rec);
gboolean ui_cat_manage_cb_key_pressed(GtkWidget *widget, GdkEventKey *event, gpointer data);
// Quick add from the category (0) or subcategory (1) entry.
void ui_cat_manage_dialog_add(CatManageDialog *rec, int index);
void ui_cat_manage_dialog_edit(CatManageDialog *rec);
void ui_cat_manage_dialog_merge(CatManageDialog *rec);
void ui_cat_manage_dialog_delete(CatManageDialog *rec);
void ui_cat_manage_dialog_hide(CatManageDialog *rec);
void ui_cat_manage_dialog_delete_unused(CatManageDialog *rec);
void ui_cat_manage_dialog_import(CatManageDialog *rec);
void ui_cat_manage_dialog_export(CatManageDialog *rec);
// The "insert-text" filter of the quick-add entries: drops every ':' and says
// why in the hint (':' separates a category from its subcategory).
void ui_cat_manage_dialog_filter_colon(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer data);

// "Manage Tags": the tag list with quick add, rename, merging through a
// popover list of tags, deletion and the tag file. Tag names never hold a
// space; there is no search and no hidden tag.
//
// ui_tag_manage_dialog (manage-services.h) builds, runs and destroys it;
// the functions below are its handlers, which tests call on the record the
// dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct TagManageDialog : ManageFrame {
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
  void usage_columns_show(bool show) override;
  int delete_unused() override;
  bool import_file(const char *path) override;
  void export_file(const char *path) override;
};

// Builds the dialog and its record (the caller keeps the record).
void ui_tag_manage_dialog_new(TagManageDialog *rec);
TagManageDialog *ui_tag_manage_dialog_get_record(GtkWidget *widget);

void ui_tag_manage_dialog_setup(TagManageDialog *rec);
void ui_tag_manage_dialog_update(TagManageDialog *rec);
void ui_tag_manage_dialog_add(TagManageDialog *rec);
void ui_tag_manage_dialog_edit(TagManageDialog *rec);
void ui_tag_manage_dialog_merge(TagManageDialog *rec);
void ui_tag_manage_dialog_delete(TagManageDialog *rec);
void ui_tag_manage_dialog_delete_unused(TagManageDialog *rec);
void ui_tag_manage_dialog_import(TagManageDialog *rec);
void ui_tag_manage_dialog_export(TagManageDialog *rec);
// The "insert-text" filter of the name entries: drops every space.
void ui_tag_manage_dialog_filter_space(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer data);

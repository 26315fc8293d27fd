// "Manage Tags": the tag list with quick add, rename, merging through a
// popover list of tags, deletion and the tag file. Tag names never hold a
// space; there is no search and no hidden tag.
//
// ui_tag_manage_dialog (manage-services.h) builds, runs and destroys it;
// its handlers are the frame's flows (ui-manage-frame.h), which tests call
// on the record the dialog refers to.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "manage/ui-manage-frame.h"

struct TagManageDialog : ManageFrame {
  MANAGE_LIST_OPERATIONS;
};

// Builds the dialog and its record (the caller keeps the record).
void ui_tag_manage_dialog_new(TagManageDialog *rec);
TagManageDialog *ui_tag_manage_dialog_get_record(GtkWidget *widget);

// The "insert-text" filter of the name entries: drops every space.
void ui_tag_manage_dialog_filter_space(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer data);

/*
 * Supplies the tag-specific part of the shared manage dialog: its texts, its list and the
 * operations on tags. ui_tag_manage_dialog_new prepares the record and has the frame laid out, and
 * the TagManageDialog methods then work on the selected row by looking up its key in the tag
 * store. Key 0 stands for "no tag to work on" when editing, merging and deleting. Methods that
 * change a tag also have to keep the list view in step with the store.
 */
#include "manage/ui-tag-manage.h"

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/tag.h"
#include "manage/list-check.h"
#include "manage/manage-services.h"
#include "manage/ui-manage-kinds.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

// ---------------------------------------------------------------- building and running

void ui_tag_manage_dialog_new(TagManageDialog *rec) {
  g_return_if_fail(rec != nullptr);
  rec->texts.duplicate = _("Duplicate tag name. Try another name.");
  rec->texts.merge_primary = _("Merge tag '%s'");
  rec->texts.merge_secondary = _("Transactions assigned to this tag,\nwill be moved to the tag selected below.");
  rec->texts.merge_delete = _("_Delete the tag '%s'");
  rec->texts.delete_used = _("This tag is used.\nThat tag will be deleted from any transaction using it.");
  rec->texts.unused_primary = _("Delete unused tag");
  rec->texts.unused_secondary = _("Are you sure you want to\npermanently delete unused tag?");
  rec->texts.rename_refused = _("Cannot rename this Tag,\nfrom '%s' to '%s',\nthis name already exists.");
  ui_manage_frame_new(rec, _("Manage Tags"), 2, 3);
  // The view is created before the layout call, which receives it through the record.
  rec->view = ui_tag_listview_new(false, true);
  ManageLayout layout;
  layout.show_hidden = false;
  layout.search = false;
  layout.quick_add = {_("new tag")};
  ui_manage_frame_layout(rec, layout);
  // Must stay after the layout call that is given the quick add text; at(0) throws when there is
  // no entry.
  g_signal_connect(rec->qa_entries.at(0), "insert-text", G_CALLBACK(ui_tag_manage_dialog_filter_space), nullptr);
}

TagManageDialog *ui_tag_manage_dialog_get_record(GtkWidget *widget) {
  return ui_manage_frame_get_as<TagManageDialog>(widget);
}

void ui_tag_manage_dialog() {
  ui_manage_frame_run_new<TagManageDialog>(ui_tag_manage_dialog_new);
}

// Connected to the quick add entry and to the name entry of the edit dialog, so both obey the same
// rule. "insert-text" covers pasted text as well as typing.
void ui_tag_manage_dialog_filter_space(GtkEditable *editable, gchar *text, gint length, gint *position, gpointer) {
  ui_manage_insert_without(editable, text, length, position, ' ', G_CALLBACK(ui_tag_manage_dialog_filter_space));
}

// ---------------------------------------------------------------- list and sensitivity

void TagManageDialog::populate() { ui_tag_listview_populate(view, 0); }

uint32_t TagManageDialog::selected_key() { return ui_tag_listview_get_selected_key(view); }

// Returns a copy, and an empty string when the key has no tag.
std::string TagManageDialog::selected_name() {
  Tag *tag = tag_get(selected_key());
  return tag ? tag->name : std::string();
}

// ---------------------------------------------------------------- quick add

bool TagManageDialog::quick_add(int, const std::string &name) {
  auto tag = tag_new();
  tag->name = name;
  // The store may refuse the tag and give null; the list is then left untouched. Otherwise the row
  // is made from the stored tag that is returned, not from the local one.
  Tag *added = tag_append(tag);
  if (!added) return false;
  ui_tag_listview_add(view, added);
  return true;
}

// ---------------------------------------------------------------- edit

void TagManageDialog::edit() {
  Tag *tag = tag_get(selected_key());
  if (!tag || tag->key == 0) return;
  ManageEditDialog ed = ui_manage_edit_dialog_new(this, _("Edit Tag"), tag->name.c_str(), true);
  gtk_entry_set_width_chars(GTK_ENTRY(ed.name), 24);
  gtk_grid_set_row_spacing(GTK_GRID(gtk_widget_get_parent(ed.grid)), 18);
  g_signal_connect(ed.name, "insert-text", G_CALLBACK(ui_tag_manage_dialog_filter_space), nullptr);

  if (ui_dialog_run(GTK_DIALOG(ed.dialog)) == GTK_RESPONSE_ACCEPT) {
    // Copied because the text belongs to the entry, which goes away with the dialog. An empty or
    // unchanged name falls through without a message and without counting as a change.
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(ed.name));
    if (!typed.empty() && typed != tag->name) {
      // The old name is saved before the rename so that the refusal text can show both names.
      const std::string from = tag->name;
      if (tag_rename(tag, typed.c_str())) {
        ui_treeview_selected_row_changed(view);
        ui_manage_frame_renamed(this);
        changes++;
      } else {
        // Uses the edit dialog as its parent window, so the dialog may be destroyed only
        // afterwards.
        ui_manage_rename_refused(this, GTK_WINDOW(ed.dialog), from.c_str(), typed.c_str());
      }
    }
  }
  ui_widget_destroy(ed.dialog);
}

// ---------------------------------------------------------------- merge

GtkWidget *TagManageDialog::merge_chooser_new() {
  GtkWidget *poplist = make_poplist(POPLIST_TAG);
  ui_poplist_populate(poplist);
  return poplist;
}

bool TagManageDialog::merge_has_target(GtkWidget *chooser) { return ui_poplist_get_key(chooser) != 0; }

bool TagManageDialog::merge(uint32_t source, GtkWidget *chooser, bool delete_source) {
  Tag *src = tag_get(source);
  const uint32_t target_key = ui_poplist_get_key(chooser);
  Tag *target = tag_get(target_key);
  // Everything is checked before anything is altered. Merging a tag into itself would double its
  // counts, then clear them, and could finally delete it.
  if (!src || !target || target_key == 0 || target_key == source) return false;
  // The transactions must be moved before tag_remove, which takes the key out of the tag arrays
  // and would leave nothing to replace.
  tag_key_replace_in_txns(source, target_key);
  // Carries the counts over without a new scan: a source with 3 and 4 uses and a target with 2 and
  // 2 end as 0 and 0 against 5 and 6. Clearing the source matters when it is kept.
  target->nb_use_txn += src->nb_use_txn;
  target->nb_use_all += src->nb_use_all;
  src->nb_use_txn = 0;
  src->nb_use_all = 0;
  if (delete_source) tag_remove(source);
  return true;
}

// ---------------------------------------------------------------- delete, usage

void TagManageDialog::usage_compute() { tag_usage_compute(); }

int TagManageDialog::usage_of_selected() {
  Tag *tag = tag_get(selected_key());
  // Reads the stored count, which is as recent as the last usage_compute or merge.
  return tag ? static_cast<int>(tag->nb_use_all) : 0;
}

void TagManageDialog::remove_selected() {
  // Read first, because once the row has been removed the selection no longer leads to this tag.
  const uint32_t key = selected_key();
  if (key == 0) return;
  ui_tag_listview_remove_selected(view);
  // Also takes the key out of every tag array.
  tag_remove(key);
}

void TagManageDialog::usage_columns_show(bool show) { ui_manage_usage_columns_show(view, show); }

// ---------------------------------------------------------------- menu

int TagManageDialog::delete_unused() { return tag_delete_unused(); }

bool TagManageDialog::import_file(const char *path) {
  // The tag file has no format error; a file that cannot be read says so.
  std::string error;
  // A failure is shown to the user here, and the result is true either way.
  if (!tag_file_import(path, &error))
    ui_manage_file_error(dialog, error);
  return true;
}

void TagManageDialog::export_file(const char *path) {
  std::string error;
  // Only a failure is reported; success gives no message.
  if (!tag_file_export(path, &error))
    ui_manage_file_error(dialog, error);
}

// Shared pieces of the list manager tests: finding and selecting a record's
// row at any depth, counting rows, the pieces of scripted dialogs.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/filter.h"
#include "core/records.h"
#include "core/wallet_builders.h"
#include "manage/list-check.h"
#include "manage/ui-manage-frame.h"
#include "support/gui_shot.h"
#include "support/dialog_test_util.h"
#include "support/wallet_refs.h"
#include "widgets/ui-dialogs.h"

// The row of the record anywhere in the model.
inline bool manage_find_row(GtkTreeModel *model, gconstpointer record, GtkTreeIter *out) {
  struct Search {
    gconstpointer record;
    GtkTreeIter *out;
    bool found = false;
  } search{record, out};
  gtk_tree_model_foreach(
      model,
      [](GtkTreeModel *m, GtkTreePath *, GtkTreeIter *iter, gpointer data) -> gboolean {
        auto *s = static_cast<Search *>(data);
        gpointer rec = nullptr;
        gtk_tree_model_get(m, iter, LST_CHK_DATAS, &rec, -1);
        if (rec != s->record) return FALSE;
        *s->out = *iter;
        s->found = true;
        return TRUE;
      },
      &search);
  return search.found;
}

inline bool manage_has_row(GtkWidget *view, gconstpointer record) {
  GtkTreeIter iter;
  return manage_find_row(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), record, &iter);
}

inline void manage_select(GtkWidget *view, gconstpointer record) {
  GtkTreeIter iter;
  ASSERT_TRUE(manage_find_row(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), record, &iter));
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &iter);
}

// Every row of the model, at any depth.
inline int manage_rows(GtkWidget *view) {
  int n = 0;
  gtk_tree_model_foreach(
      gtk_tree_view_get_model(GTK_TREE_VIEW(view)),
      [](GtkTreeModel *, GtkTreePath *, GtkTreeIter *, gpointer data) -> gboolean {
        ++*static_cast<int *>(data);
        return FALSE;
      },
      &n);
  return n;
}

inline bool manage_sensitive(GtkWidget *widget) { return gtk_widget_get_sensitive(widget); }

// The merge dialog's target chooser.
inline GtkWidget *manage_merge_chooser(GtkDialog *dialog) {
  return static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(dialog), "chooser"));
}

// The check button of a dialog whose label is the text.
inline GtkWidget *manage_check(GtkDialog *dialog, const std::string &label) {
  for (GtkWidget *w : widgets_of_type(GTK_WIDGET(dialog), GTK_TYPE_CHECK_BUTTON)) {
    const char *l = gtk_button_get_label(GTK_BUTTON(w));
    if (l && label == l) return w;
  }
  return nullptr;
}

// The first widget of the type in the dialog.
inline GtkWidget *manage_first(GtkDialog *dialog, GType type) {
  std::vector<GtkWidget *> all = widgets_of_type(GTK_WIDGET(dialog), type);
  return all.empty() ? nullptr : all.front();
}

// The entry of the dialog showing the text.
inline GtkWidget *manage_entry_with_text(GtkDialog *dialog, const std::string &text) {
  for (GtkWidget *w : widgets_of_type(GTK_WIDGET(dialog), GTK_TYPE_ENTRY))
    if (text == gtk_entry_get_text(GTK_ENTRY(w))) return w;
  return nullptr;
}

// Shows a built manager and lets its first mapping run.
inline void manage_show(ManageFrame &frame) {
  gtk_widget_show_all(frame.dialog);
  gui_shot_settle(frame.dialog);
  ASSERT_TRUE(frame.mapped);
}

// A saved filter of one criterion on the keys; the filter.
inline Filter *manage_saved_filter(const char *name, FilterCriterion criterion, std::set<uint32_t> keys) {
  auto flt = filter_new();
  flt->name = name;
  flt->option[criterion] = FLT_INCLUDE;
  switch (criterion) {
    case FLT_GRP_CATEGORY: flt->cat_sel = std::move(keys); break;
    case FLT_GRP_PAYEE: flt->pay_sel = std::move(keys); break;
    case FLT_GRP_ACCOUNT: flt->acc_sel = std::move(keys); break;
    default: flt->tag_sel = std::move(keys); break;
  }
  Filter *kept = flt.get();
  return filter_saved_append(flt) ? kept : nullptr;
}

// The merge of the selected entry, the chooser filled by pick.
template <class Pick>
void manage_merge_selected(ManageFrame &frame, UiDialogScript &script, Pick pick) {
  script.answer(GTK_RESPONSE_OK, [pick](GtkDialog *d) { pick(manage_merge_chooser(d)); });
  ui_manage_frame_merge(&frame);
}

// A rule of the key put straight into the table.
inline Assignment *manage_put_rule(uint32_t key) {
  auto rule = std::make_unique<Assignment>();
  rule->key = key;
  return GLOBALS->rule_table.put(std::move(rule));
}

// Opens the quick-add row and waits for its transition to end.
inline void manage_reveal_quick_add(ManageFrame &frame) {
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(frame.bt_add), TRUE);
  for (int i = 0; i < 200 && !gtk_revealer_get_child_revealed(GTK_REVEALER(frame.revealer)); ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  gui_shot_settle(frame.dialog);
}

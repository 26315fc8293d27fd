// Shared steps of the report window tests: the GTK set-up, waiting for a
// window's first map, closing it as the window manager does, and reading
// the clipboard.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/jv-utils.h"
#include "core/wallet_builders.h"
#include "shell/list-operation.h"

#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "support/gui_shot_screen.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

inline void report_test_gtk_init() {
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
}

// Runs the main loop until the record's mapped flag is set.
template <class Record>
void report_wait_mapped(GtkWidget *win, Record *d) {
  for (int i = 0; i < 500 && d && !d->mapped; i++) {
    ui_events_process_pending();
    if (!d->mapped) g_usleep(10000);
  }
  gui_shot_settle(win);
  EXPECT_TRUE(d && d->mapped);
}

// Sends a delete event as the window manager does; true when destroyed.
inline bool report_close(GtkWidget *win) {
  g_object_ref(win);
  GdkEvent *event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
  ui_events_process_pending();
  const bool gone = gtk_widget_in_destruction(win) || !gtk_widget_get_realized(win);
  g_object_unref(win);
  return gone;
}

inline std::string report_clipboard_text() {
  GtkClipboard *clip = gtk_clipboard_get_default(gdk_display_get_default());
  gchar *text = gtk_clipboard_wait_for_text(clip);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

inline std::string report_label_text(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }

// The transactions of a detail list's top rows, and the number of child
// rows of each when children is given.
inline std::vector<Transaction *> report_detail_txns(GtkWidget *view, std::vector<int> *children = nullptr) {
  std::vector<Transaction *> out;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    out.push_back(list_txn_model_get_txn(model, &it));
    if (children) children->push_back(gtk_tree_model_iter_n_children(model, &it));
  }
  return out;
}

// Selects the first row (at any depth) whose int column holds the key;
// false when there is none.
inline bool report_select_key(GtkWidget *view, int column, int key) {
  struct Find {
    GtkTreeSelection *selection;
    int column, key;
    bool found;
  } find{gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), column, key, false};
  gtk_tree_model_foreach(gtk_tree_view_get_model(GTK_TREE_VIEW(view)),
                         +[](GtkTreeModel *m, GtkTreePath *, GtkTreeIter *it, gpointer data) -> gboolean {
                           auto *f = static_cast<Find *>(data);
                           int k = 0;
                           gtk_tree_model_get(m, it, f->column, &k, -1);
                           if (k != f->key) return FALSE;
                           gtk_tree_selection_select_iter(f->selection, it);
                           f->found = true;
                           return TRUE;
                         },
                         &find);
  return find.found;
}

// The rows of a tree list at any depth, parents before their children,
// each read by read(model, iter, depth).
template <class Row, class Read>
std::vector<Row> report_tree_rows(GtkWidget *view, Read read) {
  std::vector<Row> out;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  auto walk = [&](auto &self, GtkTreeIter *parent, int depth) -> void {
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_iter_children(model, &it, parent); ok; ok = gtk_tree_model_iter_next(model, &it)) {
      out.push_back(read(model, &it, depth));
      self(self, &it, depth + 1);
    }
  };
  walk(walk, nullptr, 0);
  return out;
}

// Runs the step (an export) with its file chooser answered by the file
// `name` in the folder; gives the name the chooser suggested.
template <class Step>
std::string report_save_as(const std::string &folder, const char *name, Step step) {
  UiDialogScript script;
  std::string suggested;
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *dlg) {
    g_autofree gchar *current = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dlg));
    suggested = current ? current : "";
    filechooser_choose(dlg, folder, name);
  });
  step();
  EXPECT_EQ(script.pending(), 0u);
  return suggested;
}

// Selects the detail list's first row and activates it, the edit dialog
// accepted; gives the number of changes the edit counted.
inline int report_detail_edit_first(GtkWidget *lv_detail) {
  GtkTreePath *first = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(lv_detail)), first);
  const int before = GLOBALS->changes_count;
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(lv_detail), first, nullptr);
  }
  gtk_tree_path_free(first);
  return GLOBALS->changes_count - before;
}

// Base of the report window tests: a wallet, an export folder and the
// opened windows, destroyed after each test.
class ReportWindowBase : public WalletTest {
 protected:
  TempDir dir;
  std::vector<GtkWidget *> windows;

  static void SetUpTestSuite() {
    report_test_gtk_init();
    gui_shot_icons_register();
  }
  void TearDown() override {
    for (GtkWidget *win : windows)
      if (GTK_IS_WIDGET(win)) gtk_widget_destroy(win);
    ui_events_process_pending();
  }
  // The window opened by its own opener, kept for the tear-down and waited
  // for until its first map has computed.
  template <class Record>
  Record *opened(GtkWidget *win, Record *(*get)(GtkWidget *)) {
    EXPECT_NE(win, nullptr);
    windows.push_back(win);
    Record *d = get(win);
    report_wait_mapped(win, d);
    return d;
  }
  static std::string amount(double v) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, v, GLOBALS->curr, false);
    return buf;
  }
};

// The same for a window whose opener takes no arguments.
template <class Record, GtkWidget *(*Open)(), Record *(*Get)(GtkWidget *)>
class ReportWindowTest : public ReportWindowBase {
 protected:
  Record *open() { return opened(Open(), Get); }
};

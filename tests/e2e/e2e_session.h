// Whole sessions of the program for the end-to-end tests: each run of the
// program in a process of its own (the program runs once per process) with
// the given home and configuration folders, its session running from the
// main loop once it is idle, and the dialogs answered through the common
// dialogs' script.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "core/account.h"
#include "core/records.h"
#include "shell/app.h"
#include "shell/list-account.h"
#include "shell/mainwin_test_util.h"
#include "widgets/ui-dialogs.h"

// Runs the program in a child process with the session as its idle work;
// the child's exit status is 0 when no expectation of the session failed.
inline int run_program(const TempHomeDirs &dirs, const std::function<void()> &prepare,
                       const std::function<void()> &session) {
  fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    g_setenv("HOME", dirs.home.c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", dirs.xdg.c_str(), TRUE);
    g_setenv("XDG_DATA_HOME", join(dirs.home, ".local/share").c_str(), TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", TRUE);
    {
      UiDialogScript script;
      prepare();
      static std::function<void()> s_session;
      s_session = session;
      // Polled, not idle: the program's start empties the event queue
      // before it runs its main loop.
      g_timeout_add(
          50,
          [](gpointer) -> gboolean {
            // The session begins once the program runs its main loop.
            if (gtk_main_level() == 0 || !mainwin_record()) return G_SOURCE_CONTINUE;
            s_session();
            // A session that stopped short still ends the program: after
            // some seconds without the main window closing, it is taken down.
            g_timeout_add(
                50,
                [](gpointer) -> gboolean {
                  static int polls = 0;
                  if (!GLOBALS || !GLOBALS->main_window || gtk_main_level() == 0) return G_SOURCE_REMOVE;
                  if (++polls < 200) return G_SOURCE_CONTINUE;
                  std::string seen;
                  for (const UiDialogSeen &d : ui_dialog_script().seen) seen += " [" + d.title + ": " + d.primary + "]";
                  ADD_FAILURE() << "the session did not end the program; dialogs:" << seen;
                  fflush(stdout);
                  _exit(1);
                },
                nullptr);
            return G_SOURCE_REMOVE;
          },
          nullptr);
      char name[] = "jarvelle";
      char *argv[] = {name, nullptr};
      const int status = jarvelle_main(1, argv, false);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(script.pending(), 0u) << "answers left unused";
    }
    fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline MainWindow *main_rec() { return mainwin_record(); }

inline void activate_item(int item) { gtk_menu_item_activate(GTK_MENU_ITEM(main_rec()->item[item])); }

inline void settle() {
  for (int i = 0; i < 5; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(5000);
  }
}

// The account's row in the accounts panel (below its group heading).
inline bool panel_find(const Account *acc, GtkTreeIter *row) {
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(main_rec()->acc_view));
  GtkTreeIter group;
  for (gboolean g = gtk_tree_model_get_iter_first(model, &group); g; g = gtk_tree_model_iter_next(model, &group))
    for (gboolean c = gtk_tree_model_iter_children(model, row, &group); c; c = gtk_tree_model_iter_next(model, row)) {
      gpointer data = nullptr;
      gtk_tree_model_get(model, row, LST_DSPACC_DATAS, &data, -1);
      if (data == acc) return true;
    }
  return false;
}

inline bool panel_select(const Account *acc) {
  GtkTreeView *view = GTK_TREE_VIEW(main_rec()->acc_view);
  gtk_tree_view_expand_all(view);
  GtkTreeIter row;
  if (!panel_find(acc, &row)) return false;
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &row);
  return true;
}

// The main window as a user first sees it: a household wallet written to a
// file and opened through the window's own open command, with the accounts
// panel, the scheduled list and both charts filled; its picture goes to
// shots/mainwindow.png.
#include "mainwin_test_util.h"

#include "shell/hub-account.h"

TEST_F(MainWinTest, OpenedWalletFillsEveryHomePanel) {
  // The window as a user left it last time.
  rebuild_window([](Preferences &p) {
    prefs_window_geometry_set(&p.Wal, 0, 0, 1260, 860);
    p.WalHPaned = 600;
    p.WalVPaned = 420;
    p.AccColAccW = 170;
  });
  const Household h = household_build(GLOBALS->today);
  const std::string path = join(work, "household.xjv");
  ASSERT_EQ(xml_file_save(path.c_str()), XML_SAVE_OK);
  mainwin_clear_all(window, true);

  mainwin_open_file(window, path.c_str());
  ASSERT_EQ(GLOBALS->path, path);
  ASSERT_EQ(GLOBALS->changes_count, 0);
  EXPECT_EQ(title(), "household.xjv - Household - Jarvelle");

  // Accounts by type: every open account is listed (the closed one is out
  // of the summary).
  GtkTreeModel *acc = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view));
  int accounts = 0;
  GtkTreeIter top, child;
  for (gboolean t = gtk_tree_model_get_iter_first(acc, &top); t; t = gtk_tree_model_iter_next(acc, &top))
    for (gboolean c = gtk_tree_model_iter_children(acc, &child, &top); c; c = gtk_tree_model_iter_next(acc, &child)) {
      int kind = -1;
      gtk_tree_model_get(acc, &child, LST_DSPACC_KIND, &kind, -1);
      accounts += kind == HUB_ACC_ROW_ACCOUNT;
    }
  EXPECT_EQ(accounts, 5);

  // The late phone plan and the rent due within the whole range.
  GtkTreeModel *sched = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list));
  EXPECT_EQ(gtk_tree_model_iter_n_children(sched, nullptr), 4);
  EXPECT_GT(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tot_list)), nullptr), 3);
  EXPECT_GE(rec->tim_rows, 1);
  EXPECT_GE(rec->tim_cols, 12);

  select_account(h.checking);
  GuiShot shot = mainwin_shot(window, "mainwindow");
  ASSERT_TRUE(shot.written) << shot.path;
  EXPECT_FALSE(shot.blank);
  EXPECT_GE(shot.width, 1000);
}



// The main window's preferences command with the real dialog: OK restyles
// the window, writes the preferences file and the euro option governs the
// minor display.
#include "mainwin_test_util.h"
#include "manage/ui-pref.h"
#include "widgets/ui-widgets.h"

namespace {

// Drives the preferences command end to end: the euro minor display is switched on first, so that
// losing it later is a real change, then a scripted answer edits the dialog's widgets and accepts.
// The checks afterwards read the preferences, the live widgets and the disk, so a value that was
// stored but not applied would show.
TEST_F(MainWinTest, PreferencesOkRestylesTheWindowAndWritesTheFile) {
  PREFS->EuroActive = true;
  mainwin_update(window, MAINWIN_UPD_VISUAL);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(rec->item[MW_MI_EURO_MINOR]), TRUE);
  ASSERT_TRUE(GLOBALS->minor_display);
  const std::string file = app_config_dir_get() + "/preferences";
  // A file left from before is removed, so the last check can only pass if the command wrote it.
  g_remove(file.c_str());

  script->answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *d) {
    PrefDialog *p = ui_pref_dialog_get(GTK_WIDGET(d));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(GLOBALS->main_window));
    ui_combo_set_active_id(pref_binding_widget(p, &Preferences::GridLines), GTK_TREE_VIEW_GRID_LINES_BOTH);
    ui_combo_set_active_id(pref_binding_widget(p, &Preferences::BarStyle), 2);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->cm_euro_enable), FALSE);
  });
  mainwin_action_preferences();
  EXPECT_EQ(PREFS->GridLines, GTK_TREE_VIEW_GRID_LINES_BOTH);
  EXPECT_EQ(gtk_tree_view_get_grid_lines(GTK_TREE_VIEW(rec->acc_view)), GTK_TREE_VIEW_GRID_LINES_BOTH);
  EXPECT_EQ(gtk_toolbar_get_style(GTK_TOOLBAR(rec->toolbar)), GTK_TOOLBAR_TEXT);
  EXPECT_FALSE(GLOBALS->minor_display);
  EXPECT_FALSE(gtk_widget_get_visible(rec->item[MW_MI_EURO_MINOR]));
  EXPECT_TRUE(exists(file));
}

}  // namespace

// The main window: how every part of the program tells it what changed.
#pragma once

#include <gtk/gtk.h>

// What mainwin_update refreshes; bits combine and apply in the order
// title, sensitivity, visual, columns, refresh.
enum MainWinUpdateFlags : int {
  MAINWIN_UPD_TITLE = 1,
  MAINWIN_UPD_SENSITIVE = 2,
  MAINWIN_UPD_VISUAL = 4,
  MAINWIN_UPD_REFRESH = 8,
  MAINWIN_UPD_COLUMNS = 16,
};

// widget: any widget inside the main window; nothing happens for NULL, a
// non-widget or a window that is not the main window.
void mainwin_update(GtkWidget *widget, int flags);

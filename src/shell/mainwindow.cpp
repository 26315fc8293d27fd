#include "shell/mainwindow.h"

// The window itself is not built yet: with no main window there is nothing
// to refresh.
void mainwin_update(GtkWidget *widget, int flags) {
  (void)widget;
  (void)flags;
}

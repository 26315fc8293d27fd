// Screenshots read back from the display: a mapped top-level window as the
// user sees it, tree-view headers included (drawing a window into an image
// leaves the headers of its tree views out). Written to
// <build tree>/shots/<name>.png like gui_shot_write().
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <string>

#include "support/gui_shot.h"
#include "jv-paths.h"

inline GuiShot gui_shot_screen(GtkWidget *window, const char *name) {
  GuiShot shot;
  GdkWindow *gdkwin = nullptr;
  if (!gtk_widget_is_toplevel(window)) return gui_shot_write(window, name);
  if (!gtk_widget_get_visible(window)) gtk_widget_show(window);
  gui_shot_settle(window);
  gdkwin = gtk_widget_get_window(window);
  if (!gdkwin || !gdk_window_is_viewable(gdkwin)) return gui_shot_write(window, name);
  gdk_window_raise(gdkwin);
  // Painting runs on the frame clock: give it some frames, then wait for
  // the display to have done it all.
  for (int i = 0; i < 10; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  gdk_display_sync(gtk_widget_get_display(window));
  while (gtk_events_pending()) gtk_main_iteration();
  shot.width = gtk_widget_get_allocated_width(window);
  shot.height = gtk_widget_get_allocated_height(window);
  GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window(gdkwin, 0, 0, shot.width, shot.height);
  if (!pixbuf) return shot;
  const std::string dir = std::string(JV_BUILD_DIR) + "/shots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  shot.path = dir + "/" + name + ".png";
  shot.written = gdk_pixbuf_save(pixbuf, shot.path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  shot.blank = false;
  return shot;
}

// The program's own icons for the pictures, as the program registers them.
inline void gui_shot_icons_register() {
  static bool done = false;
  if (done) return;
  done = true;
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
}

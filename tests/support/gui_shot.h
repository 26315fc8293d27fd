// Pictures of what the GUI tests show: gui_shot() draws a widget that is
// shown into <build>/shots/<name>.png, after letting it lay out. The test
// programs live in <build>/tests, so the folder is found from the running
// executable.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/install-dir.h"

inline std::string gui_shot_dir() {
  std::string exe = jv_exe_path_get();
  gchar *tests = g_path_get_dirname(exe.c_str());
  gchar *build = g_path_get_dirname(tests);
  gchar *dir = g_build_filename(build, "shots", nullptr);
  std::string out = dir;
  g_free(dir);
  g_free(build);
  g_free(tests);
  return out;
}

// Writes the picture; false when the widget has no size or the file cannot
// be written.
inline bool gui_shot(GtkWidget *widget, const char *name) {
  if (!gtk_widget_get_visible(widget)) gtk_widget_show_all(widget);
  // Layout runs on the frame clock: give it a few frames.
  for (int i = 0; i < 5; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(10000);
  }
  while (gtk_events_pending()) gtk_main_iteration();
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  if (w <= 1 || h <= 1) return false;
  std::string dir = gui_shot_dir();
  g_mkdir_with_parents(dir.c_str(), 0755);
  gchar *file = g_build_filename(dir.c_str(), (std::string(name) + ".png").c_str(), nullptr);
  // A mapped top-level window is read back from the display, as the user
  // sees it; anything else is drawn into an image.
  GdkWindow *gdkwin = gtk_widget_get_window(widget);
  if (gtk_widget_is_toplevel(widget) && gdkwin && gdk_window_is_viewable(gdkwin)) {
    GdkPixbuf *pixbuf = gdk_pixbuf_get_from_window(gdkwin, 0, 0, w, h);
    if (pixbuf) {
      const bool ok = gdk_pixbuf_save(pixbuf, file, "png", nullptr, nullptr);
      g_object_unref(pixbuf);
      g_free(file);
      return ok;
    }
  }
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t *cr = cairo_create(surface);
  // Windows draw no background of their own on an image surface.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, file) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_free(file);
  return ok;
}

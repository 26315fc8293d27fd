// Pictures of realized widgets for the GUI tests: a widget drawn onto an
// image surface, written as <build>/shots/<name>.png.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

// The build tree's shots/ folder: the first folder above the test program
// that holds CMakeCache.txt (the working folder when none does).
inline std::string gui_shot_dir() {
  g_autofree gchar *exe = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree gchar *dir = g_path_get_dirname(exe ? exe : ".");
  std::string d = dir;
  while (d.size() > 1) {
    g_autofree gchar *cache = g_build_filename(d.c_str(), "CMakeCache.txt", nullptr);
    if (g_file_test(cache, G_FILE_TEST_EXISTS)) break;
    g_autofree gchar *up = g_path_get_dirname(d.c_str());
    if (d == up) break;
    d = up;
  }
  if (d.size() <= 1) d = ".";
  g_autofree gchar *shots = g_build_filename(d.c_str(), "shots", nullptr);
  g_mkdir_with_parents(shots, 0755);
  return shots;
}

// Lets GTK finish pending layout and drawing.
inline void gui_shot_settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// The widget as it is drawn now, on a new image surface of its allocation.
inline cairo_surface_t *gui_shot_surface(GtkWidget *widget) {
  gui_shot_settle();
  // A resize still queued (a label shown a moment ago) is done first.
  GtkWidget *toplevel = gtk_widget_get_toplevel(widget);
  if (GTK_IS_CONTAINER(toplevel)) gtk_container_check_resize(GTK_CONTAINER(toplevel));
  gui_shot_settle();
  const int w = std::max(1, gtk_widget_get_allocated_width(widget));
  const int h = std::max(1, gtk_widget_get_allocated_height(widget));
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t *cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// Writes the widget's picture under shots/; gives the file's path.
inline std::string gui_shot(GtkWidget *widget, const std::string &name) {
  cairo_surface_t *surface = gui_shot_surface(widget);
  g_autofree gchar *path = g_build_filename(gui_shot_dir().c_str(), (name + ".png").c_str(), nullptr);
  cairo_surface_write_to_png(surface, path);
  cairo_surface_destroy(surface);
  return path;
}

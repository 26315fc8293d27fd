// Screenshots of realized widgets for GUI tests.
//
// gui_shot_write() draws a widget (usually a shown window) with
// gtk_widget_draw onto a cairo image surface and writes it to
// <build tree>/shots/<name>.png. The result tells whether the file was
// written and whether the picture is blank (every pixel the same).
#pragma once

#include <cairo.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <string>
#include "jv-paths.h"

#ifndef JV_BUILD_DIR
#define JV_BUILD_DIR "."
#endif

struct GuiShot {
  bool written = false;
  bool blank = true;
  int width = 0;
  int height = 0;
  std::string path;
};

// Runs the main loop until nothing is pending, then waits for the widget to
// get a size (at most about two seconds). The display is then synced, so
// that what the server has sent back for the widget's windows (their
// "map-event" among it) has been handled as well.
inline void gui_shot_settle(GtkWidget *widget) {
  for (int i = 0; i < 200; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    if (gtk_widget_get_allocated_width(widget) > 1 && gtk_widget_get_allocated_height(widget) > 1) break;
    g_usleep(10000);
  }
  gdk_display_sync(gtk_widget_get_display(widget));
  while (gtk_events_pending()) gtk_main_iteration();
}

inline bool gui_shot_surface_blank(cairo_surface_t *surface) {
  cairo_surface_flush(surface);
  const unsigned char *data = cairo_image_surface_get_data(surface);
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data || w <= 0 || h <= 0) return true;
  uint32_t first;
  std::memcpy(&first, data, sizeof first);
  for (int y = 0; y < h; ++y) {
    const unsigned char *row = data + static_cast<size_t>(y) * stride;
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      std::memcpy(&px, row + static_cast<size_t>(x) * 4, sizeof px);
      if (px != first) return false;
    }
  }
  return true;
}

inline GuiShot gui_shot_write(GtkWidget *widget, const char *name) {
  GuiShot shot;
  gui_shot_settle(widget);
  shot.width = gtk_widget_get_allocated_width(widget);
  shot.height = gtk_widget_get_allocated_height(widget);
  if (!gtk_widget_get_realized(widget) || shot.width <= 1 || shot.height <= 1) return shot;

  const std::string dir = std::string(JV_BUILD_DIR) + "/shots";
  g_mkdir_with_parents(dir.c_str(), 0755);
  shot.path = dir + "/" + name + ".png";

  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shot.width, shot.height);
  cairo_t *cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  shot.blank = gui_shot_surface_blank(surface);
  shot.written = cairo_surface_write_to_png(surface, shot.path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return shot;
}

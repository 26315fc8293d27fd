// What the display benchmarks share: medians, running the main loop dry and
// waiting for a window's next frame.
#pragma once

#include <algorithm>
#include <vector>

#include <gtk/gtk.h>

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Runs the loop until the window has drawn a frame and nothing is pending.
inline void wait_drawn(GtkWidget *window) {
  bool drawn = false;
  const gulong id = g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *, gpointer d) -> gboolean {
                                             *static_cast<bool *>(d) = true;
                                             return FALSE;
                                           }), &drawn);
  gtk_widget_queue_draw(window);
  while (!drawn) gtk_main_iteration();
  settle();
  g_signal_handler_disconnect(window, id);
}

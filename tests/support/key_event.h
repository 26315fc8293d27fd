// A key press as the display delivers it, with the hardware key code of the
// key, so that key bindings (Enter in an entry, Escape in a dialog) see it.
#pragma once

#include <gtk/gtk.h>

// Sends the press to a realized widget; true when a handler took it.
inline bool test_key_send(GtkWidget *widget, guint keyval, GdkModifierType state) {
  GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  GdkKeymapKey *keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(widget)), keyval, &keys, &n) &&
      n > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gtk_widget_get_display(widget))));
  const bool handled = gtk_widget_event(widget, event);
  gdk_event_free(event);
  return handled;
}

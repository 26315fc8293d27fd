// Shared pieces of the widget tests: a live wallet with GTK started, signal
// counts, and synthetic key, focus and typing input.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/wallet_builders.h"

class GtkWalletTest : public WalletTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

// True when a captured message holds the text, such as the condition of a
// precondition warning.
inline bool log_has_part(const LogCapture &log, const std::string &part) {
  for (const std::string &m : log.messages)
    if (m.find(part) != std::string::npos) return true;
  return false;
}

// Counts the emissions of a signal while it lives.
class SignalCount {
 public:
  SignalCount(gpointer instance, const char *signal) : instance_(instance) {
    g_object_add_weak_pointer(G_OBJECT(instance), &instance_);
    id_ = g_signal_connect_swapped(instance, signal, G_CALLBACK(&SignalCount::bump), this);
  }
  ~SignalCount() {
    if (!instance_) return;
    g_signal_handler_disconnect(instance_, id_);
    g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalCount(const SignalCount &) = delete;
  SignalCount &operator=(const SignalCount &) = delete;
  int count = 0;

 private:
  static void bump(SignalCount *self) { ++self->count; }
  gpointer instance_;
  gulong id_ = 0;
};

// A top-level window holding the widget, shown and laid out.
inline GtkWidget *test_window_with(GtkWidget *child) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  while (gtk_events_pending()) gtk_main_iteration();
  return window;
}

// Sends a key press to a realized widget; true when a handler took it.
inline bool test_key_press(GtkWidget *widget, guint keyval, GdkModifierType state) {
  GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  const bool handled = gtk_widget_event(widget, event);
  gdk_event_free(event);
  return handled;
}

// Gives or takes the keyboard focus of a realized widget, as the window does.
inline void test_focus_change(GtkWidget *widget, bool in) {
  GdkEvent *event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->focus_change.in = in;
  gtk_widget_send_focus_change(widget, event);
  gdk_event_free(event);
}

// Types text into an editable at the cursor, one character at a time, as a
// keyboard would.
inline void test_type_text(GtkWidget *editable, const char *text) {
  for (const char *p = text; *p; p = g_utf8_next_char(p)) {
    gint pos = gtk_editable_get_position(GTK_EDITABLE(editable));
    gtk_editable_insert_text(GTK_EDITABLE(editable), p, static_cast<gint>(g_utf8_next_char(p) - p), &pos);
    gtk_editable_set_position(GTK_EDITABLE(editable), pos);
  }
}

// Pastes text into an editable at the cursor in one insertion.
inline void test_paste_text(GtkWidget *editable, const char *text) {
  gint pos = gtk_editable_get_position(GTK_EDITABLE(editable));
  gtk_editable_insert_text(GTK_EDITABLE(editable), text, -1, &pos);
  gtk_editable_set_position(GTK_EDITABLE(editable), pos);
}

inline bool test_has_class(GtkWidget *widget, const char *name) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), name);
}

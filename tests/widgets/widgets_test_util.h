// Shared pieces of the widget tests: a live wallet with GTK started, signal
// counts, and synthetic key, focus and typing input.
#pragma once

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <clocale>

#include <string>
#include <vector>

#include "core/fixture.h"
#include "core/wallet_builders.h"
#include "jv-paths.h"
#include "support/key_event.h"

class GtkWalletTest : public WalletTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

// Takes the floating reference so that the test owns the widget.
inline GtkWidget *owned(GtkWidget *widget) { return GTK_WIDGET(g_object_ref_sink(widget)); }

// The day number of a date, day first.
inline uint32_t julian(int d, int m, int y) { return J(y, m, d); }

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
  return test_key_send(widget, keyval, state);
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

// Removes a folder with everything below it.
inline void test_remove_tree(const std::string &path) {
  if (GDir *dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char *name = g_dir_read_name(dir)) {
      const std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR))
        test_remove_tree(child);
      else
        g_remove(child.c_str());
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// Makes a UTF-8 locale such as "en_GB" the current one. The locale is
// compiled with localedef into <build tree>/test-locales on first use (in a
// private folder, then renamed into place, so parallel tests never read a
// half-written one) and found through LOCPATH. False when it cannot be made.
inline bool test_locale_use(const char *name) {
  const std::string dir = std::string(JV_BUILD_DIR) + "/test-locales";
  const std::string full = std::string(name) + ".UTF-8";
  const std::string target = dir + "/" + full;
  if (!g_file_test((target + "/LC_TIME").c_str(), G_FILE_TEST_EXISTS)) {
    g_mkdir_with_parents(dir.c_str(), 0755);
    g_autofree gchar *tmp = g_strdup_printf("%s/.%s.XXXXXX", dir.c_str(), full.c_str());
    if (!g_mkdtemp(tmp)) return false;
    const std::string out = std::string(tmp) + "/" + full;
    const gchar *argv[] = {"localedef", "-i", name, "-f", "UTF-8", out.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr,
                 static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (g_file_test((out + "/LC_TIME").c_str(), G_FILE_TEST_EXISTS)) g_rename(out.c_str(), target.c_str());
    test_remove_tree(tmp);
  }
  g_setenv("LOCPATH", dir.c_str(), TRUE);
  return setlocale(LC_ALL, full.c_str()) != nullptr;
}

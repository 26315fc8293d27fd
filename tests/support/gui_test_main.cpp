// The main of the GUI test programs. All cases of a program run in this one
// process, on the X server tests/support/xvfb-test started for it. After
// each case the state a case can leave in the process is put back as the
// next case expects to find it: the top-level windows are destroyed and the
// main loop drained, the scripted dialog answers cleared, the core's
// call-outs, the toolkit's settings (where the preferences reach it) and
// the locale restored. A case that left a window open is
// named at the end and fails the program: its fixture is to close what it
// opened while its wallet is alive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "core/callouts.h"
#include "widgets/ui-dialogs.h"

namespace {

// The application's own windows: top-level, not the popups (menus, tooltips,
// completions) that belong to a widget.
std::vector<GtkWidget *> open_windows() {
  std::vector<GtkWidget *> out;
  if (!gdk_display_get_default()) return out;
  g_autoptr(GList) tops = gtk_window_list_toplevels();
  for (GList *l = tops; l; l = l->next)
    if (gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL) out.push_back(GTK_WIDGET(l->data));
  return out;
}

// The toolkit's settings as a case found them; put back where it changed them.
class SettingsSnapshot {
 public:
  SettingsSnapshot() = default;
  SettingsSnapshot(const SettingsSnapshot &) = delete;
  SettingsSnapshot &operator=(const SettingsSnapshot &) = delete;
  ~SettingsSnapshot() {
    for (Value &v : values_) g_value_unset(&v.value);
  }

  void take() {
    GtkSettings *settings = gdk_display_get_default() ? gtk_settings_get_default() : nullptr;
    if (!settings || settings_) return;
    settings_ = settings;
    guint n = 0;
    g_autofree GParamSpec **specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(settings), &n);
    values_.reserve(n);  // the values are never moved
    for (guint i = 0; i < n; i++) {
      const GParamFlags flags = specs[i]->flags;
      if (!(flags & G_PARAM_READABLE) || !(flags & G_PARAM_WRITABLE) || (flags & G_PARAM_CONSTRUCT_ONLY)) continue;
      Value &v = values_.emplace_back();
      v.spec = specs[i];
      g_value_init(&v.value, v.spec->value_type);
      g_object_get_property(G_OBJECT(settings), v.spec->name, &v.value);
    }
  }

  void restore() {
    if (!settings_) return;
    for (Value &v : values_) {
      GValue now = G_VALUE_INIT;
      g_value_init(&now, v.spec->value_type);
      g_object_get_property(G_OBJECT(settings_), v.spec->name, &now);
      if (g_param_values_cmp(v.spec, &now, &v.value) != 0) g_object_set_property(G_OBJECT(settings_), v.spec->name, &v.value);
      g_value_unset(&now);
    }
  }

 private:
  struct Value {
    GParamSpec *spec = nullptr;
    GValue value = G_VALUE_INIT;
  };
  GtkSettings *settings_ = nullptr;
  std::vector<Value> values_;
};

void main_loop_drain() {
  if (!gdk_display_get_default()) return;
  while (gtk_events_pending()) gtk_main_iteration();
}

class CaseCleanup : public testing::EmptyTestEventListener {
 public:
  std::vector<std::string> leaks;

 private:
  std::string locale_;
  SettingsSnapshot settings_;

  void OnTestStart(const testing::TestInfo &) override {
    locale_ = setlocale(LC_ALL, nullptr);
    settings_.take();  // once the display is open
  }

  void OnTestEnd(const testing::TestInfo &info) override {
    main_loop_drain();
    std::vector<GtkWidget *> left = open_windows();
    if (!left.empty()) {
      std::string what = std::string(info.test_suite_name()) + "." + info.name() + " left open:";
      for (GtkWidget *w : left) {
        const char *title = gtk_window_get_title(GTK_WINDOW(w));
        what += std::string(" ") + G_OBJECT_TYPE_NAME(w) + " \"" + (title ? title : "") + "\"";
      }
      leaks.push_back(what);
      for (GtkWidget *w : left) gtk_widget_destroy(w);
      main_loop_drain();
    }
    ui_dialog_script() = UiDialogScriptState{};
    core_callouts_reset();
    settings_.restore();
    setlocale(LC_ALL, locale_.c_str());
  }
};

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleMock(&argc, argv);
  // As gtk_init would: the locale of the environment, from the first case on.
  setlocale(LC_ALL, "");
  auto *cleanup = new CaseCleanup;  // owned by gtest's listener list
  testing::UnitTest::GetInstance()->listeners().Append(cleanup);
  int rc = RUN_ALL_TESTS();
  for (const std::string &leak : cleanup->leaks) fprintf(stderr, "[  LEAKED  ] %s\n", leak.c_str());
  if (!cleanup->leaks.empty() && rc == 0) rc = 1;
  return rc;
}

// Linked into every test of the managers and settings: a GLib warning or
// critical logged during a test fails it, unless the test captures it
// itself (LogCapture replaces the default handler while it lives).
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

namespace {

// Found without the handler's user data: LogCapture puts the handler back
// without it.
std::vector<std::string> s_logged;
GLogFunc s_previous = nullptr;

void collect(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
  if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR))
    s_logged.push_back(std::string(domain ? domain : "") + ": " + (message ? message : ""));
  if (s_previous) s_previous(domain, level, message, nullptr);
}

class StrictLogListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo &) override {
    s_logged.clear();
    s_previous = g_log_set_default_handler(collect, nullptr);
  }

  void OnTestEnd(const ::testing::TestInfo &) override {
    g_log_set_default_handler(s_previous, nullptr);
    for (const std::string &m : s_logged) ADD_FAILURE() << "logged during the test: " << m;
    s_logged.clear();
  }
};

[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new StrictLogListener);
  return true;
}();

}  // namespace

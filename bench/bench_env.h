// What the plain benchmark programs share: a clock, the peak memory, the
// bare parse of a data file and a live empty wallet.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <ctime>

#include <glib.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "support/wallet_env.h"

// Seconds of the wall clock; with JV_BENCH_CPU set in the environment, of
// the process's processor time, which other work on a shared machine does
// not inflate (time the display server spends is then left out).
inline double now_s() {
  using namespace std::chrono;
  static const bool cpu = g_getenv("JV_BENCH_CPU") != nullptr;
  if (cpu) {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Run under `valgrind --tool=callgrind --collect-atstart=no` with
// JV_BENCH_PROFILE=NAME in the environment, a program collects only what
// runs while a Profiled(NAME) lives.
class Profiled {
 public:
  explicit Profiled([[maybe_unused]] const char *name) {
#ifdef CALLGRIND_TOGGLE_COLLECT
    static const char *wanted = g_getenv("JV_BENCH_PROFILE");
    on_ = wanted && g_strcmp0(wanted, name) == 0;
    if (on_) CALLGRIND_TOGGLE_COLLECT;
#endif
  }
  ~Profiled() {
#ifdef CALLGRIND_TOGGLE_COLLECT
    if (on_) CALLGRIND_TOGGLE_COLLECT;
#endif
  }
  Profiled(const Profiled &) = delete;
  Profiled &operator=(const Profiled &) = delete;

 private:
  bool on_ = false;
};

// Peak resident size of the process in KB.
inline long peak_kb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// The file read into memory, then parsed by GMarkup with no handler but an
// empty element start: the least a reader of the file costs.
struct BareParse {
  double read = -1, parse = -1;  // seconds; -1 when the file cannot be read
};
inline BareParse bare_parse(const char *path) {
  BareParse b;
  const double t0 = now_s();
  gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path, &data, &len, nullptr)) return b;
  const double t1 = now_s();
  GMarkupParser p = {+[](GMarkupParseContext *, const gchar *, const gchar **, const gchar **, gpointer, GError **) {},
                     nullptr, nullptr, nullptr, nullptr};
  GMarkupParseContext *c = g_markup_parse_context_new(&p, static_cast<GMarkupParseFlags>(0), nullptr, nullptr);
  g_markup_parse_context_parse(c, data, static_cast<gssize>(len), nullptr);
  g_markup_parse_context_end_parse(c, nullptr);
  g_markup_parse_context_free(c);
  b.read = t1 - t0;
  b.parse = now_s() - t1;
  g_free(data);
  return b;
}

// The day number of "today" in the benchmarks' wallets (WalletEnv).
constexpr uint32_t kBenchToday = 739000;

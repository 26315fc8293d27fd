// What the plain benchmark programs share: a clock, the peak memory and a
// live empty wallet.
#pragma once

#include <sys/resource.h>

#include <chrono>

#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"

inline double now_s() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Peak resident size of the process in KB.
inline long peak_kb() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// GLOBALS and PREFS point at an empty wallet with the default settings.
struct Env {
  AppGlobals globals;
  Preferences prefs;
  Env() {
    GLOBALS = &globals;
    PREFS = &prefs;
    prefs_defaults_set();
    wallet_setup(1);
    globals.today = 739000;
  }
  ~Env() {
    wallet_cleanup(true);
    prefs_cleanup();
  }
  Env(const Env &) = delete;
  Env &operator=(const Env &) = delete;
};

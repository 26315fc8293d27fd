/*
 * Keeps one access key in the desktop's secret service or, in memory mode, inside the process. All
 * functions share one state record, which also remembers what the store is known to hold. Store
 * and lookup consult that knowledge first and contact the store only when it does not settle the
 * matter. Successful answers update it, while failures leave it as it was.
 */
#include "platform/secret.h"

#include <glib.h>

#include <memory>

#ifdef JV_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace {

struct SecretState {
  SecretStoreMode mode = SecretStoreMode::System;
  std::optional<std::string> memory;
  int system_state = -1;  // -1 unknown, 0 unavailable, 1 available
  // What the store holds, as last stored, looked up or told; unset: unknown.
  std::optional<std::optional<std::string>> known;
  int calls = 0;
};

SecretState &state() {
  static SecretState s;
  return s;
}

#ifdef JV_HAVE_LIBSECRET
const SecretSchema *api_key_schema() {
  // Items are found again by this schema and the "service" attribute; changing either would leave
  // a key saved earlier unfound.
  static const SecretSchema schema = {
      "org.jarvelle.ExchangeRateKey",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

constexpr const char *SERVICE = "exchange-rate";

// Without a session bus libsecret would try to start one; don't.
bool session_bus_present() {
  const char *addr = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (addr && *addr) return true;
  const char *runtime = g_getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  g_autofree char *bus = g_build_filename(runtime, "bus", nullptr);
  return g_file_test(bus, G_FILE_TEST_EXISTS);
}

bool system_available() {
  SecretState &s = state();
  if (s.system_state < 0) {
    // Set before the probe, so a failure is remembered too and the service is tried only once in a
    // process.
    s.system_state = 0;
    if (session_bus_present()) {
      g_autoptr(SecretService) service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
      if (service) s.system_state = 1;
    }
  }
  return s.system_state == 1;
}
#endif

}  // namespace

// Drops the in-memory key, the remembered answer and the call count, even when the mode stays the
// same. The result of the service probe is kept.
void secret_store_mode_set(SecretStoreMode mode) {
  SecretState &s = state();
  s.mode = mode;
  s.memory.reset();
  s.known.reset();
  s.calls = 0;
}

int secret_store_calls() { return state().calls; }

void secret_store_forget() { state().known.reset(); }

void secret_api_key_known(const std::optional<std::string> &key) {
  // The outer optional says whether the content is known, the inner one whether there is a key.
  // After this call the content is known in either case: an absent or empty key is recorded as "no
  // key".
  state().known.emplace(key && !key->empty() ? *key : std::optional<std::string>());
}

SecretStoreMode secret_store_mode_get() { return state().mode; }

bool secret_store_available() {
  switch (state().mode) {
    case SecretStoreMode::Memory:
      return true;
    case SecretStoreMode::Unavailable:
      return false;
    case SecretStoreMode::System:
#ifdef JV_HAVE_LIBSECRET
      return system_available();
#else
      return false;
#endif
  }
  return false;
}

bool secret_api_key_store(const std::string &key) {
  SecretState &s = state();
  const std::optional<std::string> wanted = key.empty() ? std::nullopt : std::optional<std::string>(key);
  // Storing the key already held, or removing one known to be absent, succeeds without a call.
  if (s.known && *s.known == wanted) return true;
  s.calls++;
  if (s.mode == SecretStoreMode::Memory) {
    s.memory = wanted;
    s.known = wanted;
    return true;
  }
#ifdef JV_HAVE_LIBSECRET
  if (s.mode == SecretStoreMode::System && system_available()) {
    g_autoptr(GError) err = nullptr;
    bool ok;
    if (key.empty()) {
      secret_password_clear_sync(api_key_schema(), nullptr, &err, "service", SERVICE, nullptr);
      // Clearing returns false when there was nothing to remove, which is no failure here, so only
      // the error decides.
      ok = err == nullptr;
    } else {
      ok = secret_password_store_sync(api_key_schema(), SECRET_COLLECTION_DEFAULT, "Jarvelle exchange-rate access key",
                                      key.c_str(), nullptr, &err, "service", SERVICE, nullptr);
    }
    if (err) {
      g_warning("secret store: %s", err->message);
      ok = false;
    }
    // Remembered only on success; otherwise a second attempt with the same key would be skipped as
    // already done.
    if (ok) s.known = wanted;
    return ok;
  }
#endif
  return false;
}

std::optional<std::string> secret_api_key_lookup() {
  SecretState &s = state();
  if (s.known) return *s.known;
  s.calls++;
  if (s.mode == SecretStoreMode::Memory) {
    s.known = s.memory;
    return s.memory;
  }
#ifdef JV_HAVE_LIBSECRET
  if (s.mode == SecretStoreMode::System && system_available()) {
    g_autoptr(GError) err = nullptr;
    // Passwords from libsecret must be released with secret_password_free, hence the custom
    // deleter.
    std::unique_ptr<gchar, void (*)(gchar *)> pw(
        secret_password_lookup_sync(api_key_schema(), nullptr, &err, "service", SERVICE, nullptr), secret_password_free);
    // An error leaves the content unknown, so the next lookup asks again. A null result without an
    // error is remembered as "no key".
    if (err) g_warning("secret store: %s", err->message);
    else s.known = pw ? std::optional<std::string>(pw.get()) : std::nullopt;
    if (!pw) return std::nullopt;
    return std::string(pw.get());
  }
#endif
  return std::nullopt;
}

#include "platform/open-external.h"

#include <gio/gio.h>

#include <cstring>
#include <utility>

namespace {

bool launch_default(const std::string &uri) {
  return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

std::function<bool(const std::string &)> &launcher() {
  static std::function<bool(const std::string &)> fn;
  return fn;
}

bool scheme_allowed(const char *scheme) {
  return g_ascii_strcasecmp(scheme, "file") == 0 || g_ascii_strcasecmp(scheme, "http") == 0 ||
         g_ascii_strcasecmp(scheme, "https") == 0;
}

}  // namespace

std::string jv_open_external_uri(const char *text) {
  if (text == nullptr || *text == '\0') return {};
  // Control characters have no place in a path or address handed on.
  for (const char *p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return {};

  if (g_autofree char *scheme = g_uri_parse_scheme(text)) {
    if (!scheme_allowed(scheme)) return {};
    // A well-formed address only: characters that must be escaped in one
    // are refused rather than guessed at.
    for (const char *p = text; *p; ++p)
      if (static_cast<unsigned char>(*p) >= 0x80 || std::strchr(" \"<>\\^`{|}", *p)) return {};
    if (!g_uri_is_valid(text, G_URI_FLAGS_NONE, nullptr)) return {};
    return text;
  }

  // Anything without a scheme is a file path, made absolute.
  g_autofree char *abs = g_path_is_absolute(text) ? g_strdup(text) : g_canonicalize_filename(text, nullptr);
  g_autofree char *uri = g_filename_to_uri(abs, nullptr, nullptr);
  return uri ? std::string(uri) : std::string();
}

bool jv_open_external(const char *text) {
  std::string uri = jv_open_external_uri(text);
  if (uri.empty()) return false;
  auto &fn = launcher();
  return fn ? fn(uri) : launch_default(uri);
}

void jv_open_external_launcher_set(std::function<bool(const std::string &uri)> fn) {
  launcher() = std::move(fn);
}

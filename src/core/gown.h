// Ownership of GLib memory in C++ code.
//
// Prefer g_autofree / g_autoptr at the point of first use. Where a value must
// outlive a scope or live in a container, hold it in one of the unique_ptr
// aliases below. take_string() turns a newly allocated gchar * into a
// std::string and frees it, in one step.
#pragma once

#include <memory>
#include <string>

#include <glib-object.h>
#include <glib.h>

struct JvGFree {
  void operator()(void *p) const { g_free(p); }
};
struct JvGStrvFree {
  void operator()(gchar **p) const { g_strfreev(p); }
};
struct JvGObjectUnref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
struct JvGErrorFree {
  void operator()(GError *e) const { g_error_free(e); }
};
struct JvGKeyFileFree {
  void operator()(GKeyFile *k) const { g_key_file_free(k); }
};
struct JvGRegexUnref {
  void operator()(GRegex *r) const { g_regex_unref(r); }
};

using JvCharPtr = std::unique_ptr<gchar, JvGFree>;
using JvStrv = std::unique_ptr<gchar *, JvGStrvFree>;
using JvErrorPtr = std::unique_ptr<GError, JvGErrorFree>;
using JvKeyFilePtr = std::unique_ptr<GKeyFile, JvGKeyFileFree>;
using JvRegexPtr = std::unique_ptr<GRegex, JvGRegexUnref>;
template <class T>
using JvObjectPtr = std::unique_ptr<T, JvGObjectUnref>;

// The text of a newly allocated string, which is freed; "" for NULL.
inline std::string take_string(gchar *s) {
  if (!s) return {};
  std::string out(s);
  g_free(s);
  return out;
}

// As take_string(), for the functions that give a GString.
inline std::string take_string(GString *s) {
  if (!s) return {};
  std::string out(s->str, s->len);
  g_string_free(s, TRUE);
  return out;
}

// g_build_filename over std::string parts.
template <class... Parts>
inline std::string jv_build_filename(const std::string &first, const Parts &...rest) {
  return take_string(g_build_filename(first.c_str(), std::string(rest).c_str()..., nullptr));
}

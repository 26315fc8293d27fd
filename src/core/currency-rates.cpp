/*
 * Fetches exchange rates as JSON over HTTP and stores them in the wallet's currencies.
 * currency_rates_update_online wraps update_online, which builds the address from PREFS and
 * GLOBALS, follows redirects itself, reads a bounded body and hands it to currency_rates_parse;
 * that in turn stores the rates through currency_rate_set. GLOBALS and PREFS must therefore be set
 * up before a request. The access key travels in the query string, so text bound for the log or an
 * error message goes through a masking step first. A Deadline thread runs beside the exchange and
 * stops it through a GCancellable, while the wallet is changed on the calling thread.
 */
#include "core/currency-rates.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include <glib/gi18n.h>
#include <json-glib/json-glib.h>
#include <libsoup/soup.h>

#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs-tables.h"
#include "core/prefs.h"
#include "core/records.h"

G_DEFINE_QUARK(jv-currency-rates-error-quark, currency_rates_error)

namespace {

constexpr auto URI_FLAGS = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);
constexpr size_t KEY_MIN_SENT = 9;  // a key of 8 characters or fewer is not sent
constexpr int REDIRECTS_MAX = 5;
constexpr int JSON_DEPTH_MAX = 32;
constexpr const char *KEY_FIELD = "access_key=";
constexpr const char *KEY_MASK = "********";

unsigned timeout_seconds = 30;

// Exactly three capitals A to Z: "USD" passes, "usd" and "US1" do not. Codes that pass can go into
// the address without escaping.
bool code_is_valid(const std::string &code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// The request address; with `masked` the key's value is replaced, which is
// the only form that may be logged.
std::string url_make(bool masked) {
  const Currency *base = currency_get(GLOBALS->curr);
  // An empty result means that there is no usable base currency; update_online turns it into an
  // error.
  if (!base || !code_is_valid(base->iso)) return {};
  std::string url = PREFS->APIRateUrl + "?";
  // loaded from the secret store with the preferences
  const std::string &key = PREFS->APIRateKey;
  if (key.size() >= KEY_MIN_SENT) {
    url += KEY_FIELD;
    // Escaping keeps a key such as "abc&12345" from splitting the query: it is sent as
    // "abc%2612345".
    url += masked ? std::string(KEY_MASK) : take_string(g_uri_escape_string(key.c_str(), nullptr, FALSE));
    url += "&";
  }
  // With base EUR and the further currencies GBP and USD, the query ends in
  // "base=EUR&symbols=GBP,USD". The base itself and currencies without a valid code are left out
  // of the list.
  url += "base=" + base->iso + "&symbols=";
  bool first = true;
  for (const auto &[k, cur] : GLOBALS->currency_table) {
    if (k == GLOBALS->curr || !code_is_valid(cur->iso)) continue;
    if (!first) url += ",";
    url += cur->iso;
    first = false;
  }
  return url;
}

// Replaces every value of "access_key=" in a text, up to the next '&' or
// blank.
std::string key_values_masked(const char *text) {
  std::string out(text ? text : "");
  size_t at = 0;
  while ((at = out.find(KEY_FIELD, at)) != std::string::npos) {
    at += strlen(KEY_FIELD);
    size_t end = out.find_first_of("& \t\r\n'\"", at);
    if (end == std::string::npos) end = out.size();
    out.replace(at, end - at, KEY_MASK);
    // Continues behind the mask, so that a text with several addresses gets each value masked and
    // the search moves forward.
    at += strlen(KEY_MASK);
  }
  return out;
}

// A text with every value of "access_key=" and the key itself, as typed or
// escaped, masked: what the service sends back may echo the request.
std::string key_masked(const char *text) {
  std::string out = key_values_masked(text);
  const std::string &key = PREFS ? PREFS->APIRateKey : std::string();
  // Such a short key was never sent, so it cannot be echoed. The check also keeps an empty key out
  // of the loop below, where an empty search text would match at every position.
  if (key.size() < KEY_MIN_SENT) return out;
  for (const std::string &form : {key, take_string(g_uri_escape_string(key.c_str(), nullptr, FALSE))}) {
    // Stepping over the inserted mask ensures that the loop ends even if the key itself consists
    // of asterisks.
    for (size_t at = 0; (at = out.find(form, at)) != std::string::npos; at += strlen(KEY_MASK))
      out.replace(at, form.size(), KEY_MASK);
  }
  return out;
}

// The HTTP library's debug output names the request address: it passes
// through here with the key's value masked.
void library_log_masked(const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
  g_log_default_handler(domain, level, key_values_masked(message).c_str(), nullptr);
}

void library_log_guard_install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The fatal and recursion flags are included because GLib picks a handler by the full level of a
  // message; without them such messages would bypass the masking.
  const auto levels = (GLogLevelFlags)(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
  for (const char *domain : {"libsoup", "libsoup-http2"}) g_log_set_handler(domain, levels, library_log_masked, nullptr);
}

// https to any host; plain http only to a loopback host, where nothing
// crosses the network.
bool address_allowed(GUri *uri) {
  const char *scheme = g_uri_get_scheme(uri);
  const char *host = g_uri_get_host(uri);
  if (!scheme || !host || !*host) return false;
  if (g_ascii_strcasecmp(scheme, "https") == 0) return true;
  if (g_ascii_strcasecmp(scheme, "http") != 0) return false;
  if (g_ascii_strcasecmp(host, "localhost") == 0) return true;
  g_autoptr(GInetAddress) addr = g_inet_address_new_from_string(host);
  return addr && g_inet_address_get_is_loopback(addr);
}

void error_set(GError **error, int code, const char *message) {
  g_set_error_literal(error, JV_RATES_ERROR, code, message);
}

// Reads at most max + 1 bytes; FALSE on a read error.
bool body_read(GInputStream *stream, std::string &body, size_t max, GCancellable *cancellable, GError **error) {
  char chunk[16384];
  // Reading goes on until the body is longer than max, not just equal to it, so that the caller
  // can tell a reply of exactly max bytes from one that is too large.
  while (body.size() <= max) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, cancellable, error);
    if (n < 0) return false;
    if (n == 0) break;
    body.append(chunk, (size_t)n);
  }
  return true;
}

bool is_redirect(guint status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The deepest nesting of arrays and objects, outside strings; the JSON
// parser recurses once per level.
int json_depth(const char *text) {
  int depth = 0, max = 0;
  bool in_string = false;
  for (const char *p = text; *p; p++) {
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string. The test of p[1] keeps a
      // trailing backslash from carrying p past the terminator.
      if (*p == '\\' && p[1])
        p++;
      else if (*p == '"')
        in_string = false;
      continue;
    }
    switch (*p) {
      case '"': in_string = true; break;
      case '[':
      case '{': max = std::max(max, ++depth); break;
      case ']':
      case '}': depth--; break;
      default: break;
    }
  }
  return max;
}

struct RateEntry {
  std::string code;
  double rate;
};

void log_append(GString *log, const char *name, const char *value) {
  if (!log) return;
  // The service may send bytes that are not UTF-8; they are replaced before the text is masked and
  // added to the log.
  g_autofree gchar *valid = g_utf8_make_valid(value ? value : "", -1);
  g_string_append_printf(log, "%s: '%s'\n", name, key_masked(valid).c_str());
}

// Cancels the request when its time is up: one deadline for the whole
// exchange, however slowly the service sends its reply.
class Deadline {
 public:
  explicit Deadline(unsigned seconds) : cancellable_(g_cancellable_new()) {
    // Started in the constructor's body, not in the initializer list: the thread uses the mutex,
    // the condition variable and the flags, which are declared after thread_ and so are
    // initialized later.
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> g(lock_);
      if (!done_cv_.wait_for(g, std::chrono::seconds(seconds), [this] { return done_; })) {
        // Set before the cancel and under the lock, so a request that fails because of the cancel
        // finds the flag set in error_replace.
        expired_ = true;
        g_cancellable_cancel(cancellable_);
      }
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> g(lock_);
      // Changed under the lock so that the waiting thread cannot miss the wake-up and sleep on
      // until the full time has passed.
      done_ = true;
    }
    done_cv_.notify_all();
    // The thread must have ended before the cancellable is released, since it may still be
    // cancelling it.
    thread_.join();
    g_object_unref(cancellable_);
  }
  Deadline(const Deadline &) = delete;
  Deadline &operator=(const Deadline &) = delete;

  GCancellable *cancellable() const { return cancellable_; }
  // Replaces the error of a request the deadline stopped.
  void error_replace(GError **error) {
    std::lock_guard<std::mutex> g(lock_);
    if (!expired_ || !error) return;
    g_clear_error(error);
    g_set_error(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT,
                ngettext("The exchange-rate service did not answer within %u second",
                         "The exchange-rate service did not answer within %u seconds", timeout_seconds),
                timeout_seconds);
  }

 private:
  GCancellable *cancellable_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable done_cv_;
  bool done_ = false, expired_ = false;
};

}  // namespace

std::string currency_rates_url_build() { return url_make(false); }

void currency_rates_timeout_set(unsigned seconds) { timeout_seconds = seconds; }

// True only when the stored rate differs from the new one. An equal rate still renews the
// currency's date but does not count as a change to the wallet. Zero, negative, infinite and NaN
// rates are refused, as are codes no currency has.
bool currency_rate_set(const char *code, double rate, uint32_t date) {
  if (!code || !std::isfinite(rate) || rate <= 0) return false;
  Currency *cur = currency_get_by_iso(code);
  if (!cur) return false;
  const bool changed = cur->rate != rate;
  cur->rate = rate;
  cur->mdate = date;
  if (changed) GLOBALS->changes_count++;
  return changed;
}

// The result tells whether a rate changed, not whether the reply was good: a valid reply with the
// rates already stored gives false with no error set. Callers detect failure through *error, as
// update_online does.
bool currency_rates_parse(const char *body, GError **error) {
  if (!body) return false;
  // Checked first because the parser's recursion would otherwise be as deep as the reply demands.
  // 32 levels are accepted, 33 are not.
  if (json_depth(body) > JSON_DEPTH_MAX) {
    error_set(error, 0, _("The reply of the exchange-rate service is nested too deeply"));
    return false;
  }
  g_autoptr(JsonParser) parser = json_parser_new();
  g_autoptr(GError) parse_error = nullptr;
  if (!json_parser_load_from_data(parser, body, -1, &parse_error)) {
    g_set_error(error, JV_RATES_ERROR, 0, _("The reply of the exchange-rate service is no valid JSON: %s"),
                parse_error->message);
    return false;
  }
  JsonNode *root = json_parser_get_root(parser);
  if (!root || !JSON_NODE_HOLDS_OBJECT(root)) {
    error_set(error, 0, _("The reply of the exchange-rate service holds no rates"));
    return false;
  }
  JsonObject *obj = json_node_get_object(root);

  // A reply without a "date" member counts as today's; one whose date is not a string gives 0.
  uint32_t date = GLOBALS->today;
  if (JsonNode *node = json_object_get_member(obj, "date")) {
    date = 0;
    if (JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING) {
      // Ten characters hold the day alone: "2024-03-05T12:00:00" is cut to "2024-03-05".
      g_autofree gchar *day = g_strndup(json_node_get_string(node), 10);
      date = jv_date_text_to_julian(day, JV_DATE_YMD);
    }
  }

  std::vector<RateEntry> rates;
  JsonNode *rates_node = json_object_get_member(obj, "rates");
  if (rates_node && JSON_NODE_HOLDS_OBJECT(rates_node)) {
    JsonObject *robj = json_node_get_object(rates_node);
    g_autoptr(GList) members = json_object_get_members(robj);
    for (GList *l = members; l; l = l->next) {
      const char *name = static_cast<const char *>(l->data);
      g_autofree gchar *upper = g_ascii_strup(name, -1);
      // Looked up by the name as sent, since member names are case-sensitive; the upper-case form
      // serves only to find the currency.
      JsonNode *value = json_object_get_member(robj, name);
      if (!code_is_valid(upper) || !value || !JSON_NODE_HOLDS_VALUE(value)) continue;
      const GType type = json_node_get_value_type(value);
      // Whole numbers such as 1 arrive as integers and are converted below; rates sent as strings,
      // booleans or null are skipped.
      if (type != G_TYPE_DOUBLE && type != G_TYPE_INT64) continue;
      rates.push_back({upper, json_node_get_double(value)});
    }
  }
  bool changed = false;
  for (const RateEntry &r : rates)
    if (currency_rate_set(r.code.c_str(), r.rate, date)) changed = true;
  return changed;
}

namespace {

bool update_online(GError **error, GString *log) {
  library_log_guard_install();
  const std::string url = url_make(false);
  if (url.empty()) {
    error_set(error, 0, _("The base currency has no three-letter ISO code"));
    return false;
  }
  if (log) g_string_append_printf(log, "%s\n", url_make(true).c_str());

  g_autoptr(GUri) uri = g_uri_parse(url.c_str(), URI_FLAGS, nullptr);
  if (!uri) {
    error_set(error, 0, _("cannot parse URI"));
    return false;
  }
  g_autoptr(SoupSession) session =
      soup_session_new_with_options("timeout", timeout_seconds, "idle-timeout", timeout_seconds, "user-agent",
                                    "Jarvelle/" JV_VERSION " ", nullptr);

  // Created once outside the loop, so redirects and the reading of the body share one time limit.
  // The session's own timeouts cover only spells of inactivity, which a slow trickle of data would
  // keep resetting.
  Deadline deadline(timeout_seconds);
  // Redirects are followed here, so that each address is checked before
  // anything is sent to it.
  g_autoptr(SoupMessage) msg = nullptr;
  g_autoptr(GInputStream) stream = nullptr;
  for (int hop = 0;; hop++) {
    if (!address_allowed(uri)) {
      error_set(error, 0, _("The exchange-rate service must be reached over https"));
      return false;
    }
    g_clear_object(&msg);
    msg = soup_message_new_from_uri(SOUP_METHOD_GET, uri);
    soup_message_set_flags(msg, SOUP_MESSAGE_NO_REDIRECT);
    g_clear_object(&stream);
    stream = soup_session_send(session, msg, deadline.cancellable(), error);
    if (!stream) {
      deadline.error_replace(error);
      soup_session_abort(session);
      return false;
    }
    const guint status = soup_message_get_status(msg);
    if (!is_redirect(status)) break;
    const char *location = soup_message_headers_get_one(soup_message_get_response_headers(msg), "Location");
    g_input_stream_close(stream, nullptr, nullptr);
    // Resolved against the current address, so a relative Location such as "/v2/latest" keeps
    // scheme and host. The old address must stay alive until this is done.
    g_autoptr(GUri) next = location ? g_uri_parse_relative(uri, location, URI_FLAGS, nullptr) : nullptr;
    // At most five requests are sent: a redirect in reply to the fifth, where hop is 4, is an
    // error.
    if (!next || hop + 1 >= REDIRECTS_MAX) {
      error_set(error, (int)status, next ? _("Too many redirects") : _("cannot parse URI"));
      soup_session_abort(session);
      return false;
    }
    g_clear_pointer(&uri, g_uri_unref);
    uri = g_steal_pointer(&next);
  }

  std::string body;
  g_autoptr(GError) read_error = nullptr;
  // Kept in a local error so that the status and the part of the body already received still reach
  // the log before the failure is returned.
  const bool read_ok = body_read(stream, body, JV_RATES_BODY_MAX, deadline.cancellable(), &read_error);
  if (!read_ok) deadline.error_replace(&read_error);
  g_input_stream_close(stream, nullptr, nullptr);
  soup_session_abort(session);

  const guint status = soup_message_get_status(msg);
  const char *reason = soup_message_get_reason_phrase(msg);
  if (log) {
    g_string_append_printf(log, "status_code: %u\n", status);
    log_append(log, "reason", reason);
    log_append(log, "datas", body.c_str());
  }
  if (!read_ok) {
    g_propagate_error(error, std::exchange(read_error, nullptr));
    return false;
  }
  if (body.size() > JV_RATES_BODY_MAX) {
    error_set(error, 0, _("The reply of the exchange-rate service is larger than 1 MB"));
    return false;
  }
  if (status < 200 || status > 299) {
    error_set(error, (int)status, reason && *reason ? reason : _("Unknown error"));
    return false;
  }
  g_autoptr(GError) parse_error = nullptr;
  // The result is ignored on purpose: false may just mean unchanged rates, and only parse_error
  // marks a failure.
  currency_rates_parse(body.c_str(), &parse_error);
  if (parse_error) {
    g_propagate_error(error, std::exchange(parse_error, nullptr));
    return false;
  }
  if (PREFS->EuroActive) prefs_euro_rate_sync((uint32_t)PREFS->EuroCountry);
  return true;
}

}  // namespace

bool currency_rates_update_online(GError **error, GString *log) {
  // Collected locally rather than in the caller's error, so the message is masked before anyone
  // else sees it.
  g_autoptr(GError) failure = nullptr;
  const bool ok = update_online(&failure, log);
  if (failure) {
    // the service's words may echo the request
    std::string message = key_masked(failure->message);
    g_free(failure->message);
    failure->message = g_strdup(message.c_str());
    // The exchange hands over ownership and leaves failure null; otherwise the automatic cleanup
    // would free the error a second time.
    g_propagate_error(error, std::exchange(failure, nullptr));
  }
  return ok;
}

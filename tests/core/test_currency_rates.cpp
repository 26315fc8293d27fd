// Online exchange rates: the request address, the reply reader, the rate
// setter, and whole updates against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <glib.h>
#include <libsoup/soup.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/currency-rates.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/fixture.h"
#include "platform/secret.h"
#include "wallet_builders.h"

namespace {

// The spaces, slash, ampersand, equals and plus signs would each change the meaning of a query
// string if they went out unescaped, so a missed escape shows up in the address tests.
constexpr const char *KEY = "k3y with/&=+ signs";  // longer than 8 characters
// KEY in percent-encoded form, with a space as %20, "/" as %2F, "&" as %26, "=" as %3D and "+" as
// %2B. The two constants have to be changed together, since tests look for both spellings.
constexpr const char *KEY_ESCAPED = "k3y%20with%2F%26%3D%2B%20signs";

// ---------------------------------------------------------------- messages of the GLib log

// Every message that reaches GLib's log writer, debug included.
struct LogWriterSink {
  // Guards lines, because messages can come from the server's thread as well as from the test's
  // own.
  std::mutex lock;
  std::vector<std::string> lines;

  // Never destroyed: threads of the libraries may still log while the
  // program exits.
  static LogWriterSink &get() {
    // The initialisation of a local static runs once even when several threads arrive together, so
    // the first message may come from whichever thread logs first.
    static LogWriterSink *sink = new LogWriterSink;
    return *sink;
  }
  // GLib hands a structured message over as an array of key and value fields. The writer picks out
  // the domain and the text and keeps them as one line, "domain: message", for any_contains() to
  // search.
  static GLogWriterOutput write(GLogLevelFlags, const GLogField *fields, gsize n, gpointer) {
    std::string domain, message;
    for (gsize i = 0; i < n; i++) {
      const std::string key = fields[i].key;
      const char *value = static_cast<const char *>(fields[i].value);
      // A negative length marks a null-terminated string. Fields with an explicit length may be
      // binary and lack a terminator, so building a std::string from the bare pointer could read
      // past their end.
      if (fields[i].length >= 0 || !value) continue;
      if (key == "GLIB_DOMAIN") domain = value;
      if (key == "MESSAGE") message = value;
    }
    std::lock_guard<std::mutex> g(get().lock);
    get().lines.push_back(domain + ": " + message);
    // Reports the message as dealt with. It is kept in lines and not printed.
    return G_LOG_WRITER_HANDLED;
  }
  // Searches the messages of the whole run up to now. Nothing clears the list between tests, so a
  // negative answer covers the earlier tests as well, and a positive one may stem from one of
  // them.
  bool any_contains(const std::string &part) {
    std::lock_guard<std::mutex> g(lock);
    for (const std::string &l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// A global environment is set up once, before the first test. That suits the log writer, which
// GLib expects to be set once per program and not once per fixture.
class LogWriterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_log_set_writer_func(LogWriterSink::write, nullptr, nullptr);
    // Code that first asks GLib whether debug output is wanted would otherwise skip its messages,
    // and the search for a leaked key would cover less.
    g_log_set_debug_enabled(TRUE);
  }
};

// Initialising this variable registers the environment before main() runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto *const log_env = ::testing::AddGlobalTestEnvironment(new LogWriterEnvironment);

// ---------------------------------------------------------------- the test server

struct Reply {
  // The tests fill this struct by position, as in {200, body, location}, so the order of the
  // fields must stay as it is.
  guint status = 200;
  std::string body;
  std::string location;  // for redirects
  std::string reason = {};  // the reason phrase; empty: the status's own
};

// A SoupServer on 127.0.0.1 with its own thread and main context, so the
// update's synchronous request can be answered.
class RateServer {
 public:
  // Returns once run() has set ready_, so port_, context_ and loop_ are filled in before a test
  // uses them. The predicate covers both a spurious wake-up and a notification sent before the
  // wait began.
  RateServer() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> g(lock_);
    ready_cv_.wait(g, [this] { return ready_; });
  }
  ~RateServer() {
    // The quit is queued on the server's own context, so it is dispatched from inside the running
    // loop. Calling g_main_loop_quit() directly could come before g_main_loop_run() and be lost,
    // and the join would then hang.
    g_main_context_invoke(context_, quit, loop_);
    // The thread uses the lock, the condition variable and the maps of this object, so it must
    // have ended before the members are destroyed.
    thread_.join();
  }
  // The thread and the request handler hold the address of this object, so it can be neither
  // copied nor moved.
  RateServer(const RateServer &) = delete;
  RateServer &operator=(const RateServer &) = delete;

  std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Stays 0 when the server could not listen, which a test can assert before it sends anything.
  guint port() const { return port_; }

  // Replaces an earlier reply for the same path, which lets a test loop serve one case after
  // another at one address. The path is given without its query, because handle() looks up the
  // path alone.
  void serve(const std::string &path, Reply reply) {
    std::lock_guard<std::mutex> g(lock_);
    replies_[path] = std::move(reply);
  }
  // Hands out a copy made under the lock, because the server's thread may append while the test
  // reads. The list has one entry per handled request, in order of arrival, including each step of
  // a redirect and requests for unknown paths.
  std::vector<std::string> queries() {
    std::lock_guard<std::mutex> g(lock_);
    return queries_;
  }

 private:
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable ready_cv_;
  bool ready_ = false;
  GMainContext *context_ = nullptr;
  GMainLoop *loop_ = nullptr;
  guint port_ = 0;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> queries_;

  static gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
    return G_SOURCE_REMOVE;
  }

  void run() {
    context_ = g_main_context_new();
    // The server attaches its sockets to the thread's default context when it starts listening.
    // Without this push they would land on the global default context, which loop_ does not run,
    // and requests would stay unanswered.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    SoupServer *server = soup_server_new(nullptr, nullptr);
    // A null path registers the handler for all paths, and handle() itself tells known from
    // unknown ones.
    soup_server_add_handler(server, nullptr, handle, this, nullptr);
    g_autoptr(GError) error = nullptr;
    // Port 0 lets the system choose a free one, so test programs running side by side do not
    // collide.
    if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      GSList *uris = soup_server_get_uris(server);
      // The chosen port is known only after listening has started, and is read back from the
      // server's first address.
      if (uris) port_ = (guint)g_uri_get_port(static_cast<GUri *>(uris->data));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    {
      // Set even when listening failed, since the constructor would otherwise wait for ever. The
      // failure shows as port 0 instead.
      std::lock_guard<std::mutex> g(lock_);
      ready_ = true;
    }
    ready_cv_.notify_all();
    g_main_loop_run(loop_);
    // The server is shut down and released while its context still exists and is still this
    // thread's default; the loop and the context follow.
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  // Runs in the server's thread. It notes the query, then answers with the reply stored for the
  // path, or with 404 when there is none.
  static void handle(SoupServer *, SoupServerMessage *msg, const char *path, GHashTable *, gpointer self) {
    auto *s = static_cast<RateServer *>(self);
    Reply reply;
    {
      std::lock_guard<std::mutex> g(s->lock_);
      const char *query = g_uri_get_query(soup_server_message_get_uri(msg));
      // Recorded before the path is looked up, so a request that ends in 404 is seen too. The text
      // is still percent-encoded, as the comparison with KEY_ESCAPED needs, and a request without
      // a query adds an empty entry.
      s->queries_.push_back(query ? query : "");
      auto it = s->replies_.find(path);
      if (it == s->replies_.end()) {
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
      }
      // Copied so that the response can be built after the lock is released, even if serve()
      // replaces the entry meanwhile.
      reply = it->second;
    }
    // A null phrase makes libsoup use the standard one, such as "OK" for 200.
    soup_server_message_set_status(msg, reply.status, reply.reason.empty() ? nullptr : reply.reason.c_str());
    if (!reply.location.empty())
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Location", reply.location.c_str());
    // The body goes out after this function has returned and reply is gone, so libsoup has to take
    // its own copy.
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, reply.body.data(), reply.body.size());
  }
};

// A socket listening on a free port of 127.0.0.1; *port stays 0 when none
// could be had.
GSocket *loopback_listener(guint *port) {
  *port = 0;
  GSocket *socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  g_autoptr(GInetAddress) lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  g_autoptr(GSocketAddress) addr = g_inet_socket_address_new(lo, 0);
  // On failure the socket is still returned, possibly null, with *port left at 0. The caller owns
  // the reference in either case and has to release it.
  if (!socket || !g_socket_bind(socket, addr, TRUE, nullptr) || !g_socket_listen(socket, nullptr)) return socket;
  // Binding to port 0 leaves the choice to the kernel, so the real number has to be asked for
  // afterwards.
  g_autoptr(GSocketAddress) bound = g_socket_get_local_address(socket, nullptr);
  *port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  return socket;
}

// A port that accepts connections (the kernel does) but never answers.
struct SilentPort {
  GSocket *socket = nullptr;
  guint port = 0;
  SilentPort() { socket = loopback_listener(&port); }
  ~SilentPort() {
    // Dropping the last reference closes the socket, after which connections to the port are
    // refused. OnlyHttpsLeavesTheMachine uses this to get a port where nothing listens.
    if (socket) g_object_unref(socket);
  }
};

// A port that answers every request with a body of `bytes` bytes, one every
// `interval`: each read gets its byte long before any time-out of a read.
class TricklePort {
 public:
  TricklePort(int bytes, std::chrono::milliseconds interval) {
    socket_ = loopback_listener(&port);
    // Without a port no thread is started, which is why the destructor checks joinable().
    if (port == 0) return;
    // An accept without a client gives up after one second, which bounds how long the destructor
    // waits for an idle thread.
    g_socket_set_timeout(socket_, 1);  // so that the loop sees the stop
    thread_ = std::thread([this, bytes, interval] { serve(bytes, interval); });
  }
  ~TricklePort() {
    // The order matters: the flag ends the loops, the join waits for serve() to leave the socket,
    // and only then is the socket released.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_) g_object_unref(socket_);
  }
  TricklePort(const TricklePort &) = delete;
  TricklePort &operator=(const TricklePort &) = delete;
  guint port = 0;

 private:
  GSocket *socket_ = nullptr;
  std::thread thread_;
  // Atomic because the destructor writes it in one thread while serve() reads it in another.
  std::atomic<bool> stop_{false};

  void serve(int bytes, std::chrono::milliseconds interval) {
    while (!stop_) {
      g_autoptr(GSocket) client = g_socket_accept(socket_, nullptr, nullptr);
      // Null is also the normal result of the one-second time-out, so the loop just checks stop_
      // and accepts again.
      if (!client) continue;
      char request[4096];
      // The request is read once and its content ignored, as the answer is the same for any
      // address.
      g_socket_receive(client, request, sizeof request, nullptr, nullptr);
      // The header announces the full length at once, so the client goes on waiting for the
      // remaining bytes while they trickle in.
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(bytes) + "\r\n\r\n";
      if (g_socket_send(client, head.data(), head.size(), nullptr, nullptr) < 0) continue;
      for (int i = 0; i < bytes && !stop_; i++) {
        std::this_thread::sleep_for(interval);
        // Sending fails once the client has hung up, for instance at its deadline. The loop then
        // goes back to accepting.
        if (g_socket_send(client, " ", 1, nullptr, nullptr) < 0) break;
      }
    }
  }
};

// ---------------------------------------------------------------- the wallet

// Base EUR with USD, GBP and a custom four-letter code.
class CurrencyRatesTest : public WalletTest {
 protected:
  void SetUp() override {
    secret_store_mode_set(SecretStoreMode::Unavailable);
    currency_rates_timeout_set(30);
    env_->globals.today = J(2024, 3, 15);
    // Starts from an empty table so that keys 1 to 4 are exactly the currencies below, which the
    // expected symbol lists rely on.
    env_->globals.currency_table.clear();
    make_currency(1, "EUR", 1);
    make_currency(2, "USD", 1.05);
    make_currency(3, "GBP", 0.80);
    make_currency(4, "BTCX", 0.00001);
    env_->globals.curr = 1;
    // Reset last, so that the counts in the tests cover only changes made after the set-up.
    env_->globals.changes_count = 0;
  }
  void TearDown() override {
    secret_store_mode_set(SecretStoreMode::Memory);
    secret_api_key_store("");
    secret_store_mode_set(SecretStoreMode::Unavailable);
    // The time-out outlives the fixture, and some tests lower it to 1 second, so it is put back
    // for whatever runs next.
    currency_rates_timeout_set(30);
  }

  // Does not check for null, so the key must belong to a currency the test has created.
  static double rate(uint32_t key) { return currency_get(key)->rate; }
  // The Julian day the rate was set for. It is 0 for the currencies of the set-up, which carry no
  // date yet.
  static uint32_t rate_date(uint32_t key) { return currency_get(key)->mdate; }
};

// Both rates differ from the starting 1.05 and 0.80, and the date differs from the fixture's
// today, so a value left alone or a date taken from today would be noticed.
constexpr const char *GOOD_REPLY = R"({"amount":1.0,"base":"EUR","date":"2024-02-01","rates":{"USD":1.08,"GBP":0.85}})";

// ---------------------------------------------------------------- address

TEST_F(CurrencyRatesTest, AddressWithoutKeyListsTheOtherThreeLetterCodes) {
  // Of the four currencies, EUR becomes the base and is not repeated among the symbols, and BTCX
  // drops out for its four letters. That leaves USD and GBP, in the order of their keys.
  PREFS->APIRateUrl = "https://rates.example.com/latest";
  EXPECT_EQ(currency_rates_url_build(), "https://rates.example.com/latest?base=EUR&symbols=USD,GBP");

  // A key of 8 characters or fewer is not sent.
  PREFS->APIRateKey = "12345678";
  EXPECT_EQ(currency_rates_url_build(), "https://rates.example.com/latest?base=EUR&symbols=USD,GBP");
}

TEST_F(CurrencyRatesTest, AddressCarriesTheEscapedKey) {
  // the key the preferences hold, loaded from the secret store with them:
  // the request asks no store
  secret_store_mode_set(SecretStoreMode::Memory);
  PREFS->APIRateUrl = "https://rates.example.com/latest";
  PREFS->APIRateKey = KEY;
  EXPECT_EQ(currency_rates_url_build(), std::string("https://rates.example.com/latest?access_key=") + KEY_ESCAPED +
                                            "&base=EUR&symbols=USD,GBP");
  EXPECT_EQ(secret_store_calls(), 0);
}

TEST_F(CurrencyRatesTest, BaseWithoutAThreeLetterCodeIsNotRequested) {
  PREFS->APIRateUrl = "https://rates.example.com/latest";
  env_->globals.curr = 4;
  // An empty address is how the builder reports a base it cannot request. The update below turns
  // the same condition into an error for the user.
  EXPECT_EQ(currency_rates_url_build(), "");
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(currency_rates_update_online(&error, nullptr));
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error->message, "The base currency has no three-letter ISO code");
}

// ---------------------------------------------------------------- setting and reading rates

TEST_F(CurrencyRatesTest, RateSetCountsRealChanges) {
  // The code is given in lower case and still finds USD.
  EXPECT_TRUE(currency_rate_set("usd", 1.10, J(2024, 3, 1)));
  EXPECT_DOUBLE_EQ(rate(2), 1.10);
  EXPECT_EQ(rate_date(2), J(2024, 3, 1));
  EXPECT_EQ(env_->globals.changes_count, 1);
  // Same rate: the date follows, nothing is counted.
  EXPECT_FALSE(currency_rate_set("USD", 1.10, J(2024, 3, 2)));
  EXPECT_EQ(rate_date(2), J(2024, 3, 2));
  EXPECT_EQ(env_->globals.changes_count, 1);
  // No currency of the table has this code, so there is nothing to set.
  EXPECT_FALSE(currency_rate_set("JPY", 160, J(2024, 3, 2)));
  // A rate of 0, a negative or a non-finite one would break every
  // conversion of that currency: refused.
  for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(currency_rate_set("GBP", bad, J(2024, 3, 2)));
  EXPECT_DOUBLE_EQ(rate(3), 0.80);
  // A refused rate must not leave its date behind either: GBP still has day 0.
  EXPECT_EQ(rate_date(3), 0u);
  EXPECT_EQ(env_->globals.changes_count, 1);
}

TEST_F(CurrencyRatesTest, ReplySetsTheRatesWithItsDateOnce) {
  EXPECT_TRUE(currency_rates_parse(GOOD_REPLY));
  EXPECT_DOUBLE_EQ(rate(2), 1.08);
  EXPECT_DOUBLE_EQ(rate(3), 0.85);
  EXPECT_EQ(rate_date(2), J(2024, 2, 1));
  EXPECT_EQ(rate_date(3), J(2024, 2, 1));
  EXPECT_EQ(env_->globals.changes_count, 2);
  // The result tells whether a rate changed, not whether the reply was readable. The same rates a
  // second time give false, and the counter stays at 2.
  EXPECT_FALSE(currency_rates_parse(GOOD_REPLY));
  EXPECT_EQ(env_->globals.changes_count, 2);
}

// One reply and the state expected after it. The fields changed and error are separate because a
// readable reply without usable rates gives false and no error.
struct ParseCase {
  const char *name;
  const char *body;
  bool changed;
  bool error;
  double usd, gbp;
  uint32_t usd_date;
};

TEST_F(CurrencyRatesTest, ReplyShapes) {
  const uint32_t today = J(2024, 3, 15), feb1 = J(2024, 2, 1);
  const ParseCase cases[] = {
      {"blanks and line breaks", "{ \"date\" : \"2024-02-01\" ,\r\n\t\"rates\" : {\n \"USD\" : 1.08 ,\n \"GBP\":0.85 }\n}",
       true, false, 1.08, 0.85, feb1},
      {"no date: today", R"({"rates":{"USD":1.2}})", true, false, 1.2, 0.80, today},
      {"unreadable date: day 0", R"({"date":"soon","rates":{"USD":1.2}})", true, false, 1.2, 0.80, 0},
      {"date with a time", R"({"date":"2024-02-01T16:00:00Z","rates":{"USD":1.2}})", true, false, 1.2, 0.80, feb1},
      {"integer rate and unknown codes", R"({"rates":{"USD":2,"JPY":160,"BTCX":3}})", true, false, 2, 0.80, today},
      {"values that are no numbers are skipped", R"({"rates":{"USD":"1.3","GBP":null,"EUR":{}}})", false, false, 1.05,
       0.80, 0},
      {"only one rate", R"({"date":"2024-02-01","rates":{"GBP":0.9}})", true, false, 1.05, 0.9, 0},
      {"no rates", R"({"date":"2024-02-01"})", false, false, 1.05, 0.80, 0},
      {"rates not an object", R"({"rates":[1,2]})", false, false, 1.05, 0.80, 0},
      {"cut short", R"({"date":"2024-02-01","rates":{"USD":1.08,"GB)", false, true, 1.05, 0.80, 0},
      {"not JSON", "<html>Service down</html>", false, true, 1.05, 0.80, 0},
      {"no object", "[1.08]", false, true, 1.05, 0.80, 0},
      {"empty", "", false, true, 1.05, 0.80, 0},
  };
  for (const ParseCase &c : cases) {
    // Each case starts from the same values. The date is zeroed too, so an expected usd_date of 0
    // normally means that USD was not touched; the case with the unreadable date is the exception,
    // where 0 is what gets stored.
    currency_get(2)->rate = 1.05;
    currency_get(2)->mdate = 0;
    currency_get(3)->rate = 0.80;
    g_autoptr(GError) error = nullptr;
    EXPECT_EQ(currency_rates_parse(c.body, &error), c.changed) << c.name;
    EXPECT_EQ(error != nullptr, c.error) << c.name;
    EXPECT_DOUBLE_EQ(rate(2), c.usd) << c.name;
    EXPECT_DOUBLE_EQ(rate(3), c.gbp) << c.name;
    EXPECT_EQ(rate_date(2), c.usd_date) << c.name;
  }
  // A null reply and a null error pointer are both accepted.
  EXPECT_FALSE(currency_rates_parse(nullptr));
}

TEST_F(CurrencyRatesTest, DeeplyNestedReplyIsRefusedWithoutCrashing) {
  // The JSON reader recurses once per level: a reply of a million '[' would
  // exhaust the stack.
  std::string deep = R"({"rates":{"USD":1.5},"x":)" + std::string(1000000, '[');
  g_autoptr(GError) error = nullptr;
  // The reply opens with a readable USD rate of 1.5, yet the refusal covers the whole of it, so
  // USD keeps 1.05.
  EXPECT_FALSE(currency_rates_parse(deep.c_str(), &error));
  ASSERT_NE(error, nullptr);
  EXPECT_DOUBLE_EQ(rate(2), 1.05);
  // Brackets inside strings do not count.
  EXPECT_TRUE(currency_rates_parse((R"({"note":")" + std::string(100, '[') + R"(","rates":{"USD":1.5}})").c_str()));
}

// ---------------------------------------------------------------- whole updates

class CurrencyRatesOnlineTest : public CurrencyRatesTest {
 protected:
  // Being a member of the fixture, the server is started afresh for each test, with its own port
  // and empty lists.
  RateServer server;

  bool update(const std::string &path, GError **error, GString *log = nullptr) {
    PREFS->APIRateUrl = server.url(path);
    return currency_rates_update_online(error, log);
  }
  // Compares with the values of SetUp(), so it holds only as long as no update in the same test
  // has succeeded.
  void expect_rates_untouched() {
    EXPECT_DOUBLE_EQ(rate(2), 1.05);
    EXPECT_DOUBLE_EQ(rate(3), 0.80);
    EXPECT_EQ(env_->globals.changes_count, 0);
  }
};

TEST_F(CurrencyRatesOnlineTest, GoodReplyUpdatesAndLogsTheMaskedAddress) {
  ASSERT_NE(server.port(), 0u);
  server.serve("/latest", {200, GOOD_REPLY, ""});
  PREFS->APIRateKey = KEY;
  g_autoptr(GError) error = nullptr;
  GString *log = g_string_new(nullptr);
  EXPECT_TRUE(update("/latest", &error, log));
  EXPECT_EQ(error, nullptr);
  EXPECT_DOUBLE_EQ(rate(2), 1.08);
  EXPECT_DOUBLE_EQ(rate(3), 0.85);
  EXPECT_EQ(env_->globals.changes_count, 2);

  // The service got the key; the log shows it masked.
  ASSERT_EQ(server.queries().size(), 1u);
  EXPECT_EQ(server.queries()[0], std::string("access_key=") + KEY_ESCAPED + "&base=EUR&symbols=USD,GBP");
  const std::string text = take_string(log);
  // The text is compared in full: the masked address, the status, the reason and the body, each on
  // its own line.
  EXPECT_EQ(text, server.url("/latest") + "?access_key=********&base=EUR&symbols=USD,GBP\n" +
                      "status_code: 200\nreason: 'OK'\ndatas: '" + GOOD_REPLY + "'\n");

  // Nothing of the key reached GLib's log, the library's debug output
  // included: an HTTP/2 request line of the library passes masked.
  g_log("libsoup-http2", G_LOG_LEVEL_DEBUG, "[SESSION] Request made for %s", currency_rates_url_build().c_str());
  // Checked first because it proves that the writer receives such messages at all. With an empty
  // sink the two negative checks below would pass without meaning anything.
  EXPECT_TRUE(LogWriterSink::get().any_contains("Request made for http://127.0.0.1"));
  // The message above was built with the real key, so the masking has to take place between
  // g_log() and the writer. The key is searched for in both its escaped and its plain form.
  EXPECT_FALSE(LogWriterSink::get().any_contains(KEY_ESCAPED));
  EXPECT_FALSE(LogWriterSink::get().any_contains(KEY));
  EXPECT_TRUE(LogWriterSink::get().any_contains("access_key=********&base=EUR"));
}

TEST_F(CurrencyRatesOnlineTest, ErrorStatusFailsWithItsReason) {
  // The body holds a valid USD rate of 9, which must be ignored because of the status.
  server.serve("/latest", {SOUP_STATUS_SERVICE_UNAVAILABLE, R"({"rates":{"USD":9}})", ""});
  g_autoptr(GError) error = nullptr;
  GString *log = g_string_new(nullptr);
  EXPECT_FALSE(update("/latest", &error, log));
  ASSERT_NE(error, nullptr);
  // For an HTTP failure the error code is the status itself, and the message is the reason phrase.
  EXPECT_EQ(error->code, 503);
  EXPECT_STREQ(error->message, "Service Unavailable");
  EXPECT_NE(take_string(log).find("status_code: 503\nreason: 'Service Unavailable'\n"), std::string::npos);
  expect_rates_untouched();
}

struct BadReplyCase {
  const char *name;
  std::string body;
  const char *message_start;
};

TEST_F(CurrencyRatesOnlineTest, PartialMalformedAndOversizedRepliesChangeNothing) {
  // The padding alone is as long as the limit, so the quotes, names and rate around it push the
  // body over. It is valid JSON with a valid rate, so size is the one ground for refusing it.
  std::string big = R"({"rates":{"USD":1.5},"pad":")" + std::string(JV_RATES_BODY_MAX, 'x') + R"("})";
  const BadReplyCase cases[] = {
      {"cut short", R"({"date":"2024-02-01","rates":{"USD":1.0)", "The reply of the exchange-rate service is no valid JSON"},
      {"malformed", "rates: USD=1.08", "The reply of the exchange-rate service is no valid JSON"},
      {"no object", "\"USD\"", "The reply of the exchange-rate service holds no rates"},
      {"oversized", big, "The reply of the exchange-rate service is larger than 1 MB"},
  };
  for (const BadReplyCase &c : cases) {
    server.serve("/latest", {200, c.body, ""});
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(update("/latest", &error)) << c.name;
    ASSERT_NE(error, nullptr) << c.name;
    // rfind() with position 0 matches at the start only, so this is a prefix test. It leaves room
    // for details after the fixed part of the message.
    EXPECT_EQ(std::string(error->message).rfind(c.message_start, 0), 0u) << c.name << ": " << error->message;
    expect_rates_untouched();
  }
}

TEST_F(CurrencyRatesOnlineTest, ReplyWithSomeRatesSetsThoseOnly) {
  server.serve("/latest", {200, R"({"date":"2024-02-01","rates":{"GBP":0.9}})", ""});
  g_autoptr(GError) error = nullptr;
  EXPECT_TRUE(update("/latest", &error));
  EXPECT_DOUBLE_EQ(rate(2), 1.05);
  EXPECT_DOUBLE_EQ(rate(3), 0.9);
  EXPECT_EQ(env_->globals.changes_count, 1);
}

TEST_F(CurrencyRatesOnlineTest, RedirectsAreFollowedOnlyToAllowedAddresses) {
  server.serve("/latest", {200, GOOD_REPLY, ""});
  // The target is a bare path, so it has to be resolved against the address of the request.
  server.serve("/old", {SOUP_STATUS_MOVED_PERMANENTLY, "", "/latest"});
  server.serve("/away", {SOUP_STATUS_FOUND, "", "http://rates.example.com/latest"});
  server.serve("/loop", {SOUP_STATUS_FOUND, "", "/loop"});

  g_autoptr(GError) away = nullptr;
  EXPECT_FALSE(update("/away", &away));
  ASSERT_NE(away, nullptr);
  EXPECT_STREQ(away->message, "The exchange-rate service must be reached over https");
  // Each update gets its own error variable, since GLib expects the pointer to be null when a
  // function sets an error.
  g_autoptr(GError) loop = nullptr;
  EXPECT_FALSE(update("/loop", &loop));
  ASSERT_NE(loop, nullptr);
  EXPECT_STREQ(loop->message, "Too many redirects");
  expect_rates_untouched();

  // The redirect that works comes last, because it changes the rates that expect_rates_untouched()
  // compares.
  g_autoptr(GError) error = nullptr;
  EXPECT_TRUE(update("/old", &error));
  EXPECT_DOUBLE_EQ(rate(2), 1.08);
}

TEST_F(CurrencyRatesOnlineTest, OnlyHttpsLeavesTheMachine) {
  struct AddressCase {
    const char *url;
    const char *message;
  };
  const AddressCase cases[] = {
      {"http://rates.example.com/latest", "The exchange-rate service must be reached over https"},
      {"ftp://127.0.0.1/latest", "The exchange-rate service must be reached over https"},
      {"no address at all", "cannot parse URI"},
  };
  PREFS->APIRateKey = KEY;
  for (const AddressCase &c : cases) {
    PREFS->APIRateUrl = c.url;
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(currency_rates_update_online(&error, nullptr)) << c.url;
    ASSERT_NE(error, nullptr) << c.url;
    // Code 0 sets these errors apart from a failed reply, whose code is the HTTP status.
    EXPECT_EQ(error->code, 0) << c.url;
    EXPECT_STREQ(error->message, c.message) << c.url;
  }
  EXPECT_TRUE(server.queries().empty());

  // An allowed address where nothing listens: a transport error with its
  // own message.
  guint closed_port;
  {
    SilentPort gone;
    closed_port = gone.port;
  }
  PREFS->APIRateUrl = "https://127.0.0.1:" + std::to_string(closed_port) + "/latest";
  g_autoptr(GError) refused = nullptr;
  EXPECT_FALSE(currency_rates_update_online(&refused, nullptr));
  ASSERT_NE(refused, nullptr);
  // The transport error arrives with its GIO domain and code intact, so a caller can tell a
  // refused connection from a time-out.
  EXPECT_TRUE(g_error_matches(refused, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) << refused->message;
  expect_rates_untouched();
}

TEST_F(CurrencyRatesOnlineTest, SilentServerTimesOut) {
  SilentPort silent;
  ASSERT_NE(silent.port, 0u);
  currency_rates_timeout_set(1);
  PREFS->APIRateUrl = "http://127.0.0.1:" + std::to_string(silent.port) + "/latest";
  const auto t0 = std::chrono::steady_clock::now();
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(currency_rates_update_online(&error, nullptr));
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) << error->message;
  // A generous limit for slow machines, yet below the usual 30 seconds, so the test fails if the
  // setting of 1 second is ignored.
  EXPECT_LT(seconds, 20.0);
  expect_rates_untouched();
}

TEST_F(CurrencyRatesOnlineTest, AnEchoOfTheKeyIsMaskedInTheLogAndTheMessage) {
  PREFS->APIRateKey = KEY;
  // Contains the key twice, once plain and once escaped, since a service may quote either form.
  const std::string echo = std::string("key '") + KEY + "' of access_key=" + KEY_ESCAPED + "&base=EUR";
  struct Case {
    const char *name;
    Reply reply;
  } cases[] = {
      {"in the reason", {SOUP_STATUS_UNAUTHORIZED, "{}", "", "Refused " + echo}},
      {"in the body", {SOUP_STATUS_UNAUTHORIZED, R"({"error":")" + echo + R"("})", ""}},
      {"in a body that is no JSON", {200, echo, ""}},
  };
  for (const Case &c : cases) {
    server.serve("/latest", c.reply);
    g_autoptr(GError) error = nullptr;
    GString *log = g_string_new(nullptr);
    EXPECT_FALSE(update("/latest", &error, log)) << c.name;
    ASSERT_NE(error, nullptr) << c.name;
    // Log and error message are searched together, as both are meant to be read by the user.
    const std::string shown = take_string(log) + error->message;
    EXPECT_EQ(shown.find(KEY), std::string::npos) << c.name << ": " << shown;
    EXPECT_EQ(shown.find(KEY_ESCAPED), std::string::npos) << c.name << ": " << shown;
    // The stars show that the echo did reach the text and was masked there. Without this check, a
    // message that dropped the echo altogether would pass too.
    EXPECT_NE(shown.find("key '********'"), std::string::npos) << c.name << ": " << shown;
    expect_rates_untouched();
  }
}

TEST_F(CurrencyRatesOnlineTest, OneDeadlineForTheWholeRequest) {
  // a byte every 100 ms for a minute: no read waits long, the whole does
  TricklePort trickle(600, std::chrono::milliseconds(100));
  // The whole body would take 600 times 100 ms, that is 60 seconds. With a limit of 1 second about
  // ten bytes arrive, each far too early to trip a time-out per read.
  ASSERT_NE(trickle.port, 0u);
  currency_rates_timeout_set(1);
  PREFS->APIRateUrl = "http://127.0.0.1:" + std::to_string(trickle.port) + "/latest";
  g_autoptr(GError) error = nullptr;
  EXPECT_FALSE(currency_rates_update_online(&error, nullptr));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) << error->message;
  EXPECT_STREQ(error->message, "The exchange-rate service did not answer within 1 second");
  expect_rates_untouched();
}

TEST_F(CurrencyRatesOnlineTest, EuroChangeRateFollowsTheNewEuroRate) {
  // The table is rebuilt with DKK under key 1. The base currency is still key 1 from SetUp(), so
  // DKK becomes the base without further steps.
  env_->globals.currency_table.clear();
  make_currency(1, "DKK", 1);
  make_currency(2, "EUR", 0.13);
  PREFS->EuroActive = true;
  PREFS->EuroCountry = 26;  // Denmark: outside the euro, national code DKK
  PREFS->euro_member = 0;
  server.serve("/latest", {200, R"({"date":"2024-02-01","rates":{"EUR":0.134}})", ""});
  g_autoptr(GError) error = nullptr;
  EXPECT_TRUE(update("/latest", &error));
  // The update carries the new EUR rate into the preference as well, so both hold 0.134 instead of
  // the old 0.13.
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 0.134);
  EXPECT_EQ(server.queries().back(), "base=DKK&symbols=EUR");
}

}  // namespace

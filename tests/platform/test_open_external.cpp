/*
 * Checks which texts are passed to the external launcher and in what form. A spy takes the
 * launcher's place, so nothing is really opened. Web and file addresses go through as they are,
 * paths are turned into file URIs, and anything else is refused before the launcher is called.
 */
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "platform/open-external.h"

namespace {

// Records each URI and returns the chosen answer. The installed function holds a pointer to this
// object, so the destructor must remove it before the spy goes away.
struct LauncherSpy {
  std::vector<std::string> uris;
  bool answer = true;
  LauncherSpy() {
    jv_open_external_launcher_set([this](const std::string &uri) {
      uris.push_back(uri);
      return answer;
    });
  }
  ~LauncherSpy() { jv_open_external_launcher_set(nullptr); }
};

}  // namespace

TEST(OpenExternal, AllowedAddressesAreHandedOnUnchanged) {
  LauncherSpy spy;
  const char *ok[] = {"https://example.org/help?a=1#x", "http://example.org/", "HTTPS://EXAMPLE.ORG/",
                      "file:///tmp/report.pdf"};
  for (const char *uri : ok) {
    EXPECT_TRUE(jv_open_external(uri)) << uri;
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(spy.uris.empty());
    EXPECT_EQ(spy.uris.back(), uri);
  }
  EXPECT_EQ(spy.uris.size(), std::size(ok));
}

TEST(OpenExternal, OtherSchemesAndBadTextAreRefused) {
  LauncherSpy spy;
  // An allowed scheme is not enough: a line break or a space in the address also refuses it.
  const char *refused[] = {
      nullptr, "", "javascript:alert(1)", "ftp://example.org/f", "mailto:a@example.org",
      "smb://server/share", "data:text/html,<b>x</b>", "https://example.org/\nfile:///etc/passwd",
      "http://exa mple.org/",
  };
  for (const char *text : refused) EXPECT_FALSE(jv_open_external(text)) << (text ? text : "(null)");
  EXPECT_TRUE(spy.uris.empty());
  EXPECT_EQ(jv_open_external_uri("vnd.ms-excel:ofe|u|x"), "");
}

TEST(OpenExternal, PathsBecomeFileUris) {
  LauncherSpy spy;
  EXPECT_TRUE(jv_open_external("/tmp/my report.html"));
  ASSERT_EQ(spy.uris.size(), 1u);
  EXPECT_EQ(spy.uris[0], "file:///tmp/my%20report.html");

  // A relative path is made absolute from the current folder.
  std::string uri = jv_open_external_uri("help/index.html");
  char *cwd = g_get_current_dir();
  char *abs = g_build_filename(cwd, "help", "index.html", nullptr);
  char *expect = g_filename_to_uri(abs, nullptr, nullptr);
  EXPECT_EQ(uri, expect);
  g_free(expect);
  g_free(abs);
  g_free(cwd);
}

TEST(OpenExternal, LaunchFailureIsReported) {
  LauncherSpy spy;
  spy.answer = false;
  EXPECT_FALSE(jv_open_external("https://example.org/"));
  // The launcher was asked once, so a failure is not retried.
  EXPECT_EQ(spy.uris.size(), 1u);
}

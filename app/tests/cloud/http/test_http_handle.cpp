// The exchange every network caller shares: which addresses it refuses before connecting, the
// redirects it follows only when asked, and the capped reader's final answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/http/http_handle.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::CloudError;
using cloud::http::Handle;
using cloud::http::HandleOptions;
using cloud_testing::cloud_error_of;

// Only handles are made here, none performed: nothing leaves the machine.
TEST(HttpHandle, RefusesPlainHttpBeyondLoopbackAndReservedNamesBeforeConnecting) {
  struct Case {
    const char* url;
    bool made;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:1/", true},
      {"http://127.255.0.9/", true},
      {"http://0x7f000001/", true},  // curl reads it as 127.0.0.1, and connects there
      {"http://localhost/", true},
      {"http://LOCALHOST:80/", true},
      {"http://[::1]:5/", true},
      {"https://backend.example/", true},
      {"https://10.0.0.1/", true},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://128.0.0.1/", false},
      {"http://10.0.0.1/", false},
      {"http://localhost.example/", false},
      {"http://backend.example/", false},
      {"https://orvane.invalid/", false},
      {"https://INVALID./", false},
      {"https://a.b.invalid:443/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    if (c.made) {
      EXPECT_NO_THROW(Handle h(c.url));
    } else {
      const CloudError e = cloud_error_of([&] { Handle h(c.url); });
      EXPECT_EQ(std::string(e.what()), "Can't reach the server");
      EXPECT_TRUE(e.offline());
    }
  }
}

TEST(HttpHandle, AcceptsOnlyTheProtocolsAsked) {
  EXPECT_THROW(Handle("http://127.0.0.1:1/", {.protocols = "https"}), std::invalid_argument);
  EXPECT_THROW(Handle("ftp://127.0.0.1/"), std::invalid_argument);
  EXPECT_NO_THROW(Handle("https://127.0.0.1:1/", {.protocols = "https"}));
}

class HttpRedirects : public cloud_testing::AloneGatewayTest {};

TEST_F(HttpRedirects, FollowsHttpsHopsOnlyWhenAskedAndUpToTheCount) {
  gateway().answer("/start", {.status = 302, .headers = {{"Location", tls_at("/next")}, {"X-Hop", "1"}}});
  gateway().answer("/next", {.status = 307, .headers = {{"Location", tls_at("/end")}}});
  gateway().answer("/end", {.headers = {{"X-End", "yes"}}, .body = R"({"end":true})"});

  {
    Handle handle(tls_at("/start"), {.redirects = 2});
    const auto answer = cloud::http::read_capped(handle, 1024);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"end":true})");
    // Only the final answer's headers.
    EXPECT_EQ(cloud::http::header_value(answer.headers, "x-end"), "yes");
    EXPECT_EQ(cloud::http::header_value(answer.headers, "X-Hop"), "");
    EXPECT_EQ(gateway().request_count(), 3u);
  }
  {
    gateway().reset();
    gateway().answer("/start", {.status = 302, .headers = {{"Location", tls_at("/next")}}});
    gateway().answer("/next", {.status = 307, .headers = {{"Location", tls_at("/end")}}});
    // One hop past the count: the redirect not taken is the answer.
    Handle handle(tls_at("/start"), {.redirects = 1});
    EXPECT_EQ(cloud::http::read_capped(handle, 1024).status, 307);
    EXPECT_EQ(gateway().request_count(), 2u);
  }
  {
    // A hop to plain http is never taken, even to loopback.
    gateway().reset();
    gateway().answer("/to-plain", {.status = 301, .headers = {{"Location", at("/end")}}});
    Handle handle(tls_at("/to-plain"), {.redirects = 3});
    EXPECT_EQ(cloud::http::read_capped(handle, 1024).status, 301);
    EXPECT_EQ(gateway().request_count(), 1u);
  }
  {
    gateway().reset();
    gateway().answer("/start", {.status = 302, .headers = {{"Location", tls_at("/end")}}});
    Handle handle(tls_at("/start"));
    const auto answer = cloud::http::read_capped(handle, 1024);
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(gateway().request_count(), 1u);
  }
}

}  // namespace

// Calendar address normalisation and its database-free command.
#include <gtest/gtest.h>

#include "core/feeds/feeds_address.h"
#include "core/base/json_io.h"
#include "core/binding/library_core.hpp"

namespace orvane {
namespace {

constexpr const char* kSpaces = "The calendar address can't contain spaces";
constexpr const char* kChars = "The calendar address has characters that can't be in an address";
constexpr const char* kScheme = "The calendar address must start with https://";
constexpr const char* kUser = "The calendar address can't contain a user name or password";
constexpr const char* kPort = "That calendar address has a port that can't be right";
constexpr const char* kHost = "That calendar address has no host";

TEST(FeedsAddress, AcceptedAddressesAndTheirForm) {
  struct Case {
    std::string in;
    const char* url;
    const char* host;
  };
  const Case cases[] = {
      {"  webcal://Example.ORG/School/Cal.ics  ", "https://example.org/School/Cal.ics", "example.org"},
      {"webcals://calendar.example.edu:8443/Feed?View=Week#x", "https://calendar.example.edu:8443/Feed?View=Week#x",
       "calendar.example.edu"},
      {"HTTPS://EXAMPLE.ORG", "https://example.org", "example.org"},
      {"https://example.org:65535/a", "https://example.org:65535/a", "example.org"},
      {"https://example.org:080/a", "https://example.org:080/a", "example.org"},
      {"https://LocalHost:8080/x", "https://localhost:8080/x", "localhost"},
      {"\thttps://example.org/a@b?c=<d>\t", "https://example.org/a@b?c=<d>", "example.org"},
      {"https://\xC3\x89xample.org/", "https://\xC3\x89xample.org/", "\xC3\x89xample.org"},
  };
  for (const Case& c : cases) {
    auto r = feeds_normalize_url(c.in);
    ASSERT_TRUE(r.ok()) << c.in << ": " << r.error().text;
    EXPECT_EQ(r->url, c.url);
    EXPECT_EQ(r->host, c.host);
  }
}

TEST(FeedsAddress, RefusedAddressesNameTheRuleButNotTheAddress) {
  struct Case {
    std::string in;
    const char* message;
  };
  const Case cases[] = {
      {"", "Calendar address is required"},
      {" \xC2\xA0\t", "Calendar address is required"},
      {"https://example.org/my cal.ics", kSpaces},
      {"https://example.org/\xC2\xA0secret", kSpaces},
      {"https://example.org/\x01secret", kChars},
      {"https://example.org/\x7Fsecret", kChars},
      {"http://example.org/cal.ics", kScheme},
      {"example.org/cal.ics", kScheme},
      {"https://user:secret@example.org:99999/cal", kUser},
      {"https://example.org:0/", kPort},
      {"https://example.org:65536/", kPort},
      {"https://example.org:123456/", kPort},
      {"https://example.org:8a/", kPort},
      {"https://example.org:/", kPort},
      {"https://[::1]:8080/", kPort},
      {"https://[::1]/", kPort},
      {"https://:443/x", kHost},
      {"https:///x", kHost},
      {"https://.example.org/", kHost},
      {"https://example.org./", kHost},
      {"https://example..org/", kHost},
      {"https://intranet/cal", kHost},
  };
  for (const Case& c : cases) {
    auto r = feeds_normalize_url(c.in);
    ASSERT_FALSE(r.ok()) << c.in;
    EXPECT_EQ(r.error().kind, ErrorKind::Value);
    EXPECT_EQ(r.error().text, c.message) << c.in;
    EXPECT_EQ(r.error().text.find("secret"), std::string::npos);
  }
}

TEST(FeedsAddress, LengthsCountCharacters) {
  const std::string prefix = "https://example.org/";
  EXPECT_TRUE(feeds_normalize_url(prefix + std::string(2000 - prefix.size(), 'a')).ok());
  auto too_long = feeds_normalize_url(prefix + std::string(2001 - prefix.size(), 'a'));
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error().text, "Calendar address is too long (2000 characters at most)");
  std::string two_byte;
  for (int i = 0; i < 1500; ++i) two_byte += "\xC3\xA9";
  EXPECT_TRUE(feeds_normalize_url(prefix + two_byte).ok());

  std::string host(296, 'h');
  host += ".org";
  auto r = feeds_normalize_url("https://" + host + "/x");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->url, "https://" + host + "/x");
  EXPECT_EQ(r->host, host.substr(0, 255));
}

TEST(FeedsAddress, CommandAnswersOneIdForTwoSpellings) {
  Json a = Json::parse(orvane_core::call_pure("feeds.normalize_url", R"({"url":"webcal://Example.ORG/Cal.ics"})"));
  Json b = Json::parse(orvane_core::call_pure("feeds.normalize_url", R"({"url":"https://example.org/Cal.ics"})"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a["url"], "https://example.org/Cal.ics");
  EXPECT_EQ(a["host"], "example.org");
  // The name-based (SHA-1, version 5) id under the import namespace, the same on every device.
  EXPECT_EQ(a["id"], "6aa5f1c9-1595-5f8b-ba3b-518af8a4e191");
  EXPECT_NE(feeds_url_id("https://example.org/cal.ics"), a["id"].get<std::string>());
  try {
    orvane_core::call_pure("feeds.normalize_url", R"({"url":5})");
    ADD_FAILURE() << "a number was accepted";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("missing string argument 'url'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orvane

// Fetching the update feed from the test backend's gateway (alone, without PostgreSQL) and from
// files: what is sent, what gives an entry, and what gives none and why.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "tests/cloud/cloud_test_support.h"
#include "tests/support/app_test_support.h"
#include "updates/update_feed.h"
#include "updates/versions.h"

namespace updates {
namespace {

using app_testing::TempDir;

// A raw string, so the \n in the notes reaches the parser as a JSON escape. The blanks around the
// version, the null floor, the absent digest and windows standing before macos are each checked by
// a test below.
const std::string kFeed = R"({"version": " 1.8.0 ", "notes": "# Orvane 1.8.0\nNew", "dmg_url": "https://d.example/o.dmg",
  "assets": {"windows": "https://w.example/o.exe", "macos": "https://m.example/o.dmg"}, "critical_below": null,
  "published_at": "2026-12-01", "mac_zip_url": "https://z.example/o.zip", "min_os": "13.0", "name": "Orvane"})";

// Two kinds of failure are kept apart here: a feed that cannot be had gives an empty optional,
// while a document that is no object, or an address without a scheme, throws FeedError.
class UpdateFetch : public cloud_testing::AloneGatewayTest {
 protected:
  std::optional<UpdateInfo> fetch(const std::string& url, double timeout = 8.0) {
    return fetch_update(url, {.timeout = timeout});
  }
};

TEST_F(UpdateFetch, SendsTheAgentAndAcceptAndReadsTheEntry) {
  gateway().answer("/latest.json", {.body = kFeed});
  // The five-minute step the request should carry, taken before it is sent. The clock may pass
  // into the next step meanwhile, so before + 1 is accepted further down.
  const double before = std::floor(
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() / 300.0);
  const auto info = fetch(tls_at("/latest.json"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version(), "1.8.0");
  EXPECT_EQ(info->dmg_url(), "https://d.example/o.dmg");
  // The assets keep the order of the document, windows first, and are not sorted by name.
  EXPECT_EQ(info->assets(), (std::vector<UpdateInfo::Asset>{{"windows", "https://w.example/o.exe"},
                                                             {"macos", "https://m.example/o.dmg"}}));
  EXPECT_EQ(info->critical_below(), "");
  EXPECT_EQ(info->mac_zip_sha256(), "");
  const auto requests = gateway().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].header("User-Agent"), user_agent());
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  // Not offering any encoding means the client does not invite a compressed body.
  EXPECT_FALSE(requests[0].has_header("Accept-Encoding"));
  const std::string target = requests[0].target;
  ASSERT_EQ(target.rfind("/latest.json?t=", 0), 0u) << target;
  const double bucket = std::stod(target.substr(std::string("/latest.json?t=").size()));
  EXPECT_TRUE(bucket == before || bucket == before + 1) << target;
  // The entry remembers the address that was really asked for, cache marker included, not the one
  // passed in.
  EXPECT_EQ(info->feed_url(), tls_at(target));
}

TEST_F(UpdateFetch, AnswersThatGiveNoEntryAndWhy) {
  // Fills the feed up to exactly 1048576 bytes. Blanks after the closing brace are valid JSON, so
  // size alone separates this case from the one with a byte more.
  const std::string padded = kFeed + std::string(1048576 - kFeed.size(), ' ');
  using enum FeedMiss;
  // Some rows hold a good feed that must still be refused: the 404 for its status, the announced
  // 1048577 for its header although the body is short. The redirect points at a port where nothing
  // listens, yet counts as Refused and not Unreachable, so it was never followed. The deep nesting
  // must end as a miss, not exhaust the stack.
  const struct {
    const char* name;
    test_backend::Override answer;
    std::optional<FeedMiss> miss;  // none: an entry
  } cases[] = {
      {"exactly the cap", {.body = padded}, std::nullopt},
      {"one byte more", {.body = padded + " "}, TooLarge},
      {"a Content-Length over the cap", {.body = kFeed, .content_length = "1048577"}, TooLarge},
      {"a byte-order mark", {.body = "\xEF\xBB\xBF" + kFeed}, NotAFeed},
      {"invalid UTF-8 in a string", {.body = R"({"version": "1.8\xff", "dmg_url": "https://d"})"}, NotAFeed},
      {"an empty dmg_url", {.body = R"({"version": "1.8.0", "dmg_url": " "})"}, NoEntry},
      {"no version", {.body = R"({"dmg_url": "https://d"})"}, NoEntry},
      {"not JSON", {.body = "<html>"}, NotAFeed},
      {"100,000 open brackets", {.body = "{\"a\":" + std::string(100000, '[')}, NotAFeed},
      {"404", {.status = 404, .body = kFeed}, Refused},
      {"a redirect to plain http",
       {.status = 302, .headers = {{"Location", "http://127.0.0.1:1/latest.json"}}},
       Refused},
      {"closed without an answer", {.close_without_answer = true}, Unreachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gateway().reset();
    gateway().answer("/latest.json", c.answer);
    const FeedAnswer got = read_update_feed(tls_at("/latest.json"));
    EXPECT_EQ(got.entry.has_value(), !c.miss);
    // The reason is compared only where no entry is expected.
    if (c.miss) {
      EXPECT_EQ(got.miss, *c.miss);
    }
  }
  // Nothing listens on port 1 of loopback.
  EXPECT_EQ(read_update_feed("https://127.0.0.1:1/latest.json").miss, Unreachable);
}

TEST_F(UpdateFetch, OddMembersAndOrder) {
  // Members of an unexpected type do not spoil the entry: the number becomes "2", an array of
  // assets counts as none, false gives an empty floor, and an object as notes is kept as compact
  // JSON text.
  gateway().answer("/latest.json", {.body = R"({"version": 2, "dmg_url": "https://d", "assets": ["x"],
                                               "critical_below": false, "notes": {"a": [1]}})"});
  const auto info = fetch(tls_at("/latest.json"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->version(), "2");
  EXPECT_TRUE(info->assets().empty());
  EXPECT_EQ(info->critical_below(), "");
  EXPECT_EQ(info->notes(), R"({"a":[1]})");
  // Valid JSON, but no object at the top. That throws instead of giving an empty result.
  gateway().answer("/latest.json", {.body = "[1, 2]"});
  EXPECT_THROW(fetch(tls_at("/latest.json")), FeedError);
}

TEST_F(UpdateFetch, RedirectsStallsAndStops) {
  gateway().answer("/moved", {.status = 302, .headers = {{"Location", tls_at("/latest.json")}}});
  gateway().answer("/latest.json", {.body = kFeed});
  EXPECT_TRUE(fetch(tls_at("/moved")));
  // The addresses hop0 to hop5 each point to the next, so reaching hop6 takes six redirects, one
  // more than is followed.
  for (int i = 0; i < 6; ++i)
    gateway().answer("/hop" + std::to_string(i), {.status = 302, .headers = {{"Location", tls_at("/hop" + std::to_string(i + 1))}}});
  gateway().answer("/hop6", {.body = kFeed});
  EXPECT_FALSE(fetch(tls_at("/hop0")));  // a sixth redirect
  // Replacing the second hop shortens the same chain to two redirects, which shows that its length
  // was the trouble.
  gateway().answer("/hop1", {.status = 302, .headers = {{"Location", tls_at("/latest.json")}}});
  EXPECT_TRUE(fetch(tls_at("/hop0")));

  gateway().answer("/slow", {.body = kFeed, .stall_after_headers = true});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(fetch(tls_at("/slow"), 1.0));
  // Six seconds leave a slow machine some room above the one-second timeout but stay under the
  // default of eight, so the value passed in must have taken effect.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
  gateway().reset();

  gateway().answer("/held", {.hold = true});
  std::stop_source stop;
  // The stop is requested before the fetch begins, and the result is empty, just as for a failed
  // fetch, rather than an exception.
  stop.request_stop();
  EXPECT_FALSE(fetch_update(tls_at("/held"), {.timeout = 8.0, .stop = stop.get_token()}));
  gateway().reset();
}

TEST_F(UpdateFetch, AddressesAndFiles) {
  // A blank address means that no feed is set: no exception, and as the next check shows, no
  // request either.
  EXPECT_FALSE(fetch("   "));
  EXPECT_EQ(gateway().request_count(), 0u);
  TempDir dir;
  app_testing::write_file(dir.file("latest.json"), kFeed);
  const auto info = fetch("file://" + dir.file("latest.json").string());
  ASSERT_TRUE(info);
  // A file's address gets no cache marker and comes back unchanged.
  EXPECT_EQ(info->feed_url(), "file://" + dir.file("latest.json").string());
  // Text without a scheme is no address at all and throws, while the ftp address below is well
  // formed but unsupported and simply gives no entry.
  EXPECT_THROW(fetch("latest.json"), FeedError);
  EXPECT_FALSE(fetch("ftp://127.0.0.1/latest.json"));
  // The writer's document reads back as the same release.
  app_testing::write_file(dir.file("written.json"),
                          build_latest_payload({.version = "v1.9.0", .notes = "n", .dmg_url = "https://d",
                                                .windows_url = "https://w", .critical_below = "v1.8"})
                              .dump());
  const auto written = fetch("file://" + dir.file("written.json").string());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->version(), "1.9.0");
  EXPECT_EQ(written->critical_below(), "1.8");
  // The macos asset was not passed to the writer by name; it is made from dmg_url and comes before
  // windows.
  EXPECT_EQ(written->assets(), (std::vector<UpdateInfo::Asset>{{"macos", "https://d"}, {"windows", "https://w"}}));
}

}  // namespace
}  // namespace updates

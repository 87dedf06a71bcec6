// The calendar download against the test backend's gateway over TLS: what it sends, how it
// reads each status and redirect, the connect-time check of where a redirect's name leads, the
// byte cap and gzip, the one deadline, and the sentence each failure shows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <backend/gateway.h>
#include <backend/gzip_bytes.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloud/http/http.h"
#include "imports/feed_fetch.h"
#include "system/identity.h"
#include "tests/cloud/cloud_test_support.h"

namespace feed_fetch {
namespace {

using namespace std::chrono_literals;
using test_backend::Certificate;
using test_backend::Gateway;
using test_backend::Override;
using test_backend::printed;

constexpr const char* kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n";

std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const FeedFetchError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no FeedFetchError raised";
  return "";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FeedFetch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(cloud_testing::trust_test_authority()); }

  // The person's server on 127.0.0.1, addressed by its number.
  std::unique_ptr<Gateway> server = Gateway::alone();
  std::string at(const std::string& path) const { return server->tls_url() + path; }

  // A public server: "feeds.test" and "other.test" on 127.0.0.2, which counts as not local.
  std::unique_ptr<Gateway> feeds = Gateway::alone("127.0.0.2");
  std::string port() const { return std::to_string(feeds->tls_port()); }
  std::string on_feeds(const std::string& name, const std::string& path) const {
    return "https://" + name + ":" + port() + path;
  }
  Transport net() const {
    Transport t;
    t.resolve = {"feeds.test:" + port() + ":127.0.0.2", "other.test:" + port() + ":127.0.0.2"};
    t.not_local = {"127.0.0.2"};
    return t;
  }
};

TEST_F(FeedFetch, SendsExactlyItsHeadersAndOnlyThePathAndQuery) {
  server->answer("*", {.body = kCalendar});
  const FetchResult plain = fetch_feed("https://user:secret@127.0.0.1:" + std::to_string(server->tls_port()));
  EXPECT_EQ(plain.body, kCalendar);
  EXPECT_FALSE(plain.not_modified());

  Transport t;
  // An address without a port reaches the gateway's port as 443 would.
  t.connect_to = {"feeds.test:443:127.0.0.1:" + std::to_string(server->tls_port())};
  fetch_feed("https://feeds.test/cal/../a%20b?x=1&y=%C3%A9#frag",
             {.etag = "\"v1\"", .last_modified = "Sat, 01 Mar 2025 12:00:00 GMT", .transport = &t});
  // Validators that could end their line, and empty ones, are not sent.
  fetch_feed(at("/p\xC3\xA9?q"), {.etag = "\"v\"\r\nX-Injected: 1", .last_modified = std::string("a\0b", 3)});
  fetch_feed(at("/e"), {.etag = "", .last_modified = ""});

  const auto log = server->requests();
  ASSERT_EQ(log.size(), 4u);
  const std::string agent = "Orvane/" + std::string(identity::VERSION);
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(log[0].target, "/");
  EXPECT_EQ(log[0].headers, (Headers{{"Host", "127.0.0.1:" + std::to_string(server->tls_port())},
                                     {"User-Agent", agent},
                                     {"Accept", "text/calendar, */*;q=0.5"},
                                     {"Accept-Encoding", "gzip"}}));
  EXPECT_EQ(log[1].target, "/cal/../a%20b?x=1&y=%C3%A9");
  EXPECT_EQ(log[1].headers, (Headers{{"Host", "feeds.test"},
                                     {"User-Agent", agent},
                                     {"Accept", "text/calendar, */*;q=0.5"},
                                     {"Accept-Encoding", "gzip"},
                                     {"If-None-Match", "\"v1\""},
                                     {"If-Modified-Since", "Sat, 01 Mar 2025 12:00:00 GMT"}}));
  EXPECT_EQ(log[2].target, "/p%C3%A9?q");
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(log[i].headers.size(), 4u) << printed(log[i]);
    EXPECT_FALSE(log[i].has_header("If-None-Match"));
    EXPECT_FALSE(log[i].has_header("If-Modified-Since"));
  }
  EXPECT_EQ(server->accepted(), log.size());
}

TEST_F(FeedFetch, ReadsEachStatus) {
  server->answer("/ok", {.headers = {{"ETag", "\"e2\""}, {"Last-Modified", ""}}, .body = kCalendar});
  const FetchResult ok = fetch_feed(at("/ok"), {.etag = "\"e1\""});
  EXPECT_EQ(ok.body, kCalendar);
  EXPECT_EQ(ok.etag, "\"e2\"");
  EXPECT_EQ(ok.last_modified, std::nullopt);

  server->answer("/same", {.status = 304, .headers = {{"ETag", "\"new\""}}});
  const FetchResult same = fetch_feed(at("/same"), {.etag = "\"e1\"", .last_modified = "Mon, 01 Dec 2025"});
  EXPECT_TRUE(same.not_modified());
  EXPECT_EQ(same.etag, "\"e1\"");
  EXPECT_EQ(same.last_modified, "Mon, 01 Dec 2025");

  const std::string refused = "). If you reset the feed link, use Change URL with the new one.";
  const std::vector<std::pair<int, std::string>> cases = {
      {304, "127.0.0.1 answered without sending the calendar. Try again."},
      {401, "127.0.0.1 refused to share this calendar (HTTP 401" + refused},
      {403, "127.0.0.1 refused to share this calendar (HTTP 403" + refused},
      {404, "127.0.0.1 couldn't find this calendar (HTTP 404" + refused},
      {410, "127.0.0.1 couldn't find this calendar (HTTP 410" + refused},
      {500, "127.0.0.1 had a problem (HTTP 500). Try again later."},
      {599, "127.0.0.1 had a problem (HTTP 599). Try again later."},
      {204, "127.0.0.1 answered with an error (HTTP 204)."},
      {418, "127.0.0.1 answered with an error (HTTP 418)."},
      {600, "127.0.0.1 answered with an error (HTTP 600)."},
      {300, "127.0.0.1 answered with an error (HTTP 300)."},
  };
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(status);
    server->answer("/s", {.status = status, .body = "not for reading"});
    // The address's path and query never reach the sentence.
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/s?token=secret")); }), text);
  }
}

TEST_F(FeedFetch, FollowsFiveRedirectsAndRefusesTheSixth) {
  for (int i = 0; i < 5; ++i) {
    feeds->answer("/r" + std::to_string(i), {.status = 301 + (i % 2), .headers = {{"Location", "/r" + std::to_string(i + 1)}}});
  }
  feeds->answer("/r5", {.body = kCalendar});
  const Transport t = net();
  EXPECT_EQ(fetch_feed(on_feeds("feeds.test", "/r0"), {.transport = &t}).body, kCalendar);
  EXPECT_EQ(feeds->request_count(), 6u);
  EXPECT_EQ(feeds->accepted(), 6u);

  feeds->answer("/r5", {.status = 308, .headers = {{"Location", on_feeds("other.test", "/r6")}}});
  EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/r0"), {.transport = &t}); }),
            "other.test redirected too many times.");

  for (const std::optional<std::string>& location : {std::optional<std::string>(""), std::optional<std::string>()}) {
    Override o{.status = 302};
    if (location) o.headers = {{"Location", *location}};
    feeds->answer("/nowhere", o);
    EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/nowhere"), {.transport = &t}); }),
              "feeds.test answered with a redirect that leads nowhere.");
  }
}

TEST_F(FeedFetch, KeepsValidatorsOnlyWhileHostAndPortStay) {
  Transport t = net();
  auto second = Gateway::alone("127.0.0.2");
  const std::string other_port = std::to_string(second->tls_port());
  t.resolve.push_back("feeds.test:" + other_port + ":127.0.0.2");
  t.connect_to = {"feeds.test:443:127.0.0.2:" + port()};
  feeds->answer("/away", {.status = 302, .headers = {{"Location", on_feeds("other.test", "/back")}}});
  feeds->answer("/back", {.status = 302, .headers = {{"Location", on_feeds("feeds.test", "/end")}}});
  feeds->answer("/case", {.status = 302, .headers = {{"Location", on_feeds("FEEDS.TEST", "/end")}}});
  feeds->answer("/port", {.status = 302, .headers = {{"Location", "https://feeds.test:" + other_port + "/end"}}});
  feeds->answer("/explicit", {.status = 302, .headers = {{"Location", "https://feeds.test:443/end"}}});
  feeds->answer("/end", {.status = 304});
  second->answer("/end", {.status = 304});

  const FetchOptions validators{.etag = "\"e\"", .last_modified = "Sat, 01 Mar 2025", .transport = &t};
  EXPECT_TRUE(fetch_feed(on_feeds("feeds.test", "/case"), validators).not_modified());
  EXPECT_TRUE(fetch_feed("https://feeds.test/explicit", validators).not_modified());
  EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/away"), validators); }),
            "feeds.test answered without sending the calendar. Try again.");
  EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/port"), validators); }),
            "feeds.test answered without sending the calendar. Try again.");

  const auto log = feeds->requests();
  ASSERT_EQ(log.size(), 8u);
  const std::vector<bool> conditional = {true, true, true, true, true, false, false, true};
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].has_header("If-None-Match"), conditional[i]) << printed(log[i]);
    EXPECT_EQ(log[i].has_header("If-Modified-Since"), conditional[i]);
  }
  ASSERT_EQ(second->request_count(), 1u);
  EXPECT_FALSE(second->requests()[0].has_header("If-None-Match"));
}

// A redirect's name is judged by the addresses its connection would reach, not by its text.
TEST_F(FeedFetch, NeverConnectsARedirectToThisComputerOrItsNetwork) {
  auto inside = Gateway::alone("127.0.0.1");
  const std::string inside_port = std::to_string(inside->tls_port());
  inside->answer("*", {.body = "inside"});
  feeds->answer("/in", {.status = 302, .headers = {{"Location", "https://inside.test:" + inside_port + "/admin"}}});
  const std::string local = "feeds.test sent Orvane to this computer or the local network, so it stopped.";
  for (const char* address : {"127.0.0.1", "[::1]", "[::ffff:127.0.0.1]", "10.0.0.1", "169.254.169.254", "0.0.0.0"}) {
    SCOPED_TRACE(address);
    Transport t = net();
    t.resolve.push_back("inside.test:" + inside_port + ":" + address);
    EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/in"), {.transport = &t}); }), local);
  }
  EXPECT_EQ(inside->accepted(), 0u);

  // A name with a local and a public address reaches the public one.
  Transport mixed = net();
  mixed.resolve.push_back("mixed.test:" + port() + ":127.0.0.1,127.0.0.2");
  feeds->answer("/mixed", {.status = 302, .headers = {{"Location", on_feeds("mixed.test", "/cal")}}});
  feeds->answer("/cal", {.body = kCalendar});
  EXPECT_EQ(fetch_feed(on_feeds("feeds.test", "/mixed"), {.transport = &mixed}).body, kCalendar);

  // The address the person typed is theirs to choose.
  EXPECT_EQ(fetch_feed(inside->tls_url() + "/").body, "inside");
}

TEST_F(FeedFetch, CapsTheBodyAsSentAndAsUnpacked) {
  const std::string cap_text = "This calendar is larger than 5 MB, which is more than Orvane can import.";
  server->answer("/full", {.body = std::string(MAX_BYTES, 'a')});
  EXPECT_EQ(fetch_feed(at("/full")).body->size(), MAX_BYTES);
  // Refused on the announced length alone: the body never comes.
  for (const std::string& length : {std::to_string(MAX_BYTES + 1), std::string(30, '9'), std::string(" 5242881 ")}) {
    server->answer("/big", {.content_length = length, .stall_after_headers = true});
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/big"), {.timeout = 5}); }), cap_text) << length;
  }
  server->answer("/bomb", {.headers = {{"Content-Encoding", "gzip"}}, .body = test_backend::gzip_zeros(100u << 20)});
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/bomb")); }), cap_text);

  // One and a half MiB reads as 1 MB.
  const std::size_t cap = 1572864;
  const std::string small_cap = "This calendar is larger than 1 MB, which is more than Orvane can import.";
  struct Framing {
    const char* name;
    Override o;
  };
  for (const Framing& f : {Framing{"length", {}}, Framing{"chunked", {.chunked = 100000}},
                           Framing{"to the close", {.close_delimited = true}}}) {
    SCOPED_TRACE(f.name);
    Override o = f.o;
    o.body = std::string(cap, 'b');
    server->answer("/edge", o);
    EXPECT_EQ(fetch_feed(at("/edge"), {.max_bytes = cap}).body->size(), cap);
    o.body += 'b';
    server->answer("/edge", o);
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/edge"), {.max_bytes = cap}); }), small_cap);
  }
  server->answer("/endless", {.endless_chunked = true});
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/endless"), {.max_bytes = cap}); }), small_cap);
  server->answer("/zipped", {.body = std::string(cap, 'z'), .gzip = true});
  EXPECT_EQ(fetch_feed(at("/zipped"), {.max_bytes = cap}).body->size(), cap);
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/zipped"), {.max_bytes = 1048575}); }),
            "This calendar is larger than 0 MB, which is more than Orvane can import.");
}

TEST_F(FeedFetch, UnpacksGzipOnlyWhenSoEncodedAndWhole) {
  const std::string packed = test_backend::gzip(kCalendar);
  for (const char* coding : {"gzip", "GZIP", " gzip "}) {
    server->answer("/c", {.headers = {{"Content-Encoding", coding}}, .body = packed});
    EXPECT_EQ(fetch_feed(at("/c")).body, kCalendar) << coding;
  }
  for (const char* coding : {"x-gzip", "deflate", "gzip, identity"}) {
    server->answer("/c", {.headers = {{"Content-Encoding", coding}}, .body = packed});
    EXPECT_EQ(fetch_feed(at("/c")).body, packed) << coding;
  }
  server->answer("/c", {.headers = {{"Content-Encoding", "gzip"}}, .body = ""});
  EXPECT_EQ(fetch_feed(at("/c")).body, "");
  server->answer("/c", {.body = kCalendar, .broken_gzip = true});
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/c")); }), "127.0.0.1 sent something that isn't a calendar.");
  // A stream that stops before its end would hand on a calendar with events missing.
  server->answer("/c", {.headers = {{"Content-Encoding", "gzip"}}, .body = packed.substr(0, packed.size() - 6)});
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/c")); }), "The download from 127.0.0.1 was cut off. Try again.");
}

// The unpacker the body reader feeds never holds more than the cap and one byte.
TEST(FeedGunzip, PieceByPieceOutputStopsOneBytePastTheCap) {
  const std::string bomb = test_backend::gzip_zeros(100u << 20);
  const std::size_t cap = 1u << 20;
  cloud::http::Gunzip unpacker;
  std::string out;
  for (std::size_t at = 0; at < bomb.size() && out.size() <= cap; at += CHUNK) {
    unpacker.feed(std::string_view(bomb).substr(at, CHUNK), out, cap + 1 - out.size());
    ASSERT_LE(out.size(), cap + 1);
  }
  EXPECT_EQ(out.size(), cap + 1);
  EXPECT_EQ(unpacker.state(), cloud::http::Gunzip::State::Open);
}

TEST_F(FeedFetch, OneDeadlineBoundsTheWholeDownload) {
  const std::string slow = "127.0.0.1 took too long to send the calendar.";
  std::vector<std::pair<const char*, Override>> cases = {
      {"silent", {.hold = true}},
      {"dripped head", {.body = kCalendar, .drip = 20ms}},
      {"dripped body", {.body = std::string(2000, 'd'), .drip = 2ms}},
      {"late last byte", {.body = kCalendar, .last_byte_delay = 1500ms}},
  };
  for (const auto& [name, o] : cases) {
    SCOPED_TRACE(name);
    server->answer("/t", o);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/t"), {.timeout = 0.8}); }), slow);
    EXPECT_LT(seconds_since(start), 1.5);
    server->reset();
  }
  // The first host is named, whichever hop ran out of time.
  feeds->answer("/hop", {.status = 302, .headers = {{"Location", on_feeds("other.test", "/stuck")}}});
  feeds->answer("/stuck", {.hold = true});
  const Transport t = net();
  EXPECT_EQ(failure_of([&] { fetch_feed(on_feeds("feeds.test", "/hop"), {.timeout = 0.8, .transport = &t}); }),
            "feeds.test took too long to send the calendar.");

  for (const double none : {0.0, -1.0}) {
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/t"), {.timeout = none}); }), "127.0.0.1 took too long to answer.");
  }
  EXPECT_EQ(server->accepted(), 0u);
}

TEST_F(FeedFetch, GivesUpAfterFifteenSecondsByDefault) {
  server->answer("*", {.hold = true});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure_of([&] { fetch_feed(at("/")); }), "127.0.0.1 took too long to send the calendar.");
  EXPECT_NEAR(seconds_since(start), TIMEOUT, 0.5);
}

TEST_F(FeedFetch, QuittingExpiresEveryDownload) {
  server->answer("*", {.hold = true});
  std::string failure;
  std::thread worker([&] { failure = failure_of([&] { fetch_feed(at("/")); }); });
  ASSERT_TRUE(server->wait_for_requests(1, 5s));
  const auto start = std::chrono::steady_clock::now();
  Deadline::expire_all();
  worker.join();
  EXPECT_EQ(failure, "127.0.0.1 took too long to send the calendar.");
  EXPECT_LT(seconds_since(start), 1.5);
}

TEST(FeedDeadline, RemainingFallsPastZeroAndCancelLeavesItAlone) {
  Deadline done(0.0);
  Deadline later(60.0);
  std::this_thread::sleep_for(20ms);
  EXPECT_LT(done.remaining(), -0.015);
  EXPECT_TRUE(done.check());
  EXPECT_FALSE(later.check());
  later.cancel();
  Deadline::expire_all();
  EXPECT_FALSE(later.expired.load());
}

TEST_F(FeedFetch, NamesEveryTransportFailureByTheHostAlone) {
  const int closed_port = [] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }();
  const std::string unreachable = "Can't reach 127.0.0.1. Check your connection and try again.";
  EXPECT_EQ(failure_of([&] { fetch_feed("https://127.0.0.1:" + std::to_string(closed_port) + "/"); }), unreachable);

  Override many_lines{.body = kCalendar};
  for (int i = 0; i < 100; ++i) many_lines.headers.emplace_back("X-Line-" + std::to_string(i), "1");
  const std::string cut = "The download from 127.0.0.1 was cut off. Try again.";
  struct Case {
    const char* name;
    Override o;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"closed unanswered", {.close_without_answer = true}, unreachable},
      {"a head of too many lines", many_lines, unreachable},
      {"a head line too long", {.headers = {{"X-Long", std::string(70000, 'l')}}, .body = kCalendar}, unreachable},
      {"reset mid-body", {.body = std::string(100000, 'r'), .reset_after = 1000}, cut},
      {"broken chunking", {.broken_chunked = true}, cut},
      {"short body", {.body = kCalendar, .content_length = "2000"}, cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->answer("*", c.o);
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/secret-path?token=secret")); }), c.text);
  }

  server->answer("*", {.body = kCalendar});
  for (const Certificate which :
       {Certificate::SelfSigned, Certificate::Untrusted, Certificate::WrongName, Certificate::Expired}) {
    server->set_certificate(which);
    EXPECT_EQ(failure_of([&] { fetch_feed(at("/")); }), "Couldn't make a secure connection to 127.0.0.1.");
  }
}

}  // namespace
}  // namespace feed_fetch

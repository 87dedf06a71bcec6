// The JSON call to the account backend: what it sends, how it reads every kind of answer, and
// where it refuses (size, redirects, time, names, certificates, plain http), over our gateway.
#include <gtest/gtest.h>

#include <backend/gzip_bytes.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloud/http/http.h"
#include "system/identity.h"
#include "tests/cloud/cloud_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hooks (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*on_malloc)(const volatile void*, std::size_t),
                                                         void (*on_free)(const volatile void*));
#endif

namespace {

using cloud::CloudError;
using cloud::http::JsonCall;
using cloud::http::request_json;
using cloud_testing::cloud_error_of;
using cloud_testing::timed_cloud_error_of;
using nlohmann::json;
using nlohmann::ordered_json;
using test_backend::Override;
using namespace std::chrono_literals;

// UNREACHABLE goes with status 0, which is offline; the other two mean that a server did answer
// and go with status 502.
constexpr const char* UNREACHABLE = "Can't reach the server";
constexpr const char* TOO_BIG = "The server sent more than expected";
constexpr const char* UNEXPECTED = "The server sent something unexpected";

// A JSON string text of exactly `size` bytes.
std::string json_text_of(std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; }

class RequestJson : public cloud_testing::AloneGatewayTest {};

// Each case programs one answer and checks the value, or the error's text and status. With an
// error status the body can only supply the text: broken gzip, HTML or too long a body falls back
// to "Server said" and the number, and the status stays as sent.
TEST_F(RequestJson, ReadsEveryKindOfAnswer) {
  struct Case {
    const char* what;
    Override answer;
    std::size_t max_bytes = cloud::http::MAX_JSON_BYTES;
    std::optional<ordered_json> value = std::nullopt;  // none: the call fails with `error` and `status`
    std::string error = {};
    int status = 0;
  };
  // This is over 70,000 bytes, so the cut at 65536 falls inside the pad and leaves unfinished
  // JSON. The message member lies in the part before the cut, yet it is not used.
  const std::string padded_error = R"({"message":"hidden","pad":")" + std::string(70000, 'x') + "\"}";
  // The quotes count towards the cap: json_text_of(64) decodes to 62 letters. The cases with a
  // Content-Length above the cap send a body of two bytes, so the refusal must come from the
  // header. With gzip the cap holds for the unpacked text. Designated initialisers have to follow
  // the order of the members in Case.
  const std::vector<Case> cases = {
      {.what = "204 is none", .answer = {.status = 204}, .value = ordered_json(nullptr)},
      {.what = "201 with an empty body is none", .answer = {.status = 201}, .value = ordered_json(nullptr)},
      {.what = "JSON null is none", .answer = {.body = "null"}, .value = ordered_json(nullptr)},
      {.what = "an object", .answer = {.body = R"({"a":[1,2],"b":"é"})"}, .value = ordered_json{{"a", {1, 2}}, {"b", "é"}}},
      {.what = "blanks are not an empty body", .answer = {.body = " \n "}, .error = UNEXPECTED, .status = 502},
      {.what = "exactly the cap", .answer = {.body = json_text_of(64)}, .max_bytes = 64,
       .value = ordered_json(std::string(62, 'a'))},
      {.what = "one byte past the cap", .answer = {.body = json_text_of(65)}, .max_bytes = 64, .error = TOO_BIG,
       .status = 502},
      {.what = "a Content-Length above the cap", .answer = {.body = "{}", .content_length = "1048577"},
       .error = TOO_BIG, .status = 502},
      {.what = "a huge Content-Length", .answer = {.body = "{}", .content_length = "99999999999999999999999"},
       .error = TOO_BIG, .status = 502},
      // Not all digits: no refusal ahead; curl still frames the body by it, and the body breaks off.
      {.what = "a Content-Length not all digits is not refused ahead",
       .answer = {.body = "{}", .content_length = "+1048577"}, .error = UNREACHABLE},
      {.what = "a Content-Length longer than the body", .answer = {.body = "[1]", .content_length = "10"},
       .error = UNREACHABLE},
      {.what = "gzip unpacking to exactly the cap", .answer = {.body = json_text_of(64), .gzip = true},
       .max_bytes = 64, .value = ordered_json(std::string(62, 'a'))},
      {.what = "gzip unpacking to one byte past the cap, however small on the wire",
       .answer = {.body = json_text_of(65), .gzip = true}, .max_bytes = 64, .error = TOO_BIG, .status = 502},
      {.what = "GZIP in capitals is unpacked",
       .answer = {.headers = {{"Content-Encoding", "GZIP"}}, .body = test_backend::gzip("[1]")},
       .value = ordered_json{1}},
      {.what = "deflate is parsed as sent", .answer = {.headers = {{"Content-Encoding", "deflate"}}, .body = "[1,2]"},
       .value = ordered_json{1, 2}},
      // The server answered, with something Orvane can't read: not offline.
      {.what = "a gzip label over no gzip data", .answer = {.body = "{}", .broken_gzip = true}, .error = UNEXPECTED,
       .status = 502},
      {.what = "an HTML page with 200",
       .answer = {.headers = {{"Content-Type", "text/html"}}, .body = "<html>hi</html>"}, .error = UNEXPECTED,
       .status = 502},
      {.what = "bad UTF-8 in a string", .answer = {.body = "\"\xff\""}, .error = UNEXPECTED, .status = 502},
      {.what = "JSON nested 100,000 deep", .answer = {.body = std::string(100000, '[') + std::string(100000, ']')},
       .error = UNEXPECTED, .status = 502},
      {.what = "error_description comes before error",
       .answer = {.status = 400, .body = R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})"},
       .error = "Invalid Refresh Token", .status = 400},
      {.what = "an empty msg gives way to message", .answer = {.status = 422, .body = R"({"msg":"","message":"bad value"})"},
       .error = "bad value", .status = 422},
      {.what = "an object under error is its JSON text", .answer = {.status = 409, .body = R"({"error":{"code":"x"}})"},
       .error = R"({"code":"x"})", .status = 409},
      {.what = "false, 0, [] and {} do not count",
       .answer = {.status = 400, .body = R"({"error_description":false,"msg":0,"message":[],"error":{}})"},
       .error = "Server said 400", .status = 400},
      {.what = "503 with an HTML page",
       .answer = {.status = 503, .headers = {{"Content-Type", "text/html"}}, .body = "<b>down</b>"},
       .error = "Server said 503", .status = 503},
      {.what = "503 with no body", .answer = {.status = 503}, .error = "Server said 503", .status = 503},
      {.what = "an error's gzip body is unpacked", .answer = {.status = 401, .body = R"({"msg":"expired"})", .gzip = true},
       .error = "expired", .status = 401},
      {.what = "an error's broken gzip body loses only its text",
       .answer = {.status = 500, .body = R"({"message":"x"})", .broken_gzip = true}, .error = "Server said 500",
       .status = 500},
      {.what = "an error's body is cut at 65536 bytes, not refused", .answer = {.status = 500, .body = padded_error},
       .error = "Server said 500", .status = 500},
      {.what = "an error's gzip body unpacking past 65536 bytes loses only its text",
       .answer = {.status = 502, .body = padded_error, .gzip = true}, .error = "Server said 502", .status = 502},
      {.what = "the cap of a success does not apply to an error body",
       .answer = {.status = 418, .body = R"({"msg":"teapot"})"}, .max_bytes = 4, .error = "teapot", .status = 418},
      {.what = "a redirect is an answer, not followed",
       .answer = {.status = 302, .headers = {{"Location", "/elsewhere"}}}, .error = "Server said 302", .status = 302},
      {.what = "a close without an answer", .answer = {.close_without_answer = true}, .error = UNREACHABLE},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    gateway().answer("/x", c.answer);
    JsonCall call;
    call.max_bytes = c.max_bytes;
    call.timeout = 5;
    // The test is whether the optional is set, and one holding JSON null is set: the 204 case
    // expects null back and not an error.
    if (c.value) {
      EXPECT_EQ(request_json("GET", at("/x"), call), *c.value);
    } else {
      const CloudError e = cloud_error_of([&] { request_json("GET", at("/x"), call); });
      EXPECT_EQ(std::string(e.what()), c.error);
      EXPECT_EQ(e.status(), c.status);
      EXPECT_EQ(e.offline(), c.status == 0);
    }
    // One request per case, also after a redirect or a connection closed without an answer: the
    // call neither follows nor tries again.
    EXPECT_EQ(gateway().request_count(), 1u);
  }
}

// A body is sent when it is set, not when it is truthy: false, 0, {} and [] go out with the JSON
// Content-Type. That type overrides the caller's, while the defaults for Accept and User-Agent
// give way to the caller's, and a name in other letter case, accept for Accept, still replaces the
// default.
TEST_F(RequestJson, SendsItsHeadersAndBody) {
  struct Case {
    const char* what;
    const char* method;
    JsonCall call;
    // Names not listed are not checked, so a case with an empty map looks at the method and the
    // body alone.
    std::map<std::string, std::optional<std::string>> headers;  // none: not sent
    std::string body;
  };
  const std::string agent = "Orvane/" + std::string(identity::VERSION);
  const std::vector<Case> cases = {
      {"the defaults, no body",
       "GET",
       {},
       {{"Accept", "application/json"},
        {"Accept-Encoding", "gzip"},
        {"User-Agent", agent},
        {"Content-Type", std::nullopt},
        {"Content-Length", std::nullopt},
        {"Expect", std::nullopt}},
       ""},
      {"a caller's Accept replaces the default", "GET", {.headers = {{"accept", "text/plain"}}},
       {{"Accept", "text/plain"}}, ""},
      {"a caller's User-Agent replaces the default", "GET", {.headers = {{"User-Agent", "probe"}}},
       {{"User-Agent", "probe"}}, ""},
      {"a caller's Content-Type gives way to a body's",
       "POST",
       {.headers = {{"Content-Type", "text/plain"}}, .body = ordered_json{{"a", 1}}},
       {{"Content-Type", "application/json"}},
       R"({"a":1})"},
      {"a caller's Content-Type stays without a body", "GET", {.headers = {{"Content-Type", "text/plain"}}},
       {{"Content-Type", "text/plain"}}, ""},
      {"false is a body", "POST", {.body = false}, {{"Content-Type", "application/json"}}, "false"},
      {"0 is a body", "PUT", {.body = 0}, {{"Content-Type", "application/json"}}, "0"},
      {"an empty object is a body", "POST", {.body = ordered_json::object()}, {{"Content-Type", "application/json"}},
       "{}"},
      {"an empty array is a body", "POST", {.body = ordered_json::array()}, {{"Content-Type", "application/json"}},
       "[]"},
      {"a POST without a body sends an empty one and no Content-Type",
       "POST",
       {},
       {{"Content-Type", std::nullopt}, {"Content-Length", "0"}},
       ""},
      {"the caller's member order", "POST", {.body = ordered_json{{"b", 1}, {"a", 2}}}, {}, R"({"b":1,"a":2})"},
      {"an empty header value is sent empty", "DELETE", {.headers = {{"Prefer", ""}}}, {{"Prefer", ""}}, ""},
      {"the key and the bearer as given",
       "GET",
       {.headers = {{"apikey", "k-1"}, {"Authorization", "Bearer t-1"}}},
       {{"apikey", "k-1"}, {"Authorization", "Bearer t-1"}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    gateway().answer("/x", {.status = 204});
    request_json(c.method, at("/x"), c.call);
    const auto sent = gateway().requests();
    ASSERT_EQ(sent.size(), 1u);
    const test_backend::Request& r = sent[0];
    EXPECT_EQ(r.method, c.method);
    for (const auto& [name, value] : c.headers) {
      SCOPED_TRACE(name);
      if (value) {
        EXPECT_EQ(r.header(name), *value);
        // The value alone would not show a default sent beside the caller's header, so the name
        // must occur exactly once.
        EXPECT_EQ(std::count_if(r.headers.begin(), r.headers.end(),
                                [&](const auto& h) { return test_backend::same_name(h.first, name); }),
                  1);
      } else {
        EXPECT_FALSE(r.has_header(name));
      }
    }
    EXPECT_EQ(r.body, c.body);
  }
}

TEST_F(RequestJson, TextOutsideAsciiTravelsAsUtf8Json) {
  gateway().answer("/x", {.status = 204});
  request_json("POST", at("/x"), {.body = ordered_json{{"name", "Zoë ✓"}}});
  EXPECT_EQ(json::parse(gateway().requests().at(0).body), (json{{"name", "Zoë ✓"}}));
}

// The map is filled once the whole body has come within the cap and before it is decoded: a body
// that is not JSON fails the call but leaves the headers, while a refused size or an error status
// leaves the map untouched.
TEST_F(RequestJson, ResponseHeadersComeOnlyWithAWholeSuccessBody) {
  // Filled beforehand to show both outcomes: on success date is overwritten and x-kept survives,
  // because the answer is merged in and the map is not cleared; on a refusal both entries stay as
  // they are.
  const std::map<std::string, std::string> kept = {{"date", "earlier"}, {"x-kept", "yes"}};
  struct Case {
    const char* what;
    Override answer;
    std::size_t max_bytes = cloud::http::MAX_JSON_BYTES;
    bool filled;
  };
  // Two ways past a cap of 8 with a body of 9 bytes: a plain Content-Length of 9 is refused at the
  // headers, while "+9" is not all digits, so the refusal has to wait for the counted bytes.
  const std::vector<Case> cases = {
      {.what = "a success",
       .answer = {.headers = {{"X-Count", "1"}, {"x-count", "2"}, {"X-Other", "o"}}, .body = "[]"},
       .filled = true},
      {.what = "a success whose body is not JSON", .answer = {.headers = {{"X-Count", "1"}}, .body = "<html>"},
       .filled = true},
      {.what = "a refusal", .answer = {.status = 500, .headers = {{"X-Count", "1"}}, .body = "{}"}, .filled = false},
      {.what = "a body refused by its Content-Length", .answer = {.headers = {{"X-Count", "1"}}, .body = json_text_of(9)},
       .max_bytes = 8, .filled = false},
      {.what = "a body refused by its count",
       .answer = {.headers = {{"X-Count", "1"}}, .body = json_text_of(9), .content_length = "+9"}, .max_bytes = 8,
       .filled = false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    // The fixed clock gives the answer's Date header the known value that is checked below.
    gateway().set_clock(std::chrono::system_clock::time_point(std::chrono::seconds(1740830400)));
    gateway().answer("/x", c.answer);
    std::map<std::string, std::string> headers = kept;
    try {
      // Some cases throw and some do not. The map is what matters here, so a CloudError is
      // dropped, while an exception of another type still fails the test.
      request_json("GET", at("/x"), {.max_bytes = c.max_bytes, .response_headers = &headers});
    } catch (const CloudError&) {
    }
    if (c.filled) {
      EXPECT_EQ(headers.at("date"), "Sat, 01 Mar 2025 12:00:00 GMT");  // the answer's replaces the kept one
      EXPECT_EQ(headers.at("x-kept"), "yes");
      // Names are stored in lower case, so X-Count and x-count share one entry and the later
      // value, 2, replaces the 1.
      EXPECT_EQ(headers.at("x-count"), std::string(c.answer.headers.size() > 1 ? "2" : "1"));
      EXPECT_EQ(headers.count("X-Count"), 0u);
      EXPECT_EQ(headers.at("content-type"), "application/json");
    } else {
      EXPECT_EQ(headers, kept);
    }
  }
}

// The announced 2,000,000 bytes are over the default cap, and the server goes silent after the
// headers. The refusal must rest on the header alone; waiting for the body would end in the 20 s
// timeout with another error.
TEST_F(RequestJson, AContentLengthPastTheCapIsRefusedWhileTheServerStalls) {
  gateway().answer("/x", {.body = "{}", .content_length = "2000000", .stall_after_headers = true});
  std::map<std::string, std::string> headers;
  const auto [e, took] = timed_cloud_error_of(
      [&] { request_json("GET", at("/x"), {.timeout = 20, .response_headers = &headers}); });
  EXPECT_EQ(std::string(e.what()), TOO_BIG);
  EXPECT_EQ(e.status(), 502);
  EXPECT_LT(took, 5.0);  // at the headers, not after the 20 s silence
  EXPECT_TRUE(headers.empty());
}

#if defined(__SANITIZE_ADDRESS__)
// Limits the record to the measured call. Both variables are atomic because the hook runs on
// whichever thread allocates, the gateway's included.
std::atomic<bool> measuring{false};
std::atomic<std::size_t> largest{0};
// This runs inside the allocator, so it must not allocate itself; it touches nothing but the
// atomics.
void on_malloc(const volatile void*, std::size_t size) {
  if (!measuring.load(std::memory_order_relaxed)) return;
  std::size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, and the loop ends once another thread has stored something as
  // large. With size 300 and seen 100, if another thread stores 500 meanwhile, seen becomes 500
  // and 300 is not written.
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}
void on_free(const volatile void*) {}
#endif

TEST_F(RequestJson, AGzipBombIsRefusedWithoutUnpackingPastTheCap) {
  const std::string bomb = test_backend::gzip_zeros(100u << 20);  // 100 MB of zeros, ~100 KB sent
  // A body of this size passes the default cap, as the 200,000 bytes of the deeply nested JSON
  // above do, so the refusal has to come from the unpacking.
  ASSERT_LT(bomb.size(), 200000u);
  gateway().answer("/x", {.headers = {{"Content-Encoding", "gzip"}}, .body = bomb});
#if defined(__SANITIZE_ADDRESS__)
  // Static, so that repeating the test in one process does not install the hooks a second time.
  // The installer returns 0 when it fails.
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  ASSERT_TRUE(hooked);
  largest = 0;
  measuring = true;
#endif
  const CloudError e = cloud_error_of([&] { request_json("GET", at("/x")); });
#if defined(__SANITIZE_ADDRESS__)
  // Switched off before the checks, whose own strings allocate too.
  measuring = false;
  // Every block of the call (the gateway's copy of the bomb included) is far below what unpacking
  // past the cap would take: the unpacked text never holds more than the cap and one byte (and
  // the string's closing NUL).
  EXPECT_LE(largest.load(), cloud::http::MAX_JSON_BYTES + 2);
#endif
  EXPECT_EQ(std::string(e.what()), TOO_BIG);
  EXPECT_EQ(e.status(), 502);
}

// /elsewhere would answer with a success, so a followed redirect would show as a missing error and
// as a second request. The call carries a bearer because following could take it to an address the
// server chose.
TEST_F(RequestJson, ARedirectIsNeverFollowed) {
  gateway().answer("/x", {.status = 302, .headers = {{"Location", at("/elsewhere")}}, .body = "{}"});
  gateway().answer("/elsewhere", {.body = R"({"followed":true})"});
  const CloudError e = cloud_error_of([&] {
    request_json("GET", at("/x"), {.headers = {{"Authorization", "Bearer secret"}}});
  });
  EXPECT_EQ(std::string(e.what()), "Server said 302");
  EXPECT_EQ(e.status(), 302);
  EXPECT_FALSE(e.offline());
  ASSERT_EQ(gateway().request_count(), 1u);
  EXPECT_EQ(gateway().requests()[0].path(), "/x");
}

// Covers silence before the headers and silence between headers and body. A complete set of
// headers does not make the call count as answered: it is still offline.
TEST_F(RequestJson, SilencePastTheTimeoutIsUnreachable) {
  struct Case {
    const char* what;
    Override answer;
  };
  const std::vector<Case> cases = {
      {"nothing at all", {.hold = true}},
      {"headers, then nothing", {.body = "{}", .stall_after_headers = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    gateway().answer("/x", c.answer);
    const auto [e, took] = timed_cloud_error_of([&] { request_json("GET", at("/x"), {.timeout = 1}); });
    EXPECT_EQ(std::string(e.what()), UNREACHABLE);
    EXPECT_TRUE(e.offline());
    // Slightly under the 1 s asked, to leave room for the clocks; a call that failed at once would
    // be caught here.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 4.0);  // curl looks in about once a second while nothing moves
  }
}

TEST_F(RequestJson, TheTimeoutBoundsEachSilenceNotTheWholeExchange) {
  // 1.3 s before the headers and 1.3 s before the body: 2.6 s in all under a 2 s limit.
  gateway().answer("/x", {.body = R"({"late":true})", .delay = 1300ms, .stall_after_headers = true});
  // On another thread, because this one has to release the body while the call waits for it.
  auto call = std::async(std::launch::async, [&] { return request_json("GET", at("/x"), {.timeout = 2}); });
  // The sleep is timed from the request's arrival, so starting the thread and connecting do not
  // eat into the two silences.
  ASSERT_TRUE(gateway().wait_for_requests(1, 5s));
  std::this_thread::sleep_for(2600ms);
  gateway().release();
  EXPECT_EQ(call.get(), (ordered_json{{"late", true}}));
}

TEST_F(RequestJson, TheDeadlineBoundsTheWholeExchangeHoweverItTrickles) {
  // The head, then a byte every 100 ms: never a silence, and 40 s for the whole body.
  gateway().answer("/x", {.body = "[" + std::string(398, ' ') + "]", .body_drip = 100ms});
  // A byte every 0.1 s keeps the 5 s silence limit from being reached, so the 1 s deadline has to
  // end the call, after about ten of the 400 bytes.
  const CloudError e = cloud_error_of([&] { request_json("GET", at("/x"), {.timeout = 5, .deadline = 1}); });
  EXPECT_EQ(std::string(e.what()), UNREACHABLE);
  EXPECT_TRUE(e.offline()) << "no whole answer came";
}

// The limit looks at the items of the outermost array and not inside them: [1,[2,3],{"a":[4,5]}]
// holds three and passes a limit of 3. With gzip the unpacked text is counted. An object passes
// uncounted, and an error status keeps its own message.
TEST_F(RequestJson, AnArrayOfMoreItemsThanAskedIsRefused) {
  struct Case {
    const char* what;
    Override answer;
    std::optional<ordered_json> value = std::nullopt;  // none: refused as more than expected
    std::string error = TOO_BIG;
  };
  const std::vector<Case> cases = {
      {.what = "as many as asked", .answer = {.body = "[1,[2,3],{\"a\":[4,5]}]"},
       .value = ordered_json::parse("[1,[2,3],{\"a\":[4,5]}]")},
      {.what = "one more", .answer = {.body = "[1,2,3,4]"}},
      {.what = "gzip: as many", .answer = {.body = "[1,2,3]", .gzip = true}, .value = ordered_json{1, 2, 3}},
      {.what = "gzip: one more", .answer = {.body = "[1,2,3,4]", .gzip = true}},
      {.what = "no array is the reader's to judge", .answer = {.body = R"({"a":[1,2,3,4]})"},
       .value = ordered_json{{"a", {1, 2, 3, 4}}}},
      {.what = "broken gzip", .answer = {.body = "[1,2,3,4]", .broken_gzip = true}, .error = UNEXPECTED},
      {.what = "an error's body is not counted", .answer = {.status = 500, .body = R"([{"message":"a"},2,3,4])"},
       .error = "Server said 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gateway().reset();
    gateway().answer("/x", c.answer);
    if (c.value) {
      EXPECT_EQ(request_json("GET", at("/x"), {.max_items = 3}), *c.value);
    } else {
      const CloudError e = cloud_error_of([&] { request_json("GET", at("/x"), {.max_items = 3}); });
      EXPECT_EQ(std::string(e.what()), c.error);
      EXPECT_FALSE(e.offline());
    }
  }
}

TEST_F(RequestJson, APageFarLongerThanAskedIsReadOnlyToTheCount) {
  // 1.4 million rows, 129 MB: under the pull's cap, for a request of 1,000.
  gateway().answer("/x", {.generated_rows = 1400000});
  const CloudError e = cloud_error_of([&] {
    // The larger byte cap keeps the size from ending the call first, so the refusal comes from the
    // 1,001st item.
    request_json("GET", at("/x"), {.max_bytes = cloud::http::MAX_PULL_BYTES, .max_items = 1000});
  });
  EXPECT_EQ(std::string(e.what()), TOO_BIG);
  EXPECT_EQ(e.status(), 502);
  // What the sockets' buffers hold beyond the 1,001st row, not the page.
  EXPECT_LT(gateway().generated_sent(), 32u << 20);
}

TEST_F(RequestJson, AStopTestEndsTheWait) {
  gateway().answer("/x", {.hold = true});
  // stop answers true from the first time it is asked. The call then ends with the same text as
  // for a server that can't be reached, so the text does not tell a caller which of the two
  // happened.
  const auto [e, took] = timed_cloud_error_of([&] { request_json("GET", at("/x"), {.stop = [] { return true; }}); });
  EXPECT_EQ(std::string(e.what()), UNREACHABLE);
  EXPECT_LT(took, 3.0);
}

TEST_F(RequestJson, UnreachableServersAreOffline) {
  // A port nobody listens on.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port is 0 and bind picks a free one; getsockname then writes the chosen port
  // back into address. The socket never listens and is closed before the call, so a connection to
  // that port is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ::close(fd);
  const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";

  struct Case {
    const char* what;
    std::string url;
    // Half a second for the cases refused before any lookup or connection, more for the one that
    // really tries to connect.
    double longest;
  };
  const std::vector<Case> cases = {
      {"a refused connection", closed, 3.0},
      // Never asked of a resolver: the reserved domain has no names.
      {"a host under .invalid", "https://orvane-backend.invalid/auth/v1/health", 0.5},
      {"plain http to a host that is not loopback", "http://[::ffff:127.0.0.1]:" + std::to_string(gateway().port()) + "/x",
       0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [e, took] = timed_cloud_error_of([&] { request_json("GET", c.url); });
    EXPECT_EQ(std::string(e.what()), UNREACHABLE);
    EXPECT_EQ(e.status(), 0);
    EXPECT_TRUE(e.offline());
    EXPECT_LT(took, c.longest);
  }
  // The mapped address would have reached the gateway: nothing connected.
  EXPECT_EQ(gateway().request_count(), 0u);
}

TEST_F(RequestJson, PlainHttpReachesOnlyLoopback) {
  gateway().answer("/x", {.body = "[1]"});
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(request_json("GET", "http://" + host + ":" + std::to_string(gateway().port()) + "/x"), ordered_json{1});
  }
  EXPECT_EQ(gateway().request_count(), 2u);
}

// A wrong name and an untrusted certificate both end as unreachable with status 0, because the
// handshake fails before any HTTP answer. The first call must succeed, or the refusals after it
// would prove nothing about the certificates.
TEST_F(RequestJson, TlsTrustsOnlyTheListAndTheRightName) {
  gateway().answer("/x", {.body = R"({"tls":true})"});
  EXPECT_EQ(request_json("GET", tls_at("/x")), (ordered_json{{"tls", true}}));
  for (const auto which : {test_backend::Certificate::WrongName, test_backend::Certificate::Untrusted}) {
    SCOPED_TRACE(static_cast<int>(which));
    // Changed between calls, so each call has to make a new connection; one kept from the first
    // call would not show the new certificate.
    gateway().set_certificate(which);
    const CloudError e = cloud_error_of([&] { request_json("GET", tls_at("/x")); });
    EXPECT_EQ(std::string(e.what()), UNREACHABLE);
    EXPECT_EQ(e.status(), 0);
  }
  EXPECT_EQ(gateway().request_count(), 1u);  // the refused handshakes asked nothing
}

// Input that can't be sent throws std::invalid_argument, which a handler for CloudError does not
// catch. It therefore can't be taken for a server that is offline or refuses.
TEST_F(RequestJson, RefusesWhatItCannotSend) {
  struct Case {
    const char* what;
    std::string method;
    std::string url;
    JsonCall call;
  };
  const std::string ok = at("/x");
  // The NUL is added as a char, since inside a literal it would end the string and leave a
  // well-formed address. The value with \r\n would put a line X-Injected: 1 into the request if it
  // were sent as given.
  const std::vector<Case> cases = {
      {"no address", "GET", "", {}},
      {"not an address", "GET", "not an address", {}},
      {"a scheme not asked", "GET", "ftp://127.0.0.1/x", {}},
      {"a NUL inside the address", "GET", std::string("http://127.0.0.1:1/a") + '\0' + "b", {}},
      {"a method with a blank", "GE T", ok, {}},
      {"a header name with a blank", "GET", ok, {.headers = {{"Bad Name", "v"}}}},
      {"a header value that would start another header", "GET", ok,
       {.headers = {{"apikey", "k\r\nX-Injected: 1"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(request_json(c.method, c.url, c.call), std::invalid_argument);
  }
  // The cases with a good address could have reached the gateway, so the count shows that they
  // were refused before a request was sent.
  EXPECT_EQ(gateway().request_count(), 0u);
}

}  // namespace

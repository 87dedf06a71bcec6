// The sign-in listener over a raw socket on a port of the system's choice: what each return
// records and answers, and how a wait ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloud/callback_server.h"
#include "tests/cloud/sign_in_test_support.h"

namespace {

using cloud::auth::CallbackServer;
using namespace sign_in_testing;
using namespace std::chrono_literals;

// The expected page is spelled out here in full, so a change to the served page must be made in
// this text too. It is compared byte for byte, and its size is the expected Content-Length.
const std::string SUCCESS_PAGE =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Orvane</title><style>"
    "html,body{height:100%;margin:0}"
    "body{background:#121214;color:#eee;font:16px -apple-system,BlinkMacSystemFont,\"Segoe UI\",sans-serif;"
    "display:flex;align-items:center;justify-content:center;text-align:center}"
    "h2{margin:0 0 8px}p{margin:0;color:#9a9aa3}"
    "</style></head><body><div><h2>You're signed in</h2><p>You can close this tab and go back to Orvane.</p>"
    "</div></body></html>\n";

// Each case has a listener of its own, with the wait running while this thread plays the browser.
// Port 0 lets the system pick a free port, so cases do not collide with each other or with a
// running program.
TEST(CallbackServer, EachReturnRecordsAndAnswersAsItShould) {
  struct Case {
    const char* what;
    std::string request;
    std::string status;              // the answer's status line; "" for a connection closed unanswered
    std::optional<std::string> code;  // what the wait returns; none with `error` empty: it goes on
    std::string error = {};
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  // 299 letters, one emoji written as four escaped bytes, and a final b make 301 code points. The
  // listener keeps 300, so the emoji stays whole and only the b is dropped. A limit counted in
  // bytes would have cut into the emoji.
  const std::string long_text = std::string(299, 'a') + "%F0%9F%98%80" + "b";
  // The path must match exactly, including case. A code wins over an error, and the first code
  // that is not empty is taken. In the failure text a control character becomes one blank, so
  // a%0D%0Ab%1B turns into a, two blanks, b and one blank, and a byte that is not UTF-8 becomes
  // U+FFFD. Requests that are no proper return, or that come from an image, leave the wait
  // running.
  const std::vector<Case> cases = {
      {"a trailing slash", "GET /callback/?code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      {"another case", "GET /Callback?code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      {"the icon", "GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      {"an image asks", "GET /callback?code=x HTTP/1.1\r\nSec-Fetch-Dest: image\r\n\r\n", "HTTP/1.0 204 No Content", {}},
      {"the page asks", "GET /callback?code=abc HTTP/1.1\r\nsec-fetch-dest:  document\r\n\r\n", "HTTP/1.0 200 OK",
       "abc"},
      {"no fetch header", "GET /callback?code=abc HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", "abc"},
      {"an empty code", "GET /callback?code= HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "Sign-in was cancelled"},
      {"code and error", "GET /callback?error=e&code=c1 HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "c1"},
      {"an error", "GET /callback?error=access_denied HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "access_denied"},
      {"its description wins", "GET /callback?error=access_denied&error_description=You+said+no HTTP/1.1\r\n\r\n",
       "HTTP/1.0 200 OK", {}, "You said no"},
      {"301 code points", "GET /callback?error_description=" + long_text + " HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {},
       std::string(299, 'a') + emoji},
      {"plus and escaped plus", "GET /callback?code=a+b%2Bc HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "a b+c"},
      {"a repeated code", "GET /callback?code=first&code=second HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "first"},
      {"an empty first code", "GET /callback?code=&code=second HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "second"},
      {"control characters", "GET /callback?error=a%0D%0Ab%1B HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "a  b "},
      {"bytes that are no UTF-8", "GET /callback?error=x%FF HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "x\xEF\xBF\xBD"},
      {"a post", "POST /callback?code=x HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.0 501 Not Implemented", {}},
      {"no request line", "\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"an oversized head", "GET /callback?code=x HTTP/1.1\r\nX: " + std::string(17000, 'y') + "\r\n\r\n", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallbackServer server(0);
    // The port is read before the wait starts, because port() gives 0 once the wait has closed the
    // listener.
    const int port = server.port();
    ASSERT_GT(port, 0);
    auto outcome = waiting(server, 20.0);
    const std::string answer = round_trip(port, c.request);
    EXPECT_EQ(status_of(answer), c.status);
    // With neither a code nor an error expected, the request must not have ended the wait.
    const bool goes_on = !c.code && c.error.empty();
    if (goes_on) {
      // Nothing was recorded: the next return still ends the wait with its own code.
      EXPECT_EQ(status_of(get(port, "/callback?code=after")), "HTTP/1.0 200 OK");
    }
    // This blocks until the wait is over. In the cases that go on, it is the second request above
    // that ends it, well before the 20 seconds run out.
    const Outcome got = outcome.get();
    if (goes_on) {
      EXPECT_EQ(got.code, "after");
    } else {
      EXPECT_EQ(got.code, c.code);
      EXPECT_EQ(got.error, c.error);
      if (!c.error.empty()) {
        EXPECT_EQ(got.status, -1);
        EXPECT_EQ(server.error(), c.error);
        // The failure text comes from the request's own query, so the page shows a fixed sentence
        // and the text reaches the program through error() alone.
        EXPECT_NE(answer.find("<h2>Sign-in didn't finish</h2><p>Go back to Orvane and try again.</p>"), std::string::npos);
        EXPECT_EQ(answer.find(c.error), std::string::npos) << "the failure text stays off the page";
      }
    }
    EXPECT_EQ(server.port(), 0) << "closed when the wait ended";
  }
}

TEST(CallbackServer, TheSuccessAnswerByteForByte) {
  CallbackServer server(0);
  auto outcome = waiting(server, 20.0);
  const std::string answer = get(server.port(), "/callback?code=c0de", "Sec-Fetch-Dest: document\r\n");
  EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        std::to_string(SUCCESS_PAGE.size()) + "\r\nConnection: close\r\n\r\n" + SUCCESS_PAGE);
  EXPECT_EQ(outcome.get().code, "c0de");
}

TEST(CallbackServer, ACancelSetBeforeServesNothingAndFreesThePort) {
  CallbackServer server(0);
  const int port = server.port();
  // A return waiting in the queue is not served.
  const int pending = connect_to(port);
  send_all(pending, "GET /callback?code=x HTTP/1.1\r\n\r\n");
  std::atomic<bool> cancel{true};
  // get() returns after the wait has ended, so the local cancel flag outlives its use by the wait.
  const Outcome got = waiting(server, 20.0, &cancel).get();
  EXPECT_EQ(got.error, "Sign-in cancelled");
  EXPECT_EQ(got.status, -1);
  EXPECT_FALSE(got.code);
  // An empty read means the connection was closed without a single byte of answer.
  EXPECT_EQ(read_all(pending), "");
  ::close(pending);
  EXPECT_FALSE(server.code());
  // Binding the same number again works only if the first listener has really let go of it, so a
  // user can retry a sign-in straight after cancelling.
  CallbackServer again(port);  // binds again at once
  EXPECT_EQ(again.port(), port);
}

TEST(CallbackServer, NoTimeLeftServesNothingAndClosesFirst) {
  CallbackServer server(0);
  const int port = server.port();
  const auto start = std::chrono::steady_clock::now();
  const Outcome got = waiting(server, 0.0).get();
  // With a limit of 0.0 the wait must return at once; the 300 ms leave room for starting it, not
  // for waiting on a connection.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(got.error, "Sign-in timed out");
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(connect_to(port), -1) << "nothing listens any more";
  // The wait has already closed the listener, so both calls find nothing left to close and must
  // still be harmless.
  server.close();  // again: quiet
  server.close();
}

// A browser may be quicker than the wait. The queued return is kept and served as soon as the wait
// begins, in contrast to the cancelled wait above, which drops it.
TEST(CallbackServer, AReturnSentBeforeTheWaitIsServed) {
  CallbackServer server(0);
  const int early = connect_to(server.port());
  send_all(early, "GET /callback?code=early HTTP/1.1\r\n\r\n");
  const Outcome got = waiting(server, 20.0).get();
  EXPECT_EQ(got.code, "early");
  EXPECT_EQ(status_of(read_all(early)), "HTTP/1.0 200 OK");
  ::close(early);
}

TEST(CallbackServer, ASilentConnectionHoldsACancelForFiveSecondsAtMost) {
  CallbackServer server(0);
  const int silent = connect_to(server.port());
  std::atomic<bool> cancel{false};
  const auto start = std::chrono::steady_clock::now();
  auto outcome = waiting(server, 60.0, &cancel);
  // The pause lets the wait accept the silent connection and begin reading it. If the cancel came
  // first, the wait would end at once and the lower bound below would fail.
  std::this_thread::sleep_for(200ms);
  cancel = true;
  const Outcome got = outcome.get();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(got.error, "Sign-in cancelled");
  // The flag is set after about 0.2 s but is not noticed while a connection is being read. The
  // read gives up after five seconds, so the whole lies between 4.0 and 6.5 s, far from the 60 s
  // limit.
  EXPECT_GT(seconds, 4.0) << "the silent connection was being read";
  EXPECT_LT(seconds, 6.5);
  EXPECT_EQ(read_all(silent), "") << "dropped without an answer";
  ::close(silent);
}

TEST(CallbackServer, AWaitEndsByItsDeadline) {
  CallbackServer server(0);
  const auto start = std::chrono::steady_clock::now();
  // Nobody connects here, so the deadline alone ends the wait. The lower bound sits slightly under
  // 0.9 s to allow for timer rounding.
  const Outcome got = waiting(server, 0.9).get();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(got.error, "Sign-in timed out");
  EXPECT_GT(seconds, 0.85);
  EXPECT_LT(seconds, 2.0);
}

}  // namespace

// The sign-in listener over raw sockets on a port of the system's choice: what each return
// records and answers, what only this sign-in's return may do, connections side by side, and how
// a wait ends.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "cloud/sign_in/callback_server.h"
#include "tests/cloud/sign_in/sign_in_test_support.h"

namespace {

using cloud::auth::CallbackServer;
using namespace sign_in_testing;
using namespace std::chrono_literals;

// Compared byte for byte below, closing newline included, and its size is the Content-Length the
// test expects. A change to the page the listener serves has to be made here too.
const std::string SUCCESS_PAGE =
    "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Orvane</title><style>"
    "html,body{height:100%;margin:0}"
    "body{background:#121214;color:#eee;font:16px -apple-system,BlinkMacSystemFont,\"Segoe UI\",sans-serif;"
    "display:flex;align-items:center;justify-content:center;text-align:center}"
    "h2{margin:0 0 8px}p{margin:0;color:#9a9aa3}"
    "</style></head><body><div><h2>You're signed in</h2><p>You can close this tab and go back to Orvane.</p>"
    "</div></body></html>\n";

// Only the part of the failure page that must appear. The tests search for it, so the markup
// around it is free to change.
const std::string FAILURE_PAGE_TEXT = "<h2>Sign-in didn't finish</h2><p>Go back to Orvane and try again.</p>";

// Whether `fd` has anything to read now.
bool answered_yet(int fd) {
  // MSG_PEEK leaves the byte in the queue, so a later read_all still gets the whole answer.
  // MSG_DONTWAIT makes an empty queue return -1 at once. A connection the peer has closed returns
  // 0, so it counts as not answered as well.
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// Each case gets a listener of its own, because the state differs per listener and the end of a
// wait closes the port. A case ends in one of three ways: a code, an error, or an answer that
// leaves the wait running, and the two flags built from `code` and `error` pick the checks.
TEST(CallbackServer, EachReturnRecordsAndAnswersAsItShould) {
  struct Case {
    const char* what;
    std::string request;  // "{state}": the listener's own value; "{short}": all of it but its last
    std::string status;   // the answer's status line; "" for a connection closed unanswered
    std::optional<std::string> code;  // what the wait returns; none with `error` empty: it goes on
    std::string error = {};
  };
  const std::string emoji = "\xF0\x9F\x98\x80";
  // 299 letters, one emoji written as four escaped bytes, and a final "b" make 301 code points.
  // The case below expects the "b" cut and the emoji whole, so the limit is 300 code points.
  // Counted in bytes, the same text would have been cut inside the emoji.
  const std::string long_text = std::string(299, 'a') + "%F0%9F%98%80" + "b";
  // Ends in "&", so a case only appends its own parameters and the rest of the request.
  const std::string ours = "GET /callback?state={state}&";
  const std::vector<Case> cases = {
      {"a trailing slash", "GET /callback/?state={state}&code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      {"another case", "GET /Callback?state={state}&code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      {"the icon", "GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.0 404 Not Found", {}},
      // Anything on this computer may ask: only this sign-in's own value counts.
      {"no state", "GET /callback?code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"another state", "GET /callback?state=forged&code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"its state cut short", "GET /callback?state={short}&code=x HTTP/1.1\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"a forged refusal", "GET /callback?error=access_denied HTTP/1.1\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"an image asks", ours + "code=x HTTP/1.1\r\nSec-Fetch-Dest: image\r\n\r\n", "HTTP/1.0 204 No Content", {}},
      {"the page asks", ours + "code=abc HTTP/1.1\r\nsec-fetch-dest:  document\r\n\r\n", "HTTP/1.0 200 OK", "abc"},
      {"no fetch header", ours + "code=abc HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK", "abc"},
      {"the state after the code", "GET /callback?code=abc&state={state} HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "abc"},
      {"an empty code", ours + "code= HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "Sign-in was cancelled"},
      {"code and error", ours + "error=e&code=c1 HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "c1"},
      {"an error", ours + "error=access_denied HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "access_denied"},
      {"its description wins", ours + "error=access_denied&error_description=You+said+no HTTP/1.1\r\n\r\n",
       "HTTP/1.0 200 OK", {}, "You said no"},
      {"301 code points", ours + "error_description=" + long_text + " HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {},
       std::string(299, 'a') + emoji},
      {"plus and escaped plus", ours + "code=a+b%2Bc HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "a b+c"},
      {"a repeated code", ours + "code=first&code=second HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "first"},
      {"an empty first code", ours + "code=&code=second HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", "second"},
      {"control characters", ours + "error=a%0D%0Ab%1B HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "a  b "},
      {"bytes that are no UTF-8", ours + "error=x%FF HTTP/1.1\r\n\r\n", "HTTP/1.0 200 OK", {}, "x\xEF\xBF\xBD"},
      {"a post", "POST /callback?state={state}&code=x HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.0 501 Not Implemented", {}},
      {"no request line", "\r\n\r\n", "HTTP/1.0 400 Bad Request", {}},
      {"an oversized head", ours + "code=x HTTP/1.1\r\nX: " + std::string(17000, 'y') + "\r\n\r\n", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallbackServer server(0);
    const int port = server.port();
    ASSERT_GT(port, 0);
    // "{short}" below is the first 42 characters, which is one short of the state only while the
    // state has 43.
    ASSERT_EQ(server.state().size(), 43u);
    std::string request = c.request;
    // The state exists only once the listener is built, so the table holds marks and they are
    // filled in here. Just the first occurrence of each mark is replaced, which suffices as no
    // case uses one twice.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{state}", server.state()},
                                      {"{short}", server.state().substr(0, 42)}}) {
      if (const auto at = request.find(mark); at != std::string::npos) request.replace(at, mark.size(), value);
    }
    // The wait has to run beside this thread, which plays the browser and must send its request
    // while the listener is serving.
    auto outcome = waiting(server, 20.0);
    const int fd = connect_to(port);
    send_all(fd, request);
    std::string answer;
    Outcome got;
    // The order differs by case. With a code, the answer is written only after finish(), so
    // reading first would block until the wait's outcome was lost. Refusals and errors are
    // answered without finish(), so they are read straight away, and their outcome is taken
    // further down.
    if (c.code) {
      // The return is held unanswered until the caller knows how the sign-in ended.
      got = outcome.get();
      EXPECT_FALSE(answered_yet(fd));
      server.finish(true);
      answer = read_all(fd);
      EXPECT_NE(answer.find("<h2>You're signed in</h2>"), std::string::npos);
    } else {
      answer = read_all(fd);
    }
    ::close(fd);
    EXPECT_EQ(status_of(answer), c.status);
    // Neither a code nor an error is expected, so the wait must still be running. Calling
    // outcome.get() for such a case before sending another return would block until the 20 s are
    // up.
    const bool goes_on = !c.code && c.error.empty();
    if (goes_on) {
      // Nothing was recorded: the next return still ends the wait with its own code.
      const int next = connect_to(port);
      // Carries the right state and a code not used in the table, so the outcome "after" can only
      // come from this second request.
      send_all(next, "GET /callback?state=" + server.state() + "&code=after HTTP/1.1\r\n\r\n");
      got = outcome.get();
      server.finish(true);
      EXPECT_EQ(status_of(read_all(next)), "HTTP/1.0 200 OK");
      ::close(next);
      EXPECT_EQ(got.code, "after");
      // The case without a request line is also answered 400, but it never named the callback
      // path, so it is left out of the check on the plain text answer.
      if (c.status == "HTTP/1.0 400 Bad Request" && c.request.find("/callback") != std::string::npos) {
        EXPECT_NE(answer.find("Content-Type: text/plain; charset=utf-8"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("signed in"), std::string::npos) << answer;
      }
    } else {
      // A future gives its value once. Cases with a code took it above, so only the error cases
      // still have to.
      if (!c.code) got = outcome.get();
      EXPECT_EQ(got.code, c.code);
      EXPECT_EQ(got.error, c.error);
      if (!c.error.empty()) {
        // An error that ends the wait carries no HTTP status of its own and reports -1, as the
        // cancelled and timed out waits below do.
        EXPECT_EQ(got.status, -1);
        EXPECT_EQ(server.error(), c.error);
        EXPECT_NE(answer.find(FAILURE_PAGE_TEXT), std::string::npos);
        // The text comes from the query of whoever made the request, so the page must show its
        // fixed wording and not repeat it.
        EXPECT_EQ(answer.find(c.error), std::string::npos) << "the failure text stays off the page";
      }
    }
    EXPECT_EQ(server.port(), 0) << "closed when the wait ended";
  }
}

TEST(CallbackServer, ThePageSaysHowTheExchangeEndedByteForByte) {
  // The return and its code are the same in both rounds. Only the argument of finish() differs, so
  // the page depends on how the exchange ended and not on the request.
  for (const bool signed_in : {true, false}) {
    SCOPED_TRACE(signed_in);
    CallbackServer server(0);
    // The state travels inside the redirect address itself, which is how the return comes to carry
    // it back.
    EXPECT_EQ(server.redirect_uri(),
              "http://127.0.0.1:" + std::to_string(server.port()) + "/callback?state=" + server.state());
    auto outcome = waiting(server, 20.0);
    const int fd = connect_to(server.port());
    send_all(fd, "GET /callback?state=" + server.state() + "&code=c0de HTTP/1.1\r\nSec-Fetch-Dest: document\r\n\r\n");
    EXPECT_EQ(outcome.get().code, "c0de");
    server.finish(signed_in);
    // In the round with false, a second call that counted would put "signed in" into the answer.
    // In the round with true, a second page would break the exact comparison.
    server.finish(true);  // once only
    const std::string answer = read_all(fd);
    ::close(fd);
    if (signed_in) {
      EXPECT_EQ(answer, "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                            std::to_string(SUCCESS_PAGE.size()) + "\r\nConnection: close\r\n\r\n" + SUCCESS_PAGE);
    } else {
      EXPECT_EQ(status_of(answer), "HTTP/1.0 200 OK");
      EXPECT_NE(answer.find(FAILURE_PAGE_TEXT), std::string::npos);
      EXPECT_EQ(answer.find("signed in"), std::string::npos);
    }
  }
  // Closed without a word: the held return goes unanswered.
  CallbackServer server(0);
  auto outcome = waiting(server, 20.0);
  const int fd = connect_to(server.port());
  send_all(fd, "GET /callback?state=" + server.state() + "&code=c HTTP/1.1\r\n\r\n");
  EXPECT_EQ(outcome.get().code, "c");
  // Takes the place of finish(): the held connection must end with zero bytes, not with either
  // page.
  server.close();
  EXPECT_EQ(read_all(fd), "");
  ::close(fd);
}

TEST(CallbackServer, EachSignInHasAValueOfItsOwn) {
  CallbackServer first(0);
  CallbackServer second(0);
  EXPECT_NE(first.state(), second.state());
  // The state is joined to the redirect address without escaping, so it may only use characters
  // that mean nothing special in a query.
  EXPECT_EQ(first.state().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
}

// The flag is looked at before any connection is served. The queued request has no state and would
// have been answered 400 if served, so an empty read shows that it was dropped.
TEST(CallbackServer, ACancelSetBeforeServesNothingAndFreesThePort) {
  CallbackServer server(0);
  const int port = server.port();
  // A return waiting in the queue is not served.
  const int pending = connect_to(port);
  send_all(pending, "GET /callback?code=x HTTP/1.1\r\n\r\n");
  // Passed by pointer, so it has to outlive the wait. The get() in the next statement returns
  // before it goes out of scope.
  std::atomic<bool> cancel{true};
  const Outcome got = waiting(server, 20.0, &cancel).get();
  EXPECT_EQ(got.error, "Sign-in cancelled");
  EXPECT_EQ(got.status, -1);
  EXPECT_FALSE(got.code);
  EXPECT_EQ(read_all(pending), "");
  ::close(pending);
  EXPECT_FALSE(server.code());
  // A port other than 0 asks for that very port. This succeeds only if the ended wait has released
  // it.
  CallbackServer again(port);  // binds again at once
  EXPECT_EQ(again.port(), port);
}

TEST(CallbackServer, NoTimeLeftServesNothingAndClosesFirst) {
  CallbackServer server(0);
  const int port = server.port();
  const auto start = std::chrono::steady_clock::now();
  const Outcome got = waiting(server, 0.0).get();
  // Leaves room for starting the wait on a slow machine, but not for a round of waiting for
  // connections.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(got.error, "Sign-in timed out");
  EXPECT_EQ(got.status, -1);
  EXPECT_EQ(connect_to(port), -1) << "nothing listens any more";
  server.close();  // again: quiet
  server.close();
}

// The constructor already listens, so the system accepts the connection and buffers the request
// before the wait begins. A browser that returns early is therefore not lost.
TEST(CallbackServer, AReturnSentBeforeTheWaitIsServed) {
  CallbackServer server(0);
  const int early = connect_to(server.port());
  send_all(early, "GET /callback?state=" + server.state() + "&code=early HTTP/1.1\r\n\r\n");
  const Outcome got = waiting(server, 20.0).get();
  EXPECT_EQ(got.code, "early");
  server.finish(true);
  EXPECT_EQ(status_of(read_all(early)), "HTTP/1.0 200 OK");
  ::close(early);
}

// With a serial listener giving each connection 5 s, the clients ahead of the browser would
// hold it past the wait's 20 s.
TEST(CallbackServer, StalledClientsAndAForgerHoldNothingUp) {
  // At 5 s a client, a serial listener would need 16 × 5 = 80 s or 70 × 5 = 350 s to reach the
  // browser, both past the 20 s.
  for (const int stalled : {16, 70}) {
    SCOPED_TRACE(stalled);
    CallbackServer server(0);
    auto outcome = waiting(server, 20.0);
    std::vector<int> slow;
    for (int i = 0; i < stalled; ++i) {
      slow.push_back(connect_to(server.port()));
      send_all(slow.back(), "GET /callback?state=");  // and never the rest of the line
    }
    const std::string forged = get(server.port(), "/callback?code=forged");
    EXPECT_EQ(status_of(forged), "HTTP/1.0 400 Bad Request");
    // A wait of 0 s only looks at the future. The forger has its answer by now, so a wait it had
    // ended by mistake would have a chance to show.
    EXPECT_EQ(outcome.wait_for(0s), std::future_status::timeout) << "the forger ended nothing";
    const int browser = connect_to(server.port());
    send_all(browser, "GET /callback?state=" + server.state() + "&code=real HTTP/1.1\r\n\r\n");
    const Outcome got = outcome.get();
    EXPECT_EQ(got.code, "real") << got.error;
    server.finish(true);
    EXPECT_NE(read_all(browser).find("You're signed in"), std::string::npos);
    ::close(browser);
    // Comes before the reads below, which return only when a connection ends. The stalled clients
    // never finish their request line, so they have no answer to read.
    server.close();
    for (const int fd : slow) {
      EXPECT_EQ(read_all(fd), "") << "dropped unanswered";
      ::close(fd);
    }
  }
}

TEST(CallbackServer, AWaitEndsByItsDeadline) {
  CallbackServer server(0);
  const auto start = std::chrono::steady_clock::now();
  // No client connects, so only the deadline can end this wait. A limit cut down to whole seconds
  // would turn 0.9 into 0 and fail the lower bound, while the upper bound leaves about a second
  // for a busy machine.
  const Outcome got = waiting(server, 0.9).get();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(got.error, "Sign-in timed out");
  EXPECT_GT(seconds, 0.85);
  EXPECT_LT(seconds, 2.0);
}

}  // namespace

// One libcurl exchange as every network caller of the application makes it: a fresh easy
// handle per call, the shared trust list, only the protocols asked, no redirect unless asked,
// a time limit on the connect, on each silence and, when asked, on the whole exchange, and a
// capped reader of the answer.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cloud::http {

// An error answer's body is read this far and no further, before and after unpacking.
inline constexpr std::size_t ERROR_BODY_BYTES = 65536;

struct HandleOptions {
  // The schemes the call may use, in curl's list form.
  std::string protocols = "http,https";
  // Redirect hops followed, https ones only; 0 follows none (the answer is the redirect).
  long redirects = 0;
  // Seconds: the connection attempt, and each wait for the next byte, not the whole exchange.
  double timeout = 25.0;
  // Asked while the exchange waits; true ends it as unreachable. The owner of the calling
  // worker thread telling it to stop (workers::stop_requested) ends it the same way.
  std::function<bool()> stop;
  // Seconds for the whole exchange from perform() on, however it trickles; none: no such limit.
  std::optional<double> deadline;
};

// The rule every whole-exchange limit keeps: the moment `seconds` from now is up (NaN allows
// nothing, a century stands for any longer allowance), and curl's own limit for the time left
// until `at`, never under 50 ms, so that a call with no time left still ends by curl's check.
std::chrono::steady_clock::time_point time_up_after(double seconds);
long limit_ms(std::chrono::steady_clock::time_point at);

// A curl easy handle set up for one exchange with `url`. Refuses, before any connection: an
// address curl cannot read or whose scheme was not asked (std::invalid_argument); plain http
// to a host that is not loopback (127.0.0.0/8, ::1, "localhost"), which would carry tokens in
// the clear, and a name under the reserved ".invalid" domain, which no resolver is asked for
// (CloudError "Can't reach the server", logged with why).
class Handle {
 public:
  Handle(const std::string& url, HandleOptions options = {});
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  CURL* get() const { return curl_.get(); }
  // "scheme://host[:port]" of the address: what a log line may name.
  const std::string& origin() const { return origin_; }

  // Runs the exchange; curl's result. After a failure, why() says what happened.
  CURLcode perform();
  // A short reason for the last failure (curl's own words, or the time limit or stop).
  std::string why(CURLcode code) const;

 private:
  static int progress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

  struct Free {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  };
  std::unique_ptr<CURLU, Free> url_;
  std::unique_ptr<CURL, Free> curl_;
  HandleOptions options_;
  std::string origin_;
  char error_[CURL_ERROR_SIZE] = {};
  // The silence watch: the bytes seen so far and when they last grew.
  curl_off_t moved_ = -1;
  std::chrono::steady_clock::time_point last_move_;
  // When the whole exchange's time is up.
  std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::time_point::max();
  bool timed_out_ = false;
  bool late_ = false;
  bool stopped_ = false;
};

// The final answer of an exchange.
struct Answer {
  long status = 0;
  // Its headers as received, in order (names as sent).
  std::vector<std::pair<std::string, std::string>> headers;
  // A 2xx answer's whole body; an error answer's first ERROR_BODY_BYTES.
  std::string body;
  // The caller's watch ended a 2xx body before its end: `body` holds what came until then.
  bool stopped = false;
};

// Sees each piece of a 2xx body as it arrives, the answer so far (its status and headers)
// beside it; false ends the exchange there.
using BodyWatch = std::function<bool(const Answer& head, std::string_view piece)>;

// Runs the handle's exchange and reads the answer; a redirect the handle may not follow (a
// hop past its count or to plain http) is the answer. A 2xx body past `limit` bytes raises
// CloudError("The server sent more than expected", 502): at once for an all-digit
// Content-Length above it, before any body byte, else as the count passes it, keeping no more
// than `limit` bytes. A `watch` that ends the body is no failure: the answer comes back
// `stopped`. An error answer's body is cut at ERROR_BODY_BYTES without refusal. A network
// failure raises CloudError("Can't reach the server"), logged with curl's reason.
Answer read_capped(Handle& handle, std::size_t limit, const BodyWatch& watch = {});

// 127.0.0.0/8, ::1 and "localhost" (a lower-case host name): the hosts reached without TLS.
bool is_loopback(std::string_view host);

// Whether a browser may be sent to `url`: an https address with a host, or plain http to a
// loopback host. Anything else (file:, a scheme some local program takes) is not a web page.
bool is_web_address(const std::string& url);

// curl's process-wide set-up, done once before the first handle.
void global_init();

// A header list for CURLOPT_HTTPHEADER, freed with its owner.
struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistFree>;
void append(Slist& list, const std::string& line);

// Whether a Content-Length value announces more than `limit` bytes: a run of ASCII digits
// (white space around it allowed) past it, a run too long for any integer included. Any other
// value announces nothing.
bool declared_length_exceeds(std::string_view value, std::size_t limit);

// One line of an answer's head as curl hands it to a header callback (its line break included):
// the status line, the empty line that ends the head, a field, or the continuation of the
// field before it. Values are trimmed of spaces and tabs.
struct HeadLine {
  enum class Kind { Status, End, Field, Continuation, Other };
  Kind kind = Kind::Other;
  long status = 0;  // a status line's code; 0 when it has none
  std::string_view name;
  std::string_view value;  // a field's value, or a continuation's text
};
HeadLine read_head_line(std::string_view raw);

// Header names and schemes compare without regard to ASCII case.
std::string lowered(std::string_view text);
bool same_name(std::string_view a, std::string_view b);

// Makes room in `text` for `more` bytes, doubling, but never holding more than `ceiling`.
void make_room(std::string& text, std::size_t more, std::size_t ceiling);

// The first value of a header, its name compared without case; empty when absent.
std::string header_value(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name);

}  // namespace cloud::http

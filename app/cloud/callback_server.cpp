/*
 * Runs the small HTTP listener that a browser sign-in returns to. The constructor binds and
 * listens, so the port is held before wait() is called; wait() then loops over serve_one(), which
 * takes one connection, reads its head, lets answer() judge it and sends the reply. answer() hands
 * its result back through code_ and error_, which wait() looks at after each round: a code is
 * returned, a failure text is thrown. A request that is not the browser's return sets neither, and
 * the loop goes on until the deadline.
 */
#include "cloud/callback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <vector>
#include <cstring>

#include "cloud/cloud_error.h"
#include "cloud/form_encoding.h"
#include "rules/code_points.h"
#include "system/diagnostics.h"
#include "system/worker_threads.h"

namespace cloud::auth {

namespace {

using Clock = std::chrono::steady_clock;

// Bounds one idle poll, so wait() gets back to its cancel flag and deadline this often while no
// browser connects.
constexpr int POLL_MS = 400;
// Each connection: its head must arrive within this, and each write may stall this long.
constexpr int CONNECTION_SECONDS = 5;
constexpr std::size_t MAX_HEAD_BYTES = 16384;
constexpr qsizetype MAX_ERROR_CODE_POINTS = 300;
constexpr int BACKLOG = 16;

constexpr const char* SUCCESS_TITLE = "You're signed in";
constexpr const char* SUCCESS_BODY = "You can close this tab and go back to Orvane.";
constexpr const char* FAILURE_TITLE = "Sign-in didn't finish";
constexpr const char* FAILURE_BODY = "Go back to Orvane and try again.";

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger("velora.cloud.auth");
  return logger;
}

std::string page(const char* title, const char* body) {
  return std::string(
             "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Orvane</title><style>"
             "html,body{height:100%;margin:0}"
             "body{background:#121214;color:#eee;font:16px -apple-system,BlinkMacSystemFont,\"Segoe UI\",sans-serif;"
             "display:flex;align-items:center;justify-content:center;text-align:center}"
             "h2{margin:0 0 8px}p{margin:0;color:#9a9aa3}"
             "</style></head><body><div><h2>") +
         title + "</h2><p>" + body + "</p></div></body></html>\n";
}

std::string reply(const char* status, const std::string& type = {}, const std::string& body = {}) {
  std::string out = std::string("HTTP/1.0 ") + status + "\r\n";
  if (!type.empty()) out += "Content-Type: " + type + "\r\n";
  // A 204 has no body by definition, so it goes out without a length.
  if (std::strncmp(status, "204", 3) != 0) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  return out + body;
}

// HTTP header names ignore case; folding A to Z by hand keeps the comparison independent of the
// locale.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The lines of a head, without their line ends ("\r\n" or a bare "\n").
std::vector<std::string_view> lines_of(std::string_view head) {
  std::vector<std::string_view> out;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    // read_head() cuts off the closing blank line, so the last line usually has no line end and is
    // kept here.
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return out;
}

// The first non-empty value of `key` in the decoded query.
std::optional<std::string> first_value(const form_encoding::Pairs& query, std::string_view key) {
  for (const auto& [k, v] : query)
    if (k == key && !v.empty()) return v;
  return std::nullopt;
}

// What the browser brought as text: the bytes read as UTF-8 (an ill-formed one as U+FFFD).
QString text_of(const std::string& bytes) { return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// A failure text fit to reach a message or a log line: at most 300 code points, no control
// characters (each becomes a space, so a text never turns empty).
std::string failure_text(const std::string& bytes) {
  QString text = code_points::first(text_of(bytes), MAX_ERROR_CODE_POINTS);
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    // Surrogate halves lie outside both ranges, so going through the text by UTF-16 unit cannot
    // break a character in two.
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) c = QLatin1Char(' ');
  }
  return text.toStdString();
}

void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
    // ends the process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // a peer gone or stalled past the limit: nothing to report
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// A request head up to its blank line, read within the connection's limit; none when it does
// not arrive whole in time or grows past the cap.
std::optional<std::string> read_head(int fd) {
  // One deadline covers the whole head: each poll below gets just the time left, so a peer sending
  // a byte at a time cannot stretch it.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(CONNECTION_SECONDS);
  std::string head;
  char buffer[4096];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    // The end mark may be split between two reads, so the search steps back three bytes, one less
    // than the longest mark. With 100 bytes held that end in "\r\n\r", a following "\n" is found
    // by searching from 97.
    const std::size_t scanned_from = head.size() < 3 ? 0 : head.size() - 3;
    head.append(buffer, static_cast<std::size_t>(got));
    for (const char* end : {"\r\n\r\n", "\n\n"}) {
      const std::size_t at = head.find(end, scanned_from);
      // The mark itself must fit under the cap: a four-byte mark at 16380 ends at 16384 and
      // passes, one at 16381 does not.
      if (at != std::string::npos && at + std::strlen(end) <= MAX_HEAD_BYTES) {
        head.resize(at);
        return head;
      }
    }
    if (head.size() >= MAX_HEAD_BYTES) return std::nullopt;
  }
}

}  // namespace

CallbackServer::CallbackServer(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const int one = 1;
  // The chain stops at the first step that fails. SO_REUSEADDR has to be set before bind() to
  // matter; it lets the port be taken again while connections of an earlier sign-in are still
  // winding down.
  const bool bound = fd >= 0 && inet_pton(AF_INET, std::string(config::LOOPBACK_HOST).c_str(), &address.sin_addr) == 1 &&
                     ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                     ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd, BACKLOG) == 0;
  socklen_t size = sizeof address;
  if (!bound || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    // The reason is copied first, because close() and the logging may change errno.
    const std::string why = std::strerror(errno);
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here.
    if (fd >= 0) ::close(fd);
    log().warning("the sign-in listener can't listen on " + std::string(config::LOOPBACK_HOST) + ":" +
                  std::to_string(port) + ": " + why);
    throw CloudError("Port " + std::to_string(port) +
                         " is busy, so sign-in can't listen for Google's reply. Close whatever is using it and try again.",
                     -1);
  }
  fd_ = fd;
  // Read back from the socket, since a `port` of 0 leaves the choice to the system.
  port_ = ntohs(address.sin_port);
}

CallbackServer::~CallbackServer() { close(); }

void CallbackServer::close() {
  // The exchange hands the descriptor to one caller; a later close(), such as the destructor's
  // after wait(), finds -1 and closes nothing.
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  port_ = 0;
}

std::string CallbackServer::wait(double timeout, const std::atomic<bool>* cancel) {
  struct Closer {
    CallbackServer& server;
    ~Closer() { server.close(); }
  } closer{*this};
  // Beyond a day is as good as forever; NaN and below zero wait not at all.
  const double seconds = std::clamp(std::isnan(timeout) ? 0.0 : timeout, 0.0, 86400.0 * 366);
  // A timeout of 0 gives a deadline already reached at the first loop test, so wait() throws
  // "Sign-in timed out" without serving a connection.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < deadline) {
    if ((cancel != nullptr && cancel->load()) || workers::stop_requested()) throw CloudError("Sign-in cancelled", -1);
    serve_one();
    // By now serve_one() has already tried to send the browser its page, so closing the listener
    // on return does not cut that off.
    if (code_ && !code_->empty()) return *code_;
    if (error_ && !error_->empty()) throw CloudError(*error_, -1);
  }
  throw CloudError("Sign-in timed out", -1);
}

void CallbackServer::serve_one() {
  const int listener = fd_.load();
  if (listener < 0) {
    ::poll(nullptr, 0, POLL_MS);  // closed under a wait: it runs out its time
    return;
  }
  pollfd p{listener, POLLIN, 0};
  if (::poll(&p, 1, POLL_MS) <= 0) return;
  // The listener is non-blocking, so a connection that vanished after the poll gives an error
  // here, not a hang. The accepted socket is blocking, which is why it gets time limits below.
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  const timeval limit{CONNECTION_SECONDS, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const std::optional<std::string> head = read_head(fd);
  if (!head) return;  // dropped without an answer
  // answer() records the code before anything is sent, so a browser that hangs up early does not
  // lose it.
  send_all(fd, answer(*head));
}

// The checks run from request line to method, path and fetch destination, and code_ or error_ is
// set after they have passed; a refused request leaves both as they were.
std::string CallbackServer::answer(std::string_view head) {
  const std::vector<std::string_view> lines = lines_of(head);
  std::vector<std::string_view> words;
  if (!lines.empty()) {
    std::string_view line = lines.front();
    while (!line.empty()) {
      const std::size_t space = line.find(' ');
      // A space at position 0 means an empty word, which is skipped, so repeated spaces between
      // words do no harm.
      if (space != 0) words.push_back(line.substr(0, space));
      if (space == std::string_view::npos) break;
      line.remove_prefix(space + 1);
    }
  }
  if (words.size() != 3 || !words[2].starts_with("HTTP/")) return reply("400 Bad Request");
  if (words[0] != "GET") return reply("501 Not Implemented");

  std::string_view target = words[1];
  target = target.substr(0, target.find('#'));
  const std::size_t mark = target.find('?');
  // For "/callback?code=abc" the path is "/callback" and the query "code=abc"; without a "?" the
  // path is the whole target.
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  if (path != "/callback") return reply("404 Not Found");

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    // A browser that does not send this header is still accepted, as the loop then ends without a
    // refusal.
    if (colon == std::string_view::npos || !same_name(lines[i].substr(0, colon), "Sec-Fetch-Dest")) continue;
    // A page's image or script asking for the address is not the browser's return.
    if (trimmed(lines[i].substr(colon + 1)) != "document") return reply("204 No Content");
    break;
  }

  const form_encoding::Pairs fields = form_encoding::decode(query);
  const char* title = SUCCESS_TITLE;
  const char* body = SUCCESS_BODY;
  // A code wins over any error fields beside it; an empty "code=" counts as absent, because
  // first_value() skips empty values.
  if (const auto code = first_value(fields, "code")) {
    code_ = text_of(*code).toStdString();
  } else {
    const auto description = first_value(fields, "error_description");
    // The longer description is preferred to the bare error code; with neither, the return is
    // taken as a cancelled sign-in.
    const auto error = description ? description : first_value(fields, "error");
    error_ = failure_text(error.value_or("Sign-in was cancelled"));
    title = FAILURE_TITLE;
    body = FAILURE_BODY;
  }
  // The page is built from the fixed texts alone, so nothing from the query is echoed into the
  // HTML.
  return reply("200 OK", "text/html; charset=utf-8", page(title, body));
}

}  // namespace cloud::auth

#include "cloud/sign_in/callback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "cloud/cloud_error.h"
#include "cloud/http/form_encoding.h"
#include "cloud/sign_in/pkce.h"
#include "rules/code_points.h"
#include "system/diagnostics.h"
#include "system/worker_threads.h"

namespace cloud::auth {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int POLL_MS = 400;
// Each connection's request head must arrive within this.
constexpr int CONNECTION_SECONDS = 5;
// The connections waited on at once.
constexpr std::size_t MAX_CLIENTS = 64;
constexpr int STATE_BYTES = 32;
constexpr std::size_t MAX_HEAD_BYTES = 16384;
constexpr qsizetype MAX_ERROR_CODE_POINTS = 300;
constexpr int BACKLOG = 64;

constexpr const char* SUCCESS_TITLE = "You're signed in";
constexpr const char* SUCCESS_BODY = "You can close this tab and go back to Orvane.";
constexpr const char* FAILURE_TITLE = "Sign-in didn't finish";
constexpr const char* FAILURE_BODY = "Go back to Orvane and try again.";
constexpr const char* NOT_OURS = "This isn't the sign-in Orvane is waiting for.\n";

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
  if (std::strncmp(status, "204", 3) != 0) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  return out + body;
}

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
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) c = QLatin1Char(' ');
  }
  return text.toStdString();
}

// Writes what fits at once: an answer is a page of some hundred bytes, which a fresh socket's
// buffer always takes, and a peer that reads nothing never holds the listener up.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;  // a peer gone or not reading: nothing to report
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Where the head in `text` ends (its blank line excluded), looking from `from`; none while it
// has not ended within MAX_HEAD_BYTES.
std::optional<std::size_t> head_end(const std::string& text, std::size_t from) {
  for (const char* end : {"\r\n\r\n", "\n\n"}) {
    const std::size_t at = text.find(end, from);
    if (at != std::string::npos && at + std::strlen(end) <= MAX_HEAD_BYTES) return at;
  }
  return std::nullopt;
}

// One connection while its request head arrives.
struct Client {
  int fd = -1;
  Clock::time_point due;
  std::string head;
  std::optional<std::size_t> end;  // where the head ends, once it has
  bool ready = true;               // something to read, or gone
};

// The connections of one wait, each closed when it goes.
class Clients {
 public:
  ~Clients() {
    for (const Client& c : list_) ::close(c.fd);
  }
  std::vector<Client>& list() { return list_; }
  // Takes `fd`; past the cap the oldest goes unanswered, so a flood cannot shut the browser out.
  void add(int fd) {
    if (list_.size() >= MAX_CLIENTS) drop(0);
    list_.push_back({fd, Clock::now() + std::chrono::seconds(CONNECTION_SECONDS), {}});
  }
  void drop(std::size_t at) {
    ::close(list_[at].fd);
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Out of the list, still open.
  int release(std::size_t at) {
    const int fd = list_[at].fd;
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(at));
    return fd;
  }
  std::vector<int> release_all() {
    std::vector<int> out;
    for (const Client& c : list_) out.push_back(c.fd);
    list_.clear();
    return out;
  }

 private:
  std::vector<Client> list_;
};

// Reads what `client` has sent so far; false when it is gone or its head grew past the cap.
bool read_more(Client& client) {
  char buffer[4096];
  while (true) {
    const ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (got == 0) return false;
    const std::size_t scanned_from = client.head.size() < 3 ? 0 : client.head.size() - 3;
    client.head.append(buffer, static_cast<std::size_t>(got));
    client.end = head_end(client.head, scanned_from);
    if (client.end) return true;
    if (client.head.size() >= MAX_HEAD_BYTES) return false;
  }
}

void close_all(std::vector<int>& fds) {
  for (const int fd : fds) ::close(fd);
  fds.clear();
}

}  // namespace

CallbackServer::CallbackServer(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const int one = 1;
  const bool bound = fd >= 0 && inet_pton(AF_INET, std::string(config::LOOPBACK_HOST).c_str(), &address.sin_addr) == 1 &&
                     ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                     ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd, BACKLOG) == 0;
  socklen_t size = sizeof address;
  if (!bound || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    log().warning("the sign-in listener can't listen on " + std::string(config::LOOPBACK_HOST) + ":" +
                  std::to_string(port) + ": " + why);
    throw CloudError("Port " + std::to_string(port) +
                         " is busy, so sign-in can't listen for Google's reply. Close whatever is using it and try again.",
                     -1);
  }
  fd_ = fd;
  port_ = ntohs(address.sin_port);
  state_ = random_text(STATE_BYTES);
}

std::string CallbackServer::redirect_uri() const {
  return "http://" + std::string(config::LOOPBACK_HOST) + ":" + std::to_string(port()) +
         std::string(config::CALLBACK_PATH) + "?state=" + state_;
}

CallbackServer::~CallbackServer() { close(); }

void CallbackServer::stop_listening() {
  const int fd = fd_.exchange(-1);
  if (fd >= 0) ::close(fd);
  port_ = 0;
}

void CallbackServer::close() {
  stop_listening();
  const int held = held_.exchange(-1);
  if (held >= 0) ::close(held);
  close_all(others_);
}

void CallbackServer::finish(bool signed_in) {
  const int held = held_.exchange(-1);
  if (held >= 0) {
    send_all(held, reply("200 OK", "text/html; charset=utf-8",
                         signed_in ? page(SUCCESS_TITLE, SUCCESS_BODY) : page(FAILURE_TITLE, FAILURE_BODY)));
    ::close(held);
  }
}

std::string CallbackServer::wait(double timeout, const std::atomic<bool>* cancel) {
  struct Closer {
    CallbackServer& server;
    ~Closer() { server.stop_listening(); }
  } closer{*this};
  Clients clients;
  // Beyond a day is as good as forever; NaN and below zero wait not at all.
  const double seconds = std::clamp(std::isnan(timeout) ? 0.0 : timeout, 0.0, 86400.0 * 366);
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<pollfd> watched;
  while (Clock::now() < deadline) {
    if ((cancel != nullptr && cancel->load()) || workers::stop_requested()) throw CloudError("Sign-in cancelled", -1);
    // The wait ends at the next poll, the next connection's limit or the deadline.
    Clock::time_point wake = std::min(deadline, Clock::now() + std::chrono::milliseconds(POLL_MS));
    for (const Client& c : clients.list()) wake = std::min(wake, c.due);
    const int listener = fd_.load();
    watched.clear();
    if (listener >= 0) watched.push_back({listener, POLLIN, 0});
    for (const Client& c : clients.list()) watched.push_back({c.fd, POLLIN, 0});
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now()).count();
    if (::poll(watched.data(), watched.size(), static_cast<int>(std::max<long long>(left, 0))) < 0 &&
        errno != EINTR) {
      continue;
    }
    const std::size_t first = listener >= 0 ? 1 : 0;
    for (std::size_t i = 0; i < clients.list().size(); ++i) clients.list()[i].ready = watched[first + i].revents != 0;
    if (listener >= 0 && (watched[0].revents & POLLIN) != 0) {
      for (int fd; (fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) clients.add(fd);
    }
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < clients.list().size();) {
      Client& c = clients.list()[i];
      if ((c.ready && !read_more(c)) || (!c.end && now >= c.due)) {
        clients.drop(i);  // gone, oversized or too slow: dropped without an answer
        continue;
      }
      if (!c.end) {
        ++i;
        continue;
      }
      const Verdict verdict = answer(std::string_view(c.head).substr(0, *c.end));
      if (verdict.hold) {
        held_ = clients.release(i);
        others_ = clients.release_all();
        return *code_;
      }
      send_all(c.fd, verdict.reply);
      clients.drop(i);
      if (error_ && !error_->empty()) throw CloudError(*error_, -1);
    }
  }
  throw CloudError("Sign-in timed out", -1);
}

CallbackServer::Verdict CallbackServer::answer(std::string_view head) {
  const std::vector<std::string_view> lines = lines_of(head);
  std::vector<std::string_view> words;
  if (!lines.empty()) {
    std::string_view line = lines.front();
    while (!line.empty()) {
      const std::size_t space = line.find(' ');
      if (space != 0) words.push_back(line.substr(0, space));
      if (space == std::string_view::npos) break;
      line.remove_prefix(space + 1);
    }
  }
  if (words.size() != 3 || !words[2].starts_with("HTTP/")) return {reply("400 Bad Request")};
  if (words[0] != "GET") return {reply("501 Not Implemented")};

  std::string_view target = words[1];
  target = target.substr(0, target.find('#'));
  const std::size_t mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  if (path != config::CALLBACK_PATH) return {reply("404 Not Found")};
  const form_encoding::Pairs fields = form_encoding::decode(query);
  // Anything else on this computer may ask for the address: only this sign-in's own return counts.
  const std::optional<std::string> state = first_value(fields, "state");
  if (!state || state->size() != state_.size() || CRYPTO_memcmp(state->data(), state_.data(), state_.size()) != 0) {
    return {reply("400 Bad Request", "text/plain; charset=utf-8", NOT_OURS)};
  }

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos || !same_name(lines[i].substr(0, colon), "Sec-Fetch-Dest")) continue;
    // A page's image or script asking for the address is not the browser's return.
    if (trimmed(lines[i].substr(colon + 1)) != "document") return {reply("204 No Content")};
    break;
  }

  if (const auto code = first_value(fields, "code")) {
    // Whether the sign-in worked is known once the code is exchanged: the page waits for it.
    code_ = text_of(*code).toStdString();
    return {.hold = true};
  }
  const auto description = first_value(fields, "error_description");
  const auto error = description ? description : first_value(fields, "error");
  error_ = failure_text(error.value_or("Sign-in was cancelled"));
  return {reply("200 OK", "text/html; charset=utf-8", page(FAILURE_TITLE, FAILURE_BODY))};
}

}  // namespace cloud::auth

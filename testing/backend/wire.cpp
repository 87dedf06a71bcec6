/*
 * Carries one HTTP/1.1 connection's bytes over a plain socket or TLS, and parses requests from
 * them. read_request() uses only the stream's read(), so both kinds go through the same parser. It
 * reads until the blank line, splits the head, then reads as much body as Content-Length states;
 * bytes past that are dropped and not kept for the next call. The streams leave the socket open
 * for its owner to close.
 */
#include "wire.h"

#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace test_backend::wire {

namespace {

// Compared before each read, so a head may pass it by up to one chunk before it is refused.
constexpr std::size_t MAX_HEAD = 64 * 1024;
constexpr std::size_t MAX_BODY = 64u << 20;

class Plain final : public Stream {
 public:
  explicit Plain(int fd) : Stream(fd) {}
  // A signal that interrupts the call is no failure, so it tries again; 0 means that the client
  // ended its side.
  long read(char* into, std::size_t size) override {
    while (true) {
      const ssize_t n = ::recv(fd_, into, size, 0);
      if (n >= 0 || errno != EINTR) return n;
    }
  }
  // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
  // write to a closed connection into a false return; without it SIGPIPE could end the whole
  // process.
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
};

class Tls final : public Stream {
 public:
  Tls(int fd, SSL* ssl) : Stream(fd), ssl_(ssl) {}
  ~Tls() override {
    // A clean end says so, so that a body that runs to the close is whole.
    if (!aborted_) SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ERR_clear_error();
  }
  // Only a TLS close from the client counts as the end (0). A connection cut without one gives -1.
  long read(char* into, std::size_t size) override {
    std::size_t got = 0;
    if (SSL_read_ex(ssl_, into, size, &got) == 1) return static_cast<long>(got);
    return SSL_get_error(ssl_, 0) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  // Without partial writes enabled, a blocking SSL_write_ex succeeds only once all bytes are
  // written, so `sent` needs no check.
  bool write(std::string_view bytes) override {
    std::size_t sent = 0;
    return bytes.empty() || SSL_write_ex(ssl_, bytes.data(), bytes.size(), &sent) == 1;
  }
  std::size_t buffered() const override { return static_cast<std::size_t>(SSL_pending(ssl_)); }

 private:
  SSL* ssl_;
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

// Must be called while the stream exists: the flag keeps the TLS destructor from sending its
// close. Lingering for zero seconds makes the later close of the socket drop unsent data and send
// a reset.
void Stream::abort_on_close() {
  aborted_ = true;
  const linger now{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

std::unique_ptr<Stream> Stream::plain(int fd) { return std::make_unique<Plain>(fd); }

// On failure the SSL object is freed (a null one is fine too) and the socket stays with the
// caller.
std::unique_ptr<Stream> Stream::tls(int fd, SSL_CTX* context) {
  SSL* ssl = SSL_new(context);
  if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    ERR_clear_error();
    return nullptr;
  }
  return std::make_unique<Tls>(fd, ssl);
}

// End is given only when not one byte arrived, the normal end of a kept-alive connection; one that
// stops partway through a request is Malformed.
Read read_request(Stream& stream, Request& out) {
  std::string data;
  char chunk[16384];
  std::size_t head_end = std::string::npos;
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > MAX_HEAD) return Read::TooLarge;
    const long n = stream.read(chunk, sizeof chunk);
    if (n <= 0) return data.empty() ? Read::End : Read::Malformed;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  // A view into `data`, which must stay unchanged until the method, target and headers have been
  // copied out.
  std::string_view head(data.data(), head_end);
  const auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  // The target is what lies between the first and last space: "GET /a b HTTP/1.1" gives "/a b". A
  // line with a single space finds the same one twice and is refused.
  const auto first = request_line.find(' ');
  const auto last = request_line.rfind(' ');
  if (first == std::string_view::npos || last == first || !request_line.substr(last + 1).starts_with("HTTP/1.")) {
    return Read::Malformed;
  }
  out = Request{};
  out.method = std::string(request_line.substr(0, first));
  out.target = std::string(request_line.substr(first + 1, last - first - 1));
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
  while (!rest.empty()) {
    const auto end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Read::Malformed;
    out.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trimmed(line.substr(colon + 1))));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  // A body is measured by Content-Length alone, so a request with any transfer encoding, chunked
  // included, is refused.
  if (out.has_header("Transfer-Encoding")) return Read::Malformed;
  std::size_t length = 0;
  if (out.has_header("Content-Length")) {
    const std::string text = out.header("Content-Length");
    // The whole text must be digits: "12x" stops early, and an empty or overflowing value gives an
    // error. The size is tested before any more of the body is read.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc() || end != text.data() + text.size()) return Read::Malformed;
    if (length > MAX_BODY) return Read::TooLarge;
  }
  // The last read may have brought some of the body along; it starts after the four bytes of the
  // blank line.
  out.body = data.substr(head_end + 4);
  while (out.body.size() < length) {
    const long n = stream.read(chunk, sizeof chunk);
    if (n <= 0) return Read::Malformed;
    out.body.append(chunk, static_cast<std::size_t>(n));
  }
  if (out.body.size() > length) out.body.resize(length);
  return Read::Request;
}

// Works in UTC through gmtime_r, whose months count from 0 and years from 1900: 0 gives "Thu, 01
// Jan 1970 00:00:00 GMT".
std::string http_date(long long unix_seconds) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[40];
  std::snprintf(out, sizeof out, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday, months[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return out;
}

// The views point at string literals, so they stay valid for the whole run.
std::string_view reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 304: return "Not Modified";
    case 410: return "Gone";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

}  // namespace test_backend::wire

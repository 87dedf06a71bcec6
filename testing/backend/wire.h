// The test backend's side of one HTTP/1.1 connection, plain or TLS: reading a request and
// writing bytes exactly as the gateway chooses (so that knobs can send what a library would
// refuse to).
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "request_log.h"

namespace test_backend::wire {

class Stream {
 public:
  // Over the socket, which the caller keeps and closes after the stream is gone; none when
  // the TLS handshake fails (a client that refused the certificate).
  static std::unique_ptr<Stream> plain(int fd);
  static std::unique_ptr<Stream> tls(int fd, SSL_CTX* context);
  virtual ~Stream() = default;

  // Bytes read into `into`, 0 at the end, -1 on failure.
  virtual long read(char* into, std::size_t size) = 0;
  virtual bool write(std::string_view bytes) = 0;
  // The connection ends in a TCP reset, with no TLS close, when its socket is closed.
  void abort_on_close();
  // Bytes already read off the socket and not yet handed out (TLS records), which a poll of
  // the socket would not show.
  virtual std::size_t buffered() const { return 0; }
  int fd() const { return fd_; }

 protected:
  explicit Stream(int fd) : fd_(fd) {}
  int fd_;
  bool aborted_ = false;
};

enum class Read { Request, End, Malformed, TooLarge };

// Reads one request: the request line, headers and a Content-Length body.
Read read_request(Stream& stream, Request& out);

// "Sat, 01 Mar 2025 12:00:00 GMT" (English names whatever the locale).
std::string http_date(long long unix_seconds);
// The reason phrase of a status ("OK", "Found", …); "Status" for one not listed.
std::string_view reason(int status);

}  // namespace test_backend::wire

// The sign-in tests' tools: a raw client of the loopback listener, a listener's wait on a
// thread of its own, and the browser stand-in started as the desktop's opener would be.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "cloud/sign_in/callback_server.h"
#include "cloud/cloud_error.h"

namespace sign_in_testing {

// A connection to 127.0.0.1:`port`, or -1.
inline int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// A listening socket on 127.0.0.1, as another program holding a port would have it: on `port`
// (0: one the system picks). held() is false when the port was taken already.
class PortHolder {
 public:
  explicit PortHolder(int port = 0) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Past connections of earlier listeners still in TIME_WAIT on the port.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~PortHolder() { ::close(fd_); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  bool held() const { return port_ != 0; }
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A port nothing listens on just now, for a listener of the test's own: the fixed return port
// may be another program's.
inline int free_port() { return PortHolder().port(); }

// Everything the peer sends until it closes.
inline std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(got));
  return out;
}

inline void send_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += static_cast<std::size_t>(sent);
  }
}

// Sends `request` whole and answers what comes back until the listener closes.
inline std::string round_trip(int port, const std::string& request) {
  const int fd = connect_to(port);
  if (fd < 0) return "(no connection)";
  send_all(fd, request);
  std::string answer = read_all(fd);
  ::close(fd);
  return answer;
}

inline std::string get(int port, const std::string& target, const std::string& headers = {}) {
  return round_trip(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
}

// The answer's status line.
inline std::string status_of(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

// What a wait ended with: the code, or the CloudError's text and status.
struct Outcome {
  std::optional<std::string> code;
  std::string error;
  int status = 0;
};

// `server.wait(timeout, cancel)` on a thread of its own.
inline std::future<Outcome> waiting(cloud::auth::CallbackServer& server, double timeout,
                                    const std::atomic<bool>* cancel = nullptr) {
  return std::async(std::launch::async, [&server, timeout, cancel] {
    Outcome out;
    try {
      out.code = server.wait(timeout, cancel);
    } catch (const cloud::CloudError& e) {
      out.error = e.what();
      out.status = e.status();
    }
    return out;
  });
}

// Runs `program` with `argument` as the desktop's opener would and answers its exit status;
// `page_file`, when given, goes to it as a second argument (where the browser stand-in writes
// the page it was shown).
inline int run(const std::string& program, const std::string& argument, const std::string& page_file = {}) {
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()),
                  page_file.empty() ? nullptr : const_cast<char*>(page_file.c_str()), nullptr};
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sign_in_testing

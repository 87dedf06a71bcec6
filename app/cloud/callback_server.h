// The loopback listener a browser sign-in comes back to: bound on 127.0.0.1 before the browser
// opens, served only inside wait() on the caller's thread, one connection at a time, and closed
// when wait() ends. Anything on this computer can reach it while it waits, so it reads little,
// answers a fixed page and hands what the browser brought only to its caller.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/config.h"

namespace cloud::auth {

inline constexpr double SIGN_IN_TIMEOUT = 240.0;

class CallbackServer {
 public:
  // Listening on 127.0.0.1:`port` when it returns (0: a port the system picks, for tests).
  // A port it cannot take raises CloudError("Port <port> is busy, so sign-in can't listen for
  // Google's reply. Close whatever is using it and try again.", -1).
  explicit CallbackServer(int port = config::LOOPBACK_PORT);
  ~CallbackServer();
  CallbackServer(const CallbackServer&) = delete;
  CallbackServer& operator=(const CallbackServer&) = delete;

  // The port it listens on; 0 once closed.
  int port() const { return port_.load(); }

  // Serves the browser's return until it brings a code, which it answers. Raises CloudError
  // with status -1: "Sign-in cancelled" once `cancel` is set (read before each 0.4 s poll),
  // the failure text the return brought, or "Sign-in timed out" past `timeout` seconds. The
  // listener is closed on every way out.
  std::string wait(double timeout = SIGN_IN_TIMEOUT, const std::atomic<bool>* cancel = nullptr);

  // Stops listening and frees the port; again, nothing.
  void close();

  // What the browser brought: the one-time code, or the failure text (at most 300 code points,
  // control characters as spaces) of a return without one.
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  void serve_one();
  // The answer to one request head, recording what a return to /callback brings.
  std::string answer(std::string_view head);

  std::atomic<int> fd_{-1};
  std::atomic<int> port_{0};
  std::optional<std::string> code_;
  std::optional<std::string> error_;
};

}  // namespace cloud::auth

// The loopback listener a browser sign-in comes back to: bound on 127.0.0.1 before the browser
// opens, served only inside wait() on the caller's thread, every connection side by side, and
// closed when wait() ends. Anything on this computer can reach it while it waits, so it reads
// little, takes only a return that carries this sign-in's own random value, answers fixed pages
// and hands what the browser brought only to its caller. The browser's page says how the sign-in
// ended only once the caller knows: wait() holds that connection until finish().
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // The random value only this sign-in knows (43 URL-safe characters); the return to /callback
  // must carry it as its "state".
  const std::string& state() const { return state_; }
  // Where the browser comes back to: "http://127.0.0.1:<port>/callback?state=<state>". The
  // backend adds the code (or the refusal) to its query.
  std::string redirect_uri() const;

  // Serves connections until the browser's return brings a code, and answers that return only
  // through finish(). A /callback without this sign-in's state is answered 400 and changes
  // nothing; each connection has 5 s for its request head, and none holds up another. Raises
  // CloudError with status -1: "Sign-in cancelled" once `cancel` is set (read at least every
  // 0.4 s), the failure text the return brought (its page answered at once), or "Sign-in timed
  // out" past `timeout` seconds. The listener is closed on every way out.
  std::string wait(double timeout = SIGN_IN_TIMEOUT, const std::atomic<bool>* cancel = nullptr);

  // Answers the return wait() holds: "You're signed in" when `signed_in`, else "Sign-in didn't
  // finish"; then lets it go. Nothing when no return is held.
  void finish(bool signed_in);

  // Stops listening and frees the port, and drops a held return and the other connections
  // unanswered; again, nothing.
  void close();

  // What the browser brought: the one-time code, or the failure text (at most 300 code points,
  // control characters as spaces) of a return without one.
  const std::optional<std::string>& code() const { return code_; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  // What one request head gets: an answer to send now, or the return to hold.
  struct Verdict {
    std::string reply;
    bool hold = false;
  };
  Verdict answer(std::string_view head);
  void stop_listening();

  std::atomic<int> fd_{-1};
  std::atomic<int> port_{0};
  std::atomic<int> held_{-1};
  // The wait's other connections when the return came, closed with the listener: not while the
  // browser waits for its page.
  std::vector<int> others_;
  std::string state_;
  std::optional<std::string> code_;
  std::optional<std::string> error_;
};

}  // namespace cloud::auth

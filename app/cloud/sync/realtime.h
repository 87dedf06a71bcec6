// The realtime channel to the account backend: one WebSocket joined to the account's private
// channel (Phoenix channels, JSON, protocol 1.0.0) that tells its owner when another device has
// uploaded, so that a normal pull follows at once. It never applies what a message says, so a
// dropped connection costs only speed. Also this run's device tag, which every push carries and
// the backend copies into the ping it causes, so that a run ignores the echo of its own uploads.
#pragma once

#include <QSslConfiguration>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/http/answer_json.h"
#include "system/worker_threads.h"

namespace cloud::realtime {

using Json = answer_json::Json;

// This run's tag: 16 lowercase hex digits from 8 random bytes, drawn at the first call and kept
// for the process's life; unrelated to the library's stored device id.
const std::string& DEVICE();
inline constexpr std::string_view DEVICE_HEADER = "x-orvane-device";

inline constexpr std::chrono::milliseconds HEARTBEAT{25000};
// The waits before the next attempt after the 1st, 2nd, ... failed attempt in a row; the last
// repeats (see Backoff for what counts as failed).
inline const std::vector<std::chrono::milliseconds>& BACKOFF() {
  static const std::vector<std::chrono::milliseconds> kept{std::chrono::seconds(1), std::chrono::seconds(2),
                                                           std::chrono::seconds(5), std::chrono::seconds(10),
                                                           std::chrono::seconds(30)};
  return kept;
}
inline constexpr std::chrono::milliseconds OPEN_TIMEOUT{10000};
// The largest message the listener reads; a ping is some hundred bytes.
inline constexpr std::size_t MAX_MESSAGE_BYTES = 1048576;

// The count of failed attempts in a row behind the waits of a back-off table. A connection that
// ends counts as failed whether or not its join was accepted, so a channel that breaks at once
// after every join waits longer each time, as one that never opens does; only a connection that
// stayed joined for the table's longest wait has worked, and the count starts again after it.
class Backoff {
 public:
  // An empty table means the default.
  explicit Backoff(std::vector<std::chrono::milliseconds> table);
  // The entry of the table to wait after a connection that ended having been joined for
  // `joined` (zero when its join was never accepted); the attempt is counted.
  std::size_t after(std::chrono::milliseconds joined);
  std::chrono::milliseconds wait(std::size_t entry) const { return table_.at(entry); }

 private:
  std::vector<std::chrono::milliseconds> table_;
  std::chrono::milliseconds settled_;
  std::size_t failures_ = 0;
};

// "realtime:orvane:" and the id, unchanged.
std::string topic_for(std::string_view user_id);

// The base address with its first "https://" made "wss://", then its first "http://" made
// "ws://", and "/realtime/v1/websocket?apikey=<key>&vsn=1.0.0". The key is percent-encoded
// (letters, digits and "-._~" stay), so a key holding "&" or "#" cannot change the address.
std::string websocket_url(std::string_view base, std::string_view key);
// The same for the process's backend settings.
std::string websocket_url();

// How an address is opened: TLS with the application's trust list for "wss://"; none for
// "ws://", which only a loopback host may use (the token travels in the clear). None at all
// for any other address.
struct Opening {
  QUrl url;
  std::optional<QSslConfiguration> tls;
};
std::optional<Opening> opening_for(const std::string& address);

// The join: "topic", "event" "phx_join", "ref" and "join_ref" both `ref`, then "payload" with the
// channel's config and the token.
Json join_message(const std::string& access_token, const std::string& user_id, const std::string& ref = "1");

// Whether a ping's payload names this run: its "payload" member is an object whose "device" is
// text equal to DEVICE(). Every other shape is another device's.
bool is_own_echo(const Json& payload);

struct ListenerOptions {
  // The address; empty: websocket_url() anew at every attempt.
  std::string url;
  std::chrono::milliseconds heartbeat = HEARTBEAT;
  // Never empty (an empty table means the default).
  std::vector<std::chrono::milliseconds> backoff = BACKOFF();
  std::chrono::milliseconds open_timeout = OPEN_TIMEOUT;
  // Told on the listener's thread, before each wait, which entry of the table it takes and why
  // the connection ended (nothing else hears of it; the text may hold what the server sent).
  std::function<void(std::size_t entry, const std::string& why)> on_wait;
};

// One listener per signed-in account. The owner's thread calls every operation; `on_change`
// and `on_state(true)` run on the listener's own thread ("orvane-realtime"), `on_state(false)`
// on whichever thread first finds the connection gone (the caller of stop(), at its end).
// Once stop() returns no callback starts, and a running one has finished unless stop() was
// called from inside it. The thread owns its socket; a listener that goes ends it and waits for
// it (at most 3 s), so nothing of it outlives its owner.
class RealtimeListener {
 public:
  RealtimeListener(std::function<void()> on_change, std::function<void(bool)> on_state, std::string user_id,
                   ListenerOptions options = {});
  ~RealtimeListener();
  RealtimeListener(const RealtimeListener&) = delete;
  RealtimeListener& operator=(const RealtimeListener&) = delete;

  // Starts the thread with the token; on a running listener only hands the token over.
  void start(const std::string& access_token);
  // The newest token: the open connection sends it once (several calls before its next turn
  // send the last one), a later connection joins with it.
  void set_token(const std::string& access_token);
  // Asks the thread to end (an opening connection is aborted at once); with `wait` it waits up
  // to 3 s for it, unless called on that thread. Then reports the connection gone.
  void stop(bool wait = true);
  bool running() const;
  bool connected() const { return connected_->load(); }

  struct Run;

 private:
  std::function<void()> on_change_;
  std::function<void(bool)> on_state_;
  std::string user_id_;
  ListenerOptions options_;
  std::shared_ptr<std::atomic<bool>> connected_;
  std::shared_ptr<Run> run_;
  // Last: its threads end before anything else of the listener goes.
  workers::ThreadGroup threads_;
};

}  // namespace cloud::realtime

// The test backend's realtime service: WebSocket upgrades on the gateway's own ports at
// "/realtime/v1/websocket", Phoenix channel joins checked against the auth service's tokens
// (the topic's user must be the token's), heartbeat replies, a ping on the account's channel
// after every accepted push, and knobs that send whatever a test needs, well formed or not.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "request_log.h"

namespace test_backend {

class Gateway;

namespace wire {
class Stream;
}

struct RealtimeKnobs {
  std::chrono::milliseconds upgrade_delay{0};  // before the upgrade's answer
  bool refuse_join = false;                    // every join answered with status "error"
  std::chrono::milliseconds join_delay{0};     // before the join's reply
  bool answer_join = true;                     // false: a join is never answered
  bool answer_heartbeats = true;
  // Sent as they stand right after every accepted join's reply: a whole frame, or bytes no
  // frame reader takes (a broken channel at once after the join).
  std::string after_join;
};

// A message a client sent, as sent.
struct Frame {
  bool binary = false;
  std::string text;
};

class RealtimeService {
 public:
  static constexpr const char* PATH = "/realtime/v1/websocket";

  explicit RealtimeService(Gateway& gateway) : gateway_(gateway) {}
  RealtimeService(const RealtimeService&) = delete;
  RealtimeService& operator=(const RealtimeService&) = delete;

  // Whether a request asks for the upgrade at PATH.
  static bool is_upgrade(const Request& request);
  // Answers the upgrade and serves the connection until either side ends it (the gateway's
  // shutdown of the socket included).
  void serve(wire::Stream& stream, const Request& request);

  // ---- knobs --------------------------------------------------------------------------
  void set_knobs(const RealtimeKnobs& knobs);
  // A token the join accepts for `user_id` without the auth service (a gateway without
  // PostgreSQL).
  void accept_token(const std::string& token, const std::string& user_id);
  // The ping of a push: "broadcast" on the account's topic to its joined sockets, naming the
  // uploading device (no "device" member when none).
  void broadcast(const std::string& user_id, const std::optional<std::string>& device);
  // Sends a text (or binary) message as given to every open socket, joined or not.
  void send_all(const std::string& bytes, bool binary = false);
  // Ends every open socket at once, without a closing handshake.
  void drop_all();
  // Clears the knobs, the tokens and the log, and drops every socket.
  void reset();

  // ---- what happened ------------------------------------------------------------------
  std::vector<Frame> frames() const;
  // Every message in printed form, tokens as "…".
  std::string printed_frames() const;
  bool wait_for_frames(std::size_t count, std::chrono::milliseconds limit) const;
  std::size_t open_sockets() const;
  std::size_t joined_sockets() const;
  // Waits until exactly `count` sockets are joined (or open); false when `limit` passes first.
  bool wait_for_joined(std::size_t count, std::chrono::milliseconds limit) const;
  bool wait_for_open(std::size_t count, std::chrono::milliseconds limit) const;
  // Upgrades answered since the last reset.
  std::size_t upgrades() const;

 private:
  struct Socket;
  void handle(Socket& socket, const std::string& text);
  std::optional<std::string> user_of(const std::string& token);
  void queue(Socket& socket, std::string bytes);

  Gateway& gateway_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  RealtimeKnobs knobs_;
  std::map<std::string, std::string> tokens_;
  std::vector<Frame> frames_;
  std::list<Socket*> sockets_;
  std::size_t upgrades_ = 0;
};

}  // namespace test_backend

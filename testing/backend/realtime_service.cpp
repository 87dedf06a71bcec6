/*
 * Serves WebSocket clients in the manner of a Phoenix channel server and lets tests steer and
 * watch them. serve runs one connection from handshake to close on its caller's thread, and it
 * alone writes to that stream; handle turns a message into queued replies. Other threads reach a
 * connection through its Socket in sockets_: they add frames or set drop under mutex_, then write
 * to its eventfd to wake the poll. changed_ is signalled when sockets, joins or received frames
 * change, which the wait_for calls rely on.
 */
#include "realtime_service.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <deque>

#include "auth_service.h"
#include "gateway.h"
#include "pg.h"
#include "websocket_frames.h"
#include "wire.h"

namespace test_backend {

namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

constexpr std::string_view TOPIC_PREFIX = "realtime:orvane:";

bool has_token(std::string_view list, std::string_view wanted) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    // For "keep-alive, Upgrade" the second pass compares Upgrade without its leading space.
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (same_name(item, wanted)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::string reply(const Json& topic, const Json& ref, bool ok, bool join) {
  Json payload = Json::object();
  payload["status"] = ok ? "ok" : "error";
  payload["response"] = ok ? Json::object() : Json{{"reason", "unauthorized"}};
  Json out = Json::object();
  out["topic"] = topic;
  out["event"] = "phx_reply";
  out["payload"] = std::move(payload);
  out["ref"] = ref;
  if (join) out["join_ref"] = ref;
  return out.dump();
}

}  // namespace

struct RealtimeService::Socket {
  int wake = -1;                // an eventfd: something to send, or the end
  std::deque<std::string> out;  // whole frames
  // Ends the connection without sending what is still queued.
  bool drop = false;
  bool joined = false;
  std::string user_id;
  // A join reply waiting for its time.
  struct Later {
    Clock::time_point due;
    std::string frame;
    std::optional<std::string> joins;  // the user it joins when sent
  };
  std::vector<Later> later;
};

bool RealtimeService::is_upgrade(const Request& request) {
  return request.method == "GET" && request.path() == PATH && has_token(request.header("Upgrade"), "websocket");
}

void RealtimeService::serve(wire::Stream& stream, const Request& request) {
  const std::string key = request.header("Sec-WebSocket-Key");
  if (!has_token(request.header("Connection"), "upgrade") || key.empty() ||
      request.header("Sec-WebSocket-Version") != "13") {
    const std::string body = R"({"message":"not a WebSocket upgrade"})";
    stream.write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    return;
  }
  std::chrono::milliseconds delay{0};
  {
    std::lock_guard lock(mutex_);
    // Copied so that the sleep happens without the lock, which other connections and the tests
    // need.
    delay = knobs_.upgrade_delay;
  }
  if (delay.count() > 0) std::this_thread::sleep_for(delay);
  if (!stream.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " +
                    websocket::accept_key(key) + "\r\n\r\n")) {
    return;
  }
  // Idle for as long as the client likes: the wait is the poll below, not the socket's limit.
  timeval forever{0, 0};
  ::setsockopt(stream.fd(), SOL_SOCKET, SO_RCVTIMEO, &forever, sizeof forever);

  // Lives on this stack frame, and sockets_ holds a bare pointer to it, so the ways out of the
  // loop have to pass the removal at the end.
  Socket socket;
  socket.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  {
    std::lock_guard lock(mutex_);
    sockets_.push_back(&socket);
    ++upgrades_;
  }
  changed_.notify_all();

  websocket::Reader reader;
  char chunk[16384];
  bool open = socket.wake >= 0;
  while (open) {
    std::deque<std::string> out;
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      const auto now = Clock::now();
      // Replies whose time has come move to the queue, and the earliest of the rest sets the
      // poll's limit; with none left it stays -1, no limit.
      for (auto it = socket.later.begin(); it != socket.later.end();) {
        if (it->due <= now) {
          socket.out.push_back(websocket::frame(websocket::Text, it->frame));
          if (it->joins) {
            socket.joined = true;
            socket.user_id = *it->joins;
            // Queued without websocket::frame, so after_join must already hold finished frame
            // bytes; it follows the join reply.
            if (!knobs_.after_join.empty()) socket.out.push_back(knobs_.after_join);
          }
          it = socket.later.erase(it);
        } else {
          // The cast cuts fractions: 2.4 ms left becomes 2, and the added 1 makes the poll wait 3,
          // so it does not wake just before the time.
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count() + 1;
          timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
          ++it;
        }
      }
      // The swap takes the frames out under the lock and the writes happen without it, so a slow
      // client does not hold up other threads.
      out.swap(socket.out);
      if (socket.drop) open = false;
    }
    changed_.notify_all();
    for (const std::string& bytes : out) {
      if (!open || !stream.write(bytes)) open = false;
    }
    if (!open) break;
    // Bytes the stream has already buffered would not make poll report the socket, so they are
    // read first.
    if (stream.buffered() == 0) {
      pollfd waits[2] = {{stream.fd(), POLLIN, 0}, {socket.wake, POLLIN, 0}};
      if (::poll(waits, 2, timeout) < 0 && errno != EINTR) break;
      // Reading resets the eventfd's count; left alone, each later poll would return at once.
      if (waits[1].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto drained = ::read(socket.wake, &count, sizeof count);
      }
      // Woken or timed out with nothing to read: the read below could block without limit while
      // frames wait to go out.
      if (waits[0].revents == 0) continue;
    }
    const long n = stream.read(chunk, sizeof chunk);
    if (n <= 0) break;
    reader.feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    while (auto message = reader.next()) {
      if (message->opcode == websocket::Close) {
        // Echoes the two-byte status code that opens a close payload, without the reason text.
        stream.write(websocket::frame(websocket::Close, message->payload.substr(0, 2)));
        open = false;
        break;
      }
      if (message->opcode == websocket::Ping) {
        std::lock_guard lock(mutex_);
        socket.out.push_back(websocket::frame(websocket::Pong, message->payload));
        continue;
      }
      if (message->opcode == websocket::Pong) continue;
      {
        std::lock_guard lock(mutex_);
        // Recorded before handle runs, so wait_for_frames can return before the frame's reply is
        // queued.
        frames_.push_back({message->opcode == websocket::Binary, message->payload});
      }
      changed_.notify_all();
      handle(socket, message->payload);
    }
    if (reader.failed()) break;
  }
  ::shutdown(stream.fd(), SHUT_RDWR);
  {
    // Leaves the list before the eventfd closes, since other threads write to wake for as long as
    // the socket is listed.
    std::lock_guard lock(mutex_);
    sockets_.remove(&socket);
  }
  changed_.notify_all();
  if (socket.wake >= 0) ::close(socket.wake);
}

void RealtimeService::handle(Socket& socket, const std::string& text) {
  const Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  // A missing member reads as null, so the comparisons below simply fail and a reply repeats a
  // missing ref as null.
  const auto member = [&](const char* name) { return message.contains(name) ? message[name] : Json(); };
  const Json topic = member("topic");
  const Json event = member("event");
  const Json ref = member("ref");
  const Json payload = member("payload");
  if (event == "heartbeat" && topic == "phoenix") {
    std::lock_guard lock(mutex_);
    if (knobs_.answer_heartbeats) queue(socket, reply(topic, ref, true, false));
    return;
  }
  if (event != "phx_join") return;
  // Private channel: the token must be good and the topic the token's own account's.
  std::optional<std::string> user;
  if (payload.is_object() && payload.contains("access_token") && payload["access_token"].is_string()) {
    // user_of takes mutex_ itself and may ask the database, so it runs before the lock below.
    user = user_of(payload["access_token"].get<std::string>());
  }
  // User u1 may join only realtime:orvane:u1.
  const bool allowed = user && topic.is_string() && topic.get<std::string>() == std::string(TOPIC_PREFIX) + *user;
  std::lock_guard lock(mutex_);
  if (!knobs_.answer_join) return;
  const bool ok = allowed && !knobs_.refuse_join;
  // The reply goes through later even without a delay. The socket counts as joined only when serve
  // queues that reply, so no broadcast gets ahead of it.
  Socket::Later later{Clock::now() + knobs_.join_delay, reply(topic, ref, ok, true), std::nullopt};
  if (ok) later.joins = *user;
  socket.later.push_back(std::move(later));
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto woken = ::write(socket.wake, &one, sizeof one);
}

std::optional<std::string> RealtimeService::user_of(const std::string& token) {
  {
    std::lock_guard lock(mutex_);
    // Tokens from accept_token win over the database, which is asked without the lock held.
    const auto it = tokens_.find(token);
    if (it != tokens_.end()) return it->second;
  }
  try {
    return user_of_access_token(gateway_, token);
  } catch (const pg::Error&) {
    return std::nullopt;  // no database: only the tokens given above
  }
}

// The caller holds mutex_, which guards out.
void RealtimeService::queue(Socket& socket, std::string text) {
  socket.out.push_back(websocket::frame(websocket::Text, text));
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto woken = ::write(socket.wake, &one, sizeof one);
}

void RealtimeService::set_knobs(const RealtimeKnobs& knobs) {
  std::lock_guard lock(mutex_);
  // A join reply already scheduled keeps its time and result.
  knobs_ = knobs;
}

void RealtimeService::accept_token(const std::string& token, const std::string& user_id) {
  std::lock_guard lock(mutex_);
  tokens_[token] = user_id;
}

void RealtimeService::broadcast(const std::string& user_id, const std::optional<std::string>& device) {
  Json inner = Json::object();
  // Without a device the inner payload is an empty object.
  if (device) inner["device"] = *device;
  Json payload = Json::object();
  payload["type"] = "broadcast";
  payload["event"] = "changed";
  payload["payload"] = std::move(inner);
  Json message = Json::object();
  message["topic"] = std::string(TOPIC_PREFIX) + user_id;
  message["event"] = "broadcast";
  message["payload"] = std::move(payload);
  message["ref"] = nullptr;
  const std::string text = message.dump();
  std::lock_guard lock(mutex_);
  for (Socket* s : sockets_) {
    if (s->joined && s->user_id == user_id) queue(*s, text);
  }
}

// Reaches each listed socket, joined or not.
void RealtimeService::send_all(const std::string& bytes, bool binary) {
  std::lock_guard lock(mutex_);
  for (Socket* s : sockets_) {
    s->out.push_back(websocket::frame(binary ? websocket::Binary : websocket::Text, bytes));
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto woken = ::write(s->wake, &one, sizeof one);
  }
}

// Only marks the sockets and wakes them: each serve call then ends its own, so wait_for_open(0)
// tells when they are gone.
void RealtimeService::drop_all() {
  std::lock_guard lock(mutex_);
  for (Socket* s : sockets_) {
    s->drop = true;
    s->out.clear();
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto woken = ::write(s->wake, &one, sizeof one);
  }
}

void RealtimeService::reset() {
  // drop_all takes the same lock, so it has to run before this function locks.
  drop_all();
  std::lock_guard lock(mutex_);
  knobs_ = RealtimeKnobs{};
  tokens_.clear();
  frames_.clear();
  upgrades_ = 0;
}

std::vector<Frame> RealtimeService::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::string RealtimeService::printed_frames() const {
  std::string out;
  for (const Frame& f : frames()) out += std::string(f.binary ? "binary " : "text ") + printed_body(f.text) + "\n";
  return out;
}

bool RealtimeService::wait_for_frames(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Frames only add up until reset, so at least count is enough; false means the limit passed
  // first.
  return changed_.wait_for(lock, limit, [&] { return frames_.size() >= count; });
}

std::size_t RealtimeService::open_sockets() const {
  std::lock_guard lock(mutex_);
  return sockets_.size();
}

std::size_t RealtimeService::joined_sockets() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(sockets_.begin(), sockets_.end(), [](Socket* s) { return s->joined; }));
}

bool RealtimeService::wait_for_joined(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] {
    // An exact count, so waiting for 0 or for one socket fewer also works.
    return static_cast<std::size_t>(
               std::count_if(sockets_.begin(), sockets_.end(), [](Socket* s) { return s->joined; })) == count;
  });
}

bool RealtimeService::wait_for_open(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return sockets_.size() == count; });
}

// Counts handshakes answered with 101 since the last reset, closed connections included.
std::size_t RealtimeService::upgrades() const {
  std::lock_guard lock(mutex_);
  return upgrades_;
}

}  // namespace test_backend

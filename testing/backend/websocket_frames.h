// The WebSocket wire (RFC 6455) as the test backend's server side speaks it: the upgrade's
// accept key, frames written unmasked, and a reader of the client's masked frames that puts
// fragmented messages back together. Written by hand so that knobs can send what a library
// would refuse to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace test_backend::websocket {

enum Opcode : std::uint8_t { Continuation = 0, Text = 1, Binary = 2, Close = 8, Ping = 9, Pong = 10 };

// The Sec-WebSocket-Accept value of a Sec-WebSocket-Key: base64 of the SHA-1 of the key and
// the protocol's fixed GUID.
std::string accept_key(std::string_view key);

// One whole, unmasked frame.
std::string frame(Opcode opcode, std::string_view payload);

// A message or control frame the client sent.
struct Message {
  Opcode opcode = Text;  // Text, Binary, Close, Ping or Pong
  std::string payload;
};

class Reader {
 public:
  // Frames or messages larger than this end the connection.
  static constexpr std::size_t LIMIT = 16u << 20;

  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message or control frame, or none while more bytes are needed. Sets
  // failed() for a frame the protocol forbids (unmasked, oversized, a stray continuation).
  std::optional<Message> next();
  bool failed() const { return failed_; }

 private:
  std::string buffer_;
  std::string message_;
  std::optional<Opcode> message_opcode_;
  bool failed_ = false;
};

}  // namespace test_backend::websocket

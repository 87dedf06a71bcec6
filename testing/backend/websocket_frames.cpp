/*
 * Computes the upgrade's accept key, writes frames and takes a client's byte stream apart again.
 * The reader gathers fed bytes in one buffer; next() cuts whole frames off its front, unmasks them
 * and joins fragments until the final one. Callers feed, then call next() until it gives none. A
 * failure is final: after it next() gives nothing more.
 */
#include "websocket_frames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace test_backend::websocket {

namespace {

constexpr std::string_view GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

}  // namespace

std::string accept_key(std::string_view key) {
  const std::string joined = std::string(key) + std::string(GUID);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
  // Base64 makes 4 characters of every 3 bytes begun: 20 bytes give 28, plus one for the NUL that
  // EVP_EncodeBlock writes but does not count.
  unsigned char out[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(length));
}

std::string frame(Opcode opcode, std::string_view payload) {
  std::string out;
  out += static_cast<char>(0x80 | opcode);
  const std::uint64_t size = payload.size();
  if (size < 126) {
    out += static_cast<char>(size);
  } else if (size <= 0xFFFF) {
    // Two length bytes follow, high one first: 300 is 0x012C, sent as 01 2C.
    out += static_cast<char>(126);
    out += static_cast<char>(size >> 8);
    out += static_cast<char>(size & 0xFF);
  } else {
    out += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xFF);
  }
  out.append(payload);
  return out;
}

std::optional<Message> Reader::next() {
  while (!failed_) {
    // Nothing leaves the buffer until a frame is complete, so a partial one is parsed again from
    // its first byte on the next call.
    if (buffer_.size() < 2) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer_[i]); };
    const bool fin = (byte(0) & 0x80) != 0;
    const auto opcode = static_cast<Opcode>(byte(0) & 0x0F);
    const bool masked = (byte(1) & 0x80) != 0;
    std::uint64_t size = byte(1) & 0x7F;
    std::size_t at = 2;
    if (size == 126) {
      if (buffer_.size() < 4) return std::nullopt;
      size = (std::uint64_t{byte(2)} << 8) | byte(3);
      at = 4;
    } else if (size == 127) {
      if (buffer_.size() < 10) return std::nullopt;
      size = 0;
      for (std::size_t i = 2; i < 10; ++i) size = (size << 8) | byte(i);
      at = 10;
    }
    // A client masks every frame.
    if (!masked || size > LIMIT) {
      failed_ = true;
      return std::nullopt;
    }
    // The size was held to LIMIT above, so this sum can't overflow.
    if (buffer_.size() < at + 4 + size) return std::nullopt;
    const std::string mask = buffer_.substr(at, 4);
    std::string payload = buffer_.substr(at + 4, size);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    buffer_.erase(0, at + 4 + size);

    // Control frames go out at once and leave the message under way untouched, so a ping may sit
    // between two fragments.
    if (opcode >= Close) {
      if (!fin || opcode > Pong) {
        failed_ = true;
        return std::nullopt;
      }
      return Message{opcode, std::move(payload)};
    }
    if (opcode == Continuation) {
      // message_opcode_ is set exactly while a message is unfinished: a continuation needs it set,
      // a new text or binary frame needs it empty.
      if (!message_opcode_) {
        failed_ = true;
        return std::nullopt;
      }
    } else if (opcode == Text || opcode == Binary) {
      if (message_opcode_) {
        failed_ = true;
        return std::nullopt;
      }
      message_opcode_ = opcode;
    } else {
      failed_ = true;
      return std::nullopt;
    }
    // Many fragments, each within the limit, could still add up past it.
    if (message_.size() + payload.size() > LIMIT) {
      failed_ = true;
      return std::nullopt;
    }
    message_ += payload;
    if (fin) {
      Message whole{*message_opcode_, std::move(message_)};
      // A moved-from string has no promised content, so it is emptied before the next message.
      message_.clear();
      message_opcode_.reset();
      return whole;
    }
  }
  return std::nullopt;
}

}  // namespace test_backend::websocket

// The test backend's WebSocket wire: the upgrade's accept key, frames as written, and the reader
// of a client's masked frames, fragmented messages and control frames between them included.
#include <gtest/gtest.h>

#include <backend/websocket_frames.h>

#include <string>

namespace {

using namespace test_backend::websocket;

// A client's frame: masked with a fixed key.
std::string masked(std::uint8_t first, std::string_view payload) {
  std::string out;
  out += static_cast<char>(first);
  out += static_cast<char>(0x80 | payload.size());
  const char mask[4] = {0x12, 0x34, 0x56, 0x78};
  out.append(mask, 4);
  for (std::size_t i = 0; i < payload.size(); ++i) out += static_cast<char>(payload[i] ^ mask[i % 4]);
  return out;
}

TEST(WebSocketFrames, TheAcceptKeyIsTheProtocolsExample) {
  EXPECT_EQ(accept_key("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketFrames, FramesCarryTheirLengthInTheShortestForm) {
  EXPECT_EQ(frame(Text, "hi"), std::string("\x81\x02hi", 4));
  const std::string medium(300, 'a');
  EXPECT_EQ(frame(Binary, medium).substr(0, 4), std::string("\x82\x7e\x01\x2c", 4));
  const std::string large(70000, 'b');
  EXPECT_EQ(frame(Text, large).substr(0, 10), std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x11\x70", 10));
  EXPECT_EQ(frame(Text, large).size(), 70010u);
}

TEST(WebSocketFrames, TheReaderJoinsFragmentsAroundAControlFrame) {
  Reader reader;
  const std::string bytes = masked(0x01, "{\"a\":") + masked(0x89, "p") + masked(0x80, "1}");
  // Byte by byte: nothing comes out before its last byte is in.
  std::vector<Message> out;
  for (char c : bytes) {
    reader.feed(std::string_view(&c, 1));
    while (auto m = reader.next()) out.push_back(*m);
  }
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].opcode, Ping);
  EXPECT_EQ(out[0].payload, "p");
  EXPECT_EQ(out[1].opcode, Text);
  EXPECT_EQ(out[1].payload, "{\"a\":1}");
  EXPECT_FALSE(reader.failed());
}

TEST(WebSocketFrames, TheReaderRefusesWhatAClientMayNotSend) {
  const std::string unmasked = frame(Text, "x");
  const std::string stray = masked(0x80, "x");
  const std::string interleaved = masked(0x01, "a") + masked(0x81, "b");
  const std::string long_control = masked(0x09, "x").replace(0, 1, "\x09");  // a ping without FIN
  for (const std::string& bytes : {unmasked, stray, interleaved, long_control}) {
    Reader reader;
    reader.feed(bytes);
    while (reader.next()) {
    }
    EXPECT_TRUE(reader.failed());
  }
}

}  // namespace

// The string writer takes plain runs several bytes at a time: every byte that needs escaping
// must still be seen wherever it falls in a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/json_io.h"

namespace orvane {
namespace {

std::string written(std::string_view s) {
  std::string out;
  json_write_string(out, s);
  return out.substr(1, out.size() - 2);
}

TEST(JsonWriteString, EscapesAtEveryPlaceOfARun) {
  std::vector<std::string> specials;
  for (int c = 0; c < 0x20; ++c) specials.emplace_back(1, static_cast<char>(c));
  for (const char* s : {"\"", "\\", "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x80"}) specials.emplace_back(s);
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  // Runs shorter than, as long as and longer than the blocks compared at once, so that a byte
  // falls in a whole block and in the block the tail is read as.
  for (std::size_t length : {7, 15, 16, 24, 31, 32, 40}) {
    const std::string plain = letters.substr(0, length);
    EXPECT_TRUE(json_string_is_plain(plain));
    for (const std::string& special : specials) {
      const std::string expected_special = written(special);
      for (std::size_t at = 0; at <= plain.size(); ++at) {
        const std::string text = plain.substr(0, at) + special + plain.substr(at);
        EXPECT_EQ(written(text), plain.substr(0, at) + expected_special + plain.substr(at))
            << "byte " << static_cast<int>(static_cast<unsigned char>(special[0])) << " at " << at;
        EXPECT_EQ(json_string_is_plain(text), special == "\x7f") << "length " << length << " at " << at;
      }
    }
  }
  EXPECT_EQ(written("a\"b\\c\nd\x01"), "a\\\"b\\\\c\\nd\\u0001");
}

}  // namespace
}  // namespace orvane

// The fast reader answers exactly what nlohmann's own parser answers, kinds of numbers included,
// and leaves every doubtful text to the careful reader.
#include <gtest/gtest.h>

#include "core/base/json_fast_read.h"
#include "core/base/json_io.h"

namespace orvane {
namespace {

// The value with the kind of every number spelled out, so 0 and 0u differ.
std::string kinds(const Json& v) {
  switch (v.type()) {
    case Json::value_t::number_integer: return std::to_string(v.get<std::int64_t>()).append("i");
    case Json::value_t::number_unsigned: return std::to_string(v.get<std::uint64_t>()).append("u");
    case Json::value_t::array: {
      std::string out = "[";
      for (const auto& e : v) out += kinds(e) + ",";
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      for (auto it = v.begin(); it != v.end(); ++it) out += it.key() + ":" + kinds(it.value()) + ",";
      return out + "}";
    }
    default: return json_write(v);
  }
}

TEST(JsonFastRead, AgreesWithTheParserOnNumbersTextsAndKeys) {
  const char* texts[] = {"0",
                         "-0",
                         "[-0]",
                         "[0,-0, -0 ,1]",
                         "{\"a\":-0}",
                         "{\"id\":\"task-0\",\"n\":0}",
                         "-0.0",
                         "[-0e0]",
                         "1e2",
                         "1.0e-400",
                         "18446744073709551615",
                         "18446744073709551616",
                         "-9223372036854775808",
                         "-9223372036854775809",
                         "123456789012345678901234567890",
                         "4.9e-324",
                         "2.2250738585072011e-308",
                         "0.1",
                         "\"a\\u0000b\"",
                         "\"\\ud83d\\ude00\"",
                         "\"\\u00e9\"",
                         "\xEF\xBB\xBF{\"bom\":1}",
                         "{\"a\":1,\"b\":{\"a\":2},\"a\":3}",
                         "[[],{},[[{}]]]",
                         " \n[true,false,null] \t"};
  for (const char* text : texts) {
    auto r = json_read_args(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().text;
    EXPECT_EQ(kinds(*r), kinds(Json::parse(text))) << text;
  }
}

TEST(JsonFastRead, RefusesWhatTheParserRefusesWithItsMessage) {
  struct Case {
    const char* text;
    const char* message_start;
  } cases[] = {
      {"1e400", "number out of range"},
      {"\"\\ud800\"", "parse error at line 1, column 8"},
      {"\"\\udc00\"", "parse error at line 1, column 7"},
      {"\"\xff\"", "parse error at line 1, column 2"},
      {"[1,]", "parse error at line 1, column 4"},
      {"{\"a\":1}{", "parse error at line 1, column 8"},
  };
  for (const auto& c : cases) {
    auto r = json_read_args(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().kind, ErrorKind::Value) << c.text;
    EXPECT_EQ(r.error().text.rfind(c.message_start, 0), 0u) << r.error().text;
  }
}

// Once the parser's own buffers go, the tree it built still reads as the text, and the next text
// parses as usual.
TEST(JsonFastRead, TheTreeOutlivesThePartsOnlyTheParsingNeeded) {
  std::string text = "{\"tasks\":[";
  for (int i = 0; i < 2000; ++i)
    text += (i ? ",{\"id\":\"task-" : "{\"id\":\"task-") + std::to_string(i) + "\",\"n\":" + std::to_string(i) + "}";
  text += "]}";
  const Json expected = Json::parse(text);
  FastDocument doc;
  ASSERT_TRUE(doc.parse(text));
  doc.release_parser(text.size());
  doc.release_parser(0);
  text.assign(text.size(), ' ');  // nothing of the tree lives in the text
  const std::optional<Json> read = doc.to_json(doc.root());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, expected);
  ASSERT_TRUE(doc.parse("[1,\"two\"]"));
  EXPECT_EQ(*doc.to_json(doc.root()), Json::parse("[1,\"two\"]"));
}

// A text of a few records leaves its buffers for the next; one of a large merge's size gives
// them back before it answers, not when its thread ends.
TEST(JsonFastRead, KeepsTheBuffersOfSmallTextsAndGivesBackThoseOfLargeOnes) {
  ASSERT_TRUE(json_read_fast("{\"tasks\":[{\"id\":\"a\"}]}").has_value());
  EXPECT_GT(json_read_fast_kept_bytes(), 0u);
  std::string text = "{\"tasks\":[";
  const std::string record = "{\"id\":\"task-00000000\",\"title\":\"Something to do\",\"minutes\":25},";
  while (text.size() <= kKeptReaderBytes) text += record;
  text.back() = ']';
  text += '}';
  const std::optional<Json> read = json_read_fast(text);
  ASSERT_TRUE(read.has_value());
  EXPECT_GE((*read)["tasks"].size(), kKeptReaderBytes / record.size());
  EXPECT_EQ(json_read_fast_kept_bytes(), 0u);
}

TEST(JsonFastRead, NestingLimitHoldsInsideObjectsToo) {
  std::string ok, deep;
  for (int k = 0; k < 126; ++k) ok += "{\"a\":";
  ok += "[]" + std::string(126, '}');
  EXPECT_TRUE(json_read_args(ok).ok());
  for (int k = 0; k < 127; ++k) deep += "{\"a\":";
  deep += "[]" + std::string(127, '}');
  auto r = json_read_args(deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text, "nesting too deep at line 1 column 636");
  // Past simdjson's own limit the answer is the same kind of error.
  auto very = json_read_args(std::string(2000, '[') + std::string(2000, ']'));
  ASSERT_FALSE(very.ok());
  EXPECT_EQ(very.error().text, "nesting too deep at line 1 column 128");
}

}  // namespace
}  // namespace orvane

/*
 * Checks reading and writing of JSON text as a strict pair. json_read_args must accept exactly one
 * value within a nesting limit and report failures as Value errors that give a position but none
 * of the input. json_write must give compact text with a fixed form for keys, escapes, reals and
 * broken UTF-8, so that equal values yield equal text.
 */
#include <gtest/gtest.h>

#include "core/base/json_io.h"

namespace orvane {
namespace {

// nested(2) is "[[]]": the depth counts the innermost, empty array too.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonRead, RefusesWhatIsNotOneJsonValue) {
  for (const char* text : {"", "{", "{\"a\": 1", "[1, 2,]", "{} x", "NaN", "'a'", "// c\n{}", "[Infinity]"}) {
    auto r = json_read_args(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().kind, ErrorKind::Value) << text;
    EXPECT_NE(r.error().display().find("line"), std::string::npos) << r.error().display();
  }
}

TEST(JsonRead, AcceptsBlanksAroundTheValue) {
  auto r = json_read_args(" \t\r\n{\"a\": 1}\n ");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["a"], 1);
}

TEST(JsonRead, NestingLimitIs127) {
  EXPECT_TRUE(json_read_args(nested(127)).ok());
  auto deep = json_read_args(nested(128));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().kind, ErrorKind::Value);
  // Brackets inside strings do not count.
  EXPECT_TRUE(json_read_args("[\"" + std::string(300, '[') + "\"]").ok());
}

// Errors may end up where the input must not be seen, so a message can give the position but no
// part of the text. The inputs break at different places: a bare word, a bad escape inside a
// string, and a misspelt literal.
TEST(JsonRead, ErrorsNeverQuoteTheInput) {
  const std::string secret = "https://calendar.example.test/private/abc123";
  for (std::string text : {"{\"url\": " + secret + "}", "{\"url\": \"" + secret + "\\q\"}", "[tru" + secret + "]"}) {
    auto r = json_read_args(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().text.find("abc123"), std::string::npos) << r.error().text;
    EXPECT_EQ(r.error().text.find("calendar"), std::string::npos) << r.error().text;
  }
}

TEST(JsonRead, LastDuplicateKeyWinsAndNumbersKeepTheirKind) {
  // 18446744073709551615 is the largest unsigned 64-bit value; one more no longer fits and becomes
  // a real. 1e3 is a real as well, though its value is whole.
  auto r = json_read_args(R"({"a": 1, "a": 2, "i": -5, "u": 18446744073709551615, "big": 18446744073709551616,
                              "f": 1.5, "e": 1e3})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ((*r)["a"], 2);
  EXPECT_TRUE((*r)["i"].is_number_integer());
  EXPECT_TRUE((*r)["u"].is_number_unsigned());
  EXPECT_TRUE((*r)["big"].is_number_float());
  EXPECT_TRUE((*r)["e"].is_number_float());
}

TEST(JsonWrite, CompactSortedAndExact) {
  Json v = Json::object();
  v["b"] = 1;
  v["a"] = Json::array({true, nullptr, 1.0, "x/y"});
  // Keys come out sorted, not in the order they were added, and 1.0 keeps its fraction so that it
  // reads back as a real.
  EXPECT_EQ(json_write(v), R"({"a":[true,null,1.0,"x/y"],"b":1})");
  EXPECT_EQ(json_write(Json("tab\there\x01")), R"("tab\there\u0001")");
  EXPECT_EQ(json_write(Json("q\"b\\\b\f\n\r")), R"("q\"b\\\b\f\n\r")");
  EXPECT_EQ(json_write(Json("é😀")), "\"é😀\"");
}

TEST(JsonWrite, RealsRoundTripShortest) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{0.1, "0.1"}, {2.0, "2.0"}, {-0.0, "-0.0"}, {1e300, "1e+300"}, {123456.789, "123456.789"}};
  for (const auto& c : cases) EXPECT_EQ(json_write(Json(c.x)), c.text);
  // JSON has no notation for infinity, so it is written as null and does not survive a round trip.
  EXPECT_EQ(json_write(Json(std::numeric_limits<double>::infinity())), "null");
}

TEST(JsonWrite, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split because "\xffb" would be read as one longer hex escape.
  EXPECT_EQ(json_write(Json(std::string("a\xff"
                                        "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
  // A three-byte character cut after two bytes gives one replacement character, not one for each
  // byte.
  EXPECT_EQ(json_write(Json(std::string("\xE2\x82"))), "\"\xEF\xBF\xBD\"");
  EXPECT_EQ(utf8_sanitize("ok\xC3\xA9"), "ok\xC3\xA9");
}

}  // namespace
}  // namespace orvane

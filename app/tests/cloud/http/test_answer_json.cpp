// Reading answers: the decoder and what it keeps that other readers refuse or round, the truth
// rule, an error body's text, gzip within a cap, and the error type itself.
#include <gtest/gtest.h>

#include <backend/gzip_bytes.h>

#include <zlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cloud/http/answer_json.h"
#include "cloud/cloud_error.h"
#include "cloud/http/http.h"
#include "tests/cloud/cloud_test_support.h"

namespace {

using cloud::CloudError;
using cloud_testing::cloud_error_of;
using nlohmann::json;
using nlohmann::ordered_json;

// Truth goes by zero and emptiness, not by content: -0.0 compares equal to zero and is false,
// while " ", "0", [0] and an object whose one member is null hold something and are true.
TEST(AnswerJson, TruthyIsSetAndNotEmpty) {
  for (const char* text : {"null", "false", "0", "0.0", "-0.0", "\"\"", "[]", "{}"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(cloud::answer_json::truthy(json::parse(text)));
  }
  for (const char* text : {"true", "1", "-1", "0.5", "18446744073709551615", "\" \"", "\"0\"", "[0]", "{\"a\":null}"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(cloud::answer_json::truthy(json::parse(text)));
  }
}

// Depth counts open brackets, so nested(2) is [[]]. The tests below pin the decoder's limit with
// it: 127 levels decode, 128 are refused.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Empty text decodes to null, yet a single blank is refused. A byte order mark in front and blanks
// around the value are skipped, and a second value after the first is an error.
TEST(AnswerJson, DecodesOneWholeValue) {
  EXPECT_EQ(cloud::answer_json::decode(""), ordered_json(nullptr));
  EXPECT_EQ(cloud::answer_json::decode(" [1] "), ordered_json{1});
  EXPECT_EQ(cloud::answer_json::decode("\xEF\xBB\xBF[1]"), ordered_json{1});
  // The entries with a NUL give their length, because a string built from the bare literal would
  // end there: the first would shrink to [1], which is valid and would be accepted.
  const std::vector<std::string> bad = {" ", "[1] [2]", "{", "nope", "\"\xc3\"", "\"\xff\"", "\"\xC0\xAF\"",
                                        // A surrogate written raw is not UTF-8; only an escape may carry one.
                                        "\"\xED\xA0\x80\"", "\"a\nb\"", "\"\\x\"", "\"\\u12\"", "\"\\ud800\\u12\"",
                                        "01", "1.", ".5", "+1", "1e", "-", "[1,]", "{\"a\"}", "{\"a\":1,}", "{'a':1}",
                                        "tru", "nul", "NaN", "Infinity", std::string("[1]\0", 4), nested(128),
                                        std::string("[\"a\0b\"]", 7)};
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    const CloudError e = cloud_error_of([&] { cloud::answer_json::decode(text); });
    EXPECT_EQ(std::string(e.what()), "The server sent something unexpected");
    EXPECT_EQ(e.status(), 502) << "the server answered: not offline";
    EXPECT_EQ(cloud::answer_json::try_decode(text), std::nullopt);
  }
}

// The counter scans text and does not validate it. An outermost value that is not an array counts
// 0, a second array is ignored, and "[1,2" counts 2 because an item counts once it has begun,
// before its comma or bracket.
TEST(AnswerJson, CountsTheOutermostArraysItemsHoweverTheTextIsCut) {
  const struct {
    std::string text;
    std::size_t items;
  } cases[] = {
      {"[]", 0},
      {" \n[ ]", 0},
      {"[1]", 1},
      {"[1, 2 ,3]", 3},
      {"\xEF\xBB\xBF[{},{}]", 2},
      {R"([[1,2],[3,[4,5]]])", 2},
      // Brackets and commas in strings, escaped quotes and backslashes among them.
      {R"([{"a":"],[,{\"}"},{"b":[1,{"c":"\\"}]},"\\",","])", 4},
      {R"({"a":[1,2]})", 0},
      {R"("[1,2]")", 0},
      {"[1,2] [3,4]", 2},
      {"[1,2", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    cloud::answer_json::ItemCount whole;
    whole.feed(c.text);
    EXPECT_EQ(whole.items(), c.items);
    cloud::answer_json::ItemCount bytes;
    // Each view shows one byte of a loop variable, so the counter must carry its own state between
    // feeds: the byte order mark, an open string, a backslash and the depth.
    for (const char b : c.text) bytes.feed(std::string_view(&b, 1));
    EXPECT_EQ(bytes.items(), c.items);
  }
}

// Where nlohmann and Qt's reader refuse a whole page or round a number, the reader keeps what
// the apply phase must recognise.
TEST(AnswerJson, KeepsLoneSurrogatesBigIntegersAndMemberOrder) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // An integer outside the signed 64-bit range comes back as an object with its digits as text, so
  // none is lost to rounding: 9223372036854775807 stays a number, one more becomes such an object.
  const auto big = [](const char* digits) { return ordered_json{{"$bigint", digits}}; };
  struct Case {
    std::string text;
    ordered_json value;
  };
  const std::vector<Case> cases = {
      {R"("\ud800")", "\xED\xA0\x80"},
      {R"("\udc00")", "\xED\xB0\x80"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("a\ud800\ud83d\ude00b")",
       "a\xED\xA0\x80\xF0\x9F\x98\x80"
       "b"},
      {R"("\ud800\u0041")",
       "\xED\xA0\x80"
       "A"},
      {R"("\udc00\ud800")", "\xED\xB0\x80\xED\xA0\x80"},
      {R"("\u0000")", std::string(1, '\0')},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"\"Zoë ✓\"", "Zoë ✓"},
      {"9223372036854775807", kMax},
      {"9223372036854775808", big("9223372036854775808")},
      {"18446744073709551615", big("18446744073709551615")},
      {"18446744073709551616", big("18446744073709551616")},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", big("-9223372036854775809")},
      {"123456789012345678901234567890", big("123456789012345678901234567890")},
      {"-0", 0},
      {"0", 0},
      {"1.5", 1.5},
      {"-2.5e3", -2500.0},
      {"1E2", 100.0},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"-12.5e400", -std::numeric_limits<double>::infinity()},
      {"1e-400", 0.0},
      {"0.000001e-400", 0.0},
      {"[9223372036854775808, {\"n\": -9223372036854775809}]",
       ordered_json::array({big("9223372036854775808"), ordered_json{{"n", big("-9223372036854775809")}}})},
      {nested(127), ordered_json::parse(nested(127))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ordered_json got = cloud::answer_json::decode(c.text);
    EXPECT_EQ(got, c.value);
    // nlohmann compares an integer and a double by value, so 100 would pass for 100.0. This line
    // keeps the kinds apart: 1E2 must be a double and -0 an integer.
    EXPECT_EQ(got.is_number_float(), c.value.is_number_float());
  }
  EXPECT_TRUE(cloud::answer_json::decode("9223372036854775807").is_number_integer());

  // Members keep their order; a repeated key keeps its first place and its last value.
  const ordered_json row = cloud::answer_json::decode(R"({"z": 1, "a": {"y": 2, "b": 3}, "m": 4, "z": 5})");
  std::vector<std::string> keys;
  for (const auto& member : row.items()) keys.push_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(row["z"], 5);
  EXPECT_EQ(row["a"].begin().key(), "y");
}

// The field names have a fixed rank that does not follow the text: error stands first in the
// second case, yet error_description wins. A null gives way to the next name, and a value that is
// not a string is given as its JSON text. Text that is not a JSON object ends in the fallback
// instead of an error.
TEST(HttpMessage, TakesTheFirstTruthyTopLevelText) {
  struct Case {
    std::string raw;
    std::string text;
  };
  const std::vector<Case> cases = {
      {R"({"msg":"a","message":"b"})", "a"},
      {R"({"error":"e","error_description":"d"})", "d"},
      {R"({"msg":null,"error":"e"})", "e"},
      {R"({"message":42})", "42"},
      {R"({"message":true})", "true"},
      {R"({"error":{"error_description":"deep"}})", R"({"error_description":"deep"})"},
      {R"({"other":"x"})", "fallback"},
      {R"(["msg"])", "fallback"},
      {R"("message")", "fallback"},
      {"", "fallback"},
      {"<html>", "fallback"},
      {"{\"msg\":\"\xff\"}", "fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(cloud::http::_message(c.raw, "fallback"), c.text);
  }
}

std::string zlib_wrapped(const std::string& text) {
  // compress takes the buffer's room in size and leaves the written length there, so the buffer
  // starts at the worst case and is cut afterwards. The result has a zlib header, not a gzip one.
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  out.resize(size);
  return out;
}

TEST(HttpGunzip, UnpacksOneGzipMemberWithinTheCap) {
  const std::string text(1000, 'z');
  const std::string packed = test_backend::gzip(text);
  // The cap is inclusive: 1000 bytes pass under a cap of 1000, and the same data under 999 is
  // refused below.
  EXPECT_EQ(cloud::http::_gunzip(packed, 1000), text);
  EXPECT_EQ(cloud::http::_gunzip("", 10), "");
  // What follows the first member is not read.
  EXPECT_EQ(cloud::http::_gunzip(packed + test_backend::gzip("more") + "junk", 1000), text);
  // A stream cut short gives what came out of it.
  const std::string cut = cloud::http::_gunzip(packed.substr(0, packed.size() - 8), 1000);
  // The last 8 bytes of a gzip member are its checksum and length, so this cut removes only the
  // trailer. The comparison asks for a prefix of the text, whatever its length.
  EXPECT_EQ(cut, text.substr(0, cut.size()));

  const CloudError big = cloud_error_of([&] { cloud::http::_gunzip(packed, 999); });
  EXPECT_EQ(std::string(big.what()), "The server sent more than expected");
  EXPECT_EQ(big.status(), 502);
  const CloudError zeros = cloud_error_of([&] { cloud::http::_gunzip(test_backend::gzip_zeros(50u << 20), 4096); });
  EXPECT_EQ(zeros.status(), 502);

  // Only the gzip wrapper: a zlib stream and raw bytes are bad data.
  for (const std::string& bad : {zlib_wrapped(text), std::string("not gzip at all")}) {
    const CloudError e = cloud_error_of([&] { cloud::http::_gunzip(bad, 100000); });
    EXPECT_EQ(std::string(e.what()), "The server sent something unexpected");
    EXPECT_EQ(e.status(), 502);
  }
}

// The status defaults to 0, the one value that means offline. A cancelled sign-in carries -1 and
// is not offline, so the test must be for exactly 0 and not for anything below 1.
TEST(CloudErrorType, OfflineExactlyForStatusZero) {
  EXPECT_EQ(CloudError("a").status(), 0);
  EXPECT_TRUE(CloudError("a").offline());
  EXPECT_FALSE(CloudError("b", -1).offline());
  EXPECT_FALSE(CloudError("c", 502).offline());
  EXPECT_EQ(std::string(CloudError("Sign-in cancelled", -1).what()), "Sign-in cancelled");
}

}  // namespace

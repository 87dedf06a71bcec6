// The JSON that crosses the seam: "$bigint", the argument text, and results read in order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library_core.hpp"
#include "seam/corebridge_json.h"

using corebridge::Json;

namespace {

// Held in 128 bits so that kMax64 + 1 and kMin64 - 1 in the table below are ordinary values; in 64
// bits both would overflow.
constexpr __int128 kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr __int128 kMin64 = std::numeric_limits<std::int64_t>::min();

TEST(BigInt, IntegersAtTheSigned64BitEdges) {
  struct Case {
    __int128 n;
    const char* text;
  } cases[] = {
      {kMax64, "9223372036854775807"},
      {kMin64, "-9223372036854775808"},
      {kMax64 + 1, "{\"$bigint\": \"9223372036854775808\"}"},
      {kMin64 - 1, "{\"$bigint\": \"-9223372036854775809\"}"},
      {static_cast<__int128>(std::numeric_limits<std::uint64_t>::max()) * 10,
       "{\"$bigint\": \"184467440737095516150\"}"},
      {0, "0"},
  };
  // Numbers in the signed 64-bit range stay bare; one step outside either end becomes an object
  // that holds the digits as a string, so they survive exactly.
  for (const auto& c : cases) EXPECT_EQ(corebridge::json_dumps(corebridge::json_int(c.n)), c.text);
}

TEST(JsonSafe, ReplacesOutOfRangeIntegersInPlaceAndKeepsEverythingElse) {
  Json in = Json::object();
  in["flag"] = true;
  in["off"] = false;
  // 2^63, the first value past the signed range, and 2^64 - 1 one array deeper both have to be
  // replaced, so the walk must reach nested containers, while the 1 beside them stays.
  in["big"] = Json::array(
      {1, std::uint64_t{9223372036854775808ull}, Json::array({std::uint64_t{18446744073709551615ull}})});
  // Stored as unsigned yet equal to 2^63 - 1, so it stays a bare number: the value decides, not
  // the kind it is stored as.
  in["edge"] = std::uint64_t{9223372036854775807ull};
  in["nested"] = Json::object({{"z", 1}, {"a", Json::array({Json::array({"x", 2.5})})}});
  in["none"] = nullptr;
  const Json before = in;
  Json out = corebridge::_json_safe(in);
  EXPECT_EQ(in, before);  // the input is not modified
  EXPECT_EQ(corebridge::json_dumps(out),
            "{\"flag\": true, \"off\": false, \"big\": [1, {\"$bigint\": \"9223372036854775808\"}, "
            "[{\"$bigint\": \"18446744073709551615\"}]], \"edge\": 9223372036854775807, "
            "\"nested\": {\"z\": 1, \"a\": [[\"x\", 2.5]]}, \"none\": null}");
  // The argument writer gives the same text, copying only when a stand-in is needed.
  EXPECT_EQ(corebridge::json_dumps_safe(in), corebridge::json_dumps(out));
  const Json clean = Json::object({{"edge", std::uint64_t{9223372036854775807ull}}, {"n", -3}});
  EXPECT_EQ(corebridge::json_dumps_safe(clean), "{\"edge\": 9223372036854775807, \"n\": -3}");
}

TEST(JsonDumps, WritesTheStandardDefaultForm) {
  struct Case {
    Json value;
    const char* text;
  } cases[] = {
      {Json::object({{"b", 1}, {"a", Json::array({1, 2})}}), "{\"b\": 1, \"a\": [1, 2]}"},
      {Json("caf\xc3\xa9"), "\"caf\\u00e9\""},
      {Json("\xf0\x9f\x98\x80"), "\"\\ud83d\\ude00\""},  // beyond the BMP: a surrogate pair
      {Json("q\"b\\n\n\t\x01"), "\"q\\\"b\\\\n\\n\\t\\u0001\""},
      {Json(std::nan("")), "NaN"},
      {Json(std::numeric_limits<double>::infinity()), "Infinity"},
      {Json(-std::numeric_limits<double>::infinity()), "-Infinity"},
      {Json(1.0), "1.0"},
      {Json(0.1), "0.1"},
      {Json::object(), "{}"},
      {Json::array(), "[]"},
  };
  // The form is ASCII only, with a space after each comma and colon and members in insertion
  // order. A whole real keeps its ".0", so 1.0 does not read back as an integer, and the
  // non-finite reals are written as bare words that are not JSON.
  for (const auto& c : cases) EXPECT_EQ(corebridge::json_dumps(c.value), c.text) << c.text;
}

TEST(JsonDumps, RefusesTextThatIsNotUtf8) {
  // In turn: a byte that never occurs in UTF-8, a two-byte character cut short, the surrogate D800
  // encoded in three bytes, and an overlong "/".
  for (const char* bad : {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf"})
    EXPECT_THROW(corebridge::json_dumps(Json::object({{"k", std::string(bad)}})), orvane_core::ValueError) << bad;
}

TEST(JsonLoads, KeepsMemberOrderAndNumberKinds) {
  Json v = corebridge::json_loads("{\"z\": 1, \"a\": {\"y\": 2.5, \"b\": null}, \"m\": [true]}");
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_TRUE(v["z"].is_number_integer());
  EXPECT_TRUE(v["a"]["y"].is_number_float());
  EXPECT_EQ(corebridge::json_dumps(v), "{\"z\": 1, \"a\": {\"y\": 2.5, \"b\": null}, \"m\": [true]}");
  EXPECT_THROW(corebridge::json_loads("{bad"), orvane_core::ValueError);
}

// The value with the kind of every number and the order of every member spelled out, so that
// two readings compare as the application would see them.
std::string shape(const Json& v) {
  switch (v.type()) {
    // Json's own equality lets 1 and 1.0 match, and an unsigned and a signed 1 dump alike; the
    // prefix keeps them apart. Parsed, [1, -1, 1.0] becomes "[u1,i-1,f1.0,]".
    case Json::value_t::number_unsigned: return "u" + v.dump();
    case Json::value_t::number_integer: return "i" + v.dump();
    case Json::value_t::number_float: return "f" + v.dump();
    case Json::value_t::array: {
      std::string out = "[";
      for (const auto& e : v) out += shape(e) + ",";
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      // The key is dumped as a JSON string, so quotes or colons inside it cannot pass for
      // structure.
      for (const auto& [k, e] : v.items()) out += Json(k).dump() + ":" + shape(e) + ",";
      return out + "}";
    }
    default: return v.dump();
  }
}

TEST(JsonLoads, ReadsAsTheCarefulReaderDoes) {
  const char* texts[] = {
      "{\"b\": 1, \"a\": -1, \"c\": 0, \"d\": -0, \"e\": -0.0, \"f\": 1e2, \"g\": 18446744073709551615}",
      "[9223372036854775807, 9223372036854775808, -9223372036854775808, -9223372036854775809]",
      "[184467440737095516150, 1.5e-320, 0.1, -2.5E+3]",
      "{\"k\": 1, \"j\": 2, \"k\": 3}",
      "{\"id\": \"task-0\", \"n\": [-0]}",
      "[\"\\u00e9\\ud83d\\ude00\\n\\\"\", \"caf\xc3\xa9\", \"\"]",
      " {\"nested\": [[[{}]], [], {\"x\": null, \"y\": false, \"z\": true}]} ",
      "\"text\"",
      "null",
  };
  // The expected side comes from the parser itself, which settles cases such as 0 against -0
  // (unsigned against signed), integers too wide for 64 bits (a real) and a repeated key: {"k": 1,
  // "j": 2, "k": 3} keeps k in first place with the value 3.
  for (const char* text : texts) EXPECT_EQ(shape(corebridge::json_loads(text)), shape(Json::parse(text))) << text;
}

TEST(JsonLoads, RefusesWhatTheCarefulReaderRefuses) {
  const char* texts[] = {"", "[1,]", "{\"a\": 1} x", "[NaN]", "\"\xff\"", "[\"\\ud800\"]", "[1e400]", "\"a\tb\""};
  for (const char* text : texts) {
    std::string careful;
    try {
      Json ignored = Json::parse(text);
      (void)ignored;
    } catch (const nlohmann::json::exception& e) {
      // Caught by the base class because the refusals differ in type: 1e400 is an out-of-range
      // error, while [1,] is a parse error.
      careful = e.what();
    }
    // A disagreement fails on both paths: if json_loads returns, `careful` must be empty, and if
    // it throws, its message must equal the parser's word for word.
    try {
      Json v = corebridge::json_loads(text);
      EXPECT_TRUE(careful.empty()) << text;
      EXPECT_EQ(shape(v), shape(Json::parse(text))) << text;
    } catch (const orvane_core::ValueError& e) {
      EXPECT_EQ(std::string(e.what()), careful) << text;
    }
  }
}

// Only the named members of an object are built, as the whole reader builds them; any other text
// reads whole, and bad text is refused alike, whichever of the two readers decides.
TEST(JsonLoads, BuildsOnlyTheNamedMembersOfAnObject) {
  // The order here does not shape the result: the second case keeps "feed" before "updated", as
  // the text has them.
  static constexpr std::string_view keys[] = {"updated", "feed"};
  struct Case {
    const char* text;
    const char* expected;  // the members kept, as json_loads reads them
  };
  const Case cases[] = {
      {R"({"new": [1, 2], "updated": 2, "feed": {"id": "f1", "n": -0}, "x": "y"})", R"({"updated": 2, "feed": {"id": "f1", "n": -0}})"},
      {R"({"feed": {"id": "f1"}, "items": [{"a": 1}], "updated": 0})", R"({"feed": {"id": "f1"}, "updated": 0})"},
      {R"({"updated": 1, "updated": 3, "other": -0})", R"({"updated": 3})"},
      {R"({"other": 1})", "{}"},
      {R"([1, {"updated": 2}])", R"([1, {"updated": 2}])"},
      {"null", "null"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape(corebridge::json_loads_members(c.text, keys)), shape(corebridge::json_loads(c.expected))) << c.text;
  // The faults in the second and last text sit under "x", a member that is not kept, so skipping a
  // member must still check its text.
  for (const char* bad : {"", R"({"updated": 1, "x": [1,]})", R"({"updated": 1} x)", "{\"x\": \"\xff\"}"})
    EXPECT_THROW(corebridge::json_loads_members(bad, keys), orvane_core::ValueError) << bad;
}

}  // namespace

/*
 * Checks the small readers that the commands rest on: members of Json arguments, values of
 * database rows, ids, SQL placeholders, length limits and the trimming, splitting and folding of
 * text. Each test calls the helpers directly with literal input, without a library, and shares
 * nothing with the others. Much of the weight lies on the difference between absent, null, empty
 * and wrongly typed input, which neighbouring readers treat differently on purpose of their
 * callers.
 */
#include <gtest/gtest.h>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/base/row_maps.h"
#include "core/base/sql.h"
#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "core/base/uuid.h"
#include "core/rules/time_args.h"
#include "core/base/text_limits.h"

namespace orvane {
namespace {

Json parse(const char* text) { return Json::parse(text); }

TEST(Args, StrRemovesNulExceptFromUrl) {
  // The length is given because a string built from the bare literal would end at the NUL and the
  // test would have nothing to remove.
  Json args = {{"title", std::string("a\0b", 3)}, {"url", std::string("a\0b", 3)}};
  EXPECT_EQ(*args_str(args, "title"), "ab");
  EXPECT_EQ(args_str(args, "url")->size(), 3u);
  EXPECT_EQ(*args_opt_str(args, "title"), "ab");
  // The raw reader keeps the NUL even in a title, where the other two drop it.
  EXPECT_EQ(args_opt_raw_str(args, "title")->size(), 3u);
}

// A number is not turned into text, and an argument that is no object is reported like a missing
// member, so callers meet one message for all four.
TEST(Args, StrMissingForNullNumberAbsentOrNonObject) {
  for (const char* text : {R"({"title": null})", R"({"title": 5})", "{}", R"(["title"])"}) {
    auto r = args_str(parse(text), "title");
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().display(), "bad arguments: missing string argument 'title'");
  }
}

// args_now passes over a `now` that is absent or not text, but a text that cannot be read as a
// time is an error. args_now_required refuses an absent one as well. The offset is kept in
// seconds: +02:00 is 2 * 3600 = 7200.
TEST(Args, NowReaders) {
  EXPECT_TRUE(args_now(parse(R"({"now": 5})")).ok());
  EXPECT_TRUE(args_now(parse("{}")).ok());
  auto bad = args_now(parse(R"({"now": "yesterday"})"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().display(), "Invalid isoformat string: 'yesterday'");
  EXPECT_EQ(args_now_required(parse("{}")).error().display(), "bad arguments: missing string argument 'now'");
  auto now = args_now_required(parse(R"({"now": "2026-05-01T10:00:00+02:00"})"));
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->offset_s, 7200);
}

// The result has two layers: absent, null and "" succeed with an empty optional, while a value of
// the wrong type fails. Callers have to check both before they use the time.
TEST(Args, OptIso) {
  for (const char* text : {"{}", R"({"due_at": null})", R"({"due_at": ""})"}) {
    auto r = args_opt_iso(parse(text), "due_at", 0);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_FALSE(r->has_value()) << text;
  }
  EXPECT_EQ(args_opt_iso(parse(R"({"due_at": 12})"), "due_at", 0).error().display(),
            "bad arguments: 'due_at' must be ISO text, got 12");
  auto t = args_opt_iso(parse(R"({"due_at": "2026-05-01T10:00:00+02:00"})"), "due_at", 0);
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(timeutil_isoformat(**t), "2026-05-01T10:00:00+02:00");
}

// A null that was sent counts as present; only a missing member is an error.
TEST(Args, Data) {
  auto present = args_data(parse(R"({"data": null})"));
  ASSERT_TRUE(present.ok());
  EXPECT_TRUE(present->is_null());
  EXPECT_EQ(args_data(parse("{}")).error().display(), "bad arguments: missing argument 'data'");
}

// The two readers disagree about text: "yes" does not set a flag, whereas json_truthy takes any
// text that is not empty, even "0". Lists and objects are judged by being empty or not, whatever
// they hold, so [0] is true.
TEST(Args, FlagAndTruthy) {
  EXPECT_TRUE(args_flag(parse(R"({"f": true})"), "f"));
  EXPECT_TRUE(args_flag(parse(R"({"f": 0.5})"), "f"));
  EXPECT_FALSE(args_flag(parse(R"({"f": "yes"})"), "f"));
  EXPECT_FALSE(args_flag(parse(R"({"f": 0})"), "f"));
  for (const char* falsy : {"null", "false", "0", "0.0", "\"\"", "[]", "{}"}) {
    Json v = parse(falsy);
    EXPECT_FALSE(json_truthy(&v)) << falsy;
  }
  for (const char* truthy : {"true", "-1", "0.1", "\"0\"", "[0]", "{\"a\":0}"}) {
    Json v = parse(truthy);
    EXPECT_TRUE(json_truthy(&v)) << truthy;
  }
  // A null pointer, as for a member that was not found, counts as false.
  EXPECT_FALSE(json_truthy(nullptr));
}

// Numbers are lenient and text is strict. A number is cut towards zero (-2.9 gives -2) and held at
// the ends of the 64-bit range. Text may have white space around it and one sign, but otherwise
// digits only, and a value too large is refused, not clamped: 9223372036854775808 is one above the
// maximum and gives nothing as text.
TEST(Args, IntLenient) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> want;
  } cases[] = {
      {"true", 1},
      {"false", 0},
      {"2.9", 2},
      {"-2.9", -2},
      {"\" 42 \"", 42},
      {"\"+5\"", 5},
      {"\"\\u00a0-7\\t\"", -7},
      {"\"4 2\"", std::nullopt},
      {"\"1.5\"", std::nullopt},
      {"\"1e3\"", std::nullopt},
      {"\"+\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\"0x10\"", std::nullopt},
      {"\"1_000\"", std::nullopt},
      {"18446744073709551615", INT64_MAX},
      {"1e300", INT64_MAX},
      {"-1e300", INT64_MIN},
      {"\"9223372036854775808\"", std::nullopt},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(json_int_lenient(parse(c.json)), c.want) << c.json;
}

// A single entry that is not text refuses the whole list; the entry is not skipped.
TEST(Args, TextList) {
  auto ok = json_text_list(parse(R"(["a", "b"])"), "ids");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->size(), 2u);
  EXPECT_EQ(json_text_list(parse(R"(["a", 1])"), "ids").error().display(),
            "bad arguments: 'ids' must be a list of text");
}

// Text must be a whole number to be read as one: " 17 " gives 17, but "17.5" gives 0, not 17. A
// stored real is cut towards zero instead, -3.7 to -3. Null and a missing column both read as 0,
// so rowmap_int cannot tell them from a stored zero.
TEST(RowReaders, ConvertStoredValues) {
  RowMap row{{"t", sql_text(" 17 ")},        {"tf", sql_text("17.5")}, {"r", SqlValue(-3.7)},
             {"r2", SqlValue(2.0)},          {"r3", SqlValue(0.1)},    {"n", SqlValue(SqlNull{})},
             {"b", SqlValue(SqlBlob{1, 2})}, {"i", sql_int(9)},        {"e", sql_text("")}};
  EXPECT_EQ(rowmap_int(row, "t"), 17);
  EXPECT_EQ(rowmap_int(row, "tf"), 0);
  EXPECT_EQ(rowmap_int(row, "r"), -3);
  EXPECT_EQ(rowmap_int(row, "n"), 0);
  EXPECT_EQ(rowmap_int(row, "missing"), 0);
  EXPECT_EQ(rowmap_text(row, "r2"), "2");
  EXPECT_EQ(rowmap_text(row, "r3"), "0.1");
  EXPECT_EQ(rowmap_text(row, "i"), "9");
  EXPECT_EQ(rowmap_text(row, "b"), std::nullopt);
  EXPECT_EQ(rowmap_text(row, "n"), std::nullopt);
  EXPECT_TRUE(rowmap_bool(row, "b"));
  EXPECT_FALSE(rowmap_bool(row, "e"));
  EXPECT_FALSE(rowmap_bool(row, "n"));
  EXPECT_EQ(rowmap_int_opt(row, "r"), -3);
  // Unlike rowmap_int, the optional reader does not convert text, even if it holds a good number.
  EXPECT_EQ(rowmap_int_opt(row, "t"), std::nullopt);
  EXPECT_EQ(sqlvalue_text(row["b"]), "Blob([1, 2])");
  EXPECT_EQ(sqlvalue_text(row["i"]), "Integer(9)");
  EXPECT_EQ(sqlvalue_text(row["n"]), "Null");
  EXPECT_EQ(sqlvalue_text(row["r2"]), "Real(2.0)");
  // Written out in full without an exponent, although the value is beyond the 64-bit integers.
  EXPECT_EQ(rowmap_text({{"x", SqlValue(1e20)}}, "x"), "100000000000000000000");
}

// Ids put in the queue are handed out first, in order, which lets a caller fix them beforehand;
// random ones follow once it is empty.
TEST(Ids, QueueFirstThenRandomVersion4) {
  std::deque<std::string> queue{"a", "b"};
  EXPECT_EQ(uuid_v4_text(queue), "a");
  EXPECT_EQ(uuid_v4_text(queue), "b");
  std::string id = uuid_v4_text(queue);
  ASSERT_EQ(id.size(), 36u);
  // In the 8-4-4-4-12 layout position 14 opens the third group and holds the version, and position
  // 19 opens the fourth, where the variant allows only 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
  EXPECT_NE(id, uuid_v4_random());
}

// A version 5 id is computed from the namespace and the name, so it can be compared with a fixed
// text, unlike the random ids above.
TEST(Ids, Version5MatchesTheStandardExample) {
  // RFC 4122's DNS namespace and "python.org" give this well-known value.
  EXPECT_EQ(uuid_v5_text("6ba7b810-9dad-11d1-80b4-00c04fd430c8", "python.org"), "886313e1-3b8a-5372-9b90-0c9aee199e5d");
}

TEST(SqlHelpers, Placeholders) {
  EXPECT_EQ(sql_join(sql_placeholders(3), ","), "?,?,?");
  EXPECT_EQ(sql_join(sql_placeholders(3), ", "), "?, ?, ?");
  EXPECT_TRUE(sql_placeholders(0).empty());
}

// Limits count code points, not bytes: "ééé" takes six bytes and still fits a limit of 3. Cutting
// "a😀b" to 2 keeps all four bytes of the emoji.
TEST(TextLimits, CountCodePoints) {
  EXPECT_TRUE(limits_too_long_message("ééé", 3, "List name").ok());
  EXPECT_EQ(limits_too_long_message("éééé", 3, "List name").error().display(),
            "List name is too long (3 characters at most)");
  EXPECT_EQ(limits_truncate_chars("a😀b", 2), "a😀");
  EXPECT_EQ(limits_truncate_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(TextTrim, BrokenUtf8IsNotWhiteSpace) {
  EXPECT_EQ(text_trim_unicode("\u3000 ab\t"), "ab");
  EXPECT_EQ(text_trim_unicode("ab\xCB"), "ab\xCB");
  // The literal is split because a hex escape takes in every hex digit after it, and the letters a
  // and b would be read as part of \xCB.
  EXPECT_EQ(text_trim_unicode("\xCB"
                              "ab"),
            "\xCB"
            "ab");
}

// The one white-space rule of trimming, splitting and the address checks.
TEST(TextTrim, WhiteSpaceIsWhatUnicodeClassesAsSpace) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u2007',
                     U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(text_is_unicode_white_space(c)) << static_cast<unsigned>(c);
  // Near misses: control characters, the soft hyphen and the zero-width characters look like white
  // space or like nothing, yet must not separate words.
  for (char32_t c : {U'\0', U'\x08', U'\x1F', U'!', U'\x7F', U'\u00AD', U'\u200B', U'\u2060', U'\uFEFF', U'\uFFFD'})
    EXPECT_FALSE(text_is_unicode_white_space(c)) << static_cast<unsigned>(c);
}

TEST(TextTrim, SplitsAtEveryUnicodeWhiteSpaceAndDropsEmptyPieces) {
  using V = std::vector<std::string_view>;
  // The expected pieces are views, not copies, so the text they point into has to outlive them;
  // here that is the literals.
  const std::pair<std::string_view, V> cases[] = {
      {"", V{}},
      {" \t\n", V{}},
      {"a", V{"a"}},
      {"  buy\tmilk  ", V{"buy", "milk"}},
      {"a\u00A0b\u3000\u2003c", V{"a", "b", "c"}},
      {"\xCB x", V{"\xCB", "x"}},  // a broken byte is a letter, not a separator
  };
  for (const auto& [text, pieces] : cases) EXPECT_EQ(text_split_unicode_white(text), pieces) << text;
}

// Folded text is for comparing, not for showing. It may change its length, as ß becomes ss, which
// makes "Straße" and "STRASSE" equal. A sigma at the end of a word becomes the ordinary σ, not the
// final form ς.
TEST(TextFold, FoldsFullyNotJustLowerCase) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"MILK", "milk"}, {"Straße", "strasse"}, {"STRASSE", "strasse"}, {"ſea", "sea"}, {"ΣΊΣΥΦΟΣ", "σίσυφοσ"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(text_fold_unicode(text), folded) << text;
}

}  // namespace
}  // namespace orvane

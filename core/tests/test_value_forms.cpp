/*
 * Tables of inputs pin how JSON values turn into Python-style text and how loosely typed values
 * are read as integers. Printing, text and type name are checked together because they share the
 * same values, while quoting has its own table since strings carry most of the special cases.
 * Integer reading is split into rows that must succeed, possibly with a too-large mark in place of
 * a number, and rows that must fail with an exact error kind and message.
 */
#include <gtest/gtest.h>

#include "core/base/value_text.h"

namespace orvane {
namespace {

TEST(ValueForms, PrintedAndTextForms) {
  // The keys go in as b, a and must come out sorted as a, b. Strings inside a container are quoted
  // even though a top-level string's text form is bare.
  const Json v = {{"b", {1, 2.5, nullptr}}, {"a", "it's"}};
  EXPECT_EQ(json_printed_form(v), "{'a': \"it's\", 'b': [1, 2.5, None]}");
  struct Case {
    Json value;
    const char* printed;
    const char* text;
    const char* type;
  } cases[] = {
      {nullptr, "None", "None", "NoneType"},
      {true, "True", "True", "bool"},
      {-3, "-3", "-3", "int"},
      {18446744073709551615ull, "18446744073709551615", "18446744073709551615", "int"},
      {2.0, "2.0", "2.0", "float"},
      {"x", "'x'", "x", "str"},
      {Json::array(), "[]", "[]", "list"},
      {Json::object(), "{}", "{}", "dict"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_printed_form(c.value), c.printed);
    EXPECT_EQ(json_text_form(c.value), c.text);
    EXPECT_EQ(json_type_name(c.value), c.type);
  }
}

TEST(ValueForms, QuotedForms) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"plain", "'plain'"},
      {"it's", "\"it's\""},
      {"both ' and \"", "'both \\' and \"'"},
      {"a\nb\tc\rd\\", "'a\\nb\\tc\\rd\\\\'"},
      {"\u00E9\U0001F600", "'\u00E9\U0001F600'"},
      {"\u200B", "'\\u200b'"},
      {"\x07", "'\\x07'"},
      {"\u00A0\u00AD", "'\\xa0\\xad'"},
      {"\x7F", "'\\x7f'"},
      {"\U000F0001", "'\\U000f0001'"},
      {"\u2065", "'\\u2065'"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_quoted_form(c.text), c.quoted) << c.text;
  // The two rule sets disagree on which code points are printable: Sync keeps U+2065 and escapes
  // U+FDD0, the default does the reverse.
  EXPECT_EQ(text_quoted_form("\u2065\uFDD0\uFFFE", QuoteRules::Sync), "'\u2065\\ufdd0\\ufffe'");
  EXPECT_EQ(text_quoted_form("\uFDD0"), "'\uFDD0'");
}

TEST(ValueForms, ReadingIntegers) {
  struct Case {
    Json value;
    bool too_large, negative;
    std::int64_t number;
  } cases[] = {
      {" 1_000 ", false, false, 1000},
      {"\u0661\u0662", false, false, 12},
      {"\uFF13", false, false, 3},
      {"-42", false, true, -42},
      {"+7", false, false, 7},
      {7.9, false, false, 7},
      {-7.9, false, true, -7},
      {9.3e18, true, false, 0},
      {-9.3e18, true, true, 0},
      {"9223372036854775808", true, false, 0},
      {"-9223372036854775808", false, true, INT64_MIN},
      {"1" + std::string(60, '0'), true, false, 0},
      {{{"$bigint", "-123"}}, true, true, 0},
      {{{"$bigint", "123"}}, true, false, 0},
      {true, false, false, 1},
      {18446744073709551615ull, true, false, 0},
  };
  // Fractions are cut toward zero, so -7.9 gives -7. 9.3e18 lies above the 64-bit limit of about
  // 9.22e18 and is a success marked too_large, not an error. A well-formed $bigint wrapper is
  // marked too_large even for 123, which would fit.
  for (const auto& c : cases) {
    auto r = backup_read_int(c.value);
    ASSERT_TRUE(r.ok()) << c.value;
    EXPECT_EQ(r->too_large, c.too_large) << c.value;
    // The sign matters only when no number can be given, so negative is compared just for
    // too-large rows and number just for the rest.
    if (c.too_large) {
      EXPECT_EQ(r->negative, c.negative) << c.value;
    } else {
      EXPECT_EQ(r->value, c.number) << c.value;
    }
  }
  struct Bad {
    Json value;
    ErrorKind kind;
    const char* message;
  } bad[] = {
      {"1__000", ErrorKind::Value, "invalid literal for int() with base 10: '1__000'"},
      {"_1", ErrorKind::Value, "invalid literal for int() with base 10: '_1'"},
      {"1_", ErrorKind::Value, "invalid literal for int() with base 10: '1_'"},
      {"+", ErrorKind::Value, "invalid literal for int() with base 10: '+'"},
      {" 1.5 ", ErrorKind::Value, "invalid literal for int() with base 10: ' 1.5 '"},
      {"", ErrorKind::Value, "invalid literal for int() with base 10: ''"},
      {{{"$bigint", 5}},
       ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'dict'"},
      {{{"$bigint", "-"}},
       ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'dict'"},
      {{{"other", "1"}},
       ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'dict'"},
      {nullptr, ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"},
      {Json::array(), ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'list'"},
  };
  // Value errors quote the input untrimmed, as ' 1.5 ' shows. A malformed $bigint wrapper is
  // treated like any other object and reported as 'dict'.
  for (const auto& b : bad) {
    auto r = backup_read_int(b.value);
    ASSERT_FALSE(r.ok()) << b.value;
    EXPECT_EQ(r.error().kind, b.kind) << b.value;
    EXPECT_EQ(r.error().text, b.message) << b.value;
  }
}

TEST(ValueForms, PythonStrip) {
  // U+3000, U+2029 and the control character 0x1C count as white space here; the space between a
  // and b must survive.
  EXPECT_EQ(text_strip_py("\u3000 a b\u2029\x1c"), "a b");
  EXPECT_EQ(text_rstrip_py("a\n\n  "), "a");
  EXPECT_EQ(text_strip_py("\u200B"), "\u200B");  // zero width space is not white space
}

}  // namespace
}  // namespace orvane

/*
 * Checks how sync cursors pass between the meta table, an in-memory list and JSON text. The
 * fixture tests put one raw value in an in-memory database, read it with sync_load_cursors and
 * mostly compare what sync_json_text then writes, so reading and writing are tested as a pair. The
 * SyncJsonText tests take the writer alone, and the SyncInboxCursors tests send cursors from an
 * inbox through sync_inbox_cursors and sync_merge_cursors into a stored list. Most results are
 * compared as exact text, so member order, spacing and number form all count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/sql.h"
#include "core/store/sync_cursors.h"

namespace orvane {
namespace {

// Gives each test its own in-memory database holding an empty meta table, so no cursor row carries
// over from one test to the next.
class SyncCursorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = Connection::open_library_file(":memory:");
    // A fatal failure here leaves SetUp before value() is taken from a failed result, and
    // GoogleTest then skips the test body.
    ASSERT_TRUE(c.ok());
    conn = std::move(c).value();
    // The value column has no declared type, so SQLite keeps integers, reals, blobs and texts as
    // they were bound. A TEXT column would turn the stored 7 into "7" and hide the non-text cases.
    // The primary key is what ON CONFLICT(key) in store() relies on.
    ASSERT_TRUE(conn.exec("CREATE TABLE meta (key TEXT PRIMARY KEY, value)").ok());
  }
  // Replaces the single cursor row if it exists, so one test can store many values in turn and
  // load() sees only the latest.
  void store(const SqlValue& v) {
    ASSERT_TRUE(conn.run("INSERT INTO meta(key, value) VALUES('sync_cursors', ?) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         {v})
                    .ok());
  }
  // Fatal assertions need a function returning void, so a failed read is recorded with EXPECT_TRUE
  // and an empty list is handed back for the caller to go on with.
  CursorList load() {
    auto r = sync_load_cursors(conn);
    EXPECT_TRUE(r.ok());
    return r.ok() ? std::move(r).value() : CursorList{};
  }
  std::string loaded_text() { return sync_json_text(load()); }

  Connection conn;
};

TEST_F(SyncCursorsTest, MissingNullEmptyAndNonTextValuesGiveNoCursors) {
  // This first load runs before anything is stored and covers the missing row; the loop below
  // covers rows that exist but hold no usable text.
  EXPECT_TRUE(load().empty());
  EXPECT_EQ(loaded_text(), "{}");
  // The blob holds the bytes of "{}", yet it is a blob and not text. The empty text is not valid
  // JSON. Both must load without an error, since load() also checks for success.
  const std::vector<SqlValue> values = {SqlNull{}, sql_text(""), sql_int(7), SqlValue(1.5),
                                        SqlValue(SqlBlob{'{', '}'})};
  for (const auto& v : values) {
    store(v);
    EXPECT_TRUE(load().empty()) << "stored variant " << v.index();
  }
}

// The stored text, and what the cursors read from it are written back as.
TEST_F(SyncCursorsTest, ReadsStoredTextsAsTheApplicationWroteThem) {
  struct Case {
    const char* stored;
    const char* written;
  };
  // A double ends near 1.8e308, so 1.5e309 and 1e999 become Infinity, 1.5e308 stays finite and
  // 1e-999 sinks to 0.0. 18446744073709551615 is the largest unsigned 64-bit integer; read as a
  // double it would be rounded up by one. In the last group one bad spot costs the whole text:
  // NaNa and NaN_ are not the word NaN, and a byte that is not UTF-8 drops the readable members
  // too.
  const Case cases[] = {
      // Plain JSON: order kept, spacing normalised, numbers in their own kinds.
      {R"({"tasks":"2025-03-01T10:00:00.000Z","genres":"2025-02-01T00:00:00.000Z"})",
       R"({"tasks": "2025-03-01T10:00:00.000Z", "genres": "2025-02-01T00:00:00.000Z"})"},
      {R"({"z": 1, "a": 2.0, "m": -0.0, "b": 1E16})", R"({"z": 1, "a": 2.0, "m": -0.0, "b": 1e+16})"},
      {R"({"big": 18446744073709551615, "low": -9223372036854775808})",
       R"({"big": 18446744073709551615, "low": -9223372036854775808})"},
      {R"({"a": 1, "b": 2, "a": 3})", R"({"a": 3, "b": 2})"},  // the last wins, in the first place
      {R"({"x": [1, 2.5, true, null], "o": {}, "e": []})", R"({"x": [1, 2.5, true, null], "o": {}, "e": []})"},
      // Bare non-finite words and overflowing numbers.
      {R"({"tasks": NaN, "genres": "2025-03-01T10:00:00.000Z"})",
       R"({"tasks": NaN, "genres": "2025-03-01T10:00:00.000Z"})"},
      {R"({"tasks": 1e999})", R"({"tasks": Infinity})"},
      {R"({"a": -1E+400, "b": -Infinity, "c": Infinity})", R"({"a": -Infinity, "b": -Infinity, "c": Infinity})"},
      {R"({"a": [NaN, {"b": 1.5e309}], "c": 1e-999, "d": 1.5e308})",
       R"({"a": [NaN, {"b": Infinity}], "c": 0.0, "d": 1.5e+308})"},
      {"{\"n\":NaN}", R"({"n": NaN})"},
      // Words inside strings stay text, escapes included.
      {R"({"a": "NaN", "b": NaN})", R"({"a": "NaN", "b": NaN})"},
      {R"({"a": "\"NaN 1e999", "b": "\\", "c": NaN})", R"({"a": "\"NaN 1e999", "b": "\\", "c": NaN})"},
      // A reserved string is turned back only when the text needed rewriting.
      {R"({"a": "\u0001inf"})", R"({"a": "\u0001inf"})"},
      {R"({"a": "\u0001inf", "b": ["\u0001ninf", "\u0001nan"], "c": NaN})",
       R"({"a": Infinity, "b": [-Infinity, NaN], "c": NaN})"},
      // Unreadable, or not an object.
      {"[1, 2]", "{}"},
      {"[NaN]", "{}"},
      {"\"text\"", "{}"},
      {"not json at all", "{}"},
      {R"({"a": NaNa})", "{}"},
      {R"({"a": NaN_})", "{}"},
      {R"({"a": NaN,})", "{}"},
      {R"({"a": 1e999)", "{}"},
      {"{\"a\": \"\xff\", \"b\": NaN}", "{}"},
  };
  for (const auto& c : cases) {
    store(sql_text(c.stored));
    EXPECT_EQ(loaded_text(), c.written) << "stored: " << c.stored;
  }
}

// Written text alone would not show which type a cursor holds in memory. The bare words must
// arrive as floating-point values, while the quoted "Infinity" must still be a string.
TEST_F(SyncCursorsTest, NonFiniteValuesComeBackAsDoubles) {
  store(sql_text(R"({"p": Infinity, "n": -Infinity, "q": NaN, "s": "Infinity"})"));
  CursorList cursors = load();
  // Fatal, because the lines below index up to cursors[3].
  ASSERT_EQ(cursors.size(), 4u);
  EXPECT_EQ(cursors[0].first, "p");
  ASSERT_TRUE(cursors[0].second.is_number_float());
  EXPECT_EQ(cursors[0].second.get<double>(), std::numeric_limits<double>::infinity());
  ASSERT_TRUE(cursors[1].second.is_number_float());
  EXPECT_EQ(cursors[1].second.get<double>(), -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(cursors[2].second.is_number_float());
  // NaN is unequal to itself, so isnan is used where the infinities are compared directly.
  EXPECT_TRUE(std::isnan(cursors[2].second.get<double>()));
  ASSERT_TRUE(cursors[3].second.is_string());
  EXPECT_EQ(cursors[3].second.get<std::string>(), "Infinity");
}

TEST_F(SyncCursorsTest, WrittenTextReadsBackToTheSameText) {
  CursorList cursors;
  cursors.emplace_back("tasks", JsonTree("2025-03-01T10:00:00.123Z"));
  cursors.emplace_back("genres", JsonTree(std::numeric_limits<double>::quiet_NaN()));
  cursors.emplace_back("feeds", JsonTree::array({1, -std::numeric_limits<double>::infinity(), "\xc3\xa9"}));
  cursors.emplace_back("user_settings", JsonTree(0.1));
  const std::string text = sync_json_text(cursors);
  store(sql_text(text));
  EXPECT_EQ(loaded_text(), text);
}

TEST_F(SyncCursorsTest, DeepNestingNeitherCrashesNorIsLost) {
  // One level of recursion per bracket could exhaust the stack at this depth, whether in reading,
  // writing or freeing the tree. The NaN at the centre also makes the text one that plain JSON
  // parsing would refuse.
  const int depth = 100000;
  std::string nested = std::string(depth, '[') + "NaN" + std::string(depth, ']');
  store(sql_text("{\"a\": " + nested + "}"));
  EXPECT_EQ(loaded_text(), "{\"a\": " + nested + "}");
}

TEST(SyncJsonText, EscapesTextsAsTheApplicationDoes) {
  struct Case {
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {"plain / text ~", R"("plain / text ~")"},
      {"\"q\" \\", R"("\"q\" \\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")"},
      {"caf\xc3\xa9", R"("caf\u00e9")"},
      {"\xc2\x80\xe0\xa0\x80\xef\xbf\xbf", R"("\u0080\u0800\uffff")"},
      {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
      {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},
      {"a\xff"
       "b",
       R"("a\ufffdb")"},  // not UTF-8: replaced
  };
  for (const auto& c : cases) EXPECT_EQ(sync_json_text(JsonTree(c.text)), c.json) << c.json;
  // Kept out of the table because a const char* would end at the zero byte; the explicit length 3
  // carries it through.
  EXPECT_EQ(sync_json_text(JsonTree(std::string("a\0b", 3))), R"("a\u0000b")");
}

TEST(SyncJsonText, WritesValuesInTheApplicationsSpacing) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    JsonTree value;
    const char* json;
  };
  // Whole doubles keep a decimal part, so 1.0 is not mistaken for the integer 1, and exponents
  // have a sign and at least two digits, as in 1.5e-05. The parsed object lists "b" before "a" and
  // must be written in that order, not sorted.
  const std::vector<Case> cases = {
      {JsonTree(nullptr), "null"},
      {JsonTree(true), "true"},
      {JsonTree(false), "false"},
      {JsonTree(std::int64_t{-42}), "-42"},
      {JsonTree(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {JsonTree(1.0), "1.0"},
      {JsonTree(1e16), "1e+16"},
      {JsonTree(0.000015), "1.5e-05"},
      {JsonTree(-0.0), "-0.0"},
      {JsonTree(inf), "Infinity"},
      {JsonTree(-inf), "-Infinity"},
      {JsonTree(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {JsonTree::array(), "[]"},
      {JsonTree::object(), "{}"},
      {JsonTree::array({1, 2.5, true, nullptr}), "[1, 2.5, true, null]"},
      {JsonTree::parse(R"({"b": {"c": [[], {}]}, "a": "\u00e9"})"), R"({"b": {"c": [[], {}]}, "a": "\u00e9"})"},
      {JsonTree::parse(R"({"k\"ey": 1})"), R"({"k\"ey": 1})"},
  };
  for (const auto& c : cases) EXPECT_EQ(sync_json_text(c.value), c.json) << c.json;
}

// The list is a sequence of name and value pairs but is written as an object, so an empty one
// gives {} and not []. Names are escaped by the same rules as values.
TEST(SyncJsonText, WritesACursorListAsOneObjectInListOrder) {
  CursorList cursors;
  EXPECT_EQ(sync_json_text(cursors), "{}");
  cursors.emplace_back("x", JsonTree::array({1, 2.5, true, nullptr}));
  EXPECT_EQ(sync_json_text(cursors), R"({"x": [1, 2.5, true, null]})");
  cursors.emplace_back("genres", JsonTree("B"));
  cursors.emplace_back("caf\xc3\xa9", JsonTree(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(sync_json_text(cursors), R"({"x": [1, 2.5, true, null], "genres": "B", "caf\u00e9": NaN})");
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

TEST(SyncInboxCursors, ObjectsAndPairs) {
  struct Case {
    Json inbox;
    const char* merged;  // the stored {"tasks": "A", "genres": "B"} after merging
  };
  // An inbox that is not an object, one without cursors and one with null cursors all leave the
  // stored list alone. Merging replaces a known name in its place and appends a new one: the pairs
  // tasks=X, x=1, tasks=Y turn tasks=A, genres=B into tasks=Y, genres=B, x=1, the later tasks pair
  // winning.
  const Case cases[] = {
      {Json::object(), R"({"tasks": "A", "genres": "B"})"},
      {5, R"({"tasks": "A", "genres": "B"})"},
      {{{"cursors", nullptr}}, R"({"tasks": "A", "genres": "B"})"},
      // Object members come in name order.
      {{{"cursors", {{"tasks", "D"}, {"feeds", "C"}, {"a", Json::array({1, 2.5, true, nullptr})}}}},
       R"({"tasks": "D", "genres": "B", "a": [1, 2.5, true, null], "feeds": "C"})"},
      {{{"cursors", Json::array({Json::array({"tasks", "X"}), Json::array({"x", 1}), Json::array({"tasks", "Y"})})}},
       R"({"tasks": "Y", "genres": "B", "x": 1})"},
      {{{"cursors", {{"big", Json::parse("18446744073709551615")}}}},
       R"({"tasks": "A", "genres": "B", "big": 18446744073709551615})"},
  };
  for (const auto& c : cases) {
    auto incoming = sync_inbox_cursors(c.inbox);
    // Must stop here on an error, since the result is dereferenced and moved from below.
    ASSERT_TRUE(incoming.ok()) << c.inbox.dump();
    // Rebuilt for each case because the merge changes the list in place.
    CursorList stored = {{"tasks", "A"}, {"genres", "B"}};
    sync_merge_cursors(stored, std::move(*incoming));
    EXPECT_EQ(sync_json_text(stored), c.merged);
  }
}

TEST(SyncInboxCursors, MalformedCursors) {
  // In turn: a pair with no cursor, a table name that is not text, an entry that is not a list,
  // and a pair with one element too many.
  const Json bad_pairs[] = {Json::array({Json::array({"tasks"})}), Json::array({Json::array({1, "x"})}),
                            Json::array({"tasks"}), Json::array({Json::array({"a", "b", "c"})})};
  for (const auto& cursors : bad_pairs) {
    auto r = sync_inbox_cursors(Json{{"cursors", cursors}});
    ASSERT_FALSE(r.ok()) << cursors.dump();
    EXPECT_EQ(r.error().display(), "bad arguments: inbox.cursors pairs must be [table, cursor]");
  }
  // Values that are neither an object nor a list get a different message from malformed pairs.
  // Null is not among them, as it counts as no cursors.
  for (const Json& cursors : {Json(5), Json("x"), Json(true)}) {
    auto r = sync_inbox_cursors(Json{{"cursors", cursors}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().display(), "bad arguments: inbox.cursors must be an object or a list of pairs");
  }
}

}  // namespace
}  // namespace orvane

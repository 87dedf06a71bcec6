// Argument texts that hold NUL bytes: read whole, refused like any other bad byte, and the NUL
// dropped from text values by one rule.
#include "core/binding/library_core.hpp"
#include "core/commands/command_frame.h"
#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
using namespace std::string_literals;

class NulArgumentsTest : public FeedsTest {};

TEST_F(NulArgumentsTest, TextsWithANulOutsideAStringAreRefusedAndWriteNothing) {
  struct Case {
    const char* method;
    std::string args;
  };
  const std::string add_task = R"({"genre_id": ")" + personal() + R"(", "title": "T"})";
  // The s suffix keeps the literal's full length. As a plain char pointer "9\0garbage" would end
  // at the NUL and become "9", which is a valid argument.
  const Case cases[] = {
      {"schema_version", "9\0garbage"s},
      {"schema_version", "\0"s},
      {"schema_version", "{}\0"s},
      {"tombstone_everything", "\r9 \0\"f\""s},
      {"tombstone_everything", "{\0}"s},
      {"add_genre", R"({"name": "N", "color": "#FFFFFF"})"s + "\0{}"s},
      {"add_genre", "{\"name\": \"N\"\0, \"color\": \"#FFFFFF\"}"s},
      {"add_task", add_task + "\0"s},
      {"add_task", "[1,\0 2]"s},
      // A raw NUL inside a string is an unescaped control character.
      {"add_genre", "{\"name\": \"N\0\", \"color\": \"#FFFFFF\"}"s},
  };
  // Taken once before the loop, so the comparison after it covers the refused calls together,
  // including methods that would otherwise add or delete rows.
  const std::string before = dump();
  for (const auto& c : cases) {
    auto out = lib_call(*lib, c.method, c.args);
    ASSERT_FALSE(out.ok()) << c.method << " accepted " << json_write(Json(c.args));
    EXPECT_EQ(out.error().kind, ErrorKind::Value) << c.method;
  }
  EXPECT_EQ(dump(), before);
  // The same texts without the NUL and what follows it still read.
  EXPECT_TRUE(lib_call(*lib, "schema_version", "9").ok());
  // Trailing text is refused without a NUL as well, so the refusals above match how other bad
  // input is treated.
  EXPECT_FALSE(lib_call(*lib, "schema_version", "9 garbage").ok());
}

TEST(NulPureArguments, TheWholeTextIsRead) {
  const std::string week = R"({"now": "2026-05-06T10:00:00+00:00", "tasks": [], "week_start": "sun@09"})";
  const std::pair<const char*, std::string> cases[] = {
      {"tasks_for_stats", R"({"tasks": []})"},
      {"calendar_week", week},  // read straight from the text first
      {"compute_overview", R"({"now": "2026-05-06T10:00:00+00:00", "tasks": []})"},
  };
  for (const auto& [method, args] : cases) {
    // The unchanged text has to pass first; otherwise a refusal below could come from something
    // other than the added bytes.
    ASSERT_TRUE(lib_call_pure(method, args).ok()) << method;
    // Three positions: a NUL as the last byte, a NUL with text behind it, and a NUL in front of
    // the whole text.
    for (const std::string& bad : {args + "\0"s, args + "\0garbage"s, "\0"s + args}) {
      auto out = lib_call_pure(method, bad);
      ASSERT_FALSE(out.ok()) << method << " accepted " << json_write(Json(bad));
      EXPECT_EQ(out.error().kind, ErrorKind::Value) << method;
    }
  }
}

TEST_F(NulArgumentsTest, AnEscapedNulIsDroppedFromEveryTextArgument) {
  // The literal holds a real NUL byte inside a Json string, which JSON text can carry only as an
  // escape. Unlike a raw NUL it is accepted, and "Wo", NUL, "rk" is stored as "Work".
  Json list = value("add_genre", {{"name", "Wo\u0000rk"s}, {"color", "#FFFFFF"}});
  EXPECT_EQ(text("SELECT name FROM genres WHERE id = '" + list["id"].get<std::string>() + "'"), "Work");

  const std::string feed = add_feed_id({{"a1", "Essay"}});
  Json linked = value("feeds.link_new", {{"id", feed}, {"key", "a1"}, {"now", kFeedNow}, {"title", "My\u0000 essay"s}});
  EXPECT_EQ(linked["task"]["title"], "My essay");
  // The answer's title says nothing about the stored row, so this looks for a NUL in the stored
  // titles themselves.
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE instr(title, char(0)) > 0"), 0);
}

TEST(NulMethodName, TheErrorTextIsWhole) {
  TempDir dir;
  orvane_core::LibraryCore core((dir / "x.db").string());
  try {
    // The name has 14 characters: "schema", the NUL and "version".
    core.call("schema\0version"s, "{}");
    ADD_FAILURE() << "a method name with a NUL ran";
  } catch (const orvane_core::RuntimeError& e) {
    // what() returns a C string, so a raw NUL would cut the message after "schema". The expected
    // text has a backslash and a zero in its place, two printable characters.
    EXPECT_EQ(std::string(e.what()), "unknown method: schema\\0version");
  }
}

}  // namespace
}  // namespace orvane

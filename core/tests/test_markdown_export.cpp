/*
 * Runs the `backup.export_markdown` command against real temporary databases and compares the
 * returned text, or the error, with exact expectations. The fixture opens a library, hides its
 * starter lists, and offers helpers that write rows with plain SQL, so a test controls each stored
 * value. A test inserts rows first, then exports through `run`, or through `text` when it expects
 * success. `now` is passed in as an argument, which keeps relative labels such as "Today"
 * repeatable. The last test skips the fixture and goes through `LibraryCore` with JSON text
 * instead.
 */
#include "core/backup/markdown_export.h"

#include <gtest/gtest.h>

#include "core/commands/command_frame.h"
#include "core_fixture.h"
#include "core/binding/library_core.hpp"

namespace orvane {
namespace {

using testing::open_library;
using testing::TempDir;

class MarkdownExport : public ::testing::Test {
 protected:
  void SetUp() override {
    lib_ = open_library(dir_ / "velora.db");
    ASSERT_TRUE(lib_);
    // Start from no live list: the starter lists are set aside.
    ASSERT_TRUE(lib_->conn.exec("UPDATE genres SET deleted_at = '2026-01-01T00:00:00.000Z'").ok());
  }
  // A failed ASSERT here returns only from this helper; the calling test carries on, so the
  // failing statement is printed to make later mismatches traceable.
  void sql(const std::string& text) { ASSERT_TRUE(lib_->conn.exec(text).ok()) << text; }
  // Arguments are pasted between single quotes, so an id, name or color must not contain one.
  void list(const std::string& id, const std::string& name, int order, const std::string& color = "#123456") {
    sql("INSERT INTO genres (id, name, color, sort_order) VALUES ('" + id + "', '" + name + "', '" + color + "', " +
        std::to_string(order) + ")");
  }
  // `due` and `description` are SQL expressions.
  void task(const std::string& id, const std::string& list_id, const std::string& title, int minutes,
            const std::string& due, int completed = 0, int order = 0, const std::string& description = "''") {
    sql("INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, created_at, sort_order) "
        "VALUES ('" +
        id + "', '" + list_id + "', '" + title + "', " + description + ", " + std::to_string(minutes) + ", " + due +
        ", " + std::to_string(completed) + ", '2026-03-01T08:00:00+00:00', " + std::to_string(order) + ")");
  }
  Result<Json> run(const Json& args) {
    auto outcome = lib_call_dispatch(*lib_, "backup.export_markdown", args);
    if (!outcome.ok()) return outcome.error();
    // An export must not report any change events, so this is checked on every successful run.
    EXPECT_TRUE(outcome->events.empty());
    return outcome->value;
  }
  // On failure it records the error text and returns an empty string, so the caller's comparison
  // still runs.
  std::string text(const char* now = "2026-03-05T12:00:00+00:00") {
    auto r = run({{"now", now}, {"app_version", "2.0.1"}});
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().text);
    return r.ok() ? r->get<std::string>() : "";
  }

  TempDir dir_;
  // Declared after `dir_` so that it is destroyed first, releasing the library before its
  // directory object goes away.
  std::unique_ptr<Library> lib_;
};

TEST_F(MarkdownExport, EmptyLibrary) {
  EXPECT_EQ(text(),
            "# Orvane backup\n\nExported **2026-03-05T12:00:00+00:00** \u00B7 App **2.0.1**\n"
            "**0 lists \u00B7 0 tasks**\n");
}

TEST_F(MarkdownExport, ListsTasksAndLabels) {
  list("w", "Work", 1);
  list("e", "Empty", 2, "#fff");
  list("h", "Home", 0);
  task("t1", "w", "Nine", 60, "'2026-03-05T09:00:00'");
  task("t2", "w", "Half past", 95, "'2026-03-05T09:30:00'", 0, 1);
  // The asterisks in the title are expected unescaped inside the bold markers.
  task("t3", "w", "**Bold** #tag", 0, "'2026-03-06T00:00:00'", 0, 2);
  // Negative minutes print as 0m, while 95 above prints as 1h 35m.
  task("t4", "w", "Noon", -5, "'2026-03-05T12:05:00'", 0, 3);
  // Shares sort order 0 with "Nine" yet is expected last: completed tasks follow the open ones.
  task("t5", "w", "Done", 30, "'2026-03-04T18:00:00'", 1, 0);
  task("t6", "w", "Old", 45, "'2026-02-23T10:00:00'", 0, 4);
  // With `now` at +01:00, 09:00 UTC becomes 10:00 AM local. The 09:00 without an offset in "Nine"
  // shows no clock time.
  task("t7", "w", "Moved", 120, "'2026-03-05T09:00:00+00:00'", 0, 5);
  task("t8", "h", "Notes", 30, "NULL", 0, 0, "' first\r\nsecond\n\n'");
  // Vertical tab, U+2028 and a lone carriage return each break a line; the two returns in a row
  // leave an empty line that keeps its indent.
  task("t9", "h", "Lines", 30, "NULL", 0, 1,
       "'a' || char(11) || 'b' || char(8232) || 'c' || char(13) || char(13) || 'd'");
  sql("INSERT INTO strikes (id, task_id, created_at) VALUES ('s1', 't8', '2026-03-01T00:00:00Z'), "
      "('s2', 't8', '2026-03-02T00:00:00Z'), ('s3', 't9', '2026-03-02T00:00:00Z')");
  // A deleted strike is not counted, so "Lines" gets no strikes line.
  sql("UPDATE strikes SET deleted_at = '2026-03-03T00:00:00.000Z' WHERE id = 's3'");
  task("gone", "w", "Deleted", 30, "NULL", 0, 9);
  // Left out of the totals too: Work shows 7, not 8.
  sql("UPDATE tasks SET deleted_at = '2026-03-03T00:00:00.000Z' WHERE id = 'gone'");

  const std::string expected =
      "# Orvane backup\n"
      "\n"
      "Exported **2026-03-05T12:00:00+01:00** \u00B7 App **2.0.1**\n"
      "**3 lists \u00B7 9 tasks**\n"
      "\n"
      "\n"
      "## Home\n"
      "\n"
      "_2 open \u00B7 2 total \u00B7 color `#123456`_\n"
      "\n"
      "- [ ] **Notes** \u00B7 30m \u00B7 No due date\n"
      "  first\n"
      "  second\n"
      "  _Strikes: 2_\n"
      "- [ ] **Lines** \u00B7 30m \u00B7 No due date\n"
      "  a\n"
      "  b\n"
      "  c\n"
      "  \n"
      "  d\n"
      "\n"
      "## Work\n"
      "\n"
      "_6 open \u00B7 7 total \u00B7 color `#123456`_\n"
      "\n"
      "- [ ] **Nine** \u00B7 1h \u00B7 Today\n"
      "- [ ] **Half past** \u00B7 1h 35m \u00B7 Today, 9:30 AM\n"
      "- [ ] **\u002A\u002ABold\u002A\u002A #tag** \u00B7 0m \u00B7 Tomorrow\n"
      "- [ ] **Noon** \u00B7 0m \u00B7 Today, 12:05 PM\n"
      "- [ ] **Old** \u00B7 45m \u00B7 10 days ago\n"
      "- [ ] **Moved** \u00B7 2h \u00B7 Today, 10:00 AM\n"
      "- [x] **Done** \u00B7 30m \u00B7 Yesterday\n"
      "\n"
      "## Empty\n"
      "\n"
      "_0 open \u00B7 0 total \u00B7 color `#fff`_\n"
      "\n"
      "_No tasks._\n";
  EXPECT_EQ(text("2026-03-05T12:00:00+01:00"), expected);
}

TEST_F(MarkdownExport, UnreadableDuesFailTheWholeExport) {
  list("w", "Work", 0);
  struct Case {
    const char* due;
    ErrorKind kind;
    const char* message;
  } cases[] = {
      {"'soon'", ErrorKind::Value, "Invalid isoformat string: 'soon'"},
      {"'2026-02-30'", ErrorKind::Value, "day is out of range for month"},
      {"X'01'", ErrorKind::BadArguments, "Object of type bytes is not JSON serializable"},
      // Its instant lies past year 9999: the backup reader refuses it as the sync reader does.
      {"'9999-12-31T23:00:00-05:00'", ErrorKind::Overflow, "date value out of range"},
  };
  for (const auto& c : cases) {
    // Clears the previous case, so the id can be reused and only one due date is under test.
    sql("DELETE FROM tasks");
    task("t", "w", "T", 30, c.due);
    auto r = run({{"now", "2026-03-05T12:00:00+00:00"}});
    ASSERT_FALSE(r.ok()) << c.due;
    EXPECT_EQ(r.error().kind, c.kind) << c.due;
    EXPECT_EQ(r.error().text, c.message) << c.due;
  }
}

TEST(MarkdownExportCommand, ThroughTheLibraryObject) {
  TempDir dir;
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.9.0");
  // No `app_version` is passed, so the version must come from the constructor.
  const auto reply = core.call("backup.export_markdown", R"({"now": "2026-03-05T12:00:00-05:00"})");
  EXPECT_TRUE(reply.events.empty());
  const Json text = Json::parse(reply.result);
  // The library object's own version; the two starter lists.
  EXPECT_NE(text.get<std::string>().find("App **1.9.0**\n**2 lists"), std::string::npos) << text;
}

}  // namespace
}  // namespace orvane

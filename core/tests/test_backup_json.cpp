// The backup's JSON forms, importing them back (replace and merge), and hostile backups.
#include "core/backup/backup_commands.h"
#include "core/backup/backup_json_text.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// The offset is +02:00, so a time changed to UTC on the way would show in the compared text.
constexpr const char* kNow = "2026-03-01T10:00:00+02:00";

// Tests start with no live list, so exports and counts show only what a test adds. Most then call
// small_library() for one list, one task and two strikes.
class BackupJsonTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The lists are tombstoned, not deleted: their rows stay in the table, and the export has to
    // pass over them.
    sql("UPDATE genres SET deleted_at = '2026-01-01T00:00:00.000Z'");
  }
  // A failed ASSERT returns from this helper only. The test is marked as failed, but its next
  // statements still run.
  void sql(const std::string& text) { ASSERT_TRUE(lib->conn.exec(text).ok()) << text; }
  // The values are chosen for what the export must do with them. The title holds quotes, a
  // backslash, a tab, an é and a control character. The NULL notes come out as an empty string,
  // the empty created_at as "now", and the due date's Z as +00:00. The strikes go in newest first,
  // so their order in the output can't come from the order of insertion.
  void small_library() {
    sql("INSERT INTO genres (id, name, color, sort_order) VALUES ('g1', 'Home', '#112233', 2.5)");
    sql("INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, created_at, sort_order, "
        "notified_1h) VALUES ('t1', 'g1', 'Say \"hi\" \\ ' || char(9) || 'caf' || char(233) || char(1), NULL, 45, "
        "'2026-03-02T09:00:00Z', 0, '', 0, 1)");
    sql("INSERT INTO strikes (id, task_id, created_at) VALUES ('s2', 't1', '2026-02-02T00:00:00+00:00'), "
        "('s1', 't1', '2026-02-01T00:00:00+00:00')");
    // Sets the theme whether or not the library already has a row for it.
    sql("INSERT INTO meta (key, value) VALUES ('theme', 'dark') ON CONFLICT(key) DO UPDATE SET value = 'dark'");
  }
  Json export_dict() { return value("backup.export_dict", {{"now", kNow}, {"app_version", "9.9"}}); }
  // The command answers with the text as a JSON string, so what arrives here is already unescaped
  // and can be compared byte for byte.
  std::string export_text() { return value("backup.export_json_text", {{"now", kNow}, {"app_version", "9.9"}}); }
};

TEST_F(BackupJsonTest, TextFormIsExact) {
  small_library();
  // With the rows gone, the export has to write these preferences as null instead of leaving the
  // keys out.
  sql("DELETE FROM meta WHERE key IN ('data_pack', 'selected_genre', 'hide_completed')");
  // Member order, the indent of two spaces and the closing newline are all part of the comparison.
  // The é stands as itself, while the control character is written as an escape. The 0 and 1
  // stored for flags come out as false and true.
  const std::string expected = R"({
  "format": "velora-backup",
  "format_version": 1,
  "exported_at": "2026-03-01T10:00:00+02:00",
  "app_version": "9.9",
  "lists": [
    {
      "id": "g1",
      "name": "Home",
      "color": "#112233",
      "sort_order": 2.5,
      "tasks": [
        {
          "id": "t1",
          "title": "Say \"hi\" \\ \tcafé\u0001",
          "description": "",
          "minutes": 45,
          "due_at": "2026-03-02T09:00:00+00:00",
          "completed": false,
          "completed_at": null,
          "created_at": "2026-03-01T10:00:00+02:00",
          "sort_order": 0,
          "notified_1d": false,
          "notified_6h": false,
          "notified_1h": true,
          "is_project": false,
          "parent_id": null,
          "strikes": [
            {
              "id": "s1",
              "created_at": "2026-02-01T00:00:00+00:00"
            },
            {
              "id": "s2",
              "created_at": "2026-02-02T00:00:00+00:00"
            }
          ]
        }
      ]
    }
  ],
  "meta": {
    "data_pack": null,
    "selected_genre": null,
    "hide_completed": null,
    "theme": "dark"
  }
}
)";
  EXPECT_EQ(export_text(), expected);
  // The streamed text and the text of the ordered object agree.
  auto records = backup_collect(conn(), timeutil_parse_iso(kNow, 0).value(), "9.9");
  ASSERT_TRUE(records.ok());
  // Two writers produce the same form, one straight from the records and one through an ordered
  // object. A change made to only one of them fails here.
  std::string streamed, from_tree;
  backup_export_text(*records, streamed);
  backup_json_write(backup_export_value(*records), 0, from_tree);
  EXPECT_EQ(streamed, from_tree);
  Json dict = export_dict();
  EXPECT_EQ(dict["lists"][0]["tasks"][0]["strikes"].size(), 2u);
  EXPECT_EQ(dict["format_version"], 1);

  // Task t1 is still live, but its list is not, so nothing is left to export. The empty array has
  // to stay on one line, without the line breaks of a filled one.
  sql("UPDATE genres SET deleted_at = '2026-01-01T00:00:00.000Z'");
  const std::string empty = export_text();
  EXPECT_NE(empty.find("\"lists\": [],\n"), std::string::npos);
}

// Export, then import into a fresh library by either mode: the second export is the first.
TEST_F(BackupJsonTest, RoundTripBothModes) {
  small_library();
  // An empty created_at would be exported as "now". A real date shows that the stored value makes
  // the whole trip.
  sql("UPDATE tasks SET created_at = '2026-02-01T08:00:00+00:00'");
  sql("UPDATE genres SET sort_order = 2 WHERE id = 'g1'");  // a real order is read back as an integer
  call("add_task", {{"genre_id", "g1"}, {"title", "Second"}, {"due_at", "2026-03-05T12:00:00+02:00"}, {"now", kNow}});
  const Json backup = export_dict();
  const std::string text = export_text();
  // Each mode gets a library of its own whose lists are tombstoned first. Under merge a live list
  // would otherwise remain and appear in the second export.
  for (const char* mode : {"replace", "merge"}) {
    TempDir other;
    auto fresh = open_library(other / "lib.db");
    ASSERT_TRUE(fresh->conn.exec("UPDATE genres SET deleted_at = '2026-01-01T00:00:00.000Z'").ok());
    auto imported = lib_call(*fresh, "backup.import", json_write({{"data", backup}, {"mode", mode}, {"now", kNow}}));
    ASSERT_TRUE(imported.ok()) << imported.error().display();
    Json counts = Json::parse(imported->result);
    EXPECT_EQ(counts["tasks"], 2) << mode;
    EXPECT_EQ(counts["strikes"], 2) << mode;
    // The events are compared as a list, so their order counts as well as their names.
    EXPECT_EQ(imported->events, (Events{"genres_changed", "tasks_changed", "changed"}));
    auto again = lib_call(*fresh, "backup.export_json_text", json_write({{"now", kNow}, {"app_version", "9.9"}}));
    ASSERT_TRUE(again.ok());
    std::string expected = text;
    if (std::string(mode) == "merge") {
      // Merge brings only the data pack of the preferences.
      const auto at = expected.find("\"theme\": \"dark\"");
      // The 15 is the length of the quoted key, the colon, the space and "dark", all of which are
      // replaced. The member stays in the export, with null as its value.
      expected.replace(at, 15, "\"theme\": null");
    }
    // Replace sets an unset data pack to the user's own.
    const auto pack = expected.find("\"data_pack\": null");
    // The search may find nothing, if the first export already named a data pack. In that case the
    // text is left alone. The 17 again covers the key with its null.
    if (pack != std::string::npos && std::string(mode) == "replace")
      expected.replace(pack, 17, "\"data_pack\": \"user_v1\"");
    EXPECT_EQ(Json::parse(again->result).get<std::string>(), expected) << mode;
  }
}

// An import marks what it writes for sync as any local change would: a fresh stamp, dirty, and a
// revision past the one an outbox may have sent.
TEST_F(BackupJsonTest, ImportedRowsAreMarkedForSync) {
  small_library();
  const Json backup = export_dict();
  // Added after the export, so the backup doesn't know this task and a replace has to tombstone
  // it.
  sql("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES ('gone', 'g1', 'Old', '', 1)");
  // Puts the rows in the state of having been sent: clean, with an old stamp and revision 7. A row
  // the import touched without marking it would keep one of these values and be counted below.
  sql("UPDATE tasks SET dirty = 0, updated_at = 'old', local_rev = 7; UPDATE strikes SET dirty = 0, "
      "updated_at = 'old', local_rev = 7");
  value("backup.import", {{"data", backup}, {"now", kNow}});
  for (const char* table : {"tasks", "strikes"}) {
    // The query has no filter on deleted_at, so the tombstone of 'gone' needs the marks as much as
    // the rows written from the backup. Zero means no row missed any of the three.
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM ") + table +
                     " WHERE dirty != 1 OR updated_at NOT GLOB '20*Z' OR local_rev <= 7"),
              0)
        << table;
  }
  EXPECT_EQ(number("SELECT deleted_at IS NOT NULL FROM tasks WHERE id = 'gone'"), 1);

  TempDir other;
  // The same import into a library that has none of these rows. There is no revision to go past,
  // so new rows need only start at 1 or higher.
  auto fresh = open_library(other / "lib.db");
  ASSERT_TRUE(lib_call(*fresh, "backup.import", json_write({{"data", backup}, {"now", kNow}})).ok());
  EXPECT_EQ(query_int(fresh->conn,
                      "SELECT COUNT(*) FROM tasks WHERE dirty = 1 AND updated_at GLOB '20*Z' AND "
                      "local_rev >= 1"),
            1);
  EXPECT_EQ(query_int(fresh->conn, "SELECT COUNT(*) FROM strikes WHERE dirty = 1 AND local_rev >= 1"), 2);
}

TEST_F(BackupJsonTest, ReplaceRevivesAndMergeSkipsLiveTasks) {
  small_library();
  const Json backup = export_dict();
  // Changes the live task after the export, so getting the old title back shows that replace
  // writes over a live row of the same id.
  call("update_task", {{"task_id", "t1"}, {"title", "Changed"}, {"now", kNow}});
  Json r = value("backup.import", {{"data", backup}, {"now", kNow}});
  EXPECT_EQ(r["mode"], "replace");
  // Nine characters take in the words, both quotes and the space after them, and stop before the
  // backslash and the special characters.
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = 't1' AND deleted_at IS NULL").substr(0, 9), "Say \"hi\" ");
  EXPECT_EQ(number("SELECT notified_1h FROM tasks WHERE id = 't1'"), 1);

  // t1 is live again by now, so merge leaves it alone and skips its two strikes with it: neither
  // is counted.
  Json m = value("backup.import", {{"data", backup}, {"mode", "merge"}, {"now", kNow}});
  EXPECT_EQ(m["skipped_tasks"], 1);
  EXPECT_EQ(m["tasks"], 0);
  EXPECT_EQ(m["strikes"], 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 1);
}

TEST_F(BackupJsonTest, ReadsEntriesLeniently) {
  // The four entries are stored in order, so sort_order 0 to 3 picks them out below. Minutes of 0
  // become 30, -5 is raised to 1, 2000000 is cut to 1000000, and the string "45" is read as a
  // number.
  Json tasks = Json::array(
      {Json::object({{"minutes", 0}}), Json::object({{"minutes", -5}, {"id", std::string(65, 'x')}}),
       Json::object({{"minutes", 2000000}, {"parent_id", std::string(65, 'p')}}),
       Json::object({{"minutes", "45"}, {"strikes", Json::array({{{"created_at", "yesterday"}}})}})});
  Json data = {{"format", "velora-backup"}, {"lists", Json::array({Json::object({{"tasks", tasks}})})}};
  value("backup.import", {{"data", data}, {"now", kNow}});
  // The list entry has only tasks, so its name, colour and order all come from defaults.
  EXPECT_EQ(text("SELECT name || ' ' || color || ' ' || sort_order FROM genres WHERE deleted_at IS NULL"),
            "List #4A9FFF 0");
  EXPECT_EQ(text("SELECT group_concat(minutes, ',') FROM (SELECT minutes FROM tasks WHERE deleted_at IS NULL "
                 "ORDER BY sort_order)"),
            "30,1,1000000,45");
  EXPECT_EQ(text("SELECT title FROM tasks WHERE sort_order = 0 AND deleted_at IS NULL"), "Untitled");
  // An id of 65 characters isn't kept or shortened: the row gets a new one of 36. A parent id of
  // that length is dropped instead, since a new id would lead to no task.
  EXPECT_EQ(number("SELECT length(id) FROM tasks WHERE sort_order = 1 AND deleted_at IS NULL"), 36);
  EXPECT_EQ(number("SELECT parent_id IS NULL FROM tasks WHERE sort_order = 2 AND deleted_at IS NULL"), 1);
  // A strike's unreadable date falls back to "now", whereas an unreadable due date makes the
  // import fail in the refusal cases further down.
  EXPECT_EQ(text("SELECT created_at FROM strikes WHERE deleted_at IS NULL"), kNow);
}

TEST_F(BackupJsonTest, MergeJoinsListsByName) {
  // The names match although one is in lower case and the other has a capital and spaces around
  // it.
  sql("INSERT INTO genres (id, name, color, sort_order) VALUES ('w', 'work', '#000000', 0)");
  Json data = {
      {"format", "velora-backup"},
      {"lists", Json::array({Json::object({{"id", "a"}, {"name", " Work "}, {"tasks", Json::array({Json::object()})}}),
                             Json::object({{"id", "b"}, {"name", "New"}, {"tasks", Json::array({Json::object()})}}),
                             Json::object({{"id", "c"}, {"name", "new"}, {"tasks", Json::array({Json::object()})}})})}};
  Json r = value("backup.import", {{"data", data}, {"mode", "merge"}, {"now", kNow}});
  EXPECT_EQ(r["tasks"], 3);
  // The task of "a" went to the existing list 'w', and no list 'a' was made. "New" matched nothing
  // and became 'b', and "new" then joined 'b', so a list made earlier in the same import can be
  // matched too. That leaves two live lists for four names.
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE genre_id = 'w'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE genre_id = 'b'"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM genres WHERE deleted_at IS NULL"), 2);
}

// Every hostile backup fails with its message and changes nothing, whether it fails before
// the first write or after the tombstones and the preferences.
TEST_F(BackupJsonTest, HostileBackupsChangeNothing) {
  small_library();
  const Json good = export_dict();
  // Works on a copy, so faults don't pile up from one case to the next.
  auto with = [&](const std::string& pointer, Json v) {
    Json d = good;
    d[Json::json_pointer(pointer)] = std::move(v);
    return d;
  };
  // Arrays nested four deep, used as a sort_order. They are well within any depth limit, so it is
  // the value that has to be refused.
  Json deep = Json::array();
  for (int i = 0; i < 3; ++i) deep = Json::array({deep});
  struct Case {
    Json args;
    std::string message;
  };
  // A value is refused with the task or list it belongs to and the member it came from.
  const std::string task = "Task \u201CSay \"hi\" \\ \tcaf\u00e9\u0001\u201D, ";
  // A mode of null is refused, while a mode left out means replace, and "Replace" fails because
  // the case of the letters counts. A version given as the string "3" is still read as a number.
  // Preference faults come here without the "Its preferences" opening that an import from a file
  // gives them. An empty message means that only the refusal and the unchanged library are tested.
  const std::vector<Case> cases = {
      {{{"data", with("/format", "other")}}, "Not a Orvane backup file (missing format marker)"},
      {{{"data", with("/format_version", 2)}}, "This backup is newer (v2) than this app supports"},
      {{{"data", with("/format_version", "3")}}, "This backup is newer (v3) than this app supports"},
      {{{"data", Json::array()}}, "Backup file is not a Orvane JSON object"},
      {{{"data", with("/lists", Json::object())}}, "Backup is missing lists"},
      {{{"data", good}, {"mode", "Replace"}}, "mode must be replace or merge"},
      {{{"data", good}, {"mode", nullptr}}, "mode must be replace or merge"},
      {{{"data", with("/lists/0", 5)}}, "List 1: 'int' object has no attribute 'get'"},
      {{{"data", with("/lists/0/tasks", 7)}}, "List \u201CHome\u201D, tasks: 'int' object is not iterable"},
      {{{"data", with("/lists/0/tasks/0/due_at", "yesterday")}}, task + "due_at: Invalid isoformat string: 'yesterday'"},
      {{{"data", with("/lists/0/tasks/0/due_at", 12)}}, task + "due_at: fromisoformat: argument must be str"},
      {{{"data", with("/lists/0/tasks/0/minutes", 18446744073709551615u)}},
       task + "minutes: integer too large to convert to SQLite INTEGER"},
      {{{"data", with("/lists/0/sort_order", deep)}}, ""},
      {{{"data", with("/meta", "theme")}}, "string indices must be integers, not 'str'"},
      {{{"data", with("/meta/theme", Json::array())}}, "Error binding parameter: type 'list' is not supported"},
      {{{"data", with("/lists/0/tasks/0/strikes", "x")}}, task + "strikes: 'str' object has no attribute 'get'"},
      {{{"mode", "merge"}}, "missing argument 'data'"},
  };
  const std::string before = dump();
  for (const Case& c : cases) {
    Json args = c.args;
    args["now"] = kNow;
    CoreError err = fail("backup.import", args);
    if (!c.message.empty()) {
      EXPECT_EQ(err.text, c.message) << c.args.dump().substr(0, 200);
    }
    EXPECT_EQ(dump(), before) << c.args.dump().substr(0, 200);
  }

  // A failure after the preferences were written leaves them unwritten too.
  sql("DELETE FROM meta WHERE key = 'data_pack'");
  sql("CREATE TRIGGER refuse_pack BEFORE INSERT ON meta WHEN NEW.key = 'data_pack' "
      "BEGIN SELECT RAISE(ABORT, 'pack refused'); END");
  const std::string before_pack = dump();
  // The backup's theme is "light" and the library's is "dark", so a preference written before the
  // failure would be visible. RAISE(ABORT) undoes only the statement that failed. The earlier
  // writes are undone only if the import wraps all of them in one transaction and rolls it back.
  CoreError late = fail("backup.import", {{"data", with("/meta/theme", "light")}, {"now", kNow}});
  EXPECT_NE(late.text.find("pack refused"), std::string::npos);
  EXPECT_EQ(dump(), before_pack);
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'theme'"), "dark");
}

// A backup text cut short or nested without end is refused before it reaches the import.
TEST_F(BackupJsonTest, TruncatedAndDeepTextsAreRefused) {
  small_library();
  const std::string before = dump();
  // These are valid arguments. Cut in half, padded and then used whole, they show that only the
  // damage or the size causes a refusal.
  const std::string args = json_write({{"data", export_dict()}, {"now", kNow}});
  EXPECT_FALSE(lib_call(*lib, "backup.import", args.substr(0, args.size() / 2)).ok());
  // The brackets are balanced, so the depth of 100000 is the only thing wrong with this as JSON.
  std::string deep = "{\"data\": {\"format\": \"velora-backup\", \"lists\": [" + std::string(100000, '[') +
                     std::string(100000, ']') + "]}}";
  EXPECT_FALSE(lib_call(*lib, "backup.import", deep).ok());
  // Past the size bound even a well-formed backup is refused before it is read.
  std::string huge;
  // The exact final size: one brace, the padding, and args without its own first brace. Reserving
  // it avoids copying hundreds of megabytes as the string grows.
  huge.reserve(kBackupArgsMaxBytes + args.size());
  huge += '{';
  huge.append(kBackupArgsMaxBytes, ' ');
  // Starts at the second character because the opening brace is already there. Spaces after a
  // brace mean nothing in JSON, so the text stays well formed and is over the limit by the length
  // of args.
  huge.append(args, 1);
  auto imported = lib_call(*lib, "backup.import", huge);
  auto validated = lib_call_pure("backup.validate", huge);
  ASSERT_FALSE(imported.ok());
  ASSERT_FALSE(validated.ok());
  EXPECT_EQ(imported.error().text, "This backup is too large to read (more than 256 MiB).");
  EXPECT_EQ(validated.error().text, imported.error().text);
  // The same arguments without the padding are accepted, and the changed dump shows that this
  // import really wrote something, so the comparison could have noticed a write.
  EXPECT_TRUE(lib_call(*lib, "backup.import", args).ok());
  EXPECT_NE(dump(), before);
}

TEST_F(BackupJsonTest, ValidateAnswersTrueOrTheFirstFailure) {
  // Called without a library, since validating needs only the data.
  auto validate = [](const Json& data) { return lib_call_pure("backup.validate", json_write({{"data", data}})); };
  auto ok = validate({{"format", "velora-backup"}, {"lists", Json::array()}});
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, "true");
  // A version of null isn't the same as no version: the first object leaves the member out and
  // passes, while this one is refused with a message about the type.
  auto null_version = validate({{"format", "velora-backup"}, {"format_version", nullptr}, {"lists", Json::array()}});
  ASSERT_FALSE(null_version.ok());
  EXPECT_NE(null_version.error().text.find("NoneType"), std::string::npos);
}

}  // namespace
}  // namespace orvane

// A backup file as the core reads it: checked whole before the question is asked, every value
// the import would refuse named by its task or list and member; imported while it is read, as
// its parsed object would be; texts and ids as the add commands take them; counts of what was
// stored; a file that changed since the check, or that is no file at all, refused.
#include <waiting_pipe.h>

#include "core/backup/backup_file.h"
#include "store_test_support.h"
#include "test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

// This fixed time goes in as "now" with the checks and imports below, so two imports of one backup
// fill any missing date alike and their results can be compared as text.
constexpr const char* kNow = "2026-03-01T10:00:00-05:00";

// The library starts with one live list, 'old', holding one live task, 'kept'. Replace has to
// retire them and merge has to leave them, which is why the live task counts expected below differ
// by one between the modes.
class BackupFileTest : public StoreTest {
 protected:
  // Runs once per test and again from fresh_library(), so whatever it inserts has to fit an empty,
  // newly made library.
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(lib->conn.exec("INSERT INTO genres (id, name, color, sort_order) VALUES ('old', 'Old', '#000', 9)").ok());
    ASSERT_TRUE(lib->conn
                    .exec("INSERT INTO tasks (id, genre_id, title, created_at, sort_order) VALUES "
                          "('kept', 'old', 'Kept', '2026-01-01T00:00:00+00:00', 0)")
                    .ok());
  }

  // The cases below reach into this object by pointer and expect its names in the messages: "Home"
  // for the list and "Buy milk" for the task. Its length matters too, since one expected parse
  // error gives a column counted from its dumped text.
  static Json good() {
    return Json::parse(R"({"format": "velora-backup", "format_version": 1, "lists": [
        {"id": "g1", "name": "Home", "color": "#112233", "sort_order": 0, "tasks": [
          {"id": "t1", "title": "Buy milk", "minutes": 20, "due_at": "2026-03-02T09:00:00+00:00",
           "strikes": [{"id": "s1", "created_at": "2026-02-01T00:00:00+00:00"}]}]}],
        "meta": {"theme": "dark"}})");
  }
  // Takes the object by value, so the caller's copy stays as it was and calls can be nested to
  // plant several faults. A member that isn't there yet, such as completed_at, is created by the
  // pointer access.
  static Json with(Json data, const std::string& pointer, Json v) {
    data[Json::json_pointer(pointer)] = std::move(v);
    return data;
  }
  // The library as SetUp leaves it, again.
  void fresh_library() {
    // The library is let go before its files are removed. The -wal and -shm files go with the
    // database, since SQLite would otherwise find a log belonging to the old file beside the new
    // one. Removing a file that isn't there is no error.
    lib.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dir / (std::string("lib.db") + suffix));
    SetUp();
  }
  // A second call with the same name overwrites the first file, so a path returned earlier then
  // leads to the new text. Cases whose files must exist side by side pass names of their own.
  fs::path file(const std::string& text, const std::string& name = "b.orvane.json") {
    write_file(dir / name, text);
    return dir / name;
  }
  // Gives back the Result, not the parsed answer, because most callers want to look at the
  // refusal. The limit defaults to 1 MiB, far above the small texts written here.
  Result<std::string> check(const fs::path& path, std::int64_t max_bytes = 1 << 20) {
    return lib_call_pure("backup.check", json_write({{"path", path.string()}, {"max_bytes", max_bytes}, {"now", kNow}}));
  }
  // A null digest leaves the argument out altogether, so the import then runs without being tied
  // to an earlier check.
  Json import_file(const fs::path& path, const std::string& mode = "replace", Json digest = nullptr) {
    Json args = {{"path", path.string()}, {"mode", mode}, {"now", kNow}};
    if (!digest.is_null()) args["digest"] = digest;
    return value("backup.import", args);
  }
  // The live rows an import decides, one line each.
  std::string rows() {
    // Sorting by the finished line makes the text independent of the order in which rows were
    // stored. IFNULL is needed because joining a NULL due_at would turn the whole line NULL, and
    // group_concat would then skip the task without a trace.
    return text("SELECT group_concat(r, ' | ') FROM (SELECT 'list ' || id || ' ' || name || ' ' || color || ' ' || "
                "sort_order AS r FROM genres WHERE deleted_at IS NULL UNION ALL SELECT 'task ' || id || ' ' || "
                "genre_id || ' ' || title || ' ' || minutes || ' ' || IFNULL(due_at, '-') FROM tasks WHERE "
                "deleted_at IS NULL UNION ALL SELECT 'strike ' || id || ' ' || task_id FROM strikes WHERE "
                "deleted_at IS NULL ORDER BY r)");
  }
};

TEST_F(BackupFileTest, AValueTheImportWouldRefuseIsRefusedByTheCheckWithItsTaskAndMember) {
  // A task is named by its title in curly quotes, followed by the member at fault.
  const std::string milk = "Task \u201CBuy milk\u201D, ";
  // Sixty characters are too many to quote whole: the message expected below keeps 39 of them and
  // an ellipsis, 40 characters in all.
  const std::string long_title(60, 'w');
  struct Case {
    Json data;
    std::string message;
  };
  // Both dates out of range are well formed but leave the years 1 to 9999 once moved to UTC:
  // midnight of 0001-01-01 at +14:00 falls 14 hours before year 1, and 23:00 at -05:00 on the last
  // day of 9999 is 04:00 in year 10000. The large sort_order is 2^64 - 1, beyond SQLite's signed
  // 64 bits. An entry without a usable title or name is called by its position, counted from 1.
  // The two string forms of meta differ in that "theme" contains the name of a preference and
  // "plain" doesn't.
  const std::vector<Case> cases = {
      {with(good(), "/lists/0/tasks/0/minutes", "abc"), milk + "minutes: invalid literal for int() with base 10: 'abc'"},
      {with(good(), "/lists/0/tasks/0/completed_at", "0001-01-01T00:00:00+14:00"),
       milk + "completed_at: date value out of range"},
      {with(good(), "/lists/0/tasks/0/due_at", "9999-12-31T23:00:00-05:00"), milk + "due_at: date value out of range"},
      {with(good(), "/lists/0/tasks/0/due_at", "tomorrow"), milk + "due_at: Invalid isoformat string: 'tomorrow'"},
      {with(good(), "/lists/0/tasks/0/created_at", 123), milk + "created_at: fromisoformat: argument must be str"},
      {with(good(), "/lists/0/tasks/0/sort_order", 18446744073709551615u),
       milk + "sort_order: integer too large to convert to SQLite INTEGER"},
      {with(with(good(), "/lists/0/tasks/0/title", long_title), "/lists/0/tasks/0/minutes", "x"),
       "Task \u201C" + std::string(39, 'w') + "\u2026\u201D, minutes: invalid literal for int() with base 10: 'x'"},
      {with(good(), "/lists/0/tasks/0", 5), "Task 1 of the list \u201CHome\u201D: 'int' object has no attribute 'get'"},
      {with(with(with(good(), "/lists/0/name", nullptr), "/lists/0/tasks/0/title", " "), "/lists/0/tasks/0/minutes",
            "x"),
       "Task 1 of list 1, minutes: invalid literal for int() with base 10: 'x'"},
      {with(good(), "/lists/0/tasks/0/strikes", "x"), milk + "strikes: 'str' object has no attribute 'get'"},
      {with(good(), "/lists/0/tasks/0/strikes", Json::array({5})), milk + "strikes: 'int' object has no attribute 'get'"},
      {with(good(), "/lists/0/sort_order", "x"),
       "List \u201CHome\u201D, sort_order: invalid literal for int() with base 10: 'x'"},
      {with(good(), "/meta", "theme"), "Its preferences, meta: string indices must be integers, not 'str'"},
      {with(good(), "/meta", "plain"), "Its preferences, meta: 'str' object has no attribute 'get'"},
      {with(good(), "/meta/theme", Json::array()),
       "Its preferences, theme: Error binding parameter: type 'list' is not supported"},
  };
  // Taken once for the whole loop, so a trace left by one refused import would also show in the
  // cases after it.
  const std::string before = dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path path = file(c.data.dump());
    auto checked = check(path);
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error().kind, ErrorKind::Value);
    EXPECT_EQ(checked.error().text, c.message);
    // No digest is passed, so the import can't lean on the check just made: it has to find the
    // same fault by itself, in both modes, and leave the library as it was.
    for (const char* mode : {"replace", "merge"}) {
      const CoreError refused = fail("backup.import", {{"path", path.string()}, {"mode", mode}, {"now", kNow}});
      EXPECT_EQ(refused.text, c.message) << mode;
    }
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(BackupFileTest, TheFirstRefusalInTheFileIsTheOneNamed) {
  // The second list is faulty by itself through its sort_order, so a reader that went through the
  // lists' own members before any tasks would name "Work" and fail the first case.
  Json two_lists = good();
  two_lists["lists"].push_back(Json::parse(R"({"id": "g2", "name": "Work", "sort_order": "x", "tasks": []})"));
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // These texts hold two faults each, and the message shows which one wins. Column 298 is the
  // stray comma: the dumped object is 297 characters long, so a change to good() moves it.
  const std::vector<Case> cases = {
      // A task of the first list before the second list's own member.
      {"a task first", with(two_lists, "/lists/0/tasks/0/minutes", "abc").dump(),
       "Task \u201CBuy milk\u201D, minutes: invalid literal for int() with base 10: 'abc'"},
      // A list's own members before its tasks.
      {"the list first", with(with(good(), "/lists/0/sort_order", "x"), "/lists/0/tasks/0/minutes", "abc").dump(),
       "List \u201CHome\u201D, sort_order: invalid literal for int() with base 10: 'x'"},
      // The text itself before any value: the scan reads to the end. The quoted input is left out.
      {"the text first", with(good(), "/lists/0/tasks/0/minutes", "abc").dump() + ",",
       "It isn't readable JSON (parse error at line 1, column 298: syntax error while parsing value - unexpected "
       "','; expected end of input)."},
      // Not a backup at all before any value.
      {"the marker first", with(with(good(), "/format", "other"), "/lists/0/tasks/0/minutes", "abc").dump(),
       "Not a Orvane backup file (missing format marker)"},
  };
  for (const Case& c : cases) {
    auto checked = check(file(c.text));
    ASSERT_FALSE(checked.ok()) << c.what;
    EXPECT_EQ(checked.error().text, c.message) << c.what;
  }
}

// Keys that repeat, members in any order, entries of every kind: the file imports what the
// parsed object would, in both modes, and answers the same counts.
TEST_F(BackupFileTest, AFileImportsWhatItsParsedObjectWould) {
  // The backups are written as raw text because a Json object can't hold the same key twice.
  const char* head = R"("format": "velora-backup", )";
  const std::vector<std::string> texts = {
      good().dump(),
      // The list's own members after its tasks.
      std::string("{") + head +
          R"("lists": [{"tasks": [{"id": "a", "title": "A"}], "name": "Late", "id": "late", "sort_order": 3}]})",
      // "tasks" twice: the last one holds.
      std::string("{") + head +
          R"("lists": [{"id": "g", "tasks": [{"id": "gone", "title": "Gone"}], "tasks": [{"id": "b", "title": "B"}]}]})",
      // "lists" twice: the last one holds, and its entries count from 0 again.
      std::string("{") + head +
          R"("lists": [{"id": "x", "tasks": [{"id": "xt"}]}, {"id": "y"}], "meta": {"theme": "a"},)" +
          R"( "lists": [{"id": "z", "name": "Z", "tasks": [{"id": "zt", "title": "Zed", "strikes": [{"id": "zs"}]}]}]})",
      // Preferences before the lists, an entry without tasks, false-like tasks, nested strikes.
      std::string("{") + head +
          R"("meta": {"theme": "ember", "data_pack": "p"}, "lists": [{"id": "e", "tasks": null},)" +
          R"( {"id": "f", "tasks": ""}, {"id": "h", "tasks": [{"id": "ht", "minutes": "45", "parent_id": "e",)" +
          R"( "strikes": [{"id": "hs", "created_at": "yesterday"}]}]}]})",
  };
  // Joins the answered counts, the live rows and the stored theme into one string, so a difference
  // in any of them fails the comparison.
  auto outcome = [&](const Json& answer) {
    return answer.dump() + " / " + rows() + " / " + text("SELECT IFNULL(value, '-') FROM meta WHERE key = 'theme'");
  };
  // Both routes have to start from the same library, so it is rebuilt after the first import as
  // well as after the second. Otherwise the second would meet the rows of the first, and a merge
  // would skip them as live tasks.
  for (const std::string& backup : texts) {
    for (const char* mode : {"replace", "merge"}) {
      SCOPED_TRACE(std::string(mode) + ": " + backup.substr(0, 120));
      const std::string from_file = outcome(import_file(file(backup), mode));
      fresh_library();
      // Json::parse has already reduced repeated keys to their last value here, while the file
      // route has to reach the same result as it reads.
      const std::string from_data =
          outcome(value("backup.import", {{"data", Json::parse(backup)}, {"mode", mode}, {"now", kNow}}));
      EXPECT_EQ(from_file, from_data);
      fresh_library();
    }
  }
}

// A repeated id writes over its own row: the answer counts what was stored, not the entries.
TEST_F(BackupFileTest, RepeatedIdsAreCountedOnceAsStored) {
  struct Case {
    const char* what;
    const char* mode;
    const char* lists;
    Json counts;  // lists, tasks, strikes, skipped_tasks
    // Counts the whole library, so under merge it includes 'kept' from SetUp.
    std::int64_t live_tasks;
  };
  // In the first case three entries make two rows, since "Two" is written over "One". The strike
  // "s" appears three times under two tasks and counts once. In a merge the second "t" meets the
  // live task the first one made, so it is skipped: one stored, one skipped, and two live with
  // 'kept'. Two lists of one id count as one list but keep the tasks of both.
  const std::vector<Case> cases = {
      {"two tasks of one id", "replace",
       R"([{"id": "g", "tasks": [{"id": "t", "title": "One"}, {"id": "t", "title": "Two"}, {"id": "u"}]}])",
       {1, 2, 0, 0}, 2},
      {"two lists of one id", "replace",
       R"([{"id": "g", "name": "A", "tasks": [{"id": "a"}]}, {"id": "g", "name": "B", "tasks": [{"id": "b"}]}])",
       {1, 2, 0, 0}, 2},
      {"two strikes of one id", "replace",
       R"([{"id": "g", "tasks": [{"id": "a", "strikes": [{"id": "s"}, {"id": "s"}]}, {"id": "b", "strikes": [{"id": "s"}]}]}])",
       {1, 2, 1, 0}, 2},
      {"a task twice in a merge", "merge", R"([{"id": "g", "tasks": [{"id": "t"}, {"id": "t"}]}])", {1, 1, 0, 1}, 2},
      {"two lists of one id in a merge", "merge",
       R"([{"id": "g", "name": "A", "tasks": [{"id": "a"}]}, {"id": "g", "name": "B", "tasks": [{"id": "b"}]}])",
       {1, 2, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json data = {{"format", "velora-backup"}, {"lists", Json::parse(c.lists)}};
    // The counts have to agree whether the backup is read from a file or handed over as an object.
    for (bool from_file : {true, false}) {
      const Json answer = from_file ? import_file(file(data.dump()), c.mode)
                                    : value("backup.import", {{"data", data}, {"mode", c.mode}, {"now", kNow}});
      // The extra parentheses keep the commas inside the braces from being taken as separate macro
      // arguments.
      EXPECT_EQ((Json{answer["lists"], answer["tasks"], answer["strikes"], answer["skipped_tasks"]}), c.counts);
      EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), c.live_tasks);
      fresh_library();
    }
  }
}

// NUL bytes leave titles, notes, list names and colours as the add commands leave them; an id
// holding one is no id a sync could send, and the row takes a new one. Nothing is then held back.
TEST_F(BackupFileTest, NulBytesAreDroppedAsTheAddCommandsDropThem) {
  // The strings below are given explicit lengths because a plain literal would end at its first
  // NUL. The name's length of 6 also takes in the literal's closing NUL, so it holds one in the
  // middle and one at the end, and both must go to leave "Home".
  Json data = good();
  data["lists"][0]["name"] = std::string("Ho\0me", 6);
  data["lists"][0]["color"] = std::string("#12\0", 4);
  Json& t = data["lists"][0]["tasks"][0];
  t["title"] = std::string("Bu\0y milk", 9);
  t["description"] = std::string("no\0tes", 6);
  t["parent_id"] = std::string("p\0", 2);
  // Copied after the title, notes and parent are set, so both tasks carry the same NULs and only
  // the id and strikes differ. The reference t isn't used after the push below, which may move the
  // array's elements.
  Json second = t;
  second["id"] = std::string("t\0two", 5);
  second["strikes"] = Json::array({{{"id", std::string("s\0", 2)}}});
  data["lists"][0]["tasks"].push_back(second);
  // The dumped file spells a NUL as an escape, so it holds no raw NUL byte, which would get the
  // file refused before any value was read.
  for (bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "file" : "object");
    if (from_file) import_file(file(data.dump()));
    else value("backup.import", {{"data", data}, {"now", kNow}});
    EXPECT_EQ(text("SELECT name || ' ' || color FROM genres WHERE id = 'g1'"), "Home #12");
    // Both tasks match, which also shows that a parent id holding a NUL is stored as no parent,
    // not as the shortened "p".
    EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL AND title = 'Buy milk' AND "
                     "description = 'notes' AND parent_id IS NULL"),
              2);
    // Only the second task got a new id of 36 characters. The first keeps "t1", and the same goes
    // for the strikes in the next query.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL AND length(id) = 36"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL AND length(id) = 36"), 1);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE instr(title || description || id, char(0)) > 0"), 0);
    const Json out = value("sync.collect", {{"user_id", "u1"}});
    EXPECT_EQ(out["held_back"], 0);
    EXPECT_EQ(out["rows"]["tasks"].size(), 3u);  // the two imported, and the one the import tombstoned
    fresh_library();
  }
}

TEST_F(BackupFileTest, AFileThatChangedSinceTheCheckIsNotImported) {
  const fs::path path = file(good().dump());
  auto checked = check(path);
  ASSERT_TRUE(checked.ok()) << checked.error().text;
  const Json answer = Json::parse(*checked);
  EXPECT_EQ(answer["lists"], 1);
  EXPECT_EQ(answer["tasks"], 1);
  // The digest ties a later import to the text that was checked. It is handed back as it came.
  const std::string digest = answer["digest"];
  EXPECT_EQ(digest.size(), 64u);
  // Overwrites the default file name, so path now leads to a valid backup with another title. Only
  // the digest can tell the two apart.
  file(with(good(), "/lists/0/tasks/0/title", "Changed").dump());
  const std::string before = dump();
  const CoreError refused =
      fail("backup.import", {{"path", path.string()}, {"digest", digest}, {"now", kNow}});
  EXPECT_EQ(refused.text, "The backup file changed after it was read. Nothing was imported.");
  EXPECT_EQ(dump(), before);
  // The file as it was checked imports.
  file(good().dump());
  // Putting the first text back makes the old digest good again: the comparison is by content, not
  // by when the file was written.
  EXPECT_EQ(import_file(path, "replace", digest)["tasks"], 1);
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = 't1' AND deleted_at IS NULL"), "Buy milk");
}

TEST_F(BackupFileTest, WhatIsNoBackupFileIsRefusedUnreadOrWithItsReason) {
  // Opening a named pipe for reading normally blocks until something opens it for writing, so a
  // check that merely opened the path would hang here. The helper reports at the end whether it
  // had to step in.
  tests_support::WaitingPipe pipe(dir / "pipe");
  ASSERT_TRUE(pipe.made());
  fs::create_directories(dir / "folder");
  const std::string backup = good().dump();
  // A character cut by the end of the reader's first chunk of 64 KiB is read whole.
  const std::string cut_head = R"({"format": "velora-backup", "lists": [], "x": ")";
  // The head and filler make exactly 65535 bytes, so the two bytes of é fall at offsets 65535 and
  // 65536, the last byte of the first 64 KiB chunk and the first of the next.
  const std::string cut = cut_head + std::string(65535 - cut_head.size(), 'x') + "\u00e9\u20AC" + "\"}";
  ASSERT_EQ(static_cast<unsigned char>(cut[65535]), 0xC3u);  // the first byte of two
  // The outer object is the first level, so 126 arrays inside it make 127 levels, the deepest
  // accepted, and 127 arrays make 128.
  const std::string deep = R"({"format": "velora-backup", "lists": [], "x": )";
  struct Case {
    const char* what;
    fs::path path;
    std::int64_t max_bytes;
    std::string message;  // empty: accepted
  };
  // The "io: " prefix comes from display(), which the loop compares. The refusals about size or
  // content are shown without a prefix.
  const auto named = [](const fs::path& p, const char* why) { return "io: Couldn't read “" + p.string() + "”: " + why; };
  // All the files are written while this vector is built, before the first check runs, so they
  // need different names. The tail case puts 70000 spaces before a lone lead byte, which moves it
  // past the first chunk, and the bytes ED A0 80 would encode U+D800, which UTF-8 doesn't allow.
  const std::vector<Case> cases = {
      {"a pipe", dir / "pipe", 1 << 20, named(dir / "pipe", "it is a named pipe, not a file")},
      {"a folder", dir / "folder", 1 << 20, named(dir / "folder", "it is a folder, not a file")},
      {"a device", "/dev/zero", 1 << 20, named("/dev/zero", "it is a device, not a file")},
      {"missing", dir / "absent.json", 1 << 20, named(dir / "absent.json", "No such file or directory")},
      {"one byte over", file(backup, "over.json"), static_cast<std::int64_t>(backup.size()) - 1,
       "This file is too large to be a Orvane backup."},
      {"exactly the limit", file(backup, "exact.json"), static_cast<std::int64_t>(backup.size()), ""},
      {"a mark", file("\xEF\xBB\xBF" + backup, "mark.json"), 1 << 20,
       "It isn't readable JSON (it begins with a byte-order mark)."},
      {"a NUL byte after the end", file(backup + std::string(1, '\0') + "x", "nul.json"), 1 << 20,
       "It isn't readable JSON (it holds a NUL byte)."},
      {"a cut character at the very end", file(backup + std::string(70000, ' ') + "\xC3", "tail.json"), 1 << 20,
       "It isn't UTF-8 text."},
      {"a surrogate", file(R"({"format": "velora-backup", "lists": [], "x": ")" + std::string("\xED\xA0\x80") + "\"}", "sur.json"),
       1 << 20, "It isn't UTF-8 text."},
      {"a character across the first chunk", file(cut, "cut.json"), 1 << 20, ""},
      {"127 levels", file(deep + std::string(126, '[') + std::string(126, ']') + "}", "d127.json"), 1 << 20, ""},
      {"128 levels", file(deep + std::string(127, '[') + std::string(127, ']') + "}", "d128.json"), 1 << 20,
       "It is nested more than 127 levels deep."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto checked = check(c.path, c.max_bytes);
    if (c.message.empty()) {
      // The streamed error is evaluated only if the expectation fails, so an accepted result isn't
      // asked for an error it doesn't have.
      EXPECT_TRUE(checked.ok()) << checked.error().display();
    } else {
      ASSERT_FALSE(checked.ok());
      EXPECT_EQ(checked.error().display(), c.message);
    }
  }
  // Asked after the loop, once the pipe case has run. The right message alone wouldn't show that
  // the check came back without help.
  EXPECT_FALSE(pipe.rescued()) << "the check waited on the pipe";
}

}  // namespace
}  // namespace orvane

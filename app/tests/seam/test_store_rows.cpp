// The whole-row writers of the in-process backup import: what they send, that they revive rows
// by id, cut without trimming, fire nothing, and that the soft delete commits on its own.
#include <sqlite3.h>

#include "tests/support/store_test_access.h"
#include "tests/support/test_store_support.h"

using namespace store_testing;
using corebridge::Json;
using store_core::StoreTestAccess;

namespace {

// The writers under test store rows as given, beside the checks and events of the edit methods.
// Their effect is therefore read back through the store, by SQL on its connection, or in the
// arguments kept by the fake core.
class StoreRowsTest : public StoreFixture {};

// Tells three states apart: "<no row>", "<null>" for a live row, or the deletion time as text. SQL
// can't bind a table name as a parameter, so it is joined into the statement; the id is bound.
std::string deleted_at(store::Store& s, const char* table, const std::string& id) {
  auto rows = s._conn()->query(std::string("SELECT deleted_at FROM ") + table + " WHERE id = ?", {id});
  if (rows.empty()) return "<no row>";
  // get_if gives a null pointer when the column does not hold text, which is how a NULL is
  // recognised.
  const auto* text = std::get_if<std::string>(&rows[0][0]);
  return text ? *text : "<null>";
}

TEST_F(StoreRowsTest, EachWriterSendsWholeRowsAndFiresNothing) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  // Each canned answer reports all four events. The empty log at the end thus shows that the
  // writers drop reported events, not that there were none.
  for (const char* command : {"upsert_genre", "upsert_strike", "tombstone_everything", "insert_task"})
    fake.control.canned[command] = {"null", {"genres_changed", "tasks_changed", "changed", "undo_changed"}};

  // The window position is left half set on purpose: win_y has no value and must cross as null,
  // not be dropped or sent as 0.
  s._upsert_genre(models::Genre{"g1", "Work", "#4A9FFF", 3, true, 1, std::nullopt, 3, 4});
  EXPECT_EQ(sent("upsert_genre"),
            R"({"id": "g1", "name": "Work", "color": "#4A9FFF", "sort_order": 3, "window_open": true,)"
            R"( "win_x": 1, "win_y": null, "win_w": 3, "win_h": 4})");
  s._upsert_strike("s1", "t1", "2026-03-02T08:00:00+01:00");
  EXPECT_EQ(sent("upsert_strike"), R"({"id": "s1", "task_id": "t1", "created_at": "2026-03-02T08:00:00+01:00"})");
  s._tombstone_everything();
  // The wipe sends no arguments, not even the time that insert_task carries.
  EXPECT_EQ(sent("tombstone_everything"), "{}");

  models::Task t;
  t.id = "t1";
  t.genre_id = "g1";
  t.title = "T";
  t.created_at = *timefmt::parse_iso(std::string_view("2026-03-02T08:00:00+01:00"));
  s._insert_task(t);
  // Built with the same conversion as the bridge, so the check concerns how the record is wrapped,
  // not the spelling of its fields.
  Json expected = Json::object();
  expected["task"] = corebridge::task_to_dict(t);
  // Inserts the time before the closing brace: {"task": ...} becomes {"task": ..., "now": NOW}.
  EXPECT_EQ(sent("insert_task"),
            corebridge::json_dumps(expected).insert(corebridge::json_dumps(expected).size() - 1, ", \"now\": NOW"));
  EXPECT_EQ(log.take(), Names{});
}

TEST_F(StoreRowsTest, UpsertGenreRevivesASoftDeletedList) {
  store::Store s;
  auto list = s.add_genre("Old");
  s.delete_genre(list.id);
  // Makes sure the list is really gone first; otherwise the test would only show an update of a
  // live row.
  ASSERT_EQ(s.genre(list.id), std::nullopt);
  SignalLog log(s);
  s._upsert_genre(models::Genre{list.id, "Back", "#000000", 7});
  EXPECT_EQ(log.take(), Names{});
  auto back = s.genre(list.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "Back");
  EXPECT_EQ(back->color, "#000000");
  EXPECT_EQ(back->sort_order, 7);
}

// Writing over a deleted task brings it back with the incoming title, minutes and due date, but
// the reminder flags of the stored row win in both directions.
TEST_F(StoreRowsTest, InsertTaskReplacesTheRowButKeepsItsReminderFlags) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto t = s.add_task({.genre_id = gid, .title = "Original", .minutes = 20});
  s.mark_notified(t.id, "notified_1d");
  s.delete_task(t.id);
  SignalLog log(s);

  // A copy from before the mark, so it has the stored row's id but not its flag.
  auto incoming = t;
  incoming.title = "Replaced";
  incoming.minutes = 45;
  incoming.notified_1d = false;
  incoming.notified_1h = true;
  // The date changes from none to a real one and the flags still stay, whereas a new date set
  // through update_task clears them.
  incoming.due_at = *timefmt::parse_iso(std::string_view("2026-03-06T17:30:00+01:00"));
  s._insert_task(incoming);
  EXPECT_EQ(log.take(), Names{});
  auto got = s.task(t.id);
  ASSERT_TRUE(got);  // live again
  EXPECT_EQ(got->title, "Replaced");
  EXPECT_EQ(got->minutes, 45);
  EXPECT_EQ(got->due_at, incoming.due_at);
  // Kept from the stored row, though the incoming record says false.
  EXPECT_TRUE(got->notified_1d);
  // The incoming true is not taken over.
  EXPECT_FALSE(got->notified_1h);
}

// Long titles are shortened to 1000 characters without an error, where add_task refuses them.
// Blanks stay, even when the title consists of nothing else.
TEST_F(StoreRowsTest, InsertTaskCutsLongTextsByCharacterAndDoesNotTrim) {
  store::Store s;
  auto gid = s.genres()[0].id;
  struct Case {
    std::string title;
    std::string stored;
  } cases[] = {
      {std::string(1500, 't'), std::string(1000, 't')},
      {"   ", "   "},
  };
  std::string wide, wide_cut;
  // One pair is 2 characters, 7 bytes and 3 UTF-16 units. 1200 pairs are 2400 characters, and the
  // cut to 1000 leaves 500 pairs. Counting bytes or UTF-16 units would leave far fewer.
  for (int i = 0; i < 1200; ++i) wide += "\xE2\x82\xAC\xF0\x9F\x93\x9A";  // one three-byte, one four-byte
  for (int i = 0; i < 500; ++i) wide_cut += "\xE2\x82\xAC\xF0\x9F\x93\x9A";
  int n = 0;
  for (const auto& c : cases) {
    models::Task t;
    // A fresh id per case, so that each makes its own row and does not replace the last.
    t.id = "t" + std::to_string(++n);
    t.genre_id = gid;
    t.title = c.title;
    t.description = " keep blanks ";
    s._insert_task(t);
    EXPECT_EQ(s.task(t.id)->title, c.stored);
    EXPECT_EQ(s.task(t.id)->description, " keep blanks ");
  }
  models::Task t;
  t.id = "wide";
  t.genre_id = gid;
  t.title = wide;
  s._insert_task(t);
  EXPECT_EQ(s.task("wide")->title, wide_cut);
}

TEST_F(StoreRowsTest, TombstoneEverythingLeavesNothingLive) {
  store::Store s;
  // The due date is needed: a push of an undated task records no strike, and the count below would
  // prove nothing.
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "x", .due_at = timefmt::now_local()});
  s.reschedule_one_week(t.id);
  SignalLog log(s);
  s._tombstone_everything();
  EXPECT_EQ(log.take(), Names{});
  EXPECT_TRUE(s.tasks().empty());
  EXPECT_TRUE(s.genres().empty());
  // The strike of the push is gone along with the task and the lists.
  EXPECT_EQ(s.strike_count(t.id), 0);
}

// Three tasks cover the cases: a matches and is live, b does not match, and c matches but was
// deleted earlier.
TEST_F(StoreRowsTest, TombstoneSoftDeletesMatchingLiveRowsAndCommits) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto a = s.add_task({.genre_id = gid, .title = "a"});
  auto b = s.add_task({.genre_id = gid, .title = "b"});
  auto c = s.add_task({.genre_id = gid, .title = "c"});
  s.delete_task(c.id);
  // Remembered so that the check after the call can tell whether c was stamped a second time.
  std::string c_deleted = deleted_at(s, "tasks", c.id);
  ASSERT_NE(c_deleted, "<null>");
  SignalLog log(s);

  s._tombstone("tasks", "id = ? OR id = ?", {a.id, c.id});
  EXPECT_EQ(log.take(), Names{});
  EXPECT_FALSE(s._conn()->in_transaction());  // committed by itself
  // Another connection sees it.
  auto other = sqlite_conn::Connection::open(s.path().string());
  // A second connection sees only committed rows, so a 1 here proves the commit independently of
  // the store's own connection.
  auto rows = other->query("SELECT deleted_at IS NOT NULL FROM tasks WHERE id = ?", {a.id});
  EXPECT_EQ(std::get<std::int64_t>(rows.at(0)[0]), 1);
  other->close();
  EXPECT_EQ(deleted_at(s, "tasks", c.id), c_deleted);  // an old deletion keeps its time
  EXPECT_EQ(deleted_at(s, "tasks", b.id), "<null>");
  // Only b is left.
  EXPECT_EQ(s.tasks().size(), 1u);

  // Only tables that keep soft-deleted rows; a bad clause raises and commits nothing.
  EXPECT_THROW(s._tombstone("meta", "1"), orvane_core::ValueError);
  // The table name must match a known one as a whole; one that merely begins with "tasks" is
  // refused.
  EXPECT_THROW(s._tombstone("tasks; DROP TABLE tasks", "1"), orvane_core::ValueError);
  // Here the table is accepted and the error comes from SQLite itself, hence the other exception
  // type.
  EXPECT_THROW(s._tombstone("tasks", "no_such_column = ?", {b.id}), sqlite_conn::Error);
  // b is still live after all three failures.
  EXPECT_EQ(deleted_at(s, "tasks", b.id), "<null>");
}

}  // namespace

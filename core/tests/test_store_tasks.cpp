/*
 * Runs the task methods of the store by name with JSON arguments and checks three things: the
 * returned JSON text, the events sent, and the rows left in the database. The tests share one
 * fixture, whose connection also lets them rewrite rows by SQL into states the methods themselves
 * would not produce. Ids queued with set_ids are handed out in order to the rows created next, so
 * they must be queued before the call that uses them. The listing is tested hardest: its text is
 * compared with the one-task records joined in SQLite's order, and with a recorded answer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <core_test_locations.h>

#include "core/base/core_warning.h"
#include "core/store/store_tasks.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;
namespace fs = std::filesystem;

// The +01:00 matters: times stored without an offset, and a missing created_at, are expected to
// come back with the offset or the value of this text.
constexpr const char* kNow = "2026-03-01T10:00:00+01:00";

class Tasks : public StoreTest {
 protected:
  // Both arguments are pasted into the SQL. That lets expr join several columns with || so one
  // check covers them all, but id must not contain a quote. A NULL in such a join makes the whole
  // result NULL, which is why nullable columns are tested with IS NULL instead.
  std::string column(const std::string& id, const std::string& expr) {
    return text("SELECT " + expr + " FROM tasks WHERE id = '" + id + "'");
  }
  // The listing as the one-task records give it, in SQLite's own order: all tasks, or one list's.
  std::string records_in_order(const std::string& genre_id) {
    // An empty genre_id makes the first half of the condition true for each row, so the same
    // statement serves all lists and one list. Deleted rows are left out here, as the listing must
    // leave them out.
    auto st = conn().prepare("SELECT id FROM tasks WHERE deleted_at IS NULL AND (?1 = '' OR genre_id = ?1)" +
                             std::string(kTaskOrder));
    EXPECT_TRUE(st.ok());
    EXPECT_TRUE(st->bind(1, sql_text(genre_id)).ok());
    std::string out = "[";
    while (*st->step()) {
      // A size above 1 means a record already follows the opening bracket, so a comma is due. With
      // no rows the result is "[]".
      if (out.size() > 1) out += ',';
      // The raw result text is appended without being parsed, so a comparison with the listing
      // also catches differences in key order, spacing and escapes.
      out += call("task", Json{{"task_id", st->column_text(0).value_or("")}, {"now", kNow}}).result;
    }
    return out + "]";
  }
};

TEST_F(Tasks, RecordIsWrittenWithSortedKeysAndOffsets) {
  set_ids({"t1"});
  // The title is padded with blanks and due_at has no offset, so the answer below shows the
  // trimming and the +02:00 taken from now. The fraction of now survives in created_at with its
  // six digits.
  auto out = call("add_task", {{"genre_id", personal()},
                               {"title", " Essay "},
                               {"due_at", "2026-03-05T09:00:00"},
                               {"now", "2026-03-01T10:00:00.250000+02:00"}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  // Nothing but the list, title, due time and now was given; the other fields show the defaults,
  // such as 30 minutes, and place 0 because the list was empty.
  EXPECT_EQ(
      out.result,
      R"({"completed":false,"completed_at":null,"created_at":"2026-03-01T10:00:00.250000+02:00","description":"",)"
      R"("due_at":"2026-03-05T09:00:00+02:00","genre_id":")" +
          personal() +
          R"(","id":"t1","is_project":false,"minutes":30,"notified_1d":false,"notified_1h":false,"notified_6h":false,)"
          R"("notified_due_day":false,"parent_id":null,"sort_order":0,"strikes":0,"title":"Essay"})");
  EXPECT_EQ(json_write(task("t1")["due_at"]), "\"2026-03-05T09:00:00+02:00\"");
}

TEST_F(Tasks, StoredTextsReadWithTheOffsetOfNow) {
  set_ids({"t1"});
  add_task("A");
  // SQL puts back forms that add_task does not leave behind: an empty creation time and a due time
  // without an offset. On reading, the first becomes now itself and the second keeps its clock
  // time and takes +02:00 from now.
  ASSERT_TRUE(conn().exec("UPDATE tasks SET created_at = '', due_at = '2026-05-02T09:00:00'").ok());
  Json t = value("task", {{"task_id", "t1"}, {"now", "2026-04-01T08:00:00+02:00"}});
  EXPECT_EQ(t["created_at"], "2026-04-01T08:00:00+02:00");
  EXPECT_EQ(t["due_at"], "2026-05-02T09:00:00+02:00");
}

// The list is a function's static because the sink below is a lambda that captures nothing and so
// can reach only such storage.
std::vector<std::string>& warnings() {
  static std::vector<std::string> seen;
  return seen;
}

// A stored time no reader understands counts as absent: the row and the list still read, and
// the row's id is warned about once.
TEST_F(Tasks, AnUnreadableStoredTimeReadsAsAbsent) {
  const WarningSink previous = nullptr;
  core_set_warning_sink([](const std::string& m) { warnings().push_back(m); });
  struct Case {
    const char* column;
    const char* absent;  // the field as the record then gives it
  };
  // A record can go without a due or completion time, so these read as null. The creation time is
  // always filled in, so an unreadable one reads as now.
  for (const Case& c : {Case{"due_at", "null"}, Case{"completed_at", "null"},
                        Case{"created_at", "\"2026-03-01T10:00:00+01:00\""}}) {
    // The ids differ per column since warnings are given once per id. Damaged rows of earlier
    // rounds stay in the table and are listed again, yet must add no warning to the later rounds.
    const std::string bad = std::string("bad-") + c.column, fine = std::string("fine-") + c.column;
    set_ids({bad});
    add_task("Damaged");
    set_ids({fine});
    add_task("Fine");
    // A column name cannot be a bound parameter, so it is joined into the text; the id is bound.
    ASSERT_TRUE(conn().run("UPDATE tasks SET " + std::string(c.column) + " = 'garbage' WHERE id = ?",
                           {sql_text(bad)}).ok());
    // Cleared after the rows are set up, so that the check below sees just what the two listings
    // warn about.
    warnings().clear();
    const Json listed = value("tasks", {{"now", kNow}});
    // The second listing is there for its silence: the exact one-element comparison below fails if
    // it warns again.
    value("tasks", {{"now", kNow}});
    bool found_bad = false, found_fine = false;
    for (const Json& t : listed) {
      if (t["id"] == bad) {
        found_bad = true;
        EXPECT_EQ(json_write(t[c.column]), c.absent) << c.column;
        EXPECT_EQ(t["title"], "Damaged");
      }
      found_fine = found_fine || t["id"] == fine;
    }
    EXPECT_TRUE(found_bad && found_fine) << c.column;
    EXPECT_EQ(warnings(), std::vector<std::string>{"task " + bad + ": unreadable " + c.column + " read as absent"});
    // The one-task reader must cope with the damaged row too. It comes after the warning check, so
    // it cannot affect it.
    EXPECT_EQ(value("task", {{"task_id", bad}, {"now", kNow}})["title"], "Damaged");
  }
  // Takes the test's sink out again, so warnings from later tests do not land in this list.
  core_set_warning_sink(previous);
}

// The listing copies stored values already in the written form and reads the others: the same
// bytes as the one-task record, in the listing's order, for every stored form of a time
// (offsets, UTC, dates, none) and other stored types the reader takes; all tasks and one list's,
// also with row ids far apart.
TEST_F(Tasks, ListingWritesEveryStoredFormAsTheRecordDoes) {
  const std::optional<std::string> forms[] = {"2026-03-05T09:00:00+01:00",
                                              "2026-03-05T09:00:00-00:00",
                                              "2026-03-05T09:00:00+00:60",
                                              "2026-03-05T09:00:00Z",
                                              "2026-03-05T09:00:00+00:00",
                                              "2026-03-05T09:00:00-05:00",
                                              "2026-03-05T09:00:00.120000+05:30",
                                              " 2026-03-05T09:00:00+01:00",
                                              "2026-03-05 09:00:00+01:00",
                                              "2026-03-05T09:00",
                                              "2026-03-05",
                                              "2026-03-05T09:00:00+01:00:30",
                                              "",
                                              std::nullopt};
  const std::size_t n = std::size(forms);
  // Each row takes three different forms, one per time column, by shifting the index: row 0 gets
  // form 0 as due time, form 1 as creation time and form 2 as completion time. Over the 14 rows
  // each form passes through each column.
  for (std::size_t i = 0; i < n; ++i) {
    const std::string id = "t" + std::to_string(i);
    set_ids({id});
    add_task("Task", i % 3 ? Json::object() : Json{{"genre_id", school()}});
    // created_at may not be NULL: its missing form is the empty text.
    const auto& created = forms[(i + 1) % n];
    // Places repeat every five rows and flags alternate, so rows 0 and 10 share both flag and
    // place and the order between them falls to the remaining keys.
    ASSERT_TRUE(conn()
                    .run("UPDATE tasks SET sort_order = ?, due_at = ?, created_at = ?, completed_at = ?, "
                         "completed = ? WHERE id = ?",
                         {sql_int(static_cast<std::int64_t>(i % 5)), sql_opt_text(forms[i]),
                          sql_text(created.value_or("")), sql_opt_text(forms[(i + 2) % n]),
                          sql_int(static_cast<std::int64_t>(i % 2)), sql_text(id)})
                    .ok());
  }
  // Rows as the program writes them, every value already in its written form.
  for (const char* id : {"p0", "p1", "p2"}) {
    // The quotes and the newline in the title need escaping in JSON, so a listing that copied
    // stored titles unescaped would differ from the record. p1 goes to the other list, so both
    // lists hold a plain row.
    set_ids({id});
    add_task(std::string("Plain \"") + id + "\"\n", Json{{"due_at", "2026-03-07T08:30:00-03:00"},
                                                     {"minutes", 50},
                                                     {"genre_id", id[1] == '1' ? school() : personal()}});
  }
  // These changes spread the odd cases over rows of both lists: strikes on p1 and t4, text or real
  // numbers in number columns, NULL where text or a flag is usual, a number as title, and t5
  // deleted so that it must vanish from the listing.
  ASSERT_TRUE(conn()
                  .exec("UPDATE tasks SET completed = 1, completed_at = '2026-03-06T10:00:00+01:00', "
                        "notified_6h = 1, sort_order = 2 WHERE id = 'p2';"
                        "INSERT INTO strikes (id, task_id, created_at) VALUES ('s3', 'p1', 'x');"
                        "UPDATE tasks SET completed = '1', minutes = 45.0 WHERE id = 't1';"
                        "UPDATE tasks SET description = NULL, parent_id = 't0' WHERE id = 't2';"
                        "UPDATE tasks SET notified_1h = NULL, title = 7 WHERE id = 't3';"
                        "INSERT INTO strikes (id, task_id, created_at) VALUES ('s1', 't4', 'x'), ('s2', 't4', 'x');"
                        "UPDATE tasks SET deleted_at = 'gone' WHERE id = 't5'")
                  .ok());
  // Then a sparse row id, then integer flags besides 0 and 1.
  for (int round = 0; round < 3; ++round) {
    // The changes add up: round 0 reads the rows as they are, round 1 with the distant row id, and
    // round 2 with that row id still in place and the unusual flags as well.
    if (round == 1) {
      ASSERT_TRUE(conn().exec("UPDATE tasks SET rowid = 1000000000 WHERE id = 't6'").ok());
    }
    if (round == 2) {
      ASSERT_TRUE(conn().exec("UPDATE tasks SET completed = -1 WHERE id = 't7'; "
                              "UPDATE tasks SET completed = 2 WHERE id IN ('t8', 'p0')")
                      .ok());
    }
    for (const std::string& list : {std::string(), school()}) {
      const std::string listing = call("tasks", {{"now", kNow}, {"genre_id", list}}).result;
      EXPECT_EQ(listing, records_in_order(list)) << "round " << round << ", list '" << list << "'";
      // The count guards against both sides losing the same rows. 14 forms and 3 plain rows less
      // the deleted t5 make 16, which is n + 2; the one list holds t0, t3, t6, t9, t12 and p1,
      // which is 6.
      EXPECT_EQ(Json::parse(listing).size(), list.empty() ? n + 2 : 6u);
    }
  }
}

// The listing reads the table in its own order: rows already in the listing's order within each
// flag are answered as they were written, any others put in order. Each case gives the rows'
// flags and places in the order they were added, against SQLite's own order.
TEST_F(Tasks, ListingOrdersRowsWhetherOrNotTheTableHoldsThemInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> rows;  // completed, sort_order
  };
  // Open tasks come before done ones, then places count. In the first case the open rows have
  // places 0, 3, 5 and the done rows 1, 2, 4: mixed in the table, yet growing within each flag. In
  // the second the open rows come as 3, 1, 2 and must be sorted, while the done rows are already
  // in order. The flag 2 is neither 0 nor 1 and must still be placed as SQLite places it.
  const Case cases[] = {
      {"both flags, places growing", {{0, 0}, {1, 1}, {1, 2}, {0, 3}, {1, 4}, {0, 5}}},
      {"open places out of order", {{0, 3}, {1, 1}, {0, 1}, {1, 2}, {0, 2}}},
      {"done places out of order", {{1, 5}, {0, 1}, {1, 4}, {0, 2}, {1, 6}}},
      {"open only", {{0, 0}, {0, 1}, {0, 2}}},
      {"done only, equal places", {{1, 0}, {1, 0}, {1, 1}}},
      {"done first in the table", {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
      {"another flag", {{0, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {"none", {}},
  };
  // Runs on across the cases, so no id is used twice even though the tables are emptied between
  // them.
  int made = 0;
  for (const Case& c : cases) {
    // Strikes go first because they refer to tasks.
    ASSERT_TRUE(conn().exec("DELETE FROM strikes; DELETE FROM tasks").ok());
    for (const auto& [completed, place] : c.rows) {
      const std::string id = "r" + std::to_string(made++);
      set_ids({id});
      add_task("Row " + id, made % 2 ? Json::object() : Json{{"genre_id", school()}});
      // The day cycles through 02, 03 and 01, so creation times do not follow the order of adding.
      // In the case with equal places, r19 gets 2026-02-03 and r20 gets 2026-02-01: the row added
      // later is the one created earlier.
      ASSERT_TRUE(conn()
                      .run("UPDATE tasks SET completed = ?, sort_order = ?, created_at = ? WHERE id = ?",
                           {sql_int(completed), sql_int(place), sql_text("2026-02-0" + std::to_string(made % 3 + 1) +
                                                                          "T09:00:00+01:00"),
                            sql_text(id)})
                      .ok());
      // Every third row gets a strike, so the counts in the records are not all zero and a count
      // given to the wrong row shows.
      if (made % 3 == 0) {
        ASSERT_TRUE(conn().run("INSERT INTO strikes (id, task_id, created_at) VALUES (?, ?, 'x')",
                               {sql_text("s" + id), sql_text(id)}).ok());
      }
    }
    // For the case without rows both sides must give "[]".
    for (const std::string& list : {std::string(), school()})
      EXPECT_EQ(call("tasks", {{"now", kNow}, {"genre_id", list}}).result, records_in_order(list))
          << c.name << ", list '" << list << "'";
  }
}

// The listing makes room from the table's last row id: one at the largest id reads as ever.
TEST_F(Tasks, ListingOfATableWhoseLastRowIdIsTheLargestReadsEveryRow) {
  for (const char* id : {"a", "b", "c"}) {
    set_ids({id});
    add_task(std::string("Row ") + id);
  }
  // This is the largest signed 64-bit integer: adding one to it overflows, and room for that many
  // rows cannot be had, so the last row id cannot serve as a row count unchecked. The change also
  // moves b behind c in the table, as SQLite keeps rows by row id.
  ASSERT_TRUE(conn().exec("UPDATE tasks SET rowid = 9223372036854775807 WHERE id = 'b'").ok());
  const Json listed = Json::parse(call("tasks", {{"now", kNow}}).result);
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_EQ(call("tasks", {{"now", kNow}}).result, records_in_order(""));
}

// The listing's answer, byte for byte, as recorded from the listing before it put its rows in
// order itself: over a library whose stored times take every form the columns can hold (texts
// of each shape, dates, offsets, UTC, none, and numbers and blobs), read for all tasks and for
// one list, then again once other rows carry keys only SQLite's own ordering can sort.
TEST_F(Tasks, ListingAnswersAsRecordedOverEveryStoredForm) {
  // The years 9999 and 0001 are the ends of the four-digit range; with their offsets they are
  // still inside it in UTC, at 09:59:59 and 12:00. The last text contains a zero byte, so its
  // length is passed: cut at the zero it would be a plain date.
  const std::vector<SqlValue> text_forms = {
      sql_text("2026-03-05T09:00:00+01:00"),        sql_text("2026-03-05T09:00:00-00:00"),
      sql_text("2026-03-05T09:00:00+00:60"),        sql_text("2026-03-05T09:00:00Z"),
      sql_text("2026-03-05T09:00:00+00:00"),        sql_text("2026-03-05T09:00:00-05:00"),
      sql_text("2026-03-05T09:00:00.120000+05:30"), sql_text("2026-03-05T09:00:00.5Z"),
      sql_text("2026-03-05T09:00:00.000000+01:00"), sql_text("2026-03-05T09:00:00.123456789+01:00"),
      sql_text(" 2026-03-05T09:00:00+01:00"),       sql_text("2026-03-05T09:00:00+01:00 "),
      sql_text("2026-03-05 09:00:00+01:00"),        sql_text("2026-03-05T09:00"),
      sql_text("2026-03-05"),                       sql_text("20260305T090000Z"),
      sql_text("2026-03-05T09:00:00+01:00:30"),     sql_text("2026-03-05T09:00:00+0100"),
      sql_text("2026-10-25T02:30:00"),              sql_text("2026-02-30T09:00:00+01:00"),
      sql_text("9999-12-31T23:59:59+14:00"),        sql_text("0001-01-01T00:00:00-12:00"),
      sql_text("2026-03-05T09:00:00+23:59"),        sql_text("garbage"),
      sql_text(""),                                 sql_text(std::string("2026-03-05\0T09", 13))};
  std::vector<SqlValue> forms = text_forms;
  // The values that are not text go at the end, in the order NULL, integer, real, blob, and the
  // second batch of rows picks from the last three by counting back from n. The blob holds the
  // characters of a date, so it differs from a stored text by type alone.
  for (SqlValue v : {SqlValue(SqlNull{}), SqlValue(std::int64_t{1772000000}), SqlValue(2.5),
                     SqlValue(SqlBlob{'2', '0', '2', '6', '-', '0', '3', '-', '0', '5'})})
    forms.push_back(v);
  const std::size_t n = forms.size();
  // Rows go straight into the table, because add_task would put times into its own form before
  // storing them.
  const std::string insert =
      "INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, completed, completed_at, created_at, "
      "sort_order) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  for (std::size_t i = 0; i < n; ++i) {
    char id[24];
    // Two digits keep the text order of the ids the same as their number order: f02 sorts before
    // f10.
    std::snprintf(id, sizeof id, "f%02zu", i);
    // The shifts by 7 and 3 give a row different forms in its time columns. created_at draws on
    // the texts alone, since it may not be NULL. With i % 2 as flag and i % 4 as place, open rows
    // have places 0 and 2 and done rows 1 and 3, so many rows tie on both and are ordered by what
    // follows.
    ASSERT_TRUE(conn()
                    .run(insert, {sql_text(id), sql_text(personal()), sql_text("Form " + std::to_string(i)),
                                  sql_text(i % 5 ? "" : "a \"quoted\"\nnote"), sql_int(static_cast<std::int64_t>(15 + i)),
                                  forms[i], sql_int(static_cast<std::int64_t>(i % 2)), forms[(i + 7) % n],
                                  text_forms[(i + 3) % text_forms.size()], sql_int(static_cast<std::int64_t>(i % 4))})
                    .ok())
        << id;
  }
  // Two rows alike in every key: the one stored first comes first.
  for (const char* id : {"tie-b", "tie-a"})
    ASSERT_TRUE(conn()
                    .run(insert, {sql_text(id), sql_text(personal()), sql_text("Tie"), sql_text(""), sql_int(20),
                                  SqlValue(SqlNull{}), sql_int(0), SqlValue(SqlNull{}),
                                  sql_text("2026-03-05T09:00:00+01:00"), sql_int(1)})
                    .ok());
  // Two strikes on one task, one on another and a parent make those fields differ from their
  // defaults in the recorded answer.
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO strikes (id, task_id, created_at) VALUES ('s1', 'f03', 'x'), ('s2', 'f03', 'x'), "
                        "('s3', 'f10', 'x');"
                        "UPDATE tasks SET parent_id = 'f01' WHERE id = 'f02'")
                  .ok());
  // One answer per line, after its label and a tab. JSON escapes the newline in the notes, so an
  // answer never breaks its line.
  auto listing = [&](const std::string& label, const std::string& list) {
    return label + "\t" + call("tasks", {{"now", kNow}, {"genre_id", list}}).result + "\n";
  };
  // Read before the second batch goes in, so these two answers cover a table whose flags are just
  // 0 and 1.
  std::string answers = listing("all", "") + listing("one list", personal());
  // Keys of every other type, in the other list (a place may not be NULL).
  const std::vector<SqlValue> flags = {SqlValue(SqlNull{}), sql_text("done"), SqlValue(2.5), SqlValue(SqlBlob{1}),
                                       sql_int(1), sql_int(0)};
  // Twelve rows over six flags and six places shifted by two: k00 has a NULL flag with a blob
  // place, k04 the flag 1 with the place "x". Row i + 6 repeats the pair of row i, which leaves
  // those two to the later keys.
  const std::vector<SqlValue> places = {sql_text("x"), SqlValue(2.5), SqlValue(SqlBlob{1}),
                                        sql_int(1), sql_int(0), SqlValue(-1.5)};
  for (std::size_t i = 0; i < 12; ++i) {
    char id[24];
    std::snprintf(id, sizeof id, "k%02zu", i);
    // Where i % 3 is 1, created_at is not text: k01 and k10 take the integer, k04 the real and k07
    // the blob. Counting from n - 3 skips the NULL just before them, which the column refuses.
    ASSERT_TRUE(conn()
                    .run(insert, {sql_text(id), sql_text(school()), sql_text("Key " + std::to_string(i)), sql_text(""),
                                  sql_int(30), forms[(3 * i) % n], flags[i % flags.size()], forms[(5 * i) % n],
                                  i % 3 == 1 ? forms[n - 3 + (i / 3) % 3] : text_forms[i % text_forms.size()],
                                  places[(i + 2) % places.size()]})
                    .ok())
        << id;
  }
  // The personal list is read again though none of the new rows are in it, so its answer is
  // checked beside rows with odd keys in the same table.
  answers += listing("all, other keys", "") + listing("one list", personal()) + listing("other list", school());
  // The comparison covers labels, order and bytes alike, so any change to the record's form or to
  // the order of the listing shows up here.
  EXPECT_EQ(answers, read_file(fs::path(ORVANE_TEST_FIXTURES) / "listing-stored-forms.txt"));
}

TEST_F(Tasks, ListingOrderAndStrikeCounts) {
  set_ids({"open5", "done0", "other", "s1", "s2", "s3"});
  add_task("Open");
  add_task("Done");
  add_task("Other", {{"genre_id", school()}});
  // open5 has the higher place but is open, and done0 has place 0 but is done, so the flag has to
  // outrank the place. Of the three strikes on open5 one is marked deleted, which leaves a count
  // of 2.
  ASSERT_TRUE(
      conn()
          .exec("UPDATE tasks SET sort_order = 5 WHERE id = 'open5';"
                "UPDATE tasks SET sort_order = 0, completed = 1 WHERE id = 'done0';"
                "INSERT INTO strikes (id, task_id, created_at) VALUES ('s1', 'open5', 'x'), ('s2', 'open5', 'x'),"
                " ('s3', 'other', 'x'), ('s4', 'done0', 'x'), ('s5', 'open5', 'x');"
                "UPDATE strikes SET deleted_at = 'gone' WHERE id = 's2'")
          .ok());
  Json all = value("tasks", {{"genre_id", ""}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["id"], "other");
  EXPECT_EQ(all[0]["strikes"], 1);
  EXPECT_EQ(all[1]["id"], "open5");
  EXPECT_EQ(all[1]["strikes"], 2);
  EXPECT_EQ(all[2]["id"], "done0");
  EXPECT_EQ(all[2]["strikes"], 1);
  Json mine = value("tasks", {{"genre_id", personal()}});
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_EQ(mine[0]["strikes"], 2);
  EXPECT_EQ(mine[1]["strikes"], 1);
  // An unknown list is no error here: it reads as a list without tasks.
  EXPECT_EQ(value("tasks", {{"genre_id", "nope"}}), Json::array());
  call("delete_task", {{"task_id", "other"}});
  EXPECT_EQ(task("other"), Json());
  // delete_task marks a task's strikes deleted as well, so s3 is brought back by hand. The count
  // is then 1 although the task itself stays deleted, so strike_count goes by the strikes and not
  // by the state of the task.
  ASSERT_TRUE(conn().exec("UPDATE strikes SET deleted_at = NULL WHERE id = 's3'").ok());
  EXPECT_EQ(value("strike_count", {{"task_id", "other"}}), 1);
  EXPECT_EQ(value("strike_count", {{"task_id", "none"}}), 0);
}

TEST_F(Tasks, StrikesThisWeekFollowTheWeekStart) {
  std::string id = add_task("A");
  // The time serves as the strike's id too. The three lie one hour before Sunday begins, exactly
  // at its start, and exactly at the start of Monday, so the two checks also show that the first
  // moment of the week counts.
  for (const char* at : {"2026-02-28T23:00:00+01:00", "2026-03-01T00:00:00+01:00", "2026-03-02T00:00:00+01:00"})
    call("upsert_strike", {{"id", at}, {"task_id", id}, {"created_at", at}});
  const Json now = {{"now", "2026-03-04T15:00:00+01:00"}};
  EXPECT_EQ(value("strikes_this_week", now), 2);  // from Sunday 2026-03-01
  call("set_meta", {{"key", "week_start"}, {"value", "mon@09"}});
  EXPECT_EQ(value("strikes_this_week", now), 1);  // from Monday 2026-03-02
}

TEST_F(Tasks, StrikesThisWeekCompareInstantsAcrossOffsets) {
  std::string id = add_task("A");
  // The week starts Sunday 2026-03-01 00:00+01:00 = 2026-02-28T23:00Z.
  struct Case {
    const char* at;
    bool counted;
  } cases[] = {
      {"2026-03-01T12:30:00+14:00", false},  // 22:30Z, before the start though its text sorts after
      {"2026-02-28T12:00:00-12:00", true},   // 2026-03-01T00:00Z, after the start though its text sorts before
      {"not a time", false},
  };
  int expected = 0;
  for (const auto& c : cases) {
    // A created_at that is no time at all is accepted and stored; it is merely left out of the
    // count. The expected sum is 1.
    call("upsert_strike", {{"id", c.at}, {"task_id", id}, {"created_at", c.at}});
    expected += c.counted;
  }
  EXPECT_EQ(value("strikes_this_week", {{"now", "2026-03-04T15:00:00+01:00"}}), expected);
}

TEST_F(Tasks, AddTaskMinutesAndPosition) {
  struct Case {
    Json minutes;
    std::int64_t stored;
  };
  // Numbers are held between 1 and 1000000, fractions are cut off, so 12.9 gives 12, and digits in
  // a text count as a number. What cannot be read as a number, null included, falls back to 30.
  const Case cases[] = {{0, 1},      {-5, 1},       {"45", 45}, {2000000, 1000000},
                        {"abc", 30}, {nullptr, 30}, {12.9, 12}, {true, 1}};
  for (const auto& c : cases) {
    Json t = value("add_task", {{"genre_id", school()}, {"title", "m"}, {"minutes", c.minutes}});
    EXPECT_EQ(t["minutes"], c.stored) << json_write(c.minutes);
  }
  // A new task goes after the last open one of its list, gaps left by done tasks included.
  for (int i = 0; i < 5; ++i) add_task("p" + std::to_string(i));
  // p2, p3 and p4 stay open at places 2, 3 and 4, so the next task goes to 5. Counting the open
  // tasks would give 3, a place already taken.
  ASSERT_TRUE(conn().exec("UPDATE tasks SET completed = 1 WHERE title IN ('p0', 'p1')").ok());
  EXPECT_EQ(value("add_task", {{"genre_id", personal()}, {"title", "next"}})["sort_order"], 5);
  // Stored flags of every type count as the row readers read them: p2 '' and p3 0.0 stay open.
  ASSERT_TRUE(conn()
                  .exec("UPDATE tasks SET completed = '' WHERE title = 'p2';"
                        "UPDATE tasks SET completed = 0.0 WHERE title = 'p3';"
                        "UPDATE tasks SET completed = 'yes' WHERE title = 'p4';"
                        "UPDATE tasks SET completed = 2.5 WHERE title = 'next'")
                  .ok());
  // p4 and "next" now count as done, so p3 at place 3 is the last open task and the new one goes
  // to 4.
  EXPECT_EQ(value("add_task", {{"genre_id", personal()}, {"title", "after"}})["sort_order"], 4);
  // NULL and an empty blob are open; a blob or text with content is done.
  ASSERT_TRUE(conn()
                  .exec("UPDATE tasks SET completed = NULL WHERE title = 'p0';"
                        "UPDATE tasks SET completed = x'' WHERE title = 'p1';"
                        "UPDATE tasks SET completed = x'00' WHERE title = 'p2';"
                        "UPDATE tasks SET completed = ' ' WHERE title = 'p3';"
                        "UPDATE tasks SET completed = 1 WHERE title = 'after'")
                  .ok());
  // p0 and p1 are the open ones left, at places 0 and 1, so the new task goes to 2.
  EXPECT_EQ(value("add_task", {{"genre_id", personal()}, {"title", "last"}})["sort_order"], 2);
  // Only done tasks: the list starts again at 0.
  ASSERT_TRUE(conn().exec("UPDATE tasks SET completed = 1 WHERE genre_id = '" + personal() + "'").ok());
  EXPECT_EQ(value("add_task", {{"genre_id", personal()}, {"title", "fresh"}})["sort_order"], 0);

  // With emit false the two events about tasks are held back, but the undo state has still changed
  // and is still announced.
  auto quiet = call("add_task", {{"genre_id", personal()}, {"title", "q"}, {"emit", false}});
  EXPECT_EQ(quiet.events, Events{"undo_changed"});
  // The is_project argument has no effect on a new task, while parent_id is stored as given, even
  // though "x" names no task.
  Json project = value("add_task", {{"genre_id", personal()}, {"title", "p"}, {"is_project", 1}, {"parent_id", "x"}});
  EXPECT_EQ(project["is_project"], false);
  EXPECT_EQ(project["parent_id"], "x");
}

TEST_F(Tasks, AddTaskRefusals) {
  struct Case {
    Json args;
    std::string message;
  };
  // The long texts are one character over their limits. A title of blanks counts as missing
  // because it is trimmed first, and a due time of the wrong type is refused, where an unreadable
  // number of minutes is replaced by the default.
  const Case cases[] = {
      {{{"genre_id", personal()}, {"title", "  "}}, "Task title is required"},
      {{{"genre_id", personal()}, {"title", std::string(1001, 'x')}},
       "Task title is too long (1000 characters at most)"},
      {{{"genre_id", personal()}, {"title", "x"}, {"description", std::string(50001, 'd')}},
       "Description is too long (50000 characters at most)"},
      {{{"genre_id", personal()}, {"title", "x"}, {"due_at", 5}}, "bad arguments: 'due_at' must be ISO text, got 5"},
      {{{"title", "x"}}, "bad arguments: missing string argument 'genre_id'"},
      {{{"genre_id", "nope"}, {"title", "x"}}, "genre_id 'nope' names no list"},
  };
  for (const auto& c : cases) EXPECT_EQ(fail("add_task", c.args).display(), c.message);
  // An empty due text is not refused; it means no due date.
  EXPECT_EQ(value("add_task", {{"genre_id", personal()}, {"title", "x"}, {"due_at", ""}})["due_at"], Json());
}

TEST_F(Tasks, UpdateTaskDueDatesAndReminderFlags) {
  std::string id = add_task("A", {{"due_at", "2026-03-05T09:00:00+01:00"}});
  auto flag_all = [&] {
    ASSERT_TRUE(
        conn().exec("UPDATE tasks SET notified_1d = 1, notified_6h = 1, notified_1h = 1, notified_due_day = 1").ok());
  };
  // Reads the four flags as four digits, so "1111" is all set and "0000" all cleared.
  auto flags = [&] { return column(id, "notified_1d || notified_6h || notified_1h || notified_due_day"); };
  flag_all();
  // 10:00+02:00 and 09:00+01:00 are both 08:00 in UTC. The stored text takes the new form, but the
  // reminders already given stay marked, because the due moment has not moved.
  call("update_task", {{"task_id", id}, {"due_at", "2026-03-05T10:00:00+02:00"}, {"now", kNow}});  // same instant
  EXPECT_EQ(flags(), "1111");
  EXPECT_EQ(column(id, "due_at"), "2026-03-05T10:00:00+02:00");
  // A key left out of the arguments leaves its column alone, here due_at; the explicit null
  // further down is what clears it.
  call("update_task", {{"task_id", id}, {"title", "B"}});
  EXPECT_EQ(column(id, "due_at || title"), "2026-03-05T10:00:00+02:00B");
  auto out = call("update_task", {{"task_id", id}, {"due_at", nullptr}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(column(id, "due_at IS NULL"), "1");
  EXPECT_EQ(flags(), "0000");
  // Minutes that cannot be read become 30, not the value stored before, and the description is
  // trimmed.
  call("update_task", {{"task_id", id}, {"minutes", "zz"}, {"description", "  d  "}});
  EXPECT_EQ(column(id, "minutes || description"), "30d");
  EXPECT_EQ(fail("update_task", {{"task_id", id}, {"title", ""}}).text, "Task title is required");
}

TEST_F(Tasks, FeedWritesKeepCalendarLinksFollowing) {
  std::string id = add_task("Quiz", {{"due_at", "2026-03-06T09:00:00+01:00"}});
  // applied_due is the task's own due time written in UTC: 09:00+01:00 is 08:00+00:00. The link
  // and the task therefore agree when the test begins.
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO feed_links (id, kind, source, item_key, task_id, applied_due) VALUES "
                        "('l1', 'link', 's', 'k', '" +
                        id + "', '2026-03-06T08:00:00+00:00')")
                  .ok());
  call("update_task", {{"task_id", id}, {"due_at", "2026-03-07T09:00:00+01:00"}, {"feed_write", true}, {"now", kNow}});
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 1);
  // The number 1 does not pass for true in feed_write. The call counts as an ordinary edit of the
  // due date, and the link stops following.
  call("update_task", {{"task_id", id}, {"due_at", "2026-03-08T09:00:00+01:00"}, {"feed_write", 1}, {"now", kNow}});
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 0);
}

TEST_F(Tasks, MovingASessionMovesItsWholeProject) {
  set_ids({"p", "s1", "s2"});
  add_task("Project");
  call("split_project", {{"task_id", "p"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}})},
                         {"now", kNow}});
  // The call names one session, yet the project and the other session must move along, so that a
  // project is never split over two lists.
  call("update_task", {{"task_id", "s1"}, {"genre_id", school()}});
  // Each row gives 1 if it is in the new list; three ones stand for the project and both sessions.
  // As the digits must all be alike, the order in which they are joined does not matter.
  EXPECT_EQ(text("SELECT group_concat(genre_id = '" + school() + "', '') FROM tasks"), "111");
}

TEST_F(Tasks, ToggleCompleteOfAProjectFollowsItsSessions) {
  set_ids({"p", "s1", "s2", "s3"});
  add_task("Project");
  call("split_project",
       {{"task_id", "p"},
        {"sessions",
         session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}, {"2026-03-04T09:00:00", 30}})},
        {"now", kNow}});
  // s1 is finished on its own and earlier, so that the next step can show whether completing the
  // project overwrites its time.
  call("toggle_complete", {{"task_id", "s1"}, {"now", kNow}});
  EXPECT_EQ(value("undo_label"), "Complete task");
  auto done = call("toggle_complete", {{"task_id", "p"}, {"now", "2026-03-05T12:00:00+01:00"}});
  EXPECT_EQ(done.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(Json::parse(done.result)["completed_at"], "2026-03-05T12:00:00+01:00");
  // s1 keeps the time of its own completion; the project and the sessions still open take the time
  // of this call. The inner query sorts the rows because group_concat promises no order of its
  // own.
  EXPECT_EQ(
      text("SELECT group_concat(id || completed_at, ',') FROM (SELECT * FROM tasks ORDER BY id)"),
      "p2026-03-05T12:00:00+01:00,s12026-03-01T10:00:00+01:00,s22026-03-05T12:00:00+01:00,s32026-03-05T12:00:00+01:00");
  call("toggle_complete", {{"task_id", "p"}, {"now", kNow}});
  EXPECT_EQ(value("undo_label"), "Reopen task");
  // Each entry is an id followed by its flag. Reopening the project reopens just its last session,
  // s3; s1 and s2 remain done.
  EXPECT_EQ(text("SELECT group_concat(id || completed, ',') FROM (SELECT * FROM tasks ORDER BY id)"), "p0,s11,s21,s30");
}

TEST_F(Tasks, ToggleLabels) {
  std::string id = add_task("A");
  struct Case {
    Json completed;
    bool stored_done;
    const char* label;
  };
  // A boolean in completed names the state wanted, and the label follows it even if the row is
  // already in that state: false on an open task still gives "Reopen task". Without it, or with a
  // value that is not a boolean, the stored state is turned round.
  const Case cases[] = {{Json(), false, "Complete task"},
                        {false, false, "Reopen task"},
                        {Json(), true, "Reopen task"},
                        {true, true, "Complete task"},
                        {"yes", false, "Complete task"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(conn().exec(std::string("UPDATE tasks SET completed = ") + (c.stored_done ? "1" : "0")).ok());
    Json args = {{"task_id", id}, {"now", kNow}};
    if (!c.completed.is_null()) args["completed"] = c.completed;
    ASSERT_TRUE(conn().exec("UPDATE tasks SET title = title || '.'").ok());  // each call then changes the row
    call("toggle_complete", args);
    EXPECT_EQ(value("undo_label"), c.label) << json_write(args);
  }
  EXPECT_EQ(fail("toggle_complete", {{"task_id", "none"}}).display(), "That task no longer exists");
}

TEST_F(Tasks, PushKeepsTheWallClockAcrossSummerTime) {
  // Berlin moves to summer time on 2026-03-29, between the old and the new due date, so the push
  // spans 71 hours and not 72: the clock time 09:00 stays and the offset becomes +02:00.
  ScopedTz tz("Europe/Berlin");
  std::string id = add_task("A", {{"due_at", "2026-03-27T09:00:00+01:00"}});
  ASSERT_TRUE(conn().exec("UPDATE tasks SET notified_1d = 1").ok());
  // The setting is read with its blanks trimmed, and it decides the length of the push whatever
  // the method's name says.
  call("set_meta", {{"key", "push_days"}, {"value", " 3 "}});
  auto out = call("reschedule_one_week", {{"task_id", id}, {"now", "2026-03-26T18:00:00+01:00"}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  Json t = Json::parse(out.result);
  EXPECT_EQ(t["due_at"], "2026-03-30T09:00:00+02:00");
  EXPECT_EQ(t["strikes"], 1);
  // The new due date has reminders of its own to come, so the mark set above must be gone.
  EXPECT_EQ(t["notified_1d"], false);
  EXPECT_EQ(value("undo_label"), "Push 3 days");
  EXPECT_EQ(text("SELECT created_at FROM strikes"), "2026-03-26T18:00:00+01:00");
}

TEST_F(Tasks, PushLengthAndLabel) {
  struct Case {
    Json push_days;
    const char* label;
    const char* due;
  };
  // Values below 1, above the week or unreadable as a number fall back to one week, as does no
  // value; a leading plus sign is accepted. From 2026-03-05, "+6" leads to the 11th and the
  // fallback of seven days to the 12th.
  const Case cases[] = {
      {Json(), "Push 1 week", "2026-03-12T09:00:00+01:00"}, {"1", "Push 1 day", "2026-03-06T09:00:00+01:00"},
      {"+6", "Push 6 days", "2026-03-11T09:00:00+01:00"},   {"0", "Push 1 week", "2026-03-12T09:00:00+01:00"},
      {"8", "Push 1 week", "2026-03-12T09:00:00+01:00"},    {"-2", "Push 1 week", "2026-03-12T09:00:00+01:00"},
      {"two", "Push 1 week", "2026-03-12T09:00:00+01:00"}};
  // In this notation the sign is reversed: UTC-1 is one hour east of Greenwich, so the offset is
  // +01:00, and there is no summer time to shift the results.
  ScopedTz tz("UTC-1");
  for (const auto& c : cases) {
    std::string id = add_task("A", {{"due_at", "2026-03-05T09:00:00+01:00"}});
    call("set_meta", {{"key", "push_days"}, {"value", c.push_days}});
    Json t = value("reschedule_one_week", {{"task_id", id}, {"now", kNow}});
    EXPECT_EQ(t["due_at"], c.due) << json_write(c.push_days);
    EXPECT_EQ(value("undo_label"), c.label) << json_write(c.push_days);
  }
  // A task without a due date has nothing to push. The answer is null, no event is sent and no
  // strike is added, so the count taken here must stay the same.
  std::string undated = add_task("B");
  const auto strikes = number("SELECT COUNT(*) FROM strikes");
  auto out = call("reschedule_one_week", {{"task_id", undated}, {"now", kNow}});
  EXPECT_EQ(out.result, "null");
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes"), strikes);
}

TEST_F(Tasks, PushingAProjectPushesItsOpenSessions) {
  ScopedTz tz("UTC");
  set_ids({"p", "s1", "s2"});
  add_task("P");
  call("split_project",
       {{"task_id", "p"},
        {"sessions", session_pairs({{"2026-03-02T09:00:00+00:00", 30}, {"2026-03-03T09:00:00+00:00", 30}})},
        {"now", kNow}});
  call("toggle_complete", {{"task_id", "s1"}, {"now", kNow}});
  // The finished session s1 stays on March 2; s2 moves from the 3rd to the 10th and the project's
  // due date with it. The push costs one strike, and it is booked on the project, not on the
  // session.
  Json p = value("reschedule_one_week", {{"task_id", "p"}, {"now", kNow}});
  EXPECT_EQ(p["due_at"], "2026-03-10T09:00:00+00:00");
  EXPECT_EQ(p["strikes"], 1);
  EXPECT_EQ(column("s1", "due_at"), "2026-03-02T09:00:00+00:00");
  EXPECT_EQ(text("SELECT task_id FROM strikes"), "p");
}

TEST_F(Tasks, DeletingSessionsAndProjects) {
  set_ids({"p", "s1", "s2", "x1"});
  add_task("P");
  call("split_project", {{"task_id", "p"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 40}})},
                         {"now", kNow}});
  call("upsert_strike", {{"id", "k1"}, {"task_id", "s2"}, {"created_at", "x"}});
  call("delete_task", {{"task_id", "s2"}, {"now", kNow}});
  // The project is worked out again from the session left: 30 minutes, still a project, due with
  // s1. The expected text therefore begins with 30 and then 1.
  EXPECT_EQ(column("p", "minutes || is_project || due_at"), "301" + std::string("2026-03-02T09:00:00+01:00"));
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL"), 0);
  // With its last session gone the project stays as a plain task: is_project is 0 and the row is
  // not deleted. The strike of s2 went with s2 before.
  auto out = call("delete_task", {{"task_id", "s1"}, {"now", kNow}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(column("p", "is_project || (deleted_at IS NULL)"), "01");

  set_ids({"q", "q1", "q2"});
  add_task("Q");
  call("split_project", {{"task_id", "q"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 40}})},
                         {"now", kNow}});
  call("upsert_strike", {{"id", "k2"}, {"task_id", "q1"}, {"created_at", "x"}});
  call("delete_task", {{"task_id", "q"}, {"now", kNow}});
  // Each entry is the title followed by the deleted mark. A bare 1 means that the row is still in
  // the table, marked deleted, with its title emptied.
  EXPECT_EQ(text("SELECT group_concat(title || (deleted_at IS NOT NULL), ',') FROM tasks WHERE id LIKE 'q%'"), "1,1,1");
  EXPECT_EQ(number("SELECT COUNT(*) FROM strikes WHERE deleted_at IS NULL"), 0);
}

TEST_F(Tasks, ReorderTouchesOnlyTheNamedList) {
  set_ids({"a", "b", "c"});
  add_task("A");
  add_task("B");
  add_task("C", {{"genre_id", school()}});
  // c belongs to the other list, so it is passed over and keeps its place 0. It still uses up its
  // position in the given order: b gets 0 and a gets 2, not 1.
  auto out = call("reorder_tasks", {{"genre_id", personal()}, {"ids", {"b", "c", "a"}}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(text("SELECT group_concat(id || sort_order, ',') FROM (SELECT * FROM tasks ORDER BY id)"), "a2,b0,c0");
  EXPECT_EQ(value("undo_label"), "Reorder tasks");
}

TEST_F(Tasks, MarkNotifiedWritesOnlyTheFourBuckets) {
  std::string id = add_task("A");
  // Adding the task left something to undo. It is cleared so that the last check speaks for
  // mark_notified alone.
  call("clear_undo");
  // One name is no column, one is a column but no reminder flag, and one is valid. All three
  // answer alike, so the row has to show what was written: the title is still A and just the third
  // flag is set.
  for (const char* bucket : {"notified_2h", "title", "notified_1h"}) {
    auto out = call("mark_notified", {{"task_id", id}, {"bucket", bucket}});
    EXPECT_EQ(out.result, "null");
    EXPECT_TRUE(out.events.empty());
  }
  EXPECT_EQ(column(id, "title || notified_1d || notified_6h || notified_1h || notified_due_day"), "A0010");
  EXPECT_EQ(value("can_undo"), false);
}

TEST_F(Tasks, InsertTaskRevivesAndKeepsReminderFlags) {
  set_ids({"t"});
  add_task("A");
  ASSERT_TRUE(conn().exec("UPDATE tasks SET notified_6h = 1").ok());
  call("delete_task", {{"task_id", "t"}});
  call("clear_undo");
  // The id is that of the deleted task, so the row is revived and overwritten. It is given
  // notified_1d but has notified_6h stored, which tells apart flags taken from the argument and
  // flags kept from the row.
  auto out = call("insert_task", {{"task",
                                   {{"id", "t"},
                                    {"genre_id", school()},
                                    {"title", "Back"},
                                    {"minutes", "20"},
                                    {"completed", 1},
                                    {"notified_1d", true},
                                    {"due_at", "2026-03-03T09:00:00"},
                                    {"created_at", ""},
                                    {"strikes", 4}}},
                                  {"now", kNow}});
  EXPECT_TRUE(out.events.empty());
  // The expected digits after "Back" are 20 minutes, completed 1, notified_1d 0 and notified_6h 1:
  // the stored reminder flags win over the given one. The empty created_at becomes now, the due
  // time takes its offset, and the final 1 says that the row is no longer deleted.
  EXPECT_EQ(column("t",
                   "title || minutes || completed || notified_1d || notified_6h || due_at || created_at || (deleted_at "
                   "IS NULL)"),
            "Back20101" + std::string("2026-03-03T09:00:00+01:00") + kNow + "1");
  EXPECT_EQ(value("can_undo"), false);
  struct Case {
    Json task;
    const char* message;
  };
  // Each case spoils one required field. insert_task is stricter than add_task: a number is no
  // title, and unreadable minutes are refused instead of becoming 30.
  const Case cases[] = {
      {{{"genre_id", "g"}, {"title", "t"}, {"minutes", 1}}, "task without id"},
      {{{"id", "i"}, {"title", "t"}, {"minutes", 1}}, "task without genre_id"},
      {{{"id", "i"}, {"genre_id", "g"}, {"title", 5}, {"minutes", 1}}, "task without title"},
      {{{"id", "i"}, {"genre_id", "g"}, {"title", "t"}, {"minutes", "many"}}, "task without minutes"},
  };
  // The task is passed here as the arguments themselves, not under a "task" key as above; both
  // shapes are read.
  for (const auto& c : cases)
    EXPECT_EQ(fail("insert_task", c.task).display(), std::string("bad arguments: ") + c.message);
}

TEST_F(Tasks, UpsertStrikeRevives) {
  std::string id = add_task("A");
  call("upsert_strike", {{"strike", {{"id", "k"}, {"task_id", id}, {"created_at", "2026-01-01"}}}});
  ASSERT_TRUE(conn().exec("UPDATE strikes SET deleted_at = 'x'").ok());
  // The same id again, this time with the fields at the top level: the stored strike takes the new
  // created_at and loses its deleted mark, and no second row appears.
  call("upsert_strike", {{"id", "k"}, {"task_id", id}, {"created_at", "later"}});
  // IFNULL is needed because joining a NULL would make the whole text NULL; the dash stands for
  // "not deleted".
  EXPECT_EQ(text("SELECT created_at || IFNULL(deleted_at, '-') FROM strikes"), "later-");
  EXPECT_EQ(fail("upsert_strike", {{"id", "k2"}, {"task_id", "none"}, {"created_at", "x"}}).display(),
            "task_id 'none' names no task");
}

// A list a sync deleted keeps its row, so the foreign key passes; a task put there would be seen
// by nobody, so it counts as no list at all.
TEST_F(Tasks, NoTaskGoesIntoAMissingOrDeletedList) {
  const std::string id = add_task("A");
  ASSERT_TRUE(
      conn().exec("UPDATE genres SET deleted_at = '2026-03-01T10:00:00.000Z' WHERE id = '" + school() + "'").ok());
  // Taken after the list is marked deleted, so that any difference at the end comes from the
  // refused calls.
  const std::string before = dump();
  struct Case {
    const char* method;
    Json args;
    std::string list;
  };
  // Each way of putting a task into a list is tried: a new task, an inserted one and a move. A
  // deleted list and one that never existed must give the same error, so callers cannot tell them
  // apart.
  const Case cases[] = {
      {"add_task", {{"genre_id", school()}, {"title", "x"}}, school()},
      {"add_task", {{"genre_id", "nope"}, {"title", "x"}}, "nope"},
      {"insert_task", {{"task", {{"id", "t"}, {"genre_id", school()}, {"title", "x"}, {"minutes", 5}}}}, school()},
      {"insert_task", {{"task", {{"id", "t"}, {"genre_id", "nope"}, {"title", "x"}, {"minutes", 5}}}}, "nope"},
      {"update_task", {{"task_id", id}, {"genre_id", school()}}, school()},
  };
  for (const auto& c : cases) {
    CoreError e = fail(c.method, c.args);
    EXPECT_EQ(e.kind, ErrorKind::Value) << c.method;
    EXPECT_EQ(e.text, "genre_id '" + c.list + "' names no list") << c.method;
  }
  // A refused call must leave nothing behind, not even a part of its writes.
  EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace orvane

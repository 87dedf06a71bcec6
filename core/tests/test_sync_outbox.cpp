/*
 * Drives sync.collect, the step that gathers local changes for upload, and checks the JSON it
 * returns. A test shapes the library with raw SQL or core calls, collects, then compares the row
 * objects, the short sent entries and the counters of rows kept back. Calls meant to succeed go
 * through collect, which fills in account u1 when none is given; refusals go through fail with
 * their arguments spelled out. Steps within a test share one library, so rows and meta keys left
 * by an earlier step still count later unless they are deleted.
 */
#include <gtest/gtest.h>

#include <string>

#include "sync_test_support.h"

namespace orvane::testing {
namespace {

class SyncOutbox : public SyncTest {};

// The library is linked to u1 and u2 asks for it. The refusal names the stored e-mail; an empty
// e-mail and a missing one both fall back to the same general wording.
TEST_F(SyncOutbox, AnotherAccountsLibraryIsRefused) {
  struct Case {
    const char* email_sql;  // nullptr: no e-mail key
    const char* message;
  };
  const Case cases[] = {
      {"INSERT INTO meta(key, value) VALUES ('sync_user_email', 'e@x.org')", "account mismatch: e@x.org"},
      {"INSERT INTO meta(key, value) VALUES ('sync_user_email', '')", "account mismatch: another account"},
      {nullptr, "account mismatch: another account"},
  };
  for (const auto& c : cases) {
    // Both keys go first, so the e-mail of one case cannot reach the message of the next.
    exec("DELETE FROM meta WHERE key IN ('sync_user_id', 'sync_user_email')");
    exec("INSERT INTO meta(key, value) VALUES ('sync_user_id', 'u1')");
    if (c.email_sql) exec(c.email_sql);
    CoreError e = fail("sync.collect", {{"user_id", "u2"}});
    EXPECT_EQ(e.kind, ErrorKind::AccountMismatch);
    EXPECT_EQ(e.display(), c.message);
    // The linked account still collects from the very same data, so the refusal rests on comparing
    // ids.
    EXPECT_TRUE(collect({{"user_id", "u1"}}).is_object());
  }
  // A linked id that is not a text does not bind the library.
  exec("UPDATE meta SET value = x'7531' WHERE key = 'sync_user_id'");
  // The value is a blob now, so u2, refused throughout the loop, gets through.
  EXPECT_TRUE(collect({{"user_id", "u2"}}).is_object());
}

// Collecting records who is signed in, but library_owner stays null until the library holds more
// than it started with.
TEST_F(SyncOutbox, ClaimsAnUnownedLibraryButNotAPristineOne) {
  EXPECT_TRUE(value("library_owner").is_null());
  collect({{"user_id", "u2"}});
  EXPECT_EQ(text("SELECT value FROM meta WHERE key = 'sync_signed_in_user_id'"), "u2");
  EXPECT_TRUE(value("library_owner").is_null());  // still only the starter lists
  // No second collect is needed: one added task makes the id recorded earlier count as the owner.
  add_task("mine");
  EXPECT_EQ(value("library_owner"), "u2");
  // Back to no recorded account, this time with a task present, so collecting for u3 shows an
  // owner at once.
  exec("DELETE FROM meta WHERE key = 'sync_signed_in_user_id'");
  collect({{"user_id", "u3"}});
  EXPECT_EQ(value("library_owner"), "u3");
}

TEST_F(SyncOutbox, TablesArgumentChoosesTablesInTheirFixedOrder) {
  // An empty list means no tables, which differs from leaving the argument out: that gives three
  // tables further down.
  Json out = collect({{"tables", Json::array()}});
  EXPECT_EQ(out["rows"], Json::object());
  EXPECT_EQ(out["sent"], Json::object());
  // The repeated name is collapsed, so three entries give two members. A chosen table with nothing
  // to send still appears, as an empty array.
  out = collect({{"tables", {"feed_links", "tasks", "tasks"}}});
  EXPECT_EQ(out["rows"].size(), 2u);
  EXPECT_TRUE(out["rows"]["tasks"].is_array());
  EXPECT_EQ(out["rows"]["feed_links"], Json::array());
  EXPECT_EQ(out["sent"]["feed_links"], Json::array());
  out = collect();
  EXPECT_EQ(out["rows"].size(), 3u);
  EXPECT_EQ(out["rows"]["genres"].size(), 2u);

  // The message quotes the bad entry as JSON, so a string keeps its quotes and the number 7 has
  // none.
  EXPECT_EQ(fail("sync.collect", {{"user_id", "u1"}, {"tables", {"notes"}}}).display(),
            "bad arguments: unknown sync table \"notes\"");
  EXPECT_EQ(fail("sync.collect", {{"user_id", "u1"}, {"tables", {7}}}).display(),
            "bad arguments: unknown sync table 7");
  EXPECT_EQ(fail("sync.collect", {{"user_id", "u1"}, {"tables", 5}}).display(),
            "bad arguments: 'tables' must be a list of table names");
  EXPECT_EQ(fail("sync.collect", Json::object()).display(), "bad arguments: missing string argument 'user_id'");
}

TEST_F(SyncOutbox, RowObjectsAndSentEntries) {
  const std::string id = add_task("one");
  // SQLite lets a column hold a value of another type. The row object must still carry the type
  // the receiver expects, so NULL becomes empty text and 'x' becomes true.
  exec("UPDATE tasks SET description = NULL, completed = 'x' WHERE id = '" + id + "'");
  Json out = collect({{"tables", {"tasks"}}});
  ASSERT_EQ(out["rows"]["tasks"].size(), 1u);
  const Json row = out["rows"]["tasks"][0];
  EXPECT_EQ(row["description"], "");
  EXPECT_EQ(row["completed"], true);  // a non-empty text is true
  EXPECT_EQ(row["is_project"], false);
  EXPECT_EQ(row["user_id"], "u1");
  EXPECT_EQ(row.size(), 15u);  // the 14 synced columns and user_id
  ASSERT_EQ(out["sent"]["tasks"].size(), 1u);
  const Json sent = out["sent"]["tasks"][0];
  // A sent entry is id, stamp and local revision, which together pin the state of the row that was
  // collected.
  EXPECT_EQ(sent[0], row["id"]);
  EXPECT_EQ(sent[1], row["updated_at"]);
  EXPECT_EQ(sent[2], number("SELECT local_rev FROM tasks WHERE id = '" + id + "'"));
  EXPECT_EQ(out["pristine_starter"], false);
  // Every table's members come in the byte order of their names, as the command writer orders them.
  exec("INSERT INTO feeds (id, name, url, source, sort_order) VALUES ('f', 'n', 'https://a.example/', 's', 0)");
  exec("INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES ('l', 'link', 's', 'k', 'f')");
  exec("INSERT INTO strikes (id, task_id, created_at) VALUES ('s', '" + id + "', '2026-01-01T00:00:00+00:00')");
  call("set_meta", {{"key", "theme"}, {"value", "dark"}});
  const std::string all = call("sync.collect",
                               {{"user_id", "u1"}, {"tables", {"genres", "tasks", "strikes", "feeds", "feed_links"}}})
                              .result;
  // Parsing and rewriting gives back the same bytes only if the members already stood in the order
  // json_write uses. The preference set above puts prefs under the same check.
  EXPECT_EQ(all, json_write(Json::parse(all)));
  EXPECT_EQ(Json::parse(all)["rows"]["feed_links"].size(), 1u);
  // Collecting writes nothing into the rows.
  EXPECT_EQ(dirty("tasks", id), 1);
}

TEST_F(SyncOutbox, RowsTheServerWouldRefuseAreHeldBackAndStayDirty) {
  struct Case {
    const char* name;
    const char* update;  // SET list for the task
    bool held;
  };
  // Limits are tried on both sides. printf pads with spaces and replace turns each into é, so the
  // accepted title is 1000 characters but 2000 bytes in UTF-8: characters are what counts.
  const Case cases[] = {
      {"title of 1000", "title = replace(printf('%1000s', ''), ' ', 'é')", false},
      {"title of 1001", "title = replace(printf('%1001s', ''), ' ', 'é')", true},
      {"title with NUL", "title = 'a' || char(0) || 'b'", true},
      {"minutes -1", "minutes = -1", true},
      {"minutes 1000001", "minutes = 1000001", true},
      {"sort order real", "sort_order = 2.5", true},
      {"long parent id", "parent_id = printf('%65s', 'x')", true},
      {"description 50000", "description = printf('%50000s', 'x')", false},
      {"description 50001", "description = printf('%50001s', 'x')", true},
  };
  for (const auto& c : cases) {
    // With one task per case, held_back and the row count can only speak of that task.
    exec("DELETE FROM tasks");
    const std::string id = add_task("t");
    exec(std::string("UPDATE tasks SET ") + c.update);
    Json out = collect({{"tables", {"tasks"}}});
    EXPECT_EQ(out["held_back"], c.held ? 1 : 0) << c.name;
    EXPECT_EQ(out["rows"]["tasks"].size(), c.held ? 0u : 1u) << c.name;
    // The flag stays set for sent rows as well as held ones, since collecting does not mark
    // anything as delivered.
    EXPECT_EQ(dirty("tasks", id), 1) << c.name;
  }
  exec("DELETE FROM tasks");
  // The whole-number rule for sort_order covers genres too. One of the two starter lists is
  // changed, hence a count of 1.
  exec("UPDATE genres SET sort_order = 2.5 WHERE id = '" + personal() + "'");
  EXPECT_EQ(collect({{"tables", {"genres"}}})["held_back"], 1);
}

TEST_F(SyncOutbox, RowsWithoutStampAreNeitherSentNorCounted) {
  const std::string id = add_task("t");
  // The flag is written together with the NULL stamp, so the row is surely waiting and its absence
  // can only come from the missing stamp.
  exec("UPDATE tasks SET updated_at = NULL, dirty = 1");
  Json out = collect({{"tables", {"tasks"}}});
  EXPECT_EQ(out["rows"]["tasks"], Json::array());
  EXPECT_EQ(out["held_back"], 0);
  EXPECT_EQ(dirty("tasks", id), 1);
  EXPECT_GE(value("pending_changes").get<int>(), 1);
}

// Shows which reason wins when several apply: the import limit is looked at before the missing
// address, and a row held for one reason is not counted under another.
TEST_F(SyncOutbox, ImportsWithoutAddressBeyondTheLimitOrWithBadRows) {
  // A null deleted makes a live import, any other text a removed one. The arguments are pasted
  // into the SQL as they are, so they must not contain a single quote.
  auto feed = [&](const std::string& id, const std::string& url, int order, const char* deleted) {
    exec("INSERT INTO feeds (id, name, url, source, sort_order, deleted_at) VALUES ('" + id + "', 'n', '" + url +
         "', 's', " + std::to_string(order) + ", " + (deleted ? "'" + std::string(deleted) + "'" : "NULL") + ")");
  };
  feed("f1", "https://a.example/1.ics", 0, nullptr);
  feed("f2", "https://a.example/2.ics", 1, nullptr);
  feed("f3", "https://a.example/3.ics", 2, nullptr);                    // beyond the default limit of 2
  feed("f4", "", 3, nullptr);                                           // live, no address
  feed("f5", "", 4, "2026-01-01T00:00:00.000Z");                        // removed, no address: sent
  feed("f6", "http://a.example/6.ics", 5, "2026-01-01T00:00:00.000Z");  // wrong scheme
  exec(
      "INSERT INTO feed_links (id, kind, source, item_key, feed_id) VALUES "
      "('l1', 'link', 's', 'k', 'f3'), ('l2', 'hide', 's', 'k', 'f1'), ('l3', 'ignore', 's', 'k', 'f1')");
  Json out = collect({{"tables", {"feeds", "feed_links"}}, {"max_feeds", 3}});
  // f4 counts against the limit as a live import, so with 3 allowed none of f1..f3 is held.
  EXPECT_EQ(out["held_imports"], 1);  // f4 is the fourth live import
  out = collect({{"tables", {"feeds", "feed_links"}}});
  EXPECT_EQ(out["held_imports"], 3);  // f3, f4 and the link of f3
  EXPECT_EQ(out["no_address"], 0);    // f4 was held first
  // These are f6 and l2. Being removed excuses f5 from having an address, but does not excuse f6
  // from having a bad one.
  EXPECT_EQ(out["held_back"], 2);     // the wrong scheme and the unknown kind
  std::vector<std::string> sent;
  for (const auto& r : out["rows"]["feeds"]) sent.push_back(r["id"]);
  for (const auto& r : out["rows"]["feed_links"]) sent.push_back(r["id"]);
  // l1 is missing because its import f3 is held, and l2 because of its kind; l3 passes on both
  // counts.
  EXPECT_EQ(sent, (std::vector<std::string>{"f1", "f2", "f5", "l3"}));
  // With room for ten imports f4 is no longer over the limit, so its missing address becomes the
  // reason.
  out = collect({{"tables", {"feeds"}}, {"max_feeds", 10}});
  EXPECT_EQ(out["no_address"], 1);
  EXPECT_EQ(out["held_imports"], 0);
}

TEST_F(SyncOutbox, PreferencesAndValuesThatCannotLeave) {
  call("set_meta", {{"key", "theme"}, {"value", "dark"}});
  call("set_meta", {{"key", "feed_max"}, {"value", "3"}});
  // The stamp and flag make feed_max look just like a changed preference, yet it stays out, so the
  // key itself decides.
  exec("UPDATE meta SET updated_at = '2026-01-01T00:00:00.000Z', dirty = 1 WHERE key = 'feed_max'");
  // Preferences do not depend on the tables argument: they come along even when no table is
  // chosen.
  Json out = collect({{"tables", Json::array()}});
  ASSERT_EQ(out["prefs"].size(), 1u);
  EXPECT_EQ(out["prefs"][0]["key"], "theme");
  EXPECT_EQ(out["prefs"][0]["value"], "dark");
  EXPECT_TRUE(out["prefs"][0]["deleted_at"].is_null());
  EXPECT_EQ(out["sent_prefs"][0][0], "theme");
  EXPECT_EQ(out["sent_prefs"][0][1], out["prefs"][0]["updated_at"]);

  // A blob here fails the whole call instead of holding back one entry.
  exec("UPDATE meta SET value = x'00' WHERE key = 'theme'");
  EXPECT_EQ(fail("sync.collect", {{"user_id", "u1"}}).display(), "meta.value holds binary data");
  // Text is put back so that the next failure can only come from the task.
  exec("UPDATE meta SET value = 'dark' WHERE key = 'theme'");
  const std::string id = add_task("t");
  // 9e999 is too large for a double and is stored as infinity, which JSON cannot write. Unlike
  // 2.5, which merely holds its row back, this ends the call with an error.
  exec("UPDATE tasks SET sort_order = 9e999 WHERE id = '" + id + "'");
  CoreError e = fail("sync.collect", {{"user_id", "u1"}});
  EXPECT_EQ(e.kind, ErrorKind::Value);
  EXPECT_EQ(e.text, "tasks.sort_order holds a number that is not valid JSON");
}

}  // namespace
}  // namespace orvane::testing

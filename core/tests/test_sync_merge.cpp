/*
 * Covers sync merging at two levels. The SyncValues tests call the helpers that compare, convert
 * and order pulled values directly. The SyncMergeFeeds tests put one local feed in the library, or
 * none, pull a remote copy through sync.apply and read the row back as one string. They also watch
 * the connection settings and the size of the write-ahead log, because removing a feed address
 * affects more than the row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "core/sync/sync_merge.h"
#include "sync_test_support.h"
#include "core/sync/sync_values.h"

namespace orvane::testing {
namespace {

TEST(SyncValues, StoredAndPulledValuesCompare) {
  struct Case {
    SqlValue local;
    Json pulled;
    bool equal;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Equality goes by number across integer, real and boolean, but never between text and number.
  // -1 and 18446744073709551615 share the same 64 bits and must still differ, and 1e300 lies far
  // outside the integer range, so it cannot simply be cast for the comparison.
  const Case cases[] = {
      {SqlNull{}, nullptr, true},
      {SqlNull{}, "", false},
      {sql_int(1), 1, true},
      {sql_int(1), true, true},
      {sql_int(0), false, true},
      {sql_int(2), 2.0, true},
      {sql_int(2), 2.5, false},
      {sql_int(-1), Json::parse("18446744073709551615"), false},
      {sql_int(1), "1", false},
      {SqlValue(2.0), 2, true},
      {SqlValue(2.5), 2, false},
      {SqlValue(1.0), true, true},
      {SqlValue(1e300), Json::parse("9223372036854775807"), false},
      {SqlValue(inf), nullptr, false},
      {sql_text("a"), "a", true},
      {sql_text("1"), 1, false},
      {SqlValue(SqlBlob{1}), true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sqlvalue_equals_json(c.local, c.pulled), c.equal) << c.local.index() << " " << c.pulled.dump();
  // Conversion loses detail that comparison keeps: infinity turns into null and a blob into true,
  // yet the table above has neither pair equal.
  EXPECT_EQ(sqlvalue_to_json(SqlValue(inf)), Json());
  EXPECT_EQ(sqlvalue_to_json(SqlValue(SqlBlob{})), Json(true));
}

TEST(SyncValues, PulledValuesThatCannotBeBound) {
  struct Case {
    Json value;
    ErrorKind kind;
    const char* message;
  };
  // 9223372036854775808 is one above the signed 64-bit limit. The $bigint form is refused for its
  // shape, even with a value as small as 1.
  const Case cases[] = {
      {Json::parse("9223372036854775808"), ErrorKind::Overflow, "Python int too large to convert to SQLite INTEGER"},
      {{{"$bigint", "1"}}, ErrorKind::Overflow, "Python int too large to convert to SQLite INTEGER"},
      {Json::array(), ErrorKind::Value, "Error binding parameter: type 'list' is not supported"},
      {{{"a", 1}}, ErrorKind::Value, "Error binding parameter: type 'dict' is not supported"},
  };
  for (const auto& c : cases) {
    auto r = sync_json_to_sql(c.value);
    ASSERT_FALSE(r.ok()) << c.value.dump();
    EXPECT_EQ(r.error().kind, c.kind);
    EXPECT_EQ(r.error().text, c.message);
  }
  // The limit itself still binds, which fixes the boundary exactly.
  EXPECT_EQ(*sync_json_to_sql(Json::parse("9223372036854775807")), sql_int(9223372036854775807));
  EXPECT_EQ(*sync_json_to_sql(true), sql_int(1));
}

TEST(SyncValues, InboxMembersReadAsRowLists) {
  struct Case {
    Json value;
    int rows;  // -1: an error
    ErrorKind kind;
    const char* message;
  };
  // Empty text and an empty object count as no rows, while non-empty ones fail with the Attribute
  // error. Null, booleans and numbers fail with the Type error, and a $bigint object is treated as
  // a number, not as an object.
  const Case cases[] = {
      {Json::array({1, 2}), 2, {}, ""},
      {"", 0, {}, ""},
      {Json::object(), 0, {}, ""},
      {"abc", -1, ErrorKind::Attribute, "'str' object has no attribute 'get'"},
      {{{"a", 1}}, -1, ErrorKind::Attribute, "'str' object has no attribute 'get'"},
      {nullptr, -1, ErrorKind::Type, "'NoneType' object is not iterable"},
      {true, -1, ErrorKind::Type, "'bool' object is not iterable"},
      {2.5, -1, ErrorKind::Type, "'float' object is not iterable"},
      {{{"$bigint", "9"}}, -1, ErrorKind::Type, "'int' object is not iterable"},
  };
  for (const auto& c : cases) {
    auto r = sync_rows_arg(&c.value);
    if (c.rows >= 0) {
      ASSERT_TRUE(r.ok()) << c.value.dump();
      EXPECT_EQ(static_cast<int>(r->size()), c.rows);
    } else {
      ASSERT_FALSE(r.ok()) << c.value.dump();
      EXPECT_EQ(r.error().kind, c.kind);
      EXPECT_EQ(r.error().text, c.message);
    }
  }
  // A null pointer stands for an absent member and gives no rows, unlike a JSON null, which is an
  // error above.
  EXPECT_TRUE(sync_rows_arg(nullptr)->empty());
}

TEST(SyncValues, StampsCompareByInstant) {
  EXPECT_TRUE(*sync_time_is_newer("2026-01-01T10:00:01Z", "2026-01-01T10:00:00Z", 0));
  // 11:00 at +01:00 is 10:00 UTC, the same instant, and an equal stamp is not newer.
  EXPECT_FALSE(*sync_time_is_newer("2026-01-01T11:00:00+01:00", "2026-01-01T10:00:00Z", 0));
  EXPECT_TRUE(*sync_time_is_newer("2026-01-01T10:00:00Z", nullptr, 0));
  EXPECT_FALSE(*sync_time_is_newer("", "2026-01-01T10:00:00Z", 0));
  // An unreadable stamp is an error, not simply "not newer".
  EXPECT_FALSE(sync_time_is_newer("yesterday", "2026-01-01T10:00:00Z", 0).ok());
  EXPECT_TRUE(sync_text_newer("b", "a"));
  EXPECT_FALSE(sync_text_newer("a", "ab"));
  // With nothing to compare against, the text version says no, where sync_time_is_newer says yes.
  EXPECT_FALSE(sync_text_newer("b", nullptr));
}

// Local and pulled feeds share the id 'f', so a pull in these tests meets the local row if there
// is one.
class SyncMergeFeeds : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    // Sets a known starting value, so the checks for 0 after a pull show that the setting was put
    // back.
    exec("PRAGMA secure_delete = 0");
  }
  // Values are joined straight into the SQL, so they must not contain a single quote. A null
  // deleted pointer is stored as NULL.
  void local_feed(const std::string& url, const char* added, const char* stamp, const char* deleted, int dirty) {
    exec(
        "INSERT INTO feeds (id, name, url, source, sort_order, added_at, updated_at, deleted_at, dirty) VALUES "
        "('f', 'Local', '" +
        url + "', 's', 0, '" + added + "', '" + stamp + "', " + (deleted ? "'" + std::string(deleted) + "'" : "NULL") +
        ", " + std::to_string(dirty) + ")");
  }
  static Json pulled_feed(const std::string& url, const char* added, const char* stamp, const char* deleted) {
    // The check on deleted matters: building a Json string from a null char pointer is undefined.
    return Json{{"id", "f"},         {"name", "Remote"},           {"url", url},
                {"source", "s"},     {"target_genre_id", nullptr}, {"include_events", false},
                {"auto_add", true},  {"ignored_before", nullptr},  {"sort_order", 0},
                {"added_at", added}, {"updated_at", stamp},        {"deleted_at", deleted ? Json(deleted) : Json()}};
  }
  Json pull(const Json& row) { return apply({{"inbox", inbox_rows("feeds", {row})}}); }
  // The COALESCE calls keep the result readable, since joining a NULL with || would make the whole
  // string NULL.
  std::string row() {
    return text(
        "SELECT name || '|' || url || '|' || updated_at || '|' || COALESCE(deleted_at, '-') || '|' || dirty "
        "|| '|' || COALESCE(server_state, '-') FROM feeds");
  }
  // A missing log file counts as size 0, so 0 means either emptied or gone.
  std::uintmax_t wal_size() {
    std::error_code ec;
    auto size = std::filesystem::file_size(dir / "lib.db-wal", ec);
    return ec ? 0 : size;
  }
};

TEST_F(SyncMergeFeeds, AStaleCopyDoesNotReviveARemovedImport) {
  // Removed locally on 4 March at 10:00. The first pulled copy has the later stamp, 5 March, but
  // was added at 09:00, before the removal, so its stamp alone must not bring the feed back.
  local_feed("", "2025-03-01T00:00:00.000Z", "2025-03-04T10:00:00.000Z", "2025-03-04T10:00:00.000Z", 1);
  EXPECT_EQ(pull(pulled_feed("https://a.example/x.ics", "2025-03-04T09:00:00.000Z", "2025-03-05T00:00:00.000Z",
                             nullptr))["pulled"],
            0);
  EXPECT_EQ(row(), "Local||2025-03-04T10:00:00.000Z|2025-03-04T10:00:00.000Z|1|live");
  // Added again after the removal: the ordinary test lets the later copy in.
  EXPECT_EQ(pull(pulled_feed("https://a.example/x.ics", "2025-03-04T11:00:00.000Z", "2025-03-05T00:00:00.000Z",
                             nullptr))["pulled"],
            1);
  EXPECT_EQ(row(), "Remote|https://a.example/x.ics|2025-03-05T00:00:00.000Z|-|0|live");
}

TEST_F(SyncMergeFeeds, APulledRemovalWinsOverAnOlderAdd) {
  // The local stamp of 6 March is later than the removal on 4 March at 09:00, but the feed was
  // added at 08:00, so the removal still applies. It blanks name and address, clears dirty and
  // marks the row gone.
  local_feed("https://a.example/x.ics", "2025-03-04T08:00:00.000Z", "2025-03-06T00:00:00.000Z", nullptr, 1);
  EXPECT_EQ(pull(pulled_feed("https://a.example/x.ics", "2025-03-04T08:00:00.000Z", "2025-03-04T09:00:00.000Z",
                             "2025-03-04T09:00:00.000Z"))["pulled"],
            1);
  EXPECT_EQ(row(), "||2025-03-04T09:00:00.000Z|2025-03-04T09:00:00.000Z|0|gone");
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
  EXPECT_EQ(wal_size(), 0u);  // the old address does not linger in the log
}

TEST_F(SyncMergeFeeds, AnEmptyLocalAddressIsRestoredWithoutANewStamp) {
  // The local row is newer, 6 March against 5 March, so the pull counts 0 rows and the local name
  // stays. Only the blank address is filled in; stamp and dirty flag remain, so the local edit is
  // still waiting to be sent.
  local_feed("", "2025-03-01T00:00:00.000Z", "2025-03-06T00:00:00.000Z", nullptr, 1);
  EXPECT_EQ(pull(pulled_feed("https://a.example/x.ics", "2025-03-01T00:00:00.000Z", "2025-03-05T00:00:00.000Z",
                             nullptr))["pulled"],
            0);
  EXPECT_EQ(row(), "Local|https://a.example/x.ics|2025-03-06T00:00:00.000Z|-|1|live");
}

TEST_F(SyncMergeFeeds, AnAddressTheFeedCodeRefusesIsStoredEmpty) {
  // The space makes the address unacceptable, but the rest of the row is still taken and counted
  // as pulled.
  EXPECT_EQ(pull(pulled_feed("https://a.example/with space.ics", "2025-03-01T00:00:00.000Z", "2025-03-05T00:00:00.000Z",
                             nullptr))["pulled"],
            1);
  EXPECT_EQ(row(), "Remote||2025-03-05T00:00:00.000Z|-|0|live");
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
}

TEST_F(SyncMergeFeeds, AFailedApplyRestoresTheConnectionSettings) {
  local_feed("https://a.example/x.ics", "2025-03-01T00:00:00.000Z", "2025-03-06T00:00:00.000Z", nullptr, 0);
  const std::string before = row();
  Json inbox = inbox_rows(
      "feeds", {pulled_feed("", "2025-03-01T00:00:00.000Z", "2025-03-07T00:00:00.000Z", "2025-03-07T00:00:00.000Z")});
  // Makes the whole call fail, so the removal in the same inbox must not take effect either.
  inbox["cursors"] = 5;
  fail("sync.apply", {{"user_id", "u1"}, {"inbox", inbox}});
  EXPECT_EQ(row(), before);
  EXPECT_EQ(number("PRAGMA secure_delete"), 0);
  EXPECT_EQ(number("PRAGMA foreign_keys"), 1);
  // Starting from 1 shows that a pull puts back the value it found and does not just set 0.
  exec("PRAGMA secure_delete = 1");
  pull(pulled_feed("https://a.example/x.ics", "2025-03-01T00:00:00.000Z", "2025-03-08T00:00:00.000Z", nullptr));
  EXPECT_EQ(number("PRAGMA secure_delete"), 1);
}

TEST_F(SyncMergeFeeds, APullThatKeepsEveryAddressLeavesTheLog) {
  local_feed("https://a.example/x.ics", "2025-03-01T00:00:00.000Z", "2025-03-06T00:00:00.000Z", nullptr, 0);
  pull(pulled_feed("https://a.example/x.ics", "2025-03-01T00:00:00.000Z", "2025-03-07T00:00:00.000Z", nullptr));
  EXPECT_EQ(text("SELECT name FROM feeds"), "Remote");
  // The counterpart to the removal test, which expects an empty log: here the address stays the
  // same, so the log is left with its content.
  EXPECT_GT(wal_size(), 0u);
}

}  // namespace
}  // namespace orvane::testing

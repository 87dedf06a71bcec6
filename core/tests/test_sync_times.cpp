/*
 * Checks how sync reads and writes times: remote_time turns a server stamp into the stored form,
 * cursor_back moves a cursor to an earlier point, and cursors returns the saved list. The first
 * two are driven by tables of arguments and results, one for successes and one for errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "sync_test_support.h"

namespace orvane::testing {
namespace {

class SyncTimes : public SyncTest {};

TEST_F(SyncTimes, RemoteTimeAndCursorBack) {
  // Results in local form depend on the zone, which gives +01:00 in March and +02:00 in July here.
  ScopedTz tz("Europe/Berlin");
  struct Case {
    const char* method;
    Json args;
    Json result;
  };
  // The utc argument goes by truthiness: 0 picks the local form, "yes" the UTC one. UTC text is
  // cut to milliseconds, so .123999 becomes .123, while local text keeps six digits. cursor_back
  // goes ten seconds back: 10:00:05.1234 becomes 09:59:55.123.
  const Case cases[] = {
      {"sync.remote_time", {{"value", "2025-03-04T10:00:00+00:00"}, {"utc", true}}, "2025-03-04T10:00:00.000Z"},
      {"sync.remote_time", {{"value", "2025-03-04T10:00:00+00:00"}}, "2025-03-04T11:00:00+01:00"},
      // Summer time applies on the instant's own day.
      {"sync.remote_time", {{"value", "2025-07-04T10:00:00.5Z"}, {"utc", 0}}, "2025-07-04T12:00:00.500000+02:00"},
      {"sync.remote_time", {{"value", "2025-07-04T10:00:00.123999Z"}, {"utc", "yes"}}, "2025-07-04T10:00:00.123Z"},
      // Text without an offset is read in the offset of `now`.
      {"sync.remote_time",
       {{"value", "2025-03-04T10:00:00"}, {"utc", true}, {"now", "2025-01-01T00:00:00+05:00"}},
       "2025-03-04T05:00:00.000Z"},
      {"sync.remote_time", {{"value", ""}}, nullptr},
      {"sync.remote_time", Json::object(), nullptr},
      {"sync.cursor_back", {{"value", "2025-03-04T10:00:05.1234+00:00"}}, "2025-03-04T09:59:55.123Z"},
      {"sync.cursor_back", {{"value", ""}}, nullptr},
      {"sync.cursor_back", {{"value", nullptr}}, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(value(c.method, c.args), c.result) << c.method << " " << c.args.dump();
}

TEST_F(SyncTimes, Errors) {
  struct Case {
    const char* method;
    Json args;
    ErrorKind kind;
    const char* message;
  };
  // A broken now is reported ahead of the unreadable value "x". Both overflow cases parse well and
  // then land in year 0, one by converting to UTC, the other by going ten seconds back from five
  // past midnight.
  const Case cases[] = {
      {"sync.remote_time", {{"value", 5}}, ErrorKind::Type, "fromisoformat: argument must be str"},
      {"sync.remote_time",
       {{"value", "x"}, {"now", 5}},
       ErrorKind::BadArguments,
       "bad arguments: 'now' must be ISO text"},
      {"sync.remote_time", {{"value", "yesterday"}}, ErrorKind::Value, "Invalid isoformat string: 'yesterday'"},
      {"sync.remote_time", {{"value", "0001-01-01T00:00+01:00"}}, ErrorKind::Overflow, "date value out of range"},
      {"sync.cursor_back", {{"value", "0001-01-01T00:00:05Z"}}, ErrorKind::Overflow, "date value out of range"},
      {"sync.cursor_back", {{"value", 1}}, ErrorKind::Type, "fromisoformat: argument must be str"},
  };
  for (const auto& c : cases) {
    CoreError e = fail(c.method, c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args.dump();
    EXPECT_EQ(e.display(), c.message);
  }
}

TEST_F(SyncTimes, CursorsTextIsTheStoredListAsItIsWritten) {
  EXPECT_EQ(call("sync.cursors").result, "{}");
  // NaN is not standard JSON but must survive, and é comes back as an escape, so callers get ASCII
  // text.
  exec("INSERT INTO meta(key, value) VALUES ('sync_cursors', '{\"tasks\": NaN, \"genres\": \"é\"}')");
  CallOutput out = call("sync.cursors");
  EXPECT_EQ(out.result, R"({"tasks": NaN, "genres": "\u00e9"})");
  EXPECT_TRUE(out.events.empty());
}

}  // namespace
}  // namespace orvane::testing

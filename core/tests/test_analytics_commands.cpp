/*
 * Sends commands by name with Json arguments and checks the exact answer, or the kind and text of
 * the error. The first three tests go through pure_ok and pure_error. The next one calls
 * lib_call_pure_dispatch directly, to tell an unknown name from a command that fails, and the last
 * enters by the text interfaces, where arguments and answers are JSON text. The tests share no
 * state. The clock is normally handed in as `now`, so the expected dates stay fixed; the one check
 * that leaves `now` out of an otherwise good export name compares only the length.
 */
#include <gtest/gtest.h>

#include "core/binding/library_core.hpp"
#include "pure_support.h"
#include "test_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;

// The end of a day is the next midnight, so it no longer belongs to that day. An offset in `dt` is
// kept; a `dt` without one takes the offset of `now`, as in the case ending in -04:00. Weeks start
// on Sunday unless `week_start` says otherwise: Sunday 3 May and Saturday 9 May both give 3 May,
// while "mon@07" puts that Sunday in the week of Monday 27 April. The 07 does not move the answer
// from midnight.
TEST(PureCommands, DayAndWeekBounds) {
  struct Case {
    const char* command;
    Json args;
    const char* answer;
  } cases[] = {
      {"start_of_day", {{"dt", "2026-05-08T15:00:00.5+02:00"}}, "2026-05-08T00:00:00+02:00"},
      {"end_of_day", {{"dt", "2026-05-08T15:00:00+02:00"}}, "2026-05-09T00:00:00+02:00"},
      {"end_of_day",
       {{"dt", "2026-05-08T15:00:00"}, {"now", "2026-05-01T08:00:00-04:00"}},
       "2026-05-09T00:00:00-04:00"},
      {"start_of_week", {{"dt", "2026-05-03T15:00:00"}}, "2026-05-03T00:00:00+00:00"},
      {"start_of_week", {{"dt", "2026-05-09T15:00:00"}}, "2026-05-03T00:00:00+00:00"},
      {"start_of_week", {{"dt", "2026-05-03T15:00:00"}, {"week_start", "mon@07"}}, "2026-04-27T00:00:00+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_ok(c.command, c.args), c.answer) << c.command << c.args;
  // The end of this day would be midnight on 1 January 10000, beyond the last year a date can
  // hold, so the command must refuse instead of wrapping round.
  EXPECT_EQ(pure_error("end_of_day", {{"dt", "9999-12-31T10:00:00"}}).text, "date value out of range");
  EXPECT_EQ(pure_error("start_of_day", Json::object()).text, "missing string argument 'dt'");
  EXPECT_EQ(pure_error("strftime", {{"when", "2026-05-08"}}).text, "missing string argument 'pattern'");
}

// Only the exact word "markdown" gives the .md name. Another spelling, null or a number falls back
// to the JSON name without an error. The date is the one written in `now`: 23:30 at -04:00 is
// already 9 May in UTC, yet the name says 8 May.
TEST(PureCommands, DefaultExportName) {
  struct Case {
    Json kind;
    const char* name;
  } cases[] = {{"markdown", "Orvane-backup-2026-05-08.md"},
               {"json", "Orvane-backup-2026-05-08.orvane.json"},
               {"Markdown", "Orvane-backup-2026-05-08.orvane.json"},
               {nullptr, "Orvane-backup-2026-05-08.orvane.json"},
               {7, "Orvane-backup-2026-05-08.orvane.json"}};
  for (const auto& c : cases)
    EXPECT_EQ(pure_ok("backup.default_export_name", {{"kind", c.kind}, {"now", "2026-05-08T23:30:00-04:00"}}), c.name);
  // A `now` that is text but no date is an error, unlike an absent one, which falls back to the
  // clock below.
  EXPECT_EQ(pure_error("backup.default_export_name", {{"now", "tonight"}}).text, "Invalid isoformat string: 'tonight'");
  // Without `now` the machine's clock gives some date.
  EXPECT_EQ(pure_ok("backup.default_export_name", Json::object()).get<std::string>().size(),
            std::string("Orvane-backup-2026-05-08.orvane.json").size());
}

TEST(PureCommands, BackupValidate) {
  const Json ok_lists = Json::array();
  struct Case {
    Json args;
    ErrorKind kind;
    const char* message;  // nullptr: answers true
  } cases[] = {
      {Json::object(), ErrorKind::BadArguments, "missing argument 'data'"},
      {{{"data", Json::array()}}, ErrorKind::Value, "Backup file is not a Orvane JSON object"},
      {{{"data", nullptr}}, ErrorKind::Value, "Backup file is not a Orvane JSON object"},
      {{{"data", {{"lists", ok_lists}}}}, ErrorKind::Value, "Not a Orvane backup file (missing format marker)"},
      {{{"data", {{"format", "velora-backup "}, {"lists", ok_lists}}}},
       ErrorKind::Value,
       "Not a Orvane backup file (missing format marker)"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 2}, {"lists", ok_lists}}}},
       ErrorKind::Value,
       "This backup is newer (v2) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "3"}}}},
       ErrorKind::Value,
       "This backup is newer (v3) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 2.5}}}},
       ErrorKind::Value,
       "This backup is newer (v2.5) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "99999999999999999999999"}}}},
       ErrorKind::Value,
       "This backup is newer (v99999999999999999999999) than this app supports"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", nullptr}}}},
       ErrorKind::BadArguments,
       "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "v1"}}}},
       ErrorKind::Value,
       "invalid literal for int() with base 10: 'v1'"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 1}}}}, ErrorKind::Value, "Backup is missing lists"},
      {{{"data", {{"format", "velora-backup"}, {"lists", Json::object()}}}},
       ErrorKind::Value,
       "Backup is missing lists"},
      {{{"data", {{"format", "velora-backup"}, {"format_version", "1"}, {"lists", ok_lists}}}},
       ErrorKind::Value,
       nullptr},
      {{{"data", {{"format", "velora-backup"}, {"format_version", 1.9}, {"lists", ok_lists}}}},
       ErrorKind::Value,
       nullptr},
      {{{"data", {{"format", "velora-backup"}, {"format_version", {{"$bigint", "-5"}}}, {"lists", ok_lists}}}},
       ErrorKind::Value,
       nullptr},
      {{{"data", {{"format", "velora-backup"}, {"lists", {1, 2}}}}}, ErrorKind::Value, nullptr},
  };
  // Rows without a message expect the answer true; their `kind` is only there to fill the struct
  // and is not compared.
  for (const auto& c : cases) {
    if (!c.message) {
      EXPECT_EQ(pure_ok("backup.validate", c.args), true) << c.args;
      continue;
    }
    // Kind and text are checked apart, because similar mistakes differ in kind: a null version is
    // BadArguments, while the unreadable "v1" is Value.
    auto e = pure_error("backup.validate", c.args);
    EXPECT_EQ(e.kind, c.kind) << c.args;
    EXPECT_EQ(e.text, c.message) << c.args;
  }
}

// Odd arguments give an answer or an error, never a crash (the sanitizers watch the rest).
TEST(PureCommands, OddArgumentsNeverCrash) {
  // A new pure command should be added here to be tried with the odd arguments. Each name has to
  // be known to the dispatcher, or the assertion in the loop below stops the test.
  const char* commands[] = {"tasks_for_stats",
                            "work_sessions_for",
                            "compute_overview",
                            "project_progress",
                            "calendar_week",
                            "calendar_month",
                            "effective_off",
                            "candidate_days",
                            "available_days",
                            "split_work_sessions",
                            "worktime_title",
                            "suggested_days",
                            "suggested_minutes_per_day",
                            "start_of_day",
                            "end_of_day",
                            "start_of_week",
                            "is_date_only",
                            "strftime",
                            "format_due",
                            "is_overdue",
                            "format_hours",
                            "format_minutes_chip",
                            "sort_by_due",
                            "backup.default_export_name",
                            "backup.validate",
                            "week_insights",
                            "compute_insights",
                            "compute_overview_and_insights",
                            "first_week_start",
                            "headline",
                            "week_comparison",
                            "streak_note",
                            "past_week_comparison",
                            "week_wrap",
                            "month_wrap",
                            "wrap_times",
                            "month_times"};
  // Entries that are no tasks at all come first, then an object whose members have the wrong
  // types, so that code which gets past the check of the entry still meets bad members.
  const Json odd_tasks = Json::array({nullptr,
                                      1,
                                      "s",
                                      Json::array(),
                                      Json::object(),
                                      {{"due_at", 5},
                                       {"completed_at", Json::array()},
                                       {"minutes", "lots"},
                                       {"parent_id", 3},
                                       {"is_project", "yes"},
                                       {"id", nullptr}}});
  // Every command gets every set and picks out the members it knows, so one large object can serve
  // them all. The sets go from values that are not objects, through wrong types and reversed
  // ranges (`first` after `last`), to both ends of the calendar. There a step of one day, or a
  // change of offset, leaves the years 1 to 9999: 23:59:59 at -23:59 on the last day is already in
  // year 10000 in UTC.
  const std::vector<Json> argument_sets = {
      nullptr,
      Json::array(),
      "text",
      Json::object(),
      {{"now", 5}, {"tasks", "x"}, {"genres", 1}},
      {{"now", "2026-05-06T10:00:00+14:00"},
       {"tasks", odd_tasks},
       {"genres", odd_tasks},
       {"stats", odd_tasks},
       {"insights", odd_tasks},
       {"project", odd_tasks},
       {"sessions", odd_tasks},
       {"dues", odd_tasks},
       {"day", ""},
       {"week_start", "mon@12"},
       {"weeks_back", 1e300},
       {"weeks_from_now", -3},
       {"today", "2026-05-06"},
       {"due_at", "2026-05-01"},
       {"off_days", {"x"}},
       {"first", "2026-05-06"},
       {"last", "2026-05-01"},
       {"dt", "2026-05-06"},
       {"due", "2026-05-06T00:00:00-14:00"},
       {"when", "2026-05-06"},
       {"pattern", "%"},
       {"minutes", -1e300},
       {"total_minutes", 1e300},
       {"days", -5},
       {"data", odd_tasks},
       {"project_id", ""},
       {"streak", "x"},
       {"exclude_week_genre_ids", odd_tasks}},
      {{"now", "0001-01-01T00:00:00"},
       {"tasks", Json::array({{{"due_at", "0001-01-01T00:00:00"}}})},
       {"genres", Json::array()},
       {"today", "0001-01-01"},
       {"due_at", "0001-01-01"},
       {"dt", "0001-01-01"},
       {"first", "0001-01-01"},
       {"last", "0001-01-01"},
       {"stats", Json::object()},
       {"insights", Json::object()}},
      {{"now", "9999-12-31T23:59:59.999999-23:59"},
       {"tasks", Json::array({{{"due_at", "9999-12-31T09:00:00"}, {"completed_at", "9999-12-31"}}})},
       {"genres", Json::array()},
       {"today", "9999-12-31"},
       {"due_at", "9999-12-31"},
       {"dt", "9999-12-31"}},
  };
  for (const char* command : commands)
    for (const Json& args : argument_sets) {
      // An empty outcome means that the name is unknown. Whether the command answered or failed is
      // left open on purpose, since either is fine for such arguments; the check only keeps a
      // misspelt name from passing without running anything.
      auto outcome = lib_call_pure_dispatch(command, args);
      ASSERT_TRUE(outcome.has_value()) << command;
    }
}

// Answers come back as JSON text, so a plain string carries its own quotes: 95 minutes is 60 + 35
// and arrives as "1h 35m" inside quotes. In the month_times case `now` is exactly the start, and
// the month named is already the one before, November.
TEST(PureCommands, ReachableThroughCallPureAndTheLibrary) {
  EXPECT_EQ(orvane_core::call_pure("format_minutes_chip", R"({"minutes": 95})"), "\"1h 35m\"");
  EXPECT_EQ(orvane_core::call_pure("streak_note", "{}"), "\"Finish one task today to start a streak.\"");
  EXPECT_EQ(orvane_core::call_pure("month_times", R"({"now": "2026-12-01T09:00:00+01:00"})"),
            R"({"month":"2026-11","next_start":"2027-01-01T09:00:00+01:00","start":"2026-12-01T09:00:00+01:00"})");
  try {
    orvane_core::call_pure("format_dues", "{}");
    // Without this line the test would pass if the unknown name raised nothing, because the check
    // of the message stands only in the catch block.
    ADD_FAILURE() << "no error";
  } catch (const orvane_core::CoreException& e) {
    EXPECT_EQ(std::string(e.what()), "unknown method: format_dues");
  }
  // The directory is declared before the core, so the core, whose database lies in it, is
  // destroyed first.
  testing::TempDir dir;
  orvane_core::LibraryCore core((dir / "x.db").string(), "1.7.6");
  // Both ends count: 2, 3 and 4 March make 3 days. A pure command called through a library answers
  // the same way and reports no events.
  const auto reply = core.call("available_days", R"({"today": "2026-03-02", "due_at": "2026-03-04"})");
  EXPECT_EQ(reply.result, "3");
  EXPECT_TRUE(reply.events.empty());
}

}  // namespace
}  // namespace orvane

/*
 * Checks the project planning commands through the pure call interface, which takes Json arguments
 * and needs no library. The tests go from the days off in a range, to the days left for work, to
 * the minutes spread over those days, each stage using dates of the same kind as the one before.
 * Most are tables of arguments and exact answers, so a new case is one more row. Tests whose
 * answers carry a UTC offset fix the time zone first.
 */
#include "core/rules/project_plan.h"

#include <gtest/gtest.h>

#include "pure_support.h"
#include "test_support.h"

namespace orvane {
namespace {

using testing::pure_error;
using testing::pure_ok;
using testing::ScopedTz;

TEST(ProjectPlan, EffectiveDaysOff) {
  // Weekdays count from Monday as 0, so 5 and 6 in the week from 2 March 2026 are the 7th and 8th.
  // A flipped date swaps its state: the 7th becomes a working day and the 4th a day off, its time
  // of day ignored. The list " 6 ", null, 9 gives Sunday and Monday only, so 9 does not wrap round
  // to Wednesday. A reversed range or a text in place of the list gives no days.
  struct Case {
    Json args;
    Json answer;
  } cases[] = {
      {{{"first", "2026-03-02"}, {"last", "2026-03-08"}, {"off_weekdays", {5, 6}}}, {"2026-03-07", "2026-03-08"}},
      {{{"first", "2026-03-02"},
        {"last", "2026-03-08"},
        {"off_weekdays", {5, 6}},
        {"flipped", {"2026-03-07", "2026-03-04T10:00:00"}}},
       {"2026-03-04", "2026-03-08"}},
      {{{"first", "2026-03-08"}, {"last", "2026-03-02"}, {"off_weekdays", {5, 6}}}, Json::array()},
      {{{"first", "2026-03-02"}, {"last", "2026-03-08"}, {"off_weekdays", {" 6 ", nullptr, 9}}},
       {"2026-03-02", "2026-03-08"}},
      {{{"first", "2026-03-02"}, {"last", "2026-03-03"}, {"off_weekdays", "weekends"}}, Json::array()},
  };
  for (const auto& c : cases) EXPECT_EQ(pure_ok("effective_off", c.args), c.answer) << c.args;
  // Bad weekday entries are tolerated above, but a missing bound or a flipped entry that is not a
  // text is an error.
  EXPECT_EQ(pure_error("effective_off", {{"first", "2026-03-02"}}).text, "missing string argument 'last'");
  EXPECT_EQ(pure_error("effective_off", {{"first", "2026-03-02"}, {"last", "2026-03-03"}, {"flipped", {1}}}).text,
            "'flipped' must be a list of YYYY-MM-DD strings");
  // Stepping past the last day of the calendar.
  EXPECT_EQ(pure_ok("effective_off", {{"first", "9999-12-30"}, {"last", "9999-12-31"}, {"off_weekdays", {4}}}),
            Json::array({"9999-12-31"}));
}

TEST(ProjectPlan, CandidateDays) {
  // Both ends count: 2 to 5 March without the 4th leaves three days. A due date in the past still
  // offers today, unless today itself is a day off, which leaves nothing.
  struct Case {
    Json args;
    Json answer;
  } cases[] = {
      {{{"today", "2026-03-02T20:00:00+01:00"}, {"due_at", "2026-03-02T08:00:00"}}, {"2026-03-02"}},
      {{{"today", "2026-03-02T20:00:00+01:00"}, {"due_at", "2026-03-05T08:00:00"}, {"off_days", {"2026-03-04"}}},
       {"2026-03-02", "2026-03-03", "2026-03-05"}},
      {{{"today", "2026-03-02T20:00:00+01:00"}, {"due_at", "2026-02-20T08:00:00"}}, {"2026-03-02"}},
      {{{"today", "2026-03-02T20:00:00+01:00"}, {"due_at", "2026-02-20T08:00:00"}, {"off_days", {"2026-03-02"}}},
       Json::array()},
      // The written date of each text counts, whatever its offset.
      {{{"today", "2026-03-02T23:30:00-05:00"}, {"due_at", "2026-03-03T00:30:00+09:00"}}, {"2026-03-02", "2026-03-03"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pure_ok("candidate_days", c.args), c.answer) << c.args;
    // The count must agree with the list, so each row checks both commands.
    EXPECT_EQ(pure_ok("available_days", c.args), c.answer.size()) << c.args;
  }
  EXPECT_EQ(pure_error("candidate_days", {{"today", "2026-03-02"}}).text, "missing string argument 'due_at'");
  EXPECT_EQ(pure_error("available_days", {{"today", "2026-03-02"}, {"due_at", "x"}}).text,
            "Invalid isoformat string: 'x'");
}

// Builds the expected list of [start, minutes] pairs. Json::array is spelled out because nested
// braces holding a text and a value would be read as an object keyed by the text.
Json sessions(std::initializer_list<std::pair<const char*, int>> list) {
  Json out = Json::array();
  for (const auto& [start, minutes] : list) out.push_back(Json::array({start, minutes}));
  return out;
}

// Without "now" as the start, sessions fill the last suitable days up to and including the due
// day; with it, they fill the first ones from today. Five sessions in this week run from the 4th
// to the 8th, or from the 2nd to the 6th. A session on today starts at 09:00 even though today's
// text says 10:00.
TEST(ProjectPlan, SplitsMinutesIntoSessions) {
  // The expected starts end in +00:00, which holds only while the local zone is UTC.
  ScopedTz tz("UTC");
  const Json week = {{"today", "2026-03-02T10:00:00+00:00"}, {"due_at", "2026-03-08T17:00:00"}};  // seven days
  // Works on a copy of week, so arguments of one case do not leak into the next.
  auto with = [&](Json extra) {
    Json args = week;
    args.update(extra);
    return args;
  };
  // The share per day is rounded up and the last session takes the rest: 301 minutes over 3 days
  // give 101, 101 and 99. A given minutes_per_day is used as the share, so 300 at 120 needs only
  // three of the five days asked for, and 50 fits in one. Zero days count as one, and zero minutes
  // as one minute.
  struct Case {
    Json args;
    Json answer;
  } cases[] = {
      {with({{"total_minutes", 300}, {"days", 5}}), sessions({{"2026-03-04T09:00:00+00:00", 60},
                                                              {"2026-03-05T09:00:00+00:00", 60},
                                                              {"2026-03-06T09:00:00+00:00", 60},
                                                              {"2026-03-07T09:00:00+00:00", 60},
                                                              {"2026-03-08T09:00:00+00:00", 60}})},
      {with({{"total_minutes", 300}, {"days", 5}, {"start", "now"}}), sessions({{"2026-03-02T09:00:00+00:00", 60},
                                                                                {"2026-03-03T09:00:00+00:00", 60},
                                                                                {"2026-03-04T09:00:00+00:00", 60},
                                                                                {"2026-03-05T09:00:00+00:00", 60},
                                                                                {"2026-03-06T09:00:00+00:00", 60}})},
      {with({{"total_minutes", 300}, {"days", 5}, {"minutes_per_day", 120}}),
       sessions({{"2026-03-06T09:00:00+00:00", 120},
                 {"2026-03-07T09:00:00+00:00", 120},
                 {"2026-03-08T09:00:00+00:00", 60}})},
      {with({{"total_minutes", 301}, {"days", 3}}), sessions({{"2026-03-06T09:00:00+00:00", 101},
                                                              {"2026-03-07T09:00:00+00:00", 101},
                                                              {"2026-03-08T09:00:00+00:00", 99}})},
      {with({{"total_minutes", 50}, {"minutes_per_day", 120}, {"days", 3}}),
       sessions({{"2026-03-08T09:00:00+00:00", 50}})},
      {with({{"total_minutes", 100}, {"days", 0}}), sessions({{"2026-03-08T09:00:00+00:00", 100}})},
      {with({{"total_minutes", 0}}), sessions({{"2026-03-08T09:00:00+00:00", 1}})},
      // More days asked than there are: as many as there are; off days are skipped.
      {with({{"total_minutes", 90},
             {"days", 40},
             {"off_days", {"2026-03-03", "2026-03-04", "2026-03-05", "2026-03-06", "2026-03-07"}}}),
       sessions({{"2026-03-02T09:00:00+00:00", 45}, {"2026-03-08T09:00:00+00:00", 45}})},
      {with({{"total_minutes", "90"}, {"days", "2"}, {"start", "later"}}),
       sessions({{"2026-03-07T09:00:00+00:00", 45}, {"2026-03-08T09:00:00+00:00", 45}})},
  };
  // The last row also shows that numbers written as text are read, and that a start other than
  // "now" places the sessions at the end.
  for (const auto& c : cases) EXPECT_EQ(pure_ok("split_work_sessions", c.args), c.answer) << c.args;
}

TEST(ProjectPlan, NoCandidateDayGivesAnEmptyPlan) {
  const Json args = {{"today", "2026-03-02T10:00:00+00:00"},
                     {"due_at", "2026-03-03T09:00:00"},
                     {"off_days", {"2026-03-02", "2026-03-03"}},
                     {"total_minutes", 120},
                     {"days", 2}};
  EXPECT_EQ(pure_ok("split_work_sessions", args), Json::array());
  // A copy, because args is const; the other direction of filling must cope with an empty day list
  // too.
  Json start_now = args;
  start_now["start"] = "now";
  EXPECT_EQ(pure_ok("split_work_sessions", start_now), Json::array());
}

TEST(ProjectPlan, SessionStartsFollowTheLocalZone) {
  ScopedTz tz("Europe/Berlin");  // summer time from 29 March 2026
  // The switch falls inside the plan: the 27th and 28th carry +01:00, the 29th and 30th +02:00.
  // The start stays at 09:00 on the local clock, so the offset has to be worked out for each day
  // and not taken from today's text.
  const Json args = {
      {"today", "2026-03-27T10:00:00+01:00"}, {"due_at", "2026-03-30T18:00:00"}, {"total_minutes", 120}, {"days", 4}};
  EXPECT_EQ(pure_ok("split_work_sessions", args), sessions({{"2026-03-27T09:00:00+01:00", 30},
                                                            {"2026-03-28T09:00:00+01:00", 30},
                                                            {"2026-03-29T09:00:00+02:00", 30},
                                                            {"2026-03-30T09:00:00+02:00", 30}}));
}

TEST(ProjectPlan, TitleAndDayArithmetic) {
  // The name is trimmed; a blank one, or a value that is not a text, falls back to "Project".
  struct Title {
    Json name;
    const char* title;
  } titles[] = {{"  Essay  ", "Project Worktime: Essay"},
                {"   ", "Project Worktime: Project"},
                {"", "Project Worktime: Project"},
                {5, "Project Worktime: Project"},
                {nullptr, "Project Worktime: Project"}};
  for (const auto& t : titles) EXPECT_EQ(pure_ok("worktime_title", {{"project_name", t.name}}), t.title) << t.name;
  EXPECT_EQ(pure_ok("worktime_title", Json::object()), "Project Worktime: Project");

  // Both divisions round up: 301 / 60 gives 6 days and 100 / 3 gives 34 minutes. A missing or zero
  // minutes_per_day counts as 1, as do zero days, and zero minutes still need one day. For
  // INT64_MAX over 2 days the answer is 2^62; adding the divisor less one before dividing would
  // overflow a signed 64-bit number.
  struct Count {
    const char* command;
    Json args;
    std::uint64_t answer;
  } counts[] = {
      {"suggested_days", {{"total_minutes", 300}, {"minutes_per_day", 60}}, 5},
      {"suggested_days", {{"total_minutes", 301}, {"minutes_per_day", 60}}, 6},
      {"suggested_days", {{"total_minutes", 301}, {"minutes_per_day", 0}}, 301},
      {"suggested_days", {{"total_minutes", 301}}, 301},
      {"suggested_days", {{"total_minutes", 0}, {"minutes_per_day", 60}}, 1},
      {"suggested_minutes_per_day", {{"total_minutes", 100}, {"days", 3}}, 34},
      {"suggested_minutes_per_day", {{"total_minutes", 100}, {"days", 0}}, 100},
      {"suggested_minutes_per_day", {{"total_minutes", INT64_MAX}, {"days", 1}}, INT64_MAX},
      {"suggested_minutes_per_day", {{"total_minutes", INT64_MAX}, {"days", 2}}, 4611686018427387904ull},
  };
  for (const auto& c : counts) EXPECT_EQ(pure_ok(c.command, c.args), c.answer) << c.command << c.args;
}

}  // namespace
}  // namespace orvane

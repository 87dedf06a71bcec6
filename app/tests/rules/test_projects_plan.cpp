// Planning rules: off days, candidate days, the split into work sessions and the suggested
// loads, each checked on the core path and on the in-process path; and what the core is sent.
#include "rules/projects.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using namespace date::literals;
using namespace timefmt_testing;
using projects::Day;
using projects::DaySet;

// 14:00 on Monday 21 December 2026 at +01:00.
const char* kToday = "2026-12-21T14:00:00+01:00";

// Start times are turned into ISO text so that a comparison covers the offset as well as the
// instant, and a failure prints readably.
std::vector<std::pair<std::string, std::int64_t>> texts(const std::vector<projects::SessionPlan>& plan) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& [start, minutes] : plan) out.emplace_back(timefmt::to_iso(start), minutes);
  return out;
}

// Weekdays count from Monday as 0, so {5, 6} means Saturday the 26th and Sunday the 27th here. A
// flip reverses a date's state: Wednesday the 23rd becomes off and the 26th becomes a working day,
// which leaves the 23rd and the 27th.
TEST(ProjectPlan, EffectiveOffFlipsSingleDates) {
  on_both_paths([](const char* path) {
    EXPECT_EQ(projects::effective_off(2026_y / 12 / 21, 2026_y / 12 / 27, {5, 6}, {2026_y / 12 / 23, 2026_y / 12 / 26}),
              (DaySet{2026_y / 12 / 23, 2026_y / 12 / 27}))
        << path;
    // Out-of-range flips and weekday numbers change nothing.
    EXPECT_EQ(projects::effective_off(2026_y / 12 / 21, 2026_y / 12 / 23, {2, 9}, {2027_y / 1 / 5}),
              (DaySet{2026_y / 12 / 23}))
        << path;
    // A first day after the last is an empty range, not an error.
    EXPECT_TRUE(projects::effective_off(2026_y / 12 / 27, 2026_y / 12 / 21, {5, 6}).empty()) << path;
    EXPECT_TRUE(projects::effective_off(2026_y / 12 / 21, 2026_y / 12 / 27).empty()) << path;
    // Across a month end.
    EXPECT_EQ(projects::effective_off(2026_y / 12 / 30, 2027_y / 1 / 4, {5, 6}),
              (DaySet{2027_y / 1 / 2, 2027_y / 1 / 3}))
        << path;
  });
}

// The range includes both ends and never ends before today, so a due date already past still gives
// today. Off days outside the range have no effect, as the 30th and the 1st show for a due date on
// the 24th.
TEST(ProjectPlan, CandidateDaysRunFromTodayToTheDueDatesOwnDay) {
  struct Case {
    const char* due;
    DaySet off;
    std::vector<Day> days;
  } cases[] = {
      {"2026-12-21T18:00:00+01:00", {}, {2026_y / 12 / 21}},
      {"2026-12-20T18:00:00+01:00", {}, {2026_y / 12 / 21}},
      {"2026-12-24T00:30:00+01:00", {}, {2026_y / 12 / 21, 2026_y / 12 / 22, 2026_y / 12 / 23, 2026_y / 12 / 24}},
      // The due's written date counts, whatever its offset.
      {"2026-12-24T00:30:00-08:00", {}, {2026_y / 12 / 21, 2026_y / 12 / 22, 2026_y / 12 / 23, 2026_y / 12 / 24}},
      {"2026-12-24T09:00:00+01:00",
       {2026_y / 12 / 22, 2026_y / 12 / 30, 2026_y / 12 / 1},
       {2026_y / 12 / 21, 2026_y / 12 / 23, 2026_y / 12 / 24}},
      {"2027-01-02T09:00:00+01:00",
       {2026_y / 12 / 26, 2026_y / 12 / 27},
       {2026_y / 12 / 21, 2026_y / 12 / 22, 2026_y / 12 / 23, 2026_y / 12 / 24, 2026_y / 12 / 25, 2026_y / 12 / 28,
        2026_y / 12 / 29, 2026_y / 12 / 30, 2026_y / 12 / 31, 2027_y / 1 / 1, 2027_y / 1 / 2}},
      // Every day of the range off: the off days give way.
      {"2026-12-22T09:00:00+01:00", {2026_y / 12 / 21, 2026_y / 12 / 22}, {2026_y / 12 / 21, 2026_y / 12 / 22}},
      {"2026-12-20T09:00:00+01:00", {2026_y / 12 / 21}, {2026_y / 12 / 21}},
  };
  on_both_paths([&](const char* path) {
    for (const auto& c : cases) {
      // Today is passed in explicitly, so these cases do not depend on the machine's clock.
      const projects::DayOptions options{at(kToday), c.off};
      EXPECT_EQ(projects::candidate_days(at(c.due), options), c.days) << path << " " << c.due;
      // The count must agree with the list, including where every day is off and the off days are
      // ignored.
      EXPECT_EQ(projects::available_days(at(c.due), options), static_cast<std::int64_t>(c.days.size()))
          << path << " " << c.due;
    }
  });
}

// With no options, today is taken from the clock in the local zone and no day is off. Both are
// pinned here, so the expected dates hold on any machine.
TEST(ProjectPlan, CandidateDaysDefaultToTheLocalToday) {
  ScopedTz tz("America/New_York");
  ScopedClock clock("2026-12-21T20:00:00+00:00");  // 15:00 on the 21st in New York
  on_both_paths([](const char* path) {
    EXPECT_EQ(projects::candidate_days(at("2026-12-22T09:00:00-05:00")),
              (std::vector<Day>{2026_y / 12 / 21, 2026_y / 12 / 22}))
        << path;
  });
}

// The days used are the smallest of the days asked for, the days available and the chunks the
// total fills. The daily load rises when the total would not fit: 300 minutes over 3 available
// days become 100 a day although 30 were asked. Each day is filled before the next, so the
// remainder falls on the last one: 100 at 45 gives 45, 45, 10. "end" takes the last candidate
// days, "now" the first.
TEST(ProjectPlan, SplitWorkSessions) {
  ScopedTz tz("Europe/Paris");  // +01:00 all December, as today carries
  using Plan = std::vector<std::pair<std::string, std::int64_t>>;
  // Builds one expected session in December 2026. Sessions start at 09:00 whatever the time of
  // today or of the due date.
  auto on = [](int day, std::int64_t minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02dT09:00:00+01:00", day);
    return std::make_pair(std::string(text), minutes);
  };
  // Zero inputs are raised to 1 instead of being refused: a total of 0 plans one minute, a load of
  // 0 counts as one minute a day, and 0 days means one session.
  struct Case {
    const char* name;
    std::int64_t total, per_day, days;
    const char* due;
    const char* start;
    // Off days shrink the set the sessions are placed on. With the 22nd and 23rd off, two sessions
    // from the 21st land on the 21st and the 24th.
    DaySet off;
    Plan plan;
  } cases[] = {
      {"ends on the last candidate days",
       300,
       60,
       7,
       "2026-12-30T18:00:00+01:00",
       "end",
       {},
       {on(26, 60), on(27, 60), on(28, 60), on(29, 60), on(30, 60)}},
      {"fewer days than asked raise the daily load",
       300,
       30,
       5,
       "2026-12-23T18:00:00+01:00",
       "now",
       {},
       {on(21, 100), on(22, 100), on(23, 100)}},
      {"front-loaded chunks", 100, 45, 3, "2026-12-30T18:00:00+01:00", "now", {}, {on(21, 45), on(22, 45), on(23, 10)}},
      {"fewer chunks than days", 100, 60, 3, "2026-12-30T18:00:00+01:00", "end", {}, {on(29, 60), on(30, 40)}},
      {"no minutes give one minute", 0, 60, 3, "2026-12-30T18:00:00+01:00", "now", {}, {on(21, 1)}},
      {"a daily load of 0 counts as 1",
       3,
       0,
       5,
       "2026-12-30T18:00:00+01:00",
       "now",
       {},
       {on(21, 1), on(22, 1), on(23, 1)}},
      {"no days give one session", 200, 60, 0, "2026-12-30T18:00:00+01:00", "end", {}, {on(30, 200)}},
      {"off days are skipped",
       120,
       60,
       2,
       "2026-12-24T18:00:00+01:00",
       "now",
       {2026_y / 12 / 22, 2026_y / 12 / 23},
       {on(21, 60), on(24, 60)}},
      {"a past due puts everything on today", 90, 30, 3, "2026-12-01T18:00:00+01:00", "end", {}, {on(21, 90)}},
      {"any other start ends on the due day", 60, 60, 1, "2026-12-25T18:00:00+01:00", "later", {}, {on(25, 60)}},
      {"every day off uses every day",
       120,
       60,
       2,
       "2026-12-22T18:00:00+01:00",
       "now",
       {2026_y / 12 / 21, 2026_y / 12 / 22},
       {on(21, 60), on(22, 60)}},
  };
  on_both_paths([&](const char* path) {
    for (const auto& c : cases) {
      // The options are filled by position, and the first three are all integers: total, minutes
      // per day, days. Swapping two of them would still compile.
      projects::SplitOptions o{c.total, c.per_day, c.days, at(c.due), at(kToday), c.start, c.off};
      EXPECT_EQ(texts(projects::split_work_sessions(o)), c.plan) << path << ": " << c.name;
    }
  });
}

// 120 minutes at 30 a day make four sessions, on 27 to 30 March, so the clock change on the 29th
// falls inside the plan. Adding 24 hours at a time would shift the later starts by an hour; each
// must still read 09:00.
TEST(ProjectPlan, BothPathsPlaceSessionsAlikeAcrossAClockChange) {
  ScopedTz tz("Europe/Berlin");  // summer time from 29 March 2026
  std::vector<std::vector<std::pair<std::string, std::int64_t>>> plans;
  on_both_paths([&](const char*) {
    // Each path adds its plan to the outer vector, since the comparison between the two can only
    // be made after both have run.
    plans.push_back(texts(projects::split_work_sessions(
        {120, 30, 4, at("2026-03-30T18:00:00+02:00"), at("2026-03-27T10:00:00+01:00"), "end", {}})));
  });
  // A fatal check, because the lines below index both plans.
  ASSERT_EQ(plans.size(), 2u);
  EXPECT_EQ(plans[0], plans[1]);
  ASSERT_EQ(plans[0].size(), 4u);
  // An ISO text has its date and the T in the first 11 characters, so the 8 from there are the
  // wall-clock time.
  for (const auto& [start, minutes] : plans[0]) EXPECT_EQ(start.substr(11, 8), "09:00:00") << start;
}

// Both suggestions round up and never go below 1. 301 minutes at 60 need 6 days, and 300 over 7
// days is 42.86, so 43. A zero or negative load or day count acts as 1: 90 minutes over 0 days
// stay 90.
TEST(ProjectPlan, SuggestedLoads) {
  struct Case {
    std::int64_t total, per, days, minutes;
  } cases[] = {{300, 60, 5, 0}, {301, 60, 6, 0}, {0, 0, 1, 0}, {-5, -1, 1, 0}};
  struct Per {
    std::int64_t total, days, minutes;
  } per_day[] = {{300, 7, 43}, {10, 20, 1}, {0, 5, 1}, {90, 0, 90}};
  on_both_paths([&](const char* path) {
    for (const auto& c : cases) EXPECT_EQ(projects::suggested_days(c.total, c.per), c.days) << path << c.total;
    for (const auto& c : per_day)
      EXPECT_EQ(projects::suggested_minutes_per_day(c.total, c.days), c.minutes) << path << c.total;
  });
}

// The dumped text is compared whole, so the member order counts too. Off days go out in ascending
// order although given as 25, 24, and the due date keeps its fraction of a second.
TEST(ProjectPlan, SendsTheCoreWellFormedArguments) {
  // Created before the first call, so that it sees every request the test makes.
  PureRecorder recorder;
  projects::split_work_sessions(
      {300, 60, 7, at("2026-12-30T18:00:00.250000+01:00"), at(kToday), "now", {2026_y / 12 / 25, 2026_y / 12 / 24}});
  EXPECT_EQ(recorder.last_args().dump(),
            R"({"total_minutes":300,"minutes_per_day":60,"days":7,"due_at":"2026-12-30T18:00:00.250000+01:00",)"
            R"("today":"2026-12-21T14:00:00+01:00","start":"now","off_days":["2026-12-24","2026-12-25"]})");
  // Only the request matters here, so the result is dropped. The weekdays given as 6, 5 are sent
  // sorted.
  projects::effective_off(2026_y / 12 / 21, 2026_y / 12 / 27, {6, 5}, {2026_y / 12 / 23});
  EXPECT_EQ(recorder.last_args().dump(),
            R"({"first":"2026-12-21","last":"2026-12-27","off_weekdays":[5,6],"flipped":["2026-12-23"]})");
  // Off days are first checked to leave a day to work on.
  EXPECT_EQ(recorder.methods(), (std::vector<std::string>{"candidate_days", "split_work_sessions", "effective_off"}));
}

}  // namespace

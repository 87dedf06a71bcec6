// Recurrence rules: reading, expanding, exclusions, extra dates and overrides.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ical/ical_recurrence.h"
#include "ical_test_util.h"

namespace orvane {
namespace {

using testing::dues_of;
using testing::ics;
using testing::keys_of;
using testing::parse_ok;

// Seconds of a clock reading with no zone attached, as the rule expander takes them. Hour 9 adds
// 32400 seconds to the start of the day.
IcalSeconds wall(int y, unsigned m, unsigned d, int h = 0, int mi = 0) {
  return ical_days_from_civil(y, m, d) * kDaySeconds + h * 3600 + mi * 60;
}

// Drops the time of day, so two occurrences on one day would give the same text twice.
std::vector<std::string> dates(const std::vector<IcalSeconds>& v) {
  std::vector<std::string> out;
  for (IcalSeconds s : v) out.push_back(ical_format_date(ical_day_of(s)));
  return out;
}

// Reads the rule and expands it within from and to, with a full budget for each call. A rule that
// does not read, or an expansion that gives up, is recorded as a failure and returns an empty
// list, so a test that expects an empty result still fails in those cases.
std::vector<IcalSeconds> expand(const char* rule, IcalSeconds start, IcalSeconds from, IcalSeconds to,
                                std::optional<IcalSeconds> until = std::nullopt) {
  auto r = ical_parse_rrule(rule);
  EXPECT_TRUE(r.has_value()) << rule;
  if (!r) return {};
  std::uint64_t budget = kIcalExpansionBudget;
  auto out = ical_expand_rule(*r, start, until, from, to, 1000, budget);
  EXPECT_TRUE(out.has_value()) << rule;
  return out ? *out : std::vector<IcalSeconds>{};
}

TEST(IcalRecurrence, RulesThatCannotBeUsed) {
  // One part that cannot be used refuses the whole rule; ignoring it would give dates the calendar
  // does not mean. Among the rows are unsupported parts such as BYHOUR and BYSETPOS, numbers out
  // of range such as INTERVAL=1001 and BYMONTH=13, a missing FREQ, and numbered weekdays where the
  // frequency gives them no meaning, as in a weekly 2MO.
  const char* unusable[] = {"FREQ=WEEKLY;BYDAY=MO;BYHOUR=9",
                            "FREQ=HOURLY",
                            "FREQ=DAILY;BYDAY=1MO",
                            "FREQ=DAILY;INTERVAL=0",
                            "FREQ=DAILY;INTERVAL=1001",
                            "INTERVAL=2",
                            "FREQ=WEEKLY;BYMONTHDAY=3",
                            "FREQ=WEEKLY;BYDAY=2MO",
                            "FREQ=YEARLY;BYDAY=1MO;BYMONTHDAY=3",
                            "FREQ=DAILY;COUNT=-1",
                            "FREQ=DAILY;COUNT=+",
                            "FREQ=DAILY;BYDAY=0MO",
                            "FREQ=MONTHLY;BYDAY=54MO",
                            "FREQ=MONTHLY;BYMONTHDAY=32",
                            "FREQ=YEARLY;BYMONTH=13",
                            "FREQ=DAILY;UNTIL=2024",
                            "FREQ=DAILY;FOO",
                            "FREQ=DAILY;BYSETPOS=1",
                            "FREQ=WEEKLY;WKST=XX",
                            "FREQ=YEARLY;BYMONTH=-1"};
  for (const char* r : unusable) EXPECT_FALSE(ical_parse_rrule(r).has_value()) << r;
  // Spaces at the ends, lower case, an empty part between two semicolons and a plus sign before a
  // number are all accepted.
  auto ok = ical_parse_rrule(" freq=monthly;;BYDAY=-1fr,+2MO;WKST=su;COUNT=+5;INTERVAL=2;FREQ=YEARLY ");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->freq, RuleFreq::Yearly);  // a later part replaces an earlier one
  EXPECT_EQ(ok->interval, 2u);
  EXPECT_EQ(ok->count, 5u);
  // Weekdays count from Monday as 0, so Sunday is 6 and Friday, checked below, is 4.
  EXPECT_EQ(ok->week_start, 6);
  ASSERT_EQ(ok->by_day.size(), 2u);
  EXPECT_EQ(ok->by_day[0].ordinal, -1);
  EXPECT_EQ(ok->by_day[0].weekday, 4);
}

TEST(IcalRecurrence, MonthlyAndYearlyPatterns) {
  // The window runs to 23:00 on the last day, so an occurrence at midnight on 31 December is
  // inside it.
  const IcalSeconds from = wall(2024, 1, 1), to = wall(2024, 12, 31, 23);
  struct Case {
    const char* rule;
    IcalSeconds start;
    std::vector<std::string> first;  // the first results
    // The expected number of results in the window, or 0 to leave the number unchecked.
    std::size_t count;
  };
  // Months without the wanted day are passed over, not shortened: day 31 gives seven results in
  // 2024, while day -1 gives twelve, with 29 February. A bare monthly rule takes its day from the
  // start. The start is a result even when it does not match, as 1 January in the November row.
  // The 20th Monday is 19 weeks after Monday 1 January, 13 May. With weeks from Sunday, 2 January
  // lies in the week of 31 December, so the next one used begins on 14 January.
  const Case cases[] = {
      {"FREQ=MONTHLY;BYMONTHDAY=31", wall(2024, 1, 31), {"20240131", "20240331", "20240531", "20240731"}, 7},
      {"FREQ=MONTHLY;BYMONTHDAY=-1", wall(2024, 1, 31), {"20240131", "20240229", "20240331", "20240430"}, 12},
      {"FREQ=MONTHLY;BYDAY=-1FR", wall(2024, 1, 26), {"20240126", "20240223", "20240329"}, 12},
      {"FREQ=MONTHLY", wall(2024, 1, 31), {"20240131", "20240331"}, 7},
      {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", wall(2024, 1, 1), {"20240101", "20241128"}, 2},
      {"FREQ=YEARLY;BYDAY=20MO", wall(2024, 1, 1), {"20240101", "20240513"}, 2},
      {"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4", wall(2024, 1, 1), {"20240101", "20240103", "20240108", "20240110"}, 4},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;WKST=SU", wall(2024, 1, 2), {"20240102", "20240104", "20240116"}, 0},
      {"FREQ=DAILY;BYMONTHDAY=1,15;BYMONTH=2", wall(2024, 1, 1), {"20240101", "20240201", "20240215"}, 3},
  };
  for (const Case& c : cases) {
    auto got = dates(expand(c.rule, c.start, from, to));
    // Has to stop the test when too few dates came back: std::equal reads as many from got as the
    // row lists, and the message reads got[1].
    ASSERT_GE(got.size(), c.first.size()) << c.rule;
    EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), got.begin())) << c.rule << " " << got[1];
    if (c.count) {
      EXPECT_EQ(got.size(), c.count) << c.rule;
    }
  }
  // February 29 repeats only in leap years.
  auto leap = dates(expand("FREQ=YEARLY", wall(2024, 2, 29), wall(2024, 1, 1), wall(2033, 1, 1)));
  EXPECT_EQ(leap, (std::vector<std::string>{"20240229", "20280229", "20320229"}));
}

TEST(IcalRecurrence, CountIsHonouredWhenTheStartIsLongBeforeTheWindow) {
  const IcalSeconds from = wall(2024, 4, 10), to = wall(2024, 12, 31);
  const IcalSeconds start = wall(2024, 1, 1, 9);  // 100 days before the window
  // Occurrences are counted from the start, not from the window. The fifth falls on 5 January, so
  // none is left by April.
  EXPECT_TRUE(expand("FREQ=DAILY;COUNT=5", start, from, to).empty());
  auto tail = expand("FREQ=DAILY;COUNT=200", start, from, to);
  ASSERT_FALSE(tail.empty());
  EXPECT_EQ(tail.front(), wall(2024, 4, 10, 9));
  EXPECT_EQ(tail.back(), wall(2024, 7, 18, 9));  // the 200th day
  // Two weekdays per fortnight: ten occurrences cover five fortnights.
  auto fortnights = dates(expand("FREQ=WEEKLY;INTERVAL=2;COUNT=10;BYDAY=MO,TH", start, wall(2024, 1, 1), to));
  // The weeks used begin on 1, 15 and 29 January and 12 and 26 February; the tenth occurrence is
  // the Thursday of the last one.
  ASSERT_EQ(fortnights.size(), 10u);
  EXPECT_EQ(fortnights.back(), "20240229");
  // Skipping ahead gives what walking from the start gives.
  auto walked = expand("FREQ=WEEKLY;INTERVAL=2;COUNT=40;BYDAY=MO,TH", start, wall(2024, 1, 1), to);
  auto skipped = expand("FREQ=WEEKLY;INTERVAL=2;COUNT=40;BYDAY=MO,TH", start, from, to);
  // The part of the full walk that lies in the window must equal the direct expansion. A jump that
  // lost the fortnight's phase, or miscounted the occurrences passed over, would show as shifted
  // dates or a different end.
  std::vector<IcalSeconds> tail_walk;
  std::copy_if(walked.begin(), walked.end(), std::back_inserter(tail_walk), [&](IcalSeconds s) { return s >= from; });
  EXPECT_EQ(tail_walk, skipped);
}

TEST(IcalRecurrence, BudgetStopsRunawayExpansion) {
  auto r = ical_parse_rrule("FREQ=DAILY");
  ASSERT_TRUE(r);
  std::uint64_t budget = 100;
  // A year of days needs more than 100 units. The expansion then gives no value instead of a
  // shortened list, and the budget, passed by reference, is left at 0.
  EXPECT_FALSE(ical_expand_rule(*r, wall(2024, 1, 1), std::nullopt, wall(2024, 1, 1), wall(2025, 1, 1), 1000, budget));
  EXPECT_EQ(budget, 0u);
  // A rule that never matches a day walks until the candidate limit.
  auto never = ical_parse_rrule("FREQ=DAILY;BYMONTHDAY=31;BYMONTH=2");
  ASSERT_TRUE(never);
  // The call above used the budget up, so it is filled again; otherwise the next one would fail
  // for that reason alone.
  budget = kIcalExpansionBudget;
  EXPECT_FALSE(
      ical_expand_rule(*never, wall(1900, 1, 1), std::nullopt, wall(1900, 1, 1), wall(9000, 1, 1), 1000, budget));
}

TEST(IcalRecurrence, WeeklySeriesKeepsItsWallClockAcrossDaylightSaving) {
  auto cal = parse_ok(
      ics({"BEGIN:VEVENT", "UID:lecture", "SUMMARY:Lecture", "DTSTART;TZID=America/New_York:20240304T100000",
           "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4", "END:VEVENT"}));
  // The clock in New York stays at 10:00 while the offset changes on 10 March, so the keys,
  // written in UTC, go from 15:00 to 14:00. Adding whole weeks to the UTC time would keep 15:00.
  EXPECT_EQ(keys_of(cal), (std::vector<std::string>{"lecture/20240304T150000Z", "lecture/20240306T150000Z",
                                                    "lecture/20240311T140000Z", "lecture/20240313T140000Z"}));
  EXPECT_TRUE(cal.series_uids.count("lecture"));
}

TEST(IcalRecurrence, UntilBounds) {
  // Both bounds are inclusive. The first rule ends on a bare date, the second exactly on its last
  // occurrence: 11:00 UTC is 12:00 in Berlin on 10 March.
  auto cal = parse_ok(ics({"BEGIN:VEVENT", "UID:late", "DTSTART:20240308T230000", "RRULE:FREQ=DAILY;UNTIL=20240310",
                           "END:VEVENT", "BEGIN:VEVENT", "UID:zoned", "DTSTART;TZID=Europe/Berlin:20240308T120000",
                           "RRULE:FREQ=DAILY;UNTIL=20240310T110000Z", "END:VEVENT"}));
  // Items come by due time, which mixes the two series; sorting the keys groups them by uid.
  auto keys = keys_of(cal);
  std::sort(keys.begin(), keys.end());
  // The date UNTIL includes 23:00 on its day; the UTC one is compared in Berlin time (12:00).
  EXPECT_EQ(keys,
            (std::vector<std::string>{"late/20240308T230000", "late/20240309T230000", "late/20240310T230000",
                                      "zoned/20240308T110000Z", "zoned/20240309T110000Z", "zoned/20240310T110000Z"}));
}

TEST(IcalRecurrence, ExclusionsExtraDatesAndOverrides) {
  auto cal = parse_ok(ics({
      "BEGIN:VEVENT",
      "UID:s",
      "SUMMARY:Seminar [BIO]",
      "DESCRIPTION:Room 4",
      "DTSTART;TZID=Europe/Berlin:20240304T100000",
      "RRULE:FREQ=DAILY;COUNT=6",
      "EXDATE:20240305T090000Z",                       // the same instant written in UTC
      "EXDATE;VALUE=DATE:20240306",                    // every occurrence of that day
      "RDATE;TZID=Europe/Berlin:20240320T100000,bad",  // an extra date, and a part that does not read
      "RDATE;VALUE=PERIOD:20240321T100000Z/PT1H",      // periods are ignored
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID;TZID=Europe/Berlin:20240307T100000",
      "DTSTART;TZID=Europe/Berlin:20240307T150000",
      "STATUS:CANCELLED",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID:20240308T090000Z",
      "SUMMARY:Moved",
      "SEQUENCE:2",
      "DTSTART:20240308T130000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID:20240308T090000Z",
      "SUMMARY:Older",
      "SEQUENCE:1",
      "DTSTART:20240308T140000Z",
      "END:VEVENT",
      // Its occurrence is not in the rule, but its new time is in the window.
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID:20240101T090000Z",
      "DTSTART:20240401T130000Z",
      "END:VEVENT",
      // Neither its occurrence nor its new time is in the window.
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID:20230101T090000Z",
      "DTSTART:20230101T130000Z",
      "END:VEVENT",
  }));
  // COUNT=6 covers 4 to 9 March. The excluded 5th and 6th use up two of the six, so the series
  // still ends on the 9th, and RDATE adds the 20th. The override of 1 January stands last because
  // items are ordered by their new time, 1 April, while the key keeps the old slot. The one moved
  // within 2023 is left out.
  EXPECT_EQ(keys_of(cal), (std::vector<std::string>{"s/20240304T090000Z", "s/20240307T090000Z", "s/20240308T090000Z",
                                                    "s/20240309T090000Z", "s/20240320T090000Z", "s/20240101T090000Z"}));
  const FeedItem* cancelled = ical_find_item(cal, "s/20240307T090000Z");
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->cancelled);
  EXPECT_EQ(cancelled->title(), "Seminar [BIO]");  // no SUMMARY: the master's title (uid is not "event-")
  EXPECT_EQ(cancelled->description(), "Room 4");
  // The key names the original slot at 09:00 UTC, but the due time is the override's own: 15:00 in
  // Berlin is 14:00 UTC.
  EXPECT_EQ(timeutil_isoformat(cancelled->due), "2024-03-07T14:00:00+00:00");
  const FeedItem* moved = ical_find_item(cal, "s/20240308T090000Z");
  ASSERT_TRUE(moved);
  // The override with SEQUENCE 2 stays, although the one with 1 comes after it in the text.
  EXPECT_EQ(moved->title(), "Moved");
  EXPECT_EQ(timeutil_isoformat(moved->due), "2024-03-08T13:00:00+00:00");
}

TEST(IcalRecurrence, MidnightOverridesOfAnAllDaySeriesReplaceTheirDay) {
  auto cal = parse_ok(ics({
      "BEGIN:VTIMEZONE",
      "TZID:Campus",
      "BEGIN:STANDARD",
      "DTSTART:19700101T000000",
      "TZOFFSETTO:+0530",
      "END:STANDARD",
      "END:VTIMEZONE",
      "BEGIN:VEVENT",
      "UID:s",
      "SUMMARY:Quiz",
      "DTSTART;VALUE=DATE:20240301",
      "RRULE:FREQ=WEEKLY;COUNT=4",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID:20240308T000000",
      "SUMMARY:Moved",
      "DTSTART;VALUE=DATE:20240309",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID;TZID=Europe/Berlin:20240315T000000",
      "DTSTART;VALUE=DATE:20240318",
      "END:VEVENT",
      // In UTC this midnight falls on the day before: the written day still counts.
      "BEGIN:VEVENT",
      "UID:s",
      "RECURRENCE-ID;TZID=Campus:20240322T000000",
      "DTSTART;VALUE=DATE:20240322",
      "STATUS:CANCELLED",
      "END:VEVENT",
  }));
  // The series has dates while these overrides name midnights, in three different ways. Each is
  // matched by the day as written; otherwise it would stand as an extra item beside the day it
  // replaces. Midnight on 22 March at +05:30 is 18:30 UTC on the 21st, so matching by the UTC day
  // would miss it.
  EXPECT_EQ(keys_of(cal), (std::vector<std::string>{"s/20240301", "s/20240308", "s/20240315", "s/20240322"}));
  // The second and third items keep the keys of the 8th and 15th but are due on the days they
  // moved to, the 9th and 18th.
  EXPECT_EQ(dues_of(cal), (std::vector<std::string>{"2024-03-01T23:59:00+00:00", "2024-03-09T23:59:00+00:00",
                                                    "2024-03-18T23:59:00+00:00", "2024-03-22T23:59:00+00:00"}));
  EXPECT_EQ(cal.items[1].title(), "Moved");
  EXPECT_EQ(cal.items[1].occurrence, "20240308");
  // This override has no SUMMARY, so the title comes from the series.
  EXPECT_EQ(cal.items[2].title(), "Quiz");
  EXPECT_TRUE(cal.items[3].cancelled);
}

TEST(IcalRecurrence, CancellationsWithoutAStartCancelTheirSlot) {
  // The same cancellation is tried with and without a DTSTART of its own, and both must end in the
  // same result.
  struct Case {
    std::vector<std::string> series;
    const char* recurrence_id;
    const char* own_start;  // the cancellation's DTSTART line, or nullptr
    const char* key;        // of the cancelled occurrence
    const char* due;
  };
  const std::vector<std::string> monthly = {"UID:guid-1", "SUMMARY:Board meeting", "DTSTART:19970601T210000Z",
                                            "RRULE:FREQ=MONTHLY;BYMONTHDAY=1;COUNT=4"};
  // Gives 4, 11, 18 and 25 June 1997; the cancellation below names the third.
  const std::vector<std::string> weekly_all_day = {"UID:guid-1", "SUMMARY:Quiz", "DTSTART;VALUE=DATE:19970604",
                                                   "RRULE:FREQ=WEEKLY;COUNT=4"};
  const Case cases[] = {
      {monthly, "RECURRENCE-ID:19970801T210000Z", "DTSTART:19970801T210000Z", "guid-1/19970801T210000Z",
       "1997-08-01T21:00:00+00:00"},
      {monthly, "RECURRENCE-ID:19970801T210000Z", nullptr, "guid-1/19970801T210000Z", "1997-08-01T21:00:00+00:00"},
      // A midnight naming a day of an all-day series: the slot is that day.
      {weekly_all_day, "RECURRENCE-ID:19970618T000000", "DTSTART;VALUE=DATE:19970618", "guid-1/19970618",
       "1997-06-18T23:59:00+00:00"},
      {weekly_all_day, "RECURRENCE-ID:19970618T000000", nullptr, "guid-1/19970618", "1997-06-18T23:59:00+00:00"},
  };
  for (const Case& c : cases) {
    // The series and its cancellation end up in two calendars within one text, so an override has
    // to find its series across that border.
    std::vector<std::string> lines = {"BEGIN:VEVENT"};
    lines.insert(lines.end(), c.series.begin(), c.series.end());
    // The organiser's cancellation comes later, as a message of its own.
    lines.insert(lines.end(), {"END:VEVENT", "END:VCALENDAR", "BEGIN:VCALENDAR", "METHOD:CANCEL", "BEGIN:VEVENT",
                               "UID:guid-1", c.recurrence_id, "SEQUENCE:2", "STATUS:CANCELLED"});
    if (c.own_start) lines.push_back(c.own_start);
    lines.push_back("END:VEVENT");
    auto cal = parse_ok(ics(lines), "1997-06-10T12:00:00+00:00");
    const std::string label = std::string(c.key) + (c.own_start ? " with its start" : " without a start");
    // Four items, as the series alone would give: the cancellation marks its slot and neither
    // removes it nor adds a fifth.
    EXPECT_EQ(cal.items.size(), 4u) << label;
    EXPECT_EQ(cal.skipped, 0u) << label;
    for (const FeedItem& item : cal.items) EXPECT_EQ(item.cancelled, item.key == c.key) << label << ": " << item.key;
    const FeedItem* cancelled = ical_find_item(cal, c.key);
    ASSERT_TRUE(cancelled) << label;
    EXPECT_EQ(timeutil_isoformat(cancelled->due), c.due) << label;
    // The cancellation carries no SUMMARY, so its title must equal that of an occurrence left as
    // it was.
    EXPECT_EQ(cancelled->title(), cal.items.front().title()) << label;
  }

  // Without a start, only a cancellation of a slot is kept.
  auto cal = parse_ok(ics({"BEGIN:VEVENT", "UID:plain", "STATUS:CANCELLED", "END:VEVENT",
                           "BEGIN:VEVENT", "UID:guid-1", "RECURRENCE-ID:19970801T210000Z", "SUMMARY:Moved?",
                           "END:VEVENT"}),
                      "1997-06-10T12:00:00+00:00");
  // The first component is cancelled but names no slot, and the second names a slot but is not
  // cancelled. Neither has a time to stand at, so both are counted as skipped.
  EXPECT_TRUE(cal.items.empty());
  EXPECT_EQ(cal.skipped, 2u);
}

TEST(IcalRecurrence, OrphanOverridesAndUnusableRules) {
  auto cal = parse_ok(ics({
      "BEGIN:VEVENT",
      "UID:orphan",
      "RECURRENCE-ID:20200101T100000Z",
      "DTSTART:20200101T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:hourly",
      "DTSTART:20100101T100000Z",
      "RRULE:FREQ=HOURLY",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:single",
      "DTSTART:20240310T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:single",
      "RECURRENCE-ID:20240310T100000Z",
      "DTSTART:20240311T100000Z",
      "END:VEVENT",
  }));
  // An event whose rule cannot be used is kept once, at its own start and under its bare uid, even
  // from 2010. An override without a series is kept under its slot's key, also when it is years
  // old. An override of an event that does not repeat adds no item of its own.
  EXPECT_EQ(keys_of(cal), (std::vector<std::string>{"hourly", "orphan/20200101T100000Z", "single"}));
  const FeedItem* orphan = ical_find_item(cal, "orphan/20200101T100000Z");
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->title(), "Untitled");
  EXPECT_EQ(orphan->summary(), "");
  // An override alone is enough to mark its uid as a series; a rule that could not be used is not.
  EXPECT_TRUE(cal.series_uids.count("orphan"));
  EXPECT_FALSE(cal.series_uids.count("hourly"));
}

TEST(IcalRecurrence, OccurrenceKeysOfEachValueForm) {
  auto cal = parse_ok(ics({"BEGIN:VEVENT",
                           "UID:a",
                           "DTSTART;VALUE=DATE:20240315",
                           "RRULE:FREQ=YEARLY",
                           "END:VEVENT",
                           "BEGIN:VEVENT",
                           "UID:b",
                           "DTSTART;TZID=Custom:20240315T090000",
                           "RRULE:FREQ=YEARLY",
                           "END:VEVENT",
                           "BEGIN:VTIMEZONE",
                           "TZID:Custom",
                           "BEGIN:STANDARD",
                           "DTSTART:19700101T000000",
                           "TZOFFSETTO:+0100",
                           "END:STANDARD",
                           "END:VTIMEZONE",
                           "BEGIN:VEVENT",
                           "UID:c",
                           "DTSTART:20240315T090000",
                           "RRULE:FREQ=YEARLY",
                           "END:VEVENT"}));
  // The all-day item is due at 23:59 and so comes after the other two on the same day; sorting
  // puts the keys in order of uid.
  auto keys = keys_of(cal);
  std::sort(keys.begin(), keys.end());
  // Zone definitions count wherever they stand in the calendar.
  EXPECT_EQ(keys, (std::vector<std::string>{"a/20240315", "b/20240315T080000Z", "c/20240315T090000"}));
}

// Builds n events with ids made from the prefix and a number, alike in start and rule, so a test
// can load the reader with many series at once.
std::vector<std::string> daily_series(const std::string& prefix, int n, const std::string& rule,
                                      const std::string& start = "20240101T100000Z") {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    for (std::string l : {std::string("BEGIN:VEVENT"), "UID:" + prefix + std::to_string(i), "DTSTART:" + start,
                          "RRULE:" + rule, std::string("END:VEVENT")})
      lines.push_back(l);
  }
  return lines;
}

TEST(IcalRecurrence, SeriesThatWouldRunForeverStopAtTheLimits) {
  // Each daily series gives one item per day of the window; the calendar stops at 10000.
  auto some = parse_ok(ics(daily_series("d", 2, "FREQ=DAILY")));
  // A series without an end gives 194 days here, so two give 388. The sixty below would give
  // 11640, which is past the calendar's limit.
  EXPECT_EQ(some.items.size(), 2u * 194u);
  EXPECT_FALSE(some.truncated);
  auto capped = parse_ok(ics(daily_series("d", 60, "FREQ=DAILY")));
  EXPECT_EQ(capped.items.size(), 10000u);
  EXPECT_TRUE(capped.truncated);

  // A counted rule that never matches walks day by day from its start: each expansion stops
  // at its candidate limit, and together they use up the shared budget, so a later harmless
  // series is dropped too.
  auto lines = daily_series("never", 15, "FREQ=DAILY;COUNT=100000000;BYMONTH=2;BYMONTHDAY=30", "00010101T100000Z");
  // Added last, so that its turn comes after the costly series have used up the budget.
  for (const std::string& l : daily_series("fine", 1, "FREQ=DAILY;COUNT=3", "20240301T100000Z")) lines.push_back(l);
  auto drained = parse_ok(ics(lines));
  EXPECT_TRUE(drained.items.empty());
  // The fifteen costly series and the harmless one. A series whose expansion gives up is dropped
  // entirely and leaves no uid behind, unlike an event with an unusable rule, which stays as a
  // single item.
  EXPECT_EQ(drained.skipped, 16u);
  EXPECT_TRUE(drained.series_uids.empty());
}

}  // namespace
}  // namespace orvane

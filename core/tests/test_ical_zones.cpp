// Zone names, calendar values, zone definitions and due times.
#include <gtest/gtest.h>

#include <algorithm>

#include "ical_test_util.h"
#include "core/ical/ical_zones.h"

namespace orvane {
namespace {

using testing::at;

TEST(IcalZones, NamesResolveThroughEveryRoute) {
  // The expected zone is the database's own spelling, not the input's, so america/new_york must
  // come back as America/New_York.
  struct Case {
    const char* name;
    const char* zone;  // nullptr: does not resolve
  };
  // The rows cover an exact name, other letter case, surrounding blanks and quotes, Windows names,
  // and names with a path in front, where the trailing part Europe/Berlin decides. A bare region
  // such as Europe is not a zone. The sign in Etc/GMT+2 is inverted by convention: it means two
  // hours behind UTC.
  const Case cases[] = {
      {"America/New_York", "America/New_York"},
      {"america/new_york", "America/New_York"},
      {" \"America/New_York\" ", "America/New_York"},
      {"Eastern Standard Time", "America/New_York"},
      {"eastern standard time", "America/New_York"},
      {"/calendar-tool/20050126_1/Europe/Berlin", "Europe/Berlin"},
      {"Foo/Europe/Berlin", "Europe/Berlin"},
      {"Coordinated Universal Time", "Etc/UTC"},
      {"UTC", "UTC"},
      {"Mid-Atlantic Standard Time", "Etc/GMT+2"},
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Europe", nullptr},
      {"", nullptr},
      {"\"\"", nullptr},
      {"Custom Zone", nullptr},
      {"localtime", nullptr},
      // The Windows table is not consulted for prefixed names.
      {"x/Eastern Standard Time", nullptr},
  };
  for (const Case& c : cases) {
    auto z = ical_resolve_tzid(c.name);
    if (!c.zone) {
      EXPECT_FALSE(z.has_value()) << c.name;
    } else {
      // An assertion rather than an expectation, because the next check reads through z and an
      // empty result must not be dereferenced.
      ASSERT_TRUE(z.has_value()) << c.name;
      EXPECT_EQ(z->name, c.zone) << c.name;
    }
  }
}

TEST(IcalZones, NameListLeavesOutTheSystemsLocalEntry) {
  const auto& names = ical_zone_names();
  // The exact count ties this test to one set of zone names, so a database with more or fewer
  // names fails here.
  EXPECT_EQ(names.size(), 597u);
  EXPECT_EQ(std::count(names.begin(), names.end(), "localtime"), 0);
  // Equal neighbours would still count as sorted, so this check says nothing about duplicates.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(IcalZones, DatesAndDateTimesRead) {
  // An empty result compares unequal to a day number, so a failed parse shows up here without a
  // separate has_value check.
  EXPECT_EQ(ical_parse_date("20240315"), ical_days_from_civil(2024, 3, 15));
  EXPECT_EQ(ical_parse_date(" 20240315 "), ical_days_from_civil(2024, 3, 15));
  // The refusals are a day February lacks, seven digits, nine digits, dashes, month 13 and year 0.
  // Blanks around eight digits are tolerated, as the check above shows.
  for (const char* bad : {"20240230", "2024031", "202403155", "2024-03-15", "20241315", "00000101"})
    EXPECT_FALSE(ical_parse_date(bad).has_value()) << bad;

  // Wall times are counted as the day number times kDaySeconds plus the seconds into the day. The
  // count is the same with or without the Z; the utc flag alone records the difference.
  const IcalSeconds noon = ical_days_from_civil(2024, 3, 15) * kDaySeconds + 12 * 3600;
  struct Case {
    const char* text;
    bool reads;
    IcalSeconds wall;
    bool utc;
  };
  // A seconds field of 60 is read as 59, so 23:59:60 gives noon plus 11:59:59 and stays on the
  // same day. Hour 24 and minute 60 are refused instead, as are a missing seconds field and a bare
  // date.
  const Case cases[] = {
      {"20240315T120000Z", true, noon, true}, {"20240315t120000z", true, noon, true},
      {"20240315T120000", true, noon, false}, {"20240315T235960", true, noon + 11 * 3600 + 59 * 60 + 59, false},
      {"20240315T1200", false, 0, false},     {"2024-03-15T12:00:00", false, 0, false},
      {"20240315T246000", false, 0, false},   {"20240315T236000", false, 0, false},
      {"20240315", false, 0, false},
  };
  for (const Case& c : cases) {
    auto dt = ical_parse_date_time(c.text);
    // Comparing has_value with the expectation covers both outcomes, and stopping on a mismatch
    // keeps the reads through dt below valid.
    ASSERT_EQ(dt.has_value(), c.reads) << c.text;
    if (!c.reads) continue;
    EXPECT_EQ(dt->wall, c.wall) << c.text;
    EXPECT_EQ(dt->utc, c.utc) << c.text;
  }
}

TEST(IcalZones, ValueFormsAndZones) {
  // The definition has a name but no observances. That is enough here, because the test looks at
  // which kind of zone is chosen and computes no offset.
  VTimezoneDefs defs(1);
  defs[0].tzid = "Custom Zone";
  // Gives the braced lists below a concrete type to be built into.
  auto params = [](std::vector<IcalParam> p) { return p; };
  auto date_hint = ical_parse_value(defs, params({{"VALUE", "date"}}), "20240315T120000");
  ASSERT_TRUE(date_hint);
  EXPECT_FALSE(date_hint->is_date);  // the date reading fails first, then the date-time one
  // Eight digits are read as a date even with no VALUE parameter to announce one.
  auto plain_date = ical_parse_value(defs, {}, "20240315");
  ASSERT_TRUE(plain_date);
  EXPECT_TRUE(plain_date->is_date);

  // The trailing Z outranks the TZID parameter, so the value is UTC and not Berlin time.
  auto utc = ical_parse_value(defs, params({{"TZID", "Europe/Berlin"}}), "20240315T120000Z");
  ASSERT_TRUE(utc);
  EXPECT_EQ(utc->zone.kind, ZoneRef::Kind::Utc);
  auto named = ical_parse_value(defs, params({{"TZID", "Europe/Berlin"}}), "20240315T120000");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->zone.kind, ZoneRef::Kind::Named);
  // This name does not resolve in the zone database, so the match comes from the calendar's own
  // definition in defs.
  auto custom = ical_parse_value(defs, params({{"TZID", "Custom Zone"}}), "20240315T120000");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->zone.kind, ZoneRef::Kind::Calendar);
  // Names of calendar definitions are matched with their letter case, unlike database names. A
  // TZID that matches nothing does not reject the value; it leaves it floating.
  auto unknown = ical_parse_value(defs, params({{"TZID", "custom zone"}}), "20240315T120000");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->zone.kind, ZoneRef::Kind::Floating);
  EXPECT_FALSE(ical_parse_value(defs, {}, "nonsense").has_value());
  // An unreadable item is dropped without spoiling the rest, so three items give two values. A
  // date and a date-time may share one list.
  EXPECT_EQ(ical_value_list(defs, {}, "20240315,bad,20240316T100000").size(), 2u);
}

TEST(IcalZones, UtcOffsetsOfObservances) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> offset;
  };
  // The sign is required, followed by four or six digits. For +0530 the result is 5 * 3600 + 30 *
  // 60 = 19800, and +053045 adds 45 seconds. The minus sign applies to hours and minutes alike:
  // -0330 is -(10800 + 1800) = -12600.
  const Case cases[] = {{"+0530", 19800},        {"-0330", -12600},      {"+053045", 19845},      {" +0100 ", 3600},
                        {"+5:30", std::nullopt}, {"0530", std::nullopt}, {"+05300", std::nullopt}};
  // Two empty optionals compare equal, so one check serves both the accepted and the refused
  // texts.
  for (const Case& c : cases) EXPECT_EQ(ical_parse_utc_offset(c.text), c.offset) << c.text;
}

TEST(IcalZones, GapMovesForwardAndFoldTakesTheEarlierInstant) {
  auto ny = ical_resolve_tzid("America/New_York");
  ASSERT_TRUE(ny);
  // The same number stands for local midnight in the argument and for UTC midnight in the expected
  // instant, so the hours can be compared directly. A time in the gap is taken with the offset
  // before the change: 02:30 plus 5 hours is 07:30 UTC.
  const IcalSeconds spring = ical_days_from_civil(2024, 3, 10) * kDaySeconds;
  // 02:30 does not exist; it becomes 03:30 EDT, 07:30 UTC.
  EXPECT_EQ(ical_zone_local_to_instant(ny->tz, spring + 2 * 3600 + 1800), spring + 7 * 3600 + 1800);
  const IcalSeconds autumn = ical_days_from_civil(2024, 11, 3) * kDaySeconds;
  // 01:30 happens twice; the first (EDT, UTC-4) is 05:30 UTC.
  EXPECT_EQ(ical_zone_local_to_instant(ny->tz, autumn + 3600 + 1800), autumn + 5 * 3600 + 1800);
  // Noon is past the repeated hour, so standard time applies: 12:00 plus 5 hours is 17:00 UTC.
  EXPECT_EQ(ical_zone_local_to_instant(ny->tz, autumn + 12 * 3600), autumn + 17 * 3600);
}

// Properties viewing the literals they are made of.
std::vector<IcalProperty> props(std::initializer_list<std::pair<std::string_view, std::string_view>> kv) {
  std::vector<IcalProperty> out;
  // The keys and values are views and own no text. Passing literals keeps them valid after this
  // function returns; a temporary string would not.
  for (const auto& [k, v] : kv) out.push_back(IcalProperty{k, {}, v});
  return out;
}

TEST(IcalZones, CalendarDefinitionOffsets) {
  // An onset is written in the wall time that ends with it, that of TZOFFSETFROM. Here 03:00 at
  // +0200 is the moment clocks go back to 02:00 at +0100.
  auto standard = ical_observance_build(props({{"DTSTART", "19701025T030000"},
                                               {"TZOFFSETFROM", "+0200"},
                                               {"TZOFFSETTO", "+0100"},
                                               {"RRULE", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU"}}));
  auto daylight = ical_observance_build(props({{"DTSTART", "19700329T020000"},
                                               {"TZOFFSETFROM", "+0100"},
                                               {"TZOFFSETTO", "+0200"},
                                               {"RRULE", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU"}}));
  ASSERT_TRUE(standard && daylight);
  std::vector<Observance> obs{*standard, *daylight};
  auto wall = [](int y, unsigned m, unsigned d, int h) {
    return ical_days_from_civil(y, m, d) * kDaySeconds + h * 3600;
  };
  struct Case {
    IcalSeconds t;
    std::int32_t offset;
  };
  // Summer time runs from the last Sunday of March to the last Sunday of October.
  const Case cases[] = {{wall(2024, 1, 15, 12), 3600}, {wall(2024, 3, 31, 1), 3600},  {wall(2024, 3, 31, 2), 7200},
                        {wall(2024, 7, 1, 12), 7200},  {wall(2024, 10, 27, 2), 7200}, {wall(2024, 10, 27, 3), 3600},
                        {wall(2031, 6, 1, 0), 7200},   {wall(1969, 6, 1, 0), 3600}};
  // An onset counts from its own wall time on: 02:00 on 31 March already has 7200. On 27 October
  // 02:00 occurs twice and still gets 7200, because that onset is written as 03:00. The 1969 time
  // precedes both onsets and gets the +0100 that the earlier one, DAYLIGHT, changes from.
  for (const Case& c : cases) EXPECT_EQ(ical_vtimezone_offset(obs, c.t), c.offset) << ical_format_date_time(c.t, false);
  // The same lookups in another order agree with the memo of the first ones.
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it)
    EXPECT_EQ(ical_vtimezone_offset(obs, it->t), it->offset);

  // Every day of a decade agrees with the database's own rules for the same zone.
  auto berlin = ical_resolve_tzid("Europe/Berlin");
  ASSERT_TRUE(berlin);
  for (std::int64_t day = ical_days_from_civil(2020, 1, 1); day < ical_days_from_civil(2030, 1, 1); ++day) {
    // Noon is far from the night-time changes, so it is neither skipped nor repeated, and an
    // offset wrong by an hour still leads to an instant on the same side of the change. In July,
    // noon minus 7200 is 10:00 UTC, for which the database must also answer 7200.
    IcalSeconds noon = day * kDaySeconds + 12 * 3600;
    std::int32_t off = ical_vtimezone_offset(obs, noon);
    // Stops at the first day that differs, since one wrong rule could otherwise report hundreds of
    // days.
    ASSERT_EQ(off, ical_named_offset_at(berlin->tz, noon - off)) << ical_format_date(day);
  }

  // With no observances at all the offset is zero.
  EXPECT_EQ(ical_vtimezone_offset({}, wall(2024, 1, 1, 0)), 0);
  auto late = ical_observance_build(props({{"DTSTART", "20300101T000000"}, {"TZOFFSETTO", "-0500"}}));
  ASSERT_TRUE(late);
  // The time is before the sole onset and there is no TZOFFSETFROM to use, so TZOFFSETTO stands
  // in: -5 * 3600 = -18000.
  EXPECT_EQ(ical_vtimezone_offset({*late}, wall(2024, 1, 1, 0)), -18000);
  // TZOFFSETTO and DTSTART are both required; leaving out either one yields no observance.
  EXPECT_FALSE(ical_observance_build(props({{"DTSTART", "20300101T000000"}})).has_value());
  EXPECT_FALSE(ical_observance_build(props({{"TZOFFSETTO", "+0100"}})).has_value());
}

TEST(IcalZones, TimesBeforeTheFirstChangeUseItsOffsetFrom) {
  auto block = [](const char* kind, const char* start, const char* from, const char* to, const char* rule) {
    return std::vector<std::string>{std::string("BEGIN:") + kind,        std::string("DTSTART:") + start,
                                    std::string("TZOFFSETFROM:") + from, std::string("TZOFFSETTO:") + to,
                                    std::string("RRULE:") + rule,        std::string("END:") + kind};
  };
  std::vector<std::string> lines;
  // Appends to the shared lines, so each event below is parsed alongside all four definitions and
  // has to find its own by TZID.
  auto zone = [&](const char* tzid, std::vector<std::vector<std::string>> blocks) {
    lines.insert(lines.end(), {"BEGIN:VTIMEZONE", std::string("TZID:") + tzid});
    for (auto& b : blocks) lines.insert(lines.end(), b.begin(), b.end());
    lines.push_back("END:VTIMEZONE");
  };
  const char* kMarch = "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU";
  const char* kOctober = "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU";
  // Exports that list the changes from 2018 on only, in either order.
  zone("Summer First", {block("DAYLIGHT", "20180325T020000", "+0100", "+0200", kMarch),
                        block("STANDARD", "20181028T030000", "+0200", "+0100", kOctober)});
  // A southern zone, where the first listed change leaves summer time. 14:30 on 10 January 2018
  // precedes it and takes its +1100, giving 03:30 UTC.
  zone("Winter First", {block("STANDARD", "20180401T030000", "+1100", "+1000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU"),
                        block("DAYLIGHT", "20181007T020000", "+1000", "+1100", "FREQ=YEARLY;BYMONTH=10;BYDAY=1SU")});
  // The earliest onset by date decides, not the first in the list. 14:30 on 10 February 2018 takes
  // +0100 from DAYLIGHT and is due at 13:30 UTC; the STANDARD block's +0200 would make it 12:30.
  zone("Later Listed First", {block("STANDARD", "20181028T030000", "+0200", "+0100", kOctober),
                              block("DAYLIGHT", "20180325T020000", "+0100", "+0200", kMarch)});
  // A name the database knows keeps the database's offsets.
  zone("Europe/Berlin", {block("STANDARD", "20181028T030000", "+0500", "+0500", kOctober)});
  struct Case {
    const char* start;
    const char* due;
  };
  const Case cases[] = {
      {"DTSTART;TZID=Summer First:20171210T143000", "2017-12-10T13:30:00+00:00"},
      {"DTSTART;TZID=Summer First:20180701T143000", "2018-07-01T12:30:00+00:00"},
      {"DTSTART;TZID=Winter First:20180110T143000", "2018-01-10T03:30:00+00:00"},
      {"DTSTART;TZID=Later Listed First:20180210T143000", "2018-02-10T13:30:00+00:00"},
      {"DTSTART;TZID=Europe/Berlin:20170610T143000", "2017-06-10T12:30:00+00:00"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text = lines;
    text.insert(text.end(), {"BEGIN:VEVENT", "UID:e", c.start, "END:VEVENT"});
    auto cal = testing::parse_ok(testing::ics(text));
    EXPECT_EQ(testing::dues_of(cal), std::vector<std::string>{c.due}) << c.start;
  }
}

TEST(IcalZones, ObservanceRuleEndsAtItsUntil) {
  // An older rule that ended in 2006 must not compete with the rule that replaced it.
  auto old_std = ical_observance_build(props({{"DTSTART", "19671029T020000"},
                                              {"TZOFFSETFROM", "-0400"},
                                              {"TZOFFSETTO", "-0500"},
                                              {"RRULE", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z"}}));
  auto new_std = ical_observance_build(props({{"DTSTART", "20071104T020000"},
                                              {"TZOFFSETFROM", "-0400"},
                                              {"TZOFFSETTO", "-0500"},
                                              {"RRULE", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU"}}));
  auto new_dst = ical_observance_build(props({{"DTSTART", "20070311T020000"},
                                              {"TZOFFSETFROM", "-0500"},
                                              {"TZOFFSETTO", "-0400"},
                                              {"RRULE", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"}}));
  ASSERT_TRUE(old_std && new_std && new_dst);
  std::vector<Observance> obs{*old_std, *new_std, *new_dst};
  // This day lies between the last Sunday of October, the 27th, and the first Sunday of November,
  // the 3rd. Without its UNTIL the old rule would have an onset on the 27th and turn the answer
  // into -18000 too early.
  IcalSeconds oct30 = ical_days_from_civil(2024, 10, 30) * kDaySeconds + 12 * 3600;
  EXPECT_EQ(ical_vtimezone_offset(obs, oct30), -14400);
  // Both newer observances start in 2007, so the old one supplies the offset here. Its onset at
  // 02:00, taken at -0400, is 06:00 UTC, exactly the UNTIL value, which is inclusive.
  IcalSeconds oct2006 = ical_days_from_civil(2006, 10, 29) * kDaySeconds + 2 * 3600;
  EXPECT_EQ(ical_vtimezone_offset(obs, oct2006), -18000);
}

TEST(IcalZones, OnsetsWrittenAsDatesStartAtMidnight) {
  struct Case {
    std::vector<std::string> blocks;  // the observances of the zone "Local"
    const char* start;                // of the one event, in "Local"
    const char* due;
  };
  // The winter onset is a date while the summer onset has a time, so the two forms are compared
  // with each other inside one zone. The yearly repeats of the date also fall at midnight.
  const std::vector<std::string> winter_by_date = {
      "BEGIN:STANDARD", "DTSTART;VALUE=DATE:19701025", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100",
      "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "END:STANDARD",
      "BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200",
      "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "END:DAYLIGHT"};
  // The first two rows differ just in how the onset is written and must agree: 23:00 minus 11
  // hours is 12:00 UTC. Around the winter onset, 00:00 on the 27th less one hour is 23:00 UTC,
  // while 23:00 on the 26th less two hours is 21:00 UTC.
  const Case cases[] = {
      {{"BEGIN:STANDARD", "DTSTART;VALUE=DATE:20170101", "TZOFFSETFROM:+1100", "TZOFFSETTO:+1100", "END:STANDARD"},
       "20170228T230000", "2017-02-28T12:00:00+00:00"},
      {{"BEGIN:STANDARD", "DTSTART:20170101T000000", "TZOFFSETFROM:+1100", "TZOFFSETTO:+1100", "END:STANDARD"},
       "20170228T230000", "2017-02-28T12:00:00+00:00"},
      {winter_by_date, "20241210T143000", "2024-12-10T13:30:00+00:00"},
      {winter_by_date, "20240710T143000", "2024-07-10T12:30:00+00:00"},
      // Midnight of the onset's day is already the new offset; the evening before is not.
      {winter_by_date, "20241027T000000", "2024-10-26T23:00:00+00:00"},
      {winter_by_date, "20241026T230000", "2024-10-26T21:00:00+00:00"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text = {"BEGIN:VTIMEZONE", "TZID:Local"};
    text.insert(text.end(), c.blocks.begin(), c.blocks.end());
    text.insert(text.end(), {"END:VTIMEZONE", "BEGIN:VEVENT", "UID:e", std::string("DTSTART;TZID=Local:") + c.start,
                             "END:VEVENT"});
    auto cal = testing::parse_ok(testing::ics(text));
    EXPECT_EQ(testing::dues_of(cal), std::vector<std::string>{c.due}) << c.start;
  }
}

TEST(IcalZones, DueTimesAvoidTheDateOnlyMarkers) {
  VTimezoneDefs defs;
  CalendarZone plus2 = testing::fixed_zone(7200);
  const IcalSeconds day = ical_days_from_civil(2024, 3, 15) * kDaySeconds;
  // The empty zone leaves the value floating, so it is read in the calendar's zone, here two hours
  // ahead of UTC. An all-day value falls due at 23:59 on its own day.
  DueTime d = ical_due_time(defs, plus2, IcalTime{true, day, {}});
  EXPECT_TRUE(d.all_day);
  EXPECT_EQ(timeutil_isoformat(d.due), "2024-03-15T23:59:00+02:00");
  struct Case {
    IcalSeconds wall;
    const char* due;
  };
  // A time within the minute of 09:00 moves back by 60 seconds and keeps its seconds, so 09:00:30
  // becomes 08:59:30 while 09:01 stays put. Midnight moves the same way and lands on the previous
  // day.
  const Case cases[] = {{day + 9 * 3600, "2024-03-15T08:59:00+02:00"},
                        {day + 9 * 3600 + 30, "2024-03-15T08:59:30+02:00"},
                        {day + 9 * 3600 + 60, "2024-03-15T09:01:00+02:00"},
                        {day, "2024-03-14T23:59:00+02:00"},
                        {day + 10 * 3600, "2024-03-15T10:00:00+02:00"}};
  for (const Case& c : cases) {
    DueTime t = ical_due_time(defs, plus2, IcalTime{false, c.wall, {}});
    // The flag matters because a shifted midnight shows 23:59, the same clock time as an all-day
    // value; all_day is what tells them apart.
    EXPECT_FALSE(t.all_day);
    EXPECT_EQ(timeutil_isoformat(t.due), c.due);
  }
  // 07:00 UTC is 09:00 at +02:00, so it moves too.
  DueTime u = ical_due_time(defs, plus2, IcalTime{false, day + 7 * 3600, ZoneRef{ZoneRef::Kind::Utc}});
  // The comparison uses the clock time in the calendar's zone, not the one the value was written
  // in.
  EXPECT_EQ(timeutil_isoformat(u.due), "2024-03-15T08:59:00+02:00");
  // Far ends stay in range.
  DueTime far = ical_due_time(defs, plus2, IcalTime{true, ical_days_from_civil(9999, 12, 31) * kDaySeconds, {}});
  // The last representable day is held back to the day before, unlike the ordinary all-day value
  // above, which keeps its date.
  EXPECT_EQ(timeutil_isoformat(far.due), "9999-12-30T23:59:00+02:00");
}

}  // namespace
}  // namespace orvane

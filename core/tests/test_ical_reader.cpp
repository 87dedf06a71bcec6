// The calendar reader: lines, properties, components, items and the parse command.
#include <gtest/gtest.h>

#include "core/ical/ical.h"
#include "core/ical/ical_internal.h"
#include "ical_test_util.h"
#include "core/binding/library_core.hpp"

using namespace std::string_literals;

namespace orvane {
namespace {

using testing::ics;
using testing::keys_of;
using testing::parse_ok;

// The lines of `n` timed events with the ids u0, u1, ...
std::vector<std::string> numbered_events(int n) {
  // The events share one start, so tests that use them to count or to look up keys do not depend
  // on times.
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i)
    for (std::string l : {std::string("BEGIN:VEVENT"), "UID:u" + std::to_string(i),
                          std::string("DTSTART:20240304T100000Z"), std::string("END:VEVENT")})
      lines.push_back(l);
  return lines;
}

TEST(IcalReader, UnfoldsLinesOnBytes) {
  // The byte order mark is a literal of its own because \xBF directly followed by A would read on
  // as one longer hex escape. The s suffix keeps the text that follows the \0.
  std::string text =
      "\xEF\xBB\xBF"
      "A:1\r\n B\r\n\tC\nD:2\rE:3\r\n\r\nF:4\r\n  x\nG:\xC3\r\n \xA9"
      "\n\nH\0I"s;
  auto lines = ical_unfold_lines(text);
  EXPECT_EQ(lines, (std::vector<std::string>{"A:1BC", "D:2", "E:3", "", "F:4 x", "G:\xC3\xA9", "", "HI"}));
  // A byte that cannot be UTF-8 becomes U+FFFD, which is EF BF BD, and the rest of the line is
  // kept.
  auto bad = ical_unfold_lines("X:\xFF");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0], "X:\xEF\xBF\xBD");
}

TEST(IcalReader, ReadsContentLines) {
  struct Case {
    const char* line;
    bool ok;
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    const char* value;
  };
  // Names are trimmed and put in upper case, while an unquoted parameter value keeps its spaces.
  // Quotes protect semicolons, colons and commas; a comma outside them splits the value, so A
  // appears twice in the third row. A parameter without an equals sign is dropped and the line
  // still reads. The rows that fail have an unclosed quote, text after a closing quote, no colon
  // or an empty name.
  const Case cases[] = {
      {"summary:Hello: world", true, "SUMMARY", {}, "Hello: world"},
      {" dtstart ; tzid = Europe/Berlin :20240101T090000",
       true,
       "DTSTART",
       {{"TZID", " Europe/Berlin "}},
       "20240101T090000"},
      {"X;A=\"q;u:o,t\",b;B=2:v", true, "X", {{"A", "q;u:o,t"}, {"A", "b"}, {"B", "2"}}, "v"},
      {"X;FLAG;B=2:v", true, "X", {{"B", "2"}}, "v"},
      {"X;A=\"open:v", false, "", {}, ""},
      {"X;A=\"q\"x:v", false, "", {}, ""},
      {"X;A=1", false, "", {}, ""},
      {"no separator", false, "", {}, ""},
      {":value", false, "", {}, ""},
      {"   ", false, "", {}, ""},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    IcalProperty p;
    std::vector<IcalParam> params;
    ASSERT_EQ(ical_read_content_line(line, p, params), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(p.name, c.name);
    ASSERT_EQ(p.params.size(), c.params.size()) << c.line;
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      EXPECT_EQ(p.params[i].name, c.params[i].first);
      EXPECT_EQ(p.params[i].value, c.params[i].second);
    }
    EXPECT_EQ(p.value, c.value);
  }
}

TEST(IcalReader, UnescapesTexts) {
  // Both \n and \N give a line break. A backslash before a character with no special meaning is
  // dropped, so \q gives q, but one at the very end has nothing to escape and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\nb\\Nc", "a\nb\nc"}, {"x\\\\y", "x\\y"}, {"a\\;b\\,c", "a;b,c"}, {"end\\", "end\\"}, {"\\q", "q"}};
  for (auto [in, out] : cases) EXPECT_EQ(ical_unescape_text(in), out) << in;
}

TEST(IcalReader, OnlyACalendarIsAccepted) {
  AwareTime now = testing::at("2024-03-01T12:00:00+00:00");
  // The second text contains the opening words, but not at its start, and the third opens with a
  // component other than a calendar.
  for (const char* text : {"", "XBEGIN:VCALENDAR\r\n", "BEGIN:VEVENT\r\nUID:x\r\nEND:VEVENT\r\n"}) {
    auto r = ical_parse(text, now, testing::fixed_zone(0));
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().kind, ErrorKind::Value);
    EXPECT_EQ(r.error().text, "This link doesn't lead to a calendar feed");
  }
  // Case and spaces around the name and value do not matter, and a missing END line is not an
  // error: the result is an empty calendar with nothing skipped.
  for (const char* text : {"BEGIN:VCALENDAR", "BEGIN : VCALENDAR ", "begin:vcalendar", "Begin:VCalendar"}) {
    auto cal = parse_ok(text);
    EXPECT_TRUE(cal.items.empty());
    EXPECT_FALSE(cal.name);
    EXPECT_EQ(cal.skipped, 0u);
    EXPECT_FALSE(cal.truncated);
  }
}

TEST(IcalReader, ItemFieldsTitlesAndKinds) {
  auto cal = parse_ok(ics({
      "X-WR-CALNAME:",  // an empty name leaves room for a later one
      "X-WR-CALNAME:School\\, Term 2",
      "X-WR-CALNAME:Ignored",
      "BEGIN:VEVENT",
      "UID:event-assignment-9",
      "SUMMARY:Ess",
      " ay 2 [BIO 101]",
      "DTSTART:20240310T100000Z",
      "DESCRIPTION:Line 1\\nLine 2  ",
      "URL: https://x.example/a ",
      "STATUS:cancelled",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:event-calendar-event-7",
      "SUMMARY:Lab [A [B]]",
      "DTSTART:20240311T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:event-x",
      "SUMMARY:[BIO 101]",
      "DTSTART:20240312T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:abc-123",
      "SUMMARY:Quiz [BIO]",
      "DTSTART:20240313T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:empty",
      "SUMMARY:",
      "DTSTART:20210313T100000Z",
      "END:VEVENT",
  }));
  ASSERT_EQ(cal.name, "School, Term 2");
  // Items come in order of due time, not of the text: the event called empty is written last but
  // dates from 2021, so it is first. The indexes used below rely on this.
  ASSERT_EQ(keys_of(cal),
            (std::vector<std::string>{"empty", "event-assignment-9", "event-calendar-event-7", "event-x", "abc-123"}));
  const FeedItem& essay = cal.items[1];
  // The fold joins Ess and ay 2, and the course in the closing brackets is split off the title.
  // summary() still returns the text with its brackets.
  EXPECT_EQ(essay.title(), "Essay 2");
  EXPECT_EQ(essay.course(), "BIO 101");
  EXPECT_EQ(essay.summary(), "Essay 2 [BIO 101]");
  EXPECT_EQ(essay.description(), "Line 1\nLine 2");
  EXPECT_EQ(essay.url(), "https://x.example/a");
  EXPECT_TRUE(essay.cancelled);
  // The kind follows from the uid: event-assignment-9 is an assignment, while
  // event-calendar-event-7 below is an event.
  EXPECT_FALSE(essay.is_event);
  EXPECT_EQ(cal.items[2].title(), "Lab");
  // The brackets are matched from the outer pair, so a nested pair stays inside the course name.
  EXPECT_EQ(cal.items[2].course(), "A [B]");
  EXPECT_TRUE(cal.items[2].is_event);
  // Splitting off the course would leave no title here, so the summary is kept whole and no course
  // is set.
  EXPECT_EQ(cal.items[3].title(), "[BIO 101]");
  EXPECT_FALSE(cal.items[3].course());
  // This uid does not start with event-, so the brackets count as ordinary text.
  EXPECT_EQ(cal.items[4].title(), "Quiz [BIO]");
  EXPECT_EQ(cal.items[0].title(), "Untitled");  // three years old and still there
  EXPECT_EQ(cal.items[0].summary(), "");

  Json j = feeds_item_json(essay);
  EXPECT_EQ(json_write(j),
            "{\"all_day\":false,\"cancelled\":true,\"course\":\"BIO 101\",\"description\":\"Line 1\\nLine 2\","
            "\"due\":\"2024-03-10T10:00:00+00:00\",\"key\":\"event-assignment-9\",\"kind\":\"assignment\","
            "\"occurrence\":null,\"summary\":\"Essay 2 [BIO 101]\",\"title\":\"Essay 2\",\"uid\":"
            "\"event-assignment-9\",\"url\":\"https://x.example/a\"}");
}

TEST(IcalReader, ChoosesTheDueProperty) {
  auto cal = parse_ok(ics({
      "BEGIN:VEVENT",
      "UID:ev",
      "DUE:20240305T100000Z",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VTODO",
      "UID:todo",
      "DTSTART:20240304T110000Z",
      "DUE:20240306T110000Z",
      "END:VTODO",
      "BEGIN:VTODO",
      "UID:fallback",
      "DUE:soon",
      "DTSTART:20240307T110000Z",
      "END:VTODO",
      "BEGIN:VTODO",
      "UID:day",
      "DUE;VALUE=DATE:20240308",
      "END:VTODO",
      "BEGIN:VTODO",
      "UID:never",
      "DUE:soon",
      "END:VTODO",
  }));
  // An event takes DTSTART even when it has a DUE line; a to-do takes DUE and falls back to
  // DTSTART when DUE does not read. A due date without a time becomes 23:59 of that day. The to-do
  // called never has nothing readable to fall back on, so it is the one skipped.
  EXPECT_EQ(testing::dues_of(cal),
            (std::vector<std::string>{"2024-03-04T10:00:00+00:00", "2024-03-06T11:00:00+00:00",
                                      "2024-03-07T11:00:00+00:00", "2024-03-08T23:59:00+00:00"}));
  EXPECT_TRUE(cal.items[3].all_day);
  EXPECT_EQ(cal.skipped, 1u);
}

TEST(IcalReader, SkipsAndCountsWhatItCannotUse) {
  std::string long_uid(501, 'u');
  auto cal = parse_ok(ics({
      "BEGIN:VEVENT",
      "UID:open",
      "DTSTART:20240304T100000Z",  // left open by the next BEGIN
      "BEGIN:VEVENT",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",  // no UID
      "BEGIN:VEVENT",
      "UID:" + long_uid,
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:rid",
      "RECURRENCE-ID:bad",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:seq",
      "SEQUENCE:1",
      "SUMMARY:first",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:seq",
      "SEQUENCE:0",
      "SUMMARY:second",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:eq",
      "SUMMARY:first",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:eq",
      "SUMMARY:second",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:nested",
      "BEGIN:VALARM",
      "UID:alarm",
      "SUMMARY:alarm",
      "END:VALARM",
      "SUMMARY:outer",
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:null\0byte"s,
      "SUM\0MARY:a\0b"s,
      "DTSTART:20240304T100000Z",
      "END:VEVENT",
      "BEGIN:VEVENT",
      "UID:dangling",
      "DTSTART:20240304T100000Z",
  }));
  // open, no uid, long uid, bad recurrence id, and the one left open at the calendar's end.
  EXPECT_EQ(cal.skipped, 5u);
  // The items that remain share one start, so their keys decide the order: seq comes last although
  // it is written before the others.
  ASSERT_EQ(keys_of(cal), (std::vector<std::string>{"eq", "nested", "nullbyte", "seq"}));
  // Of two components with one uid the higher SEQUENCE wins, wherever it stands; with equal
  // numbers, or none, the later one wins. So eq keeps its second text and seq its first. The loser
  // is not counted as skipped.
  EXPECT_EQ(cal.items[0].summary(), "second");
  // The UID and SUMMARY inside the alarm belong to the alarm and must not overwrite those of the
  // event around it.
  EXPECT_EQ(cal.items[1].summary(), "outer");
  EXPECT_EQ(cal.items[2].summary(), "ab");
  EXPECT_EQ(cal.items[3].summary(), "first");
}

TEST(IcalReader, ZonesOfValuesAndTheCallersZone) {
  auto text = ics({
      "BEGIN:VTIMEZONE",  "TZID:Custom Zone",
      "BEGIN:STANDARD",   "DTSTART:19700101T000000",
      "TZOFFSETTO:+0530", "END:STANDARD",
      "END:VTIMEZONE",    "BEGIN:VEVENT",
      "UID:iana",         "DTSTART;TZID=America/New_York:20240310T120000",
      "END:VEVENT",       "BEGIN:VEVENT",
      "UID:windows",      "DTSTART;TZID=\"Eastern Standard Time\":20240311T120000",
      "END:VEVENT",       "BEGIN:VEVENT",
      "UID:custom",       "DTSTART;TZID=Custom Zone:20240312T120000",
      "END:VEVENT",       "BEGIN:VEVENT",
      "UID:floating",     "DTSTART;TZID=Nowhere:20240313T120000",
      "END:VEVENT",       "BEGIN:VEVENT",
      "UID:date",         "DTSTART;VALUE=DATE:20240314",
      "END:VEVENT",
  });
  // Dues are given in the caller's zone, Berlin, at +01:00 on these days. Noon in New York is
  // 16:00 UTC, because summer time began there on 10 March, and so 17:00 in Berlin. Noon at +05:30
  // is 06:30 UTC and so 07:30. An unknown TZID makes the value floating: it is noon in the
  // caller's zone.
  auto cal = parse_ok(text, "2024-03-01T12:00:00+00:00", testing::named_zone("Europe/Berlin"));
  EXPECT_EQ(testing::dues_of(cal), (std::vector<std::string>{"2024-03-10T17:00:00+01:00", "2024-03-11T17:00:00+01:00",
                                                             "2024-03-12T07:30:00+01:00", "2024-03-13T12:00:00+01:00",
                                                             "2024-03-14T23:59:00+01:00"}));
  // The value form is 1 for a time with a known zone, 2 for a floating time and 0 for a date.
  EXPECT_EQ(cal.items[0].value_form, 1);
  EXPECT_EQ(cal.items[3].value_form, 2);
  EXPECT_EQ(cal.items[4].value_form, 0);
  // For a floating value source_time holds the written clock time as if it were UTC: 12:00 UTC is
  // 13:00+01:00. It is therefore an hour away from due here.
  EXPECT_EQ(timeutil_isoformat(cal.items[3].source_time), "2024-03-13T13:00:00+01:00");
}

TEST(IcalReader, FindsItemsByKey) {
  auto cal = parse_ok(ics({"BEGIN:VEVENT", "UID:a", "DTSTART:20240304T100000Z", "END:VEVENT", "BEGIN:VEVENT", "UID:b",
                           "DTSTART:20240305T100000Z", "END:VEVENT"}));
  ASSERT_TRUE(ical_find_item(cal, "b"));
  EXPECT_EQ(ical_find_item(cal, "b")->uid(), "b");
  EXPECT_FALSE(ical_find_item(cal, "c"));
  // Items changed after the index was built: the index's places are wrong or missing.
  auto stale = parse_ok(ics({"BEGIN:VEVENT", "UID:a", "DTSTART:20240304T100000Z", "END:VEVENT", "BEGIN:VEVENT",
                             "UID:b", "DTSTART:20240305T100000Z", "END:VEVENT"}));
  // Moves b to place 0 while the index still gives the old places, so a lookup has to check the
  // key it lands on and search on if it differs.
  stale.items.erase(stale.items.begin());
  ASSERT_TRUE(ical_find_item(stale, "b"));
  EXPECT_EQ(ical_find_item(stale, "b")->uid(), "b");
  EXPECT_FALSE(ical_find_item(stale, "a"));
  // The added item is a copy from cal, which must live on because an item's texts can view its
  // calendar's text. Giving it the key c while its uid stays a shows that lookups go by key.
  stale.items.push_back(cal.items[0]);
  stale.items.back().key = "c";
  ASSERT_TRUE(ical_find_item(stale, "c"));
  EXPECT_EQ(ical_find_item(stale, "c")->uid(), "a");
  // A calendar of many items finds each of them, and nothing else.
  auto many = parse_ok(ics(numbered_events(300)));
  ASSERT_EQ(many.items.size(), 300u);
  for (int i = 0; i < 300; ++i) {
    const FeedItem* found = ical_find_item(many, "u" + std::to_string(i));
    ASSERT_TRUE(found) << i;
    EXPECT_EQ(found->uid(), "u" + std::to_string(i));
  }
  EXPECT_FALSE(ical_find_item(many, "u300"));
  EXPECT_FALSE(ical_find_item(many, ""));
}

TEST(IcalReader, ItemsKeepTheirTextsWhenTheCalendarMoves) {
  // Texts viewing the calendar's text, an escaped one written apart, and the keys of occurrences.
  std::optional<ParsedCalendar> moved;
  {
    auto cal = parse_ok(ics({"BEGIN:VEVENT", "UID:s", "SUMMARY:Lab", "DESCRIPTION:one\\ntwo",
                             "DTSTART:20240304T100000Z", "RRULE:FREQ=DAILY;COUNT=2", "END:VEVENT"}));
    // The first calendar dies at the end of this block, and the second is reset after the next
    // move, so a text still viewing either of them would be left dangling.
    moved.emplace(std::move(cal));
  }
  auto held = std::make_shared<const ParsedCalendar>(std::move(*moved));
  moved.reset();
  ASSERT_EQ(keys_of(*held), (std::vector<std::string>{"s/20240304T100000Z", "s/20240305T100000Z"}));
  EXPECT_EQ(held->items[1].occurrence, "20240305T100000Z");
  EXPECT_EQ(held->items[1].title(), "Lab");
  EXPECT_EQ(held->items[1].description(), "one\ntwo");
  EXPECT_EQ(held->series_uids.count("s"), 1u);
  ASSERT_TRUE(ical_find_item(*held, "s/20240305T100000Z"));
}

TEST(IcalReader, ComponentLimitSetsTruncated) {
  // One event more than the reader keeps: the extra one is dropped and the flag is set, but the
  // calendar is still returned.
  auto cal = parse_ok(ics(numbered_events(5001)));
  EXPECT_EQ(cal.items.size(), 5000u);
  EXPECT_TRUE(cal.truncated);
}

TEST(IcalReader, ParseCommand) {
  std::string text = ics(
      {"X-WR-CALNAME:Term", "BEGIN:VEVENT", "UID:a", "SUMMARY:A", "DTSTART:20240304T090000", "END:VEVENT"});
  // The zone is given by its Windows name in lower case and comes back as the IANA name. It takes
  // precedence over the +02:00 offset of now.
  Json args = {{"now", "2024-03-01T12:00:00+02:00"}, {"ics", text}, {"tz", "eastern standard time"}};
  std::string out = orvane_core::call_pure("feeds.parse", json_write(args));
  Json j = Json::parse(out);
  EXPECT_EQ(j["zone"], "America/New_York");
  EXPECT_EQ(j["name"], "Term");
  EXPECT_EQ(j["skipped"], 0);
  EXPECT_EQ(j["truncated"], false);
  ASSERT_EQ(j["items"].size(), 1u);
  EXPECT_EQ(j["items"][0]["due"], "2024-03-04T08:59:00-05:00");  // floating 09:00 read in New York

  // Without a known zone the offset of now is used; Base64 text reads the same.
  std::string b64 =
      "QkVHSU46VkNBTEVOREFSDQpCRUdJTjpWRVZFTlQNClVJRDphDQpEVFNUQVJUOjIwMjQwMzA0VDEwMDAwMA0KRU5EOlZF"
      "VkVOVA0KRU5EOlZDQUxFTkRBUg0K";
  // The zone name is unknown, so zone is null in the answer, and the floating 10:00 is read at the
  // +02:00 of now.
  Json j2 = Json::parse(orvane_core::call_pure(
      "feeds.parse", json_write(Json{{"now", "2024-03-01T12:00:00+02:00"}, {"ics_base64", b64}, {"tz", "Nowhere"}})));
  EXPECT_TRUE(j2["zone"].is_null());
  EXPECT_EQ(j2["items"][0]["due"], "2024-03-04T10:00:00+02:00");

  struct Bad {
    Json args;
    const char* message;
  };
  // The first row has a calendar but no now, the second the reverse. The last two separate text
  // that is not Base64 from text that reads but is no calendar.
  const Bad bad[] = {
      {Json{{"ics", text}}, "missing string argument 'now'"},
      {Json{{"now", "2024-03-01T12:00:00+02:00"}}, "missing string argument 'ics'"},
      {Json{{"now", "2024-03-01T12:00:00+02:00"}, {"ics_base64", "QQ!"}}, "'ics_base64' is not base64"},
      {Json{{"now", "2024-03-01T12:00:00+02:00"}, {"ics", "hello"}}, "This link doesn't lead to a calendar feed"},
  };
  for (const Bad& b : bad) {
    try {
      orvane_core::call_pure("feeds.parse", json_write(b.args));
      // Reached when call_pure returns instead of throwing; without it a wrongly accepted input
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << json_write(b.args);
    } catch (const std::exception& e) {
      // Looks for the message as a part of the exception's text, so wording around it does not
      // matter.
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace orvane

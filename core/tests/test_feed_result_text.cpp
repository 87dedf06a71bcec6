// The parse command's answer written straight to text must be the very bytes of the Json value
// written out, for every kind of item and argument.
#include <gtest/gtest.h>
#include <core_test_locations.h>

#include "core/base/json_text_writer.h"
#include "core/base/json_tree_writer.h"
#include <filesystem>

#include "core/commands/command_frame.h"
#include "hostile_calendars.h"
#include "ical_test_util.h"
#include "test_support.h"

namespace orvane {
namespace {

using testing::at;
using testing::ics;

TEST(FeedResultText, TextPathMatchesTreePath) {
  const std::string rich = ics({"X-WR-CALNAME:Term \\\"A\\\"",
                                "BEGIN:VEVENT",
                                "UID:weekly@x",
                                "SUMMARY:Lab [CS 101]",
                                "DESCRIPTION:Line one\\nLine \"two\"\\, tab\\;\t end",
                                "URL:https://x.example/a?b=1",
                                "DTSTART:20240304T090000Z",
                                "RRULE:FREQ=WEEKLY;COUNT=3",
                                "EXDATE:20240311T090000Z",
                                "END:VEVENT",
                                "BEGIN:VEVENT",
                                "UID:weekly@x",
                                "RECURRENCE-ID:20240318T090000Z",
                                "SUMMARY:Lab moved",
                                "DTSTART:20240319T100000Z",
                                "END:VEVENT",
                                "BEGIN:VEVENT",
                                "UID:day",
                                "SUMMARY:All day",
                                "DTSTART;VALUE=DATE:20240305",
                                "STATUS:CANCELLED",
                                "END:VEVENT",
                                "BEGIN:VTODO",
                                "UID:todo",
                                "SUMMARY:Essay",
                                "DUE:20240306T170000",
                                "END:VTODO"});
  const std::string bad_utf8 = ics(
      {"BEGIN:VEVENT", "UID:u\xff", "SUMMARY:caf\xc3\xa9 \xe2\x82", "DTSTART:20240304T100000Z", "END:VEVENT"});
  const std::string control = ics(
      {"BEGIN:VEVENT", "UID:c", std::string("SUMMARY:a\x01") + "b\x1f\x7f", "DTSTART:20240304T100000Z", "END:VEVENT"});
  // Descriptions long enough to be escaped once per series and copied into each occurrence.
  std::string long_text;
  for (int i = 0; i < 12; ++i) long_text += "Chapter \\" + std::to_string(i) + " \"notes\"\\n\ttab \xc3\xa9; ";
  const std::string shared = ics({"BEGIN:VEVENT", "UID:series", "SUMMARY:Reading", "DESCRIPTION:" + long_text,
                                  "DTSTART:20240304T090000Z", "RRULE:FREQ=DAILY;COUNT=4", "END:VEVENT", "BEGIN:VEVENT",
                                  "UID:series", "RECURRENCE-ID:20240305T090000Z", "DTSTART:20240305T110000Z",
                                  "END:VEVENT", "BEGIN:VEVENT", "UID:other", "SUMMARY:Other",
                                  "DESCRIPTION:" + long_text + "x", "DTSTART:20240306T090000Z", "END:VEVENT"});
  struct Case {
    std::string text;
    std::optional<std::string> tz;
  };
  const Case cases[] = {
      {rich, std::nullopt},
      {rich, std::string("Europe/Berlin")},
      {rich, std::string("Nowhere")},
      {bad_utf8, std::nullopt},
      {control, std::string("eastern standard time")},
      {ics({}), std::nullopt},
      {shared, std::nullopt},
  };
  const AwareTime now = at("2024-03-01T12:00:00+02:00");
  for (const Case& c : cases) {
    auto tree = feeds_parse(c.text, now, c.tz);
    auto text = feeds_parse_text(c.text, now, c.tz);
    ASSERT_TRUE(tree.ok() && text.ok());
    EXPECT_EQ(*text, json_write(*tree)) << c.text;

    // Through the frame: the text path a caller meets, and the value path of a dispatch.
    Json args = {{"now", "2024-03-01T12:00:00+02:00"}, {"ics", c.text}};
    if (c.tz) args["tz"] = *c.tz;
    auto framed = lib_call_pure("feeds.parse", json_write(args));
    auto dispatched = lib_call_pure_dispatch("feeds.parse", args);
    ASSERT_TRUE(framed.ok() && dispatched && dispatched->ok());
    EXPECT_EQ(*framed, json_write(**dispatched));
    // An earlier member of the same name gives way to the calendar.
    auto doubled = lib_call_pure("feeds.parse", "{\"ics\": 5, " + json_write(args).substr(1));
    ASSERT_TRUE(doubled.ok());
    EXPECT_EQ(*doubled, *framed);
  }
}

// The answers to rough calendars, byte for byte as recorded: the reader's views, unescaping,
// cuts and keys must give the very texts the reader has always given.
TEST(FeedResultText, RoughCalendarsAnswerTheRecordedBytes) {
  EXPECT_EQ(testing::hostile_calendar_answers(),
            testing::read_file(std::filesystem::path(ORVANE_TEST_FIXTURES) / "feed-parse-hostile-answers.txt"));
}

TEST(FeedResultText, FrameErrorsAreTheValuePathsErrors) {
  const char* cases[] = {
      R"({"ics": "BEGIN:VCALENDAR"})",
      R"({"now": "2024-03-01T12:00:00+02:00"})",
      R"({"now": "2024-03-01T12:00:00+02:00", "ics_base64": "QQ!"})",
      R"({"now": "2024-03-01T12:00:00+02:00", "ics": "hello"})",
      R"({"now": "2024-03-01T12:00:00+02:00", "ics": )",
      R"([1, 2])",
      // The last of repeated names decides, as in the tree; the time is read before the calendar.
      R"({"now": "2024-03-01T12:00:00+02:00", "ics": "BEGIN:VCALENDAR\r\nEND:VCALENDAR", "ics": 5})",
      R"({"ics": 5, "now": "2024-03-01T12:00:00+02:00", "ics": "hello\u0000"})",
      R"({"now": "yesterday", "ics": "BEGIN:VCALENDAR\r\nEND:VCALENDAR"})",
  };
  for (const char* args : cases) {
    auto framed = lib_call_pure("feeds.parse", args);
    ASSERT_FALSE(framed.ok()) << args;
    auto read = json_read_args(args);
    if (!read.ok()) {
      EXPECT_EQ(framed.error().text, read.error().text);
      continue;
    }
    auto dispatched = lib_call_pure_dispatch("feeds.parse", *read);
    ASSERT_TRUE(dispatched && !dispatched->ok()) << args;
    EXPECT_EQ(framed.error().kind, dispatched->error().kind) << args;
    EXPECT_EQ(framed.error().text, dispatched->error().text) << args;
  }
}

// Both writers take the same calls; the tree written out reads as the text.
template <class W>
void write_sample(W& w) {
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.value(std::int64_t{-3});
  w.value(std::uint64_t{18446744073709551615u});
  w.begin_object();
  w.key("x");
  w.null();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.value("q\"\\\n\xff");
  w.end_array();
  w.key("b");
  w.value(true);
  w.key("c");
  w.begin_object();
  w.end_object();
  w.end_object();
}

TEST(FeedResultText, TreeWriterBuildsWhatTheTextWriterWrites) {
  JsonTextWriter text;
  write_sample(text);
  JsonTreeWriter tree;
  write_sample(tree);
  EXPECT_EQ(json_write(tree.take()), text.text());
}

}  // namespace
}  // namespace orvane

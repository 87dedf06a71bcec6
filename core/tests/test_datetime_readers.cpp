/*
 * Runs two datetime readers, backup_parse_datetime and sync_read_iso_time, over one table of
 * texts. The backup reader answers with normalized text that keeps the offset, the sync reader
 * with an instant in UTC, so each row states both results. Rows without an offset depend on the
 * default: the first test gives the backup reader 3600 seconds and sets the local zone to the same
 * offset for the sync reader. The second test covers JSON values that are not texts and an offset
 * passed in by the caller.
 */
#include "core/rules/datetime_readers.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace orvane {
namespace {

// Microsecond precision makes %T print six decimals, which is why the expected instants end in
// .000000.
std::string utc_text(SysMicros t) { return date::format("%F %T", t); }

// The backup reader with default offset +01:00; the sync reader with no `now` in a +01:00 zone.
TEST(DatetimeReaders, TextsBothReadersAgreeOn) {
  // Etc zone names carry the sign reversed, so GMT-1 is one hour ahead of UTC.
  testing::ScopedTz tz("Etc/GMT-1");  // +01:00 all year
  // For example, 10:05:06,123456789+0530 keeps six decimals, cut and not rounded, and is
  // 04:35:06.123456 in UTC. 2025-W01-1 is the Monday of the first ISO week, 30 December 2024.
  // T10.5 means half a second after ten, not half past. 0001-01-01T00:30 takes the default +01:00,
  // which puts its instant before year 1.
  struct Case {
    const char* text;
    const char* backup;  // normalized text, or the error
    const char* sync;    // UTC instant, or "invalid" / the error
  } cases[] = {
      {"2025-03-04", "2025-03-04T00:00:00+01:00", "2025-03-03 23:00:00.000000"},
      {"2025-03-04T10:05:06.5Z", "2025-03-04T10:05:06.500000+00:00", "2025-03-04 10:05:06.500000"},
      {"20250304T100506,123456789+0530", "2025-03-04T10:05:06.123456+05:30", "2025-03-04 04:35:06.123456"},
      {"2025-03-04 10:05", "2025-03-04T10:05:00+01:00", "2025-03-04 09:05:00.000000"},
      {"2025-03-04x10:05", "2025-03-04T10:05:00+01:00", "2025-03-04 09:05:00.000000"},
      {"2025-W01-1", "2024-12-30T00:00:00+01:00", "2024-12-29 23:00:00.000000"},
      {"2026W537", "2027-01-03T00:00:00+01:00", "2027-01-02 23:00:00.000000"},
      {"2025-03-04T10.5", "2025-03-04T10:00:00.500000+01:00", "2025-03-04 09:00:00.500000"},
      {"2025-03-04T10:00x+01:00", "2025-03-04T10:00:00+01:00", "2025-03-04 09:00:00.000000"},
      {"2025-03-04T1000x+0100", "2025-03-04T10:00:00+01:00", "2025-03-04 09:00:00.000000"},
      {"2025-03-04T10:00+00:00:00.5", "2025-03-04T10:00:00+00:00", "2025-03-04 10:00:00.000000"},
      {"2025-03-04T10:00-05:30:15.25", "2025-03-04T10:00:00-05:30:15.250000", "2025-03-04 15:30:15.250000"},
      {"2025-W53-1", "invalid", "invalid"},
      {"9999-W52-6", "year must be in 1..9999, not 10000", "invalid"},
      {"2025-02-29T00:00", "day is out of range for month", "invalid"},
      {"2025-13-01", "month must be in 1..12", "invalid"},
      {"0000-01-01", "year 0 is out of range", "invalid"},
      {"2025-03-04T24:00", "hour must be in 0..23", "invalid"},
      {"2025-03-04T10:60", "minute must be in 0..59", "invalid"},
      {"2025-03-04T10:00:60", "second must be in 0..59", "invalid"},
      {"2025-03-04T10:00:00.", "invalid", "invalid"},
      {"2025-03-04T10:00:00:12", "invalid", "invalid"},
      {"2025-03-04T10:00Z ", "invalid", "invalid"},
      {"2025-03-04T10:00+01:00x", "invalid", "invalid"},
      {"2025-03-04T10:00xy+01:00", "invalid", "invalid"},
      {"2025-03-04T10", "2025-03-04T10:00:00+01:00", "2025-03-04 09:00:00.000000"},
      {"2025-W01-", "invalid", "invalid"},
      {"2025-1", "invalid", "invalid"},
      {"2025-03-04T10:00+24:00",
       "offset must be a timedelta strictly between -timedelta(hours=24) and timedelta(hours=24), not "
       "datetime.timedelta(days=1).",
       "invalid"},
      {"2025-03-04T10:00+25:00",
       "offset must be a timedelta strictly between -timedelta(hours=24) and timedelta(hours=24), not "
       "datetime.timedelta(days=1, seconds=3600).",
       "invalid"},
      {"2025-03-04T10:00-24:00",
       "offset must be a timedelta strictly between -timedelta(hours=24) and timedelta(hours=24), not "
       "datetime.timedelta(days=-1).",
       "invalid"},
      // The written year in range, the instant not: neither reader takes it.
      {"0001-01-01T00:00+01:00", "date value out of range", "date value out of range"},
      {"0001-01-01T00:00:00+14:00", "date value out of range", "date value out of range"},
      {"0001-01-01T00:30", "date value out of range", "date value out of range"},
      {"9999-12-31T23:00:00-05:00", "date value out of range", "date value out of range"},
      {"0001-01-01T01:00+01:00", "0001-01-01T01:00:00+01:00", "0001-01-01 00:00:00.000000"},
      {"9999-12-31T18:59:59.999999-05:00", "9999-12-31T18:59:59.999999-05:00", "9999-12-31 23:59:59.999999"},
  };
  for (const auto& c : cases) {
    const std::string quoted = std::string("'") + c.text + "'";
    auto b = backup_parse_datetime(c.text, 3600);
    // "invalid" stands for the general message that quotes the input; other error texts are
    // written out in the row.
    if (std::string(c.backup) == "invalid") {
      ASSERT_FALSE(b.ok()) << c.text;
      EXPECT_EQ(b.error().text, "Invalid isoformat string: " + quoted);
    } else if (b.ok()) {
      EXPECT_EQ(b->text, c.backup) << c.text;
    } else {
      // A well-formed text whose instant leaves the years 1 to 9999 is Overflow; a field or offset
      // out of its own range is Value.
      const bool range = std::string(c.backup) == "date value out of range";
      EXPECT_EQ(b.error().kind, range ? ErrorKind::Overflow : ErrorKind::Value) << c.text;
      EXPECT_EQ(b.error().text, c.backup) << c.text;
    }
    // This reader gives the general message even for a bad month or hour, where the backup reader
    // names the field. Only the instant's range has its own error.
    auto s = sync_read_iso_time(Json(c.text), std::nullopt);
    if (std::string(c.sync) == "invalid") {
      ASSERT_FALSE(s.ok()) << c.text;
      EXPECT_EQ(s.error().kind, ErrorKind::Value);
      EXPECT_EQ(s.error().text, "Invalid isoformat string: " + quoted);
    } else if (s.ok()) {
      // Two layers: the outer one says whether reading succeeded, the inner one whether there was
      // a time at all.
      ASSERT_TRUE(s->has_value());
      EXPECT_EQ(utc_text(**s), c.sync) << c.text;
    } else {
      EXPECT_EQ(s.error().kind, ErrorKind::Overflow);
      EXPECT_EQ(s.error().text, c.sync) << c.text;
    }
  }
}

TEST(DatetimeReaders, SyncReaderValuesAndNow) {
  // Null, false, zero and empty text, array or object all mean "no time", which is a success with
  // nothing inside.
  for (const Json& none : {Json(), Json(false), Json(0), Json(""), Json::array(), Json::object()}) {
    auto r = sync_read_iso_time(none, 0);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
  }
  // A non-zero number is not taken as a missing time, so it is a type error.
  auto typed = sync_read_iso_time(Json(5), 0);
  ASSERT_FALSE(typed.ok());
  EXPECT_EQ(typed.error().kind, ErrorKind::Type);
  EXPECT_EQ(typed.error().text, "fromisoformat: argument must be str");
  // The second argument is an offset in seconds, used when the text has none: 10:00 at -05:00 is
  // 15:00 in UTC.
  auto with_now = sync_read_iso_time(Json("2025-03-04T10:00"), -5 * 3600);
  ASSERT_TRUE(with_now.ok());
  EXPECT_EQ(utc_text(**with_now), "2025-03-04 15:00:00.000000");
}

}  // namespace
}  // namespace orvane

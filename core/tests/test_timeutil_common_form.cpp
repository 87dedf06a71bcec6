#include <gtest/gtest.h>

#include <string>

#include "core/rules/timeutil.h"

namespace orvane {
namespace {

// The usual full form has its own quick reading; the same text with the offset written without
// its colon takes the general one, and both must agree on every value and every refusal.
TEST(TimeutilParseIso, CommonFormReadsAsTheGeneralReading) {
  const char* texts[] = {"2026-05-06T15:00:00+02:00", "2024-02-29T09:00:00-05:00", "2026-02-29T09:00:00+00:00",
                         "2026-12-31T23:59:59+23:59", "2026-01-01T24:00:00+01:00", "2026-01-01T10:60:00+01:00",
                         "2026-01-01T10:00:60+01:00", "2026-01-01T10:00:00+24:00", "2026-01-01T10:00:00-00:00",
                         "2026-01-01T10:00:00+05:99", "0001-01-01T00:00:00+00:00", "9999-12-31T23:59:59-23:59",
                         "0000-01-01T00:00:00+00:00", "2026-13-01T00:00:00+00:00", "2026-04-31T00:00:00+00:00",
                         "2026-05-06T1a:00:00+02:00", "1900-02-29T00:00:00+00:00", "2000-02-29T12:00:00+01:00",
                         "1969-12-31T23:59:59+00:00", "0400-03-01T00:00:00-01:00"};
  for (std::string text : texts) {
    std::string general = text.substr(0, 22) + text.substr(23);
    auto quick = timeutil_parse_iso(text, 3600);
    auto slow = timeutil_parse_iso(general, 3600);
    ASSERT_EQ(quick.ok(), slow.ok()) << text;
    if (!quick.ok()) continue;
    EXPECT_EQ(quick->instant, slow->instant) << text;
    EXPECT_EQ(quick->offset_s, slow->offset_s) << text;
  }
  EXPECT_EQ(timeutil_parse_iso("2026-05-06T15:00:00+02:00", 0)->offset_s, 7200);
  EXPECT_EQ(timeutil_parse_iso("2026-05-06T15:00:00-02:30", 0)->offset_s, -9000);
}

}  // namespace
}  // namespace orvane

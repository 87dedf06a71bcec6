// Typed lengths: reading, the ladder of steps and the spoken form.
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

#include "rules/floor_division.h"
#include "rules/typed_duration.h"

namespace {

using typed_duration::parse_minutes;
using Minutes = std::optional<std::int64_t>;
constexpr Minutes NONE = std::nullopt;

TEST(TypedDuration, ReadsEveryFormWithAndWithoutBareHours) {
  // Fractions of an hour round to the nearest minute, with halves going to the even one: 0.375h is
  // 22.5 and gives 22, 0.125h is 7.5 and gives 8. Minutes of 60 or more are simply added, so 1:75
  // is 60 + 75 = 135. After an hour with its unit the minutes may lack theirs ("1h30"), but two
  // bare numbers ("1 30") are refused.
  struct Case {
    QString typed;
    // Expected with the default options: a bare whole number is minutes, and a bare decimal is
    // refused.
    Minutes plain;
    // Expected with bare_hours: a number without unit or colon counts as hours up to 24, so 24
    // gives 1440 but 25 stays 25 minutes. A bare decimal must be above 0 and at most 24; it is
    // never taken as minutes, so 24.5 is refused. 0.001 passes and rounds to 0, whereas 0.0 is
    // refused.
    Minutes bare;
  } cases[] = {
      {"90", 90, 90},
      {"45m", 45, 45},
      {"2h", 120, 120},
      {"1h 30m", 90, 90},
      {"1h30", 90, 90},
      {"1.5h", 90, 90},
      {"1:30", 90, 90},
      {"  90 \t", 90, 90},
      {"2H", 120, 120},
      {"1,5h", 90, 90},
      {"1.5", NONE, 90},
      {"1,5", NONE, 90},
      {"3", 3, 180},
      {"007", 7, 420},
      {"24", 24, 1440},
      {"24.0", NONE, 1440},
      {"24.5", NONE, NONE},
      {"25", 25, 25},
      {"0", 0, 0},
      {"0.0", NONE, NONE},
      {"0.5", NONE, 30},
      {"0.001", NONE, 0},
      {"1,30", NONE, 78},
      {"0m", 0, 0},
      {"0h", 0, 0},
      {"0:00", 0, 0},
      {"1:5", 65, 65},
      {"1:05", 65, 65},
      {"1:75", 135, 135},
      {"1:305", NONE, NONE},
      {"1 : 30", NONE, NONE},
      {"1:", NONE, NONE},
      {":30", NONE, NONE},
      {"90 minutes", 90, 90},
      {"1 minute", 1, 1},
      {"45 mins", 45, 45},
      {"2 hrs", 120, 120},
      {"1 hour 30 minutes", 90, 90},
      {"1hr30min", 90, 90},
      {"1 h 30 m", 90, 90},
      {"1 HR 30 MIN", 90, 90},
      {"1hour30", 90, 90},
      {"3 hours", 180, 180},
      {"1h 75m", 135, 135},
      {"2h90", 210, 210},
      {"1.5h30", 120, 120},
      {"30h", 1800, 1800},
      {"0.1h", 6, 6},
      {"1.33h", 80, 80},
      {"0.375h", 22, 22},
      {"0.125h", 8, 8},
      {".5h", NONE, NONE},
      {"1.h", NONE, NONE},
      {"1.5m", NONE, NONE},
      {"1hs", NONE, NONE},
      {"1hou", NONE, NONE},
      {"1h30s", NONE, NONE},
      {"1h30mins2", NONE, NONE},
      {"30m 1h", NONE, NONE},
      {"1 30", NONE, NONE},
      {"-5", NONE, NONE},
      {"+5", NONE, NONE},
      {"", NONE, NONE},
      {" \t\u00a0", NONE, NONE},
      {"h", NONE, NONE},
      {"m", NONE, NONE},
      {"１２", 12, 720},                              // full-width digits
      {"١:٣٠", 90, 90},                               // Arabic-Indic digits
      {QString::fromUcs4(U"\U0001D7D0h"), 120, 120},  // a digit beyond the BMP
      {"1\u00a0h\u2003"
       "30",
       90, 90},           // Unicode spaces inside, as around
      {"²", NONE, NONE},  // a superscript is no decimal digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_minutes(c.typed), c.plain) << c.typed.toStdString();
    EXPECT_EQ(parse_minutes(c.typed, {.bare_hours = true}), c.bare) << c.typed.toStdString() << " (bare hours)";
  }
}

TEST(TypedDuration, RunsBeyondSixtyFourBitsSaturate) {
  constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();
  // Forty nines are far above the 64-bit limit of about 9.2e18. The cases below overflow in
  // different places: in the digits themselves, in the multiplication by 60 and in the sum of
  // hours and minutes. The 400 nines exceed even the range of a double.
  const QString forty(40, QLatin1Char('9'));
  for (const QString& typed :
       {forty, forty + "m", forty + "h", forty + ":30", forty + "h " + forty, QString(400, QLatin1Char('9')) + ".5h"})
    EXPECT_EQ(parse_minutes(typed), LARGEST) << typed.toStdString();
  // A saturated number is above 24, so it stays minutes here too.
  EXPECT_EQ(parse_minutes(forty, {.bare_hours = true}), LARGEST);
  // Too small for a double is zero, as the bare-hours rule's "above 0" sees it.
  EXPECT_EQ(parse_minutes("0." + QString(400, QLatin1Char('0')) + "1h"), 0);
  EXPECT_EQ(parse_minutes("0." + QString(400, QLatin1Char('0')) + "1", {.bare_hours = true}), NONE);
}

// Points lie 5 minutes apart up to 60 and 15 apart beyond it, so 60 steps down to 55 but up to 75.
// A value between two points goes to the nearest one in the chosen direction: 58 goes to 60 or 55.
// Neither function stops at zero: stepping down from 0 gives -5, and a caller that wants a minimum
// must apply it.
TEST(TypedDuration, LadderStepsToTheNeighbouringPoint) {
  struct Case {
    std::int64_t m, up, down;
  } cases[] = {
      {-3, 0, -5},  {0, 5, -5},   {1, 5, 0},    {5, 10, 0},   {55, 60, 50},  {58, 60, 55},
      {60, 75, 55}, {61, 75, 60}, {62, 75, 60}, {75, 90, 60}, {90, 105, 75}, {-60, -55, -65},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_duration::step_up(c.m), c.up) << c.m;
    EXPECT_EQ(typed_duration::step_down(c.m), c.down) << c.m;
  }
}

// A zero part is left out unless nothing else remains, and each part has its own singular. Hours
// are not folded into days: 100000 is 1666 * 60 + 40.
TEST(TypedDuration, SpokenForm) {
  struct Case {
    std::int64_t minutes;
    const char* words;
  } cases[] = {
      {-5, "0 minutes"},         {0, "0 minutes"},          {1, "1 minute"},
      {2, "2 minutes"},          {59, "59 minutes"},        {60, "1 hour"},
      {61, "1 hour 1 minute"},   {90, "1 hour 30 minutes"}, {120, "2 hours"},
      {121, "2 hours 1 minute"}, {1440, "24 hours"},        {100000, "1666 hours 40 minutes"},
  };
  for (const auto& c : cases) EXPECT_EQ(typed_duration::spoken(c.minutes), QString::fromUtf8(c.words)) << c.minutes;
}

TEST(FloorDivision, RoundsTowardMinusInfinity) {
  using floor_division::floor_div;
  using floor_division::floor_mod;
  EXPECT_EQ(floor_div(-1, 5), -1);
  EXPECT_EQ(floor_div(-5, 5), -1);
  EXPECT_EQ(floor_div(7, 5), 1);
  // The built-in division truncates toward zero and would give -1 here.
  EXPECT_EQ(floor_div(7, -5), -2);
  // The built-in % would give -1; the floored remainder wraps to the last minute of the day.
  EXPECT_EQ(floor_mod(-1, 1440), 1439);
  EXPECT_EQ(floor_mod(-1440, 1440), 0);
  EXPECT_EQ(floor_mod(1500, 1440), 60);
}

// Exact comparison works because these fractions are halves and quarters, which a double holds
// exactly. The result normally stays short of the divisor but can equal it: near 360 doubles lie
// about 5.7e-14 apart, so adding 360 to -1e-20 gives 360.0. Code that needs a value strictly below
// the divisor has to handle that case.
TEST(FloorDivision, RealRemaindersTakeTheDivisorsSign) {
  using floor_division::floor_mod;
  const struct {
    double a, b, want;
  } cases[] = {
      {-0.5, 360.0, 359.5},   {-370.5, 360.0, 349.5}, {-360.0, 360.0, 0.0}, {720.25, 360.0, 0.25},
      {-180.0, 360.0, 180.0}, {0.5, -360.0, -359.5},  {5.5, 2.0, 1.5},
  };
  for (const auto& c : cases) EXPECT_EQ(floor_mod(c.a, c.b), c.want) << c.a << " mod " << c.b;
  // A mixed call is real, never truncated to the integer one.
  EXPECT_EQ(floor_mod(-0.25, 1), 0.75);
  EXPECT_EQ(floor_mod(-1, 360.0), 359.0);
  // A remainder a hair below zero rounds up to the divisor itself.
  EXPECT_EQ(floor_mod(-1e-20, 360.0), 360.0);
}

}  // namespace

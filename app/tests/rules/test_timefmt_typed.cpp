// Times of day as typed into a time box.
#include <gtest/gtest.h>

#include "rules/timefmt.h"

namespace {

using timefmt::TimeOfDay;

// One or two digits are an hour; with three or four the last two are minutes, so 930 is 9:30 and
// 123pm is 1:23 plus twelve hours, 13:23. A suffix limits the hour to 1 to 12, with 12am as 0 and
// 12pm as 12, while a bare hour runs from 0 to 23. Minutes after a separator need two digits.
// Inner spaces are ignored, which makes "1 2" twelve o'clock, but a tab is accepted only at the
// ends.
TEST(TimefmtTyped, ReadsTheFormsPeopleType) {
  struct Case {
    const char* typed;
    std::optional<TimeOfDay> result;
  } cases[] = {
      {"3pm", TimeOfDay{15, 0}},
      {"3:30 pm", TimeOfDay{15, 30}},
      {"3.30p", TimeOfDay{15, 30}},
      {"3 p.m.", TimeOfDay{15, 0}},
      {"3:30 P.M.", TimeOfDay{15, 30}},
      {"10 P", TimeOfDay{22, 0}},
      {"3 a m", TimeOfDay{3, 0}},
      {"12:30 a.m.", TimeOfDay{0, 30}},
      {"12am", TimeOfDay{0, 0}},
      {"12pm", TimeOfDay{12, 0}},
      {"11:59pm", TimeOfDay{23, 59}},
      {"15:30", TimeOfDay{15, 30}},
      {"1530", TimeOfDay{15, 30}},
      {"0930", TimeOfDay{9, 30}},
      {"930", TimeOfDay{9, 30}},
      {"123", TimeOfDay{1, 23}},
      {"123pm", TimeOfDay{13, 23}},
      {"0000", TimeOfDay{0, 0}},
      {"9", TimeOfDay{9, 0}},
      {"0", TimeOfDay{0, 0}},
      {"3.30", TimeOfDay{3, 30}},
      {"1 2", TimeOfDay{12, 0}},
      {"  3pm\t", TimeOfDay{15, 0}},
      {"9a.m", TimeOfDay{9, 0}},
      {"noon", TimeOfDay{12, 0}},
      {"Midday", TimeOfDay{12, 0}},
      {"  NOON  ", TimeOfDay{12, 0}},
      {"midnight", timefmt::MIDNIGHT},
      {"EOD", timefmt::MIDNIGHT},
      {"End Of Day", timefmt::MIDNIGHT},
      {"0am", std::nullopt},
      {"13pm", std::nullopt},
      {"24", std::nullopt},
      {"2400", std::nullopt},
      {"1260", std::nullopt},
      {"7:60", std::nullopt},
      {"9:5", std::nullopt},
      {"1:5pm", std::nullopt},
      {"9:", std::nullopt},
      {":30", std::nullopt},
      {"3,30", std::nullopt},
      {"3::30", std::nullopt},
      {"3pm.", std::nullopt},
      {"12345", std::nullopt},
      {"12 noon", std::nullopt},
      {"a.m.", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"3\tpm", std::nullopt},
      {"3pmx", std::nullopt},
      {"-3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(timefmt::parse_time_of_day(QString::fromUtf8(c.typed)), c.result) << c.typed;
}

// Digits have to be read by code point: the ones beyond the BMP take two UTF-16 units each in a
// QString, so a loop over single QChars would see surrogates instead of digits. The ranges still
// apply after conversion, which is why a full-width 25 is refused just like a plain one.
TEST(TimefmtTyped, AnyDecimalDigitCountsByItsValue) {
  struct Case {
    QString typed;
    std::optional<TimeOfDay> result;
  } cases[] = {
      {QStringLiteral("９:３０pm"), TimeOfDay{21, 30}},                           // full-width digits
      {QStringLiteral("١٥٣٠"), TimeOfDay{15, 30}},                                // Arabic-Indic digits
      {QString::fromUcs4(U"\U0001D7D7:\U0001D7D1\U0001D7CE"), TimeOfDay{9, 30}},  // digits beyond the BMP
      {QStringLiteral("９:３０ｐｍ"), std::nullopt},                              // full-width letters are no suffix
      {QStringLiteral("²pm"), std::nullopt},                                      // a superscript is no decimal digit
      {QStringLiteral("２５"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(timefmt::parse_time_of_day(c.typed), c.result) << c.typed.toStdString();
}

}  // namespace

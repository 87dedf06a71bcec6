/*
 * Converts between calendar text and two plain counts: days from 1970-01-01 and wall-clock seconds
 * built on them. Parsing trims, checks digits and ranges, and returns none on bad input;
 * formatting writes fixed-width digits into an IcalStamp, from which the string versions are
 * copied. The UTC mark is only carried as a flag, and no time zone shift is applied here.
 */
#include "core/ical/ical_time.h"

namespace orvane {

bool ical_valid_date(int y, unsigned m, unsigned d) {
  // The month is tested before the month length is asked for, so civil_days_in_month sees only 1
  // to 12.
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= civil_days_in_month(y, m);
}

int ical_weekday_of_days(std::int64_t days) {
  // 1970-01-01 was a Thursday (3).
  return static_cast<int>(((days % 7) + 7 + 3) % 7);
}

IcalSeconds ical_min_seconds() { return ical_days_from_civil(1, 1, 1) * kDaySeconds; }
IcalSeconds ical_max_seconds() { return ical_days_from_civil(9999, 12, 31) * kDaySeconds + kDaySeconds - 1; }

// The limits lie inside those of ical_min_seconds and ical_max_seconds, so a clamped value can
// still be moved by a day either way without leaving years 1 to 9999.
IcalSeconds ical_clamp_naive(IcalSeconds wall) {
  static const IcalSeconds lo = ical_days_from_civil(1, 1, 2) * kDaySeconds;
  static const IcalSeconds hi = ical_days_from_civil(9999, 12, 30) * kDaySeconds + 23 * 3600 + 59 * 60;
  return wall < lo ? lo : wall > hi ? hi : wall;
}

static void put_digits(char* out, unsigned v, int width) {
  // Fills from the right, which pads with zeros; digits beyond the width are dropped and no
  // terminator is written.
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// YYYYMMDD of a day counted from 1970-01-01, into out[0..8).
static void put_date(char* out, std::int64_t days) {
  IcalDate d = ical_civil_from_days(days);
  put_digits(out, static_cast<unsigned>(d.year), 4);
  put_digits(out + 4, d.month, 2);
  put_digits(out + 6, d.day, 2);
}

IcalStamp ical_stamp_date(std::int64_t days) {
  IcalStamp out;
  put_date(out.text, days);
  out.size = 8;
  return out;
}

IcalStamp ical_stamp_date_time(IcalSeconds s, bool utc_mark) {
  std::int64_t days = ical_day_of(s);
  unsigned sod = static_cast<unsigned>(s - days * kDaySeconds);
  IcalStamp out;
  put_date(out.text, days);
  out.text[8] = 'T';
  put_digits(out.text + 9, sod / 3600, 2);
  put_digits(out.text + 11, sod / 60 % 60, 2);
  put_digits(out.text + 13, sod % 60, 2);
  // The Z is written in either case, and the size decides whether it belongs to the stamp.
  out.text[15] = 'Z';
  out.size = utc_mark ? 16 : 15;
  return out;
}

std::string ical_format_date(std::int64_t days) { return std::string(ical_stamp_date(days).view()); }

std::string ical_format_date_time(IcalSeconds s, bool utc_mark) {
  return std::string(ical_stamp_date_time(s, utc_mark).view());
}

std::string ical_upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ical_lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool ical_iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// Calendar values are ASCII; trimming the ASCII white space the writers use is enough here,
// and a value holding other white space fails the digit checks either way.
static std::string_view trim_ascii(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

static bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Does no checking of its own: callers first make sure that the text is all digits, and pass at
// most four, so it cannot overflow.
static int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::optional<std::int64_t> ical_parse_date(std::string_view text) {
  std::string_view t = trim_ascii(text);
  if (t.size() != 8 || !all_digits(t)) return std::nullopt;
  int y = digits_value(t.substr(0, 4));
  unsigned m = static_cast<unsigned>(digits_value(t.substr(4, 2)));
  unsigned d = static_cast<unsigned>(digits_value(t.substr(6, 2)));
  if (!ical_valid_date(y, m, d)) return std::nullopt;
  return ical_days_from_civil(y, m, d);
}

std::optional<IcalDateTime> ical_parse_date_time(std::string_view text) {
  std::string_view t = trim_ascii(text);
  IcalDateTime out;
  // The Z has to go before the split, because the clock part must be exactly six digits.
  if (!t.empty() && (t.back() == 'Z' || t.back() == 'z')) {
    out.utc = true;
    t.remove_suffix(1);
  }
  std::size_t sep = t.find_first_of("Tt");
  if (sep == std::string_view::npos) return std::nullopt;
  auto day = ical_parse_date(t.substr(0, sep));
  if (!day) return std::nullopt;
  std::string_view clock = t.substr(sep + 1);
  if (clock.size() != 6 || !all_digits(clock)) return std::nullopt;
  int h = digits_value(clock.substr(0, 2)), mi = digits_value(clock.substr(2, 2)), s = digits_value(clock.substr(4, 2));
  if (h > 23 || mi > 59) return std::nullopt;
  // Seconds from 60 to 99 are lowered to 59 and not refused, so a leap second such as 235960 reads
  // as 23:59:59.
  if (s > 59) s = 59;
  // For example, 19700102T010203 gives 86400 + 3600 + 120 + 3 = 90123.
  out.wall = *day * kDaySeconds + h * 3600 + mi * 60 + s;
  return out;
}

}  // namespace orvane

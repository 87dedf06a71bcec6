/*
 * Turns ISO date-time text into instants and writes instants back as text. Both readers go through
 * read_text, which checks grammar only: it splits the text at the separator, gives the front to
 * read_date and the remainder to read_clock, which also reads the offset, and gathers the numbers
 * in Fields. Range checks follow, and instant_of relies on them having passed. The backup reader
 * names the field that is out of range, while the sync reader folds bad grammar and bad ranges
 * into one message. The sync functions further down build on sync_read_iso_time. No state is kept
 * between calls, though the clock and the machine's offset are consulted when no offset is
 * supplied.
 */
#include "core/rules/datetime_readers.h"

#include <cstdio>

#include "core/base/json_values.h"
#include "core/base/text_limits.h"
#include "core/base/value_text.h"
#include "core/rules/civil_days.h"

namespace orvane {

namespace {

// What the grammar yields, not yet range-checked: month 13 or hour 99 can stand here until a
// caller tests it. The time defaults to midnight for text that holds only a date.
struct Fields {
  int year = 0, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, micro = 0;
  // Tells a written zero offset (Z or +00:00) from no offset at all; only the latter takes the
  // caller's default.
  bool has_offset = false;
  std::int64_t offset_s = 0;   // signed whole seconds
  std::int64_t offset_us = 0;  // signed fraction, same sign
};

bool digit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n ASCII digits at pos. On failure `out` may hold a partial number, so callers give
// up as soon as this returns false.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!digit(s[pos + k])) return false;
    out = out * 10 + (s[pos + k] - '0');
  }
  return true;
}

// Gives the byte index where the date part ends, judged from the shape alone; read_date still has
// to accept what lies before it. The result may exceed the text's length, so read_text clamps it.
// npos means no reading is possible.
std::size_t separator_position(std::string_view s) {
  const std::size_t n = s.size();
  // Seven bytes can only be a bare date, and the one form read_date accepts at that length is
  // 2024W05.
  if (n == 7) return 7;
  if (n > 4 && s[4] == '-') {
    if (n <= 5 || s[5] != 'W') return 10;
    if (n >= 9 && s[8] == '-') {
      if (n == 9) return std::string_view::npos;
      // The hyphen at index 8 is either part of the date or the separator itself. In
      // 2024-W05-10:00 two digits follow it, so the date ends at 8 and the time is 10:00; in
      // 2024-W05-3T10:00 a single digit follows, so the date runs to 10.
      if (n >= 11 && digit(s[10])) return 8;
      return 10;
    }
    return 8;
  }
  if (n > 4 && s[4] == 'W') {
    // Counts the digits after the week number: none ends the date at 7, one is the weekday and
    // ends it at 8.
    std::size_t q = 7;
    while (q < n && digit(s[q])) ++q;
    if (q < 9) return q;
    // A longer run means the separator is itself a digit, and parity settles where it stands, as
    // time groups come in pairs. 2024W0531200 ends at 12, so the date is 2024W05, the separator 3
    // and the time 1200; 2024W05301200 ends at 13, so 3 is the weekday and 0 the separator.
    return q % 2 == 0 ? 7 : 8;
  }
  return 8;
}

// The calendar date of an ISO week date; false when the week does not exist.
bool week_date(int iso_year, int week, int weekday, Fields& f) {
  // The result can fall in a neighbouring calendar year: 9999-W52-6 gives year 10000, which the
  // callers' range checks refuse.
  if (iso_year < 1 || iso_year > 9999 || week < 1 || weekday < 1 || weekday > 7) return false;
  const date::sys_days jan1(date::year(iso_year) / date::January / 1);
  const int jan1_wd = static_cast<int>(date::weekday(jan1).iso_encoding());  // 1..7
  // An ISO year has 53 weeks when it starts on a Thursday, or on a Wednesday in a leap year.
  const bool long_year = jan1_wd == 4 || (jan1_wd == 3 && date::year(iso_year).is_leap());
  if (week > (long_year ? 53 : 52)) return false;
  // Monday of week 1: the week holding the year's first Thursday.
  const date::sys_days week1 = jan1 - date::days(jan1_wd - 1) + date::days(jan1_wd > 4 ? 7 : 0);
  // For 2021, 1 January is a Friday (5): four days back is 28 December, and the added 7 makes 4
  // January the Monday of week 1.
  const date::year_month_day ymd(week1 + date::days((week - 1) * 7 + (weekday - 1)));
  f.year = static_cast<int>(ymd.year());
  f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return true;
}

// Must consume the whole of d; leftover characters make it fail. A hyphen after the year demands
// hyphens throughout, and its absence forbids them, so 2024-0131 is refused.
bool read_date(std::string_view d, Fields& f) {
  int year;
  if (!digits(d, 0, 4, year) || d.size() < 5) return false;
  const bool separated = d[4] == '-';
  std::size_t pos = separated ? 5 : 4;
  if (pos < d.size() && d[pos] == 'W') {
    // A week without a weekday stands for its Monday.
    int week, weekday = 1;
    if (!digits(d, pos + 1, 2, week)) return false;
    pos += 3;
    if (pos < d.size()) {
      if (separated) {
        if (d[pos] != '-') return false;
        ++pos;
      }
      if (!digits(d, pos, 1, weekday)) return false;
      ++pos;
    }
    if (pos != d.size()) return false;
    return week_date(year, week, weekday, f);
  }
  f.year = year;
  if (!digits(d, pos, 2, f.month)) return false;
  pos += 2;
  if (separated) {
    if (pos >= d.size() || d[pos] != '-') return false;
    ++pos;
  }
  if (!digits(d, pos, 2, f.day)) return false;
  return pos + 2 == d.size();
}

// Serves for the time of day and for the offset alike; the groups are two digits each and not
// range-checked here.
struct Clock {
  int h = 0, m = 0, s = 0, us = 0;
  // False once a fraction was read; read_text then allows no stray character before the offset.
  bool ends_with_group = true;
  std::size_t rest = 0;  // characters left after the reading ended
};

// HH[[:]MM[[:]SS]][(.|,)f+]; false for malformed text.
bool read_clock(std::string_view s, Clock& c) {
  int* groups[3] = {&c.h, &c.m, &c.s};
  std::size_t pos = 0;
  bool separated = false;
  for (int i = 0; i < 3; ++i) {
    if (!digits(s, pos, 2, *groups[i])) return false;
    pos += 2;
    if (pos >= s.size()) return true;
    const char ch = s[pos];
    // The character after the hour fixes the style for the whole reading: with a colon there,
    // later groups need colons too.
    if (i == 0) separated = ch == ':';
    if (separated && ch == ':') {
      if (i == 2) return false;
      ++pos;
      continue;
    }
    // A fraction may follow any group, not just the seconds, and counts as a fraction of a second:
    // 10.5 gives hour 10 and 500000 microseconds.
    if (ch == '.' || ch == ',') {
      ++pos;
      int taken = 0;
      while (pos < s.size() && digit(s[pos])) {
        // Digits beyond the sixth are consumed but dropped, so the value is cut, not rounded.
        if (taken < 6) {
          c.us = c.us * 10 + (s[pos] - '0');
          ++taken;
        }
        ++pos;
      }
      if (taken == 0) return false;
      // Scales a short fraction to microseconds: .25 is read as 25 and becomes 250000.
      for (int k = taken; k < 6; ++k) c.us *= 10;
      c.ends_with_group = false;
      c.rest = s.size() - pos;
      return true;
    }
    // One character right before an offset may follow a group; the caller decides.
    if (separated || s.size() - pos == 1) {
      c.rest = s.size() - pos;
      return c.rest == 1;
    }
    if (i == 2) {
      c.rest = s.size() - pos;
      return true;
    }
  }
  return true;
}

// Grammar only; false for text of the wrong shape.
bool read_text(std::string_view s, Fields& f) {
  const std::size_t sep = separator_position(s);
  if (sep == std::string_view::npos) return false;
  if (!read_date(s.substr(0, std::min(sep, s.size())), f)) return false;
  if (s.size() <= sep) return true;
  std::size_t after = sep;
  // No particular separator is demanded, and it may be a multi-byte character, so it is stepped
  // over as a character rather than a byte.
  utf8_next(s, after);
  std::string_view time = s.substr(std::min(after, s.size()));
  const std::size_t tz = time.find_first_of("+-Z");
  Clock c;
  if (!read_clock(time.substr(0, tz), c)) return false;
  f.hour = c.h;
  f.minute = c.m;
  f.second = c.s;
  f.micro = c.us;
  if (tz == std::string_view::npos) return c.rest == 0;
  // One character between the last group and the offset is let through, as in "10:30 +02:00", but
  // not after a fraction.
  if (c.rest > (c.ends_with_group ? 1u : 0u)) return false;
  f.has_offset = true;
  if (time[tz] == 'Z') return tz + 1 == time.size() || time[tz + 1] == '\0';
  Clock o;
  if (!read_clock(time.substr(tz + 1), o) || o.rest != 0) return false;
  const int sign = time[tz] == '-' ? -1 : 1;
  // The groups are summed without limits of their own, so +01:90 is 9000 seconds and prints as
  // +02:30; only the total is checked, by offset_too_big.
  f.offset_s = sign * (static_cast<std::int64_t>(o.h) * 3600 + o.m * 60 + o.s);
  // With zero whole seconds the fraction is dropped, so +00:00:00.5 counts as a zero offset.
  f.offset_us = f.offset_s == 0 ? 0 : sign * o.us;
  return true;
}

std::string two(std::int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

std::string six(std::int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%06lld", static_cast<long long>(v));
  return buf;
}

// Python-style printed timedelta of an offset.
std::string timedelta_text(std::int64_t offset_s, std::int64_t offset_us) {
  __int128 total_us = static_cast<__int128>(offset_s) * 1000000 + offset_us;
  const __int128 day_us = static_cast<__int128>(86400) * 1000000;
  __int128 days = total_us / day_us;
  // Division truncates toward zero, so negative totals are moved down a day to keep the seconds
  // non-negative: -90000 s becomes days=-2, seconds=82800.
  if (total_us % day_us < 0) --days;
  const __int128 rest = total_us - days * day_us;
  const std::int64_t secs = static_cast<std::int64_t>(rest / 1000000),
                     micros = static_cast<std::int64_t>(rest % 1000000);
  std::string out;
  auto part = [&](const char* name, std::int64_t v) {
    if (v == 0) return;
    if (!out.empty()) out += ", ";
    out += std::string(name) + "=" + std::to_string(v);
  };
  part("days", static_cast<std::int64_t>(days));
  part("seconds", secs);
  part("microseconds", micros);
  return "datetime.timedelta(" + (out.empty() ? std::string("0") : out) + ")";
}

// Exactly 24 hours is already too much, in either direction.
bool offset_too_big(const Fields& f) { return f.offset_s >= 86400 || f.offset_s <= -86400; }

// The month is tested before civil_days_in_month, which needs 1..12. The clock fields need no
// lower bound, as they are read from unsigned digits.
bool fields_in_range(const Fields& f) {
  if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12) return false;
  const int max_day = static_cast<int>(civil_days_in_month(f.year, static_cast<unsigned>(f.month)));
  return f.day >= 1 && f.day <= max_day && f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

bool instant_in_years_1_to_9999(SysMicros instant) {
  const auto first = SysMicros(date::sys_days(date::year(1) / 1 / 1));
  const auto end = SysMicros(date::sys_days(date::year(10000) / 1 / 1));
  return instant >= first && instant < end;
}

// Wall clock minus offset: 10:00 at +02:00 is 08:00 UTC. The fields must have passed the range
// checks first.
SysMicros instant_of(const Fields& f) {
  const date::sys_days day(date::year(f.year) / date::month(static_cast<unsigned>(f.month)) /
                           date::day(static_cast<unsigned>(f.day)));
  return SysMicros(day) + std::chrono::hours(f.hour) + std::chrono::minutes(f.minute) + std::chrono::seconds(f.second) +
         Micros(f.micro) - std::chrono::seconds(f.offset_s) - Micros(f.offset_us);
}

}  // namespace

// The checks run in a fixed order and the first failure decides the message: shape, then offset,
// then year down to second.
Result<BackupDateTime> backup_parse_datetime(std::string_view text, std::int32_t default_offset_s) {
  Fields f;
  if (utf8_char_count(text) < 7 || !read_text(text, f))
    return core_error_value("Invalid isoformat string: " + text_quoted_form(text));
  if (f.has_offset && offset_too_big(f))
    return core_error_value(
        "offset must be a timedelta strictly between -timedelta(hours=24) and timedelta(hours=24), not " +
        timedelta_text(f.offset_s, f.offset_us) + ".");
  if (f.year == 0) return core_error_value("year 0 is out of range");
  // Four digits cannot exceed 9999; a week date that spills into the next year can.
  if (f.year < 1 || f.year > 9999) return core_error_value("year must be in 1..9999, not " + std::to_string(f.year));
  if (f.month < 1 || f.month > 12) return core_error_value("month must be in 1..12");
  // Year and month have passed and the clock fields are left at zero, so only the day can fail
  // here.
  if (!fields_in_range(Fields{f.year, f.month, f.day})) return core_error_value("day is out of range for month");
  if (f.hour > 23) return core_error_value("hour must be in 0..23");
  if (f.minute > 59) return core_error_value("minute must be in 0..59");
  if (f.second > 59) return core_error_value("second must be in 0..59");
  if (!f.has_offset) f.offset_s = default_offset_s;

  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  std::string out = buf;
  if (f.micro) out.append(".").append(six(f.micro));
  // The sign is split off first, so the divisions work on a non-negative amount: -19800 gives 5
  // and 30, written -05:30.
  const bool negative = f.offset_s < 0 || (f.offset_s == 0 && f.offset_us < 0);
  const std::int64_t a = negative ? -f.offset_s : f.offset_s;
  const std::int64_t aus = negative ? -f.offset_us : f.offset_us;
  out.append(negative ? "-" : "+").append(two(a / 3600)).append(":").append(two(a / 60 % 60));
  // Seconds are also written when only a fraction is present, since the fraction must follow them.
  if (a % 60 != 0 || aus != 0) out.append(":").append(two(a % 60));
  if (aus != 0) out.append(".").append(six(aus));
  // The written year may lie in range while the instant does not (1 January of year 1 at
  // +14:00): nothing that places the time in another offset could read it.
  const SysMicros instant = instant_of(f);
  if (!instant_in_years_1_to_9999(instant)) return core_error_overflow("date value out of range");
  return BackupDateTime{out, instant};
}

// Unlike the backup reader, an oversized offset or a field out of range gets the same message as
// malformed text.
Result<std::optional<SysMicros>> sync_read_iso_time(const Json& value, std::optional<std::int32_t> now_offset_s) {
  if (!json_truthy(&value)) return std::optional<SysMicros>();
  if (!value.is_string()) return core_error_type("fromisoformat: argument must be str");
  const std::string& text = value.get_ref<const std::string&>();
  Fields f;
  if (utf8_char_count(text) < 7 || !read_text(text, f) || !fields_in_range(f) || (f.has_offset && offset_too_big(f)))
    return core_error_value("Invalid isoformat string: " + text_quoted_form(text, QuoteRules::Sync));
  if (!f.has_offset) {
    if (now_offset_s) {
      f.offset_s = *now_offset_s;
    } else {
      // The fallback is the machine's offset at this moment, not at the time being read, and zero
      // if it cannot be had.
      const auto secs = date::floor<std::chrono::seconds>(timeutil_clock_now()).time_since_epoch().count();
      f.offset_s = timeutil_local_offset_at(secs).value_or(0);
    }
  }
  const SysMicros instant = instant_of(f);
  if (!instant_in_years_1_to_9999(instant)) return core_error_overflow("date value out of range");
  return std::optional<SysMicros>(instant);
}

}  // namespace orvane

namespace orvane {

namespace {

std::int32_t naive_offset(std::optional<std::int32_t> now_offset_s) {
  if (now_offset_s) return *now_offset_s;
  const auto secs = date::floor<std::chrono::seconds>(timeutil_clock_now()).time_since_epoch().count();
  return timeutil_local_offset_at(secs).value_or(0);
}

}  // namespace

std::string sync_utc_text(SysMicros instant) {
  // Flooring keeps the time of day non-negative before 1970 too: one microsecond before the epoch
  // prints as 1969-12-31T23:59:59.999Z.
  const auto day = date::floor<date::days>(instant);
  const date::year_month_day ymd(day);
  const auto since = instant - day;
  const auto total_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  char buf[128];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(total_ms / 3600000), static_cast<long long>(total_ms / 60000 % 60),
                static_cast<long long>(total_ms / 1000 % 60), static_cast<long long>(total_ms % 1000));
  return buf;
}

// Only the offset of `now` is kept; its instant is discarded. Arguments that are not an object
// count as having no `now`.
Result<std::optional<std::int32_t>> sync_args_now(const Json& args) {
  if (!args.is_object()) return std::optional<std::int32_t>();
  auto it = args.find("now");
  if (it == args.end() || it->is_null()) return std::optional<std::int32_t>();
  if (!it->is_string()) return core_error_bad_arguments("'now' must be ISO text");
  ORV_ASSIGN(AwareTime now, timeutil_parse_iso(it->get_ref<const std::string&>(), 0));
  return std::optional<std::int32_t>(now.offset_s);
}

Result<std::optional<std::string>> sync_remote_time(const Json& value, bool utc,
                                                    std::optional<std::int32_t> now_offset_s) {
  ORV_ASSIGN(std::optional<SysMicros> instant, sync_read_iso_time(value, now_offset_s));
  if (!instant) return std::optional<std::string>();
  if (utc) return std::optional<std::string>(sync_utc_text(*instant));
  const auto secs = date::floor<std::chrono::seconds>(*instant).time_since_epoch().count();
  // The offset is the one in force at the instant itself, so a summer time read in winter keeps
  // its summer offset; the `now` offset is only a fallback.
  const std::int32_t offset = timeutil_local_offset_at(secs).value_or(naive_offset(now_offset_s));
  if (offset >= 86400 || offset <= -86400) return core_error_overflow("date value out of range");
  const AwareTime local{*instant, offset};
  // The instant is in range, but its local wall clock may not be: 9999-12-31T23:00Z at +02:00
  // falls in year 10000.
  if (!instant_in_years_1_to_9999(SysMicros(local.wall().time_since_epoch())))
    return core_error_overflow("date value out of range");
  return std::optional<std::string>(timeutil_isoformat(local));
}

Result<std::optional<std::string>> sync_cursor_back(const Json& value, std::optional<std::int32_t> now_offset_s) {
  ORV_ASSIGN(std::optional<SysMicros> instant, sync_read_iso_time(value, now_offset_s));
  if (!instant) return std::optional<std::string>();
  const SysMicros earlier = *instant - std::chrono::seconds(10);
  // The subtraction can leave the range: five seconds into year 1 would land in year 0.
  if (!instant_in_years_1_to_9999(earlier)) return core_error_overflow("date value out of range");
  return std::optional<std::string>(sync_utc_text(earlier));
}

}  // namespace orvane

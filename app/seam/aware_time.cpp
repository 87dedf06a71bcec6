/*
 * Turns instants into local wall clocks, and both into ISO text and back. One replaceable clock,
 * kept behind a mutex, supplies the current time, and local_offset_at is the single place that
 * asks the system for its zone. The writer appends digits straight into the caller's string, while
 * the reader walks a cursor over the text and raises on the first character that does not fit.
 * local_at goes the hard way round, from a wall clock to an instant, by trying offsets until one
 * agrees with the zone.
 */
#include "seam/aware_time.h"

#include <ctime>
#include <mutex>

#include "core/rules/timeutil.h"
#include "library_core.hpp"

namespace timefmt {

namespace {

using std::chrono::seconds;

// Writes the last two decimal digits of a value that is not negative, so a year such as 2025 takes
// two calls: 2025 / 100 gives "20" and 2025 itself gives "25".
void two(std::string& out, long v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void append_offset(std::string& out, std::int32_t offset_s) {
  out += offset_s < 0 ? '-' : '+';
  // The sign is already written, so the parts come from the magnitude: -12600 gives 3 hours and 30
  // minutes, "-03:30". Seconds follow only when they are not zero.
  long a = offset_s < 0 ? -static_cast<long>(offset_s) : offset_s;
  two(out, a / 3600);
  out += ':';
  two(out, a / 60 % 60);
  if (a % 60) {
    out += ':';
    two(out, a % 60);
  }
}

// Written in place: lists of thousands of tasks carry three times each to the core.
void append_wall(std::string& out, const WallMicros& wall) {
  // Flooring goes toward the earlier day, so the time of day left over is never negative, even
  // before 1970.
  auto day = date::floor<date::days>(wall);
  date::year_month_day ymd(day);
  auto tod = wall - day;
  long long us = tod.count();
  long long secs = us / 1000000, frac = us % 1000000;
  int y = static_cast<int>(ymd.year());
  two(out, y / 100);
  two(out, y);
  out += '-';
  two(out, static_cast<unsigned>(ymd.month()));
  out += '-';
  two(out, static_cast<unsigned>(ymd.day()));
  out += 'T';
  two(out, static_cast<long>(secs / 3600));
  out += ':';
  two(out, static_cast<long>(secs / 60 % 60));
  out += ':';
  two(out, static_cast<long>(secs % 60));
  if (frac) {
    out += '.';
    // Leading zeros are kept by position: 1500 microseconds come out as ".001500".
    for (long long unit = 100000; unit >= 1; unit /= 10) out += static_cast<char>('0' + frac / unit % 10);
  }
}

}  // namespace

void append_iso(std::string& out, const AwareDateTime& value) {
  append_wall(out, value.wall);
  append_offset(out, value.offset_s);
}

namespace {

// Reads ISO-8601 text; a small cursor over the text that fails on the first surprise.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return i_ == s_.size(); }
  // The end of the text reads as '\0', which is neither a digit nor a separator, so the other
  // readers fail there without a bounds check of their own.
  char peek() const { return done() ? '\0' : s_[i_]; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // Takes exactly n digits. On failure the cursor stays where it stopped, so a caller has to give
  // up rather than try another form.
  bool digits(int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k) {
      char c = peek();
      if (c < '0' || c > '9') return false;
      out = out * 10 + (c - '0');
      ++i_;
    }
    return true;
  }
  bool is_digit() const { return peek() >= '0' && peek() <= '9'; }
  // One or more digits; the first six make microseconds.
  bool fraction(long& us) {
    if (!is_digit()) return false;
    us = 0;
    int n = 0;
    while (is_digit()) {
      // Digits past the sixth are consumed but dropped, and shorter fractions are filled up below:
      // "5" gives 500000, "1234567" gives 123456.
      if (n < 6) us = us * 10 + (peek() - '0');
      ++n;
      ++i_;
    }
    for (; n < 6; ++n) us *= 10;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// What now is: the system clock unless a test put one of its own in place.
struct ClockState {
  std::mutex mu;
  ClockFn clock;
};

ClockState& clock_state() {
  static ClockState s;
  return s;
}

SysMicros clock_now() {
  ClockState& s = clock_state();
  // The clock is copied under the lock and called after it is let go, so a clock that itself calls
  // set_clock does not deadlock.
  ClockFn clock;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    clock = s.clock;
  }
  if (clock) return clock();
  return date::floor<Micros>(std::chrono::system_clock::now());
}

}  // namespace

void invalid_iso(std::string_view text) {
  throw orvane_core::ValueError(ORVANE_ERR_VALUE, "Invalid isoformat string: '" + std::string(text) + "'");
}

ClockFn set_clock(ClockFn clock) {
  ClockState& s = clock_state();
  std::lock_guard<std::mutex> lock(s.mu);
  std::swap(s.clock, clock);
  return clock;
}

std::int32_t local_offset_at(SysMicros instant, std::optional<std::string>* abbrev) {
  orvane::timeutil_read_zone_if_changed();
  // Floored, not truncated: half a second before 1970 belongs to second -1, not to second 0.
  std::time_t t = static_cast<std::time_t>(date::floor<seconds>(instant).time_since_epoch().count());
  std::tm tm{};
  // An instant the system cannot convert counts as UTC without an abbreviation.
  if (!localtime_r(&t, &tm)) {
    if (abbrev) abbrev->reset();
    return 0;
  }
  if (abbrev) {
    if (tm.tm_zone && *tm.tm_zone) *abbrev = std::string(tm.tm_zone);
    else abbrev->reset();
  }
  return static_cast<std::int32_t>(tm.tm_gmtoff);
}

AwareDateTime at_local_offset(SysMicros instant) {
  AwareDateTime out;
  out.offset_s = local_offset_at(instant, &out.abbrev);
  out.wall = WallMicros(instant.time_since_epoch() + seconds(out.offset_s));
  return out;
}

AwareDateTime at_zone(SysMicros instant, const FixedZone& zone) {
  return {WallMicros(instant.time_since_epoch() + seconds(zone.offset_s)), zone.offset_s, zone.abbrev};
}

AwareDateTime now_local() { return at_local_offset(clock_now()); }

SysMicros now_instant() { return clock_now(); }

std::string to_iso(const AwareDateTime& value) {
  std::string out;
  // Date, time, six fraction digits and an offset in hours and minutes come to 32 characters; only
  // an offset with seconds is longer.
  out.reserve(32);
  append_iso(out, value);
  return out;
}

std::string to_iso(const NaiveDateTime& value) { return to_iso(AwareDateTime{value, now_local().offset_s, {}}); }

std::optional<std::string> to_iso(const std::optional<AwareDateTime>& value) {
  if (!value) return std::nullopt;
  return to_iso(*value);
}

std::optional<AwareDateTime> parse_iso(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Reader r(text);
  int y, mo, d, h = 0, mi = 0, se = 0;
  long us = 0;
  if (!r.digits(4, y) || !r.eat('-') || !r.digits(2, mo) || !r.eat('-') || !r.digits(2, d)) invalid_iso(text);
  date::year_month_day ymd{date::year(y), date::month(static_cast<unsigned>(mo)), date::day(static_cast<unsigned>(d))};
  // ok() refuses dates the calendar lacks, such as 30 February; year 0 is refused separately.
  if (y < 1 || !ymd.ok()) invalid_iso(text);
  // Stays empty when the text names no offset, which keeps that case apart from "Z" or "+00:00",
  // where it is 0.
  std::optional<std::int32_t> offset;
  if (!r.done()) {
    if (!r.eat('T') && !r.eat(' ')) invalid_iso(text);
    if (!r.digits(2, h)) invalid_iso(text);
    // Minutes and seconds may be missing and then count as zero, so "2025-03-01T09" is nine
    // o'clock.
    if (r.eat(':')) {
      if (!r.digits(2, mi)) invalid_iso(text);
      if (r.eat(':')) {
        if (!r.digits(2, se)) invalid_iso(text);
        if ((r.eat('.') || r.eat(',')) && !r.fraction(us)) invalid_iso(text);
      }
    }
    if (h > 23 || mi > 59 || se > 59) invalid_iso(text);
    if (r.eat('Z')) {
      offset = 0;
    } else if (r.peek() == '+' || r.peek() == '-') {
      // The sign applies to the whole sum, not to the hours alone: "-05:30" is -(18000 + 1800) =
      // -19800 seconds.
      int sign = r.peek() == '-' ? -1 : 1;
      r.eat(r.peek());
      int oh, om = 0, os = 0;
      long ous = 0;
      if (!r.digits(2, oh)) invalid_iso(text);
      // Accepts "+05", "+05:30", "+05:30:15" and, without a colon, "+0530"; seconds are read only
      // in the colon form.
      if (r.eat(':')) {
        if (!r.digits(2, om)) invalid_iso(text);
        if (r.eat(':')) {
          if (!r.digits(2, os)) invalid_iso(text);
          if (r.eat('.') && !r.fraction(ous)) invalid_iso(text);
        }
      } else if (r.is_digit() && !r.digits(2, om)) {
        invalid_iso(text);
      }
      if (oh > 23 || om > 59 || os > 59) invalid_iso(text);
      // Sub-second offsets are read but cannot be kept: only whole seconds cross the seam.
      offset = sign * (oh * 3600 + om * 60 + os);
    }
    if (!r.done()) invalid_iso(text);
  }
  AwareDateTime out;
  out.wall = WallMicros(date::local_days(ymd).time_since_epoch()) + std::chrono::hours(h) + std::chrono::minutes(mi) +
             seconds(se) + Micros(us);
  out.offset_s = offset ? *offset : now_local().offset_s;
  return out;
}

std::optional<AwareDateTime> parse_iso(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_iso(std::string_view(*text));
}

AwareDateTime local_due(const AwareDateTime& due, const std::optional<FixedZone>& tz) {
  FixedZone zone = tz ? *tz : now_local().zone();
  return AwareDateTime{due.wall, zone.offset_s, std::move(zone.abbrev)};
}

AwareDateTime local_at(const date::year_month_day& day, int hour, int minute, int second) {
  if (hour < 0 || hour > 23) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "hour must be in 0..23");
  if (minute < 0 || minute > 59) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "minute must be in 0..59");
  if (second < 0 || second > 59) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "second must be in 0..59");
  if (!day.ok()) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "day is out of range for month");
  const WallMicros wall = WallMicros(date::local_days(day).time_since_epoch()) + std::chrono::hours(hour) +
                          std::chrono::minutes(minute) + seconds(second);
  // The offsets in force a day either side bracket any change near this wall clock.
  const SysMicros as_utc(wall.time_since_epoch());
  // The wall clock read as if it were UTC is less than a day from the true instant, because
  // offsets are smaller than that. One day to each side therefore falls before and after a change
  // at this wall clock.
  const std::int32_t before = local_offset_at(as_utc - date::days(1));
  const std::int32_t after = local_offset_at(as_utc + date::days(1));
  // Say the clock jumps from +01:00 to +02:00 at 02:00 and 02:30 is asked for. Offset +01:00 gives
  // 01:30 UTC, where +02:00 is in force; +02:00 gives 00:30 UTC, where +01:00 is. Neither fits, so
  // the first is used and shown as 03:30 at +02:00.
  auto instant_at = [&](std::int32_t offset) { return SysMicros(wall.time_since_epoch() - seconds(offset)); };
  // An offset fits when the zone has it in force at the instant it gives; the earlier one wins,
  // so a repeated wall clock gives its first occurrence.
  for (std::int32_t offset : {before, after})
    if (local_offset_at(instant_at(offset)) == offset) return at_local_offset(instant_at(offset));
  // A skipped wall clock: read at the offset before the change, shown at the one after it.
  return at_local_offset(instant_at(before));
}


}  // namespace timefmt

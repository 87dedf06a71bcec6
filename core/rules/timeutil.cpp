#include "core/rules/timeutil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/args.h"
#include "core/base/text_trim.h"
#include "core/rules/civil_days.h"

namespace orvane {

namespace {

using std::chrono::seconds;

constexpr std::int32_t kMaxOffsetS = 86399;
constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;

// Wall clocks from 0001-01-01T00:00 up to, not including, 10000-01-01T00:00.
constexpr std::int64_t kFirstWallUs = date::local_days(date::year(1) / 1 / 1).time_since_epoch().count() *
                                      kMicrosPerDay;
constexpr std::int64_t kEndWallUs = date::local_days(date::year(10000) / 1 / 1).time_since_epoch().count() *
                                    kMicrosPerDay;

// Compared on raw counts, so an instant far outside the calendar cannot wrap into range.
bool wall_in_range(SysMicros instant, std::int32_t offset_s) {
  std::int64_t wall_us = 0;
  if (__builtin_add_overflow(instant.time_since_epoch().count(), static_cast<std::int64_t>(offset_s) * 1000000,
                             &wall_us))
    return false;
  return wall_us >= kFirstWallUs && wall_us < kEndWallUs;
}

bool offset_valid(std::int64_t offset_s) { return offset_s >= -kMaxOffsetS && offset_s <= kMaxOffsetS; }

CoreError err_invalid_iso(std::string_view text) {
  return core_error_value("Invalid isoformat string: '" + std::string(text) + "'");
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` ASCII digits at `pos`; advances past them.
std::optional<int> take_digits(std::string_view s, std::size_t& pos, std::size_t count) {
  if (s.size() - pos < count) return std::nullopt;
  int value = 0;
  for (std::size_t end = pos + count; pos < end; ++pos) {
    if (!is_digit(s[pos])) return std::nullopt;
    value = value * 10 + (s[pos] - '0');
  }
  return value;
}

// YYYY-MM-DD and nothing else, a date that exists.
std::optional<date::year_month_day> parse_date_part(std::string_view s) {
  std::size_t pos = 0;
  auto y = take_digits(s, pos, 4);
  if (!y || pos == s.size() || s[pos++] != '-') return std::nullopt;
  auto m = take_digits(s, pos, 2);
  if (!m || pos == s.size() || s[pos++] != '-') return std::nullopt;
  auto d = take_digits(s, pos, 2);
  if (!d || pos != s.size()) return std::nullopt;
  date::year_month_day ymd{date::year(*y), date::month(static_cast<unsigned>(*m)),
                           date::day(static_cast<unsigned>(*d))};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

// One or more digits to the end of s; the first six are the microseconds, the rest dropped.
std::optional<int> parse_fraction(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int micros = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!is_digit(s[i])) return std::nullopt;
    if (i < 6) micros = micros * 10 + (s[i] - '0');
  }
  for (std::size_t i = s.size(); i < 6; ++i) micros *= 10;
  return micros;
}

// HH[:MM[:SS[{.,}fraction]]] as the time since midnight.
std::optional<Micros> parse_clock(std::string_view s) {
  std::size_t pos = 0;
  auto hour = take_digits(s, pos, 2);
  if (!hour) return std::nullopt;
  int minute = 0, second = 0, micros = 0;
  if (pos < s.size() && s[pos] == ':') {
    auto m = take_digits(s, ++pos, 2);
    if (!m) return std::nullopt;
    minute = *m;
    if (pos < s.size() && s[pos] == ':') {
      auto sec = take_digits(s, ++pos, 2);
      if (!sec) return std::nullopt;
      second = *sec;
      if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
        auto f = parse_fraction(s.substr(pos + 1));
        if (!f) return std::nullopt;
        micros = *f;
        pos = s.size();
      }
    }
  }
  if (pos != s.size() || *hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return std::chrono::hours(*hour) + std::chrono::minutes(minute) + seconds(second) + Micros(micros);
}

// Z, or a sign and HH[[:]MM[[:]SS]]; a lone ':' is ignored and text after the seconds unread.
std::optional<std::int32_t> parse_offset(std::string_view s) {
  if (s == "Z" || s == "z") return 0;
  if (s.empty() || (s[0] != '+' && s[0] != '-')) return std::nullopt;
  std::size_t pos = 1;
  auto hours = take_digits(s, pos, 2);
  if (!hours) return std::nullopt;
  int parts[2] = {0, 0};  // minutes, seconds
  for (int& part : parts) {
    if (pos < s.size() && s[pos] == ':') ++pos;
    if (pos == s.size()) break;
    auto value = take_digits(s, pos, 2);
    if (!value) return std::nullopt;
    part = *value;
  }
  std::int32_t total = *hours * 3600 + parts[0] * 60 + parts[1];
  if (total > kMaxOffsetS) return std::nullopt;
  return s[0] == '-' ? -total : total;
}

// Whether the text has the shape of the common form below (digits and separators).
#if defined(__SSE2__)
// Whether the sixteen bytes at p hold a digit where `digits` has a byte set and `a` or `b`
// elsewhere.
bool shape_of_sixteen(const char* p, __m128i digits, __m128i a, __m128i b) {
  const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i d = _mm_sub_epi8(w, _mm_set1_epi8('0'));
  const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i is_mark = _mm_or_si128(_mm_cmpeq_epi8(w, a), _mm_cmpeq_epi8(w, b));
  const __m128i fits = _mm_or_si128(_mm_and_si128(is_digit, digits), _mm_andnot_si128(digits, is_mark));
  return _mm_movemask_epi8(fits) == 0xffff;
}
#endif

bool common_form_shape(std::string_view s) {
  if (s.size() != 25) return false;
  const char* p = s.data();
#if defined(__SSE2__)
  // Two overlapping loads of sixteen bytes: listings read three of these per row, and the
  // overview as many again.
  const __m128i digits_0 = _mm_setr_epi8(-1, -1, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1);
  const __m128i marks_0 = _mm_setr_epi8(0, 0, 0, 0, '-', 0, 0, '-', 0, 0, 'T', 0, 0, ':', 0, 0);
  // Bytes 9 .. 24: ...:SS±HH:MM
  const __m128i digits_9 = _mm_setr_epi8(-1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1);
  const __m128i plus_9 = _mm_setr_epi8(0, 'T', 0, 0, ':', 0, 0, ':', 0, 0, '+', 0, 0, ':', 0, 0);
  const __m128i minus_9 = _mm_setr_epi8(0, 'T', 0, 0, ':', 0, 0, ':', 0, 0, '-', 0, 0, ':', 0, 0);
  return shape_of_sixteen(p, digits_0, marks_0, marks_0) && shape_of_sixteen(p + 9, digits_9, plus_9, minus_9);
#endif
  // Spelled out: a loop over positions costs more than the rest of the reading.
  auto d = [p](int i) { return static_cast<unsigned char>(p[i] - '0') <= 9; };
  return d(0) && d(1) && d(2) && d(3) && p[4] == '-' && d(5) && d(6) && p[7] == '-' && d(8) && d(9) && p[10] == 'T' &&
         d(11) && d(12) && p[13] == ':' && d(14) && d(15) && p[16] == ':' && d(17) && d(18) &&
         (p[19] == '+' || p[19] == '-') && d(20) && d(21) && p[22] == ':' && d(23) && d(24);
}

// YYYY-MM-DDTHH:MM:SS±HH:MM, the form the application sends, read in one pass with the same
// checks as the general reading below; nullopt for any other shape.
// The fields of a text of the common form, and whether they name a time.
struct CommonFields {
  int year;
  unsigned month, day;
  int hour, minute, second;
  std::int32_t offset;  // unsigned; the text's sign is at [19]
  bool valid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= civil_days_in_month(year, month) && hour <= 23 &&
           minute <= 59 && second <= 59 && offset <= kMaxOffsetS;
  }
};

CommonFields common_fields(std::string_view s) {
  const char* p = s.data();
  auto two = [p](int i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
  return CommonFields{two(0) * 100 + two(2),   static_cast<unsigned>(two(5)), static_cast<unsigned>(two(8)), two(11),
                      two(14),                 two(17),                       two(20) * 3600 + two(23) * 60};
}

std::optional<std::optional<AwareTime>> parse_iso_common_form(std::string_view s) {
  if (!common_form_shape(s)) return std::nullopt;
  const CommonFields f = common_fields(s);
  if (!f.valid()) return std::optional<AwareTime>();
  const std::int64_t wall_s = civil_to_days(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
  const WallMicros wall{Micros(wall_s * 1000000)};
  return std::optional<AwareTime>(AwareTime::from_wall(wall, s[19] == '-' ? -f.offset : f.offset));
}

// The grammar on already-trimmed text; nullopt for any refusal.
std::optional<AwareTime> parse_iso_trimmed(std::string_view s, std::int32_t default_offset_s) {
  if (auto common = parse_iso_common_form(s)) return *common;
  // Plain loops: find_first_of/find_last_of search the character set once per byte.
  std::size_t split = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == 'T' || s[i] == 't' || s[i] == ' ') {
      split = i;
      break;
    }
  auto ymd = parse_date_part(s.substr(0, split));
  if (!ymd) return std::nullopt;
  WallMicros wall{date::local_days(*ymd)};
  if (split == std::string_view::npos) return AwareTime::from_wall(wall, default_offset_s);

  std::string_view time = s.substr(split + 1);
  std::size_t mark = std::string_view::npos;
  for (std::size_t i = time.size(); i-- > 0;)
    if (time[i] == '+' || time[i] == '-' || time[i] == 'Z' || time[i] == 'z') {
      mark = i;
      break;
    }
  std::int32_t offset_s = default_offset_s;
  if (mark != std::string_view::npos && mark > 0) {
    auto offset = parse_offset(time.substr(mark));
    if (!offset) return std::nullopt;
    offset_s = *offset;
    time = time.substr(0, mark);
  }
  auto clock = parse_clock(time);
  if (!clock) return std::nullopt;
  return AwareTime::from_wall(wall + *clock, offset_s);
}

// "mon" or "sun" in any ASCII case, as a weekday number.
std::optional<int> parse_week_day(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "mon") return 0;
  if (lower == "sun") return 6;
  return std::nullopt;
}

// An optional '+' and ASCII digits, within an unsigned 32-bit number.
std::optional<std::uint32_t> parse_unsigned32(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string offset_text(std::int32_t offset_s) {
  char sign = offset_s < 0 ? '-' : '+';
  std::int32_t a = offset_s < 0 ? -offset_s : offset_s;
  char buf[16];
  if (a % 60 == 0) std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, a / 3600, a / 60 % 60);
  else std::snprintf(buf, sizeof buf, "%c%02d:%02d:%02d", sign, a / 3600, a / 60 % 60, a % 60);
  return buf;
}

std::int64_t unix_seconds(SysMicros instant) { return date::floor<seconds>(instant).time_since_epoch().count(); }

// The local zone's offset at the instant of `wall` read in `offset_s`, when it is that offset.
bool local_zone_agrees(WallMicros wall, std::int32_t offset_s) {
  return timeutil_local_offset_at(unix_seconds(AwareTime::from_wall(wall, offset_s).instant)) == offset_s;
}

}  // namespace

CoreError timeutil_err_date_range() { return core_error_value("date value out of range"); }

Result<AwareTime> timeutil_parse_iso(std::string_view text, std::int32_t default_offset_s) {
  // The common form starts and ends with a digit, so trimming would leave it as it is.
  if (auto common = parse_iso_common_form(text)) {
    if (!*common) return err_invalid_iso(text);
    return **common;
  }
  auto t = parse_iso_trimmed(text_trim_unicode(text), default_offset_s);
  if (!t) return err_invalid_iso(text);
  return *t;
}

bool timeutil_isoformat_is(std::string_view text, const AwareTime& t) {
  // The common form with whole-minute offsets is written back field for field, except a year
  // 0, offset minutes past 59 (read as more hours) and "-00:00" (written "+00:00").
  // The text was read as `t`, so a text of this shape was read field for field.
  if (!common_form_shape(text) || (text[19] == '-' && t.offset_s == 0)) return false;
  return text.substr(0, 4) != "0000" && text[23] <= '5';
}

bool timeutil_is_isoformat_text(std::string_view text) {
  // What parse_iso_common_form and timeutil_isoformat_is decide together, without making the
  // time: a listing asks it of three times in each of a hundred thousand rows.
  if (!common_form_shape(text) || !common_fields(text).valid()) return false;
  if (text[19] == '-' && text.substr(20) == "00:00") return false;
  return text.substr(0, 4) != "0000" && text[23] <= '5';
}

Result<AwareTime> timeutil_parse_iso_at(std::string_view text, std::int32_t offset_s) {
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(text, offset_s));
  return timeutil_from_unix_offset(t.instant, offset_s);
}

std::string timeutil_date_text(const date::year_month_day& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

namespace {

// The general form, for times a fixed-width field cannot hold (years outside 1..9999, offsets
// of a hundred hours or more).
std::string isoformat_general(const AwareTime& t) {
  WallMicros wall = t.wall();
  auto day = date::floor<date::days>(wall);
  date::hh_mm_ss<Micros> clock(wall - day);
  char buf[32];
  std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d", static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
  std::string out = timeutil_date_text(date::year_month_day(day)) + buf;
  if (auto micros = clock.subseconds().count(); micros != 0) {
    std::snprintf(buf, sizeof buf, ".%06d", static_cast<int>(micros));
    out += buf;
  }
  return out + offset_text(t.offset_s);
}

char* put_digits(char* p, std::int64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return p + width;
}

}  // namespace

// Listings format two or three times per row: fixed-width fields into a buffer, no snprintf.
void timeutil_isoformat_append(std::string& out, const AwareTime& t) {
  constexpr std::int64_t kLimitOffsetS = 100 * 3600;
  const std::int64_t offset = t.offset_s;
  std::int64_t wall_us = 0;
  if (offset <= -kLimitOffsetS || offset >= kLimitOffsetS ||
      __builtin_add_overflow(t.instant.time_since_epoch().count(), offset * 1000000, &wall_us) ||
      wall_us < kFirstWallUs || wall_us >= kEndWallUs) {
    out += isoformat_general(t);
    return;
  }
  std::int64_t days = wall_us / kMicrosPerDay, in_day = wall_us % kMicrosPerDay;
  if (in_day < 0) {
    in_day += kMicrosPerDay;
    --days;
  }
  const date::year_month_day ymd{date::sys_days(date::days(days))};
  char buf[40];
  char* p = put_digits(buf, static_cast<int>(ymd.year()), 4);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(ymd.month()), 2);
  *p++ = '-';
  p = put_digits(p, static_cast<unsigned>(ymd.day()), 2);
  *p++ = 'T';
  const std::int64_t secs = in_day / 1000000, micros = in_day % 1000000;
  p = put_digits(p, secs / 3600, 2);
  *p++ = ':';
  p = put_digits(p, secs / 60 % 60, 2);
  *p++ = ':';
  p = put_digits(p, secs % 60, 2);
  if (micros != 0) {
    *p++ = '.';
    p = put_digits(p, micros, 6);
  }
  *p++ = offset < 0 ? '-' : '+';
  const std::int64_t a = offset < 0 ? -offset : offset;
  p = put_digits(p, a / 3600, 2);
  *p++ = ':';
  p = put_digits(p, a / 60 % 60, 2);
  if (a % 60 != 0) {
    *p++ = ':';
    p = put_digits(p, a % 60, 2);
  }
  out.append(buf, static_cast<std::size_t>(p - buf));
}

std::string timeutil_isoformat(const AwareTime& t) {
  std::string out;
  timeutil_isoformat_append(out, t);
  return out;
}

Result<AwareTime> timeutil_to_local(const AwareTime& t, std::int32_t offset_s) {
  if (offset_s == t.offset_s) return t;
  AwareTime moved = AwareTime::from_wall(t.wall(), offset_s);
  return timeutil_from_unix_offset(moved.instant, offset_s);
}

AwareTime timeutil_start_of_day(const AwareTime& t) {
  return AwareTime::from_wall(date::floor<date::days>(t.wall()), t.offset_s);
}

Result<AwareTime> timeutil_add_days(const AwareTime& t, std::int64_t days) {
  std::int64_t shift = 0, moved = 0;
  if (__builtin_mul_overflow(days, kMicrosPerDay, &shift) ||
      __builtin_add_overflow(t.instant.time_since_epoch().count(), shift, &moved))
    return timeutil_err_date_range();
  return timeutil_from_unix_offset(SysMicros(Micros(moved)), t.offset_s);
}

Result<date::year_month_day> timeutil_parse_date(std::string_view text) {
  ORV_ASSIGN(AwareTime t, timeutil_parse_iso(text, 0));
  return t.local_date();
}

Result<std::vector<date::year_month_day>> timeutil_parse_date_list(const Json& array, std::string_view key) {
  auto not_a_list = [&] {
    return core_error_bad_arguments("'" + std::string(key) + "' must be a list of YYYY-MM-DD strings");
  };
  // Checked here: iterating a non-array Json would visit object members or the value itself.
  if (!array.is_array()) return not_a_list();
  std::vector<date::year_month_day> dates;
  dates.reserve(array.size());
  for (const Json& element : array) {
    if (!element.is_string()) return not_a_list();
    ORV_ASSIGN(auto d, timeutil_parse_date(element.get_ref<const std::string&>()));
    dates.push_back(d);
  }
  return dates;
}

WeekStart timeutil_parse_week_start(const std::optional<std::string>& text) {
  const WeekStart fallback;
  if (!text) return fallback;
  std::string_view s = text_trim_unicode(*text);
  std::size_t at = s.find('@');
  if (at == std::string_view::npos) return fallback;
  auto first_weekday = parse_week_day(s.substr(0, at));
  auto hour = parse_unsigned32(s.substr(at + 1));
  if (!first_weekday || !hour || *hour < 6 || *hour > 12) return fallback;
  return {*first_weekday, static_cast<int>(*hour)};
}

int timeutil_weekday(const date::year_month_day& d) {
  return static_cast<int>(date::weekday(date::sys_days(d)).iso_encoding()) - 1;
}

Result<AwareTime> timeutil_start_of_week(const AwareTime& t, int first_weekday) {
  int back = ((timeutil_weekday(t.local_date()) - first_weekday) % 7 + 7) % 7;
  return timeutil_add_days(timeutil_start_of_day(t), -back);
}

bool timeutil_in_range(const AwareTime& t) { return wall_in_range(t.instant, t.offset_s); }

Result<AwareTime> args_iso(const Json& args, std::string_view key) {
  ORV_ASSIGN(std::string text, args_str(args, key));
  std::int32_t default_offset_s = 0;
  if (auto now_text = args_opt_str(args, "now")) {
    ORV_ASSIGN(AwareTime now, timeutil_parse_iso(*now_text, 0));
    default_offset_s = now.offset_s;
  }
  return timeutil_parse_iso(text, default_offset_s);
}

WeekStart args_week_start(const Json& args) { return timeutil_parse_week_start(args_opt_str(args, "week_start")); }

Result<date::year_month_day> args_date(const Json& args, std::string_view key) {
  ORV_ASSIGN(std::string text, args_str(args, key));
  return timeutil_parse_date(text);
}

static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "Unix seconds must fit time_t");

void timeutil_read_zone_if_changed() {
  // localtime_r need not look at TZ again; tzset makes a changed zone take effect. It stats the
  // system's zone file each time, which a merge turning every row's stamps into local time
  // would do tens of thousands of times: read at once when TZ changes, else once a second.
  static std::mutex mu;
  static std::optional<std::string> last_tz;
  static std::optional<std::chrono::steady_clock::time_point> read_at;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard<std::mutex> lock(mu);
  const char* tz = std::getenv("TZ");
  const bool same_tz = tz ? last_tz && *last_tz == tz : !last_tz;
  if (read_at && same_tz && now - *read_at < std::chrono::seconds(1)) return;
  tzset();
  read_at = now;
  last_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
}

std::optional<std::int32_t> timeutil_local_offset_at(std::int64_t unix_seconds) {
  timeutil_read_zone_if_changed();
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return std::nullopt;
  // An offset an aware time cannot hold counts as a failed conversion.
  if (!offset_valid(tm.tm_gmtoff)) return std::nullopt;
  return static_cast<std::int32_t>(tm.tm_gmtoff);
}

SysMicros timeutil_clock_now() { return date::floor<Micros>(std::chrono::system_clock::now()); }

AwareTime timeutil_local_now() {
  SysMicros now = timeutil_clock_now();
  auto offset = timeutil_local_offset_at(unix_seconds(now));
  return {now, offset.value_or(0)};
}

Result<AwareTime> timeutil_local_datetime(WallMicros wall, std::int32_t hint_offset_s) {
  // Every answer's wall clock lies within two days of w, so a wall further outside the calendar
  // cannot give one; refusing it first also keeps the arithmetic below from overflowing.
  std::int64_t wall_us = wall.time_since_epoch().count();
  if (!offset_valid(hint_offset_s) || wall_us < kFirstWallUs - 2 * kMicrosPerDay ||
      wall_us >= kEndWallUs + 2 * kMicrosPerDay)
    return timeutil_err_date_range();
  SysMicros hinted = AwareTime::from_wall(wall, hint_offset_s).instant;
  std::int64_t e = unix_seconds(hinted);
  if (!timeutil_local_offset_at(e)) return timeutil_from_unix_offset(hinted, hint_offset_s);

  std::int32_t before = timeutil_local_offset_at(e - 86400).value_or(hint_offset_s);
  std::int32_t after = timeutil_local_offset_at(e + 86400).value_or(before);
  // A repeated wall clock takes the offset in force before the change.
  for (std::int32_t o : {before, after})
    if (local_zone_agrees(wall, o)) return timeutil_from_unix_offset(AwareTime::from_wall(wall, o).instant, o);

  // A skipped wall clock moves forward by the length of the gap.
  SysMicros instant = AwareTime::from_wall(wall, before).instant;
  return timeutil_from_unix_offset(instant, timeutil_local_offset_at(unix_seconds(instant)).value_or(after));
}

Result<AwareTime> timeutil_from_unix_offset(SysMicros instant, std::int32_t offset_s) {
  if (!offset_valid(offset_s) || !wall_in_range(instant, offset_s)) return timeutil_err_date_range();
  return AwareTime{instant, offset_s};
}

}  // namespace orvane

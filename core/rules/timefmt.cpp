/*
 * Turns aware times and minute counts into English text, and orders tasks by completion, due and
 * creation. Text that needs calendar or clock fields gets them from wall_fields, while the overdue
 * rule and the due label both lean on timefmt_is_date_only, so they agree on which dues mean a
 * whole day. Sorting runs in stages: JSON tasks become text views, one text per task is parsed
 * into a key, and the keys are stably sorted into positions. The name tables are the only shared
 * data and are constant.
 */
#include "core/rules/timefmt.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/base/args.h"
#include "core/base/json_values.h"

namespace orvane {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

struct WallFields {
  date::year_month_day ymd;
  int hour, minute, second, micros;
  int weekday;  // Monday 0
  int yday;     // 1-based
};

WallFields wall_fields(const AwareTime& t) {
  WallMicros wall = t.wall();
  // Floor, not truncation, keeps the clock part non-negative before 1970: one microsecond before
  // the epoch becomes day -1 at 23:59:59.999999.
  auto day = date::floor<date::days>(wall);
  date::hh_mm_ss<Micros> clock(wall - day);
  WallFields f{date::year_month_day(day),
               static_cast<int>(clock.hours().count()),
               static_cast<int>(clock.minutes().count()),
               static_cast<int>(clock.seconds().count()),
               static_cast<int>(clock.subseconds().count()),
               0,
               0};
  f.weekday = timeutil_weekday(f.ymd);
  auto jan1 = date::local_days(f.ymd.year() / date::January / 1);
  // The difference is 0 on 1 January, so adding 1 makes that day 1.
  f.yday = static_cast<int>((day - jan1).count()) + 1;
  return f;
}

// Hours 0 and 12 both read 12, and 13 reads 1.
int hour12(int h) { return h % 12 == 0 ? 12 : h % 12; }

std::string num(long long v, int width, char pad = '0') {
  std::string s = std::to_string(v);
  // Pads only; a number already wider than the field keeps all its digits.
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), pad);
  return s;
}

void replace_all(std::string& s, std::string_view from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // cannot loop forever.
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

// The number is used as an index without a check, here and in the three functions below, so
// callers must keep to the numbering. The views point into the constant tables and never dangle.
std::string_view timefmt_weekday_name(int weekday) { return kWeekdays[weekday]; }
std::string_view timefmt_weekday_abbr(int weekday) { return kWeekdays[weekday].substr(0, 3); }
std::string_view timefmt_month_name(unsigned month) { return kMonths[month - 1]; }
std::string_view timefmt_month_abbr(unsigned month) { return kMonths[month - 1].substr(0, 3); }

bool timefmt_is_date_only(const AwareTime& t) {
  WallMicros wall = t.wall();
  // Flooring to minutes makes 09:00:59 count as 09:00, while 09:01 is already a real time of day.
  auto minutes = date::floor<std::chrono::minutes>(wall - date::floor<date::days>(wall)).count();
  return minutes == 0 || minutes == 9 * 60;
}

// A whole-day due lasts until the next midnight: one dated 3 May 09:00 becomes overdue at 4 May
// 00:00 in now's offset. A due with a time becomes overdue just after that time, not at it.
Result<bool> timeutil_is_overdue(const std::optional<AwareTime>& due, const AwareTime& now, bool completed) {
  if (!due || completed) return false;
  ORV_ASSIGN(AwareTime local, timeutil_to_local(*due, now.offset_s));
  if (timefmt_is_date_only(local)) {
    // The time goes back to midnight before the day is added; otherwise a 09:00 due would last
    // until 09:00 the next day.
    ORV_ASSIGN(AwareTime next_day, timeutil_add_days(timeutil_start_of_day(local), 1));
    return now >= next_day;
  }
  return local < now;
}

std::string timefmt_due_label_in_offset(const AwareTime& due, const AwareTime& now) {
  auto due_date = due.local_date();
  // Counts calendar dates, not elapsed hours: at 23:30, a due at 00:30 the next day gives 1 and
  // reads "Tomorrow". Both times must share an offset for the dates to be comparable.
  auto d = (date::sys_days(due_date) - date::sys_days(now.local_date())).count();
  std::string time;
  // A whole-day due leaves the time empty, and the last line then returns the word without a
  // comma.
  if (!timefmt_is_date_only(due)) {
    WallFields f = wall_fields(due);
    time = std::to_string(hour12(f.hour)) + ":" + num(f.minute, 2) + (f.hour < 12 ? " AM" : " PM");
  }
  std::string word;
  // Past days return at once and so carry no time; today and later dates go on to have it
  // appended.
  if (d == 0) word = "Today";
  else if (d == 1) word = "Tomorrow";
  else if (d == -1) return "Yesterday";
  else if (d <= -2) return std::to_string(-d) + " days ago";
  else {
    std::string day = std::string(timefmt_month_abbr(static_cast<unsigned>(due_date.month()))) + " " +
                      std::to_string(static_cast<unsigned>(due_date.day()));
    // The weekday is shown for 2 to 6 days ahead, as in "Fri, May 9, 2:05 PM". From 7 days on
    // weekdays repeat, so the date stands alone.
    word = d <= 6 ? std::string(timefmt_weekday_abbr(timeutil_weekday(due_date))) + ", " + day : day;
  }
  return time.empty() ? word : word + ", " + time;
}

Result<std::string> timefmt_format_due(const std::optional<AwareTime>& due, const AwareTime& now) {
  if (!due) return std::string("No due date");
  // Fails if the due, once moved, falls outside the supported calendar; a missing due is a normal
  // label, not an error.
  ORV_ASSIGN(AwareTime local, timeutil_to_local(*due, now.offset_s));
  return timefmt_due_label_in_offset(local, now);
}

std::string timefmt_hours_text(std::int64_t m) {
  if (m <= 0) return "0 hours";
  if (m < 60) return std::to_string(m) + " min";
  // Tenths of an hour, rounded half up: 90 minutes give 930 / 60 = 15, shown as "1.5 hours". The
  // 128-bit product keeps a huge count from overflowing when multiplied by ten.
  auto tenths = static_cast<std::int64_t>((static_cast<__int128>(m) * 10 + 30) / 60);
  if (tenths % 10 != 0) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " hours";
  // Only 60 to 62 minutes get here below 117, as 63 already rounds to 1.1. At 117 the tenths reach
  // 20, which reads "2 hours".
  if (m < 117) return "1 hour";
  return std::to_string(tenths / 10) + " hours";
}

// Exact, unlike the hours text: 125 gives "2h 5m", 120 gives "2h", and negative counts show as
// "0m".
std::string timefmt_minutes_text(std::int64_t m) {
  if (m < 0) m = 0;
  if (m < 60) return std::to_string(m) + "m";
  if (m % 60 == 0) return std::to_string(m / 60) + "h";
  return std::to_string(m / 60) + "h " + std::to_string(m % 60) + "m";
}

std::string timefmt_clock_text(const AwareTime& t) {
  WallFields f = wall_fields(t);
  return num(f.hour, 2) + ":" + num(f.minute, 2);
}

std::string timeutil_offset_text(std::int32_t offset_s, bool with_colon) {
  std::string out(1, offset_s < 0 ? '-' : '+');
  // Widened before the sign is flipped, since the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  std::int64_t a = offset_s < 0 ? -static_cast<std::int64_t>(offset_s) : offset_s;
  const char* sep = with_colon ? ":" : "";
  out += num(a / 3600, 2) + sep + num(a / 60 % 60, 2);
  // Seconds appear only when the offset is not a whole minute: 19800 gives "+05:30" and 19830
  // gives "+05:30:30".
  if (a % 60 != 0) out += sep + num(a % 60, 2);
  return out;
}

// Expands the pattern from the wall clock of t, in English whatever the process locale. An unknown
// code fails the whole call instead of being copied through.
Result<std::string> timefmt_strftime(const AwareTime& t, std::string_view pattern) {
  const WallFields f = wall_fields(t);
  const int year = static_cast<int>(f.ymd.year());
  const unsigned month = static_cast<unsigned>(f.ymd.month());
  const unsigned mday = static_cast<unsigned>(f.ymd.day());
  const int sunday_based = (f.weekday + 1) % 7;
  // Days before the year's first Sunday are week 0. If 1 January is a Sunday this gives (0 + 7 -
  // 0) / 7 = 1; if it is a Monday, (0 + 7 - 1) / 7 = 0. The next line does the same with Monday as
  // the first day.
  const int week_u = (f.yday - 1 + 7 - sunday_based) / 7;
  const int week_w = (f.yday - 1 + 7 - f.weekday) / 7;

  std::string p(pattern);
  replace_all(p, "%-d", std::to_string(mday));
  replace_all(p, "%-I", std::to_string(hour12(f.hour)));

  auto unsupported = [](std::string_view code) {
    return core_error_value("unsupported strftime code '%" + std::string(code) + "'");
  };
  std::string out;
  out.reserve(p.size() + 16);
  for (std::size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= p.size()) return unsupported("");
    char d = p[++i];
    // A '-' after the percent sign drops the padding, so minute 5 prints "5" and not "05". Each
    // case that breaks has set v, and the default returns, so v is never read unset.
    if (d == '-') {
      if (i + 1 >= p.size()) return unsupported("-");
      char e = p[++i];
      long long v;
      switch (e) {
        case 'H': v = f.hour; break;
        case 'I': v = hour12(f.hour); break;
        case 'M': v = f.minute; break;
        case 'S': v = f.second; break;
        case 'U': v = week_u; break;
        case 'W': v = week_w; break;
        case 'd':
        case 'e': v = mday; break;
        case 'j': v = f.yday; break;
        case 'm': v = month; break;
        default: {
          // A whole UTF-8 character belongs to the code.
          std::size_t len = 1;
          while (i + len < p.size() && (static_cast<unsigned char>(p[i + len]) & 0xC0) == 0x80) ++len;
          return unsupported("-" + p.substr(i, len));
        }
      }
      out += std::to_string(v);
      continue;
    }
    switch (d) {
      case '%': out += '%'; break;
      case 'a': out += timefmt_weekday_abbr(f.weekday); break;
      case 'A': out += timefmt_weekday_name(f.weekday); break;
      case 'b':
      case 'h': out += timefmt_month_abbr(month); break;
      case 'B': out += timefmt_month_name(month); break;
      case 'C': out += num(year / 100, 2); break;
      case 'd': out += num(mday, 2); break;
      case 'D': out += num(month, 2) + "/" + num(mday, 2) + "/" + num(year % 100, 2); break;
      case 'e': out += num(mday, 2, ' '); break;
      case 'f': out += num(f.micros, 6); break;
      case 'F': out += num(year, 4) + "-" + num(month, 2) + "-" + num(mday, 2); break;
      case 'H': out += num(f.hour, 2); break;
      case 'I': out += num(hour12(f.hour), 2); break;
      case 'j': out += num(f.yday, 3); break;
      case 'k': out += num(f.hour, 2, ' '); break;
      case 'l': out += num(hour12(f.hour), 2, ' '); break;
      case 'm': out += num(month, 2); break;
      case 'M': out += num(f.minute, 2); break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'p': out += f.hour < 12 ? "AM" : "PM"; break;
      case 'R': out += num(f.hour, 2) + ":" + num(f.minute, 2); break;
      case 'S': out += num(f.second, 2); break;
      case 'T': out += num(f.hour, 2) + ":" + num(f.minute, 2) + ":" + num(f.second, 2); break;
      // Runs from Monday 1 to Sunday 7, while 'w' below runs from Sunday 0 to Saturday 6.
      case 'u': out += std::to_string(f.weekday + 1); break;
      case 'U': out += num(week_u, 2); break;
      case 'w': out += std::to_string(sunday_based); break;
      case 'W': out += num(week_w, 2); break;
      case 'y': out += num(year % 100, 2); break;
      case 'Y': out += num(year, 4); break;
      case 'z': out += timeutil_offset_text(t.offset_s, false); break;
      // An AwareTime is built from an instant and an offset, with no zone name, so the name is
      // made from the offset, as in "UTC+05:30".
      case 'Z': out += t.offset_s == 0 ? "UTC" : "UTC" + timeutil_offset_text(t.offset_s, true); break;
      default: {
        std::size_t len = 1;
        while (i + len < p.size() && (static_cast<unsigned char>(p[i + len]) & 0xC0) == 0x80) ++len;
        return unsupported(p.substr(i, len));
      }
    }
  }
  return out;
}

DueOrderKey timefmt_due_order_key(bool completed, const std::optional<AwareTime>& completed_at,
                                  const std::optional<AwareTime>& due, const std::optional<AwareTime>& created_at,
                                  const AwareTime& now) {
  // Starts as an open undated task with a far-off time, midnight on 31 December 9999, so a task
  // lacking the time it needs sorts towards the end of its class.
  DueOrderKey key{0, AwareTime::from_wall(date::local_days(date::year(9999) / date::December / 31) + Micros(0),
                                          now.offset_s)};
  // Completion is tested first, so a completed task that still has a due is ordered by its
  // completion time.
  if (completed) {
    key.cls = 2;
    if (completed_at) key.time = *completed_at;
  } else if (due) {
    key.cls = 1;
    key.time = *due;
  } else if (created_at) {
    key.time = *created_at;
  }
  return key;
}

bool timefmt_due_order_before(const DueOrderKey& a, const DueOrderKey& b) {
  // Times are compared only within a class, because each class takes its time from a different
  // field.
  if (a.cls != b.cls) return a.cls < b.cls;
  return a.time < b.time;
}

// The tasks stay where they are; the result lists their positions. Completed, due 2 May, undated,
// due 1 May gives 2, 3, 1, 0. One unreadable text among those parsed fails the whole sort.
Result<std::vector<std::size_t>> timefmt_sort_by_due_texts(const std::vector<DueTexts>& tasks, const AwareTime& now) {
  const std::int32_t offset = now.offset_s;
  // Only the text the task's state asks for is read.
  const auto read = [&](std::string_view text) -> Result<std::optional<AwareTime>> {
    if (text.empty()) return std::optional<AwareTime>();
    // Text without its own offset is read in now's offset.
    ORV_ASSIGN(AwareTime t, timeutil_parse_iso(text, offset));
    return std::optional<AwareTime>(t);
  };
  struct Entry {
    DueOrderKey key;
    std::size_t pos;
  };
  std::vector<Entry> entries;
  entries.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const DueTexts& task = tasks[i];
    std::optional<AwareTime> completed_at, due, created_at;
    if (task.completed) {
      ORV_ASSIGN(completed_at, read(task.completed_at));
    } else if (!task.due.empty()) {
      ORV_ASSIGN(due, read(task.due));
    } else {
      ORV_ASSIGN(created_at, read(task.created_at));
    }
    entries.push_back(Entry{timefmt_due_order_key(task.completed, completed_at, due, created_at, now), i});
  }
  // A plain std::sort could shuffle tasks with equal keys.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return timefmt_due_order_before(a.key, b.key); });
  std::vector<std::size_t> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.pos);
  return out;
}

// The texts are views into the strings of tasks and dues, so both must stay alive and unchanged
// until the sort returns. When dues is given it is indexed alongside tasks and needs an entry for
// each; an entry that is not text makes an open task undated, even if its own due_at is set.
Result<std::vector<std::size_t>> timefmt_sort_by_due(const Json& tasks, const Json* dues, const AwareTime& now) {
  // A member that is no text counts as none.
  auto text = [](const Json* v) -> std::string_view {
    return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
  };
  std::vector<DueTexts> texts;
  texts.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const Json& task = tasks[i];
    texts.push_back(DueTexts{json_truthy(json_get_member(task, "completed")),
                             text(json_get_member(task, "completed_at")),
                             text(dues ? &(*dues)[i] : json_get_member(task, "due_at")),
                             text(json_get_member(task, "created_at"))});
  }
  return timefmt_sort_by_due_texts(texts, now);
}

}  // namespace orvane

/*
 * Reads the text of an RRULE value into a RecurrenceRule, then expands such a rule into ascending
 * wall-clock occurrences inside a window. ical_parse_rrule refuses what the expansion cannot
 * handle, so later code can rely on its ranges. ical_expand_rule numbers periods (days, weeks,
 * months or years, each interval apart) from the one holding the start, and asks Expander for the
 * matching days of each. It does the counting, window tests and work limits itself, and adds the
 * start's time of day to each day. The rule's own until is not read there; the limit comes in as a
 * separate argument.
 */
#include "core/ical/ical_recurrence.h"

#include <algorithm>
#include <limits>
#include <string>

namespace orvane {
namespace {

std::string_view trim_ws(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// An optional sign (when allowed) and decimal digits; none on anything else or overflow.
std::optional<std::int64_t> read_signed(std::string_view s, bool allow_minus) {
  // A leading plus is accepted even when minus is not allowed, so BYMONTH takes "+3" but refuses
  // "-3".
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || (allow_minus && s[0] == '-'))) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // At most 18 digits, leading zeros included, keeps the value below 10^18, so the loop cannot
  // overflow a signed 64-bit integer.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

std::optional<std::uint64_t> read_u64(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With v =
    // 1844674407370955161, a next digit of 5 gives exactly the maximum and passes, while 6 is
    // refused.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

template <class F>
bool for_each_item(std::string_view list, F&& f) {
  // An empty list still yields one empty item, and a trailing comma yields one more. The callbacks
  // in ical_parse_rrule reject empty items, so "BYDAY=" and "BYDAY=MO," both fail the rule.
  std::size_t pos = 0;
  while (true) {
    std::size_t comma = list.find(',', pos);
    std::string_view item = list.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    if (!f(trim_ws(item))) return false;
    if (comma == std::string_view::npos) return true;
    pos = comma + 1;
  }
}

}  // namespace

// Matches without regard to case. The index returned uses the same Monday 0 to Sunday 6 numbering
// as ical_weekday_of_days, which lets the expansion subtract one from the other.
std::optional<int> ical_weekday_code(std::string_view s) {
  static constexpr std::string_view kCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
  for (int i = 0; i < 7; ++i)
    if (ical_iequals_ascii(s, kCodes[i])) return i;
  return std::nullopt;
}

std::optional<RecurrenceRule> ical_parse_rrule(std::string_view value) {
  RecurrenceRule rule;
  bool have_freq = false;
  std::string_view rest = trim_ws(value);
  std::size_t pos = 0;
  // After the last part pos becomes rest.size() + 1, which ends the loop. Empty parts, such as the
  // one after a trailing semicolon, are skipped. When a name is repeated, the last single value
  // wins, but BY lists grow.
  while (pos <= rest.size()) {
    std::size_t semi = rest.find(';', pos);
    std::string_view part = rest.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    pos = semi == std::string_view::npos ? rest.size() + 1 : semi + 1;
    if (part.empty()) continue;
    std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string name = ical_upper_ascii(trim_ws(part.substr(0, eq)));
    std::string_view v = trim_ws(part.substr(eq + 1));
    if (name == "FREQ") {
      std::string f = ical_upper_ascii(v);
      if (f == "DAILY") rule.freq = RuleFreq::Daily;
      else if (f == "WEEKLY") rule.freq = RuleFreq::Weekly;
      else if (f == "MONTHLY") rule.freq = RuleFreq::Monthly;
      else if (f == "YEARLY") rule.freq = RuleFreq::Yearly;
      else return std::nullopt;
      have_freq = true;
    } else if (name == "WKST") {
      auto wd = ical_weekday_code(v);
      if (!wd) return std::nullopt;
      rule.week_start = *wd;
    } else if (name == "COUNT") {
      auto c = read_u64(v);
      if (!c) return std::nullopt;
      rule.count = *c;
    } else if (name == "UNTIL") {
      // The date-time form is tried first; it needs a T, so a plain date falls through to the
      // second branch and is stored as midnight.
      if (auto dt = ical_parse_date_time(v)) {
        rule.until = RuleUntil{false, dt->utc, dt->wall};
      } else if (auto d = ical_parse_date(v)) {
        rule.until = RuleUntil{true, false, *d * kDaySeconds};
      } else {
        return std::nullopt;
      }
    } else if (name == "INTERVAL") {
      auto n = read_signed(v, true);
      // The lower bound matters to periods_until, which divides by the interval. The upper bound
      // keeps the products of interval and period number small.
      if (!n || *n < 1 || *n > 1000) return std::nullopt;
      rule.interval = static_cast<std::uint32_t>(*n);
    } else if (name == "BYDAY") {
      bool ok = for_each_item(v, [&](std::string_view item) {
        std::string e = ical_upper_ascii(item);
        if (e.size() < 2) return false;
        // The last two characters are the weekday and whatever precedes them is the ordinal:
        // "-1SU" gives ordinal -1 and weekday 6, and "MO" leaves the ordinal unset.
        auto wd = ical_weekday_code(std::string_view(e).substr(e.size() - 2));
        if (!wd) return false;
        RuleByDay bd{std::nullopt, *wd};
        std::string_view prefix = std::string_view(e).substr(0, e.size() - 2);
        if (!prefix.empty()) {
          auto n = read_signed(prefix, true);
          if (!n || *n == 0 || *n > 53 || *n < -53) return false;
          bd.ordinal = static_cast<int>(*n);
        }
        rule.by_day.push_back(bd);
        return true;
      });
      if (!ok) return std::nullopt;
    } else if (name == "BYMONTHDAY") {
      bool ok = for_each_item(v, [&](std::string_view item) {
        auto n = read_signed(item, true);
        if (!n || *n == 0 || *n > 31 || *n < -31) return false;
        rule.by_month_day.push_back(static_cast<int>(*n));
        return true;
      });
      if (!ok) return std::nullopt;
    } else if (name == "BYMONTH") {
      bool ok = for_each_item(v, [&](std::string_view item) {
        auto n = read_signed(item, false);
        if (!n || *n < 1 || *n > 12) return false;
        rule.by_month.push_back(static_cast<int>(*n));
        return true;
      });
      if (!ok) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // FREQ may stand anywhere in the value, so its presence and the combinations below can be
  // checked only once all parts are read.
  if (!have_freq) return std::nullopt;
  bool ordinal = std::any_of(rule.by_day.begin(), rule.by_day.end(),
                             [](const RuleByDay& d) { return d.ordinal.has_value(); });
  // The daily and weekly expansions read only the weekday of a BYDAY entry, so an accepted ordinal
  // would be silently ignored; the same goes for BYMONTHDAY in a weekly rule. In a yearly rule,
  // BYMONTHDAY leads to month-by-month expansion, where an ordinal would count within the month
  // and not the year.
  switch (rule.freq) {
    case RuleFreq::Daily:
      if (ordinal) return std::nullopt;
      break;
    case RuleFreq::Weekly:
      if (ordinal || !rule.by_month_day.empty()) return std::nullopt;
      break;
    case RuleFreq::Yearly:
      if (ordinal && !rule.by_month_day.empty()) return std::nullopt;
      break;
    case RuleFreq::Monthly: break;
  }
  return rule;
}

namespace {

constexpr int kMinYear = 1, kMaxYear = 9999;

struct Expander {
  // Held by reference, so the rule must outlive the Expander.
  const RecurrenceRule& rule;
  std::int64_t start_day;
  IcalDate start_date;
  std::int64_t week0;  // week start of the start date
  // Buffer that ical_expand_rule reuses for each period, to avoid a new allocation every time.
  std::vector<std::int64_t> scratch;

  bool in_by_month(std::int64_t day) const {
    if (rule.by_month.empty()) return true;
    unsigned m = ical_civil_from_days(day).month;
    return std::find(rule.by_month.begin(), rule.by_month.end(), static_cast<int>(m)) != rule.by_month.end();
  }

  // Days of one month matching one BYDAY entry.
  void month_by_day(int y, unsigned m, const RuleByDay& bd, std::vector<std::int64_t>& out) const {
    std::int64_t first = ical_days_from_civil(y, m, 1);
    unsigned dim = ical_days_in_month(y, m);
    // Adding 7 before the remainder keeps the offset in 0..6. For a 31-day month starting on
    // Wednesday (2) and a Monday entry (0), it is (0 - 2 + 7) % 7 = 5, and count is (31 - 1 - 5) /
    // 7 + 1 = 4: the 6th, 13th, 20th and 27th.
    int first_match = (bd.weekday - ical_weekday_of_days(first) + 7) % 7;  // 0-based day offset
    int count = first_match < static_cast<int>(dim) ? (static_cast<int>(dim) - 1 - first_match) / 7 + 1 : 0;
    if (!bd.ordinal) {
      for (int k = 0; k < count; ++k) out.push_back(first + first_match + 7 * k);
    } else {
      int n = *bd.ordinal;
      // Negative ordinals count from the end. With four matches, -1 gives k = 3, the last one; 5
      // gives k = 4, which is out of range and adds nothing.
      int k = n > 0 ? n - 1 : count + n;
      if (k >= 0 && k < count) out.push_back(first + first_match + 7 * k);
    }
  }

  void month_candidates(int y, unsigned m, std::vector<std::int64_t>& out) const {
    std::int64_t first = ical_days_from_civil(y, m, 1);
    int dim = static_cast<int>(ical_days_in_month(y, m));
    // The yearly branch appends several months to the same vector, so the filter below must touch
    // only the entries from base onwards.
    std::size_t base = out.size();
    if (rule.by_day.empty() && rule.by_month_day.empty()) {
      // A month too short for the start's day is skipped, not clamped: a start on the 31st gives
      // nothing in a 30-day month.
      if (static_cast<int>(start_date.day) <= dim) out.push_back(first + start_date.day - 1);
      return;
    }
    auto mday_ok = [&](std::int64_t day) {
      int dom = static_cast<int>(day - first) + 1;
      for (int v : rule.by_month_day) {
        // Negative values count back from the month's end: in a 30-day month -1 becomes 30 and -31
        // becomes 0, which matches no day.
        int want = v > 0 ? v : dim + v + 1;
        if (want == dom) return true;
      }
      return false;
    };
    // With both lists present, BYDAY produces the days and BYMONTHDAY filters them, so FR with 13
    // leaves only Fridays that fall on the 13th.
    if (!rule.by_day.empty()) {
      for (const RuleByDay& bd : rule.by_day) month_by_day(y, m, bd, out);
      if (!rule.by_month_day.empty())
        out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(base), out.end(),
                                 [&](std::int64_t d) { return !mday_ok(d); }),
                  out.end());
    } else {
      for (int v : rule.by_month_day) {
        int want = v > 0 ? v : dim + v + 1;
        if (want >= 1 && want <= dim) out.push_back(first + want - 1);
      }
    }
  }

  // Candidate days of period p; false when the period is out of range.
  bool candidates(std::int64_t p, std::vector<std::int64_t>& out) {
    // An empty list with a true result means that the period has no match and the caller moves on;
    // false makes the caller give up the whole expansion.
    out.clear();
    std::int64_t step = static_cast<std::int64_t>(rule.interval) * p;
    switch (rule.freq) {
      case RuleFreq::Daily: {
        // One day per period: test it in place, no sorting needed.
        std::int64_t day = start_day + step;
        if (!day_in_range(day)) return false;
        // This branch returns without reaching the shared BYMONTH filter at the end, so it has to
        // apply every filter itself.
        if (!rule.by_month_day.empty() || !rule.by_month.empty()) {
          IcalDate d = ical_civil_from_days(day);
          if (!rule.by_month.empty() &&
              std::find(rule.by_month.begin(), rule.by_month.end(), static_cast<int>(d.month)) == rule.by_month.end())
            return true;
          if (!rule.by_month_day.empty()) {
            int dim = static_cast<int>(ical_days_in_month(d.year, d.month));
            bool hit = false;
            for (int v : rule.by_month_day) hit = hit || (v > 0 ? v : dim + v + 1) == static_cast<int>(d.day);
            if (!hit) return true;
          }
        }
        if (!rule.by_day.empty()) {
          int wd = ical_weekday_of_days(day);
          bool hit = false;
          for (const RuleByDay& b : rule.by_day) hit = hit || b.weekday == wd;
          if (!hit) return true;
        }
        out.push_back(day);
        return true;
      }
      case RuleFreq::Weekly: {
        std::int64_t begin = week0 + 7 * step;
        if (!day_in_range(begin)) return false;
        if (rule.by_day.empty()) {
          // Without BYDAY the start's weekday is used. Offsets count from the rule's week start:
          // with weeks starting on Sunday (6), Monday (0) gets (0 - 6 + 7) % 7 = 1, the second
          // day.
          out.push_back(begin + (ical_weekday_of_days(start_day) - rule.week_start + 7) % 7);
        } else {
          for (const RuleByDay& b : rule.by_day) out.push_back(begin + (b.weekday - rule.week_start + 7) % 7);
        }
        break;
      }
      case RuleFreq::Monthly: {
        // Months are numbered from zero across years so that a step can cross a year end. November
        // 2024 plus 3 is 2024 * 12 + 10 + 3 = 24301, which splits into year 2025 and month 2.
        std::int64_t mi = static_cast<std::int64_t>(start_date.year) * 12 + (start_date.month - 1) + step;
        std::int64_t y = ical_floor_div(mi, 12);
        if (y < kMinYear || y > kMaxYear) return false;
        month_candidates(static_cast<int>(y), static_cast<unsigned>(mi - y * 12 + 1), out);
        break;
      }
      case RuleFreq::Yearly: {
        std::int64_t y64 = start_date.year + step;
        if (y64 < kMinYear || y64 > kMaxYear) return false;
        int y = static_cast<int>(y64);
        if (!rule.by_month.empty()) {
          // Sorted and without duplicates, so that a repeated BYMONTH value does not build its
          // month twice.
          std::vector<int> months = rule.by_month;
          std::sort(months.begin(), months.end());
          months.erase(std::unique(months.begin(), months.end()), months.end());
          for (int m : months) {
            if (!rule.by_day.empty() || !rule.by_month_day.empty()) {
              month_candidates(y, static_cast<unsigned>(m), out);
            } else if (start_date.day <= ical_days_in_month(y, static_cast<unsigned>(m))) {
              out.push_back(ical_days_from_civil(y, static_cast<unsigned>(m), start_date.day));
            }
          }
        } else if (!rule.by_month_day.empty()) {
          for (unsigned m = 1; m <= 12; ++m) month_candidates(y, m, out);
        } else if (!rule.by_day.empty()) {
          std::int64_t jan1 = ical_days_from_civil(y, 1, 1);
          // The year length is the distance between two 1 January dates. For 9999 the next year is
          // out of range, so the length is set directly; 9999 is not a leap year.
          int ylen = static_cast<int>(ical_days_from_civil(y + 1 > kMaxYear ? y : y + 1, 1, 1) - jan1);
          if (y == kMaxYear) ylen = 365;
          // Here ordinals count within the whole year. If 1 January is a Wednesday in a 365-day
          // year, Mondays start at offset 5 and there are 52; -1 gives offset 5 + 7 * 51 = 362,
          // which is 29 December.
          for (const RuleByDay& b : rule.by_day) {
            int first_match = (b.weekday - ical_weekday_of_days(jan1) + 7) % 7;
            int count = (ylen - 1 - first_match) / 7 + 1;
            if (!b.ordinal) {
              for (int k = 0; k < count; ++k) out.push_back(jan1 + first_match + 7 * k);
            } else {
              int n = *b.ordinal;
              int k = n > 0 ? n - 1 : count + n;
              if (k >= 0 && k < count) out.push_back(jan1 + first_match + 7 * k);
            }
          }
        } else if (ical_valid_date(y, start_date.month, start_date.day)) {
          // A start on 29 February yields nothing in years without that day.
          out.push_back(ical_days_from_civil(y, start_date.month, start_date.day));
        }
        break;
      }
    }
    // Needed for weekly rules, as one week can span two months and only some of its days may
    // qualify.
    if (!rule.by_month.empty() && !out.empty())
      out.erase(std::remove_if(out.begin(), out.end(), [&](std::int64_t d) { return !in_by_month(d); }), out.end());
    // Entries can overlap, as MO and 1MO do. Duplicates would use up COUNT twice, and the caller
    // relies on ascending order to stop at the first day past the window.
    if (out.size() > 1) {
      std::sort(out.begin(), out.end());
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return true;
  }

  static bool day_in_range(std::int64_t day) {
    static const std::int64_t lo = ical_days_from_civil(kMinYear, 1, 1);
    static const std::int64_t hi = ical_days_from_civil(kMaxYear, 12, 31);
    return day >= lo && day <= hi;
  }

  // Whole periods from the start's period to the one holding `day`.
  std::int64_t periods_until(std::int64_t day) const {
    // Reverses the stepping in candidates, rounding down to the period at or before the day. The
    // interval must be at least 1, because it is a divisor here.
    std::int64_t iv = rule.interval;
    switch (rule.freq) {
      case RuleFreq::Daily: return ical_floor_div(day - start_day, iv);
      case RuleFreq::Weekly: return ical_floor_div(day - week0, 7 * iv);
      case RuleFreq::Monthly: {
        IcalDate d = ical_civil_from_days(day);
        std::int64_t months = (static_cast<std::int64_t>(d.year) * 12 + d.month) -
                              (static_cast<std::int64_t>(start_date.year) * 12 + start_date.month);
        return ical_floor_div(months, iv);
      }
      case RuleFreq::Yearly: return ical_floor_div(ical_civil_from_days(day).year - start_date.year, iv);
    }
    return 0;
  }
};

}  // namespace

std::optional<std::vector<IcalSeconds>> ical_expand_rule(const RecurrenceRule& rule, IcalSeconds start,
                                                         std::optional<IcalSeconds> until, IcalSeconds from,
                                                         IcalSeconds to, std::size_t max_results,
                                                         std::uint64_t& budget) {
  std::vector<IcalSeconds> results;
  if (start > to) return results;
  // The start is the first occurrence and uses one of COUNT, whether or not it matches the rule.
  std::uint64_t counted = 1;
  if (start >= from) {
    results.push_back(start);
    if (results.size() >= max_results) return results;
  }
  std::int64_t start_day = ical_day_of(start);
  IcalSeconds tod = start - start_day * kDaySeconds;
  // The fourth value is the first day of the start's week: a Wednesday start (2) with weeks from
  // Sunday (6) goes back (2 - 6 + 7) % 7 = 3 days.
  Expander ex{rule,
              start_day,
              ical_civil_from_days(start_day),
              start_day - (ical_weekday_of_days(start_day) - rule.week_start + 7) % 7,
              {}};

  // Jumps over periods that end before the window, so that a long-running series does not spend
  // its budget on them. Starting at v - 1 leaves a margin: a daily rule from day 100 with a window
  // from day 200 has v = 99 and resumes at day 198.
  std::int64_t first_period = 0;
  std::int64_t from_day = ical_day_of(from);
  if (start_day < from_day - 1) {
    std::int64_t v = ex.periods_until(from_day - 1);
    if (v >= 2) {
      if (!rule.count) {
        first_period = v - 1;
      } else {
        // With COUNT, skipped occurrences must still be counted. That is possible only when every
        // full period holds the same number; otherwise per stays empty and the expansion begins at
        // period 0.
        std::optional<std::uint64_t> per;
        if (rule.freq == RuleFreq::Weekly && rule.by_month.empty()) {
          if (rule.by_day.empty()) {
            per = 1;
          } else {
            std::vector<int> wds;
            for (const RuleByDay& b : rule.by_day) wds.push_back(b.weekday);
            std::sort(wds.begin(), wds.end());
            per = static_cast<std::uint64_t>(std::unique(wds.begin(), wds.end()) - wds.begin());
          }
        } else if (rule.freq == RuleFreq::Daily && rule.by_day.empty() && rule.by_month_day.empty() &&
                   rule.by_month.empty()) {
          per = 1;
        }
        if (per) {
          std::vector<std::int64_t> first;
          if (!ex.candidates(0, first)) return std::nullopt;
          std::uint64_t after = static_cast<std::uint64_t>(
              std::count_if(first.begin(), first.end(), [&](std::int64_t d) { return d > start_day; }));
          // Sums the start, the later days of its own period and the full periods 1 to v - 2. For
          // MO,WE,FR from a Wednesday with v = 5, that is 1 + 1 + 3 * 3 = 11, and the loop resumes
          // at period 4.
          std::uint64_t used = 1 + after + static_cast<std::uint64_t>(v - 2) * *per;
          // COUNT is used up before the window opens, so nothing can lie inside it.
          if (used >= *rule.count) return results;
          counted = used;
          first_period = v - 1;
        }
      }
    }
  }

  std::int64_t to_day = ical_day_of(to);
  std::optional<std::int64_t> until_day;
  if (until) until_day = ical_day_of(*until);
  std::uint64_t total = 0;
  std::vector<std::int64_t>& cands = ex.scratch;
  for (std::int64_t p = first_period;; ++p) {
    if (rule.count && counted >= *rule.count) break;
    if (!ex.candidates(p, cands)) return std::nullopt;
    // The period's first day: the smallest day it can hold.
    std::int64_t begin;
    // The stop test uses the period's first day because a period may have no candidates. A rule
    // for 30 February would otherwise never meet an end of window.
    switch (rule.freq) {
      case RuleFreq::Daily: begin = start_day + static_cast<std::int64_t>(rule.interval) * p; break;
      case RuleFreq::Weekly: begin = ex.week0 + 7 * static_cast<std::int64_t>(rule.interval) * p; break;
      case RuleFreq::Monthly: {
        std::int64_t mi = static_cast<std::int64_t>(ex.start_date.year) * 12 + (ex.start_date.month - 1) +
                          static_cast<std::int64_t>(rule.interval) * p;
        std::int64_t y = ical_floor_div(mi, 12);
        begin = ical_days_from_civil(static_cast<int>(y), static_cast<unsigned>(mi - y * 12 + 1), 1);
        break;
      }
      default: begin = ical_days_from_civil(ex.start_date.year + static_cast<int>(rule.interval * p), 1, 1); break;
    }
    if (begin > to_day + 1) break;
    if (until_day && begin > *until_day + 1) break;
    std::uint64_t n = cands.size();
    // Each period costs one more than its candidates, so that empty periods also use up the
    // limits.
    total += n + 1;
    if (total > kIcalExpansionCandidates) return std::nullopt;
    // Same as n + 1 > budget, and it keeps the unsigned subtraction below from wrapping. The
    // budget is left at 0, so a later call sharing it fails at the first period it has to charge.
    if (n >= budget) {
      budget = 0;
      return std::nullopt;
    }
    budget -= n + 1;
    for (std::int64_t day : cands) {
      // The start is already counted, and earlier days of its period come before the series
      // begins.
      if (day <= start_day) continue;
      IcalSeconds occ = day * kDaySeconds + tod;
      if (occ > to || (until && occ > *until)) return results;
      // Counted before the test against from, because occurrences ahead of the window also use up
      // COUNT.
      ++counted;
      if (rule.count && counted > *rule.count) return results;
      if (occ < from) continue;
      results.push_back(occ);
      if (results.size() >= max_results) return results;
    }
  }
  return results;
}

}  // namespace orvane

// The time rules the core answers: day and week bounds, date-only and overdue, the duration,
// strftime and due texts. With the core path off, the in-process answer runs the core's own rule.
#include <clocale>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/timefmt.h"
#include "rules/timefmt_core_rules.h"
#include "seam/corebridge.h"
#include "system/prefs.h"

namespace timefmt {

namespace {

using namespace core_rules;

std::string text_answer(const Json& answer) { return answer.get<std::string>(); }

void replace_all(std::string& s, std::string_view from, const std::string& to) {
  for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

// The wall-clock fields a pattern is filled from; a bare calendar date has no zone.
struct Fields {
  date::year_month_day ymd;
  int hour = 0, minute = 0, second = 0, micros = 0;
  std::optional<AwareDateTime> aware;
};

Fields fields_of(const AwareDateTime& t) {
  auto day = date::floor<date::days>(t.wall);
  date::hh_mm_ss<Micros> clock(t.wall - day);
  return Fields{date::year_month_day(day),
                static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()),
                static_cast<int>(clock.subseconds().count()),
                t};
}

locale_t c_locale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The C library's formatter in the "C" locale, so names are English whatever the user's locale.
std::string c_strftime(const std::tm& tm, const std::string& pattern) {
  if (pattern.empty()) return {};
  if (pattern.find('\0') != std::string::npos)
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "embedded null character");
  // strftime answers 0 both for a full buffer and for an empty result: grow a while, then accept "".
  for (std::size_t size = 1024; size <= 256 * pattern.size() + 1024; size *= 2) {
    std::vector<char> buf(size);
    std::size_t n = strftime_l(buf.data(), buf.size(), pattern.c_str(), &tm, c_locale());
    if (n > 0) return std::string(buf.data(), n);
  }
  return {};
}

// Fills "%-d" and "%-I" first (not every platform knows them), then "%f", "%z" and "%Z" from
// the value's own fields and zone, and leaves the rest to the C library.
std::string in_process_strftime(const Fields& f, std::string_view pattern) {
  std::string p(pattern);
  replace_all(p, "%-d", std::to_string(static_cast<unsigned>(f.ymd.day())));
  replace_all(p, "%-I", std::to_string(f.hour % 12 == 0 ? 12 : f.hour % 12));

  std::string ready;
  ready.reserve(p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%' || i + 1 >= p.size()) {
      ready += p[i];
      continue;
    }
    const char code = p[++i];
    if (code == 'f') {
      std::string digits = std::to_string(f.micros);
      ready += std::string(6 - digits.size(), '0') + digits;
    } else if (code == 'z' || code == 'Z') {
      std::string text;
      if (f.aware) {
        if (code == 'Z' && f.aware->abbrev) text = *f.aware->abbrev;
        else text = value_or_raise(orvane::timefmt_strftime(to_core(*f.aware), code == 'z' ? "%z" : "%Z"));
      }
      replace_all(text, "%", "%%");
      ready += text;
    } else {
      ready += '%';
      ready += code;
    }
  }

  std::tm tm{};
  tm.tm_year = static_cast<int>(f.ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(f.ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(f.ymd.day()));
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_wday = static_cast<int>(date::weekday(date::sys_days(f.ymd)).c_encoding());
  tm.tm_yday = static_cast<int>((date::sys_days(f.ymd) - date::sys_days(f.ymd.year() / date::January / 1)).count());
  tm.tm_isdst = -1;
  return c_strftime(tm, ready);
}

// The core's plain kinds other than value reach the caller; value and the prefixed kinds mean
// "not a pattern the core takes".
bool core_refused_pattern(const orvane_core::CoreException& e) {
  switch (e.kind()) {
    case ORVANE_ERR_TYPE:
    case ORVANE_ERR_OVERFLOW:
    case ORVANE_ERR_KEY:
    case ORVANE_ERR_ATTRIBUTE:
    case ORVANE_ERR_FAULT: return false;
    default: return true;
  }
}

// Due texts worked out before: a page draws many rows of the same few dates, and each text
// costs the core a round trip. A failed answer is not kept.
class DueTexts {
 public:
  std::string get(const std::string& key, const std::function<std::string()>& make) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (const auto it = texts_.find(key); it != texts_.end()) return it->second;
    }
    std::string text = make();
    std::lock_guard<std::mutex> lock(mu_);
    if (texts_.size() >= LIMIT) texts_.clear();
    texts_.emplace(key, text);
    return text;
  }

 private:
  static constexpr std::size_t LIMIT = 4096;
  std::mutex mu_;
  std::unordered_map<std::string, std::string> texts_;
};

DueTexts& due_texts() {
  static DueTexts texts;
  return texts;
}

}  // namespace

AwareDateTime start_of_day(const AwareDateTime& dt) {
  if (_core_bridge()) return _wall(text_answer(_pure("start_of_day", Json{{"dt", to_iso(dt)}})), dt.zone());
  return from_core(orvane::timeutil_start_of_day(to_core(dt)), dt.zone());
}

AwareDateTime end_of_day(const AwareDateTime& dt) {
  if (_core_bridge()) return _wall(text_answer(_pure("end_of_day", Json{{"dt", to_iso(dt)}})), dt.zone());
  return from_core(bound_or_overflow(orvane::timeutil_add_days(orvane::timeutil_start_of_day(to_core(dt)), 1)),
                   dt.zone());
}

AwareDateTime start_of_week(const AwareDateTime& dt, std::optional<int> first_weekday) {
  const int first = first_weekday ? *first_weekday : prefs::first_weekday(prefs::current_week_start());
  if (_core_bridge()) {
    Json args{{"dt", to_iso(dt)}, {"week_start", first == 0 ? "mon@09" : "sun@09"}};
    return _wall(text_answer(_pure("start_of_week", args)), dt.zone());
  }
  return from_core(bound_or_overflow(orvane::timeutil_start_of_week(to_core(dt), first)), dt.zone());
}

bool is_date_only(const AwareDateTime& due) {
  if (_core_bridge()) return _pure("is_date_only", Json{{"due", to_iso(due)}}).get<bool>();
  return orvane::timefmt_is_date_only(to_core(due));
}

bool is_overdue(const std::optional<AwareDateTime>& due, const std::optional<AwareDateTime>& now, bool completed) {
  if (completed || !due) return false;
  const AwareDateTime at = now ? *now : now_local();
  const AwareDateTime local = local_due(*due, at.zone());
  if (_core_bridge()) return _pure("is_overdue", Json{{"due", to_iso(local)}, {"now", to_iso(at)}}).get<bool>();
  return bound_or_overflow(orvane::timeutil_is_overdue(to_core(local), to_core(at), false));
}

std::string format_hours(std::int64_t minutes) {
  if (_core_bridge()) return text_answer(_pure("format_hours", Json{{"minutes", minutes}}));
  return orvane::timefmt_hours_text(minutes);
}

std::string format_minutes_chip(std::int64_t minutes) {
  if (_core_bridge()) return text_answer(_pure("format_minutes_chip", Json{{"minutes", minutes}}));
  return orvane::timefmt_minutes_text(minutes);
}

std::string strftime(const AwareDateTime& when, std::string_view pattern) {
  // "%Z" stays here: only this side knows the zone's abbreviation.
  if (pattern.find("%Z") == std::string_view::npos && _core_bridge()) {
    try {
      return text_answer(_pure("strftime", Json{{"when", to_iso(when)}, {"pattern", std::string(pattern)}}));
    } catch (const orvane_core::CoreException& e) {
      if (!core_refused_pattern(e)) throw;
    }
  }
  return in_process_strftime(fields_of(when), pattern);
}

std::string strftime(const date::year_month_day& when, std::string_view pattern) {
  if (!when.ok()) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "day is out of range for month");
  return in_process_strftime(Fields{when, 0, 0, 0, 0, std::nullopt}, pattern);
}

std::string format_due(const std::optional<AwareDateTime>& due, const std::optional<AwareDateTime>& now) {
  if (!due) return "No due date";
  const AwareDateTime at = now ? *now : now_local();
  const AwareDateTime local = local_due(*due, at.zone());
  const bool core = _core_bridge();
  // The text depends on the due at now's offset and on now's date alone; the path and the core
  // that answered are part of the key, so a test's stand-in core is never answered for.
  std::string key = to_iso(local);
  key += '|';
  key += std::to_string(date::floor<date::days>(at.wall).time_since_epoch().count());
  key += '|';
  key += std::to_string(at.offset_s);
  key += core ? "|core|" : "|twin|";
  key += std::to_string(reinterpret_cast<std::uintptr_t>(&corebridge::module()));
  return due_texts().get(key, [&] {
    if (core) return text_answer(_pure("format_due", Json{{"due", to_iso(local)}, {"now", to_iso(at)}}));
    return value_or_raise(orvane::timefmt_format_due(to_core(local), to_core(at)));
  });
}

}  // namespace timefmt

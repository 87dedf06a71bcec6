/*
 * Turns one record of a calendar answer into a typed CalendarItem and builds the short texts shown
 * for it, with a little date reading and month arithmetic beside them. read_item passes the fields
 * through helpers that return a checked value or throw through refuse, so the text functions do no
 * type checks of their own. The clock is the lenient part: an hour such as 25 is let through and
 * ends as empty text, because QTime holds it as invalid. The functions share no mutable state.
 */
#include "views/calendar/calendar_labels.h"

#include <QLocale>
#include <algorithm>
#include <QTime>

#include "library_core.hpp"
#include "rules/floor_division.h"
#include "rules/timefmt.h"

namespace calendar_view {

using corebridge::Json;

namespace {

const QString DOT = QStringLiteral(" \u00B7 ");

// Callers rely on this not returning: read_time dereferences its hour and minute right after the
// check that calls it.
[[noreturn]] void refuse(const char* field, const std::string& why) {
  throw orvane_core::ValueError(ORVANE_ERR_VALUE, std::string("calendar item '") + field + "' " + why);
}

// Present and not false, null, zero or empty.
bool is_set(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number_integer() || it->is_number_unsigned()) return it->get<std::int64_t>() != 0;
  if (it->is_number_float()) return it->get<double>() != 0.0;
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  // Arrays and objects are what is left: [] counts as unset, [0, 0] as set.
  return !it->empty();
}

std::string text_of(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  // A missing key and a wrong type get the same refusal; an empty string is still text and passes.
  if (it == entry.end() || !it->is_string()) refuse(key, "must be text");
  return it->get<std::string>();
}

std::optional<std::string> optional_text(const Json& entry, const char* key) {
  // The loose test comes first, so 0, false or [] read as no value, while 5 gets past it and is
  // refused below.
  if (!is_set(entry, key)) return std::nullopt;
  const Json& v = entry.at(key);
  if (!v.is_string()) refuse(key, "must be text or null");
  return v.get<std::string>();
}

bool whole(const Json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

std::int64_t integer_of(const Json& v, const char* key) {
  if (!whole(v)) refuse(key, "must be an integer, not " + v.dump());
  // Without this test a value above INT64_MAX would turn negative in the signed read that follows.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    refuse(key, "is too large");
  return v.get<std::int64_t>();
}

// Decimal digits with an optional sign, as int() reads them; nothing else.
std::optional<std::int64_t> decimal(const QString& part) {
  const QString t = part.trimmed();
  bool ok = false;
  // Fails on an empty part and on overflow too, so "9:" is refused, while "9 : 30" passes thanks
  // to the trim.
  const qlonglong n = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<std::pair<int, int>> read_time(const Json& entry) {
  if (!is_set(entry, "time")) return std::nullopt;
  const Json& v = entry.at("time");
  if (!v.is_string()) refuse("time", "must be text, not " + v.dump());
  const QString text = QString::fromStdString(v.get<std::string>());
  const QStringList parts = text.split(QLatin1Char(':'));
  std::optional<std::int64_t> h, m;
  // With no colon or with two, as in "9:30:00", both stay empty and meet the same refusal as a
  // part that is no number.
  if (parts.size() == 2) {
    h = decimal(parts.at(0));
    m = decimal(parts.at(1));
  }
  if (!h || !m) refuse("time", "must be hours and minutes around one colon, not '" + v.get<std::string>() + "'");
  // Out of range reads as an invalid time, which formats as nothing; keep it out of range.
  auto clamp = [](std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, -1, 100)); };
  // Clamped before the narrowing to int: 4294967305 cast directly would typically come out as 9, a
  // valid hour, but here it becomes 100.
  return std::pair{clamp(*h), clamp(*m)};
}

std::optional<std::pair<std::int64_t, std::int64_t>> read_session_day(const Json& entry) {
  if (!is_set(entry, "session_day")) return std::nullopt;
  const Json& v = entry.at("session_day");
  // The size is tested before either element is touched. Both are tested here so that the message
  // shows the whole pair; integer_of then has just the too-large case left to refuse.
  if (!v.is_array() || v.size() != 2 || !whole(v[0]) || !whole(v[1]))
    refuse("session_day", "must be a pair of integers, not " + v.dump());
  return std::pair{integer_of(v[0], "session_day"), integer_of(v[1], "session_day")};
}

// Needs item.time to be set; the callers test it first.
QTime clock_of(const CalendarItem& item) { return QTime(item.time->first, item.time->second); }

QString month_abbr(const date::year_month_day& d) { return QString::fromStdString(timefmt::strftime(d, "%b")); }

// Goes through a plain number so that the 8th reads "8", not "08".
QString day_number(const date::year_month_day& d) { return QString::number(static_cast<unsigned>(d.day())); }

QString year_text(const date::year_month_day& d) { return QString::number(static_cast<int>(d.year())); }

QString minutes_chip(const CalendarItem& item) {
  return QString::fromStdString(timefmt::format_minutes_chip(item.minutes));
}

// Both parts are needed: a session_day on an item that is no session is kept in the record but not
// shown.
bool has_day(const CalendarItem& item) { return item.is_session && item.session_day.has_value(); }

}  // namespace

std::string mode_or_week(const std::optional<std::string>& text) { return text && *text == MONTH ? MONTH : WEEK; }

CalendarItem read_item(const Json& entry) {
  if (!entry.is_object()) throw orvane_core::TypeError(ORVANE_ERR_TYPE, "calendar item must be a record, not " + entry.dump());
  CalendarItem item;
  item.id = text_of(entry, "id");
  item.title = text_of(entry, "title");
  item.due_at = optional_text(entry, "due_at");
  item.time = read_time(entry);
  const auto minutes = entry.find("minutes");
  // Tested apart from the type, since the end iterator must not be dereferenced below. Unlike the
  // optional fields, a null here is refused rather than read as 0.
  if (minutes == entry.end()) refuse("minutes", "is missing");
  item.minutes = integer_of(*minutes, "minutes");
  item.completed = is_set(entry, "completed");
  item.overdue = is_set(entry, "overdue");
  item.genre_id = optional_text(entry, "genre_id");
  item.is_session = is_set(entry, "is_session");
  item.session_day = read_session_day(entry);
  return item;
}

// Reads digits by position and ignores what follows the tenth character: "2026-11-08T09:30" gives
// 2026, 11 and 8.
std::optional<date::year_month_day> iso_date(std::string_view text) {
  if (text.size() < 10) return std::nullopt;
  int fields[3] = {0, 0, 0};
  for (std::size_t i = 0, f = 0; i < 10; ++i) {
    const char c = text[i];
    if (i == 4 || i == 7) {
      if (c != '-') return std::nullopt;
      // Each dash moves on to the next field, so the digits after it build the month, then the
      // day.
      ++f;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    } else {
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  const date::year_month_day d{date::year(fields[0]), date::month(static_cast<unsigned>(fields[1])),
                               date::day(static_cast<unsigned>(fields[2]))};
  // The digits alone may still name no real day: 2026-02-30 fails ok(), and year 0 is turned away
  // by the second test.
  if (!d.ok() || fields[0] < 1) return std::nullopt;
  return d;
}

QString time_label(const CalendarItem& item) {
  if (!item.time) return QStringLiteral("All day");
  // The C locale keeps AM and PM in English whatever the system's language.
  return QLocale::c().toString(clock_of(item), QStringLiteral("h:mm AP"));
}

QString short_time(const CalendarItem& item) {
  if (!item.time) return QString();
  // A full hour drops its minutes: 17:00 gives "5pm", 17:05 gives "5:05pm".
  const QString format = item.time->second != 0 ? QStringLiteral("h:mmAP") : QStringLiteral("hAP");
  return QLocale::c().toString(clock_of(item), format).toLower();
}

QString week_title(const date::year_month_day& first, const date::year_month_day& last) {
  const QString dash = QStringLiteral(" \u2013 ");
  const QString space = QStringLiteral(" ");
  const QString comma = QStringLiteral(", ");
  // The year is compared before the month: Dec 27, 2026 to Jan 2, 2027 differs in both, and the
  // month branch would drop the first year.
  if (first.year() != last.year())
    return month_abbr(first) + space + day_number(first) + comma + year_text(first) + dash + month_abbr(last) + space +
           day_number(last) + comma + year_text(last);
  if (first.month() != last.month())
    return month_abbr(first) + space + day_number(first) + dash + month_abbr(last) + space + day_number(last) + comma +
           year_text(last);
  return month_abbr(first) + space + day_number(first) + dash + day_number(last) + comma + year_text(last);
}

date::year_month_day add_months(const date::year_month_day& day, std::int64_t months) {
  using floor_division::floor_div;
  using floor_division::floor_mod;
  const std::int64_t month = static_cast<unsigned>(day.month());
  // Far past the date range either way: refused before the sum could overflow.
  if (months > 12 * 10000 || months < -12 * 10000)
    throw orvane_core::ValueError(ORVANE_ERR_VALUE, "year is out of range");
  // Counts months from zero so that division splits off the year. From January 2026 one month back
  // is index -1: the floored quotient -1 gives 2025 and the remainder 11 gives December, where
  // truncating division would stay in 2026. The day is set to 1, so a step from January 31 cannot
  // land on a February 31.
  const std::int64_t index = month - 1 + months;
  const std::int64_t year = static_cast<int>(day.year()) + floor_div(index, 12);
  if (year < 1 || year > 9999) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "year " + std::to_string(year) + " is out of range");
  return date::year_month_day(date::year(static_cast<int>(year)), date::month(static_cast<unsigned>(floor_mod(index, 12) + 1)),
                              date::day(1));
}

namespace {

// The second line from its time's words: "Day N/M" for a session with its day, the time (or
// "All day"), the length.
QString meta_with(const CalendarItem& item, const QString& time) {
  const QString chip = minutes_chip(item);
  if (has_day(item)) {
    // A session puts its day where the time would stand and adds the time only when there is one,
    // so "All day" does not appear beside "Day 2/5".
    QString out = QStringLiteral("Day %1/%2").arg(item.session_day->first).arg(item.session_day->second);
    if (item.time) out += DOT + time;
    return out + DOT + chip;
  }
  return time + DOT + chip;
}

}  // namespace

QString week_meta(const CalendarItem& item) { return meta_with(item, time_label(item)); }

// short_time is empty without a time, so time_label steps in to keep "All day" on the narrow card.
QString narrow_week_meta(const CalendarItem& item) { return meta_with(item, item.time ? short_time(item) : time_label(item)); }

QString session_label(const CalendarItem& item) {
  if (!has_day(item)) return QString();
  return QStringLiteral("Day %1 of %2").arg(item.session_day->first).arg(item.session_day->second);
}

}  // namespace calendar_view

/*
 * Reads loosely typed import records and words their dates for display. The record readers answer
 * a missing or wrongly typed member with a null, an empty text or no date, so the wording
 * functions need to handle just "none". The JSON forms of the sync and due texts read the date
 * first and pass it to the typed forms. Long unbroken runs of text are handled apart from this, by
 * a scan that copies the text and puts invisible breaks into it.
 */
#include "rules/imports_texts.h"

#include <QChar>

#include <cmath>
#include <cstdint>
#include <string>

#include "library_core.hpp"
#include "rules/timefmt.h"

namespace imports_view {

namespace {

// One shared null that lives as long as the program, so `field` can return a reference even when
// there is no member to refer to.
const Json& null_json() {
  static const Json none;
  return none;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The code point at `i` and how many UTF-16 units it takes; a lone surrogate is one character.
char32_t code_point_at(const QChar* s, qsizetype n, qsizetype i, int& units) {
  const QChar c = s[i];
  if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
    units = 2;
    return QChar::surrogateToUcs4(c, s[i + 1]);
  }
  units = 1;
  return c.unicode();
}

// One long run, [from, to) in UTF-16 units, with a break after every `every` characters that
// can take one.
void split(QString& out, const QChar* s, qsizetype from, qsizetype to, int every) {
  // `since` counts the characters written after the last break. With `every` at 16, a run of 40
  // plain characters gets breaks before its 17th and its 33rd.
  int since = 0;
  char32_t before = 0;
  for (qsizetype i = from; i < to;) {
    int units = 1;
    const char32_t ch = code_point_at(s, to, i, units);
    // The test is `>=` because a break may have to wait: when the 17th character joins the 16th,
    // the break falls before the next one that does not join.
    if (since >= every && i > from && !_joins(before, ch)) {
      out += QChar(static_cast<char16_t>(ZWSP));
      since = 0;
    }
    out.append(s + i, units);
    ++since;
    before = ch;
    i += units;
  }
}

}  // namespace

QString secret_note(bool account_service) { return account_service ? SECRET_NOTE : SECRET_NOTE_LOCAL; }

// The reference points into `record` unless it is the shared null, so it must not outlive the
// record.
const Json& field(const Json& record, std::string_view key) {
  if (!record.is_object()) return null_json();
  const auto it = record.find(key);
  return it == record.end() ? null_json() : *it;
}

QString text(const Json& record, std::string_view key) {
  const Json& v = field(record, key);
  return v.is_string() ? qs(v.get_ref<const std::string&>()) : QString();
}

bool truthy(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return false;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
      return value.get<double>() != 0.0;  // NaN counts as true, as a number that is not zero
    case Json::value_t::string:
      return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
      return !value.empty();
  }
  return false;
}

bool _joins(char32_t before, char32_t ch) {
  // A zero-width joiner (U+200D) binds on both sides, so it is tested as `before` too; the other
  // marks bind just to what they follow.
  if (ch == 0x200D || ch == 0xFE0E || ch == 0xFE0F || before == 0x200D) return true;
  if ((ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0020 && ch <= 0xE007F)) return true;
  switch (QChar::category(ch)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
      return true;
    default:
      return false;
  }
}

// A single scan finds the runs. `copied` marks how far the source has gone into `out`: short runs
// are left behind it and copied in one piece with the next long run or at the end. Positions are
// in UTF-16 units, while `run_length` counts characters, so a run of 37 emoji is long at 74 units.
QString breakable(const QString& text, int every) {
  const QChar* s = text.constData();
  const qsizetype n = text.size();
  QString out;  // stays null while no run is long
  qsizetype copied = 0;
  qsizetype run_start = 0;
  int run_length = 0;
  auto end_run = [&](qsizetype run_end) {
    if (run_length >= LONG_RUN) {
      if (out.isNull()) out.reserve(n + n / 8 + 4);
      out.append(s + copied, run_start - copied);
      split(out, s, run_start, run_end, every);
      copied = run_end;
    }
    run_length = 0;
  };
  for (qsizetype i = 0; i < n;) {
    int units = 1;
    const char32_t ch = code_point_at(s, n, i, units);
    if (QChar::isSpace(ch)) {
      end_run(i);
    } else if (run_length++ == 0) {
      run_start = i;
    }
    i += units;
  }
  // A run that reaches the end of the text has no white space after it to close it.
  end_run(n);
  // `out` is null just when no run was long, and then the text goes back as it came.
  if (out.isNull()) return text;
  out.append(s + copied, n - copied);
  return out;
}

std::optional<timefmt::AwareDateTime> _read_date(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  try {
    return timefmt::parse_iso(std::string_view(value.get_ref<const std::string&>()));
  } catch (const orvane_core::ValueError&) {
    return std::nullopt;
  }
}

QString synced_text(const Json& fetched_at, const std::optional<timefmt::AwareDateTime>& now) {
  return synced_text_at(_read_date(fetched_at), now);
}

QString synced_text_at(const std::optional<timefmt::AwareDateTime>& at,
                       const std::optional<timefmt::AwareDateTime>& now) {
  if (!at) return QStringLiteral("Not synced on this computer yet");
  // Only the instants count: the local zone need not be looked up.
  const timefmt::SysMicros present = now ? now->instant() : timefmt::now_instant();
  // A download time ahead of the clock gives a negative figure, which falls under 60 and reads
  // "just now". Each unit is rounded down: 7,300 seconds are 2 h, and 47 hours are 1 day.
  const double elapsed = std::chrono::duration<double>(present - at->instant()).count();
  if (elapsed < 60) return QStringLiteral("Synced just now");
  if (elapsed < 3600) return QStringLiteral("Synced %1 min ago").arg(static_cast<qint64>(std::floor(elapsed / 60)));
  if (elapsed < 86400) return QStringLiteral("Synced %1 h ago").arg(static_cast<qint64>(std::floor(elapsed / 3600)));
  const auto days = static_cast<qint64>(std::floor(elapsed / 86400));
  return QStringLiteral("Synced %1 day%2 ago").arg(days).arg(days == 1 ? "" : "s");
}

QString _due_text(const std::optional<timefmt::AwareDateTime>& value) {
  if (!value) return QStringLiteral("No due date");
  const timefmt::AwareDateTime shown = timefmt::at_local_offset(value->instant());
  // Now is put in the zone of the shown due, so that both are read by the same clock when they are
  // compared.
  const timefmt::AwareDateTime now = timefmt::at_zone(timefmt::now_instant(), shown.zone());
  return qs(timefmt::format_due(shown, now));
}

QString _due_text(const Json& value) { return _due_text(_read_date(value)); }

QString _task_due_text(const std::optional<timefmt::AwareDateTime>& value) {
  return qs(timefmt::format_due(value));
}

QString verify_due_text(const std::optional<timefmt::AwareDateTime>& value, bool wall_clock) {
  if (!value) return QStringLiteral("No due date");
  // A task's own due keeps the clock it was written with; an instant is moved to the local offset.
  // The year and the date-only test below read the result, not the value passed in.
  const timefmt::AwareDateTime shown = wall_clock ? timefmt::local_due(*value) : timefmt::at_local_offset(value->instant());
  std::string out = timefmt::strftime(shown, "%a, %b %-d");
  const auto year_of = [](const timefmt::AwareDateTime& t) {
    return static_cast<int>(date::year_month_day(date::floor<date::days>(t.wall)).year());
  };
  const int year = year_of(shown);
  if (year != year_of(timefmt::now_local())) out += ", " + std::to_string(year);
  if (!timefmt::is_date_only(shown)) out += timefmt::strftime(shown, ", %-I:%M %p");
  return qs(out);
}

QString verify_due_text(const Json& value, bool wall_clock) { return verify_due_text(_read_date(value), wall_clock); }

}  // namespace imports_view

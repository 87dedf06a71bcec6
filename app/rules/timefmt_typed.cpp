// Times of day as people type them into a time box: "3pm", "3:30 p.m.", "1530", "9", "noon".
#include <QChar>
#include <QList>
#include <QString>

#include <vector>

#include "rules/timefmt.h"

namespace timefmt {

namespace {

using Code = char32_t;
using Text = std::vector<Code>;

// Any decimal digit character counts, by its numeric value.
bool is_digit(Code c) { return QChar::isDigit(c); }
int digit(Code c) { return QChar::digitValue(c); }

bool equals(const Text& s, std::size_t from, std::u32string_view word) {
  return s.size() - from == word.size() && std::equal(word.begin(), word.end(), s.begin() + from);
}

// Which suffix fills s from `from` to the end: 0 none, 'a' or 'p'; -1 when the rest is no suffix.
int suffix_at(const Text& s, std::size_t from) {
  if (from == s.size()) return 0;
  for (std::u32string_view word : {U"a", U"am"})
    if (equals(s, from, word)) return 'a';
  for (std::u32string_view word : {U"p", U"pm"})
    if (equals(s, from, word)) return 'p';
  return -1;
}

struct Split {
  int hour = 0;
  int minute = 0;
  int suffix = 0;
};

// hour digits {1,2}, then optionally ":"? and two minute digits, then an optional suffix; the
// hour takes two digits when the rest still fits, and the minute is tried before none.
std::optional<Split> split(const Text& s) {
  for (std::size_t hour_len : {2u, 1u}) {
    if (s.size() < hour_len) continue;
    bool digits = true;
    int hour = 0;
    for (std::size_t i = 0; i < hour_len; ++i) {
      digits = digits && is_digit(s[i]);
      if (digits) hour = hour * 10 + digit(s[i]);
    }
    if (!digits) continue;
    std::size_t at = hour_len;
    std::size_t minute_at = at < s.size() && s[at] == U':' ? at + 1 : at;
    if (minute_at + 2 <= s.size() && is_digit(s[minute_at]) && is_digit(s[minute_at + 1])) {
      int suffix = suffix_at(s, minute_at + 2);
      if (suffix >= 0) return Split{hour, digit(s[minute_at]) * 10 + digit(s[minute_at + 1]), suffix};
    }
    int suffix = suffix_at(s, at);
    if (suffix >= 0) return Split{hour, 0, suffix};
  }
  return std::nullopt;
}

QString tidied(const QString& text) {
  QString s = text.trimmed().toLower();
  s.replace(QLatin1Char('.'), QLatin1Char(':'));
  s.remove(QLatin1Char(' '));
  // a.m., a.m, p.m. and p.m end up as am and pm.
  for (const char* from : {"a:m:", "p:m:", "a:m", "p:m"})
    s.replace(QLatin1String(from), QString(QLatin1Char(from[0])) + QLatin1Char('m'));
  return s;
}

}  // namespace

std::optional<TimeOfDay> parse_time_of_day(const QString& text) {
  const QString s = tidied(text);
  if (s == QLatin1String("noon") || s == QLatin1String("midday")) return TimeOfDay{12, 0};
  if (s == QLatin1String("midnight") || s == QLatin1String("eod") || s == QLatin1String("endofday")) return MIDNIGHT;

  const QList<uint> codes = s.toUcs4();  // surrogate pairs joined
  const Text chars(codes.begin(), codes.end());
  const std::optional<Split> parts = split(chars);
  if (!parts || parts->minute > 59) return std::nullopt;
  int hour = parts->hour;
  if (parts->suffix) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (parts->suffix == 'p' ? 12 : 0);
  } else if (hour > 23) {
    return std::nullopt;
  }
  return TimeOfDay{hour, parts->minute};
}

}  // namespace timefmt

// Reads typed lengths by hand, rule by rule, over the text's code points: the forms below are
// each matched against the whole text, so a reading never stops at a readable prefix.
#include "rules/typed_duration.h"

#include <QChar>
#include <QList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "rules/floor_division.h"

namespace typed_duration {

namespace {

using Codes = QList<uint>;

constexpr std::int64_t LARGEST = std::numeric_limits<std::int64_t>::max();

bool is_digit(uint c) { return QChar::isDigit(c); }
// The set trimmed() removes, so white space inside a text is the same white space as around it.
bool is_space(uint c) { return QChar::isSpace(c); }

std::int64_t add(std::int64_t a, std::int64_t b) { return a > LARGEST - b ? LARGEST : a + b; }
std::int64_t times_60(std::int64_t a) { return a > LARGEST / 60 ? LARGEST : a * 60; }

// Halves go to the even neighbour (the default rounding mode); past 64 bits the largest value.
std::int64_t rounded(double x) {
  const double r = std::nearbyint(x);
  if (!(r < 9223372036854775808.0)) return LARGEST;  // also +inf
  return static_cast<std::int64_t>(r);
}

struct Text {
  const Codes& s;
  qsizetype size() const { return s.size(); }
  bool at(qsizetype i, char c) const { return i < s.size() && s[i] == static_cast<uint>(c); }
  qsizetype digits_from(qsizetype i) const {
    while (i < s.size() && is_digit(s[i])) ++i;
    return i;
  }
  qsizetype spaces_from(qsizetype i) const {
    while (i < s.size() && is_space(s[i])) ++i;
    return i;
  }
  // The end of digits with an optional point and more digits from i; i when no digit starts it.
  qsizetype decimal_from(qsizetype i) const {
    const qsizetype whole = digits_from(i);
    if (whole == i || !at(whole, '.')) return whole;
    const qsizetype fraction = digits_from(whole + 1);
    return fraction > whole + 1 ? fraction : whole;
  }
  // True when the code points from i to the end spell `word`.
  bool rest_is(qsizetype i, std::string_view word) const {
    if (s.size() - i != static_cast<qsizetype>(word.size())) return false;
    for (char c : word)
      if (s[i++] != static_cast<uint>(c)) return false;
    return true;
  }
  // Where a word of `words` that starts at i ends, taking the longest; i when none does.
  template <std::size_t N>
  qsizetype word_end(qsizetype i, const std::string_view (&words)[N]) const {
    qsizetype best = i;
    for (std::string_view word : words) {
      const qsizetype end = i + static_cast<qsizetype>(word.size());
      if (end > s.size() || end <= best) continue;
      bool same = true;
      for (qsizetype k = 0; same && k < static_cast<qsizetype>(word.size()); ++k)
        same = s[i + k] == static_cast<uint>(word[static_cast<std::size_t>(k)]);
      if (same) best = end;
    }
    return best;
  }

  // A whole digit run, exactly, saturating at the largest value.
  std::int64_t whole(qsizetype from, qsizetype to) const {
    std::int64_t v = 0;
    for (qsizetype i = from; i < to; ++i) {
      const int d = QChar::digitValue(s[i]);
      v = v > (LARGEST - d) / 10 ? LARGEST : v * 10 + d;
    }
    return v;
  }
  // Digits with an optional fraction as a double, read without the locale.
  double real(qsizetype from, qsizetype to) const {
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(to - from));
    bool nonzero_whole = false;
    bool in_whole = true;
    for (qsizetype i = from; i < to; ++i) {
      if (s[i] == '.') {
        ascii += '.';
        in_whole = false;
        continue;
      }
      const int d = QChar::digitValue(s[i]);
      nonzero_whole = nonzero_whole || (in_whole && d != 0);
      ascii += static_cast<char>('0' + d);
    }
    double v = 0.0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    // Out of range is either too large (a non-zero whole part) or too small to tell from 0.
    if (ec == std::errc::result_out_of_range) return nonzero_whole ? std::numeric_limits<double>::infinity() : 0.0;
    return v;
  }
};

constexpr std::string_view HOUR_ENDINGS[] = {"r", "rs", "our", "ours"};
constexpr std::string_view MINUTE_UNITS[] = {"m", "min", "mins", "minute", "minutes"};

// (digits[.digits] \s* h(ours?|rs?)?)? \s* (digits \s* m(in(utes?|s)?)?)?, at least one number.
std::optional<std::int64_t> units_form(const Text& t) {
  const qsizetype n = t.size();
  std::int64_t hours_minutes = 0;
  bool any = false;
  qsizetype pos = 0;
  // What follows a unit is white space, digits or the end, never a letter of the unit, so the
  // longest unit that fits is the only one that can lead to a match.
  const qsizetype number_end = t.decimal_from(0);
  if (number_end > 0) {
    const qsizetype unit = t.spaces_from(number_end);
    if (t.at(unit, 'h')) {
      hours_minutes = rounded(t.real(0, number_end) * 60.0);
      pos = t.word_end(unit + 1, HOUR_ENDINGS);
      any = true;
    }
  }
  pos = t.spaces_from(pos);
  const qsizetype minutes_end = t.digits_from(pos);
  if (minutes_end == pos) {
    if (pos != n || !any) return std::nullopt;
    return hours_minutes;
  }
  const qsizetype unit = t.spaces_from(minutes_end);
  if (unit != n) {
    bool known = false;
    for (std::string_view word : MINUTE_UNITS) known = known || t.rest_is(unit, word);
    if (!known) return std::nullopt;
  }
  return add(hours_minutes, t.whole(pos, minutes_end));
}

}  // namespace

std::optional<std::int64_t> parse_minutes(const QString& text, ParseOptions options) {
  QString tidy = text.trimmed().toLower();
  tidy.replace(QLatin1Char(','), QLatin1Char('.'));
  if (tidy.isEmpty()) return std::nullopt;
  const Codes codes = tidy.toUcs4();  // surrogate pairs joined: digits beyond the BMP count too
  const Text t{codes};
  const qsizetype n = t.size();
  const qsizetype digits_end = t.digits_from(0);

  if (options.bare_hours && digits_end > 0 && t.decimal_from(0) == n) {
    const double hours = t.real(0, n);
    if (hours > 0.0 && hours <= HOURS_UP_TO) return rounded(hours * 60.0);
  }
  if (digits_end == n) return t.whole(0, n);
  if (digits_end > 0 && t.at(digits_end, ':')) {
    const qsizetype minutes_end = t.digits_from(digits_end + 1);
    const qsizetype count = minutes_end - digits_end - 1;
    if (minutes_end == n && (count == 1 || count == 2))
      return add(times_60(t.whole(0, digits_end)), t.whole(digits_end + 1, n));
  }
  return units_form(t);
}

std::int64_t step_up(std::int64_t m) {
  const std::int64_t step = m < 60 ? 5 : 15;
  return (floor_division::floor_div(m, step) + 1) * step;
}

std::int64_t step_down(std::int64_t m) {
  const std::int64_t step = m <= 60 ? 5 : 15;
  return floor_division::floor_div(m - 1, step) * step;
}

QString spoken(std::int64_t minutes) {
  const std::int64_t m = minutes < 0 ? 0 : minutes;
  const std::int64_t h = m / 60;
  const std::int64_t r = m % 60;
  const auto piece = [](std::int64_t count, const char* word) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(word) + (count == 1 ? "" : "s");
  };
  QString text;
  if (h > 0) text = piece(h, "hour");
  if (r > 0 || h == 0) {
    if (!text.isEmpty()) text += QLatin1Char(' ');
    text += piece(r, "minute");
  }
  return text;
}

}  // namespace typed_duration

/*
 * Stored preference text is turned into typed values here in two layers. The value readers tidy
 * the text, match it against a strict form and fall back to a default, touching no shared
 * preference state. The current_ readers fetch the text through one process-wide hook and pass it
 * to those value readers; some go through _read, which swallows the hook's errors, and the others
 * call through_hook and let them out. The hook is guarded by a mutex that is released before the
 * hook runs.
 */
#include "system/prefs.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <mutex>

namespace prefs {

namespace {

struct Hook {
  std::mutex mu;
  Reader reader;
};

Hook& hook() {
  static Hook h;
  return h;
}

// Returns a copy so the lock is free while the reader runs; a reader that called set_reader under
// the lock would deadlock, as std::mutex is not recursive.
Reader current_reader() {
  Hook& h = hook();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.reader;
}

// The hook's answer with no guard around it; nothing without a hook.
Value through_hook(const std::string& key) {
  Reader reader = current_reader();
  return reader ? reader(key) : std::nullopt;
}

QString tidy(const Value& value, bool lower) {
  QString s = value ? QString::fromStdString(*value).trimmed() : QString();
  return lower ? s.toLower() : s;
}

// A whole decimal number with an optional sign, the whole trimmed text; nothing for any other
// text and for one too long to be any accepted value.
std::optional<long long> whole_number(const Value& value) {
  static const QRegularExpression form(QStringLiteral("\\A[+-]?[0-9]+\\z"));
  const QString text = tidy(value, false);
  if (!form.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const long long n = text.toLongLong(&ok);
  // The form admits any number of digits, so "99999999999999999999" matches but overflows and
  // gives nothing.
  return ok ? std::optional<long long>(n) : std::nullopt;
}

// An absent value is compared as empty text, which is in neither list passed here, so it takes the
// fallback.
std::string one_of(const Value& value, const auto& choices, std::string_view fallback) {
  const std::string text = value ? tidy_word(*value) : std::string();
  return std::find(choices.begin(), choices.end(), text) != choices.end() ? text : std::string(fallback);
}

}  // namespace

std::string tidy_word(const std::string& value) { return tidy(value, true).toStdString(); }

Reader set_reader(Reader reader) {
  Hook& h = hook();
  std::lock_guard<std::mutex> lock(h.mu);
  // After the swap the parameter holds the previous reader, which is returned to the caller.
  std::swap(h.reader, reader);
  return reader;
}

int default_minutes(const Value& value) {
  const auto n = whole_number(value);
  // The range is checked on the long long, before narrowing to int, so a huge number cannot wrap
  // into range. "+45" gives 45, while "481" gives 30.
  return n && *n >= MIN_DEFAULT && *n <= MAX_DEFAULT ? static_cast<int>(*n) : DEFAULT_MINUTES;
}

int push_days(const Value& value) {
  const auto n = whole_number(value);
  // The ends of PUSH_CHOICES serve as the limits, so that list must stay in ascending order
  // without gaps.
  return n && *n >= PUSH_CHOICES.front() && *n <= PUSH_CHOICES.back() ? static_cast<int>(*n) : PUSH_DEFAULT;
}

TimeOfDay due_time(const Value& value) {
  static const QRegularExpression form(QStringLiteral("\\A([0-9]{1,2}):([0-9]{2})\\z"));
  const auto m = form.match(tidy(value, false));
  if (!m.hasMatch()) return DUE_TIME_DEFAULT;
  const int hour = m.captured(1).toInt(), minute = m.captured(2).toInt();
  // The form limits only the digit count: "7:05" gives (7, 5), but "24:00" matches and is turned
  // down here.
  if (hour >= 24 || minute >= 60) return DUE_TIME_DEFAULT;
  return {hour, minute};
}

std::string week_start(const Value& value) {
  static const QRegularExpression form(QStringLiteral("\\A(mon|sun)@([0-9]{1,2})\\z"));
  const auto m = form.match(tidy(value, true));
  if (!m.hasMatch()) return std::string(WEEK_START_DEFAULT);
  const int hour = m.captured(2).toInt();
  if (hour < 6 || hour > 12) return std::string(WEEK_START_DEFAULT);
  // The hour is padded to two digits so equal settings give equal text: " Mon@7 " becomes
  // "mon@07".
  return m.captured(1).toStdString() + "@" + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')).toStdString();
}

int first_weekday(const Value& value) { return week_start(value).starts_with("mon") ? 0 : 6; }

std::string week_start_with_day(const Value& value, std::string_view day) {
  const std::string tidied = week_start(value);
  // week_start always returns text with an '@', so find cannot miss. "mon@8" with day "sun" goes
  // through "mon@08" to "sun@08".
  return std::string(day) + tidied.substr(tidied.find('@'));
}

std::string push_label(int days) {
  if (days == 7) return "1 week";
  if (days == 1) return "1 day";
  return std::to_string(days) + " days";
}

bool tahoe_look(const Value& value) {
  // An unset optional equals no text, so an absent value passes both tests and reaches the
  // platform's default.
  if (value == "1") return true;
  if (value == "0") return false;
#ifdef Q_OS_MACOS
  return true;
#else
  return false;
#endif
}

// Written as "not 0" so that an absent value counts as on; the two flags below compare with "1"
// and so start off.
bool dock_rings(const Value& value) { return value != "0"; }

bool desktop_notifications(const Value& value) { return value == "1"; }

bool compact_header(const Value& value) { return value == "1"; }

std::string board_layout(const Value& value) { return one_of(value, BOARD_LAYOUTS, BOARD_LAYOUT_DEFAULT); }

std::string home_view(const Value& value) { return one_of(value, HOME_VIEWS, HOME_VIEW_DEFAULT); }

std::string card_density(const Value& value) {
  return std::string(tidy(value, true) == QLatin1String(CARD_DENSITY_COMPACT) ? CARD_DENSITY_COMPACT
                                                                              : CARD_DENSITY_RELAXED);
}

std::string search_shortcut_default() {
#ifdef Q_OS_MACOS
  return "Meta+Space";
#else
  return "Ctrl+Space";
#endif
}

std::optional<std::string> search_shortcut_or_none(const Value& value) {
  const QString text = tidy(value, false);
  if (text.isEmpty()) return std::nullopt;
  const QKeySequence seq = QKeySequence::fromString(text, QKeySequence::PortableText);
  // "Ctrl+K, Ctrl+C" parses as a sequence of two combinations and is refused here, which also
  // makes seq[0] valid below.
  if (seq.count() != 1) return std::nullopt;
  const Qt::Key key = seq[0].key();
  if (key == Qt::Key(0) || key == Qt::Key_unknown) return std::nullopt;
  // An unknown key name after a modifier reads as a key Qt cannot write back.
  const QString portable = seq.toString(QKeySequence::PortableText);
  if (portable.isEmpty()) return std::nullopt;
  return portable.toStdString();
}

std::string search_shortcut(const Value& value) {
  return search_shortcut_or_none(value).value_or(search_shortcut_default());
}

std::optional<std::string> _read(const std::string& key) {
  try {
    return through_hook(key);
  } catch (...) {
    // An unreadable library gives the default, silently.
    return std::nullopt;
  }
}

std::string current_week_start() { return week_start(_read("week_start")); }

int current_push_days() { return push_days(through_hook("push_days")); }

TimeOfDay current_due_time() { return due_time(through_hook("due_time")); }

int current_default_minutes() { return default_minutes(through_hook("default_minutes")); }

std::string current_search_shortcut() { return search_shortcut(_read(std::string(SEARCH_SHORTCUT_KEY))); }

}  // namespace prefs

#include "shell/prefs.h"

#include <QRegularExpression>
#include <QString>

#include <exception>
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

Reader current_reader() {
  Hook& h = hook();
  std::lock_guard<std::mutex> lock(h.mu);
  return h.reader;
}

QString tidy(const std::optional<std::string>& value, bool lower) {
  QString s = value ? QString::fromStdString(*value).trimmed() : QString();
  return lower ? s.toLower() : s;
}

}  // namespace

Reader set_reader(Reader reader) {
  Hook& h = hook();
  std::lock_guard<std::mutex> lock(h.mu);
  std::swap(h.reader, reader);
  return reader;
}

std::string week_start(const std::optional<std::string>& value) {
  static const QRegularExpression form(QStringLiteral("\\A(mon|sun)@([0-9]{1,2})\\z"));
  const auto m = form.match(tidy(value, true));
  if (!m.hasMatch()) return "sun@09";
  const int hour = m.captured(2).toInt();
  if (hour < 6 || hour > 12) return "sun@09";
  return m.captured(1).toStdString() + "@" + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')).toStdString();
}

bool desktop_notifications(const std::optional<std::string>& value) { return value && *value == "1"; }

int first_weekday(const std::optional<std::string>& value) {
  return week_start(value).starts_with("mon") ? 0 : 6;
}

std::pair<int, int> due_time(const std::optional<std::string>& value) {
  static const QRegularExpression form(QStringLiteral("\\A([0-9]{1,2}):([0-9]{2})\\z"));
  const auto m = form.match(tidy(value, false));
  if (!m.hasMatch()) return {23, 59};
  const int hour = m.captured(1).toInt(), minute = m.captured(2).toInt();
  if (hour >= 24 || minute >= 60) return {23, 59};
  return {hour, minute};
}

std::optional<std::string> _read(const std::string& key) {
  Reader reader = current_reader();
  if (!reader) return std::nullopt;
  try {
    return reader(key);
  } catch (const std::exception&) {
    // An unreadable library gives the default, silently.
    return std::nullopt;
  }
}

std::string current_week_start() { return week_start(_read("week_start")); }

std::pair<int, int> current_due_time() {
  Reader reader = current_reader();
  return due_time(reader ? reader("due_time") : std::nullopt);
}

}  // namespace prefs

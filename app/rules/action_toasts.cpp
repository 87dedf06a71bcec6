#include "rules/action_toasts.h"

#include "rules/code_points.h"

namespace action_toasts {

namespace {

QString named(const char* verb, const char* nothing, const std::optional<std::string>& label) {
  if (!label || label->empty()) return QString::fromUtf8(nothing);
  return QString::fromUtf8(verb) + QStringLiteral(" · ") + QString::fromStdString(*label);
}

}  // namespace

QString deleted(const QString& title, const QString& undo_keys) {
  const QString shown = code_points::shortened(title, TITLE_WHOLE, TITLE_CUT);
  return QStringLiteral("Deleted “") + shown + QStringLiteral("” · ") + undo_keys + QStringLiteral(" to undo");
}

QString undid(const std::optional<std::string>& label) { return named("Undid", "Nothing to undo", label); }

QString redid(const std::optional<std::string>& label) { return named("Redid", "Nothing to redo", label); }

QString failed(const QString& what, const std::string& error_message) {
  const QString text = QString::fromStdString(error_message);
  auto has = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
  QString why;
  if (has("disk is full") || has("no space left")) why = QStringLiteral("the disk is full");
  else if (has("readonly") || has("read-only")) why = QStringLiteral("the library can't be written to");
  else if (has("database is locked") || has("busy")) why = QStringLiteral("the library is busy");
  // A sync or another window removed it meanwhile; the library's own words name its id.
  else if (has("list no longer exists") || has("names no list")) why = QStringLiteral("the list is no longer there");
  else if (has("task no longer exists") || has("names no task")) why = QStringLiteral("the task is no longer there");
  else why = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (why.isEmpty()) why = QStringLiteral("an unknown error");
  return what + QStringLiteral(": ") + why;
}

}  // namespace action_toasts

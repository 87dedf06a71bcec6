#include "rules/action_toasts.h"

#include "rules/code_points.h"
#include "rules/failure_cause.h"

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
  QString why = failure_cause::words(failure_cause::of(error_message));
  if (why.isEmpty()) why = QString::fromStdString(error_message).section(QLatin1Char('\n'), 0, 0).trimmed();
  if (why.isEmpty()) why = QStringLiteral("an unknown error");
  return what + QStringLiteral(": ") + why;
}

}  // namespace action_toasts

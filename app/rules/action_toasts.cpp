/*
 * Builds one-line toast texts from a title, a label or an error message. The undo and redo texts
 * share one helper with a fixed fallback sentence. A failure is worded in steps: the shared cause
 * words first, then the library's phrases for a missing list or task, then the first line of the
 * error itself.
 */
#include "rules/action_toasts.h"

#include "rules/code_points.h"
#include "rules/failure_cause.h"

namespace action_toasts {

namespace {

// An absent label and an empty one both give `nothing`, so no toast ends in a bare dot.
QString named(const char* verb, const char* nothing, const std::optional<std::string>& label) {
  if (!label || label->empty()) return QString::fromUtf8(nothing);
  return QString::fromUtf8(verb) + QStringLiteral(" · ") + QString::fromStdString(*label);
}

// Why a change was not taken, in words a person can act on.
QString reason(const std::string& error_message) {
  const QString cause = failure_cause::words(failure_cause::of(error_message));
  if (!cause.isEmpty()) return cause;
  const QString text = QString::fromStdString(error_message);
  auto has = [&](const char* words) { return text.contains(QLatin1String(words), Qt::CaseInsensitive); };
  // A sync or another window removed it meanwhile; the library's own words name its id.
  if (has("list no longer exists") || has("names no list")) return QStringLiteral("the list is no longer there");
  if (has("task no longer exists") || has("names no task")) return QStringLiteral("the task is no longer there");
  // Later lines of the error are dropped; a blank first line gives "an unknown error".
  const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  return first.isEmpty() ? QStringLiteral("an unknown error") : first;
}

}  // namespace

QString deleted(const QString& title, const QString& undo_keys) {
  // A title of 28 code points stays whole; one of 29 becomes 27 and the "…".
  const QString shown = code_points::shortened(title, TITLE_WHOLE, TITLE_CUT);
  return QStringLiteral("Deleted “") + shown + QStringLiteral("” · ") + undo_keys + QStringLiteral(" to undo");
}

QString undid(const std::optional<std::string>& label) { return named("Undid", "Nothing to undo", label); }

QString redid(const std::optional<std::string>& label) { return named("Redid", "Nothing to redo", label); }

QString failed(const QString& what, const std::string& error_message) {
  return what + QStringLiteral(": ") + reason(error_message);
}

}  // namespace action_toasts

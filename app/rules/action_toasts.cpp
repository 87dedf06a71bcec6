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
  const QString shown = code_points::count(title) > TITLE_WHOLE
                            ? code_points::first(title, TITLE_CUT) + QStringLiteral("…")
                            : title;
  return QStringLiteral("Deleted “") + shown + QStringLiteral("” · ") + undo_keys + QStringLiteral(" to undo");
}

QString undid(const std::optional<std::string>& label) { return named("Undid", "Nothing to undo", label); }

QString redid(const std::optional<std::string>& label) { return named("Redid", "Nothing to redo", label); }

}  // namespace action_toasts

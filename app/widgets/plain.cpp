#include "widgets/plain.h"

#include <QColor>
#include <QLabel>

#include "look/theme.h"

namespace plain {

QString plain_tooltip(const QString& text) {
  QString escaped;
  escaped.reserve(text.size() + 16);
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&': escaped += QLatin1String("&amp;"); break;
      case '<': escaped += QLatin1String("&lt;"); break;
      case '>': escaped += QLatin1String("&gt;"); break;
      case '"': escaped += QLatin1String("&quot;"); break;
      case '\'': escaped += QLatin1String("&#x27;"); break;
      default: escaped += c;
    }
  }
  return QStringLiteral("<p style='white-space:pre-wrap'>") + escaped + QStringLiteral("</p>");
}

QLabel* label(const QString& text, const QString& style, bool wrap) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  l->setStyleSheet(style);
  return l;
}

QString sheet_color(const QString& text, const QString& fallback) {
  const QColor color(text);
  return color.isValid() ? color.name() : fallback;
}

QLabel* label(const QString& text, const LabelStyle& style) {
  const QString& ink = theme::colors().TEXT;
  const QString color = style.color.isEmpty() ? ink : sheet_color(style.color, ink);
  return label(text, QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(color)
                         .arg(style.size)
                         .arg(style.weight));
}

}  // namespace plain

#include "widgets/plain.h"

#include <QColor>
#include <QLabel>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "widgets/style_sheet.h"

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

QLabel* sheet_label(const QString& text, const QString& style, bool wrap) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  widgets::set_style_sheet(l, style);
  return l;
}

QString sheet_color(const QString& text, const QString& fallback) {
  // Theme tokens may carry an alpha ("rgba(…)"): written back in the sheet's own rgba form.
  const QColor color = glass_paint::_parse_color(text);
  if (!color.isValid()) return fallback;
  if (color.alpha() == 255) return color.name();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

QString label_sheet(const LabelStyle& style) {
  const QString& ink = theme::colors().TEXT;
  const QString color = style.color.isEmpty() ? ink : sheet_color(style.color, ink);
  return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
      .arg(color)
      .arg(style.size)
      .arg(style.weight);
}

QLabel* label(const QString& text, const LabelStyle& style) {
  return sheet_label(text, label_sheet(style), style.wrap);
}

}  // namespace plain

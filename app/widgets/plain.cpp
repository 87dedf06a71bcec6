#include "widgets/plain.h"

#include <QLabel>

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

QString label_sheet(const LabelOptions& options) {
  return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
      .arg(options.color.isEmpty() ? theme::colors().TEXT : options.color)
      .arg(options.size)
      .arg(options.weight);
}

QLabel* _label(const QString& text, const LabelOptions& options) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(options.wrap);
  widgets::set_style_sheet(label, label_sheet(options));
  return label;
}

}  // namespace plain

#include "widgets/plain.h"

#include <QLabel>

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

}  // namespace plain

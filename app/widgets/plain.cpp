#include "widgets/plain.h"

#include <QColor>
#include <QLabel>
#include <QRegularExpression>

#include "look/theme.h"
#include "widgets/style_sheet.h"

namespace plain {

namespace {

// A tooltip whose lines are all this short keeps each whole: Qt sizes a rich tooltip by trying
// down to a quarter of 80 average characters, which would break even a short headline over two
// lines.
constexpr qsizetype WHOLE_LINE_CODE_POINTS = 80;

bool lines_are_short(const QString& text) {
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.toUcs4().size() > WHOLE_LINE_CODE_POINTS) return false;
  return true;
}

}  // namespace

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
  const QString spaces = lines_are_short(text) ? QStringLiteral("pre") : QStringLiteral("pre-wrap");
  return QStringLiteral("<p style='white-space:") + spaces + QStringLiteral("'>") + escaped + QStringLiteral("</p>");
}

QLabel* sheet_label(const QString& text, const QString& style, bool wrap, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(wrap);
  widgets::set_style_sheet(l, style);
  return l;
}

QString sheet_color(const QString& text, const QString& fallback) {
  // Only a colour passes, written as given: a hex or named colour Qt reads, or a theme token's
  // "rgba(r, g, b, a)". Anything else could carry more rules into the sheet.
  static const QRegularExpression rgba(QStringLiteral(R"(^rgba\(\s*[0-9]{1,3},\s*[0-9]{1,3},\s*[0-9]{1,3},\s*[0-9.]+\s*\)$)"));
  static const QRegularExpression plain_form(QStringLiteral("^(#[0-9A-Fa-f]{3,12}|[A-Za-z]+)$"));
  const QString t = text.trimmed();
  if (rgba.match(t).hasMatch()) return t;
  if (plain_form.match(t).hasMatch() && QColor(t).isValid()) return t;
  return fallback;
}

QString label_sheet(const LabelStyle& style) {
  const QString& ink = theme::colors().TEXT;
  const QString color = style.color.isEmpty() ? ink : sheet_color(style.color, ink);
  return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
      .arg(color)
      .arg(style.size)
      .arg(style.weight);
}

QLabel* label(const QString& text, const LabelStyle& style, QWidget* parent) {
  return sheet_label(text, label_sheet(style), style.wrap, parent);
}

}  // namespace plain

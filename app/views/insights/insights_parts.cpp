/*
 * Paints and fills the small widgets of the Insights page. The constructors build the labels once;
 * `set` then changes their text, and `restyle` rewrites the style sheets that carry theme colours.
 * What is painted by hand, the flame and the tile's panel, reads the theme tokens at each paint,
 * so after a theme change it needs just an update().
 */
#include "views/insights/insights_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/plain.h"
#include "widgets/style_sheet.h"

namespace insights_parts {

// Two mirrored cubic curves, down the right side and back up the left to the tip. In a 40 × 40 box
// with scale 1 and dy 0 the top is at 2.4, the bottom at 37.6 and `half` is 14.4; the outermost
// control point lies at 20 + 18.72 = 38.72, which keeps the drop inside the box.
QPainterPath drop(double w, double h, double scale, double dy) {
  const double cx = w / 2, top = h * (0.06 + dy), bottom = h * 0.94, half = w * 0.36 * scale;
  const double mid = top + (bottom - top) * 0.38;
  QPainterPath path;
  path.moveTo(cx, top);
  path.cubicTo(cx + 1.3 * half, mid, cx + half, bottom, cx, bottom);
  path.cubicTo(cx - half, bottom, cx - 1.3 * half, mid, cx, top);
  return path;
}

}  // namespace insights_parts

Flame::Flame(int size, QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

void Flame::set_lit(bool lit) {
  lit_ = lit;
  update();
}

void Flame::paintEvent(QPaintEvent*) {
  const QString& dim = theme::current_tokens().text_dim;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(insights_parts::drop(width(), height(), 1.0, 0.0),
             lit_ ? QColor(insights_marks::STREAK_COLOR) : controls::_color(dim, 0.7));
  // Painted second, over the outer drop. Its top sits at 0.06 + 0.34 = 0.40 of the height, and
  // both share the bottom at 0.94.
  p.fillPath(insights_parts::drop(width(), height(), 0.5, 0.34),
             lit_ ? QColor(255, 226, 160) : controls::_color(dim, 0.4));
}

StatTile::StatTile(const QString& caption, QWidget* parent) : QWidget(parent) {
  setMinimumHeight(104);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  const theme::ColorVars& c = theme::colors();
  caption_ = plain::label(caption.toUpper(), {11, 700, c.TEXT_MUTED});
  value_ = plain::label(QStringLiteral("-"), {26, 700});
  note_ = plain::label(QString(), {12, 500, c.TEXT_MUTED, true});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(1);
  column->addWidget(caption_);
  column->addWidget(value_);
  column->addWidget(note_);
  column->addStretch(1);
}

// The value's sheet is rewritten on each call, so an earlier call's colour doesn't linger when the
// next passes none.
void StatTile::set(const QString& value, const QString& note, const QString& color) {
  value_->setText(value);
  note_->setText(note);
  widgets::set_style_sheet(value_, plain::label_sheet({26, 700, color}));
}

// The value is left out because its colour isn't kept here; InsightsView::apply_theme renders the
// last figures afterwards, which calls `set` again.
void StatTile::restyle() {
  const QString& muted = theme::colors().TEXT_MUTED;
  widgets::set_style_sheet(
      caption_,
      QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 1px; background: transparent;").arg(muted));
  widgets::set_style_sheet(note_, QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(muted));
}

void StatTile::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  // Half a pixel in on each side: the 1 px pen is centred on the path, so its line isn't cut off
  // at the widget's edge.
  panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  p.fillPath(panel, controls::_color(t.panel_muted));
  p.setPen(QPen(controls::_color(t.line), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(panel);
}

LegendRow::LegendRow(const QString& name, const QString& color, QWidget* parent) : QWidget(parent) {
  const QString& muted = theme::colors().TEXT_MUTED;
  dot_ = new insights_marks::Dot(color);
  name_ = plain::label(name, {13, 600, muted});
  pct_ = plain::label(QStringLiteral("0%"), {28, 700, color});
  detail_ = plain::label(QString(), {12, 500, muted, true});
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  top->addWidget(dot_, 0, Qt::AlignVCenter);
  top->addWidget(name_, 1);
  column->addLayout(top);
  column->addWidget(pct_);
  column->addWidget(detail_);
}

void LegendRow::set(int pct, const QString& detail) {
  pct_->setText(QString::number(pct) + QLatin1Char('%'));
  detail_->setText(detail);
}

// The row doesn't remember its colour, so the caller passes the new theme's one for the dot and
// the percent.
void LegendRow::restyle(const QString& color) {
  const QString& muted = theme::colors().TEXT_MUTED;
  dot_->set_color(color);
  widgets::set_style_sheet(name_, QStringLiteral("color: %1; font-size: 13px; font-weight: 600; background: transparent;").arg(muted));
  widgets::set_style_sheet(detail_, QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(muted));
  widgets::set_style_sheet(pct_, QStringLiteral("color: %1; font-size: 28px; font-weight: 700; background: transparent;").arg(color));
}

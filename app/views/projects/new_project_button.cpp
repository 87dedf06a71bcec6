/*
 * Draws one wide button by hand: a glass bar, a plus in a disc, the button's name and a hint that
 * gives way when the bar is narrow. Pointer entry and exit steer a single hover level, which every
 * paint reads for the panel, the disc and the hint's colour. Bar, disc, name and hint are all
 * measured from bar_rect(), so a press moves them together. Clicks are left to QAbstractButton and
 * its own signals.
 */
#include "views/projects/new_project_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "look/glass_paint.h"
#include "look/theme.h"
#include "widgets/key_focus.h"
#include "widgets/painted_text.h"

NewProjectButton::NewProjectButton(QWidget* parent) : QAbstractButton(parent), hover_(this) {
  setText(QStringLiteral("New project"));
  setAccessibleName(text());
  setAccessibleDescription(HINT);
  setFixedHeight(HEIGHT);
  setCursor(Qt::PointingHandCursor);
  key_focus::wear_ring(this);
}

QRectF NewProjectButton::bar_rect() const {
  // Half a pixel in on each side, so a one-pixel outline falls on pixel centres. At the fixed
  // height of 52 the bar is 51 high, and 49 while pressed.
  QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (isDown()) r.adjust(2, 1, -2, -1);
  return r;
}

QFont NewProjectButton::name_font() const { return sized_font(font(), 15, QFont::DemiBold); }

std::optional<NewProjectButton::HintBox> NewProjectButton::hint_box() const {
  const QRectF bar = bar_rect();
  // The same 16 + 24 + 12 that paintEvent reaches by way of the disc: change both together or the
  // hint drifts from the name. With a name 90 wide on a button 400 wide, the hint starts at 156.5
  // and has 399.5 - 18 - 156.5 = 225 of room; at 235 wide the room is exactly 60 and the hint is
  // dropped.
  const double name_left = bar.left() + 16 + 24 + 12;
  const double name_width = QFontMetricsF(name_font()).horizontalAdvance(text());
  const double hint_left = name_left + name_width + 14;
  const double room = bar.right() - 18 - hint_left;
  if (room <= 60) return std::nullopt;
  const QFont hint_font = sized_font(font(), 13, QFont::Normal);
  const QString shown = QFontMetricsF(hint_font).elidedText(HINT, Qt::ElideRight, std::floor(room));
  return HintBox{QRectF(hint_left, bar.top(), room, bar.height()), shown};
}

void NewProjectButton::enterEvent(QEnterEvent* event) {
  hover_.animate_to(1.0, GLIDE_MS);
  QAbstractButton::enterEvent(event);
}

void NewProjectButton::leaveEvent(QEvent* event) {
  hover_.animate_to(0.0, GLIDE_MS);
  QAbstractButton::leaveEvent(event);
}

void NewProjectButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const double level = hover_.level();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF bar = bar_rect();
  glass_paint::PanelOptions panel;
  panel.radius = RADIUS;
  constexpr double HOVER_TOP = 0.55;
  panel.hover = HOVER_TOP * level;
  panel.easing = hover_.easing();
  panel.hover_top = HOVER_TOP;
  glass_paint::paint_glass_panel(p, bar, panel);

  QColor accent(t.accent);
  const QRectF disc(bar.left() + 16, bar.center().y() - 12, 24, 24);
  QColor fill = accent;
  // From 0.24 at rest to 0.44 at full hover.
  fill.setAlphaF(0.24 + 0.2 * level);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(disc);
  QPen plus(accent, 2.0);
  plus.setCapStyle(Qt::RoundCap);
  p.setPen(plus);
  const QPointF c = disc.center();
  p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));

  const QFont name = name_font();
  const double name_left = disc.right() + 12;
  const double name_width = QFontMetricsF(name).horizontalAdvance(text());
  p.setFont(name);
  // The 4 extra pixels are slack against clipping and stay inside the 14 pixel gap before the
  // hint.
  p.setPen(QColor(t.text));
  p.drawText(QRectF(name_left, bar.top(), name_width + 4, bar.height()), Qt::AlignVCenter, text());

  if (const auto hint = hint_box()) {
    p.setFont(sized_font(font(), 13, QFont::Normal));
    p.setPen(QColor(level < 0.5 ? t.text_dim : t.text_muted));
    p.drawText(hint->rect, Qt::AlignLeft | Qt::AlignVCenter, hint->text);
  }

  if (!underMouse()) key_focus::paint_ring(p, *this, bar, std::min(RADIUS, bar.height() / 2));
}

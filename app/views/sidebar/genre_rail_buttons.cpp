/*
 * Paints the rail's buttons by hand from a few stored levels: the pop, the hover, and for a
 * destination how far its checked state has eased in. Setters and animation ticks only store a
 * value and ask for a repaint, and paintEvent turns the values into a picture. Theme colours are
 * read at each paint, so a theme change needs no more than update().
 */
#include "views/sidebar/genre_rail_buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "look/anim.h"
#include "look/theme.h"
#include "shell/guarded_connect.h"
#include "views/sidebar/genre_rail_paint.h"
#include "widgets/key_focus.h"

namespace genre_rail {

void RailButton::set_pop(double pop) {
  pop_ = pop;
  update();
}

// Call this before any drawing: the hint and the pop are set on the painter for what follows, and
// the rest is measured from the returned rectangle. A button of 200 by 36 gives 196 by 34 at (2,
// 1).
QRectF RailButton::begin_paint(QPainter& painter) const {
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
  begin_pop(painter, r, pop_);
  return r;
}

// ---- NavButton ------------------------------------------------------------------------------

NavButton::NavButton(const QString& text, const QString& icon, QWidget* parent) : RailButton(parent), icon_(icon) {
  setText(text);
  setCheckable(true);
  setFixedHeight(ROW_HEIGHT);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the button, while a mouse click leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  // Listens to toggled, not clicked, so the state also eases when the rail sets it through
  // setChecked.
  guarded::guarded_connect(this, &QAbstractButton::toggled, this, [this](bool checked) { ease_on(checked); });
}

void NavButton::set_count(long long count) {
  if (count == count_) return;
  count_ = count;
  update();
}

void NavButton::ease_on(bool checked) {
  // A button unchecked while on_ is at 0.6 eases from 0.6 to 0, not from 1.
  anim::VariantOptions options;
  options.parent = this;
  options.previous = on_anim_.data();
  // From the level reached, so a toggle mid-ease turns back without a jump.
  on_anim_ = anim::animate_variant(
      on_, checked ? 1.0 : 0.0, 200,
      [this](double v) {
        on_ = v;
        update();
      },
      options);
}

// Takes its ink from the painter's brush, so the caller must set that brush and no pen first. The
// outlined icons change both and put them back. A name without a branch of its own, "bars" among
// them, draws the bars.
void NavButton::paint_icon(QPainter& p, const QRectF& r) const {
  const double x = r.left() + 20.0;
  const double cy = r.center().y();
  const double base = cy + 6.0;
  const QColor ink = p.brush().color();
  if (icon_ == QLatin1String("grid")) {
    paint_grid_glyph(p, QPointF(x, cy), ink);
  } else if (icon_ == QLatin1String("calendar")) {
    const QRectF box(x - 7.0, cy - 5.5, 14.0, 12.0);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(QRectF(box.left(), box.top(), box.width(), 3.2));
    for (double dx : {-3.5, 2.1}) p.drawRoundedRect(QRectF(x + dx, cy - 7.5, 1.6, 3.2), 0.8, 0.8);
    // The dots start at cy - 0.4 and cy + 2.8 and are 1.8 high, so the lower row ends at cy + 4.6,
    // inside the box that ends at cy + 6.5.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        p.drawEllipse(QRectF(x - 4.6 + 3.6 * col, cy - 0.4 + 3.2 * row, 1.8, 1.8));
  } else if (icon_ == QLatin1String("feed")) {
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(x, cy - 7.0), QPointF(x, cy + 1.5));
    p.drawLine(QPointF(x - 3.5, cy - 2.0), QPointF(x, cy + 1.5));
    p.drawLine(QPointF(x + 3.5, cy - 2.0), QPointF(x, cy + 1.5));
    QPainterPath tray;
    tray.moveTo(x - 7.0, cy + 1.0);
    tray.lineTo(x - 7.0, cy + 6.0);
    tray.lineTo(x + 7.0, cy + 6.0);
    tray.lineTo(x + 7.0, cy + 1.0);
    p.drawPath(tray);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
  } else if (icon_ == QLatin1String("steps")) {
    for (int i = 0; i < 3; ++i) {
      // Dot and bar share a middle line: y + 1.7 is half of the dot's 3.4 and also 0.5 plus half
      // of the bar's 2.4.
      const double y = base - 11.0 + 5.5 * i;
      p.drawEllipse(QRectF(x - 7.0, y, 3.4, 3.4));
      p.drawRoundedRect(QRectF(x - 2.0, y + 0.5, 10.0, 2.4), 1.2, 1.2);
    }
  } else {
    // Each bar is measured up from the common base at cy + 6, so heights 6, 11 and 8 put the tops
    // at cy, cy - 5 and cy - 2.
    for (const auto& [dx, h] : {std::pair{-6.0, 6.0}, std::pair{-1.5, 11.0}, std::pair{3.0, 8.0}})
      p.drawRoundedRect(QRectF(x + dx, base - h, 3.6, h), 1.4, 1.4);
  }
}

void NavButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  const QRectF r = begin_paint(p);
  const QColor accent(t.accent);
  const bool checked = isChecked();
  // The pill follows the eased level, while ink and font weight follow the checked state and
  // switch at once.
  const double on = on_;
  const double hov = hover().level();
  paint_pill(p, r, accent, on, 0.24, 0.42);
  paint_wash(p, r, hov, on);

  p.setPen(Qt::NoPen);
  p.setBrush(QColor(checked ? t.accent : t.text_muted));
  paint_icon(p, r);

  const QFont label = sized(font(), 15, checked ? QFont::DemiBold : QFont::Medium);
  double right = r.right() - 12.0;
  // The count is painted first because it returns the right edge left for the label.
  right = paint_count(p, font(), r, right, count_, QColor(checked ? t.text : t.text_dim));
  p.setFont(label);
  p.setPen(QColor(checked || hov > 0.4 ? t.text : t.text_muted));
  const double left = r.left() + 38.0;
  p.drawText(QRectF(left, r.top(), right - left, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  key_focus::paint_ring(p, *this, r, PILL);
}

// ---- NewListButton --------------------------------------------------------------------------

NewListButton::NewListButton(QWidget* parent) : RailButton(parent) {
  setText(QStringLiteral("New List"));
  setFixedHeight(HEIGHT);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
  setAccessibleName(QStringLiteral("Add list"));
}

void NewListButton::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  const QRectF r = begin_paint(p);
  const double h = hover().level();
  // A press counts as full hover, so a button held down without the pointer over it still shows
  // the wash: at hover 0.5 the strength is 9, pressed it is 18.
  const double d = isDown() ? 1.0 : 0.0;
  if (h > 0.01 || isDown()) paint_white(p, r, alpha_255(18.0 * std::max(h, d)));

  // The disc reaches to 27 from the left edge and the text starts at 38, the same offset as the
  // destinations' labels, so they line up.
  const QPointF c(r.left() + 18.0, r.center().y());
  QColor disc(t.accent);
  disc.setAlphaF(static_cast<float>(0.2 + 0.12 * h));
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(QRectF(c.x() - 9, c.y() - 9, 18, 18));
  p.setPen(QPen(QColor(t.accent), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));

  p.setFont(sized(font(), 15, QFont::Medium));
  p.setPen(QColor(h > 0.4 ? t.text : t.text_muted));
  p.drawText(QRectF(r.left() + 38, r.top(), r.width() - 38, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
             QStringLiteral("New List"));
  // Painted last so that the ring lies over the rest.
  key_focus::paint_ring(p, *this, r, PILL);
}

}  // namespace genre_rail

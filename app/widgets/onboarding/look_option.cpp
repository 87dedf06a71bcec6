/*
 * Paints a selectable card holding a small looping picture of the app. While the card is shown,
 * timer_ only asks for repaints; the position in the loop comes from clock_ through phase(), so
 * late ticks make the motion coarser but not slower. paint_picture derives each moving part from
 * that one phase and takes the remaining geometry from screen(). Each moving part is back at its
 * starting value by the end of the loop, so the restart does not jump.
 */
#include "widgets/onboarding/look_option.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/key_focus.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

namespace {

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

QColor white(int alpha) { return QColor(255, 255, 255, alpha); }

}  // namespace

// (540 - 14) / 2 = 263 px.
int LookOption::width_px() { return (CONTENT_W - GAP) / 2; }

LookOption::LookOption(bool tahoe, const QString& title, const QString& note, QWidget* parent)
    : QAbstractButton(parent), tahoe_(tahoe), title_(title), note_(note) {
  setText(title);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the mouse enters or leaves, which the frame's hover colour depends on.
  setAttribute(Qt::WA_Hover);
  setAccessibleName(title + QStringLiteral(" look"));
  setFixedSize(width_px(), HEIGHT);
  key_focus::wear_ring(this);
  timer_ = new QTimer(this);
  timer_->setInterval(TICK_MS);
  // update() is overloaded; qOverload<> picks the one without arguments.
  connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double LookOption::phase() const {
  // A fixed phase wins over the clock, even while the timer runs.
  if (fixed_phase_) return *fixed_phase_;
  if (!clock_.isValid()) return 0.0;
  return std::fmod(static_cast<double>(clock_.elapsed()) / 1000.0, CYCLE);
}

// With a width of 263 this is 236 by 132 px at (13.5, 13.5). It is static, so sheen_x can use it
// without a card.
QRectF LookOption::screen() {
  const QRectF r = QRectF(0, 0, width_px(), HEIGHT).adjusted(1.5, 1.5, -1.5, -1.5);
  return {r.left() + 12, r.top() + 12, r.width() - 24, 132};
}

std::optional<double> LookOption::sheen_x(double ph) {
  if (ph <= 0) return std::nullopt;
  // The crossing takes 0.55 of the loop, 1.98 s. Halfway in time, at 0.99 s, the easing has
  // already covered 87.5% of the way: -66.5 + 396 * 0.875 = 280.
  const double sweep = std::min(1.0, ph / (0.55 * CYCLE));
  if (sweep >= 1.0) return std::nullopt;
  // Eased out, from 80 px left of the screen to 80 px right of it.
  const QRectF s = screen();
  return s.left() - 80 + (s.width() + 160) * (1 - std::pow(1 - sweep, 3));
}

bool LookOption::animating() const { return timer_->isActive(); }

void LookOption::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  // Under reduced motion neither the clock nor the timer is started here.
  if (anim::reduce_motion()) return;
  // Each showing begins the loop anew, since the clock is not stopped while the card is hidden.
  clock_.restart();
  timer_->start();
}

void LookOption::hideEvent(QHideEvent* event) {
  timer_->stop();
  QAbstractButton::hideEvent(event);
}

void LookOption::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_picture(p);
  // Inside the frame, apart from it: a picked card's frame is the accent already.
  key_focus::paint_ring(p, *this, QRectF(rect()).adjusted(RING_INSET, RING_INSET, -RING_INSET, -RING_INSET), 12);
}

void LookOption::paint_picture(QPainter& p) const {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent(t.accent), bg(t.bg), text(t.text), muted(t.text_muted);
  const double ph = phase();
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

  // Frame: checked wins over hover and focus.
  const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const bool on = isChecked();
  if (on) p.setPen(QPen(accent, 2.0));
  else if (underMouse() || hasFocus()) p.setPen(QPen(QColor(t.line_strong), 1.0));
  else p.setPen(QPen(QColor(t.line), 1.0));
  p.setBrush(on ? _alpha(t.accent, 26) : controls::_color(t.panel_soft));
  p.drawRoundedRect(r, 16, 16);

  // The miniature window.
  const QRectF s = screen();
  p.save();
  // From here on this local path hides the function screen(), so the rectangle has to be fetched
  // before it.
  QPainterPath screen;
  screen.addRoundedRect(s, 10, 10);
  // Holds for the whole miniature. The matching restore must come before the name, note and badge,
  // which lie below this area and would be clipped away.
  p.setClipPath(screen);
  p.fillRect(s, bg);
  if (tahoe_) {
    // One full sine wave per loop: 24 px at 0.9 s, -24 px at 2.7 s and 0 again at the end. The
    // gradient's two ends move in opposite directions.
    const double drift = 24 * std::sin(2 * std::numbers::pi * ph / CYCLE);
    QLinearGradient wall(QPointF(s.left() + drift, s.top()), QPointF(s.right() - drift, s.bottom()));
    wall.setColorAt(0.0, _alpha(t.accent, 70));
    wall.setColorAt(0.55, _alpha(t.week, 30));
    wall.setColorAt(1.0, _alpha(t.all_time, 60));
    p.fillRect(s, wall);
  }
  const double radius = tahoe_ ? 8.0 : 3.0;
  const QColor surface(t.surface_2), line(t.line);
  // Leaves its own pen and brush set, so the pen has to be cleared before bar() is used, or the
  // bars would get an outline.
  const auto panel = [&](const QRectF& box) {
    if (tahoe_) {
      QLinearGradient glass(box.topLeft(), box.bottomLeft());
      glass.setColorAt(0.0, white(46));
      glass.setColorAt(1.0, white(14));
      p.setBrush(glass);
      p.setPen(QPen(white(60), 1.0));
    } else {
      p.setBrush(surface);
      p.setPen(QPen(line, 1.0));
    }
    p.drawRoundedRect(box, radius, radius);
  };
  const auto bar = [&](const QRectF& box, double corner, const QColor& color) {
    p.setBrush(color);
    p.drawRoundedRect(box, corner, corner);
  };

  // Sidebar with its four bars.
  const QRectF side(s.left() + 6, s.top() + 6, 52, s.height() - 12);
  panel(side);
  p.setPen(Qt::NoPen);
  // The bars get shorter downward, 32, 29, 26 and 23 px, and the first is the strongest.
  for (int i = 0; i < 4; ++i)
    bar(QRectF(side.left() + 8, side.top() + 10 + 14 * i, 32 - 3 * i, 5), 2.5, _alpha(t.text_muted, i == 0 ? 150 : 90));

  // Header: the three activity rings and two text bars.
  const QRectF head(side.right() + 6, s.top() + 6, s.right() - side.right() - 12, 34);
  panel(head);
  const QPointF c(head.left() + 18, head.center().y());
  p.setBrush(Qt::NoBrush);
  const QString* rings[] = {&t.accent, &t.week, &t.all_time};
  for (int k = 0; k < 3; ++k) {
    // Radii 11, 7.4 and 3.8 under a 2.6 px pen leave 1 px between the rings. They run clockwise
    // from 12 o'clock over 300, 230 and 160 degrees.
    const double rr = 11 - 3.6 * k;
    p.setPen(QPen(QColor(*rings[k]), 2.6));
    p.drawArc(QRectF(c.x() - rr, c.y() - rr, 2 * rr, 2 * rr), 1440, -(300 - 70 * k) * 16);
  }
  p.setPen(Qt::NoPen);
  bar(QRectF(head.left() + 38, head.top() + 10, 60, 5), 2.5, _alpha(t.text, 140));
  bar(QRectF(head.left() + 38, head.top() + 20, 40, 4), 2, _alpha(t.text_muted, 90));

  // Two task cards; the first is ticked off and back over the loop.
  const double tick =
      ph == 0.0 ? 0.0 : clamp01((ph - 0.45 * CYCLE) / 0.35) - clamp01((ph - 0.9 * CYCLE) / 0.3);
  const QColor list_color(QString::fromStdString(PREVIEW_LIST().color));
  for (int i = 0; i < 2; ++i) {
    const QRectF card(head.left(), head.bottom() + 8 + 40 * i, head.width(), 32);
    panel(card);
    p.setPen(Qt::NoPen);
    const QPointF d(card.left() + 13, card.center().y());
    // The dot turns into the ticked disc as soon as tick leaves 0; after that only its radius
    // grows, from 4.5 to 5.5, while the title bar fades from alpha 150 to 70.
    if (i == 0 && tick > 0) {
      p.setBrush(QColor(t.success));
      p.drawEllipse(d, 4.5 + tick, 4.5 + tick);
      QPen check(bg, 1.6);
      check.setCapStyle(Qt::RoundCap);
      p.setPen(check);
      const QPointF mark[] = {{d.x() - 2.4, d.y()}, {d.x() - 0.6, d.y() + 1.9}, {d.x() + 2.6, d.y() - 2.0}};
      p.drawPolyline(mark, 3);
      p.setPen(Qt::NoPen);
    } else {
      p.setBrush(i == 0 ? list_color : accent);
      p.drawEllipse(d, 4.5, 4.5);
    }
    const int title_alpha = i == 0 ? static_cast<int>(150 - 80 * tick) : 150;
    bar(QRectF(card.left() + 26, card.top() + 9, 70 - 14 * i, 5), 2.5, _alpha(t.text, title_alpha));
    bar(QRectF(card.left() + 26, card.top() + 19, 40, 4), 2, _alpha(t.text_muted, 90));
  }

  // Glass light: the top shine and, through the first part of the loop, the sweeping sheen.
  if (tahoe_) {
    // Past its last stop a gradient keeps the end colour, here fully transparent, so filling the
    // whole screen lights only the top 40 px.
    QLinearGradient shine(s.topLeft(), QPointF(s.left(), s.top() + 40));
    shine.setColorAt(0.0, white(34));
    shine.setColorAt(1.0, white(0));
    p.fillRect(s, shine);
    if (const std::optional<double> x = sheen_x(ph)) {
      // The gradient runs from the top to the bottom edge as well as 80 px across, which slants
      // the band. Both ends are transparent, so nothing outside the band changes.
      QLinearGradient sheen(QPointF(*x - 40, s.top()), QPointF(*x + 40, s.bottom()));
      sheen.setColorAt(0.0, white(0));
      sheen.setColorAt(0.5, white(38));
      sheen.setColorAt(1.0, white(0));
      p.fillRect(s, sheen);
    }
  }
  p.restore();

  // Name (never cut) and note (cut at the right).
  QFont f = font();
  f.setPixelSize(15);
  f.setWeight(QFont::Bold);
  p.setFont(f);
  p.setPen(text);
  // The 60 px taken off keep the text clear of the badge: the box ends at 217.5, and the badge's
  // disc starts at 224.5.
  p.drawText(QRectF(r.left() + 16, s.bottom() + 10, r.width() - 60, 22), Qt::AlignLeft | Qt::AlignVCenter, title_);
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  p.setFont(f);
  p.setPen(muted);
  // Measured with the font and width it is drawn with; f must have its final size and weight by
  // now.
  const QString shown = QFontMetrics(f).elidedText(note_, Qt::ElideRight, static_cast<int>(r.width() - 60));
  p.drawText(QRectF(r.left() + 16, s.bottom() + 32, r.width() - 60, 20), Qt::AlignLeft | Qt::AlignVCenter, shown);

  // Badge: a ticked accent disc when checked, an empty ring otherwise.
  const QPointF b(r.right() - 26, s.bottom() + 30);
  if (on) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(b, 11, 11);
    p.setBrush(Qt::NoBrush);
    QPen check(bg, 2.2);
    check.setCapStyle(Qt::RoundCap);
    check.setJoinStyle(Qt::RoundJoin);
    p.setPen(check);
    QPainterPath path(QPointF(b.x() - 4.5, b.y() + 0.5));
    path.lineTo(b.x() - 1.2, b.y() + 3.8);
    path.lineTo(b.x() + 4.8, b.y() - 3.4);
    p.drawPath(path);
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(t.line_strong), 1.4));
    p.drawEllipse(b, 10, 10);
  }
}

}  // namespace widgets::onboarding

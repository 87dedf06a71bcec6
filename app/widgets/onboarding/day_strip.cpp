/*
 * Shows a week as seven chips that change places when the first day of the week changes. The strip
 * keeps each chip under its weekday, Monday at 0 to Sunday at 6, and only works out which slot it
 * stands in. Setting the first day finds the week holding today, gives the chips their dates and
 * marks, then moves or slides them to their slots. Chips paint from that stored state and take
 * neither mouse nor keyboard.
 */
#include "widgets/onboarding/day_strip.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

DayChip::DayChip(QWidget* parent) : QWidget(parent) {
  setFixedSize(DayStrip::CHIP_W, DayStrip::CHIP_H);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  name_ = PaintedText({}, sized_font(font(), 11, QFont::DemiBold), false);
  number_ = PaintedText({}, sized_font(font(), 19, QFont::Bold), false);
}

void DayChip::set_day(const QString& name, const QString& number, bool today, bool first) {
  name_.set_text(name);
  number_.set_text(number);
  today_ = today;
  first_ = first;
  setAccessibleName(name + QLatin1Char(' ') + number);
  update();
}

void DayChip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The painted texts are built with a font of their own, so a new widget font reaches them only
  // by building them again with the same words.
  if (event->type() == QEvent::FontChange) {
    name_ = PaintedText(name_.text(), sized_font(font(), 11, QFont::DemiBold), false);
    number_ = PaintedText(number_.text(), sized_font(font(), 19, QFont::Bold), false);
  }
}

void DayChip::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  const QColor accent(t.accent);
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The inset of 1 leaves room for the outer half of the 2 px outline, which the widget's edge
  // would otherwise clip.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Fill marks today and outline marks the first day, so a chip that is both shows both.
  p.setBrush(today_ ? _alpha(t.accent, 46) : controls::_color(t.panel_soft));
  p.setPen(first_ ? QPen(accent, 2.0) : QPen(QColor(t.line), 1.0));
  p.drawRoundedRect(r, 12, 12);
  // Each text centred across the chip in its band.
  const auto centred = [&](const PaintedText& text, double top, double height, const QColor& color) {
    const double left = r.left() + (r.width() - text.advance()) / 2.0;
    text.paint_line(p, QRectF(left, r.top() + top, text.advance(), height), color);
  };
  centred(name_, 8, 16, first_ ? accent : QColor(t.text_muted));
  centred(number_, 26, 26, today_ ? accent : QColor(t.text));
  if (today_) {
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(r.center().x(), r.bottom() - 7), 2.5, 2.5);
  }
}

DayStrip::DayStrip(QWidget* parent) : QWidget(parent) {
  setFixedSize(7 * CHIP_W + 6 * GAP, CHIP_H);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int w = 0; w < 7; ++w) {
    chips_[static_cast<std::size_t>(w)] = new DayChip(this);
    chips_[static_cast<std::size_t>(w)]->set_day(QString::fromLatin1(NAMES[static_cast<std::size_t>(w)]), {}, false,
                                                 false);
  }
  // Needs the chips built and named above, as it reads each name back; without animation they go
  // straight to their slots.
  set_first(QStringLiteral("sun"), {.animate = false});
}

std::array<int, 7> DayStrip::order() const {
  const int start = first_ == QLatin1String("mon") ? 0 : 6;
  std::array<int, 7> out{};
  // Weekday numbers by slot: a Sunday start gives 6, 0, 1, 2, 3, 4, 5.
  for (int s = 0; s < 7; ++s) out[static_cast<std::size_t>(s)] = (start + s) % 7;
  return out;
}

void DayStrip::set_first(const QString& day, const FirstOptions& options) {
  // Anything other than "mon" counts as Sunday.
  first_ = day == QLatin1String("mon") ? QStringLiteral("mon") : QStringLiteral("sun");
  const QDate today = wall_date(options.now);
  const int start = first_ == QLatin1String("mon") ? 0 : 6;
  const int weekday = today.dayOfWeek() - 1;
  // Days since the week began, kept within 0 to 6 because % can give a negative: on a Wednesday
  // with a Sunday start, (2 - 6) % 7 is -4, which becomes 3, so the week began three days ago.
  const QDate week_start = today.addDays(-(((weekday - start) % 7 + 7) % 7));
  // Stopped first so that no earlier slide keeps moving a chip; each chip stays where it had got
  // to and the new slide starts there. Slides that ended have deleted themselves, which leaves
  // their pointers null.
  for (const QPointer<QPropertyAnimation>& a : anims_)
    if (a) a->stop();
  anims_.clear();
  const bool moving = options.animate && !anim::reduce_motion() && isVisible();
  const std::array<int, 7> weekdays = order();
  for (int s = 0; s < 7; ++s) {
    DayChip* chip = chips_[static_cast<std::size_t>(weekdays[static_cast<std::size_t>(s)])];
    const QDate date = week_start.addDays(s);
    chip->set_day(chip->name(), QString::number(date.day()), date == today, s == 0);
    const QPoint target = slot(s);
    if (!moving || chip->pos() == target) {
      chip->move(target);
      continue;
    }
    // Going from a Sunday to a Monday start, the Sunday chip crosses six slots while the others
    // shift by one.
    const bool far = std::abs(chip->x() - target.x()) > FAR_PX;
    // A long trip passes in front of the chips it crosses.
    if (far) chip->raise();
    auto* slide = new QPropertyAnimation(chip, "pos", this);
    slide->setDuration(far ? 460 : 380);
    slide->setEasingCurve(far ? QEasingCurve::InOutCubic : QEasingCurve::OutBack);
    slide->setStartValue(chip->pos());
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    anims_.emplace_back(slide);
  }
}

}  // namespace widgets::onboarding

/*
 * Paints a calendar page that turns when its time changes, and builds the card that holds it.
 * DuePreview::set_time turns one time of day into text and hands it to the due line, the sentence
 * and the page, so the three agree. The page keeps the new and the previous text; an animation
 * moves flip from 0 to 1, and paintEvent reads flip to choose which text to draw and how far to
 * squash it.
 */
#include "widgets/onboarding/due_preview.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "look/anim.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "widgets/forms/default_combos.h"
#include "widgets/onboarding/onboarding_common.h"
#include "widgets/onboarding/roll_text.h"

namespace widgets::onboarding {

namespace {

constexpr double CORNER = 12;
constexpr double BAND_H = 22;

// A box exactly as wide as the text, set in the middle of the given span: a text 20 px wide in a
// 74 px span starts 27 px in.
QRectF centred_box(const PaintedText& text, double left, double top, double width, double height) {
  return {left + (width - text.advance()) / 2.0, top, static_cast<double>(text.advance()), height};
}

}  // namespace

CalendarPage::CalendarPage(const QDate& day, QWidget* parent) : QWidget(parent), day_(day) {
  setFixedSize(76, 86);
  set_fonts();
}

// The painted texts and the time font are derived from the widget's font, so changeEvent calls
// this again when that font changes; otherwise the page would keep the old one.
void CalendarPage::set_fonts() {
  weekday_ = PaintedText(QStringLiteral("FRI"), sized_font(font(), 11, QFont::Bold), false);
  number_ = PaintedText(QString::number(day_.day()), sized_font(font(), 24, QFont::Bold), false);
  time_font_ = sized_font(font(), 10, QFont::DemiBold);
}

void CalendarPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) set_fonts();
}

bool CalendarPage::flipping() const { return running(anim_); }

// The same text returns early, so repeating it does not disturb a flip under way.
void CalendarPage::set_time_text(const QString& text, bool animate) {
  if (text == time_text_) return;
  const QString old = std::exchange(time_text_, text);
  if (!animate || old.isEmpty() || anim::reduce_motion() || !isVisible()) {
    // A flip still running would overwrite the 1.0 below on its next step.
    if (anim_) anim_->stop();
    flip = 1.0;
    update();
    return;
  }
  // During a flip this is the text set last, even if its half of the turn had not been reached
  // yet.
  old_text_ = old;
  flip = 0.0;
  anim::VariantOptions options;
  options.parent = this;
  options.previous = anim_.data();
  options.easing = QEasingCurve::InOutCubic;
  anim_ = anim::animate_variant(
      0.0, 1.0, FLIP_MS,
      [this](double value) {
        flip = value;
        update();
      },
      options);
}

void CalendarPage::_draw(QPainter& p, const QRectF& rect, const QString& time_text, double shade) const {
  const theme::ThemeTokens& t = theme::current_tokens();
  const double l = rect.left(), top = rect.top(), w = rect.width(), b = rect.bottom();
  QPainterPath body;
  body.addRoundedRect(rect, CORNER, CORNER);
  p.fillPath(body, QColor(t.surface_2));
  // The band takes the body's top corners only.
  p.save();
  // Intersecting keeps a clip the painter already carries. It is dropped again before the outline,
  // whose outer half it would cut off.
  p.setClipPath(body, Qt::IntersectClip);
  p.fillRect(QRectF(l, top, w, BAND_H), QColor(t.accent));
  p.restore();
  p.setPen(QPen(QColor(t.line), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(body);
  weekday_.paint_line(p, centred_box(weekday_, l, top, w, BAND_H), QColor(t.bg));
  number_.paint_line(p, centred_box(number_, l, top + BAND_H, w, 36), QColor(t.text));
  p.setFont(time_font_);
  p.setPen(QColor(t.accent));
  p.drawText(QRectF(l + 2, b - 24, w - 4, 18), Qt::AlignCenter, time_text);
  // Painted last, so the shade darkens the band and the texts along with the body.
  if (shade > 0) p.fillPath(body, QColor(0, 0, 0, static_cast<int>(110 * shade)));
}

void CalendarPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const double f = flip;
  if (f >= 1.0) {
    _draw(p, r, time_text_);
    return;
  }
  // The page beneath, uncovered while the turning page is short.
  p.setPen(Qt::NoPen);
  p.setBrush(_alpha(theme::current_tokens().surface_2, 150));
  p.drawRoundedRect(r, CORNER, CORNER);
  // The turning page, squashed toward its top edge: the old one folding away, then the new.
  const double s = std::abs(std::cos(std::numbers::pi * f));
  p.save();
  // Moving the top edge to the origin and back keeps it in place while the rest scales toward it.
  // The floor of 0.001 keeps the transform invertible at the halfway point.
  p.translate(0, r.top());
  p.scale(1.0, std::max(0.001, s));
  p.translate(0, -r.top());
  _draw(p, r, f < 0.5 ? old_text_ : time_text_, 1.0 - s);
  p.restore();
}

DuePreview::DuePreview(QWidget* parent) : QFrame(parent), friday_(next_friday()) {
  setObjectName(QStringLiteral("obPreview"));
  setProperty("look", theme::settings_group_look(theme::tahoe()));
  setFixedWidth(CONTENT_W);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 18, 14);
  row->setSpacing(16);
  page_ = new CalendarPage(friday_, this);
  row->addWidget(page_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  const auto label = [this](const QString& name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  title_ = label(QStringLiteral("obCardTitle"), QStringLiteral("Read chapter 4"));
  time_ = label(QStringLiteral("obBigTime"), {});
  sentence_ = label(QStringLiteral("obNote"), {});
  sentence_->setWordWrap(true);
  sentence_->setMinimumWidth(1);  // wraps instead of widening the column
  column->addWidget(title_);
  column->addWidget(time_);
  column->addWidget(sentence_);
  row->addLayout(column, 1);
}

void DuePreview::set_time(timefmt::TimeOfDay hm, bool animate) {
  const QString text = default_combos::time_label(hm);
  const QString line = QStringLiteral("Due Friday, ") + text;
  // Both must match: the same time goes through again if the due line reads otherwise.
  if (hm_ == hm && time_->text() == line) return;
  // Compared before hm_ is replaced. The first time counts as later and rolls up; after 17:00,
  // 09:00 rolls down.
  const bool up = !hm_ || hm > *hm_;
  hm_ = hm;
  roll_text(time_, line, {.up = up, .animate = animate});
  sentence_->setText(QStringLiteral("A task due Friday gets ") + text + QLatin1Char('.'));
  page_->set_time_text(text, animate);
}

}  // namespace widgets::onboarding

/*
 * Swaps a widget's text and, where motion is wanted, covers the change with a Roll that paints
 * both texts. roll() ends a running Roll, sets the text, then creates and starts the next. Each
 * animation value goes to _tick, which stores the progress and requests a repaint; eventFilter
 * catches that paint event and draws the frame computed by roll_frame. When the animation stops,
 * _state calls end(), which gives painting back to the widget.
 */
#include "widgets/onboarding/roll_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/onboarding/onboarding_common.h"

namespace widgets::onboarding {

namespace {

// A template because QLabel and QAbstractButton each have text() and setText() but no common base
// that declares them.
template <class Target>
void roll(Target* target, const QString& text, const RollOptions& options) {
  if (!target) return;
  // Copied before setText replaces it. During a running roll this is already that roll's new text.
  const QString old = target->text();
  if (Roll* running = Roll::of(target)) running->end();  // stops its animation: the widget paints itself
  target->setText(text);
  if (!options.animate || old == text || anim::reduce_motion() || !target->isVisible()) return;
  (new Roll(target, old, text, options.up, options.pill))->start();
}

}  // namespace

void roll_text(QLabel* target, const QString& text, RollOptions options) { roll(target, text, options); }
void roll_text(QAbstractButton* target, const QString& text, RollOptions options) { roll(target, text, options); }

// An area 20 px high gives 16 px; one 8 px high would give 6.4 and is raised to 8.
double roll_travel(double area_height) { return std::max(8.0, 0.8 * area_height); }

RollFrame roll_frame(double progress, bool up, double area_height) {
  const double t = anim::ease_out(progress);
  const double s = up ? -1.0 : 1.0;
  const double d = roll_travel(area_height);
  // Rolling up in a 20 px area, at an eased t of 0.5: the old text stands 8 px above its place at
  // opacity 0.35, the new one 8 px below at 0.6. The old text is gone at t of about 0.77, before
  // the new one is full at about 0.83.
  return {{s * d * t, 1.0 - std::min(1.0, 1.3 * t)}, {-s * d * (1.0 - t), std::min(1.0, 1.2 * t)}};
}

Roll::Roll(QWidget* target, QString old_text, QString new_text, bool up, bool pill)
    : QObject(target), old_(std::move(old_text)), new_(std::move(new_text)), up_(up), pill_(pill),
      anim_(new QVariantAnimation(this)) {
  anim_->setStartValue(0.0);
  anim_->setEndValue(1.0);
  anim_->setDuration(ROLL_MS);
  // Linear because roll_frame does the easing; a curve here would ease the motion twice.
  anim_->setEasingCurve(QEasingCurve::Linear);
  connect(anim_, &QVariantAnimation::valueChanged, this, &Roll::_tick);
  connect(anim_, &QAbstractAnimation::stateChanged, this, &Roll::_state);
  target->installEventFilter(this);
}

Roll* Roll::of(const QWidget* target) {
  if (!target) return nullptr;
  // An ended roll stays a child until its deferred deletion, so finding a child is not enough.
  for (Roll* r : target->findChildren<Roll*>(Qt::FindDirectChildrenOnly))
    if (!r->ended_) return r;
  return nullptr;
}

QWidget* Roll::target() const { return qobject_cast<QWidget*>(parent()); }

void Roll::start() { anim_->start(); }

void Roll::end() {
  if (ended_) return;
  ended_ = true;  // first: the target's record is the roll not yet ended
  // Stopping a running animation emits stateChanged at once, which re-enters end() through _state
  // and returns at the ended_ test.
  anim_->stop();
  if (QWidget* t = target()) {
    t->removeEventFilter(this);
    t->update();
  }
  // Deferred because this may be running inside a signal of anim_, a child that a direct delete
  // would destroy.
  deleteLater();
}

void Roll::_tick(const QVariant& value) {
  progress_ = value.toDouble();
  if (QWidget* t = target()) t->update();
}

void Roll::_state(QAbstractAnimation::State new_state, QAbstractAnimation::State) {
  if (new_state == QAbstractAnimation::Stopped) end();
}

bool Roll::eventFilter(QObject* watched, QEvent* event) {
  QWidget* t = target();
  // Only the target's paint events are taken; returning true for them keeps the widget's own
  // paintEvent from running and drawing the new text underneath.
  if (ended_ || watched != t || event->type() != QEvent::Paint) return false;
  paint(t);
  return true;
}

void Roll::paint(QWidget* target) const {
  QPainter painter(target);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF r = QRectF(target->rect());
  QColor color;
  QRectF area;
  Qt::Alignment alignment = Qt::AlignCenter;
  if (pill_) {
    color = QColor(theme::colors().TODAY);
    painter.setPen(QPen(_alpha(theme::colors().TODAY, 110), 1.0));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 px line inside the widget's edge, so none of it is cut
    // off.
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    area = r.adjusted(1, 1, -1, -1);
  } else {
    color = target->palette().color(target->foregroundRole());
    area = QRectF(target->contentsRect());
    if (const auto* label = qobject_cast<const QLabel*>(target)) alignment = label->alignment();
  }
  // Text sliding in or out is cut at the area's edge, so it does not run over the pill's outline.
  painter.setClipRect(area);
  painter.setFont(target->font());
  const RollFrame frame = roll_frame(progress_, up_, area.height());
  const std::pair<const RollLayer*, const QString*> layers[] = {{&frame.old_text, &old_}, {&frame.new_text, &new_}};
  for (const auto& [layer, text] : layers) {
    if (!layer->drawn()) continue;
    QColor ink = color;
    // Multiplied, not replaced, so a colour that is already translucent keeps its share: 0.5 at
    // layer opacity 0.6 gives 0.3.
    ink.setAlphaF(static_cast<float>(color.alphaF() * layer->opacity));
    painter.setPen(ink);
    painter.drawText(area.translated(0, layer->offset), static_cast<int>(alignment), *text);
  }
}

}  // namespace widgets::onboarding

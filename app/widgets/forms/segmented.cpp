/*
 * Holds a choice as two numbers: index_, which changes at once, and pos_, which an animation
 * carries after it. Keys come in through take_segment_key and clicks through mousePressEvent, and
 * both end in _select, which starts the slide and emits. Painting places the pill and tints the
 * labels by pos_, while currentData reads index_ and so is ahead of the picture during a slide.
 * SegmentRing serves choices whose pill is a child widget, and shares paint_segment_ring with the
 * field that paints itself.
 */
#include "widgets/forms/segmented.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cassert>
#include <cmath>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/key_focus.h"

namespace fields {

using controls::_color;
using controls::_lerp;

// At an end the key still yields an index: Right from 2 of 3 gives min(3, 2) = 2, not none, so the
// key counts as handled. A count of 0 would make End -1, which is why take_segment_key turns it
// away first.
std::optional<int> segment_after_key(int key, int index, int count) {
  switch (key) {
    case Qt::Key_Left: return std::max(index - 1, 0);
    case Qt::Key_Right: return std::min(index + 1, count - 1);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return count - 1;
    default: return std::nullopt;
  }
}

bool take_segment_key(QEvent* event, int index, int count, const std::function<void(int)>& choose) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) || count <= 0) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad flag is masked out because arrow keys can carry it; Shift, Ctrl or Alt leaves the
  // key to others.
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  const std::optional<int> to = segment_after_key(key->key(), index, count);
  if (!to) return false;
  event->accept();
  // Qt sends the shortcut override ahead of the press, so choosing on both would move two segments
  // for one stroke.
  if (event->type() == QEvent::KeyPress) choose(*to);
  return true;
}

namespace {
// How far outside the segment the ring's line lies: clear of an accent pill's edge.
constexpr double RING_OUTSET = 2.5;
}  // namespace

void paint_segment_ring(QPainter& painter, const QWidget& choice, const QRectF& segment, double radius) {
  // The radius grows with the rectangle, so the ring's corners stay parallel to the pill's: 9
  // becomes 11.5.
  key_focus::paint_ring(painter, choice, segment.adjusted(-RING_OUTSET, -RING_OUTSET, RING_OUTSET, RING_OUTSET),
                        radius + RING_OUTSET);
}

SegmentRing::SegmentRing(QWidget* choice, QWidget* pill, double radius)
    : QWidget(choice), choice_(choice), pill_(pill), radius_(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  key_focus::wear_ring(choice);
  pill->installEventFilter(this);
}

bool SegmentRing::eventFilter(QObject* watched, QEvent* event) {
  // The pill repaints only where it was and is: the ring round it lies beyond that.
  if (watched == pill_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) update();
  return QWidget::eventFilter(watched, event);
}

void SegmentRing::paintEvent(QPaintEvent*) {
  // The pill may be deleted before the ring, and the QPointer then reads null. The choice is the
  // ring's parent, so a plain pointer to it holds.
  if (!pill_ || !key_focus::ring_shown(choice_)) return;
  QPainter p(this);
  // The pill's geometry is in the choice's coordinates; taking off the ring's own position brings
  // it into this painter's. A pill at x 10 under a ring placed at x 4 is drawn at 6.
  paint_segment_ring(p, *choice_, QRectF(pill_->geometry()).translated(-QPointF(pos())), radius_);
}

Segmented::Segmented(const QList<Option>& options, QWidget* parent) : QWidget(parent), options_(options) {
  assert(!options_.isEmpty() && "a segmented choice needs an option");
  setFixedHeight(FIELD_HEIGHT);
  setMinimumWidth(FIELD_WIDTH);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the field, but a click chooses without taking the focus.
  setFocusPolicy(Qt::TabFocus);
  key_focus::wear_ring(this);
}

QVariant Segmented::currentData() const { return options_.at(index_).second; }

void Segmented::setCurrentData(const QVariant& data) {
  // Data that no option carries leaves the choice as it was.
  for (int i = 0; i < options_.size(); ++i) {
    if (options_.at(i).second == data) {
      _select(i, false);
      return;
    }
  }
}

void Segmented::_select(int index, bool notify) {
  // An arrow at the end or a click on the chosen segment stops here: no new slide and no signal.
  if (index == index_) return;
  index_ = index;
  anim::VariantOptions o;
  o.parent = this;
  o.previous = anim_.data();
  anim_ = anim::animate_variant(
      pos_, static_cast<double>(index), anim::SNAP,
      [this](double v) {
        pos_ = v;
        update();
      },
      o);
  // index_ is set before this, so a slot that calls currentData gets the new choice even while the
  // pill is still sliding.
  if (notify) emit changed(currentData());
}

void Segmented::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // Hit-testing spans the full width, so the painted margins belong to the end segments.
  const double seg = static_cast<double>(width()) / options_.size();
  const int i = static_cast<int>(std::floor(event->position().x() / seg));
  // In a field 300 wide with 3 options, x 250 gives floor(2.5) = 2; x 300 would give 3, and the
  // clamp brings it back to 2.
  _select(std::clamp(i, 0, static_cast<int>(options_.size()) - 1));
}

bool Segmented::event(QEvent* event) {
  if (take_segment_key(event, index_, static_cast<int>(options_.size()), [this](int to) { _select(to); })) return true;
  return QWidget::event(event);
}

void Segmented::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  capsule(p, QRectF(rect()), {.focus = hasFocus(), .enabled = isEnabled()});

  const int n = static_cast<int>(options_.size());
  // Three pixels are kept free on each side: a width of 306 with 3 options gives segments of 100,
  // and at pos_ 1 the pill spans 103 to 203.
  const double seg = (width() - 6.0) / n;
  const double h = height() - 6.0;
  QPainterPath pill;
  const QRectF chosen(3 + seg * pos_, 3, seg, h);
  pill.addRoundedRect(chosen, 9, 9);
  p.fillPath(pill, _color(t.chip_active));
  QPen edge(_color(t.accent, 0.85));
  edge.setWidthF(1.0);
  p.setPen(edge);
  p.setBrush(Qt::NoBrush);
  p.drawPath(pill);

  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  const QColor muted = _color(t.text_muted), accent = _color(t.accent);
  for (int i = 0; i < n; ++i) {
    // With pos_ at 0.25, label 0 gets 0.75 of the accent, label 1 gets 0.25 and the others stay
    // muted, so the colour crosses over with the pill.
    const double closeness = std::max(0.0, 1.0 - std::abs(pos_ - i));
    p.setPen(_lerp(muted, accent, closeness));
    p.drawText(QRectF(3 + seg * i, 3, seg, h), Qt::AlignCenter, options_.at(i).first);
  }
  paint_segment_ring(p, *this, chosen, 9);
}

}  // namespace fields

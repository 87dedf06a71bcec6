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

namespace fields {

using controls::_color;
using controls::_lerp;

std::optional<int> segment_after_key(int key, int index, int count) {
  switch (key) {
    case Qt::Key_Left: return std::max(index - 1, 0);
    case Qt::Key_Right: return std::min(index + 1, count - 1);
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return count - 1;
    default: return std::nullopt;
  }
}

Segmented::Segmented(const QList<Option>& options, QWidget* parent) : QWidget(parent), options_(options) {
  assert(!options_.isEmpty() && "a segmented choice needs an option");
  setFixedHeight(FIELD_HEIGHT);
  setMinimumWidth(FIELD_WIDTH);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

QVariant Segmented::currentData() const { return options_.at(index_).second; }

void Segmented::setCurrentData(const QVariant& data) {
  for (int i = 0; i < options_.size(); ++i) {
    if (options_.at(i).second == data) {
      _select(i, false);
      return;
    }
  }
}

void Segmented::_select(int index, bool notify) {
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
  if (notify) emit changed(currentData());
}

void Segmented::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // Hit-testing spans the full width, so the painted margins belong to the end segments.
  const double seg = static_cast<double>(width()) / options_.size();
  const int i = static_cast<int>(std::floor(event->position().x() / seg));
  _select(std::clamp(i, 0, static_cast<int>(options_.size()) - 1));
}

void Segmented::keyPressEvent(QKeyEvent* event) {
  const std::optional<int> to = segment_after_key(event->key(), index_, static_cast<int>(options_.size()));
  if (!to) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Handled even at the ends: the keys stop there and do not wrap.
  _select(*to);
}

void Segmented::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  capsule(p, QRectF(rect()), {.focus = hasFocus(), .enabled = isEnabled()});

  const int n = static_cast<int>(options_.size());
  const double seg = (width() - 6.0) / n;
  const double h = height() - 6.0;
  QPainterPath pill;
  pill.addRoundedRect(QRectF(3 + seg * pos_, 3, seg, h), 9, 9);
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
    const double closeness = std::max(0.0, 1.0 - std::abs(pos_ - i));
    p.setPen(_lerp(muted, accent, closeness));
    p.drawText(QRectF(3 + seg * i, 3, seg, h), Qt::AlignCenter, options_.at(i).first);
  }
}

}  // namespace fields

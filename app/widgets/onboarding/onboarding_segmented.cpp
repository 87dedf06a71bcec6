/*
 * Builds a row of checkable buttons over one pill frame and keeps the stored value, the checks and
 * the pill's place in step. Clicks and keys both end in _pick, which lets set_value do the update
 * and then emits changed if the value differs. set_value finishes in _place, which copies the
 * chosen button's geometry to the pill and so depends on the layout having run. Resizing and
 * showing therefore queue another _place. options_ and buttons_ run in parallel: an index into one
 * is used for the other.
 */
#include "widgets/onboarding/onboarding_segmented.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "look/anim.h"
#include "look/theme.h"
#include "look/theme_qss.h"
#include "shell/guarded_connect.h"
#include "widgets/forms/segmented.h"

namespace widgets::onboarding {

Segmented::Segmented(QList<Option> options, QWidget* parent, SegmentedOptions sizes)
    : QFrame(parent), options_(std::move(options)) {
  // Must come before front() below, which needs a non-empty list; current_button also falls back
  // on the first button.
  if (options_.isEmpty()) throw std::invalid_argument("a choice row needs at least one option");
  setObjectName(QStringLiteral("obSegmented"));
  // One Tab stop: the keys move the choice, and a click on a segment focuses the row.
  setFocusPolicy(Qt::StrongFocus);
  value_ = options_.front().second;
  _pill = new QFrame(this);
  _pill->setObjectName(QStringLiteral("obSegmentPill"));
  _pill->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  for (const auto& [label, value] : options_) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("obSegment"));
    // A click toggles the button's own check before clicked arrives, so set_value rewrites the
    // checks of the whole row.
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // Measured once, in the checked look's font: the row keeps its widths whatever comes later.
    QFont bold = button->font();
    bold.setPixelSize(13);
    bold.setWeight(QFont::Bold);
    // With the default pad of 30, a label 50 px wide in bold gets at least 80 px, or min_segment
    // if that is larger.
    button->setMinimumWidth(std::max(sizes.min_segment, QFontMetrics(bold).horizontalAdvance(label) + sizes.pad));
    guarded::guarded_connect(button, &QPushButton::clicked, this, [this, value = value] { _pick(value); });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  // The stacking from the bottom is pill, segments, ring, so the labels stay readable on the pill.
  _pill->lower();
  _ring = new fields::SegmentRing(this, _pill, theme::push_button_corner(QStringLiteral("obSegment")));
  _ring->raise();
  set_value(value_);
}

void Segmented::set_value(const QVariant& value, bool animate) {
  const auto is_option = [&](const Option& o) { return o.second == value; };
  if (std::none_of(options_.begin(), options_.end(), is_option)) return;
  value_ = value;
  // Options with equal values are all checked, while the pill goes to the first of them.
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setChecked(options_[static_cast<qsizetype>(i)].second == value_);
  _place(animate);
}

QPushButton* Segmented::current_button() const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (options_[static_cast<qsizetype>(i)].second == value_) return buttons_[i];
  return buttons_.front();
}

void Segmented::_pick(const QVariant& value) {
  // Compared before set_value overwrites value_; afterwards the two would be equal and no change
  // would be reported.
  const bool moved = value != value_;
  // Also puts the chosen segment's check back when it was clicked again.
  set_value(value, true);
  if (moved) emit changed(value);
}

void Segmented::_place(bool animate) {
  QPushButton* button = current_button();
  const QRect target = button->geometry();
  // Until a layout places it a segment has Qt's default size, not its own.
  if (!button->testAttribute(Qt::WA_Resized) || target.width() <= 1) return;
  // A slide left running would keep writing the pill's geometry over the jump or the new slide.
  if (_anim) _anim->stop();
  if (!animate || anim::reduce_motion() || !isVisible()) {
    _pill->setGeometry(target);
    return;
  }
  auto* slide = new QPropertyAnimation(_pill, "geometry", this);
  slide->setDuration(SLIDE_MS);
  slide->setEasingCurve(QEasingCurve::OutCubic);
  // Starts from where the pill is now, so a choice made in mid-slide carries on without a leap.
  slide->setStartValue(_pill->geometry());
  slide->setEndValue(target);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
  _anim = slide;
}

bool Segmented::event(QEvent* event) {
  // Also asked while the row is being built, before it has segments.
  if (buttons_.empty()) return QFrame::event(event);
  const auto at = std::find(buttons_.begin(), buttons_.end(), current_button());
  if (fields::take_segment_key(event, static_cast<int>(at - buttons_.begin()), static_cast<int>(options_.size()),
                               [this](int to) { _pick(options_[to].second); }))
    return true;
  return QFrame::event(event);
}

void Segmented::place_later() {
  // Runs once control is back in the event loop; with `this` as context, the call is dropped if
  // the row dies first. The jump also cuts short a running slide, whose end point may be out of
  // date.
  QTimer::singleShot(0, this, [this] { guarded::run([this] { _place(false); }); });
}

void Segmented::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // The ring is not in the layout, so its size has to follow the row by hand.
  _ring->setGeometry(rect());
  place_later();
}

void Segmented::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  place_later();
}

}  // namespace widgets::onboarding

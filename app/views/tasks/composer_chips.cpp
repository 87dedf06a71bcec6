/*
 * Turns one mouse press into either a tap or a hold on the chip. A press starts a timer; a release
 * before it fires picks offset 0, while the timeout opens a popup strip whose buttons light up
 * under the pointer, and the release picks the one beneath. Events that reach the strip or its
 * buttons during that press are sent back to the chip's own handlers through the event filter.
 * Once the press is over, the strip stays usable by plain clicks if it is still open, and each way
 * of choosing from it closes it before picked goes out.
 */
#include "views/tasks/composer_chips.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "look/theme.h"
#include "widgets/popup_chrome.h"
#include "widgets/sheet_paint.h"

namespace {

QRect global_rect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

}  // namespace

TodayChip::TodayChip(QWidget* parent) : ChipButton(QStringLiteral("Today"), parent) {
  setMinimumWidth(MIN_WIDTH);
  hold_.setSingleShot(true);
  hold_.setInterval(HOLD_MS);
  connect(&hold_, &QTimer::timeout, this, &TodayChip::_open_strip);
  // Only a keyboard click reaches the base button: the mouse press is taken below.
  connect(this, &QAbstractButton::clicked, this, [this] { emit picked(0); });
}

// Keeps the minimum width in the hint too, so a layout that follows the hint gives the chip the
// same room.
QSize TodayChip::sizeHint() const {
  const QSize base = ChipButton::sizeHint();
  return QSize(std::max(base.width(), MIN_WIDTH), base.height());
}

QSize TodayChip::minimumSizeHint() const { return sizeHint(); }

// Left empty so that a click can't toggle the checked state, which is set from outside.
void TodayChip::nextCheckState() {}

void TodayChip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    ChipButton::mousePressEvent(event);
    return;
  }
  // The base handler is skipped for the left button, so the base class never sees a press and
  // emits no clicked that would pick a second time.
  pressing_ = true;
  opened_ = false;
  active_days_.reset();
  hold_.start();
  event->accept();
}

void TodayChip::_open_strip() {
  // A timeout that arrives once the press has ended must not open the strip.
  if (!pressing_) return;
  opened_ = true;
  if (!strip_) {
    // A popup window still, but owned by the chip (and its transient child on Wayland).
    strip_ = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    strip_->setObjectName(QStringLiteral("OpaquePopup"));
    strip_->setAttribute(Qt::WA_TranslucentBackground);
    sheet::make_solid(strip_, 16);
    // The filter goes on the strip and on each button, because the held mouse may be reported to
    // either.
    strip_->installEventFilter(this);
    auto* row = new QHBoxLayout(strip_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    for (const auto& [days, label] : OPTIONS) {
      auto* button = new ChipButton(QString::fromLatin1(label), strip_, 36);
      // The offset travels with the button, so the hit tests read it back without relying on list
      // order.
      button->setProperty("days", days);
      button->setMinimumWidth(96);
      connect(button, &QAbstractButton::clicked, this, [this, offset = days] { _choose(offset); });
      button->installEventFilter(this);
      row->addWidget(button);
      option_btns_.append(button);
    }
  }
  // Set at each opening, not just at creation, so the kept strip takes the popup style of the
  // moment.
  strip_->setStyleSheet(composer::_popup_chrome());
  strip_->adjustSize();
  strip_->move(mapToGlobal(QPoint(0, height() + 8)));
  strip_->show();
  strip_->raise();
  // The pointer may already lie over a button, and no move event would come to light it.
  _highlight_at(QCursor::pos());
}

// Works in global coordinates, as the chip and the strip are separate windows. Off the buttons it
// clears both the highlight and the stored offset.
void TodayChip::_highlight_at(const QPoint& global_pos) {
  std::optional<int> found;
  for (ChipButton* button : option_btns_) {
    const bool inside = global_rect(button).contains(global_pos);
    button->setChecked(inside);
    if (inside) found = button->property("days").toInt();
  }
  active_days_ = found;
}

std::optional<int> TodayChip::_days_at(const QPoint& global_pos) const {
  for (const ChipButton* button : option_btns_) {
    if (global_rect(button).contains(global_pos)) return button->property("days").toInt();
  }
  // Reached between or outside the buttons; empty if the last move was already off them, and the
  // release then picks nothing.
  return active_days_;
}

void TodayChip::mouseMoveEvent(QMouseEvent* event) {
  if (strip_ && strip_->isVisible()) {
    _highlight_at(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  ChipButton::mouseMoveEvent(event);
}

void TodayChip::mouseReleaseEvent(QMouseEvent* event) {
  hold_.stop();
  if (event->button() != Qt::LeftButton || !pressing_) {
    ChipButton::mouseReleaseEvent(event);
    return;
  }
  pressing_ = false;
  if (opened_ && strip_ && strip_->isVisible()) {
    // Read before closing, because _close_strip clears the stored offset that _days_at may fall
    // back on.
    const std::optional<int> days = _days_at(event->globalPosition().toPoint());
    _close_strip();
    if (days) emit picked(*days);
    event->accept();
    return;
  }
  emit picked(0);
  event->accept();
}

bool TodayChip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Applies only while the press lasts; later moves and clicks go to the strip's buttons as usual,
  // which end in _choose.
  if (pressing_ && (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();
    // The event's local position belongs to the watched widget, so a copy is made with the
    // position mapped to the chip and the global one unchanged.
    QMouseEvent here(type, mapFromGlobal(global), global, mouse->button(), mouse->buttons(), mouse->modifiers());
    if (type == QEvent::MouseMove) mouseMoveEvent(&here);
    else mouseReleaseEvent(&here);
    return true;
  }
  return ChipButton::eventFilter(watched, event);
}

void TodayChip::_choose(int days) {
  _close_strip();
  emit picked(days);
}

void TodayChip::_close_strip() {
  if (strip_) strip_->hide();
  opened_ = false;
  active_days_.reset();
  for (ChipButton* button : option_btns_) button->setChecked(false);
}

// ---- LinesIcon -----------------------------------------------------------------------------

LinesIcon::LinesIcon(QWidget* parent) : QWidget(parent) {
  setFixedSize(18, 18);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LinesIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The colour is read at each paint, so a repaint is enough to follow a theme change.
  QPen pen(controls::_color(theme::colors().TEXT_DIM));
  pen.setWidthF(1.6);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  p.drawLine(QPointF(4.0, 5.5), QPointF(14.0, 5.5));
  p.drawLine(QPointF(4.0, 9.0), QPointF(14.0, 9.0));
  p.drawLine(QPointF(4.0, 12.5), QPointF(10.0, 12.5));
}

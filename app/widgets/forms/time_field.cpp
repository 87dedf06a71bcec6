/*
 * Keeps a committed length, value_, apart from the text in the box, and uses the box's modified
 * flag to tell typed text from shown text. Buttons, arrows and the wheel go through step_by; Page
 * Up, Page Down and parsed text go straight to setValue. There the value is clamped, _show
 * refreshes the box and buttons, and the signal goes out if the value moved. Arrows and the wheel
 * call _commit first, so a step starts from what was typed.
 */
#include "widgets/forms/time_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "cloud/limits.h"
#include "look/theme.h"
#include "rules/timefmt.h"
#include "rules/typed_duration.h"
#include "shell/guarded_connect.h"
#include "widgets/controls.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/step_button.h"

namespace {

// The longest text the box takes, in UTF-16 units (no readable length comes near it).
constexpr int MAX_TYPED = 24;
constexpr int HOUR = 60;

}  // namespace

TimeField::TimeField(std::int64_t value, const QString& label, bool bare_hours, QWidget* parent)
    : QWidget(parent), bare_hours_(bare_hours) {
  // The bounds come before the first _clamp: both start at 0 and would squeeze any value to 0.
  minimum_ = cloud::limits::MINUTES_MIN;
  maximum_ = cloud::limits::MINUTES_MAX;
  value_ = _clamp(value);
  setFixedHeight(fields::FIELD_HEIGHT);
  setMinimumWidth(std::min(fields::FIELD_WIDTH, 200));
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(label);

  edit_ = new QLineEdit(this);
  edit_->setFrame(false);
  edit_->setAlignment(Qt::AlignCenter);
  edit_->setMaxLength(MAX_TYPED);
  edit_->setAccessibleName(label);
  minus_ = new StepButton(QStringLiteral("minus"), this);
  minus_->setAccessibleName(QStringLiteral("Less ") + label.toLower());
  plus_ = new StepButton(QStringLiteral("plus"), this);
  plus_->setAccessibleName(QStringLiteral("More ") + label.toLower());

  // The chip text may come from the core, whose failure must not leave a slot.
  guarded::guarded_connect(minus_, &QAbstractButton::clicked, this, [this] { step_by(-1); });
  guarded::guarded_connect(plus_, &QAbstractButton::clicked, this, [this] { step_by(1); });
  guarded::guarded_connect(edit_, &QLineEdit::editingFinished, this, [this] { _commit(); });
  // The filter sees the box's keys, wheel and focus changes before the box does, so it can take
  // them over.
  edit_->installEventFilter(this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(5, 0, 5, 0);
  row->setSpacing(0);
  row->addWidget(minus_);
  row->addWidget(edit_, 1);
  row->addWidget(plus_);

  _style();
  _show();
}

void TimeField::setValue(std::int64_t minutes) {
  const int previous = value_;
  value_ = _clamp(minutes);
  // Runs even when the value stays, since the range may have changed the buttons' states, and
  // before the signal, so a slot finds the field up to date.
  _show();
  if (value_ != previous) emit valueChanged(value_);
}

void TimeField::setRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  // Both bounds are in place by now: 90 under a new range of 5 to 60 becomes 60 and is emitted.
  setValue(value_);
  _show();
}

QString TimeField::text() const { return QString::fromStdString(timefmt::format_minutes_chip(value_)); }

void TimeField::step_by(int steps) {
  std::int64_t v = value_;
  // Widened before the sign is turned, because the lowest int has no positive counterpart in an
  // int.
  const std::int64_t count = steps < 0 ? -static_cast<std::int64_t>(steps) : steps;
  for (std::int64_t i = 0; i < count; ++i) {
    // At a bound every further notch clamps back to it: the walk may stop there.
    if (steps > 0 ? v >= maximum_ : v <= minimum_) break;
    // A notch's size depends on where it starts, so the steps are walked one by one rather than
    // multiplied.
    v = steps > 0 ? typed_duration::step_up(v) : typed_duration::step_down(v);
  }
  // One call after the whole walk, so several notches emit at most one change.
  setValue(v);
}

int TimeField::_clamp(std::int64_t minutes) const {
  // Clamped while still 64 bits wide, so the narrowing to int cannot wrap a huge input.
  return static_cast<int>(std::max<std::int64_t>(minimum_, std::min<std::int64_t>(maximum_, minutes)));
}

void TimeField::_show() {
  // Only text being typed in the focused box is spared; modified text in a box without focus is
  // replaced.
  if (!(edit_->hasFocus() && edit_->isModified())) {
    edit_->setText(text());
    edit_->setModified(false);
  }
  minus_->setEnabled(isEnabled() && value_ > minimum_);
  plus_->setEnabled(isEnabled() && value_ < maximum_);
  edit_->setAccessibleDescription(typed_duration::spoken(value_));
  update();
}

void TimeField::_commit() {
  if (edit_->isModified()) {
    const auto read = typed_duration::parse_minutes(edit_->text(), {.bare_hours = bare_hours_});
    // The flag must drop before setValue: with the box focused, _show would otherwise take the old
    // text for typing in progress. It also keeps a second editingFinished from parsing the shown
    // text again.
    edit_->setModified(false);
    if (read) setValue(*read);
  }
  // Reached also when nothing could be read, which puts the committed text back.
  edit_->setText(text());
}

void TimeField::_style() {
  const theme::ThemeTokens& tokens = theme::current_tokens();
  edit_->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0; color: ") +
      tokens.text + QStringLiteral("; font-weight: 600; selection-background-color: ") + tokens.accent +
      QStringLiteral("; selection-color: ") + theme::accent_ink(tokens) + QStringLiteral("; }") +
      // Muted when disabled, as the faded capsule and dimmed buttons around it are.
      QStringLiteral("QLineEdit:disabled { color: ") + tokens.text_muted + QStringLiteral("; }"));
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Text, controls::_color(tokens.text));
  edit_->setPalette(palette);
}

// True consumes the key, false leaves it to the text box. Escape is taken only when there is typed
// text to drop, so otherwise it can still reach whatever surrounds the field.
bool TimeField::key_press(int key) {
  switch (key) {
    case Qt::Key_Escape:
      if (!edit_->isModified()) return false;
      edit_->setModified(false);
      edit_->setText(text());
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // With 30 committed and 1h typed, Up walks from 60, not from 30.
      _commit();
      step_by(key == Qt::Key_Up ? 1 : -1);
      break;
    // An hour off the committed value, off the ladder; typed text stays uncommitted.
    case Qt::Key_PageUp: setValue(static_cast<std::int64_t>(value_) + HOUR); break;
    // From 45 this asks for -15, and setValue clamps it to the minimum.
    case Qt::Key_PageDown: setValue(static_cast<std::int64_t>(value_) - HOUR); break;
    default: return false;
  }
  // With the text selected, the next typed character replaces it.
  edit_->selectAll();
  return true;
}

void TimeField::wheel_step(int delta_y) {
  // A purely sideways scroll has no vertical delta and must not commit half-typed text.
  if (delta_y == 0) return;
  _commit();
  step_by(delta_y > 0 ? 1 : -1);
}

bool TimeField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: return key_press(static_cast<QKeyEvent*>(event)->key());
    case QEvent::FocusIn:
      edit_->selectAll();
      // The capsule belongs to this widget, not to the box, so the box's focus change has to ask
      // for its repaint. Returning false lets the box handle the event too.
      update();
      return false;
    case QEvent::FocusOut: update(); return false;
    case QEvent::Wheel:
      if (!isEnabled()) return false;
      wheel_step(static_cast<QWheelEvent*>(event)->angleDelta().y());
      event->accept();
      return true;
    default: return QWidget::eventFilter(watched, event);
  }
}

bool TimeField::event(QEvent* event) {
  // Qt hands a disabled widget no wheel event and passes it up to the enclosing view instead.
  if (event->type() == QEvent::Wheel && !isEnabled()) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void TimeField::wheelEvent(QWheelEvent* event) {
  if (isEnabled()) wheel_step(event->angleDelta().y());
  // Never scrolls what lies behind the field.
  event->accept();
}

void TimeField::changeEvent(QEvent* event) {
  // Enabling the field must not enable a button that stands at its bound; _show works out both
  // conditions again.
  if (event->type() == QEvent::EnabledChange) _show();
  QWidget::changeEvent(event);
}

void TimeField::showEvent(QShowEvent* event) {
  // The style sheet holds colours as fixed text, so it is rebuilt at each showing to follow the
  // current theme.
  _style();
  QWidget::showEvent(event);
}

void TimeField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  fields::capsule(painter, QRectF(rect()), {.focus = edit_->hasFocus(), .enabled = isEnabled()});
}

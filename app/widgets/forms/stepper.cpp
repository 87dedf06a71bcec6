#include "widgets/forms/stepper.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <cmath>

#include "look/theme.h"
#include "widgets/controls.h"
#include "widgets/forms/field_chrome.h"
#include "widgets/forms/step_button.h"

namespace {
// Below this a difference counts as none: the spin box rounds, the bounds need not.
constexpr double EPS = 1e-9;
}  // namespace

Stepper::Stepper(double minimum, double maximum, const StepperOptions& options)
    : QWidget(options.parent), decimals_(options.decimals), suffix_(options.suffix), unit_(options.unit) {
  setFixedHeight(fields::FIELD_HEIGHT);
  setMinimumWidth(fields::FIELD_WIDTH);

  spin_ = new QDoubleSpinBox(this);
  // Numbers read the same everywhere: no system decimal comma or digit grouping.
  spin_->setLocale(QLocale::c());
  spin_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  spin_->setAlignment(Qt::AlignCenter);
  spin_->setDecimals(options.decimals);
  spin_->setSingleStep(options.step);
  spin_->setRange(minimum, maximum);
  // A typed number is committed on Enter or focus-out, not per keystroke.
  spin_->setKeyboardTracking(false);
  _style_spin();

  minus_ = new StepButton(QStringLiteral("minus"), this);
  plus_ = new StepButton(QStringLiteral("plus"), this);
  connect(minus_, &QAbstractButton::clicked, spin_, &QAbstractSpinBox::stepDown);
  connect(plus_, &QAbstractButton::clicked, spin_, &QAbstractSpinBox::stepUp);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(5, 0, 5, 0);
  row->setSpacing(0);
  row->addWidget(minus_);
  row->addWidget(spin_, 1);
  row->addWidget(plus_);

  connect(spin_, &QDoubleSpinBox::valueChanged, this, &Stepper::_on_changed);
  spin_->installEventFilter(this);

  if (options.value) spin_->setValue(*options.value);
  _refresh_suffix();
  // A stepper built at a bound starts with that button off.
  _update_buttons();
}

double Stepper::_whole(double v) const { return decimals_ == 0 ? std::nearbyint(v) : v; }

double Stepper::value() const { return _whole(spin_->value()); }
double Stepper::minimum() const { return _whole(spin_->minimum()); }
double Stepper::maximum() const { return _whole(spin_->maximum()); }

void Stepper::setValue(double value) { spin_->setValue(value); }

void Stepper::setMaximum(double value) {
  spin_->setMaximum(value);
  _update_buttons();
}

QLineEdit* Stepper::editor() const { return spin_->findChild<QLineEdit*>(); }

void Stepper::_refresh_suffix() {
  QString text = suffix_;
  if (unit_) text = QLatin1Char(' ') + (std::abs(spin_->value() - 1.0) < EPS ? unit_->first : unit_->second);
  spin_->setSuffix(text);
}

void Stepper::_update_buttons() {
  const bool on = isEnabled();
  const double v = spin_->value();
  minus_->setEnabled(on && v > spin_->minimum() + EPS);
  plus_->setEnabled(on && v < spin_->maximum() - EPS);
}

void Stepper::_on_changed(double value) {
  _refresh_suffix();
  _update_buttons();
  emit valueChanged(value);
  update();
}

void Stepper::_style_spin() {
  const theme::ThemeTokens& t = theme::current_tokens();
  // Its own sheet: the application's pads and clips this field, and a bare one paints black.
  // It names no disabled colour, so a disabled number keeps the text ink.
  spin_->setStyleSheet(QStringLiteral("QDoubleSpinBox { background: transparent; border: none; padding: 0; margin: 0; "
                                      "color: %1; font-weight: 600;}"
                                      "QDoubleSpinBox:focus { border: none; }"
                                      "QDoubleSpinBox QLineEdit { background: transparent; border: none; padding: 0; "
                                      "margin: 0; color: %1; selection-background-color: %2; selection-color: %3;}")
                           .arg(t.text, t.accent, theme::accent_ink(t)));
  QLineEdit* edit = editor();
  if (!edit) return;
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Text, controls::_color(t.text));
  pal.setColor(QPalette::WindowText, controls::_color(t.text));
  pal.setColor(QPalette::HighlightedText, controls::_color(theme::accent_ink(t)));
  edit->setPalette(pal);
  edit->setTextMargins(0, 0, 0, 0);
  _fit_editor();
}

void Stepper::_fit_editor() {
  // Without spin buttons Qt may collapse the editor to 1 px; give it the spin box's inside.
  QLineEdit* edit = editor();
  if (!edit) return;
  const QRect inside = spin_->contentsRect();
  if (inside.width() > 8 && inside != edit->geometry()) edit->setGeometry(inside);
}

void Stepper::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _fit_editor();
}

void Stepper::showEvent(QShowEvent* event) {
  // Each showing picks up the theme applied since the last one.
  _style_spin();
  QWidget::showEvent(event);
  _fit_editor();
}

bool Stepper::eventFilter(QObject* obj, QEvent* event) {
  if (obj == spin_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  return QWidget::eventFilter(obj, event);
}

void Stepper::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    _update_buttons();
    update();
  }
  QWidget::changeEvent(event);
}

void Stepper::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  fields::capsule(p, QRectF(rect()), {.focus = spin_->hasFocus(), .enabled = isEnabled()});
}

/*
 * Shows one message at a time over the parent. show_message() places and raises the widget, fades
 * it in and starts the hold timer; when that fires, _hide() fades it out and then hides it. Both
 * fades go through _animate_to(), which ties the vertical offset to the opacity and places the
 * toast again at every step.
 */
#include "widgets/toast.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

#include "look/anim.h"
#include "look/theme.h"
#include "widgets/controls.h"

namespace {

// Floor division: a toast wider than its parent must land left of centre by the same rule.
int floor_div(int a, int b) {
  // C++ division truncates towards zero: -5 / 2 gives -2 with a remainder, so one is taken off to
  // reach -3.
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

Toast::Toast(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, [this] { _hide(); });
  // An explicit hide keeps the toast from appearing along with its parent.
  hide();
  if (parent) parent->installEventFilter(this);
}

QFont Toast::_font() const {
  QFont f = font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  return f;
}

QSize Toast::sizeHint() const {
  const int advance = QFontMetrics(_font()).horizontalAdvance(text_);
  return QSize(std::max(MIN_WIDTH, advance + 2 * PAD_X), HEIGHT);
}

void Toast::_place() {
  const QWidget* p = parentWidget();
  if (!p) return;
  const QSize s = sizeHint();
  const int x = floor_div(p->width() - s.width(), 2);
  // In a parent 600 high the top edge rests at 534 and lies at 548 when fully sunk.
  const int y = p->height() - s.height() - GAP + static_cast<int>(lift_ * TRAVEL);
  setGeometry(x, y, s.width(), s.height());
}

// Returning false lets the parent handle its own resize as well. A hidden toast can skip this,
// since show_message() places it anew.
bool Toast::eventFilter(QObject* obj, QEvent* event) {
  if (obj == parentWidget() && event->type() == QEvent::Resize && isVisible()) _place();
  return false;
}

void Toast::show_message(const QString& text) {
  text_ = text;
  timer_->stop();
  _place();
  show();
  raise();
  _animate_to(1.0, anim::QUICK);
  // The hold starts along with the fade-in, so it includes that time.
  timer_->start(HOLD_MS);
}

void Toast::_hide() {
  _animate_to(0.0, anim::SNAP + 120, [this] { hide(); });
}

// Starts from the current opacity, so a message that arrives during the fade-out brightens from
// there.
void Toast::_animate_to(double target, int duration, std::function<void()> on_finished) {
  anim::VariantOptions options;
  options.parent = this;
  options.previous = anim_;
  options.on_finished = std::move(on_finished);
  anim_ = anim::animate_variant(
      opacity_, target, duration,
      [this](double v) {
        opacity_ = v;
        lift_ = 1.0 - opacity_;
        _place();
        update();
      },
      std::move(options));
}

void Toast::paintEvent(QPaintEvent*) {
  const theme::ThemeTokens& t = theme::current_tokens();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  // The half-pixel inset keeps the 1 px outline, which is centred on the path, inside the widget.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(r, r.height() / 2, r.height() / 2);
  p.fillPath(path, controls::_color(t.bg_elevated));
  p.setPen(QPen(controls::_color(t.line_strong), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.setFont(_font());
  p.setPen(controls::_color(t.text));
  p.drawText(r, Qt::AlignCenter, text_);
}

#include "views/sign_in/login_handoff.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

#include "look/anim.h"
#include "shell/guarded_connect.h"
#include "widgets/sign_in/login_curves.h"
#include "widgets/sign_in/ring_loader.h"

HandOff::HandOff(QStackedWidget* stack, HandOffPage& page, QWidget* app_page, bool fill,
                 std::function<void(HandOff*)> on_done)
    : QWidget(stack), _stack(stack), _login(page), _on_done(std::move(on_done)) {
  _fill_s = fill ? login_parts::RingLoader::FILL : 0.0;
  _fade_at = fill ? std::max(0.0, _fill_s - login_handoff::OVERLAP_S) : 0.0;
  _total_s = _fade_at + login_handoff::FADE_S;

  // Asked while the page is still current: a failure here leaves the stack as it was.
  HandOffPicture picture = _login.hand_off_picture();
  _page = std::move(picture.page);
  _ring_rect = picture.rings;
  _rings_reach = picture.rings_reach.toAlignedRect();
  _card_centre = _login.hand_off_card_centre();

  stack->setCurrentWidget(app_page);
  if (app_page->layout()) app_page->layout()->activate();

  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The page's backdrop covers every pixel: the app beneath is not painted under it at every
  // frame, only once it shows. Polished first: the style sheet's polish at the first show
  // would take the attribute off again.
  ensurePolished();
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(stack->rect());
  show();
  raise();
  stack->installEventFilter(this);

  _anim = new QVariantAnimation(this);
  _anim->setStartValue(0.0);
  _anim->setEndValue(1.0);
  _anim->setDuration(std::max(1, int(_total_s * 1000)));
  guarded::guarded_connect(_anim, &QVariantAnimation::valueChanged, this, &HandOff::_tick);
  guarded::guarded_connect(_anim, &QVariantAnimation::finished, this, &HandOff::finish_now);
  if (_fade_at > 0.0) {
    _anim->start();
    return;
  }
  // A fade from the start needs the app's picture at once: it is taken a frame after the first
  // one (the page as it was) is painted, and the clock starts then. Rendering the whole app
  // right after that frame would hold the window in one piece with the switch before it.
  QTimer::singleShot(login_handoff::PICTURE_AFTER_MS, this, [this] {
    guarded::run([this] {
      if (_done || !_anim) return;
      _take_app_picture();
      _anim->start();
    });
  });
}

double HandOff::progress() const { return _total_s <= 0.0 ? 1.0 : login_parts::_clamp(_elapsed / _total_s); }

void HandOff::_tick(const QVariant& value) {
  _elapsed = value.toDouble() * _total_s;
  // The app's picture is taken when its fade begins, a frame after the first: rendering the
  // whole app and painting the first frame in one go would hold the window twice as long.
  if (_app.isNull() && _elapsed > _fade_at && _stack) _take_app_picture();
  // Until the fade, only the rings move: the backdrop and the page's picture stand still.
  if (_elapsed <= _fade_at && !_rings_reach.isEmpty()) update(_rings_reach);
  else update();
}

void HandOff::_take_app_picture() {
  // The window as it is beneath this overlay: meanwhile it paints nothing and hides nothing.
  const QScopedValueRollback<bool> aside(_aside, true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  QWidget* window = _stack->window();
  _app = window->grab(QRect(_stack->mapTo(window, QPoint()), _stack->size()));
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void HandOff::finish_now() { _finish(nullptr); }

void HandOff::_finish(QObject* filtered) {
  if (_done) return;
  _done = true;
  // A stack that hides as it is destroyed is no longer a stack: reach it as the filtered object.
  if (filtered != nullptr)
    filtered->removeEventFilter(this);
  else if (_stack)
    _stack->removeEventFilter(this);
  if (QVariantAnimation* anim = std::exchange(_anim, nullptr)) anim->stop();
  hide();
  deleteLater();
  if (_on_done) _on_done(this);
}

bool HandOff::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Hide) _finish(watched);
  return false;
}

void HandOff::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  finish_now();
}

void HandOff::paintEvent(QPaintEvent*) {
  if (_broken || _aside) return;
  QPainter painter(this);
  try {
    _paint(painter);
  } catch (...) {
    // The app is already current beneath: ending the change loses nothing.
    diagnostics::logger().exception("uncaught exception");
    _broken = true;
    QMetaObject::invokeMethod(this, &HandOff::finish_now, Qt::QueuedConnection);
  }
}

void HandOff::_paint(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF r(rect());
  const double t = anim::ease_in_out((_elapsed - _fade_at) / login_handoff::FADE_S);
  _login.paint_backdrop(painter, r);
  if (t > 0.0 && !_app.isNull()) {
    painter.save();
    painter.setOpacity(t);
    const double s = 0.975 + 0.025 * anim::ease_out(t);
    painter.translate(r.center());
    painter.scale(s, s);
    painter.translate(-r.center());
    painter.drawPixmap(QPointF(0, 0), _app);
    painter.restore();
  }
  const double u = login_parts::_clamp(1.15 * t);
  if (u < 1.0) {
    painter.save();
    painter.setOpacity(1.0 - u);
    const double k = 1.0 - 0.05 * t;
    painter.translate(_card_centre);
    painter.scale(k, k);
    painter.translate(-_card_centre);
    painter.drawPixmap(QPointF(0, 0), _page);
    _login.paint_rings(painter, _ring_rect, _fill_s != 0.0 ? std::optional<double>(_elapsed) : std::nullopt);
    painter.restore();
  }
}

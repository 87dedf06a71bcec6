// The log-in page's one frame clock, which runs only while the page can be seen, and what the
// page does as it is shown, hidden, minimised and restored: the intro once per showing, the
// restoring texts stepping along, the veil's repaints while it lifts.
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "views/sign_in/login_view.h"
#include "widgets/sign_in/login_brand.h"

bool LoginView::_wants_animation() const {
  if (!isVisible()) return false;
  // A minimised window still reports its page visible.
  if (window()->isMinimized()) return false;
  const Qt::ApplicationState app = app_state_();
  return app != Qt::ApplicationSuspended && app != Qt::ApplicationHidden;
}

void LoginView::_sync_animation() {
  const bool wanted = _wants_animation();
  if (wanted && !_timer->isActive()) {
    // The first frame after a restart counts only the time since it.
    _last = clock_();
    _timer->start();
  } else if (!wanted && _timer->isActive()) {
    _timer->stop();
  }
}

void LoginView::_advance() {
  const double now = clock_();
  _t += std::min(login_view::MAX_FRAME_STEP, now - _last);
  _last = now;
  emit tick(_t);
  _step_restoring_text();
  // Only the veil changes on the page itself; the children repaint their own motion.
  if (_t - _intro_start < login_brand::LIGHTS_UP + 0.1) update();
}

void LoginView::_step_restoring_text() {
  if (state_ != login_view::RESTORING || busy_title->text() != login_view::RESTORE_TITLE) return;
  if (!_restoring_since) _restoring_since = _t;
  const double age = _t - *_restoring_since;
  if (age < login_view::RESTORE_ROTATE_AFTER) return;
  const int last = int(login_view::RESTORE_STEPS.size()) - 1;
  const int step = std::min(last, int(std::floor((age - login_view::RESTORE_ROTATE_AFTER) / login_view::RESTORE_ROTATE_EVERY)));
  if (step == _restore_step) return;
  _restore_step = step;
  busy_body->setText(login_view::RESTORE_STEPS.at(step), {.rise = 3});
}

void LoginView::play_intro() {
  _intro_start = _t;
  for (login_parts::Reveal* reveal : _reveals) reveal->play();
  _intro_played = true;
}

void LoginView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Installing twice leaves one filter: Qt moves it to the front.
  if (window() != this) window()->installEventFilter(this);
  if (!_intro_played) play_intro();
  _sync_animation();
  _focus_primary();
  refresh();
}

void LoginView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _intro_played = false;
  _probed = false;
  for (login_parts::Reveal* reveal : _reveals) reveal->finish_now();
  title->finish();
  loader->finish_now();
  _sync_animation();
}

bool LoginView::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  // The window's own state settles after its event: look again on the next pass.
  if (type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide)
    QMetaObject::invokeMethod(this, &LoginView::_sync_animation, Qt::QueuedConnection);
  return false;
}

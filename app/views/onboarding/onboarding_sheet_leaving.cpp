// How the sheet comes onto the screen and leaves it: the window fades in, the welcome rises in
// once; every way out records its outcome, fades the window and accepts the dialog.
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>

#include "look/anim.h"
#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "views/onboarding/onboarding_sheet.h"

namespace views {

namespace ob = widgets::onboarding;

void OnboardingSheet::skip() { _leave(OUTCOME_SKIPPED); }
void OnboardingSheet::use_defaults() { _leave(OUTCOME_DEFAULTS); }
void OnboardingSheet::finish() { _leave(OUTCOME_DONE); }

void OnboardingSheet::_leave(const char* outcome) {
  // The first way out wins and keeps its outcome.
  if (_closing) return;
  _closing = true;
  outcome_ = outcome;
  _end_transition();
  if (anim::reduce_motion() || !isVisible()) {
    accept();
    return;
  }
  _fade(1.0, 0.0, ob::CLOSE_MS, [this] { accept(); });
}

bool OnboardingSheet::_opacity_fixed() const {
  const QString name = QGuiApplication::platformName();
  return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void OnboardingSheet::_fade(double start, double end, int ms, std::function<void()> then) {
  if (_opacity_fixed()) {
    if (then) later(0, "_fade.then", std::move(then));
    return;
  }
  QPointer<OnboardingSheet> self(this);
  auto tick = [self](double value) {
    try {
      if (self) self->setWindowOpacity(value);
    } catch (...) {
      diagnostics::logger().exception("uncaught exception");
    }
  };
  std::function<void()> finished;
  if (then) {
    finished = [then = std::move(then)] {
      try {
        then();
      } catch (...) {
        diagnostics::logger().exception("uncaught exception");
      }
    };
  }
  // The fade under way (an opening one when leaving at once) stops, or both would write the
  // opacity and the sheet would flicker back.
  fade_ = anim::animate_variant(start, end, ms, tick,
                                {.parent = this, .previous = fade_.data(), .on_finished = std::move(finished)});
}

void OnboardingSheet::showEvent(QShowEvent* event) {
  OnboardingSheetBase::showEvent(event);
  ended_ = false;
  guarded::run([this] {
    if (!anim::reduce_motion() && !_opacity_fixed()) {
      setWindowOpacity(0.0);
      _fade(0.0, 1.0, ob::OPEN_MS);
    }
    if (!_introduced) {
      _introduced = true;
      // Once the show has been processed, not after a fixed delay.
      later(0, "_intro", [this] { _intro(); });
    }
    (index_ == 0 ? setup_button : next_button)->setFocus(Qt::OtherFocusReason);
  });
}

void OnboardingSheet::_intro() {
  if (!isVisible() || _closing || transition_ || index_ != 0) return;
  _enter(nullptr, stack->currentWidget(), true);
  later(ob::ENTER_DELAY_MS, "welcome_mark.play", [this] {
    if (welcome_mark) welcome_mark->play();
  });
}

void OnboardingSheet::hideEvent(QHideEvent* event) {
  guarded::run([this] {
    // Hidden by anything but its own accept while fading out (the window went to the tray),
    // the sheet still ends, or the window would keep a dead sheet and never record the outcome.
    const bool cut_short = _closing && ob::running(fade_);
    _finish_animations();
    if (cut_short) {
      later(0, "_accept_after_hide", [this] {
        if (!ended_) accept();
      });
    }
  });
  OnboardingSheetBase::hideEvent(event);
}

}  // namespace views

// A step change on screen: a picture of the old step fades and drifts sideways while the new
// step's parts rise into place one after another; under reduced motion everything only fades.
// Parts are placed with move() while it runs, so no layout pass is asked for per frame.
#include <QAbstractAnimation>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLayout>

#include <algorithm>
#include <cmath>

#include "look/anim.h"
#include "system/diagnostics.h"
#include "views/onboarding/onboarding_sheet.h"

namespace views {

namespace ob = widgets::onboarding;

// What one transition's frame step and clean-up share. Every widget, effect and animation is
// held guarded: a sheet torn down under a running transition leaves them gone.
struct OnboardingSheet::Transition {
  bool calm = false;
  bool had_ghost = false;
  QPointer<QLabel> ghost;
  QPointer<QGraphicsOpacityEffect> ghost_fx;
  QPointer<QWidget> page;
  std::vector<QPointer<QWidget>> parts;
  std::vector<QPoint> homes;
  std::vector<QPointer<QGraphicsOpacityEffect>> effects;
  int sign = 1;
  int rise = 0;
  int stagger = 0;
  int delay = 0;
  int total = 0;
  bool cleaned = false;
  QPointer<QVariantAnimation> animation;

  void tick(double value) const;
  // Puts everything in its final place, once.
  void done();
};

void OnboardingSheet::Transition::tick(double value) const {
  const double ms = value * total;
  if (had_ghost) {
    if (!ghost || !ghost_fx) return;
    const double q = std::min(1.0, ms / ob::LEAVE_MS);
    ghost_fx->setOpacity(1.0 - anim::ease_out(q));
    // The drift truncates: it never reaches a pixel before it is due.
    if (!calm) ghost->move(static_cast<int>(-sign * 10 * anim::ease_out(q)), 0);
  }
  for (std::size_t n = 0; n < parts.size(); ++n) {
    // A part or effect gone elsewhere leaves the others moving.
    if (!parts[n] || !effects[n]) continue;
    const double local = (ms - delay - static_cast<double>(n) * stagger) / ob::PART_MS;
    const double e = anim::ease_out(local);
    effects[n]->setOpacity(calm ? e : std::min(1.0, std::max(0.0, local) * 1.5));
    const QPoint home = homes[n];
    parts[n]->move(home.x(), home.y() + static_cast<int>(std::nearbyint(sign * rise * (1.0 - e))));
  }
}

void OnboardingSheet::Transition::done() {
  if (std::exchange(cleaned, true)) return;
  if (ghost) {
    ghost->hide();
    ghost->deleteLater();
  }
  for (std::size_t n = 0; n < parts.size(); ++n) {
    if (!parts[n]) continue;
    // An effect something else installed meanwhile stays.
    if (effects[n] && parts[n]->graphicsEffect() == effects[n]) parts[n]->setGraphicsEffect(nullptr);
    parts[n]->move(homes[n]);
  }
  if (page && page->layout()) {
    page->layout()->invalidate();
    page->layout()->activate();
  }
}

namespace {

template <class F>
void logged(F&& f) {
  try {
    f();
  } catch (...) {
    diagnostics::logger().exception("uncaught exception");
  }
}

}  // namespace

void OnboardingSheet::_enter(QWidget* old, QWidget* incoming, bool forward) {
  auto t = std::make_shared<Transition>();
  t->calm = anim::reduce_motion();
  if (old) {
    auto* ghost = new QLabel(stack);
    ghost->setPixmap(old->grab());
    ghost->setGeometry(old->geometry());
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    t->ghost = ghost;
    t->had_ghost = true;
  }
  stack->setCurrentWidget(incoming);
  t->page = incoming;
  if (QLayout* layout = incoming->layout()) {
    layout->invalidate();
    layout->activate();
  }
  if (auto* page = dynamic_cast<ObPage*>(incoming)) {
    for (const QPointer<QWidget>& part : page->_parts)
      if (part && part->isVisibleTo(incoming)) t->parts.push_back(part);
  }
  for (const QPointer<QWidget>& part : t->parts) {
    t->homes.push_back(part->pos());
    auto* fx = new QGraphicsOpacityEffect(part);
    fx->setOpacity(0.0);
    part->setGraphicsEffect(fx);
    t->effects.emplace_back(fx);
  }
  if (t->ghost) {
    t->ghost->show();
    t->ghost->raise();
    auto* fx = new QGraphicsOpacityEffect(t->ghost);
    fx->setOpacity(1.0);
    t->ghost->setGraphicsEffect(fx);
    t->ghost_fx = fx;
  }
  t->sign = forward ? 1 : -1;
  t->rise = t->calm ? 0 : ob::RISE_PX;
  t->stagger = t->calm ? 0 : ob::STAGGER_MS;
  t->delay = old ? ob::ENTER_DELAY_MS : 0;
  t->total = t->delay + ob::PART_MS + t->stagger * std::max(0, static_cast<int>(t->parts.size()) - 1);
  t->tick(0.0);

  std::weak_ptr<Transition> weak = t;
  auto on_tick = [weak](double value) {
    logged([&] {
      if (auto held = weak.lock()) held->tick(value);
    });
  };
  // The animation's end hands the running transition back; one that replaced it stays.
  auto on_finished = [this, weak] {
    logged([&] {
      auto held = weak.lock();
      if (!held) return;
      if (transition_ == held) transition_.reset();
      held->done();
    });
  };
  transition_ = t;
  t->animation = anim::animate_variant(0.0, 1.0, t->total, on_tick,
                                       {.parent = this, .easing = QEasingCurve::Linear, .on_finished = on_finished});
}

void OnboardingSheet::_end_transition() {
  std::shared_ptr<Transition> t = std::exchange(transition_, nullptr);
  if (!t) return;
  logged([&] {
    // Stopped early, it never reports finished.
    if (t->animation) t->animation->stop();
    t->done();
  });
}

void OnboardingSheet::_tick_transition(double value) {
  if (transition_) transition_->tick(value);
}

QPointer<QVariantAnimation> OnboardingSheet::_transition_animation() const {
  return transition_ ? transition_->animation : QPointer<QVariantAnimation>();
}

void OnboardingSheet::_finish_animations() {
  _end_transition();
  // A jump to its end runs an animation's own end handling, which may stop or delete others.
  std::vector<QPointer<QAbstractAnimation>> all;
  for (QAbstractAnimation* a : findChildren<QAbstractAnimation*>()) all.emplace_back(a);
  for (const QPointer<QAbstractAnimation>& a : all) {
    if (!anim::running(a)) continue;
    logged([&] {
      if (a->parent() == this || a->totalDuration() < 0) a->stop();
      else a->setCurrentTime(a->totalDuration());
    });
  }
}

OnboardingSheet::~OnboardingSheet() {
  // Nothing of a running transition may reach into the pages while they are torn down.
  if (std::shared_ptr<Transition> t = std::exchange(transition_, nullptr)) {
    if (t->animation) t->animation->stop();
  }
}

}  // namespace views

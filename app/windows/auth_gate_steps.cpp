// The gate's movements: locking back to the log-in page, the success hold, entering after a
// restored sign-in, the step sequence, and the hand-off into the app.
#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <cmath>

#include "cloud/sign_in/profile.h"
#include "look/anim.h"
#include "shell/terms.h"
#include "system/diagnostics.h"
#include "system/identity.h"
#include "views/sign_in/gate_page.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "views/view_bases.h"
#include "windows/auth_gate.h"

namespace gate {

void AuthGate::_lock(std::string_view state) {
  // Read before _set, because usable() looks at state_.
  const bool was_usable = usable();
  _set(state);
  // An empty value lets the next sign-in ask the server again; "done" would block the question.
  _name_check.clear();
  _name_limit->stop();
  if (handoff) handoff->finish_now();
  QWidget* showing = stack->currentWidget();
  const std::vector<QWidget*> pages = _gate_pages();
  if (was_usable) {
    _close_modals();
    anim::crossfade_to(stack, login_page, timing.fade_ms);
    // Sent only when the app was open, so listeners hear of a real change and not of a lock during
    // the steps.
    emit usable_changed(false);
  } else if (std::find(pages.begin(), pages.end(), showing) != pages.end()) {
    anim::crossfade_to(stack, login_page, timing.fade_ms);
  } else if (showing != login_page) {
    stack->setCurrentWidget(login_page);
  }
}

void AuthGate::_close_modals() {
  // The cap ends the loop even if a dialog refuses to close and stays the active modal widget.
  for (int pass = 0; pass < 8; ++pass) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->reject();
  }
}

void AuthGate::_celebrate() {
  _set(SUCCESS);
  // Each hold carries its own number. If hold 1 is cut short by a sign-out, _seq becomes 2 and the
  // next sign-in starts hold 3; the late shot of hold 1 then finds SUCCESS again but the wrong
  // number, and does nothing.
  const int seq = ++_seq;
  login_page->play_success();
  scheduler_.single_shot(timing.success_hold_ms, this, "gate success", [this, seq] { _after_success(seq); });
}

void AuthGate::_after_success(int seq) {
  if (seq == _seq && state_ == SUCCESS) _enter();
}

void AuthGate::_enter_when_ready() {
  // Counts from the gate's construction: with a minimum of 800 ms and 0.3 s gone, 500 ms are left.
  // The default minimum of 0 enters at once.
  const int left = static_cast<int>(std::trunc(timing.restore_min_ms - 1000.0 * (clock_() - _born)));
  if (left <= 0) {
    _enter();
    return;
  }
  _entering = true;
  scheduler_.single_shot(left, this, "gate enter", [this] { _enter_if_still_wanted(); });
}

void AuthGate::_enter_if_still_wanted() {
  if (_entering) _enter();
}

void AuthGate::_enter() {
  _entering = false;
  // The sign-in may have ended during the delay, so the facts are checked again and evaluate picks
  // the right page.
  if (wanted_state(cloud, true) != APP) {
    evaluate();
    return;
  }
  _advance();
}

std::vector<QWidget*> AuthGate::_gate_pages() const {
  std::vector<QWidget*> pages;
  for (QWidget* page : {static_cast<QWidget*>(whats_new_page), static_cast<QWidget*>(terms_page),
                        static_cast<QWidget*>(name_page)})
    if (page) pages.push_back(page);
  return pages;
}

// Works out the first step still due, in the order terms, name, What's new. With terms and notes
// both due it returns TERMS; once they are accepted, _advance asks again and gets WHATS_NEW. The
// notes are looked up on the first call and then kept, so later calls give the same answer until
// they are read.
std::string_view AuthGate::next_step() {
  if (whats_new_page && !_whats_new_decided) {
    _whats_new_decided = true;
    _whats_new = due_notes_(*store);
  }
  if (terms_page && terms::due(*store)) return TERMS;
  if (name_page && profile::needs_name(*store)) {
    // Does nothing if the question was already asked for this sign-in. An answer still pending
    // gives CHECKING, otherwise the person is asked for the name.
    _ask_for_the_name();
    return _name_check == "waiting" ? CHECKING : NAME;
  }
  if (whats_new_page && _whats_new) return WHATS_NEW;
  return APP;
}

void AuthGate::_advance() {
  const std::string_view step = next_step();
  if (step == APP)
    _open_app();
  else if (step == CHECKING)
    _wait_for_the_name();
  else
    _show_step(step);
}

QWidget* AuthGate::_page_for(std::string_view step) const {
  if (step == WHATS_NEW) return whats_new_page;
  if (step == TERMS) return terms_page;
  if (step == NAME) return name_page;
  return nullptr;
}

void AuthGate::_show_step(std::string_view step) {
  QWidget* page = _page_for(step);
  const bool was_usable = usable();
  // A page is prepared only on arrival, so showing the current step again leaves its contents
  // alone.
  if (step != state_) {
    if (step == NAME) name_page->prepare();
    if (step == TERMS) terms_page->reset();
    if (step == WHATS_NEW && _whats_new) whats_new_page->set_notes(_whats_new->releases, _whats_new->last_seen);
  }
  _set(step);
  if (handoff) handoff->finish_now();
  if (stack->currentWidget() != page) {
    if (timing.fade_ms > 0 && stack->isVisible() && !anim::reduce_motion())
      anim::crossfade_to(stack, page, timing.fade_ms);
    else
      stack->setCurrentWidget(page);
  }
  if (auto* gate_page = dynamic_cast<GatePage*>(page))
    gate_page->focus_primary();
  else if (auto* whats_new = qobject_cast<views::WhatsNewPageBase*>(page))
    whats_new->focus_primary();
  // Happens when newer terms come forward over the open app.
  if (was_usable) emit usable_changed(false);
}

void AuthGate::_open_app() {
  if (state_ == APP) return;
  // With no notes to show, the running version is still recorded as seen; an equal stored value
  // skips the write.
  if (whats_new_page && _whats_new_decided && !_whats_new) {
    const std::string running(identity::VERSION);
    if (store->get_meta(std::string(release_notes::SEEN_KEY)) != running) release_notes::mark_seen(*store);
  }
  _set(APP);
  _hand_off();
  emit usable_changed(true);
  // With an overlay running, _handoff_done reports the arrival instead. The state is checked again
  // because a listener of usable_changed may already have locked the gate.
  if (!handoff && state_ == APP) emit arrived();
}

views::GenreRailBase* AuthGate::_rail() const {
  return app_page ? app_page->findChild<views::GenreRailBase*>() : nullptr;
}

void AuthGate::_hand_off() {
  QWidget* current = stack->currentWidget();
  std::vector<QWidget*> from = _gate_pages();
  from.insert(from.begin(), login_page);
  const bool known = current && std::find(from.begin(), from.end(), current) != from.end();
  // The app page is switched in directly when nobody would see a fade, or when the current page is
  // not one of the gate's own.
  if (timing.fade_ms <= 0 || !stack->isVisible() || !known) {
    stack->setCurrentWidget(app_page);
    return;
  }
  auto* page = dynamic_cast<HandOffPage*>(current);
  if (anim::reduce_motion() || !page) {
    anim::crossfade_to(stack, app_page, timing.fade_ms);
    return;
  }
  if (handoff) handoff->finish_now();
  views::GenreRailBase* rail = _rail();
  if (rail) rail->prepare_entrance();
  // The overlay may finish after the gate is destroyed, so its callback holds a guarded pointer
  // rather than this.
  QPointer<AuthGate> self(this);
  try {
    handoff = new HandOff(stack, *page, app_page, false, [self](HandOff* overlay) {
      if (self) self->_handoff_done(overlay);
    });
  } catch (...) {
    // A page whose picture fails must not leave the person locked out over the log-in page.
    diagnostics::logger("velora.gate").exception("uncaught exception");
    // A null handoff also lets _open_app emit arrived itself, since no overlay will report back.
    handoff = nullptr;
    stack->setCurrentWidget(app_page);
    if (rail) rail->play_entrance();
  }
}

void AuthGate::_handoff_done(HandOff* overlay) {
  // An older overlay that finishes late must not clear the pointer to a newer one.
  if (overlay == handoff.data()) handoff = nullptr;
  if (views::GenreRailBase* rail = _rail()) rail->play_entrance();
  if (state_ == APP) emit arrived();
}

}  // namespace gate

// The gate's answers once somebody is signed in: the name check with the server, the step
// pages' buttons, newer terms at a quiet moment and signing out from a page. Their only library
// writes are the terms acceptance, a typed name waiting to be sent and the What's new version.
#include <QApplication>

#include "cloud/sign_in/profile.h"
#include "look/anim.h"
#include "seam/aware_time.h"
#include "shell/terms.h"
#include "system/diagnostics.h"
#include "updates/whats_new.h"
#include "views/sign_in/login_handoff.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "widgets/update/update_panel_host.h"
#include "windows/auth_gate.h"

namespace gate {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger = diagnostics::logger("velora.gate");
  return logger;
}

}  // namespace

void AuthGate::_ask_for_the_name() {
  if (!_name_check.empty() || !name_page || !store || !profile::needs_name(*store)) return;
  bool started = false;
  try {
    started = cloud.fetch_profile_now();
  } catch (...) {
    log().exception("couldn't ask the server for the name");
  }
  if (!started) {
    _name_check = "done";
    return;
  }
  _name_check = "waiting";
  _name_limit->start();
}

void AuthGate::_name_check_over() {
  if (_name_check != "waiting") return;
  _end_name_wait();
  if (state_ == CHECKING) _advance();
}

void AuthGate::_end_name_wait() {
  _name_check = "done";
  _name_limit->stop();
}

void AuthGate::_on_profile_checked(bool /*has_name*/) { _name_check_over(); }

void AuthGate::_on_profile_changed(const QString& /*name*/) {
  if ((state_ != NAME && state_ != CHECKING) || !store || profile::needs_name(*store)) return;
  if (_name_check == "waiting") _end_name_wait();
  _advance();
}

void AuthGate::_wait_for_the_name() {
  const bool was_usable = usable();
  _set(CHECKING);
  if (handoff) handoff->finish_now();
  if (stack->currentWidget() != login_page) {
    login_page->_show_panel(login_view::RESTORING);
    if (timing.fade_ms > 0 && stack->isVisible() && !anim::reduce_motion())
      anim::crossfade_to(stack, login_page, timing.fade_ms);
    else
      stack->setCurrentWidget(login_page);
  }
  if (was_usable) emit usable_changed(false);
}

void AuthGate::_on_name(const QString& name) {
  if (state_ != NAME || !store) return;
  bool accepted = false;
  std::optional<bool> answer;
  try {
    answer = cloud.submit_name(name);
  } catch (...) {
    log().exception("couldn't hand the name to the controller");
    answer = false;
  }
  if (answer) {
    accepted = *answer;
  } else {
    // A controller that takes no names: the library keeps it until one can send it.
    const QString clean = profile::clean_name(name);
    if (!clean.isEmpty()) {
      profile::set_pending(*store, clean.toStdString());
      accepted = true;
    }
  }
  if (state_ == NAME && (accepted || !profile::needs_name(*store))) _advance();
}

void AuthGate::_on_terms_accepted() {
  if (state_ != TERMS || !store) return;
  if (terms_page && !terms_page->agreed()) return;
  terms::mark_accepted(*store, timefmt::to_iso(timefmt::now_local()));
  _terms_wanted = false;
  try {
    cloud.record_terms();
  } catch (...) {
    // The acceptance is on the library already; the controller sends it later.
    log().exception("couldn't hand the terms acceptance to the controller");
  }
  _advance();
}

void AuthGate::_on_whats_new_read() {
  if (state_ != WHATS_NEW) return;
  _whats_new.reset();
  if (store) release_notes::mark_seen(*store);
  _advance();
}

void AuthGate::_on_terms_required() {
  if (!terms_page || !store || !terms::due(*store)) return;
  _terms_wanted = true;
  _show_terms_when_quiet();
}

bool AuthGate::_window_busy() const {
  if (handoff) return true;
  if (QApplication::activeModalWidget()) return true;
  const auto* host = dynamic_cast<const UpdatePanelHost*>(stack->window());
  if (!host) return false;
  return host->is_critical_update_active() || host->is_update_panel_visible();
}

void AuthGate::_show_terms_when_quiet() {
  if (!_terms_wanted || !terms_page || !store || !terms::due(*store)) {
    _terms_wanted = false;
    return;
  }
  if (state_ != APP) {
    // Outside the app the step sequence shows due terms first by itself.
    _terms_wanted = false;
    return;
  }
  if (_window_busy()) {
    scheduler_.single_shot(timing.safe_retry_ms, this, "gate terms retry", [this] { _show_terms_when_quiet(); });
    return;
  }
  _terms_wanted = false;
  _show_step(TERMS);
}

void AuthGate::_sign_out() { cloud.sign_out(); }

}  // namespace gate

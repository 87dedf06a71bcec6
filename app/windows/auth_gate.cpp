// The gate's states and its one decision: construction, the wanted state, evaluate, the
// restore shot and the logged state changes.
#include "windows/auth_gate.h"

#include <chrono>

#include "shell/guarded_connect.h"
#include "system/diagnostics.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"

namespace gate {

namespace {

const diagnostics::Logger& log() {
  static const diagnostics::Logger logger = diagnostics::logger("velora.gate");
  return logger;
}

// A monotonic clock, so changing the system time cannot stretch or cut the wait in
// _enter_when_ready.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

app::Scheduler& qt_scheduler() {
  static app::QtScheduler scheduler;
  return scheduler;
}

}  // namespace

std::string_view wanted_state(const app::CloudApi& cloud, bool /*restore_timed_out*/) {
  if (!cloud.restored()) return RESTORING;
  return cloud.signed_in() ? APP : LOGIN;
}

AuthGate::AuthGate(app::CloudApi& cloud_api, QStackedWidget* page_stack, QWidget* app, LoginView* login,
                   QObject* parent, Options options)
    : views::SignInGateBase(parent),
      cloud(cloud_api),
      stack(page_stack),
      app_page(app),
      login_page(login),
      store(options.store),
      timing(options.timing),
      scheduler_(options.scheduler ? *options.scheduler : qt_scheduler()),
      due_notes_(options.due_notes ? std::move(options.due_notes) : DueNotesFn(release_notes::due_notes)),
      clock_(options.clock ? std::move(options.clock) : std::function<double()>(steady_seconds)) {
  _restore_limit = scheduler_.timer(this, "gate restore", [this] { _timeout(); });
  _restore_limit->set_single_shot(true);
  _restore_limit->set_interval(timing.restore_timeout_ms);
  _name_limit = scheduler_.timer(this, "gate name check", [this] { _name_check_over(); });
  _name_limit->set_single_shot(true);
  _name_limit->set_interval(timing.name_check_ms);
  // The pages are taken only together with a store, which is why next_step and _open_app may
  // dereference store once they have found a page.
  if (store) {
    terms_page = options.terms_page;
    name_page = options.name_page;
    whats_new_page = options.whats_new_page;
  }
  // A page the caller has already put in the stack is not added a second time.
  for (QWidget* page : {static_cast<QWidget*>(whats_new_page), static_cast<QWidget*>(terms_page),
                        static_cast<QWidget*>(name_page)})
    if (page && stack->indexOf(page) < 0) stack->addWidget(page);
  if (terms_page) {
    guarded::guarded_connect(terms_page, &TermsPage::accepted, this, &AuthGate::_on_terms_accepted);
    guarded::guarded_connect(terms_page, &TermsPage::sign_out_requested, this, &AuthGate::_sign_out);
  }
  if (name_page) {
    guarded::guarded_connect(name_page, &NamePage::submitted, this, &AuthGate::_on_name);
    guarded::guarded_connect(name_page, &NamePage::sign_out_requested, this, &AuthGate::_sign_out);
  }
  if (whats_new_page)
    guarded::guarded_connect(whats_new_page, &views::WhatsNewPageBase::continued, this, &AuthGate::_on_whats_new_read);
  guarded::guarded_connect(&cloud, &app::CloudApi::terms_required, this, &AuthGate::_on_terms_required);
  guarded::guarded_connect(&cloud, &app::CloudApi::profile_changed, this, &AuthGate::_on_profile_changed);
  guarded::guarded_connect(&cloud, &app::CloudApi::profile_checked, this, &AuthGate::_on_profile_checked);

  _born = clock_();
  stack->setCurrentWidget(login_page);
  log().info("gate: " + std::string(state_));
  guarded::guarded_connect(&cloud, &app::CloudApi::state_changed, this, &AuthGate::evaluate);
  // The limit starts before the first evaluate so that evaluate can stop it at once if the
  // controller has already restored.
  _restore_limit->start();
  evaluate();
}

// state_ is a view, not a copy, so callers must pass one of the gate's constants; a view of a
// temporary string would dangle.
void AuthGate::_set(std::string_view state) {
  if (state != state_) log().info("gate: " + std::string(state));
  state_ = state;
}

void AuthGate::_timeout() {
  _timed_out = true;
  if (!cloud.restored()) log().warning("gate: the saved sign-in is still not restored");
  evaluate();
}

void AuthGate::evaluate() {
  if (cloud.restored()) _restore_limit->stop();
  const std::string_view wanted = wanted_state(cloud, _timed_out);
  // While the success hold runs, a sign-in that still stands changes nothing. If it is gone,
  // raising _seq makes the pending shot stale before the gate locks.
  if (state_ == SUCCESS) {
    if (wanted != APP) {
      ++_seq;
      _lock(wanted);
    }
    return;
  }
  if (wanted == APP) {
    // Past the log-in the gate is already moving through its steps, or a delayed entry is pending,
    // so a repeated state_changed must not start the entry again.
    if (state_ == APP || state_ == WHATS_NEW || state_ == TERMS || state_ == CHECKING || state_ == NAME || _entering)
      return;
    // Asking now lets the server's answer arrive during the success hold, which can spare the
    // person a wait afterwards.
    _ask_for_the_name();
    // From LOGIN the person has just signed in and sees the success hold. From RESTORING a saved
    // sign-in came back, and the gate enters without it.
    if (state_ == LOGIN)
      _celebrate();
    else
      _enter_when_ready();
    return;
  }
  // Clearing the flag turns a pending "gate enter" shot into a no-op, so it cannot open the app
  // after a sign-out.
  _entering = false;
  _lock(wanted);
}

}  // namespace gate

// The controller object: its construction, the wiring of the relays and timers, the worker
// threads and the failures they hand back, and the members whose work is still to come.
#include "cloud/controller/controller.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QUrl>

#include <chrono>

#include "cloud/cloud_error.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sync/transport.h"
#include "platform/browser.h"
#include "shell/guarded_connect.h"

namespace cloud::controller {

using guarded::guarded_connect;

diagnostics::Logger log() { return diagnostics::logger(LOGGER_NAME); }

std::string platform_id() {
#if defined(Q_OS_MACOS)
  return "mac";
#elif defined(Q_OS_WIN)
  return "windows";
#else
  return "linux";
#endif
}

Failure current_failure() {
  const std::exception_ptr failure = std::current_exception();
  Failure out;
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const CloudError& e) {
    out.kind = Failure::Kind::Cloud;
    out.status = e.status();
    message = e.what();
  } catch (const SessionExpired& e) {
    out.kind = Failure::Kind::SessionExpired;
    message = e.what();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  out.message = message;
  // "type: message" for a standard failure, the type alone for anything else.
  std::string described = diagnostics::describe(failure);
  const std::string tail = ": " + message;
  if (described.size() >= tail.size() && described.compare(described.size() - tail.size(), tail.size(), tail) == 0)
    described.resize(described.size() - tail.size());
  out.type_name = described;
  return out;
}

namespace {

// How long a controller that goes waits for its merge: a quit stays well within seconds on a
// library of 100,000 tasks, whose merge may take far longer.
constexpr std::chrono::milliseconds MERGE_STOP_BOUND{1000};

// Once per process: the values the relays carry across threads.
void register_relay_types() {
  static const bool registered = [] {
    qRegisterMetaType<SessionPtr>("cloud::controller::SessionPtr");
    qRegisterMetaType<FailurePtr>("cloud::controller::FailurePtr");
    qRegisterMetaType<ApplyArgsPtr>("cloud::controller::ApplyArgsPtr");
    qRegisterMetaType<MergedPtr>("cloud::controller::MergedPtr");
    qRegisterMetaType<SignInsPtr>("cloud::controller::SignInsPtr");
    qRegisterMetaType<NameAnswer>("cloud::controller::NameAnswer");
    qRegisterMetaType<TermsAnswer>("cloud::controller::TermsAnswer");
    qRegisterMetaType<ProfileResult>("cloud::controller::ProfileResult");
    return true;
  }();
  (void)registered;
}

double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

CloudController::CloudController(store::Store& store, ControllerOptions options)
    : app::CloudApi(options.parent), store_(&store) {
  register_relay_types();
  _sessions = std::move(options.session_store);
  _open_browser = options.open_browser ? std::move(options.open_browser)
                                       : [](const QString& url) { browser::open(QUrl(url)); };
  _sign_in_port = options.sign_in_port;
  _listener_factory = std::move(options.listener_factory);
  _confirm_adopt = std::move(options.confirm_adopt);
  _switch_library = std::move(options.switch_library);
  _monotonic = options.monotonic ? std::move(options.monotonic) : std::function<double()>(steady_seconds);
  share_ = std::make_shared<detail::WorkerShare>();
  share_->owner = this;
  share_->online_check = std::move(options.online_check);
  if (!share_->online_check) share_->online_check = [] { return auth::is_reachable(); };
  share_->transport_factory = std::move(options.transport_factory);
  if (!share_->transport_factory)
    share_->transport_factory = [](const std::string& token) -> std::unique_ptr<engine::Transport> {
      return std::make_unique<SupabaseTransport>(token);
    };
  if (!_listener_factory) _listener_factory = realtime_listener_factory();

  // The relays, in the order they are declared; emitted on a worker, each is queued.
  guarded_connect(this, &CloudController::_sign_in_finished, this, &CloudController::_on_sign_in_finished);
  guarded_connect(this, &CloudController::_exchange_finished, this, &CloudController::_on_exchange_finished);
  guarded_connect(this, &CloudController::_merge_finished, this, &CloudController::_on_merge_finished);
  guarded_connect(this, &CloudController::_remote_changed, this, &CloudController::_on_remote_changed);
  guarded_connect(this, &CloudController::_live_state, this, &CloudController::_on_live_state);
  guarded_connect(this, &CloudController::_online_checked, this, &CloudController::_on_online_checked);
  guarded_connect(this, &CloudController::_connect_finished, this, &CloudController::_on_connect_finished);
  guarded_connect(this, &CloudController::_open_url, this, [this](const QString& url) { _open_browser(url); });
  guarded_connect(this, &CloudController::_identities_loaded, this, &CloudController::_on_identities_loaded);
  guarded_connect(this, &CloudController::_sign_ins_changed, this, &CloudController::_on_sign_ins_changed);
  guarded_connect(this, &CloudController::_delete_finished, this, &CloudController::_on_delete_finished);
  guarded_connect(this, &CloudController::_session_refreshed, this, &CloudController::_on_session_refreshed);
  guarded_connect(this, &CloudController::_name_stored, this, &CloudController::_on_name_stored);
  guarded_connect(this, &CloudController::_terms_recorded, this, &CloudController::_on_terms_recorded);
  guarded_connect(this, &CloudController::_profile_loaded, this, &CloudController::_on_profile_loaded);

  if (options.scheduler) {
    scheduler_ = options.scheduler;
  } else {
    own_scheduler_ = std::make_unique<app::QtScheduler>();
    scheduler_ = own_scheduler_.get();
  }
  _poll = scheduler_->timer(this, "_poll", [this] { sync_now(); });
  _poll->set_interval(POLL_MS);
  _debounce = scheduler_->timer(this, "_debounce", [this] { _sync_if_pending(); });
  _debounce->set_single_shot(true);
  _debounce->set_interval(DEBOUNCE_MS);
  _live_debounce = scheduler_->timer(this, "_live_debounce", [this] { _sync_if_unheard(); });
  _live_debounce->set_single_shot(true);
  _live_debounce->set_interval(LIVE_DEBOUNCE_MS);
  _rest_timer = scheduler_->timer(this, "_rest_timer", [this] { _rest(); });
  _rest_timer->set_single_shot(true);
  _rest_timer->set_interval(REST_AFTER_MS);
  _profile_limit = scheduler_->timer(this, "_profile_check", [this] { _finish_profile_check(); });
  _profile_limit->set_single_shot(true);

  guarded_connect(&store, &store_core::Store::changed, this, &CloudController::_on_store_changed);
  guarded_connect(&store, &store_core::Store::undo_group_closed, this, &CloudController::_on_undo_group_closed);
  // A refresh the main thread has not taken over yet must not be lost with the process.
  if (QCoreApplication* app = QCoreApplication::instance())
    guarded_connect(app, &QCoreApplication::aboutToQuit, this, &CloudController::_keep_refreshed_at_quit);
}

CloudController::~CloudController() {
  // From here on a worker's answer goes nowhere.
  {
    std::lock_guard lock(share_->owner_mutex);
    share_->owner = nullptr;
  }
  // The calls under way are cut short (a wait for the browser too), and their threads end
  // before the controller does.
  share_->cancel = true;
  if (merge_landing_) merge_landing_->open();
  threads_.stop_and_join();
  // A merge about to land may; one further off is cut short by the process's end at a quit.
  merge_threads_.stop_and_join(MERGE_STOP_BOUND);
}

SessionPtr CloudController::held_session() const {
  std::lock_guard lock(share_->held_mutex);
  return share_->session;
}

SavedPtr CloudController::held_saved() const {
  std::lock_guard lock(share_->held_mutex);
  return share_->saved;
}

void CloudController::hold(SessionPtr session, SavedPtr saved) {
  std::lock_guard lock(share_->held_mutex);
  share_->session = std::move(session);
  share_->saved = std::move(saved);
}

}  // namespace cloud::controller

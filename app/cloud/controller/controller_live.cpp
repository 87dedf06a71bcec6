// The controller and the running application: the start from a saved sign-in, the app coming
// to the front and going to the background, the rest after ten minutes away, and the live
// channel whose pings of other devices' uploads lead to a sync.
#include <chrono>

#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sync/realtime.h"
#include "rules/timefmt.h"

namespace cloud::controller {

namespace {

class RealtimeLive : public LiveListener {
 public:
  RealtimeLive(std::function<void()> on_change, std::function<void(bool)> on_state, const std::string& user_id)
      : listener_(std::move(on_change), std::move(on_state), user_id) {}
  void start(const std::string& access_token) override { listener_.start(access_token); }
  void stop(bool wait) override { listener_.stop(wait); }

 private:
  realtime::RealtimeListener listener_;
};

}  // namespace

ListenerFactory realtime_listener_factory() {
  return [](std::function<void()> on_change, std::function<void(bool)> on_state,
            const std::string& user_id) -> std::unique_ptr<LiveListener> {
    return std::make_unique<RealtimeLive>(std::move(on_change), std::move(on_state), user_id);
  };
}

void CloudController::start() {
  SavedPtr saved;
  try {
    if (std::optional<corebridge::Json> record = sessions().load())
      saved = std::make_shared<const corebridge::Json>(std::move(*record));
  } catch (...) {
    saved = nullptr;  // an unreadable saved sign-in counts as none
  }
  hold(held_session(), saved);
  restored_ = true;
  verifying_ = saved != nullptr;
  if (saved) {
    std::string provider;
    if (const auto found = saved->find("provider"); found != saved->end() && found->is_string())
      provider = found->get<std::string>();
    {
      std::lock_guard lock(share_->held_mutex);
      share_->provider_id = provider.empty() ? std::string(providers::DEFAULT_ID) : provider;
    }
    _claim_profile();
  }
  _poll->start();
  emit state_changed();
  if (saved) sync_now();
}

void CloudController::on_app_active() {
  _rest_timer->stop();
  if (signed_in() && _profile_at && _monotonic() - *_profile_at >= PROFILE_EVERY_S) load_profile();
  const bool was_resting = std::exchange(resting_, false);
  if (was_resting) _poll->set_interval(live_ ? LIVE_POLL_MS : POLL_MS);
  if (!signed_in() || syncing_) return;
  if (!was_resting && live_ && last_sync_) {
    // Instants, so an offset change in between does not count; a clock set back is fresh.
    const double age = std::chrono::duration<double>(timefmt::now_local().instant() - last_sync_->instant()).count();
    if (age < FRESH_S) return;
  }
  sync_now();
}

void CloudController::on_app_inactive() {
  if (!resting_) _rest_timer->start();
}

void CloudController::_rest() {
  resting_ = true;
  _stop_listener();
  _poll->set_interval(REST_POLL_MS);
}

void CloudController::_ensure_listener(const std::string& access_token) {
  if (!_listener_factory || !*_listener_factory) return;
  const std::string account = user_id().value_or("");
  if (resting_ || account.empty()) return;
  if (!_listener) {
    // The listener's thread only relays through the shared block, which outlives the controller.
    const std::shared_ptr<detail::WorkerShare> share = share_;
    auto on_change = [share] { share->relay([](CloudController& owner) { emit owner._remote_changed(); }); };
    auto on_state = [share](bool connected) {
      share->relay([connected](CloudController& owner) { emit owner._live_state(connected); });
    };
    _listener = (*_listener_factory)(std::move(on_change), std::move(on_state), account);
    if (!_listener) return;
  }
  _listener->start(access_token);
}

void CloudController::_stop_listener() {
  if (std::unique_ptr<LiveListener> listener = std::move(_listener)) listener->stop(false);
  _on_live_state(false);
}

void CloudController::_on_remote_changed() {
  // Nothing a ping carries is read: it only says that a pull is worth making.
  if (!signed_in()) return;
  ++_notices;
  _live_debounce->start();
}

void CloudController::_sync_if_unheard() {
  // A sync that started after the notice has pulled what it announced.
  if (_notices > _notices_heard) sync_now();
}

void CloudController::_on_live_state(bool connected) {
  if (connected && !signed_in()) return;
  live_ = connected;
  _poll->set_interval(resting_ ? REST_POLL_MS : connected ? LIVE_POLL_MS : POLL_MS);
  emit state_changed();
}

}  // namespace cloud::controller

// When the library syncs and one sync from end to end: a local change waits out the debounce,
// sync_now collects on the main thread and hands the exchange to a worker, and the answer is
// dropped, reported or applied back on the main thread. A request while a sync runs becomes
// one more sync after it.
#include "cloud/cloud_error.h"
#include "cloud/controller.h"
#include "cloud/controller_share.h"
#include "cloud/engine.h"
#include "rules/timefmt.h"

namespace cloud::controller {

namespace {

constexpr const char* EXPIRED_TEXT = "Your sign-in expired. Sign in again to keep syncing.";
constexpr const char* MERGE_FAILED_TEXT = "Couldn't merge changes from the cloud: ";

// Sets the flag for the life of the guard, so an apply that raises still resets it.
class Raised {
 public:
  explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
  ~Raised() { flag_ = false; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
};

// A refusal of the refresh itself, or nothing to refresh with: the person has to sign in again.
bool refresh_refused(int status) { return status == 400 || status == 401 || status == 403; }

}  // namespace

void CloudController::_on_store_changed() {
  if (_applying) return;  // the sync's own apply
  if (!signed_in()) return;
  _debounce->start();
}

void CloudController::_sync_if_pending() {
  if (store_->pending_changes() > 0) sync_now();
}

void CloudController::sync_now() {
  if (!signed_in() || signing_in_) return;
  if (syncing_) {
    _again = true;
    return;
  }
  OutboxPtr outbox;
  try {
    outbox = std::make_shared<engine::Outbox>(engine::collect(*store_, user_id().value_or("")));
  } catch (const engine::AccountMismatch& e) {
    verifying_ = false;
    _set_error(QStringLiteral("This library is linked to ") + QString::fromStdString(e.what()) +
               QStringLiteral(". Sign in with that account to sync."));
    return;
  }
  auto cursors = std::make_shared<const engine::Cursors>(engine::cursors_for(*store_));
  const SessionPtr current = held_session();
  const SavedPtr saved = held_saved();
  const int generation = share_->generation.load();
  syncing_ = true;
  _notices_at_start = _notices;
  emit state_changed();

  // The worker owns the outbox and the cursors until the answer brings them back.
  const std::shared_ptr<detail::WorkerShare> share = share_;
  threads_.start(detail::SYNC_THREAD, [share, outbox, cursors, current, saved, generation] {
    try {
      SessionPtr session;
      try {
        session = share->fresh_session(current, saved, generation);
      } catch (const CloudError& e) {
        if (refresh_refused(e.status())) std::throw_with_nested(SessionExpired(""));
        throw;
      }
      const std::unique_ptr<engine::Transport> transport = share->transport_factory(session->access_token);
      auto inbox = std::make_shared<engine::Inbox>(engine::exchange(*transport, *outbox, *cursors));
      share->relay([&](CloudController& owner) { emit owner._exchange_finished(outbox, inbox, session, nullptr, generation); });
    } catch (...) {
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay([&](CloudController& owner) { emit owner._exchange_finished(outbox, nullptr, current, failure, generation); });
    }
  });
}

void CloudController::_again_next_turn() {
  scheduler_->single_shot(0, this, "sync_now", [this] { sync_now(); });
}

void CloudController::_on_exchange_finished(const OutboxPtr& outbox, const InboxPtr& inbox, const SessionPtr& session,
                                            const FailurePtr& exc, int generation) {
  const bool current_generation = generation == share_->generation.load();
  // Pulled rows must not land in an undo step still open around a modal loop: the result
  // waits, still syncing, until the outermost group has closed.
  if (current_generation && !exc && store_->undo_group_open()) {
    _waiting_result = WaitingResult{outbox, inbox, session, generation};
    syncing_ = true;
    return;
  }
  syncing_ = false;
  verifying_ = false;

  if (!current_generation) {
    const bool again = std::exchange(_again, false);
    emit state_changed();
    if (again && signed_in()) _again_next_turn();
    return;
  }

  if (exc) {
    if (exc->kind == Failure::Kind::SessionExpired) {
      (void)_forget_session();
      _set_error(QString::fromUtf8(EXPIRED_TEXT));
      return;
    }
    if (exc->kind == Failure::Kind::Cloud && exc->status == 401) {
      // The data service refused a token the clock still counted good: refresh before the next call.
      if (const SessionPtr held = held_session()) {
        auto marked = std::make_shared<Session>(*held);
        marked->expires_at = 0.0;
        hold(std::move(marked), held_saved());
      }
    }
    _set_error(_describe(*exc), exc->offline());
    return;
  }

  if (session && !held_session()) hold(session, nullptr);
  try {
    const Raised applying(_applying);
    engine::apply(*store_, *outbox, *inbox);
  } catch (...) {
    log().exception("merging cloud changes failed");
    _set_error(QString::fromUtf8(MERGE_FAILED_TEXT) + QString::fromStdString(current_failure().message));
    return;
  }
  last_sync_ = timefmt::now_local();
  _notices_heard = _notices_at_start;
  _set_error(std::nullopt);
  if (session) _ensure_listener(session->access_token);
  if (!_profile_at) load_profile();
  if (_again) {
    _again = false;
    _again_next_turn();
  }
}

void CloudController::_on_undo_group_closed() {
  if (!_waiting_result) return;
  // After the closing call has returned: its own signals first, then the apply.
  scheduler_->single_shot(0, this, "_apply_waiting_result", [this] {
    if (!_waiting_result) return;
    WaitingResult waiting = std::move(*_waiting_result);
    _waiting_result.reset();
    _on_exchange_finished(waiting.outbox, waiting.inbox, waiting.session, nullptr, waiting.generation);
  });
}

}  // namespace cloud::controller

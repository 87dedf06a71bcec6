// When the library syncs and one sync from end to end: a local change waits out the debounce,
// sync_now collects on the main thread and hands the exchange to a worker, which also writes the
// merge's arguments; back on the main thread the answer is dropped, reported or handed to a
// second worker that merges it on a core object of its own, and the store's signals fire once
// that answer is back. A request while a sync runs becomes one more sync after it.
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "cloud/cloud_error.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sync/engine.h"
#include "rules/timefmt.h"
#include "seam/corebridge.h"

namespace cloud::controller {

namespace {

constexpr const char* EXPIRED_TEXT = "Your sign-in expired. Sign in again to keep syncing.";
constexpr const char* MERGE_FAILED_TEXT = "Couldn't merge changes from the cloud: ";

// How long a merge's worker keeps the object that ran it for the merge's landing.
constexpr std::chrono::milliseconds MERGE_LANDING_BOUND{10000};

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

std::atomic<int> merges_running{0};

// Counts one merge while it lives.
class MergeUnderWay {
 public:
  MergeUnderWay() { ++merges_running; }
  ~MergeUnderWay() { --merges_running; }
  MergeUnderWay(const MergeUnderWay&) = delete;
  MergeUnderWay& operator=(const MergeUnderWay&) = delete;
};

}  // namespace

int merges_under_way() { return merges_running.load(); }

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
      const engine::Inbox inbox = engine::exchange(*transport, *outbox, *cursors);
      auto args = std::make_shared<const std::string>(engine::_apply_args_text(*outbox, inbox));
      share->relay([&](CloudController& owner) { emit owner._exchange_finished(args, session, nullptr, generation); });
    } catch (...) {
      auto failure = std::make_shared<const Failure>(current_failure());
      share->relay([&](CloudController& owner) { emit owner._exchange_finished(nullptr, current, failure, generation); });
    }
  });
}

void CloudController::_again_next_turn() {
  scheduler_->single_shot(0, this, "sync_now", [this] { sync_now(); });
}

void CloudController::_run_asked_sync() {
  const bool again = std::exchange(_again, false);
  if (again && signed_in()) _again_next_turn();
}

void CloudController::_end_stale_sync() {
  emit state_changed();
  _run_asked_sync();
}

void CloudController::_on_exchange_finished(const ApplyArgsPtr& args, const SessionPtr& session, const FailurePtr& exc,
                                            int generation) {
  const bool current_generation = generation == share_->generation.load();
  // Pulled rows must not land in an undo step still open around a modal loop: the result
  // waits, still syncing, until the outermost group has closed.
  if (current_generation && !exc && store_->undo_group_open()) {
    _waiting_result = WaitingResult{args, nullptr, session, generation};
    syncing_ = true;
    return;
  }
  if (!current_generation || exc) {
    syncing_ = false;
    verifying_ = false;
  }

  if (!current_generation) return _end_stale_sync();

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
    // A sync asked for meanwhile still runs: the person asked after this one began.
    _run_asked_sync();
    return;
  }

  if (session && !held_session()) hold(session, nullptr);
  _merge_in_background(args, session, generation);
}

void CloudController::_merge_in_background(const ApplyArgsPtr& args, const SessionPtr& session, int generation) {
  syncing_ = true;
  const std::shared_ptr<detail::WorkerShare> share = share_;
  try {
    if (!engine::_core_handle(*store_)) throw std::runtime_error("sync needs the core library");
    std::string library = store_->path().string();
    // The merge waits for the locks of the store's own connections.
    store_->_flush_app_transaction();
    const bool listing = store_->_primed_listing_wanted();
    // Made here, from what the view reads on this thread; run there over the listing.
    store::Store::ListingWork work = listing ? store_->_listing_work() : nullptr;
    // Counted from here, before its thread runs, to the end of its thread's work.
    auto under_way = std::make_shared<MergeUnderWay>();
    auto hold = std::make_shared<const engine::MergeHold>();
    merge_landing_ = hold->landed;
    merge_threads_.start(detail::MERGE_THREAD, [share, args = ApplyArgsPtr(args), library = std::move(library), listing,
                                                work = std::move(work), session, generation, under_way,
                                                hold]() mutable {
      MergedPtr merged;
      FailurePtr failure;
      bool relayed = false;
      const auto relay = [&] {
        share->relay([&](CloudController& owner) {
          relayed = true;
          emit owner._merge_finished(merged, session, failure, generation);
        });
        merged.reset();
      };
      // On a thread of its own, which gives its pulled pages back when it ends. Giving hundreds of
      // megabytes back holds the process's page tables, and the window's own allocations meanwhile
      // wait for it: the readers give a large text's buffers back as soon as it is read, since the
      // thread of a merge that lands with its listing lives on until the landing.
      const std::shared_ptr<workers::Gate> closed = hold->closed;
      const auto merge = [&] {
        try {
          orvane_core::LibraryCore core = corebridge::attach(library);
          merged = std::make_shared<engine::Merged>(engine::_merge(core, *args, listing, work));
          args.reset();
          // A merge of a few rows is the window's to read as changes: its object goes before it
          // lands. One too large for that lands with its listing, and the object that ran it stays
          // open until then, so that the window's readings meanwhile leave its rows out rather
          // than read the library whole; a landing held past the bound only does that.
          if (merged->listing) {
            merged->hold = hold;
            const std::shared_ptr<workers::Gate> landed = hold->landed;
            hold.reset();
            relay();
            landed->wait(MERGE_LANDING_BOUND);
          }
        } catch (...) {
          if (!relayed) failure = std::make_shared<const Failure>(current_failure());
        }
        closed->open();  // the object is closed: a landing that waits for it goes on
        args.reset();
      };
      try {
        std::thread(merge).join();
      } catch (const std::system_error&) {
        merge();  // no thread to spare: the merge runs here, and frees here
      }
      if (!relayed) relay();
    });
  } catch (...) {
    auto failure = std::make_shared<const Failure>(current_failure());
    _on_merge_finished(nullptr, session, failure, generation);
  }
}

void CloudController::_on_merge_finished(const MergedPtr& merged, const SessionPtr& session, const FailurePtr& exc,
                                         int generation) {
  // Their undo history is cleared only once the open group has recorded its step, so that no
  // step written before the merge can revert a pulled row.
  if (merged && store_->undo_group_open()) {
    // The group's own readings meanwhile take the merge's rows in as they come.
    if (merged->hold) merged->hold->let_go();
    _waiting_result = WaitingResult{nullptr, merged, session, generation};
    return;
  }
  syncing_ = false;
  verifying_ = false;
  const bool current_generation = generation == share_->generation.load();
  if (exc) {
    _land_after_failed_merge();
    if (!current_generation) return _end_stale_sync();
    log().log(diagnostics::Level::Error, "merging cloud changes failed",
              detail::one_line(exc->type_name) + ": " + detail::one_line(exc->message));
    _set_error(QString::fromUtf8(MERGE_FAILED_TEXT) + QString::fromStdString(exc->message));
    _run_asked_sync();
    return;
  }
  try {
    const Raised applying(_applying);
    engine::_finish_apply(*store_, std::move(*merged));
  } catch (...) {
    log().exception("merging cloud changes failed");
    _set_error(QString::fromUtf8(MERGE_FAILED_TEXT) + QString::fromStdString(current_failure().message));
    _land_after_failed_merge();
    _run_asked_sync();
    return;
  }
  if (!current_generation) return _end_stale_sync();
  last_sync_ = timefmt::now_local();
  _notices_heard = _notices_at_start;
  _set_error(std::nullopt);
  if (session) _ensure_listener(session->access_token);
  if (!_profile_at) load_profile();
  _run_asked_sync();
}

void CloudController::_land_after_failed_merge() {
  // What the merge committed, and every edit made meanwhile, come in now.
  try {
    const Raised applying(_applying);
    store_->_land_long_write({});
  } catch (...) {
    log().exception("reading the library after a failed merge failed");
  }
}

void CloudController::_on_undo_group_closed() {
  if (!_waiting_result) return;
  // After the closing call has returned: its own signals first, then the apply.
  scheduler_->single_shot(0, this, "_apply_waiting_result", [this] {
    if (!_waiting_result) return;
    WaitingResult waiting = std::move(*_waiting_result);
    _waiting_result.reset();
    if (waiting.merged) _on_merge_finished(waiting.merged, waiting.session, nullptr, waiting.generation);
    else _on_exchange_finished(waiting.args, waiting.session, nullptr, waiting.generation);
  });
}

}  // namespace cloud::controller

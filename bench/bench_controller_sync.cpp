// The cloud controller's share of a sync on the main thread: a 10,000-row exchange outcome
// handled by _on_exchange_finished until its merge's signals have fired, beside
// cloud::engine::apply alone, alternating in one run, with the worst lateness of a 1 ms timer
// while the handled result runs in the event loop; and
// _sync_if_pending on a library of 10,000 sent tasks beside Store::pending_changes alone.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app_goal_main.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sync/engine.h"
#include "goal_table.h"
#include "seam/store.h"
#include "temp_library.h"

namespace cloud::controller {

// Forwarders into the controller's own members, so a benchmark can begin where a sync worker's
// result arrives, with no sync having been run.
struct ControllerTestAccess {
  static void hold(CloudController& c, SessionPtr session) { c.hold(std::move(session), nullptr); }
  static int generation(CloudController& c) { return c.share_->generation.load(); }
  // Raised by hand because no sync started one. The waits further down watch syncing() fall back
  // to false, and they would have nothing to wait for if it had not been true first.
  static void set_syncing(CloudController& c) { c.syncing_ = true; }
};

}  // namespace cloud::controller

namespace {

namespace ctl = cloud::controller;
namespace engine = cloud::engine;
using Access = ctl::ControllerTestAccess;
using corebridge::Json;

constexpr int kRows = 10000;
constexpr int kTasks = 10000;
const std::string kUser = "4a1f0c2e-0000-4000-8000-000000000001";

struct Library : bench_library::TempLibrary {
  Library() : TempLibrary("orvane-bench-sync") {}
};

// The controller is given the store by reference, so callers declare the library first; locals are
// destroyed in reverse order, and the controller goes before its store.
std::unique_ptr<ctl::CloudController> signed_in_controller(store::Store& s) {
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  auto c = std::make_unique<ctl::CloudController>(s, std::move(options));
  auto session = std::make_shared<ctl::Session>();
  session->access_token = "access";
  // The same id is passed to engine::collect and written into each pulled row, so session, outbox
  // and inbox agree on one user.
  session->user_id = kUser;
  session->expires_at = 4e9;
  Access::hold(*c, session);
  return c;
}

// Rows another device uploaded, new to this library.
std::shared_ptr<engine::Inbox> inbox_of(const std::string& list, const std::string& prefix) {
  // The prefix keeps ids apart between calls: with "h0-" the rows run from h0-0 to h0-9999. A
  // repeated prefix would bring ids already merged, and the rows would no longer be new to the
  // library.
  auto in = std::make_shared<engine::Inbox>();
  auto& rows = in->rows["tasks"];
  rows.reserve(kRows);
  const std::string stamp = "2026-01-01T00:00:00.000Z";
  for (int i = 0; i < kRows; ++i)
    rows.push_back(Json{{"id", prefix + std::to_string(i)}, {"genre_id", list}, {"title", "Pulled task " + std::to_string(i)},
                        {"description", ""}, {"minutes", 30}, {"due_at", nullptr}, {"completed", false},
                        {"completed_at", nullptr}, {"created_at", "2026-01-01T09:00:00+00:00"}, {"sort_order", i},
                        {"is_project", false}, {"parent_id", nullptr}, {"updated_at", stamp}, {"deleted_at", nullptr},
                        {"user_id", kUser}, {"server_updated_at", stamp}});
  return in;
}

// Stays at -1 when BM_ExchangeFinished is filtered out of a run, and print_goals then prints that
// value.
double worst_lateness_ms = -1;

// Both sides work on one library, so it grows as the iterations go on. Each iteration therefore
// times the two back to back and swaps which goes first.
void BM_ExchangeFinished(benchmark::State& state) {
  Library lib;
  const auto c = signed_in_controller(*lib.store);
  const std::string list = lib.store->genres().at(0).id;
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto for_handled = inbox_of(list, "h" + std::to_string(n) + "-");
    const auto for_bare = inbox_of(list, "b" + std::to_string(n) + "-");
    // Collected once, before either side runs, and used for both, so the two merges start from the
    // same outbox and differ only in their row ids.
    const engine::Outbox out_bare = engine::collect(*lib.store, kUser);
    // As the sync worker hands it back.
    const auto args = std::make_shared<const std::string>(engine::_apply_args_text(out_bare, *for_handled));
    state.ResumeTiming();
    const auto handled = [&] {
      // The call alone is not the end of the work: events are pumped until syncing() is false, so
      // the time includes what the controller finishes through the event loop.
      Access::set_syncing(*c);
      c->_on_exchange_finished(args, nullptr, nullptr, Access::generation(*c));
      while (c->syncing()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const auto bare = [&] { engine::apply(*lib.store, out_bare, *for_bare); };
    // With n at 0 the bare apply goes first, with n at 1 the handled one; six iterations give
    // three of each order.
    if (n++ % 2) {
      goal_table::timed("handled", handled), goal_table::timed("apply", bare);
    } else {
      goal_table::timed("apply", bare), goal_table::timed("handled", handled);
    }
  }
  if (c->has_error()) state.SkipWithError(c->error().toStdString().c_str());

  // The same handling in the event loop, measured by how late a 1 ms timer gets.
  const auto in = inbox_of(list, "loop-");
  const auto args =
      std::make_shared<const std::string>(engine::_apply_args_text(engine::collect(*lib.store, kUser), *in));
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed();
  double worst = 0;
  QTimer tick;
  // Qt's default coarse timers may drift from their interval, and that drift would be counted here
  // as a stall.
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    // Lateness is the gap since the previous tick less the 1 ms interval: ticks 8 ms apart count
    // as 7 ms late.
    worst = std::max(worst, (now - last) / 1e6 - 1.0);
    last = now;
  });
  tick.start();
  qint64 handled_at = -1;
  // The delay lets the timer settle into ticking first, and the result is then handled from inside
  // the event loop.
  QTimer::singleShot(20, [&] {
    Access::set_syncing(*c);
    c->_on_exchange_finished(args, nullptr, nullptr, Access::generation(*c));
  });
  // Until the timer has ticked for a while after the merge's signals have fired.
  while (handled_at < 0 || clock.elapsed() < handled_at + 100) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // syncing() is also false during the 20 ms before the handling starts, so the presence of
    // loop-0 is what tells finished from not yet begun. If that is seen at 180 ms, the loop runs
    // on to 280 ms, which lets a tick delayed by the merge still be recorded.
    if (handled_at < 0 && !c->syncing() && lib.store->task("loop-0")) handled_at = clock.elapsed();
  }
  worst_lateness_ms = worst;
  if (!lib.store->task("loop-0")) state.SkipWithError("the result handled in the loop was not applied");
}
BENCHMARK(BM_ExchangeFinished)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(1);

void BM_SyncIfPending(benchmark::State& state) {
  Library lib;
  const std::string list = lib.store->genres().at(0).id;
  auto conn = lib.store->_conn();
  conn->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTasks) +
                ") INSERT INTO tasks (id, genre_id, title, minutes, created_at, sort_order) SELECT 'task-' || i, '" +
                list + "', 'Task number ' || i, 30, '2026-04-01T09:00:00+02:00', i FROM n");
  // Rows with dirty = 1 count as pending changes, so the flag is cleared in each of these tables,
  // not just in tasks.
  for (const char* table : {"genres", "tasks", "strikes", "feeds", "feed_links", "meta"})
    conn->execute(std::string("UPDATE ") + table + " SET dirty = 0");
  conn->commit();
  const auto c = signed_in_controller(*lib.store);
  long n = 0;
  for (auto _ : state) {
    const auto handled = [&] { c->_sync_if_pending(); };
    const auto bare = [&] { benchmark::DoNotOptimize(lib.store->pending_changes()); };
    if (n++ % 2) {
      goal_table::timed("if_pending", handled), goal_table::timed("pending", bare);
    } else {
      goal_table::timed("pending", bare), goal_table::timed("if_pending", handled);
    }
  }
  // A started sync would mean the timings covered more than the check for waiting changes, so the
  // run is marked as failed.
  if (c->syncing()) state.SkipWithError("a sync started with nothing waiting");
}
BENCHMARK(BM_SyncIfPending)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true);

void print_goals() {
  using goal_table::goal;
  goal_table::header("The cloud controller's sync on the main thread");
  // The short keys here must match the names given to goal_table::timed above.
  goal("_on_exchange_finished to the merge's signals, 10,000 rows", "handled", "cloud::engine::apply", "apply",
       "<= 1.05x");
  goal("_sync_if_pending, 10,000 tasks, nothing waiting", "if_pending", "Store::pending_changes", "pending",
       "<= 1.05x");
  std::printf("the longest main-thread stall while a 10,000-row result is handled: a 1 ms timer %.1f ms late\n",
              worst_lateness_ms);
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

// A first sync of an account of 10,000, 50,000 and 100,000 tasks into a new library whose main window
// is shown and settled, through the cloud controller and the REST transport against the test
// backend: the longest the main thread stays busy (the widest gap between the beats of a 1 ms
// timer on it, from the sync's start until 300 ms after its end; the median of the runs and the
// longest of them), and the whole sync beside its floor: libcurl fetching the same addresses and
// reading each answer (nlohmann::json), then sync.apply of the same arguments, written out as text
// in the timed part, through the C interface on a new library (the floor the program is held to
// from outside). Each iteration runs both once, alternating. Then, at 50,000 and 100,000 tasks,
// the longest the main thread is held while edits are made through the window during the first
// sync, beside the same edits once the sync is over.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_goal_main.h"
#include "cloud/controller/controller.h"
#include "cloud/sync/engine.h"
#include "goal_table.h"
#include "main_thread_beats.h"
#include "seam/store.h"
#include "sync_backend.h"
#include "synced_window.h"
#include "views/tasks/task_composer.h"
#include "windows/main_window.h"

namespace {

namespace engine = cloud::engine;
using sync_backend::Backend;
using synced_window::controller;
using synced_window::NewLibrary;
using synced_window::ShownLibrary;

using main_thread_beats::Heartbeat;
using main_thread_beats::run_events_for;

// What the floor repeats: the addresses one first sync fetched, and the arguments its apply
// sent, taken from a sync run step by step on a new library.
struct Floor {
  std::vector<std::string> addresses;
  std::string args;
};

Floor floor_of(const Backend::Account& a) {
  Backend& b = sync_backend::backend();
  NewLibrary lib;
  b.gateway->reset();
  engine::Outbox out = engine::collect(*lib.store, a.id);
  const engine::Cursors cursors = engine::cursors_for(*lib.store);
  cloud::SupabaseTransport t = b.transport(a);
  const engine::Inbox in = engine::exchange(t, out, cursors);
  Floor floor;
  for (const auto& r : b.gateway->requests())
    if (r.method == "GET") floor.addresses.push_back(b.gateway->url() + r.target);
  b.gateway->keep_log(false);
  floor.args = engine::_apply_args_text(out, in);
  return floor;
}

// One first sync with the window shown; answers the widest gap between beats.
double first_sync(const std::string& name, const Backend::Account& a, std::size_t rows) {
  ShownLibrary lib;
  const auto c = controller(*lib.store, a);
  double widest = 0;
  {
    Heartbeat beat;
    QElapsedTimer since_end;
    // Waiting for events, not spinning: the heartbeat wakes the loop every millisecond.
    goal_table::timed(name, [&] {
      c->sync_now();
      while (c->syncing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    since_end.start();
    while (since_end.elapsed() < 300) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    widest = beat.widest_ms();
  }
  if (c->has_error()) throw std::runtime_error(c->error().toStdString());
  if (lib.store->tasks().size() != rows) throw std::runtime_error("the sync did not bring every task");
  return widest;
}

void floor_run(const std::string& name, const Backend::Account& a, const Floor& floor) {
  const orvane_core_api& api = corebridge::module();
  NewLibrary lib;
  lib.store.reset();
  const std::string path = lib.file().string();
  const std::string version = "1.7.6";
  orvane_error err{};
  orvane_library* core = api.library_open(path.data(), path.size(), version.data(), version.size(), &err);
  if (!core) throw std::runtime_error(err.message ? err.message : "library_open failed");
  int code = ORVANE_OK;
  const nlohmann::json args = nlohmann::json::parse(floor.args);
  goal_table::timed(name, [&] {
    for (const std::string& url : floor.addresses) {
      const std::string body = sync_backend::curl_alone(url, a.token);
      benchmark::DoNotOptimize(nlohmann::json::parse(body, nullptr, false));
    }
    const std::string text = args.dump();
    char* result = nullptr;
    char* events = nullptr;
    const std::string method = "sync.apply";
    code = api.library_call(core, method.data(), method.size(), text.data(), text.size(), &result, &events, &err);
    api.free_text(result);
    api.free_text(events);
  });
  api.library_close(core);
  if (code != ORVANE_OK) throw std::runtime_error(err.message ? err.message : "sync.apply failed");
}

void BM_FirstSyncWindowShown(benchmark::State& state) {
  Backend& b = sync_backend::backend();
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  const Backend::Account& a = rows == 100000 ? b.largest() : rows == 50000 ? b.large : b.small;
  const std::string name = "first sync " + std::to_string(rows / 1000) + "k";
  try {
    const Floor floor = floor_of(a);
    long n = 0;
    for (auto _ : state) {
      double widest = 0;
      if (n++ % 2 == 0) {
        widest = first_sync(name, a, rows);
        floor_run(name + " floor", a, floor);
      } else {
        floor_run(name + " floor", a, floor);
        widest = first_sync(name, a, rows);
      }
      goal_table::samples()[name + " busy"].push_back(widest);
    }
    state.counters["requests"] = static_cast<double>(floor.addresses.size());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_FirstSyncWindowShown)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// Edits made through the window while a first sync runs (a task added through a column's
// composer, that task ticked, a list renamed, one after another every 120 ms until the sync
// ends): the longest the main thread was held from the sync's start until 300 ms after its end,
// beside the same while the same edits are made on the same window once the sync is over.
struct WindowEdits {
  main_window::MainWindow& window;
  store::Store& store;
  int made = 0;
  std::string last_added;

  void add() {
    window.add_task();
    QApplication::processEvents();
    for (auto* composer : window.findChildren<TaskComposer*>()) {
      if (!composer->is_expanded()) continue;
      composer->title()->setText(QStringLiteral("Added while syncing %1").arg(++made));
      composer->_submit();
      return;
    }
    throw std::runtime_error("no composer opened");
  }
  // The edit of this turn: add, tick what was added, rename a list.
  void one(int turn) {
    std::string tick_id;
    // The task added last, else any open task.
    if (turn % 3 == 1)
      for (const auto& t : store.listing().all())
        if (!t->completed && (tick_id.empty() || t->title.starts_with("Added while syncing"))) tick_id = t->id;
    const std::string list = store.listing().genres.front().id;
    if (turn % 3 == 0) add();
    else if (turn % 3 == 1 && !tick_id.empty()) window._toggle_task(tick_id, true);
    else window._settings_genre_changed(list, {{QStringLiteral("name"), QStringLiteral("Renamed %1").arg(turn)}});
  }
};

void BM_EditDuringFirstSync(benchmark::State& state) {
  Backend& b = sync_backend::backend();
  const std::size_t rows = static_cast<std::size_t>(state.range(0));
  const Backend::Account& a = rows == 100000 ? b.largest() : b.large;
  const std::string name = "edit during first sync " + std::to_string(rows / 1000) + "k";
  try {
    for (auto _ : state) {
      ShownLibrary lib;
      const auto c = controller(*lib.store, a);
      WindowEdits edits{*lib.window, *lib.store};
      double during = 0, after = 0;
      int turn = 0;
      {
        // Everything the main thread does meanwhile counts: a tick is saved after its animation,
        // and the landing comes between the edits.
        Heartbeat beat;
        c->sync_now();
        QElapsedTimer since;
        since.start();
        while (c->syncing()) {
          QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
          if (since.elapsed() < 120) continue;
          since.restart();
          edits.one(turn++);
        }
        run_events_for(300);
        during = beat.widest_ms();
      }
      if (c->has_error()) throw std::runtime_error(c->error().toStdString());
      if (turn < 3) throw std::runtime_error("the sync ended before three edits");
      run_events_for(1000);
      {
        Heartbeat beat;
        for (int i = 0; i < 3; ++i, ++turn) {
          edits.one(turn);
          run_events_for(700);
        }
        after = beat.widest_ms();
      }
      goal_table::samples()[name].push_back(during);
      goal_table::samples()[name + " idle"].push_back(after);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_EditDuringFirstSync)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void print_goals() {
  using goal_table::goal;
  goal_table::header("A first sync with the window shown");
  goal("first sync, 10,000 tasks, whole", "first sync 10k", "libcurl + sync.apply (C)", "first sync 10k floor",
       "<= 1.25x");
  goal("first sync, 50,000 tasks, whole", "first sync 50k", "libcurl + sync.apply (C)", "first sync 50k floor",
       "<= 1.25x");
  goal("first sync, 100,000 tasks, whole", "first sync 100k", "libcurl + sync.apply (C)", "first sync 100k floor",
       "<= 1.25x");
  goal("first sync, 10,000 tasks, UI thread busy", "first sync 10k busy", "-", "", "<= 50 ms");
  goal("first sync, 50,000 tasks, UI thread busy", "first sync 50k busy", "-", "", "<= 50 ms");
  goal("first sync, 100,000 tasks, UI thread busy", "first sync 100k busy", "-", "", "<= 50 ms");
  goal("edits in a first sync of 50,000, UI held", "edit during first sync 50k", "the same edits after it",
       "edit during first sync 50k idle", "<= 50 ms");
  goal("edits in a first sync of 100,000, UI held", "edit during first sync 100k", "the same edits after it",
       "edit during first sync 100k idle", "<= 50 ms");
  // Every run of the edits, during and after: a run the median hides is one a person meets.
  for (const char* name : {"edit during first sync 50k", "edit during first sync 50k idle", "edit during first sync 100k",
                           "edit during first sync 100k idle"}) {
    const std::vector<double>& runs = goal_table::samples()[name];
    if (runs.empty()) continue;
    std::printf("%s, every run:", name);
    for (double ms : runs) std::printf(" %.1f ms", ms);
    std::printf("\n");
  }
  for (const char* name : {"first sync 10k busy", "first sync 50k busy", "first sync 100k busy"}) {
    const std::vector<double>& runs = goal_table::samples()[name];
    if (!runs.empty())
      std::printf("%s: the longest of %zu runs %.1f ms\n", name, runs.size(), *std::max_element(runs.begin(), runs.end()));
  }
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

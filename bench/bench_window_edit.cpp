// One edit in the main window at 1,000, 10,000, 50,000 and 100,000 tasks (twenty lists, the
// board shown at the window's own size): a task added through a column's composer, a tick (its
// pause and its save) and a list renamed. Each is measured as the longest stretch the main
// thread stays busy (the widest gap between the beats of a 1 ms timer on it) from the edit until
// 300 ms after it; the same edit at 1,000 tasks is the anchor, run in the same iteration.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app_goal_main.h"
#include "fixture_window.h"
#include "goal_table.h"
#include "main_thread_beats.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "views/tasks/task_composer.h"
#include "windows/main_window.h"

namespace {

using main_thread_beats::Heartbeat;
using main_thread_beats::run_events_for;

// A library of `tasks` tasks in twenty lists and its main window, shown and settled.
struct ShownWindow : fixture_window::FixtureWindow {
  int edits = 0;

  explicit ShownWindow(int tasks) : FixtureWindow(tasks, "orvane-bench-window-edit") {}

  // The widest busy stretch from `edit` until `settle_ms` after it.
  double busy(const std::function<void()>& edit, int settle_ms = 300) {
    Heartbeat beat;
    edit();
    run_events_for(settle_ms);
    return beat.widest_ms();
  }

  // A title typed into the first column's composer and submitted.
  void add() {
    window->add_task();
    QApplication::processEvents();
    for (auto* composer : window->findChildren<TaskComposer*>()) {
      if (!composer->is_expanded()) continue;
      composer->title()->setText(QStringLiteral("Added %1").arg(++edits));
      composer->_submit();
      return;
    }
    throw std::runtime_error("no composer opened");
  }
  // An open task of the first list ticked; it is saved after the tick's pause.
  void tick() {
    for (const auto& t : store->tasks(lists.front()))
      if (!t.completed && !t.parent_id && !t.is_project) {
        window->_toggle_task(t.id, true);
        return;
      }
    throw std::runtime_error("no open task to tick");
  }
  void rename() {
    window->_settings_genre_changed(lists[1], {{QStringLiteral("name"), QStringLiteral("Renamed %1").arg(++edits)}});
  }
};

const std::vector<int> SIZES = {1000, 10000, 50000, 100000};

std::string sample(const char* edit, int tasks) { return std::string(edit) + " " + std::to_string(tasks); }

void BM_EditInTheWindow(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  try {
    ShownWindow anchor(1000);
    ShownWindow shown(tasks);
    long n = 0;
    for (auto _ : state) {
      // Alternating which goes first, so both see the same machine.
      ShownWindow* order[2] = {&shown, &anchor};
      if (n++ % 2) std::swap(order[0], order[1]);
      for (ShownWindow* w : order) {
        const int size = w == &anchor ? 1000 : tasks;
        const std::string suffix = w == &anchor ? " anchor " + std::to_string(tasks) : "";
        goal_table::samples()[sample("add", size) + suffix].push_back(w->busy([w] { w->add(); }));
        goal_table::samples()[sample("tick", size) + suffix].push_back(w->busy([w] { w->tick(); }, 700));
        goal_table::samples()[sample("rename", size) + suffix].push_back(w->busy([w] { w->rename(); }));
      }
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_EditInTheWindow)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void print_goals() {
  goal_table::header("One edit in the main window: the longest busy stretch of the main thread");
  for (const char* edit : {"add", "tick", "rename"}) {
    for (int tasks : SIZES) {
      if (tasks == 1000) continue;
      const std::string name = sample(edit, tasks);
      goal_table::goal(name, name, "at 1,000", sample(edit, 1000) + " anchor " + std::to_string(tasks),
                       tasks == 100000 ? "<= 50 ms, <= 1.5x" : "<= 1.5x");
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

// Settings opened and closed twelve times over the real main window at 100,000 tasks in twenty
// lists, nothing changed in it: the resident memory before the first opening and after the last
// closing, their ratio (goal: within 10%), and the main thread's time of a closing: from the
// sheet's close to the window's return from it, and the longest busy stretch in the 300 ms after.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app_goal_main.h"
#include "dialogs/settings_dialog_base.h"
#include "fixture_window.h"
#include "goal_table.h"
#include "main_thread_beats.h"
#include "resident_memory.h"
#include "system/heap_return.h"

namespace {

using main_thread_beats::Heartbeat;
using main_thread_beats::run_events_for;

constexpr int kTasks = 100000;
constexpr int kRounds = 12;

using resident_memory::rss_kib;

struct ShownWindow : fixture_window::FixtureWindow {
  ShownWindow() : FixtureWindow(kTasks, "orvane-bench-settings-close") {}

  // Opens Settings, lets it show for a moment and closes it as the person would; answers the
  // milliseconds from the close to the window's return.
  double open_and_close() {
    std::chrono::steady_clock::time_point closed{};
    QTimer::singleShot(150, window.get(), [&] {
      for (auto* sheet : window->findChildren<settings_dialog::SettingsDialogBase*>()) {
        if (!sheet->isVisible()) continue;
        closed = std::chrono::steady_clock::now();
        sheet->reject();
        return;
      }
    });
    window->open_settings();
    if (closed == std::chrono::steady_clock::time_point{}) throw std::runtime_error("Settings never showed");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closed).count();
  }
};

long rss_before = 0, rss_after = 0, rss_rendered = 0;

void BM_SettingsOpenedAndClosed(benchmark::State& state) {
  try {
    ShownWindow shown;
    for (auto _ : state) {
      rss_before = rss_kib();
      for (int i = 0; i < kRounds; ++i) {
        const double close_ms = shown.open_and_close();
        Heartbeat beat;
        run_events_for(300);
        goal_table::samples()["close"].push_back(close_ms);
        goal_table::samples()["after close"].push_back(beat.widest_ms());
      }
      rss_after = rss_kib();
    }
    for (int i = 0; i < 5; ++i) {
      goal_table::timed("whole render", [&] { shown.window->refresh(false); });
      goal_table::timed("give back", [] { heap_return::give_back(); });
      run_events_for(100);
    }
    rss_rendered = rss_kib();
    state.counters["rss_before_mib"] = static_cast<double>(rss_before) / 1024.0;
    state.counters["rss_after_mib"] = static_cast<double>(rss_after) / 1024.0;
    state.counters["rss_ratio"] = rss_before ? static_cast<double>(rss_after) / static_cast<double>(rss_before) : 0;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_SettingsOpenedAndClosed)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void print_goals() {
  goal_table::header("Settings opened and closed twelve times at 100,000 tasks, nothing changed");
  goal_table::goal("closing: the close to the window's return", "close", "", "", "");
  goal_table::goal("closing: longest busy stretch in 300 ms after", "after close", "", "", "");
  goal_table::goal("a whole render of the window", "whole render", "", "", "");
  goal_table::goal("the heap given back after it", "give back", "", "", "");
  char figure[64], anchor[64], ratio[32];
  std::snprintf(figure, sizeof figure, "%.1f MiB", static_cast<double>(rss_after) / 1024.0);
  std::snprintf(anchor, sizeof anchor, "before %.1f MiB", static_cast<double>(rss_before) / 1024.0);
  std::snprintf(ratio, sizeof ratio, "%.2fx",
                rss_before ? static_cast<double>(rss_after) / static_cast<double>(rss_before) : 0.0);
  goal_table::row("resident memory after the twelfth closing", figure, anchor, ratio, "<= 1.10x");
  std::snprintf(figure, sizeof figure, "%.1f MiB", static_cast<double>(rss_rendered) / 1024.0);
  goal_table::row("resident memory after five whole renders", figure, "", "", "");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

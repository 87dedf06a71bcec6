// One edit in the main window at 1,000, 10,000, 50,000 and 100,000 tasks (twenty lists, the
// board shown at the window's own size): a task added through a column's composer, a tick (its
// pause and its save), a list renamed, a list added (which shows its page) and deleted, a switch
// to a list's page and back to the board, and the landing of a sync's merge of one row while a
// list's page is shown (the merge written beforehand on another thread). Each is measured as the longest stretch the main
// thread stays busy (the widest gap between the beats of a 1 ms timer on it) from the edit until
// 300 ms after it; the same edit at 1,000 tasks is the anchor, run in the same iteration (the
// switch to a list's page per card that page shows, since the list grows with the library).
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
#include <thread>
#include <vector>

#include "app_goal_main.h"
#include "cloud/sync/engine.h"
#include "fixture_window.h"
#include "seam/corebridge.h"
#include "goal_table.h"
#include "main_thread_beats.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "rules/project_dialogs.h"
#include "views/tasks/task_composer.h"
#include "windows/main_window.h"

namespace {

using main_thread_beats::Heartbeat;
using main_thread_beats::run_events_for;

// The list dialogs answered at once: a new list of the next name, and yes to deleting one.
struct ListDialogs : project_dialogs::DialogFactory {
  int made = 0;
  project_dialogs::DialogFactory* previous = project_dialogs::set_factory(this);
  ~ListDialogs() override { project_dialogs::set_factory(previous); }

  std::unique_ptr<project_dialogs::TaskDialog> task_dialog(QWidget*, const std::vector<models::Genre>&,
                                                           const std::optional<models::Task>&,
                                                           const std::optional<std::string>&, bool) override {
    return nullptr;
  }
  std::unique_ptr<project_dialogs::ProjectPlanDialog> plan_dialog(QWidget*, const std::string&, std::int64_t,
                                                                  const std::optional<timefmt::AwareDateTime>&,
                                                                  std::int64_t) override {
    return nullptr;
  }
  bool confirm(QWidget*, const project_dialogs::ConfirmSpec&) override { return true; }
  bool confirm_delete_task(QWidget*, const std::string&, std::int64_t) override { return true; }
  std::unique_ptr<project_dialogs::GenreDialog> genre_dialog(QWidget*,
                                                             const project_dialogs::GenreDialogOptions&) override {
    struct Form : project_dialogs::GenreDialog {
      std::string name;
      int exec() override { return ACCEPTED; }
      project_dialogs::GenreValues values() override { return {name, "#4f8cff"}; }
      std::optional<std::pair<bool, bool>> showing() override { return std::nullopt; }
    };
    auto form = std::make_unique<Form>();
    form->name = "New list " + std::to_string(++made);
    return form;
  }
  std::unique_ptr<project_dialogs::DeleteGenreDialog> delete_genre_dialog(QWidget*, const models::Genre&,
                                                                          const std::vector<models::Genre>&) override {
    struct Ask : project_dialogs::DeleteGenreDialog {
      bool exec() override { return true; }
      std::optional<std::string> move_to() override { return std::nullopt; }
    };
    return std::make_unique<Ask>();
  }
};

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
  // An open task of the first list, found before the measure starts: reading a whole list
  // through the store is the benchmark's own work, not the tick's.
  std::string open_task() {
    for (const auto& t : store->tasks(lists.front()))
      if (!t.completed && !t.parent_id && !t.is_project) return t.id;
    throw std::runtime_error("no open task to tick");
  }
  // The task ticked; it is saved after the tick's pause.
  void tick(const std::string& id) { window->_toggle_task(id, true); }
  void rename() {
    window->_settings_genre_changed(lists[1], {{QStringLiteral("name"), QStringLiteral("Renamed %1").arg(++edits)}});
  }
  // A new list saved through its dialog: the window shows its page.
  void add_list() {
    window->add_genre();
    added_list = window->selected_genre_id().value_or("");
  }
  void delete_list() {
    window->delete_genre(added_list);
  }
  void show_list(const std::string& id) { window->_on_rail_genre(id); }
  void show_board() { window->_on_rail_genre(std::nullopt); }

  // Another device's title for a task of the third list, written on another core as the sync's
  // worker writes a merge of a few rows; `land()` then does what the main thread does when that
  // merge lands: such a merge reaches the window through the change log, with no listing read.
  void merge_elsewhere() {
    std::string task_id;
    for (const auto& t : store->tasks(lists[2]))
      if (!t.parent_id && !t.is_project) task_id = t.id;
    store->_flush_app_transaction();
    const std::string library = store->path().string();
    const std::string args = R"({"task_id": ")" + task_id + R"(", "title": "From elsewhere )" +
                             std::to_string(++edits) + R"(", "description": null, "genre_id": null})";
    std::thread([&] {
      orvane_core::LibraryCore core = corebridge::attach(library);
      core.call("update_task", args);
    }).join();
    merged = cloud::engine::Merged{R"({"pushed": 0, "pulled": 1, "listing_whole": false})",
                                   {"genres_changed", "tasks_changed", "changed"}, std::nullopt};
  }
  void land() { cloud::engine::_finish_apply(*store, std::move(merged)); }

  std::string added_list;
  cloud::engine::Merged merged;
};

const std::vector<int> SIZES = {1000, 10000, 50000, 100000};

std::string sample(const char* edit, int tasks) { return std::string(edit) + " " + std::to_string(tasks); }

void BM_EditInTheWindow(benchmark::State& state) {
  const int tasks = static_cast<int>(state.range(0));
  try {
    ListDialogs dialogs;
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
        const std::string open = w->open_task();
        goal_table::samples()[sample("tick", size) + suffix].push_back(w->busy([w, &open] { w->tick(open); }, 700));
        goal_table::samples()[sample("rename", size) + suffix].push_back(w->busy([w] { w->rename(); }));
        goal_table::samples()[sample("list add", size) + suffix].push_back(
            w->busy([w] { w->add_list(); }, 500));
        goal_table::samples()[sample("list delete", size) + suffix].push_back(
            w->busy([w] { w->delete_list(); }, 500));
        goal_table::samples()[sample("to list", size) + suffix].push_back(
            w->busy([w] { w->show_list(w->lists[2]); }, 500));
        goal_table::samples()[sample("to list cards", size) + suffix].push_back(
            static_cast<double>(w->window->tasks()->card_count()));
        w->merge_elsewhere();
        goal_table::samples()[sample("landing on list", size) + suffix].push_back(w->busy([w] { w->land(); }, 500));
        goal_table::samples()[sample("to board", size) + suffix].push_back(w->busy([w] { w->show_board(); }, 500));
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

// The switch to a list's page builds that page's cards: at 100,000 tasks the third list holds
// 5,000 of them against 50 at 1,000, so it is judged per card shown, beside the same at 1,000.
void per_shown_card_goal(int tasks) {
  const std::string name = sample("to list", tasks), anchor = sample("to list", 1000) + " anchor " + std::to_string(tasks);
  const double cards = goal_table::median_ms(sample("to list cards", tasks));
  const double anchor_cards = goal_table::median_ms(sample("to list cards", 1000) + " anchor " + std::to_string(tasks));
  if (!goal_table::have(name) || !goal_table::have(anchor) || cards <= 0 || anchor_cards <= 0) return;
  const double per_card = goal_table::median_ms(name) / cards, anchor_per_card = goal_table::median_ms(anchor) / anchor_cards;
  char shown[64];
  std::snprintf(shown, sizeof shown, "%.0f cards", cards);
  goal_table::row(name + ", per card shown", goal_table::ms(per_card),
                  "at 1,000 " + goal_table::ms(anchor_per_card) + " (" + std::to_string(static_cast<int>(anchor_cards)) +
                      " cards; here " + shown + ")",
                  goal_table::times(anchor_per_card > 0 ? per_card / anchor_per_card : 0), "<= 1.5x per card");
}

void print_goals() {
  goal_table::header("One edit in the main window: the longest busy stretch of the main thread");
  for (const char* edit : {"add", "tick", "rename", "list add", "list delete", "to list", "landing on list", "to board"}) {
    for (int tasks : SIZES) {
      if (tasks == 1000) continue;
      if (std::string(edit) == "to list") {
        per_shown_card_goal(tasks);
        continue;
      }
      const std::string name = sample(edit, tasks);
      goal_table::goal(name, name, "at 1,000", sample(edit, 1000) + " anchor " + std::to_string(tasks),
                       tasks == 100000 ? "<= 50 ms, <= 1.5x" : "<= 1.5x");
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

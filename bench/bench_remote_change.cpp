// Another device's edit of one task reaching a signed-in program at 1,000 and 100,000 tasks in
// twenty lists: the real main window shown on the board, its first sync over and settled. Each
// turn another device pushes a new title of a task shown on the board through the account's REST
// interface (an upsert with a newer stamp, as any device sends it; not timed), then the program
// syncs (the pull of the one changed row, its merge, the landing in the window) and runs its
// events for 800 ms and until its figures have come. Over that span: the process's processor
// time (user and system, every thread: the test backend's gateway serves the pull in this process
// too, PostgreSQL does not; the 1 ms heartbeat costs some, measured alone as "idle"), the longest
// stretch the main thread stays busy (the widest gap between the beats of a 1 ms timer on it),
// the minor page faults (getrusage ru_minflt: memory touched afresh, every thread), and the
// bytes read (/proc/self/io rchar: files and sockets alike, the pull's answer and the
// gateway's talk with PostgreSQL included, a few KiB; read_bytes would count only what the page
// cache missed, nothing on a warm machine). After the span the library and the board's card must
// hold the new title. Both programs run in each turn, alternating which goes first; the figures
// at 1,000 tasks are the anchor.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app_goal_main.h"
#include "cloud/controller/controller.h"
#include "cloud/sync/engine.h"
#include "goal_table.h"
#include "main_thread_beats.h"
#include "sync_backend.h"
#include "synced_window.h"
#include "tests/windows/main_window_test_access.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_list_view.h"

namespace {

using main_thread_beats::Heartbeat;
using main_thread_beats::run_events_for;
using sync_backend::Backend;
using Access = main_window::MainWindowTestAccess;

// The process's user and system time, in milliseconds.
double process_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

// The minor page faults of the process so far: memory it touched for the first time.
double minor_faults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

// The bytes this process has read through read() and its kin, files and sockets.
double bytes_read() {
  std::ifstream in("/proc/self/io");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("rchar:", 0) == 0) return std::stod(line.substr(6));
  throw std::runtime_error("/proc/self/io says nothing of rchar");
}

// The event loop run until `done` holds, looked at every 10 ms, for at most `limit_ms`; false when
// it never did.
template <class Done>
bool run_events_until(Done&& done, int limit_ms) {
  QElapsedTimer t;
  t.start();
  QTimer look;
  look.start(10);
  while (!done()) {
    if (t.elapsed() > limit_ms) return false;
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// A signed-in program over `account`, its first sync run and settled.
struct SignedIn {
  const Backend::Account account;
  std::size_t tasks;
  synced_window::ShownLibrary lib;
  std::unique_ptr<cloud::controller::CloudController> c;
  int changes = 0;

  SignedIn(const Backend::Account& a, std::size_t rows) : account(a), tasks(rows) {
    c = synced_window::controller(*lib.store, account);
    sync();
    if (lib.store->tasks().size() != tasks) throw std::runtime_error("the first sync did not bring every task");
    if (!run_events_until([&] { return any_card() && !Access::figures_awaited(*lib.window); }, 30000))
      throw std::runtime_error("the board never showed the account's tasks with their figures");
    run_events_for(1000);
  }

  void sync() {
    c->sync_now();
    while (c->syncing()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (c->has_error()) throw std::runtime_error(c->error().toStdString());
  }

  // A card of the account's tasks built on the board; nullptr when none is.
  TaskCard* any_card() const {
    for (TaskCard* card : lib.window->findChildren<TaskCard*>())
      if (card->task().id.starts_with(TASK_PREFIX)) return card;
    return nullptr;
  }

  // The card of `id` scrolled into view in the list that shows it; nullptr when none does.
  TaskCard* revealed(const std::string& id) const {
    for (auto* list : lib.window->findChildren<task_list::TaskListView*>())
      if (TaskCard* card = list->reveal(id)) return card;
    return nullptr;
  }

  // Another device's new title for a task the board shows, pushed as that device pushes.
  std::pair<std::string, std::string> change_elsewhere() {
    const TaskCard* shown = any_card();
    if (!shown) throw std::runtime_error("the board shows no task of the account");
    const std::string id = shown->task().id;
    const int index = static_cast<int>(std::stoll(id.substr(TASK_PREFIX.size())) - FIRST_NUMBER);
    std::vector<corebridge::Json> row = Backend::task_rows(account.id, index, 1);
    const std::string title = "Renamed on another device " + std::to_string(++changes);
    row[0]["title"] = title;
    row[0]["updated_at"] = cloud::engine::_fmt_utc(
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()));
    sync_backend::backend().transport(account).push("tasks", row);
    return {id, title};
  }

  // One change from elsewhere taken in; its figures kept under `name`.
  void take_in(const std::string& name) {
    const auto [id, title] = change_elsewhere();
    const double cpu = process_cpu_ms();
    const double read = bytes_read();
    const double faults = minor_faults();
    double widest = 0;
    {
      Heartbeat beat;
      sync();
      // The landing and the figures worker's answer, and whatever follows them.
      run_events_for(800);
      if (!run_events_until([&] { return !Access::figures_awaited(*lib.window); }, 10000))
        throw std::runtime_error("the window's figures never came");
      widest = beat.widest_ms();
    }
    goal_table::samples()[name + " CPU"].push_back(process_cpu_ms() - cpu);
    goal_table::samples()[name + " read"].push_back(bytes_read() - read);
    goal_table::samples()[name + " stretch"].push_back(widest);
    goal_table::samples()[name + " faults"].push_back(minor_faults() - faults);
    const auto stored = lib.store->task(id);
    if (!stored || stored->title != title) throw std::runtime_error("the library does not hold the new title");
    const TaskCard* shown = revealed(id);
    if (!shown || shown->task().title != title) throw std::runtime_error("the board does not show the new title");
    // The scroll's own work done before the next turn is measured.
    run_events_for(300);
  }

  // Task ids of the backend's accounts: this prefix and a number counting up from FIRST_NUMBER.
  static constexpr std::string_view TASK_PREFIX = "6f1c2a9e-0000-4000-8000-";
  static constexpr long long FIRST_NUMBER = 100000000000;
};

std::string sample(std::size_t tasks) { return "remote change " + std::to_string(tasks); }

void BM_RemoteChange(benchmark::State& state) {
  Backend& b = sync_backend::backend();
  try {
    SignedIn anchor(b.account("thousand@example.com", 1000, true), 1000);
    SignedIn large(b.largest(), 100000);
    long n = 0;
    for (auto _ : state) {
      // Alternating which goes first, so both see the same machine.
      SignedIn* order[2] = {&large, &anchor};
      if (n++ % 2) std::swap(order[0], order[1]);
      for (SignedIn* p : order) p->take_in(sample(p->tasks));
      // What the span costs with no change to take in: the heartbeat and two idle windows.
      const double cpu = process_cpu_ms();
      {
        Heartbeat beat;
        run_events_for(800);
      }
      goal_table::samples()["idle CPU"].push_back(process_cpu_ms() - cpu);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_RemoteChange)->Iterations(24)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string kib(double bytes) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f KiB", bytes / 1024);
  return buf;
}

std::string whole(double n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", n);
  return buf;
}

// A row of the samples `what` at 100,000 tasks beside those at 1,000, each written by `write`.
void against_anchor(const std::string& label, const std::string& what, std::string (*write)(double),
                    const std::string& goal_text) {
  const std::string large = sample(100000) + " " + what, small = sample(1000) + " " + what;
  if (!goal_table::have(large)) return;
  const double figure = goal_table::median_ms(large), anchor = goal_table::median_ms(small);
  goal_table::row(label, write(figure), "at 1,000 " + write(anchor), goal_table::times(anchor > 0 ? figure / anchor : 0),
                  goal_text);
}

void print_goals() {
  using goal_table::goal;
  const std::string large = sample(100000), small = sample(1000);
  goal_table::header("Another device's change of one task taken in by the program with its board shown");
  goal("remote change CPU 100000", large + " CPU", "at 1,000", small + " CPU", "<= 1.5x");
  goal("remote change UI stretch 100000", large + " stretch", "at 1,000", small + " stretch", "<= 16 ms");
  against_anchor("remote change files read 100000", "read", kib, "<= 1 MiB");
  against_anchor("remote change page faults 100000", "faults", whole, "<= 1.5x");
  if (goal_table::have("idle CPU"))
    std::printf("The same span with no change (the heartbeat and both windows idle): %s of processor time\n",
                goal_table::ms(goal_table::median_ms("idle CPU")).c_str());
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

#include "views/tasks/shared_turns.h"

#include <time.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>

#include "shell/guarded_connect.h"

namespace shared_turns {
namespace {

struct Step {
  QPointer<QObject> owner;
  std::function<void(qint64)> run;
};

std::deque<Step>& waiting() {
  static std::deque<Step> steps;
  return steps;
}

// Steps that go only once `waiting()` is empty.
std::deque<Step>& behind() {
  static std::deque<Step> steps;
  return steps;
}

qint64 thread_cpu_us() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<qint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Since the last turn ended: the painting and layout a turn leaves behind run after it, and the
// rest counts only the time the thread did not run at all.
struct Rest {
  QElapsedTimer wall;
  qint64 cpu_us = 0;
  // A turn is on its way or running: one chain of turns at a time, however the steps come.
  bool armed = false;
};

Rest& rest() {
  static Rest since;
  return since;
}

void run_turn();

void turn_due() {
  const Rest& since = rest();
  const qint64 idle_us = since.wall.nsecsElapsed() / 1000 - (thread_cpu_us() - since.cpu_us);
  const qint64 short_us = REST_MS * 1000 - idle_us;
  if (short_us > 0) {
    QTimer::singleShot(static_cast<int>((short_us + 999) / 1000), Qt::PreciseTimer, qApp, &turn_due);
    return;
  }
  run_turn();
}

void rest_then_turn() {
  rest().armed = true;
  rest().wall.start();
  rest().cpu_us = thread_cpu_us();
  QTimer::singleShot(REST_MS, Qt::PreciseTimer, qApp, &turn_due);
}

void run_turn() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < SLICE_MS) {
    // A step of the first lane that queues itself again keeps going before the second lane.
    auto& steps = !waiting().empty() ? waiting() : behind();
    if (steps.empty()) break;
    Step step = std::move(steps.front());
    steps.pop_front();
    if (!step.owner) continue;
    guarded::run([&] { step.run(SLICE_MS - clock.elapsed()); });
  }
  rest().armed = false;
  if (!waiting().empty() || !behind().empty()) rest_then_turn();
}

void enqueue(std::deque<Step>& steps, QObject* owner, std::function<void(qint64)> step) {
  if (std::any_of(steps.begin(), steps.end(), [owner](const Step& s) { return s.owner == owner; })) return;
  steps.push_back({owner, std::move(step)});
  if (!rest().armed) rest_then_turn();
}

}  // namespace

void queue(QObject* owner, std::function<void(qint64 budget_ms)> step) { enqueue(waiting(), owner, std::move(step)); }

void queue_behind(QObject* owner, std::function<void(qint64 budget_ms)> step) {
  enqueue(behind(), owner, std::move(step));
}

}  // namespace shared_turns

// The realtime listener against the test backend's realtime service: a burst of 10,000 pings
// through the listener to its owner's on_change, beside a bare QWebSocket on a thread of its own
// that only reads each message with the same reader (the floor, goal at most 1.3 times it); and
// a joined listener idle for 60 s at the default heartbeat, beside a bare thread whose loop runs
// one 25 s timer as long (the floor): each thread's voluntary context switches as Linux counts
// them (goal: at most the floor's and 3).
#include <benchmark/benchmark.h>

#include <backend/gateway.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "alternating.h"
#include "cloud/http/answer_json.h"
#include "cloud/sync/realtime.h"

namespace {

using namespace std::chrono_literals;

constexpr int BURST = 10000;
const std::string LISTENER_USER = "11111111-1111-4111-8111-111111111111";
const std::string FLOOR_USER = "22222222-2222-4222-8222-222222222222";

test_backend::Gateway* gateway = nullptr;

// Counts calls and lets a waiter wait for a number of them.
struct Counter {
  std::mutex mutex;
  std::condition_variable changed;
  long count = 0;
  void add() {
    std::lock_guard l(mutex);
    if (++count % BURST == 0) changed.notify_all();
  }
  void wait_for(long n) {
    std::unique_lock l(mutex);
    changed.wait(l, [&] { return count >= n; });
  }
};

Counter listener_calls;
Counter floor_reads;

// A bare QWebSocket joined to its own channel on a thread of its own: it reads every message
// with the same reader and counts the ones that are objects.
class FloorSocket {
 public:
  explicit FloorSocket(const std::string& url) {
    thread_ = std::thread([this, url] {
      QEventLoop loop;
      QWebSocket socket;
      QObject::connect(&socket, &QWebSocket::connected, [&] {
        socket.sendTextMessage(QString::fromStdString(cloud::realtime::join_message("floor-token", FLOOR_USER).dump()));
      });
      QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        const auto message = cloud::answer_json::try_decode(std::string_view(bytes.constData(), bytes.size()));
        if (message && message->is_object() && message->value("event", "") == "broadcast") floor_reads.add();
      });
      {
        std::lock_guard l(mutex_);
        loop_ = &loop;
      }
      socket.open(QUrl(QString::fromStdString(url)));
      loop.exec();
    });
  }
  ~FloorSocket() {
    {
      std::lock_guard l(mutex_);
      if (loop_ != nullptr) QMetaObject::invokeMethod(loop_, "quit", Qt::QueuedConnection);
    }
    thread_.join();
  }

 private:
  std::mutex mutex_;
  QEventLoop* loop_ = nullptr;
  std::thread thread_;
};

std::string socket_url() { return cloud::realtime::websocket_url(gateway->url(), "key"); }

void BM_PingBurstThroughTheListenerVsABareSocket(benchmark::State& state) {
  cloud::realtime::ListenerOptions options;
  options.url = socket_url();
  cloud::realtime::RealtimeListener listener([] { listener_calls.add(); }, nullptr, LISTENER_USER, options);
  listener.start("listener-token");
  FloorSocket floor(socket_url());
  if (!gateway->realtime().wait_for_joined(2, 10s)) {
    state.SkipWithError("the sockets did not join");
    return;
  }
  long listener_target = 0;
  long floor_target = 0;
  alternating::alternate(
      state,
      [&] {
        listener_target += BURST;
        for (int i = 0; i < BURST; ++i) gateway->broadcast(LISTENER_USER, "0123456789abcdef");
        listener_calls.wait_for(listener_target);
        return listener_target;
      },
      [&] {
        floor_target += BURST;
        for (int i = 0; i < BURST; ++i) gateway->broadcast(FLOOR_USER, "0123456789abcdef");
        floor_reads.wait_for(floor_target);
        return floor_target;
      });
  listener.stop();
}
BENCHMARK(BM_PingBurstThroughTheListenerVsABareSocket)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The voluntary context switches of this process's thread of that name so far; -1 when none.
long voluntary_switches(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  long out = -1;
  while (dirent* entry = readdir(tasks)) {
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(dir + "/comm");
    std::string seen;
    std::getline(comm, seen);
    if (seen != name) continue;
    std::ifstream status(dir + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) out = std::stol(line.substr(line.find(':') + 1));
    }
  }
  closedir(tasks);
  return out;
}

void BM_IdleJoinedListenerVsABareTimerThread(benchmark::State& state) {
  const auto idle = std::chrono::milliseconds(state.range(0));
  for (auto _ : state) {
    cloud::realtime::ListenerOptions options;
    options.url = socket_url();
    std::atomic<bool> live{false};
    cloud::realtime::RealtimeListener listener([] {}, [&](bool on) { live = on; }, LISTENER_USER, options);
    listener.start("listener-token");
    while (!live) std::this_thread::sleep_for(10ms);

    QThread floor;
    floor.setObjectName("bench-floor");
    floor.start();
    QTimer* beat = new QTimer;
    beat->setInterval(cloud::realtime::HEARTBEAT);
    beat->moveToThread(&floor);
    QMetaObject::invokeMethod(beat, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    std::this_thread::sleep_for(100ms);  // both threads settled in their loops

    const long listener_before = voluntary_switches("orvane-realtime");
    const long floor_before = voluntary_switches("bench-floor");
    std::this_thread::sleep_for(idle);
    const long listener_switches = voluntary_switches("orvane-realtime") - listener_before;
    const long floor_switches = voluntary_switches("bench-floor") - floor_before;

    QMetaObject::invokeMethod(beat, &QObject::deleteLater, Qt::QueuedConnection);
    floor.quit();
    floor.wait();
    listener.stop();
    state.counters["listener_switches"] = static_cast<double>(listener_switches);
    state.counters["floor_switches"] = static_cast<double>(floor_switches);
    state.counters["over_floor"] = static_cast<double>(listener_switches - floor_switches);
    std::printf("idle %.0f s: listener thread %ld voluntary switches, bare timer thread %ld (goal: at most %ld)\n",
                std::chrono::duration<double>(idle).count(), listener_switches, floor_switches, floor_switches + 3);
  }
}
BENCHMARK(BM_IdleJoinedListenerVsABareTimerThread)->Arg(60000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto owned = test_backend::Gateway::alone();
  gateway = owned.get();
  gateway->keep_log(false);
  gateway->realtime().accept_token("listener-token", LISTENER_USER);
  gateway->realtime().accept_token("floor-token", FLOOR_USER);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

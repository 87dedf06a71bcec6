// The sign-in listener's wait costs no processor time beyond one wake-up per 0.4 s poll: the
// processor time of a thread running CallbackServer::wait for 4 s, beside a thread running a
// bare loop of 0.4 s polls on a listening socket for the same 4 s (the floor), alternating in
// one run. Goal: at most 1.5 times the floor.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app_goal_main.h"
#include "cloud/callback_server.h"
#include "cloud/cloud_error.h"
#include "goal_table.h"
#include "text_floor.h"

namespace {

constexpr double WAIT_SECONDS = 4.0;

// Runs `work` on a thread of its own and answers that thread's processor milliseconds.
template <class F>
double thread_cpu_ms(F&& work) {
  double used = 0;
  std::thread([&] {
    const double start = bench_floor::cpu_ms();
    work();
    used = bench_floor::cpu_ms() - start;
  }).join();
  return used;
}

void wait_once() {
  cloud::auth::CallbackServer server(0);
  try {
    server.wait(WAIT_SECONDS);
  } catch (const cloud::CloudError&) {
    // Timed out, as meant.
  }
}

void bare_polls() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 16);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(WAIT_SECONDS);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 400);
  }
  ::close(fd);
}

void BM_WaitBesideBarePolls(benchmark::State& state) {
  for (auto _ : state) {
    const double wait_cpu = thread_cpu_ms(wait_once);
    const double floor_cpu = thread_cpu_ms(bare_polls);
    goal_table::samples()["wait"].push_back(wait_cpu);
    goal_table::samples()["polls"].push_back(floor_cpu);
    state.counters["wait_cpu_ms"] = wait_cpu;
    state.counters["polls_cpu_ms"] = floor_cpu;
  }
}
BENCHMARK(BM_WaitBesideBarePolls)->Iterations(3)->Unit(benchmark::kMillisecond);

void print_goals() {
  goal_table::header("Sign-in listener: processor time of a 4 s wait");
  goal_table::goal("CallbackServer::wait, 4 s (thread CPU)", "wait", "bare 0.4 s polls, 4 s", "polls", "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

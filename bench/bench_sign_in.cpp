// The sign-in listener: its wait costs no processor time beyond one wake-up per 0.4 s poll (the
// processor time of a thread running CallbackServer::wait for 4 s, beside a thread running a
// bare loop of 0.4 s polls on a listening socket for the same 4 s, the floor), and the browser's
// return is answered as fast while 16 connections that never finish their request line are
// open as with none (from the browser's connect to the end of the "You're signed in" page).
// Alternating in one run. Goals: at most 1.5 times the floor; at most 1.5 times the clear case.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app_goal_main.h"
#include "cloud/sign_in/callback_server.h"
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

void wait_on(cloud::auth::CallbackServer& server) {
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
    // Made where a sign-in makes it, on the thread that opens the browser: its random value
    // is drawn there, not on the waiting thread.
    cloud::auth::CallbackServer server(0);
    const double wait_cpu = thread_cpu_ms([&] { wait_on(server); });
    const double floor_cpu = thread_cpu_ms(bare_polls);
    goal_table::samples()["wait"].push_back(wait_cpu);
    goal_table::samples()["polls"].push_back(floor_cpu);
    state.counters["wait_cpu_ms"] = wait_cpu;
    state.counters["polls_cpu_ms"] = floor_cpu;
  }
}
BENCHMARK(BM_WaitBesideBarePolls)->Iterations(3)->Unit(benchmark::kMillisecond);

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return fd;
}

void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// The milliseconds from the browser's connect to the end of its answer, with `stalled`
// connections open ahead of it that never finish their request line.
double browser_return_ms(int stalled) {
  cloud::auth::CallbackServer server(0);
  std::thread waiter([&] {
    try {
      server.wait(120.0);
      server.finish(true);
    } catch (const cloud::CloudError&) {
    }
  });
  std::vector<int> slow;
  for (int i = 0; i < stalled; ++i) {
    slow.push_back(connect_to(server.port()));
    send_text(slow.back(), "GET /callback?st");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // all of them taken in and waiting
  const auto t0 = std::chrono::steady_clock::now();
  const int browser = connect_to(server.port());
  send_text(browser, "GET /callback?state=" + server.state() + "&code=c0de HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  char buffer[4096];
  while (::recv(browser, buffer, sizeof buffer, 0) > 0) {
  }
  const auto t1 = std::chrono::steady_clock::now();
  ::close(browser);
  waiter.join();
  for (const int fd : slow) ::close(fd);
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_BrowserReturnBesideStalledClients(benchmark::State& state) {
  bool stalled_first = true;
  for (auto _ : state) {
    for (const bool stalled : {stalled_first, !stalled_first}) {
      const double ms = browser_return_ms(stalled ? 16 : 0);
      goal_table::samples()[stalled ? "stalled" : "clear"].push_back(ms);
      state.counters[stalled ? "stalled_ms" : "clear_ms"] = ms;
    }
    stalled_first = !stalled_first;
  }
}
BENCHMARK(BM_BrowserReturnBesideStalledClients)->Iterations(40)->Unit(benchmark::kMillisecond);

void print_goals() {
  goal_table::header("Sign-in listener: processor time of a 4 s wait");
  goal_table::goal("CallbackServer::wait, 4 s (thread CPU)", "wait", "bare 0.4 s polls, 4 s", "polls", "<= 1.5x");
  goal_table::header("Sign-in listener: the browser's return answered");
  goal_table::goal("with 16 stalled connections open", "stalled", "with none", "clear", "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

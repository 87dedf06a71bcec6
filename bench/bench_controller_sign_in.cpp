// How long the main thread is held by sign_in, connect_provider and delete_account while a
// gateway of the benchmark's own holds every answer and the browser opener only records: beside
// a floor of one bind and close of a loopback socket and one std::thread started and detached,
// alternating in one run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <backend/gateway.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app_goal_main.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/pkce.h"
#include "cloud/sign_in/sign_in.h"
#include "goal_table.h"
#include "seam/store.h"
#include "temp_library.h"

namespace cloud::controller {

struct ControllerTestAccess {
  static void hold(CloudController& c, SessionPtr session) { c.hold(std::move(session), nullptr); }
  static void connected(CloudController& c) { c.connected_ = {QStringLiteral("google")}; }
};

}  // namespace cloud::controller

namespace {

namespace ctl = cloud::controller;
using Access = ctl::ControllerTestAccess;

struct Library : bench_library::TempLibrary {
  Library() : TempLibrary("orvane-bench-sign-in") {}
};

// One bind and close of a loopback socket, and one thread started and left to end.
void floor_once() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 1);
  ::close(fd);
  std::thread([] {}).detach();
}

template <typename Done>
void wait_until(Done done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the controller did not settle");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

std::unique_ptr<test_backend::Gateway> gateway;

ctl::SessionPtr held_session() {
  auto session = std::make_shared<ctl::Session>();
  session->access_token = "access";
  session->refresh_token = "refresh";
  session->user_id = "u1";
  session->email = "ada@example.com";
  session->expires_at = 4e9;
  return session;
}

void BM_BrowserFlows(benchmark::State& state) {
  Library lib;
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  options.session_store = std::make_shared<cloud::auth::SessionStore>(
      std::make_shared<cloud::auth::FileBackend>(lib.dir / "session.json"));
  int opened = 0;
  options.open_browser = [&](const QString&) { ++opened; };
  ctl::CloudController c(*lib.store, std::move(options));
  long n = 0;
  for (auto _ : state) {
    const auto sign_in = [&] { c.sign_in(QStringLiteral("google")); };
    const auto connect = [&] { c.connect_provider(QStringLiteral("google")); };
    const auto remove = [&] { c.delete_account(); };
    goal_table::timed("floor", floor_once);
    goal_table::timed("pkce", [] { benchmark::DoNotOptimize(cloud::auth::make_pkce()); });
    goal_table::timed("address", [] { benchmark::DoNotOptimize(cloud::auth::authorize_url("challenge")); });
    // A sign-in waits for the browser; the cancel ends it.
    goal_table::timed("sign_in", sign_in);
    c.cancel_sign_in();
    wait_until([&] { return !c.signing_in(); });
    Access::hold(c, held_session());
    Access::connected(c);
    if (n++ % 2) goal_table::timed("floor", floor_once);
    // The link's first call is held by the gateway; released, it fails and closes the listener.
    goal_table::timed("connect", connect);
    gateway->release();
    wait_until([&] {
      gateway->release();
      return !c.signing_in();
    });
    goal_table::timed("delete", remove);
    wait_until([&] {
      gateway->release();
      return !c.deleting();
    });
    if (c.signed_in()) c.sign_out();
  }
  if (opened == 0) state.SkipWithError("no browser was opened");
}
BENCHMARK(BM_BrowserFlows)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(1);

void print_goals() {
  using goal_table::goal;
  goal_table::header("The main thread's share of the browser and account flows");
  goal("sign_in, answers held", "sign_in", "bind + close + one thread", "floor", "<= 2x");
  goal("connect_provider, answers held", "connect", "bind + close + one thread", "floor", "<= 2x");
  goal("delete_account, answers held", "delete", "bind + close + one thread", "floor", "<= 2x");
  goal("make_pkce alone", "pkce", "bind + close + one thread", "floor", "(for reference)");
  goal("authorize_url alone", "address", "bind + close + one thread", "floor", "(for reference)");
}

int run(int argc, char** argv) {
  gateway = test_backend::Gateway::alone();
  qputenv("ORVANE_SUPABASE_URL", QByteArray::fromStdString(gateway->url()));
  qputenv("ORVANE_SUPABASE_KEY", "bench-key");
  gateway->answer("*", {.hold = true});
  const int rc = app_goal_main::run(argc, argv, print_goals);
  gateway.reset();
  return rc;
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }

// The cloud controller's status line on a library of 10,000 tasks with 2,000 changes waiting,
// beside Store::pending_changes alone and a bare SQLite count on the file, alternating in one
// run; a handled profile load with the server's name and required terms beside the library
// reads and writes it needs, done bare; then how long sign_out holds the main thread while a refresh is held for 5 s by a
// gateway of the benchmark's own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <backend/gateway.h>
#include <stdlib.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "app_goal_main.h"
#include "cloud/controller/controller.h"
#include "cloud/controller/controller_share.h"
#include "cloud/sign_in/profile.h"
#include "goal_table.h"
#include "seam/store.h"
#include "shell/terms.h"

namespace cloud::controller {

// The benchmark's own view of the state later work sets: signed in, synced just now.
struct ControllerTestAccess {
  static void hold(CloudController& c, SessionPtr session) { c.hold(std::move(session), nullptr); }
  static void synced_now(CloudController& c) { c.last_sync_ = timefmt::now_local(); }
  static std::shared_ptr<detail::WorkerShare> share(CloudController& c) { return c.share_; }
  static int generation(CloudController& c) { return c.share_->generation.load(); }
};

}  // namespace cloud::controller

namespace {

namespace ctl = cloud::controller;
using Access = ctl::ControllerTestAccess;

constexpr int kTasks = 10000;
constexpr int kWaiting = 2000;

struct Library {
  std::filesystem::path dir;
  std::unique_ptr<store::Store> store;

  Library() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-controller-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    store = std::make_unique<store::Store>(dir / "velora.db");
    const std::string list = store->genres().at(0).id;
    auto conn = store->_conn();
    conn->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTasks) +
                  ") INSERT INTO tasks (id, genre_id, title, minutes, created_at, sort_order) SELECT 'task-' || i, '" +
                  list + "', 'Task number ' || i, 30, '2026-04-01T09:00:00+02:00', i FROM n");
    // Everything sent but the last 2,000 tasks.
    for (const char* table : {"genres", "tasks", "strikes", "feeds", "feed_links", "meta"})
      conn->execute(std::string("UPDATE ") + table + " SET dirty = 0");
    conn->execute("UPDATE tasks SET dirty = 1 WHERE sort_order > " + std::to_string(kTasks - kWaiting));
    conn->commit();
    if (store->pending_changes() != kWaiting) throw std::runtime_error("the library does not hold 2,000 changes");
  }
  ~Library() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The same count on a connection of its own, as SQLite alone answers it.
struct BareCount {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  explicit BareCount(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) throw std::runtime_error("open");
    const char* sql =
        "SELECT (SELECT COUNT(*) FROM genres WHERE dirty = 1) + (SELECT COUNT(*) FROM tasks WHERE dirty = 1) + "
        "(SELECT COUNT(*) FROM strikes WHERE dirty = 1) + (SELECT COUNT(*) FROM feeds WHERE dirty = 1) + "
        "(SELECT COUNT(*) FROM feed_links WHERE dirty = 1) + (SELECT COUNT(*) FROM meta WHERE dirty = 1)";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) throw std::runtime_error("prepare");
  }
  ~BareCount() {
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  std::int64_t operator()() {
    sqlite3_reset(statement);
    sqlite3_step(statement);
    return sqlite3_column_int64(statement, 0);
  }
};

void BM_StatusText(benchmark::State& state) {
  Library lib;
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  ctl::CloudController c(*lib.store, std::move(options));
  auto session = std::make_shared<ctl::Session>();
  session->user_id = "u1";
  session->expires_at = 4e9;
  Access::hold(c, session);
  BareCount bare(lib.dir / "velora.db");
  QString line;
  long n = 0;
  for (auto _ : state) {
    Access::synced_now(c);
    const auto status = [&] { line = c.status_text(); };
    const auto pending = [&] { benchmark::DoNotOptimize(lib.store->pending_changes()); };
    const auto sqlite = [&] { benchmark::DoNotOptimize(bare()); };
    switch (n++ % 3) {
      case 0:
        goal_table::timed("status", status), goal_table::timed("pending", pending), goal_table::timed("sqlite", sqlite);
        break;
      case 1:
        goal_table::timed("pending", pending), goal_table::timed("sqlite", sqlite), goal_table::timed("status", status);
        break;
      default:
        goal_table::timed("sqlite", sqlite), goal_table::timed("status", status), goal_table::timed("pending", pending);
    }
  }
  if (line != QStringLiteral("Synced just now · 2000 changes waiting")) state.SkipWithError("unexpected status line");
}
BENCHMARK(BM_StatusText)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

// A profile load handled with the server's name (already shown) and the required terms (already
// accepted): the claim, the name applied, the terms compared and the acceptance looked for. The
// floor is the same six meta reads and two writes on the store, in the same order.
void BM_ProfileLoaded(benchmark::State& state) {
  Library lib;
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  ctl::CloudController c(*lib.store, std::move(options));
  auto session = std::make_shared<ctl::Session>();
  session->user_id = "u1";
  session->expires_at = 4e9;
  Access::hold(c, session);
  store::Store& s = *lib.store;
  const auto key = [](std::string_view k) { return std::string(k); };
  s.set_meta(key(profile::OWNER_KEY), std::string("u1"));
  s.set_meta(key(profile::NAME_KEY), std::string("Ada"));
  s.set_meta(key(terms::ACCEPTED_KEY), std::string(terms::TERMS_VERSION));
  const ctl::ProfileResult result{std::map<std::string, std::string>{{"display_name", "Ada"}, {"set_by", "user"}},
                                  std::string(terms::TERMS_VERSION)};
  int changed = 0;
  QObject::connect(&c, &ctl::CloudController::profile_changed, [&] { ++changed; });
  long n = 0;
  for (auto _ : state) {
    const auto handled = [&] { c._on_profile_loaded(result, Access::generation(c)); };
    const auto bare = [&] {
      benchmark::DoNotOptimize(s.get_meta(key(profile::OWNER_KEY)));  // the claim
      benchmark::DoNotOptimize(s.get_meta(key(profile::NAME_KEY)));   // the name shown before
      s.set_meta(key(profile::NAME_KEY), std::string("Ada"));
      s.set_meta(key(profile::PENDING_KEY), std::nullopt);
      benchmark::DoNotOptimize(s.get_meta(key(profile::OWNER_KEY)));  // the claim after it
      benchmark::DoNotOptimize(s.get_meta(key(terms::ACCEPTED_KEY)));  // newer terms?
      benchmark::DoNotOptimize(s.get_meta(key(terms::PENDING_KEY)));   // an acceptance to send
      benchmark::DoNotOptimize(s.get_meta(key(terms::ACCEPTED_KEY)));
    };
    if (n++ % 2) {
      goal_table::timed("profile", handled), goal_table::timed("profile_floor", bare);
    } else {
      goal_table::timed("profile_floor", bare), goal_table::timed("profile", handled);
    }
  }
  if (changed != 0 || c.display_name() != QStringLiteral("Ada")) state.SkipWithError("the name changed");
}
BENCHMARK(BM_ProfileLoaded)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(3)->ReportAggregatesOnly(true);

// sign_out while a worker's refresh is held 5 s by the gateway: the main thread's share of it.
double sign_out_ms = -1;

void measure_sign_out() {
  auto gateway = test_backend::Gateway::alone();
  qputenv("ORVANE_SUPABASE_URL", QByteArray::fromStdString(gateway->url()));
  qputenv("ORVANE_SUPABASE_KEY", "bench-key");
  const std::string answer =
      R"({"access_token":"new-access","token_type":"bearer","expires_in":3600,"refresh_token":"new-refresh",)"
      R"("user":{"id":"u1","email":"ada@example.com"}})";
  gateway->answer("/auth/v1/token", {.body = answer, .delay = std::chrono::seconds(5)});
  Library lib;
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  options.session_store = std::make_shared<cloud::auth::SessionStore>(
      std::make_shared<cloud::auth::FileBackend>(lib.dir / "session.json"));
  ctl::CloudController c(*lib.store, std::move(options));
  auto session = std::make_shared<ctl::Session>();
  session->access_token = "old-access";
  session->refresh_token = "old-refresh";
  session->user_id = "u1";
  session->expires_at = 0;
  Access::hold(c, session);
  std::shared_ptr<ctl::detail::WorkerShare> share = Access::share(c);
  std::thread worker([share] {
    try {
      share->live_access_token();
    } catch (...) {
    }
  });
  if (!gateway->wait_for_requests(1, std::chrono::seconds(5))) throw std::runtime_error("no refresh asked");
  const auto t0 = std::chrono::steady_clock::now();
  c.sign_out();
  sign_out_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  worker.join();
  gateway->wait_for_requests(2, std::chrono::seconds(10));
  QCoreApplication::processEvents();
}

void print_goals() {
  using goal_table::goal;
  goal_table::header("The cloud controller's goals");
  goal("status_text, 10,000 tasks, 2,000 waiting", "status", "Store::pending_changes", "pending", "<= 1.1x");
  goal("status_text, 10,000 tasks, 2,000 waiting", "status", "bare SQLite count", "sqlite", "(for reference)");
  goal("Store::pending_changes", "pending", "bare SQLite count", "sqlite", "(for reference)");
  goal("_on_profile_loaded, name and terms, 10,000 tasks", "profile", "6 get_meta + 2 set_meta", "profile_floor",
       "<= 1.5x");
  try {
    measure_sign_out();
    std::printf("sign_out with a refresh held 5 s: the main thread is held %.3f ms\n", sign_out_ms);
  } catch (const std::exception& e) {
    std::printf("sign_out measure failed: %s\n", e.what());
  }
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

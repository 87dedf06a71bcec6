// The sync engine beside its floors in the same run: collect on a library of 10,000 unsent
// tasks beside sync.collect sent through the same handle with its answer parsed; apply of
// 10,000 and 50,000 pulled task rows beside sync.apply sent through the same handle with
// arguments built beforehand; the backend
// answers' reader on a pull page of 1,000 rows (about 1 MB) beside nlohmann's parser on the same
// text; and, on the test backend's PostgreSQL with gzip, first-sync pulls of 10,000 and 50,000
// task rows with notes through the paged pull and the REST transport beside libcurl alone
// fetching the same addresses, and a push of 10,000 rows (50 requests) beside libcurl posting
// the same bodies. Each iteration times both sides once, in alternating order; the table after
// the runs gives the medians and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <span>
#include <string>
#include <vector>

#include "cloud/http/answer_json.h"
#include "cloud/sync/engine.h"
#include "cloud/sync/transport.h"
#include "app_goal_main.h"
#include "goal_table.h"
#include "seam/store.h"
#include "sync_backend.h"

namespace {

// ---- Memory: every allocation through operator new counted, with the high-water mark ---------

std::atomic<long long> live_bytes{0};
std::atomic<long long> peak_bytes{0};

void note(long long change) {
  const long long now = live_bytes.fetch_add(change) + change;
  long long seen = peak_bytes.load();
  while (now > seen && !peak_bytes.compare_exchange_weak(seen, now)) {
  }
}

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  note(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  note(-static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kTasks = 10000;
constexpr int kPageRows = 1000;

struct Library {
  std::filesystem::path dir;
  std::unique_ptr<store::Store> store;

  Library() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-sync-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    store = std::make_unique<store::Store>(dir / "velora.db");
    const std::string list = store->genres().at(0).id;
    auto conn = store->_conn();
    // Inserted rows are stamped and marked unsent by the library's own triggers.
    conn->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTasks) +
                  ") INSERT INTO tasks (id, genre_id, title, description, minutes, due_at, created_at, sort_order) "
                  "SELECT 'task-' || i, '" +
                  list +
                  "', 'Task number ' || i, 'Some notes about task ' || i, 30 + i % 60, "
                  "'2026-05-' || printf('%02d', 1 + i % 28) || 'T17:00:00+02:00', '2026-04-01T09:00:00+02:00', i "
                  "FROM n");
    conn->commit();
  }
  ~Library() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// The arguments collect sends.
corebridge::Json collect_args(const std::string& user_id) {
  corebridge::Json args = corebridge::Json::object();
  args["user_id"] = user_id;
  args["tables"] = corebridge::Json::array();
  for (std::string_view table : cloud::engine::TABLES) args["tables"].push_back(table);
  return args;
}

// Runs both sides once, the one first that went second the time before.
template <class A, class B>
void alternate(long n, const char* a_name, A&& a, const char* b_name, B&& b) {
  if (n % 2 == 0) {
    goal_table::timed(a_name, a);
    goal_table::timed(b_name, b);
  } else {
    goal_table::timed(b_name, b);
    goal_table::timed(a_name, a);
  }
}

void BM_Collect(benchmark::State& state) {
  Library lib;
  store::Store& s = *lib.store;
  const corebridge::Json args = collect_args("u1");
  std::size_t rows = 0;
  long n = 0;
  for (auto _ : state) {
    alternate(
        n++, "collect", [&] { rows = cloud::engine::collect(s, "u1").count(); }, "collect floor",
        [&] { benchmark::DoNotOptimize(s._core().call("sync.collect", args)); });
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Collect)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// Pulled task rows as the exchange hands them on, every one stamped `stamp`.
cloud::engine::Inbox pulled_tasks(const std::string& list, int count, const std::string& stamp) {
  cloud::engine::Inbox in;
  std::vector<corebridge::Json>& rows = in.rows["tasks"];
  rows.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows.push_back({{"id", "pulled-" + std::to_string(i)},
                    {"genre_id", list},
                    {"title", "Pulled task " + std::to_string(i)},
                    {"description", "Notes written on another device " + std::to_string(i)},
                    {"minutes", 25 + i % 90},
                    {"due_at", "2026-05-0" + std::to_string(1 + i % 9) + "T17:00:00+02:00"},
                    {"completed", i % 3 == 0},
                    {"completed_at", nullptr},
                    {"created_at", "2026-04-01T09:00:00+02:00"},
                    {"sort_order", i},
                    {"is_project", false},
                    {"parent_id", nullptr},
                    {"updated_at", stamp},
                    {"deleted_at", nullptr},
                    {"user_id", "u1"},
                    {"server_updated_at", stamp}});
  }
  in.cursors["tasks"] = stamp;
  return in;
}

std::string stamp_at(long second) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-02-01T%02ld:%02ld:%02ld.000Z", second / 3600, second / 60 % 60, second % 60);
  return text;
}

// Every iteration writes every row on both sides: each gets rows stamped later than the last.
void BM_Apply(benchmark::State& state) {
  Library lib;
  store::Store& s = *lib.store;
  const std::string list = s.genres().at(0).id;
  const int count = static_cast<int>(state.range(0));
  const std::string name = count == 10000 ? "apply 10k" : "apply 50k";
  const cloud::engine::Outbox out{"u1"};
  long n = 0;
  long second = 0;
  for (auto _ : state) {
    const cloud::engine::Inbox in = pulled_tasks(list, count, stamp_at(++second));
    const corebridge::Json floor_args =
        corebridge::json_loads(cloud::engine::_apply_args_text(out, pulled_tasks(list, count, stamp_at(++second))));
    alternate(
        n++, name.c_str(), [&] { benchmark::DoNotOptimize(cloud::engine::apply(s, out, in)); },
        (name + " floor").c_str(), [&] { benchmark::DoNotOptimize(s._core().call("sync.apply", floor_args)); });
  }
  state.counters["rows"] = count;
}
BENCHMARK(BM_Apply)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

// A page as the server sends it: the synced columns, the account and the server's stamp.
std::string pull_page() {
  corebridge::Json page = corebridge::Json::array();
  for (corebridge::Json& row : sync_backend::Backend::task_rows("0b4c8e21-0000-4000-8000-000000000042", 0, kPageRows)) {
    row["description"] = row["description"].get<std::string>() + " Zoë ✓";
    row["server_updated_at"] = "2025-03-01T09:05:07.123456+00:00";
    page.push_back(std::move(row));
  }
  return page.dump();
}

void BM_ReadPage(benchmark::State& state) {
  const std::string page = pull_page();
  long n = 0;
  for (auto _ : state) {
    alternate(
        n++, "reader", [&] { benchmark::DoNotOptimize(cloud::answer_json::decode(page)); }, "reader floor",
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(page)); });
  }
  state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_ReadPage)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- On the test backend ---------------------------------------------------------------------

using sync_backend::Backend;
using sync_backend::backend;
using sync_backend::curl_alone;

void BM_FirstSyncPull(benchmark::State& state) {
  Backend& b = backend();
  const bool large = state.range(0) == 50000;
  const Backend::Account& a = large ? b.large : b.small;
  const std::string name = large ? "pull 50k" : "pull 10k";
  // The addresses one pull asks for, for the floor.
  b.gateway->reset();
  cloud::SupabaseTransport probe = b.transport(a);
  const std::size_t rows = cloud::engine::_pull_all(probe, "tasks", std::nullopt).rows.size();
  std::vector<std::string> addresses;
  for (const auto& r : b.gateway->requests()) addresses.push_back(b.gateway->url() + r.target);
  b.gateway->keep_log(false);
  long n = 0;
  for (auto _ : state) {
    alternate(
        n++, name.c_str(),
        [&] {
          cloud::SupabaseTransport t = b.transport(a);
          benchmark::DoNotOptimize(cloud::engine::_pull_all(t, "tasks", std::nullopt));
        },
        (name + " floor").c_str(),
        [&] {
          for (const std::string& url : addresses) benchmark::DoNotOptimize(curl_alone(url, a.token));
        });
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["requests"] = static_cast<double>(addresses.size());
}
BENCHMARK(BM_FirstSyncPull)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_Push(benchmark::State& state) {
  Backend& b = backend();
  const auto rows = Backend::task_rows(b.small.id, 0, 10000);
  std::vector<std::string> bodies;
  for (std::size_t i = 0; i < rows.size(); i += 200) {
    corebridge::Json slice = corebridge::Json::array();
    for (std::size_t j = i; j < i + 200; ++j) slice.push_back(rows[j]);
    bodies.push_back(slice.dump());
  }
  const std::string url = b.gateway->url() + "/rest/v1/tasks?on_conflict=user_id,id";
  long n = 0;
  for (auto _ : state) {
    alternate(
        n++, "push 10k",
        [&] {
          cloud::SupabaseTransport t = b.transport(b.small);
          for (std::size_t i = 0; i < rows.size(); i += 200) {
            t.push("tasks", std::span<const corebridge::Json>(rows.data() + i, 200));
          }
        },
        "push 10k floor",
        [&] {
          for (const std::string& body : bodies) curl_alone(url, b.small.token, &body, true);
        });
  }
  state.counters["requests"] = static_cast<double>(bodies.size());
}
BENCHMARK(BM_Push)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// A first sync of 10,000 tasks between two libraries of one new account: the one that holds
// them uploads, then a fresh one downloads them; each phase timed apart.
void BM_FirstSyncBetweenLibraries(benchmark::State& state) {
  Backend& b = backend();
  static int accounts = 0;
  for (auto _ : state) {
    const Backend::Account a = b.account("first" + std::to_string(++accounts) + "@example.com", 0);
    Library up;
    Library down;
    for (auto [lib, side] : {std::pair{&up, "up"}, std::pair{&down, "down"}}) {
      store::Store& s = *lib->store;
      if (side == std::string("down")) {
        // The second library starts empty.
        s._conn()->execute("DELETE FROM tasks");
        s._conn()->commit();
      }
      cloud::engine::Outbox out;
      cloud::engine::Inbox in;
      const std::string name = std::string("first sync ") + side;
      goal_table::timed(name + " collect", [&] { out = cloud::engine::collect(s, a.id); });
      const cloud::engine::Cursors cursors = cloud::engine::_load_cursors(s);
      goal_table::timed(name + " exchange", [&] {
        cloud::SupabaseTransport t = b.transport(a);
        in = cloud::engine::exchange(t, out, cursors);
      });
      goal_table::timed(name + " apply", [&] { benchmark::DoNotOptimize(cloud::engine::apply(s, out, in)); });
    }
  }
}
BENCHMARK(BM_FirstSyncBetweenLibraries)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The memory one pull holds at its height while it reads the largest page (1,000 rows), beside
// the page's own size as the server sent it unpacked.
void BM_LargestPagePeak(benchmark::State& state) {
  Backend& b = backend();
  const std::string page = curl_alone(
      b.gateway->url() + "/rest/v1/tasks?select=*&order=server_updated_at.asc&limit=1000", b.large.token);
  double ratio = 0;
  for (auto _ : state) {
    cloud::SupabaseTransport t = b.transport(b.large);
    const long long before = live_bytes.load();
    peak_bytes.store(before);
    const auto rows = t.pull("tasks", std::nullopt, 1000);
    ratio = static_cast<double>(peak_bytes.load() - before) / static_cast<double>(page.size());
    benchmark::DoNotOptimize(rows);
  }
  state.counters["page_bytes"] = static_cast<double>(page.size());
  state.counters["peak_over_page"] = ratio;
  std::printf("largest page: %zu bytes; peak while reading it %.2fx its size (goal: at most 5x)\n", page.size(), ratio);
}
BENCHMARK(BM_LargestPagePeak)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void print_goals() {
  using goal_table::goal;
  goal_table::header("The sync engine's goals");
  goal("collect, 10,000 unsent tasks", "collect", "sync.collect, answer parsed", "collect floor", "<= 1.15x");
  goal("answer_json::decode, 1,000-row page", "reader", "nlohmann::json::parse", "reader floor", "<= 1.5x");
  goal("first-sync pull, 10,000 task rows", "pull 10k", "libcurl alone, same addresses", "pull 10k floor", "<= 1.3x");
  goal("first-sync pull, 50,000 task rows", "pull 50k", "libcurl alone, same addresses", "pull 50k floor", "<= 1.3x");
  goal("apply, 10,000 pulled task rows", "apply 10k", "sync.apply, same arguments", "apply 10k floor", "<= 1.25x");
  goal("apply, 50,000 pulled task rows", "apply 50k", "sync.apply, same arguments", "apply 50k floor", "<= 1.25x");
  goal("apply, 10,000 pulled task rows, on its own", "apply 10k", "-", "", "<= 500 ms");
  for (const char* side : {"up", "down"}) {
    for (const char* phase : {"collect", "exchange", "apply"}) {
      const std::string name = std::string("first sync ") + side + " " + phase;
      goal("first sync of 10,000 tasks, " + std::string(side) + ", " + phase, name, "-", "", "(printed apart)");
    }
  }
  goal("push, 10,000 rows in 50 requests", "push 10k", "libcurl alone, same bodies", "push 10k floor", "<= 1.2x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

// The sync engine beside its floors in the same run: collect on a library of 10,000 unsent
// tasks beside sync.collect sent through the same handle with its answer parsed, and the
// backend answers' reader on a pull page of 1,000 rows (about 1 MB) beside nlohmann's parser on
// the same text. Each iteration times both sides once, in alternating order; the table after
// the runs gives the medians and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "cloud/answer_json.h"
#include "cloud/engine.h"
#include "app_goal_main.h"
#include "goal_table.h"
#include "seam/store.h"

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

// A page as the server sends it: the synced columns, the account and the server's stamp.
std::string pull_page() {
  corebridge::Json page = corebridge::Json::array();
  for (int i = 0; i < kPageRows; ++i) {
    page.push_back({{"id", "6f1c2a9e-0000-4000-8000-" + std::to_string(100000000000 + i)},
                    {"genre_id", "2b7d9c41-0000-4000-8000-000000000001"},
                    {"title", "Read chapter " + std::to_string(i) + " of the course notes"},
                    {"description",
                     "Summarise the main points, list the open questions and note what to read "
                     "next. " +
                         std::string(420, 'x') + " Zoë ✓"},
                    {"minutes", 25 + i % 90},
                    {"due_at", "2025-03-0" + std::to_string(1 + i % 9) + "T17:00:00+01:00"},
                    {"completed", i % 3 == 0},
                    {"completed_at", nullptr},
                    {"created_at", "2025-02-01T09:00:00+01:00"},
                    {"sort_order", i},
                    {"is_project", false},
                    {"parent_id", nullptr},
                    {"updated_at", "2025-03-01T09:05:07.123Z"},
                    {"deleted_at", nullptr},
                    {"user_id", "0b4c8e21-0000-4000-8000-000000000042"},
                    {"server_updated_at", "2025-03-01T09:05:07.123456+00:00"}});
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

void print_goals() {
  using goal_table::goal;
  goal_table::header("The sync engine's goals");
  goal("collect, 10,000 unsent tasks", "collect", "sync.collect, answer parsed", "collect floor", "<= 1.15x");
  goal("answer_json::decode, 1,000-row page", "reader", "nlohmann::json::parse", "reader floor", "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

// The store on a library of 10,000 tasks with strikes: an undoable write and the full listing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/binding/library_core.hpp"

namespace fs = std::filesystem;

namespace {

// Times three commands against one shared library that is filled on first use and kept until the
// process exits. Each benchmark fetches it before its loop, so the fill stays out of the timings.
// Commands go to the core by name with JSON text, and the ids needed later are cut out of its
// replies. Changes made by one benchmark stay for the next, so registration order matters: the
// listing comes before the benchmark that adds tasks.
constexpr int kTasks = 10000;

struct BigLibrary {
  fs::path dir;
  std::unique_ptr<orvane_core::LibraryCore> core;
  std::string first_task;
  std::string personal;

  BigLibrary() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-store-" + std::to_string(rd()));
    fs::create_directories(dir);
    core = std::make_unique<orvane_core::LibraryCore>((dir / "lib.db").string(), "1.7.6");
    auto lists = core->call("genres", "{}").result;
    // Takes the first id in the reply: the searched text is 6 characters long, so adding 6 lands
    // on the id itself. The match needs JSON with no space after the colon.
    personal = lists.substr(lists.find("\"id\":\"") + 6, 36);
    core->call("undo.begin", R"({"label": "fill"})");
    for (int i = 0; i < kTasks; ++i) {
      // Stays within 10 to 27, always two digits and a real March day: i = 17 gives 27, i = 18
      // gives 10 again.
      const std::string day = std::to_string(10 + i % 18);
      auto t = core->call("add_task", R"({"genre_id": ")" + personal + R"(", "title": "Task )" + std::to_string(i) +
                                          R"(", "description": "Some notes", "minutes": 45, "due_at": "2026-03-)" +
                                          day + R"(T09:00:00+01:00", "now": "2026-03-01T10:00:00+01:00"})");
      const std::string id = t.result.substr(t.result.find("\"id\":\"") + 6, 36);
      if (i == 0) first_task = id;
      // Even tasks only, so 5,000 strikes, with ids s0, s2 up to s9998.
      if (i % 2 == 0)
        core->call("upsert_strike", R"({"id": "s)" + std::to_string(i) + R"(", "task_id": ")" + id +
                                        R"(", "created_at": "2026-03-01T10:00:00+01:00"})");
    }
    core->call("undo.end", "{}");
    core->call("clear_undo", "{}");
  }
  ~BigLibrary() {
    // The core goes first, so it no longer uses the database file when the folder is deleted.
    core.reset();
    fs::remove_all(dir);
  }
};

BigLibrary& library() {
  static BigLibrary lib;
  return lib;
}

void BM_ToggleComplete(benchmark::State& state) {
  auto& lib = library();
  const std::string args = R"({"task_id": ")" + lib.first_task + R"(", "now": "2026-03-02T10:00:00+01:00"})";
  for (auto _ : state) benchmark::DoNotOptimize(lib.core->call("toggle_complete", args));
  lib.core->call("clear_undo", "{}");
}
BENCHMARK(BM_ToggleComplete)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Tasks(benchmark::State& state) {
  auto& lib = library();
  // Read in place, as the application reads it.
  for (auto _ : state)
    benchmark::DoNotOptimize(lib.core->call_text("tasks", R"({"now": "2026-03-02T10:00:00+01:00"})"));
}
BENCHMARK(BM_Tasks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AddTask(benchmark::State& state) {
  auto& lib = library();
  const std::string args = R"({"genre_id": ")" + lib.personal +
                           R"(", "title": "One more", "minutes": 30, "now": "2026-03-02T10:00:00+01:00"})";
  // The arguments never change, yet each pass adds to the library, so later repetitions start from
  // a larger one.
  for (auto _ : state) benchmark::DoNotOptimize(lib.core->call("add_task", args));
  lib.core->call("clear_undo", "{}");
}
BENCHMARK(BM_AddTask)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

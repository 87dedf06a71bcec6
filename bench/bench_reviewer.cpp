// The app-reviewer demo, each goal beside its floor in the same run: the credential check beside
// a bare scrypt derivation of the same cost, and opening the demo (folder, store, lists and
// tasks) beside the same four lists and 26 tasks added through a Store on a new file.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

#include "app_goal_main.h"
#include "goal_table.h"
#include "seam/store.h"
#include "shell/reviewer_check.h"
#include "shell/reviewer_demo.h"

namespace fs = std::filesystem;

namespace {

void BM_Accepts(benchmark::State& state) {
  const reviewer::Credential credential{std::vector<unsigned char>(16, 7), std::vector<unsigned char>(32, 9)};
  const std::string secret = "reviewer\nnot the password";
  std::vector<unsigned char> key(32);
  for (auto _ : state) {
    goal_table::timed("accepts", [&] {
      benchmark::DoNotOptimize(reviewer::accepts("reviewer", "not the password", credential));
    });
    goal_table::timed("bare scrypt", [&] {
      EVP_PBE_scrypt(secret.data(), secret.size(), credential.salt.data(), credential.salt.size(), 32768, 8, 1,
                     reviewer::MEMORY_CEILING, key.data(), key.size());
      benchmark::DoNotOptimize(key.data());
    });
  }
}
BENCHMARK(BM_Accepts)->Iterations(9)->Unit(benchmark::kMillisecond);

// The floor: a new library and the demo's rows through the Store's own commands, no folder.
void store_floor(const fs::path& file) {
  store::Store store(file);
  std::vector<std::string> ids;
  for (const char* name : {"School", "Work", "Personal", "Fitness"}) ids.push_back(store.add_genre(name).id);
  for (int i = 0; i < 26; ++i)
    store.add_task({.genre_id = ids[static_cast<std::size_t>(i % 4)], .title = "Task " + std::to_string(i)});
}

void BM_OpenDemo(benchmark::State& state) {
  QTemporaryDir scratch;
  int n = 0;
  for (auto _ : state) {
    goal_table::timed("open_demo_store", [&] { reviewer::discard_demo(reviewer::open_demo_store()); });
    const fs::path file = fs::path(scratch.path().toStdString()) / ("floor-" + std::to_string(n++) + ".db");
    goal_table::timed("store floor", [&] { store_floor(file); });
  }
}
BENCHMARK(BM_OpenDemo)->Iterations(9)->Unit(benchmark::kMillisecond);

void print_goals() {
  using goal_table::goal;
  goal_table::header("App-reviewer demo");
  goal("reviewer::accepts", "accepts", "a bare EVP_PBE_scrypt", "bare scrypt", "<= 1.05x, < 300 ms");
  goal("open_demo_store (with its discard)", "open_demo_store", "4 lists, 26 tasks on a new Store", "store floor",
       "<= 1.3x, < 600 ms");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run(argc, argv, print_goals); }

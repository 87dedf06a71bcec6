// The Settings sheet's Account page, shown: one controller change (_refresh_account: the
// account section, then the profile's meta reads) over a real library, each change turning the
// page between signed in and waiting for the browser, beside one Store::get_meta in the same
// iteration, the floor every meta read pays. The core's commands are counted by wrapping its
// function table, so the meta reads per change are printed beside the times; the page's own
// share is the refresh less those reads at the anchor's price.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "goal_table.h"
#include "dialogs/settings/settings_dialog.h"
#include "seam/corebridge.h"
#include "seam/store.h"
#include "tests/support/recording_cloud.h"

namespace fs = std::filesystem;

namespace {

// Counts get_meta commands by wrapping the core's function table.
struct MetaMeter {
  long reads = 0;
  const orvane_core_api* real = nullptr;
  orvane_core_api table{};
};

MetaMeter& meter() {
  static MetaMeter m;
  return m;
}

int counting_call(orvane_library* lib, const char* m, size_t ml, const char* a, size_t al, char** r, char** e,
                  orvane_error* err) {
  if (std::string_view(m, ml) == "get_meta") ++meter().reads;
  return meter().real->library_call(lib, m, ml, a, al, r, e, err);
}

void install_meter() {
  MetaMeter& m = meter();
  if (m.real) return;
  m.real = &corebridge::module();
  m.table = *m.real;
  m.table.library_call = &counting_call;
  corebridge::_use_module_for_tests(&m.table);
}

// A library of its own with a name and accepted terms, and a signed-in controller over it.
struct Library {
  fs::path dir;
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  app_testing::RecordingCloud cloud;

  Library() {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-account-" + std::to_string(rd()));
    fs::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store->set_meta("profile_name", std::string("Ada Lovelace"));
    store->set_meta("terms_accepted", std::string("2026-11-30"));
    cloud.signed_in_now = true;
    cloud.email_now = QStringLiteral("ada@example.com");
    cloud.status_now = QStringLiteral("Synced just now");
    cloud.store_now = store.get();
  }
  ~Library() {
    store.reset();
    store::set_database_path(previous);
    fs::remove_all(dir);
  }
};

void print_goals(std::vector<double> own_ms, long reads_per_refresh) {
  goal_table::header("Settings, Account page");
  goal_table::goal("_refresh_account, signed in <-> waiting", "refresh", "Store::get_meta", "get_meta", "");
  std::sort(own_ms.begin(), own_ms.end());
  const double own = own_ms.empty() ? 0 : own_ms[own_ms.size() / 2];
  goal_table::row("  its own share (less its meta reads)", goal_table::ms(own), "", "", "<= 1 ms");
  goal_table::row("  meta reads per refresh", std::to_string(reads_per_refresh), "", "", "<= 2");
}

void BM_RefreshAccountBesideGetMeta(benchmark::State& state) {
  install_meter();
  Library lib;
  settings_dialog::SettingsOptions options;
  options.cloud = &lib.cloud;
  settings_dialog::SettingsDialog dialog(nullptr, options);
  dialog.show();
  dialog.show_tab(settings_dialog::ACCOUNT);
  QApplication::processEvents();
  std::vector<double> own_ms;
  long reads_per_refresh = 0;
  bool signed_in = true;
  for (auto _ : state) {
    // Each change turns the page over: signed in, then waiting for the browser, and back.
    signed_in = !signed_in;
    lib.cloud.signed_in_now = signed_in;
    lib.cloud.signing_in_now = !signed_in;
    lib.cloud.status_now = signed_in ? QStringLiteral("Synced just now") : QStringLiteral("Waiting for your browser…");
    const long before = meter().reads;
    goal_table::timed("refresh", [&] { dialog._refresh_account(); });
    const long reads = meter().reads - before;
    goal_table::timed("get_meta", [&] { benchmark::DoNotOptimize(lib.store->get_meta("profile_name")); });
    reads_per_refresh = std::max(reads_per_refresh, reads);
    own_ms.push_back(goal_table::samples()["refresh"].back() -
                     static_cast<double>(reads) * goal_table::samples()["get_meta"].back());
  }
  state.counters["meta_reads"] = static_cast<double>(reads_per_refresh);
  print_goals(std::move(own_ms), reads_per_refresh);
}
BENCHMARK(BM_RefreshAccountBesideGetMeta)->Iterations(400)->Unit(benchmark::kMillisecond);

}  // namespace

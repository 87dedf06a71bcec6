// The sign-in gate: a restored road (built over a restored sign-in, the step tests, entering the
// app over a hidden stack) on a library of 10,000 tasks, beside the same meta reads alone in the
// same iteration; 10,000 state_changed emissions while in the app, beside as many to an empty
// slot, connected plainly and through the guarded connection every slot here takes; the main
// window built with the gate and its four pages beside the same window without a gate, at 2,000
// tasks (goal: <= 1.15x and <= 40 ms more); and Accept on the terms page through
// usable_changed(true) over a hidden stack, beside the meta writes and reads it makes alone
// (goal: <= 1.3x). Wall and processor time of each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStackedWidget>
#include <filesystem>
#include <memory>

#include "cloud/sign_in/profile.h"
#include "seam/aware_time.h"
#include "shell/guarded_connect.h"
#include "shell/terms.h"
#include "system/prefs.h"
#include "temp_library.h"
#include "tests/support/library_fixture.h"
#include "tests/support/recording_cloud.h"
#include "updates/whats_new.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "wall_cpu.h"
#include "windows/auth_gate.h"
#include "windows/main_window.h"

namespace {

namespace fs = std::filesystem;
using bench_floor::report;
using bench_floor::Timed;

// A What's new page with nothing of its own to do.
class QuietWhatsNew : public views::WhatsNewPageBase {
 public:
  void set_notes(const std::vector<release_notes::ReleaseNote>&, const std::optional<std::string>&) override {}
  void focus_primary() override {}
};

// A library of `tasks` tasks whose terms are accepted and whose name waits to be sent, under a
// hidden stack with the log-in page, the app page and the step pages.
struct Road {
  fs::path dir = fs::temp_directory_path() / ("orvane-bench-gate-" + std::to_string(::getpid()));
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  app_testing::RecordingCloud cloud, login_cloud;
  QStackedWidget stack;
  QWidget* app_page = new QWidget;
  LoginView* login = new LoginView(login_cloud);
  TermsPage* terms_page = new TermsPage;
  NamePage* name_page = new NamePage;
  QuietWhatsNew* whats_new = new QuietWhatsNew;

  explicit Road(int tasks) {
    fs::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    library_fixture::fill(*store, {20, tasks});
    terms::mark_accepted(*store, "2026-12-01T09:00:00+00:00");
    profile::set_pending(*store, "Ada");
    release_notes::mark_seen(*store);
    stack.addWidget(login);
    stack.addWidget(app_page);
    stack.addWidget(terms_page);
    stack.addWidget(name_page);
    stack.addWidget(whats_new);
    cloud.signed_in_now = true;
  }
  ~Road() {
    store.reset();
    store::set_database_path(previous);
    fs::remove_all(dir);
  }
  std::unique_ptr<gate::AuthGate> gate() {
    gate::AuthGate::Options options;
    options.store = store.get();
    options.terms_page = terms_page;
    options.name_page = name_page;
    options.whats_new_page = whats_new;
    return std::make_unique<gate::AuthGate>(cloud, &stack, app_page, login, nullptr, options);
  }
};

void BM_RestoredRoad(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  Timed built, reads;
  for (auto _ : state) {
    const double wall = built.run([&] {
      auto gate = road.gate();
      benchmark::DoNotOptimize(gate->usable());
      road.stack.setCurrentWidget(road.login);
    });
    state.SetIterationTime(wall / 1e3);
    reads.run([&] {
      benchmark::DoNotOptimize(release_notes::due_notes(*road.store));
      benchmark::DoNotOptimize(terms::due(*road.store));
      benchmark::DoNotOptimize(profile::needs_name(*road.store));
      benchmark::DoNotOptimize(road.store->get_meta(std::string(release_notes::SEEN_KEY)));
    });
  }
  report(state, "reads", built, reads);
}
BENCHMARK(BM_RestoredRoad)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StateChangedInApp(benchmark::State& state) {
  Road road(0);
  auto gate = road.gate();
  app_testing::RecordingCloud bare, guarded_bare;
  QObject context;
  QObject::connect(&bare, &app::CloudApi::state_changed, &context, [] {});
  // The way every slot of the application is connected, around nothing.
  guarded::guarded_connect(&guarded_bare, &app::CloudApi::state_changed, &context, [] {});
  Timed gated, plain, guarded_plain;
  for (auto _ : state) {
    const double wall = gated.run([&] {
      for (int i = 0; i < 10000; ++i) emit road.cloud.state_changed();
    });
    state.SetIterationTime(wall / 1e3);
    plain.run([&] {
      for (int i = 0; i < 10000; ++i) emit bare.state_changed();
    });
    guarded_plain.run([&] {
      for (int i = 0; i < 10000; ++i) emit guarded_bare.state_changed();
    });
  }
  state.counters["app"] = gate->usable() ? 1 : 0;
  state.counters["x_guarded_empty"] = guarded_plain.wall > 0 ? gated.wall / guarded_plain.wall : 0;
  report(state, "empty", gated, plain);
}
BENCHMARK(BM_StateChangedInApp)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Both windows with the default parts over one cloud, signed out: the gated one opens on the
// log-in page. Built in turns, the first of each iteration alternating, and destroyed untimed.
void BM_WindowWithGate(benchmark::State& state) {
  bench_library::TempLibrary lib("orvane-bench-gated-window");
  store::Store& store = *lib.store;
  const prefs::Reader previous = prefs::set_reader([&store](const std::string& key) { return store.get_meta(key); });
  library_fixture::fill(store, {20, static_cast<int>(state.range(0))});
  app_testing::RecordingCloud cloud;
  Timed gated, plain;
  const auto build = [&](Timed& timed, bool require_login) {
    std::unique_ptr<main_window::MainWindow> window;
    const double wall = timed.run([&] {
      window = std::make_unique<main_window::MainWindow>(store, &cloud,
                                                         main_window::MainWindowOptions{.require_login = require_login});
    });
    if ((window->gate() != nullptr) != require_login) state.SkipWithError("the window's gate is not as asked");
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return wall;
  };
  long n = 0;
  for (auto _ : state) {
    double wall = 0;
    if (n++ % 2 == 0) {
      wall = build(gated, true);
      build(plain, false);
    } else {
      build(plain, false);
      wall = build(gated, true);
    }
    state.SetIterationTime(wall / 1e3);
  }
  report(state, "ungated", gated, plain);
  state.counters["extra_ms"] = (gated.wall - plain.wall) / static_cast<double>(state.iterations());
  prefs::set_reader(previous);
}
BENCHMARK(BM_WindowWithGate)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each iteration the terms become due again and the server asks for them while in the app, so
// the terms page shows, ticked (untimed); then Accept is clicked until the gate reports the app
// usable. Beside it, from the same due library: the acceptance's two writes with the click time
// and the three meta reads of the steps that follow.
void BM_AcceptToUsable(benchmark::State& state) {
  Road road(static_cast<int>(state.range(0)));
  auto gate = road.gate();
  bool usable = false;
  QObject::connect(gate.get(), &views::SignInGateBase::usable_changed, [&usable](bool on) { usable = on; });
  const auto terms_due = [&] { road.store->set_meta(std::string(terms::ACCEPTED_KEY), ""); };
  Timed accept, meta;
  for (auto _ : state) {
    terms_due();
    emit road.cloud.terms_required();
    if (gate->state() != gate::TERMS) {
      state.SkipWithError("the terms page did not show");
      break;
    }
    road.terms_page->agree->setChecked(true);
    const double wall = accept.run([&] { road.terms_page->accept_button->click(); });
    if (!usable || gate->state() != gate::APP) {
      state.SkipWithError("Accept did not reach the app");
      break;
    }
    state.SetIterationTime(wall / 1e3);
    terms_due();
    meta.run([&] {
      terms::mark_accepted(*road.store, timefmt::to_iso(timefmt::now_local()));
      benchmark::DoNotOptimize(terms::due(*road.store));
      benchmark::DoNotOptimize(profile::needs_name(*road.store));
      benchmark::DoNotOptimize(road.store->get_meta(std::string(release_notes::SEEN_KEY)));
    });
  }
  report(state, "meta", accept, meta);
}
BENCHMARK(BM_AcceptToUsable)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// The Imports page opened in the main window: a library of 30 imports of 500 assignments each
// beside the same library without imports, under the application's sheet. Each sample builds
// the window, shows it, opens the Imports page and paints the window once; the two libraries
// alternate in each iteration. Goal: <= 1.5x.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app_goal_main.h"
#include "course_feed.h"
#include "goal_table.h"
#include "imports/imports_controller.h"
#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "views/imports/import_column.h"
#include "views/imports/import_item_row.h"
#include "tests/support/library_fixture.h"
#include "windows/main_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int IMPORTS = 30;
constexpr int ITEMS = 500;


// A library file of its own: the fixture's lists and tasks, and `imports` imports.
struct Library {
  fs::path dir;
  std::unique_ptr<store::Store> store;

  explicit Library(int imports) {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("orvane-bench-imports-page-" + std::to_string(rd()));
    fs::create_directories(dir);
    const store::DatabasePathFn previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    store::set_database_path(previous);
    library_fixture::fill(*store, {20, 200});
    const std::string ics = bench_course_feed(ITEMS);
    for (int i = 0; i < imports; ++i)
      store->_quiet("feeds.add", corebridge::Json{{"url", "https://host" + std::to_string(i) + ".example/feeds/c.ics"},
                                                   {"max_feeds", imports},
                                                   {"now", imports::_now()},
                                                   {"ics", ics}});
  }
  ~Library() {
    store.reset();
    fs::remove_all(dir);
  }
};

// The window made, shown, the Imports page opened and the window painted once.
std::unique_ptr<main_window::MainWindow> open_page(Library& lib) {
  prefs::set_reader([&lib](const std::string& key) { return lib.store->get_meta(key); });
  auto window = std::make_unique<main_window::MainWindow>(*lib.store, nullptr, main_window::MainWindowOptions{});
  // An account that keeps every import: none of them held.
  if (imports::ImportsController* controller = window->imports()) controller->set_max_imports(IMPORTS);
  window->resize(1400, 900);
  window->show();
  window->show_imports();
  QCoreApplication::sendPostedEvents();
  benchmark::DoNotOptimize(window->grab());
  return window;
}

void close_page(std::unique_ptr<main_window::MainWindow> window) {
  window.reset();
  prefs::set_reader(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

void BM_ImportsPageOpened(benchmark::State& state) {
  theme::apply_theme(qApp, theme::THEMES().front().id);
  Library with(IMPORTS), without(0);
  // Once each untimed: the fonts and the sheet's rules are warm for both.
  {
    std::unique_ptr<main_window::MainWindow> window = open_page(with);
    std::printf("at the first paint: %zu columns and %zu rows built\n", window->findChildren<ImportColumn*>().size(),
                window->findChildren<ItemRow*>().size());
    close_page(std::move(window));
  }
  close_page(open_page(without));
  for (auto _ : state) {
    std::unique_ptr<main_window::MainWindow> window;
    goal_table::timed("30 imports", [&] { window = open_page(with); });
    close_page(std::move(window));
    goal_table::timed("no imports", [&] { window = open_page(without); });
    close_page(std::move(window));
  }
}
BENCHMARK(BM_ImportsPageOpened)->Iterations(12)->Unit(benchmark::kMillisecond);

void print_goals() {
  goal_table::header("Imports page opened in the window, until painted");
  goal_table::goal("30 imports of 500 items", "30 imports", "the same library, no imports", "no imports", "<= 1.5x");
}

}  // namespace

int main(int argc, char** argv) { return app_goal_main::run_with_widgets(argc, argv, print_goals); }

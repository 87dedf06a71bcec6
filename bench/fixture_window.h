// The real main window over a fixture library of its own (twenty lists), shown and settled, in a
// temporary folder removed with it.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "main_thread_beats.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/support/library_fixture.h"
#include "windows/main_window.h"

namespace fixture_window {

// Fixtures that overlap must be destroyed in reverse order of creation, since each one puts back
// the path function it found when it was built.
struct FixtureWindow {
  std::filesystem::path dir;
  store::DatabasePathFn previous;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<main_window::MainWindow> window;
  std::vector<std::string> lists;

  FixtureWindow(int tasks, const std::string& prefix) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    previous = store::set_database_path([this] { return dir / "velora.db"; });
    store = std::make_unique<store::Store>();
    prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    lists = library_fixture::fill(*store, {20, tasks}).genre_ids;
    window = std::make_unique<main_window::MainWindow>(*store);
    window->show();
    // Runs the event loop for 800 ms so work queued by showing the window is not counted in a
    // caller's first measurement.
    main_thread_beats::run_events_for(800);
  }
  ~FixtureWindow() {
    // Teardown runs backwards: the window was built on the store, and the prefs reader
    // dereferences it, so both go before the store does.
    window.reset();
    prefs::set_reader(nullptr);
    store.reset();
    store::set_database_path(previous);
    // With an error code a failed removal is ignored; a throw from this destructor would end the
    // process.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The path and prefs lambdas capture this, so the object must stay at one address.
  FixtureWindow(const FixtureWindow&) = delete;
  FixtureWindow& operator=(const FixtureWindow&) = delete;
};

}  // namespace fixture_window

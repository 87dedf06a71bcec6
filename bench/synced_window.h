// A new library with the real main window shown over it, as the program builds it without an
// account gate, and a cloud controller over the REST transport holding a session of one of the
// test backend's accounts: what a signed-in program is, for the sync benchmarks.
#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <memory>
#include <string>

#include "cloud/controller/controller.h"
#include "cloud/sync/engine.h"
#include "seam/store.h"
#include "main_thread_beats.h"
#include "sync_backend.h"
#include "system/prefs.h"
#include "temp_library.h"
#include "windows/main_window.h"

namespace cloud::controller {

struct ControllerTestAccess {
  static void hold(CloudController& c, SessionPtr session) { c.hold(std::move(session), nullptr); }
};

}  // namespace cloud::controller

namespace synced_window {

// A new library in a folder of its own.
struct NewLibrary : bench_library::TempLibrary {
  NewLibrary() : TempLibrary("orvane-bench-synced") {}
  std::filesystem::path file() const { return dir / "velora.db"; }
};

// The same with its window shown.
struct ShownLibrary : NewLibrary {
  store::DatabasePathFn previous;
  std::unique_ptr<main_window::MainWindow> window;

  ShownLibrary() {
    previous = store::set_database_path([path = file()] { return path; });
    prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    window = std::make_unique<main_window::MainWindow>(*store);
    window->show();
    // Painted and its fade-in over before any sync starts, as a window whose tasks are shown.
    main_thread_beats::run_events_for(500);
  }
  ~ShownLibrary() {
    window.reset();
    prefs::set_reader(nullptr);
    store::set_database_path(previous);
  }
};

// The controller of `s`, signed in to `a` with no live channel: it syncs when asked.
inline std::unique_ptr<cloud::controller::CloudController> controller(store::Store& s,
                                                                      const sync_backend::Backend::Account& a) {
  namespace ctl = cloud::controller;
  sync_backend::Backend& b = sync_backend::backend();
  ctl::ControllerOptions options;
  options.listener_factory = ctl::ListenerFactory{};
  const std::string url = b.gateway->url();
  options.transport_factory = [url](const std::string& token) -> std::unique_ptr<cloud::engine::Transport> {
    return std::make_unique<cloud::SupabaseTransport>(cloud::SupabaseTransport({url, "bench-key"}, token));
  };
  auto c = std::make_unique<ctl::CloudController>(s, std::move(options));
  auto session = std::make_shared<ctl::Session>();
  session->access_token = a.token;
  session->user_id = a.id;
  session->email = "first-sync@example.com";
  session->expires_at = 4e9;
  ctl::ControllerTestAccess::hold(*c, session);
  return c;
}

}  // namespace synced_window

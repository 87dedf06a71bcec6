// The window that asks for a sign-in, over a recording controller: the log-in page, the success
// hold, the terms, the wait for the name on the restoring panel, the name page, and the hand-off
// into the app halfway.
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "cloud/sign_in/profile.h"
#include "shell/terms.h"
#include "system/prefs.h"
#include "tests/screenshots/screenshot_states.h"
#include "tests/support/library_fixture.h"
#include "tests/support/recording_cloud.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/terms_page.h"
#include "windows/auth_gate.h"
#include "windows/main_window.h"

namespace shots {

namespace {

// Gives each call a path of its own (gated-1.db, then gated-2.db) in one temporary folder that
// lasts as long as the process. A terms acceptance or pending name written for one picture
// therefore can't show up in the next.
std::string next_gated_library() {
  static QTemporaryDir folder;
  static int n = 0;
  return QDir(folder.path()).filePath(QStringLiteral("gated-%1.db").arg(++n)).toStdString();
}

// `prepare` sets the controller and the library before the window reads them; `then` runs once
// the window shows.
QWidget* gated(const std::function<void(app_testing::RecordingCloud&, store::Store&)>& prepare,
               const std::function<void(main_window::MainWindow&, app_testing::RecordingCloud&)>& then = {}) {
  const std::string path = next_gated_library();
  // Must come before the Store is made: its constructor takes no path, so the location is handed
  // over here.
  store::set_database_path([path] { return std::filesystem::path(path); });
  auto* store = new store::Store;
  library_fixture::fill(*store, {6, 60});
  prefs::set_reader([store](const std::string& key) { return store->get_meta(key); });
  auto* cloud = new app_testing::RecordingCloud;
  // Set ahead of `prepare`, so a state can still override it.
  cloud->restored_now = true;
  if (prepare) prepare(*cloud, *store);
  main_window::MainWindowOptions options;
  options.require_login = true;
  auto* window = new main_window::MainWindow(*store, cloud, options);
  // The window now owns the store. Qt emits destroyed before it deletes children, so the reader
  // below is cleared while the store it points to still exists.
  store->setParent(window);
  QObject::connect(window, &QObject::destroyed, [cloud] {
    prefs::set_reader({});
    // Deferred to the event loop, so the controller outlives the rest of the window's teardown.
    cloud->deleteLater();
  });
  // `then` is copied because the reference parameter is gone when the timer fires. With the window
  // as context, the call is dropped if the window dies first.
  if (then) QTimer::singleShot(0, window, [window, cloud, then] { then(*window, *cloud); });
  return window;
}

// Leaves neither the terms nor the name to be asked for, so a sign-in can go straight through.
void settled(store::Store& store) {
  terms::mark_accepted(store, "2026-12-01T09:00:00+00:00");
  profile::set_pending(store, "Ada");
}

}  // namespace

void add_gated_window_states(Registry& states) {
  states.push_back({QStringLiteral("gated-login"), false, [] { return gated({}); }, false, 900});
  states.push_back({QStringLiteral("gated-success"), false,
                    [] {
                      return gated([](auto&, store::Store& s) { settled(s); },
                                   [](auto&, app_testing::RecordingCloud& c) {
                                     // Signing in here rather than in `prepare` lets the window
                                     // start signed out and see the change happen.
                                     c.change([](app_testing::RecordingCloud& r) { r.signed_in_now = true; });
                                   });
                    },
                    false, 400});
  states.push_back({QStringLiteral("gated-terms"), false, [] {
                      // The store is left without an acceptance, so the terms are what a signed-in
                      // user meets first.
                      return gated([](app_testing::RecordingCloud& c, store::Store&) { c.signed_in_now = true; });
                    }});
  states.push_back({QStringLiteral("gated-checking"), false, [] {
                      return gated([](app_testing::RecordingCloud& c, store::Store& s) {
                        terms::mark_accepted(s, "2026-12-01T09:00:00+00:00");
                        c.signed_in_now = true;
                        // The one difference from gated-name below, which reaches the name page
                        // without it.
                        c.fetch_answer = true;
                      });
                    },
                    false, 900});
  states.push_back({QStringLiteral("gated-name"), false, [] {
                      return gated([](app_testing::RecordingCloud& c, store::Store& s) {
                        terms::mark_accepted(s, "2026-12-01T09:00:00+00:00");
                        c.signed_in_now = true;
                      });
                    }});
  // Accept on the terms page starts the hand-off; the picture is taken partway through it.
  states.push_back({QStringLiteral("gated-handoff"), false,
                    [] {
                      return gated(
                          [](app_testing::RecordingCloud& c, store::Store& s) {
                            // With a name already pending, the terms are the last thing asked, and
                            // accepting them leads into the app instead of the name page.
                            profile::set_pending(s, "Ada");
                            c.signed_in_now = true;
                          },
                          [](main_window::MainWindow& w, auto&) {
                            // Fires 150 ms in, against a wait of 450 ms for the picture, which
                            // leaves the hand-off roughly 300 ms to run.
                            QTimer::singleShot(150, &w, [&w] {
                              w.terms_page()->agree->setChecked(true);
                              // Emitted directly, without a click on the button, so the box is
                              // ticked by hand first to match.
                              emit w.terms_page()->accepted();
                            });
                          });
                    },
                    false, 450});
}

}  // namespace shots

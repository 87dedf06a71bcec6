// The update controller's checks: the quiet gap on an injected clock, the refusals, busy until
// the clean-up, the Store package's path and the panel's visibility.
#include <QApplication>

#include <atomic>

#include "tests/windows/update/update_controller_test_support.h"
#include "updates/feed_document.h"

namespace {

using namespace update_controller_test;
using update_dialog::ControllerOptions;
using update_dialog::UpdateController;

// Records what the result handlers saw and where Store checks went; the results go no further,
// so a manual check's message box never waits for an answer here.
class RecordingController : public UpdateController {
 public:
  using UpdateController::UpdateController;
  // One entry for each result, read inside the handler. True means the result was handled before
  // the controller's clean-up, so code in a handler still sees a busy controller.
  std::vector<bool> busy_at_result;
  std::vector<bool> store_checks;
  int installs_if_ready = 0;

 protected:
  void _on_finished(std::optional<updates::UpdateInfo>, std::optional<bool>, updates::FeedMiss) override {
    busy_at_result.push_back(busy());
  }
  void _on_failed(const QString&) override {
    busy_at_result.push_back(busy());
  }
  void _check_store(bool manual) override { store_checks.push_back(manual); }
  void _install_if_ready() override { ++installs_if_ready; }
};

// Stands in for a parent window that can hide to the background. The Store test emits the signal
// by hand and expects the controller to answer with _install_if_ready.
class WindowWithTray : public QWidget {
  Q_OBJECT
 signals:
  void hidden_to_background();
};

class UpdateControllerCheck : public ControllerTest {
 protected:
  // Fills in just the options a test left empty, so a test can replace the fetch and keep the
  // injected clock. Without a parent the fixture makes and owns a plain window; a parent passed in
  // stays the caller's and must outlive the controller.
  RecordingController& make_recording(ControllerOptions options = {}, QWidget* parent = nullptr) {
    // The old controller goes before the library it refers to and the window that is its parent
    // are replaced below.
    controller.reset();
    library = std::make_unique<store::Store>();
    if (!parent) {
      window = std::make_unique<QWidget>();
      parent = window.get();
    }
    if (!options.clock) options.clock = [this] { return now; };
    if (!options.resolve_feed) options.resolve_feed = [] { return std::string("file:///nonexistent/feed.json"); };
    if (!options.fetch)
      options.fetch = [gate = gate](const std::string&, std::stop_token) {
        // The fetch blocks here, off the test's thread, until a test opens the gate. That holds a
        // check in its running state for as long as the test needs.
        gate->wait();
        return updates::FeedAnswer{};
      };
    auto* c = new RecordingController(parent, *library, std::move(options));
    controller.reset(c);
    return *c;
  }
};

TEST_F(UpdateControllerCheck, AutomaticChecksKeepTheQuietGapAndManualOnesRestartIt) {
  // Atomic because the fetch raises it on the check's thread while the test reads it.
  std::atomic<int> fetches{0};
  ControllerOptions options;
  options.fetch = [&](const std::string& url, std::stop_token) {
    EXPECT_EQ(url, "file:///nonexistent/feed.json");
    ++fetches;
    return updates::FeedAnswer{};
  };
  RecordingController& c = make_recording(options);
  // The times are absolute and the rows build on each other, so their order matters. The manual
  // check at 4700 moves the next automatic one to 4700 + 3600 = 8300; counted from 4600 it would
  // have been due at 8200, and the row at 8299 would have run.
  struct Step {
    double at;
    bool manual;
    bool runs;
  };
  const Step steps[] = {
      {1000, false, true},  // the first automatic check of a run
      {4599, false, false}, {4600, false, true},  // 3599 s: none; 3600 s: one
      {4700, true, true},                         // manual inside the gap
      {8299, false, false}, {8300, false, true},  // the gap counts from the manual one
  };
  int expected = 0;
  double last = 0.0;
  for (const Step& step : steps) {
    now = step.at;
    c.check(step.manual);
    if (step.runs) {
      ++expected;
      last = step.at;
      EXPECT_TRUE(c.busy()) << step.at;
      EXPECT_EQ(c._manual, step.manual);
      // The check has to end before the next row, which would otherwise be refused for being busy
      // and not for the gap.
      ASSERT_TRUE(settle([&] { return !c.busy(); })) << step.at;
    } else {
      EXPECT_FALSE(c.busy()) << step.at;
    }
    EXPECT_EQ(fetches.load(), expected) << step.at;
    // A refused check leaves the time alone. If it were stored, frequent automatic attempts would
    // keep pushing the next allowed check away.
    EXPECT_EQ(c._last_check, last) << step.at;
  }
  // busy held while each result was handled; the clean-up came after.
  EXPECT_EQ(c.busy_at_result, std::vector<bool>(expected, true));
}

TEST_F(UpdateControllerCheck, ARunningCheckACriticalUpdateOrAnInstallRefusesEveryCheck) {
  RecordingController& c = make_recording();
  c.check(false);
  ASSERT_TRUE(c.busy());
  ASSERT_TRUE(settle([&] { return gate->arrived() == 1; }));
  // Two hours, twice the quiet gap, so that the running check is the sole reason left for a
  // refusal. The unchanged _last_check then shows that even the manual call was dropped before it
  // could restart the gap.
  now += 7200;
  c.check(true);
  c.check(false);
  EXPECT_EQ(c._last_check, 1000.0);
  gate->open();
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  EXPECT_EQ(gate->arrived(), 1);
  EXPECT_EQ(c.busy_at_result, std::vector<bool>{true});

  // Both holds are cleared before one is set, so each pass tests one reason by itself: the
  // critical update first, then the install.
  for (int hold = 0; hold < 2; ++hold) {
    c._critical.reset();
    c._installing.reset();
    (hold == 0 ? c._critical : c._installing) = entry();
    now += 7200;
    c.check(true);
    c.check(false);
    EXPECT_FALSE(c.busy()) << hold;
    EXPECT_EQ(c._last_check, 1000.0) << hold;
  }
}

TEST_F(UpdateControllerCheck, AFailedFetchIsHandledWhileStillBusy) {
  ControllerOptions options;
  // The exception is thrown off the test's thread and has to come back as a handled result. One
  // entry in the list shows that one handler ran, and its value that busy() had not yet been
  // cleared.
  options.fetch = [](const std::string&, std::stop_token) -> updates::FeedAnswer {
    throw updates::FeedError("The feed is not an object.");
  };
  RecordingController& c = make_recording(options);
  c.check(true);
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  EXPECT_EQ(c.busy_at_result, std::vector<bool>{true});
}

TEST_F(UpdateControllerCheck, AStorePackageSendsEveryCheckToTheStore) {
  WindowWithTray tray_window;
  ControllerOptions options;
  options.is_store_package = [] { return true; };
  options.fetch = [](const std::string&, std::stop_token) -> updates::FeedAnswer {
    ADD_FAILURE() << "the feed was read";
    return {};
  };
  RecordingController& c = make_recording(options, &tray_window);
  c.check(false);
  c.check(true);
  // On the feed path this entry refuses a check, as an earlier test shows. Here the third check
  // still reaches _check_store, and _last_check stays at 0 because Store checks keep no quiet gap.
  c._critical = entry();
  c.check(false);
  EXPECT_EQ(c.store_checks, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(c.busy());
  EXPECT_EQ(c._last_check, 0.0);
  ASSERT_NE(c._store_timer, nullptr);
  EXPECT_TRUE(c._store_timer->isActive());
  // In milliseconds: 3 hours, repeating.
  EXPECT_EQ(c._store_timer->interval(), 10800000);
  EXPECT_FALSE(c._store_timer->isSingleShot());
  emit tray_window.hidden_to_background();
  EXPECT_EQ(c.installs_if_ready, 1);
  // Fires the timer by the signal's name, since QTimer's timeout is a private signal that other
  // code can't emit. The fourth Store check arrives without a wait.
  QMetaObject::invokeMethod(c._store_timer, "timeout");
  EXPECT_EQ(c.store_checks.size(), 4u);
  // tray_window is a local and dies before the fixture's clean-up. As the parent it would delete
  // the controller while the fixture's pointer still held it, so the controller goes first.
  controller.reset();
}

TEST_F(UpdateControllerCheck, APlainParentIsAcceptedOnAStorePackageAndTheFeedPathHasNoStoreTimer) {
  ControllerOptions store_options;
  store_options.is_store_package = [] { return true; };
  // The default window has no hidden_to_background signal, and construction must cope with that.
  RecordingController& on_store = make_recording(store_options);
  EXPECT_NE(on_store._store_timer, nullptr);
  // This call destroys the controller behind on_store, so that reference must not be used from
  // here on.
  RecordingController& plain = make_recording();
  EXPECT_EQ(plain._store_timer, nullptr);
  EXPECT_FALSE(plain._retry_timer->isActive());
  EXPECT_TRUE(plain._retry_timer->isSingleShot());
  EXPECT_EQ(plain._countdown->interval(), 1000);
  EXPECT_EQ(plain._sheet_timer->interval(), 400);
  EXPECT_FALSE(plain._countdown->isActive() || plain._sheet_timer->isActive());
}

TEST_F(UpdateControllerCheck, ThePanelIsVisibleOnlyWhileItExistsAndShows) {
  RecordingController& c = make_recording();
  window->resize(800, 600);
  // A child widget counts as visible only when its ancestors are shown, so without this the later
  // check for a visible panel would fail.
  window->show();
  EXPECT_FALSE(c.panel_visible());
  EXPECT_EQ(c.panel(), nullptr);
  auto* panel = new update_panel::UpdatePanel(window.get());
  c._panel_widget = panel;
  panel->show();
  EXPECT_TRUE(c.panel_visible());
  // The panel is deleted behind the controller's back and _panel_widget is not touched, so the
  // controller has to notice the deletion itself.
  delete panel;
  EXPECT_FALSE(c.panel_visible());
  EXPECT_EQ(c.panel(), nullptr);
}

TEST_F(UpdateControllerCheck, TheQuitWaitStopsACheckBlockedOnTheFeed) {
  ControllerOptions options;
  options.fetch = [](const std::string&, std::stop_token stop) -> updates::FeedAnswer {
    std::mutex m;
    std::condition_variable_any woken;
    std::unique_lock lock(m);
    // The predicate stays false, so nothing but a stop request ends this wait. A quit wait that
    // merely waited, without asking for a stop, would run into its 3000 ms limit.
    woken.wait(lock, stop, [] { return false; });
    return {};
  };
  RecordingController& c = make_recording(options);
  c.check(false);
  ASSERT_TRUE(c.busy());
  EXPECT_TRUE(update_dialog::wait_for_threads(3000));
  // The thread has ended, but its result still has to be handled on this thread, so the event loop
  // must run before busy() clears.
  ASSERT_TRUE(settle([&] { return !c.busy(); }));
  EXPECT_EQ(c.busy_at_result, std::vector<bool>{true});
}

}  // namespace

#include "test_update_controller.moc"

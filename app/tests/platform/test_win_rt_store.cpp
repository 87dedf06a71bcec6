// The Microsoft Store backend's rules over a recording Store, and what it does off Windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store_updates.h"
#include "platform/win_rt_store.h"

namespace {

using store_updates::OverallState;
using store_updates::StoreRequest;
using store_updates::StoreUpdate;

// A Store whose answers each test sets, counting every request.
class RecordingStore : public store_updates::StoreServices {
 public:
  // Kept outside the store because the backend owns the RecordingStore through a unique_ptr; a
  // test changes answers and reads counts here after handing the store over.
  struct State {
    std::vector<StoreUpdate> found;
    bool check_fails = false;
    bool silent = true;
    bool silent_fails = false;
    std::optional<OverallState> result = OverallState::Completed;
    bool window_init_loads = true;
    bool hook_attaches = true;
    std::vector<double> events;  // progress values each request reports
    std::map<std::string, int> calls;
    std::vector<std::vector<void*>> lists_run;  // the handles of each request's list
    std::vector<std::string> order;             // the requests in order, windows included
  };
  // Holds a reference only, so the State must outlive every store built on it.
  explicit RecordingStore(State& state) : s(state) {}

  Context context() override {
    ++s.calls["context"];
    return std::make_shared<int>(1);
  }
  std::vector<StoreUpdate> available_updates(const Context&) override {
    ++s.calls["updates"];
    if (s.check_fails) throw std::runtime_error("the Store is down");
    return s.found;
  }
  // Throws before answering when silent_fails is set, which a check must turn into "not silent"
  // instead of failing.
  bool can_silently_download(const Context&) override {
    if (s.silent_fails) throw std::runtime_error("no such property");
    return s.silent;
  }
  // Notes the request before answering, so a run that ends without a result is still counted.
  // Handles are kept as raw addresses, enough to tell which updates were passed and in what order.
  std::optional<OverallState> run(const Context&, StoreRequest request, const std::vector<StoreUpdate>& updates,
                                  const store_updates::ProgressHook* hook) override {
    ++s.calls["run"];
    s.order.push_back("run " + std::to_string(static_cast<int>(request)));
    std::vector<void*> handles;
    for (const auto& u : updates) handles.push_back(u.handle.get());
    s.lists_run.push_back(handles);
    s.calls[hook ? "hooked" : "unhooked"]++;
    if (hook) {
      if (!s.hook_attaches) {
        // Reports that progress can't be had and still goes on to return the result: missing
        // progress must not fail the request.
        hook->unavailable("no progress handlers here");
      } else {
        for (double v : s.events) hook->event([v] { return v; });
        // After the set values comes one more event whose reader throws, so each hooked run with
        // handlers also tests that a bad event is swallowed.
        hook->event([]() -> double { throw std::runtime_error("the status has no progress"); });
      }
    }
    return s.result;
  }
  void load_window_initialization() override {
    ++s.calls["load window"];
    if (!s.window_init_loads) throw std::runtime_error("no IInitializeWithWindow");
  }
  // Goes into the same list as the runs, so a test can see that the window was set before the
  // request began.
  void initialize_with_window(const Context&, std::intptr_t hwnd) override {
    s.order.push_back("window " + std::to_string(hwnd));
  }

 private:
  State& s;
};

// Sends a check the way the store updater does, queued to the receiver's thread.
class CheckRelay : public QObject {
  Q_OBJECT
 signals:
  void checked(const store_updates::StoreCheck& check);
};

// Each call makes a new handle, so two updates with equal fields still differ by address.
StoreUpdate update(bool mandatory, std::optional<std::array<std::uint16_t, 4>> version) {
  return {std::make_shared<int>(0), mandatory, version};
}

class WinRTStoreTest : public ::testing::Test {
 protected:
  // Declared before the store, so it is built first and destroyed last, as the store refers to it.
  RecordingStore::State state;
  store_updates::WinRTStore store{std::make_unique<RecordingStore>(state)};
};

TEST_F(WinRTStoreTest, ACheckThatFindsNothing) {
  state.silent = true;
  EXPECT_EQ(store.check(), (store_updates::StoreCheck{0, false, true, ""}));
  state.silent = false;
  EXPECT_EQ(store.check(), (store_updates::StoreCheck{0, false, false, ""}));
  EXPECT_EQ(store.download(), "failed");
  EXPECT_EQ(state.calls["run"], 0);
}

TEST_F(WinRTStoreTest, ACheckReadsFlagsAndTheFirstVersion) {
  state.found = {update(false, std::array<std::uint16_t, 4>{1, 7, 6, 0}), update(true, std::nullopt)};
  EXPECT_EQ(store.check(), (store_updates::StoreCheck{2, true, true, "1.7.6"}));
  // The version comes from the first update alone: it has none, so the text stays empty although
  // the second carries 2.0.0.9.
  state.found = {update(false, std::nullopt), update(false, std::array<std::uint16_t, 4>{2, 0, 0, 9})};
  state.silent_fails = true;
  EXPECT_EQ(store.check(), (store_updates::StoreCheck{2, false, false, ""}));
  // Two checks share one context, which is asked for once and kept.
  EXPECT_EQ(state.calls["context"], 1);
}

TEST_F(WinRTStoreTest, AFailingCheckRaisesAndKeepsTheEarlierList) {
  state.found = {update(false, std::nullopt)};
  store.check();
  // Taken before clear() drops the test's own copy; the address is only compared, never read
  // through.
  const void* kept = state.found.front().handle.get();
  state.found.clear();
  state.check_fails = true;
  EXPECT_THROW(store.check(), std::runtime_error);
  // The download still runs with the list of the check that succeeded, since the failed one did
  // not replace it.
  EXPECT_EQ(store.download(), "completed");
  ASSERT_EQ(state.lists_run.size(), 1u);
  EXPECT_EQ(state.lists_run.front(), std::vector<void*>{const_cast<void*>(kept)});
}

TEST_F(WinRTStoreTest, OperationsWithoutUpdatesNeverAskTheStore) {
  EXPECT_EQ(store.download(), "failed");
  EXPECT_EQ(store.install_silently(), "failed");
  // With nothing to install, install() answers "completed" where the two silent operations answer
  // "failed".
  EXPECT_EQ(store.install(0), "completed");
  store.check();
  EXPECT_EQ(store.download(), "failed");
  EXPECT_EQ(store.install_silently(), "failed");
  EXPECT_EQ(store.install(7), "completed");
  EXPECT_EQ(state.calls["run"], 0);
  // The list also records windows, so this shows that install(7) without updates sets no window
  // either.
  EXPECT_TRUE(state.order.empty());
}

TEST_F(WinRTStoreTest, EachRequestGetsTheWholeListAndItsStateMapsToAText) {
  state.found = {update(false, std::nullopt), update(true, std::nullopt), update(false, std::nullopt)};
  store.check();
  const std::vector<void*> list{state.found[0].handle.get(), state.found[1].handle.get(), state.found[2].handle.get()};
  const std::pair<std::optional<OverallState>, const char*> states[] = {
      {OverallState::Completed, "completed"},
      {OverallState::Canceled, "canceled"},
      {OverallState::Error, "failed"},
      {OverallState::Other, "failed"},
  };
  for (const auto& [overall, text] : states) {
    state.result = overall;
    EXPECT_EQ(store.download(), text);
    EXPECT_EQ(store.install_silently(), text);
    EXPECT_EQ(store.install(0), text);
  }
  // The first round fills entries 0 to 2, one for each operation; install(0) adds no window entry
  // that would shift them.
  EXPECT_EQ(state.order.front(), "run " + std::to_string(static_cast<int>(StoreRequest::SilentDownload)));
  EXPECT_EQ(state.order[1], "run " + std::to_string(static_cast<int>(StoreRequest::SilentDownloadAndInstall)));
  EXPECT_EQ(state.order[2], "run " + std::to_string(static_cast<int>(StoreRequest::DownloadAndInstall)));
  for (const auto& run : state.lists_run) EXPECT_EQ(run, list);
  // No result at all is raised as an error, unlike OverallState::Error, which becomes "failed".
  state.result.reset();
  EXPECT_THROW(store.download(), std::runtime_error);
  EXPECT_EQ(state.calls["context"], 1);
}

TEST_F(WinRTStoreTest, InstallInitialisesTheWindowOnlyForAHandle) {
  state.found = {update(false, std::nullopt)};
  store.check();
  store.install(0);
  EXPECT_EQ(state.order, std::vector<std::string>{"run 2"});
  state.order.clear();
  store.install(7);
  EXPECT_EQ(state.order, (std::vector<std::string>{"window 7", "run 2"}));
  state.window_init_loads = false;
  // The same store installed with this handle just before, so the earlier successful load does not
  // spare it a new one.
  EXPECT_THROW(store.install(7), std::runtime_error);
  store_updates::WinRTStore fresh{std::make_unique<RecordingStore>(state)};
  // Fails even with no handle and no updates, so the load comes before both of those are looked
  // at.
  EXPECT_THROW(fresh.install(0), std::runtime_error);
}

TEST_F(WinRTStoreTest, ProgressPassesRawValuesAndSurvivesAThrowingCallable) {
  state.found = {update(false, std::nullopt)};
  store.check();
  // 1.25 lies above 1 on purpose: values must arrive unclamped.
  state.events = {0.25, 0.5, 1.25};
  EXPECT_EQ(store.download(), "completed");
  EXPECT_EQ(state.calls["unhooked"], 1);

  std::vector<double> seen;
  int calls = 0;
  // The callable throws on its second call, at 0.5; the download goes on, and the third value
  // still arrives, leaving 0.25 and 1.25.
  EXPECT_EQ(store.download([&](double v) {
              if (++calls == 2) throw std::runtime_error("the emitter broke");
              seen.push_back(v);
            }),
            "completed");
  EXPECT_EQ(seen, (std::vector<double>{0.25, 1.25}));

  state.hook_attaches = false;
  EXPECT_EQ(store.install_silently([](double) {}), "completed");
  // The download with a callable and this install were hooked; the first download, without one,
  // passed no hook.
  EXPECT_EQ(state.calls["hooked"], 2);
}

TEST(StoreUpdates, ACheckPassesThroughAQueuedSignal) {
  const store_updates::StoreCheck sent{3, true, false, "1.8.0"};
  EXPECT_EQ(sent, (store_updates::StoreCheck{3, true, false, "1.8.0"}));
  EXPECT_NE(sent, (store_updates::StoreCheck{3, true, true, "1.8.0"}));
  CheckRelay relay;
  store_updates::StoreCheck got;
  QObject::connect(&relay, &CheckRelay::checked, &relay, [&](const store_updates::StoreCheck& c) { got = c; },
                   Qt::QueuedConnection);
  emit relay.checked(sent);
  // A queued call waits for the event loop, so nothing has arrived yet; a direct connection would
  // fail here.
  EXPECT_EQ(got, store_updates::StoreCheck{});
  QCoreApplication::processEvents();
  EXPECT_EQ(got, sent);
}

TEST(StoreUpdates, OffWindowsTheStoreIsUnavailableAndRestartsDoNothing) {
  store_updates::WinRTStore store;
  try {
    store.check();
    // Without this a check that returned normally would pass the test unnoticed.
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The Microsoft Store isn't available here.");
  }
  // These have no result to compare; the test asks only that they return without throwing.
  store_updates::ask_windows_to_restart_after_update();
  store_updates::ask_windows_to_restart_after_update(true);
  store_updates::forget_restart();
  EXPECT_EQ(store_updates::BACKGROUND_ARG, "--background");
}

}  // namespace

#include "test_win_rt_store.moc"

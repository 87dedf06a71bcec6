// The controller object: what a new one holds and touches, its timers, the relays that carry a
// worker's answer to the main thread, and a worker that outlives the controller.
#include <gtest/gtest.h>

#include <pthread.h>

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/cloud/controller/controller_test_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/support/fake_core.h"

namespace {

using namespace controller_testing;
namespace ctl = cloud::controller;

class ControllerObject : public ::testing::Test {
 protected:
  // Destroyed after the test's local controllers, which refer to its store, scheduler and session
  // places.
  ControllerParts parts;
};

TEST_F(ControllerObject, ANewControllerHoldsItsFirstValuesAndTouchesNothing) {
  fake_core::Scope fake;
  // Made here rather than by make(), so whatever opening the library logs is already counted in
  // `seen`, and only making the controller could raise it.
  parts.store = std::make_unique<store::Store>(parts.library());
  const std::size_t seen = fake.control.log.size();
  const auto c = parts.make();

  EXPECT_EQ(fake.control.log.size(), seen) << "no command reached the library";
  EXPECT_TRUE(parts.keychain->calls.empty()) << "the saved sign-in was not read";
  EXPECT_FALSE(std::filesystem::exists(parts.session_file()));
  EXPECT_TRUE(parts.scheduler.active().empty()) << "no timer runs";
  EXPECT_EQ(parts.scheduler.pending_shots(), 0u);
  EXPECT_TRUE(parts.opened.empty());

  // Each flag goes with its name, so a failure tells which one was set; EXPECT lets the loop go on
  // to the rest.
  for (const auto& [name, value] : std::vector<std::pair<const char*, bool>>{
           {"restored", c->restored()},
           {"verifying", c->verifying()},
           {"syncing", c->syncing()},
           {"signing_in", c->signing_in()},
           {"deleting", c->deleting()},
           {"changing_sign_ins", c->changing_sign_ins()},
           {"live", c->live()},
           {"resting", c->resting()},
           {"offline", c->offline()},
           {"signed_in", c->signed_in()},
           {"has_error", c->has_error()},
           {"_applying", Access::applying(*c)},
           {"_again", Access::again(*c)},
           {"_profile_loading", Access::profile_loading(*c)},
           {"_name_sending", Access::name_sending(*c)},
           {"_terms_sending", Access::terms_sending(*c)},
           {"_profile_waiting", Access::profile_waiting(*c)},
           {"_cancel", Access::cancel_set(*c)},
           {"_listener", Access::has_listener(*c)},
       }) {
    EXPECT_FALSE(value) << name;
  }
  EXPECT_EQ(c->reachable(), std::nullopt);
  EXPECT_EQ(c->sign_ins(), std::nullopt);
  EXPECT_EQ(c->last_sync(), std::nullopt);
  EXPECT_EQ(Access::profile_at(*c), std::nullopt);
  EXPECT_TRUE(c->connected().isEmpty());
  EXPECT_EQ(c->primary_provider(), "");
  EXPECT_EQ(c->server_terms_version(), "");
  EXPECT_EQ(c->error(), "");
  EXPECT_EQ(Access::generation(*c), 0);
  EXPECT_EQ(Access::provider_id_field(*c), "google");
  EXPECT_EQ(Access::session(*c), nullptr);
  EXPECT_EQ(Access::saved(*c), nullptr);
  EXPECT_EQ(Access::refreshed(*c), nullptr);
  EXPECT_EQ(c->store(), parts.store.get());
  EXPECT_EQ(&c->sessions(), parts.sessions.get()) << "a given store is kept";
}

TEST_F(ControllerObject, TheTimersExistStoppedWithTheirIntervals) {
  const auto c = parts.make();
  struct Case {
    const char* name;
    int interval;
    bool single;
  };
  for (const Case& want : {Case{"_poll", ctl::POLL_MS, false}, Case{"_debounce", ctl::DEBOUNCE_MS, true},
                           Case{"_live_debounce", ctl::LIVE_DEBOUNCE_MS, true},
                           Case{"_rest_timer", ctl::REST_AFTER_MS, true}, Case{"_profile_check", 0, true}}) {
    SCOPED_TRACE(want.name);
    const auto* timer = parts.scheduler.find(want.name);
    // Ends the test here on a missing timer, since the lines below dereference the pointer.
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), want.interval);
    EXPECT_EQ(timer->is_single_shot(), want.single);
    EXPECT_FALSE(timer->is_active());
  }
  EXPECT_EQ(ctl::REST_POLL_MS, 600000);
  // Compared with a literal, since the loop above uses the constant itself and would follow any
  // change to it; 600000 ms is ten minutes.
  EXPECT_EQ(ctl::REST_AFTER_MS, 600000);
  EXPECT_EQ(ctl::platform_id(), "linux");
  EXPECT_EQ(ctl::LOGGER_NAME, "velora.cloud.controller");
  EXPECT_EQ(ctl::ADOPT_MARKER, "adopt_after_delete");
}

TEST_F(ControllerObject, WithoutAStoreGivenOneIsMadeOnFirstUseAndKept) {
  // Stands before the controller because the store made on first use is expected to keep its file
  // in this object's support folder.
  shell_testing::ShellFolders folders;
  parts.store = std::make_unique<store::Store>(parts.library());
  ControllerOptions options;
  options.scheduler = &parts.scheduler;
  // Built directly, since make() would fill in a session store.
  CloudController c(*parts.store, std::move(options));
  EXPECT_FALSE(Access::has_session_store(c));
  cloud::auth::SessionStore& made = c.sessions();
  EXPECT_EQ(&c.sessions(), &made);
  ASSERT_NE(made.fallback(), nullptr);
  // The cast is unchecked: it relies on the default store's fallback being a FileBackend.
  EXPECT_EQ(static_cast<cloud::auth::FileBackend*>(made.fallback())->path(), folders.support() / "session.json");
}

TEST_F(ControllerObject, ALibraryChangeBeforeTheStartArmsNothing) {
  const auto c = parts.make();
  const std::string list = parts.store->genres().at(0).id;
  parts.store->add_task({.genre_id = list, .title = "Write the report"});
  EXPECT_TRUE(parts.scheduler.active().empty());
  // Twice the debounce time, so a debounce timer armed by the change would have run out and shown
  // up in fired().
  parts.scheduler.advance(ctl::DEBOUNCE_MS * 2);
  EXPECT_TRUE(parts.scheduler.fired().empty());
}

TEST_F(ControllerObject, ARelayFromAWorkerReachesItsSlotOnTheMainThreadLater) {
  const auto c = parts.make();
  StateCount states(*c);
  QThread* slot_thread = nullptr;
  // Connected without a receiver, this runs in whichever thread emits state_changed, so it tells
  // where the relay's slot ran.
  QObject::connect(c.get(), &CloudController::state_changed, [&] { slot_thread = QThread::currentThread(); });
  std::thread worker([&] { emit c->_online_checked(true); });
  // After the join the emit has returned, yet this thread has handled no events, so a queued
  // answer can't have been delivered; a direct call would show in the two checks below.
  worker.join();
  EXPECT_EQ(c->reachable(), std::nullopt) << "nothing runs inside the emitting call";
  EXPECT_EQ(states.count, 0);
  ASSERT_TRUE(settle_until([&] { return states.count == 1; }));
  EXPECT_EQ(c->reachable(), true);
  EXPECT_EQ(slot_thread, QThread::currentThread());
}

TEST_F(ControllerObject, AnAddressTheConnectWorkerRelaysOpensInTheBrowserOnTheMainThread) {
  const auto c = parts.make();
  std::thread worker([&] { emit c->_open_url(QStringLiteral("https://example.com/authorize?x=1")); });
  worker.join();
  EXPECT_TRUE(parts.opened.empty());
  // The open_browser that make() fills in adds to `opened` once the event loop here delivers the
  // queued signal.
  ASSERT_TRUE(settle_until([&] { return parts.opened.size() == 1; }));
  EXPECT_EQ(parts.opened[0], "https://example.com/authorize?x=1");
}

// A check that waits until the test lets it answer.
struct Gate {
  // Guards both `open` and `entered`. One condition variable serves the two, so each change
  // notifies all waiters and each waiter checks its own predicate.
  std::mutex mutex;
  std::condition_variable changed;
  // Not set back once released, so later callers pass straight through.
  bool open = false;
  int entered = 0;
  void enter_and_wait() {
    std::unique_lock lock(mutex);
    ++entered;
    // Wakes wait_entered() before this thread sleeps; the wait below then gives up the mutex, so
    // release() can take it.
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void wait_entered(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST_F(ControllerObject, AWorkerThatOutlivesItsControllerDropsItsAnswer) {
  // Held by shared pointers, as the worker may still use the gate and the flag after the
  // controller is gone.
  auto gate = std::make_shared<Gate>();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  ControllerOptions options;
  options.online_check = [gate, finished] {
    gate->enter_and_wait();
    finished->store(true);
    return true;
  };
  auto c = parts.make(std::move(options));
  c->check_online();
  // Makes sure the check is running before the controller is destroyed; otherwise the controller
  // could go with no worker inside the check.
  gate->wait_entered(1);
  // The check is still blocked here and release() comes later, so a destructor that waited for it
  // without a bound would hang.
  c.reset();
  gate->release();
  ASSERT_TRUE(settle_until([&] { return finished->load(); }));
  settle();  // under the sanitizers: no use of the freed controller
}

}  // namespace

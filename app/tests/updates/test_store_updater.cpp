// The Store package updater over a fake Store whose every request waits on a gate the test
// opens: one request at a time, a manual check never lost, failures as texts, progress on the
// main thread, the bounded wait at quit, a thread that will not start, and an updater deleted
// while its request runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/updates/fake_store_backend.h"
#include "updates/store_updater.h"

namespace {

using store_updates::StoreCheck;
using store_updates::StoreUpdater;

using store_updates_testing::FakeStore;

// Each thread's name recorded as it starts, and the restart requests in order.
struct RecordingStarter {
  std::shared_ptr<std::vector<std::string>> names = std::make_shared<std::vector<std::string>>();
  std::vector<std::string> restarts;  // "ask", "ask background", "forget"
  bool refuse = false;
  // The hooks read refuse and append to restarts through this, so a test can change refuse after
  // the updater is built, and this object must outlive the updater that holds the hooks.
  store_updates::StoreUpdaterHooks starter() {
    return {.thread_gate =
                [names = names, this](const std::string& name) {
                  names->push_back(name);
                  if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                },
            .ask_restart = [this](bool background) { restarts.push_back(background ? "ask background" : "ask"); },
            .forget_restart = [this] { restarts.push_back("forget"); }};
  }
};

class StoreUpdaterTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the updater goes before threads, whose address its
  // hooks carry. The spies come last because each needs a living updater to attach to.
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  RecordingStarter threads;
  std::unique_ptr<StoreUpdater> updater = std::make_unique<StoreUpdater>(nullptr, store, threads.starter());
  QSignalSpy checked{updater.get(), &StoreUpdater::checked};
  QSignalSpy check_failed{updater.get(), &StoreUpdater::check_failed};
  QSignalSpy installed{updater.get(), &StoreUpdater::installed};
  QSignalSpy downloaded{updater.get(), &StoreUpdater::downloaded};
  QSignalSpy progress{updater.get(), &StoreUpdater::progress};

  // Lets the running request end and waits for its one signal.
  void finish(QSignalSpy& spy) {
    // The gate stays open once opened, so later requests to the same store run straight through; a
    // test that needs another blocked request needs a new store.
    store->gate.open();
    ASSERT_TRUE(spy.wait(5000));
  }
};

TEST_F(StoreUpdaterTest, OneRequestAtATimeAndAManualCheckIsNeverLost) {
  struct Case {
    const char* what;
    bool first_is_download;  // else a check, started automatic
    bool later_manual;
    bool expect_manual_answer;
  };
  for (const Case& c : {Case{"automatic check while busy", false, false, false},
                        Case{"manual check during a check", false, true, true},
                        Case{"manual check during a download", true, true, true}}) {
    SCOPED_TRACE(c.what);
    // A new store brings a closed gate, and a new updater leaves the fixture's spies behind on the
    // old one, which is why the two spies below are local.
    store = std::make_shared<FakeStore>();
    updater = std::make_unique<StoreUpdater>(nullptr, store, threads.starter());
    QSignalSpy answers(updater.get(), &StoreUpdater::checked);
    QSignalSpy downloads(updater.get(), &StoreUpdater::downloaded);
    EXPECT_TRUE(c.first_is_download ? updater->download() : updater->check(false));
    EXPECT_TRUE(updater->busy());
    // A refused manual check isn't dropped: the updater keeps a pending mark, which the next check
    // answer carries.
    EXPECT_FALSE(updater->check(c.later_manual));
    EXPECT_FALSE(updater->download());
    EXPECT_EQ(updater->manual_pending(), c.later_manual);
    store->gate.open();
    // A download has no check answer to carry the mark, so it waits for the next check. In the
    // third case check(true) is refused during the download, check(false) starts afterwards, and
    // its answer still says manual.
    if (c.first_is_download) {
      ASSERT_TRUE(downloads.wait(5000));
      EXPECT_TRUE(answers.isEmpty());
      EXPECT_TRUE(updater->check(false));
    }
    ASSERT_TRUE(answers.wait(5000));
    // In the second case the check that was already running answers for both requests, with one
    // signal marked manual.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0][0].value<StoreCheck>(), store->answer);
    EXPECT_EQ(answers[0][1].toBool(), c.expect_manual_answer);
    EXPECT_FALSE(updater->manual_pending());
    EXPECT_FALSE(updater->busy());
  }
}

TEST_F(StoreUpdaterTest, FailuresArriveAsTextsAndFailedStates) {
  struct Case {
    FakeStore::Fail fail;
    QString text;
  };
  // An exception with a message passes it on, one with an empty message falls back to its type
  // name, and a thrown value outside std::exception has neither, so a fixed text is used.
  for (const Case& c : {Case{FakeStore::Fail::message, "Store offline"},
                        Case{FakeStore::Fail::empty_message, "std::runtime_error"},
                        Case{FakeStore::Fail::not_standard, "unknown error"}}) {
    SCOPED_TRACE(c.text.toStdString());
    store->fail = c.fail;
    // With the gate open the worker may finish before wait is called. The signal isn't lost,
    // because it is delivered through this thread's event loop, which runs inside wait.
    store->gate.open();
    check_failed.clear();
    ASSERT_TRUE(updater->check(true));
    ASSERT_TRUE(check_failed.wait(5000));
    EXPECT_EQ(check_failed[0][0].toString(), c.text);
    EXPECT_TRUE(check_failed[0][1].toBool());
  }
  store->fail = FakeStore::Fail::message;
  ASSERT_TRUE(updater->download());
  ASSERT_TRUE(downloaded.wait(5000));
  EXPECT_EQ(downloaded[0][0].toString(), "failed");
  updater->install(42);
  ASSERT_TRUE(installed.wait(5000));
  updater->install_silently(true);
  ASSERT_TRUE(installed.wait(5000));
  ASSERT_EQ(installed.size(), 2);
  EXPECT_EQ(installed[0][0].toString(), "failed");
  EXPECT_EQ(installed[1][0].toString(), "failed");
  EXPECT_FALSE(updater->busy());
  EXPECT_TRUE(checked.isEmpty());
}

TEST_F(StoreUpdaterTest, ReceiversSeeTheUpdaterIdleAndMayStartTheNextRequest) {
  std::vector<bool> busy_seen;
  bool download_started = false;
  // Starting a download inside the handler works because busy is cleared before the signal goes
  // out; cleared afterwards, download() would return false here.
  QObject::connect(updater.get(), &StoreUpdater::checked, [&] {
    busy_seen.push_back(updater->busy());
    download_started = updater->download();
  });
  QObject::connect(updater.get(), &StoreUpdater::downloaded, [&] { busy_seen.push_back(updater->busy()); });
  QObject::connect(updater.get(), &StoreUpdater::installed, [&] { busy_seen.push_back(updater->busy()); });
  ASSERT_TRUE(updater->check());
  finish(checked);
  EXPECT_TRUE(download_started);
  ASSERT_TRUE(downloaded.wait(5000));
  updater->install_silently(true);
  ASSERT_TRUE(installed.wait(5000));
  updater->install(9);
  ASSERT_TRUE(installed.wait(5000));
  EXPECT_EQ(busy_seen, (std::vector<bool>{false, false, false, false}));
  // The silent install asks for a background restart and the ordinary one for a plain restart; the
  // install at quit then withdraws the request.
  EXPECT_EQ(threads.restarts, (std::vector<std::string>{"ask background", "ask"}));
  updater->install_while_quitting(5.0);
  EXPECT_EQ(threads.restarts.back(), "forget");
  EXPECT_EQ(*threads.names, (std::vector<std::string>{"orvane-store-check", "orvane-store-download",
                                                      "orvane-store-install", "orvane-store-install",
                                                      "orvane-store-install-quit"}));
}

TEST_F(StoreUpdaterTest, ProgressArrivesUnchangedOnTheMainThreadAndNeverFromACheck) {
  // 1.25 is past 1.0, so clamping anywhere on the way would show in the third value.
  store->report = {0, 0.5, 1.25};
  std::vector<bool> on_main;
  QObject::connect(updater.get(), &StoreUpdater::progress,
                   [&] { on_main.push_back(QThread::currentThread() == qApp->thread()); });
  ASSERT_TRUE(updater->check());
  finish(checked);
  EXPECT_TRUE(progress.isEmpty());
  ASSERT_TRUE(updater->download());
  ASSERT_TRUE(downloaded.wait(5000));
  ASSERT_EQ(progress.size(), 3);
  EXPECT_EQ(progress[0][0].toDouble(), 0.0);
  EXPECT_EQ(progress[1][0].toDouble(), 0.5);
  EXPECT_EQ(progress[2][0].toDouble(), 1.25);
  EXPECT_EQ(on_main, (std::vector<bool>{true, true, true}));
  // A Store that reports nothing still answers.
  store->report.clear();
  progress.clear();
  updater->install(7);
  ASSERT_TRUE(installed.wait(5000));
  EXPECT_EQ(installed[0][0].toString(), "completed");
  EXPECT_TRUE(progress.isEmpty());
}

TEST_F(StoreUpdaterTest, InstallsWhileBusyDoNothing) {
  ASSERT_TRUE(updater->download());
  updater->install(1);
  updater->install_silently(true);
  // One name means the two refused installs never reached the thread gate, and the empty restart
  // list that they asked for no restart either.
  EXPECT_EQ(threads.names->size(), 1u);
  EXPECT_TRUE(threads.restarts.empty());
  finish(downloaded);
  // Delivers anything still posted to this thread, so the empty spy isn't just early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(installed.isEmpty());
  EXPECT_EQ(store->calls, 1);
}

TEST_F(StoreUpdaterTest, TheQuitWaitIsBoundedAndLeavesBusyAlone) {
  // The Store never answers: the wait ends at its limit, nothing is emitted.
  ASSERT_TRUE(updater->download());
  const auto t0 = std::chrono::steady_clock::now();
  // The quit install gets a thread of its own even while the download is still held at the gate,
  // so busy doesn't stop it as it stops install().
  updater->install_while_quitting(0.2);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(waited, 0.2);
  EXPECT_LT(waited, 0.5);
  // This is still the download's mark, which the quit install hasn't cleared.
  EXPECT_TRUE(updater->busy());
  EXPECT_EQ(threads.names->back(), "orvane-store-install-quit");
  EXPECT_EQ(threads.restarts, (std::vector<std::string>{"forget"}));
  const auto t1 = std::chrono::steady_clock::now();
  updater->install_while_quitting(0);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count(), 0.1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(installed.isEmpty());
  store->gate.open();
  ASSERT_TRUE(downloaded.wait(5000));
  EXPECT_TRUE(installed.isEmpty());
}

TEST_F(StoreUpdaterTest, AThreadThatWillNotStartLeavesTheUpdaterUsable) {
  threads.refuse = true;
  // The refused requests return false at once, but their failure still comes later through the
  // event loop: a spy's wait counts signals emitted after it begins, so one sent inside the call
  // would make it time out.
  store->gate.open();
  EXPECT_FALSE(updater->check(true));
  EXPECT_FALSE(updater->busy());
  ASSERT_TRUE(check_failed.wait(5000));
  EXPECT_TRUE(check_failed[0][1].toBool());
  EXPECT_FALSE(updater->download());
  ASSERT_TRUE(downloaded.wait(5000));
  EXPECT_EQ(downloaded[0][0].toString(), "failed");
  updater->install(3);
  ASSERT_TRUE(installed.wait(5000));
  EXPECT_EQ(installed[0][0].toString(), "failed");
  EXPECT_FALSE(updater->busy());
  updater->install_while_quitting(5.0);  // returns at once: nothing runs to wait for
  threads.refuse = false;
  EXPECT_TRUE(updater->check());
  ASSERT_TRUE(checked.wait(5000));
  // The count is 1 because the three refused starts and the quit install never reached the Store.
  EXPECT_EQ(store->calls, 1);
}

TEST_F(StoreUpdaterTest, AnUpdaterDeletedMidRequestReachesNoReceiver) {
  for (const bool during_progress : {false, true}) {
    SCOPED_TRACE(during_progress ? "during a progress report" : "during a check");
    auto fake = std::make_shared<FakeStore>();
    if (during_progress) fake->report = {0.25, 0.75};
    std::weak_ptr<FakeStore> alive = fake;
    auto doomed = std::make_unique<StoreUpdater>(nullptr, fake);
    int reached = 0;
    // Outlives the updater, so a missing signal can't be explained by the receiver's own end.
    QObject receiver;
    QObject::connect(doomed.get(), &StoreUpdater::downloaded, &receiver, [&] { ++reached; });
    QObject::connect(doomed.get(), &StoreUpdater::progress, &receiver, [&] { ++reached; });
    QObject::connect(doomed.get(), &StoreUpdater::checked, &receiver, [&] { ++reached; });
    ASSERT_TRUE(during_progress ? doomed->download() : doomed->check(true));
    // The gate is still shut here and is opened further down on this same thread, so a destructor
    // that waited for the worker would hang.
    doomed.reset();
    fake->gate.open();
    // Drops the test's own reference; from then on the weak pointer expires when the worker lets
    // go of its copy.
    fake.reset();
    // The worker holds the fake until it ends; then its posted results find no updater.
    for (int i = 0; i < 500 && !alive.expired(); ++i) QTest::qWait(5);
    EXPECT_TRUE(alive.expired());
    QTest::qWait(20);
    EXPECT_EQ(reached, 0);
  }
}

}  // namespace

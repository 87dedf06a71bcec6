// The update threads' registry and the bounded wait at quit, and both workers over scripted
// fetch and download steps.
#include <QApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/app_test_support.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "updates/feed_document.h"
#include "updates/self_update.h"

namespace {

using namespace update_controller_test;
using update_dialog::InstallWorker;
using update_dialog::UpdateCheckWorker;

// A thread whose run() ignores quit() until the test lets it go.
class HungThread : public QThread {
 public:
  explicit HungThread(std::shared_ptr<Latch> gate) : gate_(std::move(gate)) {}

 protected:
  // This run() never calls exec(), so quit() has no event loop to end, and only opening the latch
  // lets it return.
  void run() override { gate_->wait(); }

 private:
  // Shared ownership keeps the latch alive for a run() still blocked on it, whatever happens to
  // the fixture's own reference.
  std::shared_ptr<Latch> gate_;
};

// The registry belongs to the process, not to the fixture, so it is drained on both sides of a
// test; otherwise a leftover thread would upset the next test's counts and timings.
class UpdateThreads : public ::testing::Test {
 protected:
  void SetUp() override { drain_threads(); }
  void TearDown() override {
    // The latch opens before the drain, because hung threads can't end while it is shut. This also
    // covers a test that stopped at a failed ASSERT before opening it.
    gate->open();
    drain_threads();
  }
  HungThread* hung() {
    auto* thread = new HungThread(gate);
    // The bare QObject fills the worker's place. Nothing here keeps ownership of the thread, so
    // callers hold it in a QPointer and watch for its deletion.
    update_dialog::track(thread, new QObject);
    thread->start();
    return thread;
  }
  std::shared_ptr<Latch> gate = std::make_shared<Latch>();
};

TEST_F(UpdateThreads, AnEmptyRegistryAnswersAtOnce) {
  QElapsedTimer clock;
  clock.start();
  // The 3000 ms are an upper limit, not a delay: with nothing tracked there is nothing to wait
  // for.
  EXPECT_TRUE(update_dialog::wait_for_threads(3000));
  EXPECT_LT(clock.elapsed(), 100);
}

TEST_F(UpdateThreads, ANonPositiveTimeoutStillAsksEveryThreadToQuit) {
  for (int timeout : {0, -5}) {
    // A QPointer turns null once its thread is deleted, so the polling below can accept a finished
    // thread or one already gone without touching freed memory.
    QPointer<QThread> a = new QThread, b = new QThread;
    update_dialog::track(a, new QObject);
    update_dialog::track(b, new QObject);
    a->start();
    b->start();
    ASSERT_TRUE(settle([&] { return a->isRunning() && b->isRunning(); }));
    // The result is ignored on purpose: with no time to wait, the threads may or may not have
    // ended by the time the call returns.
    update_dialog::wait_for_threads(timeout);
    // Nothing else asks them to stop.
    ASSERT_TRUE(settle([&] { return (!a || a->isFinished()) && (!b || b->isFinished()); })) << timeout;
    drain_threads();
    EXPECT_TRUE(a.isNull() && b.isNull()) << timeout;
  }
}

TEST_F(UpdateThreads, HungThreadsShareOneBudget) {
  QPointer<QThread> first = hung();
  QPointer<QThread> second = hung();
  // Both threads must be blocked at the latch before the wait is timed.
  ASSERT_TRUE(settle([&] { return gate->arrived() == 2; }));
  // The clock moves past the deadline while the first one is waited for.
  int reads = 0;
  // The first two reads give 0.0 and later ones 0.3 seconds, which is the whole 300 ms budget. The
  // first thread gets a real wait and the second finds no time left.
  auto clock = [&] { return ++reads <= 2 ? 0.0 : 0.3; };
  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_FALSE(update_dialog::wait_for_threads(300, clock));
  // The real timer shows that the first thread was waited for, with 50 ms of slack for coarse
  // timers. The upper bound stays below the 600 ms two full waits would take.
  EXPECT_GE(elapsed.elapsed(), 250);
  EXPECT_LT(elapsed.elapsed(), 550);  // one 300 ms wait, not two
  // Outliving the wait, they are neither released nor deleted while they run.
  QCoreApplication::processEvents();
  // With no outer event loop running, processEvents() leaves deferred deletes pending. They are
  // delivered by hand, so that a deletion queued too early would show up here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(update_dialog::tracked_threads().size(), 2u);
  gate->open();
  ASSERT_TRUE(settle([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return first.isNull() && second.isNull();
  }));
  EXPECT_TRUE(update_dialog::tracked_threads().empty());
}

TEST_F(UpdateThreads, AThreadDeletedElsewhereDropsOut) {
  auto* thread = new QThread;
  update_dialog::track(thread, new QObject);
  // The thread was never started, so deleting it directly is allowed. The registry has to notice
  // by itself, or the wait below would use a dangling pointer.
  delete thread;
  EXPECT_FALSE(update_dialog::alive(nullptr));
  EXPECT_TRUE(update_dialog::wait_for_threads(100));
  EXPECT_TRUE(update_dialog::tracked_threads().empty());
}

// QObject::receivers is protected; a pointer to it taken through a subclass is not.
struct Receivers : QObject {
  using QObject::receivers;
};

int quit_receivers() {
  // The using-declaration names the base member, so the pointer's type is a QObject member. That
  // lets it be called on qApp, which is not a Receivers.
  int (QObject::*count)(const char*) const = &Receivers::receivers;
  return (qApp->*count)(SIGNAL(aboutToQuit()));
}

TEST_F(UpdateThreads, ManyThreadsInstallOneQuitHook) {
  // Earlier tests in this process may have set the flag already. Clearing it makes tracking
  // install the hook again, so exactly one new receiver is expected for three threads.
  qApp->setProperty("_orvane_waits_for_update_threads", false);
  const int before = quit_receivers();
  for (int i = 0; i < 3; ++i) {
    auto* thread = new QThread;
    update_dialog::track(thread, new QObject);
    thread->start();
  }
  EXPECT_EQ(quit_receivers(), before + 1);
  EXPECT_TRUE(qApp->property("_orvane_waits_for_update_threads").toBool());
  EXPECT_TRUE(update_dialog::wait_for_threads(3000));
}

// ---- The workers ----

struct Script {
  // By default two chunks of 262144 bytes add up to the total of 524288.
  int chunks = 2;
  std::uint64_t chunk = 262144;
  std::uint64_t total = 524288;
  std::function<void(InstallWorker&)> after_last;  // during the digest check and unpacking
  std::function<void()> fail;
  // Counted before progress is reported, so a chunk whose report is cut short by a cancel still
  // counts.
  int read = 0;
};

// The worker needs this step in its constructor, before its own address is known. The step
// therefore holds a reference to the caller's pointer, which must be set before run(); the script
// and the pointer must outlive that call.
update_dialog::DownloadStep scripted(Script& script, InstallWorker*& worker) {
  return [&script, &worker](const updates::UpdateInfo&, const std::filesystem::path& workdir,
                            const self_update::Progress& progress) {
    std::filesystem::create_directories(workdir);
    // The file exists before the first chunk, so a canceled run has something to remove and a
    // failed one something to keep.
    std::ofstream(workdir / "Orvane-1.8.0-mac.zip") << "zip";
    for (int i = 1; i <= script.chunks; ++i) {
      ++script.read;
      progress(script.chunk * i, script.total);
    }
    if (script.after_last) script.after_last(*worker);
    if (script.fail) script.fail();
    // Only the path is returned; no bundle is created there.
    return workdir / "unpacked" / "Orvane.app";
  };
}

class UpdateWorkers : public ::testing::Test {
 protected:
  std::filesystem::path folder() { return dir.path() / "orvane-update-test"; }
  app_testing::TempDir dir;
};

TEST_F(UpdateWorkers, ACancelBeforeTheFirstChunkStillReadsIt) {
  Script script;
  InstallWorker* self = nullptr;
  InstallWorker worker(entry(), folder(), scripted(script, self));
  self = &worker;
  QSignalSpy progress(&worker, &InstallWorker::progress), finished(&worker, &InstallWorker::finished),
      failed(&worker, &InstallWorker::failed);
  worker.cancel();
  worker.run();
  // Two chunks were scripted. Stopping at one shows that the cancel leaves the step from inside
  // the progress call, before that chunk is signaled.
  EXPECT_EQ(script.read, 1);
  EXPECT_EQ(progress.count(), 0);
  EXPECT_EQ(finished.count(), 0);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), InstallWorker::CANCELED);
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(UpdateWorkers, ACancelAfterTheLastChunkRemovesTheFolderAndNeverFinishes) {
  Script script;
  // Both progress calls are over by now, so no later chunk can notice the cancel. The worker has
  // to look once more after the step returns a path.
  script.after_last = [](InstallWorker& w) {
    w.cancel();
    w.cancel();  // twice changes nothing more
  };
  InstallWorker* self = nullptr;
  InstallWorker worker(entry(), folder(), scripted(script, self));
  self = &worker;
  // A link out of the folder is removed, not followed.
  const auto outside = dir.path() / "keep";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "file") << "x";
  QSignalSpy progress(&worker, &InstallWorker::progress), finished(&worker, &InstallWorker::finished),
      failed(&worker, &InstallWorker::failed);
  // The folder is made ahead of the run to plant the link; the step's own create_directories
  // accepts one that exists.
  std::filesystem::create_directories(folder());
  std::filesystem::create_directory_symlink(outside, folder() / "link");
  worker.run();
  EXPECT_EQ(progress.count(), 2);
  EXPECT_EQ(finished.count(), 0);
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), InstallWorker::CANCELED);
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_TRUE(std::filesystem::exists(outside / "file"));
}

TEST_F(UpdateWorkers, FailuresKeepTheFolderAndNameTheirCause) {
  struct Case {
    std::function<void()> fail;
    QString message;
  };
  // An UpdateError's text is passed on as it is, while another standard exception gets a general
  // prefix.
  const Case cases[] = {
      {[] { throw self_update::UpdateError("The update couldn't be unpacked."); }, "The update couldn't be unpacked."},
      {[] { throw std::runtime_error("x"); }, "Something went wrong: x"},
  };
  for (const Case& c : cases) {
    Script script;
    script.fail = c.fail;
    InstallWorker* self = nullptr;
    InstallWorker worker(entry(), folder(), scripted(script, self));
    self = &worker;
    QSignalSpy finished(&worker, &InstallWorker::finished), failed(&worker, &InstallWorker::failed);
    worker.run();
    EXPECT_EQ(finished.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), c.message);
    // Unlike a cancel, a failure leaves the downloaded file in place.
    EXPECT_TRUE(std::filesystem::exists(folder() / "Orvane-1.8.0-mac.zip"));
  }
}

TEST_F(UpdateWorkers, ProgressCarriesLargeAndMissingSizesUnchanged) {
  struct Case {
    std::uint64_t chunk, total;
  };
  // A total of 0 is the missing size. In the other case two chunks reach 4294967296, one more than
  // 32 unsigned bits can hold, so the signal must carry 64-bit values.
  for (const Case& c : {Case{262144, 0}, Case{2147483648ull, 5000000000ull}}) {
    Script script;
    script.chunk = c.chunk;
    script.total = c.total;
    InstallWorker* self = nullptr;
    InstallWorker worker(entry(), folder(), scripted(script, self));
    self = &worker;
    QSignalSpy progress(&worker, &InstallWorker::progress), finished(&worker, &InstallWorker::finished);
    worker.run();
    ASSERT_EQ(progress.count(), 2);
    EXPECT_EQ(progress.at(1).at(0).toLongLong(), static_cast<qint64>(c.chunk * 2));
    EXPECT_EQ(progress.at(1).at(1).toLongLong(), static_cast<qint64>(c.total));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString().toStdString(), (folder() / "unpacked" / "Orvane.app").string());
  }
}

TEST(UpdateCheckWorker, ReportsTheEntryNoneOrTheFailure) {
  using Fetch = update_dialog::FetchStep;
  struct Case {
    Fetch fetch;
    std::optional<std::string> version;  // finished with this entry's version
    QString failure;                     // else failed with this text
    bool none = false;
  };
  // The last case throws an int, which no handler for std::exception catches, so the worker needs
  // a catch-all to report it.
  const Case cases[] = {
      {[](const std::string&, std::stop_token) { return updates::FeedAnswer{entry("1.9.0")}; }, "1.9.0", {}},
      {[](const std::string&, std::stop_token) {
         return updates::FeedAnswer{std::nullopt, updates::FeedMiss::TooLarge};
       },
       {},
       {},
       true},
      {[](const std::string&, std::stop_token) -> updates::FeedAnswer {
         throw updates::FeedError("The update feed isn't an object.");
       },
       {},
       "The update feed isn't an object."},
      {[](const std::string&, std::stop_token) -> updates::FeedAnswer { throw 42; }, {}, "unknown error"},
  };
  for (const Case& c : cases) {
    UpdateCheckWorker worker("file:///nonexistent/feed.json", c.fetch);
    QSignalSpy finished(&worker, &UpdateCheckWorker::finished), failed(&worker, &UpdateCheckWorker::failed);
    worker.run();
    // Exactly one of the two signals ends a check, whatever the fetch did.
    EXPECT_EQ(finished.count() + failed.count(), 1);
    if (c.version || c.none) {
      ASSERT_EQ(finished.count(), 1);
      const auto info = finished.at(0).at(0).value<std::optional<updates::UpdateInfo>>();
      EXPECT_EQ(info.has_value(), !c.none);
      if (info) {
        EXPECT_EQ(info->version(), *c.version);
      }
      // Why there is none travels with it.
      if (c.none) {
        EXPECT_EQ(finished.at(0).at(1).value<updates::FeedMiss>(), updates::FeedMiss::TooLarge);
      }
    } else {
      ASSERT_EQ(failed.count(), 1);
      EXPECT_EQ(failed.at(0).at(0).toString(), c.failure);
    }
  }
}

TEST(UpdateCheckWorker, WithoutAFeedTheRealFetchFindsNothing) {
  // No step is passed, so the default fetch runs. A missing local file ends in finished with an
  // empty entry and a reason, not in failed.
  UpdateCheckWorker worker("file:///nonexistent/orvane-feed.json");
  QSignalSpy finished(&worker, &UpdateCheckWorker::finished);
  worker.run();
  ASSERT_EQ(finished.count(), 1);
  EXPECT_FALSE(finished.at(0).at(0).value<std::optional<updates::UpdateInfo>>().has_value());
  EXPECT_EQ(finished.at(0).at(1).value<updates::FeedMiss>(), updates::FeedMiss::Unreachable);
}

}  // namespace

// The in-place install and critical updates: the real install worker on its thread over a
// scripted download step, the panel's progress, the wait for sheets and the check mark, one
// swap and one quit, stale reports dropped, failures of the work folder and of the swap, and the
// critical path's countdown and retries on an injected clock.
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/app_test_support.h"
#include "tests/support/url_catcher.h"
#include "tests/windows/update/update_controller_test_support.h"
#include "updates/self_update.h"
#include "widgets/sign_in/fade_text.h"
#include "widgets/update/update_rings.h"
#include "windows/update/update_install_job.h"

namespace {

namespace fs = std::filesystem;
using namespace update_controller_test;
using update_dialog::ControllerOptions;
using update_dialog::InstallJob;
using update_dialog::UpdateController;
namespace texts = update_panel;

// The protected members the install's tests drive, and the Store path's two steps recorded.
class InstallController : public UpdateController {
 public:
  using UpdateController::UpdateController;
  using UpdateController::_cancel_install;
  using UpdateController::_check_sheets;
  using UpdateController::_current;
  using UpdateController::_finish_install;
  using UpdateController::_install;
  using UpdateController::_retry_critical;
  using UpdateController::_schedule_retry;
  using UpdateController::_show_countdown;
  using UpdateController::_start_critical;
  // Both Store steps are recorded and go no further, which lets a test see which one a retry
  // chose.
  int store_runs = 0;
  std::vector<QString> store_screens;

 protected:
  void _store_critical_run() override { ++store_runs; }
  void _show_store(const QString& screen) override { store_screens.push_back(screen); }
};

// One attempt of the download step, on the worker's thread.
using Attempt = std::function<fs::path(const fs::path& workdir, const self_update::Progress& progress)>;

// The download step's attempts in order; past the last, every attempt fails as a timeout does.
struct Script {
  // Guards both members below: the test adds attempts and reads the count while a worker is
  // running one.
  std::mutex mutex;
  std::deque<Attempt> attempts;
  int calls = 0;

  void add(Attempt a) {
    std::lock_guard lock(mutex);
    attempts.push_back(std::move(a));
  }
  // Takes the next attempt under the lock but runs it after the lock is released. An attempt may
  // sit at a latch for a long time, and add() and count() on the test's thread would block with
  // it.
  fs::path run(const fs::path& workdir, const self_update::Progress& progress) {
    Attempt next;
    {
      std::lock_guard lock(mutex);
      // Counted before the empty check, so attempts that time out count as well. The retry test
      // relies on this: its script is empty and it still expects 4 calls.
      ++calls;
      if (attempts.empty()) throw self_update::UpdateError("The download didn't finish (timed out).");
      next = std::move(attempts.front());
      attempts.pop_front();
    }
    return next(workdir, progress);
  }
  int count() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

// The unpacked bundle a finished download leaves in its work folder.
fs::path unpacked(const fs::path& workdir) {
  // Only folders are made, enough for the path to exist. The work folder is two levels above the
  // returned bundle, and a later test walks up that way to check its name.
  const fs::path app = workdir / "unpacked" / "Orvane.app";
  fs::create_directories(app / "Contents" / "MacOS");
  return app;
}

Attempt finishing() {
  return [](const fs::path& workdir, const self_update::Progress&) { return unpacked(workdir); };
}

// Reports each (done, total), waits at `latch`, then finishes.
Attempt reporting(std::vector<std::pair<std::uint64_t, std::uint64_t>> reports, std::shared_ptr<Latch> latch) {
  // The reports go out before the latch, so once the latch has an arrival, all of them have been
  // issued. The latch is shared because the worker may still be waiting on it after the test has
  // moved on.
  return [reports = std::move(reports), latch](const fs::path& workdir, const self_update::Progress& progress) {
    for (const auto& [done, total] : reports) progress(done, total);
    latch->wait();
    return unpacked(workdir);
  };
}

// The scripted download ignores the entry it is handed, so the zip link is not fetched. The dmg
// link matters where no bundle is found: the URL catcher then expects exactly that address.
updates::UpdateInfo mac_entry(const std::string& version = "1.8.0") {
  return updates::UpdateInfo(version, "# Orvane " + version, "https://example.com/Orvane.dmg", {}, {}, {},
                             "https://example.com/Orvane.zip", std::string(64, 'a'), "1.8.0");
}

class UpdateControllerInstall : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // TMPDIR already points at this folder, and the install makes its work folders inside it, so
    // it has to exist before the first install.
    fs::create_directories(tmp_root());
    fs::create_directories(bundle);
  }
  void TearDown() override {
    // A worker still waiting at a latch could not end, so the latches open before the base class
    // cleans up. The sheet is a child of the window and is also owned here, so it must go before
    // the window does.
    for (auto& latch : latches) latch->open();
    if (sheet) sheet->close();
    sheet.reset();
    ControllerTest::TearDown();
  }
  fs::path tmp_root() const { return tree.path() / "tmp"; }

  // Replaces the controller, window and library but keeps the script, the recorded relaunches and
  // the flags, which belong to the fixture. References to an earlier controller or its panel are
  // dead after this call.
  InstallController& make_install(bool with_bundle = true) {
    controller.reset();
    library = std::make_unique<store::Store>();
    window = std::make_unique<QWidget>();
    window->resize(900, 640);
    ControllerOptions options;
    options.clock = [this] { return now; };
    options.resolve_feed = [] { return std::string("file:///nonexistent/feed.json"); };
    options.fetch = [](const std::string&, std::stop_token) { return updates::FeedAnswer{}; };
    options.download = [script = script](const updates::UpdateInfo&, const fs::path& workdir,
                                         const self_update::Progress& progress) { return script->run(workdir, progress); };
    // A missing bundle is an empty optional, which sends an ordinary update to the installer's
    // link and blocks a critical one.
    options.running_bundle = [this, with_bundle]() -> std::optional<fs::path> {
      if (!with_bundle) return std::nullopt;
      return bundle;
    };
    // Reads the flag at each call, so a test may change installable after the controller exists.
    options.can_install = [this](const updates::UpdateInfo&, const std::optional<fs::path>&) { return installable; };
    options.install_and_relaunch = [this](const fs::path& new_app, const fs::path& old_app) {
      // Recorded before the fault is thrown, so a swap that fails still counts as one attempt in
      // relaunches.
      relaunches.emplace_back(new_app, old_app);
      if (swap_fault) swap_fault();
    };
    // Counts the quit that would otherwise end the test program.
    options.leave = [this] { ++leaves; };
    // A fixed version and platform, so the tests do not depend on the machine they run on. 1.7.6
    // is older than the 1.8.0 entry they install.
    options.facts = updates::AppFacts{"1.7.6", "macos", [] { return true; }, [] { return false; }};
    auto* c = new InstallController(window.get(), *library, std::move(options));
    controller.reset(c);
    return *c;
  }
  // Kept in the list so that TearDown can open it even when a test stops early at a failed ASSERT.
  std::shared_ptr<Latch> latch() { return latches.emplace_back(std::make_shared<Latch>()); }
  // A window-modal dialog, the way any sheet covers the window.
  void open_sheet() {
    sheet = std::make_unique<QDialog>(window.get());
    sheet->setWindowModality(Qt::ApplicationModal);
    sheet->show();
    ASSERT_TRUE(QApplication::activeModalWidget());
  }
  void close_sheet() {
    sheet->close();
    sheet.reset();
    ASSERT_FALSE(QApplication::activeModalWidget());
  }
  // The cast holds because make_install is where these tests get their controller, so call that
  // first.
  InstallController& c() { return static_cast<InstallController&>(*controller); }
  // Dereferences the panel without a check. Use it once an install or a critical start has put a
  // panel up; where none is expected, ask panel_visible() of the controller.
  texts::UpdatePanel& panel() { return *c().panel(); }
  QString status() { return panel().status_line()->text(); }
  int percent() { return panel().progress()->percent(); }
  // Waits until the worker's attempt has reported and stopped at its latch, then lets the
  // reports arrive.
  void reach(const std::shared_ptr<Latch>& l) {
    ASSERT_TRUE(settle([&] { return l->arrived() == 1; }));
    // The worker's reports are queued for this thread, so the panel does not move until events are
    // processed. The second pass can pick up what the first one posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // Accepts a relaunch too, because the install may move on before the ready state is seen.
  // Entries left in relaunches from an earlier install make this true at once, so clear them first
  // or wait for _ready_install directly.
  bool settled_ready() {
    return settle([&] { return c()._ready_install.has_value() || !relaunches.empty(); });
  }

  // Declared before tmpdir_ and bundle, whose initialisers read its path.
  app_testing::TempDir tree;
  app_testing::ScopedEnv tmpdir_{"TMPDIR", (tree.path() / "tmp").string()};
  fs::path bundle = tree.path() / "Applications" / "Orvane.app";
  std::shared_ptr<Script> script = std::make_shared<Script>();
  std::vector<std::shared_ptr<Latch>> latches;
  bool installable = true;
  std::vector<std::pair<fs::path, fs::path>> relaunches;
  int leaves = 0;
  // Empty means that the swap succeeds.
  std::function<void()> swap_fault;
  std::unique_ptr<QDialog> sheet;
};

// The percentage is rounded down and held at 99: 199 of 200 is 99.5 and gives 99, and 5000 of 100
// gives 99 as well. A total of zero or less gives no value, which differs from the 0 of a download
// that has just begun.
TEST(InstallJobPercent, WholePercentsBelowAHundredAndNoneWithoutALength) {
  const struct {
    qint64 done, total;
    std::optional<int> percent;
  } cases[] = {
      {0, 0, std::nullopt},          {262144, 0, std::nullopt},    {5, -1, std::nullopt},
      {0, 100, 0},                   {1, 100, 1},                  {199, 200, 99},
      {100, 100, 99},                {5000, 100, 99},              {262144, 209715200, 0},
      {209715199, 209715200, 99},    {104857600, 209715200, 50},   {1, 3, 33},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InstallJob::percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST_F(UpdateControllerInstall, ProgressMovesForwardOnlyWithALengthAndNeverShowsAHundredBeforeTheEnd) {
  InstallController& ctl = make_install();
  auto no_length = latch(), past_total = latch();
  // One attempt that first reports without a length, then up to and past its length.
  script->add([no_length, past_total](const fs::path& workdir, const self_update::Progress& progress) {
    // A total of 0 means that the length is unknown. Bytes arrive, yet the bar stays at 0 and the
    // line still says it is connecting.
    progress(262144, 0);
    progress(524288, 0);
    no_length->wait();
    // All 300 bytes are in, but the attempt has not returned, so the bar stops at 99 and the line
    // says verifying. The report of 400 of 300 must not push it further.
    progress(300, 300);
    progress(400, 300);
    past_total->wait();
    return unpacked(workdir);
  });
  ctl._install(mac_entry());
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  EXPECT_EQ(panel().button_keys(), QStringList{texts::CANCEL});
  reach(no_length);
  EXPECT_EQ(percent(), 0);
  EXPECT_EQ(status(), texts::CONNECTING);
  no_length->open();
  reach(past_total);
  EXPECT_EQ(percent(), 99);
  EXPECT_EQ(status(), texts::VERIFYING);
  past_total->open();
  ASSERT_TRUE(settled_ready());
  EXPECT_EQ(percent(), 100);
  EXPECT_EQ(status(), texts::VERIFIED);
  // The job is gone as soon as the download is ready, while _installing stays set until the
  // relaunch. Code that asks whether an install is under way must not look at the job alone.
  EXPECT_FALSE(ctl._install_job);
  EXPECT_TRUE(ctl._installing);
  EXPECT_TRUE(relaunches.empty());  // the check mark is still drawing
}

TEST_F(UpdateControllerInstall, ACancelThenANewInstallDropsTheOldJobsLateReports) {
  InstallController& ctl = make_install();
  auto first = latch(), second = latch();
  script->add(reporting({{10, 100}}, first));
  script->add(reporting({{30, 100}}, second));
  ctl._install(mac_entry("1.8.0"));
  // A QPointer turns null when the thread object is deleted, which is how the test later knows
  // that the first worker has completely finished.
  const QPointer<QThread> first_thread = ctl._install_job->thread;
  InstallJob* first_job = ctl._install_job->job;
  // Its report is queued but not yet delivered when the cancel comes.
  ASSERT_TRUE(settle([&] { return first->arrived() == 1; }, 5000));
  ctl._cancel_install();
  EXPECT_FALSE(ctl._installing);
  EXPECT_EQ(panel().mode(), "");
  // The cancel drops the job at once, although its worker is still waiting at the latch. Reports
  // are matched against the current job, so whatever the old one sends from now on is ignored.
  EXPECT_FALSE(ctl._current(first_job));

  ctl._install(mac_entry("1.9.0"));
  InstallJob* second_job = ctl._install_job->job;
  EXPECT_NE(first_job, second_job);
  EXPECT_TRUE(ctl._current(second_job));
  reach(second);
  // 30 comes from the second job. The first job's report of 10 was already queued at the cancel
  // and has been delivered by now, without showing.
  EXPECT_EQ(percent(), 30);
  // The first attempt now returns: canceled, its folder removed, its report dropped.
  first->open();
  ASSERT_TRUE(settle([&] { return first_thread.isNull(); }));
  EXPECT_EQ(percent(), 30);
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  EXPECT_EQ(panel().version(), "1.9.0");
  ASSERT_TRUE(ctl._installing);
  EXPECT_EQ(ctl._installing->version(), "1.9.0");
  EXPECT_TRUE(ctl._current(second_job));
  EXPECT_FALSE(ctl._failed);
  // A late progress of the old job changes nothing either.
  first_job->on_progress(90, 100);
  EXPECT_EQ(percent(), 30);
  // Only the second attempt's folder is left.
  int folders = 0;
  for (const auto& e : fs::directory_iterator(tmp_root())) folders += e.path().filename().string().starts_with("orvane-update-");
  // The first attempt did create its folder when it returned, so a count of one shows that the
  // canceled worker removed it.
  EXPECT_EQ(folders, 1);
}

TEST_F(UpdateControllerInstall, ReadyUnderASheetWaitsAndRelaunchesOnTheFirstClearTick) {
  InstallController& ctl = make_install();
  script->add(finishing());
  open_sheet();
  ctl._install(mac_entry());
  ASSERT_TRUE(settled_ready());
  EXPECT_EQ(status(), texts::FINISH_FIRST);
  EXPECT_TRUE(ctl._sheet_timer->isActive());
  EXPECT_EQ(ctl._sheet_timer->interval(), 400);
  // Ticks under the sheet, well past the check mark's time, change nothing.
  now += 5;
  ctl._check_sheets();
  ctl._finish_install();
  EXPECT_TRUE(relaunches.empty());
  EXPECT_EQ(status(), texts::FINISH_FIRST);
  close_sheet();
  ctl._check_sheets();
  ASSERT_EQ(relaunches.size(), 1u);
  EXPECT_EQ(relaunches[0].second, bundle);
  EXPECT_EQ(relaunches[0].first.filename(), "Orvane.app");
  // Two levels up from the bundle is the work folder, which carries the prefix used for download
  // folders.
  EXPECT_TRUE(relaunches[0].first.parent_path().parent_path().filename().string().starts_with("orvane-update-"));
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(status(), texts::RESTARTING);
  EXPECT_FALSE(ctl._sheet_timer->isActive());
  EXPECT_FALSE(ctl._ready_install);
  // Stays set after the relaunch has started, and a set _installing refuses further checks while
  // the program is leaving.
  EXPECT_TRUE(ctl._installing);  // restarting
}

TEST_F(UpdateControllerInstall, EveryTickAndEveryCallDuringTheCheckMarkMakeOneRelaunch) {
  InstallController& ctl = make_install();
  script->add(finishing());
  open_sheet();
  ctl._install(mac_entry());
  ASSERT_TRUE(settled_ready());
  // The wait is measured on the injected clock from the moment of readiness: 1.0 s and 1.5 s later
  // are too early, 2.0 s later is enough.
  const double ready_at = now;
  // The sheet closes early: the rest of the check mark's time is still to wait.
  close_sheet();
  now = ready_at + 1.0;
  ctl._check_sheets();
  ctl._finish_install();
  now = ready_at + 1.5;
  ctl._check_sheets();
  ctl._finish_install();
  EXPECT_TRUE(relaunches.empty());
  EXPECT_EQ(leaves, 0);
  now = ready_at + 2.0;
  // Nothing is called by hand here. The controller's own timers run in real time and must find
  // that the injected clock has passed the mark.
  ASSERT_TRUE(settle([&] { return !relaunches.empty(); }, 3000));
  // The other timers fire too, and find nothing to do.
  QTest::qWait(900);
  ctl._check_sheets();
  ctl._finish_install();
  EXPECT_EQ(relaunches.size(), 1u);
  EXPECT_EQ(leaves, 1);
}

TEST_F(UpdateControllerInstall, ACancelWhileTheCheckMarkDrawsRelaunchesNothing) {
  InstallController& ctl = make_install();
  script->add(finishing());
  ctl._install(mac_entry());
  ASSERT_TRUE(settled_ready());
  // Copied out now, because the cancel below empties _ready_install.
  const fs::path new_app = ctl._ready_install->new_app;
  ctl._cancel_install();
  EXPECT_EQ(panel().mode(), "");
  EXPECT_FALSE(panel().isVisible());
  EXPECT_FALSE(ctl._installing);
  EXPECT_FALSE(ctl._ready_install);
  // Both clocks have to pass: the injected one so that the wait counts as over, and the real one
  // so that the pending timer fires. With either left behind, no relaunch would prove nothing.
  now += 5;
  QTest::qWait(1900);  // past the pending one-shot
  ctl._finish_install();
  EXPECT_TRUE(relaunches.empty());
  EXPECT_EQ(leaves, 0);
  EXPECT_TRUE(fs::exists(new_app));  // the download stays in its folder
}

TEST_F(UpdateControllerInstall, WithoutABundleAnOrdinaryUpdateOpensTheInstallerAndACriticalOneIsBlocked) {
  app_testing::UrlCatcher catcher;
  {
    InstallController& ctl = make_install(false);
    ctl._install(mac_entry());
    // An ordinary update falls back to opening the installer's link, and does so without a panel
    // or a thread.
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl("https://example.com/Orvane.dmg"));
    EXPECT_FALSE(ctl.panel_visible());
    EXPECT_FALSE(ctl._installing);
    EXPECT_TRUE(update_dialog::tracked_threads().empty());
  }
  {
    InstallController& ctl = make_install(false);
    ctl._start_critical(mac_entry());  // the feed says installable; the bundle is missing
    EXPECT_EQ(panel().mode(), texts::BLOCKED);
    EXPECT_EQ(status(), texts::BLOCKED_STATUS);
    // Still the one address from the block above: a blocked critical update offers the installer
    // as a button and opens nothing by itself.
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_FALSE(ctl._installing);
    EXPECT_EQ(script->count(), 0);
    EXPECT_TRUE(ctl._sheet_timer->isActive());
  }
  {
    // The opposite of the case before: the bundle is there but the install is not allowed. Either
    // condition alone is enough to block.
    installable = false;
    InstallController& ctl = make_install(true);
    // Attached before the start, because the signal is emitted during the call.
    QSignalSpy locked(&ctl, &UpdateController::critical_changed);
    ctl._start_critical(mac_entry());
    EXPECT_EQ(panel().mode(), texts::BLOCKED);
    EXPECT_EQ(panel().button_keys(), (QStringList{texts::QUIT, texts::INSTALLER}));
    ASSERT_EQ(locked.count(), 1);
    EXPECT_TRUE(locked.at(0).at(0).toBool());
    EXPECT_TRUE(ctl.critical_active());
    EXPECT_EQ(script->count(), 0);
  }
}

TEST_F(UpdateControllerInstall, AnyFailureToStartTheSwapShowsTheFailureAndACriticalUpdateRetries) {
  // Three kinds of throw: a system error and a plain exception, which both show their what() text,
  // and an int, which has none and becomes "unknown error". The last row requires the controller
  // to catch more than std::exception.
  const struct {
    const char* name;
    std::function<void()> fault;
    QString text;
  } cases[] = {
      {"system error", [] { throw std::system_error(ENOSPC, std::generic_category(), "swap.sh"); },
       QString::fromStdString(std::system_error(ENOSPC, std::generic_category(), "swap.sh").what())},
      {"other error", [] { throw std::runtime_error("bad script"); }, QStringLiteral("bad script")},
      {"no std error", [] { throw 7; }, QStringLiteral("unknown error")},
  };
  for (const auto& c : cases) {
    for (const bool critical : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (critical ? ", critical" : ", ordinary"));
      // settled_ready() accepts any recorded relaunch, so entries from the previous pass would end
      // its wait before this download was ready.
      relaunches.clear();
      leaves = 0;
      swap_fault = c.fault;
      InstallController& ctl = make_install();
      script->add(finishing());
      if (critical)
        ctl._start_critical(mac_entry());
      else
        ctl._install(mac_entry());
      ASSERT_TRUE(settled_ready());
      now += 2;
      ctl._finish_install();
      // The swap was tried once and threw. With leaves at 0 the program stays open, so the user
      // gets to see the failure.
      ASSERT_EQ(relaunches.size(), 1u);
      const QString message = QStringLiteral("The update couldn’t be started (") + c.text + QStringLiteral(").");
      EXPECT_EQ(leaves, 0);
      EXPECT_EQ(panel().mode(), texts::FAILED);
      EXPECT_FALSE(ctl._installing);
      EXPECT_FALSE(ctl._ready_install);
      ASSERT_TRUE(ctl._failed);
      EXPECT_EQ(ctl._fail_message, message);
      EXPECT_EQ(ctl._retry_timer->isActive(), critical);
      if (critical) {
        EXPECT_EQ(status(), message + " Trying again in 10 s.");
        // The retry downloads again, into a new folder.
        script->add(finishing());
        ctl._retry_critical();
        EXPECT_TRUE(ctl._installing);
        EXPECT_EQ(panel().mode(), texts::PROGRESS);
        // Waits on _ready_install itself, since relaunches already holds the failed swap and
        // settled_ready() would return at once.
        ASSERT_TRUE(settle([&] { return ctl._ready_install.has_value(); }));
        EXPECT_NE(ctl._ready_install->new_app, relaunches[0].first);
      } else {
        EXPECT_EQ(status(), message + texts::INSTALLER_HINT);
      }
      // After a critical pass a second download stands ready. The controller is destroyed here so
      // that its pending relaunch can't land in the next pass's counts.
      swap_fault = {};
      controller.reset();
      drain_threads();
    }
  }
}

TEST_F(UpdateControllerInstall, AWorkFolderThatCannotBeMadeIsAnUnfinishedDownloadThatRetries) {
  // A plain file where the temporary folder should be: no folder can be made beneath it, and the
  // system answers that it is not a directory.
  const fs::path plain = tree.path() / "plain-file";
  std::ofstream(plain) << "not a folder";
  app_testing::ScopedEnv tmpdir("TMPDIR", plain.string());
  InstallController& ctl = make_install();
  QSignalSpy locked(&ctl, &UpdateController::critical_changed);
  ctl._start_critical(mac_entry());
  EXPECT_EQ(locked.count(), 1);
  // The work folder is made before the worker starts, so this failure leaves neither a download
  // call nor a thread. It still takes the same retry path as a broken download, with the first
  // wait of 10 s.
  EXPECT_EQ(script->count(), 0);
  EXPECT_TRUE(update_dialog::tracked_threads().empty());
  EXPECT_FALSE(ctl._installing);
  EXPECT_FALSE(ctl._install_job);
  EXPECT_EQ(panel().mode(), texts::FAILED);
  EXPECT_TRUE(ctl._fail_message.startsWith("The download didn't finish (")) << ctl._fail_message.toStdString();
  // The system's own reason is kept inside the brackets of the usual message.
  EXPECT_TRUE(ctl._fail_message.contains("Not a directory")) << ctl._fail_message.toStdString();
  EXPECT_TRUE(ctl._fail_message.endsWith(")."));
  EXPECT_TRUE(ctl._retry_timer->isActive());
  EXPECT_EQ(ctl._retry_timer->interval(), 10000);
  EXPECT_EQ(status(), ctl._fail_message + " Trying again in 10 s.");
  EXPECT_EQ(panel().button_keys(), (QStringList{texts::QUIT, texts::INSTALLER, texts::RETRY}));
}

TEST_F(UpdateControllerInstall, TheCountdownAndTheThreeRetriesOfACriticalUpdate) {
  InstallController& ctl = make_install();
  QSignalSpy locked(&ctl, &UpdateController::critical_changed);
  const QString failure = QStringLiteral("The download didn't finish (timed out).");
  // Asks for both states because _failed alone could be left from the attempt before. A retry sets
  // _installing before it returns, so this can't be true until the new attempt has ended.
  const auto failed = [&] { return settle([&] { return !ctl._installing && ctl._failed; }); };
  ctl._start_critical(mac_entry());  // every attempt of the script times out
  ASSERT_EQ(locked.count(), 1);
  EXPECT_TRUE(locked.at(0).at(0).toBool());
  ASSERT_TRUE(failed());
  EXPECT_EQ(panel().mode(), texts::FAILED);
  EXPECT_TRUE(panel().critical());
  EXPECT_EQ(ctl._retry_timer->interval(), 10000);
  EXPECT_TRUE(ctl._retry_timer->isSingleShot());
  EXPECT_TRUE(ctl._countdown->isActive());
  EXPECT_EQ(ctl._countdown->interval(), 1000);
  const double first_at = now;
  // The display is driven by the injected clock: at first_at it reads 10, nine seconds later it
  // reads 1, and at ten the countdown timer stops.
  for (int left = 10; left >= 1; --left) {
    now = first_at + (10 - left);
    ctl._show_countdown();
    EXPECT_EQ(status(), failure + " Trying again in " + QString::number(left) + " s.");
  }
  now = first_at + 10;
  ctl._show_countdown();
  EXPECT_FALSE(ctl._countdown->isActive());

  // The timer's retry downloads again and fails: the next wait is 30 s.
  ctl._retry_critical();
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  EXPECT_TRUE(panel().button_keys().isEmpty());
  ASSERT_TRUE(failed());
  EXPECT_EQ(ctl._retry_timer->interval(), 30000);
  EXPECT_EQ(status(), failure + " Trying again in 30 s.");

  // Try again during the countdown stops it and goes at once; its failure waits 120 s.
  now += 12;
  ctl._show_countdown();
  EXPECT_EQ(status(), failure + " Trying again in 18 s.");
  // Called during the wait, as the button does. It uses up one of the automatic retries like the
  // timer would, so the next failure moves on to the third wait, 120 s.
  ctl._retry_critical();
  EXPECT_FALSE(ctl._countdown->isActive());
  ASSERT_TRUE(failed());
  EXPECT_EQ(ctl._retry_timer->interval(), 120000);
  const double third_at = now;
  // The text changes from minutes to seconds at 90 s left. After 30.5 s there are 89.5 left, which
  // still counts as 90 and reads 2 min; after 31 s there are 89 left, shown as 89 s.
  const struct {
    double after;
    const char* when;
  } steps[] = {{0, "2 min"}, {0.5, "2 min"}, {29, "2 min"}, {30, "2 min"}, {30.5, "2 min"}, {31, "89 s"}, {119, "1 s"}};
  for (const auto& s : steps) {
    now = third_at + s.after;
    ctl._show_countdown();
    EXPECT_EQ(status(), failure + " Trying again in " + s.when + ".") << s.after;
  }

  // The fourth failure: no timer, the failure's own line, and Try again still there.
  ctl._retry_critical();
  ASSERT_TRUE(failed());
  EXPECT_FALSE(ctl._retry_timer->isActive());
  EXPECT_FALSE(ctl._countdown->isActive());
  EXPECT_EQ(status(), failure + texts::INSTALLER_HINT);
  EXPECT_EQ(panel().button_keys(), (QStringList{texts::QUIT, texts::INSTALLER, texts::RETRY}));
  // The first attempt and three retries, after waits of 10, 30 and 120 s.
  EXPECT_EQ(script->count(), 4);
  // Try again still tries, without giving an automatic retry back.
  ctl._retry_critical();
  ASSERT_TRUE(failed());
  EXPECT_FALSE(ctl._retry_timer->isActive());
  EXPECT_EQ(script->count(), 5);
  // The signal is sent once for the whole critical update; failures and retries do not repeat it.
  EXPECT_EQ(locked.count(), 1);
  EXPECT_TRUE(ctl.critical_active());
}

TEST_F(UpdateControllerInstall, ARetryWhileAnInstallRunsOrForTheStoreStartsNoDownload) {
  InstallController& ctl = make_install();
  auto held = latch();
  script->add(reporting({}, held));
  ctl._start_critical(mac_entry());
  InstallJob* job = ctl._install_job->job;
  // Nothing has failed yet. The retry must leave the running job alone, and starting a second one
  // would show in the script's count.
  ctl._retry_critical();
  EXPECT_TRUE(ctl._current(job));
  held->open();
  ASSERT_TRUE(settled_ready());
  EXPECT_EQ(script->count(), 1);

  // A required Store update retries through the Store.
  for (const bool silent : {true, false}) {
    InstallController& store = make_install();
    store._store_critical = true;
    store._store_silent = silent;
    // Both timers are started by hand to imitate a wait in progress, which the retry has to end
    // whichever Store step it then takes.
    store._retry_timer->start(10000);
    store._countdown->start();
    store._retry_critical();
    EXPECT_FALSE(store._retry_timer->isActive());
    EXPECT_FALSE(store._countdown->isActive());
    // A silent Store update is run again directly, while one that is not silent goes back to the
    // "required" screen.
    EXPECT_EQ(store.store_runs, silent ? 1 : 0);
    EXPECT_EQ(store.store_screens, silent ? std::vector<QString>{} : std::vector<QString>{"required"});
  }
  // The script outlives the controllers, so this still counts the one download from the first half
  // of the test.
  EXPECT_EQ(script->count(), 1);
}

TEST_F(UpdateControllerInstall, ACriticalUpdateTakesOverARunningOrdinaryInstallWithoutCancel) {
  InstallController& ctl = make_install();
  auto held = latch();
  script->add(reporting({{40, 100}}, held));
  ctl._install(mac_entry("1.8.0"));
  reach(held);
  InstallJob* job = ctl._install_job->job;
  EXPECT_EQ(panel().button_keys(), QStringList{texts::CANCEL});
  // The takeover keeps the running job and removes its Cancel button. From here the panel names
  // 1.8.0, the version being downloaded, while _critical holds 1.9.0, the entry that made the
  // update mandatory.
  ctl._start_critical(mac_entry("1.9.0"));
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  EXPECT_TRUE(panel().critical());
  EXPECT_TRUE(panel().button_keys().isEmpty());
  EXPECT_EQ(panel().version(), "1.8.0");  // the running download goes on
  EXPECT_TRUE(ctl._current(job));
  // Neither Cancel nor a second mandatory entry changes it.
  ctl._cancel_install();
  // The first mandatory entry stays: a later one, even with a higher version, replaces neither it
  // nor the running download.
  ctl._start_critical(mac_entry("2.0.0"));
  EXPECT_TRUE(ctl._current(job));
  ASSERT_TRUE(ctl._critical);
  EXPECT_EQ(ctl._critical->version(), "1.9.0");
  EXPECT_EQ(script->count(), 1);
  // Ready under a sheet, a later critical start would say to finish first; here it goes on.
  open_sheet();
  held->open();
  ASSERT_TRUE(settled_ready());
  EXPECT_EQ(status(), texts::FINISH_FIRST);
  close_sheet();
  now += 5;
  ctl._check_sheets();
  ASSERT_EQ(relaunches.size(), 1u);
  EXPECT_EQ(leaves, 1);
}

TEST_F(UpdateControllerInstall, ACriticalStartOverAFinishedDownloadSaysToFinishFirst) {
  InstallController& ctl = make_install();
  script->add(finishing());
  open_sheet();
  ctl._install(mac_entry("1.8.0"));
  ASSERT_TRUE(settled_ready());
  // The download is finished and waits for the sheet, so there is no running job to take over. The
  // critical screen must bring back the line about finishing first, and the relaunch still waits
  // for the sheet to close.
  ctl._start_critical(mac_entry("1.9.0"));
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  EXPECT_TRUE(panel().critical());
  EXPECT_EQ(status(), texts::FINISH_FIRST);
  EXPECT_TRUE(ctl._sheet_timer->isActive());
  EXPECT_TRUE(relaunches.empty());
}

TEST_F(UpdateControllerInstall, ACanceledReportInACriticalUpdateKeepsThePanelAndSchedulesNothing) {
  InstallController& ctl = make_install();
  auto held = latch();
  script->add(reporting({{10, 100}}, held));
  ctl._start_critical(mac_entry());
  reach(held);
  // Canceled from elsewhere, as the wait at quit does.
  ctl._install_job->worker->cancel();
  // The attempt itself now returns normally. The canceled worker must still report a cancel and
  // not a finished download.
  held->open();
  ASSERT_TRUE(settle([&] { return !ctl._installing; }));
  EXPECT_FALSE(ctl._install_job);
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  // A cancel is not a failure: no retry is set and nothing is stored in _failed, while the panel
  // stays up as it was.
  EXPECT_FALSE(ctl._retry_timer->isActive());
  EXPECT_FALSE(ctl._failed);
}

TEST_F(UpdateControllerInstall, AnOrdinaryFailureWaitsForTheUser) {
  InstallController& ctl = make_install();
  ctl._install(mac_entry());  // the script's attempt times out
  ASSERT_TRUE(settle([&] { return !ctl._installing; }));
  EXPECT_EQ(panel().mode(), texts::FAILED);
  EXPECT_FALSE(panel().critical());
  EXPECT_EQ(status(), QStringLiteral("The download didn't finish (timed out).") + texts::INSTALLER_HINT);
  // An ordinary failure can be put off, so it offers Later in place of Quit and has no Try again.
  EXPECT_EQ(panel().button_keys(), (QStringList{texts::LATER, texts::INSTALLER}));
  EXPECT_FALSE(ctl._retry_timer->isActive());
  ASSERT_TRUE(ctl._failed);
  // A new install forgets the failed one.
  script->add(finishing());
  ctl._install(mac_entry());
  // Forgotten as soon as the new install starts, before its result is known.
  EXPECT_FALSE(ctl._failed);
  ASSERT_TRUE(settled_ready());
}

}  // namespace

namespace {

TEST_F(UpdateControllerInstall, ThePanelsKeysCancelAnOrdinaryDownloadAndRetryACriticalOne) {
  InstallController& ctl = make_install();
  auto held = latch();
  script->add(reporting({}, held));
  ctl._install(mac_entry());
  InstallJob* job = ctl._install_job->job;
  // Escape on an ordinary download's screen is its Cancel.
  QTest::keyClick(&panel(), Qt::Key_Escape);
  // The key press is handled before keyClick returns, so the job is already dropped although its
  // worker is still held at the latch.
  EXPECT_FALSE(ctl._current(job));
  EXPECT_FALSE(ctl._installing);
  EXPECT_EQ(panel().mode(), "");
  held->open();
  // The held worker is finished off before the next controller is made. Both share one script, and
  // the critical start below has to find it empty to get its timeout.
  drain_threads();

  InstallController& critical = make_install();
  critical._start_critical(mac_entry());  // the script's attempt times out
  ASSERT_TRUE(settle([&] { return critical._failed.has_value(); }));
  EXPECT_TRUE(critical._retry_timer->isActive());
  // Escape does nothing on a critical screen; Try again goes at once.
  QTest::keyClick(&panel(), Qt::Key_Escape);
  EXPECT_EQ(panel().mode(), texts::FAILED);
  // Added before the click, because the click starts the download at once and an empty script
  // would make it time out again.
  script->add(finishing());
  panel().button(texts::RETRY)->click();
  EXPECT_FALSE(critical._retry_timer->isActive());
  EXPECT_EQ(panel().mode(), texts::PROGRESS);
  ASSERT_TRUE(settle([&] { return critical._ready_install.has_value(); }));
  EXPECT_EQ(script->count(), 3);  // the held one, the timed-out one and the retry
}

}  // namespace

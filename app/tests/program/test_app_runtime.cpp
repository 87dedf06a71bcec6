// The application object's wiring over a real library, with its single shots recorded, a
// recording tray and a fake cloud.
#include <gtest/gtest.h>

#include <QTest>

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "look/theme.h"
#include "program/app_runtime.h"
#include "shell/safety.h"
#include "system/prefs.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/stand_in_views.h"
#include "tests/support/test_store_support.h"
#include "tests/windows/stand_in_updates_parts.h"
#include "views/onboarding/onboarding_sheet.h"
#include "views/tasks/composer_scope.h"
#include "views/tasks/task_card.h"

namespace {

namespace fs = std::filesystem;

using app_testing::RecordingScheduler;

using FakeCloud = app_testing::RecordingCloud;

struct Balloon {
  QString title, text;
  int ms;
};

class RecordingTray : public app::Tray {
 public:
  explicit RecordingTray(std::vector<Balloon>& out) : out_(out) {}
  void show_message(const QString& title, const QString& text, int ms) override { out_.push_back({title, text, ms}); }

 private:
  std::vector<Balloon>& out_;
};

timefmt::SysMicros at(const char* iso) { return timefmt::parse_iso(std::string_view(iso))->instant(); }

class AppRuntimeTest : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    previous_clock_ = timefmt::set_clock([this] { return now_; });
    previous_minutes_source_ = composer::default_minutes_source;
  }
  void TearDown() override {
    runtime.reset();
    composer::default_minutes_source = std::move(previous_minutes_source_);
    timefmt::set_clock(std::move(previous_clock_));
    theme::set_tahoe(false);
    StoreFixture::TearDown();
  }
  // The library as a first start finds it, with `meta` written beforehand.
  void prepare(const std::map<std::string, std::string>& meta, bool with_task = false) {
    store::Store s;
    for (const auto& [k, v] : meta) s.set_meta(k, v);
    if (with_task) {
      store::NewTask t;
      t.genre_id = s.genres().front().id;
      t.title = "Read";
      s.add_task(t);
    }
  }
  app::AppRuntime& build(bool tray = false) {
    app::RuntimeOptions o;
    o.scheduler = &scheduler;
    o.cloud = &cloud;
    o.parts = &update_parts;
    o.listen = false;
    o.require_login = false;
    o.notifier = std::make_unique<platform::RecordingNotifier>();
    if (tray) o.make_tray = [this](const app::TrayActions&) { return std::make_unique<RecordingTray>(balloons); };
    else o.make_tray = [](const app::TrayActions&) { return std::unique_ptr<app::Tray>(); };
    runtime = std::make_unique<app::AppRuntime>(*qApp, std::move(o));
    return *runtime;
  }
  long count(const std::string& stub) const {
    const auto& calls = runtime->stub_calls();
    return std::count(calls.begin(), calls.end(), stub);
  }
  // The window's page, the real one or a stand-in: the day's roll-over moves its anchor.
  views::CalendarViewBase& calendar() { return *runtime->main->calendar_view(); }
  stand_ins::UpdateController& updates() {
    return *dynamic_cast<stand_ins::UpdateController*>(runtime->main->updates());
  }

  app_testing::ScopedTz tz_{"UTC"};
  timefmt::SysMicros now_ = at("2025-03-04T10:00:00+00:00");
  timefmt::ClockFn previous_clock_;
  std::function<int()> previous_minutes_source_;
  window_testing::StandInUpdatesParts update_parts;  // outlives the runtime
  RecordingScheduler scheduler;
  FakeCloud cloud;
  std::vector<Balloon> balloons;
  std::unique_ptr<app::AppRuntime> runtime;
};

TEST_F(AppRuntimeTest, QuittingHandsTheUpdateControllerItsInstallOnce) {
  build();
  EXPECT_EQ(updates().quit_installs, 0);
  QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
  EXPECT_EQ(updates().quit_installs, 1);
}

TEST_F(AppRuntimeTest, ConstructionWiresTheLibraryThemeAndTimers) {
  app::AppRuntime& r = build();
  EXPECT_EQ(theme::active_theme(), "moonlight");
  EXPECT_FALSE(theme::tahoe());
  EXPECT_EQ(r.store->get_meta("onboarding_done"), "0");
  EXPECT_FALSE(r.notifier->paused);
  EXPECT_FALSE(r.main->keep_running_on_close);  // no tray: closing quits
  // The rings reach the icon once, on the loop's first turn.
  EXPECT_EQ(count("_show_dock_rings"), 0);
  scheduler.fire("report_rings");
  EXPECT_EQ(count("_show_dock_rings"), 1);
  // The window shares the scheduler; a new library's window without a gate arrives at once.
  const std::vector<std::pair<int, std::string>> armed = {
      {0, "_apply_dock_icon"},         {1200, "_apply_dock_icon"}, {0, "_restore_geometry"}, {350, "_maybe_onboard"},
      {0, "report_rings"},             {1500, "_show_whats_new_once"},
      {400, "_restore_genre_windows"}, {1500, "cloud.start"},      {6000, "_snapshot"}, {0, "_apply_dock_icon.again"}};
  EXPECT_EQ(scheduler.armed(), armed);
  EXPECT_TRUE(r._day_timer->isActive());
  EXPECT_EQ(r._day_timer->interval(), 30000);
  EXPECT_FALSE(r._reminder_wait->isActive());
  scheduler.fire("cloud.start");
  EXPECT_EQ(cloud.starts, 1);
  // The readers ask the open library on every call.
  r.store->set_meta("default_minutes", "45");
  EXPECT_EQ(prefs::current_default_minutes(), 45);
  EXPECT_EQ(composer::default_minutes_source(), 45);
}

// A runtime replaced by the next one ends after the next one began: the preferences keep
// reading the open library, and none reads a library that is gone.
TEST_F(AppRuntimeTest, OverlappingRuntimesLeaveThePreferencesOnTheOpenLibrary) {
  const prefs::Reader outer = prefs::set_reader([](const std::string& key) -> std::optional<std::string> {
    if (key == "default_minutes") return "90";
    return std::nullopt;
  });
  build();
  build();  // the second begins before the first ends
  runtime->store->set_meta("default_minutes", "45");
  EXPECT_EQ(prefs::current_default_minutes(), 45);
  runtime.reset();
  EXPECT_EQ(prefs::current_default_minutes(), 90);
  prefs::set_reader(outer);
}

TEST_F(AppRuntimeTest, ANewLibrarysFirstStartOpensTheSetUpSheetOnce) {
  {
    app::AppRuntime& r = build();
    ASSERT_EQ(r.main->gate(), nullptr);
    EXPECT_EQ(scheduler.armed("_maybe_onboard", 350), 1);
    r.main->show();
    scheduler.fire_once("_maybe_onboard");
    auto* sheet = dynamic_cast<views::OnboardingSheet*>(r.main->onboarding());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), r.main.get());
    QTest::keyClick(sheet, Qt::Key_Escape);
    scheduler.fire_once("_fade.then");
    EXPECT_EQ(r.store->get_meta("onboarding_done"), "1");
    EXPECT_EQ(r.main->onboarding(), nullptr);
    runtime.reset();
  }
  scheduler.shots.clear();
  build();
  EXPECT_EQ(scheduler.armed("_maybe_onboard", 350), 0);
}

TEST_F(AppRuntimeTest, WithABackendAndNoCloudGivenTheApplicationBuildsItsOwnController) {
  for (const bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "a backend" : "no backend");
    app::RuntimeOptions o;
    o.scheduler = &scheduler;
    o.listen = false;
    o.require_login = false;
    o.backend_configured = configured;
    o.notifier = std::make_unique<platform::RecordingNotifier>();
    o.make_tray = [](const app::TrayActions&) { return std::unique_ptr<app::Tray>(); };
    scheduler.shots.clear();
    runtime = std::make_unique<app::AppRuntime>(*qApp, std::move(o));
    auto* own = dynamic_cast<cloud::controller::CloudController*>(runtime->cloud);
    EXPECT_EQ(own != nullptr, configured);
    EXPECT_EQ(scheduler.armed("cloud.start", 1500), configured ? 1 : 0);
    if (!own) continue;
    EXPECT_EQ(own->store(), runtime->store.get());
    EXPECT_EQ(own->parent(), nullptr);
    scheduler.fire("cloud.start");
    runtime.reset();  // the controller goes before the library it reads
  }
}

TEST_F(AppRuntimeTest, StoredThemeAndLookAreAppliedAndAUsedLibraryIsNotOnboarded) {
  prepare({{"theme", "ember"}, {"tahoe_look", "1"}}, true);
  app::AppRuntime& r = build();
  EXPECT_EQ(theme::active_theme(), "ember");
  EXPECT_TRUE(theme::tahoe());
  EXPECT_EQ(r.store->get_meta("onboarding_done"), "1");
}

TEST_F(AppRuntimeTest, DayRollOverTellsTheViewsOnceAndTakesASnapshot) {
  prepare({}, true);
  app::AppRuntime& r = build();
  store_testing::SignalLog log(*r.store);
  calendar().anchor = date::year{2025} / 3 / 4;
  r._tick_calendar_day();
  EXPECT_TRUE(log.take().empty());

  // An open list window rebuilds its cards for the new day too.
  r.open_genre_window(r.store->genres().front().id);
  QPointer<TaskCard> card = r.genre_windows.begin()->second->findChild<TaskCard*>();
  ASSERT_TRUE(card);
  log.take();

  now_ = at("2025-03-05T00:00:10+00:00");
  r._tick_calendar_day();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(card.isNull());
  EXPECT_NE(r.genre_windows.begin()->second->findChild<TaskCard*>(), nullptr);
  EXPECT_EQ(log.take(), std::vector<std::string>{"changed"});
  EXPECT_EQ(calendar().anchor, date::year{2025} / 3 / 5);
  // Made on a thread of its own.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return fs::exists(safety::snapshot_dir(dir.file("velora.db")) / "velora-2025-03-05.db"); }, 10000));
  r._tick_calendar_day();
  r._on_app_state(Qt::ApplicationActive);
  EXPECT_TRUE(log.take().empty());

  // A zone or clock change back a day counts as a new day too.
  now_ = at("2025-03-04T23:00:00+00:00");
  r._tick_calendar_day();
  EXPECT_EQ(log.take(), std::vector<std::string>{"changed"});
  EXPECT_EQ(calendar().anchor, date::year{2025} / 3 / 4);
}

TEST_F(AppRuntimeTest, ActivationOrderIsIconDayCloudUpdateCheck) {
  app::AppRuntime& r = build();
  // The first rings are on the icon already: the activation's own refresh reports the same.
  scheduler.fire("report_rings");
  store_testing::SignalLog log(*r.store);
  now_ = at("2025-03-05T08:00:00+00:00");
  const long icons = count("_apply_dock_icon");
  bool seen = false;
  cloud.on_active = [&] {
    seen = true;
    // The icon first, then the day: its refresh reports the rings after the icon was set.
    const auto& calls = r.stub_calls();
    const auto icon = std::find(calls.rbegin(), calls.rend(), "_apply_dock_icon");
    EXPECT_EQ(count("_apply_dock_icon"), icons + 1);
    EXPECT_NE(std::find(calls.rbegin(), icon, "_show_dock_rings"), icon);
    EXPECT_EQ(log.names, std::vector<std::string>{"changed"});
    EXPECT_TRUE(updates().checks.empty());
  };
  r._on_app_state(Qt::ApplicationActive);
  EXPECT_TRUE(seen);
  EXPECT_EQ(updates().checks, std::vector<bool>{false});
  r._on_app_state(Qt::ApplicationInactive);
  r._on_app_state(Qt::ApplicationHidden);
  r._on_app_state(Qt::ApplicationSuspended);
  EXPECT_EQ(cloud.inactives, 2);
}

TEST_F(AppRuntimeTest, FailingSnapshotIsLoggedNotRaised) {
  prepare({}, true);
  build();
  std::ofstream(safety::snapshot_dir(dir.file("velora.db"))) << "in the way";
  EXPECT_NO_THROW(scheduler.fire("_snapshot"));
}

TEST_F(AppRuntimeTest, FirstHideToTheTrayShowsTheHintOnce) {
  app::AppRuntime& r = build(true);
  EXPECT_TRUE(r.main->keep_running_on_close);
  emit r.main->hidden_to_background();
  emit r.main->hidden_to_background();
  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(balloons[0].title, "Orvane is still running");
  EXPECT_EQ(balloons[0].text, "It's in the tray, so reminders keep coming. Right-click the icon to quit.");
  EXPECT_EQ(balloons[0].ms, 6000);
  EXPECT_EQ(r.store->get_meta("tray_hint_seen"), "1");
}

TEST_F(AppRuntimeTest, NoTrayNoHint) {
  app::AppRuntime& r = build(false);
  emit r.main->hidden_to_background();
  EXPECT_FALSE(r.store->get_meta("tray_hint_seen"));
}

TEST_F(AppRuntimeTest, BackgroundStartNeedsTheArgumentATrayAndAUsableWindow) {
  const QStringList bg = {"Orvane", "--background"};
  EXPECT_TRUE(app::background_start(bg, true, true));
  EXPECT_FALSE(app::background_start(bg, false, true));
  EXPECT_FALSE(app::background_start(bg, true, false));
  EXPECT_FALSE(app::background_start({"Orvane"}, true, true));

  app::AppRuntime& r = build(true);
  r.show_at_start(bg);
  EXPECT_FALSE(r.main->isVisible());
  r.show_at_start({"Orvane"});
  EXPECT_TRUE(r.main->isVisible());
}

TEST_F(AppRuntimeTest, ActivationWithNothingVisibleBringsTheWindowBack) {
  app::AppRuntime& r = build();
  QEvent activate(QEvent::ApplicationActivate);
  r.main->show();
  r.on_application_event(&activate);
  EXPECT_EQ(scheduler.shots.back().what, "_snapshot");
  r.main->hide();
  r.on_application_event(&activate);
  EXPECT_EQ(scheduler.shots.back().what, "show_main");
  r.main->showMinimized();
  r.main->hide();
  scheduler.fire("show_main");
  EXPECT_TRUE(r.main->isVisible());
}

}  // namespace

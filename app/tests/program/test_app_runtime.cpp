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
#include "widgets/overview.h"
#include "windows/genre_window.h"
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
    auto woken = std::make_unique<platform::WakeNotice>();
    wake = woken.get();
    o.wake = std::move(woken);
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
  platform::WakeNotice* wake = nullptr;  // the runtime's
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

// ---- The windows follow the wall clock ----------------------------------------------------

// A library of one list holding tasks due at these ISO times, with its window open.
class FollowingTheClock : public AppRuntimeTest {
 protected:
  genre_window::GenreWindow& open_with(const std::vector<std::string>& dues) {
    // A library of its own each time.
    const std::string file = "velora-" + std::to_string(++libraries_) + ".db";
    store::set_database_path([this, file] { return dir.file(file); });
    {
      store::Store s;
      for (const std::string& iso : dues) {
        store::NewTask t;
        t.genre_id = s.genres().front().id;
        t.title = "Due " + iso;
        t.due_at = timefmt::parse_iso(std::string_view(iso));
        s.add_task(t);
      }
    }
    app::AppRuntime& r = build();
    r.main->show();
    r.open_genre_window(r.store->genres().front().id);
    auto* w = dynamic_cast<genre_window::GenreWindow*>(r.genre_windows.begin()->second.data());
    EXPECT_NE(w, nullptr);
    return *w;
  }
  static int marked(genre_window::GenreWindow& w) {
    return w.overview()->block(QStringLiteral("overdue"))->value_label()->text().toInt();
  }
  // The main window's cards with the overdue look, once its rebuilt cards are in.
  int main_marked() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int n = 0;
    for (const TaskCard* card : runtime->main->findChildren<TaskCard*>()) n += card->face().overdue ? 1 : 0;
    return n;
  }
  int libraries_ = 0;
  // Both clocks move on together, as they do while the computer is awake.
  void pass(std::chrono::milliseconds span) {
    now_ += span;
    scheduler.monotonic += span.count();
  }
};

// A suspend from 10:00 to 13:00 (or the clock set 3 h forward): the monotonic clock, which the
// timers run on, moved 30 s. The tasks due at 11:00 and 12:00 show as overdue at the next check,
// at the activation or at once on waking, without input; the 15:00 one does not.
TEST_F(FollowingTheClock, AJumpOfTheWallClockWithinTheDayMarksWhatFellDue) {
  enum class Way { Check, Activation, Wake };
  for (const Way way : {Way::Check, Way::Activation, Way::Wake}) {
    SCOPED_TRACE(static_cast<int>(way));
    runtime.reset();
    now_ = at("2025-03-04T10:00:00+00:00");
    genre_window::GenreWindow& w =
        open_with({"2025-03-04T11:00:00+00:00", "2025-03-04T12:00:00+00:00", "2025-03-04T15:00:00+00:00"});
    app::AppRuntime& r = *runtime;
    ASSERT_EQ(marked(w), 0);
    ASSERT_EQ(main_marked(), 0);
    ASSERT_GE(r.main->findChildren<TaskCard*>().size(), 3);
    // Clocks in step: the check changes nothing.
    QPointer<TaskCard> card = w.findChild<TaskCard*>();
    ASSERT_TRUE(card);
    pass(std::chrono::seconds(30));
    r._tick_calendar_day();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card);

    now_ += std::chrono::hours(3);
    if (way == Way::Check) {
      scheduler.monotonic += app::DAY_CHECK_MS;
      r._tick_calendar_day();
    } else if (way == Way::Activation) {
      r._on_app_state(Qt::ApplicationActive);
    } else {
      emit wake->woke();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked(w) == 2; }, 5000)) << marked(w);
    EXPECT_EQ(main_marked(), 2);
    // The countdown starts again from the new time, to 15:00.
    ASSERT_TRUE(w.overdue_timer()->isActive());
    EXPECT_EQ(w.overdue_timer()->interval(), (2 * 3600 - 30) * 1000 + 1000);
  }
}

// Left open over the nights the clocks change in New York: the list window's overdue count,
// driven as the event loop would drive it (the check every 30 s and the window's own overdue
// countdown), reaches each due within the check's interval of the moment the due's wall time
// passes. Spring: 02:00 EST becomes 03:00 EDT, so 02:30 passes at the change. Autumn: 02:00 EDT
// becomes 01:00 EST, and 01:30 first passes in summer time.
TEST_F(FollowingTheClock, OnTheNightsTheClocksChangeEachDueIsMarkedAtItsWallTime) {
  struct Night {
    const char* name;
    const char* start;
    std::vector<std::string> dues;
    std::vector<const char*> passes;  // when the overdue count first reaches 1, 2, ...
  };
  const std::vector<Night> nights = {
      {"spring forward", "2027-03-14T00:00:00-05:00",
       {"2027-03-14T01:30:00-05:00", "2027-03-14T02:30:00-05:00", "2027-03-14T03:00:00-04:00",
        "2027-03-14T03:01:00-04:00", "2027-03-14T04:00:00-04:00"},
       {"2027-03-14T01:30:00-05:00", "2027-03-14T03:00:00-04:00", "2027-03-14T03:00:00-04:00",
        "2027-03-14T03:01:00-04:00", "2027-03-14T04:00:00-04:00"}},
      {"fall back", "2027-11-07T00:00:00-04:00",
       {"2027-11-07T00:30:00-04:00", "2027-11-07T01:30:00-04:00", "2027-11-07T02:30:00-05:00"},
       {"2027-11-07T00:30:00-04:00", "2027-11-07T01:30:00-04:00", "2027-11-07T02:30:00-05:00"}},
  };
  app_testing::ScopedTz new_york{"America/New_York"};
  for (const Night& night : nights) {
    SCOPED_TRACE(night.name);
    runtime.reset();
    // Not on the second: the checks then fall between the dues, as they do.
    now_ = at(night.start) + std::chrono::milliseconds(123);
    genre_window::GenreWindow& w = open_with(night.dues);
    app::AppRuntime& r = *runtime;
    QTimer& countdown = *w.overdue_timer();
    bool fired = false;
    QObject::connect(&countdown, &QTimer::timeout, &w, [&] { fired = true; });
    const auto armed_from = [&](timefmt::SysMicros at_time) {
      return countdown.isActive() ? std::optional(at_time + std::chrono::milliseconds(countdown.interval()))
                                  : std::nullopt;
    };
    std::optional<timefmt::SysMicros> deadline = armed_from(now_);
    timefmt::SysMicros next_check = now_ + std::chrono::milliseconds(app::DAY_CHECK_MS);
    std::vector<timefmt::SysMicros> reached;
    int countdowns = 0;
    const timefmt::SysMicros end = now_ + std::chrono::hours(6);
    while (now_ < end) {
      const timefmt::SysMicros step = deadline && *deadline < next_check ? *deadline : next_check;
      pass(std::chrono::duration_cast<std::chrono::milliseconds>(step - now_));
      if (deadline && step == *deadline) {
        fired = false;
        countdown.start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 5000));
        ++countdowns;
        deadline = armed_from(now_);
      } else {
        QPointer<TaskCard> card = w.findChild<TaskCard*>();
        r._tick_calendar_day();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A check that found the clock moved re-armed the countdown.
        if (!card) deadline = armed_from(now_);
        next_check = now_ + std::chrono::milliseconds(app::DAY_CHECK_MS);
      }
      QCoreApplication::processEvents();
      while (static_cast<int>(reached.size()) < marked(w)) reached.push_back(now_);
    }
    ASSERT_EQ(reached.size(), night.passes.size());
    for (std::size_t i = 0; i < reached.size(); ++i) {
      SCOPED_TRACE(std::string(night.passes[i]) + " reached " + timefmt::to_iso(timefmt::at_local_offset(reached[i])));
      const timefmt::SysMicros due = at(night.passes[i]);
      EXPECT_GE(reached[i], due);
      EXPECT_LE(reached[i], due + std::chrono::milliseconds(app::DAY_CHECK_MS));
    }
    // A countdown per due and a few more for the change: no busy loop.
    EXPECT_LE(countdowns, 12);
  }
}

}  // namespace

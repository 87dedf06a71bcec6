// The application object's icons with live rings, list windows, reminder gate, What's new,
// account switch and reviewer demo, over a real library with recorded single shots.
#include <gtest/gtest.h>

#include <QTest>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/windows/stand_in_updates_parts.h"
#include "look/theme.h"
#include "program/app_runtime.h"
#include "shell/onboarding.h"
#include "updates/whats_new.h"
#include "views/sign_in/whats_new_page.h"
#include "system/identity.h"
#include "system/paths.h"
#include "tests/program/recording_scheduler.h"
#include "tests/rules/confirm_stand_in.h"
#include "tests/support/event_loop_checks.h"
#include "tests/support/app_test_support.h"
#include "tests/support/recording_cloud.h"
#include "tests/support/test_store_support.h"
#include "views/sign_in/login_view.h"
#include "views/sign_in/name_page.h"
#include "views/sign_in/terms_page.h"
#include "tests/support/stand_in_sheets.h"
#include "tests/support/stand_in_views.h"
#include "windows/window_place.h"

namespace {

namespace fs = std::filesystem;

using app_testing::RecordingScheduler;

using FakeCloud = app_testing::RecordingCloud;

// Stands in for the system's icon surface and keeps what was handed over: a count, the last icon
// and the cache key of each. Tests zero the count or take the keys out before the action they
// measure, since nothing here resets itself.
class RecordingSurface : public app::AppIconSurface {
 public:
  void set_icon(const QIcon& icon) override {
    ++settings;
    last = icon;
    // Copies of one QIcon share a cache key and separately built icons get different ones, so the
    // keys show whether the same drawing was handed over again, which equal pixels could not.
    keys.push_back(icon.cacheKey());
  }
  int settings = 0;
  std::vector<qint64> keys;
  QIcon last;
};

// Counts restarts without starting a process. With fails set it counts first and throws
// afterwards, so a refused start still appears in the count.
class RecordingRelauncher : public app::Relauncher {
 public:
  void relaunch_after_exit() override {
    ++starts;
    if (fails) throw std::runtime_error("no process");
  }
  int starts = 0;
  bool fails = false;
};

// Opens a real store in a numbered folder under the base path and records how demos are opened and
// discarded. The number comes from the opens count, so two demos of one test get different
// folders.
class FakeReviewer : public reviewer::Reviewer {
 public:
  explicit FakeReviewer(fs::path base) : base_(std::move(base)) {}
  reviewer::DemoStore open_demo_store() override {
    ++opens;
    const fs::path folder = base_ / ("orvane-demo-" + std::to_string(opens));
    fs::create_directories(folder);
    // The store is built without a path argument and takes its file from this process-wide
    // function. The function is swapped just for that construction, and the previous one is put
    // back so that later stores open the real library again.
    auto previous = store::set_database_path([folder] { return folder / "velora.db"; });
    reviewer::DemoStore demo{std::make_unique<store::Store>(), folder};
    store::set_database_path(std::move(previous));
    return demo;
  }
  void discard_demo(reviewer::DemoStore demo) noexcept override {
    // The demo's window is gone by now: it would flush waiting ticks into the closed store.
    window_gone_first = window_gone_first && !any_window_on(demo.store.get());
    // The store is closed before its folder is removed, so the database file is no longer in use
    // when it is deleted.
    demo.store.reset();
    // The method is noexcept, so a throwing remove_all would end the process. The error_code
    // overload turns a failure into a value, and the tests check for themselves whether the folder
    // is gone.
    std::error_code ec;
    fs::remove_all(demo.folder, ec);
    discarded.push_back(demo.folder);
  }
  // Compares the address of the store, so the main window over the real library does not count as
  // a window on the demo.
  static bool any_window_on(const store::Store* store) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<main_window::MainWindow*>(w); window && &window->store() == store) return true;
    return false;
  }
  // Stays false once one discard has found a window still open on its store, because each discard
  // combines its finding with the earlier ones.
  bool window_gone_first = true;
  int opens = 0;
  std::vector<fs::path> discarded;

 private:
  fs::path base_;
};

// Closes the window from the event loop and runs the loop until the application quits; false
// when it did not within 10 s.
bool close_and_run_until_quit(QWidget& window) {
  // A zero timer fires once the loop is running, so the close and the quit it leads to happen
  // inside the loop. With the window as context, the shot is dropped if the window is destroyed
  // first.
  QTimer::singleShot(0, &window, [&window] { window.close(); });
  return app_testing::run_application_until_quit(10000).has_value();
}

// Renders at one fixed size so that two icons built separately can be compared pixel by pixel;
// their cache keys would differ even for equal drawings.
QImage image_of(const QIcon& icon) { return icon.pixmap(app::DOCK_ICON).toImage(); }

class AppWindowsTest : public store_testing::StoreFixture {
 protected:
  void TearDown() override {
    runtime.reset();
    theme::set_tahoe(false);
    StoreFixture::TearDown();
  }
  // Leaving interactive unset lets the runtime decide for itself whether it has a screen; tests
  // that need questions or pages pass true. A second call would replace the runtime and invalidate
  // references to the first.
  app::AppRuntime& build(std::optional<bool> interactive = std::nullopt, bool real_reviewer = false,
                         bool require_login = false) {
    app::RuntimeOptions o;
    o.interactive = interactive;
    o.scheduler = &scheduler;
    o.cloud = &cloud;
    o.parts = &update_parts;
    o.listen = false;
    o.require_login = require_login;
    o.notifier = std::make_unique<platform::RecordingNotifier>();
    // Returns a null tray, so the runtime has to work without one.
    o.make_tray = [](const app::TrayActions&) { return std::unique_ptr<app::Tray>(); };
    o.icon_surface = &surface;
    o.relauncher = &relauncher;
    // A null pointer makes the runtime use its own reviewer, which the test of the real demo
    // relies on.
    o.reviewer = real_reviewer ? nullptr : &reviewer;
    // Copied at this point, so a test that supplies notes has to assign due_notes before it calls
    // build. Left empty, it leaves the choice of notes to the runtime.
    o.due_notes = due_notes;
    runtime = std::make_unique<app::AppRuntime>(*qApp, std::move(o));
    return *runtime;
  }
  // Needs a built runtime and a library with at least one list, since front() of an empty vector
  // is undefined.
  std::string first_genre() { return runtime->store->genres().front().id; }

  window_testing::StandInUpdatesParts update_parts;  // outlives the runtime
  RecordingScheduler scheduler;
  FakeCloud cloud;
  RecordingSurface surface;
  RecordingRelauncher relauncher;
  // Declared before the environment override and the reviewer, which both take its path while they
  // are constructed, and so destroyed after them.
  app_testing::TempDir data;
  app_testing::ScopedEnv xdg_{"XDG_DATA_HOME", data.path().string()};
  FakeReviewer reviewer{data.path()};
  std::function<std::optional<release_notes::DueNotes>(store::Store&)> due_notes;
  std::unique_ptr<app::AppRuntime> runtime;
};

TEST_F(AppWindowsTest, RingsRepaintOnlyWhenAHundredthMoves) {
  app::AppRuntime& r = build();
  // Runs a repeat that may still be queued and then zeroes the count, so that the first step is
  // charged with its own settings alone.
  scheduler.fire_once("_apply_dock_icon.again");
  surface.settings = 0;
  // A visible change costs two settings, one at once and one on the next turn. 0.374 and 0.371
  // both round to 0.37, so the third step costs nothing, while 0.38 is a new hundredth and costs
  // two. Switching the rings off costs two the first time and none when repeated.
  struct Step {
    app::Rings rings;
    int settings;  // icon settings the step causes, the next turn's included
  } steps[] = {
      {std::array<double, 3>{0.374, 0.5, 0.5}, 2},
      {std::array<double, 3>{0.374, 0.5, 0.5}, 0},
      {std::array<double, 3>{0.371, 0.5, 0.5}, 0},
      {std::array<double, 3>{0.38, 0.5, 0.5}, 2},
      {std::nullopt, 2},
      {std::nullopt, 0},
  };
  for (const auto& step : steps) {
    r._show_dock_rings(step.rings);
    // Fires the repeat before counting; without it a change would show one setting and the other
    // would spill into the next step.
    scheduler.fire_once("_apply_dock_icon.again");
    EXPECT_EQ(surface.settings, step.settings);
    surface.settings = 0;
  }
  // Switched off: the artwork is back.
  EXPECT_FALSE(r._dock_rings.has_value());
  // The plain artwork equals a drawing with the rings at 0.92, 0.38 and 0.64, so it can be checked
  // by pixels.
  EXPECT_EQ(image_of(surface.last), image_of(app::_dock_icon(std::array<double, 3>{0.92, 0.38, 0.64})));
}

// The system surface leaves out a setting of the icon it already shows (a new application icon
// walks every widget): the same rings hand it the same drawing, new ones a new drawing.
TEST_F(AppWindowsTest, SameRingsHandTheSameDrawing) {
  app::AppRuntime& r = build();
  scheduler.fire_once("_apply_dock_icon");  // at 0 ms and 1200 ms
  scheduler.fire_once("_apply_dock_icon.again");
  // Takes the keys out and leaves the list empty, so what is recorded afterwards belongs to the
  // new rings. Two start shots, each with its repeat, make the four artwork keys expected below.
  const std::vector<qint64> artwork = std::exchange(surface.keys, {});
  r._show_dock_rings(std::array<double, 3>{0.25, 0.5, 0.75});
  scheduler.fire_once("_apply_dock_icon.again");
  ASSERT_EQ(artwork.size(), 4u);
  ASSERT_EQ(surface.keys.size(), 2u);
  for (qint64 key : artwork) EXPECT_EQ(key, artwork.front());
  // The new rings must bring a new key, and the repeat must hand over that same icon rather than
  // draw an equal one, or the surface could not tell that nothing changed.
  EXPECT_NE(surface.keys[0], artwork.front());
  EXPECT_EQ(surface.keys[1], surface.keys[0]);
  EXPECT_EQ(image_of(surface.last), image_of(app::_dock_icon(std::array<double, 3>{0.25, 0.5, 0.75})));
}

TEST_F(AppWindowsTest, RingsOffFromTheStartLeaveTheArtwork) {
  {
    store::Store s;
    // Written through a store of its own, closed at the end of the block, so the setting is
    // already in the library when the runtime opens it.
    s.set_meta(std::string(prefs::DOCK_RINGS_KEY), std::string("0"));
  }
  app::AppRuntime& r = build();
  EXPECT_EQ(scheduler.fire_once("report_rings"), 1);  // the first report: absent, as at the start
  EXPECT_FALSE(r._dock_rings.has_value());
  // An absent report equals the state at the start, so it causes no setting; the artwork arrives
  // through the start shots fired next.
  EXPECT_EQ(surface.settings, 0);
  scheduler.fire_once("_apply_dock_icon");
  scheduler.fire_once("_apply_dock_icon.again");
  EXPECT_EQ(surface.settings, 4);  // 0 ms and 1200 ms, each now and once more
  EXPECT_EQ(image_of(surface.last), image_of(app::_dock_icon()));
}

TEST_F(AppWindowsTest, ListWindowOpensRecordedAndIsBroughtBackWithoutWriting) {
  app::AppRuntime& r = build();
  const std::string id = first_genre();
  r.open_genre_window(id);
  ASSERT_EQ(r.genre_windows.size(), 1u);
  QWidget* window = r.genre_windows.at(id);
  EXPECT_EQ(window->windowTitle().toStdString(), r.store->genre(id)->name + " \u00B7 Orvane");
  EXPECT_EQ(window->minimumSize(), QSize(440, 560));
  auto genre = r.store->genre(id);
  EXPECT_TRUE(genre->window_open);
  // A first open records the default size of 520 by 680, which is separate from the minimum of 440
  // by 560 checked above.
  EXPECT_EQ(genre->win_w, 520);
  EXPECT_EQ(genre->win_h, 680);

  window->hide();
  // Attached after the first open, which does write to the library, so an empty log speaks for the
  // second request alone.
  store_testing::SignalLog log(*r.store);
  r.open_genre_window(id);
  EXPECT_EQ(r.genre_windows.size(), 1u);
  EXPECT_EQ(r.genre_windows.at(id), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(log.take().empty());

  // A close by the program leaves the map and keeps the list recorded open for the next start.
  window->move(30, 50);
  window->close();
  EXPECT_TRUE(r.genre_windows.empty());
  EXPECT_TRUE(r.store->genre(id)->window_open);
}

TEST_F(AppWindowsTest, AListWindowWhoseLibraryFailsAtCloseStillCloses) {
  // Created before the runtime so that the library it opens runs on the fake core.
  fake_core::Scope fake;
  app::AppRuntime& r = build();
  const std::string id = first_genre();
  r.open_genre_window(id);
  ASSERT_EQ(r.genre_windows.size(), 1u);
  // Set after the window is open, so the failure falls into the close. The window must leave the
  // map all the same, and the list stays recorded as open.
  fake.control.fail_at["call"] = 1;
  r.genre_windows.at(id)->close();
  EXPECT_TRUE(r.genre_windows.empty());
  EXPECT_TRUE(r.store->genre(id)->window_open);
}

TEST_F(AppWindowsTest, StoredGeometryIsUsedAndOpenWindowsReturnAtTheNextStart) {
  {
    store::Store s;
    // The four numbers are x, y, width and height, and come back below as QRect(40, 60, 600, 700).
    s.set_genre_window(s.genres().back().id, true, std::vector<double>{40, 60, 600, 700});
  }
  app::AppRuntime& r = build();
  // Building the runtime opens no list window by itself; the recorded ones return when the restore
  // shot fires.
  EXPECT_TRUE(r.genre_windows.empty());
  scheduler.fire_once("_restore_genre_windows");
  const std::string id = r.store->genres().back().id;
  ASSERT_EQ(r.genre_windows.size(), 1u);
  EXPECT_EQ(r.genre_windows.at(id)->geometry(), QRect(40, 60, 600, 700));
  // A deleted list closes its window inside the change that deleted it, recorded closed.
  QPointer<QWidget> window = r.genre_windows.at(id);
  // The map is already empty when delete_genre returns, with no turn of the event loop in between.
  // A window left there would refer to a list that no longer exists.
  r.store->delete_genre(id);
  EXPECT_TRUE(r.genre_windows.empty());
  // No event loop runs here, so deferred deletions are delivered by hand. The QPointer turning
  // null then shows that the window was destroyed and not merely hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// A place on a screen that is gone, and a first open: beside the main window, on its screen,
// and recorded there.
TEST_F(AppWindowsTest, AListWindowWithNoPlaceOnAScreenOpensBesideTheMainWindow) {
  {
    store::Store s;
    // The x of 3000 is meant to lie off the test's screen, so the stored place cannot be used
    // while the size of 520 by 680 still can.
    s.set_genre_window(s.add_genre("Far away").id, true, std::vector<double>{3000, 200, 520, 680});
  }
  app::AppRuntime& r = build();
  r.main->show();
  // ASSERT returns from the lambda and not from the test, so after a failed lookup the test goes
  // on with its next step.
  const auto beside_main = [&](const std::string& id) {
    ASSERT_EQ(r.genre_windows.count(id), 1u);
    QWidget* window = r.genre_windows.at(id);
    const QRect area = r.main->screen()->availableGeometry();
    EXPECT_EQ(window->geometry(),
              window_place::beside(r.main->frameGeometry(), QSize(520, 680), window_place::frame_of(*r.main), area));
    EXPECT_TRUE(window_place::on_a_screen(window->geometry(), {area}));
    const auto genre = r.store->genre(id);
    // The corrected place has to be recorded too, or the next start would read the unusable one
    // again.
    EXPECT_EQ(genre->win_x, window->geometry().x());
    EXPECT_EQ(genre->win_y, window->geometry().y());
  };
  scheduler.fire_once("_restore_genre_windows");
  {
    SCOPED_TRACE("reopened from off every screen");
    beside_main(r.store->genres().back().id);
  }
  const std::string fresh = r.store->add_genre("New").id;
  r.open_genre_window(fresh);
  SCOPED_TRACE("opened the first time");
  beside_main(fresh);
}

// Under a real window manager, which frames and places windows as the person's desktop does:
// run where ORVANE_WINDOW_MANAGER says one runs on the display (openbox, under Xvfb).
class ListWindowUnderAWindowManager : public AppWindowsTest {
 protected:
  void SetUp() override {
    AppWindowsTest::SetUp();
    // The base SetUp runs first because TearDown follows even a skipped test. Both conditions are
    // needed: the variable says that a window manager runs, and the platform name says that Qt
    // talks to it over X11.
    if (qEnvironmentVariable("ORVANE_WINDOW_MANAGER").isEmpty() || QGuiApplication::platformName() != "xcb")
      GTEST_SKIP() << "no window manager on this display (ORVANE_WINDOW_MANAGER names the one that runs)";
  }
  // Shown, framed and placed by the window manager.
  static bool framed(QWidget& window) {
    // Until the window manager adds its frame, frameGeometry equals geometry. The difference
    // between them is the sign that framing is done; an exposed window alone may still be bare.
    return QTest::qWaitForWindowExposed(&window) &&
           QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 10000);
  }
};

TEST_F(ListWindowUnderAWindowManager, AWindowOffEveryScreenOrNewOpensBesideTheMainWindowOnItsScreen) {
  {
    store::Store s;
    s.set_genre_window(s.add_genre("Far away").id, true, std::vector<double>{30000, 200, 520, 680});
  }
  app::AppRuntime& r = build();
  r.main->show();
  ASSERT_TRUE(framed(*r.main));
  const auto beside_main = [&](const std::string& id) {
    ASSERT_EQ(r.genre_windows.count(id), 1u);
    QWidget& window = *r.genre_windows.at(id);
    ASSERT_TRUE(framed(window));
    // Settled where it was put: the window manager may move it once more after framing it.
    QTest::qWait(300);
    // Everything below is compared by outer frames, since the frame is what must fit the screen
    // and stay clear of the main window.
    const QRect area = r.main->screen()->availableGeometry();
    const QRect main = r.main->frameGeometry();
    const QRect shown = window.frameGeometry();
    SCOPED_TRACE(QStringLiteral("main %1,%2 %3x%4, list %5,%6 %7x%8")
                     .arg(main.x()).arg(main.y()).arg(main.width()).arg(main.height())
                     .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                     .toStdString());
    EXPECT_TRUE(area.contains(shown));
    EXPECT_EQ(window.screen(), r.main->screen());
    // QRect::bottom() is the last row inside, hence the added one. On an area from 0 to 1079, a
    // frame 700 high can start at 380 at the lowest, so a main window at 500 gives 380 and one at
    // 100 gives 100.
    EXPECT_EQ(shown.top(), std::clamp(main.top(), area.top(), area.bottom() + 1 - shown.height()));
    // Beside it where the screen leaves room; else against the screen's edge on the roomier side.
    const int right_room = area.right() - main.right(), left_room = main.left() - area.left();
    // The right side is tried first. With the area ending at 1919 and the main window at 1219
    // there is room for 700, enough for a frame 520 wide if the gap is under 180. The left side
    // counts when the right is too narrow.
    if (right_room > shown.width() + window_place::GAP) {
      EXPECT_GT(shown.left(), main.right());
    } else if (left_room > shown.width() + window_place::GAP) {
      EXPECT_LT(shown.right(), main.left());
    } else {
      // Neither side has room, so overlapping the main window is accepted as long as the list
      // window touches an edge of the area.
      EXPECT_TRUE(shown.right() == area.right() || shown.left() == area.left());
    }
  };
  scheduler.fire_once("_restore_genre_windows");
  {
    SCOPED_TRACE("reopened from off every screen");
    beside_main(r.store->genres().back().id);
  }
  r.genre_windows.begin()->second->close();
  const std::string fresh = r.store->add_genre("New").id;
  r.open_genre_window(fresh);
  SCOPED_TRACE("opened the first time");
  beside_main(fresh);
}

TEST_F(AppWindowsTest, AClosedListWindowIsForgottenAndTheNextRequestBuildsANewOne) {
  app::AppRuntime& r = build();
  const std::string id = first_genre();
  r.open_genre_window(id);
  // A QPointer turns null when the widget is destroyed, so it can be asked after the deletion,
  // where a plain pointer would dangle.
  QPointer<QWidget> first = r.genre_windows.at(id);
  first->close();
  // The entry goes during the close, before the widget itself is deleted, so a request in between
  // cannot bring back a dying window.
  EXPECT_TRUE(r.genre_windows.empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  r.open_genre_window(id);
  ASSERT_EQ(r.genre_windows.size(), 1u);
  EXPECT_TRUE(r.genre_windows.at(id));
  EXPECT_TRUE(r.genre_windows.at(id)->isVisible());
}

TEST_F(AppWindowsTest, AListThatIsNotThereGetsNoWindow) {
  app::AppRuntime& r = build();
  const std::string id = r.store->add_genre("Short-lived").id;
  r.store->delete_genre(id);
  // An id that was valid once and one that was never issued both have to be refused without
  // creating anything.
  r.open_genre_window(id);
  r.open_genre_window("no-such-list");
  EXPECT_TRUE(r.genre_windows.empty());
  // The map alone would miss a window that was created but not entered, so the application's
  // top-level widgets are searched as well.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<genre_window::GenreWindowBase*>(w), nullptr);
}

TEST_F(AppWindowsTest, QuittingDeletesListWindowsWithoutWritingTheirPlace) {
  std::string id;
  {
    app::AppRuntime& r = build();
    id = first_genre();
    r.open_genre_window(id);
    // The recorded place and the live one are made to differ, so the values read back show which
    // of them survived: x 10 and width 500 if quitting wrote nothing, 300 and 640 if it did.
    r.store->set_genre_window(id, true, std::vector<double>{10, 20, 500, 600});
    r.genre_windows.at(id)->setGeometry(300, 200, 640, 720);
    // Destroys the runtime as quitting does. The reference r is dead from here on, so the library
    // is read through a fresh store below.
    runtime.reset();
  }
  store::Store s;
  const auto genre = s.genre(id);
  EXPECT_TRUE(genre->window_open);
  EXPECT_EQ(genre->win_x, 10);
  EXPECT_EQ(genre->win_w, 500);
}

TEST_F(AppWindowsTest, ReminderGate) {
  app::AppRuntime& r = build();
  // The rows run in order on one runtime. A locked window pauses without waiting, an unlocked one
  // with a check running pauses and starts the timer, and an unlocked one without a check releases
  // at once.
  struct Case {
    bool usable, verifying;
    bool paused, waiting, timer;
  } cases[] = {
      {false, false, true, false, false},  // locked
      {true, true, true, true, true},      // waiting
      {true, false, false, false, false},  // released, without a poll of its own
  };
  for (const auto& c : cases) {
    cloud.verifying_now = c.verifying;
    r._on_main_usable(c.usable);
    EXPECT_EQ(r.notifier->paused, c.paused) << c.usable << c.verifying;
    EXPECT_EQ(r._reminders_waiting, c.waiting);
    EXPECT_EQ(r._reminder_wait->isActive(), c.timer);
    EXPECT_EQ(r._reminder_wait->interval(), app::REMINDER_WAIT_MS);
  }
  const auto polls = [&] { return r.notifier->last_poll(); };

  // The check ending releases on the next turn, with one poll.
  cloud.verifying_now = true;
  r._on_main_usable(true);
  // Assigning verifying_now merely changes the answer the gate reads, while set_verifying also
  // lets the runtime react. A check that starts queues no release; the one that ends queues
  // exactly one.
  cloud.set_verifying(true);
  EXPECT_EQ(scheduler.fire_once("_release_reminders"), 0);
  cloud.set_verifying(false);
  // Taken before the shot fires, because the release itself polls and the comparison needs the
  // earlier value.
  const auto before = polls();
  EXPECT_TRUE(r.notifier->paused);
  EXPECT_EQ(scheduler.fire_once("_release_reminders"), 1);
  EXPECT_FALSE(r.notifier->paused);
  EXPECT_FALSE(r._reminder_wait->isActive());
  EXPECT_NE(polls(), before);
  // Either the end of the check or the timeout may come first, so a release with nothing waiting
  // has to be harmless.
  r._release_reminders();  // the timeout after it finds nothing to do
  EXPECT_FALSE(r.notifier->paused);

  // The timeout releases even while the check runs.
  cloud.verifying_now = true;
  r._on_main_usable(true);
  EXPECT_TRUE(r._reminder_wait->isActive());
  // The wait is a real timer and not a recorded shot, so it is shortened to 1 ms. The loop below
  // allows 200 turns of 5 ms, about a second, before it gives up.
  r._reminder_wait->setInterval(1);
  r._reminder_wait->start();
  for (int i = 0; i < 200 && r._reminders_waiting; ++i) QTest::qWait(5);
  EXPECT_FALSE(r.notifier->paused);
  EXPECT_FALSE(r._reminders_waiting);

  // Locking cancels the wait; a check that ends later changes nothing.
  r._on_main_usable(true);
  r._on_main_usable(false);
  cloud.set_verifying(false);
  EXPECT_EQ(scheduler.fire_once("_release_reminders"), 0);
  EXPECT_TRUE(r.notifier->paused);
}

TEST_F(AppWindowsTest, LockingHidesListWindowsAndUnlockingShowsThem) {
  app::AppRuntime& r = build();
  const std::string id = first_genre();
  r.open_genre_window(id);
  r._on_main_usable(false);
  EXPECT_FALSE(r.genre_windows.at(id)->isVisible());
  // Hiding for the lock must not count as closing, or the window would be missing after the next
  // start.
  EXPECT_TRUE(r.store->genre(id)->window_open);
  r._on_main_usable(true);
  EXPECT_TRUE(r.genre_windows.at(id)->isVisible());
  // Unlocking also arms the What's new step, 700 ms later.
  EXPECT_EQ(scheduler.armed("_show_whats_new_once", 700), 1);
}

TEST_F(AppWindowsTest, WhatsNewOffscreenMarksTheVersionSeenOncePerRun) {
  app::AppRuntime& r = build();
  const std::string key(release_notes::SEEN_KEY);
  auto* updates = dynamic_cast<stand_ins::UpdateController*>(r.main->updates());
  ASSERT_NE(updates, nullptr);
  updates->critical = true;
  // The return value is the number of shots fired. Each firing during a critical update arms one
  // new shot at 3000 ms and stores nothing, so the version is not marked as seen while the update
  // holds the window.
  EXPECT_EQ(scheduler.fire_once("_show_whats_new_once"), 1);
  EXPECT_EQ(scheduler.armed("_show_whats_new_once", 3000), 1);
  EXPECT_FALSE(r.store->get_meta(key).has_value());
  EXPECT_EQ(scheduler.fire_once("_show_whats_new_once"), 1);  // still running: again in 3000 ms
  EXPECT_EQ(scheduler.armed("_show_whats_new_once", 3000), 1);
  updates->critical = false;
  scheduler.fire_once("_show_whats_new_once");
  EXPECT_EQ(r.store->get_meta(key), std::string(identity::VERSION));
  EXPECT_EQ(r.main->whats_new_page(), nullptr);
  // An old version is put back to reveal a second write. The direct call leaves 1.0.0 in place,
  // since the step has already been done in this run.
  r.store->set_meta(key, std::string("1.0.0"));
  r._show_whats_new_once();
  EXPECT_EQ(r.store->get_meta(key), "1.0.0");
  EXPECT_FALSE(release_notes::due_notes(*r.store).has_value());
}

TEST_F(AppWindowsTest, WhatsNewShowsItsDueNotesOnceNoUpdateHoldsTheWindow) {
  const release_notes::DueNotes due{{{"1.7.6", "- Faster board"}, {"1.7.5", "- Fixed reminders"}}, "1.7.4"};
  due_notes = [&due](store::Store&) { return std::optional<release_notes::DueNotes>(due); };
  app::AppRuntime& r = build(true);
  // An unfinished set-up would compete with the page for the window, so it is marked done before
  // the shot fires.
  onboarding::mark_done(*r.store);
  const std::string key(release_notes::SEEN_KEY);
  auto* updates = dynamic_cast<stand_ins::UpdateController*>(r.main->updates());
  ASSERT_NE(updates, nullptr);
  // A critical update, then the update panel, each holds it back for another 3000 ms.
  for (bool* hold : {&updates->critical, &updates->panel}) {
    *hold = true;
    scheduler.fire_once("_show_whats_new_once");
    EXPECT_EQ(r.main->whats_new_page(), nullptr);
    EXPECT_EQ(scheduler.armed("_show_whats_new_once", 3000), 1);
    *hold = false;
  }
  scheduler.fire_once("_show_whats_new_once");
  auto* page = dynamic_cast<WhatsNewPage*>(r.main->whats_new_page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->notes.size(), 2u);
  EXPECT_EQ(page->notes.front().version, "1.7.6");
  EXPECT_EQ(page->since, "1.7.4");
  EXPECT_FALSE(r.store->get_meta(key).has_value());  // marked only when the person continues
  emit page->continued();
  EXPECT_EQ(r.store->get_meta(key), std::string(identity::VERSION));
}

TEST_F(AppWindowsTest, WhatsNewStepsAsideForAnOpenSetUpSheet) {
  due_notes = [](store::Store&) { return std::optional<release_notes::DueNotes>(release_notes::DueNotes{{{"1.7.6", "A"}}, {}}); };
  app::AppRuntime& r = build(true);
  onboarding::mark_done(*r.store);
  ASSERT_NE(r.main->open_onboarding(), nullptr);
  scheduler.fire_once("_show_whats_new_once");
  EXPECT_EQ(r.main->whats_new_page(), nullptr);
  // The version is marked as seen although no page was shown, so these notes do not come up later.
  EXPECT_EQ(r.store->get_meta(std::string(release_notes::SEEN_KEY)), std::string(identity::VERSION));
}

TEST_F(AppWindowsTest, QuestionsNameTheAccounts) {
  struct Case {
    std::string email, linked;
    std::string title, message, detail;
  } cases[] = {
      {"", "", "Open this account's library?",
       "The lists on this computer belong to another account, so this account gets its own library. Orvane restarts "
       "to open it.",
       "Nothing in the other account's library changes. Sign in with it to go back."},
      {"b@x.org", "a@x.org", "Open b@x.org's library?",
       "The lists on this computer belong to a@x.org, so b@x.org gets its own library. Orvane restarts to open it.",
       "Nothing in a@x.org's library changes. Sign in with it to go back."},
  };
  for (const auto& c : cases) {
    // An empty address is replaced by general wording: without one the title speaks of this
    // account, and the linked side becomes another account.
    const auto spec = accounts::switch_question(c.email, c.linked);
    EXPECT_EQ(spec.title, c.title);
    EXPECT_EQ(spec.message, c.message);
    EXPECT_EQ(spec.detail, c.detail);
    EXPECT_EQ(spec.confirm_label, "Open");
    EXPECT_FALSE(spec.destructive);
  }
  app::AppRuntime& r = build();
  // Takes the place of the question dialog, answers with the value set in answer and keeps each
  // question with its parent window.
  confirm_testing::ConfirmStandIn confirm;
  confirm.answer = false;
  EXPECT_FALSE(r._confirm_adopt(""));
  confirm.answer = true;
  EXPECT_TRUE(r._confirm_adopt("b@x.org"));
  ASSERT_EQ(confirm.asked.size(), 2u);
  EXPECT_EQ(confirm.asked[0].parent, r.main.get());
  EXPECT_EQ(confirm.asked[0].spec.message, "Add the lists and tasks on this computer to this account?");
  EXPECT_EQ(confirm.asked[1].spec.message, "Add the lists and tasks on this computer to b@x.org?");
  EXPECT_EQ(confirm.asked[1].spec.confirm_label, "Add them");
  EXPECT_EQ(confirm.asked[1].spec.cancel_label, "Not now");
  EXPECT_FALSE(confirm.asked[1].spec.destructive);
}

TEST_F(AppWindowsTest, OffscreenSwitchRecordsTheLibraryAndSchedulesTheQuit) {
  app::AppRuntime& r = build();
  const std::string before = paths::active_library();
  // The id becomes a folder name under accounts, so one that climbs out of it has to be refused
  // before anything is recorded or started.
  EXPECT_THROW(r._switch_library({"../x", ""}, ""), orvane_core::ValueError);
  EXPECT_EQ(paths::active_library(), before);
  EXPECT_EQ(relauncher.starts, 0);

  EXPECT_TRUE(r._switch_library({"abc", "b@x.org"}, ""));
  EXPECT_EQ(relauncher.starts, 1);
  EXPECT_EQ(paths::active_library(), "abc");
  // Reads the raw file, because active_library() would not show whether the id is followed by
  // exactly one newline.
  std::ifstream in(paths::support_dir() / std::string(paths::ACTIVE_FILE));
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "abc\n");
  EXPECT_TRUE(fs::is_directory(paths::support_dir() / "accounts" / "abc"));
  EXPECT_EQ(scheduler.armed("quit", 0), 1);

  relauncher.fails = true;
  // When the restart cannot be started, the library must stay at abc; otherwise the next start
  // would open one whose switch had failed. The single quit counted below is still the one from
  // the first switch.
  EXPECT_THROW(r._switch_library({"def", ""}, ""), std::runtime_error);
  EXPECT_EQ(paths::active_library(), "abc");
  EXPECT_EQ(scheduler.armed("quit", 0), 1);
}

TEST_F(AppWindowsTest, WithAScreenTheSwitchAsksAndADeclineChangesNothing) {
  app::AppRuntime& r = build(true);
  confirm_testing::ConfirmStandIn confirm;
  confirm.answer = false;
  const std::string before = paths::active_library();
  EXPECT_FALSE(r._switch_library({"abc", ""}, "a@x.org"));
  ASSERT_EQ(confirm.asked.size(), 1u);
  EXPECT_EQ(confirm.asked[0].parent, r.main.get());
  EXPECT_EQ(confirm.asked[0].spec.title, "Open this account's library?");
  EXPECT_EQ(paths::active_library(), before);
  // A decline leaves no file at all, not even one that names the current library.
  EXPECT_FALSE(fs::exists(paths::support_dir() / std::string(paths::ACTIVE_FILE)));
  EXPECT_EQ(relauncher.starts, 0);
  EXPECT_EQ(scheduler.armed("quit", 0), 0);

  confirm.answer = true;
  EXPECT_TRUE(r._switch_library({"abc", ""}, "a@x.org"));
  EXPECT_EQ(paths::active_library(), "abc");
}

TEST_F(AppWindowsTest, AGateWithItsWhatsNewPageShowsItItselfAndTheLogInPageOpensTheDemo) {
  const release_notes::DueNotes due{{{"1.7.6", {"Faster board"}}}, "1.7.4"};
  due_notes = [&due](store::Store&) { return std::optional<release_notes::DueNotes>(due); };
  cloud.signed_in_now = true;
  app::AppRuntime& r = build(true, false, true);
  ASSERT_TRUE(r.main->gate());
  ASSERT_TRUE(r.main->login());
  // Through the steps into the app.
  r.main->terms_page()->agree->setChecked(true);
  emit r.main->terms_page()->accepted();
  emit r.main->name_page()->submitted(QStringLiteral("Ada"));
  // The gate shows its own What's new step in some states only, so it is continued if it is there;
  // sending the signal otherwise would skip a step that was not reached.
  if (r.main->gate()->state() == "whats_new") emit r.main->whats_new_page()->continued();
  ASSERT_TRUE(r.main->usable());
  const std::string key(release_notes::SEEN_KEY);
  // The old version would make a second showing or marking visible. The gate has already dealt
  // with the notes, so the direct call has to leave both the stored value and the current page
  // alone.
  r.store->set_meta(key, std::string("1.0.0"));
  r._show_whats_new_once();
  EXPECT_EQ(r.store->get_meta(key), "1.0.0");  // nothing written here
  EXPECT_EQ(r.main->stack()->currentWidget(), r.main->app_root());
  emit r.main->login()->reviewer_login();
  EXPECT_EQ(reviewer.opens, 1);
}

TEST_F(AppWindowsTest, ReviewerDemoOpensOnceAndItsEndDiscardsTheFolder) {
  app::AppRuntime& r = build();
  r.main->show();
  r.open_genre_window(first_genre());
  r.open_reviewer_demo();
  ASSERT_TRUE(r.demo_window);
  EXPECT_EQ(r.demo_window->windowTitle(), "Orvane (demo)");
  EXPECT_FALSE(r.main->isVisible());
  EXPECT_FALSE(r.genre_windows.begin()->second->isVisible());
  EXPECT_TRUE(r.demo_window->isVisible());
  // A second request while the demo is open must not open another store, so the count stays at
  // one.
  r.open_reviewer_demo();
  EXPECT_EQ(reviewer.opens, 1);

  // Closing the demo quits; the folder goes as the application quits.
  EXPECT_TRUE(close_and_run_until_quit(*r.demo_window));
  ASSERT_EQ(reviewer.discarded.size(), 1u);
  EXPECT_FALSE(fs::exists(reviewer.discarded.front()));
  EXPECT_TRUE(reviewer.window_gone_first);
  EXPECT_FALSE(r.demo_window);
}

TEST_F(AppWindowsTest, TheRealDemoLeavesTheRealLibraryAloneAndGoesAtQuit) {
  app_testing::TempDir temp;
  // The demo makes its folder in the system's temporary directory, which TMPDIR points to a
  // directory of this test. Whatever is listed there later therefore comes from the demo.
  app_testing::ScopedEnv tmpdir{"TMPDIR", temp.path().string()};
  app::AppRuntime& r = build(std::nullopt, true);
  r.store->add_task({.genre_id = first_genre(), .title = "Real work"});
  // Copies are taken before the demo opens and compared whole at the end, so a changed, added or
  // missing task or list would show.
  const auto real_tasks = r.store->tasks();
  const auto real_lists = r.store->genres();
  const auto real_hide = r.store->get_meta("hide_completed");
  r.main->show();

  r.open_reviewer_demo();
  ASSERT_TRUE(r.demo_window);
  auto* demo = qobject_cast<main_window::MainWindow*>(r.demo_window.data());
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->windowTitle(), "Orvane (demo)");
  // Filling the demo with its sample content must not leave steps that the person could undo.
  EXPECT_FALSE(demo->store().can_undo());
  r.open_reviewer_demo();
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(temp.path())) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  // rfind with position 0 looks at the start alone, so a result of 0 means that the name begins
  // with this prefix.
  EXPECT_EQ(folders.front().filename().string().rfind("orvane-demo-", 0), 0u);

  store::Store& demo_store = demo->store();
  // Writes to the demo through the same kinds of change as the real library holds, a task and a
  // setting, so a shared file would show in the comparisons below.
  demo_store.add_task({.genre_id = demo_store.genres().front().id, .title = "Demo work"});
  demo_store.set_meta("hide_completed", "1");

  EXPECT_TRUE(close_and_run_until_quit(*r.demo_window));
  EXPECT_FALSE(r.demo_window);
  EXPECT_FALSE(fs::exists(folders.front()));
  EXPECT_EQ(r.store->tasks(), real_tasks);
  EXPECT_EQ(r.store->genres(), real_lists);
  EXPECT_EQ(r.store->get_meta("hide_completed"), real_hide);
}

}  // namespace

namespace {

// The shipped notes end to end: a library that last saw 1.7.5 gets the page, and Continue
// stores the running version.
TEST_F(AppWindowsTest, ALibraryThatSawTheLastReleaseGetsTheShippedNotes) {
  // The expectations below hold for this version alone, so a changed version stops the test here
  // with a clear message.
  ASSERT_EQ(identity::VERSION, "1.7.6");
  // The flag is process-wide, so it is raised just around the shot. It is lowered before the first
  // ASSERT that could leave the test, or later tests would get pages too.
  release_notes::show_offscreen() = true;
  app::AppRuntime& r = build(true);
  onboarding::mark_done(*r.store);
  const std::string key(release_notes::SEEN_KEY);
  r.store->set_meta(key, "1.7.5");
  scheduler.fire_once("_show_whats_new_once");
  release_notes::show_offscreen() = false;
  auto* page = dynamic_cast<WhatsNewPage*>(r.main->whats_new_page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title->text(), "Orvane 1.7.6 is here");
  // From 1.7.5 to 1.7.6 there is one release to tell of, so older notes must not be listed.
  ASSERT_EQ(page->notes.size(), 1u);
  EXPECT_EQ(page->notes.front().version, "1.7.6");
  // Showing the page stores nothing, so a person who quits without continuing still has the old
  // version recorded.
  EXPECT_EQ(r.store->get_meta(key), "1.7.5");
  page->continue_button->click();
  EXPECT_EQ(r.store->get_meta(key), "1.7.6");
}

}  // namespace

// The window's own life: the stored place put back on the screen, closing (hidden or closed),
// the About box, the data folder, the update queries and the Settings sheet's wiring.
#include <QtTest/qtestspontaneevent.h>
#include <sqlite3.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <climits>
#include <filesystem>
#include <functional>

#include "dialogs/settings_dialog_base.h"
#include "look/theme.h"
#include "system/identity.h"
#include "system/paths.h"
#include "tests/program/recording_scheduler.h"
#include "tests/support/store_test_access.h"
#include "tests/support/url_catcher.h"
#include "tests/windows/main_window_test_access.h"
#include "tests/windows/window_test_support.h"
#include "views/tasks/task_card_text.h"
#include "windows/window_prompts.h"

namespace {

using corebridge::Json;
using main_window::MainWindow;
using window_testing::WindowFixture;

// ---- The stored place ----

TEST(RestoredGeometry, IsSizedThenMovedIntoTheArea) {
  // The area covers x from 0 up to 1440 and y from 25 up to 900. The expected places follow from
  // that: a size is cut to the area, then raised to the minimum, and only then is the corner moved
  // so that the whole window lies inside.
  const QRect area(0, 25, 1440, 875);
  const QSize minimum(1040, 700);
  struct Row {
    const char* stored;
    std::optional<QRect> placed;
  };
  // Worked rows: 1100x750 stored at 1300, 700 would end at 2400 and 1450, so it moves back to 1440
  // - 1100 = 340 and 900 - 750 = 150. 800x600 grows to 1040x700 and still fits at 100, 100. The
  // 64-bit extremes must not wrap: 18446744073709551615 read as -1 would give a width of 1040, not
  // 1440. A fraction, even 10.0, a wrong count or anything but an integer gives no place at all.
  const Row rows[] = {
      {"[-500, 0, 2000, 1000]", QRect(0, 25, 1440, 875)},
      {"[100, 100, 800, 600]", QRect(100, 100, 1040, 700)},
      {"[1300, 700, 1100, 750]", QRect(340, 150, 1100, 750)},
      {"[200, 300, 1200, 800]", QRect(200, 100, 1200, 800)},
      {"[1099511627776, -1099511627776, 1099511627776, 1099511627776]", QRect(0, 25, 1440, 875)},
      {"[18446744073709551615, 0, 18446744073709551615, 800]", QRect(0, 25, 1440, 800)},
      {"[-9223372036854775808, -9223372036854775808, -9223372036854775808, 0]", QRect(0, 25, 1040, 700)},
      {"[10.0, 20, 1100, 750]", std::nullopt},
      {"[10, 20, 1100]", std::nullopt},
      {"[10, 20, 1100, 750, 1]", std::nullopt},
      {"[true, 20, 1100, 750]", std::nullopt},
      {"[\"10\", 20, 1100, 750]", std::nullopt},
      {"[null, 20, 1100, 750]", std::nullopt},
      {"{\"x\": 1}", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // The stored text goes through the JSON parser, so each number arrives with the type a parse
    // gives it: 10.0 as a float, and a value beyond the signed range as unsigned.
    const Json state = {{"geometry", Json::parse(row.stored)}};
    EXPECT_EQ(main_window::restored_geometry(state, area, minimum), row.placed);
  }
  // A state with no geometry, or one that is not even an object, answers nullopt and does not
  // throw.
  EXPECT_EQ(main_window::restored_geometry(Json::object(), area, minimum), std::nullopt);
  EXPECT_EQ(main_window::restored_geometry(Json::array(), area, minimum), std::nullopt);
  // An area smaller than the minimum: the minimum wins, the far edges line up.
  EXPECT_EQ(main_window::restored_geometry({{"geometry", {50, 50, 1200, 800}}}, QRect(0, 25, 1000, 650), minimum),
            QRect(-40, -25, 1040, 700));
}

TEST(HidesOnClose, OnlyWhenKeptRunningAskedByThePersonAndATrayExists) {
  // Counts through all eight combinations, one bit per condition. For example, 3 means kept
  // running and closed by the person but without a tray, which must not hide; only 7, with all
  // three bits set, does.
  for (int bits = 0; bits < 8; ++bits) {
    const bool keep = bits & 1, spontaneous = bits & 2, tray = bits & 4;
    EXPECT_EQ(main_window::hides_on_close(keep, spontaneous, tray), bits == 7) << bits;
  }
}

TEST(AboutText, SaysVersionPurposeAndWhereToLook) {
  EXPECT_EQ(main_window::about_text("1.7.6").toStdString(),
            "Orvane 1.7.6\n\nA time-weighted task manager.\n\n"
            "Your lists and tasks stay on this computer when the app updates.\n"
            "Before switching computers, use Settings \u2192 General \u2192 Export backup, then Import backup on the "
            "new one.\n\nOrvane \u2192 Settings for themes and list colors.");
}

// Records each About box and returns at once, so no modal dialog blocks the test. The parent is
// kept only to be compared.
class AboutPrompts : public main_window::Prompts {
 public:
  void about(QWidget* parent, const QString& title, const QString& text) override {
    abouts.push_back({parent, title, text});
  }
  // An empty name is what a file chooser answers when it is dismissed without a choice.
  QString open_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
  struct Shown {
    QWidget* parent;
    QString title, text;
  };
  std::vector<Shown> abouts;
};

// ---- The Settings sheet: a fake that runs a script instead of waiting for the person ----

class FakeSheet : public settings_dialog::SettingsDialogBase {
 public:
  FakeSheet(QWidget* parent, settings_dialog::SettingsOptions opened, std::function<void(FakeSheet&)> script)
      : SettingsDialogBase(parent), options(std::move(opened)), script_(std::move(script)) {}
  void show_device_settings(const settings_dialog::DeviceSettingsShown&) override {}
  void refresh_look() override { ++looks; }
  // The script runs inside exec(), so whatever it emits reaches the window while open_settings()
  // is still waiting on the sheet. A script that closes nothing leaves result() at its initial
  // value, and an empty script simply returns.
  int exec() override {
    if (script_) script_(*this);
    ran = true;
    return result();
  }
  // QDialog's accept() and reject() both end here, so one counter sees every such way of closing.
  // The base call must stay, because it sets the result that exec() answers.
  void done(int r) override {
    ++closes;
    SettingsDialogBase::done(r);
  }
  settings_dialog::SettingsOptions options;
  int looks = 0, closes = 0;
  bool ran = false;

 private:
  std::function<void(FakeSheet&)> script_;
};

// The stand-in parts with a scripted settings sheet.
class SheetParts : public window_testing::ForwardingParts {
 public:
  settings_dialog::SettingsDialogBase* settings_dialog(QWidget* parent,
                                                       const settings_dialog::SettingsOptions& options) override {
    // The sheet gets its own copy of the script and is owned by its Qt parent. The QPointer only
    // watches it and turns null once the sheet is deleted.
    sheet = new FakeSheet(parent, options, script);
    return sheet;
  }
  std::function<void(FakeSheet&)> script;
  QPointer<FakeSheet> sheet;
};

// Opens a real MainWindow over the fixture's store, with a scheduler that holds delayed calls
// until a test fires them by name, and with parts whose Settings sheet is scripted.
class Life : public window_testing::LookRestoringFixture {
 public:
  MainWindow& open_life() {
    window = std::make_unique<MainWindow>(*store, nullptr,
                                          main_window::MainWindowOptions{.scheduler = &shots, .parts = &parts});
    // The raw pointer is taken before ownership moves to the window. It is usable only while that
    // window keeps these prompts, and each call of open_life() replaces it.
    auto own = std::make_unique<AboutPrompts>();
    prompts = own.get();
    window->set_prompts(std::move(own));
    return *window;
  }
  // Runs Settings with `script` playing the person; answers the sheet (gone once deleted).
  FakeSheet* settings(std::function<void(FakeSheet&)> script) {
    // The script has to be in place before open_settings(), because the sheet is made and run to
    // its end within that call. The pointer answered can still be read afterwards as long as the
    // sheet's deletion is only posted, which lets tests look at its options and counters.
    parts.script = std::move(script);
    window->open_settings();
    return parts.sheet.data();
  }
  std::optional<std::string> meta(const std::string& key) { return store->get_meta(key); }

  app_testing::RecordingScheduler shots;
  SheetParts parts;
  AboutPrompts* prompts = nullptr;
};

TEST_F(Life, TheRestoreRunsFromTheFirstTurnOfTheLoopOnTheRealScreen) {
  // Every stored number is out of range for a screen: the width of 200000 is cut to the screen's,
  // the height of 10 is raised to 700, and the corner is then pulled back to fit. The extra key
  // must not disturb the reading.
  store->set_window_state({{"geometry", {-3000, 100000, 200000, 10}}, {"other", 1}});
  MainWindow& w = open_life();
  // The restore is armed with no delay while the window is being built. The recording scheduler
  // keeps it pending, so the geometry can be looked at on both sides of it.
  EXPECT_EQ(shots.armed("_restore_geometry", 0), 1);
  const QRect before = w.geometry();
  EXPECT_EQ(w.geometry(), before);  // nothing before the loop turns
  shots.fire_once("_restore_geometry");
  QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
  const QRect area = screen->availableGeometry();
  const QRect placed = w.geometry();
  EXPECT_EQ(placed.width(), std::max(1040, area.width()));
  EXPECT_EQ(placed.height(), 700);
  // Pulled back from far right and below: the far edges line up with the area's.
  EXPECT_EQ(placed.right(), area.right());
  EXPECT_EQ(placed.bottom(), area.bottom());
  // The window's own path must agree with the plain function tested above when both get the same
  // state, screen area and minimum.
  EXPECT_EQ(placed, main_window::restored_geometry(store->window_state(), area, w.minimumSize()));
}

TEST_F(Life, AClosingSavesOnlyThePlaceThenHidesOrCloses) {
  struct Row {
    bool keep, spontaneous, tray, hidden;
  };
  // The first row has all three conditions and hides. Each of the others lacks exactly one of them
  // and must close for good.
  const Row rows[] = {
      {true, true, true, true},
      {true, true, false, false},
      {true, false, true, false},
      {false, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.keep << row.spontaneous << row.tray);
    // The old state carries a second key on purpose: the comparison after closing expects the
    // geometry alone, so the save must replace the whole state and not merge into it.
    store->set_window_state({{"geometry", {1, 2, 3, 4}}, {"other", true}});
    MainWindow& w = open_life();
    w.keep_running_on_close = row.keep;
    // The check holds a reference to this row, so the window must not outlive the turn of the
    // loop; the reset at its end sees to that.
    w.set_tray_check([&] { return row.tray; });
    w.show();
    w.setGeometry(30, 40, 1100, 720);
    QSignalSpy closed(&w, &MainWindow::closed), hidden(&w, &MainWindow::hidden_to_background);
    QCloseEvent event;
    // Qt sets the spontaneous flag only for events from the window system, and the window reads it
    // to tell the person's closing from the program's own. The test helper sets it by hand.
    if (row.spontaneous) QSpontaneKeyEvent::setSpontaneous(&event);
    // QWidget::event() is protected but QObject::event() is public, so the cast opens the way and
    // the virtual call still lands in the window. Going through QCoreApplication::sendEvent()
    // would clear the spontaneous flag just set.
    static_cast<QObject&>(w).event(&event);
    EXPECT_EQ(store->window_state(), Json({{"geometry", {30, 40, 1100, 720}}}));
    EXPECT_EQ(hidden.count(), row.hidden ? 1 : 0);
    EXPECT_EQ(closed.count(), row.hidden ? 0 : 1);
    // Hiding refuses the close event; otherwise Qt would go on to close the window.
    EXPECT_EQ(event.isAccepted(), !row.hidden);
    if (row.hidden) {
      EXPECT_FALSE(w.isVisible());
    }
    window.reset();
  }
}

TEST_F(Life, AFailingSaveStillCloses) {
  MainWindow& w = open_life();
  w.show();
  QSignalSpy closed(&w, &MainWindow::closed);
  // Another program refuses every write of the place: the save fails.
  sqlite3* db = nullptr;
  // This is a second connection to the store's own database file. Triggers are part of the
  // database, so they stay in force after this connection closes. There is one for inserting and
  // one for updating, so the write fails whether or not the row exists already.
  ASSERT_EQ(sqlite3_open(dir.file("velora.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER no_place_i BEFORE INSERT ON meta WHEN NEW.key = 'main_window' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                         "CREATE TRIGGER no_place_u BEFORE UPDATE ON meta WHEN NEW.key = 'main_window' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // close() answers true only if the event was accepted. It is also not spontaneous, so the window
  // cannot have chosen to hide instead.
  EXPECT_TRUE(w.close());
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(Life, AboutOpensOverTheWindowAndTheDataFolderOneFileUrl) {
  MainWindow& w = open_life();
  w.about_action()->trigger();
  ASSERT_EQ(prompts->abouts.size(), 1u);
  EXPECT_EQ(prompts->abouts[0].parent, &w);
  EXPECT_EQ(prompts->abouts[0].title, "About Orvane");
  EXPECT_TRUE(prompts->abouts[0].text.startsWith("Orvane " + QString::fromUtf8(identity::VERSION.data()) + "\n\n"));

  // The data folder of the test's own, made where it is revealed.
  app_testing::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
  // Takes file URLs in place of the desktop, so no file manager opens during the test.
  app_testing::UrlCatcher catcher{{QStringLiteral("file")}};
  w.reveal_data_folder();
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(dir.file("Orvane").string())));
  // The test never makes this folder itself, so its presence shows that revealing it created it.
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Orvane")));
  EXPECT_EQ(catcher.opened[0].scheme(), "file");
}

TEST_F(Life, TheUpdateQueriesFollowTheController) {
  MainWindow& w = open_life();
  EXPECT_FALSE(w.is_critical_update_active());
  EXPECT_FALSE(w.is_update_panel_visible());
  // The panel and the critical state are separate answers: an open panel alone must not count as a
  // critical update.
  updates().panel = true;
  EXPECT_TRUE(w.is_update_panel_visible());
  EXPECT_FALSE(w.is_critical_update_active());
  updates().critical = true;
  EXPECT_TRUE(w.is_critical_update_active());
}

TEST_F(Life, ACriticalUpdateLeavesOnlyAboutAndQuitUntilItEnds) {
  MainWindow& w = open_life();
  // Lists the enabled actions by their text, in the order the window gives them, so one comparison
  // covers the whole set.
  auto enabled = [&] {
    std::vector<std::string> on;
    for (QAction* a : w._lockable_actions())
      if (a->isEnabled()) on.push_back(a->text().toStdString());
    return on;
  };
  const std::vector<std::string> quit_only{"Quit Orvane"};
  const auto before = enabled();
  w._lock_for_critical_update();
  EXPECT_EQ(enabled(), before);  // no critical update: nothing changes
  // Without several actions enabled beforehand, the lock checked below would have nothing to
  // switch off and the test would prove little.
  ASSERT_GT(before.size(), 3u);

  // Unlike a plain write to the field, this must reach the window by itself: the test does not
  // call the lock again.
  updates().set_critical(true);
  EXPECT_EQ(enabled(), quit_only);
  // About is checked on its own because it is not among the lockable actions; were it one, it
  // would have shown up beside Quit in the list above.
  EXPECT_TRUE(w.about_action()->isEnabled());
  // An undoable change relabels and enables Undo; the lock follows at once. So does usability.
  add(first_genre(), "During the update");
  EXPECT_EQ(enabled(), quit_only);
  w._set_usable(true);
  EXPECT_EQ(enabled(), quit_only);

  updates().set_critical(false);
  // The task was added during the lock, so Undo has to be enabled from the store's present state.
  // Putting back the states from before the lock would miss it.
  EXPECT_TRUE(w.undo_action()->isEnabled());
  EXPECT_FALSE(w.redo_action()->isEnabled());  // nothing to redo
  for (QAction* a : w._lockable_actions())
    if (a != w.redo_action()) {
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
}

// ---- Settings ----

TEST_F(Life, SettingsOpensWithTheValuesInForce) {
  // Neither stored number reaches the sheet as it stands: 3 minutes opens as 30, and 9 days as 7.
  store->set_meta("default_minutes", "3");
  store->set_meta("push_days", "9");
  MainWindow& w = open_life();
  FakeSheet* sheet = settings({});
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->parentWidget(), &w);
  EXPECT_EQ(sheet->options.theme_id, "moonlight");
  EXPECT_EQ(sheet->options.default_minutes, 30);
  EXPECT_EQ(sheet->options.push_days, 7);
  EXPECT_FALSE(sheet->options.desktop_notifications);
  EXPECT_EQ(sheet->options.genres.size(), store->genres().size());
  EXPECT_EQ(sheet->options.cloud, nullptr);
  EXPECT_TRUE(sheet->options.taken_keys.has_value());

  // The look, layout and Today summary as the window shows them, not as stored.
  store->set_meta("theme", "");
  // From here on the window and the store are made to disagree, one setting at a time, so that
  // each option read from the store instead of the window would come out wrong.
  board().set_layout_mode("list");
  store->set_meta("show_stats_bar", "1");
  w._set_stats_bar(false);
  // Switching the summary off writes the setting too, so the store is set back to "1" afterwards
  // to restore the disagreement.
  store->set_meta("show_stats_bar", "1");
  theme::set_tahoe(!tahoe_);
  // A compact header stored from elsewhere that has not reached the header yet.
  store->set_meta("compact_header", "1");
  sheet = settings({});
  EXPECT_FALSE(sheet->options.compact_header);
  // Now the other way round: the header is compact while the store says it is not, and the sheet
  // must again follow the header.
  w.overview()->set_compact(true);
  store->set_meta("compact_header", "0");
  EXPECT_TRUE(settings({})->options.compact_header);
  sheet = settings({});
  EXPECT_EQ(sheet->options.theme_id, "moonlight");
  EXPECT_EQ(sheet->options.board_layout, "list");
  EXPECT_FALSE(sheet->options.show_stats_bar);
  EXPECT_EQ(sheet->options.tahoe_look, !tahoe_);
}

TEST_F(Life, EachChangeOfTheSheetReachesItsSetter) {
  open_life();
  const std::string genre = first_genre();
  const QString g = QString::fromStdString(genre);
  using S = FakeSheet;
  struct Row {
    const char* what;
    std::function<void(S&)> act;
    std::string key;
    std::optional<std::string> stored;
  };
  // Each row emits one signal and names the stored key it must end in. Some values change form on
  // the way: "meta+j" is kept as "Meta+J", the hour and minute 17 and 0 as "17:00", and a list's
  // chip as a JSON array of list ids. The rows share one window and store, so the order matters:
  // "reminders off" has to undo what "reminders on" stored.
  const Row rows[] = {
      {"home view", [](S& s) { emit s.home_view_changed("projects"); }, "home_view", "projects"},
      {"search", [](S& s) { emit s.search_shortcut_changed("meta+j"); }, "search_shortcut", "Meta+J"},
      {"header", [](S& s) { emit s.compact_header_changed(true); }, "compact_header", "1"},
      {"density", [](S& s) { emit s.card_density_changed("compact"); }, "card_density", "compact"},
      {"layout", [](S& s) { emit s.board_layout_changed("list"); }, "board_layout", "list"},
      {"rings", [](S& s) { emit s.dock_rings_changed(false); }, "dock_rings", "0"},
      {"reminders on", [](S& s) { emit s.desktop_notifications_changed(true); }, "desktop_notifications", "1"},
      {"reminders off", [](S& s) { emit s.desktop_notifications_changed(false); }, "desktop_notifications", "0"},
      {"theme", [](S& s) { emit s.theme_changed("aurora"); }, "theme", "aurora"},
      {"look", [](S& s) { emit s.tahoe_changed(true); }, "tahoe_look", "1"},
      {"board chip", [g](S& s) { emit s.board_visibility_changed(g, false); }, "hidden_board_lists",
       "[\"" + genre + "\"]"},
      {"week chip", [g](S& s) { emit s.week_count_changed(g, false); }, "week_excluded_lists", "[\"" + genre + "\"]"},
      {"summary", [](S& s) { emit s.stats_bar_changed(false); }, "show_stats_bar", "0"},
      {"minutes", [](S& s) { emit s.default_minutes_changed(45); }, "default_minutes", "45"},
      {"push", [](S& s) { emit s.push_days_changed(3); }, "push_days", "3"},
      {"due", [](S& s) { emit s.due_time_changed(17, 0); }, "due_time", "17:00"},
      {"week start", [](S& s) { emit s.week_start_changed("mon@06"); }, "week_start", "mon@06"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeSheet* sheet = settings(row.act);
    EXPECT_EQ(meta(row.key), row.stored);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->closes, 0);  // none of them closes the sheet
  }
  // The look switch restyles the sheet it came from.
  EXPECT_EQ(settings([](S& s) { emit s.tahoe_changed(false); })->looks, 1);
  // A list renamed from its row.
  settings([g](S& s) { emit s.genre_changed(g, QVariantMap{{"name", "Renamed"}}); });
  EXPECT_EQ(store->genres().front().name, "Renamed");
}

TEST_F(Life, TheSheetsRequestsForWorkOutsideIt) {
  MainWindow& w = open_life();
  app_testing::ScopedEnv data("XDG_DATA_HOME", dir.path().string());
  app_testing::UrlCatcher catcher{{QStringLiteral("file")}};
  settings([](FakeSheet& s) {
    emit s.check_updates_requested();
    emit s.reveal_data_requested();
  });
  // Exactly one check was asked for, with its argument true.
  EXPECT_EQ(updates().checks, std::vector<bool>{true});
  EXPECT_EQ(catcher.opened.size(), 1);

  // A backup import that imports nothing leaves Settings open.
  FakeSheet* sheet = settings([](FakeSheet& s) { emit s.import_backup_requested(); });
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->closes, 0);

  // Set up again and Calendar imports: the sheet closes first, the call comes from the loop.
  struct Row {
    std::function<void(FakeSheet&)> act;
    const char* what;
  };
  const Row rows[] = {{[](FakeSheet& s) { emit s.onboarding_requested(); }, "open_onboarding"},
                      {[](FakeSheet& s) { emit s.imports_requested(); }, "show_imports"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Noted from inside the script, since only there is the sheet still in exec(). It tells a call
    // armed during the sheet's run from one armed after open_settings() has moved on.
    bool armed_while_open = false;
    sheet = settings([&](FakeSheet& s) {
      row.act(s);
      armed_while_open = shots.armed(row.what, 0) == 1;
      // The signal's handler has already closed the sheet by the time emit returns, so the result
      // can be read at once.
      EXPECT_EQ(s.result(), QDialog::Accepted);
    });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->closes, 1);
    EXPECT_TRUE(armed_while_open);
  }
  // Arming alone must open nothing; onboarding appears only once the held call is fired.
  EXPECT_FALSE(w.onboarding());
  shots.fire_once("open_onboarding");
  EXPECT_TRUE(w.onboarding());
  const int renders = header().renders;
  shots.fire_once("show_imports");
  EXPECT_GT(header().renders, renders);
}

// Closing Settings takes in what it changed and nothing more: unchanged, the window renders
// nothing again and the store reads nothing whole; what was changed in it shows once it has
// closed as a fresh window shows it. The sheet is not kept.
TEST_F(Life, ClosingSettingsTakesInOnlyWhatItChanged) {
  const std::string genre = first_genre();
  // 9 March 2025 is a Sunday. A week that starts on Sunday begins with that day, while one that
  // starts on Monday ends with it, so moving the start puts this task in a different week and the
  // week's figures have to change.
  store::NewTask sunday;
  sunday.genre_id = genre;
  sunday.title = "Due on Sunday";
  sunday.due_at = timefmt::parse_iso(std::string_view("2025-03-09T12:00:00+00:00"));
  store->add_task(sunday);
  open_life();
  // The counters are read after the window has opened, so its own first rendering and reading do
  // not count against the closing.
  const int renders = header().renders, boards = board().set_calls;
  const std::uint64_t reads = store_core::StoreTestAccess::whole_reads(*store);
  FakeSheet* sheet = settings([](FakeSheet& s) { s.reject(); });
  EXPECT_EQ(header().renders, renders);
  EXPECT_EQ(board().set_calls, boards);
  EXPECT_EQ(store_core::StoreTestAccess::whole_reads(*store), reads);
  ASSERT_TRUE(sheet);
  // A deletion posted with deleteLater() waits for the event loop, which does not turn here.
  // Delivering it by hand shows that the sheet really was handed over for deletion.
  QCoreApplication::sendPostedEvents(sheet, QEvent::DeferredDelete);
  EXPECT_FALSE(parts.sheet);  // not kept by the window

  ASSERT_TRUE(header().stats);
  // A copy, because the header's figures are replaced once the changes are taken in.
  const models::SliceStats week = header().stats->week;
  const QString g = QString::fromStdString(genre);
  settings([g](FakeSheet& s) {
    emit s.week_start_changed("mon@09");
    emit s.genre_changed(g, QVariantMap{{"name", "Renamed"}});
    emit s.stats_bar_changed(false);
    s.accept();
  });
  // The new figures may arrive after open_settings() has returned, so the comparisons below must
  // wait until none are awaited any more.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main_window::MainWindowTestAccess::figures_awaited(*window); }, 10000));
  EXPECT_NE(header().stats->week, week) << "the week starts on Monday now";
  EXPECT_FALSE(header().mode.show_stats);
  // A second window built on the same store reads everything anew. Equal figures and equal rail
  // rows show that the open window missed none of the changes, the renamed list included.
  MainWindow fresh(*store, nullptr, main_window::MainWindowOptions{.parts = parts_.get()});
  const auto& fresh_header = *dynamic_cast<stand_ins::Header*>(fresh.overview());
  EXPECT_EQ(header().stats, fresh_header.stats);
  EXPECT_EQ(rail().row_texts(), dynamic_cast<stand_ins::Rail*>(fresh.rail())->row_texts());
}

}  // namespace

// The window when its library fails it: the disk fills while it is up (a typed task and a tick
// each end in one message, the views show the library, the composer keeps what was typed), and
// rows with fields no reader understands (the window opens and shows every task).
#include <sqlite3.h>

#include <filesystem>

#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <scratch_disk.h>

#include "look/task_motion.h"
#include "tests/windows/window_test_support.h"
#include "views/sidebar/genre_rail.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_composer.h"
#include "widgets/check.h"
#include "widgets/toast.h"

namespace {

namespace fs = std::filesystem;
using window_testing::WindowFixture;

void exec_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << sql;
}

// The window with its real composer and views over a library on a small disk of its own.
class WindowOnAFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) {
      std::cout << "the full disk is skipped: " << disk_.why() << "\n";
      GTEST_SKIP() << disk_.why();
    }
    previous_path_ = store::set_database_path([this] { return disk_.path() / "velora.db"; });
    store = std::make_unique<store::Store>();
    previous_reader_ = prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
    store::NewTask task;
    task.genre_id = store->genres().front().id;
    task.title = "Already there";
    existing = store->add_task(task).id;
    window = std::make_unique<main_window::MainWindow>(*store, nullptr, main_window::MainWindowOptions{});
    window->resize(1200, 800);
    window->show();
    composer = dynamic_cast<TaskComposer*>(window->composer());
    ASSERT_NE(composer, nullptr);
  }
  void TearDown() override {
    if (!disk_.mounted()) return;
    window.reset();
    prefs::set_reader(previous_reader_);
    store.reset();
    store::set_database_path(previous_path_);
  }
  // The names of the sidebar's list rows.
  QStringList rail_names() {
    QStringList names;
    auto* rail = dynamic_cast<genre_rail::GenreRail*>(window->rail());
    if (!rail) return names;
    for (int row = 0; row < rail->list()->count(); ++row) names << rail->list()->item(row)->text();
    return names;
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& t : store->tasks()) out.push_back(t.title);
    std::sort(out.begin(), out.end());
    return out;
  }

  app_testing::TempDir dir_;
  tests_support::ScratchDisk disk_{dir_.file("disk")};
  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{window_testing::NOW};
  store::DatabasePathFn previous_path_;
  prefs::Reader previous_reader_;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<main_window::MainWindow> window;
  TaskComposer* composer = nullptr;
  std::string existing;
};

TEST_F(WindowOnAFullDisk, ATypedTaskAndATickEachEndInOneMessageAndLoseNothing) {
  // The write-ahead log emptied first: every write from now on needs room the disk no longer
  // has (a log with room to spare from earlier writes would take a few).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((disk_.path() / "velora.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(std::filesystem::file_size(disk_.path() / "velora.db-wal"), 0u);
  disk_.fill();
  composer->expand();
  composer->title()->setText(QStringLiteral("Typed on a full disk"));
  composer->_submit();
  EXPECT_EQ(window->toast()->text(), "Couldn't save the task: the disk is full");
  EXPECT_EQ(composer->title()->text(), "Typed on a full disk");
  EXPECT_EQ(titles(), std::vector<std::string>{"Already there"});
  EXPECT_EQ(window->highlight_id(), std::nullopt);

  // The tick is saved after its pause, in the animation's callback.
  window->_toggle_task(existing, true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->toast()->text().startsWith("Couldn't complete"); },
                              task_motion::COMPLETE_PAUSE_MS + 3000));
  EXPECT_EQ(window->toast()->text(), "Couldn't complete the task: the disk is full");
  EXPECT_FALSE(store->task(existing)->completed);
  EXPECT_TRUE(window->motion()->completing().empty());
  // The card stays, and shows the tick open again, as the library has it.
  const auto cards = window->findChildren<TaskCard*>();
  const auto card = std::find_if(cards.begin(), cards.end(),
                                 [&](TaskCard* c) { return c->task_id() == QString::fromStdString(existing); });
  ASSERT_NE(card, cards.end());
  EXPECT_FALSE((*card)->check()->isChecked());

  // A rename refused: said, and the old name stays on screen.
  const std::string list = store->genres().front().id;
  const std::string name = store->genres().front().name;
  window->_settings_genre_changed(list, {{QStringLiteral("name"), QStringLiteral("Renamed on a full disk")}});
  EXPECT_EQ(window->toast()->text(), "Couldn't change the list: the disk is full");
  EXPECT_EQ(store->genre(list)->name, name);
  EXPECT_TRUE(rail_names().contains(QString::fromStdString(name)));
  EXPECT_FALSE(rail_names().contains(QStringLiteral("Renamed on a full disk")));

  // Room again: the same composer stores the task it kept, and clears.
  disk_.drain();
  composer->_submit();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Already there", "Typed on a full disk"}));
  EXPECT_EQ(composer->title()->text(), "");
}

class UnreadableRows : public WindowFixture {};

TEST_F(UnreadableRows, TheWindowOpensAndShowsEveryTask) {
  const std::string genre = first_genre();
  std::vector<std::string> ids;
  for (const char* title : {"Created garbage", "Due garbage", "Completed garbage", "Fine"})
    ids.push_back(add(genre, title).id);
  exec_sql(dir.file("velora.db"),
           "UPDATE tasks SET created_at = 'garbage' WHERE title = 'Created garbage';"
           "UPDATE tasks SET due_at = 'soon' WHERE title = 'Due garbage';"
           "UPDATE tasks SET completed_at = '\x01' WHERE title = 'Completed garbage';");
  store->set_meta("board_layout", "list");  // All tasks as one list
  open();
  std::vector<std::string> shown = list().given_ids;
  std::sort(shown.begin(), shown.end());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(shown, ids);
}

// A completed or created time whose instant falls before year 1 once placed in the local offset
// (an older import let one in): the window opens, every page renders, and the task still counts.
TEST_F(UnreadableRows, ATimeTheOverviewCannotPlaceStopsNoPage) {
  app_testing::ScopedTz zone("America/New_York");
  const std::string genre = first_genre();
  const std::string ancient = add(genre, "Done long ago").id;
  add(genre, "Open");
  exec_sql(dir.file("velora.db"),
           "UPDATE tasks SET completed = 1, completed_at = '0001-01-01T00:00:00+14:00', "
           "created_at = '0001-01-01T00:00:00+14:00' WHERE title = 'Done long ago';");
  ASSERT_TRUE(store->task(ancient)->completed);
  open();
  ASSERT_TRUE(header().stats);
  EXPECT_EQ(header().stats->all_time.total_count, 2);
  EXPECT_EQ(header().stats->all_time.completed_count, 1);
  window->show_insights();
  window->show_calendar();
  window->show_projects();
  window->report_rings();
}

}  // namespace

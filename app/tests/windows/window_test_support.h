// A main window over a real library of its own, at a fixed moment (Tuesday, March 4, 2025,
// 10:00 UTC), with its stand-in views at hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "look/theme.h"
#include "seam/store.h"
#include "system/prefs.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/support/test_store_support.h"
#include "tests/windows/main_window_test_access.h"
#include "views/tasks/task_card_text.h"
#include "views/tasks/task_composer.h"
#include "windows/main_window.h"
#include "windows/main_window_parts.h"
#include "tests/support/stand_in_parts.h"
#include "tests/support/stand_in_views.h"

namespace window_testing {

inline constexpr const char* NOW = "2025-03-04T10:00:00+00:00";

// Shows `window` and makes it the active one, as the window's keys need.
inline void activate(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Opens the real composer, types `title` into its title and adds it with Return, as a person
// does; answers the title field, which keeps the keyboard.
inline QLineEdit* type_task(views::TaskComposerBase* base, const char* title) {
  auto* composer = dynamic_cast<TaskComposer*>(base);
  if (!composer) return nullptr;
  composer->expand();
  QLineEdit* field = composer->title();
  QTest::keyClicks(field, QString::fromUtf8(title));
  QTest::keyClick(field, Qt::Key_Return);
  return field;
}

class WindowFixture : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store = std::make_unique<store::Store>();
    previous_reader_ = prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
  }
  void TearDown() override {
    window.reset();
    prefs::set_reader(previous_reader_);
    store.reset();
    StoreFixture::TearDown();
  }

 public:
  main_window::MainWindow& open() {
    window = std::make_unique<main_window::MainWindow>(*store, nullptr,
                                                       main_window::MainWindowOptions{.parts = parts_.get()});
    return *window;
  }
  stand_ins::Rail& rail() { return *dynamic_cast<stand_ins::Rail*>(window->rail()); }
  stand_ins::Header& header() { return *dynamic_cast<stand_ins::Header*>(window->overview()); }
  stand_ins::Composer& composer() { return *dynamic_cast<stand_ins::Composer*>(window->composer()); }
  stand_ins::Board& board() { return *dynamic_cast<stand_ins::Board*>(window->board()); }
  stand_ins::TaskList& list() { return *dynamic_cast<stand_ins::TaskList*>(window->tasks()); }
  stand_ins::CalendarPage& calendar() { return *dynamic_cast<stand_ins::CalendarPage*>(window->calendar_view()); }
  stand_ins::UpdateController& updates() { return *dynamic_cast<stand_ins::UpdateController*>(window->updates()); }

  std::string first_genre() { return store->genres().front().id; }
  // What a composer submits: 90 minutes, undated.
  project_dialogs::TaskValues new_values(const std::string& genre, const std::string& title, bool project = false) {
    project_dialogs::TaskValues v;
    v.title = title;
    v.genre_id = genre;
    v.minutes = 90;
    v.is_project = project;
    return v;
  }
  // The live tasks of that title.
  std::vector<models::Task> titled(const std::string& title) {
    std::vector<models::Task> out;
    for (const auto& t : store->tasks())
      if (t.title == title) out.push_back(t);
    return out;
  }
  models::Task add(const std::string& genre, const std::string& title, std::int64_t minutes = 30) {
    store::NewTask t;
    t.genre_id = genre;
    t.title = title;
    t.minutes = minutes;
    return store->add_task(t);
  }

  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{NOW};
  std::unique_ptr<store::Store> store;
  std::unique_ptr<main_window::MainWindowParts> parts_ = main_window::stand_in_parts();
  std::unique_ptr<main_window::MainWindow> window;

 private:
  prefs::Reader previous_reader_;
};

// The stand-in parts, each open to a test's own override of any member.
class ForwardingParts : public main_window::StandInParts {
 public:
  views::GenreRailBase* rail() override { return inner->rail(); }
  views::SummaryHeaderBase* header() override { return inner->header(); }
  views::TaskComposerBase* composer() override { return inner->composer(); }
  views::TaskBoardBase* board() override { return inner->board(); }
  views::TaskListViewBase* task_list() override { return inner->task_list(); }
  views::InsightsViewBase* insights_view() override { return inner->insights_view(); }
  views::ProjectsViewBase* projects_view() override { return inner->projects_view(); }
  views::CalendarViewBase* calendar_view() override { return inner->calendar_view(); }
  imports::ImportsController* imports_controller(store::Store& store, QObject* parent) override {
    return inner->imports_controller(store, parent);
  }
  views::ImportsViewBase* imports_view(imports::ImportsController* controller) override {
    return inner->imports_view(controller);
  }
  update_dialog::UpdateControllerBase* update_controller(QWidget* window, store::Store& store) override {
    return inner->update_controller(window, store);
  }
  std::unique_ptr<main_window::MainWindowParts> inner = main_window::stand_in_parts();
};

// For tests whose setters change the look, the theme or the card size of the whole process:
// each comes back afterwards.
class LookRestoringFixture : public WindowFixture {
 protected:
  void TearDown() override {
    task_card::set_density(std::nullopt);
    theme::set_tahoe(tahoe_);
    theme::apply_theme(qApp, QStringLiteral("moonlight"));
    WindowFixture::TearDown();
  }
  bool tahoe_ = theme::tahoe();
};

}  // namespace window_testing

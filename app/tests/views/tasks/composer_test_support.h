// What the composer's tests share: a fixed moment (Monday, March 2, 2026, 15:00 in the zone
// given), a due-time preference of their choosing, a 30-minute default effort, and a shown
// composer in a window of its own.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "system/prefs.h"
#include "tests/rules/test_timefmt_support.h"
#include "views/tasks/composer_scope.h"
#include "views/tasks/task_composer.h"

namespace composer_testing {

inline models::Genre genre(const std::string& id, const std::string& name) {
  models::Genre g;
  g.id = id;
  g.name = name;
  g.color = "#81C784";
  return g;
}

inline date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year_month_day{date::year{y}, date::month{m}, date::day{d}};
}

class ComposerTest : public ::testing::Test {
 protected:
  explicit ComposerTest(const char* tz = "UTC", const char* now = "2026-03-02T15:00:00+00:00") : tz_(tz), clock_(now) {}

  void SetUp() override {
    previous_reader_ = prefs::set_reader([this](const std::string& key) -> std::optional<std::string> {
      const auto found = meta_.find(key);
      if (found == meta_.end()) return std::nullopt;
      return found->second;
    });
    previous_minutes_ = composer::default_minutes_source;
    composer::default_minutes_source = [this] { return default_minutes_; };
    window_.resize(420, 320);
    composer_ = new TaskComposer(&window_);
    composer_->setGeometry(0, 0, 400, TaskComposer::PILL_HEIGHT);
    // Shown, so resizes reach the composer at once.
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  void TearDown() override {
    delete composer_.data();
    composer::default_minutes_source = previous_minutes_;
    prefs::set_reader(previous_reader_);
  }

  // Waits until the window takes the keyboard.
  void show() {
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }
  // Fully open at once, the glide stopped.
  void open_now() {
    composer_->expand();
    composer_->_glide(1.0, 0, QEasingCurve::Linear);
  }

  app_testing::ScopedTz tz_;
  timefmt_testing::ScopedClock clock_;
  std::map<std::string, std::string> meta_;
  int default_minutes_ = 30;
  QWidget window_;
  QPointer<TaskComposer> composer_;

 private:
  prefs::Reader previous_reader_;
  std::function<int()> previous_minutes_;
};

}  // namespace composer_testing

// What the task card tests share: a still clock and zone, the push length preference, a
// scripted confirm sheet, the density and theme put back, and tasks and lists to build cards of.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "look/theme.h"
#include "rules/timefmt.h"
#include "seam/models.h"
#include "tests/look/look_test_support.h"
#include "tests/rules/confirm_stand_in.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/system/test_prefs_support.h"
#include "views/tasks/task_card.h"
#include "views/tasks/task_card_text.h"

namespace card_test {

// Wednesday 4 March 2026, noon, in UTC.
inline constexpr char NOW[] = "2026-03-04T12:00:00+00:00";

inline timefmt::AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

inline models::Genre work() {
  models::Genre g;
  g.id = "g1";
  g.name = "Work";
  g.color = "#81C784";
  return g;
}

// An open task of the Work list, 30 minutes, no due date.
inline models::Task plain_task(const std::string& id = "t1", const std::string& title = "Write report") {
  models::Task t;
  t.id = id;
  t.genre_id = "g1";
  t.title = title;
  t.minutes = 30;
  t.created_at = at("2026-03-01T08:00:00+00:00");
  return t;
}

// Due two days before NOW at 14:30: overdue while open.
inline models::Task overdue_task(const std::string& id = "t1") {
  models::Task t = plain_task(id);
  t.due_at = at("2026-03-02T14:30:00+00:00");
  return t;
}

class CardTest : public look_test::LookTest {
 protected:
  void SetUp() override {
    LookTest::SetUp();
    task_card::set_density(std::nullopt);
  }
  void TearDown() override {
    task_card::set_density(std::nullopt);
    LookTest::TearDown();
  }

  std::unique_ptr<TaskCard> card(const models::Task& task, const TaskCardOptions& options = {},
                                 const std::optional<models::Genre>& genre = work()) {
    auto c = std::make_unique<TaskCard>(task, genre, nullptr, options);
    c->resize(360, c->heightForWidth(360) > 0 ? c->heightForWidth(360) : c->sizeHint().height());
    return c;
  }

  std::optional<std::string> push_days = "7";
  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{NOW};
  prefs_testing::ScopedReader reader_{[this](const std::string& key) -> std::optional<std::string> {
    if (key == "push_days") return push_days;
    return std::nullopt;
  }};
  confirm_testing::ConfirmStandIn sheets;
};

}  // namespace card_test

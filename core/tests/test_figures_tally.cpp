// A tally kept across changes answers what the overview and insights of all its tasks answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/base/json_io.h"
#include "core/commands/command_frame.h"

namespace orvane {
namespace {

Json call(std::string_view method, const Json& args) {
  auto outcome = lib_call_pure_dispatch(method, args);
  if (!outcome || !outcome->ok()) {
    ADD_FAILURE() << method << " failed: " << (outcome ? outcome->error().text : "unknown");
    return Json();
  }
  return outcome->value();
}

// A local time on 2026-05-DD at HH:MM, +02:00.
std::string at(int day, int hour, int minute) {
  char text[40];
  std::snprintf(text, sizeof text, "2026-05-%02dT%02d:%02d:00+02:00", day, hour, minute);
  return text;
}

struct Fixture {
  std::mt19937 rng{20261231};
  std::vector<std::pair<double, Json>> tasks;  // by list order
  int next_id = 0;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  Json random_task(const std::string& id) {
    Json t{{"id", id}, {"genre_id", "g" + std::to_string(pick(3))}, {"title", "T" + id}};
    const int minutes[] = {0, 5, 15, 30, 30, 60, 2000000};
    t["minutes"] = minutes[pick(7)];
    // Whole days (midnight) and times, some of them on the same minute as others.
    if (pick(4)) t["due_at"] = pick(3) ? at(4 + pick(8), pick(2) ? 0 : 9 + pick(3), 0) : at(6, 15, pick(4) * 10);
    if (!pick(3)) {
      t["completed"] = true;
      if (pick(5)) t["completed_at"] = at(1 + pick(7), 8 + pick(10), 0);
    }
    if (!pick(8)) t["is_project"] = true;
    if (!pick(5) && !tasks.empty()) t["parent_id"] = tasks[static_cast<std::size_t>(pick(static_cast<int>(tasks.size())))].second["id"];
    return t;
  }

  std::vector<Json> in_order() const {
    std::vector<Json> out;
    for (const auto& [order, t] : tasks) out.push_back(t);
    return out;
  }
};

Json when(const std::string& now, const Json& excluded) {
  return Json{{"now", now},
              {"week_start", "mon@09"},
              {"exclude_week_genre_ids", excluded},
              {"genres", Json::array({Json{{"id", "g0"}, {"name", "A"}, {"color", "#111111"}},
                                      Json{{"id", "g1"}, {"name", "B"}, {"color", "#222222"}},
                                      Json{{"id", "g2"}, {"name", "C"}, {"color", "#333333"}}})}};
}

void expect_same(const Json& tally, const Json& whole, int step) {
  ASSERT_TRUE(tally.is_object());
  EXPECT_EQ(tally["overview"], whole["overview"]) << "step " << step;
  Json a = tally["insights"], b = whole["insights"];
  for (const char* pick : {"quick_win", "next_due"}) {
    const Json& chosen = b[pick];
    EXPECT_EQ(a[std::string(pick) + "_id"], chosen.is_null() ? Json() : chosen["id"]) << pick << " at step " << step;
    for (Json* j : {&a, &b}) {
      j->erase(pick);
      j->erase(std::string(pick) + "_index");
      j->erase(std::string(pick) + "_id");
    }
  }
  EXPECT_EQ(a, b) << "step " << step;
}

TEST(FiguresTally, FollowsEveryChangeAsAWholeReadingWould) {
  Fixture f;
  for (int i = 0; i < 40; ++i) {
    const std::string id = "t" + std::to_string(f.next_id++);
    f.tasks.emplace_back(static_cast<double>(i), f.random_task(id));
  }
  int day = 6, minute = 14 * 60 + 55;
  Json excluded = Json::array();
  const auto now = [&] { return at(day, minute / 60, minute % 60); };

  Json args = when(now(), excluded);
  args["whole"] = true;
  args["tasks"] = f.in_order();
  Json answer = call("figures_tally_update", args);
  const Json number = answer["tally"];

  for (int step = 0; step < 300; ++step) {
    Json written = Json::array(), orders = Json::array(), gone = Json::array();
    const int kind = f.pick(10);
    if (kind < 4 && !f.tasks.empty()) {  // an edit, keeping the id
      auto& [order, t] = f.tasks[static_cast<std::size_t>(f.pick(static_cast<int>(f.tasks.size())))];
      const std::string id = t["id"];
      t = f.random_task(id);
      written.push_back(t);
      orders.push_back(order);
    } else if (kind < 6) {  // a new task between two others
      const double order = std::uniform_real_distribution<double>(-1, 41)(f.rng);
      Json t = f.random_task("t" + std::to_string(f.next_id++));
      f.tasks.emplace_back(order, t);
      std::sort(f.tasks.begin(), f.tasks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      written.push_back(t);
      orders.push_back(order);
    } else if (kind < 8 && !f.tasks.empty()) {  // a task gone
      const auto it = f.tasks.begin() + f.pick(static_cast<int>(f.tasks.size()));
      gone.push_back((*it).second["id"]);
      f.tasks.erase(it);
    } else if (kind == 8) {  // time goes on: past deadlines, sometimes into the next day
      minute += f.pick(3) ? f.pick(40) : 600;
      if (minute >= 24 * 60) {
        minute -= 24 * 60;
        ++day;
      }
    } else {
      excluded = f.pick(2) ? Json::array() : Json::array({"g" + std::to_string(f.pick(3))});
    }
    Json update = when(now(), excluded);
    update["tally"] = number;
    update["tasks"] = written;
    update["orders"] = orders;
    update["gone"] = gone;
    const Json kept = call("figures_tally_update", update);
    Json whole_args = when(now(), excluded);
    whole_args["tasks"] = f.in_order();
    const Json whole = call("compute_overview_and_insights", whole_args);
    expect_same(kept, whole, step);
    if (HasFailure()) return;
  }
  call("figures_tally_drop", Json{{"tally", number}});
}

TEST(FiguresTally, ATaskItCannotReadChangesNothing) {
  Json args = when(at(6, 12, 0), Json::array());
  args["tasks"] = Json::array({Json{{"id", "a"}, {"genre_id", "g0"}, {"minutes", 30}, {"due_at", at(7, 9, 0)}}});
  const Json first = call("figures_tally_update", args);
  Json bad = when(at(6, 12, 5), Json::array());
  bad["tally"] = first["tally"];
  bad["tasks"] = Json::array({Json{{"id", "b"}, {"genre_id", "g0"}, {"due_at", "not a date"}}});
  bad["gone"] = Json::array({"a"});
  EXPECT_FALSE(lib_call_pure_dispatch("figures_tally_update", bad)->ok());
  Json again = when(at(6, 12, 5), Json::array());
  again["tally"] = first["tally"];
  again["tasks"] = Json::array();
  EXPECT_EQ(call("figures_tally_update", again)["overview"]["open_count"], 1);
  Json unknown = again;
  unknown["tally"] = 987654321;
  EXPECT_FALSE(lib_call_pure_dispatch("figures_tally_update", unknown)->ok());
}

}  // namespace
}  // namespace orvane

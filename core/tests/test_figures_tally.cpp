// A tally kept across changes answers what the overview and insights of all its tasks answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/json_io.h"
#include "core/commands/command_frame.h"

namespace orvane {
namespace {

// An empty outcome and a failed one both become a non-fatal failure and a null Json, so the caller
// runs on. Tests that expect a refusal call the dispatch function directly.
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

// A task's place in the listing: [position, creation text or null, row id].
Json random_place(std::mt19937& rng, int rowid) {
  // The draw gives six pairs of position and text: 0 gives position 0 with null, 3 gives position
  // 0 with 2 May, 4 gives position 1 with 1 May. Among forty tasks pairs must repeat, and then the
  // row id decides.
  const int pick = std::uniform_int_distribution<int>(0, 5)(rng);
  // Few positions and creation texts, so that many places differ only further on.
  return Json::array({pick % 3, pick < 2 ? Json() : Json(at(1 + pick % 2, 9, 0)), rowid});
}

bool listed_before(const std::pair<Json, Json>& a, const std::pair<Json, Json>& b) {
  // Open tasks come before completed ones, then position, null text before written text, the text
  // itself and the row id. The null flag stands ahead of the text so that a null is never read as
  // a string. Row ids are unique here, so no two tasks tie and the sort has one result.
  const auto key = [](const std::pair<Json, Json>& t) {
    const Json& p = t.first;
    return std::make_tuple(t.second.value("completed", false), p[0].get<int>(), !p[1].is_null(),
                           p[1].is_null() ? std::string() : p[1].get<std::string>(), p[2].get<int>());
  };
  return key(a) < key(b);
}

// The test's own model of the task list, changed in step with the tally and handed in full to the
// whole computation for comparison.
struct Fixture {
  std::mt19937 rng{20261231};
  std::vector<std::pair<Json, Json>> tasks;  // (place, task), in the listing's order
  // Not taken back when a task goes, so no id or row id is used twice. The row id is read after
  // the increment: t0 has row 1.
  int next_id = 0;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // Optional fields are left out rather than set to null, so an edit can take a due time or a
  // completion away as well as add one. Some dues fall between 15:00 and 15:30 on 6 May, just
  // after the test's clock starts at 14:55.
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
    // During an edit the old version is still in the list, so a task can name itself as its
    // parent. A parent can also go later while its child keeps the id.
    if (!pick(5) && !tasks.empty()) t["parent_id"] = tasks[static_cast<std::size_t>(pick(static_cast<int>(tasks.size())))].second["id"];
    return t;
  }

  // Needed after a change of place or completion: the whole computation is sent the tasks without
  // places and has just their order to go by.
  void sort() { std::sort(tasks.begin(), tasks.end(), listed_before); }
  std::vector<Json> in_order() const {
    std::vector<Json> out;
    for (const auto& [place, t] : tasks) out.push_back(t);
    return out;
  }
  Json places() const {
    Json out = Json::array();
    for (const auto& [place, t] : tasks) out.push_back(place);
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

// The tally names its quick win and next due task by id, while the whole computation returns the
// task itself. The two are compared by id, then removed from both copies so that the rest can be
// compared at once. A failed ASSERT leaves just this function, so the caller checks HasFailure().
void expect_same(const Json& tally, const Json& whole, int step) {
  ASSERT_TRUE(tally.is_object());
  EXPECT_EQ(tally["overview"], whole["overview"]) << "step " << step;
  Json a = tally["insights"], b = whole["insights"];
  for (const char* pick : {"quick_win", "next_due"}) {
    // Refers into b, so the id has to be compared before the loop below erases the entry.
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
    f.tasks.emplace_back(random_place(f.rng, f.next_id), f.random_task(id));
  }
  f.sort();
  int day = 6, minute = 14 * 60 + 55;
  Json excluded = Json::array();
  const auto now = [&] { return at(day, minute / 60, minute % 60); };

  Json args = when(now(), excluded);
  args["whole"] = true;
  args["tasks"] = f.in_order();
  args["places"] = f.places();
  Json answer = call("figures_tally_update", args);
  const Json number = answer["tally"];

  for (int step = 0; step < 300; ++step) {
    Json written = Json::array(), places = Json::array(), gone = Json::array();
    // Draws 0 to 3 edit, 4 and 5 add, 6 and 7 remove, 8 moves the clock and 9 changes the
    // exclusions. With no tasks left, an edit falls through to adding and a removal to the
    // exclusions.
    const int kind = f.pick(10);
    if (kind < 4 && !f.tasks.empty()) {  // an edit, keeping the id and row, sometimes moved
      auto& [place, t] = f.tasks[static_cast<std::size_t>(f.pick(static_cast<int>(f.tasks.size())))];
      const std::string id = t["id"];
      t = f.random_task(id);
      if (f.pick(2)) place = random_place(f.rng, place[2].get<int>());
      // t and place refer to a slot in the list, so they are copied out before the sort puts
      // another task there.
      written.push_back(t);
      places.push_back(place);
      f.sort();
    } else if (kind < 6) {  // a new task between two others
      Json t = f.random_task("t" + std::to_string(f.next_id++));
      const Json place = random_place(f.rng, f.next_id);
      f.tasks.emplace_back(place, t);
      f.sort();
      written.push_back(t);
      places.push_back(place);
    } else if (kind < 8 && !f.tasks.empty()) {  // a task gone
      const auto it = f.tasks.begin() + f.pick(static_cast<int>(f.tasks.size()));
      gone.push_back((*it).second["id"]);
      f.tasks.erase(it);
    } else if (kind == 8) {  // time goes on: past deadlines, sometimes into the next day
      // Adds at most 600 minutes to at most 1439, so taking off one day is enough: 895 + 600 =
      // 1495 becomes 00:55 on the next day.
      minute += f.pick(3) ? f.pick(40) : 600;
      if (minute >= 24 * 60) {
        minute -= 24 * 60;
        ++day;
      }
    } else {
      // No task is written in this step, so the tally has to apply the new exclusions to what it
      // already holds.
      excluded = f.pick(2) ? Json::array() : Json::array({"g" + std::to_string(f.pick(3))});
    }
    Json update = when(now(), excluded);
    update["tally"] = number;
    update["tasks"] = written;
    update["places"] = places;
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
  // One update both removes a and writes b, whose due time does not read. Had the removal been
  // applied before the refusal, the open count below would be 0.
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

// Two tasks of one due: their places say which is due next, read alike from text and from Json.
TEST(FiguresTally, PlacesOrderTasksOfOneDueOnEitherPath) {
  const std::string head = R"({"now":"2026-05-06T12:00:00+02:00","genres":[],"tasks":[)"
                           R"({"id":"a","genre_id":"g0","minutes":30,"due_at":"2026-05-07T09:00:00+02:00"},)"
                           R"({"id":"b","genre_id":"g0","minutes":30,"due_at":"2026-05-07T09:00:00+02:00"}])";
  const std::pair<std::string, std::string> cases[] = {
      {"", "a"},  // as sent
      {R"([[0,null,2],[0,null,1]])", "b"},
      {R"([[1,null,1],[0,null,2]])", "b"},
      {R"([[0,"2026-01-02",1],[0,null,2]])", "b"},
      {R"([[0,"2026-01-02",1],[0,"2026-01-01",2]])", "b"},
      {R"([[0,"\u00e9",1],[0,"z",2]])", "b"},  // byte by byte, as the file sorts them
      {R"([[0,null,1],[0,null,2]])", "a"},
      {R"([[0,null,1]])", "error"},
      {R"([[0,null],[0,null,2]])", "error"},
      {R"([["0",null,1],[0,null,2]])", "error"},
      {R"([[0,1,1],[0,null,2]])", "error"},
      {R"([[0,null,9223372036854775808],[0,null,2]])", "error"},
      {"7", "error"},
  };
  for (const auto& [places, next] : cases) {
    const std::string text = head + (places.empty() ? "" : ",\"places\":" + places) + "}";
    const Result<std::string> from_text = lib_call_pure("figures_tally_update", text);
    auto from_json = lib_call_pure_dispatch("figures_tally_update", Json::parse(text));
    ASSERT_TRUE(from_json);
    EXPECT_EQ(from_text.ok(), from_json->ok()) << places;
    if (next == "error") {
      EXPECT_FALSE(from_text.ok()) << places;
      continue;
    }
    ASSERT_TRUE(from_text.ok()) << places << ": " << from_text.error().text;
    const Json answer = Json::parse(*from_text);
    EXPECT_EQ(answer["insights"]["next_due_id"], next) << places;
    EXPECT_EQ(from_json->value()["insights"]["next_due_id"], next) << places;
    call("figures_tally_drop", Json{{"tally", answer["tally"]}});
    call("figures_tally_drop", Json{{"tally", from_json->value()["tally"]}});
  }
}

// A place and a position do not order against each other: a tally takes one kind.
TEST(FiguresTally, AChangeGivesPlacesWhenItsWholeSetDid) {
  const Json task{{"id", "a"}, {"genre_id", "g0"}, {"minutes", 30}, {"due_at", at(7, 9, 0)}};
  // With placed true the tally starts with places and the change lacks them; with false it is the
  // other way round. Both changes must be refused.
  for (const bool placed : {true, false}) {
    Json args = when(at(6, 12, 0), Json::array());
    args["whole"] = true;
    args["tasks"] = Json::array({task});
    if (placed) args["places"] = Json::array({Json::array({0, nullptr, 1})});
    const Json first = call("figures_tally_update", args);
    Json change = when(at(6, 12, 5), Json::array());
    change["tally"] = first["tally"];
    // An update without tasks has nothing to put in order, so it is accepted whichever kind the
    // tally holds.
    change["tasks"] = Json::array();
    EXPECT_EQ(call("figures_tally_update", change)["overview"]["open_count"], 1);  // nothing written
    change["tasks"] = Json::array({task});
    if (!placed) change["places"] = Json::array({Json::array({0, nullptr, 1})});
    EXPECT_FALSE(lib_call_pure_dispatch("figures_tally_update", change)->ok()) << placed;
    call("figures_tally_drop", Json{{"tally", first["tally"]}});
  }
}

}  // namespace
}  // namespace orvane

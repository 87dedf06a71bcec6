// The earlier-week command answers, text for text, what it answered when it read the task list
// once per offset into a Json tree: a varied history (aware, naive and date-only times, offsets
// of every sign, split projects, odd values, lists missing or repeated), three zones whose
// changes fall between now and the weeks shown, both week starts, a list left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <core_test_locations.h>

#include "core/base/json_io.h"
#include "core/commands/command_frame.h"
#include "test_support.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTz;

// A time between 1 February and 16 April 2026 in one of several written forms.
std::string time_text(unsigned k, bool due) {
  static const char* offsets[] = {"+00:00", "-05:00", "-04:00", "+12:45", "+13:45", "+05:30", "+01:00", "Z"};
  const unsigned day = (k * 37) % 75, hour = (k * 7) % 24, minute = (k * 13) % 60;
  const unsigned month = day < 28 ? 2 : day < 59 ? 3 : 4;
  const unsigned mday = day < 28 ? day + 1 : day < 59 ? day - 27 : day - 58;
  char date[16];
  std::snprintf(date, sizeof date, "2026-%02u-%02u", month, mday);
  char clock[24];
  std::snprintf(clock, sizeof clock, "T%02u:%02u:%02u", hour, minute, (k * 11) % 60);
  switch (k % 6) {
    case 0: return std::string(date) + clock;               // naive: read in the command's offset
    case 1: return due ? std::string(date) : date + std::string(clock) + ".250000+01:00";
    default: return date + std::string(clock) + offsets[k % 8];
  }
}

std::string history() {
  Json tasks = Json::array();
  const char* lists[] = {"g1", "g2", "g3", "g4"};  // g4 has no entry
  const Json minutes[] = {25, 40, "15", 0, -5, 90, 2000000, 12.7, 60, 5};
  for (unsigned i = 0; i < 44; ++i) {
    Json t = Json::object();
    t["id"] = "t" + std::to_string(i);
    t["genre_id"] = lists[i % 4];
    t["title"] = i % 9 == 4 ? "<b>x</b> \"quoted\" é" : "Task " + std::to_string(i);
    t["minutes"] = minutes[i % 10];
    t["sort_order"] = static_cast<int>(i % 5);
    const bool done = i % 3 != 2;
    if (i % 11 == 7) t["completed"] = 1;
    else t["completed"] = done;
    if (done && i % 13 != 5) t["completed_at"] = time_text(i * 5 + 2, false);
    if (i % 4 != 1) t["due_at"] = time_text(i * 3 + 1, true);
    if (i % 7 != 3) t["created_at"] = time_text(i * 2, false);
    t["parent_id"] = nullptr;
    t["is_project"] = false;
    tasks.push_back(std::move(t));
  }
  // A project split into sessions (not counted itself), one without sessions, an orphan session.
  tasks.push_back({{"id", "p1"}, {"genre_id", "g1"}, {"title", "Split"}, {"is_project", true}, {"minutes", 300},
                   {"created_at", "2026-01-29T08:00:00-05:00"}, {"completed", false}});
  for (int s = 0; s < 3; ++s)
    tasks.push_back({{"id", "s" + std::to_string(s)}, {"genre_id", "g1"}, {"title", "Split - Session " + std::to_string(s + 1)},
                     {"parent_id", "p1"}, {"minutes", 45}, {"completed", s == 0},
                     {"completed_at", s == 0 ? Json("2026-03-08T01:30:00-05:00") : Json()},
                     {"due_at", time_text(70u + static_cast<unsigned>(s), true)}});
  tasks.push_back({{"id", "p2"}, {"genre_id", "g2"}, {"title", "Whole"}, {"is_project", true}, {"minutes", 120},
                   {"completed", true}, {"completed_at", "2026-04-05T02:50:00+13:45"}});
  tasks.push_back({{"id", "s9"}, {"genre_id", "g3"}, {"parent_id", "gone"}, {"minutes", 30},
                   {"due_at", "2026-04-09"}, {"completed", false}});
  return json_write(tasks);
}

const char* kGenres =
    R"([{"id":"g1","name":"Work","color":"#112233"},{"id":"g2","name":"Home","color":"#445566"},)"
    R"({"id":"g3","name":"Study","color":"#778899"},{"id":"g1","name":"Work again","color":"#AABBCC"}])";

Result<std::string> through_json(std::string_view text) {
  ORV_ASSIGN(Json args, json_read_args(text));
  auto outcome = lib_call_pure_dispatch("week_insights", args);
  if (!outcome->ok()) return std::move(*outcome).error();
  return json_write(outcome->value());
}

std::string outcome_text(const Result<std::string>& r) { return r.ok() ? *r : "error: " + r.error().text; }

TEST(WeekInsightsAnswers, SameTextAsBefore) {
  struct Setting {
    const char* zone;
    const char* now;
  } settings[] = {
      {"UTC", "2026-03-30T12:00:00+00:00"},
      {"Pacific/Chatham", "2026-04-08T10:00:00+12:45"},  // summer time ended on 5 April
      {"America/New_York", "2026-03-11T09:30:00-04:00"},  // summer time began on 8 March
      {"Pacific/Chatham", "2026-03-11T09:30:00-04:00"},   // now's offset is not the zone's
  };
  const std::string tasks = history();
  std::string answers;
  int n = 0;
  for (const auto& s : settings) {
    ScopedTz tz(s.zone);
    for (const char* back : {"0", "1", "2", "4", "99", "-1"}) {
      const bool monday = n % 2 == 1, leave_out = n % 3 == 2;
      ++n;
      const std::string text = std::string("{\"now\":\"") + s.now + "\",\"genres\":" + kGenres +
                               ",\"week_start\":\"" + (monday ? "mon@09" : "sun@09") + "\"" +
                               (leave_out ? ",\"exclude_week_genre_ids\":[\"g2\"]" : "") +
                               ",\"weeks_back\":" + back + ",\"tasks\":" + tasks + "}";
      const std::string answer = outcome_text(lib_call_pure("week_insights", text));
      EXPECT_EQ(answer, outcome_text(through_json(text))) << s.zone << " " << s.now << " back " << back;
      answers += std::string(s.zone) + " " + s.now + " back " + back + "\t" + answer + "\n";
    }
  }
  EXPECT_EQ(answers, testing::read_file(fs::path(ORVANE_TEST_FIXTURES) / "week-insights-answers.txt"));
}

}  // namespace
}  // namespace orvane

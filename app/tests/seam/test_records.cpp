// Lists and tasks as the dictionaries of the seam, and the records they read back into.
#include <gtest/gtest.h>

#include "seam/corebridge.h"

#include <functional>

using corebridge::Json;

namespace {

Json minimal_task() { return Json::object({{"id", "t1"}, {"genre_id", "g1"}, {"title", "Essay"}, {"minutes", 45}}); }

TEST(TaskFromDict, MinimalObjectGetsTheDefaults) {
  auto before = timefmt::now_local();
  models::Task t = corebridge::task_from_dict(minimal_task());
  auto after = timefmt::now_local();
  EXPECT_EQ(t.id, "t1");
  EXPECT_EQ(t.genre_id, "g1");
  EXPECT_EQ(t.title, "Essay");
  EXPECT_EQ(t.description, "");
  EXPECT_EQ(t.minutes, 45);
  EXPECT_FALSE(t.due_at);
  EXPECT_FALSE(t.completed);
  EXPECT_FALSE(t.completed_at);
  EXPECT_GE(t.created_at, before);
  EXPECT_LE(t.created_at, after);
  EXPECT_EQ(t.created_at.offset_s, before.offset_s);
  EXPECT_EQ(t.sort_order, 0);
  EXPECT_FALSE(t.notified_1d || t.notified_6h || t.notified_1h || t.notified_due_day);
  EXPECT_EQ(t.strikes, 0);
  EXPECT_FALSE(t.is_project);
  EXPECT_FALSE(t.parent_id);
}

TEST(TaskFromDict, ConvertsMembersByTheirRules) {
  struct Case {
    const char* key;
    Json value;
    std::function<void(const models::Task&)> check;
  } cases[] = {
      {"minutes", "45", [](const models::Task& t) { EXPECT_EQ(t.minutes, 45); }},
      {"minutes", " -1_000 ", [](const models::Task& t) { EXPECT_EQ(t.minutes, -1000); }},
      {"minutes", 45.9, [](const models::Task& t) { EXPECT_EQ(t.minutes, 45); }},
      {"minutes", -45.9, [](const models::Task& t) { EXPECT_EQ(t.minutes, -45); }},
      {"minutes", true, [](const models::Task& t) { EXPECT_EQ(t.minutes, 1); }},
      {"completed", 0, [](const models::Task& t) { EXPECT_FALSE(t.completed); }},
      {"completed", false, [](const models::Task& t) { EXPECT_FALSE(t.completed); }},
      {"completed", 1, [](const models::Task& t) { EXPECT_TRUE(t.completed); }},
      {"completed", "yes", [](const models::Task& t) { EXPECT_TRUE(t.completed); }},
      {"description", nullptr, [](const models::Task& t) { EXPECT_EQ(t.description, ""); }},
      {"due_at", "", [](const models::Task& t) { EXPECT_FALSE(t.due_at); }},
      {"due_at", "2026-03-29T09:00:00+02:00",
       [](const models::Task& t) {
         ASSERT_TRUE(t.due_at);
         EXPECT_EQ(timefmt::to_iso(*t.due_at), "2026-03-29T09:00:00+02:00");
       }},
      {"created_at", nullptr,
       [](const models::Task& t) { EXPECT_EQ(t.created_at.offset_s, timefmt::now_local().offset_s); }},
      {"parent_id", "p1", [](const models::Task& t) { EXPECT_EQ(t.parent_id, "p1"); }},
      {"strikes", "3", [](const models::Task& t) { EXPECT_EQ(t.strikes, 3); }},
      {"unknown_key", 1, [](const models::Task&) {}},
  };
  for (const auto& c : cases) {
    Json d = minimal_task();
    d[c.key] = c.value;
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    c.check(corebridge::task_from_dict(d));
  }
}

TEST(TaskFromDict, RefusesMissingOrUnconvertibleValues) {
  for (const char* key : {"id", "genre_id", "title", "minutes"}) {
    Json d = minimal_task();
    d.erase(key);
    EXPECT_THROW(corebridge::task_from_dict(d), orvane_core::KeyError) << key;
  }
  struct Case {
    const char* key;
    Json value;
  } bad[] = {{"sort_order", nullptr}, {"strikes", nullptr},
             {"minutes", "4 5"},      {"minutes", "_45"},
             {"minutes", "4__5"},     {"minutes", "45_"},
             {"minutes", ""},         {"minutes", Json::array()},
             {"due_at", "tomorrow"},  {"minutes", "99999999999999999999"}};
  for (const auto& c : bad) {
    Json d = minimal_task();
    d[c.key] = c.value;
    EXPECT_THROW(corebridge::task_from_dict(d), orvane_core::CoreException) << c.key << " = " << c.value.dump();
  }
}

TEST(TaskDict, RoundTripsEveryField) {
  models::Task t{.id = "t9",
                 .genre_id = "g2",
                 .title = "Lab report \xc3\xa9",
                 .description = "notes",
                 .minutes = 90,
                 .due_at = timefmt::parse_iso(std::string_view("2026-11-02T09:00:00-05:00")),
                 .completed = true,
                 .completed_at = timefmt::parse_iso(std::string_view("2026-11-01T18:30:15.250000+00:00")),
                 .created_at = *timefmt::parse_iso(std::string_view("2026-10-01T08:00:00+02:00")),
                 .sort_order = 7,
                 .notified_1d = true,
                 .notified_6h = false,
                 .notified_1h = true,
                 .notified_due_day = false,
                 .strikes = 2,
                 .is_project = false,
                 .parent_id = "p7"};
  Json d = corebridge::task_to_dict(t);
  std::vector<std::string> keys;
  for (const auto& [k, _] : d.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "genre_id", "title", "description", "minutes", "due_at", "completed",
                                            "completed_at", "created_at", "sort_order", "notified_1d", "notified_6h",
                                            "notified_1h", "notified_due_day", "strikes", "is_project", "parent_id"}));
  EXPECT_EQ(d["due_at"], "2026-11-02T09:00:00-05:00");
  EXPECT_EQ(d["completed_at"], "2026-11-01T18:30:15.250000+00:00");
  EXPECT_EQ(d["completed"], true);
  models::Task back = corebridge::task_from_dict(corebridge::json_loads(corebridge::json_dumps(d)));
  EXPECT_EQ(back, t);
  EXPECT_EQ(back.due_at->offset_s, -5 * 3600);  // offsets are kept, not converted
  EXPECT_EQ(corebridge::task_to_dict(back), d);

  models::Task plain{.id = "t", .genre_id = "g", .title = "x"};
  Json pd = corebridge::task_to_dict(plain);
  EXPECT_TRUE(pd["due_at"].is_null());
  EXPECT_TRUE(pd["parent_id"].is_null());
  EXPECT_EQ(corebridge::task_from_dict(pd), plain);
}

TEST(GenreDict, RoundTripsAndReadsLeniently) {
  models::Genre g{.id = "g1",
                  .name = "School",
                  .color = "#4A9FFF",
                  .sort_order = 2,
                  .window_open = true,
                  .win_x = 10,
                  .win_y = -20,
                  .win_w = 400,
                  .win_h = std::nullopt};
  Json d = corebridge::genre_to_dict(g);
  EXPECT_EQ(corebridge::json_dumps(d),
            "{\"id\": \"g1\", \"name\": \"School\", \"color\": \"#4A9FFF\", \"sort_order\": 2, \"window_open\": true, "
            "\"win_x\": 10, \"win_y\": -20, \"win_w\": 400, \"win_h\": null}");
  EXPECT_EQ(corebridge::genre_from_dict(d), g);

  models::Genre lean = corebridge::genre_from_dict(
      Json::object({{"id", "g"}, {"name", "n"}, {"color", "#000000"}, {"sort_order", "3"}, {"window_open", 0}}));
  EXPECT_EQ(lean, (models::Genre{.id = "g", .name = "n", .color = "#000000", .sort_order = 3}));
  for (const char* key : {"id", "name", "color", "sort_order"}) {
    Json missing = d;
    missing.erase(key);
    EXPECT_THROW(corebridge::genre_from_dict(missing), orvane_core::KeyError) << key;
  }
}

// The listing reader reads each item as task_from_dict would: the same records, or the same
// error, for every shape the text can take.
TEST(TaskListFromText, AgreesWithTheDictionaryReaderOnEveryShape) {
  auto outcome = [](const std::function<std::vector<models::Task>()>& read) {
    try {
      std::string out;
      for (const auto& t : read()) out += models::to_string(t) + "\n";
      return out;
    } catch (const orvane_core::CoreException& e) {
      return std::string("error: ") + e.what();
    }
  };
  const std::string base = R"("id": "t1", "genre_id": "g1", "title": "Essay", "created_at": "2026-03-01T08:00:00+01:00")";
  const std::string cases[] = {
      "null",
      "[]",
      "{}",
      "[1]",
      "[{" + base + R"(, "minutes": 45}, {)" + base + R"(, "minutes": "45", "completed": 1, "strikes": true}])",
      "[{" + base + R"(, "minutes": -0, "sort_order": -0, "completed": -0}])",
      "[{" + base + R"(, "minutes": 45.9, "due_at": "", "completed_at": null, "parent_id": null}])",
      "[{" + base + R"(, "minutes": 18446744073709551615}])",
      "[{" + base + R"(, "minutes": 9223372036854775807, "description": ["a"], "is_project": {"x": 1}}])",
      "[{" + base + R"(, "minutes": 1, "minutes": 2, "title": "Later"}])",
      "[{" + base + R"(, "minutes": 1, "sort_order": null}])",
      "[{" + base + R"(, "minutes": 1, "parent_id": 7}])",
      "[{" + base + R"(, "minutes": 1, "due_at": 20260301}])",
      "[{" + base + R"(, "minutes": 1, "due_at": "2026-13-01"}])",
      "[{" + base + R"(, "minutes": 1, "notified_1h": "", "notified_6h": [], "description": "\u00e9t\u00e9"}])",
      R"([{"genre_id": "g1", "title": "no id", "minutes": 1}])",
      "[{" + base + R"(, "minutes": 1}, 2])",
      R"([{"id": 1, "genre_id": "g1", "title": "t", "minutes": 1}])",
      "[{" + base + "}]",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome([&] { return corebridge::task_list_from_text(text); }),
              outcome([&] { return corebridge::task_list_from_value(corebridge::json_loads(text)); }));
  }
}

}  // namespace

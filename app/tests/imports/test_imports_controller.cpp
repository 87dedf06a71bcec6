// The imports controller over a real Store and the real core on a library of its own: its
// records and construction, the zone and source names, held imports under the account's limit,
// and every setting, removal, item decision and suggestion as the core sees it.
#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <vector>

#include "core/binding/library_core.hpp"
#include "imports/imports_controller.h"
#include "imports/page_data_reader.h"
#include "tests/support/app_test_support.h"
#include "tests/support/test_store_support.h"

namespace imports {
namespace {

using store_testing::calls;
using store_testing::Names;
using store_testing::sent;
using store_testing::SignalLog;

std::string calendar(const std::string& name) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:" + name +
         "\r\n"
         "BEGIN:VEVENT\r\nUID:essay@" + name + "\r\nSUMMARY:Essay draft\r\nDTSTART:20300310T170000Z\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nUID:lab@" + name + "\r\nSUMMARY:Lab report\r\nDTSTART:20300312T170000Z\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n";
}

std::string refusal_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const orvane_core::ValueError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no ValueError raised";
  return "";
}

class ImportsControllerTest : public store_testing::StoreFixture {
 protected:
  // An import made as a download's result would make it; its id.
  std::string add(store::Store& s, const std::string& name) {
    const Json answer = s._call("feeds.add", Json{{"url", "https://" + name + ".example/cal.ics"},
                                                  {"max_feeds", 5},
                                                  {"now", _now()},
                                                  {"ics", calendar(name)}});
    return answer["feed"]["id"].get<std::string>();
  }
  std::string first_new_key(ImportsController& c, const std::string& id) {
    return c.view(id)["new"][0]["key"].get<std::string>();
  }
};

TEST(ImportsRecords, ZoneSourcesAndPrintedJob) {
  EXPECT_EQ(device_zone_from(" America/Detroit\n"), "America/Detroit");
  EXPECT_EQ(device_zone_from(""), std::nullopt);
  EXPECT_EQ(device_zone_from(QByteArray("Bad\xFFZone")), "Bad\xEF\xBF\xBDZone");

  const std::pair<std::string, std::string> canvas{"Canvas", "Canvas"};
  const std::pair<std::string, std::string> other{"the calendar", "The calendar"};
  EXPECT_EQ(source_names(nullptr), other);
  const Json upper{{"host", "INSTRUCTURE.COM"}};
  const Json school{{"host", "school.instructure.com"}};
  const Json lookalike{{"host", "notinstructure.com"}};
  const Json by_source{{"host", ""}, {"source", "uni.instructure.com"}};
  EXPECT_EQ(source_names(&upper), canvas);
  EXPECT_EQ(source_names(&school), canvas);
  EXPECT_EQ(source_names(&lookalike), other);
  EXPECT_EQ(source_names(&by_source), canvas);

  const Job job{"sync", "f1", "https://secret.example/token", "\"e\"", std::nullopt};
  EXPECT_EQ(job.describe(), "Job(kind='sync', feed_id='f1', etag='\"e\"', last_modified=None, cancelled=False)");
  VerifyReport a;
  VerifyReport b;
  a.moved.push_back(Json::object());
  EXPECT_TRUE(b.nothing());
  EXPECT_FALSE(a.nothing());
}

// The page data keeps what the page reads of each item, leaves out null and false members, and
// reads the same whether the fast reader or the careful one (a "-0" sends the text there) reads.
TEST(ImportsPageData, ItemsKeepWhatThePageReads) {
  const std::string item = R"({"uid": "u", "key": "k1", "summary": "Essay [HIST]", "title": "Essay",)"
                           R"( "course": "HIST", "url": "https://x", "description": "long", "due": "2030-03-10T17:00:00Z",)"
                           R"( "all_day": false, "kind": "assignment", "cancelled": false, "state": "linked",)"
                           R"( "task": {"id": "t1", "title": "Mine", "notes": "n", "due_at": null, "completed": false, "minutes": 30},)"
                           R"( "link": {"id": "l"}, "follow": {"due": true}, "moved_due": "2030-03-12T17:00:00Z",)"
                           R"( "renamed": true, "description_changed": false, "missing": false, "missing_since": null,)"
                           R"( "linked_by": {"id": "f2", "name": "Other", "extra": 1}, "key": "k2"})";
  const Json want_item = Json::parse(R"({"key": "k2", "summary": "Essay [HIST]", "title": "Essay", "course": "HIST",)"
                                     R"( "due": "2030-03-10T17:00:00Z", "kind": "assignment", "state": "linked",)"
                                     R"( "task": {"id": "t1", "title": "Mine"}, "moved_due": "2030-03-12T17:00:00Z",)"
                                     R"( "renamed": true, "linked_by": {"id": "f2", "name": "Other"}})");
  for (const char* skipped : {"0", "-0"}) {
    SCOPED_TRACE(skipped);
    const std::string text = std::string(R"({"feed": {"id": "f1", "fetch": {"error": null}}, "downloaded": true,)") +
                             R"( "skipped": )" + skipped + R"(, "counts": {"new": 0, "hidden": 2}, "new": [], "linked": [)" +
                             item + R"(], "ignored": [{"key": "k3", "title": null, "state": "ignored"}], "elsewhere": []})";
    const Json page = read_page_data(text);
    EXPECT_EQ(page["feed"], Json::parse(R"({"id": "f1", "fetch": {"error": null}})"));
    EXPECT_EQ(page["counts"], Json::parse(R"({"new": 0, "hidden": 2})"));
    EXPECT_EQ(page["skipped"], 0);
    EXPECT_EQ(page["new"], Json::array());
    ASSERT_EQ(page["linked"].size(), 1u);
    EXPECT_EQ(page["linked"][0], want_item);
    EXPECT_EQ(page["linked"][0].begin().key(), "key") << "a repeated key keeps its first place";
    EXPECT_EQ(page["ignored"], Json::parse(R"([{"key": "k3", "state": "ignored"}])"));
  }
  // Any other text reads as it stands.
  EXPECT_EQ(read_page_data("[1, 2]"), Json::parse("[1, 2]"));
  EXPECT_EQ(read_page_data(R"({"new": 3})"), Json::parse(R"({"new": 3})"));
}

TEST_F(ImportsControllerTest, ConstructionSendsNothingAndLeavesTheLimitOnTheStore) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  fake.control.log.clear();
  ImportsController c(s);
  EXPECT_FALSE(c.adding());
  EXPECT_FALSE(c.verifying());
  EXPECT_FALSE(c.applying);
  EXPECT_FALSE(c.busy("any"));
  EXPECT_EQ(c.max_imports(), 2);
  EXPECT_EQ(s.import_limit(), 2);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(log.take().empty());
}

TEST_F(ImportsControllerTest, HoldsImportsPastTheLimitWithTheirReason) {
  store::Store s;
  ImportsController c(s, {.max_imports = 0});
  EXPECT_FALSE(c.can_add());
  c.set_max_imports(2);
  EXPECT_TRUE(c.can_add());
  const std::string a = add(s, "alpha");
  add(s, "beta");
  const std::string last = add(s, "gamma");
  const std::vector<Json> listed = c.feeds();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_FALSE(c.can_add());
  {
    const app_testing::ScopedAnswers account({.account_service = true});
    EXPECT_EQ(c._held(last), "This account allows 2 calendars, so this one is paused. Remove a calendar to use it.");
  }
  // A copy without an account service has the same limit but no account to name.
  const app_testing::ScopedAnswers local({.account_service = false});
  EXPECT_EQ(c._held(last), "Orvane can keep up to 2 calendars, so this one is paused. Remove a calendar to use it.");
  EXPECT_EQ(c._held(a), std::nullopt);
  EXPECT_EQ(c._held("no-such-import"), std::nullopt);
  c.set_max_imports(1);
  EXPECT_EQ(s.import_limit(), 1);
  EXPECT_EQ(c._held(last), "Orvane can keep up to 1 calendar, so this one is paused. Remove a calendar to use it.");
  {
    const app_testing::ScopedAnswers account({.account_service = true});
    EXPECT_EQ(c._held(last), "This account allows 1 calendar, so this one is paused. Remove a calendar to use it.");
  }
  EXPECT_EQ(ImportsController::_held_text(Json{{"held", true}, {"held_reason", nullptr}}), HELD_FALLBACK);
  EXPECT_EQ(ImportsController::_held_text(Json{{"held", false}, {"held_reason", "x"}}), std::nullopt);
}

TEST_F(ImportsControllerTest, AHeldImportRefusesItemDecisionsBeforeSendingThem) {
  fake_core::Scope fake;
  store::Store s;
  ImportsController c(s);
  add(s, "alpha");
  add(s, "beta");
  const std::string held = add(s, "gamma");
  const std::string key = first_new_key(c, held);
  const std::string text = *c._held(held);
  const std::vector<std::pair<const char*, std::function<void()>>> decisions = {
      {"link_new", [&] { c.link_new(held, key); }},
      {"link_existing", [&] { c.link_existing(held, key, "t1"); }},
      {"unlink", [&] { c.unlink(held, key); }},
      {"ignore", [&] { c.ignore(held, key); }},
      {"unignore", [&] { c.unignore(held, key); }},
      {"use_feed_value", [&] { c.use_feed_value(held, key, "due"); }},
  };
  for (const auto& [name, decide] : decisions) {
    SCOPED_TRACE(name);
    fake.control.log.clear();
    EXPECT_EQ(refusal_of(decide), text);
    EXPECT_EQ(calls(), std::vector<std::string>{"call feeds.list"});
  }
  // Settings, suggestions and removal are not decisions about items.
  c.rename(held, "Gamma");
  c.set_include_events(held, true);
  EXPECT_NO_THROW(c.suggest(held, key));
  c.remove(held);
  EXPECT_EQ(c.feeds().size(), 2u);
}

TEST_F(ImportsControllerTest, SendsEachCommandItsArguments) {
  fake_core::Scope fake;
  store::Store s;
  std::optional<std::string> zone;
  ImportsController c(s, {.zone = [&] { return zone; }});
  const std::string id = add(s, "alpha");
  const std::string key = first_new_key(c, id);
  c.view(id);
  EXPECT_EQ(sent("feeds.items"), R"({"id": ")" + id + R"(", "now": NOW, "brief": true})");
  zone = "";
  c.view(id);
  EXPECT_EQ(sent("feeds.items"), R"({"id": ")" + id + R"(", "now": NOW, "brief": true})");
  zone = "Europe/Paris";
  c.view(id);
  EXPECT_EQ(sent("feeds.items"), R"({"id": ")" + id + R"(", "now": NOW, "brief": true, "tz": "Europe/Paris"})");
  zone.reset();

  const std::string head = R"({"id": ")" + id + R"(", "key": ")" + key + R"(", "now": NOW)";
  // Each link is undone again, so the item is new for the next; the task's due as it was made.
  const auto link_args = [&](const NewLink& options, Json& due) {
    c.link_new(id, key, options);
    due = c.view(id)["linked"][0]["task"]["due_at"];
    s.undo();
    return sent("feeds.link_new");
  };
  Json due;
  EXPECT_EQ(link_args({}, due), head + "}");
  EXPECT_TRUE(due.is_string());
  EXPECT_EQ(link_args({.title = "Mine", .genre_id = "", .minutes = 0, .due = store_core::DueEdit::clear()}, due),
            head + R"(, "title": "Mine", "minutes": 0, "due": ""})");
  EXPECT_TRUE(due.is_null());
  const auto chosen = timefmt::parse_iso(std::string_view("2030-03-09T09:00:00+01:00"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(link_args({.due = store_core::DueEdit::set(*chosen)}, due), head + R"(, "due": "2030-03-09T09:00:00+01:00"})");
  EXPECT_EQ(due, "2030-03-09T09:00:00+01:00");
  EXPECT_EQ(refusal_of([&] { c.link_new(id, key, {.title = ""}); }), "Task title is required");

  for (const std::optional<std::string>& target : {std::optional<std::string>(), std::optional<std::string>("")}) {
    c.set_target(id, target);
    EXPECT_EQ(sent("feeds.update"), R"({"id": ")" + id + R"(", "target_genre_id": ""})");
  }
  c.rename(id, "  Work  ");
  EXPECT_EQ(sent("feeds.update"), R"({"id": ")" + id + R"(", "name": "Work"})");
  EXPECT_EQ(refusal_of([&] { c.rename(id, "   "); }), "Calendar name is required");
  c.set_include_events(id, false);
  EXPECT_EQ(sent("feeds.update"), R"({"id": ")" + id + R"(", "include_events": false})");
  c.ignore(id, key);
  EXPECT_EQ(sent("feeds.ignore"), R"({"id": ")" + id + R"(", "key": ")" + key + R"("})");
}

TEST_F(ImportsControllerTest, EachDecisionIsOneUndoStepAndARefusalChangesNothing) {
  store::Store s;
  ImportsController c(s);
  const std::string id = add(s, "alpha");
  const std::string key = first_new_key(c, id);
  SignalLog log(s);
  struct Step {
    const char* label;
    std::function<void()> run;
    Names fired;
  };
  const std::vector<Step> steps = {
      {"Add task", [&] { c.link_new(id, key, {.title = "Mine"}); }, {"tasks_changed", "changed", "undo_changed"}},
      {"Use calendar value", [&] { c.use_feed_value(id, key, "title"); }, {"tasks_changed", "changed", "undo_changed"}},
      {"Unlink task", [&] { c.unlink(id, key); }, {"tasks_changed", "changed", "undo_changed"}},
      {"Ignore item", [&] { c.ignore(id, key); }, {"changed", "undo_changed"}},
      {"Unignore item", [&] { c.unignore(id, key); }, {"changed", "undo_changed"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    step.run();
    EXPECT_EQ(log.take(), step.fired);
    EXPECT_EQ(s.undo_label(), step.label);
  }

  const Json before = c.view(id);
  EXPECT_EQ(refusal_of([&] { c.link_existing(id, key, "no-such-task"); }), "That task no longer exists");
  EXPECT_EQ(refusal_of([&] { c.link_new(id, "no-such-item"); }), "This item is no longer in the calendar");
  EXPECT_EQ(refusal_of([&] { c.use_feed_value(id, key, "due"); }), "This item isn't linked to a task");
  EXPECT_TRUE(log.take().empty());
  EXPECT_EQ(s.undo_label(), "Unignore item");
  EXPECT_EQ(c.view(id)["counts"], before["counts"]);

  c.remove(id);
  EXPECT_EQ(log.take(), Names{"changed"});
  EXPECT_EQ(refusal_of([&] { c.view(id); }), "This calendar was removed");
  EXPECT_EQ(refusal_of([&] { c.ignore(id, key); }), "This calendar was removed");
}

TEST_F(ImportsControllerTest, SuggestionsKeepTheCoresOrderAndReadMissingScoresAsZero) {
  fake_core::Scope fake;
  store::Store s;
  ImportsController c(s, {.zone = [] { return std::optional<std::string>("Pacific/Chatham"); }});
  const auto task = [](const char* id) {
    return Json{{"id", id}, {"genre_id", "g1"}, {"title", id}, {"minutes", 30}};
  };
  Json answer = Json::array();
  answer.push_back({{"task", task("b")}, {"score", 3}});
  answer.push_back({{"task", task("a")}, {"score", 0}});
  answer.push_back({{"task", task("c")}, {"score", nullptr}});
  answer.push_back({{"task", task("d")}});
  fake.control.canned["feeds.suggest"] = {answer.dump(), {}};
  const auto got = c.suggest("f1", "k1");
  ASSERT_EQ(got.size(), 4u);
  const std::vector<std::pair<std::string, double>> want = {{"b", 3.0}, {"a", 0.0}, {"c", 0.0}, {"d", 0.0}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].first.id, want[i].first);
    EXPECT_EQ(got[i].second, want[i].second);
  }
  EXPECT_EQ(sent("feeds.suggest"), R"({"id": "f1", "key": "k1", "now": NOW, "tz": "Pacific/Chatham"})");
}

}  // namespace
}  // namespace imports

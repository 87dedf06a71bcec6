// When a linked task follows a calendar change: one table row per rule of the due, title
// and description decisions.
#include "core/feeds/feeds_follow_changes.h"
#include "feeds_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

class FeedsFollowTest : public FeedsTest {};

enum class Due { Kept, Moved };

struct DueCase {
  const char* name;
  bool follows;
  const char* task_due;  // nullptr: none
  const char* applied;   // nullptr: none
  Due due;
  bool follow_after;
  const char* applied_after;  // nullptr: none
  bool link_changed;
};

constexpr const char* kOld = "2026-03-10T17:00:00+00:00";
constexpr const char* kNew = "2026-03-11T17:00:00+00:00";        // the calendar's value now
constexpr const char* kNewStored = "2026-03-11T18:00:00+01:00";  // as the importing zone writes it
constexpr const char* kElsewhere = "2026-03-05T12:00:00+00:00";
constexpr const char* kMinuteBeforeOld = "2026-03-10T16:59:00+00:00";

TEST_F(FeedsFollowTest, DueDecisionTable) {
  const DueCase cases[] = {
      {"follows, no due, nothing applied: move", true, nullptr, nullptr, Due::Moved, true, kNewStored, true},
      {"follows, no due, applied: stop", true, nullptr, kOld, Due::Kept, false, kOld, true},
      {"follows, at calendar, nothing applied: record", true, kNew, nullptr, Due::Kept, true, kNewStored, true},
      {"follows, elsewhere, nothing applied: stop", true, kElsewhere, nullptr, Due::Kept, false, nullptr, true},
      {"follows, at calendar, applied unchanged: nothing", true, kNew, kNew, Due::Kept, true, kNew, false},
      {"follows, at calendar, applied old: record", true, kNew, kOld, Due::Kept, true, kNewStored, true},
      {"follows, still at old: move", true, kOld, kOld, Due::Moved, true, kNewStored, true},
      {"follows, a minute before old: move", true, kMinuteBeforeOld, kOld, Due::Moved, true, kNewStored, true},
      {"follows, moved by the person: stop", true, kElsewhere, kOld, Due::Kept, false, kOld, true},
      {"not following, no due: nothing", false, nullptr, kOld, Due::Kept, false, kOld, false},
      {"not following, at calendar, nothing applied: record", false, kNew, nullptr, Due::Kept, false, kNewStored, true},
      {"not following, elsewhere, nothing applied: nothing", false, kElsewhere, nullptr, Due::Kept, false, nullptr,
       false},
      {"not following, at calendar, applied old: record", false, kNew, kOld, Due::Kept, false, kNewStored, true},
      {"not following, still at old: nothing", false, kOld, kOld, Due::Kept, false, kOld, false},
  };
  int n = 0;
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string feed = add_feed_id({{"a1", "Essay", "20260311T170000Z"}},
                                   "https://cal.example.org/t" + std::to_string(n++) + ".ics");
    Json extra = Json::object();
    if (c.task_due) extra["due_at"] = c.task_due;
    std::string task = add_task("Essay", extra);
    std::string due_before = text("SELECT IFNULL(due_at, '-') FROM tasks WHERE id = '" + task + "'");
    std::string applied = c.applied ? std::string("'").append(c.applied).append("'") : std::string("NULL");
    // Title and description already agree and are recorded, so only the due decides.
    std::string id = link(feed, "a1", task, ", applied_due, follow_due, applied_title_hash, applied_description_hash",
                          ", " + applied + ", " + (c.follows ? "1" : "0") + ", '" + text_fnv1a_hex("Essay") + "', '" +
                              text_fnv1a_hex("") + "'");
    CallOutput out = sync(feed, {{"a1", "Essay", "20260311T170000Z"}});
    Json view = Json::parse(out.result);
    std::string due_after = text("SELECT IFNULL(due_at, '-') FROM tasks WHERE id = '" + task + "'");
    if (c.due == Due::Moved) {
      EXPECT_EQ(due_after, kNewStored);
      ASSERT_EQ(view["moved"].size(), 1u);
      EXPECT_EQ(view["moved"][0]["to"], kNewStored);
    } else {
      EXPECT_EQ(due_after, due_before);
      EXPECT_TRUE(view["moved"].empty());
    }
    EXPECT_EQ(number("SELECT follow_due FROM feed_links WHERE id = '" + id + "'"), c.follow_after ? 1 : 0);
    EXPECT_EQ(text("SELECT IFNULL(applied_due, '-') FROM feed_links WHERE id = '" + id + "'"),
              c.applied_after ? c.applied_after : "-");
    EXPECT_EQ(!out.events.empty(), c.link_changed || c.due == Due::Moved);
    // Start every row from a clean sheet of imports so the limit never holds one back.
    call("feeds.remove", {{"id", feed}});
    exec_sql_here("DELETE FROM feed_links");
  }
}

TEST_F(FeedsFollowTest, DateItemRepairMovesMidnightTaskToDayEnd) {
  std::string feed = add_feed_id({{"d1", "Quiz", "20260311"}});
  std::string task = add_task("Quiz", {{"due_at", "2026-03-11T00:00:00+01:00"}});
  link(feed, "d1", task, ", applied_due, applied_title_hash, applied_description_hash",
       ", '2026-03-11T01:00:00+01:00', '" + text_fnv1a_hex("Quiz") + "', '" + text_fnv1a_hex("") + "'");
  Json view = sync_value(feed, {{"d1", "Quiz", "20260311"}});
  EXPECT_EQ(text("SELECT due_at FROM tasks WHERE id = '" + task + "'"), "2026-03-11T23:59:00+01:00");
  EXPECT_EQ(view["updated"], 1);
}

TEST_F(FeedsFollowTest, MovedTaskGetsItsRemindersBack) {
  std::string feed = add_feed_id({{"a1", "Essay", "20260310T170000Z"}});
  std::string task = add_task("Essay", {{"due_at", kOld}});
  exec_sql_here("UPDATE tasks SET notified_1d = 1, notified_6h = 1, notified_1h = 1, notified_due_day = 1");
  std::string stamp = text("SELECT updated_at FROM tasks WHERE id = '" + task + "'");
  link(feed, "a1", task, ", applied_due", ", '" + std::string(kOld) + "'");
  sync(feed, {{"a1", "Essay", "20260311T170000Z"}});
  EXPECT_EQ(text("SELECT notified_1d || notified_6h || notified_1h || notified_due_day || dirty FROM tasks"), "00001");
  // The write is the calendar's, not a newer local edit.
  EXPECT_EQ(text("SELECT updated_at FROM tasks WHERE id = '" + task + "'"), stamp);
}

TEST_F(FeedsFollowTest, CompletedTaskIsNeverChanged) {
  std::string feed = add_feed_id({{"a1", "Essay", "20260310T170000Z"}});
  std::string task = add_task("Essay", {{"due_at", kOld}});
  call("toggle_complete", {{"task_id", task}, {"now", kFeedNow}});
  std::string id = link(feed, "a1", task, ", applied_due", ", '" + std::string(kOld) + "'");
  exec_sql_here("UPDATE feed_links SET feed_id = NULL");
  std::string before = text("SELECT title || '|' || due_at FROM tasks WHERE id = '" + task + "'");
  sync(feed, {{"a1", "Renamed", "20260311T170000Z"}});
  EXPECT_EQ(text("SELECT title || '|' || due_at FROM tasks WHERE id = '" + task + "'"), before);
  EXPECT_EQ(text("SELECT feed_id || '|' || applied_due FROM feed_links WHERE id = '" + id + "'"), feed + "|" + kOld);
}

struct TextCase {
  bool follows;
  const char* task;
  const char* applied;  // nullptr: none
  const char* calendar;
  int decision;
};

TEST(FeedsTextFollowDecision, Table) {
  const TextCase cases[] = {
      {true, "A", "A", "A", 0},      // all agree
      {false, "B", "A", "B", 1},     // the task already took the calendar's text: record
      {true, "B", nullptr, "B", 1},  // nothing applied yet: record
      {false, "A", "A", "B", 0},     // not following: leave the task
      {true, "A", "A", "B", 2},      // unedited since applied: take the calendar's text
      {true, "C", "A", "B", 3},      // edited by the person: stop following
      {true, "", nullptr, "B", 3},   // no applied hash never matches, even an empty task text
  };
  for (const TextCase& c : cases) {
    std::optional<std::string> applied = c.applied ? std::optional<std::string>(text_fnv1a_hex(c.applied))
                                                   : std::nullopt;
    EXPECT_EQ(feeds_text_follow_decision(c.follows, text_fnv1a_hex(c.task), applied, text_fnv1a_hex(c.calendar)),
              c.decision)
        << c.task << " " << (c.applied ? c.applied : "-") << " " << c.calendar;
  }
}

TEST_F(FeedsFollowTest, EditedDescriptionStopsFollowing) {
  std::string feed = add_feed_id({{"a1", "Essay", "20260310T170000Z", "Brief"}});
  std::string task = add_task("Essay", {{"due_at", kOld}, {"description", "My own notes"}});
  std::string id = link(
      feed, "a1", task, ", applied_due, applied_title_hash, applied_description_hash",
      ", '" + std::string(kOld) + "', '" + text_fnv1a_hex("Essay") + "', '" + text_fnv1a_hex("Brief") + "'");
  sync(feed, {{"a1", "Essay", "20260310T170000Z", "Longer brief"}});
  EXPECT_EQ(task_row(task)["description"], "My own notes");
  EXPECT_EQ(text("SELECT follow_description || follow_title || follow_due FROM feed_links WHERE id = '" + id + "'"),
            "011");
}

}  // namespace
}  // namespace orvane

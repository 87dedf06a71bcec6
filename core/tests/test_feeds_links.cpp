// Linking calendar items to tasks, unlinking and ignoring them, and taking the calendar's values.
#include "core/feeds/feed_ids.h"
#include "core/feeds/feeds_linking.h"
#include "feeds_test_support.h"
#include "core/store/meta.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Gives each test one imported calendar with a timed item a1, a date-only item a2 and a cancelled
// item c1. The helpers build call arguments for that calendar and read its link rows back.
class FeedsLinksTest : public FeedsTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up by hand here, since this override replaces its SetUp.
    FeedsTest::SetUp();
    feed = add_feed_id({{"a1", "Essay", "20260310T170000Z", "Write it"},
                        {"a2", "Quiz", "20260312"},
                        {"c1", "Gone", "20260311T090000Z", "", true}});
  }
  // Fills in the calendar, the key and the time on top of the extra arguments. These three
  // overwrite entries of the same name in extra, so a test that needs one of them absent or wrong
  // builds its own object.
  Json args(const std::string& key, Json extra = Json::object()) {
    extra["id"] = feed;
    extra["key"] = key;
    extra["now"] = kFeedNow;
    return extra;
  }
  // Finds the row by the id derived from kind, source and key, so a row stored under a different
  // id would not be found. An empty "deleted" means that the row is live.
  Json link_row(const std::string& kind, const std::string& key) {
    Json j = Json::object();
    j["deleted"] = text("SELECT IFNULL(deleted_at, '') FROM feed_links WHERE id = '" +
                        feeds_link_id(kind, source_of(feed), key) + "'");
    j["follow_due"] = number("SELECT follow_due FROM feed_links WHERE id = '" +
                             feeds_link_id(kind, source_of(feed), key) + "'");
    return j;
  }
  std::string feed;
};

TEST_F(FeedsLinksTest, LinkNewTwiceReachesOneTask) {
  CallOutput first = call("feeds.link_new", args("a1", {{"title", "  My essay "}}));
  Json r = Json::parse(first.result);
  EXPECT_TRUE(r["created"].get<bool>());
  EXPECT_EQ(r["task"]["title"], "My essay");
  // The task id is derived from source and key, which lets a repeated call reach the same task.
  EXPECT_EQ(r["task"]["id"], feeds_linked_task_id(source_of(feed), "a1"));
  // The item is due at 17:00 UTC, which is 18:00 at the +01:00 offset.
  EXPECT_EQ(r["task"]["due_at"], "2026-03-10T18:00:00+01:00");
  // A title given by the caller turns off following for the title alone; the due date came from
  // the calendar and is still followed.
  EXPECT_EQ(r["link"]["follow_title"], false);
  EXPECT_EQ(r["link"]["follow_due"], true);
  EXPECT_EQ(first.events, (Events{"tasks_changed", "changed", "undo_changed"}));

  // The item is already linked, so the existing task comes back and the empty title is neither
  // refused nor stored.
  Json again = value("feeds.link_new", args("a1", {{"title", ""}}));
  EXPECT_FALSE(again["created"].get<bool>());
  EXPECT_EQ(again["task"]["id"], r["task"]["id"]);
  EXPECT_EQ(again["task"]["title"], "My essay");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 1);

  // One undo step removes the task and the link.
  call("undo");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM feed_links WHERE kind = 'link' AND deleted_at IS NULL"), 0);
}

TEST_F(FeedsLinksTest, LinkNewDueAndMinutes) {
  // An explicit null means no due date and no following. Leaving "due" out, as in the test above,
  // takes the calendar's value.
  Json no_due = value("feeds.link_new", args("a1", {{"due", nullptr}}));
  EXPECT_TRUE(no_due["task"]["due_at"].is_null());
  EXPECT_EQ(no_due["link"]["follow_due"], false);

  struct Case {
    Json minutes;
    std::string stored_default;  // "" leaves meta alone
    std::int64_t expected;
  };
  // Numbers and numeric text are held between 1 and 1000000, so 0.4 becomes 1 and " 12 " becomes
  // 12. Other text, a boolean or no value falls back to the stored default, and an unreadable
  // default such as "lots" gives 30.
  const Case cases[] = {{"0", "", 1},      {"-5", "", 1},    {0.4, "", 1},       {"2000000", "", 1000000},
                        {"abc", "45", 45}, {true, "45", 45}, {Json(), "45", 45}, {Json(), "lots", 30},
                        {" 12 ", "", 12}};
  for (const Case& c : cases) {
    // Without this the second round would get back the task linked in the first, with its old
    // minutes, and a stored default would leak into later cases.
    exec_sql_here("DELETE FROM feed_links; DELETE FROM tasks; DELETE FROM meta WHERE key = 'default_minutes'");
    if (!c.stored_default.empty()) {
      ASSERT_TRUE(meta_set(conn(), "default_minutes", c.stored_default).ok());
    }
    Json a = args("a2");
    // A null case leaves the argument out altogether instead of sending null.
    if (!c.minutes.is_null()) a["minutes"] = c.minutes;
    EXPECT_EQ(value("feeds.link_new", a)["task"]["minutes"], c.expected) << c.minutes.dump();
  }

  exec_sql_here("DELETE FROM feed_links; DELETE FROM tasks");
  CoreError bad = fail("feeds.link_new", args("a2", {{"due", 5}}));
  EXPECT_EQ(bad.kind, ErrorKind::BadArguments);
  EXPECT_EQ(bad.text, "'due' must be ISO text, got 5");
}

TEST_F(FeedsLinksTest, LinkNewRefusalsLeaveNothing) {
  // The whole database is compared afterwards, so a refusal that had already written some row
  // would show up.
  const std::string before = dump();
  struct Case {
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {{{"id", feed}, {"key", "a1"}}, "missing string argument 'now'"},
      {{{"now", kFeedNow}, {"id", feed}}, "missing string argument 'key'"},
      {{{"now", kFeedNow}, {"id", "nope"}, {"key", "a1"}}, "This calendar was removed"},
      {args("zz"), "This item is no longer in the calendar"},
      {args("a1", {{"title", "   "}}), "Task title is required"},
      {args("a1", {{"title", std::string(1001, 'x')}}), "Task title is too long (1000 characters at most)"},
  };
  for (const Case& c : cases) EXPECT_EQ(fail("feeds.link_new", c.args).text, c.message) << c.args.dump();
  EXPECT_EQ(dump(), before);
  // Exactly 1000 characters are accepted, one fewer than the refused title above.
  EXPECT_EQ(value("feeds.link_new", args("a1", {{"title", std::string(1000, 'x')}}))["created"], true);
}

TEST_F(FeedsLinksTest, LinkClearsIgnoreAndMarksCancelled) {
  ignore(feed, "c1");
  Json r = value("feeds.link_new", args("c1"));
  // Linking a cancelled item marks the link as missing at once, with the time of the call.
  EXPECT_EQ(r["link"]["missing_since"], "2026-03-01T10:00:00+01:00");
  // Linking marks the ignore row as deleted; it does not remove the row.
  EXPECT_NE(link_row("ignore", "c1")["deleted"], "");
}

TEST_F(FeedsLinksTest, LinkGuardAgainstAnotherCalendar) {
  std::string other = add_feed_id({{"a1", "Essay"}}, "https://cal.example.org/term.ics?copy=1");
  // Link ids depend on source and key, not on the calendar. Giving both calendars one source makes
  // their a1 items share a single link row, which is what the guard is there for.
  exec_sql_here("UPDATE feeds SET source = '" + source_of(feed) + "', name = 'Other' WHERE id = '" + other + "'");
  sync(other, {{"a1", "Essay"}});
  std::string task_id = add_task("Mine");
  link(other, "a1", task_id);
  EXPECT_EQ(fail("feeds.link_new", args("a1")).text, "This item is already linked from Other");
  EXPECT_EQ(fail("feeds.unlink", {{"id", feed}, {"key", "a1"}}).text, "This item is already linked from Other");
  // The task gone, linking takes the link over; unlinking still refuses (it ignores the task).
  call("delete_task", {{"task_id", task_id}, {"now", kFeedNow}});
  Json r = value("feeds.link_new", args("a1"));
  EXPECT_EQ(r["link"]["feed_id"], feed);
}

TEST_F(FeedsLinksTest, LinkExistingKeepsOrGivesDue) {
  std::string dated = add_task("Dated", {{"due_at", "2026-03-10T18:00:00+01:00"}});
  // The task keeps its own date. 18:00+01:00 is the calendar's 17:00 UTC, so the link may follow
  // it.
  Json r = value("feeds.link_existing", args("a1", {{"task_id", dated}}));
  EXPECT_EQ(r["task"]["due_at"], "2026-03-10T18:00:00+01:00");
  EXPECT_EQ(r["link"]["follow_due"], true);  // the same instant as the calendar's
  EXPECT_FALSE(r["created"].get<bool>());

  std::string other = add_task("Other", {{"due_at", "2026-03-11T18:00:00+01:00"}});
  // The date is a day later than the calendar's, so it is kept and the link does not follow. This
  // also moves a1's link from the first task to this one.
  EXPECT_EQ(value("feeds.link_existing", args("a1", {{"task_id", other}}))["link"]["follow_due"], false);

  std::string bare = add_task("Bare");
  // A task with no date takes the calendar's, and the link follows it.
  Json b = value("feeds.link_existing", args("a2", {{"task_id", bare}}));
  EXPECT_FALSE(b["task"]["due_at"].is_null());
  EXPECT_EQ(b["link"]["follow_due"], true);
  EXPECT_EQ(fail("feeds.link_existing", args("a2", {{"task_id", "missing"}})).text, "That task no longer exists");
  EXPECT_EQ(fail("feeds.link_existing", args("a2")).text, "missing string argument 'task_id'");
}

TEST_F(FeedsLinksTest, MarksUnlinkIgnoreUnignore) {
  value("feeds.link_new", args("a1"));
  Json mark = {{"id", feed}, {"key", "a1"}};
  CallOutput un = call("feeds.unlink", mark);
  EXPECT_EQ(un.result, "null");
  EXPECT_EQ(un.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_NE(link_row("link", "a1")["deleted"], "");
  EXPECT_EQ(number("SELECT COUNT(*) FROM tasks WHERE deleted_at IS NULL"), 1);  // the task stays
  // A second unlink changes nothing and so sends no events; unignoring an item that was never
  // ignored is just as quiet.
  EXPECT_TRUE(call("feeds.unlink", mark).events.empty());
  EXPECT_TRUE(call("feeds.unignore", mark).events.empty());

  CallOutput ig = call("feeds.ignore", mark);
  // Ignoring touches no task, so "tasks_changed" is absent.
  EXPECT_EQ(ig.events, (Events{"changed", "undo_changed"}));
  EXPECT_EQ(link_row("ignore", "a1")["deleted"], "");
  EXPECT_EQ(link_row("ignore", "a1")["follow_due"], 1);
  EXPECT_EQ(call("feeds.ignore", mark).events, (Events{"changed"}));  // nothing differs: no step
  EXPECT_EQ(call("feeds.unignore", mark).events, (Events{"changed", "undo_changed"}));

  call("undo.begin", {{"label", "Group"}});
  // Inside an open undo group the call itself does not report "undo_changed", although it does
  // change the row.
  EXPECT_EQ(call("feeds.ignore", mark).events, (Events{"changed"}));
  call("undo.end");

  EXPECT_EQ(fail("feeds.ignore", {{"id", feed}, {"key", std::string(521, 'k')}}).text,
            "Item key is too long (520 characters at most)");
  // 520 characters are the longest key accepted. The call also shows that an item can be ignored
  // without being in the calendar.
  call("feeds.ignore", {{"id", feed}, {"key", std::string(520, 'k')}});
  EXPECT_EQ(fail("feeds.ignore", {{"key", "a1"}}).text, "missing string argument 'id'");
}

TEST_F(FeedsLinksTest, UseFeedValueChecksInOrder) {
  // The link is looked up before the field name is checked, so the wrongly cased 'Due' is reported
  // only once the item is linked.
  EXPECT_EQ(fail("feeds.use_feed_value", args("a1", {{"field", "Due"}})).text, "This item isn't linked to a task");
  Json r = value("feeds.link_new", args("a1", {{"title", "Mine"}}));
  CoreError bad = fail("feeds.use_feed_value", args("a1", {{"field", "Due"}}));
  EXPECT_EQ(bad.kind, ErrorKind::BadArguments);
  EXPECT_EQ(bad.text, "unknown field 'Due' (due, title or description)");

  // The user's own date ends following; taking the calendar's value follows again.
  std::string task_id = r["task"]["id"];
  call("update_task", {{"task_id", task_id}, {"due_at", "2026-03-20T09:00:00+01:00"}, {"now", kFeedNow}});
  EXPECT_EQ(link_row("link", "a1")["follow_due"], 0);
  CallOutput used = call("feeds.use_feed_value", args("a1", {{"field", "due"}}));
  Json u = Json::parse(used.result);
  EXPECT_EQ(u["task"]["due_at"], "2026-03-10T18:00:00+01:00");
  EXPECT_EQ(u["link"]["follow_due"], true);
  EXPECT_EQ(used.events, (Events{"tasks_changed", "changed", "undo_changed"}));

  // The link began with the user's own title and so did not follow it; taking the calendar's title
  // turns that on.
  Json t = value("feeds.use_feed_value", args("a1", {{"field", "title"}}));
  EXPECT_EQ(t["task"]["title"], "Essay");
  EXPECT_EQ(t["link"]["follow_title"], true);
}

TEST_F(FeedsLinksTest, UseFeedValueMovesLinkFromRemovedCalendar) {
  std::string old_feed = add_feed_id({{"a1", "Essay"}}, "https://cal.example.org/old.ics");
  exec_sql_here("UPDATE feeds SET source = '" + source_of(feed) + "' WHERE id = '" + old_feed + "'");
  std::string task_id = add_task("Mine");
  link(old_feed, "a1", task_id);
  // The mark is set directly, so the link row still names the old calendar when the next call
  // runs. A link owned by a removed calendar is taken over, whereas one owned by a live calendar
  // with a live task is refused.
  exec_sql_here("UPDATE feeds SET deleted_at = '2026-02-01T00:00:00Z' WHERE id = '" + old_feed + "'");
  Json r = value("feeds.use_feed_value", args("a1", {{"field", "description"}}));
  EXPECT_EQ(r["link"]["feed_id"], feed);
  EXPECT_EQ(r["link"]["follow_description"], true);
}

TEST_F(FeedsLinksTest, UseFeedValuesReportsEachElement) {
  // Linking without a due date leaves something to take: the first move below gives the task its
  // date and turns following on.
  value("feeds.link_new", args("a1", {{"due", nullptr}}));
  // The moves are one good element, one without an id, one without a key and one whose item is not
  // linked. A bad element is reported under "skipped" and does not stop the others.
  Json moves = Json::array({Json::object({{"id", feed}, {"key", "a1"}}), Json::object({{"key", "a1"}}),
                            Json::object({{"id", feed}}), Json::object({{"id", feed}, {"key", "a2"}})});
  // No field is given, and the due date is what gets taken.
  CallOutput out = call("feeds.use_feed_values", {{"now", kFeedNow}, {"moves", moves}});
  Json r = Json::parse(out.result);
  ASSERT_EQ(r["moved"].size(), 1u);
  EXPECT_EQ(r["moved"][0]["task"]["due_at"], "2026-03-10T18:00:00+01:00");
  ASSERT_EQ(r["skipped"].size(), 3u);
  EXPECT_EQ(r["skipped"][0]["error"], "This calendar was removed");
  EXPECT_EQ(r["skipped"][1]["error"], "This item is no longer in the calendar");
  EXPECT_EQ(r["skipped"][2]["error"], "This item isn't linked to a task");
  // The whole batch sends one set of events, not one for each element.
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));

  CallOutput empty = call("feeds.use_feed_values", {{"now", kFeedNow}, {"moves", Json::array()}});
  EXPECT_EQ(empty.result, R"({"moved":[],"skipped":[]})");
  // An empty list is a valid call that does nothing, while a missing list is an error.
  EXPECT_TRUE(empty.events.empty());
  EXPECT_EQ(fail("feeds.use_feed_values", {{"now", kFeedNow}}).text, "missing list argument 'moves'");
}

// An element whose link update fails after its task update keeps nothing of either.
TEST_F(FeedsLinksTest, UseFeedValuesSkippedElementChangesNothing) {
  Json r = value("feeds.link_new", args("a1", {{"title", "Mine"}}));
  // The trigger fires only when an update names follow_title. ABORT undoes just the failing
  // statement and would leave the earlier task update in place, so the unchanged title at the end
  // shows that the element's work is rolled back as a unit.
  exec_sql_here(
      "CREATE TRIGGER refuse_link BEFORE UPDATE OF follow_title ON feed_links "
      "BEGIN SELECT RAISE(ABORT, 'link refused'); END");
  Json out = value(
      "feeds.use_feed_values",
      {{"now", kFeedNow}, {"field", "title"}, {"moves", Json::array({Json::object({{"id", feed}, {"key", "a1"}})})}});
  ASSERT_EQ(out["skipped"].size(), 1u);
  // The database's message may be wrapped in other text, so only a part of it is looked for.
  EXPECT_NE(out["skipped"][0]["error"].get<std::string>().find("link refused"), std::string::npos);
  EXPECT_EQ(task_row(r["task"]["id"])["title"], "Mine");
}

}  // namespace
}  // namespace orvane

/*
 * Covers projects: tasks split into work sessions that are stored as child tasks. The tests split,
 * complete, edit and convert through store calls, then check that the parent's minutes, due date
 * and completion follow its sessions. Ids are handed out in a set order, so the first task added
 * usually becomes p and its sessions s1, s2 and so on. Session rows are read with SQL because
 * replaced sessions remain in the table as deleted rows.
 */
#include <gtest/gtest.h>

#include "core/store/store_projects.h"
#include "store_test_support.h"

namespace orvane {
namespace {

using namespace orvane::testing;

// Its +01:00 offset matters: session times written without an offset are stored with this one.
constexpr const char* kNow = "2026-03-01T10:00:00+01:00";

class Projects : public StoreTest {
 protected:
  // Lists the live sessions of project p as id, minutes, due, completed and title, ordered by due
  // time. IFNULL is needed because joining text with NULL gives NULL, which group_concat skips, so
  // a session without a due time would vanish from the text. The project's id must be p.
  std::string sessions_text() {
    return text(
        "SELECT group_concat(x, ';') FROM (SELECT id || ',' || minutes || ',' || IFNULL(due_at, '-') || ',' || "
        "completed || ',' || title AS x FROM tasks WHERE parent_id = 'p' AND deleted_at IS NULL "
        "ORDER BY due_at, sort_order)");
  }
};

TEST_F(Projects, SplitCreatesSessionsAndTheProjectFollowsThem) {
  set_ids({"p", "s1", "s2"});
  add_task(" Thesis ");
  auto out = call("split_project",
                  {{"task_id", "p"},
                   {"sessions", session_pairs({{"2026-03-02T09:00:00", 90}, {"2026-03-04T09:00:00", 0}})},
                   {"now", kNow}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  Json p = Json::parse(out.result);
  // The session of 0 minutes is stored as 1, so the total is 90 + 1. The project's due date below
  // is that of its latest session.
  EXPECT_EQ(p["minutes"], 91);
  EXPECT_EQ(p["due_at"], "2026-03-04T09:00:00+01:00");
  EXPECT_EQ(p["is_project"], true);
  EXPECT_EQ(p["completed"], false);
  EXPECT_EQ(sessions_text(),
            "s1,90,2026-03-02T09:00:00+01:00,0,Project Worktime: Thesis;"
            "s2,1,2026-03-04T09:00:00+01:00,0,Project Worktime: Thesis");
  // Session positions start at 1, not 0.
  EXPECT_EQ(text("SELECT group_concat(sort_order, ',') FROM tasks WHERE parent_id = 'p'"), "1,2");
  EXPECT_EQ(value("undo_label"), "Plan project");
  EXPECT_EQ(value("work_sessions", {{"project_id", "p"}, {"now", kNow}}).size(), 2u);
}

TEST_F(Projects, SecondSplitKeepsCompletedSessions) {
  set_ids({"p", "s1", "s2", "s3"});
  add_task("P");
  call("split_project", {{"task_id", "p"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}})},
                         {"now", kNow}});
  // Puts a strike on s2, the session the second split will replace, to see that it is deleted
  // along with its session.
  call("upsert_strike", {{"id", "k"}, {"task_id", "s2"}, {"created_at", "x"}});
  call("toggle_complete", {{"task_id", "s1"}, {"now", kNow}});
  // The finished s1 stays, the open s2 is deleted and s3 takes its place, so the project comes to
  // 30 + 45 = 75 minutes.
  Json p = value("split_project",
                 {{"task_id", "p"}, {"sessions", session_pairs({{"2026-03-05T09:00:00", 45}})}, {"now", kNow}});
  EXPECT_EQ(sessions_text(),
            "s1,30,2026-03-02T09:00:00+01:00,1,Project Worktime: P;"
            "s3,45,2026-03-05T09:00:00+01:00,0,Project Worktime: P");
  EXPECT_EQ(p["minutes"], 75);
  EXPECT_EQ(text("SELECT IFNULL(deleted_at, '-') != '-' FROM strikes"), "1");
  EXPECT_EQ(value("completed_session_minutes", {{"project_id", "p"}, {"now", kNow}}), 30);

  // An empty list removes the open s3. Only completed work is left, so the project itself becomes
  // completed, at the time given as now.
  Json done = value("split_project",
                    {{"task_id", "p"}, {"sessions", Json::array()}, {"now", "2026-03-06T08:00:00+01:00"}});
  EXPECT_EQ(done["completed"], true);
  EXPECT_EQ(done["completed_at"], "2026-03-06T08:00:00+01:00");
  EXPECT_EQ(sessions_text(), "s1,30,2026-03-02T09:00:00+01:00,1,Project Worktime: P");
}

// The session has no start to take a date from. The due_at passed in then wins over the 20 March
// the task already had, and gets the offset of now.
TEST_F(Projects, SplitWithoutSessionStartsTakesTheGivenDueDate) {
  set_ids({"p", "s1"});
  add_task("P", {{"due_at", "2026-03-20T09:00:00+01:00"}});
  Json p = value("split_project", {{"task_id", "p"},
                                   {"due_at", "2026-03-10T17:00:00"},
                                   {"sessions", session_pairs({{nullptr, 20}})},
                                   {"now", kNow}});
  EXPECT_EQ(p["due_at"], "2026-03-10T17:00:00+01:00");
  EXPECT_EQ(p["minutes"], 20);
}

// A session cannot be split itself: that call answers null with no events and no error. The
// malformed inputs do raise errors, including the unreadable date, and p already has a live
// session that an early write would disturb.
TEST_F(Projects, SplitRefusalsComeBeforeAnyWrite) {
  set_ids({"p", "s1"});
  add_task("P");
  call("split_project", {{"task_id", "p"}, {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}})}, {"now", kNow}});
  const std::string before = dump();
  auto of_session = call("split_project", {{"task_id", "s1"}, {"sessions", Json::array()}});
  EXPECT_EQ(of_session.result, "null");
  EXPECT_TRUE(of_session.events.empty());
  struct Case {
    Json sessions;
    const char* message;
  };
  const Case cases[] = {
      {session_pairs({{5, 30}}), "bad arguments: 'd' must be ISO text, got 5"},
      {session_pairs({{nullptr, "x"}}), "bad arguments: session minutes"},
      {Json::array({Json::array({"2026-03-02T09:00:00", 30, 1})}),
       "bad arguments: sessions must be [[iso, minutes], ...]"},
      {Json("x"), "bad arguments: missing list argument 'sessions'"},
      {session_pairs({{"soon", 30}}), "Invalid isoformat string: 'soon'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fail("split_project", {{"task_id", "p"}, {"sessions", c.sessions}}).display(), c.message);
  // The refused calls must leave the existing session and project exactly as they were.
  EXPECT_EQ(dump(), before);
}

TEST_F(Projects, SessionTitles) {
  // A blank project title falls back to the word Project.
  EXPECT_EQ(projects_session_title(" \t "), "Project Worktime: Project");
  // The whole title is limited to 1000 characters. The prefix with its space takes 18, leaving
  // 982.
  EXPECT_EQ(projects_session_title(std::string(1000, 'x')), "Project Worktime: " + std::string(982, 'x'));
  set_ids({"p", "s1"});
  add_task("Old");
  call("split_project", {{"task_id", "p"}, {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}})}, {"now", kNow}});
  // Renaming the project also renames the sessions it already has.
  call("update_task", {{"task_id", "p"}, {"title", "New"}});
  EXPECT_EQ(text("SELECT title FROM tasks WHERE id = 's1'"), "Project Worktime: New");
}

TEST_F(Projects, UnmakeSumsSessionsAndRemovesThem) {
  set_ids({"plain", "p", "s1", "s2", "s3"});
  add_task("Plain");
  // A task that is not a project comes back unchanged and without events, while an unknown id, at
  // the end, gives null.
  auto plain = call("unmake_project", {{"task_id", "plain"}});
  EXPECT_TRUE(plain.events.empty());
  EXPECT_EQ(Json::parse(plain.result)["id"], "plain");
  add_task("P");
  call("split_project",
       {{"task_id", "p"},
        {"sessions",
         session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 0}, {"2026-03-04T09:00:00", 45}})},
        {"now", kNow}});
  // The split has already raised this session to 1 minute, so a stored 0 has to be written
  // directly.
  ASSERT_TRUE(conn().exec("UPDATE tasks SET minutes = 0 WHERE id = 's2'").ok());
  auto out = call("unmake_project", {{"task_id", "p"}, {"now", kNow}});
  EXPECT_EQ(out.events, (Events{"tasks_changed", "changed", "undo_changed"}));
  Json t = Json::parse(out.result);
  // 30 + 1 + 45: the stored 0 counts as one minute in the sum.
  EXPECT_EQ(t["minutes"], 76);
  EXPECT_EQ(t["is_project"], false);
  EXPECT_EQ(sessions_text(), "");
  EXPECT_EQ(value("undo_label"), "Convert to task");
  EXPECT_EQ(call("unmake_project", {{"task_id", "none"}}).result, "null");
}

TEST_F(Projects, CompletingTheLastSessionCompletesTheProject) {
  set_ids({"p", "s1", "s2"});
  add_task("P");
  call("split_project", {{"task_id", "p"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}})},
                         {"now", kNow}});
  call("toggle_complete", {{"task_id", "s1"}, {"now", kNow}});
  EXPECT_EQ(task("p")["completed"], false);
  // Uses a later now than the first toggle, which shows that the project takes its completion time
  // from the session that finished it.
  call("toggle_complete", {{"task_id", "s2"}, {"now", "2026-03-03T11:00:00+01:00"}});
  EXPECT_EQ(task("p")["completed_at"], "2026-03-03T11:00:00+01:00");
  // Toggling s1 again reopens it, and the project must reopen too and lose its completion time.
  call("toggle_complete", {{"task_id", "s1"}, {"now", kNow}});
  EXPECT_EQ(task("p")["completed"], false);
  EXPECT_EQ(task("p")["completed_at"], Json());
}

TEST_F(Projects, SessionDueEditMovesTheProjectAndItsLinks) {
  set_ids({"p", "s1", "s2"});
  add_task("P");
  call("split_project", {{"task_id", "p"},
                         {"sessions", session_pairs({{"2026-03-02T09:00:00", 30}, {"2026-03-03T09:00:00", 30}})},
                         {"now", kNow}});
  // The link's applied_due is the same instant as the project's due date, 08:00 UTC being
  // 09:00+01:00. follow_due is left to its default.
  ASSERT_TRUE(conn()
                  .exec("INSERT INTO feed_links (id, kind, source, item_key, task_id, applied_due) VALUES "
                        "('l', 'link', 's', 'k', 'p', '2026-03-03T08:00:00+00:00')")
                  .ok());
  // Moving s1 to 9 March makes it the latest session. The project's date moves with it, and the
  // link stops following as it would not have been touched directly.
  call("update_task", {{"task_id", "s1"}, {"due_at", "2026-03-09T09:00:00+01:00"}, {"now", kNow}});
  EXPECT_EQ(task("p")["due_at"], "2026-03-09T09:00:00+01:00");
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 0);
  // One undo has to restore the session's edit and its effects on the project's date and the link
  // together.
  call("undo");
  EXPECT_EQ(task("p")["due_at"], "2026-03-03T09:00:00+01:00");
  EXPECT_EQ(number("SELECT follow_due FROM feed_links"), 1);
}

}  // namespace
}  // namespace orvane

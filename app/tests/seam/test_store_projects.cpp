// Project, push, strike, order and reminder-flag methods: exact arguments, answers, signals,
// and the week's strike count compared by instant.
#include <cstdlib>
#include <ctime>

#include "tests/support/app_test_support.h"
#include "tests/support/test_store_support.h"

using namespace store_testing;
using corebridge::Json;
using timefmt::AwareDateTime;

namespace {

// Two kinds of test share this fixture. Those that open a fake_core::Scope check what a method
// sends and how it reads a canned answer; the others run the real rules and read the rows back. A
// SignalLog is created after the setup, or emptied with take(), so that it holds the signals of
// the step under test alone.
class StoreProjectsTest : public StoreFixture {};

// The parse result is dereferenced unchecked, so pass only text that parses as an ISO time.
AwareDateTime at(const std::string& iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// Puts a zone in force for the process (the core reads the same one).
using app_testing::ScopedTz;

// Rebuilds the time with offset 0 and keeps the first 19 characters, which end at the seconds.
// 2026-03-09T17:30:00+02:00 gives "2026-03-09T17:30:00", so only the wall clock is compared.
std::string wall_text(const AwareDateTime& t) { return timefmt::to_iso(AwareDateTime{t.wall, 0, {}}).substr(0, 19); }

// A case holds the command, its canned answer, the call, the exact arguments and a flag. The flag
// is true for the methods that announce a change and false for the reads and for mark_notified.
// NOW stands where the sent clock time goes, which no fixed text could match. Both "null" and "{}"
// must read as no task.
TEST_F(StoreProjectsTest, EachMethodSendsExactlyItsArguments) {
  // Declared before the store, so it is in place when the store is built and is destroyed after
  // it.
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  const Names reported = {"tasks_changed", "changed", "undo_changed"};
  const std::vector<SeamCase> cases = {
      {"work_sessions", "[]", [](auto& s) { EXPECT_TRUE(s.work_sessions("p").empty()); }, R"({"project_id": "p"})",
       false},
      {"split_project", "null",
       [](auto& s) {
         // Offsets cross as written, half a second is spelled out as .500000, and the 0 minutes
         // are sent unchanged: raising them to 1 is not done on this side.
         EXPECT_EQ(s.split_project("p", at("2026-03-10T18:00:00+01:00"),
                                   {{at("2026-03-03T09:00:00+01:00"), 60}, {at("2026-03-04T09:00:00.5-04:30"), 0}}),
                   std::nullopt);
       },
       R"({"task_id": "p", "due_at": "2026-03-10T18:00:00+01:00", "sessions": [["2026-03-03T09:00:00+01:00", 60],)"
       R"( ["2026-03-04T09:00:00.500000-04:30", 0]], "now": NOW})",
       true},
      {"split_project", "{}", [](auto& s) { EXPECT_EQ(s.split_project("p", std::nullopt, {}), std::nullopt); },
       R"({"task_id": "p", "due_at": null, "sessions": [], "now": NOW})", true},
      {"unmake_project", "null", [](auto& s) { EXPECT_EQ(s.unmake_project("p"), std::nullopt); },
       R"({"task_id": "p", "now": NOW})", true},
      {"completed_session_minutes", "51", [](auto& s) { EXPECT_EQ(s.completed_session_minutes("p"), 51); },
       R"({"project_id": "p"})", false},
      {"reschedule_one_week", "null", [](auto& s) { EXPECT_EQ(s.reschedule_one_week("t"), std::nullopt); },
       R"({"task_id": "t", "now": NOW})", true},
      {"strike_count", "4", [](auto& s) { EXPECT_EQ(s.strike_count("t"), 4); }, R"({"task_id": "t"})", false},
      {"reorder_tasks", "null",
       [](auto& s) {
         // The ids are given out of alphabetical order, so sorting them on the way would show.
         s.reorder_tasks("g", {"b", "a"});
       },
       R"({"genre_id": "g", "ids": ["b", "a"]})", true},
      {"mark_notified", "null", [](auto& s) { s.mark_notified("t", "notified_1h"); },
       R"({"task_id": "t", "bucket": "notified_1h"})", false},
  };
  expect_seam_cases(fake, s, log, reported, cases);
}

// Plans a project twice with one session done in between. The second plan must replace the two
// open sessions and leave the done one as the same row.
TEST_F(StoreProjectsTest, SplitProjectReplacesOpenSessionsAndKeepsDoneOnes) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto p = s.add_task({.genre_id = gid, .title = "Thesis"});
  // Splitting a plain task is what turns it into a project; no separate call is needed.
  s.split_project(p.id, std::nullopt,
                  {{at("2026-03-02T09:00:00+01:00"), 45},
                   {at("2026-03-03T09:00:00+01:00"), 20},
                   {at("2026-03-04T09:00:00+01:00"), 20}});
  auto old = s.work_sessions(p.id);
  ASSERT_EQ(old.size(), 3u);
  // The 2 March session of 45 minutes is done now and has to survive the next plan.
  s.toggle_complete(old[0].id, true);
  SignalLog log(s);

  auto due = at("2026-03-20T18:00:00+01:00");
  auto planned = s.split_project(p.id, due,
                                 {{at("2026-03-10T09:00:00+01:00"), 60}, {at("2026-03-11T09:00:00+01:00"), 0}});
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Plan project");
  ASSERT_TRUE(planned);
  EXPECT_TRUE(planned->is_project);
  // 45 done minutes, 60 planned ones and the 0 raised to 1 make 106. The project's length is the
  // sum over done and open sessions.
  EXPECT_EQ(planned->minutes, 106);
  auto sessions = s.work_sessions(p.id);
  ASSERT_EQ(sessions.size(), 3u);
  // Sessions come back by date here, so the done one of 2 March is still first. Its unchanged id
  // shows that it was kept and not written anew.
  EXPECT_EQ(sessions[0].id, old[0].id);
  EXPECT_TRUE(sessions[0].completed);
  EXPECT_EQ(sessions[1].minutes, 60);
  // Planned with 0 minutes: a session lasts at least 1.
  EXPECT_EQ(sessions[2].minutes, 1);
  EXPECT_EQ(sessions[2].due_at, at("2026-03-11T09:00:00+01:00"));
  EXPECT_EQ(planned->due_at, at("2026-03-11T09:00:00+01:00"));  // the latest session's
  for (const auto& session : sessions) {
    EXPECT_EQ(session.parent_id, p.id);
    // The title is built from the project's own, for new sessions and the kept one alike.
    EXPECT_EQ(session.title, "Project Worktime: Thesis");
  }
  // Only the done session counts, not the 61 open minutes.
  EXPECT_EQ(s.completed_session_minutes(p.id), 45);

  // An empty plan keeps only the done session; the given due date stays when none remains.
  s.split_project(p.id, due, {});
  // The two open sessions are gone although no new ones took their place.
  ASSERT_EQ(s.work_sessions(p.id).size(), 1u);
  auto q = s.add_task({.genre_id = gid, .title = "Empty"});
  auto bare = s.split_project(q.id, due, {});
  // With no session to take a date from, the given 20 March stands. In the plan above the same
  // date gave way to the last session's 11 March.
  EXPECT_EQ(bare->due_at, due);
  EXPECT_TRUE(s.work_sessions(q.id).empty());
}

// A blank project title falls back to the word "Project" in its sessions' titles. A session, or an
// id that names no task, can't be split: the answer is nullopt, with no error raised.
TEST_F(StoreProjectsTest, SplitProjectNamesBlankProjectsAndRefusesSessions) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto p = s.add_task({.genre_id = gid, .title = "x"});
  // A title of blanks only can be stored by the row writer, not by the edit commands.
  auto raw = *s.task(p.id);
  // The copy keeps its id, so _insert_task overwrites the same row and does not add a second one.
  raw.title = "   ";
  s._insert_task(raw);
  s.split_project(p.id, std::nullopt, {{at("2026-03-02T09:00:00+01:00"), 30}});
  auto session = s.work_sessions(p.id).at(0);
  EXPECT_EQ(session.title, "Project Worktime: Project");

  // Taken before both refused calls, so that a change to the stored state shows even if it fires
  // no signal.
  auto before = s._snapshot();
  SignalLog log(s);
  EXPECT_EQ(s.split_project(session.id, std::nullopt, {{at("2026-03-05T09:00:00+01:00"), 30}}), std::nullopt);
  EXPECT_EQ(s.split_project("no-such-task", std::nullopt, {}), std::nullopt);
  EXPECT_EQ(log.take(), Names{});
  EXPECT_EQ(s._snapshot(), before);
}

// Turning a project back sums done and open sessions alike into the task's minutes and removes the
// sessions. A second call finds a plain task and changes nothing.
TEST_F(StoreProjectsTest, UnmakeProjectSumsTheSessionsIntoOneTask) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto p = s.add_task({.genre_id = gid, .title = "P"});
  s.split_project(p.id, std::nullopt,
                  {{at("2026-03-02T09:00:00+01:00"), 30},
                   {at("2026-03-03T09:00:00+01:00"), 0},
                   {at("2026-03-04T09:00:00+01:00"), 90}});
  // The session planned with 0 minutes counts as 1.
  auto sessions = s.work_sessions(p.id);
  s.toggle_complete(sessions[0].id, true);
  s.toggle_complete(sessions[1].id, true);
  // 30 + 1: the two done sessions, the second raised from 0.
  EXPECT_EQ(s.completed_session_minutes(p.id), 31);

  SignalLog log(s);
  auto task = s.unmake_project(p.id);
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Convert to task");
  ASSERT_TRUE(task);
  EXPECT_FALSE(task->is_project);
  // 30 + 1 + 90 = 121, so the minutes of the open session are not lost.
  EXPECT_EQ(task->minutes, 121);
  EXPECT_TRUE(s.work_sessions(p.id).empty());
  // The sessions are gone from the full listing too, not just from the project.
  EXPECT_EQ(s.tasks().size(), 1u);

  EXPECT_EQ(s.unmake_project(p.id), s.task(p.id));  // no project: the task as it is
  EXPECT_EQ(log.take(), Names{});
  EXPECT_EQ(s.unmake_project("no-such-task"), std::nullopt);
  EXPECT_EQ(s.completed_session_minutes("no-such-task"), 0);
}

// The distance comes from the push_days setting. "3" moves 6 March to 9 March, and blanks or a
// plus sign around the number are accepted. Zero, text that is no number and an unset value all
// fall back to 7 days, giving 13 March and the label "Push 1 week".
TEST_F(StoreProjectsTest, PushMovesTheDueDateByThePushDistanceAndRecordsAStrike) {
  // With UTC in force, the local wall clock is the one written in the due date, so the expected
  // texts hold on a machine in another zone.
  ScopedTz tz("UTC");
  store::Store s;
  auto gid = s.genres()[0].id;
  struct Case {
    std::optional<std::string> push_days;
    const char* moved_to;
    const char* label;
  } cases[] = {
      {"3", "2026-03-09T17:30:00", "Push 3 days"},   {" +3 ", "2026-03-09T17:30:00", "Push 3 days"},
      {"1", "2026-03-07T17:30:00", "Push 1 day"},    {"0", "2026-03-13T17:30:00", "Push 1 week"},
      {"abc", "2026-03-13T17:30:00", "Push 1 week"}, {std::nullopt, "2026-03-13T17:30:00", "Push 1 week"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.push_days.value_or("<unset>"));
    // nullopt is the unset setting. Every round writes its own value, so nothing carries over from
    // the round before.
    s.set_meta("push_days", c.push_days);
    auto t = s.add_task({.genre_id = gid, .title = "Friday", .due_at = at("2026-03-06T17:30:00+00:00")});
    // All four flags are set first; without this the check that the push clears them would pass on
    // a fresh task anyway.
    for (const char* bucket : {"notified_1d", "notified_6h", "notified_1h", "notified_due_day"})
      s.mark_notified(t.id, bucket);
    SignalLog log(s);
    auto pushed = s.reschedule_one_week(t.id);
    EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(wall_text(*pushed->due_at), c.moved_to);
    // Each round pushes a new task, so the count is 1 and does not add up over the rounds.
    EXPECT_EQ(pushed->strikes, 1);
    EXPECT_EQ(s.strike_count(t.id), 1);
    // The reminders have to fire again for the new date, so the push clears their flags.
    EXPECT_FALSE(pushed->notified_1d || pushed->notified_6h || pushed->notified_1h || pushed->notified_due_day);
    EXPECT_EQ(s.undo_label(), c.label);
  }
}

// Berlin changes to summer time on 29 March 2026, between the two dates. 09:00+01:00 becomes
// 09:00+02:00 seven days on, which is 167 hours later, not 168. Adding 168 hours would give 10:00.
TEST_F(StoreProjectsTest, PushKeepsTheWallClockAcrossADaylightSavingChange) {
  ScopedTz tz("Europe/Berlin");
  store::Store s;
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "DST", .due_at = at("2026-03-27T09:00:00+01:00")});
  auto pushed = s.reschedule_one_week(t.id);
  EXPECT_EQ(timefmt::to_iso(*pushed->due_at), "2026-04-03T09:00:00+02:00");
}

// An undated task is passed over quietly with nullopt, while an id that names no task raises an
// error. A push beyond the last date that can be written raises too, and must leave neither a
// moved date nor a strike.
TEST_F(StoreProjectsTest, PushIgnoresUndatedAndDeadTasksAndRefusesTheEndOfTime) {
  store::Store s;
  auto gid = s.genres()[0].id;
  auto undated = s.add_task({.genre_id = gid, .title = "Undated"});
  SignalLog log(s);
  EXPECT_EQ(s.reschedule_one_week(undated.id), std::nullopt);
  EXPECT_EQ(error_of([&] { s.reschedule_one_week("no-such-task"); }), "That task no longer exists");
  EXPECT_EQ(log.take(), Names{});
  EXPECT_EQ(s.strike_count(undated.id), 0);

  auto last = s.add_task({.genre_id = gid, .title = "Last", .due_at = at("9999-12-30T12:00:00+00:00")});
  // Drops the signals of the add, so the check after the failed push starts from an empty log.
  log.take();
  // 30 December 9999 plus 7 days falls in the year 10000, past the last four-digit year.
  EXPECT_EQ(error_of([&] { s.reschedule_one_week(last.id); }), "date value out of range");
  EXPECT_EQ(log.take(), Names{});
  // The strike and the new date go together: no date, no strike.
  EXPECT_EQ(s.strike_count(last.id), 0);
  EXPECT_EQ(s.task(last.id)->due_at, at("9999-12-30T12:00:00+00:00"));
}

// The done session stays on 2 March, the open one moves from 3 to 10 March, and the project takes
// the date of its latest session. The strike is recorded on the project.
TEST_F(StoreProjectsTest, PushingAProjectMovesOnlyItsOpenSessions) {
  ScopedTz tz("UTC");
  store::Store s;
  auto p = s.add_task({.genre_id = s.genres()[0].id, .title = "P"});
  s.split_project(p.id, std::nullopt, {{at("2026-03-02T09:00:00+00:00"), 10}, {at("2026-03-03T09:00:00+00:00"), 10}});
  auto sessions = s.work_sessions(p.id);
  s.toggle_complete(sessions[0].id, true);
  auto pushed = s.reschedule_one_week(p.id);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(s.task(sessions[0].id)->due_at, at("2026-03-02T09:00:00+00:00"));
  EXPECT_EQ(s.task(sessions[1].id)->due_at, at("2026-03-10T09:00:00+00:00"));
  EXPECT_EQ(pushed->due_at, at("2026-03-10T09:00:00+00:00"));
  EXPECT_EQ(pushed->strikes, 1);
}

// The start of the current week (local midnight of its first day), as the core counts it.
AwareDateTime week_start(int first_weekday) {
  auto now = timefmt::now_local();
  auto day = date::floor<date::days>(now.wall);
  // ISO numbers Monday to Sunday 1 to 7. Less one, that is 0 for Monday and 6 for Sunday, the
  // numbering first_weekday uses.
  int weekday = static_cast<int>(date::weekday(day).iso_encoding()) - 1;
  // The remainder of a negative number is negative in C++, hence the added 7. On a Wednesday with
  // the week starting on Sunday: 2 - 6 = -4, plus 7 is 3, and three days back is Sunday.
  int back = ((weekday - first_weekday) % 7 + 7) % 7;
  return AwareDateTime{timefmt::WallMicros(day - date::days(back)), now.offset_s, {}};
}

// The instant written at another offset.
std::string iso_at(const AwareDateTime& t, std::chrono::minutes shift, int offset_s) {
  // The shift is applied first, under the original offset; only then is the result rewritten at
  // the other one. Midnight of day D at +01:00 shifted by -60 minutes is 22:00 UTC on the day
  // before, which at +14:00 reads noon on day D.
  AwareDateTime moved{t.wall + shift, t.offset_s, {}};
  AwareDateTime shown{
      timefmt::WallMicros(moved.instant().time_since_epoch() + std::chrono::seconds(offset_s)), offset_s, {}};
  return timefmt::to_iso(shown);
}

// Two of the five strikes count: the one an hour into the week and the one exactly at its start,
// so the start is inclusive. The far offsets make the order of the texts the reverse of the order
// in time. A comparison of the stored text would get both wrong.
TEST_F(StoreProjectsTest, StrikesThisWeekComparesInstantsWhateverTheirOffset) {
  store::Store s;
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "Struck"});
  // 6 is Sunday, the first weekday that applies while week_start is unset.
  auto start = week_start(6);
  using std::chrono::minutes;
  // Before the week: an hour early but written far east, so its text sorts after the start.
  s._upsert_strike("before-east", t.id, iso_at(start, minutes(-60), 14 * 3600));
  // One minute before the start at the same offset: the plain case just outside the edge.
  s._upsert_strike("before", t.id, iso_at(start, minutes(-1), start.offset_s));
  // Inside: an hour late but written far west, so its text sorts before the start.
  s._upsert_strike("inside-west", t.id, iso_at(start, minutes(60), -12 * 3600));
  s._upsert_strike("at-start", t.id, timefmt::to_iso(start));
  // A time that can't be read is left out of the count and does not make it fail.
  s._upsert_strike("unreadable", t.id, "not a time");
  EXPECT_EQ(s.strikes_this_week(), 2);

  s.delete_task(t.id);  // its strikes go with it
  EXPECT_EQ(s.strikes_this_week(), 0);
}

TEST_F(StoreProjectsTest, StrikesThisWeekIsOneQuietCommand) {
  fake_core::Scope fake;
  store::Store s;
  SignalLog log(s);
  // Forgets what building the store sent, so that the next check sees the calls of the count
  // alone.
  fake.control.log.clear();
  EXPECT_EQ(s.strikes_this_week(), 0);
  EXPECT_EQ(calls(), Names{"call strikes_this_week"});
  // The time changes from run to run, so only the presence of its key is checked.
  EXPECT_NE(fake_core::last_args("strikes_this_week").find("\"now\": "), std::string::npos);
  EXPECT_EQ(log.take(), Names{});
}

// On six days of the week Sunday's start is one day before Monday's; on a Sunday, Monday's is six
// days before. The test sorts the two itself, so it holds whichever day it runs.
TEST_F(StoreProjectsTest, StrikesThisWeekStartsOnTheChosenWeekday) {
  store::Store s;
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "Struck"});
  auto monday = week_start(0);
  auto sunday = week_start(6);
  // An hour after the earlier of the two starts: inside one week, before the other.
  const auto& earlier = monday < sunday ? monday : sunday;
  s._upsert_strike("between", t.id, iso_at(earlier, std::chrono::minutes(60), earlier.offset_s));
  // Lies in the week under either choice, so the count is at least 1.
  s._upsert_strike("now", t.id, timefmt::to_iso(timefmt::now_local()));
  struct Case {
    std::optional<std::string> week_start;
    // The weekday a setting must lead to, 0 for Monday and 6 for Sunday. A bare "mon" without "@9"
    // is not accepted and falls back to Sunday, as an unset value does.
    int first;
  } cases[] = {{"mon@9", 0}, {"sun@9", 6}, {std::nullopt, 6}, {"mon", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.week_start.value_or("<unset>"));
    s.set_meta("week_start", c.week_start);
    // Has to be a reference: the next line compares addresses to tell whether this is the earlier
    // start, and a copy would never match.
    const auto& start = c.first == 0 ? monday : sunday;
    // The earlier start takes in both strikes; the later one leaves out "between".
    EXPECT_EQ(s.strikes_this_week(), &start == &earlier ? 2 : 1);
  }
}

// A task's place is its index in the sent list. b gets 0 and a gets 2; the task of the other list
// uses up index 1 but is not written.
TEST_F(StoreProjectsTest, ReorderTasksTouchesOnlyTheNamedList) {
  store::Store s;
  auto g = s.genres();
  auto a = s.add_task({.genre_id = g[0].id, .title = "a"});
  auto b = s.add_task({.genre_id = g[0].id, .title = "b"});
  auto other = s.add_task({.genre_id = g[1].id, .title = "other"});
  SignalLog log(s);
  s.reorder_tasks(g[0].id, {b.id, other.id, a.id});
  EXPECT_EQ(log.take(), (Names{"tasks_changed", "changed", "undo_changed"}));
  EXPECT_EQ(s.undo_label(), "Reorder tasks");
  EXPECT_EQ(s.task(b.id)->sort_order, 0);
  EXPECT_EQ(s.task(a.id)->sort_order, 2);
  // The place it got as the first task of its own list. Had the reorder touched it, this would be
  // 1.
  EXPECT_EQ(s.task(other.id)->sort_order, 0);
  EXPECT_EQ(s.tasks(g[0].id).front().id, b.id);
}

// Only the exact name of a flag is taken. The name with extra text, the real column "title" and an
// id that names no task are all ignored, with no error and no signal.
TEST_F(StoreProjectsTest, MarkNotifiedSetsOneFlagSilently) {
  store::Store s;
  auto t = s.add_task({.genre_id = s.genres()[0].id, .title = "Remind"});
  // Adding the task left a step to undo. Without clearing it, the last check could not show that
  // the marks add none.
  s.clear_undo();
  SignalLog log(s);
  s.mark_notified(t.id, "notified_6h");
  s.mark_notified(t.id, "notified_6h; DROP TABLE tasks");
  s.mark_notified(t.id, "title");
  s.mark_notified("no-such-task", "notified_1d");
  EXPECT_EQ(log.take(), Names{});
  auto got = *s.task(t.id);
  EXPECT_TRUE(got.notified_6h);
  EXPECT_FALSE(got.notified_1d || got.notified_1h || got.notified_due_day);
  EXPECT_EQ(got.title, "Remind");
  EXPECT_FALSE(s.can_undo());
}

}  // namespace

// The reminder pass: which notices come when, and which flags it sets.
#include <gtest/gtest.h>

#include <QTest>

#include "system/prefs.h"
#include "tests/shell/test_notifications_support.h"

namespace {

using namespace notifications_testing;
using notifications::_bucket;
using std::chrono::hours;
using std::chrono::seconds;

// Each bound is tried on both sides. Exactly 3600 s still belongs to the one-hour bucket, and a
// single microsecond more moves the task to the six-hour one, which is why the time left is held
// in microseconds. Past 24 hours no bucket applies: the flag is empty and so is the label.
TEST(ReminderRules, BucketsBoundEveryRangeInclusively) {
  struct Case {
    timefmt::Micros left;
    std::optional<std::string_view> flag;
    std::string_view label;
  };
  const std::vector<Case> cases = {
      {seconds(1), "notified_1h", "Due in 1 hour"},
      {seconds(3600), "notified_1h", "Due in 1 hour"},
      {seconds(3600) + timefmt::Micros(1), "notified_6h", "Due in 6 hours"},
      {hours(6), "notified_6h", "Due in 6 hours"},
      {hours(6) + seconds(1), "notified_1d", "Due in 1 day"},
      {hours(24), "notified_1d", "Due in 1 day"},
      {hours(24) + seconds(1), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto b = _bucket(c.left);
    EXPECT_EQ(b.flag, c.flag) << c.left.count();
    EXPECT_EQ(b.label, c.label) << c.left.count();
  }
}

// The list runs from the longest lead down to the decided one. A task first met with half an hour
// left gets all three flags in one go, so a later pass cannot follow "Due in 1 hour" with a stale
// "Due in 1 day".
TEST(ReminderRules, DecidingABucketDecidesEveryLongerLead) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(notifications::_cascade("notified_1d"), V({"notified_1d"}));
  EXPECT_EQ(notifications::_cascade("notified_6h"), V({"notified_1d", "notified_6h"}));
  EXPECT_EQ(notifications::_cascade("notified_1h"), V({"notified_1d", "notified_6h", "notified_1h"}));
  // The lead is how far before the deadline a bucket's moment lies: six hours before a 15:00
  // deadline gives the 09:00 moment used in the day cases.
  EXPECT_EQ(notifications::_lead("notified_6h"), hours(6));
}

// The parent's trimmed title wins. When the parent is blank or not in the map, the session's own
// title is used with its "Project Worktime:" prefix and outer blanks removed, and when that leaves
// nothing the word "Project" stands in. A task without a parent keeps its title untouched, blanks
// included.
TEST(ReminderRules, WorkSessionsShowTheirProjectsTitle) {
  models::Task project, blank_project, plain, session;
  project.id = "p";
  project.title = "  Essay \t";
  blank_project.id = "b";
  blank_project.title = "   ";
  plain.title = "  keep my blanks ";
  session.title = "Project Worktime:  Old name ";
  // The map holds bare pointers to the local tasks above, so those must outlive every lookup made
  // through it.
  const std::unordered_map<std::string, const models::Task*> by_id = {{"p", &project}, {"b", &blank_project}};

  EXPECT_EQ(notifications::_shown_title(plain, by_id), "  keep my blanks ");
  session.parent_id = "p";
  EXPECT_EQ(notifications::_shown_title(session, by_id), "Essay");
  session.parent_id = "b";
  EXPECT_EQ(notifications::_shown_title(session, by_id), "Old name");
  session.parent_id = "missing";
  EXPECT_EQ(notifications::_shown_title(session, by_id), "Old name");
  session.title = "Project Worktime: ";
  EXPECT_EQ(notifications::_shown_title(session, by_id), "Project");
}

// The stored text is compared as it is, without trimming or reading it as a truth value, so " 1"
// and "true" leave reminders off just as an unset key does.
TEST(ReminderRules, OnlyTheTextOneSwitchesRemindersOn) {
  EXPECT_TRUE(prefs::desktop_notifications("1"));
  for (const std::optional<std::string>& off :
       {std::optional<std::string>(), std::optional<std::string>("0"), std::optional<std::string>(" 1"),
        std::optional<std::string>("true"), std::optional<std::string>("")})
    EXPECT_FALSE(prefs::desktop_notifications(off)) << off.value_or("<unset>");
}

// A day driven pass by pass: each reminder comes at the first pass at or after its moment, and
// one that lay before the task existed never comes.
struct DayCase {
  // Becomes the suffix of the generated test's name, so googletest needs it to be unique within
  // the suite and made of letters, digits and underscores only.
  const char* name;
  // Moments before this time are never announced: a task made at 12:00 and due at 15:00 has its
  // 09:00 six-hour moment behind it from the start.
  const char* created;
  const char* due;
  // Clock time of the first pass. Starting late makes that pass catch up on the current bucket, so
  // the cases begin either at creation or before the first expected moment.
  const char* from;
  // Last clock time at which a pass may run, itself included.
  const char* until;
  std::vector<std::pair<std::string, std::string>> expected;  // (pass time, subtitle)
};

class ReminderDay : public ReminderFixture, public ::testing::WithParamInterface<DayCase> {};

TEST_P(ReminderDay, EachReminderComesAtItsMoment) {
  const DayCase& c = GetParam();
  store.add("t", c.created, std::string(c.due));
  start(c.from);
  run_until(c.until, 60);  // every moment here lies on a whole minute
  std::vector<Seen> expected;
  for (const auto& [when, subtitle] : c.expected) expected.push_back({when, "Task t", subtitle});
  EXPECT_EQ(seen, expected);
  // All four flags end up set even where fewer notices were shown. A moment that lay before the
  // task's creation is decided silently, so the half-hour case expects no notice at all and still
  // finds every flag.
  EXPECT_EQ(store.flags("t"), "1d 6h 1h day");
}

// The expected times are the deadline minus each lead, plus 11:00 on the due day. For "timed", due
// on the 11th at 15:00, that gives 15:00 on the 10th, then 09:00, 11:00 and 14:00 on the 11th. In
// the date-only cases the deadline is 00:00 on the 12th, so the same leads give 00:00, 18:00 and
// 23:00 on the 11th.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderDay,
    ::testing::Values(DayCase{"timed",
                              "2026-03-03T10:00:00+01:00",
                              "2026-03-11T15:00:00+01:00",
                              "2026-03-10T12:00:00+01:00",
                              "2026-03-11T16:00:00+01:00",
                              {{"2026-03-10T15:00:00+01:00", "Due in 1 day"},
                               {"2026-03-11T09:00:00+01:00", "Due in 6 hours"},
                               {"2026-03-11T11:00:00+01:00", "Due today"},
                               {"2026-03-11T14:00:00+01:00", "Due in 1 hour"}}},
                      // A due at midnight or at nine stands for the whole day: its deadline is the next 00:00.
                      DayCase{"date_only_midnight",
                              "2026-03-03T10:00:00+01:00",
                              "2026-03-11T00:00:00+01:00",
                              "2026-03-10T12:00:00+01:00",
                              "2026-03-12T01:00:00+01:00",
                              {{"2026-03-11T00:00:00+01:00", "Due in 1 day"},
                               {"2026-03-11T11:00:00+01:00", "Due today"},
                               {"2026-03-11T18:00:00+01:00", "Due in 6 hours"},
                               {"2026-03-11T23:00:00+01:00", "Due in 1 hour"}}},
                      DayCase{"date_only_nine",
                              "2026-03-03T10:00:00+01:00",
                              "2026-03-11T09:00:00+01:00",
                              "2026-03-10T12:00:00+01:00",
                              "2026-03-12T01:00:00+01:00",
                              {{"2026-03-11T00:00:00+01:00", "Due in 1 day"},
                               {"2026-03-11T11:00:00+01:00", "Due today"},
                               {"2026-03-11T18:00:00+01:00", "Due in 6 hours"},
                               {"2026-03-11T23:00:00+01:00", "Due in 1 hour"}}},
                      // Made three hours ahead, after 11:00: only the hour's notice is still ahead.
                      DayCase{"created_inside_six_hours",
                              "2026-03-11T12:00:00+01:00",
                              "2026-03-11T15:00:00+01:00",
                              "2026-03-11T12:00:00+01:00",
                              "2026-03-11T16:00:00+01:00",
                              {{"2026-03-11T14:00:00+01:00", "Due in 1 hour"}}},
                      DayCase{"created_half_an_hour_ahead",
                              "2026-03-11T14:30:00+01:00",
                              "2026-03-11T15:00:00+01:00",
                              "2026-03-11T14:30:00+01:00",
                              "2026-03-11T16:00:00+01:00",
                              {}},
                      // At 11:00 the due day's notice comes first, then the hour's, in one pass.
                      DayCase{"noon_due",
                              "2026-03-10T10:00:00+01:00",
                              "2026-03-11T12:00:00+01:00",
                              "2026-03-10T10:00:00+01:00",
                              "2026-03-11T13:00:00+01:00",
                              {{"2026-03-10T12:00:00+01:00", "Due in 1 day"},
                               {"2026-03-11T06:00:00+01:00", "Due in 6 hours"},
                               {"2026-03-11T11:00:00+01:00", "Due today"},
                               {"2026-03-11T11:00:00+01:00", "Due in 1 hour"}}},
                      // Still open at 11:00 though its time has passed.
                      DayCase{"past_due_this_morning",
                              "2026-03-10T08:00:00+01:00",
                              "2026-03-11T09:30:00+01:00",
                              "2026-03-10T08:00:00+01:00",
                              "2026-03-11T12:00:00+01:00",
                              {{"2026-03-10T09:30:00+01:00", "Due in 1 day"},
                               {"2026-03-11T03:30:00+01:00", "Due in 6 hours"},
                               {"2026-03-11T08:30:00+01:00", "Due in 1 hour"},
                               {"2026-03-11T11:00:00+01:00", "Due today"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With 30 minutes left the one-hour bucket applies, and the two longer leads are flagged without a
// notice of their own. The due-day flag stays open because its moment, 11:00, has not come yet at
// 10:00.
TEST_F(ReminderFixture, TheFirstPassAfterStartMakesUpOnlyTheCurrentBucket) {
  store.add("t", "2026-03-03T10:00:00+01:00", "2026-03-11T10:30:00+01:00");
  start("2026-03-11T10:00:00+01:00");
  service->poll();
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-03-11T10:00:00+01:00", "Task t", "Due in 1 hour"}}));
  EXPECT_EQ(store.flags("t"), "1d 6h 1h -");
}

TEST_F(ReminderFixture, WakingFromSleepShowsWhatWasMissedOnceWithTheCurrentLabel) {
  // The one-day flag is set beforehand because the first pass, with eight hours left, would
  // otherwise make up the one-day notice and the quiet hour checked below would not be quiet.
  store.add("t", "2026-03-10T09:00:00+01:00", "2026-03-11T15:00:00+01:00").notified_1d = true;
  start("2026-03-11T07:00:00+01:00");
  run_until("2026-03-11T08:00:00+01:00");
  EXPECT_TRUE(seen.empty());
  // Moves the clock without running a pass, as sleep does. Both 09:00 and 11:00 are skipped, and
  // the pass at 13:00 shows them together. The label names the bucket, not the exact time left, so
  // it says six hours although only two remain.
  jump_to("2026-03-11T13:00:00+01:00");
  run_until("2026-03-11T15:30:00+01:00");
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-03-11T13:00:00+01:00", "Task t", "Due today"},
                                     {"2026-03-11T13:00:00+01:00", "Task t", "Due in 6 hours"},
                                     {"2026-03-11T14:00:00+01:00", "Task t", "Due in 1 hour"}}));
}

TEST_F(ReminderFixture, FlagsAreSetWhenNoNoticeCanBeShown) {
  store.add("t", "2026-03-03T10:00:00+01:00", "2026-03-11T15:00:00+01:00");
  start("2026-03-10T12:00:00+01:00", /*notices_shown=*/false);
  run_until("2026-03-11T09:00:00+01:00", 60);
  // Tried once each, never again although nothing was shown.
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-03-10T15:00:00+01:00", "Task t", "Due in 1 day"},
                                     {"2026-03-11T09:00:00+01:00", "Task t", "Due in 6 hours"}}));
  // The run stops at 09:00, before the due-day moment at 11:00 and the one-hour moment at 14:00,
  // so these two flags are still open.
  EXPECT_EQ(store.flags("t"), "1d 6h - -");
}

// The difference lies in the time of the last pass. While off, passes keep running and move it to
// 14:30, so the 14:00 moment is already behind it when reminders return, and it is flagged without
// a notice. While paused it stays at 13:30, so 14:00 falls between the last pass and the next one
// and is shown.
TEST_F(ReminderFixture, PausedMakesUpAMissedMomentButOffDropsIt) {
  for (const bool off : {false, true}) {
    SCOPED_TRACE(off ? "off" : "paused");
    store.items.clear();
    seen.clear();
    store.meta["desktop_notifications"] = "1";
    store.add("t", "2026-03-03T10:00:00+01:00", "2026-03-11T15:00:00+01:00").notified_due_day = true;
    // Builds a new service for each round, so the second one starts without the first one's last
    // pass time.
    start("2026-03-11T13:00:00+01:00");
    run_until("2026-03-11T13:30:00+01:00");
    const auto before = service->last_poll();
    if (off) store.meta["desktop_notifications"] = "0";
    else service->paused = true;
    run_until("2026-03-11T14:30:00+01:00");
    // Paused: nothing at all happens, not even the time of the pass.
    if (off) {
      EXPECT_EQ(timefmt::to_iso(*service->last_poll()), "2026-03-11T14:30:00+01:00");
    } else {
      EXPECT_EQ(service->last_poll(), before);
    }
    // Neither state sets the one-hour flag during the break, although 14:00 went by; it is decided
    // only by the first pass after reminders return.
    EXPECT_EQ(store.flags("t"), "1d 6h - day");
    store.meta["desktop_notifications"] = "1";
    service->paused = false;
    run_until("2026-03-11T14:40:00+01:00");
    std::vector<Seen> expected = {{"2026-03-11T13:00:00+01:00", "Task t", "Due in 6 hours"}};
    // The time is 14:30:20 because run_until steps the clock once more after its last pass, and
    // the next run starts from there.
    if (!off) expected.push_back({"2026-03-11T14:30:20+01:00", "Task t", "Due in 1 hour"});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(store.flags("t"), "1d 6h 1h day");
  }
}

// An unset key counts as off, yet passes still record their time. From 12:00 to 16:00 the next day
// is a whole number of 300 s steps, so the last pass falls exactly on 16:00.
TEST_F(ReminderFixture, WithRemindersUnsetNothingIsShownOrFlagged) {
  store.meta.clear();
  store.add("t", "2026-03-03T10:00:00+01:00", "2026-03-11T15:00:00+01:00");
  start("2026-03-10T12:00:00+01:00");
  run_until("2026-03-11T16:00:00+01:00", 300);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(store.flags("t"), "- - - -");
  EXPECT_EQ(timefmt::to_iso(*service->last_poll()), "2026-03-11T16:00:00+01:00");
}

TEST_F(ReminderFixture, ProjectsAreRemindedThroughTheirSessions) {
  store.add("p", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00").title = " Essay ";
  store.items.back().is_project = true;
  // The reference points into the store's vector, which the next add may reallocate, so the
  // session's fields have to be set before another task is added.
  auto& open_session = store.add("s1", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00");
  open_session.parent_id = "p";
  open_session.title = "Project Worktime: Essay";
  // A project whose every session is done still gets nothing of its own.
  store.add("q", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00").is_project = true;
  auto& done = store.add("s2", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00");
  done.parent_id = "q";
  done.completed = true;
  // A project without sessions is reminded like any task.
  store.add("lone", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00").is_project = true;
  store.add("undated", "2026-03-03T10:00:00+01:00", std::nullopt);
  store.add("finished", "2026-03-03T10:00:00+01:00", "2026-03-11T14:30:00+01:00").completed = true;

  start("2026-03-11T14:00:00+01:00");
  service->poll();
  // Notices follow the store's order, and within one task the due-day notice comes before the
  // lead's. The session shows its parent's trimmed title, with a "Project work" prefix in the
  // subtitle.
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-03-11T14:00:00+01:00", "Essay", "Project work \u00b7 Due today"},
                                     {"2026-03-11T14:00:00+01:00", "Essay", "Project work \u00b7 Due in 1 hour"},
                                     {"2026-03-11T14:00:00+01:00", "Task lone", "Due today"},
                                     {"2026-03-11T14:00:00+01:00", "Task lone", "Due in 1 hour"}}));
  // A project that has sessions is passed over altogether, so its flags stay open as well, just
  // like those of undated and completed tasks.
  for (const char* untouched : {"p", "q", "s2", "undated", "finished"}) EXPECT_EQ(store.flags(untouched), "- - - -");
}

TEST_F(ReminderFixture, AFailedPassLeavesItsMomentsToTheNextPass) {
  for (const char* id : {"a", "b", "c"}) store.add(id, "2026-03-03T10:00:00+01:00", "2026-03-11T15:00:00+01:00");
  start("2026-03-11T13:00:00+01:00");
  service->poll();
  seen.clear();
  // This is 13:00 and must survive the failed pass. If that pass moved it to 14:10, the 14:00
  // moment would count as already past and c would never get its notice.
  const auto before = service->last_poll();
  // All three hour moments (14:00) pass; the pass at 14:10 fails at b.
  store.fail_on = "b";
  jump_to("2026-03-11T14:10:00+01:00");
  EXPECT_NO_THROW(service->poll());
  EXPECT_EQ(service->last_poll(), before);
  EXPECT_EQ(store.flags("a"), "1d 6h 1h day");
  // The failure at b ends the pass, so c, which comes later in the store, was not reached.
  EXPECT_EQ(store.flags("c"), "1d 6h - day");
  // The next pass still shows what fell between the last good pass and the failed one, in the
  // store's order, and a gets nothing again. b's notice went out before its flag failed, so it
  // comes once more: a notice twice rather than none.
  jump_to("2026-03-11T14:10:20+01:00");
  service->poll();
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-03-11T14:10:00+01:00", "Task a", "Due in 1 hour"},
                                     {"2026-03-11T14:10:00+01:00", "Task b", "Due in 1 hour"},
                                     {"2026-03-11T14:10:20+01:00", "Task b", "Due in 1 hour"},
                                     {"2026-03-11T14:10:20+01:00", "Task c", "Due in 1 hour"}}));
  EXPECT_EQ(timefmt::to_iso(*service->last_poll()), "2026-03-11T14:10:20+01:00");
}

// At 13:59:40 there are 20 seconds more than an hour left to 15:00 on the local clock, hence the
// six-hour label, and the one-hour notice follows at 14:00. Read as an instant, the due would be
// 16:00 in the summer offset and that last notice would come only at 15:00.
TEST_F(ReminderFixture, ADueInAnotherOffsetKeepsItsWallClock) {
  // Stored in winter time, read in summer time: 15:00 stays 15:00.
  store.add("t", "2026-03-03T10:00:00+01:00", "2026-04-11T15:00:00+01:00");
  start("2026-04-11T13:59:40+02:00");
  run_until("2026-04-11T14:00:00+02:00");
  EXPECT_EQ(seen, (std::vector<Seen>{{"2026-04-11T13:59:40+02:00", "Task t", "Due today"},
                                     {"2026-04-11T13:59:40+02:00", "Task t", "Due in 6 hours"},
                                     {"2026-04-11T14:00:00+02:00", "Task t", "Due in 1 hour"}}));
}

// Clearing the settings keeps reminders off, but a pass still records its time, which is how the
// first one is noticed here.
TEST(ReminderTimer, PassesEveryTwentySecondsAndOnceSoonAfterStart) {
  MemoryStore store;
  store.meta.clear();
  {
    // Gone before its first pass: that pass never runs.
    notifications::NotificationService gone(store, std::make_unique<platform::RecordingNotifier>());
  }
  notifications::NotificationService service(store, std::make_unique<platform::RecordingNotifier>());
  EXPECT_TRUE(service.timer().isActive());
  EXPECT_FALSE(service.timer().isSingleShot());
  EXPECT_EQ(service.timer().interval(), 20000);
  EXPECT_FALSE(service.last_poll());
  // Runs the event loop long enough for the early first pass but far short of the 20-second
  // interval, so a recorded time can only come from that early pass. A call left over from the
  // destroyed service would also come due here.
  QTest::qWait(1700);
  EXPECT_TRUE(service.last_poll());
}

}  // namespace

// Where a push puts a task and the question asked before it: the shown name, the date text,
// the detail, and that nothing is asked without a due date.
#include <gtest/gtest.h>

#include <QWidget>

#include "rules/push_task.h"
#include "rules/undo_keys.h"
#include "tests/rules/confirm_stand_in.h"
#include "tests/rules/test_timefmt_support.h"

namespace {

using timefmt::AwareDateTime;

// Dereferences the parsed value directly, so the text must be a valid timestamp.
AwareDateTime at(const char* iso) { return *timefmt::parse_iso(std::string_view(iso)); }

// A null iso leaves the task without a due date, which is the case where nothing may be pushed or
// asked.
models::Task due(const char* iso, const std::string& title = "Write report") {
  models::Task t;
  t.id = "t1";
  t.title = title;
  if (iso) t.due_at = at(iso);
  return t;
}

TEST(PushTarget, MovesTheWrittenWallClockByWholeDays) {
  // The pinned zone and clock fix today's offset at +01:00, the offset every expected target
  // carries. Summer time starts on 29 March, after this today but before the 2 April target.
  timefmt_testing::ScopedTz tz("Europe/Berlin");
  timefmt_testing::ScopedClock clock("2026-03-20T12:00:00+01:00");
  // No due date gives an empty target, not one counted from today.
  EXPECT_FALSE(push_task::push_target(due(nullptr), 7));
  struct Case {
    const char* due;
    int days;
    const char* want;
  } cases[] = {
      {"2026-03-18T14:30:00+01:00", 7, "2026-03-25T14:30:00+01:00"},
      // Across the change to summer time the wall clock and today's offset stay.
      {"2026-03-19T09:00:00+01:00", 14, "2026-04-02T09:00:00+01:00"},
      // Written elsewhere: the same wall clock, relabelled with the local offset.
      {"2026-03-18T14:30:00-05:00", 1, "2026-03-19T14:30:00+01:00"},
  };
  for (const auto& c : cases) {
    const auto target = push_task::push_target(due(c.due), c.days);
    // Fatal, because the target is dereferenced on the next line.
    ASSERT_TRUE(target) << c.due;
    EXPECT_EQ(timefmt::to_iso(*target), c.want) << c.due;
  }
}

// Seven days read as "1 week", other counts as days. The clock is pinned to 2026, so a date in
// 2027 shows its year. The time is shown for 2:30 PM and 9:30 PM but left out at midnight and at
// 9:00.
TEST(PushQuestion, Texts) {
  timefmt_testing::ScopedTz tz("UTC");
  timefmt_testing::ScopedClock clock("2026-03-04T12:00:00+00:00");
  // The tail starts with a space because it is joined straight onto the sentence before it. Its
  // key text comes from undo_keys, and the last line of the test pins that text.
  const std::string undo = " You can undo this with " + undo_keys::undo_keys() + ".";
  models::Task project = due("2026-03-02T14:30:00+00:00");
  // Being a project adds the sentence about unfinished work sessions to the detail.
  project.is_project = true;
  struct Case {
    models::Task task;
    int days;
    // A given name replaces the task's title, as "#2 Thesis" does. Without one the title is used,
    // trimmed. If the name is empty and the title blank, the question says "this task".
    std::optional<std::string> name;
    const char* title;
    // A name of 48 letters is shown whole. One emoji more and it is cut to the emoji, 44 letters
    // and an ellipsis, with the emoji kept in one piece.
    std::string message;
    std::string detail;
  } cases[] = {
      {due("2026-03-02T14:30:00+00:00"), 7, std::nullopt, "Push 1 week",
       "Move \u201CWrite report\u201D to Mon, Mar 9, 2:30 PM?", "Pushing counts as a strike." + undo},
      {due("2026-03-02T09:00:00+00:00"), 1, std::nullopt, "Push 1 day", "Move \u201CWrite report\u201D to Tue, Mar 3?",
       "Pushing counts as a strike." + undo},
      {due("2026-12-30T21:30:00+00:00", "  Taxes  "), 3, std::nullopt, "Push 3 days",
       "Move \u201CTaxes\u201D to Sat, Jan 2 2027, 9:30 PM?", "Pushing counts as a strike." + undo},
      {project, 7, "#2 Thesis", "Push 1 week", "Move \u201C#2 Thesis\u201D to Mon, Mar 9, 2:30 PM?",
       "Pushing counts as a strike. Its unfinished work sessions move too." + undo},
      {due("2026-03-03T00:00:00+00:00", "   "), 2, "", "Push 2 days", "Move \u201Cthis task\u201D to Thu, Mar 5?",
       "Pushing counts as a strike." + undo},
      {due("2026-03-03T00:00:00+00:00", std::string(48, 'a')), 2, std::nullopt, "Push 2 days",
       "Move \u201C" + std::string(48, 'a') + "\u201D to Thu, Mar 5?", "Pushing counts as a strike." + undo},
      {due("2026-03-03T00:00:00+00:00", "\U0001F600" + std::string(48, 'a')), 2, std::nullopt, "Push 2 days",
       "Move \u201C\U0001F600" + std::string(44, 'a') + "\u2026\u201D to Thu, Mar 5?",
       "Pushing counts as a strike." + undo},
  };
  for (const Case& c : cases) {
    // The target can be dereferenced directly because every case has a due date.
    const auto spec = push_task::_push_spec(c.task, c.days, *push_task::push_target(c.task, c.days), c.name);
    EXPECT_EQ(spec.title, c.title);
    EXPECT_EQ(spec.message, c.message);
    EXPECT_EQ(spec.detail, c.detail);
    EXPECT_EQ(spec.confirm_label, "Push");
    EXPECT_EQ(spec.cancel_label, "Cancel");
    // A push can be undone, so the question is not styled as a destructive one.
    EXPECT_FALSE(spec.destructive);
  }
  EXPECT_EQ(undo_keys::undo_keys(), "Ctrl+Z");
}

// Without a due date the answer is false and no sheet is opened. With one, the user's answer is
// passed through unchanged, so both answers are tried.
TEST(PushQuestion, AsksThroughTheFactoryOnlyWithADueDate) {
  timefmt_testing::ScopedTz tz("UTC");
  timefmt_testing::ScopedClock clock("2026-03-04T12:00:00+00:00");
  // In place before the first question, so that it answers and records each request instead of a
  // real dialog.
  confirm_testing::ConfirmStandIn sheets;
  QWidget window;
  EXPECT_FALSE(push_task::confirm_push_task(&window, due(nullptr), 7));
  EXPECT_TRUE(sheets.asked.empty());
  for (bool answer : {false, true}) {
    sheets.answer = answer;
    EXPECT_EQ(push_task::confirm_push_task(&window, due("2026-03-02T14:30:00+00:00"), 7), answer);
  }
  // The two rounds of the loop and nothing else. Fatal, as the entries are indexed below.
  ASSERT_EQ(sheets.asked.size(), 2u);
  EXPECT_EQ(sheets.asked[0].parent, &window);
  EXPECT_EQ(sheets.asked[0].spec.title, "Push 1 week");
}

}  // namespace

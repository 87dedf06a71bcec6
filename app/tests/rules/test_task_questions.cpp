// The questions asked before a task goes: the shown name and the texts of the delete question.
#include <gtest/gtest.h>

#include "rules/task_questions.h"
#include "rules/undo_keys.h"

namespace {

TEST(TaskQuestions, TheDeleteQuestionNamesTheTaskAndItsSessions) {
  const std::string undo = "You can undo this with " + undo_keys::undo_keys() + ".";
  struct Case {
    std::string title;
    std::int64_t sessions;
    std::string message;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"  Buy milk ", 0, "Remove “Buy milk”?", undo},
      {"   ", 0, "Remove “this task”?", undo},
      // Unicode spaces go too, and a character outside the BMP counts once.
      {"\u2003Plan\u00A0", 0, "Remove “Plan”?", undo},
      {"\U0001F600" + std::string(47, 'c'), 0, "Remove “\U0001F600" + std::string(47, 'c') + "”?", undo},
      {std::string(48, 'a'), 1, "Remove “" + std::string(48, 'a') + "”?",
       "This also removes its 1 work session. " + undo},
      {std::string(49, 'b'), 3, "Remove “" + std::string(45, 'b') + "…”?",
       "This also removes its 3 work sessions. " + undo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto spec = task_questions::delete_task_question(c.title, c.sessions);
    EXPECT_EQ(spec.title, "Delete task");
    EXPECT_EQ(spec.message, c.message);
    EXPECT_EQ(spec.detail, c.detail);
    EXPECT_TRUE(spec.destructive);
  }
}

}  // namespace

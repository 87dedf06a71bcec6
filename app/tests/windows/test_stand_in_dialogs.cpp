// The running application's stand-in dialogs: the delete question's texts, and that the
// window puts the stand-ins in place only when no factory is there.
#include <gtest/gtest.h>

#include "rules/undo_keys.h"
#include "tests/windows/window_dialogs.h"
#include "windows/stand_in_dialogs.h"

namespace {

TEST(StandInDialogs, TheDeleteQuestionNamesTheTaskAndItsSessions) {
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
      {std::string(48, 'a'), 1, "Remove “" + std::string(48, 'a') + "”?",
       "This also removes its 1 work session. " + undo},
      {std::string(49, 'b'), 3, "Remove “" + std::string(45, 'b') + "…”?",
       "This also removes its 3 work sessions. " + undo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto spec = stand_in_dialogs::delete_task_question(c.title, c.sessions);
    EXPECT_EQ(spec.title, "Delete task");
    EXPECT_EQ(spec.message, c.message);
    EXPECT_EQ(spec.detail, c.detail);
    EXPECT_TRUE(spec.destructive);
  }
}

TEST(StandInDialogs, OtherDialogsAnswerCancelledAndAFactoryInPlaceStays) {
  stand_in_dialogs::StandInDialogFactory factory;
  EXPECT_FALSE(factory.task_dialog(nullptr, {}, std::nullopt, std::nullopt, false)->exec());
  EXPECT_FALSE(factory.plan_dialog(nullptr, "Plan", 60, std::nullopt, 0)->exec());
  EXPECT_EQ(factory.genre_dialog(nullptr, {}), nullptr);
  // The new-project sheet is the real one.
  const auto sheet = factory.new_project_dialog(nullptr, {}, std::nullopt);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->values().minutes, 240);

  window_testing::ScriptedDialogs scripted;
  stand_in_dialogs::install_if_none();
  EXPECT_EQ(project_dialogs::installed_factory(), &scripted);
}

}  // namespace

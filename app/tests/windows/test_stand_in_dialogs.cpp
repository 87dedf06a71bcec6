// The window tests' stand-in dialogs: that they answer cancelled, and that they go in place only
// when no factory is there.
#include <gtest/gtest.h>

#include "tests/support/stand_in_dialogs.h"
#include "tests/windows/window_dialogs.h"

namespace {

TEST(StandInDialogs, OtherDialogsAnswerCancelledAndAFactoryInPlaceStays) {
  stand_in_dialogs::StandInDialogFactory factory;
  EXPECT_FALSE(factory.task_dialog(nullptr, {}, std::nullopt, std::nullopt, false)->exec());
  EXPECT_FALSE(factory.plan_dialog(nullptr, "Plan", 60, std::nullopt, 0)->exec());
  EXPECT_EQ(factory.genre_dialog(nullptr, {}), nullptr);
  EXPECT_EQ(factory.new_project_dialog(nullptr, {}, std::nullopt), nullptr);

  window_testing::ScriptedDialogs scripted;
  stand_in_dialogs::install_if_none();
  EXPECT_EQ(project_dialogs::installed_factory(), &scripted);
}

}  // namespace

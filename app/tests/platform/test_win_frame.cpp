// The Windows frame's stub: never available here, and the corner call changes nothing.
#include <gtest/gtest.h>

#include <QMenu>

#include "platform/win_frame.h"

namespace {

TEST(WinFrame, UnavailableHereAndTheCornerCallChangesNothing) {
  EXPECT_FALSE(win_frame::available());
  QMenu menu;
  const Qt::WindowFlags flags = menu.windowFlags();
  win_frame::square_system_corners(&menu);
  EXPECT_EQ(menu.windowFlags(), flags);
  EXPECT_FALSE(menu.testAttribute(Qt::WA_WState_Created));
}

}  // namespace

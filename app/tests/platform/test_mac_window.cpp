// Off macOS's own platform the title call does nothing and makes no native window.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/mac_window.h"

namespace {

TEST(MacWindow, AnswersFalseOffCocoaWithoutMakingTheWidgetNative) {
  QWidget window;
  window.setWindowTitle("Orvane");
  EXPECT_FALSE(mac_window::hide_title_text(&window));
  EXPECT_FALSE(mac_window::hide_title_text(nullptr));
  EXPECT_EQ(window.internalWinId(), 0u);
  EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created));
  EXPECT_EQ(window.windowTitle(), "Orvane");
}

}  // namespace

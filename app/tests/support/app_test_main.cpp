// Runs the application's tests inside one QApplication, offscreen, with the core library of
// this build.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_TEST_CORE_LIBRARY);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

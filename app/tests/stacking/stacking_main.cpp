// Sheets over sheets, the drop-down lists inside sheets and the keyboard across sheets and pages,
// on a real X server under a real window manager (openbox; scripts/stacking_test.sh starts
// both): one program, a test file per subject. Clicks and keys go through the X server as a
// person's do (xdotool); what shows is read from the X server.
#include <gtest/gtest.h>
#include <own_folders.h>

#include <QApplication>
#include <QFont>

#include "look/theme.h"
#include "platform/text_locale.h"
#include "tests/support/event_loop_checks.h"
#include "windows/update/update_threads.h"

int main(int argc, char** argv) {
  tests_support::use_own_folders();
  qputenv("QT_QPA_PLATFORM", "xcb");
  // A check that fails at once, without reaching any network.
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-stacking-feed.json");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_STACKING_CORE_LIBRARY);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  text_locale::use_utf8_characters();
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  theme::apply_theme(&app, QStringLiteral("moonlight"));
  app_testing::check_for_stray_exits();
  const int result = RUN_ALL_TESTS();
  update_dialog::wait_for_threads_at_exit(3000);
  return result;
}


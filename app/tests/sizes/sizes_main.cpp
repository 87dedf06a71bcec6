// The window-size tests: the application's windows offscreen, on one screen as large as a
// desktop's (the offscreen platform's own is smaller than the window's least size, and the
// window fits itself into its screen), with the pinned font and the program's theme.
#include <gtest/gtest.h>
#include <own_folders.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryFile>

#include "look/theme.h"
#include "tests/support/event_loop_checks.h"
#include "tests/support/stand_in_dialogs.h"
#include "windows/update/update_threads.h"

int main(int argc, char** argv) {
  tests_support::use_own_folders();
  // The platform reads its screens from a file named in its options.
  QTemporaryFile screens;
  if (!screens.open()) return 2;
  screens.write(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true,
    "screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1240, "logicalDpi": 96,
                 "logicalBaseDpi": 96, "dpr": 1}]})");
  screens.flush();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-sizes-feed.json");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_SIZES_CORE_LIBRARY);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
  theme::apply_theme(&app, QStringLiteral("moonlight"));
  stand_in_dialogs::install_if_none();
  app_testing::check_for_stray_exits();
  const int result = RUN_ALL_TESTS();
  update_dialog::wait_for_threads_at_exit(3000);
  return result;
}

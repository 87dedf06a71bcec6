// Runs the application's tests inside one QApplication, offscreen, on folders of their own, with
// the core library of this build; the test backend checks that nothing read the cloud settings
// before it started.
#include <gtest/gtest.h>

#include <backend/backend_test.h>
#include <own_folders.h>

#include <QApplication>
#include <test_locations.h>

#include "cloud/config.h"
#include "platform/text_locale.h"
#include "tests/support/event_loop_checks.h"
#include "tests/support/fit_at_show.h"
#include "tests/support/stand_in_dialogs.h"
#include "windows/update/update_threads.h"

int main(int argc, char** argv) {
  // Before anything reads the home, data, cache, config or runtime folder.
  tests_support::use_own_folders();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the real update feed by accident; those that serve one pass their own.
  qputenv("ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-test-feed.json");
  if (qEnvironmentVariableIsEmpty("ORVANE_CORE_LIBRARY")) qputenv("ORVANE_CORE_LIBRARY", ORVANE_TEST_CORE_LIBRARY);
  // The test backend must start before anything reads the cloud settings.
  test_backend::settings_read = [] { return cloud::config::settings_read(); };
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  text_locale::use_utf8_characters();
  // The dialogs of the tests that install none of their own: confirmations ask through a
  // question sheet, every other dialog answers cancelled.
  stand_in_dialogs::install_if_none();
  // Window tests size their windows as they like once shown.
  app_testing::FitAtShow fit_at_show(&app);
  app_testing::check_for_stray_exits();
  const int result = RUN_ALL_TESTS();
  // The windows' launch checks may still run; none may outlive the process's statics.
  update_dialog::wait_for_threads_at_exit(3000);
  return result;
}

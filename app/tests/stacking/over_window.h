// The ground every stacking test stands on: a library, a signed-in account (so Settings has its
// Account page) and the main window, shown and left to the window manager; and the steps that
// wait for what a person waits to see (a sheet come, the keyboard back, Tab's next stop).
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "seam/store.h"
#include "tests/stacking/step_script.h"
#include "tests/support/recording_cloud.h"
#include "windows/main_window.h"

namespace stacking {

class OverWindow : public ::testing::Test {
 public:  // the rows of a table reach the window through the fixture
  void SetUp() override;
  void TearDown() override;

  // Runs the steps; a step that waited in vain fails the test, naming it and the screen.
  void run(const std::vector<step_script::Step>& steps);
  // The main window on the screen with the keyboard, then `then`.
  step_script::Step window_shown(std::function<void()> then);

  QTemporaryDir folder;
  std::unique_ptr<store::Store> store;
  app_testing::RecordingCloud cloud;
  std::unique_ptr<main_window::MainWindow> window;
};

// A sheet or message newer than `older`, mapped with the keyboard on it.
std::function<bool()> newer_shown(QPointer<QWidget>& newer, const QPointer<QWidget>& older);
// `sheet` on top again, with the keyboard.
std::function<bool()> back_to(const QPointer<QWidget>& sheet);

// Waits until Tab has brought the keyboard to a stop other than `last`, its ring given time to
// paint, then hands that stop to `reached`; ready at once, doing nothing, once `done`.
step_script::Step at_next_stop(const QPointer<QWidget>& last, QElapsedTimer& since, const bool& done,
                               std::function<void(QWidget*)> reached);

}  // namespace stacking

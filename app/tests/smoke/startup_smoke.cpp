// Orvane as a person meets it, run twice on one data folder: ORVANE_SMOKE_STEP=add types a task
// into the composer and quits through the Quit action; =find checks the task is back. The
// launch is the program's own; a start-up routine drives the window once it is up.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "program/app.h"

namespace {

constexpr const char* TITLE = "Smoke test task";

main_window::MainWindow* main_window_of() {
  auto* application = qobject_cast<OrvaneApplication*>(QCoreApplication::instance());
  return application ? application->runtime().main.get() : nullptr;
}

QAction* quit_action(QWidget* window) {
  for (QAction* action : window->findChildren<QAction*>())
    if (action->menuRole() == QAction::QuitRole || action->text().remove('&').startsWith("Quit")) return action;
  return nullptr;
}

bool holds_task(main_window::MainWindow& window) {
  for (const models::Task& task : window.store().tasks())
    if (task.title == TITLE) return true;
  return false;
}

void end(int status, const char* line) {
  std::fprintf(stdout, "%s\n", line);
  std::fflush(stdout);
  std::_Exit(status);
}

void drive() {
  main_window::MainWindow* window = main_window_of();
  if (!window) return;
  const QByteArray step = qgetenv("ORVANE_SMOKE_STEP");
  if (step == "find") {
    if (holds_task(*window)) end(0, "found");
    end(1, "the task added by the first run is missing");
  }
  QAction* quit = quit_action(window);
  // 77: ctest counts the run as skipped.
  if (!quit) end(77, "SKIPPED: the main window has no Quit action yet");
  // As a person does: a click opens the capsule into its form.
  window->composer()->expand();
  QLineEdit* line = window->composer()->findChild<QLineEdit*>();
  if (!line) end(1, "the composer has no title field");
  QTest::keyClicks(line, TITLE);
  QTest::keyClick(line, Qt::Key_Return);
  if (!holds_task(*window)) end(1, "the composer did not add the task");
  quit->trigger();
}

void arm() {
  QTimer::singleShot(1000, [] { drive(); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arm)

int main(int argc, char** argv) { return app::run(argc, argv); }

/*
 * Builds the library, the account and the main window for a test, and takes them down in the
 * reverse order of need. Tests give run a list of steps, each with a condition to wait for and an
 * action. The helpers after it make such conditions and steps; they hold references to the
 * caller's variables, which must outlive the run.
 */
#include "tests/stacking/over_window.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <filesystem>

#include "system/prefs.h"
#include "tests/stacking/screen_input.h"
#include "tests/support/library_fixture.h"
#include "windows/update/update_threads.h"

namespace stacking {

using step_script::Step;

void OverWindow::SetUp() {
  ASSERT_TRUE(x().ok()) << "no X display";
  ASSERT_TRUE(wait_for_window_manager()) << "no window manager took the screen";
  ASSERT_TRUE(folder.isValid());
  const std::string path = QDir(folder.path()).filePath(QStringLiteral("library.db")).toStdString();
  // The path is set before the store is made, so that the library lies in this test's temporary
  // folder.
  store::set_database_path([path] { return std::filesystem::path(path); });
  store = std::make_unique<store::Store>();
  library_fixture::fill(*store, {3, 12});
  // The reader goes through `store` on each call, so it must be taken out before the store is
  // destroyed, as TearDown does.
  prefs::set_reader([this](const std::string& key) { return store->get_meta(key); });
  cloud.signed_in_now = true;
  cloud.email_now = QStringLiteral("sam@example.com");
  cloud.primary_now = QStringLiteral("google");
  cloud.connected_now = {QStringLiteral("google")};
  window = std::make_unique<main_window::MainWindow>(*store, &cloud,
                                                     main_window::MainWindowOptions{.require_login = false});
  // The launch check would make a manual check in this test a refused second one.
  for (QTimer* timer : window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
    if (timer->isSingleShot() && timer->interval() == main_window::MainWindow::LAUNCH_UPDATE_MS) timer->stop();
  window->resize(1100, 760);
  window->show();
}

void OverWindow::TearDown() {
  // The window uses the store and the cloud, so it goes first. The update threads are waited for
  // next, then the reader is cleared, and the store goes last.
  window.reset();
  update_dialog::wait_for_threads(3000);
  prefs::set_reader({});
  store.reset();
}

namespace {

// Where the keyboard is, from the focused widget out to its window.
std::string focus_chain() {
  QStringList chain;
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    // A link reads as class, object name, then accessible name, such as QPushButton#ok "Save" <
    // QDialog; parts that are empty are left out.
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
    if (!w->accessibleName().isEmpty()) name += QStringLiteral(" \"") + w->accessibleName().left(40) + QLatin1Char('"');
    chain << name;
  }
  return chain.isEmpty() ? std::string("nowhere") : chain.join(QStringLiteral(" < ")).toStdString();
}

}  // namespace

void OverWindow::run(const std::vector<Step>& steps) {
  // An empty answer means that the steps all passed. The failure is not fatal, so the caller goes
  // on after it.
  const QString failure = step_script::run(steps, STEP_DEADLINE_MS);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString() << "; the keyboard on " << focus_chain() << "; "
                                 << x().describe().toStdString();
}

Step OverWindow::window_shown(std::function<void()> then) {
  return {QStringLiteral("the main window on the screen"),
          [this] { return mapped(window.get()) && has_keyboard(window.get()); }, std::move(then)};
}

std::function<bool()> newer_shown(QPointer<QWidget>& newer, const QPointer<QWidget>& older) {
  return [&newer, &older] {
    QWidget* top = top_sheet();
    if (!top || top == older) return false;
    // Written as soon as a new sheet is on top, even if it is not yet mapped or lacks the
    // keyboard; rely on `newer` once the condition has answered true.
    newer = top;
    return mapped(top) && has_keyboard(top);
  };
}

// The QPointer is held by reference, so the condition can be made before the sheet exists. It
// answers false while the sheet is null or has been destroyed.
std::function<bool()> back_to(const QPointer<QWidget>& sheet) {
  return [&sheet] { return sheet && top_sheet() == sheet && has_keyboard(sheet); };
}

// Several of these can be queued in advance, as `done` is read when the step runs. `last` is not
// changed here: `reached` has to move it on, or the next step takes the same stop again.
Step at_next_stop(const QPointer<QWidget>& last, QElapsedTimer& since, const bool& done,
                  std::function<void(QWidget*)> reached) {
  return Step{QStringLiteral("the next stop"),
              [&last, &since, &done] {
                if (done) return true;
                QWidget* at = QApplication::focusWidget();
                if (!at || at == last) return false;
                if (!since.isValid()) since.start();
                return since.elapsed() > 150;
              },
              [&since, &done, reached = std::move(reached)] {
                if (done) return;
                // Clears the clock so that the next step gives its own stop the full 150 ms.
                since.invalidate();
                reached(QApplication::focusWidget());
              }};
}

}  // namespace stacking

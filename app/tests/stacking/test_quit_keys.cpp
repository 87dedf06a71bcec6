// Quit pressed in a list's own window ends the whole program as the menu's Quit does: the real
// program (with its driver, a list window open) under the window manager, Ctrl+Q pressed
// through the X server in the list's window, status 0 and the single-instance lock gone. It is
// started with no locale, as a fresh machine has it, and still names its windows right.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <filesystem>
#include <string>

#include "seam/store.h"
#include "system/paths.h"
#include "tests/stacking/screen_input.h"
#include "tests/stacking/x_windows.h"

namespace {

// The id of the first window whose name matches `pattern`, as xdotool finds it; empty for none.
QString x_window_named(const QString& pattern) {
  QProcess search;
  search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--name"), pattern});
  search.waitForFinished(10000);
  return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0);
}

TEST(QuitKeys, QuitPressedInAListsOwnWindowEndsTheProgramWithStatusZero) {
  ASSERT_TRUE(stacking::wait_for_window_manager());
  const store::DatabasePathFn previous = store::set_database_path([] { return paths::database_path(); });
  {
    // A used library: no set-up sheet over the window.
    store::Store library;
    library.add_task({.genre_id = library.genres().front().id, .title = "Send the invoice"});
  }
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ORVANE_SIGNAL_MOMENT"), QStringLiteral("list"));
  for (const QString& name : env.keys())
    if (name == QStringLiteral("LANG") || name == QStringLiteral("LANGUAGE") || name.startsWith(QStringLiteral("LC_")))
      env.remove(name);
  program.setProcessEnvironment(env);
  program.start(QStringLiteral(ORVANE_SIGNAL_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(10000));
  QElapsedTimer waited;
  waited.start();
  std::string ready;
  while (ready.rfind("ready", 0) != 0 && waited.elapsed() < 60000 && program.state() == QProcess::Running) {
    program.waitForReadyRead(200);
    while (program.canReadLine()) ready = program.readLine().trimmed().toStdString();
  }
  ASSERT_EQ(ready.rfind("ready main=", 0), 0u) << ready << program.readAllStandardError().toStdString();

  // The list's window, named after its list ("… · Orvane"); the main window is "Orvane" alone.
  QString list;
  while (list.isEmpty() && waited.elapsed() < 60000) list = x_window_named(QStringLiteral(" Orvane$"));
  ASSERT_FALSE(list.isEmpty()) << "the list's window on the screen";
  // Both names, as window managers old and new read them.
  const x_windows::Server screen;
  const x_windows::Window client = list.toUInt();
  EXPECT_TRUE(screen.net_wm_name(client).endsWith(QStringLiteral(" \u00B7 Orvane"))) << screen.net_wm_name(client).toStdString();
  EXPECT_EQ(screen.wm_name(client).toStdString(), screen.net_wm_name(client).toStdString());
  stacking::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), list});
  stacking::press(QStringLiteral("ctrl+q"));
  ASSERT_TRUE(program.waitForFinished(30000)) << "still running after Ctrl+Q in the list's window";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_FALSE(std::filesystem::exists(paths::support_dir() / "orvane.lock"));
  store::set_database_path(previous);
}

}  // namespace

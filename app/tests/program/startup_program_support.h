// The built Orvane program started offscreen on a data folder, runtime folder and home of the
// test's own; ORVANE_PROGRAM names it (defined for the files that include this).
#pragma once

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "shell/single_instance.h"
#include "tests/shell/shell_test_support.h"

namespace startup_testing {

namespace fs = std::filesystem;

class StartupProgram : public ::testing::Test {
 protected:
  QProcessEnvironment env(const QString& core = QString()) const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("HOME", QString::fromStdString(home_.path().string()));
    e.insert("QT_QPA_PLATFORM", "offscreen");
    e.insert("ORVANE_SKIP_LOGIN", "1");
    // "-" leaves the program to find the core beside it, as a start from the build tree does.
    if (core == QLatin1String("-")) e.remove("ORVANE_CORE_LIBRARY");
    else if (!core.isEmpty()) e.insert("ORVANE_CORE_LIBRARY", core);
    return e;
  }
  void start(QProcess& p, const QString& core = QString()) {
    p.setProcessEnvironment(env(core));
    p.start(QStringLiteral(ORVANE_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  shell_testing::ProbeRun run_to_end(const QString& core = QString()) {
    QProcess p;
    start(p, core);
    p.waitForFinished(60000);
    return {p.exitCode(), p.exitStatus() == QProcess::CrashExit, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
  }
  // Reads the running program's standard error until it holds `needle` or time runs out.
  static std::string wait_for_err(QProcess& p, const std::string& needle, int ms = 60000) {
    std::string err;
    QElapsedTimer t;
    t.start();
    while (err.find(needle) == std::string::npos && t.elapsed() < ms && p.state() == QProcess::Running) {
      p.waitForReadyRead(200);
      err += p.readAllStandardError().toStdString();
    }
    return err;
  }
  // True once the running program answers a later launch (its window is then being built or up).
  static bool answers(QProcess& p, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && p.state() == QProcess::Running) {
      if (single_instance::ask_running_copy_to_show(200)) return true;
      p.waitForFinished(200);
    }
    return false;
  }
  // Waits until the log holds `needle` (the window is up once "onboarding: library is" is there).
  bool wait_for_log(QProcess& p, const std::string& needle, int ms = 60000) const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && p.state() == QProcess::Running) {
      if (shell_testing::read_text(log_file()).find(needle) != std::string::npos) return true;
      p.waitForFinished(100);
    }
    return false;
  }
  // Waits until the log has not grown for half a second, or ten seconds have passed.
  void wait_until_the_log_is_still() const {
    QElapsedTimer total;
    total.start();
    // Without throwing: a roll-over leaves the file missing for a moment.
    std::error_code ec;
    std::uintmax_t last = fs::file_size(log_file(), ec);
    QElapsedTimer still;
    still.start();
    while (still.elapsed() < 500 && total.elapsed() < 10000) {
      QThread::msleep(50);
      const std::uintmax_t now = fs::file_size(log_file(), ec);
      if (now != last) {
        last = now;
        still.restart();
      }
    }
  }
  static void stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
  }
  fs::path log_file() const { return folders_.support() / "logs" / "orvane.log"; }

  shell_testing::ShellFolders folders_;
  app_testing::TempDir home_;
};

// Runs SQL on a database file with the system SQLite, creating the file when missing.
inline void exec_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

}  // namespace startup_testing

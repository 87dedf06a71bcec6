// The built Orvane program, offscreen, on a data folder and home of the test's own: the
// hand-over, the notices of the start-up sequence, the launch's update check and the recovery
// notice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "seam/store.h"
#include "shell/single_instance.h"
#include "system/diagnostics.h"
#include "tests/program/startup_program_support.h"

namespace {

namespace fs = std::filesystem;
using startup_testing::StartupProgram;

// The names of a running process's threads, as the system keeps them.
std::vector<std::string> thread_names(qint64 pid) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name)) names.push_back(name);
  }
  return names;
}

TEST_F(StartupProgram, BesideALiveCopyALaunchHandsOverSilently) {
  QProcess first;
  start(first, QStringLiteral("-"));
  ASSERT_TRUE(answers(first)) << first.readAllStandardError().toStdString();
  const shell_testing::ProbeRun second = run_to_end();
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.err, "");
  stop(first);
}

// A launch that only hands over writes its first record before it knows it will not hold the
// lock: at the limit that record is dropped. The running copy's full file is neither grown nor
// renamed by them; the running copy rolls it over itself when it next logs (it logs each show).
TEST_F(StartupProgram, LaunchesThatHandOverKeepTheLogWithinItsLimit) {
  QProcess first;
  start(first);
  ASSERT_TRUE(wait_for_log(first, "onboarding: sheet opened")) << first.readAllStandardError().toStdString();
  // The window still logs a moment after the sheet opens; padding then would take the file
  // past the limit from outside, where no writer of ours could keep it.
  wait_until_the_log_is_still();
  const std::uint64_t limit = diagnostics::LOG_LIMIT;
  // Under the writers' own lock, so that no record lands between the size and the padding.
  const int fd = ::open(log_file().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  ASSERT_LT(size, limit - 40);
  const std::string padding = std::string(limit - 40 - size - 1, 'p') + '\n';
  ASSERT_EQ(::write(fd, padding.data(), padding.size()), static_cast<ssize_t>(padding.size()));
  ::close(fd);
  for (int i = 0; i < 3; ++i) {
    const shell_testing::ProbeRun second = run_to_end();
    EXPECT_EQ(second.exit_code, 0) << second.err;
  }
  stop(first);
  const std::set<std::string> names = shell_testing::names_in(log_file().parent_path());
  EXPECT_EQ(names.count("orvane.log.2"), 0u) << "rolled over more than once";
  for (const std::string& name : names) EXPECT_LT(fs::file_size(log_file().parent_path() / name), limit) << name;
  // The full file, wherever it is now, ends with the padding: nobody appended to it.
  const fs::path full = names.count("orvane.log.1") ? fs::path(log_file().string() + ".1") : log_file();
  const std::string text = shell_testing::read_text(full);
  EXPECT_TRUE(text.size() >= padding.size() && text.compare(text.size() - padding.size(), padding.size(), padding) == 0);
}

TEST_F(StartupProgram, ALockThatDoesNotAnswerGetsTheAlreadyRunningNotice) {
  const std::unique_ptr<QLockFile> lock = single_instance::acquire();
  ASSERT_TRUE(lock);
  const shell_testing::ProbeRun run = run_to_end();
  EXPECT_EQ(run.exit_code, 0);
  // A copy without a backend: its own library, no account's data.
  EXPECT_EQ(run.err,
            "Orvane is already running: Another copy of Orvane already has this library open, but it didn't come "
            "forward when asked. Switch to its window, or quit that copy and start Orvane again.\n");
}

TEST_F(StartupProgram, AMissingCoreFailsTheStartWithTheLogsPlace) {
  const shell_testing::ProbeRun run = run_to_end(QString::fromStdString((home_.path() / "none.so").string()));
  EXPECT_EQ(run.exit_code, 1);
  const std::string tail = "\n\nYour data file was not changed. Details are in " + log_file().string() + ".\n";
  EXPECT_EQ(run.err.rfind("Orvane couldn't start: ", 0), 0u) << run.err;
  ASSERT_GE(run.err.size(), tail.size());
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
  EXPECT_NE(shell_testing::read_text(log_file()).find("startup failed"), std::string::npos);
  EXPECT_FALSE(fs::exists(folders_.support() / "velora.db"));
}

TEST_F(StartupProgram, WithoutALogFileTheNoticeNamesTheLogFolder) {
  // A folder where the log file would go: no log can be opened, but the folder is there.
  fs::create_directories(log_file());
  const shell_testing::ProbeRun run = run_to_end(QString::fromStdString((home_.path() / "none.so").string()));
  EXPECT_EQ(run.exit_code, 1);
  const std::string tail =
      "\n\nYour data file was not changed. Details are in " + log_file().parent_path().string() + ".\n";
  ASSERT_GE(run.err.size(), tail.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail) << run.err;
}

TEST_F(StartupProgram, ANewLibraryOpensTheSetUpSheetOverTheWindow) {
  QProcess p;
  start(p);
  const bool opened = wait_for_log(p, "onboarding: sheet opened");
  stop(p);
  const std::string log = shell_testing::read_text(log_file());
  ASSERT_TRUE(opened) << log;
  const auto due = log.find("onboarding: library is new, onboarding due");
  ASSERT_NE(due, std::string::npos);
  EXPECT_GT(log.find("onboarding: sheet opened"), due);
}

TEST_F(StartupProgram, AFreshStartChecksForUpdatesOnlyWhereTheCopyNamesAFeed) {
  const struct {
    const char* name;
    std::vector<std::pair<QString, QString>> environment;
    bool checks;
  } copies[] = {
      {"no backend and no feed", {}, false},
      // Signed in as far as the window goes, so that the window comes up behind no gate.
      {"a backend",
       {{"ORVANE_SUPABASE_URL", "http://127.0.0.1:1"}, {"ORVANE_SUPABASE_KEY", "k"}, {"ORVANE_SKIP_LOGIN", "1"}},
       true},
      {"a feed only", {{"ORVANE_UPDATE_FEED", "file:///nonexistent/orvane-startup-feed.json"}}, true},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folders_.support());
    QProcessEnvironment e = env();
    // Started as a person starts a copy: nothing of the test's own (no feed, no backend, no
    // switch), and no desktop session whose keyring a backend's start could reach.
    for (const char* name : {"ORVANE_UPDATE_FEED", "VELORA_UPDATE_FEED", "ORVANE_SUPABASE_URL", "ORVANE_SUPABASE_KEY",
                             "ORVANE_SUPABASE_ANON_KEY", "ORVANE_SKIP_LOGIN", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY"})
      e.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : c.environment) e.insert(name, value);
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(ORVANE_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    // The launch check is due before the set-up sheet opens; with a feed its end is logged.
    const bool seen = wait_for_log(p, c.checks ? "update check done: unreachable" : "onboarding: sheet opened");
    const std::vector<std::string> threads = thread_names(p.processId());
    stop(p);
    const std::string log = shell_testing::read_text(log_file());
    ASSERT_TRUE(seen) << log;
    EXPECT_EQ(log.find("update") != std::string::npos, c.checks) << log;
    EXPECT_EQ(log.find("update check failed"), std::string::npos) << log;
    // Nor is a check under way that has not ended yet: its thread would carry this name.
    if (!c.checks) {
      ASSERT_FALSE(threads.empty());
      EXPECT_EQ(std::count(threads.begin(), threads.end(), "orvane-check"), 0);
    }
  }
}

TEST_F(StartupProgram, ADamagedLibraryIsRestoredAndExplained) {
  struct Case {
    bool snapshot;
    std::string first_block;  // the heading, then the text's first block
  };
  // A copy without a backend: the data can come back only from a backup of the person's own.
  // Only a snapshot brought back is a library restored.
  const Case cases[] = {
      {false,
       "Orvane started with a new library: Orvane found damage in its database file and had no snapshot to restore. It started with a "
       "fresh library; to get your data back, import a backup in Settings \u25B8 Your data \u25B8 Import backup.\n"},
      {true,
       "Library restored: Orvane found damage in its database file, so it restored your newest daily snapshot "
       "(velora-2025-03-03.db). Anything from after that snapshot may be missing; if you have a newer backup, import "
       "it in Settings \u25B8 Your data \u25B8 Import backup.\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folders_.support());
    fs::create_directories(folders_.support() / "backups");
    if (c.snapshot) {
      const fs::path snapshot = folders_.support() / "backups" / "velora-2025-03-03.db";
      const store::DatabasePathFn previous = store::set_database_path([snapshot] { return snapshot; });
      { store::Store made; }
      store::set_database_path(previous);
    }
    // A database header over a ruined schema page.
    std::ofstream(folders_.support() / "velora.db", std::ios::binary)
        << std::string("SQLite format 3\0", 16) << std::string(4080, '\x5a');
    QProcessEnvironment e = env();
    for (const char* name : {"ORVANE_SUPABASE_URL", "ORVANE_SUPABASE_KEY", "ORVANE_SUPABASE_ANON_KEY"})
      e.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(ORVANE_PROGRAM), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    const std::string err = wait_for_err(p, " in the data folder.\n");
    stop(p);
    const auto at = err.find(c.first_block.substr(0, c.first_block.find(": ") + 2));
    ASSERT_NE(at, std::string::npos) << err;
    const std::string notice = err.substr(at);
    EXPECT_EQ(notice.rfind(c.first_block + "\nThe damaged file was kept as velora.db.damaged-", 0), 0u) << notice;
    EXPECT_NE(notice.find(" in the data folder.\n"), std::string::npos);
    EXPECT_NE(shell_testing::read_text(log_file()).find("onboarding: library is new, onboarding due"),
              std::string::npos);
  }
}

}  // namespace

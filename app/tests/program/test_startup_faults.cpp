// The built program where its start meets a fault: a data folder that takes no file, a library
// that cannot be opened, lock files left behind by others, two launches at once, a log path that is no file, library files
// that are no library, and rows no reader understands.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSysInfo>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <scratch_disk.h>
#include <string>

#include "seam/store.h"
#include "system/diagnostics.h"
#include "tests/program/startup_program_support.h"

namespace {

namespace fs = std::filesystem;
using shell_testing::read_text;
using startup_testing::exec_sql;
using startup_testing::StartupProgram;

// Planted in the damaged files below, so that a kept copy can be searched for what is left of it.
constexpr const char* kAddress = "https://calendar.example.org/private/secret-token/term.ics";
// The restore notice must repeat this file name, so the snapshot is written under it and the
// expected text is built from it.
constexpr const char* kSnapshot = "velora-2025-03-03.db";

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// caller starts the program or reads them back. Earlier content is dropped.
void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A library made by the program's own Store at `file`, holding `titles` as tasks.
void make_library(const fs::path& file, const std::vector<std::string>& titles = {}) {
  // The path is a setting of the whole process, so the previous function is kept and put back at
  // the end. The lambda holds its own copy of `file` and does not depend on the caller's argument.
  const store::DatabasePathFn previous = store::set_database_path([file] { return file; });
  {
    // The inner block destroys the Store before the path is put back and before a caller reads,
    // copies or edits the file.
    store::Store made;
    for (const std::string& title : titles) {
      store::NewTask task;
      // Relies on a new library having at least one genre, since front() of an empty list is
      // undefined.
      task.genre_id = made.genres().front().id;
      task.title = title;
      made.add_task(task);
    }
  }
  store::set_database_path(previous);
}

// The titles of a library's live tasks, in title order; none when it cannot be read.
std::vector<std::string> titles_in(const fs::path& library) {
  std::vector<std::string> titles;
  sqlite3* db = nullptr;
  // Read-only without the create flag: a missing library gives an empty answer instead of being
  // created by the check itself.
  if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // Fails when the file has no such table or is no database. `st` then stays null, which
    // sqlite3_finalize accepts.
    if (sqlite3_prepare_v2(db, "SELECT title FROM tasks WHERE deleted_at IS NULL ORDER BY title", -1, &st, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) titles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  // Runs after a failed open as well, because SQLite usually hands out a handle even then and it
  // has to be released.
  sqlite3_close(db);
  return titles;
}

class StartupFaults : public StartupProgram {
 protected:
  // Gives each case of a loop an empty data folder, so no lock, log or library of the previous
  // case decides the next. Replacing the permissions makes the mode 0700 whatever the umask is.
  void fresh_support() {
    fs::remove_all(folders_.support());
    fs::create_directories(folders_.support());
    fs::permissions(folders_.support(), fs::perms::owner_all, fs::perm_options::replace);
  }
};

// The two cases fail at different steps and so carry different causes: the read-only folder at
// taking the lock, the full one at writing. Both must end with status 1 and leave no library
// behind.
TEST_F(StartupFaults, ADataFolderThatTakesNoFileStopsTheStartWithItsCause) {
  const std::string folder = folders_.support().string();
  struct Case {
    const char* name;
    bool fill;  // else read-only
    std::string text;
  };
  const Case cases[] = {
      {"read-only", false, "Orvane couldn't lock its data folder " + folder + ": Read-only file system."},
      {"full", true,
       "Orvane couldn't write in " + folder + " because the disk is full. Free some space on that disk, then start "
                                              "Orvane again."}};
  for (const Case& c : cases) {
    fs::remove_all(folders_.support());
    tests_support::ScratchDisk disk(folders_.support(), "size=1m");
    if (!disk.mounted()) {
      std::cout << "data folder " << c.name << " skipped: " << disk.why() << "\n";
      // Returns from the whole test, not just this case, so when the first disk cannot be mounted
      // the second is not tried.
      GTEST_SKIP() << disk.why();
    }
    if (c.fill) disk.fill();
    else ASSERT_TRUE(disk.make_read_only());
    const shell_testing::ProbeRun run = run_to_end();
    EXPECT_EQ(run.exit_code, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("Orvane couldn't start: " + c.text + "\n\nYour data file was not changed."),
              std::string::npos)
        << c.name << ": " << run.err;
    // The notice names a log folder only when one could be made.
    const bool folder = fs::is_directory(folders_.support() / "logs");
    // On the read-only disk no log folder can appear. On the full one either outcome is accepted,
    // and the next check only ties the notice's wording to what is on the disk.
    if (!c.fill) {
      EXPECT_FALSE(folder);
    }
    EXPECT_EQ(run.err.find("Details are in") != std::string::npos, folder) << c.name << ": " << run.err;
    // A lock that could not be taken because of the disk must not be reported as another copy
    // holding it.
    EXPECT_EQ(run.err.find("already running"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folders_.support() / "velora.db")) << c.name;
  }
}

// A library the core cannot open at all (a folder in its place): the notice names the folder and
// what to do, not SQLite's words, and nothing in the folder changes.
TEST_F(StartupFaults, ALibraryThatCannotBeOpenedIsNamedByItsFolder) {
  fresh_support();
  // A folder in the library's place cannot be opened as a file. The one nested in it gives the
  // last check something to find, showing that the failed start neither removed nor emptied it.
  fs::create_directories(folders_.support() / "velora.db" / "inside");
  const shell_testing::ProbeRun run = run_to_end();
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Orvane couldn't start: Orvane couldn't open its library in " + folders_.support().string() +
                         ". Check that the folder and the files in it are there and that you may read and write them, "
                         "then start Orvane again.\n\nYour data file was not changed. Details are in "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("sqlite:"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_directory(folders_.support() / "velora.db" / "inside"));
}

TEST_F(StartupFaults, ALockFileThatNamesNoLiveProcessHereIsTakenOver) {
  const QByteArray host = QSysInfo::machineHostName().toUtf8();
  const QByteArray me = QByteArray::number(QCoreApplication::applicationPid());
  // The child exits at once and waitpid reaps it. Without the wait it would stay a zombie, and its
  // process id would still count as existing.
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  struct Case {
    const char* name;
    QByteArray content;
  };
  // The lines are process id, program name, host, machine id and boot id, as QLockFile writes
  // them. Most full records name this test's own live process, so the id alone cannot show them to
  // be stale: the host, the boot id or, in the last case, the program behind the id has to.
  const Case cases[] = {
      {"empty", ""},
      {"NUL-filled", QByteArray(64, '\0')},
      {"garbage", "\x89PNG not a lock\n\n\n"},
      {"another host", me + "\nOrvane\nanother-host.invalid\n"},
      {"an earlier boot", me + "\nOrvane\n" + host + "\n" + QSysInfo::machineUniqueId() +
                              "\n00000000-0000-0000-0000-000000000000\n"},
      {"a process that ended", QByteArray::number(ended) + "\nOrvane\n" + host + "\n"},
      {"a live process of another program", me + "\nOrvane\n" + host + "\n" + QSysInfo::machineUniqueId() + "\n" +
                                               QSysInfo::bootUniqueId() + "\n"},
  };
  for (const Case& c : cases) {
    fresh_support();
    const fs::path lock = folders_.support() / "orvane.lock";
    write_bytes(lock, c.content.toStdString());
    QProcess p;
    start(p);
    EXPECT_TRUE(answers(p)) << c.name << ": " << p.readAllStandardError().toStdString();
    // The lock must now start with the new process's id. The newline is part of the prefix, so id
    // 123 does not match a file that begins with 1234.
    EXPECT_EQ(read_text(lock).rfind(std::to_string(p.processId()) + "\n", 0), 0u) << c.name;
    stop(p);
  }
  // A live holder still wins: StartupProgram.ALockThatDoesNotAnswerGetsTheAlreadyRunningNotice.
  // A lock path that is no file stops the start instead of waiting on it.
  fresh_support();
  // Opening a fifo for reading blocks until a writer comes, and none does here, so a start that
  // simply opened the path would hang rather than end with the message expected below.
  ASSERT_EQ(mkfifo((folders_.support() / "orvane.lock").c_str(), 0600), 0);
  const shell_testing::ProbeRun fifo = run_to_end();
  EXPECT_EQ(fifo.exit_code, 1);
  EXPECT_NE(fifo.err.find("orvane.lock is not a regular file."), std::string::npos) << fifo.err;
}

// A lock that fails (no copy holds it) still leaves the failure's trace in the log the notice
// names, however full: that start rolls the log over.
TEST_F(StartupFaults, AStartThatCantLockLogsItsFailureIntoAFullLog) {
  fresh_support();
  fs::create_directories(log_file().parent_path());
  // LOG_LIMIT - 40 letters and a newline leave 39 bytes below the limit, too little for the
  // failure's trace. The old text must therefore move to the ".1" file, and "startup failed" must
  // be in the new log.
  write_bytes(log_file(), std::string(diagnostics::LOG_LIMIT - 40, 'p') + "\n");
  ASSERT_EQ(mkfifo((folders_.support() / "orvane.lock").c_str(), 0600), 0);
  const shell_testing::ProbeRun run = run_to_end();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Details are in " + log_file().string() + "."), std::string::npos) << run.err;
  EXPECT_NE(read_text(log_file()).find("startup failed"), std::string::npos);
  EXPECT_TRUE(fs::exists(log_file().string() + ".1"));
}

// Both processes are started before either is waited for, so they compete for the same lock. The
// one that loses must end quietly with status 0, and the other must still answer.
TEST_F(StartupFaults, TwoLaunchesAtOnceLeaveOneRunningCopy) {
  QProcess a, b;
  a.setProcessEnvironment(env());
  b.setProcessEnvironment(env());
  a.start(QStringLiteral(ORVANE_PROGRAM), {});
  b.start(QStringLiteral(ORVANE_PROGRAM), {});
  ASSERT_TRUE(a.waitForStarted(10000) && b.waitForStarted(10000));
  QElapsedTimer t;
  t.start();
  // Each process notices its own end only while it is waited for.
  while (a.state() == QProcess::Running && b.state() == QProcess::Running && t.elapsed() < 60000) {
    a.waitForFinished(50);
    b.waitForFinished(50);
  }
  // If `a` still runs, `b` is taken as the ended one, otherwise `a`. When both outlast the 60 s
  // loop, `b` gets 10 s more and the assertion below fails. When both have ended, `running` is a
  // dead process and the answers() check catches it.
  QProcess& ended = a.state() == QProcess::Running ? b : a;
  QProcess& running = &ended == &a ? b : a;
  ended.waitForFinished(10000);
  ASSERT_EQ(ended.state(), QProcess::NotRunning) << "neither launch ended";
  EXPECT_EQ(ended.exitCode(), 0);
  EXPECT_EQ(ended.readAllStandardError().toStdString(), "") << "the later launch did not hand over";
  EXPECT_TRUE(answers(running)) << running.readAllStandardError().toStdString();
  stop(running);
}

// A log is optional for the start, unlike the lock: the program names the reason once on standard
// error and goes on to answer.
TEST_F(StartupFaults, ALogPathThatIsNoFileRunsWithoutALog) {
  struct Case {
    const char* name;
    std::string reason;
  };
  const std::string log = log_file().string();
  for (const Case& c : {Case{"fifo", " is not a regular file"}, Case{"folder", " is not a regular file"}}) {
    fresh_support();
    fs::create_directories(log_file().parent_path());
    if (std::string(c.name) == "fifo") {
      ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    } else {
      fs::create_directories(log_file());
    }
    QProcess p;
    start(p);
    const std::string line = "Orvane runs without a log: " + log + c.reason + "\n";
    // Waits for the text rather than for the process to end, because the program is expected to
    // keep running.
    const std::string err = wait_for_err(p, line);
    EXPECT_NE(err.find(line), std::string::npos) << c.name << ": " << err;
    EXPECT_TRUE(answers(p)) << c.name;
    stop(p);
  }
}

// Whatever lies in the library's place: set aside beside it (our own file wiped of calendar
// addresses only, another program's untouched), and the newest snapshot restored, or a fresh
// library started and said so.
TEST_F(StartupFaults, EveryKindOfDamagedLibraryIsSetAsideAndTheStartGoesOn) {
  app_testing::TempDir scratch;
  make_library(scratch.file("real.db"), {"One", "Two", "Three", "Four"});
  const std::string real = read_text(scratch.file("real.db"));
  // A sound SQLite database that holds the address but has no tasks table. It must be recognised
  // as not ours and kept byte for byte, address included.
  exec_sql(scratch.file("foreign.db"),
           std::string("CREATE TABLE feeds (url TEXT); CREATE TABLE meta (key, value); INSERT INTO feeds VALUES ('") +
               kAddress + "')");
  const std::string foreign = read_text(scratch.file("foreign.db"));
  // No SQLite header and no pages: the address lies at offset 6000 between filler bytes, so wiping
  // it cannot depend on reading the file as a database.
  const std::string garbage = std::string(6000, '\x5a') + kAddress + std::string(100, '\x01');
  struct Case {
    const char* kind;
    std::string bytes;
    bool snapshot;
    bool kept_whole;  // else only the address is gone
  };
  // SQLite takes a zero-length file for a new, empty database, so that case needs the start itself
  // to treat it as damage. The 40-byte one is shorter than SQLite's 100-byte header. Neither
  // contains the address, so both must be kept unchanged.
  const Case cases[] = {
      {"garbage", garbage, true, false},
      {"zero length", "", true, true},
      {"truncated header", real.substr(0, 40), true, true},
      {"truncated pages", real.substr(0, real.size() / 2), true, false},
      {"another program's database", foreign, true, true},
      {"another program's database, no snapshot", foreign, false, true},
      {"garbage, no snapshot", garbage, false, false},
  };
  const std::string restored = "Library restored: Orvane found damage in its database file, so it restored your newest "
                               "daily snapshot (" + std::string(kSnapshot) + ").";
  const std::string fresh =
      "Orvane started with a new library: Orvane found damage in its database file and had no snapshot to restore.";
  for (const Case& c : cases) {
    fresh_support();
    fs::create_directories(folders_.support() / "backups");
    if (c.snapshot) make_library(folders_.support() / "backups" / kSnapshot, {"From the snapshot"});
    write_bytes(folders_.support() / "velora.db", c.bytes);
    QProcess p;
    start(p);
    // This phrase closes the sentence that names the kept file, so once it has arrived the parts
    // of the notice checked below have been printed too.
    const std::string err = wait_for_err(p, " in the data folder.\n");
    // The program is stopped before its files are read, so the checks see what it left and not a
    // library still in use.
    stop(p);
    EXPECT_NE(err.find(c.snapshot ? restored : fresh), std::string::npos) << c.kind << ": " << err;
    const std::string kept_as = "The damaged file was kept as ";
    const auto at = err.find(kept_as);
    ASSERT_NE(at, std::string::npos) << c.kind << ": " << err;
    // Cuts out the name between the two phrases. With `at` 100 and the 29 characters of `kept_as`,
    // the name starts at 129; if the closing phrase is found at 160, its length is 160 - 100 - 29
    // = 31.
    const std::string name = err.substr(at + kept_as.size(), err.find(" in the data folder.", at) - at - kept_as.size());
    EXPECT_EQ(name.rfind("velora.db.damaged-", 0), 0u) << name;
    const std::string kept = read_text(folders_.support() / name);
    if (c.kept_whole) {
      EXPECT_EQ(kept, c.bytes) << c.kind;
    } else {
      EXPECT_EQ(kept.find("https://"), std::string::npos) << c.kind;
    }
    EXPECT_FALSE(kept.empty() && !c.bytes.empty()) << c.kind;
    // The single title exists only in the snapshot, so finding it shows that the restored library
    // is in place. A fresh library has no tasks.
    EXPECT_EQ(titles_in(folders_.support() / "velora.db"),
              c.snapshot ? std::vector<std::string>{"From the snapshot"} : std::vector<std::string>{})
        << c.kind;
  }
}

// Each of three rows gets one unreadable time, and "Fine" stays as it was. The start must log
// every such field as absent instead of failing on it.
TEST_F(StartupFaults, RowsWithUnreadableFieldsDoNotStopTheStart) {
  fresh_support();
  const fs::path library = folders_.support() / "velora.db";
  make_library(library, {"Created garbage", "Due garbage", "Completed garbage", "Fine"});
  // Written straight through SQL, after make_library has closed its Store, to put text into the
  // time columns without going through the Store.
  exec_sql(library,
           "UPDATE tasks SET created_at = 'garbage' WHERE title = 'Created garbage';"
           "UPDATE tasks SET due_at = 'garbage' WHERE title = 'Due garbage';"
           "UPDATE tasks SET completed_at = 'soon', completed = 1 WHERE title = 'Completed garbage';");
  QProcess p;
  start(p);
  // The program keeps running after a good start, so a log line marks how far it came. The log is
  // read in full only after the stop.
  EXPECT_TRUE(wait_for_log(p, "onboarding: library is")) << p.readAllStandardError().toStdString();
  stop(p);
  const std::string log = read_text(log_file());
  for (const char* field : {"created_at", "due_at", "completed_at"})
    EXPECT_NE(log.find(std::string(": unreadable ") + field + " read as absent"), std::string::npos) << field;
  EXPECT_EQ(log.find("startup failed"), std::string::npos) << log;
}

}  // namespace

// What a crash at any file-changing step of a snapshot or a recovery leaves behind, and
// snapshots taken while another process keeps opening the library.
#include <gtest/gtest.h>

#include <kill_points.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <core_test_locations.h>

#include "core/safety/safety.h"
#include "core/safety/safety_recover.h"
#include "core/store/library.h"
#include "core/store/schema.h"
#include "core_fixture.h"
#include "test_support.h"

extern char** environ;

namespace orvane {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempDir;
using orvane::testing::write_file;
namespace fs = std::filesystem;

constexpr int kTasks = 12;                        // committed in the library, the last ones only in its log
constexpr int kSnapshotTasks = 5;                 // in the older snapshot the recovery restores
constexpr const char* kToken = "TOKEN-5ec2e7a1";  // part of the feed address the helper stores
constexpr const char* kSetAside = "velora.db.damaged-20300103-080000";
constexpr const char* kKinds[] = {"rename", "link", "unlink", "write", "fsync", "ftruncate"};
constexpr int kPointsPerKind = 64;  // every point today; a spread of them should the counts grow

struct Exit {
  bool killed = false;
  int code = -1;
};

std::vector<std::string> helper_env(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  bool asan = false;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    // The preloaded shim comes before the sanitizer's runtime, which it does not instrument.
    if (v.starts_with("ASAN_OPTIONS=")) {
      v += ":verify_asan_link_order=0";
      asan = true;
    }
    env.push_back(std::move(v));
  }
  if (!asan) env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

pid_t spawn_helper(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  std::vector<std::string> argv_s = {ORVANE_SAFETY_CHILD};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  const std::vector<std::string> env_s = helper_env(extra_env);
  std::vector<char*> argv, envp;
  for (const auto& a : argv_s) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : env_s) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  return pid;
}

Exit wait_helper(pid_t pid) {
  int status = 0;
  Exit out;
  if (pid <= 0 || waitpid(pid, &status, 0) != pid) return out;
  out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

Exit run_helper(const std::vector<std::string>& args, const std::vector<std::string>& extra_env = {}) {
  return wait_helper(spawn_helper(args, extra_env));
}

std::vector<std::string> shim(const std::vector<std::string>& vars) {
  std::vector<std::string> env = {std::string("LD_PRELOAD=") + ORVANE_KILL_SHIM};
  env.insert(env.end(), vars.begin(), vars.end());
  return env;
}

// A crashed application's library (newest rows only in its log) with a feed address, and an
// older snapshot of it.
void prepare(const fs::path& dir) {
  const Exit made = run_helper(
      {"prepare", (dir / "velora.db").string(), std::to_string(kTasks), std::to_string(kSnapshotTasks)});
  ASSERT_TRUE(made.killed) << "prepare exited " << made.code;
  ASSERT_TRUE(fs::exists(dir / "velora.db-wal"));
}

std::int64_t task_count(const fs::path& db) {
  auto conn = Connection::open(db.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn.ok()) return -1;
  auto n = conn->query_int("SELECT count(*) FROM tasks");
  return n.ok() ? *n : -1;
}

std::map<std::string, int> call_counts(const fs::path& fixture, const std::vector<std::string>& op,
                                       const TempDir& tmp) {
  const fs::path dir = tmp / "count";
  fs::copy(fixture, dir, fs::copy_options::recursive);
  const fs::path report = tmp / "counts.txt";
  std::vector<std::string> args = op;
  args.insert(args.begin() + 1, (dir / "velora.db").string());
  const Exit done = run_helper(args, shim({"ORVANE_KILL_COUNTS=" + report.string()}));
  EXPECT_EQ(done.code, 0);
  return tests_support::read_kill_counts(report);
}

std::vector<int> points_of(int count) {
  std::vector<int> out;
  if (count <= kPointsPerKind) {
    for (int i = 1; i <= count; ++i) out.push_back(i);
    return out;
  }
  for (int i = 0; i < kPointsPerKind; ++i) out.push_back(1 + (count - 1) * i / (kPointsPerKind - 1));
  return out;
}

struct Figures {
  int points = 0;
  int rows_lost = 0;
  int side_files = 0;
  int token_files = 0;
  int failed_opens = 0;
  std::vector<std::string> notes;
};

// Opens the library as the next start would; nothing, noted, when that fails.
std::unique_ptr<Library> open_as_next_start(const fs::path& dir, const std::string& where, Figures& fig) {
  auto lib = library_open(dir / "velora.db", "1.7.6");
  if (lib.ok()) return std::move(lib).value();
  ++fig.failed_opens;
  fig.notes.push_back(where + ": open failed: " + lib.error().display());
  return nullptr;
}

// After a kill: open the library as the next start would, close it, and look at every file.
void inspect(const fs::path& dir, bool recovery, const std::string& where, Figures& fig) {
  std::int64_t in_library = -1;
  {
    auto lib = open_as_next_start(dir, where, fig);
    if (!lib) return;
    auto n = lib->conn.query_int("SELECT count(*) FROM tasks");
    in_library = n.ok() ? *n : -1;
  }
  const bool set_aside = fs::exists(dir / kSetAside);
  // Every committed row is in the library, or (once it was set aside) in the set-aside copy
  // while the library holds the restored snapshot.
  const std::int64_t kept = set_aside ? task_count(dir / kSetAside) : in_library;
  if (kept < kTasks) {
    fig.rows_lost += static_cast<int>(kTasks - std::max<std::int64_t>(kept, 0));
    fig.notes.push_back(where + ": rows lost");
  }
  if (set_aside && in_library != kSnapshotTasks) fig.notes.push_back(where + ": the snapshot was not restored");
  if (!recovery && set_aside) fig.notes.push_back(where + ": a snapshot set the library aside");

  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const bool in_backups = entry.path().parent_path().filename() == "backups";
    const bool expected = in_backups ? safety_is_snapshot_name(name)
                                     : (name == "velora.db" || name == "backups" || name == kSetAside);
    if (!expected) {
      ++fig.side_files;
      fig.notes.push_back(where + ": side file " + name);
    }
    if ((in_backups || name == kSetAside) && entry.is_regular_file() &&
        read_file(entry.path()).find(kToken) != std::string::npos) {
      ++fig.token_files;
      fig.notes.push_back(where + ": token in " + name);
    }
    if (in_backups && safety_is_snapshot_name(name)) {
      const std::int64_t n = task_count(entry.path());
      if (n != kTasks && n != kSnapshotTasks) fig.notes.push_back(where + ": broken snapshot " + name);
    }
  }
}

// A library overwritten with bytes that are no database, beside the prepared snapshot.
const std::string kGarbage = std::string(5000, '\x5a') + "garbage-end";

// After a kill: start as the application does (the health check, a recovery when it fails, the
// open), and look at every file: the garbage is kept whole under one set-aside name, and the
// library holds the snapshot.
void inspect_garbage(const fs::path& dir, const std::string& where, Figures& fig) {
  const fs::path library = dir / "velora.db";
  if (!safety_is_healthy(library)) {
    auto again = safety_recover(library, *timeutil_parse_iso("2030-01-03T08:00:05+00:00", 0));
    if (!again.ok()) fig.notes.push_back(where + ": the next recovery failed: " + again.error().display());
  }
  {
    auto lib = library_open(library, "1.7.6");
    if (!lib.ok()) {
      ++fig.failed_opens;
      fig.notes.push_back(where + ": open failed: " + lib.error().display());
      return;
    }
    auto n = (*lib)->conn.query_int("SELECT count(*) FROM tasks");
    if (!n.ok() || *n != kSnapshotTasks) fig.notes.push_back(where + ": the snapshot was not restored");
  }
  int garbage_copies = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "velora.db" || name == "backups") continue;
    if (name.starts_with("velora.db.damaged-") && read_file(entry.path()) == kGarbage) {
      ++garbage_copies;
      continue;
    }
    ++fig.side_files;
    fig.notes.push_back(where + ": side file " + name);
  }
  if (garbage_copies != 1) {
    ++fig.rows_lost;
    fig.notes.push_back(where + ": " + std::to_string(garbage_copies) + " copies of the damaged file");
  }
}

void prepare_garbage(const fs::path& dir) {
  prepare(dir);
  for (const char* side : {"-wal", "-shm"}) fs::remove(dir / ("velora.db" + std::string(side)));
  write_file(dir / "velora.db", kGarbage);
}

using Inspect = std::function<void(const fs::path& dir, const std::string& where, Figures& fig)>;

// Runs `op` on copies of the folder `make` fills, killed at each of its file-changing calls in
// turn, and inspects what each kill left.
Figures kill_everywhere(const std::function<void(const fs::path&)>& make, const std::vector<std::string>& op,
                        const Inspect& look) {
  TempDir tmp;
  const fs::path fixture = tmp / "fixture";
  fs::create_directories(fixture);
  make(fixture);
  const auto counts = call_counts(fixture, op, tmp);
  std::vector<std::pair<std::string, int>> points;
  for (const char* kind : kKinds) {
    const auto found = counts.find(kind);
    for (int at : points_of(found == counts.end() ? 0 : found->second)) points.emplace_back(kind, at);
  }
  // Each point works in a folder of its own, so a few run at once; the figures add up in order.
  std::vector<Figures> each(points.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < points.size(); i = next++) {
      const auto& [kind, at] = points[i];
      const std::string where = kind + " #" + std::to_string(at);
      const fs::path dir = tmp / ("run-" + kind + "-" + std::to_string(at));
      fs::copy(fixture, dir, fs::copy_options::recursive);
      std::vector<std::string> args = op;
      args.insert(args.begin() + 1, (dir / "velora.db").string());
      const Exit run =
          run_helper(args, shim({"ORVANE_KILL_KIND=" + kind, "ORVANE_KILL_AT=" + std::to_string(at)}));
      Figures& fig = each[i];
      if (!run.killed && run.code != 0) fig.notes.push_back(where + ": the helper failed");
      ++fig.points;
      look(dir, where, fig);
      fs::remove_all(dir);
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  Figures fig;
  for (const auto& one : each) {
    fig.points += one.points;
    fig.rows_lost += one.rows_lost;
    fig.side_files += one.side_files;
    fig.token_files += one.token_files;
    fig.failed_opens += one.failed_opens;
    fig.notes.insert(fig.notes.end(), one.notes.begin(), one.notes.end());
  }
  return fig;
}

// `least`: kill points the operation has at the least (each counted call is one).
void report(const char* what, const Figures& fig, int least = 21) {
  std::cout << what << ": " << fig.points << " kill points, " << fig.rows_lost << " rows lost, " << fig.side_files
            << " side files left, " << fig.token_files << " files with the token, " << fig.failed_opens
            << " failed opens\n";
  for (const auto& note : fig.notes) ADD_FAILURE() << note;
  EXPECT_GE(fig.points, least);
  EXPECT_EQ(fig.rows_lost, 0);
  EXPECT_EQ(fig.side_files, 0);
  EXPECT_EQ(fig.token_files, 0);
  EXPECT_EQ(fig.failed_opens, 0);
}

Figures kill_everywhere(const std::vector<std::string>& op, bool recovery) {
  return kill_everywhere([](const fs::path& dir) { prepare(dir); }, op,
                         [recovery](const fs::path& dir, const std::string& where, Figures& fig) {
                           inspect(dir, recovery, where, fig);
                         });
}

TEST(SafetyCrash, SnapshotKilledAtAnyStep) {
  report("snapshot", kill_everywhere({"snapshot", "2030-01-02T09:00:00+00:00"}, false));
}

TEST(SafetyCrash, RecoveryKilledAtAnyStep) {
  report("recovery", kill_everywhere({"recover", "2030-01-03T08:00:00+00:00"}, true));
}

TEST(SafetyCrash, RecoveryOfAGarbageFileKilledAtAnyStep) {
  report("garbage recovery", kill_everywhere(prepare_garbage, {"recover", "2030-01-03T08:00:00+00:00"}, inspect_garbage),
         10);
}

// An older library's first open makes its pre-upgrade copy. Whatever a kill leaves, no file of
// the copy (finished, work file or journal) holds the calendar address, before the next start
// looks at it; that start upgrades the library with every row and leaves one clean copy.
void inspect_upgrade(const fs::path& dir, const std::string& where, Figures& fig) {
  constexpr const char* kAddressToken = "secret-token";  // in the fixture's feed address
  const std::string copy_prefix = "velora.db.pre-";
  auto look_for_token = [&](const std::string& when) {
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(copy_prefix) && read_file(entry.path()).find(kAddressToken) != std::string::npos) {
        ++fig.token_files;
        fig.notes.push_back(where + ": address in " + name + " " + when);
      }
    }
  };
  look_for_token("after the kill");
  {
    auto lib = open_as_next_start(dir, where, fig);
    if (!lib) return;
    auto version = lib->conn.query_int("PRAGMA user_version");
    auto tasks = lib->conn.query_int("SELECT count(*) FROM tasks");
    if (!version.ok() || *version != kSchemaVersion) fig.notes.push_back(where + ": not upgraded");
    if (!tasks.ok() || *tasks != 2) {
      ++fig.rows_lost;
      fig.notes.push_back(where + ": rows lost");
    }
  }
  look_for_token("after the next open");
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "velora.db" && name != "velora.db.pre-1.7-schema3.bak") {
      ++fig.side_files;
      fig.notes.push_back(where + ": side file " + name);
    }
  }
  if (task_count(dir / "velora.db.pre-1.7-schema3.bak") != 2) fig.notes.push_back(where + ": no whole pre-upgrade copy");
}

TEST(SafetyCrash, PreUpgradeCopyKilledAtAnyStep) {
  report("pre-upgrade copy",
         kill_everywhere([](const fs::path& dir) { orvane::testing::make_database_from_fixture(dir / "velora.db",
                                                                                             "schema-v3.sql"); },
                         {"open-loop", "1"}, inspect_upgrade));
}

TEST(SafetyCrash, SnapshotsSucceedWhileAnotherProcessOpensTheLibrary) {
  TempDir tmp;
  prepare(tmp.path());
  const std::string lib = (tmp / "velora.db").string();
  const pid_t snapshots = spawn_helper({"snapshot-loop", lib, "12"});
  const pid_t opens = spawn_helper({"open-loop", lib, "40"});
  EXPECT_EQ(wait_helper(snapshots).code, 0);
  EXPECT_EQ(wait_helper(opens).code, 0);
  EXPECT_EQ(safety_list_snapshots(lib).size(), 13u);  // the prepared one and twelve new
}

}  // namespace
}  // namespace orvane

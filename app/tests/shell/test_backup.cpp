// The backup module over a real library: key order, the written files (whole or not at all,
// under a kill at every file change, a second writer and a full volume), the proposed name,
// hostile files, pipes and devices, the shape of the lists and the import as one undo step.
#include <gtest/gtest.h>

#include <kill_points.h>
#include <scratch_disk.h>
#include <waiting_pipe.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>
#include <test_locations.h>

#include "seam/store.h"
#include "shell/backup.h"
#include "shell/file_io.h"
#include "shell/settings_file.h"
#include "tests/rules/test_timefmt_support.h"
#include "tests/support/test_store_support.h"

namespace {

namespace fs = std::filesystem;
using backup::Json;
using app_testing::read_file;
using app_testing::write_file;

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The copies saves left in `folder`, by the name they give them.
std::vector<std::string> left_copies(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(file_io::COPY_MARK) != std::string::npos) out.push_back(name);
  }
  return out;
}

class Backup : public store_testing::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store = std::make_unique<store::Store>();
  }
  void TearDown() override {
    store.reset();
    StoreFixture::TearDown();
  }

 public:
  models::Task add(const std::string& title) {
    store::NewTask t;
    t.genre_id = store->genres().front().id;
    t.title = title;
    t.minutes = 20;
    return store->add_task(t);
  }

  app_testing::ScopedTz tz_{"UTC"};
  timefmt_testing::ScopedClock clock_{"2025-03-04T10:00:00+00:00"};
  std::unique_ptr<store::Store> store;
};

TEST_F(Backup, TheObjectFormKeepsTheExportersOrderAtEveryLevel) {
  add("Ordered");
  const Json data = backup::export_dict(*store);
  auto keys = [](const Json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
  };
  auto expect_order = [&](const Json& object, auto expected) {
    std::vector<std::string> in_order;
    for (std::string_view key : expected)
      if (object.contains(std::string(key))) in_order.emplace_back(key);
    EXPECT_EQ(keys(object), in_order);
  };
  expect_order(data, backup::_EXPORT_KEYS);
  expect_order(data.at("meta"), backup::_META_KEYS);
  const Json& list = data.at("lists").at(0);
  expect_order(list, backup::_LIST_KEYS);
  expect_order(list.at("tasks").at(0), backup::_TASK_KEYS);

  const Json sorted = Json::parse(R"({"lists": [{"tasks": [{"strikes": [{"id": "s", "created_at": "c", "x": 1}],
      "title": "t", "id": "i"}], "name": "n", "id": "l"}], "meta": {"theme": null, "odd": 1}, "format": "f"})");
  const Json ordered = backup::_ordered(sorted);
  EXPECT_EQ(ordered.dump(), R"({"format":"f","lists":[{"id":"l","name":"n","tasks":[{"id":"i","title":"t",)"
                            R"("strikes":[{"id":"s","created_at":"c"}]}]}],"meta":{"theme":null}})");
  EXPECT_THROW(backup::_ordered(Json::parse(R"({"lists": []})")), orvane_core::KeyError);
}

TEST_F(Backup, WritesTheKindAskedForAndReplacesTheFileWhole) {
  add("Caf\u00e9 visit");
  struct Row {
    const char* kind;
    bool markdown;
  };
  for (const Row row : {Row{"markdown", true}, Row{"json", false}, Row{"", false}, Row{"pdf", false}}) {
    SCOPED_TRACE(row.kind);
    const fs::path target = dir.file("out");
    write_file(target, std::string(100000, '~'));  // longer than the export: nothing of it may stay
    EXPECT_EQ(backup::write_export(*store, target, row.kind), target);
    const std::string text = read_file(target);
    EXPECT_EQ(text.starts_with("# Orvane backup"), row.markdown);
    EXPECT_TRUE(text.ends_with("\n"));
    EXPECT_FALSE(text.ends_with("\n\n"));
    EXPECT_EQ(text.find('~'), std::string::npos);
    if (!row.markdown) {
      EXPECT_NE(text.find("Caf\u00e9 visit"), std::string::npos);  // UTF-8, not escaped
    }
  }
  EXPECT_THROW(backup::write_export(*store, dir.file("missing") / "out.json"), file_io::FileError);
  EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST_F(Backup, AFailedWriteLeavesTheOldFileAsItWas) {
  const fs::path target = dir.file("b.orvane.json");
  write_file(target, "old backup");
  {
    // A disk that fills up halfway, for root as for anyone: the process may not grow a file past
    // 64 KiB, and the write fails instead of ending the process.
    struct Limit {
      rlimit saved{};
      void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
      Limit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 64 << 10;
        setrlimit(RLIMIT_FSIZE, &small);
      }
      ~Limit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, handler);
      }
    } limit;
    EXPECT_THROW(file_io::write_replacing(target, std::string(1 << 20, 'n')), file_io::FileError);
  }
  EXPECT_EQ(read_file(target), "old backup");
  // A target that is a folder is refused with its name.
  fs::create_directories(dir.file("folder.json"));
  try {
    file_io::write_replacing(dir.file("folder.json"), "x");
    ADD_FAILURE() << "written";
  } catch (const file_io::FileError& e) {
    EXPECT_NE(std::string(e.what()).find("folder.json"), std::string::npos) << e.what();
  }
}

TEST_F(Backup, AKilledWriterOrASecondOneNeverLeavesAPartFile) {
  const fs::path target = dir.file("shared.json");
  write_file(target, "old");
  const std::string big(32 << 20, 'n');
  // A writer killed at a random moment of its writes: the old file or a whole new one.
  for (int delay_ms : {0, 5, 30}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) file_io::write_replacing(target, big);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string now = read_file(target);
    EXPECT_TRUE(now == "old" || now == big) << delay_ms << " ms: " << now.size() << " bytes";
  }
  // Two writers at once: one of the two texts, whole.
  const std::string a(8 << 20, 'a'), b(8 << 20, 'b');
  std::thread first([&] { for (int i = 0; i < 4; ++i) file_io::write_replacing(target, a); });
  std::thread second([&] { for (int i = 0; i < 4; ++i) file_io::write_replacing(target, b); });
  first.join();
  second.join();
  const std::string last = read_file(target);
  EXPECT_TRUE(last == a || last == b);
}

// A volume that fills up refuses the save with the system's reason, whatever the size, and the
// old file stays whole with no copy beside it; a save that fits is whole.
TEST_F(Backup, ASaveOntoAFullVolumeIsRefusedWithTheSystemsReason) {
  tests_support::ScratchDisk disk(dir.file("volume"), "size=64k");
  if (!disk.mounted()) {
    std::cout << "the full volume is skipped: " << disk.why() << "\n";
    GTEST_SKIP() << disk.why();
  }
  const fs::path target = disk.path() / "b.orvane.json";
  write_file(target, "old");
  // Full but for one page.
  write_file(disk.path() / "spare", std::string(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), 's'));
  disk.fill();
  fs::remove(disk.path() / "spare");
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  struct Row {
    std::size_t size;
    bool fits;
  };
  for (const Row row : {Row{100, true}, Row{page, true}, Row{page + 1, false}, Row{11495, false}, Row{5 * page, false},
                        Row{200000, false}}) {
    SCOPED_TRACE(row.size);
    const std::string bytes(row.size, 'n');
    if (row.fits) {
      file_io::write_replacing(target, bytes);
      EXPECT_EQ(read_file(target), bytes);
      file_io::write_replacing(target, "old");
    } else {
      try {
        file_io::write_replacing(target, bytes);
        ADD_FAILURE() << "reported as saved";
      } catch (const file_io::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("b.orvane.json\u201D: No space left on device"), std::string::npos)
            << e.what();
      }
      EXPECT_EQ(read_file(target), "old");
    }
    EXPECT_TRUE(left_copies(disk.path()).empty());
  }
  // The export of a small library is such a save, onto a volume with no page left.
  disk.fill();
  add("On a full disk");
  EXPECT_THROW(backup::write_export(*store, target), file_io::FileError);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_TRUE(left_copies(disk.path()).empty());
}

// A pipe with no writer, a device that never ends, a folder: refused at once with the reason, by
// every reader of a file the person picks.
TEST_F(Backup, APipeADeviceOrAFolderIsRefusedAtOnce) {
  tests_support::WaitingPipe pipe(dir.file("pipe.json"));
  ASSERT_TRUE(pipe.made());
  fs::create_directories(dir.file("folder.json"));
  struct Row {
    fs::path path;
    const char* reason;
  };
  const std::vector<Row> rows = {{pipe.path(), "it is a named pipe, not a file"},
                                 {"/dev/zero", "it is a device, not a file"},
                                 {dir.file("folder.json"), "it is a folder, not a file"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.string());
    const std::string says = "Couldn't read \u201C" + row.path.string() + "\u201D: " + row.reason;
    const std::vector<std::function<void()>> readers = {
        [&] { file_io::read_limited(row.path, 4096); },
        [&] { settings_transfer::read_limited(row.path); },
        [&] { backup::load_backup(row.path, 1 << 20); },
    };
    for (const auto& read : readers) {
      try {
        read();
        ADD_FAILURE() << "read";
      } catch (const file_io::FileError& e) {
        EXPECT_EQ(e.what(), says);
      }
    }
  }
  EXPECT_FALSE(pipe.rescued()) << "a reader waited on the pipe";
}

namespace {

struct SaveRun {
  bool crashed = false;
  int code = -1;
};

// One save of `bytes` bytes over `target` in the shell's probe, the core tests' shim preloaded.
SaveRun save_in_probe(const fs::path& target, std::size_t bytes, const QStringList& shim_env) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LD_PRELOAD", ORVANE_KILL_SHIM);
  env.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
  for (const QString& item : shim_env) env.insert(item.section('=', 0, 0), item.section('=', 1));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(ORVANE_SHELL_PROBE, {"save", QString::fromStdString(target.string()), QString::number(bytes)});
  SaveRun run;
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  run.crashed = p.exitStatus() == QProcess::CrashExit;
  run.code = p.exitCode();
  return run;
}

}  // namespace

// Killed at each file-changing call of a save: the old file or the whole new one, never a part;
// a copy the kill left beside it is removed by the next save into that folder.
TEST_F(Backup, ASaveKilledAtAnyFileChangeLeavesAWholeFileAndItsCopyGoesAtTheNextSave) {
  const fs::path folder = dir.file("saves");
  fs::create_directories(folder);
  const fs::path target = folder / "b.orvane.json";
  const std::size_t size = 3 * 65536 + 5;  // more than one write
  write_file(target, "old");
  const fs::path counts_file = dir.file("counts.txt");
  ASSERT_EQ(save_in_probe(target, size, {"ORVANE_KILL_COUNTS=" + QString::fromStdString(counts_file.string())}).code,
            0);
  std::map<std::string, int> counts = tests_support::read_kill_counts(counts_file);
  ASSERT_GT(counts["write"], 0);
  ASSERT_GT(counts["fsync"], 0);
  ASSERT_EQ(counts["rename"], 1);
  int kills = 0, copies_left = 0;
  for (const auto& [kind, n] : counts) {
    for (int at = 1; at <= n; ++at) {
      SCOPED_TRACE(kind + " " + std::to_string(at) + " of " + std::to_string(n));
      write_file(target, "old");
      const SaveRun run = save_in_probe(target, size,
                                        {"ORVANE_KILL_KIND=" + QString::fromStdString(kind),
                                         "ORVANE_KILL_AT=" + QString::number(at)});
      ASSERT_TRUE(run.crashed) << "exited " << run.code;
      ++kills;
      const std::string now = read_file(target);
      EXPECT_TRUE(now == "old" || now == std::string(size, 'n')) << now.size() << " bytes";
      copies_left += static_cast<int>(left_copies(folder).size());
      file_io::write_replacing(folder / "other.json", "x");
      EXPECT_TRUE(left_copies(folder).empty());
    }
  }
  EXPECT_GT(kills, 0);
  EXPECT_GT(copies_left, 0);  // a kill before the rename leaves one, and it went
}

// A copy is swept only while no other save writes into the folder: its writer holds the folder
// shared, and the sweep needs it alone.
TEST_F(Backup, ACopyASaveIsStillWritingIsNotSwept) {
  const fs::path folder = dir.file("busy");
  fs::create_directories(folder);
  const std::string copy = std::string(".other.json") + std::string(file_io::COPY_MARK) + "abc123";
  write_file(folder / copy, "being written");
  {
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    file_io::write_replacing(folder / "mine.json", "mine");
    EXPECT_EQ(left_copies(folder), std::vector<std::string>{copy});
    ::close(held);
  }
  file_io::write_replacing(folder / "mine.json", "mine again");
  EXPECT_TRUE(left_copies(folder).empty());
  EXPECT_EQ(read_file(folder / "mine.json"), "mine again");
}

TEST_F(Backup, TheProposedNameCarriesTheLocalDate) {
  app_testing::ScopedTz berlin("Europe/Berlin");
  // 00:30 in Berlin while it is still March 4 in UTC.
  timefmt_testing::ScopedClock after_midnight("2025-03-05T00:30:00+01:00");
  EXPECT_EQ(backup::default_export_name("json"), "Orvane-backup-2025-03-05.orvane.json");
  EXPECT_EQ(backup::default_export_name(), "Orvane-backup-2025-03-05.orvane.json");
  EXPECT_EQ(backup::default_export_name("markdown"), "Orvane-backup-2025-03-05.md");
  EXPECT_EQ(backup::default_export_name("md"), "Orvane-backup-2025-03-05.orvane.json");
}

TEST_F(Backup, HostileFilesAreRefusedWithAReason) {
  const std::string good = backup::export_json_text(*store);
  struct Row {
    const char* what;
    std::string bytes;
    std::string says;  // a part of the message
  };
  std::string two = good;
  two.replace(two.find("\"format_version\": 1"), 19, "\"format_version\": 2");
  const std::vector<Row> rows = {
      {"byte-order mark", "\xEF\xBB\xBF" + good, "byte-order mark"},
      {"not JSON", "hello", "isn't readable JSON"},
      {"NUL", std::string("{\0}", 3), "isn't readable JSON"},
      {"not UTF-8", "{\"a\": \"\xC3\x28\"}", "UTF-8"},
      {"an overlong form", "{\"a\": \"\xC0\xAF\"}", "UTF-8"},
      {"an array", "[]", "Backup file is not a Orvane JSON object"},
      {"version 2", two, "This backup is newer (v2) than this app supports"},
      {"NaN", "{\"format\": \"velora-backup\", \"x\": NaN}", "isn't readable JSON"},
      {"Infinity", "{\"format\": \"velora-backup\", \"x\": -Infinity}", "isn't readable JSON"},
      {"200 levels", "{\"format\": \"velora-backup\", \"x\": " + nested(199) + "}", "nested more than 127 levels"},
      {"513 levels", nested(513), "nested more than 127 levels"},
      {"huge number", "{\"format\": \"velora-backup\", \"format_version\": 1e999, \"lists\": []}", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path file = dir.file("hostile.json");
    write_file(file, row.bytes);
    try {
      backup::load_backup(file, 1 << 20);
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(row.says), std::string::npos) << e.what();
    }
  }
  // Nesting without end is refused before it is built, far below the stack's depth.
  write_file(dir.file("deep.json"), nested(200000));
  EXPECT_THROW(backup::load_backup(dir.file("deep.json"), 1 << 20), orvane_core::ValueError);

  // The read stops one byte past the limit, however large the file.
  write_file(dir.file("big.json"), std::string(5000, ' ') + good);
  try {
    backup::load_backup(dir.file("big.json"), 4096);
    ADD_FAILURE() << "loaded";
  } catch (const orvane_core::ValueError& e) {
    EXPECT_STREQ(e.what(), "This file is too large to be a Orvane backup.");
  }
  EXPECT_EQ(file_io::read_limited(dir.file("big.json"), 4096).size(), 4097u);
  EXPECT_THROW(backup::load_backup(dir.file("absent.json"), 4096), file_io::FileError);
}

TEST_F(Backup, TheListsShapeAndCounts) {
  struct Row {
    const char* lists;  // the value of "lists", or nullptr for none
    std::optional<std::pair<int, int>> counts;
    const char* refusal = "Its lists aren't in the shape a Orvane backup has.";
  };
  const char* missing = "Backup is missing lists";
  const std::vector<Row> rows = {
      {nullptr, std::nullopt, missing},
      {"null", std::nullopt, missing},
      {"false", std::nullopt, missing},
      {"0", std::nullopt, missing},
      {R"("")", std::nullopt, missing},
      {"[]", std::pair{0, 0}},
      {R"([{"tasks": [{}]}])", std::pair{1, 1}},
      // Absent or false-like tasks count none, the empty text among them.
      {R"([{}, {"tasks": null}, {"tasks": false}, {"tasks": 0}, {"tasks": ""}, {"tasks": []}, {"tasks": [{}, {}]}])",
       std::pair{7, 2}},
      {R"({"a": 1})", std::nullopt, missing},
      {R"([5])", std::nullopt},
      {R"([{"tasks": {"a": 1}}])", std::nullopt},
      {R"([{"tasks": "some"}])", std::nullopt},
      {R"([{"tasks": 7}])", std::nullopt},
      {R"("lists")", std::nullopt, missing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lists ? row.lists : "(absent)");
    Json data = Json{{"format", "velora-backup"}};
    if (row.lists) data["lists"] = Json::parse(row.lists);
    write_file(dir.file("shape.json"), data.dump());
    if (row.counts) {
      const backup::Counts counts = backup::load_backup(dir.file("shape.json"), 1 << 20).counts;
      EXPECT_EQ(counts.lists, row.counts->first);
      EXPECT_EQ(counts.tasks, row.counts->second);
    } else {
      try {
        backup::load_backup(dir.file("shape.json"), 1 << 20);
        ADD_FAILURE() << "accepted";
      } catch (const orvane_core::ValueError& e) {
        EXPECT_STREQ(e.what(), row.refusal);
      }
    }
  }
}

TEST_F(Backup, AnImportIsOneUndoStepAndAWrongModeSendsNothing) {
  const auto kept = add("Kept");
  const fs::path file = dir.file("b.orvane.json");
  backup::write_export(*store, file);
  add("After the backup");
  store_testing::SignalLog log(*store);

  for (const char* mode : {"Replace", "MERGE", ""}) {
    try {
      backup::import_backup(*store, backup::load_backup(file, 1 << 20), mode);
      ADD_FAILURE() << mode;
    } catch (const orvane_core::ValueError& e) {
      EXPECT_STREQ(e.what(), "mode must be replace or merge");
    }
  }
  EXPECT_TRUE(log.take().empty());

  const backup::ImportResult merged = backup::import_backup(*store, backup::load_backup(file, 1 << 20), "merge");
  EXPECT_EQ(merged.mode, "merge");
  EXPECT_EQ(merged.tasks, 0);
  EXPECT_EQ(merged.skipped_tasks, 1);
  EXPECT_EQ(log.take(), (store_testing::Names{"genres_changed", "tasks_changed", "changed"}));

  const backup::ImportResult replaced = backup::import_backup(*store, backup::load_backup(file, 1 << 20));
  EXPECT_EQ(replaced.mode, "replace");
  EXPECT_EQ(replaced.tasks, 1);
  EXPECT_EQ(store->tasks().size(), 1u);
  EXPECT_EQ(store->tasks().front().id, kept.id);
  EXPECT_EQ(store->undo_label(), "Import backup");
  store->undo();
  EXPECT_EQ(store->tasks().size(), 2u);
}

}  // namespace

// A local copy prunes its change log after its own commands, and a backlog beyond what one
// command prunes off the window's thread: after thousands of ticks and several imports of
// thousands of tasks, with the window reading as it does after changes, the log holds a few
// thousand rows at most.
TEST_F(Backup, ALocalCopysChangeLogStaysBoundedThroughTicksAndImports) {
  std::vector<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(add("Task " + std::to_string(i)).id);
  const fs::path file = dir.file("many.orvane.json");
  backup::write_export(*store, file);
  const auto logged_rows = [&] {
    return std::get<std::int64_t>(store->_conn()->query("SELECT count(*) FROM change_log").at(0)[0]);
  };
  store->listing();
  for (int i = 0; i < 2500; ++i) {
    store->toggle_complete(ids[static_cast<std::size_t>(i % 40)]);
    if (i % 8 == 0) store->listing();
  }
  store->listing();
  store->toggle_complete(ids[0]);
  EXPECT_LT(logged_rows(), 3500);
  for (int round = 0; round < 2; ++round) {
    backup::import_backup(*store, backup::load_backup(file, std::size_t{64} << 20));
    store->listing();
  }
  store->toggle_complete(ids[1]);
  store->_wait_for_log_prune();
  EXPECT_LT(logged_rows(), 3500) << "an import's rows go after the next command";
}

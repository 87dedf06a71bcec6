// Commands committed while a merge runs leave their wait for the disk to the merge; a VFS that
// wraps the default one records every write and sync of the log, so the test sees whether
// each of them is on the disk by the time the merge has ended.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "core/store/file_turns.h"
#include "sync_test_support.h"

namespace orvane::testing {
namespace {

// The log's writes and syncs, numbered in the order they happened.
struct LogRecord {
  std::mutex mu;
  std::uint64_t next = 0;
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> last;  // file -> last write, last sync

  void note(const std::string& file, bool sync) {
    std::lock_guard<std::mutex> lock(mu);
    auto& [write_at, sync_at] = last[file];
    (sync ? sync_at : write_at) = ++next;
  }
  // Whether something written to the log is not yet on the disk.
  bool unsynced(const std::string& file) {
    std::lock_guard<std::mutex> lock(mu);
    const auto it = last.find(file);
    return it != last.end() && it->second.first > it->second.second;
  }
};

LogRecord& record() {
  static LogRecord r;
  return r;
}

struct CountingFile {
  sqlite3_file base;
  sqlite3_file* real;
  const char* log_name;  // set for a write-ahead log only
};

sqlite3_vfs* real_vfs = nullptr;
sqlite3_io_methods counting_methods{};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }

int counting_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = reinterpret_cast<CountingFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->log_name = (flags & SQLITE_OPEN_WAL) ? name : nullptr;
  const int rc = real_vfs->xOpen(real_vfs, name, f->real, flags, out_flags);
  if (rc != SQLITE_OK || !f->real->pMethods) {
    f->base.pMethods = nullptr;
    return rc;
  }
  static std::once_flag once;
  std::call_once(once, [&] {
    const sqlite3_io_methods* m = f->real->pMethods;
    counting_methods = *m;
    counting_methods.xClose = [](sqlite3_file* g) {
      sqlite3_file* r = real_of(g);
      return r->pMethods->xClose(r);
    };
    counting_methods.xRead = [](sqlite3_file* g, void* p, int n, sqlite3_int64 at) {
      return real_of(g)->pMethods->xRead(real_of(g), p, n, at);
    };
    counting_methods.xWrite = [](sqlite3_file* g, const void* p, int n, sqlite3_int64 at) {
      auto* c = reinterpret_cast<CountingFile*>(g);
      if (c->log_name) record().note(c->log_name, false);
      return c->real->pMethods->xWrite(c->real, p, n, at);
    };
    counting_methods.xTruncate = [](sqlite3_file* g, sqlite3_int64 size) {
      return real_of(g)->pMethods->xTruncate(real_of(g), size);
    };
    counting_methods.xSync = [](sqlite3_file* g, int flags) {
      auto* c = reinterpret_cast<CountingFile*>(g);
      const int rc = c->real->pMethods->xSync(c->real, flags);
      if (c->log_name && rc == SQLITE_OK) record().note(c->log_name, true);
      return rc;
    };
    counting_methods.xFileSize = [](sqlite3_file* g, sqlite3_int64* size) {
      return real_of(g)->pMethods->xFileSize(real_of(g), size);
    };
    counting_methods.xLock = [](sqlite3_file* g, int l) { return real_of(g)->pMethods->xLock(real_of(g), l); };
    counting_methods.xUnlock = [](sqlite3_file* g, int l) { return real_of(g)->pMethods->xUnlock(real_of(g), l); };
    counting_methods.xCheckReservedLock = [](sqlite3_file* g, int* out) {
      return real_of(g)->pMethods->xCheckReservedLock(real_of(g), out);
    };
    counting_methods.xFileControl = [](sqlite3_file* g, int op, void* arg) {
      return real_of(g)->pMethods->xFileControl(real_of(g), op, arg);
    };
    counting_methods.xSectorSize = [](sqlite3_file* g) { return real_of(g)->pMethods->xSectorSize(real_of(g)); };
    counting_methods.xDeviceCharacteristics = [](sqlite3_file* g) {
      return real_of(g)->pMethods->xDeviceCharacteristics(real_of(g));
    };
    counting_methods.xShmMap = [](sqlite3_file* g, int region, int size, int extend, void volatile** out) {
      return real_of(g)->pMethods->xShmMap(real_of(g), region, size, extend, out);
    };
    counting_methods.xShmLock = [](sqlite3_file* g, int offset, int n, int flags) {
      return real_of(g)->pMethods->xShmLock(real_of(g), offset, n, flags);
    };
    counting_methods.xShmBarrier = [](sqlite3_file* g) { real_of(g)->pMethods->xShmBarrier(real_of(g)); };
    counting_methods.xShmUnmap = [](sqlite3_file* g, int del) {
      return real_of(g)->pMethods->xShmUnmap(real_of(g), del);
    };
    counting_methods.xFetch = [](sqlite3_file* g, sqlite3_int64 at, int n, void** out) {
      return real_of(g)->pMethods->xFetch(real_of(g), at, n, out);
    };
    counting_methods.xUnfetch = [](sqlite3_file* g, sqlite3_int64 at, void* p) {
      return real_of(g)->pMethods->xUnfetch(real_of(g), at, p);
    };
  });
  f->base.pMethods = &counting_methods;
  return rc;
}

sqlite3_vfs& counting_vfs() {
  static sqlite3_vfs vfs = [] {
    real_vfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *real_vfs;
    v.zName = "counting";
    v.szOsFile = static_cast<int>(sizeof(CountingFile)) + real_vfs->szOsFile;
    v.pNext = nullptr;
    v.xOpen = counting_open;
    return v;
  }();
  return vfs;
}

class MergeDurability : public SyncTest {
 protected:
  // Registered before the fixture opens the library, so every connection of the test counts.
  MergeDurability() { sqlite3_vfs_register(&counting_vfs(), 1); }
  ~MergeDurability() override {
    lib.reset();
    sqlite3_vfs_unregister(&counting_vfs());
    if (real_vfs) sqlite3_vfs_register(real_vfs, 1);
  }
  std::string log_file() const { return lib->path.string() + "-wal"; }
};

// For each way a merge ends, a command committed while it ran is on the disk by the time it has
// ended: a last step that writes, one that changes no page, and a merge that fails.
TEST_F(MergeDurability, ACommandDuringAMergeIsOnTheDiskWhenTheMergeEnds) {
  ScopedTz tz("UTC");
  apply({{"inbox", inbox_rows("tasks", {pulled_task("p0", "2026-02-01T10:00:00.000Z", "p0")})}});
  enum class End { Writes, ChangesNothing, Fails };
  struct Case {
    End end;
    const char* cursor;  // the same as the one before changes no page of the last step
  };
  int pulled = 0;
  for (const Case& c : {Case{End::Writes, "2026-02-02T10:00:00.000Z"}, Case{End::ChangesNothing, "2026-02-02T10:00:00.000Z"},
                        Case{End::Fails, "2026-02-03T10:00:00.000Z"}}) {
    const End end = c.end;
    SCOPED_TRACE(static_cast<int>(end));
    Json inbox = Json::object();
    // Without rows the merge waits at the hold right before its last step, after it synced the
    // log of its own steps.
    if (end == End::Writes) {
      Json rows = Json::array();
      for (int i = 0; i < 2; ++i, ++pulled)
        rows.push_back(pulled_task("p" + std::to_string(pulled + 1), c.cursor, "pulled"));
      inbox = inbox_rows("tasks", rows);
    }
    inbox["cursors"] = {{"tasks", c.cursor}};
    // The merge's last step fails where it stores the cursors.
    if (end == End::Fails)
      exec("CREATE TRIGGER refuse_cursors BEFORE UPDATE ON meta WHEN NEW.key = 'sync_cursors' "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    hold_merges(true);
    std::atomic<bool> unsynced_at_end{true};
    MergeOnWorker merge(lib->path, {{"inbox", inbox}, {"step_rows", 1}},
                        [&] { unsynced_at_end = record().unsynced(log_file()); });
    wait_for_held_merge();
    add_task("typed during the merge");
    const bool left_to_the_merge = record().unsynced(log_file());
    hold_merges(false);
    EXPECT_TRUE(left_to_the_merge) << "the command waited for the disk itself";
    const std::string failure = merge.join();
    EXPECT_EQ(failure.empty(), end != End::Fails) << failure;
    EXPECT_FALSE(unsynced_at_end);
    if (end == End::Fails) exec("DROP TRIGGER refuse_cursors");
  }
}

// Commands that come one after another through a whole merge: each one, once acknowledged with
// no merge under way any more, is on the disk, including one that took its turn as the merge
// gave the turn back.
TEST_F(MergeDurability, ACommandAfterTheMergesEndWaitsForTheDiskItself) {
  ScopedTz tz("UTC");
  Json rows = Json::array();
  for (int i = 0; i < 60; ++i) rows.push_back(pulled_task("p" + std::to_string(i), "2026-02-01T10:00:00.000Z", "p"));
  std::atomic<bool> merged{false};
  std::atomic<int> after_end{0}, unsynced_after_end{0};
  std::thread typist([&] {
    auto attached = library_attach(lib->path, "9.9.9");
    ASSERT_TRUE(attached.ok());
    Library& other = **attached;
    const std::string args = json_write(Json{{"genre_id", personal()}, {"title", "typed"}});
    while (after_end < 20) {
      ASSERT_TRUE(lib_call(other, "add_task", args).ok());
      if (!merged) continue;
      ++after_end;
      if (record().unsynced(log_file())) ++unsynced_after_end;
    }
  });
  MergeOnWorker merge(lib->path, {{"inbox", inbox_rows("tasks", rows)}, {"step_rows", 3}}, [&] { merged = true; });
  EXPECT_EQ(merge.join(), "");
  typist.join();
  EXPECT_EQ(unsynced_after_end, 0);
}

}  // namespace
}  // namespace orvane::testing

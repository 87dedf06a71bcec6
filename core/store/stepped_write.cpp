#include "core/store/stepped_write.h"

#include <limits>

#include "core/store/change_log.h"

namespace orvane {

namespace {

// Past this many frames in the log, the long write folds it back between its steps (about
// 16 MB at the library's page size), off any turn: the log stays small and no other
// connection has a large checkpoint left to do after it.
constexpr std::int64_t kFoldFrames = 4096;

// Flushes the connection's write-ahead log to the disk without a commit: a failure is left to
// the commit that waits for the disk anyway.
void sync_log(Connection& conn) {
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) return;
  if (log && log->pMethods) (void)log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
}

}  // namespace

SteppedWrite::SteppedWrite(Library& lib, Limits limits) : lib_(lib), limits_(limits) {
  if (!lib_.turns) return;
  long_write_.emplace(*lib_.turns);
  leave_ = std::make_unique<FileTurns::Leave>(*lib_.turns);
}

SteppedWrite::~SteppedWrite() {
  roll_back();
  if (synchronous_) (void)lib_.conn.exec("PRAGMA synchronous=" + std::to_string(*synchronous_));
  if (steps_committed_ && !ended_) note_end_alone();
  end_long_write();
  turn_.give_back();
  // Readers leave its rows out until its object goes or writes again: the program's merge reads
  // the listing after its end on the same object and hands it over as it lands.
  if (leave_) lib_.long_write_leave = std::move(leave_);
}

void SteppedWrite::end_long_write() {
  if (!long_write_) return;
  if (!turn_.held()) turn_ = lib_.turns->take();
  long_write_.reset();
  const bool commands_left = lib_.turns->take_commits_left_to_long_write() > 0;
  if (commands_left || unsynced_steps_) sync_log(lib_.conn);
  unsynced_steps_ = false;
}

void SteppedWrite::note_end_alone() {
  if (lib_.turns && !turn_.held()) turn_ = lib_.turns->take();
  if (!lib_.conn.exec("BEGIN IMMEDIATE").ok()) return;
  if (change_log_note_long_end(lib_.conn).ok() && lib_.conn.exec("COMMIT").ok()) return;
  if (!sqlite3_get_autocommit(lib_.conn.handle())) (void)lib_.conn.exec("ROLLBACK");
}

void SteppedWrite::roll_back() {
  if (open_ && !sqlite3_get_autocommit(lib_.conn.handle())) (void)lib_.conn.exec("ROLLBACK");
  open_ = false;
}

Status SteppedWrite::begin_step() {
  if (lib_.turns) turn_ = lib_.turns->take();
  ORV_TRY(lib_.conn.exec("BEGIN IMMEDIATE"));
  open_ = true;
  auto logged = change_log_at(lib_.conn);
  if (!logged.ok()) {
    roll_back();
    return std::move(logged).error();
  }
  logged_before_ = *logged;
  started_ = std::chrono::steady_clock::now();
  units_ = 0;
  return {};
}

Status SteppedWrite::commit_step() {
  if (!open_) return {};
  // The step's rows in the change log are named its own in the same commit: a reader may leave
  // the whole long write out until it has ended.
  Status committed = change_log_note_long_step(lib_.conn, logged_before_);
  if (committed.ok()) committed = lib_.conn.exec("COMMIT");
  if (!committed.ok()) {
    roll_back();
    return committed;
  }
  open_ = false;
  steps_committed_ = true;
  if (synchronous_) unsynced_steps_ = true;
  return {};
}

Status SteppedWrite::begin() {
  ORV_ASSIGN(std::int64_t mode, lib_.conn.query_int("PRAGMA synchronous"));
  // The steps before the last need not wait for the disk: the last one's wait covers them.
  if (mode > 1) {
    ORV_TRY(lib_.conn.exec("PRAGMA synchronous=NORMAL"));
    synchronous_ = mode;
  }
  return begin_step();
}

Status SteppedWrite::before_unit() {
  const bool due = units_ > 0 && ((limits_.most_units != 0 && units_ >= limits_.most_units) ||
                                  (lib_.turns && lib_.turns->others_waiting()) ||
                                  std::chrono::steady_clock::now() - started_ >= limits_.budget);
  if (due) {
    ORV_TRY(commit_step());
    turn_.give_back();
    if (lib_.turns) {
      if (lib_.turns->log_frames() > kFoldFrames)
        sqlite3_wal_checkpoint_v2(lib_.conn.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lib_.turns->wait_while_held();
    }
    ORV_TRY(begin_step());
  }
  ++units_;
  return {};
}

Status SteppedWrite::begin_last() {
  ORV_TRY(commit_step());
  turn_.give_back();
  // What the steps logged reaches the disk now, off any turn, so that the last step's commit,
  // which waits for the disk in its turn, has little left to wait for while others wait on it.
  sync_log(lib_.conn);
  unsynced_steps_ = false;
  if (lib_.turns) lib_.turns->wait_while_held();
  if (synchronous_) {
    ORV_TRY(lib_.conn.exec("PRAGMA synchronous=" + std::to_string(*synchronous_)));
    synchronous_.reset();
  }
  return begin_step();
}

Status SteppedWrite::commit() {
  // Its end prunes a batch of the change log, as far as the readers have read, while others
  // wait for its turn: the rest is a backlog's, pruned in turns of its own. A prune that fails
  // leaves the rows to a later one.
  if (open_) (void)library_prune_change_log(lib_, kPruneBatch);
  if (open_) {
    Status ended = change_log_note_long_end(lib_.conn);
    if (!ended.ok()) {
      roll_back();
      return ended;
    }
  }
  ORV_TRY(commit_step());
  ended_ = true;
  return {};
}

}  // namespace orvane

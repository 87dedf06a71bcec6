// The writers of one library file inside this process take turns, in the order they asked: a
// command that may write waits for its turn, and a long write (a sync's merge) gives its turn up
// between bounded steps, so no writer waits behind it for longer than one step and none sits in
// SQLite's busy handler. Beside the turns lives what those writers share: how many commands have
// changed the file, whether a long write is under way (it checkpoints the log itself then), the
// journal of the rows they wrote (so a reader takes in what changed rather than everything), the
// rows a merge wrote (so an undo step recorded before them leaves them as pulled), and a hold
// that tests put on merges.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orvane {

class FileTurns {
 public:
  // A held turn; given back when it goes. A thread that holds one already nests.
  class Held {
   public:
    Held() = default;
    explicit Held(FileTurns* turns) : turns_(turns) {}
    Held(Held&& o) noexcept : turns_(std::exchange(o.turns_, nullptr)) {}
    Held& operator=(Held&& o) noexcept {
      if (this != &o) {
        give_back();
        turns_ = std::exchange(o.turns_, nullptr);
      }
      return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { give_back(); }
    void give_back();
    bool held() const { return turns_ != nullptr; }

   private:
    FileTurns* turns_ = nullptr;
  };

  // Waits until every thread that asked before has had its turn.
  Held take();
  // Whether another thread waits for a turn now.
  bool others_waiting() const { return waiting_.load(std::memory_order_relaxed) > 0; }
  // The number of the turn taken last: a later turn has a greater one.
  std::uint64_t turn_number() const { return turn_number_.load(std::memory_order_relaxed); }

  // Counts a command that changed the file.
  void note_write() { writes_.fetch_add(1, std::memory_order_relaxed); }
  std::uint64_t writes() const { return writes_.load(std::memory_order_relaxed); }

  // While one lives, the other connections of this process leave the log to the long write.
  class LongWrite {
   public:
    explicit LongWrite(FileTurns& turns) : turns_(&turns) { turns_->begin_long_write(); }
    LongWrite(const LongWrite&) = delete;
    LongWrite& operator=(const LongWrite&) = delete;
    ~LongWrite() { turns_->end_long_write(); }

   private:
    FileTurns* turns_;
  };
  bool long_write_under_way() const { return long_writes_.load() > 0; }
  // A command that committed without waiting for the disk because a long write was under way;
  // the long write's end waits for the disk on its behalf.
  void note_commit_left_to_long_write() { left_to_long_write_.fetch_add(1); }
  std::uint64_t take_commits_left_to_long_write() { return left_to_long_write_.exchange(0); }
  // The frames in the log after the last commit of any connection of this process.
  std::int64_t log_frames() const { return log_frames_.load(std::memory_order_relaxed); }

  // A row a merge wrote during the current turn.
  void note_pulled(std::string_view table, std::string id);
  // The number of the turn in which a merge last wrote the row; 0 when none did.
  std::uint64_t pulled_in(std::string_view table, const std::string& id) const;
  void forget_pulled();

  // ---- The journal: the rows of lists, tasks and strikes that this process's connections
  // wrote on the file, in order, each under a number (a row written in a transaction that was
  // rolled back is there too: a reader reads such a row again and finds it as it was).
  enum class Table : std::uint8_t { genres, tasks, strikes };
  struct Changed {
    bool whole = false;  // the journal no longer reaches back that far, or holds too much
    bool genres = false;
    std::vector<std::int64_t> tasks, strikes;  // row ids, each once
    std::uint64_t at = 0;                       // the number of the newest entry
    bool long_writes_left = false;              // rows of a long write were left out, as asked
    // When they were: the lists the long write under way added (row ids), which a reader of
    // the lists leaves out with its other rows.
    std::vector<std::int64_t> lists_added_by_long_write;
  };
  // The number of the newest entry; 0 before any.
  std::uint64_t journal_at() const;
  // What was written after entry `after`; whole when more than `most` task and strike rows.
  // With `leave_long_writes`, the rows a long write (a merge) wrote are left out: its reader
  // takes them in whole once it ends.
  Changed changed_after(std::uint64_t after, std::size_t most, bool leave_long_writes = false) const;
  // The commits of this process's connections on the file, all of them.
  std::uint64_t commits() const { return commits_.load(std::memory_order_relaxed); }
  // A checkpoint that restarted the log: the other connections see the file as changed (their
  // data version moves), so it counts as a commit of this process, not another program's.
  void note_log_restarted() { commits_.fetch_add(1, std::memory_order_relaxed); }
  // The row hook of every connection of the file.
  static void on_row_written(void* turns, int op, const char* db, const char* table, sqlite3_int64 rowid);

  // Tests: while held, a merge waits between its steps (without a turn).
  void hold_merges(bool on);
  int merges_at_hold() const;
  void wait_while_held();

  // What the log hook of one connection counts: every commit of the file in this process, and
  // those of the connection.
  struct CommitCount {
    FileTurns* turns = nullptr;
    std::uint64_t own = 0;
  };
  // The log hook of every connection of the file (its context a CommitCount): commits counted,
  // and the automatic checkpoint of a connection past a hundred frames, left to the long write
  // while one is under way.
  static int on_commit(void* count, sqlite3* db, const char* name, int frames);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t next_ticket_ = 0, serving_ = 0;
  std::thread::id holder_;
  int depth_ = 0;
  std::atomic<int> waiting_{0};
  std::atomic<std::uint64_t> turn_number_{0};
  std::atomic<std::uint64_t> writes_{0};
  std::atomic<int> long_writes_{0};
  std::atomic<std::uint64_t> left_to_long_write_{0};
  std::atomic<std::int64_t> log_frames_{0};
  // The rows merges wrote: each row's table and id one after another in one text, with the turn
  // it came in. Forgetting a hundred thousand of them frees two blocks, not a node per row; a
  // lookup, at an undo after a merge, sorts them once.
  struct PulledRow {
    std::size_t at = 0;
    std::uint32_t table_size = 0, id_size = 0;
    std::uint64_t turn = 0;
  };
  std::string pulled_text_;
  mutable std::vector<PulledRow> pulled_;
  mutable bool pulled_sorted_ = true;
  bool hold_ = false;
  int at_hold_ = 0;
  std::condition_variable hold_cv_;

  struct Entry {
    std::uint64_t number;
    Table table;
    std::int64_t rowid;
    bool by_long_write;
  };
  void begin_long_write();
  void end_long_write();
  std::thread::id long_writer_;  // under journal_mu_
  std::vector<std::int64_t> long_write_lists_;  // lists added by the long write under way, under journal_mu_
  mutable std::mutex journal_mu_;
  std::deque<Entry> journal_;
  std::uint64_t journal_at_ = 0;
  std::atomic<std::uint64_t> commits_{0};
};

// The turns of the file at `path`, shared by every library object of this process on it (by
// device and inode); none for a file that is not there.
std::shared_ptr<FileTurns> file_turns_for(const std::filesystem::path& path);

}  // namespace orvane

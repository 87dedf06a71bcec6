// The writers of one library file inside this process take turns, in the order they asked: a
// command that may write waits for its turn, and a long write (a sync's merge) gives its turn up
// between bounded steps, so no writer waits behind it for longer than one step and none sits in
// SQLite's busy handler. Beside the turns lives what those writers share: whether a long write
// is under way (it checkpoints the log itself then, and readers leave its rows out), how far each
// reader of the file's change log has read (the log is pruned to the oldest), the rows a merge
// wrote (so an undo step recorded before them leaves them as pulled), and a hold that tests put
// on merges.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace orvane {

// SQLite's own automatic checkpoint starts at this many frames of the log.
inline constexpr int kCheckpointFrames = 100;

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
  // Counts itself in one of the turns' counters while it lives.
  class Counted {
   public:
    explicit Counted(std::atomic<int>& count) : count_(&count) { count_->fetch_add(1); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { count_->fetch_sub(1); }

   private:
    std::atomic<int>* count_;
  };
  // While one lives, a leaving reader of the change log leaves long writes' rows out: from a long
  // write's start until the object that ran it goes or writes again, so that the listing that
  // object reads after the long write's end is in hand before its rows are read elsewhere.
  class Leave : Counted {
   public:
    explicit Leave(FileTurns& turns) : Counted(turns.leaves_) {}
  };
  bool long_write_left_out() const { return leaves_.load() > 0; }
  // While one lives, the commits of this process's connections leave the log's automatic
  // checkpoint to its owner, which folds the log back itself off any turn: a backlog's prune
  // neither checkpoints in its turns nor leaves a checkpoint to the next command's commit.
  class Fold : Counted {
   public:
    explicit Fold(FileTurns& turns) : Counted(turns.folds_) {}
  };
  bool folding() const { return folds_.load() > 0; }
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

  // How far a reader of the change log has read; it marks nothing once it goes.
  class ReadMark {
   public:
    ReadMark() = default;
    ReadMark(const ReadMark&) = delete;
    ReadMark& operator=(const ReadMark&) = delete;
    ~ReadMark() { clear(); }
    void set(FileTurns& turns, std::uint64_t at);
    void clear();

   private:
    FileTurns* turns_ = nullptr;
  };
  // The number the reader furthest behind has read to; none while no reader has read.
  std::optional<std::uint64_t> oldest_read() const;

  // Tests: while held, a merge waits between its steps (without a turn).
  void hold_merges(bool on);
  int merges_at_hold() const;
  void wait_while_held();

  // The log hook of every connection of the file (its context the FileTurns): the automatic
  // checkpoint of a connection past a hundred frames, left to the long write while one is under
  // way and to the fold while one is held.
  static int on_commit(void* turns, sqlite3* db, const char* name, int frames);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::uint64_t next_ticket_ = 0, serving_ = 0;
  std::thread::id holder_;
  int depth_ = 0;
  std::atomic<int> waiting_{0};
  std::atomic<std::uint64_t> turn_number_{0};
  std::atomic<int> long_writes_{0};
  std::atomic<int> leaves_{0};
  std::atomic<int> folds_{0};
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

  void begin_long_write() { long_writes_.fetch_add(1); }
  void end_long_write() { long_writes_.fetch_sub(1); }
  std::map<const ReadMark*, std::uint64_t> read_marks_;  // under mu_
};

// The turns of the file at `path`, shared by every library object of this process on it (by
// device and inode); none for a file that is not there.
std::shared_ptr<FileTurns> file_turns_for(const std::filesystem::path& path);

}  // namespace orvane

// A long write in bounded steps: each step is one immediate transaction in a turn of the file's
// own, ended once it has run its time or another writer of this process is waiting, so the
// others wait behind it for one step at most and never in SQLite's busy handler. The steps
// before the last commit without waiting for the disk and the last one waits for it, which
// makes every step durable with the last; what committed steps wrote stays when a later step
// fails or the process dies, so a stepped write must be one that can run again to finish.
// Commands of other connections committed meanwhile leave their wait for the disk to it too:
// its end, well or not, syncs the log for them while it still holds the turn, and only then
// gives the turn back, so every command after it waits for the disk itself again. Each step
// names its rows in the file's change log as a long write's, and its end, well or not once a
// step has committed, is logged there too.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "core/base/result.h"
#include "core/store/library.h"

namespace orvane {

class SteppedWrite {
 public:
  struct Limits {
    // A step ends after the unit that passes this much time.
    std::chrono::microseconds budget{8000};
    // A step ends after this many units; 0 for no count.
    std::size_t most_units = 0;
  };

  SteppedWrite(Library& lib, Limits limits);
  SteppedWrite(const SteppedWrite&) = delete;
  SteppedWrite& operator=(const SteppedWrite&) = delete;
  // Rolls an open step back, ends the long write and gives its turn back.
  ~SteppedWrite();

  // The first step.
  Status begin();
  // Before each unit of work: ends the step that is due and begins the next.
  Status before_unit();
  // Ends the step now and begins the last one, which waits for the disk as it commits.
  Status begin_last();
  // Prunes the change log as far as its readers have read, commits the step and ends the write.
  // The turn is held until the object goes, for work that must follow in the same turn with
  // transactions of its own.
  Status commit();
  // Rolls the open step back (a failed unit's step), keeping the turn.
  void roll_back();

 private:
  Status begin_step();
  Status commit_step();
  // In the turn: no command commits without waiting for the disk after this, and what they
  // committed before is on the disk.
  void end_long_write();
  // A long write that fails after committing steps logs its end in a transaction of its own,
  // before it stops being under way: a leaving reader's next reading, which takes its rows in,
  // then stands at a number past every one it read while leaving them.
  void note_end_alone();

  Library& lib_;
  Limits limits_;
  std::optional<FileTurns::LongWrite> long_write_;
  std::unique_ptr<FileTurns::Leave> leave_;
  FileTurns::Held turn_;
  std::chrono::steady_clock::time_point started_{};
  std::size_t units_ = 0;
  bool open_ = false;
  std::uint64_t logged_before_ = 0;  // the change log's number when the step began
  // Steps committed without waiting for the disk since the log was last synced.
  bool unsynced_steps_ = false;
  bool steps_committed_ = false;
  bool ended_ = false;  // its last step, with its end, committed
  std::optional<std::int64_t> synchronous_;
};

}  // namespace orvane

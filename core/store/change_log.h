// The change log inside the library file. Triggers on lists, tasks and strikes append one row
// for every write that changes what a listing shows, whoever writes (a library object, a merge,
// another program with plain SQLite), each under a number that only grows: a reader that read
// at a number learns what changed after it from the file alone. A long write (a sync's merge)
// records the numbers of each of its steps beside the log, in the step's own transaction, so
// a reader may leave its rows out while it runs and take it in whole at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

// The log's table, its index and its triggers; on a file that has them it writes nothing.
Status change_log_create(Connection& conn);

// The number of the newest row logged; 0 before any. Read in the reader's transaction,
// it names exactly what that transaction sees.
Result<std::uint64_t> change_log_at(Connection& conn);

struct LoggedChanges {
  std::uint64_t at = 0;
  bool whole = false;                      // the log no longer reaches back that far, or holds too much
  bool genres = false;                     // a list was written
  std::vector<std::int64_t> tasks;         // row ids of the tasks written, each once
  std::vector<std::string> removed_tasks;  // ids of task rows deleted outright
  bool long_writes_left = false;           // rows of a long write were left out, as asked
  // The lists long writes added or revived after the reader began leaving them out: a reader
  // of the lists leaves them out with their tasks.
  std::vector<std::int64_t> lists_left;
};

// What was logged after `after`, up to the number the transaction sees; whole when more than
// `most` rows changed. With `leave_since`, rows of long writes are left out, and the lists
// they added or revived after that number are named; and nothing is read past a long write's
// end, so that what such a reader holds is always named by a number below the end, and the
// listing read after the long write (which holds it) by one above.
Result<LoggedChanges> change_log_read(Connection& conn, std::uint64_t after, std::size_t most,
                                      std::optional<std::uint64_t> leave_since);

// Inside a long write's step, before it commits: the rows logged after `before` are the step's.
Status change_log_note_long_step(Connection& conn, std::uint64_t before);

// Inside a long write's last step: logs its end.
Status change_log_note_long_end(Connection& conn);
// The number of the first long write's end logged after `after`; 0 when none is.
Result<std::uint64_t> change_log_long_end_after(Connection& conn, std::uint64_t after);

// Logs a mark numbered past both `above` and the newest row, and answers its number: a reader
// whose listing changed without the log moving past the number it last named (a listing read
// again from further back, a file put back) takes a fresh one.
Result<std::uint64_t> change_log_mark_above(Connection& conn, std::uint64_t above);

struct LogPruned {
  std::int64_t removed = 0;
  // At most this many rows numbered `through` or less are left: the numbers between the oldest
  // left and `through` (a mark's jump leaves some unused).
  std::int64_t left = 0;
};

// Removes up to `most` of the oldest rows numbered `through` or less, in one savepoint, when at
// least `least` can go.
Result<LogPruned> change_log_prune(Connection& conn, std::uint64_t through, std::int64_t least, std::int64_t most);

}  // namespace orvane

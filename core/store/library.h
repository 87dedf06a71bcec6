// The open library behind one core object, and what opening, releasing and reopening do.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/store/change_log.h"
#include "core/store/file_turns.h"
#include "core/store/undo_state.h"
#include "core/ical/feed_parse_cache.h"

namespace orvane {

struct Library {
  std::filesystem::path path;
  std::string app_version;
  std::deque<std::string> id_queue;  // ids handed out before random ones; filled only by tests
  UndoState undo;
  // Before the connection, so that it outlives the connection's hook.
  std::shared_ptr<FileTurns> turns;
  // The leave of the last long write this object ran, held until the object goes or writes again.
  std::unique_ptr<FileTurns::Leave> long_write_leave;
  Connection conn;
  FeedParseCache feed_cache;
  // As a reader of the file's change log: how far it has read (after the turns, which it
  // outlives not), and the number from which it leaves long writes out while it asks to.
  FileTurns::ReadMark read_mark;
  std::optional<std::uint64_t> leaving_since;
  // The file was opened again (another may stand at the path): a reader reads everything again.
  bool reopened = false;
};

// Opens (or creates) a library file: settings, upgrade copy, migration, first-open seeding,
// device id, then cleaning of leftovers and of old copies.
Result<std::unique_ptr<Library>> library_open(const std::filesystem::path& path, std::string app_version);
// Opens a library that is already open elsewhere in this process, for commands alone: nothing is
// created, upgraded, migrated, seeded or cleaned, so a second object on the file (a long write
// run on a thread of its own) changes nothing by being made. A file that is missing, empty, not
// a library, not at this build's schema or not in write-ahead mode is refused unchanged.
Result<std::unique_ptr<Library>> library_attach(const std::filesystem::path& path, std::string app_version);
// Cleans snapshots, set-aside damaged copies and pre-upgrade copies of calendar addresses.
void library_scrub_old_copies(const std::filesystem::path& library_path);
// Checkpoints and swaps the file connection for a private in-memory one; history stays.
// Answers a fault message when the in-memory database cannot be opened (nothing is swapped).
std::optional<std::string> library_release(Library& lib);
Status library_reopen(Library& lib);
Status library_checkpoint(Library& lib);
// The most rows of the change log one commit removes beside its own work: a few milliseconds,
// and well under what would fill the log's automatic checkpoint.
inline constexpr std::int64_t kPruneBatch = 2000;
// After a command that changed the file, on whatever path the program takes: removes one batch
// of what every reader of this process has read of the change log. True when more than a batch
// is left for library_prune_backlog, which the caller runs off its thread.
bool library_prune_after_command(Library& lib);
// Removes up to `most` rows of the change log that every reader of this process has read (a
// reader elsewhere that falls behind reads everything again), when enough of them have gathered.
// In the caller's transaction when it holds one.
Result<LogPruned> library_prune_change_log(Library& lib, std::int64_t most);
// Up to `batches` batches of what every reader has read, each in a turn and a transaction of its
// own that waits for no disk, the log folded back between them off any turn: on a connection of
// its own, a backlog of any size (a sync's, an import's) goes without holding any command for
// more than a batch. It stops at a long write, which leaves its rows to its readers.
Result<LogPruned> library_prune_backlog(Library& lib, int batches);
// Folds the log back into the file and cuts it, without waiting for a turn.
Status library_truncate_log(Library& lib);

}  // namespace orvane

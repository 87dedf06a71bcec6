/*
 * Copies the library into a file named after the caller's local date, then thins out the older
 * copies. With no live task it ends before touching the folder, so an emptied library neither adds
 * a copy nor prunes the ones it has. The copy is built under a partial name and takes its final
 * name once complete. Pruning runs even when the day already had its copy, but not after a failed
 * write.
 */
#include "core/store/daily_snapshot.h"

#include <filesystem>
#include <system_error>

#include "core/base/args.h"
#include "core/base/json_values.h"
#include "core/rules/time_args.h"
#include "core/safety/locked_work_file.h"
#include "core/safety/safety.h"
#include "core/rules/timeutil.h"

namespace orvane {

namespace {

std::int64_t read_keep(const Json& args) {
  const Json* keep = json_get_present(args, "keep");
  if (!keep) return kSnapshotKeepDefault;
  // Tested first because an unsigned number also passes is_number_integer; one past INT64_MAX
  // would turn negative there.
  if (keep->is_number_unsigned())
    return keep->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX) ? keep->get<std::int64_t>()
                                                                               : kSnapshotKeepDefault;
  if (keep->is_number_integer()) return keep->get<std::int64_t>();
  return kSnapshotKeepDefault;
}

// Keeps the `keep` newest (a negative keep removes that many of the oldest); never fails.
void prune_snapshots(const fs::path& library_path, std::int64_t keep) {
  auto snapshots = safety_list_snapshots(library_path);
  const auto count = static_cast<std::int64_t>(snapshots.size());
  // Index of the first snapshot to remove, in a list ordered newest first. Of 10, a keep of 7
  // gives 7 and removes three; -2 gives 8 and removes two; -20 stops at 0 and removes all.
  const std::int64_t from = keep >= 0 ? std::min(keep, count) : std::max<std::int64_t>(count + keep, 0);
  for (auto i = static_cast<std::size_t>(from); i < snapshots.size(); ++i) {
    std::error_code ec;
    // The error is dropped, so a file that cannot be removed does not stop the others.
    fs::remove(snapshots[i], ec);
  }
}

}  // namespace

Result<Json> safety_daily_snapshot(Library& lib, const Json& args) {
  ORV_ASSIGN(AwareTime now, args_now(args));
  const std::int64_t keep = read_keep(args);
  ORV_ASSIGN(bool live, lib.conn.query_exists("SELECT 1 FROM tasks WHERE deleted_at IS NULL LIMIT 1"));
  if (!live) return Json();

  const fs::path dir = safety_backups_dir(lib.path);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return core_error_io(ec.message());
  const fs::path snapshot = dir / ("velora-" + timeutil_date_text(now.local_date()) + ".db");
  (void)safety_remove_partial_snapshots(lib.path);

  Json result;
  if (!fs::exists(fs::symlink_status(snapshot, ec))) {
    fs::path partial = snapshot;
    partial += ".partial";
    // Locked while written, so an open in another process leaves it alone; removed on failure.
    ORV_ASSIGN(LockedWorkFile work, LockedWorkFile::create(partial));
    // Another process may have finished today's snapshot while we waited for the lock.
    if (!fs::exists(fs::symlink_status(snapshot, ec))) {
      ORV_TRY(safety_write_scrubbed_copy(lib.conn, work.path()));
      ORV_TRY(work.commit_to(snapshot));
      result = json_path_text(snapshot.string());
    }
  }
  prune_snapshots(lib.path, keep);
  return result;
}

}  // namespace orvane

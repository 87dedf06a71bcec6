// Keeping the library file safe without an account: the health check before anything opens
// it, setting a damaged file aside with the newest healthy daily snapshot in its place, and
// the daily snapshot itself. The core does the work; these build its arguments and read its
// answers. Errors of the core reach the caller unchanged.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "rules/timefmt.h"

namespace safety {

inline constexpr int KEEP_SNAPSHOTS = 7;
inline constexpr std::string_view SNAPSHOT_PREFIX = "velora-";

// What a recovery did: where the damaged file now lies, and the snapshot copied into its
// place (none when none was healthy and a fresh library will be made).
struct Recovery {
  std::optional<std::filesystem::path> set_aside;
  std::optional<std::filesystem::path> restored_from;
  bool operator==(const Recovery&) const = default;
};

// True for a missing or empty file and for one that passes SQLite's quick check.
bool is_healthy(const std::filesystem::path& path);
// "backups" beside the library file; no file is looked at.
std::filesystem::path snapshot_dir(const std::filesystem::path& db_path);
// The library's daily snapshots, newest first.
std::vector<std::filesystem::path> snapshots(const std::filesystem::path& db_path);
// Sets the damaged file (and its -wal and -shm) aside and restores the newest healthy snapshot.
Recovery recover(const std::filesystem::path& db_path);
// The snapshot of the day of `now` of the library at `library`, which a store of this process
// holds open; none when it holds no live task or that day's snapshot already exists. For a thread
// of its own: a large library takes a while. Raises the core's refusal.
std::optional<std::filesystem::path> daily_snapshot(const std::filesystem::path& library,
                                                    const timefmt::AwareDateTime& now, int keep = KEEP_SNAPSHOTS);

}  // namespace safety

#include "core/store/library.h"

#include <algorithm>

#include "core/base/core_error.h"
#include "core/base/text_trim.h"
#include "core/store/change_log.h"
#include "core/store/lib_commands.h"
#include "core/store/meta.h"
#include "core/safety/locked_work_file.h"
#include "core/safety/safety.h"
#include "core/safety/safety_recover.h"
#include "core/store/schema.h"
#include "core/store/store_genres.h"
#include "core/store/undo.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// A page cache of up to 64 MiB (SQLite's default is 2 MiB) keeps a library of a hundred
// thousand tasks in memory while a connection lives, instead of reading it again on each
// listing; a smaller library takes only the pages it has.
constexpr std::string_view kConnectionSettings =
    "PRAGMA wal_autocheckpoint=100; PRAGMA journal_size_limit=262144; PRAGMA foreign_keys=ON; "
    "PRAGMA cache_size=-65536";

bool file_has_content(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return !ec && size != 0;
}

Status seed_first_open(Connection& conn) {
  ORV_ASSIGN(auto pack, meta_get(conn, "data_pack"));
  if (pack == "user_v1") return {};
  ORV_ASSIGN(bool has_lists, conn.query_exists("SELECT 1 FROM genres LIMIT 1"));
  if (!has_lists) ORV_TRY(db_create_starter_lists(conn));
  return meta_set(conn, "data_pack", std::string("user_v1"));
}

// The log's automatic checkpoint of the object's connection goes through the file's turns, which
// leave it to a long write while one is under way.
void watch_connection(Library& lib) {
  sqlite3* db = lib.conn.handle();
  if (!db || !lib.turns) return;
  sqlite3_wal_hook(db, &FileTurns::on_commit, lib.turns.get());
}

// The change log is pruned once this many of its rows have been read by every reader.
constexpr std::int64_t kPruneLeast = 2000;

std::vector<fs::path> old_copy_candidates(const fs::path& library_path) {
  std::vector<fs::path> candidates = safety_list_snapshots(library_path);
  const std::string name = library_path.filename().string();
  const fs::path folder = library_path.parent_path();
  if (name.empty() || folder.empty()) return candidates;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Journal and work files beside a copy are no copies themselves.
    bool damaged = entry.starts_with(name + ".damaged-") && !entry.ends_with("-wal") && !entry.ends_with("-shm") &&
                   !entry.ends_with("-journal") && !entry.ends_with(".partial");
    bool pre_upgrade = entry.starts_with(name + ".pre-") && entry.ends_with(".bak");
    if (damaged || pre_upgrade) candidates.push_back(it->path());
  }
  return candidates;
}

enum class CopyState { Clean, NeedsScrub, Unreadable };

CopyState probe_copy(const fs::path& candidate) {
  auto conn = Connection::open_library_file(candidate.string(), /*create=*/false);
  if (!conn.ok()) return CopyState::Unreadable;
  auto has_feeds = conn->query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'feeds'");
  if (!has_feeds.ok()) return CopyState::Unreadable;
  if (!*has_feeds) return CopyState::Clean;
  // Another program's database set aside in the library's place is kept byte for byte.
  auto kind = db_schema_kind(*conn);
  if (!kind.ok()) return CopyState::Unreadable;
  if (*kind != DatabaseKind::Library) return CopyState::Clean;
  auto address = conn->query_exists("SELECT 1 FROM feeds WHERE url IS NOT '' LIMIT 1");
  auto cache = conn->query_exists("SELECT 1 FROM meta WHERE key GLOB 'feed_*' OR key GLOB 'feeds_*' LIMIT 1");
  auto free_pages = conn->query_int("PRAGMA freelist_count");
  if (!address.ok() || !cache.ok() || !free_pages.ok()) return CopyState::Unreadable;
  return (*address || *cache || *free_pages > 0) ? CopyState::NeedsScrub : CopyState::Clean;
}

// A rollback journal left beside a copy by a cleaning that was cut short. Once we hold the
// copy exclusively, SQLite has rolled back a journal that mattered, so one still there is stale
// (and may hold pages from before the cleaning).
void drop_stale_journal(const fs::path& candidate) {
  fs::path journal = candidate;
  journal += "-journal";
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(journal, ec))) return;
  auto conn = Connection::open_library_file(candidate.string(), /*create=*/false);
  if (!conn.ok() || !conn->exec("BEGIN EXCLUSIVE").ok()) return;
  fs::remove(journal, ec);
  (void)conn->exec("COMMIT");
}

}  // namespace

void library_scrub_old_copies(const fs::path& library_path) {
  for (const auto& candidate : old_copy_candidates(library_path)) {
    const bool damaged = candidate.filename().string().find(".damaged-") != std::string::npos;
    // The work file of a cleaning that was cut short.
    (void)remove_abandoned_work_file(path_plus(candidate, ".partial"));
    switch (probe_copy(candidate)) {
      case CopyState::Clean: break;
      case CopyState::Unreadable:
        if (damaged) safety_wipe_urls_in_files(candidate);
        break;
      case CopyState::NeedsScrub:
        if (!safety_scrub_copy(candidate).ok() && damaged) safety_wipe_urls_in_files(candidate);
        break;
    }
    drop_stale_journal(candidate);
  }
}

Result<std::unique_ptr<Library>> library_open(const fs::path& path, std::string app_version) {
  // The version names the upgrade copy's file, where a NUL would end the name.
  app_version = text_strip_nul(app_version);
  // A recovery cut short is finished rather than a fresh library made in its place.
  ORV_TRY(safety_finish_interrupted_recovery(path));
  const bool existed = file_has_content(path);
  ORV_ASSIGN(Connection conn, Connection::open_library_file(path.string()));
  // Before anything that could write: another program's database and a newer library are left
  // exactly as they are.
  ORV_TRY(db_refuse_newer(conn));
  ORV_ASSIGN(DatabaseKind kind, db_schema_kind(conn));
  if (kind == DatabaseKind::Foreign)
    return core_error_value("not a library file: " + path.string() +
                            " holds another program's tables. Nothing was changed.");
  ORV_ASSIGN(auto journal, conn.query_value("PRAGMA journal_mode"));
  if (!journal || !std::holds_alternative<std::string>(*journal) || std::get<std::string>(*journal) != "wal") {
    ORV_ASSIGN(Statement st, conn.prepare("PRAGMA journal_mode=WAL"));
    ORV_TRY(st.step());
  }
  ORV_TRY(conn.exec(kConnectionSettings));
  if (existed) ORV_TRY(db_upgrade_version(conn, path, app_version));
  ORV_TRY(db_migrate(conn));

  auto lib = std::make_unique<Library>();
  lib->turns = file_turns_for(path);
  lib->path = path;
  lib->app_version = std::move(app_version);
  lib->conn = std::move(conn);
  watch_connection(*lib);
  ORV_TRY(seed_first_open(lib->conn));
  ORV_TRY(db_device_id(*lib));

  (void)safety_remove_partial_snapshots(path);
  library_scrub_old_copies(path);
  return lib;
}

Result<std::unique_ptr<Library>> library_attach(const fs::path& path, std::string app_version) {
  const std::string shown = path.string();
  if (!file_has_content(path)) return core_error_value("no library to attach at " + shown + ": the file is missing or empty");
  ORV_ASSIGN(Connection conn, Connection::open_library_file(shown, /*create=*/false));
  ORV_TRY(db_refuse_newer(conn));
  ORV_ASSIGN(DatabaseKind kind, db_schema_kind(conn));
  if (kind != DatabaseKind::Library) return core_error_value("not a library file: " + shown + ". Nothing was changed.");
  ORV_ASSIGN(std::int64_t version, db_user_version(conn));
  if (version != kSchemaVersion)
    return core_error_value("the library at " + shown + " is at schema " + std::to_string(version) +
                            ": open it first, which brings it to schema " + std::to_string(kSchemaVersion) +
                            ". Nothing was changed.");
  // Attached, it writes beside the object that opened it: only write-ahead logging lets the
  // other read meanwhile.
  ORV_ASSIGN(auto journal, conn.query_value("PRAGMA journal_mode"));
  if (!journal || !std::holds_alternative<std::string>(*journal) || std::get<std::string>(*journal) != "wal")
    return core_error_value("the library at " + shown + " is not in write-ahead mode: open it first. Nothing was changed.");
  ORV_TRY(conn.exec(kConnectionSettings));
  auto lib = std::make_unique<Library>();
  lib->turns = file_turns_for(path);
  lib->path = path;
  lib->app_version = text_strip_nul(std::move(app_version));
  lib->conn = std::move(conn);
  watch_connection(*lib);
  return lib;
}

std::optional<std::string> library_release(Library& lib) {
  undo_note_hand_over(lib);
  (void)library_truncate_log(lib);
  auto memory = Connection::open_library_file(":memory:");
  if (!memory.ok()) return "in-memory sqlite could not be opened: " + memory.error().text;
  lib.conn = std::move(memory).value();
  lib.undo.table_columns.reset();
  return std::nullopt;
}

Status library_reopen(Library& lib) {
  ORV_ASSIGN(Connection conn, Connection::open_library_file(lib.path.string()));
  ORV_TRY(conn.exec(kConnectionSettings));
  // Whatever replaced the file while it was handed over must be one this build can write.
  ORV_TRY(db_refuse_newer(conn));
  lib.conn = std::move(conn);
  // The file at the path may be another one now; what was seen of it no longer holds.
  lib.read_mark.clear();
  lib.leaving_since.reset();
  lib.turns = file_turns_for(lib.path);
  lib.reopened = true;
  watch_connection(lib);
  lib.undo.table_columns.reset();
  return {};
}

Status library_checkpoint(Library& lib) {
  // Most of the log is copied back first without keeping anyone out. The truncating pass keeps
  // writers out while it runs, so it waits its turn like one, and has little left to copy.
  (void)sqlite3_wal_checkpoint_v2(lib.conn.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  FileTurns::Held turn = lib.turns ? lib.turns->take() : FileTurns::Held();
  return library_truncate_log(lib);
}

bool library_prune_after_command(Library& lib) {
  // Not while a long write runs: this commit would wait for the disk on the caller's thread for
  // the long write's whole unsynced log, and the long write's end prunes anyway. Not inside the
  // caller's own transaction either, which would keep the rows it cannot see go.
  if (!lib.turns || lib.turns->long_write_under_way() || !sqlite3_get_autocommit(lib.conn.handle())) return false;
  auto pruned = library_prune_change_log(lib, kPruneBatch);
  return pruned.ok() && pruned->left >= kPruneLeast;
}

Result<LogPruned> library_prune_change_log(Library& lib, std::int64_t most) {
  ORV_ASSIGN(std::uint64_t at, change_log_at(lib.conn));
  const std::uint64_t through = std::min(at, lib.turns ? lib.turns->oldest_read().value_or(at) : at);
  return change_log_prune(lib.conn, through, kPruneLeast, most);
}

Result<LogPruned> library_prune_backlog(Library& lib, int batches) {
  if (!lib.turns) return library_prune_change_log(lib, kPruneBatch * batches);
  // The commits of the others leave their checkpoint to this one, which folds the log back
  // between batches, off any turn.
  const FileTurns::Fold fold(*lib.turns);
  ORV_ASSIGN(std::int64_t mode, lib.conn.query_int("PRAGMA synchronous"));
  // A batch that a power cut takes back is only pruned again: none waits for the disk in its
  // turn, and the folds below sync the log.
  if (mode > 1) ORV_TRY(lib.conn.exec("PRAGMA synchronous=NORMAL"));
  Result<LogPruned> total = LogPruned{};
  for (int i = 0; i < batches; ++i) {
    // A long write leaves the log to its own end, and its rows stay until it is read.
    if (lib.turns->long_write_under_way()) break;
    Result<LogPruned> batch = LogPruned{};
    {
      const FileTurns::Held turn = lib.turns->take();
      batch = library_prune_change_log(lib, kPruneBatch);
    }
    if (!batch.ok()) {
      total = std::move(batch);
      break;
    }
    total->removed += batch->removed;
    total->left = batch->left;
    if (batch->removed == 0 || batch->left < kPruneLeast ||
        lib.turns->log_frames() >= kCheckpointFrames)
      (void)sqlite3_wal_checkpoint_v2(lib.conn.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (batch->left < kPruneLeast) break;
  }
  if (mode > 1) (void)lib.conn.exec("PRAGMA synchronous=" + std::to_string(mode));
  return total;
}

Status library_truncate_log(Library& lib) {
  ORV_ASSIGN(Statement st, lib.conn.prepare("PRAGMA wal_checkpoint(TRUNCATE)"));
  ORV_TRY(st.step());
  return {};
}

}  // namespace orvane

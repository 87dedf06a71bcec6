#include "core/safety/safety.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/base/json_io.h"
#include "core/base/sql.h"

namespace orvane {

namespace {

constexpr std::string_view kSnapshotPrefix = "velora-";
constexpr std::string_view kSnapshotSuffix = ".db";
constexpr std::string_view kPartialSuffix = ".partial";

bool is_snapshot_name(std::string_view name) {
  return name.size() >= 10 && name.starts_with(kSnapshotPrefix) && name.ends_with(kSnapshotSuffix) &&
         utf8_valid(name);
}


// Both statements change updated_at themselves, so the change-tracking trigger (which stamps a
// row only when an update leaves updated_at alone) keeps each row's stamp and dirty flag.
Status blank_feed_addresses(Connection& conn, bool has_stamp) {
  if (has_stamp) {
    ORV_TRY(conn.exec("UPDATE feeds SET updated_at = updated_at || '~', url = '' "
                      "WHERE url IS NOT '' AND updated_at IS NOT NULL"));
    ORV_TRY(conn.exec("UPDATE feeds SET updated_at = substr(updated_at, 1, length(updated_at) - 1) "
                      "WHERE updated_at LIKE '%~'"));
  }
  ORV_TRY(conn.exec("UPDATE feeds SET url = '' WHERE url IS NOT ''"));
  return conn.exec("DELETE FROM meta WHERE key GLOB 'feed_*' OR key GLOB 'feeds_*'");
}

// Zeroes every "https://" run of printable non-space bytes; answers whether anything changed.
bool zero_https_runs(std::string& data) {
  constexpr std::string_view kScheme = "https://";
  bool changed = false;
  std::size_t i = 0;
  while (i + kScheme.size() <= data.size()) {
    if (std::string_view(data).substr(i, kScheme.size()) != kScheme) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < data.size()) {
      auto b = static_cast<unsigned char>(data[j]);
      if (b < 33 || b > 126) break;
      data[j] = '\0';
      ++j;
    }
    changed = true;
    i = j;
  }
  return changed;
}

bool read_whole_file(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(buf).str();
  return true;
}

// Zeroing keeps the length, so the file is overwritten in place rather than truncated first:
// a write that fails part-way then leaves the rest of the file as it was.
void write_whole_file(const fs::path& path, const std::string& data) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return;
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The entry's name as bytes (UTF-8 where the system names files in UTF-16).
std::string name_bytes(const fs::path& entry) {
#ifdef _WIN32
  const auto u8 = entry.filename().u8string();
  return std::string(u8.begin(), u8.end());
#else
  return entry.filename().native();
#endif
}

// SQLite takes UTF-8 names and reads one that begins with "file:" as a URI; a relative path
// of that form is kept a plain path.
std::string sqlite_path_text(const fs::path& path) {
#ifdef _WIN32
  const auto u8 = path.u8string();
  std::string s(u8.begin(), u8.end());
#else
  std::string s = path.native();
#endif
  if (path.is_relative() && s.starts_with("file:")) s = "./" + s;
  return s;
}

}  // namespace

fs::path safety_backups_dir(const fs::path& library_path) {
  const fs::path parent = library_path.parent_path();
  return parent.empty() ? fs::path("backups") : parent / "backups";
}

std::vector<fs::path> safety_list_snapshots(const fs::path& library_path) {
  const fs::path dir = safety_backups_dir(library_path);
  std::vector<std::pair<std::string, fs::path>> found;  // name bytes, entry
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = name_bytes(it->path());
    if (is_snapshot_name(name)) found.emplace_back(std::move(name), it->path().filename());
  }
  // std::string compares its chars as unsigned, so this is byte order; names are unique.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> out;
  out.reserve(found.size());
  for (const auto& entry : found) out.push_back(dir / entry.second);
  return out;
}

int safety_remove_partial_snapshots(const fs::path& library_path) {
  const fs::path dir = safety_backups_dir(library_path);
  std::vector<fs::path> doomed;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = name_bytes(it->path());
    if (name.size() > kSnapshotPrefix.size() && name.starts_with(kSnapshotPrefix) &&
        name.ends_with(kPartialSuffix)) {
      std::error_code kind_ec;
      // A folder of that name is no leftover of ours.
      if (fs::is_directory(it->symlink_status(kind_ec))) continue;
      doomed.push_back(it->path());
    }
  }
  int removed = 0;
  for (const auto& p : doomed) {
    std::error_code rm_ec;
    if (fs::remove(p, rm_ec)) ++removed;
  }
  return removed;
}

Result<bool> safety_scrub_copy(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return false;

  ORV_ASSIGN(Connection conn, Connection::open_library_file(sqlite_path_text(path), /*create=*/false));
  ORV_ASSIGN(bool has_feeds,
             conn.query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'feeds'"));
  if (!has_feeds) return false;

  // A rollback journal rather than a WAL, and secure deletion, so that no removed text is
  // left in a companion file or in free pages.
  ORV_TRY(conn.exec("PRAGMA journal_mode=DELETE"));
  ORV_TRY(conn.exec("PRAGMA secure_delete = ON"));
  ORV_ASSIGN(bool has_stamp,
             conn.query_exists("SELECT 1 FROM pragma_table_info('feeds') WHERE name = 'updated_at'"));
  {
    ORV_ASSIGN(Transaction tx, Transaction::begin(conn, "BEGIN IMMEDIATE"));
    ORV_TRY(blank_feed_addresses(conn, has_stamp));  // tx rolls back on the way out
    ORV_TRY(tx.commit());
  }
  // The rebuilt file holds no free page with an old address in it.
  ORV_TRY(conn.exec("VACUUM"));
  return true;
}

void safety_wipe_urls_in_files(const fs::path& path) {
  fs::path wal = path;
  wal += "-wal";
  for (const fs::path& p : {path, wal}) {
    std::string data;
    if (!read_whole_file(p, data)) continue;
    if (zero_https_runs(data)) write_whole_file(p, data);
  }
}

}  // namespace orvane

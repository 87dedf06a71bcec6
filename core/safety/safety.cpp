#include "core/safety/safety.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/base/core_error.h"
#include "core/base/sql.h"
#include "core/rules/timeutil.h"
#include "core/safety/locked_work_file.h"

namespace orvane {

namespace {

constexpr std::string_view kSnapshotPrefix = "velora-";
constexpr std::string_view kSnapshotSuffix = ".db";
constexpr std::string_view kPartialSuffix = ".partial";

// Both statements change updated_at themselves, so the change-tracking trigger (which stamps a
// row only when an update leaves updated_at alone) keeps each row's stamp and dirty flag.
Status blank_feed_addresses(Connection& conn, bool has_stamp) {
  if (has_stamp) {
    ORV_TRY(
        conn.exec("UPDATE feeds SET updated_at = updated_at || '~', url = '' "
                  "WHERE url IS NOT '' AND updated_at IS NOT NULL"));
    ORV_TRY(
        conn.exec("UPDATE feeds SET updated_at = substr(updated_at, 1, length(updated_at) - 1) "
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

// SQLite takes UTF-8 names and reads one that begins with "file:" as a URI: a plain path.
std::string sqlite_path_text(const fs::path& path) {
#ifdef _WIN32
  const auto u8 = path.u8string();
  return sql_plain_file_name(std::string(u8.begin(), u8.end()));
#else
  return sql_plain_file_name(path.native());
#endif
}

// A copy of `source`'s main database in memory, its feed addresses and feed cache keys
// removed: no page that still holds an address is written anywhere.
Result<Connection> scrubbed_in_memory(Connection& source) {
  ORV_ASSIGN(Connection memory, Connection::open_library_file(":memory:"));
  ORV_ASSIGN(std::int64_t page_size, source.query_int("PRAGMA main.page_size"));
  ORV_TRY(memory.exec("PRAGMA temp_store = MEMORY; PRAGMA page_size = " + std::to_string(page_size)));
  ORV_TRY(sql_backup_into(source, memory, -1));
  // From here on, whatever is removed is overwritten with zeros.
  ORV_TRY(memory.exec("PRAGMA secure_delete = ON"));
  ORV_ASSIGN(bool has_feeds,
             memory.query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'feeds'"));
  if (!has_feeds) return memory;
  ORV_ASSIGN(bool has_stamp, memory.query_exists("SELECT 1 FROM pragma_table_info('feeds') WHERE name = 'updated_at'"));
  {
    ORV_ASSIGN(Transaction tx, Transaction::begin(memory, "BEGIN IMMEDIATE"));
    ORV_TRY(blank_feed_addresses(memory, has_stamp));  // tx rolls back on the way out
    ORV_TRY(tx.commit());
  }
  return memory;
}

// Rebuilt page by page into an empty file, so no free page carries removed text along.
Status vacuum_into(Connection& memory, const fs::path& dest) {
  ORV_ASSIGN(Statement into, memory.prepare("VACUUM INTO ?"));
  ORV_TRY(into.bind(1, sql_text(sqlite_path_text(dest))));
  ORV_TRY(into.step());
  return {};
}

// The library writes without secure deletion, so the free space inside the pages of the
// tables that held addresses may still hold one removed long ago. Both tables are cleared
// (their pages zeroed) and filled again; triggers would restamp the rows put back, so they
// are taken off meanwhile.
Status rebuild_address_tables(Connection& memory) {
  ORV_ASSIGN(Transaction tx, Transaction::begin(memory, "BEGIN IMMEDIATE"));
  for (std::string_view table : {"meta", "feeds"}) {
    const std::string name(table);
    ORV_ASSIGN(bool present,
               memory.query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'"));
    if (!present) continue;
    std::vector<std::pair<std::string, std::string>> triggers;  // name, sql
    {
      ORV_ASSIGN(Statement st,
                 memory.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1"));
      ORV_TRY(st.bind(1, sql_text(name)));
      while (true) {
        ORV_ASSIGN(bool row, st.step());
        if (!row) break;
        triggers.emplace_back(st.column_text(0).value_or(""), st.column_text(1).value_or(""));
      }
    }
    for (const auto& t : triggers) ORV_TRY(memory.exec("DROP TRIGGER main.\"" + t.first + "\""));
    ORV_TRY(memory.exec("CREATE TEMP TABLE kept AS SELECT * FROM main." + name + "; DELETE FROM main." + name +
                        "; INSERT INTO main." + name + " SELECT * FROM temp.kept; DROP TABLE temp.kept"));
    for (const auto& t : triggers) ORV_TRY(memory.exec(t.second));
  }
  return tx.commit();
}

// Copied page by page with the online backup, far quicker than rebuilding every table, when
// the cleaned copy has no free page (one may still hold removed text); otherwise rebuilt into
// an empty file. The caller flushes the file, so SQLite need not.
Status write_compacted(Connection& memory, const fs::path& dest) {
  ORV_ASSIGN(std::int64_t free_pages, memory.query_int("PRAGMA main.freelist_count"));
  if (free_pages > 0 || !rebuild_address_tables(memory).ok()) return vacuum_into(memory, dest);
  ORV_ASSIGN(free_pages, memory.query_int("PRAGMA main.freelist_count"));
  if (free_pages > 0) return vacuum_into(memory, dest);
  ORV_ASSIGN(Connection out, Connection::open_library_file(sqlite_path_text(dest)));
  ORV_TRY(out.exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF"));
  ORV_TRY(sql_backup_into(memory, out, -1));
  // The pages came from a library in WAL mode, and so does the header's mark of it: a copy is
  // opened in rollback mode, leaving no log beside it.
  return out.exec("PRAGMA journal_mode = DELETE");
}

}  // namespace

bool safety_is_snapshot_name(std::string_view name) {
  if (!name.starts_with(kSnapshotPrefix) || !name.ends_with(kSnapshotSuffix)) return false;
  const std::string_view day = name.substr(kSnapshotPrefix.size(),
                                           name.size() - kSnapshotPrefix.size() - kSnapshotSuffix.size());
  // Read back and written again, only a real date in exactly the YYYY-MM-DD form comes out the same.
  auto parsed = timeutil_parse_date(day);
  return parsed.ok() && static_cast<int>(parsed->year()) >= 1 && timeutil_date_text(*parsed) == day;
}

bool safety_is_core_copy_path(const fs::path& path) {
  const std::string name = name_bytes(path);
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  if (safety_is_snapshot_name(name)) return !ec && full.parent_path().filename() == "backups";
  // A set-aside damaged library: NAME ".damaged-" YYYYMMDD "-" HHMMSS.
  const auto at = name.rfind(".damaged-");
  if (at != std::string::npos && at > 0) {
    const std::string_view stamp = std::string_view(name).substr(at + 9);
    bool digits = stamp.size() == 15;
    for (std::size_t i = 0; digits && i < stamp.size(); ++i)
      digits = i == 8 ? stamp[i] == '-' : (stamp[i] >= '0' && stamp[i] <= '9');
    if (digits) return true;
  }
  // A pre-upgrade copy: NAME ".pre-" ... ".bak".
  const auto pre = name.find(".pre-");
  return pre != std::string::npos && pre > 0 && name.ends_with(".bak");
}

Result<DatabaseKind> db_schema_kind(Connection& conn) {
  ORV_ASSIGN(Statement st, conn.prepare("SELECT count(*), coalesce(sum(type = 'table' AND name IN ('tasks', 'genres', "
                                        "'meta')), 0) FROM sqlite_master"));
  ORV_ASSIGN(bool row, st.step());
  if (!row) return DatabaseKind::Unreadable;
  const std::int64_t entries = st.column_int(0), library_tables = st.column_int(1);
  if (entries == 0) return DatabaseKind::Blank;
  return library_tables == 3 ? DatabaseKind::Library : DatabaseKind::Foreign;
}

DatabaseKind safety_database_kind(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return DatabaseKind::Blank;
  auto conn = Connection::open(sqlite_path_text(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn.ok()) return DatabaseKind::Unreadable;
  auto kind = db_schema_kind(*conn);
  return kind.ok() ? *kind : DatabaseKind::Unreadable;
}

Status safety_check_library_path(const fs::path& path) {
  std::error_code ec;
  if (path.filename() == kLibraryFileName && fs::is_directory(safety_backups_dir(path), ec)) return {};
  return core_error_value("not the place of a library file: " + path.string());
}

Status safety_check_library_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return core_error_io("cannot read " + path.string());
  char header[16] = {};
  in.read(header, sizeof header);
  const std::string not_library = "not a library file: " + path.string();
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", sizeof header) != 0)
    return core_error_value(not_library);
  // A schema SQLite cannot read belongs to a damaged database, which is still let through;
  // a readable one must hold the library's tables.
  const DatabaseKind kind = safety_database_kind(path);
  if (kind == DatabaseKind::Blank || kind == DatabaseKind::Foreign) return core_error_value(not_library);
  return {};
}

Status safety_write_scrubbed_copy(Connection& source, const fs::path& dest) {
  ORV_ASSIGN(Connection memory, scrubbed_in_memory(source));
  return write_compacted(memory, dest);
}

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
    if (safety_is_snapshot_name(name)) found.emplace_back(std::move(name), it->path().filename());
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
  // Each partial snapshot once, whether its own name or only a side file of it is left.
  std::set<fs::path> partials;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = name_bytes(it->path());
    for (const char* suffix : kSqliteSideSuffixes)
      if (name.ends_with(suffix)) {
        name.resize(name.size() - std::strlen(suffix));
        break;
      }
    if (name.size() > kSnapshotPrefix.size() && name.starts_with(kSnapshotPrefix) && name.ends_with(kPartialSuffix))
      partials.insert(dir / name);
  }
  int removed = 0;
  for (const auto& p : partials) removed += remove_abandoned_work_file(p);
  return removed;
}

Result<bool> safety_scrub_copy(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::is_regular_file(st)) return false;

  Connection memory;
  {
    ORV_ASSIGN(Connection conn, Connection::open_library_file(sqlite_path_text(path), /*create=*/false));
    ORV_ASSIGN(bool has_feeds,
               conn.query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'feeds'"));
    if (!has_feeds) return false;
    ORV_ASSIGN(memory, scrubbed_in_memory(conn));
  }  // closed first: a log beside the copy is folded back and removed before the copy is replaced
  // The cleaned copy takes the old one's name in one rename; a crash leaves the old one whole
  // and a work file the next sweep removes.
  ORV_ASSIGN(LockedWorkFile work, LockedWorkFile::create(path_plus(path, ".partial")));
  ORV_TRY(write_compacted(memory, work.path()));
  ORV_TRY(work.commit_to(path));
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

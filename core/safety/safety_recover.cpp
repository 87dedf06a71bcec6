#include "core/safety/safety_recover.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "core/base/core_error.h"
#include "core/base/sql.h"

namespace orvane {

namespace {

Status rename_no_clobber(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // A rename over an existing file would delete it: a set-aside name is never reused.
  if (fs::exists(fs::symlink_status(to, ec))) return core_error_io("file exists: " + to.string());
  fs::rename(from, to, ec);
  if (ec) return core_error_io(ec.message() + ": " + from.string());
  return {};
}

// Only a healthy file that holds a library is put back in the library's place.
bool is_library_snapshot(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0) return false;
  if (!safety_is_healthy(path)) return false;
  auto conn = Connection::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn.ok()) return false;
  auto found = conn->query_exists("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'tasks'");
  return found.ok() && *found;
}

bool reads_as_database(const fs::path& path) {
  auto conn = Connection::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn.ok()) return false;
  auto found = conn->query_exists("SELECT 1 FROM sqlite_master LIMIT 1");
  return found.ok();
}

Status copy_with_times(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec)
    return core_error_io((ec ? ec.message() : std::string("copy failed")) + ": " + to.string());
  struct stat st {};
  if (::stat(from.c_str(), &st) != 0) return core_error_io("cannot read the times of " + from.string());
  ::chmod(to.c_str(), st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::utimensat(AT_FDCWD, to.c_str(), times, 0) != 0) return core_error_io("cannot set the times of " + to.string());
  return {};
}

}  // namespace

bool safety_is_healthy(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return true;
  auto conn = Connection::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!conn.ok()) return false;
  auto st = conn->prepare("PRAGMA quick_check");
  if (!st.ok()) return false;
  std::vector<std::string> rows;
  while (true) {
    auto row = st->step();
    if (!row.ok()) return false;
    if (!*row) break;
    rows.push_back(st->column_text(0).value_or(""));
  }
  return rows.size() == 1 && rows[0] == "ok";
}

std::string safety_date_text(const AwareTime& now, std::string_view unit) {
  const auto wall = now.wall();
  const auto day = date::floor<date::days>(wall);
  const date::year_month_day ymd(day);
  char buf[32];
  if (unit == "day") {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
  } else {
    const date::hh_mm_ss hms(date::floor<std::chrono::seconds>(wall - day));
    std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
  }
  return buf;
}

Result<RecoverOutcome> safety_recover(const fs::path& library_path, const AwareTime& now) {
  if (!library_path.has_filename()) return core_error_bad_arguments("path has no file name");
  RecoverOutcome out;
  out.set_aside = library_path.parent_path() /
                  (library_path.filename().string() + ".damaged-" + safety_date_text(now, "second"));
  ORV_TRY(rename_no_clobber(library_path, out.set_aside));
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path journal = library_path;
    journal += suffix;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(journal, ec))) continue;
    fs::path moved = out.set_aside;
    moved += suffix;
    ORV_TRY(rename_no_clobber(journal, moved));
  }
  // A file SQLite cannot read is only wiped: opening it for the scrub could drop its journal.
  bool scrubbed = false;
  if (reads_as_database(out.set_aside)) {
    auto done = safety_scrub_copy(out.set_aside);
    scrubbed = done.ok();
  }
  if (!scrubbed) safety_wipe_urls_in_files(out.set_aside);

  for (const fs::path& snapshot : safety_list_snapshots(library_path)) {
    if (!is_library_snapshot(snapshot)) continue;
    ORV_TRY(copy_with_times(snapshot, library_path));
    out.restored_from = snapshot;
    break;
  }
  return out;
}

}  // namespace orvane

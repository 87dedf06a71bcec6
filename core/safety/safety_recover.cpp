#include "core/safety/safety_recover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/base/core_error.h"
#include "core/base/sql.h"
#include "core/safety/locked_work_file.h"

namespace orvane {

namespace {

// The library file and the journal files that travel with it, in the order they are set aside.
constexpr const char* kLibraryParts[] = {"", "-wal", "-shm"};
constexpr const char* kRestoreSuffix = ".restoring";

CoreError errno_error(const std::string& what, const fs::path& path) {
  return core_error_io(what + " " + path.string() + ": " + std::strerror(errno));
}

bool exists_here(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool has_content(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Two names of one file (a hard link made by an earlier, interrupted set-aside).
bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

fs::path folder_of(const fs::path& library_path) {
  return library_path.parent_path().empty() ? fs::path(".") : library_path.parent_path();
}

// Set-aside copies of the library, newest stamp first.
std::vector<fs::path> set_aside_copies(const fs::path& library_path) {
  std::vector<fs::path> out;
  const std::string prefix = library_path.filename().string() + ".damaged-";
  std::error_code ec;
  fs::directory_iterator it(folder_of(library_path), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.ends_with(".partial")) continue;
    if (std::any_of(std::begin(kSqliteSideSuffixes), std::end(kSqliteSideSuffixes),
                    [&](const char* s) { return name.ends_with(s); }))
      continue;
    out.push_back(library_path.parent_path() / name);
  }
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() > b.native(); });
  return out;
}

// A set-aside that stopped before the library's own name went leaves the library whole, with
// extra names on its files: those names go.
void drop_unfinished_set_aside(const fs::path& library_path, const std::vector<fs::path>& copies) {
  for (const fs::path& copy : copies)
    for (const char* part : kLibraryParts)
      if (same_file(path_plus(library_path, part), path_plus(copy, part))) ::unlink(path_plus(copy, part).c_str());
}

Status rename_no_clobber(const fs::path& from, const fs::path& to) {
  // A rename over an existing file would delete it: a set-aside name is never reused.
  if (exists_here(to)) return core_error_io("file exists: " + to.string());
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) return core_error_io(ec.message() + ": " + from.string());
  return {};
}

bool no_hard_links_here(int err) {
  return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS;
}

// Gives the library and its journal files their set-aside names as hard links, then drops the
// library's own names, library first. Until then the library is whole where it was; after it
// the set-aside copy is complete, so no crash in between strands the log.
Status set_aside_together(const fs::path& library_path, const fs::path& set_aside) {
  for (const char* part : kLibraryParts) {
    const fs::path from = path_plus(library_path, part), to = path_plus(set_aside, part);
    if (exists_here(from) && exists_here(to) && !same_file(from, to))
      return core_error_io("file exists: " + to.string());
  }
  bool linked = true;
  for (const char* part : kLibraryParts) {
    const fs::path from = path_plus(library_path, part), to = path_plus(set_aside, part);
    if (!exists_here(from) || same_file(from, to)) continue;
    if (::link(from.c_str(), to.c_str()) == 0) continue;
    if (*part == '\0' && no_hard_links_here(errno)) {
      linked = false;
      break;
    }
    return errno_error("cannot set aside", from);
  }
  if (!linked) {
    // Without hard links: renames, library first; an open puts a log left behind beside it.
    for (const char* part : kLibraryParts) {
      const fs::path from = path_plus(library_path, part);
      if (exists_here(from)) ORV_TRY(rename_no_clobber(from, path_plus(set_aside, part)));
    }
    sync_folder(folder_of(library_path));
    return {};
  }
  sync_folder(folder_of(library_path));
  for (const char* part : kLibraryParts) {
    const fs::path from = path_plus(library_path, part);
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) return errno_error("cannot set aside", from);
  }
  sync_folder(folder_of(library_path));
  return {};
}

// Only a healthy file that holds a library is put back in the library's place.
bool is_library_snapshot(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0) return false;
  return safety_is_healthy(path) && safety_database_kind(path) == DatabaseKind::Library;
}

// Content, permission bits and times of `from` into the open work file.
Status copy_into(const fs::path& from, int to_fd) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno_error("cannot read", from);
  struct stat st {};
  std::vector<char> buf(1 << 20);
  Status out;
  if (::fstat(in, &st) != 0) out = errno_error("cannot read", from);
  while (out.ok()) {
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) out = errno_error("cannot read", from);
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && out.ok();) {
      const ssize_t w = ::write(to_fd, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) out = errno_error("cannot write a copy of", from);
      else done += w;
    }
  }
  ::close(in);
  if (!out.ok()) return out;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::fchmod(to_fd, st.st_mode & 07777) != 0 || ::futimens(to_fd, times) != 0)
    return errno_error("cannot set the times of a copy of", from);
  return {};
}

// Copies the newest healthy snapshot to a work file and renames it into the library's place,
// so the library path never holds half a copy.
Result<std::optional<fs::path>> restore_newest_snapshot(const fs::path& library_path) {
  for (const fs::path& snapshot : safety_list_snapshots(library_path)) {
    if (!is_library_snapshot(snapshot)) continue;
    ORV_ASSIGN(LockedWorkFile work, LockedWorkFile::create(path_plus(library_path, kRestoreSuffix)));
    ORV_TRY(copy_into(snapshot, work.fd()));
    ORV_TRY(work.commit_to(library_path));
    return std::optional<fs::path>(snapshot);
  }
  return std::optional<fs::path>();
}

}  // namespace

bool safety_is_healthy(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return true;
  // Only a library with live tasks is ever snapshotted, so an empty file beside snapshots is
  // a library that lost its content, not a new one.
  if (size == 0) return safety_list_snapshots(path).empty();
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
  if (rows.size() != 1 || rows[0] != "ok") return false;
  // Another program's database is no library, however sound.
  auto kind = db_schema_kind(*conn);
  return kind.ok() && *kind != DatabaseKind::Foreign;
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
  // The path decides, not the content: whatever lies in the library's place is recovered.
  ORV_TRY(safety_check_library_path(library_path));
  // A recovery killed halfway is done again under this call's name, not under two.
  drop_unfinished_set_aside(library_path, set_aside_copies(library_path));
  RecoverOutcome out;
  out.set_aside = library_path.parent_path() /
                  (library_path.filename().string() + ".damaged-" + safety_date_text(now, "second"));
  ORV_TRY(set_aside_together(library_path, out.set_aside));
  // Only our own library is cleaned of calendar addresses: another program's database keeps
  // every byte. A file SQLite cannot read is only wiped: opening it for the scrub could drop
  // its journal.
  switch (safety_database_kind(out.set_aside)) {
    case DatabaseKind::Blank:
    case DatabaseKind::Foreign: break;
    case DatabaseKind::Library:
      if (safety_scrub_copy(out.set_aside).ok()) break;
      [[fallthrough]];
    case DatabaseKind::Unreadable: safety_wipe_urls_in_files(out.set_aside); break;
  }
  ORV_ASSIGN(out.restored_from, restore_newest_snapshot(library_path));
  return out;
}

Status safety_finish_interrupted_recovery(const fs::path& library_path) {
  if (!library_path.has_filename()) return {};
  (void)remove_abandoned_work_file(path_plus(library_path, kRestoreSuffix));
  const std::vector<fs::path> copies = set_aside_copies(library_path);
  if (has_content(library_path)) {
    drop_unfinished_set_aside(library_path, copies);
    return {};
  }
  for (const char* part : {"-wal", "-shm"}) {
    const fs::path orphan = path_plus(library_path, part);
    if (!exists_here(orphan)) continue;
    const bool linked = std::any_of(copies.begin(), copies.end(),
                                    [&](const fs::path& copy) { return same_file(orphan, path_plus(copy, part)); });
    // The index file only mirrors its log, and an empty log holds nothing.
    if (linked || std::string_view(part) == "-shm" || !has_content(orphan)) {
      if (::unlink(orphan.c_str()) != 0 && errno != ENOENT) return errno_error("cannot remove", orphan);
      continue;
    }
    if (!copies.empty() && !exists_here(path_plus(copies.front(), part))) {
      ORV_TRY(rename_no_clobber(orphan, path_plus(copies.front(), part)));
      continue;
    }
    return core_error_io("a write-ahead log without its library is in the way: " + orphan.string());
  }
  if (copies.empty()) return {};
  // A recovery stopped before a snapshot was back in the library's place.
  ORV_ASSIGN(auto restored, restore_newest_snapshot(library_path));
  (void)restored;
  return {};
}

}  // namespace orvane

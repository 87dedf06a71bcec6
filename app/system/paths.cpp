/*
 * Paths are built in layers: the data root comes from the environment or the password database,
 * the data folder is picked under it, and library and account paths hang off that. The name of the
 * library to open passes from one run to the next through a small text file, which
 * set_active_library replaces and active_library reads back with checks, so database_path builds
 * on a usable name. Creating folders and writing report failure as filesystem errors, while the
 * helpers that read file contents answer with nothing instead.
 */
#include "system/paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "library_core.hpp"
#include "system/diagnostics.h"

namespace paths {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

// An empty HOME counts as unset, and so does an empty folder in the password entry; when neither
// gives a folder, this throws.
std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No HOME (a service manager, a stripped environment): the password database knows.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r also returns 0 when the user has no entry, so `found` must be tested as well.
  // pw_dir points into buf, and the return copies the text before buf is destroyed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return found->pw_dir;
  fail("no home folder", {}, ENOENT);
}

// Trailing separators off, so the text is the same however the variable was written.
fs::path without_trailing_separators(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(text);
}

fs::path account_dir(std::string_view user_id) { return support_dir() / ACCOUNTS_DIR / std::string(user_id); }

void check_account_id(std::string_view user_id) {
  if (!is_account_id(user_id)) throw orvane_core::ValueError(ORVANE_ERR_VALUE, "not an account id");
}

std::optional<std::string> read_file(const fs::path& file) {
  std::error_code ec;
  // Checked before opening, because opening a named pipe for reading could block until a writer
  // appears.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Leaves the descriptor open on success but closes it before throwing, so a caller must not close
// it again after an exception.
void write_all(int fd, std::string_view bytes, const fs::path& file) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Taken before close, which may change errno. A write of zero bytes sets no errno, so it is
      // reported as EIO.
      int err = n < 0 ? errno : EIO;
      ::close(fd);
      fail("cannot write", file, err);
    }
    // One write may take fewer bytes than asked: if it takes 3 of 10, the next round sends the
    // last 7.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void make_private_dirs(const fs::path& dir) {
  fs::path sofar;
  for (const fs::path& part : dir) {
    sofar /= part;
    if (part == "/" || part.empty()) continue;
    // Creating first and looking afterwards accepts a folder that another process makes at the
    // same moment. stat follows links, so a link to a folder passes too, while a plain file in the
    // way is reported as ENOTDIR.
    if (::mkdir(sofar.c_str(), 0700) == 0) continue;
    int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(sofar.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    fail("cannot create folder", sofar, err == EEXIST ? ENOTDIR : err);
  }
}

bool is_frozen() {
#if defined(ORVANE_FROZEN) && ORVANE_FROZEN
  return true;
#else
  return false;
#endif
}

bool is_store_package() { return false; }

namespace {

fs::path program_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

std::optional<fs::path> installed_resources() {
  const fs::path program = program_dir();
  if (program.empty()) return std::nullopt;
  // A program at /opt/app/bin/prog looks in /opt/app/share/orvane/resources.
  fs::path installed = (program.parent_path() / "share" / "orvane" / "resources").lexically_normal();
  std::error_code ec;
  if (fs::is_directory(installed, ec)) return installed;
  return std::nullopt;
}

}  // namespace

fs::path resource_dir() { return installed_resources().value_or(fs::path(ORVANE_SOURCE_RESOURCE_DIR)); }

fs::path resource_path(std::string_view name) {
  if (const auto installed = installed_resources()) return *installed / std::string(name);
  const fs::path source = fs::path(ORVANE_SOURCE_RESOURCE_DIR) / std::string(name);
  const fs::path program = program_dir();
  for (const fs::path& dir : {program, fs::path(ORVANE_BUILD_RESOURCE_DIR)}) {
    // The program folder is empty when its link cannot be read; joining a name to it would search
    // the current directory.
    if (dir.empty()) continue;
    std::error_code ec;
    const fs::path candidate = dir / std::string(name);
    if (fs::exists(candidate, ec)) return candidate;
  }
  return source;
}

fs::path data_root() {
  // "/srv/data/" gives "/srv/data"; an empty or relative value falls through to the home folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return without_trailing_separators(xdg);
  return without_trailing_separators(home_folder()) / ".local" / "share";
}

fs::path support_dir() {
  const fs::path root = data_root();
  const fs::path candidate = root / "Orvane";
  const fs::path legacy = root / std::string(LEGACY_APP_NAME);
  std::error_code ec;
  // symlink_status: a dangling link at the candidate still counts as something there.
  const bool candidate_taken = fs::exists(fs::symlink_status(candidate, ec));
  const fs::path chosen = !candidate_taken && fs::is_directory(legacy, ec) ? legacy : candidate;
  make_private_dirs(chosen);
  return chosen;
}

fs::path database_path() {
  const std::string active = active_library();
  if (active == MAIN_LIBRARY) return support_dir() / LIBRARY_FILE;
  return account_library(active);
}

bool is_account_id(std::string_view text) {
  // With neither '/' nor '.' accepted, an id such as "../x" is refused and a valid one stays a
  // single folder name under the accounts folder.
  if (text.empty() || text.size() > 64) return false;
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

fs::path account_library(std::string_view user_id) {
  check_account_id(user_id);
  return account_dir(user_id) / LIBRARY_FILE;
}

std::string active_library() {
  const std::string main(MAIN_LIBRARY);
  std::optional<std::string> bytes;
  try {
    bytes = read_file(support_dir() / ACTIVE_FILE);
  } catch (const std::exception&) {
    return main;
  }
  if (!bytes) return main;
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Trimming drops the newline that set_active_library writes after the name. The conversion to
  // QString runs the decoder, so hasError has to be asked after it.
  const QString text = QString(decode(QByteArrayView(bytes->data(), static_cast<qsizetype>(bytes->size())))).trimmed();
  if (decode.hasError()) {
    // One bad byte must not stop every start; its bytes may be anything, so they stay out.
    diagnostics::logger("velora.paths").warning("active_library is not valid UTF-8; opening the first library");
    return main;
  }
  const std::string name = text.toStdString();
  if (name == MAIN_LIBRARY || !is_account_id(name)) return main;
  std::error_code ec;
  try {
    // account_dir goes through support_dir, which can throw; that also ends as the first library.
    if (!fs::is_directory(account_dir(name), ec)) return main;
  } catch (const std::exception&) {
    return main;
  }
  return name;
}

void set_active_library(std::string_view name) {
  if (name != MAIN_LIBRARY) {
    check_account_id(name);
    // active_library answers "main" for an id without a folder, so the folder must exist for the
    // recorded choice to count.
    make_private_dirs(account_dir(name));
  }
  const fs::path target = support_dir() / ACTIVE_FILE;
  // The temporary file sits beside the target because rename replaces a file in one step only
  // within one filesystem.
  const fs::path temp = support_dir() / (std::string(ACTIVE_FILE) + ".tmp");
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fail("cannot write", temp, errno);
  write_all(fd, std::string(name) + "\n", temp);
  // The bytes are flushed before the rename, so that after a crash the final name does not stand
  // for content that never reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0) fail("cannot write", temp, errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail("cannot replace", target, errno);
}

std::optional<std::string> library_owner(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  sqlite3* db = nullptr;
  // The plain path with READONLY: no URI is built from a path that may hold '?' or '%'.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::map<std::string, std::string> rows;
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* stmt = nullptr;
    ok = sqlite3_prepare_v2(db, "SELECT key, value FROM meta WHERE key IN ('sync_user_id', 'sync_signed_in_user_id')",
                            -1, &stmt, nullptr) == SQLITE_OK;
    while (ok) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        // An error part way through discards the rows already read, so a half-read answer is never
        // used.
        ok = false;
        break;
      }
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      // SQLite's text pointers last only until the next step or finalize, so the value is copied
      // here. A NULL value becomes empty text, which the lookup below passes over.
      if (key) rows[key] = value ? value : "";
    }
    sqlite3_finalize(stmt);
  }
  // Runs after a failed open too, since SQLite may hand back a handle even then; closing a null
  // handle does nothing.
  sqlite3_close_v2(db);
  if (!ok) return std::nullopt;
  for (const char* key : {"sync_user_id", "sync_signed_in_user_id"}) {
    auto it = rows.find(key);
    if (it != rows.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

std::string library_for(std::string_view user_id) {
  const std::optional<std::string> owner = library_owner(support_dir() / LIBRARY_FILE);
  // The owner of the first library keeps using it, so only other accounts get a library named by
  // their id.
  if (owner && *owner == user_id) return std::string(MAIN_LIBRARY);
  check_account_id(user_id);
  return std::string(user_id);
}

}  // namespace paths

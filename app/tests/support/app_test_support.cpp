/*
 * Gives tests scoped control of process-wide state and a view into it. The scoped types save a
 * value or create a folder when built and undo it when destroyed, so nested ones must end in
 * reverse order. The counting functions read Linux's /proc for this process.
 */
#include "tests/support/app_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "seam/corebridge.h"

namespace app_testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "orvane-app-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

int open_descriptors(const fs::path& file) {
  std::error_code ec;
  // The links in /proc show resolved paths, so the file's path is resolved as well before
  // comparing.
  fs::path target = fs::weakly_canonical(file, ec);
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    fs::path points = fs::read_symlink(entry.path(), link_ec);
    // A descriptor may close between listing and reading its link; it is then skipped.
    if (!link_ec && points == target) ++n;
  }
  return n;
}

int threads_named(std::string_view name) {
  // For example, "update-feed-checker" is looked for as "update-feed-che".
  const std::string wanted(name.substr(0, 15));
  std::error_code ec;
  int n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task", ec)) {
    std::string comm;
    std::getline(std::ifstream(entry.path() / "comm"), comm);
    if (comm == wanted) ++n;
  }
  return n;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void replace_library_file(const fs::path& path, const std::string& change) {
  // Moves what the write-ahead log holds into the main file, since only that file is copied.
  corebridge::_open_writer(path.string())->query("PRAGMA wal_checkpoint(TRUNCATE)");
  const fs::path copy = path.string() + ".copy";
  fs::copy_file(path, copy);
  if (!change.empty()) {
    auto conn = corebridge::_open_writer(copy.string());
    conn->execute(change);
    conn->commit();
    conn->close();
  }
  fs::rename(copy, path);
}

ScopedTz::ScopedTz(const char* tz) {
  if (const char* old = std::getenv("TZ")) old_ = old;
  setenv("TZ", tz, 1);
  // The C library keeps its zone rules until tzset reads TZ again.
  tzset();
}

ScopedTz::~ScopedTz() {
  if (old_) setenv("TZ", old_->c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  // Copied into a string, because setenv may invalidate the pointer from getenv. An empty old
  // value stays distinct from an unset one.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) setenv(name, value->c_str(), 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
}

}  // namespace app_testing

/*
 * Gives tests folders and a TZ setting that last as long as their objects, plus whole-file reads
 * and writes.
 */
#include "test_support.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace orvane::testing {

TempDir::TempDir() {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    auto p = std::filesystem::temp_directory_path() / ("orvane-test-" + std::to_string(rd()));
    // False means the name is taken, so another number is tried; the destructor thus deletes only
    // a folder made here.
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScopedTz::ScopedTz(const char* tz) {
  if (const char* old = std::getenv("TZ")) {
    had_ = true;
    // Copied because the setenv below may invalidate getenv's pointer.
    old_ = old;
  }
  setenv("TZ", tz, 1);
  tzset();
}

ScopedTz::~ScopedTz() {
  // An unset TZ goes back to unset, not to empty text.
  if (had_) setenv("TZ", old_.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened reads as empty text.
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::filesystem::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace orvane::testing

// A test program runs on folders of its own, never on the person's home, data, cache, config or
// runtime folder. Under ctest each test is given them (ORVANE_TEST_HOME and the five variables
// inside it, testing/own_folders.cmake): they are made here, the runtime folder private, and a
// program given a variable outside that folder, or none, stops before any test runs. Run by
// hand, the program makes a set in the temporary folder and removes it as it ends. Called first
// in main, before anything reads them.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace tests_support {

// Each variable and the folder of the set it names, as testing/own_folders.cmake names them.
inline constexpr std::pair<const char*, const char*> OWN_FOLDERS[] = {{"HOME", "home"},
                                                                      {"XDG_DATA_HOME", "data"},
                                                                      {"XDG_CACHE_HOME", "cache"},
                                                                      {"XDG_CONFIG_HOME", "config"},
                                                                      {"XDG_RUNTIME_DIR", "run"}};

namespace own_folders_detail {

[[noreturn]] inline void refuse(const std::string& why) {
  std::fprintf(stderr, "own folders: %s\n", why.c_str());
  std::exit(1);
}

inline bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

inline void make(const std::filesystem::path& folder, bool runtime) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The runtime folder is the person's alone, as the desktop makes it; a socket or a cache
  // there is refused otherwise.
  if (!ec && runtime) std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  if (ec) refuse("cannot make " + folder.string() + ": " + ec.message());
}

}  // namespace own_folders_detail

inline void use_own_folders() {
  namespace fs = std::filesystem;
  using namespace own_folders_detail;
  if (const char* given = std::getenv("ORVANE_TEST_HOME"); given && given[0] == '/') {
    for (const auto& [name, folder] : OWN_FOLDERS) {
      const char* value = std::getenv(name);
      if (value == nullptr || !inside(value, given))
        refuse(std::string(name) + " is not inside " + given + ": the test would reach the person's own folder");
      make(value, std::string_view(name) == "XDG_RUNTIME_DIR");
    }
    return;
  }
  const char* temp = std::getenv("TMPDIR");
  std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/orvane-test-home.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) refuse("cannot make a folder in " + pattern);
  static const fs::path root = pattern;
  static const pid_t owner = ::getpid();
  // Only by this process: a forked child that exits must leave the folders to it.
  std::atexit([] {
    std::error_code ec;
    if (::getpid() == owner) fs::remove_all(root, ec);
  });
  ::setenv("ORVANE_TEST_HOME", root.c_str(), 1);
  for (const auto& [name, folder] : OWN_FOLDERS) {
    make(root / folder, std::string_view(name) == "XDG_RUNTIME_DIR");
    ::setenv(name, (root / folder).c_str(), 1);
  }
}

}  // namespace tests_support

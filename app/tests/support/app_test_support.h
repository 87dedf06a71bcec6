// Helpers of the application's tests: temporary folders, a library file of its own per test,
// a look at the files this process holds open, and a library file replaced under its users.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cloud/config.h"
#include "system/site.h"

namespace app_testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Puts a zone in force for the process (the core reads the same one) and restores the old one.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz);
  ~ScopedTz();
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  std::optional<std::string> old_;
};

// Sets (or, with none, unsets) an environment variable and restores the old value.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes the copy answer as `given` says (what it offers: an account service, an update feed, the
// reviewer door) while it lives, then puts back the answers before.
class ScopedAnswers {
 public:
  explicit ScopedAnswers(cloud::config::Answers given) : before_(cloud::config::set_answers(std::move(given))) {}
  ~ScopedAnswers() { cloud::config::set_answers(std::move(before_)); }
  ScopedAnswers(const ScopedAnswers&) = delete;
  ScopedAnswers& operator=(const ScopedAnswers&) = delete;

 private:
  cloud::config::Answers before_;
};

// Makes the copy's build name `host` as its web site ("" for none) while it lives.
class ScopedSite {
 public:
  explicit ScopedSite(std::string host) : before_(site::set_host(std::move(host))) {}
  ~ScopedSite() { site::set_host(std::move(before_)); }
  ScopedSite(const ScopedSite&) = delete;
  ScopedSite& operator=(const ScopedSite&) = delete;

 private:
  std::optional<std::string> before_;
};

// How many of this process's open file descriptors point at the file.
int open_descriptors(const std::filesystem::path& file);

// How many of this process's threads carry the name (cut, as every thread name is, at 15 bytes).
int threads_named(std::string_view name);

// Puts a copy of a library file (with one statement `change` run on the copy) in its place, as
// a restore does: the path then names another file than the one its connections hold.
// A file's whole content, and a file written with exactly `bytes`.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

void replace_library_file(const std::filesystem::path& path, const std::string& change = "");

}  // namespace app_testing

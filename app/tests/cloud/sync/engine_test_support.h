// The sync engine's tests: a library of their own in a folder that can be moved away (so a
// connection to it cannot be opened again), and SQL on the store's own connection.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "seam/store.h"
#include "tests/support/app_test_support.h"

namespace engine_testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder());
    previous_ = store::set_database_path([this] { return library(); });
  }
  void TearDown() override { store::set_database_path(previous_); }

  std::filesystem::path folder() const { return dir.file("library"); }
  std::filesystem::path library() const { return folder() / "velora.db"; }

  // Runs statements on the store's connection and commits them.
  static void sql(store::Store& s, const std::string& statements) {
    auto conn = s._conn();
    std::size_t from = 0;
    while (from < statements.size()) {
      std::size_t end = statements.find(';', from);
      if (end == std::string::npos) end = statements.size();
      const std::string one = statements.substr(from, end - from);
      if (one.find_first_not_of(" \n") != std::string::npos) conn->execute(one);
      from = end + 1;
    }
    conn->commit();
  }

  // The first column of the first row, as text ("<none>" without a row, "<null>" for NULL).
  static std::string text(store::Store& s, const std::string& query,
                          const std::vector<sqlite_conn::Value>& params = {}) {
    auto rows = s._conn()->query(query, params);
    if (rows.empty()) return "<none>";
    const auto& v = rows[0][0];
    if (const auto* t = std::get_if<std::string>(&v)) return *t;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    return "<null>";
  }

  app_testing::TempDir dir;
  store::DatabasePathFn previous_;
};

// Moves the library's folder away while it lives, so a new connection cannot be opened on it.
class FolderAway {
 public:
  explicit FolderAway(std::filesystem::path folder) : folder_(std::move(folder)), away_(folder_.string() + "-away") {
    std::filesystem::rename(folder_, away_);
  }
  ~FolderAway() { back(); }
  void back() {
    if (!moved_) return;
    std::filesystem::rename(away_, folder_);
    moved_ = false;
  }

 private:
  std::filesystem::path folder_, away_;
  bool moved_ = true;
};

}  // namespace engine_testing

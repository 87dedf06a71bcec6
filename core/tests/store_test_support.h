// A fresh library per test and short ways to send it store commands.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/commands/command_frame.h"
#include "core_fixture.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/store/store_genres.h"

namespace orvane::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs a command that must succeed.
  CallOutput call(const std::string& method, const Json& args = Json::object());
  Json value(const std::string& method, const Json& args = Json::object());
  // Runs a command that must fail and answers its error.
  CoreError fail(const std::string& method, const Json& args = Json::object());

  void set_ids(const std::vector<std::string>& ids);
  // Adds a task to the Personal list with the given extra members; answers its id.
  std::string add_task(const std::string& title, Json extra = Json::object());
  Json task(const std::string& id);
  Connection& conn() { return lib->conn; }
  std::string text(const std::string& sql) { return query_text(lib->conn, sql); }
  std::int64_t number(const std::string& sql) { return query_int(lib->conn, sql); }
  // Every row of the undo tables and of meta, as one text: equal texts mean an untouched library.
  std::string dump();

  static const std::string& personal();
  static const std::string& school();

  TempDir dir;
  std::unique_ptr<Library> lib;
};

using Events = std::vector<std::string>;

// [[start, minutes], ...] as the planning commands take it (braces alone would make objects).
inline Json session_pairs(std::initializer_list<std::pair<Json, Json>> pairs) {
  Json out = Json::array();
  for (const auto& [start, minutes] : pairs) out.push_back(Json::array({start, minutes}));
  return out;
}

}  // namespace orvane::testing

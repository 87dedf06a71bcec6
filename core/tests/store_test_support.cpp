/*
 * Opens a library before each test and runs commands on it by name with JSON arguments. call and
 * fail mirror each other: both go through lib_call, and each records a test failure when the
 * command ends the other way. value, set_ids, add_task and task build on these calls, while dump
 * reads the tables directly.
 */
#include "store_test_support.h"

namespace orvane::testing {

void StoreTest::SetUp() {
  lib = open_library(dir / "lib.db");
  // A fatal failure in SetUp keeps gtest from running the test body, which would otherwise use a
  // null lib.
  ASSERT_TRUE(lib);
}

CallOutput StoreTest::call(const std::string& method, const Json& args) {
  auto out = lib_call(*lib, method, json_write(args));
  if (!out.ok()) {
    ADD_FAILURE() << method << " failed: " << out.error().display();
    return {};
  }
  return std::move(out).value();
}

Json StoreTest::value(const std::string& method, const Json& args) {
  CallOutput out = call(method, args);
  if (out.result.empty()) return Json();
  return Json::parse(out.result);
}

CoreError StoreTest::fail(const std::string& method, const Json& args) {
  auto out = lib_call(*lib, method, json_write(args));
  if (out.ok()) {
    ADD_FAILURE() << method << " succeeded: " << out->result;
    return {ErrorKind::Value, ""};
  }
  return std::move(out).error();
}

void StoreTest::set_ids(const std::vector<std::string>& ids) { call("test.set_ids", {{"ids", ids}}); }

std::string StoreTest::add_task(const std::string& title, Json extra) {
  extra["title"] = title;
  if (!extra.contains("genre_id")) extra["genre_id"] = personal();
  // A fixed time, the same as in task, keeps results independent of the clock.
  if (!extra.contains("now")) extra["now"] = "2026-03-01T10:00:00+01:00";
  Json t = value("add_task", extra);
  return t.is_object() ? t["id"].get<std::string>() : "";
}

Json StoreTest::task(const std::string& id) {
  return value("task", {{"task_id", id}, {"now", "2026-03-01T10:00:00+01:00"}});
}

std::string StoreTest::dump() {
  std::string out;
  for (const char* table : {"genres", "tasks", "strikes", "feed_links", "meta"}) {
    // Sorting by the first column gives rows a steady order, so two dumps can be compared as text.
    auto st = lib->conn.prepare(std::string("SELECT * FROM ") + table + " ORDER BY 1");
    if (!st.ok()) return "error";
    out += std::string(table) + ":\n";
    while (true) {
      auto row = st->step();
      if (!row.ok() || !*row) break;
      // NULL is spelled out to keep it apart from an empty text.
      for (int i = 0; i < st->column_count(); ++i) out += st->column_text(i).value_or("NULL") + "|";
      out += "\n";
    }
  }
  return out;
}

const std::string& StoreTest::personal() {
  static const std::string id = db_starter_list_id("Personal");
  return id;
}

// Answers the id of the starter list named Work.
const std::string& StoreTest::school() {
  static const std::string id = db_starter_list_id("Work");
  return id;
}

}  // namespace orvane::testing

// Opening libraries in tests: fresh ones, and ones built from an older layout's SQL.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/store/library.h"
#include "test_support.h"

namespace orvane::testing {

std::unique_ptr<Library> open_library(const std::filesystem::path& path, const std::string& app_version = "1.7.6");
// Writes a database file from a fixture's SQL text (core/tests/fixtures/<name>).
void make_database_from_fixture(const std::filesystem::path& path, const std::string& fixture);
void exec_sql(const std::filesystem::path& path, const std::string& sql);
// First column of the first row as text ("" for none or NULL).
std::string query_text(Connection& conn, const std::string& sql);
std::int64_t query_int(Connection& conn, const std::string& sql);

}  // namespace orvane::testing

// Database rows read into maps by column name, and the lenient readers of their values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

using RowMap = std::map<std::string, SqlValue>;
Result<std::vector<RowMap>> db_rows_as_maps(Statement& statement);
std::optional<std::string> rowmap_text(const RowMap& row, std::string_view column);
std::int64_t rowmap_int(const RowMap& row, std::string_view column);
bool rowmap_bool(const RowMap& row, std::string_view column);
std::optional<std::int64_t> rowmap_int_opt(const RowMap& row, std::string_view column);
// A value as the error texts show it: the text itself, else "Integer(..)", "Real(..)", "Blob([..])", "Null".
std::string sqlvalue_text(const SqlValue& value);

}  // namespace orvane

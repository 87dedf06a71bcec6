// The readers through which every command takes its arguments, the JSON value rules,
// the readers of database rows, id makers and small SQL helpers.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_io.h"
#include "result.h"
#include "sql.h"
#include "timeutil.h"

namespace orvane {

// A member of an object argument; null when args is not an object, the key is absent or null.
const Json* json_get_present(const Json& args, std::string_view key);
// The member whatever its value (null included); nullptr when absent.
const Json* json_get_member(const Json& args, std::string_view key);

Result<std::string> args_str(const Json& args, std::string_view key);
std::optional<std::string> args_opt_str(const Json& args, std::string_view key);
std::optional<std::string> args_opt_raw_str(const Json& args, std::string_view key);
Result<AwareTime> args_now(const Json& args);
Result<AwareTime> args_now_required(const Json& args);
Result<std::optional<AwareTime>> args_opt_iso(const Json& args, std::string_view key, int offset_s);
Result<Json> args_data(const Json& args);
bool args_flag(const Json& args, std::string_view key);
std::optional<std::int64_t> args_opt_int(const Json& args, std::string_view key);

std::optional<std::int64_t> json_int_lenient(const Json& value);
bool json_truthy(const Json* value);
Result<std::vector<std::string>> json_text_list(const Json& array, std::string_view key);
std::optional<std::string> json_opt_text(const Json& value);
Json json_path_text(std::string_view path);

// Removes every NUL byte.
std::string text_strip_nul(std::string_view s);

// Unicode white space at both ends of UTF-8 text.
std::string_view text_trim_unicode(std::string_view s);

using RowMap = std::map<std::string, SqlValue>;
Result<std::vector<RowMap>> db_rows_as_maps(Statement& statement);
std::optional<std::string> rowmap_text(const RowMap& row, std::string_view column);
std::int64_t rowmap_int(const RowMap& row, std::string_view column);
bool rowmap_bool(const RowMap& row, std::string_view column);
std::optional<std::int64_t> rowmap_int_opt(const RowMap& row, std::string_view column);
std::string sqlvalue_text(const SqlValue& value);

// Shortest decimal text of a real that reads back the same, without exponent.
std::string real_plain_text(double x);

std::string uuid_v4_text(std::deque<std::string>& id_queue);
std::string uuid_v4_random();
std::string uuid_v5_text(std::string_view namespace_uuid, std::string_view name);
std::vector<std::string> sql_placeholders(std::size_t n);
std::string sql_join(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace orvane

// What sync exchanges per table (its columns, which are flags and which are times) and the
// conversions between stored values and the JSON values of outboxes and inboxes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"

namespace orvane {

struct SyncTable {
  std::string_view name;
  std::vector<std::string_view> columns;  // synced columns, id first, updated_at and deleted_at last
};

// The synced table of that name, or nullptr: every table or column name that reaches SQL text
// comes from these descriptors.
const SyncTable* sync_table_descriptor(std::string_view name);
const std::vector<SyncTable>& sync_tables();
// The synced columns without id and updated_at.
std::vector<std::string_view> sync_data_columns(const SyncTable& table);

bool sync_is_bool_column(std::string_view column);
bool sync_is_local_time_column(std::string_view column);
bool sync_is_utc_time_column(std::string_view column);
bool sync_is_id_column(std::string_view column);

// NoneType, bool, int, float, str, list, dict; the big-integer wrapper counts as int.
std::string sync_json_type_name(const Json& v);
bool sync_is_bigint(const Json& v);

// A stored value as it leaves in an outbox; non-finite reals and blobs are refused.
Result<Json> sync_outbox_value(const SqlValue& v, std::string_view name);
// A pulled value as it is bound; integers beyond 64 bits and containers are refused.
Result<SqlValue> sync_json_to_sql(const Json& v);
// A stored value for comparisons: non-finite reals read as null, blobs as true.
Json sqlvalue_to_json(const SqlValue& v);
bool sqlvalue_truthy(const SqlValue& v);
bool sqlvalue_equals_json(const SqlValue& local, const Json& pulled);
// Whether time a is later than time b; a value that is not truthy reads as none.
Result<bool> sync_time_is_newer(const Json& a, const Json& b, std::optional<std::int32_t> now_offset_s);
bool sync_text_newer(const Json& a, const Json& b);

}  // namespace orvane

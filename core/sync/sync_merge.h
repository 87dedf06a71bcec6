// Merging pulled rows into the synced tables: a pulled row is written only when it wins
// against the local row of the same id, each in a savepoint of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/sync/sync_values.h"

namespace orvane {

// The rows of an inbox member, with the errors a loop over an odd value gives. Points into `value`.
Result<std::vector<const Json*>> sync_rows_arg(const Json* value);

// What the caller does around each pulled row: `before` runs first (a stepped write may end a
// step there) and its failure ends the apply; `written` hears the id of each row written.
struct RowHooks {
  std::function<Status()> before;
  std::function<void(const std::string& id)> written;
  // Whether the local row of this id gives way to the pulled row whatever their stamps.
  std::function<Result<bool>(const SqlValue& id)> yields;
};

// Writes the winning pulled rows of one table; answers how many were written. A row that
// cannot be read or written is skipped; only a failure outside the rows ends the apply.
Result<int> sync_apply_table_rows(Connection& conn, const SyncTable& table, const std::vector<const Json*>& rows,
                                  std::optional<std::int32_t> now_offset_s, const RowHooks& hooks = {});

}  // namespace orvane

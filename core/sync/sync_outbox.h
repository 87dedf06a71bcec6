// Collecting what this library changed and has not sent yet: the outbox.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/result.h"
#include "core/sync/sync_values.h"

namespace orvane {

// The stored value of a meta key as SQLite holds it; none when the key has no row.
Result<std::optional<SqlValue>> meta_get_value(Connection& conn, std::string_view key);
// Fails with the account-mismatch error when the library is linked to another account.
Status sync_check_account(Connection& conn, std::string_view user_id);
// The `tables` argument: the chosen synced tables in their fixed order, each once.
Result<std::vector<const SyncTable*>> sync_tables_arg(const Json& args);

// The outbox object as compact JSON text. Each `sent` entry is [id, updated_at, local revision].
Result<std::string> sync_collect(Connection& conn, std::string_view user_id,
                                 const std::vector<const SyncTable*>& tables, std::int64_t feed_limit);

}  // namespace orvane

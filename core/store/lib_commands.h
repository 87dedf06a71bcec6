// The library-level commands: device identity, schema version, meta, pending changes, the
// pristine starter library, account linking and unlinking, orphan rescue, the daily snapshot, test ids.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"

namespace orvane {

CommandTable library_command_table();

// The stored device id, made once as a random UUID.
Result<std::string> db_device_id(Library& lib);
// Nothing but the two untouched starter lists, never linked to an account, no task ever.
Result<bool> db_is_pristine_starter(Connection& conn);
Result<bool> db_has_any_task(Connection& conn);
// The list that takes the tasks of lists that are gone: the first live list, if any.
Result<std::optional<std::string>> store_rescue_target(Connection& conn);
// Moves live tasks whose list is gone into the first live list; answers how many moved.
Result<int> store_rescue_orphans(Connection& conn);
// Moves every task of the given lists (deleted ones too, which still name them) into the first
// live list that is not one of them; answers how many moved.
Result<int> store_move_tasks_of_lists(Connection& conn, const std::vector<SqlValue>& lists);

}  // namespace orvane

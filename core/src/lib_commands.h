// The library-level commands: device identity, schema version, meta, pending changes, the
// pristine starter library, account linking and unlinking, orphan rescue, test ids.
#pragma once

#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

TableOutcome lib_library_dispatch(Library& lib, std::string_view method, const Json& args);
// "test.set_ids": tried after every other table.
TableOutcome lib_test_dispatch(Library& lib, std::string_view method, const Json& args);

// The stored device id, made once as a random UUID.
Result<std::string> db_device_id(Library& lib);
// Nothing but the two untouched starter lists, never linked to an account, no task ever.
Result<bool> db_is_pristine_starter(Connection& conn);
Result<bool> db_has_any_task(Connection& conn);
// Moves live tasks whose list is gone into the first live list; answers how many moved.
Result<int> store_rescue_orphans(Connection& conn);

}  // namespace orvane

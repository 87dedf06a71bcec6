// The library-level commands: device identity, schema version, meta, test ids.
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

}  // namespace orvane

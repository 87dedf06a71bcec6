// The store's command table: lists, tasks, strikes, projects and undo.
#pragma once

#include <string>
#include <string_view>

#include "core/base/command_spec.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"

namespace orvane {

// Runs a command in one transaction and, outside an undo group, as one undo step with this
// label; the step is pushed only after COMMIT, and a failure leaves the stacks as they were.
Result<Reply> store_run_undoable(Library& lib, std::string label, LibraryHandler handler, const Json& args);

CommandTable store_command_table();

}  // namespace orvane

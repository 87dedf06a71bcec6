// The store's command table: lists, tasks, strikes, projects and undo.
#pragma once

#include <string>
#include <string_view>

#include "json_io.h"
#include "library.h"
#include "reply.h"

namespace orvane {

using CommandHandler = Result<Reply> (*)(Library&, const Json&);

// Runs a command in one transaction and, outside an undo group, as one undo step with this
// label; the step is pushed only after COMMIT, and a failure leaves the stacks as they were.
Result<Reply> store_run_undoable(Library& lib, std::string label, CommandHandler handler, const Json& args);

TableOutcome store_dispatch(Library& lib, std::string_view method, const Json& args);

}  // namespace orvane

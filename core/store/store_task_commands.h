// The commands that create and change tasks and strikes.
#pragma once

#include <cstdint>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/store/store_tasks.h"

namespace orvane {

// The push length in days from meta "push_days": 1 to 6, anything else a week.
Result<std::int64_t> store_push_days(Connection& conn);
// Moves a task's due date by `days` on its wall clock, settled in the local zone; clears the
// reminder flags and writes the row.
Status store_push_task(Connection& conn, TaskRow& task, std::int32_t offset_s, std::int64_t days);
// The body of update_task; calendar code calls it with "feed_write" true.
Result<Reply> store_write_task(Library& lib, const Json& args);

Result<Reply> cmd_add_task(Library& lib, const Json& args);
Result<Reply> cmd_toggle_complete(Library& lib, const Json& args);
Result<Reply> cmd_reschedule_one_week(Library& lib, const Json& args);
Result<Reply> cmd_delete_task(Library& lib, const Json& args);
Result<Reply> cmd_reorder_tasks(Library& lib, const Json& args);
Result<Reply> cmd_mark_notified(Library& lib, const Json& args);
Result<Reply> cmd_insert_task(Library& lib, const Json& args);
Result<Reply> cmd_upsert_strike(Library& lib, const Json& args);

}  // namespace orvane

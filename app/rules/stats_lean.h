// The lean task object that the core's database-free commands read.
#pragma once

#include "seam/corebridge_json.h"
#include "seam/models.h"

namespace stats {

// "id", "genre_id", "minutes", "due_at", "completed", "completed_at", "parent_id", "is_project",
// and "title" when asked; times as ISO text with the offset they carry, or null.
corebridge::Json lean_task(const models::Task& task, bool title = false);

}  // namespace stats

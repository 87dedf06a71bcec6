// The lean task object that the core's database-free commands read.
#pragma once

#include "seam/corebridge_json.h"
#include "seam/models.h"

#include <string>
#include <vector>

namespace stats {

// "id", "genre_id", "minutes", "due_at", "completed", "completed_at", "parent_id", "is_project",
// and "title" and "created_at" when asked; times as ISO text with the offset they carry, or null.
corebridge::Json lean_task(const models::Task& task, bool title = false);
// The same objects written as JSON text, one task or a list of them as an array, without the
// members that are null or false (the core reads an absent member so): a library's worth of
// tasks is tens of megabytes to write and read.
void append_lean_task(std::string& out, const models::Task& task, bool title = false, bool created = false);
// The tasks are held or shared (models::Task, models::TaskPtr).
template <class T = models::Task>
void append_lean_tasks(std::string& out, const std::vector<T>& tasks, bool title = false, bool created = false);
// Makes `kept` hold what the lean object of `task` writes, titles and creation times included,
// reusing its texts' storage; the fields the lean object leaves out keep what they held.
void keep_lean_fields(models::Task& kept, const models::Task& task);

}  // namespace stats

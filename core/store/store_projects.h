// Projects in the store: work sessions, the project row following its sessions, and the
// commands that split a task into sessions and turn a project back into a task.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/reply.h"
#include "core/base/result.h"
#include "core/store/store_tasks.h"

namespace orvane {

std::string projects_session_title(std::string_view project_title);
Result<int> store_retitle_sessions(Connection& conn, const TaskRow& project);
// Makes the project's minutes, due date and completion follow its live sessions.
Status projects_refresh_from_sessions(Connection& conn, std::string_view project_id, const AwareTime& now,
                                      bool notify_links);

Result<Reply> cmd_split_project(Library& lib, const Json& args);
Result<Reply> cmd_unmake_project(Library& lib, const Json& args);

}  // namespace orvane

// The records a backup is made of, read from the open library in one pass.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json_io.h"
#include "core/base/result.h"
#include "core/base/sql.h"
#include "core/rules/timeutil.h"

namespace orvane {

struct BackupTask {
  Json id, title, parent_id;
  std::string description;
  std::int64_t minutes = 0;
  std::optional<std::string> due_at, completed_at;
  std::string created_at;
  bool completed = false;
  std::int64_t sort_order = 0;
  bool notified_1d = false, notified_6h = false, notified_1h = false, is_project = false;
  std::vector<std::pair<Json, Json>> strikes;  // (id, created_at), oldest first
};

struct BackupList {
  Json id, name, color, sort_order;
  std::vector<BackupTask> tasks;
};

struct BackupRecords {
  std::string exported_at;
  std::string app_version;
  std::vector<BackupList> lists;
  std::optional<std::string> data_pack, selected_genre, hide_completed, theme;
};

// The `app_version` argument when it is text, else the library's own ("0.0.0" when empty).
std::string args_app_version(const std::string& library_version, const Json& args);

// A stored value as JSON; a BLOB is refused.
Result<Json> backup_sql_to_json(const SqlValue& value);
// A date-time column: none when not truthy, else its normalized text in now's offset.
Result<std::optional<std::string>> backup_read_time_value(const Json& value, std::int32_t offset_s);

Result<BackupRecords> backup_collect(Connection& conn, const AwareTime& now, const std::string& app_version);

}  // namespace orvane

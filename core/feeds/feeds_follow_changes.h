// Carrying an import's calendar changes into the tasks linked to its items, per followed
// field, and keeping each link's record of what was last taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/feeds/feeds_reconcile.h"
#include "core/ical/ical.h"
#include "core/base/json_io.h"
#include "core/store/library.h"
#include "core/base/result.h"
#include "core/store/store_tasks.h"
#include "core/rules/timeutil.h"

namespace orvane {

struct LinkedChanges {
  Json moved = Json::array();
  int updated = 0;
  int changed_links = 0;
};

// Runs inside the caller's transaction; the set's tasks are kept current as tasks change.
Result<LinkedChanges> feeds_apply_linked_changes(Library& lib, std::string_view feed_id, const ParsedCalendar& cal,
                                                 LinkSet& set, const AwareTime& now);
// 0 nothing, 1 record the calendar's hash, 2 record it and take the calendar's text,
// 3 stop following (the person edited the field).
int feeds_text_follow_decision(bool follows, std::string_view task_hash, const std::optional<std::string>& applied_hash,
                               std::string_view calendar_hash);
Status feeds_write_task_changes(Library& lib, const TaskRow& task, const std::optional<AwareTime>& due,
                                const std::optional<std::string>& title, const std::optional<std::string>& description,
                                const AwareTime& now);

}  // namespace orvane

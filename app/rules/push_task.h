// Pushing an overdue task forward: where the push puts it, and the question asked before it,
// through the dialog factory's confirm sheet. Nothing here changes the task.
#pragma once

#include <optional>
#include <string>

#include "rules/project_dialogs.h"
#include "rules/timefmt.h"
#include "seam/models.h"

class QWidget;

namespace push_task {

// Nothing without a due date; else the due as written, relabelled with the current local offset,
// `days` calendar days on at the same wall-clock time.
std::optional<timefmt::AwareDateTime> push_target(const models::Task& task, int days);

// The sheet's texts for a push to `target`; `name` (when not empty) stands for the title.
project_dialogs::ConfirmSpec _push_spec(const models::Task& task, int days, const timefmt::AwareDateTime& target,
                                        const std::optional<std::string>& name = std::nullopt);

// True only when the person confirms. False at once, asking nothing, when there is no target.
bool confirm_push_task(QWidget* parent, const models::Task& task, int days,
                       const std::optional<std::string>& name = std::nullopt);

}  // namespace push_task

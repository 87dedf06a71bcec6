// The texts of the questions asked before a task is deleted, and how a task's name is quoted in
// them and in the push question: one copy, whichever sheet asks.
#pragma once

#include <cstdint>
#include <string>

#include "rules/project_dialogs.h"

namespace task_questions {

// A quoted name shows whole up to NAME_WHOLE code points; a longer one keeps NAME_CUT and "…".
inline constexpr qsizetype NAME_WHOLE = 48;
inline constexpr qsizetype NAME_CUT = 45;

// Trimmed and cut as above; "this task" when nothing is left.
std::string shown_name(const std::string& text);

// The "Delete task" question for a task shown as `title` whose project loses `sessions` work
// sessions with it.
project_dialogs::ConfirmSpec delete_task_question(const std::string& title, std::int64_t sessions);

}  // namespace task_questions

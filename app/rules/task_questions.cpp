/*
 * Builds the delete question as plain data, with the task's name trimmed and shortened before it
 * is quoted in the message.
 */
#include "rules/task_questions.h"

#include <QString>

#include "rules/code_points.h"
#include "rules/undo_keys.h"

namespace task_questions {

std::string shown_name(const std::string& text) {
  const QString name = code_points::trimmed(QString::fromStdString(text));
  if (name.isEmpty()) return "this task";
  return code_points::shortened(name, NAME_WHOLE, NAME_CUT).toStdString();
}

// The count only shapes the wording: 0 leaves just the undo sentence, 1 puts "1 work session."
// before it, and 3 puts "3 work sessions.".
project_dialogs::ConfirmSpec delete_task_question(const std::string& title, std::int64_t sessions) {
  std::string detail = "You can undo this with " + undo_keys::undo_keys() + ".";
  if (sessions != 0)
    detail = "This also removes its " + std::to_string(sessions) + " work session" + (sessions == 1 ? "" : "s") + ". " +
             detail;
  project_dialogs::ConfirmSpec spec;
  spec.title = "Delete task";
  spec.message = "Remove \u201C" + shown_name(title) + "\u201D?";
  spec.detail = detail;
  spec.confirm_label = "Delete";
  spec.cancel_label = "Cancel";
  spec.destructive = true;
  return spec;
}

}  // namespace task_questions

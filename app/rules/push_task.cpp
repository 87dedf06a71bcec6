/*
 * Works out where a push puts a task and asks for confirmation. confirm_push_task gets the date
 * from push_target and hands that same value to _push_spec, so the question names exactly the
 * computed target.
 */
#include "rules/push_task.h"

#include <QString>

#include "rules/task_questions.h"
#include "rules/undo_keys.h"
#include "system/prefs.h"

namespace push_task {

namespace {

// Takes the year from the wall clock, not the instant, so it agrees with the date printed beside
// it.
int year_of(const timefmt::AwareDateTime& when) {
  return static_cast<int>(date::year_month_day(date::floor<date::days>(when.wall)).year());
}

std::string date_text(const timefmt::AwareDateTime& target) {
  std::string text = timefmt::strftime(target, "%a, %b %-d");
  // The year appears only when it differs from the current one: in December 2025 a January target
  // reads "Fri, Jan 2 2026".
  if (year_of(target) != year_of(timefmt::now_local())) text += timefmt::strftime(target, " %Y");
  if (!timefmt::is_date_only(target)) text += ", " + timefmt::strftime(target, "%-I:%M %p");
  return text;
}

}  // namespace

std::optional<timefmt::AwareDateTime> push_target(const models::Task& task, int days) {
  if (!task.due_at) return std::nullopt;
  timefmt::AwareDateTime target = timefmt::local_due(*task.due_at);
  // Moves the wall clock and leaves the offset alone, so 17:00 stays 17:00 whatever the number of
  // days.
  target.wall += date::days(days);
  return target;
}

project_dialogs::ConfirmSpec _push_spec(const models::Task& task, int days, const timefmt::AwareDateTime& target,
                                        const std::optional<std::string>& name) {
  const std::string shown = task_questions::shown_name(name && !name->empty() ? *name : task.title);
  std::string detail = "Pushing counts as a strike.";
  if (task.is_project) detail += " Its unfinished work sessions move too.";
  detail += " You can undo this with " + undo_keys::undo_keys() + ".";
  return {"Push " + prefs::push_label(days),
          "Move \u201C" + shown + "\u201D to " + date_text(target) + "?",
          detail,
          "Push",
          "Cancel",
          false};
}

bool confirm_push_task(QWidget* parent, const models::Task& task, int days, const std::optional<std::string>& name) {
  const auto target = push_target(task, days);
  if (!target) return false;
  return project_dialogs::factory().confirm(parent, _push_spec(task, days, *target, name));
}

}  // namespace push_task

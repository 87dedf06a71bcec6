// What the task list tests share: the card tests' still clock, a family of tasks around the
// project "Essay", and reading the column back as the names and labels it shows.
#pragma once

#include <QLabel>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "tests/views/tasks/card_test_support.h"
#include "views/tasks/task_list_view.h"

namespace list_test {

using card_test::at;

inline models::Task task(const std::string& id, const std::string& title, const char* due = nullptr) {
  models::Task t = card_test::plain_task(id, title);
  if (due) t.due_at = at(due);
  return t;
}

inline models::Task done(models::Task t, const char* when) {
  t.completed = true;
  t.completed_at = at(when);
  return t;
}

inline models::Task session(const std::string& id, const std::string& project_id, const char* due) {
  models::Task t = task(id, "Project Worktime: Essay", due);
  t.parent_id = project_id;
  t.minutes = 60;
  return t;
}

// The open project "Essay" with three dated sessions (the earliest completed), a dated and an
// undated plain task, and a session whose project is not among them.
inline std::vector<models::Task> essay_family() {
  models::Task project = task("p", "Essay", "2026-03-10T15:00:00+00:00");
  project.is_project = true;
  project.minutes = 180;
  models::Task orphan = task("o", "Project Worktime: Gone", "2026-03-07T10:00:00+00:00");
  orphan.parent_id = "missing";
  return {project,
          session("s1", "p", "2026-03-05T10:00:00+00:00"),
          session("s2", "p", "2026-03-06T10:00:00+00:00"),
          done(session("s3", "p", "2026-03-04T10:00:00+00:00"), "2026-03-04T11:00:00+00:00"),
          task("a", "Call Anna", "2026-03-05T15:00:00+00:00"),
          task("u", "Read book"),
          orphan};
}

inline views::GenreMap genres() { return {{"g1", card_test::work()}}; }

// Top to bottom: each card's shown name, each label's text.
inline QStringList shown(const task_list::TaskListView& view) {
  QStringList out;
  for (QWidget* w : view.shown_widgets()) {
    if (auto* card = qobject_cast<TaskCard*>(w)) out << card->name();
    else if (auto* label = qobject_cast<QLabel*>(w)) out << label->text();
  }
  return out;
}

inline QList<TaskCard*> cards(const task_list::TaskListView& view) {
  QList<TaskCard*> out;
  for (QWidget* w : view.shown_widgets())
    if (auto* card = qobject_cast<TaskCard*>(w)) out << card;
  return out;
}

}  // namespace list_test

// What the Projects page tests share: the card tests' still clock, zone and density, and
// projects with their sessions to render.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <string>
#include <vector>

#include "tests/views/tasks/card_test_support.h"

namespace project_page_test {

using card_test::at;

inline models::Task project(const std::string& id, const std::string& title = "Thesis") {
  models::Task p = card_test::plain_task(id, title);
  p.is_project = true;
  p.minutes = 300;
  return p;
}

inline models::Task session(const std::string& id, const std::string& project_id, const char* due = nullptr,
                            bool done = false, int minutes = 60) {
  models::Task s = card_test::plain_task(id, "Project Worktime: Thesis");
  s.parent_id = project_id;
  s.minutes = minutes;
  if (due) s.due_at = at(due);
  s.completed = done;
  return s;
}

// Runs the deletions a render scheduled.
inline void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace project_page_test

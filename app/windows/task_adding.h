// Adding a task from a window's composer, alike in the main window and every list window: one
// undo step holding the add (and a project's plan, or its deletion when the planner is
// cancelled), one refresh with the new card marked, and the mark cleared 700 ms after the step.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "rules/project_dialogs.h"
#include "seam/store.h"

class QWidget;
class Toast;

namespace task_adding {

// How long a just-created card stays marked, from the close of its undo step.
inline constexpr int HIGHLIGHT_MS = 700;

// Holds the store's change refreshes off for one store call; every way out resets the flag.
class SuppressRefresh {
 public:
  explicit SuppressRefresh(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~SuppressRefresh() { flag_ = false; }
  SuppressRefresh(const SuppressRefresh&) = delete;
  SuppressRefresh& operator=(const SuppressRefresh&) = delete;

 private:
  bool& flag_;
};

// The task as a window stores it: never a work session, never a project at first. Entries the
// sender left out take the store's defaults.
store::NewTask new_task_of(const project_dialogs::TaskValues& values);

// What a window lends an add. The planner runs a nested event loop in which a store change (a
// sync, an undo elsewhere) may close and delete the window: from then on nothing here but the
// store is used.
struct Host {
  QWidget* window;
  store::Store& store;
  bool& suppress_refresh;
  std::optional<std::string>& highlight_id;
  Toast* toast;                                          // where a failed add is said
  std::function<void()> refresh;                         // without ring motion
  std::function<bool(const std::string&)> plan_project;  // true when a plan was saved
};

// False when the task is not kept: a project whose planning was cancelled. A failed add is said
// in the toast and refuses the submission, so the composer keeps what was typed.
bool create_task(const Host& host, const project_dialogs::TaskValues& values);

}  // namespace task_adding

// A task card's context menu: built fresh at each opening from the task as it is then, its
// entries paired with what they do, so a chosen action is matched by identity and tests read
// the menu without running it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "seam/models.h"

class QAction;
class QMenu;
class QWidget;

namespace task_card_menu {

enum class Entry { Edit, PlanProject, Unproject, Push, Delete };

struct CardMenu {
  QMenu* menu = nullptr;  // owned by the parent given to build
  std::vector<std::pair<QAction*, Entry>> entries;

  std::optional<Entry> entry_of(const QAction* action) const;
};

// "Edit", "Make project…" or "Resplit project…", "Convert to regular task" on a project,
// "Push <length>" when `overdue`, a separator and "Delete"; dressed as a glass menu.
CardMenu build(QWidget* parent, const models::Task& task, bool overdue, int push_days);

// The project a plan entry plans: a work session's project, else the task itself.
std::string plan_target(const models::Task& task);

}  // namespace task_card_menu

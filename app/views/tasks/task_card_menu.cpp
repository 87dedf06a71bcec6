/*
 * Builds the menu and records each action beside its entry as it is added, so entry_of can turn a
 * picked action back into what it stands for.
 */
#include "views/tasks/task_card_menu.h"

#include <QMenu>

#include "look/theme.h"
#include "system/prefs.h"

namespace task_card_menu {

// Null or an action of another menu gives nullopt.
std::optional<Entry> CardMenu::entry_of(const QAction* action) const {
  for (const auto& [a, entry] : entries)
    if (a == action) return entry;
  return std::nullopt;
}

// Relies on a work session having a parent_id, which is dereferenced unchecked.
std::string plan_target(const models::Task& task) { return task.is_work_session() ? *task.parent_id : task.id; }

CardMenu build(QWidget* parent, const models::Task& task, bool overdue, int push_days) {
  CardMenu built;
  built.menu = new QMenu(parent);
  theme::dress_menu(built.menu);
  auto add = [&](const QString& text, Entry entry) { built.entries.emplace_back(built.menu->addAction(text), entry); };
  add(QStringLiteral("Edit"), Entry::Edit);
  // A work session is left out even when flagged as a project, so it gets no "Convert to regular
  // task".
  const bool project = task.is_project && !task.is_work_session();
  add(task.is_work_session() || project ? QStringLiteral("Resplit project\u2026")
                                        : QStringLiteral("Make project\u2026"),
      Entry::PlanProject);
  if (project) add(QStringLiteral("Convert to regular task"), Entry::Unproject);
  if (overdue) add(QStringLiteral("Push ") + QString::fromStdString(prefs::push_label(push_days)), Entry::Push);
  built.menu->addSeparator();
  add(QStringLiteral("Delete"), Entry::Delete);
  return built;
}

}  // namespace task_card_menu
